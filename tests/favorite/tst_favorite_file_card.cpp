// The favourites' file card on the program's own page, with the SlabCore
// stand-in as the file plug-in: the two card variants, receive with its free
// names, folders and refusals, save as, open and show in folder of the
// recorded path only, cancel, forward, the live status of a followed
// download, and hostile names and page arguments.
#include "basedialogex.h"
#include "basicinfo/files/dbfavoritefileinfo.h"
#include "busrecorder.h"
#include "chat/favoritechatmsgdialog.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/pluginmanager.h"
#include "dialogcloser.h"
#include "favoritelisttestkit.h"
#include "files/favoritefilemanager.h"
#include "modalanswerer.h"
#include "modaldialogcloser.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordinglauncher.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace FavoriteListTestKit;

namespace {

QByteArray cardFileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The parent folders are made first because QFile does not create them. Earlier content is
// replaced, and a short write counts as failure, so callers wrap the call in QVERIFY to stop on a
// bad setup.
bool writeCardFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The shown BaseDialogEx notices, their label texts joined.
QList<BaseDialogEx *> shownNotices()
{
    QList<BaseDialogEx *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Visibility decides, not existence: a rejected dialog is hidden but may live on until its
        // deferred deletion, and must not be counted as a second notice.
        if (auto *dialog = qobject_cast<BaseDialogEx *>(widget); dialog && dialog->isVisible())
            found << dialog;
    }
    return found;
}

// The texts of all labels are joined, title and body alike, so callers search the result with
// contains(). They accept either the translated sentence or its bare key, which keeps the checks
// independent of whether a translation is loaded.
QString noticeText(BaseDialogEx *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join('|');
}

// The loop runs over a list built beforehand, so dialogs may close while it is walked. Tests that
// expect exactly one notice call this between clicks, otherwise the previous notice would be
// counted again.
void closeNotices()
{
    for (BaseDialogEx *dialog : shownNotices())
        dialog->reject();
    // Deletions asked for with deleteLater() normally wait for the event loop; naming
    // DeferredDelete here carries them out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Plug-ins, recorder and launcher are set up once for the whole run, while user folder, database
// and dialog are renewed around each test. A test drives the real page through showCard() and
// click(), then compares four witnesses: the card's attributes, the calls the plug-ins received,
// the files on disk and the recorded path in the database.
class TestFavoriteFileCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void cardVariants();
    void receiveDownloadsIntoTheReceiveFolder();
    void freeNames_data();
    void freeNames();
    void freeNamesAreBounded();
    void receiveFolderSetting();
    void noSpace_data();
    void noSpace();
    void noSpaceDialogOffersTheCleanUpPage();
    void offline();
    void saveAs();
    void openAndShowTheRecordedPathOnly();
    void vanishedFileOnOpen();
    void openWithNoProgramKeepsTheFile();
    void cancelAndForeignReports();
    void cardBuiltMidDownloadShowsIt();
    void forward();
    void failedDownload();
    void hostileNames_data();
    void hostileNames();

private:
    QVariant script(const QString &text);
    bool pageReady();
    void useFileTransfer(const QJsonObject &settings);
    void showCard(const QString &fileId, const QString &fileName, qint64 size = 5);
    void click(const QString &op);
    QString cardAttribute(const QString &name);
    QString fileRec() const { return m_bed.userDir() + "/fileRec"; }
    QList<QVariantList> received(const QString &receiver, int code) const;

    Bed m_bed;
    // Owned by hand: made in initTestCase() and deleted in cleanupTestCase(), so its record spans
    // tests unless cleared. init() clears it.
    BusRecorder *m_recorder = nullptr;
    // ShellLauncher holds the address of this member for the whole run, so init() resets it by
    // assignment and the object itself stays in place.
    RecordingLauncher m_launcher;
    // The pointer turns null when the dialog is deleted, so pageReady() can test it and cleanup()
    // can delete through it even when init() stopped before a dialog existed.
    QPointer<FavoriteChatMsgDialog> m_dialog;
};

// Without a running browser the result is an invalid QVariant, which converts to false, 0 or an
// empty string, so the caller's comparison decides the outcome. The dialog itself must exist, as
// m_dialog is used unchecked.
QVariant TestFavoriteFileCard::script(const QString &text)
{
    QVariant value;
    auto *handler = m_dialog->view()->findChild<QCefViewBrowserHandler *>();
    if (handler && handler->MainBrowser())
        WebPageWait::runScript(handler->MainBrowser(), text, &value);
    return value;
}

bool TestFavoriteFileCard::pageReady()
{
    return WebPageWait::until([this] { return m_dialog && m_dialog->isPageLoaded(); }, 60000);
}

void TestFavoriteFileCard::useFileTransfer(const QJsonObject &settings)
{
    StandinBed::useFixture(QStringLiteral("favorite-file-card"),
                           { { "SlabCore", QJsonObject { { "fileTransfer", settings } } } });
}

