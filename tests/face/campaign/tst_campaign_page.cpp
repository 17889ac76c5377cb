// The campaign page and its manager on the web rig: the page from the service
// stand-in, the window's buttons, its answers to the page, the page's own
// calls on a trusted and an outside host, and the face check end to end on
// the synthetic camera with the object store.
#include "basicinfo/dblogininfo.h"
#include "camera/camerabackend.h"
#include "ciconbuttonex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/timeoutscale.h"
#include "engine/tovanefacedetect.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "manager/cfacedetectmgr.h"
#include "manager/cfacedetectthreadobject.h"
#include "programmersdaywebpage.h"
#include "programmersdaywebpagemanager.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcommcefview.h"
#include "records/account/loginuserinfo.h"
#include "scan/programmerface.h"
#include "scriptedfacelibrary.h"
#include "settings/usersettingdata.h"
#include "testcameras.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"
#include "windowplacementcheck.h"

#include <QScreen>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace HttpTestKit;

namespace {

// One id serves the account, the opened database and the saved login row, so initTestCase sets all
// three up for the same user.
const QString kCampaignUser = QStringLiteral("u8001");
// Both hosts serve the same body under this path, so the host is the only thing that differs
// between the two rows of pageCalls.
const QString kPagePath = QStringLiteral("/activity/programmersDay/index.html");
const QString kOutsideHost = QStringLiteral("campaign.example.test");

// The limit for waits on the browser, not a delay: a wait ends as soon as its condition holds. It
// goes through TimeoutScale, so slower set-ups can stretch it in one place.
int waitMs()
{
    return TimeoutScale::scaled(30000);
}

// The campaign page: notes what the program calls, and two buttons for the
// page's own calls.
FakeReply campaignPage()
{
    // One array keeps both directions in the order they happen. "camera:" and "result:" are calls
    // from the program, "called:" and "refused:" the page's own. call() adds "called:" only after
    // the bridge method has returned; if imJsInterface or the method is missing, the line throws
    // and "refused:" is added instead.
    return FakeReply()
        .setBody(R"html(<!DOCTYPE html><html><head><meta charset="utf-8"><title>campaign</title>
<script>
window.received = [];
function isHaveCamera(flag) { received.push('camera:' + flag); }
function startFaceCompareResult(text) { received.push('result:' + text); }
function call(name) {
    try { imJsInterface[name](); received.push('called:' + name); }
    catch (error) { received.push('refused:' + name); }
}
</script></head>
<body style="background:#f3d250;font:20px sans-serif">
<h1>Programmers' day</h1>
<button id="start" onclick="call('startFaceCompare')">Start</button>
<button id="leave" onclick="call('callbackToMoblieMethod')">Leave</button>
</body></html>)html")
        .addHeader("Content-Type", "text/html; charset=utf-8");
}

QString trustedUrl()
{
    return QStringLiteral("http://") + centerHost() + kPagePath;
}

QString outsideUrl()
{
    return QStringLiteral("http://") + kOutsideHost + kPagePath;
}

// Looks the view up by object name. The callers use the result unchecked, so the page must have a
// child of that name.
QCommCefView *viewOf(ProgrammersDayWebPage *page)
{
    return page->findChild<QCommCefView *>(QStringLiteral("webEngineView"));
}

// Null while the view has no handler or the handler no browser yet, so openPage polls this before
// it touches the bridge.
QCefViewPage *browserOf(ProgrammersDayWebPage *page)
{
    auto *handler = viewOf(page)->findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

// Evaluates the script in the page and hands back its value. A missing browser and a failed script
// both give the text "<no result>", which then shows up in the failed comparison.
QVariant run(ProgrammersDayWebPage *page, const QString &script)
{
    QVariant value;
    if (!browserOf(page) || !WebPageWait::runScript(browserOf(page), script, &value))
        return QStringLiteral("<no result>");
    return value;
}

// A failed script gives a list with the one entry "<no result>", not an empty list. A wait on the
// size alone can end on that entry, so the entry's text has to be checked too.
QStringList received(ProgrammersDayWebPage *page)
{
    return run(page, QStringLiteral("received")).toStringList();
}

// Index 0 is the web view and index 1 the error page, as loadOutcomes expects them.
int currentPage(ProgrammersDayWebPage *page)
{
    return page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex();
}

// The click has to go to the QPushButton inside the CIconButtonEx, not to the wrapper found by
// name. If either is missing the result is false with a warning, so the caller's QVERIFY fails
// instead of a null pointer being used.
bool clickButton(ProgrammersDayWebPage *page, const char *name)
{
    auto *button = page->findChild<CIconButtonEx *>(QLatin1String(name));
    auto *inner = button ? button->findChild<QPushButton *>() : nullptr;
    if (!inner) {
        qWarning("no button %s", name);
        return false;
    }
    QTest::mouseClick(inner, Qt::LeftButton);
    return true;
}

} // namespace

// The environment, the account and the database are set up once, while init makes a new object
// store for each case and each data row. The page manager and the scan window are single instances
// that live across cases, so cleanup has to bring both back to closed, also after a failed case.
class TestCampaignPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void managerMakesOnePage();
    void closeButtonDeletesThePage();
    void refusedCloseKeepsThePage();
    void maximiseTwiceReturns();
    void loadOutcomes_data();
    void loadOutcomes();
    void cameraState();
    void resultText_data();
    void resultText();
    void noCamera();
    void pageCalls_data();
    void pageCalls();
    void faceCheckEndToEnd();

private:
    ProgrammersDayWebPageManager *manager() { return ProgrammersDayWebPageManager::instance(); }
    ProgrammerFace *face() { return ProgrammerFace::instance(); }
    // The manager's page on the URL, shown, its load finished and, on a
    // trusted host, its bridge connected.
    ProgrammersDayWebPage *openPage(const QString &url, bool bridged = true);
    void writeModel(bool present);

