// The reminder window against the service stand-in: the pages a list gives
// and their order, the ids remembered in the user's ini across lists, event
// pictures fetched from the stand-in's object store, hostile texts, ids and
// links, paging by arrows, keys and markers, clicks and drags, and the hire
// link resolved through the stand-in.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "devserviceprocess.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "reminder/httpreminder.h"
#include "reminders/remidepage.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "picturebomb.h"
#include "testmain.h"
#include "testpaths.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QScopeGuard>
#include <QUrlQuery>

#include <memory>


namespace {

const QString kLinkHost = QStringLiteral("links.pre.tovane.test");

// The content has a line break because a hire page takes its first line as the heading and the
// rest as the body. Tests that need other texts overwrite the fields afterwards.
ReminderData reminder(const QString &type, const QString &id, const QString &objectId = QString(),
                      const QString &url = QString())
{
    ReminderData data;
    data.type = type;
    data.id = id;
    data.objectId = objectId;
    data.url = url;
    data.userName = QStringLiteral("李娜");
    data.content = QStringLiteral("入职五周年\n感谢你的付出");
    return data;
}

// A small PNG of a single colour, encoded in memory. Different colours give different bytes, so a
// test can tell which stored object ended up in a file.
QByteArray picture(const QColor &colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every file under `folder`, relative to it.
QStringList relativeFilesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and system files are included so that a stray dot file is noticed too. The iterator
    // promises no order, hence the sort before two listings are compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Receives what QDesktopServices hands to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by name, so it must stay a slot called "open" that takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

class TestReminderPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageOrder_data();
    void pageOrder();
    void storedIds_data();
    void storedIds();
    void missingPictureIsDownloaded_data();
    void missingPictureIsDownloaded();
    void failedDownload_data();
    void failedDownload();
    void listWithoutPagesCloses();
    void refusedPictureIsNotShown();
    void hostileTexts_data();
    void hostileTexts();
    void hostileObjectIds_data();
    void hostileObjectIds();
    void hireContent_data();
    void hireContent();
    void hireTextClearsTheArrows();
    void singlePage();
    void pagingByArrowsKeysAndMarkers();
    void hireButtonFollowsHirePage();
    void pageLinks_data();
    void pageLinks();
    void clickOpensOnceDragOpensNothing();
    void hireLink_data();
    void hireLink();
    void hireLinkTimerFirstLateResultIgnored();
    void demoRepliesGreetTheDemoUser();

private:
    // The window is one instance for all tests. Its pages, marker labels and stored ids carry over
    // unless cleanup() closes it and init() gives it a new user folder.
    RemidePage *page() const { return RemidePage::instance(); }
    template<typename T>
    T *child(const char *name) const
    {
        // Returns null when no child has this name and type. Most callers use the result
        // unchecked, so renaming a widget in the form crashes the test instead of failing it.
        return page()->findChild<T *>(QLatin1String(name));
    }
    QWidget *current() const { return child<QStackedWidget>("stackedWidget")->currentWidget(); }
    QList<QLabel *> markers() const
    {
        // There is one marker label for each page, so the tests count pages by counting markers.
        // Only direct children are taken, so labels nested deeper don't add to the count.
        return child<QWidget>("widget_6")->findChildren<QLabel *>(QString(),
                                                                  Qt::FindDirectChildrenOnly);
    }
    // What a page shows: the two named pages by name, a picture page by its file.
    QString identity(QWidget *pageWidget) const
    {
        // For a style sheet ending in "/picRec/one.png)", the last slash and the bracket after it
        // enclose "one.png". A page whose style sheet names no picture can't be identified this
        // way.
        if (!pageWidget->objectName().isEmpty())
            return pageWidget->objectName();
        const QString style = pageWidget->styleSheet();
        const int from = style.lastIndexOf(QLatin1Char('/')) + 1;
        return style.mid(from, style.indexOf(QLatin1Char(')'), from) - from);
    }
    // The pages in showing order, walked with the next arrow from the first.
    QStringList walk()
    {
        // Starts at the page now showing, so the caller must be on the first one, and leaves the
        // window on the last. isVisibleTo() lets it work even if the window itself is hidden, and
        // the limit of 50 ends the loop if the next arrow never disappears.
        QStringList pages { identity(current()) };
        auto *next = child<QPushButton>("nextPageBtn");
        while (next->isVisibleTo(page()) && pages.size() < 50) {
            next->click();
            pages << identity(current());
        }
        return pages;
    }
    QString userFolder() const { return m_userDir->filePath(QStringLiteral("home/user")); }
    QString picDir() const { return userFolder() + QStringLiteral("/picRec/"); }
    // Puts the picture where the window looks first, so that it is used from disk. Call it before
    // showReminders(), or the window asks the store for the picture instead.
    void putPicture(const QString &name)
    {
        QDir().mkpath(picDir());
        QFile file(picDir() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture(Qt::darkCyan));
    }
    QList<FakeRequest> downloads()
    {
        // Counts only the requests since the last clearLog(), which init() calls before each test.
        return m_environment.service().requests(centreHost(),
                                                QStringLiteral("/center/im/downloadObject.do"));
    }
    QString centreHost() const { return QUrl(getUrlCenterImUploadFile()).host(); }
    void waitForWriter() const
    {
        // The empty call is queued behind the writes already waiting in the writer's thread, and
        // this blocks until it has run, so those writes are done by then. The writer must live in
        // another thread: this kind of connection deadlocks within a single one.
        QMetaObject::invokeMethod(
            m_writer, [] {}, Qt::BlockingQueuedConnection);
    }
    void waitForNetwork() { WAIT_VERIFY(HttpTestKit::liveReplies() == 0); }
    // Presets the ids of reminders that count as already shown. Waiting for the writer makes sure
    // the next list is compared with these ids and not with the previous ones.
    void store(const QString &birthday, const QString &hire, const QStringList &events)
    {
        UserConfig::setReminderBirthday(birthday);
        UserConfig::setReminderHire(hire);
        UserConfig::setReminderEvremindList(events);
        waitForWriter();
    }
    void clickHireButton() { child<QPushButton>("pushButton")->click(); }

    HttpTestKit::Environment m_environment;
    CModifyConfigFile *m_writer = nullptr;
    std::unique_ptr<QTemporaryDir> m_userDir;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    // Declared after the folder it serves, so it is destroyed before that folder is removed.
    std::unique_ptr<FakeObjectStore> m_store;
    UrlCatcher m_catcher;
};

void TestReminderPages::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // The tests run with this type, except that demoRepliesGreetTheDemoUser() switches to 0 and
    // back. centreHost() is derived from the addresses in force, so the type must be set before
    // init() builds the store.
    m_environment.setEnvironmentType(2);
    m_writer = new CModifyConfigFile;
    m_environment.context()->setModifyConfigFile(m_writer);
    m_environment.context()->setUserSettings(UserSettingData::instance());
    // Relative paths then start at the program's folder, wherever the test was launched from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Links opened with these two schemes go to the catcher instead of a browser. QDesktopServices
    // keeps a pointer to it, so cleanupTestCase() must unregister both.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
}

