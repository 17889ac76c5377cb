// The incoming-file notice: what it says per file and conversation kind, its
// answers to the chat panel and the main window, its life under the pointer,
// the close request and the file-type icon lookup.
#include "busrecorder.h"
#include "core/timeoutscale.h"
#include "corner/filemsgbox.h"
#include "popuptestkit.h"
#include "pushbuttonex.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"

#include <QDir>
#include <QDirIterator>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

using namespace PopupTestKit;

namespace {

const QString kFile = QStringLiteral("报告.pdf");

// A chatType of 3 makes the group the conversation while the sender stays kZhang; any other value
// uses kZhang for both. The type ends up in displayKind, which decides the notice's wording and
// buttons.
MessageData fileMessage(int type, int chatType, const QString &fileName = kFile)
{
    MessageData message;
    message.displayKind = type;
    message.chatType = chatType;
    message.fileName = fileName;
    message.senderJid = kZhang;
    message.chatJid = chatType == 3 ? kGroup : kZhang;
    message.noticeContent.sc = fileName;
    message.time = QStringLiteral("2026-12-14 10:00:00");
    return message;
}

// The name must be the object name of an existing label, because the result of findChild() is
// dereferenced unchecked.
QString noticeLabelText(const char *name)
{
    return FileMsgBox::instance()->findChild<QLabel *>(QLatin1String(name))->text();
}

PushButtonEx *noticeButton(const char *name)
{
    return FileMsgBox::instance()->findChild<PushButtonEx *>(QLatin1String(name));
}

// Lists hidden files and all subfolders, but no directories. Sorting makes two snapshots
// comparable, since the iterator promises no order.
QStringList absoluteFilesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

// The cases share one bed and one recording main window, which init() empties before each case.
// The notice is a single instance reached through FileMsgBox::instance(), and cleanup() waits
// until it is really gone so that no case starts with another's box.
class TestFileNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void fill_data();
    void fill();
    void answers_data();
    void answers();
    void rejectOpensNoChat();
    void secondFillReplaces();
    void pointerKeepsIt();
    void closeRequest_data();
    void closeRequest();
    void contactUpdate_data();
    void contactUpdate();
    void icons_data();
    void icons();
    void hostileNamesStayInTheCache();

private:
    Bed *m_bed = nullptr;
    // Registered with the tray manager by address, so it is unregistered in cleanupTestCase()
    // while it still exists.
    RecordingMainWindow m_mainWindow;
};

void TestFileNotice::initTestCase()
{
    m_bed = new Bed(QStringLiteral("filenotice"));
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
}

void TestFileNotice::cleanupTestCase()
{
    SystemTrayManager::instance()->setMainWindow(nullptr);
    delete m_bed;
}

void TestFileNotice::init()
{
    m_bed->clear();
    m_mainWindow.opened.clear();
}

void TestFileNotice::cleanup()
{
    // If the case already lost its box, instance() makes a new one, which is closed in the same
    // way. The QPointer turns null only once the object is deleted. That happens through the event
    // loop, hence the waiting check.
    QPointer<FileMsgBox> box = FileMsgBox::instance();
    box->close();
    QTRY_VERIFY(box.isNull());
}

// In a one-to-one chat only type 14 has its own wording. In a group types 14 and 17 both do, the
// notice starts with the member who sent the file, and the sender label names the group.
void TestFileNotice::fill_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("chatType");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("sender");
    // The group label is joined with the full-width colon U+FF1A and not the ASCII one.
    const QString group = QStringLiteral("muc") + QChar(0xFF1A) + QStringLiteral("项目组");
    QTest::newRow("file, one-to-one") << 1 << 2 << "sendYouFile"
                                      << "张伟";
    QTest::newRow("cloud file, one-to-one") << 14 << 2 << "sendYouCloudFile"
                                            << "张伟";
    QTest::newRow("shared file, one-to-one") << 17 << 2 << "sendYouFile"
                                             << "张伟";
    QTest::newRow("type 18, one-to-one") << 18 << 2 << "sendYouFile"
                                         << "张伟";
    QTest::newRow("file, group") << 1 << 3 << kGroupSender + "sendDiscussGroupFile" << group;
    QTest::newRow("cloud file, group") << 14 << 3 << kGroupSender + "sendCloudFile" << group;
    QTest::newRow("shared file, group")
        << 17 << 3 << kGroupSender + "uploadedDiscussGroupShareFile" << group;
    QTest::newRow("type 18, group") << 18 << 3 << kGroupSender + "sendDiscussGroupFile" << group;
}