    // Members are destroyed in reverse order. These two stand before m_environment, so the stores
    // once installed on its service outlive it, and the folders outlive the stores that were made
    // on them.
    std::vector<std::unique_ptr<QTemporaryDir>> m_retiredStoreDirs;
    std::vector<std::unique_ptr<FakeObjectStore>> m_retiredStores;
    Environment m_environment;
    LogProbe m_log;
    // The context is given the addresses of this and of m_settings. Both are destroyed before
    // m_environment, so cleanupTestCase first sets the context's pointers back to null.
    LoginUserInfo m_account;
    UserSettingData m_settings;
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<FakeObjectStore> m_store;
};

void TestCampaignPage::initTestCase()
{
    // The error page's picture is read from "Resources/..." beside the program.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"),
                                        m_environment.service().port()));
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // The log and the probe share one path, so the counts in the cases are of lines the program
    // itself wrote.
    startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
    m_environment.context()->setLoginUserInfo(&m_account);
    m_account.userId = kCampaignUser;
    m_settings.strMsgFilePath = m_data.filePath(QStringLiteral("users"));
    m_environment.context()->setUserSettings(&m_settings);
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("serviceKeys/faceGroupId"),
                 QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
    // Writes the key to the file now, so that a reader with its own QSettings object finds it.
    ini.sync();
    QVERIFY(DB::openDB(kCampaignUser, m_settings.getAbsoluteDataPath(), true));
    DBLoginData row;
    row.trueAccount = kCampaignUser;
    QVERIFY(DBLoginInfo::saveLoginAccount(row));

    QVERIFY(CameraBackend::select(TestCameras::kGenerated));
    // The face library's answers are scripted: the eye at once, then a face.
    ScriptedFaceLibrary::installForEngines(1, cv::Mat(96, 80, CV_8UC3, cv::Scalar(60, 120, 200)));
    // Host and path are taken from the program's own endpoint, so the reply follows it if the
    // address changes. Each compare request gets the same match with confidence 0.93, which
    // faceCheckEndToEnd sees as a success.
    const QUrl compare(getUrlFrpmRecognitionCompareingroup());
    m_environment.service().setResponder(compare.host(), compare.path(), [](const FakeRequest &) {
        return FakeReply::json(R"({"status":0,"msg":"match","requestId":"r-77",)"
                               R"("data":{"confidence":0.93}})");
    });
    m_environment.service().setReply(centerHost(), kPagePath, campaignPage());
    m_environment.service().setReply(kOutsideHost, kPagePath, campaignPage());
    // The body is the good page's own; only the status differs. The 404 row therefore shows that
    // the status decides, not what the page holds.
    m_environment.service().setReply(centerHost(), QStringLiteral("/activity/missing.html"),
                                     FakeReply(campaignPage()).setStatus(404));
}