void TestReminderPages::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The context lets go of the writer before it is deleted, so nothing can reach a dead object
    // through it.
    m_environment.context()->setModifyConfigFile(nullptr);
    delete m_writer;
    m_environment.context()->setUserSettings(nullptr);
}

void TestReminderPages::init()
{
    // Runs for every data row too: each one starts without stored ids or downloaded pictures from
    // the row before.
    m_userDir = std::make_unique<QTemporaryDir>();
    UserSettingData *settings = UserSettingData::instance();
    QDir().mkpath(userFolder());
    // The settings object is shared, so both paths have to be moved to the new folder together.
    // Otherwise ids would be read from one user's ini and pictures from another's folder.
    settings->strUserDir = userFolder();
    settings->strNewConfigIni = userFolder() + QStringLiteral("/newConfig.ini");
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_storeDir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<FakeObjectStore>(m_storeDir->path(), centreHost());
    // Must come after clearReplies(), which would remove the replies the store has just installed.
    m_store->install(&m_environment.service());
    m_catcher.urls.clear();
}

void TestReminderPages::cleanup()
{
    // The window is closed first so that it starts nothing new. Then the network and the writer
    // are allowed to finish, and only after that do the replies and the store behind them go away.
    page()->close();
    waitForNetwork();
    // Whatever a transfer or resolver still had to say.
    QTest::qWait(50);
    waitForWriter();
    m_environment.service().clearReplies();
    m_store.reset();
}

void TestReminderPages::pageOrder_data()
{
    QTest::addColumn<QList<ReminderData>>("list");
    QTest::addColumn<QStringList>("delayed"); // object ids the store holds back
    QTest::addColumn<QStringList>("expected");

    // The birthday always comes first and the hire page second, wherever they stand in the list.
    // Events follow in the order given as long as their pictures are on disk.
    QTest::newRow("birthday, hire, events in list order")
        << QList<ReminderData> { reminder("event", "e1", "one.png"), reminder("hire", "h"),
                                 reminder("event", "e2", "two.png"), reminder("birthday", "b") }
        << QStringList() << QStringList { "birthWidget", "hireWidget", "one.png", "two.png" };
    QTest::newRow("hire before birthday in the list")
        << QList<ReminderData> { reminder("hire", "h"), reminder("birthday", "b") }
        << QStringList() << QStringList { "birthWidget", "hireWidget" };
    // "late.png" is listed first but held back by the store, so it must come after "early.png".
    QTest::newRow("downloads in the order they finish")
        << QList<ReminderData> { reminder("event", "e3", "late.png"),
                                 reminder("event", "e4", "early.png"),
                                 reminder("birthday", "b") }
        << QStringList { "late.png" } << QStringList { "birthWidget", "early.png", "late.png" };
}