// Gives one list of argument values per recorded call with this code, in the order recorded. An
// empty result therefore proves that the receiver was not asked, which the refusal tests rely on.
QList<QVariantList> TestFavoriteFileCard::received(const QString &receiver, int code) const
{
    // Delivers what is already queued, so a call still waiting as a posted event is not missed.
    QCoreApplication::sendPostedEvents();
    QList<QVariantList> found;
    for (const QJsonObject &event : m_recorder->eventsFor(receiver)) {
        if (event.value(QStringLiteral("code")).toInt() != code)
            continue;
        QVariantList values;
        for (const QJsonValue &arg : event.value(QStringLiteral("args")).toArray())
            values << arg.toObject().value(QStringLiteral("value")).toVariant();
        found.append(values);
    }
    return found;
}

// The order matters: the fixture and the plug-in folder must be in place before PluginManager
// loads from it, and the recorder can watch the plug-ins once they are loaded. PrefPanel.dll is
// put in the folder but not loaded here, because noSpaceDialogOffersTheCleanUpPage() checks that
// the program loads it on demand.
void TestFavoriteFileCard::initTestCase()
{
    useFileTransfer({ { "content", "hellohello" } });
    StandinBed::makePluginsDir(QStringLiteral("favorite-file-card"),
                               StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll")
                                                       << QStringLiteral("PrefPanel.dll"));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    QVERIFY(StandinBed::probe(QStringLiteral("SlabCore")));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    // From here on, open and show requests end in m_launcher, which notes the path, and no desktop
    // program starts.
    ShellLauncher::setCurrent(&m_launcher);
}

void TestFavoriteFileCard::init()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    QVERIFY(DB::openDB(QStringLiteral("u1"), QFileInfo(m_bed.userDir()).path(), true));
    // The settings object is a singleton and receiveFolderSetting() changes this value, so it is
    // set again for each test.
    UserSettingData::instance()->strTransFilePath = fileRec();
    QVERIFY(QDir().mkpath(fileRec()));
    useFileTransfer({ { "content", "hellohello" } });
    // The free name tests make the plug-in call names taken through this code. The empty reply
    // takes that back, so later downloads get their plain names.
    StandinBed::probe(QStringLiteral("SlabCore"))->setReply(4296, QJsonObject());
    m_recorder->clear();
    m_launcher = RecordingLauncher();
    m_dialog = FavoriteChatMsgDialog::instance();
    m_dialog->resize(420, 300);
    m_dialog->show();
    QVERIFY(pageReady());
}

// The dialog goes before the downloads are cancelled, so no card reacts to the cancelling. The
// download manager outlives the dialog, and a stalled download left by a test would otherwise
// still be running in the next one. The database closes last.
void TestFavoriteFileCard::cleanup()
{
    closeNotices();
    delete m_dialog.data();
    // These are the plain ids the tests download under; cancelling is asked for whether or not a
    // download with that id is running.
    for (const char *id : { "f1", "f2", "f3", "mid" })
        FavoriteFileManager::instance()->cancelDownload(QString::fromLatin1(id));
    DB::closeAllDatabases();
}

// The launcher is unset first because it is a member of this object and must not be reachable once
// the object is gone.
void TestFavoriteFileCard::cleanupTestCase()
{
    ShellLauncher::setCurrent(nullptr);
    QCoreApplication::sendPostedEvents();
    delete m_recorder;
    StandinBed::reset();
}

// Clears the page, adds one file message from "u2" and waits until exactly one card is there, so
// the page never holds a card from an earlier call when the caller goes on. The size travels as
// text, as in a stored message: 2048 becomes "2048".
void TestFavoriteFileCard::showCard(const QString &fileId, const QString &fileName, qint64 size)
{
    MessageData message;
    message.subtp = 21;
    message.senderJid = QStringLiteral("u2");
    message.fileId = fileId;
    message.fileName = fileName;
    message.fileSizeText = QString::number(size);
    m_dialog->clearWeb();
    m_dialog->showFileMessage(message);
    WEB_TRY_VERIFY_WITH_TIMEOUT(script("document.querySelectorAll('.favorite-file').length === 1")
                                    .toBool(),
                                30000);
}

// The script reports whether the link was there, so a click also checks that the card offers this
// operation. Operations the current variant does not show have to be sent to the dialog's slot
// directly. A failed QVERIFY leaves this helper but not the calling test.
void TestFavoriteFileCard::click(const QString &op)
{
    QVERIFY(script(QStringLiteral("(function(){var a=document.querySelector("
                                  "'.favorite-file a[data-op=\"%1\"]');if(!a)return false;"
                                  "a.click();return true;})()")
                       .arg(op))
                .toBool());
}

// Reads the first card on the page, so showCard() has to come before it.
QString TestFavoriteFileCard::cardAttribute(const QString &name)
{
    return script(QStringLiteral("document.querySelector('.favorite-file').getAttribute('%1')")
                      .arg(name))
        .toString();
}