void TestFileNotice::fill()
{
    QFETCH(int, type);
    QFETCH(int, chatType);
    QFETCH(QString, notice);
    QFETCH(QString, sender);
    FileMsgBox *box = FileMsgBox::instance();
    box->setdata(chatType == 3 ? kGroup : kZhang, fileMessage(type, chatType));
    QVERIFY(box->isVisible());
    QCOMPARE(noticeLabelText("Text_lab"), notice);
    QCOMPARE(noticeLabelText("Sender_lab"), sender);
    QCOMPARE(noticeLabelText("FileName_lab"), kFile);
    // Type 17 alone hides the accept and refuse buttons and turns "saveas" into "download", in
    // one-to-one chats as well as in groups.
    const bool shared = type == 17;
    // isVisibleTo() asks for the button's own state relative to the box, so it does not depend on
    // whether the box is on screen.
    QCOMPARE(noticeButton("Accept_btn")->isVisibleTo(box), !shared);
    QCOMPARE(noticeButton("Refuse_btn")->isVisibleTo(box), !shared);
    QCOMPARE(noticeButton("SaveAs_btn")->text(),
             shared ? QStringLiteral("download") : QStringLiteral("saveas"));
    if (shared) {
        const int textWidth
            = QFontMetrics(noticeButton("SaveAs_btn")->font()).horizontalAdvance("download");
        // The width is at least 70, and from 70 upwards it is the text plus 10: a text of 69 gives
        // 70, one of 70 gives 80 and one of 95 gives 105.
        QCOMPARE(noticeButton("SaveAs_btn")->width(), textWidth < 70 ? 70 : textWidth + 10);
    }
}

// The slots are named by text and called through the meta-object, so renaming one in the class
// breaks these rows at run time and not at compile time.
void TestFileNotice::answers_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("action");
    QTest::newRow("receive") << "slot_accept"
                             << "Receive";
    QTest::newRow("save") << "slot_save"
                          << "Save";
}

void TestFileNotice::answers()
{
    QFETCH(QString, slot);
    QFETCH(QString, action);
    SystemTrayManager *tray = SystemTrayManager::instance();
    // An ordinary message first makes the conversation pending. Without it the check below that
    // the answer removed kZhang from the pending list would prove nothing.
    tray->showNewMessage(kZhang, fileMessage(0, 2));
    QVERIFY(tray->pendingJids().contains(kZhang));
    QPointer<FileMsgBox> box = FileMsgBox::instance();
    box->setdata(kZhang, fileMessage(1, 2));
    QMetaObject::invokeMethod(box, qPrintable(slot));
    // The whole list is compared, so a second opening of the chat would fail as well.
    QCOMPARE(m_mainWindow.opened, QStringList { kZhang + ":1:1" });
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4521));
    // Argument 0 of the event names the conversation and argument 2 the chosen action.
    const QJsonObject sent = m_bed->received(QStringLiteral("TalkPanel"), 4521).first();
    QCOMPARE(arg(sent, 0).toString(), kZhang);
    QCOMPARE(arg(sent, 2).toString(), action);
    QVERIFY(freedOnce(sent));
    QVERIFY(!tray->pendingJids().contains(kZhang));
    QTRY_VERIFY(box.isNull());
}