void TestReminderPages::pageOrder()
{
    QFETCH(QList<ReminderData>, list);
    QFETCH(QStringList, delayed);
    QFETCH(QStringList, expected);
    // These two are on disk and need no request. "late.png" and "early.png" exist only in the
    // store and have to be fetched.
    putPicture(QStringLiteral("one.png"));
    putPicture(QStringLiteral("two.png"));
    m_store->putObject(QStringLiteral("late.png"), picture(Qt::red));
    m_store->putObject(QStringLiteral("early.png"), picture(Qt::blue));
    for (const QString &objectId : delayed)
        m_store->setPacing(objectId, FakeReply().setGated());

    page()->showReminders(list);
    // The held pictures come last, once the others are in.
    WAIT_VERIFY(m_environment.service().gateHeld() == delayed.size()
                && markers().size() == expected.size() - delayed.size());
    // In the download row three pages are expected and one is held, so the wait above ends with 3
    // - 1 = 2 markers and one request at the gate. Releasing it earlier would leave the finishing
    // order to chance.
    m_environment.service().releaseGate();
    WAIT_VERIFY(markers().size() == expected.size());
    waitForNetwork();
    // Checked again once the network is quiet, so that a page added too late or twice is caught.
    QCOMPARE(markers().size(), expected.size());
    QCOMPARE(walk(), expected);
    QVERIFY(page()->isVisible());
}

void TestReminderPages::storedIds_data()
{
    QTest::addColumn<QStringList>("before"); // birthday, hire, events joined by ","
    QTest::addColumn<QList<ReminderData>>("list");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("shownAgain"); // the same list a second time shows a page

    // The birthday is skipped because its id is stored, even though under hire. Building the hire
    // page then replaces "b1" with "h1", so the second time nothing remembers "b1" and the
    // birthday is shown.
    QTest::newRow("birthday id stored as the hire id")
        << QStringList { "", "b1", "" }
        << QList<ReminderData> { reminder("birthday", "b1"), reminder("hire", "h1") }
        << QStringList { "hireWidget" } << QStringList { "", "h1", "" } << true;
    // The same the other way round: "h1", stored as the birthday id, hides the hire page. The new
    // birthday then overwrites it with "b2", so the hire page appears the next time.
    QTest::newRow("hire id stored as the birthday id")
        << QStringList { "h1", "", "" }
        << QList<ReminderData> { reminder("birthday", "b2"), reminder("hire", "h1") }
        << QStringList { "birthWidget" } << QStringList { "b2", "", "" } << true;
    // "e1" is skipped but stays stored because it is listed again, "gone" is dropped because it
    // isn't, and "e2" is added. Both events are then known, so the same list shows nothing.
    QTest::newRow("stored event skipped and kept, unlisted ids drop out")
        << QStringList { "", "", "e1,gone" }
        << QList<ReminderData> { reminder("event", "e1", "one.png"),
                                 reminder("event", "e2", "two.png") }
        << QStringList { "two.png" } << QStringList { "", "", "e1,e2" } << false;
    QTest::newRow("ids stored when their pages are built")
        << QStringList { "", "", "" }
        << QList<ReminderData> { reminder("hire", "h9"), reminder("birthday", "b9"),
                                 reminder("event", "e9", "one.png") }
        << QStringList { "birthWidget", "hireWidget", "one.png" }
        << QStringList { "b9", "h9", "e9" } << false;
}

void TestReminderPages::storedIds()
{
    QFETCH(QStringList, before);
    QFETCH(QList<ReminderData>, list);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, after);
    QFETCH(bool, shownAgain);
    putPicture(QStringLiteral("one.png"));
    putPicture(QStringLiteral("two.png"));
    // Skipping empty parts turns "" into an empty list. Without it the list would hold one empty
    // id.
    store(before.at(0), before.at(1), before.at(2).split(',', Qt::SkipEmptyParts));

    page()->showReminders(list);
    QCOMPARE(walk(), pages);
    // The ids are written in the writer's thread, so reading them right after the pages appear
    // could still give the old ones.
    waitForWriter();
    QCOMPARE(UserConfig::getReminderBirthday(), after.at(0));
    QCOMPARE(UserConfig::getReminderHire(), after.at(1));
    QCOMPARE(UserConfig::getReminderEvremindList(), after.at(2).split(',', Qt::SkipEmptyParts));

    // The next start shows only what is new.
    page()->close();
    page()->showReminders(list);
    QCOMPARE(page()->isVisible(), shownAgain);
}

void TestReminderPages::missingPictureIsDownloaded_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("no dot: looked up with .png") << "pic1"
                                                 << "pic1.png";
    QTest::newRow("with a dot: its own name") << "pic2.jpg"
                                              << "pic2.jpg";
}