// One file id is shown three times: without a record, with a record whose file exists, and with a
// record whose file has been removed. The variant thus depends on record and disk together, not on
// the message, which stays the same but for its size.
void TestFavoriteFileCard::cardVariants()
{
    // Not here: receive and save as.
    showCard("f1", "report.pdf", 2048);
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    QCOMPARE(script("[].map.call(document.querySelectorAll('.favorite-file .file-op'),"
                    "function(a){return a.getAttribute('data-op');}).join()")
                 .toString(),
             QStringLiteral("receive,saveAs,transmit"));
    // The expected text comes from the program's own formatter, so this checks that the card uses
    // it and does not fix the format.
    QCOMPARE(script("document.querySelector('.file-size').textContent").toString(),
             CommonFun::formatFileSize(2048));
    QCOMPARE(script("document.querySelector('.file-status-icon').style.display").toString(),
             QStringLiteral("none"));

    // Recorded and present: open and show in folder.
    const QString path = fileRec() + "/report.pdf";
    QVERIFY(writeCardFile(path, "pdf"));
    // The record is written directly, which tests the card's lookup without depending on a
    // download.
    QVERIFY(DBFavoriteFileInfo::replaceFilePath("f1", path));
    showCard("f1", "report.pdf");
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    QCOMPARE(cardAttribute("data-local-path"), QFileInfo(path).absoluteFilePath());
    QCOMPARE(script("[].map.call(document.querySelectorAll('.favorite-file .file-op'),"
                    "function(a){return a.getAttribute('data-op');}).join()")
                 .toString(),
             QStringLiteral("openFile,openFolder,transmit"));
    QVERIFY(script("document.querySelector('.file-status-icon').getAttribute('src')")
                .toString()
                .endsWith("ic_chat_success.png"));

    // A stale record: the card shows not downloaded and the record goes.
    QVERIFY(QFile::remove(path));
    // Building the card is what drops the record: nothing else touches it between removing the
    // file and reading the path back.
    showCard("f1", "report.pdf");
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QString());
}

void TestFavoriteFileCard::receiveDownloadsIntoTheReceiveFolder()
{
    showCard("f1", "report.pdf");
    // Each of the page's three update functions is wrapped to log its short name and arguments
    // before doing its work, so a call with 50 is logged as "Progress:50" and several arguments
    // are joined by "|". This has to happen before the click, or the first status call would be
    // missed.
    script("window.cardCalls = [];"
           "['updateFavoriteFileStatus','updateFavoriteFileProgress','updateFavoriteFileSpeed']"
           ".forEach(function(name){var f=window[name];window[name]=function(){"
           "cardCalls.push(name.replace('updateFavoriteFile','')+':'+[].join.call(arguments,'|'));"
           "return f.apply(this,arguments);};});");
    click("receive");
    const QString target = QFileInfo(fileRec() + "/report.pdf").absoluteFilePath();
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    QCOMPARE(cardFileContent(target), QByteArray("hellohello"));
    // The bytes are written to the ".part" file; its absence here and the content check above show
    // that it became the target.
    QVERIFY(!QFile::exists(target + ".part"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), target);
    QCOMPARE(cardAttribute("data-local-path"), target);
    const QStringList calls = script("cardCalls").toStringList();
    // value(0) gives an empty string when nothing was logged, so the check fails with a message
    // and does not run past the end of the list.
    QVERIFY2(calls.value(0).startsWith("Status:downloading|"), qPrintable(calls.join('\n')));
    QVERIFY2(calls.contains("Progress:50") && calls.contains("Progress:100"),
             qPrintable(calls.join('\n')));
    QVERIFY2(calls.contains("Speed:0B/S"), qPrintable(calls.join('\n')));
    // The first check has already proved that a "Status:" entry exists, so constLast() has one to
    // return.
    const QString lastStatus = calls.filter(QRegularExpression("^Status:")).constLast();
    QVERIFY2(lastStatus.startsWith("Status:downloaded|") && lastStatus.endsWith(target),
             qPrintable(calls.join('\n')));
    // The plug-in was asked for the file id, writing beside the target.
    const QList<QVariantList> requests = received("SlabCore", 4717);
    QCOMPARE(requests.size(), 1);
    // The last value is the default size of showCard(), 5, which reaches the plug-in as a number
    // although the message carries it as text.
    QCOMPARE(requests.first(), (QVariantList { "u2", "f1", "report.pdf", "f1", target + ".part", 5 }));
    // Now it opens.
    click("openFile");
    PAGE_TRY_COMPARE(m_launcher.opened, QStringList { target });
}