void TestCampaignPage::init()
{
    // The store of the case before is still held in m_retiredStores and was made on this folder.
    // Resetting m_storeDir without keeping the old folder would delete it under that store.
    if (m_storeDir)
        m_retiredStoreDirs.push_back(std::move(m_storeDir));
    m_storeDir.reset(new QTemporaryDir);
    m_store.reset(new FakeObjectStore(m_storeDir->path(), centerHost()));
    // init runs before each data row as well, so an object found in m_store was put there by the
    // current case.
    m_store->install(&m_environment.service());
    writeModel(true);
    // Comes last, so that lines logged during the set-up are not counted by the case.
    m_log.mark();
}

void TestCampaignPage::cleanup()
{
    if (ProgrammersDayWebPage *page = manager()->page()) {
        // slot_close is used because a plain close() is refused, as refusedCloseKeepsThePage
        // shows. The page is deleted from the event loop, not within the call, so the guard is
        // waited on; otherwise the next case could still find the old page in the manager.
        QPointer<ProgrammersDayWebPage> guard(page);
        page->slot_close();
        WEB_TRY_VERIFY(guard.isNull());
    }
    face()->slot_close();
    // Replies still under way have to end before their store is retired and the next case installs
    // another.
    WAIT_VERIFY(liveReplies() == 0);
    m_retiredStores.push_back(std::move(m_store));
    // noCamera and pageCalls select a source without a camera; this puts the drawn one back for
    // the next case.
    CameraBackend::select(TestCameras::kGenerated);
}

// The order matters: the detection is closed, its thread is stopped and waited for, and only then
// is the scan window deleted, so that no worker code runs while the window goes away. If the
// thread does not end within ten seconds, QVERIFY returns and the rest is left undone.
void TestCampaignPage::cleanupTestCase()
{
    CFaceDetectMgr::instance()->closeFaceDetectThread();
    QThread *thread = CFaceDetectMgr::instance()->workerThread();
    thread->quit();
    QVERIFY(thread->wait(10000));
    delete ProgrammerFace::instance();
    m_environment.context()->setLoginUserInfo(nullptr);
    m_environment.context()->setUserSettings(nullptr);
}