void TestReminderPages::missingPictureIsDownloaded()
{
    QFETCH(QString, objectId);
    QFETCH(QString, fileName);
    const QByteArray bytes = picture(Qt::green);
    m_store->putObject(objectId, bytes);

    page()->showReminders({ reminder("event", "ev", objectId, QStringLiteral("a.test/x")) });
    // The page and its marker are added only once the picture has arrived, so the marker tells
    // that the download is complete.
    WAIT_VERIFY(markers().size() == 1);
    waitForNetwork();
    const QList<FakeRequest> requests = downloads();
    QCOMPARE(requests.size(), 1);
    // Joins the query and the body, so objectId is found whichever of the two carries it. The id
    // is sent as given, without the ".png" that the file name gains.
    const QUrlQuery query(requests.first().query + QLatin1Char('&')
                          + QString::fromUtf8(requests.first().body));
    QCOMPARE(query.queryItemValue(QStringLiteral("objectId")), objectId);
    QFile file(picDir() + fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(identity(current()), fileName);
    QVERIFY(page()->isVisible());
    // The pointing hand shows that the page has a link, here "a.test/x".
    QCOMPARE(page()->cursor().shape(), Qt::PointingHandCursor);
    waitForWriter();
    QCOMPARE(UserConfig::getReminderEvremindList(), QStringList { "ev" });

    // Found on disk the next time: no second request.
    store(QString(), QString(), {});
    m_environment.service().clearLog();
    page()->showReminders({ reminder("event", "ev", objectId) });
    QCOMPARE(markers().size(), 1);
    // Gives a request that shouldn't be made time to reach the log.
    QTest::qWait(50);
    QVERIFY(downloads().isEmpty());
}

void TestReminderPages::failedDownload_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<FakeReply>("pacing");
    QTest::addColumn<bool>("stored"); // the object exists in the store
    // A missing object, a connection cut within the answer and an answer that never comes must all
    // end the same way: no page, no file and no stored id.
    QTest::newRow("404") << "absent" << FakeReply() << false;
    QTest::newRow("cut connection") << "cut" << FakeReply().setAction(FakeReply::Truncate) << true;
    QTest::newRow("time-out") << "stalled" << FakeReply::stall() << true;
}

void TestReminderPages::failedDownload()
{
    QFETCH(QString, objectId);
    QFETCH(FakeReply, pacing);
    QFETCH(bool, stored);
    if (stored)
        m_store->putObject(objectId, picture(Qt::magenta));
    m_store->setPacing(objectId, pacing);
    store(QString(), QString(), { "old" });

    // A second event that does succeed shows that one failure doesn't take the others with it.
    m_store->putObject(objectId + "-ok", picture(Qt::yellow));
    page()->showReminders({ reminder("birthday", "b"), reminder("event", "ev", objectId),
                            reminder("event", "kept", objectId + "-ok") });
    waitForNetwork();
    // The birthday and the good event make two pages. The short wait after it would reveal a third
    // one for the failed picture.
    WAIT_VERIFY(markers().size() == 2);
    QTest::qWait(50);
    QCOMPARE(markers().size(), 2);
    QCOMPARE(walk(), (QStringList { "birthWidget", objectId + "-ok.png" }));
    QVERIFY(page()->isVisible());
    // A cut transfer must not leave a partial file, because the next list would find it on disk
    // and use it as the picture.
    QVERIFY(!QFileInfo::exists(picDir() + objectId + ".png"));
    waitForWriter();
    // "old" is dropped because it isn't in the list. "ev" isn't stored as its page never appeared,
    // so the event is tried again with the next list.
    QCOMPARE(UserConfig::getReminderEvremindList(), QStringList { "kept" });

    // Alone in its list, the failure leaves no page: the window closes.
    page()->showReminders({ reminder("event", "ev", objectId) });
    waitForNetwork();
    QTest::qWait(100);
    QVERIFY(!page()->isVisible());
    QVERIFY(markers().isEmpty());
}

void TestReminderPages::listWithoutPagesCloses()
{
    page()->showReminders({ reminder("birthday", "b") });
    QVERIFY(page()->isVisible());
    // Other kinds add no page, no marker and store nothing.
    page()->showReminders({ reminder("hireAnniversary", "x1"), reminder("party", "x2", "one.png") });
    QVERIFY(!page()->isVisible());
    QVERIFY(markers().isEmpty());
    // An unknown kind next to a known one changes nothing: only the birthday gets a page and has
    // its id stored.
    page()->showReminders({ reminder("birthday", "b2"), reminder("party", "x3") });
    QCOMPARE(markers().size(), 1);
    waitForWriter();
    QCOMPARE(UserConfig::getReminderBirthday(), QStringLiteral("b2"));
    QCOMPARE(UserConfig::getReminderHire(), QString());
    // "one.png" was not on disk in this test, so an empty log shows that the unknown kind didn't
    // even cause a download.
    QVERIFY(m_environment.service().requests().isEmpty());
}