// A name can be taken in two ways: by a file on disk ("existing") or by the plug-in's answer with
// no file there ("takenByPlugin"). The number goes before the last suffix, so "a.tar.gz" becomes
// "a.tar(1).gz", and at the end when there is no suffix.
void TestFavoriteFileCard::freeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("takenByPlugin");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "report.pdf" << QStringList() << QStringList() << "report.pdf";
    QTest::newRow("taken once") << "report.pdf" << QStringList { "report.pdf" } << QStringList()
                                << "report(1).pdf";
    QTest::newRow("taken twice") << "report.pdf" << QStringList { "report.pdf", "report(1).pdf" }
                                 << QStringList() << "report(2).pdf";
    // The plain name is on disk and "report(1).pdf" is claimed by the plug-in alone, so both
    // sources must be asked for each candidate to arrive at "report(2).pdf".
    QTest::newRow("the plug-in's own") << "report.pdf" << QStringList { "report.pdf" }
                                       << QStringList { "report(1).pdf" } << "report(2).pdf";
    QTest::newRow("without suffix") << "README" << QStringList { "README" } << QStringList()
                                    << "README(1)";
    QTest::newRow("two suffixes") << "a.tar.gz" << QStringList { "a.tar.gz" } << QStringList()
                                  << "a.tar(1).gz";
}

void TestFavoriteFileCard::freeNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, takenByPlugin);
    QFETCH(QString, expected);
    // The row's tag is the folder name, so files of one row cannot take names in another; tags
    // must therefore be unique and usable as folder names. The "free" row writes no file, so its
    // folder is not created here and the name must be found without it.
    const QString folder = fileRec() + "/" + QTest::currentDataTag();
    for (const QString &file : existing)
        QVERIFY(writeCardFile(folder + "/" + file, "x"));
    QJsonObject byPath;
    for (const QString &file : takenByPlugin)
        byPath.insert(folder + "/" + file, QJsonObject { { "bool", true } });
    if (!byPath.isEmpty())
        QVERIFY(StandinBed::probe("SlabCore")->setReply(4296, { { "byFirstString", byPath } }));
    QCOMPARE(FavoriteChatMsgDialog::freeReceiveName(folder, name), folder + "/" + expected);
}

void TestFavoriteFileCard::freeNamesAreBounded()
{
    // A plug-in that calls every name taken: the card stays as it was.
    QVERIFY(StandinBed::probe("SlabCore")->setReply(4296, { { "bool", true } }));
    showCard("f1", "a.txt");
    // Discards the questions asked so far, so the count below belongs to the click alone.
    m_recorder->clear();
    // The ten thousand questions keep the program busy past a script's answer
    // time, so this click is sent without waiting for one.
    QVERIFY(script("document.querySelector('.favorite-file a[data-op=\"receive\"]') !== null")
                .toBool());
    auto *handler = m_dialog->view()->findChild<QCefViewBrowserHandler *>();
    QVERIFY(handler && handler->MainBrowser());
    handler->MainBrowser()->runJavaScript(
        "document.querySelector('.favorite-file a[data-op=\"receive\"]').click();");
    // The bound is the plain name plus the numbers 1 to 9999: "a.txt", "a(1).txt" and so on up to
    // "a(9999).txt", which makes 10000 questions.
    QTRY_COMPARE_WITH_TIMEOUT(received("SlabCore", 4296).size(), 10000, 120000);
    QCOMPARE(received("SlabCore", 4296).constLast().value(0).toString(),
             QFileInfo(fileRec()).absoluteFilePath() + "/a(9999).txt");
    // With no free name the receive ends before a download is requested, and the card is not moved
    // to another state.
    QCOMPARE(received("SlabCore", 4717).size(), 0);
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
}

void TestFavoriteFileCard::receiveFolderSetting()
{
    // "0": the user folder's fileRec.
    UserSettingData::instance()->strTransFilePath = QStringLiteral("0");
    // init() made this folder; it is removed so that the download has to create it again.
    QDir(fileRec()).removeRecursively();
    showCard("f1", "zero.txt");
    click("receive");
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    QCOMPARE(cardFileContent(fileRec() + "/zero.txt"), QByteArray("hellohello"));

    // A chosen folder is made with its parents.
    const QString chosen = m_bed.userDir() + "/mine/deeper";
    UserSettingData::instance()->strTransFilePath = chosen;
    // A second id is needed because "f1" now has a recorded file, and its card would no longer
    // offer receive.
    showCard("f2", "chosen.txt");
    click("receive");
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    QCOMPARE(cardFileContent(chosen + "/chosen.txt"), QByteArray("hellohello"));
}

// "extra" is read by noSpace(): -1 stands for a file of one byte, other values are added to twice
// the free space in the receive folder, or are the whole size for a target outside it. An empty
// target means a file in the receive folder.
void TestFavoriteFileCard::noSpace_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<bool>("fits");
    QTest::newRow("small file") << "" << qint64(-1) << true;
    QTest::newRow("far above the free space") << "" << qint64(1) << false;
    // A volume with nothing free, and a size of nothing: equal is refused.
    QTest::newRow("equal to the free space") << "/proc/x" << qint64(0) << false;
    // Free space that cannot be found reads as 0.
    QTest::newRow("unknown free space") << "/nonexistent-folder/x" << qint64(0) << false;
}