// Creates an empty file or removes it. Empty is enough here because the face library's answers are
// scripted. A failing QVERIFY returns from this helper only, not from init.
void TestCampaignPage::writeModel(bool present)
{
    const QString path = ProgrammerFace::actionModelPath();
    if (!present) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

ProgrammersDayWebPage *TestCampaignPage::openPage(const QString &url, bool bridged)
{
    ProgrammersDayWebPage *page = manager()->createPage();
    // The spy has to exist before setUrl starts the load, or an early loadFinished would be
    // missed.
    QSignalSpy finished(viewOf(page), &QCommCefView::loadFinished);
    manager()->setUrl(url);
    manager()->setTitle(QStringLiteral("Programmers' day"));
    manager()->showPage();
    WebPageWait::until(
        [&] {
            // The browser is tested before its bridge because it may still be null. With bridged
            // false the bridge is left out, for the outside host, whose page gets no calls
            // through. The result of the wait is not checked: after a timeout the page is returned
            // all the same and the case's own checks fail.
            return !finished.isEmpty() && browserOf(page)
                && (!bridged || browserOf(page)->bridgeClient()->isDocumentConnected());
        },
        waitMs());
    return page;
}

void TestCampaignPage::managerMakesOnePage()
{
    // Holds only because cleanup waited for the page of the case before to be deleted.
    QVERIFY(!manager()->page());
    ProgrammersDayWebPage *page = manager()->createPage();
    QVERIFY(page);
    QCOMPARE(manager()->page(), page);
    // A second call gives back the living page instead of making another.
    QCOMPARE(manager()->createPage(), page);
    // Made hidden, without a parent, titled until the campaign's title comes.
    QVERIFY(!page->isVisible());
    QVERIFY(!page->parentWidget());
    QCOMPARE(page->windowTitle(), QStringLiteral("ProgrammersDayWebPage"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("寻找程序猿界的颜值担当"));
    QCOMPARE(page->size(), QSize(400, 600));

    QSignalSpy finished(viewOf(page), &QCommCefView::loadFinished);
    manager()->setUrl(trustedUrl());
    manager()->setTitle(QStringLiteral("Programmers' day"));
    manager()->showPage();
    QVERIFY(page->isVisible());
    // No main window is shown here: the page opens centred on the screen.
    QCOMPARE(TestSupport::placementFault(page, nullptr), QString());
    // setTitle changes the window's title and the label drawn in the page's own title bar, so both
    // are checked.
    QCOMPARE(page->windowTitle(), QStringLiteral("Programmers' day"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Programmers' day"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), waitMs());
    QCOMPARE(finished.first(), QVariantList { true });
    QCOMPARE(viewOf(page)->url(), trustedUrl());
    // At least one, since the browser may ask for the same page more than once.
    QCOMPARE(m_environment.service().requests(centerHost(), kPagePath).size() >= 1, true);
}

void TestCampaignPage::closeButtonDeletesThePage()
{
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    QPointer<ProgrammersDayWebPage> guard(page);
    // The scan window is shown first, so that its being hidden below is the work of the page's
    // close.
    face()->showNormal();
    QVERIFY(face()->isVisible());
    QSignalSpy closedPage(page, &ProgrammersDayWebPage::signal_closeWebPage);
    // signal_closeWidget reports a close that was refused, signal_closeWebPage one that went
    // through; the close button must give only the second.
    QSignalSpy refused(page, &ProgrammersDayWebPage::signal_closeWidget);
    QVERIFY(clickButton(page, "btnClose"));
    WEB_TRY_VERIFY(guard.isNull());
    // A QSignalSpy keeps what it recorded after its sender is deleted, so the counts can still be
    // read here.
    QCOMPARE(closedPage.size(), 1);
    QCOMPARE(refused.size(), 0);
    QVERIFY(!manager()->page());
    QVERIFY(!face()->isVisible());
    // The scan window outlives the page; the next click makes a new page.
    QCOMPARE(ProgrammerFace::instance(), face());
    ProgrammersDayWebPage *next = manager()->createPage();
    QVERIFY(next);
    QCOMPARE(manager()->page(), next);
}

void TestCampaignPage::refusedCloseKeepsThePage()
{
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    QPointer<ProgrammersDayWebPage> guard(page);
    QSignalSpy refused(page, &ProgrammersDayWebPage::signal_closeWidget);
    QSignalSpy closedPage(page, &ProgrammersDayWebPage::signal_closeWebPage);
    face()->showNormal();
    // Called directly, without the browser. It hides the scan window and reports the refused
    // close, but the page stays.
    page->callbackToMoblieMethod();
    QCOMPARE(refused.size(), 1);
    QVERIFY(!face()->isVisible());
    // The logged text ends in a full-width exclamation mark, which has to match exactly.
    QCOMPARE(m_log.count(QStringLiteral("Entry Func callbackToMoblieMethod！")), 1);
    // A close from elsewhere is refused the same way.
    QVERIFY(!page->close());
    QCOMPARE(refused.size(), 2);
    // A deletion would come later from the event loop, so the loop runs for a while before the
    // page is checked to be still there.
    WebPageWait::idle(100);
    QVERIFY(guard);
    QVERIFY(page->isVisible());
    QCOMPARE(manager()->page(), page);
    QCOMPARE(closedPage.size(), 0);
}

void TestCampaignPage::maximiseTwiceReturns()
{
    ProgrammersDayWebPage *page = manager()->createPage();
    manager()->showPage();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    page->move(300, 150);
    // The window system may apply a move later, so positions are polled here and below.
    QTRY_COMPARE(page->pos(), QPoint(300, 150));
    auto *maxButton = page->findChild<CIconButtonEx *>(QStringLiteral("btnMax"));
    QCOMPARE(maxButton->toolTip(), QStringLiteral("max"));
    QVERIFY(clickButton(page, "btnMax"));
    QScreen *screen = QGuiApplication::screenAt(page->frameGeometry().center());
    // screenAt gives null when the point lies on no screen; the primary screen then stands in.
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    // btnMax moves the page but keeps its size: it goes two pixels up and left of the free area's
    // corner, so with that corner at (0, 0) to (-2, -2). The second click brings back the old
    // place, and the tooltip tells which of the two comes next.
    QTRY_COMPARE(page->pos(), area.topLeft() - QPoint(2, 2));
    QCOMPARE(page->size(), QSize(400, 600));
    QCOMPARE(maxButton->toolTip(), QStringLiteral("restore"));
    QVERIFY(clickButton(page, "btnMax"));
    QTRY_COMPARE(page->pos(), QPoint(300, 150));
    QCOMPARE(page->size(), QSize(400, 600));
    QCOMPARE(maxButton->toolTip(), QStringLiteral("max"));
    // Minimising leaves the page as it was.
    QVERIFY(clickButton(page, "btnMin"));
    WEB_TRY_VERIFY(page->isMinimized());
    QCOMPARE(manager()->page(), page);
}

void TestCampaignPage::loadOutcomes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("shown");
    QTest::newRow("the page") << trustedUrl() << 0;
    QTest::newRow("404") << QStringLiteral("http://%1/activity/missing.html").arg(centerHost())
                         << 1;
    QTest::newRow("nothing answers") << QStringLiteral("http://127.0.0.1:1/programmersDay/") << 1;
}

void TestCampaignPage::loadOutcomes()
{
    QFETCH(QString, url);
    QFETCH(int, shown);
    ProgrammersDayWebPage *page = manager()->createPage();
    QSignalSpy finished(viewOf(page), &QCommCefView::loadFinished);
    QSignalSpy failed(viewOf(page), &QCommCefView::loadError);
    manager()->setUrl(url);
    manager()->showPage();
    // Either signal ends the wait, so the case does not depend on which one a failed load sends.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), waitMs());
    QCOMPARE(currentPage(page), shown);
    // A good load after a failed one shows the page again.
    if (shown == 1) {
        // The failed load may have sent loadFinished too; left in the spy, it would end the next
        // wait at once.
        finished.clear();
        manager()->setUrl(trustedUrl());
        WEB_TRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), waitMs());
        QCOMPARE(currentPage(page), 0);
        manager()->setUrl(url);
        // Polls the index itself, because the spy already holds the good load's signal.
        WEB_TRY_COMPARE_WITH_TIMEOUT(currentPage(page), 1, waitMs());
    }
    if (shown == 1) {
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral(" 加载网页面失败"));
        // The picture is found only because initTestCase changed to the program's folder.
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("lbErrorPic"))
                     ->pixmap(Qt::ReturnByValue)
                     .isNull());
    }
}