// A picture the reader refuses (a GIF hiding a frame of 16000 x 16000) is not
// handed to the page's style sheet, which would decode it whole.
void TestReminderPages::refusedPictureIsNotShown()
{
    QDir().mkpath(picDir());
    QFile file(picDir() + QStringLiteral("hidden.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is a GIF under a ".png" name. It is already on disk, so it reaches the window
    // without a download.
    file.write(PictureBomb::gifHidingFrameBytes(16000, 16000));
    file.close();
    page()->showReminders({ reminder("event", "e1", "hidden.png") });
    // The event still gets its page; only the picture is left out of the style sheet.
    QVERIFY(current());
    QVERIFY2(!current()->styleSheet().contains(QLatin1String("hidden.png")),
             qPrintable(current()->styleSheet()));
}

void TestReminderPages::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<img src=\"http://evil.test/x.png\"><b>bold</b>";
    QTest::newRow("ampersand") << "Tom &amp; Jerry & co";
    QTest::newRow("one megabyte") << QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void TestReminderPages::hostileTexts()
{
    QFETCH(QString, text);
    ReminderData birthday = reminder("birthday", "b");
    birthday.userName = text;
    ReminderData hire = reminder("hire", "h");
    // The text appears on both sides of the line break, so the heading and the body are each
    // tested with it.
    hire.content = text + QLatin1Char('\n') + text;
    page()->showReminders({ birthday, hire });

    for (const char *name : { "birthWidget", "hireWidget" }) {
        auto *label = child<QWidget>(name)->findChild<QLabel *>();
        QVERIFY(label);
        QTextDocument document;
        // Reads the label's rich text as Qt would. Markup that was inserted unescaped would be
        // missing from the plain text, or would turn up as a real image tag in the HTML. Escaped
        // text doesn't trigger the last check, since toHtml() writes its "<" as "&lt;".
        document.setHtml(label->text());
        QVERIFY2(document.toPlainText().contains(text), name);
        QVERIFY(!document.toHtml().contains(QLatin1String("<img")));
    }
}

void TestReminderPages::hostileObjectIds_data()
{
    QTest::addColumn<QString>("objectId");
    // From picRec, "../../escape" leads to home/escape, which is still inside the temporary folder
    // and so would show up in the listing.
    QTest::newRow("slash") << "../../escape";
    QTest::newRow("backslash") << "..\\escape";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot: the folder itself") << ".";
    QTest::newRow("NUL") << QStringLiteral("x") + QChar(0) + QStringLiteral(".png");
    QTest::newRow("absolute") << "/tmp/escape";
}

void TestReminderPages::hostileObjectIds()
{
    QFETCH(QString, objectId);
    // The object exists under the hostile id, so a request for it would succeed. Nothing but the
    // window's own refusal keeps the file from being written.
    m_store->putObject(objectId, picture(Qt::black));
    const QStringList before = relativeFilesUnder(m_userDir->path());

    page()->showReminders({ reminder("birthday", "b"), reminder("event", "ev", objectId) });
    QTest::qWait(100);
    waitForNetwork();
    // The id must be refused before anything is asked, not only when the file is saved.
    QVERIFY(downloads().isEmpty());
    QCOMPARE(markers().size(), 1);
    waitForWriter();
    QVERIFY(!UserConfig::getReminderEvremindList().contains(QStringLiteral("ev")));
    QStringList after = relativeFilesUnder(m_userDir->path());
    // The ini is the one file that may appear, because the birthday's id is stored in it.
    after.removeAll(QStringLiteral("home/user/newConfig.ini"));
    QCOMPARE(after, before);
}

void TestReminderPages::hireContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("body");
    // Only the first line break separates heading from body. Later ones are removed, so "with
    // us,\n thank you" becomes "with us, thank you", with the space that was already there.
    QTest::newRow("three lines") << "Five years\nwith us,\n thank you"
                                 << "Five years"
                                 << "with us, thank you";
    QTest::newRow("no line break") << "Five years"
                                   << "Five years" << "";
    QTest::newRow("empty lines kept") << "Head\n\nTail"
                                      << "Head"
                                      << "Tail";
}

void TestReminderPages::hireContent()
{
    QFETCH(QString, content);
    QFETCH(QString, heading);
    QFETCH(QString, body);
    ReminderData hire = reminder("hire", "h");
    hire.content = content;
    page()->showReminders({ hire });
    auto *label = current()->findChild<QLabel *>();
    QVERIFY(label->wordWrap());
    QTextDocument document;
    document.setHtml(label->text());
    const QTextBlock first = document.firstBlock();
    QVERIFY(first.text().startsWith(heading));
    QVERIFY(first.begin().fragment().charFormat().fontWeight() > QFont::Normal);
    // A fragment ends where the character format changes. Being equal to the heading therefore
    // means that the bold print stops exactly there.
    QCOMPARE(first.begin().fragment().text(), heading);
    // The body follows the bold heading, indented by six spaces.
    QString shown;
    for (QTextBlock block = first; block.isValid(); block = block.next())
        shown += block.text() + QLatin1Char('\n');
    // The indent is made of no-break spaces, since HTML would collapse ordinary ones.
    const QString indent(6, QChar(0xA0));
    QVERIFY2(shown.contains(indent + body), qPrintable(shown));
    QStringList expected { heading };
    if (!body.isEmpty())
        expected << body;
    // With the indents taken out, only the heading and the body may be left, so leftover text or
    // markup fails here. remove() changes `shown` itself, which is why the indent is checked
    // before.
    QCOMPARE(shown.remove(QChar(0xA0)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

void TestReminderPages::hireTextClearsTheArrows()
{
    // Between two pages both arrows show: the hire text runs under neither.
    putPicture(QStringLiteral("three.png"));
    page()->showReminders({ reminder("birthday", "b"), reminder("hire", "h"),
                            reminder("event", "e3", "three.png") });
    child<QPushButton>("nextPageBtn")->click();
    QCOMPARE(current()->objectName(), QStringLiteral("hireWidget"));
    page()->show();
    // Positions are compared below, and the layout is only final once the window is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(page()));
    auto *label = current()->findChild<QLabel *>();
    // The label and the arrows have different parents, so both areas are converted to the window's
    // coordinates before they are compared.
    const QRect text(label->mapTo(page(), QPoint(0, 0)), label->size());
    for (const char *arrow : { "prePageBtn", "nextPageBtn" }) {
        auto *button = child<QPushButton>(arrow);
        QVERIFY2(button->isVisible(), arrow);
        const QRect area(button->mapTo(page(), QPoint(0, 0)), button->size());
        QVERIFY2(!text.intersects(area), arrow);
    }
}

void TestReminderPages::singlePage()
{
    page()->showReminders({ reminder("birthday", "b") });
    QVERIFY(page()->isVisible());
    QVERIFY(!child<QPushButton>("prePageBtn")->isVisible());
    QVERIFY(!child<QPushButton>("nextPageBtn")->isVisible());
    QCOMPARE(markers().size(), 1);
    // A solid border marks the marker of the page now showing, even when it is the only one.
    QVERIFY(markers().first()->styleSheet().contains(QLatin1String("border-style:solid")));
    QVERIFY(!child<QPushButton>("pushButton")->isVisible());
    QCOMPARE(page()->cursor().shape(), Qt::ArrowCursor);
    // Keys do nothing while their arrows are hidden.
    QTest::keyRelease(page(), Qt::Key_Right);
    QTest::keyRelease(page(), Qt::Key_Left);
    QCOMPARE(identity(current()), QStringLiteral("birthWidget"));
}

void TestReminderPages::pagingByArrowsKeysAndMarkers()
{
    putPicture(QStringLiteral("one.png"));
    putPicture(QStringLiteral("two.png"));
    // The birthday is listed last but shown first, so the pages are birthday, "one.png" and
    // "two.png". Only "one.png" has a link, which makes the cursor change on the way in and on the
    // way out.
    page()->showReminders({ reminder("event", "e1", "one.png", QStringLiteral("https://a.test/1")),
                            reminder("event", "e2", "two.png"), reminder("birthday", "b") });
    auto *previous = child<QPushButton>("prePageBtn");
    auto *next = child<QPushButton>("nextPageBtn");
    // Collects all outlined markers and not just the first, so a marker that keeps its border
    // after a page change is noticed.
    const auto outlined = [this] {
        QList<int> positions;
        for (int i = 0; i < markers().size(); ++i) {
            if (markers().at(i)->styleSheet().contains(QLatin1String("border-style:solid")))
                positions << i;
        }
        return positions;
    };
    QCOMPARE(markers().size(), 3);
    QCOMPARE(outlined(), QList<int> { 0 });
    QVERIFY(!previous->isVisible());
    QVERIFY(next->isVisible());
    QCOMPARE(page()->cursor().shape(), Qt::ArrowCursor);

    next->click();
    QCOMPARE(identity(current()), QStringLiteral("one.png"));
    QCOMPARE(outlined(), QList<int> { 1 });
    QVERIFY(previous->isVisible());
    QCOMPARE(page()->cursor().shape(), Qt::PointingHandCursor);

    QTest::keyRelease(page(), Qt::Key_Right);
    QCOMPARE(identity(current()), QStringLiteral("two.png"));
    QCOMPARE(outlined(), QList<int> { 2 });
    QVERIFY(!next->isVisible());
    QCOMPARE(page()->cursor().shape(), Qt::ArrowCursor);
    // The last page: Right does nothing.
    QTest::keyRelease(page(), Qt::Key_Right);
    QCOMPARE(identity(current()), QStringLiteral("two.png"));

    // Two steps back from the third page reach the first. A further Left, sent below, must then be
    // ignored.
    QTest::keyRelease(page(), Qt::Key_Left);
    QTest::keyRelease(page(), Qt::Key_Left);
    QCOMPARE(identity(current()), QStringLiteral("birthWidget"));
    QCOMPARE(outlined(), QList<int> { 0 });
    QVERIFY(!previous->isVisible());
    QTest::keyRelease(page(), Qt::Key_Left);
    QCOMPARE(identity(current()), QStringLiteral("birthWidget"));
}

void TestReminderPages::hireButtonFollowsHirePage()
{
    putPicture(QStringLiteral("one.png"));
    const QString link = QStringLiteral("https://") + kLinkHost + QStringLiteral("/hire");
    page()->showReminders({ reminder("birthday", "b"), reminder("hire", "h", QString(), link),
                            reminder("event", "e", "one.png") });
    auto *button = child<QPushButton>("pushButton");
    auto *next = child<QPushButton>("nextPageBtn");
    // Built with the hire page: shown even over the birthday page.
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), RemidePage::tr("clickToEnter"));
    next->click();
    QCOMPARE(identity(current()), QStringLiteral("hireWidget"));
    QVERIFY(button->isVisible());
    next->click();
    QVERIFY(!button->isVisible());
    child<QPushButton>("prePageBtn")->click();
    QVERIFY(button->isVisible());
    // Once a page has been turned, the button follows the page: over the birthday it is now
    // hidden, unlike right after the list was built.
    child<QPushButton>("prePageBtn")->click();
    QVERIFY(!button->isVisible());

    // A hire page without a link, or a list without one, has no button.
    page()->showReminders({ reminder("hire", "h2"), reminder("birthday", "b2") });
    QVERIFY(!button->isVisible());
    next->click();
    QVERIFY(!button->isVisible());
}

void TestReminderPages::pageLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened"); // empty: nothing opens
    QTest::newRow("http") << "http://a.test/p?q=1"
                          << "http://a.test/p?q=1";
    // An all upper-case scheme counts as present and no prefix is added. QUrl then turns the
    // scheme into lower case.
    QTest::newRow("HTTP unchanged") << "HTTP://a.test"
                                    << "http://a.test";
    // Only "http" and "HTTP" are recognised, so a mixed-case scheme is treated like a missing one
    // and gets the prefix.
    QTest::newRow("Http gets the prefix") << "Http://a.test"
                                          << "http://Http://a.test";
    QTest::newRow("no scheme") << "a.test/x"
                               << "http://a.test/x";
    QTest::newRow("javascript") << "javascript:x"
                                << "";
    // The prefix turns this into a web address whose host is called "file", so no local file is
    // opened.
    QTest::newRow("file") << "file:///x"
                          << "http://file:///x";
    QTest::newRow("http but no address") << "httpfoo"
                                         << "";
}

void TestReminderPages::pageLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    putPicture(QStringLiteral("one.png"));
    page()->showReminders({ reminder("event", "e", "one.png", link) });
    QCOMPARE(page()->cursor().shape(), Qt::PointingHandCursor);
    // This widget lies over the pages and receives the mouse, so clicks are sent to it and not to
    // the page itself.
    auto *overlay = child<QWidget>("widget");
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    if (opened.isEmpty()) {
        QVERIFY(m_catcher.urls.isEmpty());
    } else {
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls.first(), QUrl(opened));
    }
    for (const QUrl &url : qAsConst(m_catcher.urls))
        QVERIFY(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void TestReminderPages::clickOpensOnceDragOpensNothing()
{
    putPicture(QStringLiteral("one.png"));
    page()->showReminders(
        { reminder("event", "e", "one.png", QStringLiteral("https://a.test/event")) });
    auto *overlay = child<QWidget>("widget");
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl("https://a.test/event") });

    // A drag far past the desktop's corner: the window moves, stays within
    // 10 px of the desktop, and the release opens nothing.
    m_catcher.urls.clear();
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint start = overlay->mapToGlobal(QPoint(400, 300));
    // The mouse events are built by hand so that they carry global positions far outside the
    // desktop while the left button counts as held.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(400, 300), start, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &press);
    const QPoint far = start + QPoint(5000, 5000);
    QMouseEvent move(QEvent::MouseMove, overlay->mapFromGlobal(far), far, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    // On a desktop of 1920 x 1080 starting at 0,0 the window stops at 1910,1070, which keeps 10 px
    // of it within reach.
    QCOMPARE(page()->pos(), QPoint(desktop.left() + desktop.width() - 10,
                                   desktop.top() + desktop.height() - 10));
    // The window has moved meanwhile, so the local position is worked out anew from the global
    // one.
    QMouseEvent release(QEvent::MouseButtonRelease, overlay->mapFromGlobal(far), far,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &release);
    QVERIFY(m_catcher.urls.isEmpty());

    // The other corner.
    const QPoint back = page()->mapToGlobal(QPoint(20, 20));
    QMouseEvent press2(QEvent::MouseButtonPress, QPoint(20, 20), back, Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // This drag begins on the window itself instead of the overlay, so both ways of dragging are
    // covered.
    QApplication::sendEvent(page(), &press2);
    const QPoint farBack = back - QPoint(9000, 9000);
    QMouseEvent move2(QEvent::MouseMove, page()->mapFromGlobal(farBack), farBack, Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page(), &move2);
    // Here the window's far edges stay 10 px inside: with a desktop starting at 0 and a window 800
    // wide, x is 0 + 10 - 800 = -790.
    QCOMPARE(page()->pos(), QPoint(desktop.left() + 10 - page()->width(),
                                   desktop.top() + 10 - page()->height()));
    QMouseEvent release2(QEvent::MouseButtonRelease, page()->mapFromGlobal(farBack), farBack,
                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page(), &release2);
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestReminderPages::hireLink_data()
{
    QTest::addColumn<QString>("hireLink");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("opened"); // empty: nothing
    QTest::addColumn<int>("requests");
    const QString hire = QStringLiteral("https://") + kLinkHost + QStringLiteral("/hire?t=1");
    QTest::newRow("302 absolute Location")
        << hire
        << FakeReply().setStatus(302).addHeader("Location", "https://dest.tovane.test/p?code=9")
        << "https://dest.tovane.test/p?code=9" << 1;
    // Without a redirect that can be used, the hire link itself is opened. The same holds for a
    // relative or a javascript Location below.
    QTest::newRow("200 without Location") << hire << FakeReply() << hire << 1;
    QTest::newRow("302 relative Location")
        << hire << FakeReply().setStatus(302).addHeader("Location", "/elsewhere") << hire << 1;
    QTest::newRow("302 javascript Location")
        << hire << FakeReply().setStatus(302).addHeader("Location", "javascript:alert(1)") << hire
        << 1;
    QTest::newRow("stalled: the hire link once after the wait")
        << hire << FakeReply::stall() << hire << 1;
    // Links that aren't web addresses are dropped before the resolver runs, so neither a request
    // nor an opened address is expected.
    QTest::newRow("hire link javascript") << "javascript:x" << FakeReply() << "" << 0;
    QTest::newRow("hire link file") << "file:///x" << FakeReply() << "" << 0;
    QTest::newRow("hire link HTTP") << "HTTP://" + kLinkHost + "/hire" << FakeReply()
                                    << "http://" + kLinkHost + "/hire" << 1;
}

void TestReminderPages::hireLink()
{
    QFETCH(QString, hireLink);
    QFETCH(FakeReply, reply);
    QFETCH(QString, opened);
    QFETCH(int, requests);
    // The reply is registered for the bare path. The rows that add "?t=1" are still answered by
    // it.
    m_environment.service().setReply(kLinkHost, QStringLiteral("/hire"), reply);
    page()->showReminders({ reminder("hire", "h", QString(), hireLink) });
    // The button appears for every row, including the links that will open nothing: the link is
    // judged only on the click.
    QVERIFY(child<QPushButton>("pushButton")->isVisible());
    clickHireButton();
    if (!opened.isEmpty())
        WAIT_VERIFY(!m_catcher.urls.isEmpty());
    // Both the resolver's and the window's time-outs are long past.
    QTest::qWait(TimeoutScale::scaled(5000) * 2 + 200);
    // Exactly one address may be opened. A second one would mean that the resolver's answer and
    // the window's own timer had both acted.
    QCOMPARE(m_catcher.urls.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(m_catcher.urls.first(), QUrl(opened));
    QCOMPARE(m_environment.service().requests(kLinkHost).size(), requests);
}

void TestReminderPages::hireLinkTimerFirstLateResultIgnored()
{
    const QString hire = QStringLiteral("https://") + kLinkHost + QStringLiteral("/hire");
    m_environment.service().setReply(
        kLinkHost, QStringLiteral("/hire"),
        FakeReply().setStatus(302).addHeader("Location", "https://late.tovane.test/").setGated());
    page()->showReminders({ reminder("hire", "h", QString(), hire) });
    clickHireButton();
    // The request must have reached the service before the timer fires, so that there really is an
    // answer still to come.
    WAIT_VERIFY(m_environment.service().gateHeld() == 1);
    // The window's own timer runs out first: the hire link opens.
    page()->slot_timeoutLoad();
    QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl(hire) });
    // The resolver's answer comes late and opens nothing more.
    m_environment.service().releaseGate();
    waitForNetwork();
    // Longer than the scaled time-out, so a timer still running after the first opening would show
    // itself as a second address.
    QTest::qWait(TimeoutScale::scaled(5000) + 200);
    QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl(hire) });
}