void TestFavoriteFileCard::noSpace()
{
    QFETCH(QString, target);
    QFETCH(qint64, extra);
    QFETCH(bool, fits);
    if (target.isEmpty())
        target = fileRec() + "/x.bin";
    // -1: one byte; otherwise the free space and more.
    const qint64 size = extra < 0 ? 1
        : target.startsWith(fileRec())
        ? qint64(CommonFun::getDiskFreeSpace(target)) * 2 + extra
        : extra;
    QCOMPARE(m_dialog->hasDiskSpace(target, size), fits);
    // A refusal shows its notice from within hasDiskSpace(), one per call, and a file that fits
    // shows none. cleanup() closes the notice.
    QCOMPARE(shownNotices().size(), fits ? 0 : 1);
}

void TestFavoriteFileCard::noSpaceDialogOffersTheCleanUpPage()
{
    // This size is close to the largest qint64, about 9.22e18, so it exceeds the free space of a
    // real disk and still does not overflow when parsed.
    showCard("f1", "huge.iso", Q_INT64_C(9000000000000000000));
    click("receive");
    QTRY_COMPARE(shownNotices().size(), 1);
    BaseDialogEx *dialog = shownNotices().first();
    QVERIFY2(noticeText(dialog).contains("notsavefilewithnospace")
                 || noticeText(dialog).contains(QStringLiteral("磁盘空间不足")),
             qPrintable(noticeText(dialog)));
    QCOMPARE(received("SlabCore", 4717).size(), 0);
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    // Accepting the notice is what leads to the clean-up page; until then neither a download
    // request nor a change of the card has happened.
    dialog->slot_Ok();
    // The probe is null until the plug-in has been loaded, so this waits for the loading itself.
    QTRY_VERIFY(StandinBed::probe("PrefPanel"));
    // Loaded for the request: its own record shows it.
    const auto cleanUpRequests = [] {
        int count = 0;
        for (const QJsonObject &event : StandinBed::probe("PrefPanel")->receivedEvents())
            count += event.value(QStringLiteral("code")).toInt() == 4536;
        return count;
    };
    QTRY_COMPARE(cleanUpRequests(), 1);
}

// Receive, save as and forward of an absent file are each refused with one notice and no call to a
// plug-in. What needs the local file alone, showing it and saving a copy, still works.
void TestFavoriteFileCard::offline()
{
    const QString path = fileRec() + "/here.txt";
    QVERIFY(writeCardFile(path, "here"));
    QVERIFY(DBFavoriteFileInfo::replaceFilePath("f2", path));
    m_bed.setConnected(false);

    showCard("f1", "away.txt");
    click("receive");
    QTRY_COMPARE(shownNotices().size(), 1);
    QVERIFY2(noticeText(shownNotices().first()).contains(QStringLiteral("您已离线，无法下载文件"))
                 || noticeText(shownNotices().first()).contains("cannotDownloadFileForSelfOffLine"),
             qPrintable(noticeText(shownNotices().first())));
    // Each notice is closed before the next click, so the count of one belongs to that click.
    closeNotices();
    click("saveAs");
    QTRY_COMPARE(shownNotices().size(), 1);
    closeNotices();
    click("transmit");
    QTRY_COMPARE(shownNotices().size(), 1);
    QVERIFY2(noticeText(shownNotices().first()).contains(QStringLiteral("您已离线，无法转发文件"))
                 || noticeText(shownNotices().first()).contains("cannotTransmitFileForSelfOffLine"),
             qPrintable(noticeText(shownNotices().first())));
    closeNotices();
    QCOMPARE(received("SlabCore", 4717).size(), 0);
    QCOMPARE(received("TalkPanel", 4495).size(), 0);

    // Saving a file that is here needs no connection.
    showCard("f2", "here.txt");
    const QString copy = m_bed.userDir() + "/copies/here-copy.txt";
    QDir().mkpath(QFileInfo(copy).path());
    // The closer must exist before the file dialog opens, since that dialog blocks its caller
    // until it is answered.
    DialogCloser closer([copy](QFileDialog *dialog) { DialogCloser::choose(dialog, copy); });
    click("openFolder"); // shown in its folder
    PAGE_TRY_COMPARE(m_launcher.shown, QStringList { QFileInfo(path).absoluteFilePath() });
    // The card of a file that is here has no save as link, so the slot is called directly with the
    // arguments the page would send. The call is queued because the slot opens a modal dialog; a
    // direct call would not return until that dialog is closed.
    m_dialog->metaObject()->invokeMethod(m_dialog, "slot_onFileOperation", Qt::QueuedConnection,
                                         Q_ARG(QString, "saveAs"), Q_ARG(QString, "here.txt"),
                                         Q_ARG(QString, "f2"),
                                         Q_ARG(QString, QFileInfo(path).absoluteFilePath()),
                                         Q_ARG(QString, "4"), Q_ARG(QString, "u2"));
    QTRY_COMPARE_WITH_TIMEOUT(cardFileContent(copy), QByteArray("here"), 30000);
    // Together with the copied content this shows that the offline check was not applied to a file
    // already on disk.
    QCOMPARE(shownNotices().size(), 0);
    m_bed.setConnected(true);
}