void TestCampaignPage::cameraState()
{
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    face()->showNormal();
    // The signal is sent by hand, so no camera takes part. True leaves the scan window open and
    // false hides it.
    emit face()->signal_cameraOpen(true);
    // The page gets a number: a boolean would have been noted as "camera:true".
    WEB_TRY_COMPARE_WITH_TIMEOUT(received(page), QStringList { "camera:1" }, waitMs());
    QVERIFY(face()->isVisible());
    emit face()->signal_cameraOpen(false);
    WEB_TRY_COMPARE_WITH_TIMEOUT(received(page), (QStringList { "camera:1", "camera:0" }),
                                 waitMs());
    QVERIFY(!face()->isVisible());
}

void TestCampaignPage::resultText_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("objectId");
    QTest::newRow("failed check") << false << QString();
    QTest::newRow("a stored id") << true << QStringLiteral("6f1e0c2a9b");
    // Pasted raw into a script literal, the quote would end the string early and the rest would be
    // read as code. The row shows that the id arrives as plain text.
    QTest::newRow("quotes and a backslash")
        << true << QStringLiteral("it's \"x\"\\'); alert(1); ('");
    QTest::newRow("line feeds and a script end")
        << true << QStringLiteral("a\nb\r\n</script><b>c</b>");
    // A NUL would cut a C string short, and the last character takes two UTF-16 units, so both
    // show whether the text's full length is kept.
    QTest::newRow("a NUL and wide characters")
        << true << QStringLiteral("n") + QChar(0) + QStringLiteral("ul 程序猿 \U0001F600");
    // 1 << 20 is 1048576 characters, to show that a long script gets through whole.
    QTest::newRow("one megabyte") << true << QString(1 << 20, QLatin1Char('z'));
}