// Rejecting sends the same event as the other answers, with its own action text, but must leave
// the main window's record empty.
void TestFileNotice::rejectOpensNoChat()
{
    QPointer<FileMsgBox> box = FileMsgBox::instance();
    box->setdata(kZhang, fileMessage(1, 2));
    QMetaObject::invokeMethod(box, "slot_reject");
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4521));
    QCOMPARE(arg(m_bed->received(QStringLiteral("TalkPanel"), 4521).first(), 2).toString(),
             QStringLiteral("Reject"));
    QVERIFY(m_mainWindow.opened.isEmpty());
    QTRY_VERIFY(box.isNull());
}

void TestFileNotice::secondFillReplaces()
{
    FileMsgBox *box = FileMsgBox::instance();
    box->setdata(kZhang, fileMessage(1, 2));
    // The second call differs in conversation, type and file name, and goes into the box that is
    // already open; the pointer comparison shows that no second one is made.
    box->setdata(kGroup, fileMessage(17, 3, QStringLiteral("b.txt")));
    QCOMPARE(FileMsgBox::instance(), box);
    QCOMPARE(noticeLabelText("FileName_lab"), QStringLiteral("b.txt"));
    // A group's shared file hid two buttons; the next notice shows them again.
    box->setdata(kZhang, fileMessage(1, 2));
    QVERIFY(noticeButton("Accept_btn")->isVisibleTo(box));
    QCOMPARE(noticeButton("SaveAs_btn")->text(), QStringLiteral("saveas"));
}

void TestFileNotice::pointerKeepsIt()
{
    QPointer<FileMsgBox> box = FileMsgBox::instance();
    box->setdata(kZhang, fileMessage(1, 2));
    // The pointer over the box must hold it open past its normal life, and leaving must start that
    // life again from the full interval, not from what was left.
    enter(box);
    QTest::qWait(700); // more than the scaled 6 s
    QVERIFY(!box.isNull());
    leave(box);
    QVERIFY(!box.isNull());
    // The search takes a timer child of any name, so a second QTimer in the box could make this
    // check look at the wrong one.
    QTimer *timer = box->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), TimeoutScale::scaled(6000));
    // The limit is 3000 real milliseconds, while the box's own interval is scaled.
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 3000);
}

// An empty id closes the notice whatever its conversation; a filled one must match the
// conversation it was set with.
void TestFileNotice::closeRequest_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("closes");
    QTest::newRow("its conversation") << kZhang << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("another conversation") << kGroup << false;
}

void TestFileNotice::closeRequest()
{
    QFETCH(QString, id);
    QFETCH(bool, closes);
    QPointer<FileMsgBox> box = FileMsgBox::instance();
    box->setdata(kZhang, fileMessage(1, 2));
    sendToMain(4347, payload(id));
    if (closes) {
        QTRY_VERIFY(box.isNull());
    } else {
        // That nothing happens cannot be polled for, so the event loop runs for a moment to let a
        // wrong close and its deletion take effect.
        QTest::qWait(50);
        QVERIFY(!box.isNull() && box->isVisible());
    }
}

// Both rows send the same new name and differ only in the contact id, so the second shows that the
// label follows the id.
void TestFileNotice::contactUpdate_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sender");
    QTest::newRow("the notice's contact") << kZhang << "张伟 (Zhang Wei, Research and Development)";
    QTest::newRow("another contact") << kNoName << "张伟";
}

void TestFileNotice::contactUpdate()
{
    QFETCH(QString, id);
    QFETCH(QString, sender);
    FileMsgBox::instance()->setdata(kZhang, fileMessage(1, 2));
    sendToMain(4105,
               payload(heapContactMap(
                   { id }, QStringLiteral("张伟 (Zhang Wei, Research and Development)"))));
    // The label is read straight after the send with no waiting, so the update has to be handled
    // before sendToMain() returns.
    QCOMPARE(noticeLabelText("Sender_lab"), sender);
}