// Goes through three cases at one chosen path: a download that is cancelled, one that completes,
// and saving the finished file onto itself.
void TestFavoriteFileCard::saveAs()
{
    // Absent: downloaded to the chosen place; a file there stays until the
    // new one is complete.
    const QString chosen = m_bed.userDir() + "/saved/got.txt";
    QVERIFY(writeCardFile(chosen, "old"));
    // The file dialog asks before naming an existing file: yes.
    ModalDialogCloser overwrite([](QDialog *dialog) {
        if (auto *question = qobject_cast<QMessageBox *>(dialog))
            question->button(QMessageBox::Yes)->click();
    });
    showCard("f1", "got.txt");
    {
        DialogCloser closer([chosen](QFileDialog *dialog) { DialogCloser::choose(dialog, chosen); });
        // The download is held half way, which gives time to see that the bytes go to the ".part"
        // file while the old content is untouched.
        useFileTransfer({ { "content", "hellohello" }, { "stall", true } });
        click("saveAs");
        QTRY_COMPARE_WITH_TIMEOUT(received("SlabCore", 4717).size(), 1, 30000);
    }
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloading"));
    QCOMPARE(cardFileContent(chosen), QByteArray("old"));
    QCOMPARE(received("SlabCore", 4717).first().value(4).toString(),
             QFileInfo(chosen).absoluteFilePath() + ".part");
    click("cancel");
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    // Cancelling may discard the partial file but not the file the user already had under that
    // name.
    QCOMPARE(cardFileContent(chosen), QByteArray("old"));

    useFileTransfer({ { "content", "hellohello" } });
    {
        DialogCloser closer([chosen](QFileDialog *dialog) { DialogCloser::choose(dialog, chosen); });
        click("saveAs");
        // The wait stays inside the block so that the closer is still alive when the file dialog
        // appears.
        PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    }
    QCOMPARE(cardFileContent(chosen), QByteArray("hellohello"));
    // The chosen place is recorded although it lies outside the receive folder, so the card can
    // later open the file from there.
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QFileInfo(chosen).absoluteFilePath());

    // Present: onto its own path nothing happens.
    m_recorder->clear();
    showCard("f1", "got.txt");
    {
        DialogCloser closer([chosen](QFileDialog *dialog) { DialogCloser::choose(dialog, chosen); });
        m_dialog->metaObject()->invokeMethod(
            m_dialog, "slot_onFileOperation", Qt::QueuedConnection, Q_ARG(QString, "saveAs"),
            Q_ARG(QString, "got.txt"), Q_ARG(QString, "f1"),
            Q_ARG(QString, QFileInfo(chosen).absoluteFilePath()), Q_ARG(QString, "5"),
            Q_ARG(QString, "u2"));
        // Waiting until the dialog has been seen proves that the request was handled. The checks
        // below expect no change and would otherwise pass before anything had run.
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen(), 1, 30000);
    }
    QCOMPARE(cardFileContent(chosen), QByteArray("hellohello"));
    QCOMPARE(received("SlabCore", 4717).size(), 0);
    // Copying a file onto itself could empty it or lose its record, so content and record are both
    // compared again.
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QFileInfo(chosen).absoluteFilePath());
}

// The path the page sends is not enough to open or show something: it must match the path recorded
// for the file id. The second half sends a file that really exists, so the refusal cannot come
// from its absence.
void TestFavoriteFileCard::openAndShowTheRecordedPathOnly()
{
    const QString path = QFileInfo(fileRec() + "/mine.txt").absoluteFilePath();
    QVERIFY(writeCardFile(path, "mine"));
    QVERIFY(DBFavoriteFileInfo::replaceFilePath("f1", path));
    showCard("f1", "mine.txt");
    click("openFile");
    click("openFolder");
    PAGE_TRY_COMPARE(m_launcher.opened, QStringList { path });
    QCOMPARE(m_launcher.shown, QStringList { path });

    // A page that names another path gets neither: a vanished file to it.
    ModalAnswerer answerer;
    const QString other = QFileInfo(m_bed.userDir() + "/secret.txt").absoluteFilePath();
    QVERIFY(writeCardFile(other, "secret"));
    for (const char *op : { "openFolder", "openFile" }) {
        m_dialog->metaObject()->invokeMethod(
            m_dialog, "slot_onFileOperation", Qt::QueuedConnection, Q_ARG(QString, QString::fromLatin1(op)),
            Q_ARG(QString, "mine.txt"), Q_ARG(QString, "f1"),
            Q_ARG(QString, QString::fromLatin1(QUrl::toPercentEncoding(other))),
            Q_ARG(QString, "4"), Q_ARG(QString, "u2"));
    }
    // Two notices mean that both calls have been handled; after that the launcher's lists must
    // still hold the one earlier path each.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 2, 30000);
    QCOMPARE(m_launcher.opened, QStringList { path });
    QCOMPARE(m_launcher.shown, QStringList { path });
}