// What the demo shows: the dev service's reminder list, its event picture
// from the demo's object store and its redirecting hire link.
void TestReminderPages::demoRepliesGreetTheDemoUser()
{
    QTemporaryDir dir;
    const QString storeFolder = dir.filePath(QStringLiteral("store"));
    QDir().mkpath(storeFolder);
    // The dev service works on a copy, so the samples in the build tree stay as they are.
    for (const QFileInfo &file :
         QDir(TestPaths::inBuildTree(SAMPLE_STORE)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(file.filePath(), storeFolder + QLatin1Char('/') + file.fileName()));
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES), dir.path(), &error,
                              storeFolder),
             qPrintable(error));
    m_environment.setEnvironmentType(0);
    // Runs even when a failed check returns early, so later tests get their environment type back.
    // It is declared after devService and thus stops it before that object is destroyed.
    const auto restore = qScopeGuard([&] {
        devService.stop(&m_environment.service());
        m_environment.setEnvironmentType(2);
    });

    QList<ReminderData> reminders;
    bool answered = false;
    auto *client = new HttpReminder;
    // The lambda writes to locals by reference, so the signal has to arrive while this function is
    // still running; the wait below sees to that.
    connect(client, &HttpReminder::signal_getReminderListFinished, this,
            [&](bool ok, const QList<ReminderData> &list) {
                answered = ok;
                reminders = list;
            });
    client->getReminderList();
    WAIT_VERIFY(!reminders.isEmpty());
    QVERIFY(answered);

    page()->showReminders(reminders);
    WAIT_VERIFY(markers().size() == 3);
    QCOMPARE(walk(), (QStringList { "birthWidget", "hireWidget", "reminder-event-1.png" }));
    QVERIFY(child<QWidget>("birthWidget")->findChild<QLabel *>()->text().contains(
        QLatin1String("Sample User")));
    // Loading the file as an image shows that what was saved is a whole picture and not, for
    // example, an error page.
    QVERIFY(QImage(picDir() + QStringLiteral("reminder-event-1.png")).width() > 0);
    // walk() ended on the event page, so one step back leads to the hire page, where the button is
    // shown.
    child<QPushButton>("prePageBtn")->click();
    clickHireButton();
    WAIT_VERIFY(!m_catcher.urls.isEmpty());
    // The address opened is the one the dev service redirects to, so the link was really resolved.
    QCOMPARE(m_catcher.urls,
             QList<QUrl> { QUrl("https://imcenter.prd.tovane.test/res/wish/index.html?from=anniversary") });

    // The next start greets with nothing already shown.
    waitForWriter();
    page()->close();
    page()->showReminders(reminders);
    QTest::qWait(100);
    QVERIFY(!page()->isVisible());
}

TOVANE_TEST_MAIN(TestReminderPages, QApplication)
#include "tst_reminder_pages.moc"