// The suffix keeps its case when the cache name is built: "A.EXE" reads EXE.png and does not fall
// back to the shipped exe.png. A name without a suffix reads an entry called just ".png".
void TestFileNotice::icons_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("entry"); // the cache entry the name reads, "" for the shipped one
    QTest::newRow("upper-case EXE") << "A.EXE"
                                    << "EXE.png";
    QTest::newRow("no suffix") << "Makefile"
                               << ".png";
    QTest::newRow("lower-case exe") << "b.exe"
                                    << "";
}

void TestFileNotice::icons()
{
    QFETCH(QString, fileName);
    QFETCH(QString, entry);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::DataLocation) + "/icon/";
    QDir().mkpath(cache);
    QImage marker(32, 32, QImage::Format_ARGB32);
    // A plain magenta square cannot be mistaken for a real icon, so a match proves the picture
    // came from the cache entry.
    marker.fill(Qt::magenta);
    const QString shipped
        = QCoreApplication::applicationDirPath() + "/Resources/Html/messageTemplate/images/exe.png";
    // A missing shipped file would load as a null pixmap, and the comparison below would then mean
    // little.
    QVERIFY(QFile::exists(shipped));
    if (!entry.isEmpty())
        QVERIFY(marker.save(cache + entry));
    const QImage expected = entry.isEmpty() ? QPixmap(shipped).toImage() : marker;
    // QImage's comparison also takes the format into account, so both sides are converted to the
    // same one first.
    QCOMPARE(FileMsgBox::getFileIcon(fileName).toImage().convertToFormat(QImage::Format_ARGB32),
             expected.convertToFormat(QImage::Format_ARGB32));
    // The marker is removed so that later lookups of the same suffix do not find it.
    if (!entry.isEmpty())
        QFile::remove(cache + entry);
}

void TestFileNotice::hostileNamesStayInTheCache()
{
    // A temporary folder of this case alone: other programs use the shared one.
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    // On Unix QDir::tempPath() follows TMPDIR, so the snapshot below sees this case's own files
    // and nothing from other processes.
    qputenv("TMPDIR", TestSupport::makeCaseDir(QStringLiteral("icontemp")).toLocal8Bit());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    const QString cache = data + "/icon";
    QDir().mkpath(cache);
    // This file lies one level above the data folder. Its known content is read again at the end
    // to show that no lookup overwrote it.
    const QString outside = QDir(data).filePath("../victim.pdf");
    QFile victim(outside);
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("keep me");
    victim.close();
    const QStringList before = absoluteFilesUnder(QDir::tempPath());
    // Both snapshots are taken after the victim file is written, so it does not count as new. This
    // one starts above the data folder and so covers the cache as well.
    const QStringList dataBefore = absoluteFilesUnder(QDir(data).filePath(".."));
    for (const QString &name : { QStringLiteral("../victim.pdf"), QStringLiteral("a/../../x.pdf"),
                                 QStringLiteral("x.../../../y"), QStringLiteral("..") }) {
        // The returned icon is ignored, as only what the lookup leaves on disk matters here.
        FileMsgBox::getFileIcon(name);
    }
    QCOMPARE(absoluteFilesUnder(QDir::tempPath()), before);
    QStringList added = absoluteFilesUnder(QDir(data).filePath(".."));
    // Taking out what was there before leaves the files the lookups added.
    for (const QString &file : dataBefore)
        added.removeOne(file);
    // New files are allowed only directly in the cache folder, as a subfolder of it has another
    // absolutePath(). If nothing was added the loop has nothing to check, and that passes too.
    for (const QString &file : added)
        QVERIFY2(QFileInfo(file).absolutePath() == QFileInfo(cache).absoluteFilePath(),
                 qPrintable(file));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep me"));
    victim.remove();
    // qgetenv() returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull() restores each case as it was.
    if (sharedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", sharedTemp);
}

TOVANE_TEST_MAIN(TestFileNotice, QApplication)
#include "tst_file_notice.moc"