void TestFavoriteFileCard::vanishedFileOnOpen()
{
    const QString path = fileRec() + "/gone.txt";
    QVERIFY(writeCardFile(path, "gone"));
    QVERIFY(DBFavoriteFileInfo::replaceFilePath("f1", path));
    showCard("f1", "gone.txt");
    // The file is removed after the card was built, so the card still offers to open it and the
    // absence is discovered by the click.
    QVERIFY(QFile::remove(path));
    ModalAnswerer answerer;
    click("openFile");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 30000);
    QVERIFY(answerer.showed(QStringLiteral("文件不存在")) || answerer.showed("fileNotExist"));
    // The card returns to the state in which it can be received again, the stale record is
    // dropped, and the launcher was not asked.
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QString());
    QCOMPARE(m_launcher.opened, QStringList());
}

// A file no program opens is still there: no notice, and the card and its
// record keep it.
void TestFavoriteFileCard::openWithNoProgramKeepsTheFile()
{
    const QString path = fileRec() + "/kept.txt";
    QVERIFY(writeCardFile(path, "kept"));
    QVERIFY(DBFavoriteFileInfo::replaceFilePath("f1", path));
    showCard("f1", "kept.txt");
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    m_launcher.answer = false; // no program on the desktop opens the file
    ModalAnswerer answerer;
    click("openFile");
    PAGE_TRY_COMPARE(m_launcher.opened, QStringList { QFileInfo(path).absoluteFilePath() });
    // Whatever the click caused has reached the page before this answer.
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("downloaded"));
    QCOMPARE(answerer.seen(), 0);
    // A failed start must not be taken for a vanished file: clearing the record here would make
    // the user download a file that is still on disk.
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), path);
}

// The card follows one file id at a time. Reports for other ids are ignored, and once another card
// is shown the earlier file's reports are ignored as well, even while its download is still
// running.
void TestFavoriteFileCard::cancelAndForeignReports()
{
    useFileTransfer({ { "content", "hellohello" }, { "stall", true } });
    showCard("f1", "slow.bin");
    click("receive");
    PAGE_TRY_VERIFY(script("document.querySelector('.file-progress').textContent").toString()
                    == QStringLiteral("50%"));
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("downloading"));

    // Reports for another file id change nothing.
    FavoriteFileManager *files = FavoriteFileManager::instance();
    // Sent by hand through the manager's signals, as if a download started elsewhere were
    // reporting.
    emit files->signal_favoriteFileDownloadProgress("other", 80, "9KB/S");
    emit files->signal_favoriteFileDownloadFinished("other", true, QString());
    QCOMPARE(script("document.querySelector('.file-progress').textContent").toString(),
             QStringLiteral("50%"));
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("downloading"));

    click("cancel");
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    // One cancel click reaches the plug-in as exactly one call carrying the file id.
    QCOMPARE(received("SlabCore", 4292), (QList<QVariantList> { { "f1" } }));
    QCOMPARE(script("document.querySelector('.file-progress').textContent").toString(), QString());
    QVERIFY(!files->isDownloading("f1"));
    // Neither the partial file nor a target file may remain after a cancel, or the next receive of
    // that name would be given a numbered one.
    QVERIFY(!QFile::exists(fileRec() + "/slow.bin.part"));
    QVERIFY(!QFile::exists(fileRec() + "/slow.bin"));

    // After clearing, an earlier download's reports are not shown.
    click("receive");
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloading"));
    // The "f1" download stays stalled while the page moves on to "f2"; cleanup() cancels it.
    showCard("f2", "other.bin");
    emit files->signal_favoriteFileDownloadFinished("f1", true, QString());
    emit files->signal_favoriteFileDownloadProgress("f1", 70, "1KB/S");
    QCOMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    QCOMPARE(script("document.querySelector('.file-progress').textContent").toString(), QString());
}