void TestCampaignPage::resultText()
{
    QFETCH(bool, success);
    QFETCH(QString, objectId);
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    face()->showNormal();
    page->slot_callJsMethod(success, objectId);
    QVERIFY(!face()->isVisible());
    WEB_TRY_VERIFY_WITH_TIMEOUT(received(page).size() == 1, waitMs());
    const QString note = received(page).value(0);
    QVERIFY2(note.startsWith(QLatin1String("result:")), qPrintable(note.left(200)));
    // Drops "result:", which is seven characters long.
    const QString text = note.mid(7);
    // The styled writer's text, keys in order, without its line feeds.
    QVERIFY(!text.contains(QLatin1Char('\n')));
    // The writer puts a line feed and three spaces before each key. With the line feeds gone the
    // spaces remain, which gives the gap after the brace.
    QVERIFY(text.startsWith(QLatin1String("{   \"objectId\" : \"")));
    QVERIFY(text.endsWith(QStringLiteral("\",   \"success\" : %1}")
                              .arg(success ? QLatin1String("true") : QLatin1String("false"))));
    if (objectId.isEmpty())
        QCOMPARE(text, QStringLiteral("{   \"objectId\" : \".jpg\",   \"success\" : false}"));
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Parsing the text again shows that escaping lost nothing. The program adds ".jpg" to the id,
    // so "6f1e0c2a9b" arrives as "6f1e0c2a9b.jpg" and the empty id of a failed check as ".jpg".
    QCOMPARE(parsed.value(QStringLiteral("objectId")).toString(), objectId + QStringLiteral(".jpg"));
    QCOMPARE(parsed.value(QStringLiteral("success")).toBool(), success);
}

void TestCampaignPage::noCamera()
{
    // With nothing after the colon this source offers no camera.
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:")));
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    // Listens before the call, so that the scan's own failure report is not missed.
    QSignalSpy opened(face(), &ProgrammerFace::signal_cameraOpen);
    page->startFaceCompare();
    // Told at once, and the scan window shows all the same with its scan.
    QVERIFY(face()->isVisible());
    WEB_TRY_VERIFY_WITH_TIMEOUT(!received(page).isEmpty(), waitMs());
    QCOMPARE(received(page).first(), QStringLiteral("camera:0"));
    QCOMPARE(m_log.count(QStringLiteral("entry fun ProgrammerFace::slot_faceDetectLogin()")), 1);
    // The scan's own camera start fails too, says so again, and the scan
    // window closes.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), waitMs());
    QCOMPARE(opened.first(), QVariantList { false });
    // The second entry comes by way of signal_cameraOpen(false), the path cameraState tests, which
    // also hides the scan window.
    WEB_TRY_COMPARE_WITH_TIMEOUT(received(page), (QStringList { "camera:0", "camera:0" }),
                                 waitMs());
    QVERIFY(!face()->isVisible());
}