// The download is started through the manager with no card on the page, so the card has missed the
// earlier reports and must take its state from getTaskInfo().
void TestFavoriteFileCard::cardBuiltMidDownloadShowsIt()
{
    useFileTransfer({ { "content", "0123456789" }, { "stall", true } });
    FavoriteFileManager *files = FavoriteFileManager::instance();
    files->downloadFile("mid", "mid.bin", "mid", fileRec() + "/mid.bin", "10", "u2");
    // Waits for half of the ten bytes, so the expected "50%" is certain before the card is built.
    QTRY_VERIFY(files->getTaskInfo("mid").percent == 50);
    showCard("mid", "mid.bin", 10);
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("downloading"));
    PAGE_TRY_COMPARE(script("document.querySelector('.file-progress').textContent").toString(),
                     QStringLiteral("50%"));
    QCOMPARE(script("document.querySelector('.file-speed').textContent").toString(),
             files->getTaskInfo("mid").speedText);
    // Building the card must also make the dialog follow this id, or the 60% report below would
    // not arrive.
    QCOMPARE(m_dialog->followedFileId(), QStringLiteral("mid"));

    // The same speed again is not sent again.
    script("window.speedCalls = 0; var keep = updateFavoriteFileSpeed;"
           "updateFavoriteFileSpeed = function(s){ ++speedCalls; keep(s); };");
    emit files->signal_favoriteFileDownloadProgress("mid", 60, files->getTaskInfo("mid").speedText);
    // The arrival of "60%" proves that the report was handled; the counter still at 0 then means
    // the unchanged speed was left out, not that it is late.
    PAGE_TRY_COMPARE(script("document.querySelector('.file-progress').textContent").toString(),
                     QStringLiteral("60%"));
    QCOMPARE(script("speedCalls").toInt(), 0);
}

// Forwarding passes the file id, name and size on to TalkPanel and needs no local copy: this file
// was not downloaded. The size stays the text "2048".
void TestFavoriteFileCard::forward()
{
    showCard("f1", "report.pdf", 2048);
    click("transmit");
    QTRY_COMPARE(received("TalkPanel", 4495),
                 (QList<QVariantList> { { "", "f1", "report.pdf", "2048", "favoriteFile" } }));
}

void TestFavoriteFileCard::failedDownload()
{
    useFileTransfer({ { "content", "hellohello" }, { "fail", true } });
    showCard("f1", "bad.txt");
    click("receive");
    // The request is awaited first because "unDownloaded" is also the state before the click;
    // without this the next wait could pass before the download had started.
    QTRY_COMPARE_WITH_TIMEOUT(received("SlabCore", 4717).size(), 1, 30000);
    PAGE_TRY_COMPARE(cardAttribute("data-status"), QStringLiteral("unDownloaded"));
    QVERIFY(!QFile::exists(fileRec() + "/bad.txt"));
    // A failed download leaves no file and no record, so the card can be received again.
    QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QString());
}

// The names try to leave the receive folder, break out of the page's markup or of a script
// argument, or upset handling by their content or length. The file id carries quotes as well,
// since it is also a page argument.
void TestFavoriteFileCard::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileId");
    QTest::newRow("climbs out") << "../../x" << "f1";
    QTest::newRow("separator") << "a/b" << "f1";
    QTest::newRow("quotes and markup")
        << "q\"'</div><img src=x onerror=window.hacked=1>.txt" << "f1\"');window.hacked=1;('";
    // The length 9 is given because a NUL would otherwise end the string after "nul".
    QTest::newRow("NUL") << QString::fromUtf16(u"nul\u0000x.txt", 9) << "f1";
    // This is 1,048,576 characters, far beyond what common file systems accept as a name.
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('n')) << "f1";
    QTest::newRow("dot dot") << ".." << "f1";
}

// Whether such a file is received or refused is left open. What must hold is that the page shows
// the name as plain text, no script from it runs, and nothing is written outside the receive
// folder.
void TestFavoriteFileCard::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, fileId);
    showCard(fileId, name);
    // The page's parser shows a NUL as U+FFFD.
    QCOMPARE(cardAttribute("data-file-name"), QString(name).replace(QChar(0), QChar(0xFFFD)));
    QCOMPARE(cardAttribute("data-file-id"), fileId);
    // The card has three images of its own; a fourth would mean that the img tag in the name was
    // parsed as markup.
    QCOMPARE(script("document.querySelectorAll('.favorite-file img').length").toInt(), 3);
    click("receive");
    QTRY_VERIFY_WITH_TIMEOUT(cardAttribute("data-status") != QLatin1String("downloading"), 30000);
    // The name and the id in the markup row would set window.hacked if their text were run as
    // script, so it must still be undefined after both building the card and clicking it.
    QCOMPARE(script("String(window.hacked)").toString(), QStringLiteral("undefined"));
    // Whatever was written lies in the receive folder.
    const QString recorded = DBFavoriteFileInfo::getFilePath(fileId);
    // The record stays empty when the name was refused, and then there is no path to check.
    if (!recorded.isEmpty())
        QCOMPARE(QFileInfo(recorded).absolutePath(), QFileInfo(fileRec()).absoluteFilePath());
    // These are the places the climbing names would reach: from fileRec, "../../x" leads to "x"
    // beside the user folder and "../x" to "x" within it, while "a/b" taken literally would create
    // a folder "a" in the receive folder.
    const QStringList outside = QDir(m_bed.userDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY2(!outside.contains("x") && !outside.contains("b"), qPrintable(outside.join(',')));
    QVERIFY(!QFile::exists(QFileInfo(m_bed.userDir()).path() + "/x"));
    QVERIFY(!QDir(fileRec() + "/a").exists());
}

TOVANE_WEB_TEST_MAIN(TestFavoriteFileCard)
#include "tst_favorite_file_card.moc"