void TestCampaignPage::pageCalls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("service host") << trustedUrl() << true;
    QTest::newRow("outside host") << outsideUrl() << false;
}

void TestCampaignPage::pageCalls()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    // No camera: the scan ends at once and no check runs.
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:")));
    ProgrammersDayWebPage *page = openPage(url, trusted);
    QCOMPARE(currentPage(page), 0);
    QSignalSpy refused(page, &ProgrammersDayWebPage::signal_closeWidget);
    QSignalSpy opened(face(), &ProgrammerFace::signal_cameraOpen);
    // Leave is clicked before Start because callbackToMoblieMethod hides the scan window and would
    // otherwise cut into the scan that Start begins. The closing "1" gives the script a plain
    // value to return.
    run(page, QStringLiteral("document.getElementById('leave').click(); 1"));
    run(page, QStringLiteral("document.getElementById('start').click(); 1"));
    // Only the two button entries are compared, as "camera:0" may already follow them on the
    // service host.
    const QStringList calls = received(page).mid(0, 2);
    if (trusted) {
        QCOMPARE(calls, (QStringList { "called:callbackToMoblieMethod", "called:startFaceCompare" }));
        // The page notes "called:" on its own side; the program may handle the call later, so its
        // effects are waited for.
        WEB_TRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, waitMs());
        WEB_TRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), waitMs());
        WEB_TRY_VERIFY_WITH_TIMEOUT(received(page).contains(QStringLiteral("camera:0")), waitMs());
        QVERIFY(page->isVisible());
    } else {
        QCOMPARE(calls, (QStringList { "refused:callbackToMoblieMethod", "refused:startFaceCompare" }));
        // There is no event to wait for when nothing should happen, so the loop runs for a fixed
        // time before the counts are checked to be zero.
        WebPageWait::idle(300);
        QCOMPARE(refused.size(), 0);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(m_log.count(QStringLiteral("entry fun ProgrammerFace::slot_faceDetectLogin()")), 0);
    }
}

void TestCampaignPage::faceCheckEndToEnd()
{
    ProgrammersDayWebPage *page = openPage(trustedUrl());
    QVERIFY(!WebGallery::save(page->grab().toImage(), QStringLiteral("campaign_page")).isEmpty());
    // Set up before the click, so that the result cannot arrive unseen.
    QSignalSpy results(face(), &ProgrammerFace::signal_faceCompareResult);
    run(page, QStringLiteral("document.getElementById('start').click(); 1"));
    // The camera opens, the drawn face blinks, the service matches it and
    // the picture goes to the store; the page gets the stored id.
    QVERIFY(results.wait(60000));
    QCOMPARE(results.first().value(0).toBool(), true);
    // The signal carries the bare id, under which the store holds the picture. Only the text for
    // the page has ".jpg" added, so an id "abc" is looked up as "abc" and expected as "abc.jpg".
    const QString id = results.first().value(1).toString();
    QVERIFY(!id.isEmpty());
    QVERIFY(m_store->hasObject(id));
    // The scan window reports only a failed camera start.
    const QStringList expected { "called:startFaceCompare",
                                 QStringLiteral("result:{   \"objectId\" : \"%1.jpg\",   "
                                                "\"success\" : true}")
                                     .arg(id) };
    WEB_TRY_COMPARE_WITH_TIMEOUT(received(page).join(QLatin1Char('|')),
                                 expected.join(QLatin1Char('|')), waitMs());
    QVERIFY(!face()->isVisible());
    // A finished check closes only the scan window; the page stays with the manager until cleanup.
    QCOMPARE(manager()->page(), page);
}

TOVANE_WEB_TEST_MAIN(TestCampaignPage)

#include "tst_campaign_page.moc"
