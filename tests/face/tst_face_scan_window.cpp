// The face scan window on the real manager and the synthetic camera (the face
// library scripted), against the service stand-in with an object store.
#include "basicinfo/dblogininfo.h"
#include "camera/camerabackend.h"
#include "ciconbuttonex.h"
#include "circleprogressbar.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "core/db.h"
#include "engine/tovanefacedetect.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "manager/cfacedetectmgr.h"
#include "manager/cfacedetectthreadobject.h"
#include "modalanswerer.h"
#include "noticewidgetwithicon.h"
#include "records/account/loginuserinfo.h"
#include "rsasupport/opensslkeys.h"
#include "scan/programmerface.h"
#include "scriptedfacelibrary.h"
#include "vcardheadlabel.h"
#include "settings/usersettingdata.h"
#include "testcameras.h"
#include "testmain.h"
#include "upload/faceupload.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>

#include <vector>

using namespace HttpTestKit;

using ForeignScanResult = std::function<void(CFaceDetectMgr *)>;
// QTest::addColumn and QFETCH carry a cell through QVariant, which needs the type registered. The
// macro has to stand at global scope, before the first use in anotherWindowsScanIsLeftAlone_data.
Q_DECLARE_METATYPE(ForeignScanResult)

namespace {

const QString kScanUser = QStringLiteral("u8001");
// cleanup searches the log for this text after each case, so it has to stay a string that no
// ordinary log line would contain. It has only letters, digits and a hyphen, which form encoding
// leaves as they are, so a search of a raw request body would find it too.
const QString kScanPassword = QStringLiteral("s3cret-Pass");
const QString kCookie = QStringLiteral("remember-me-77");

QString verifyPath()
{
    return QStringLiteral("/center/mobile/verifyPassword.do");
}

// Taken from the same address function that names the host, so a reply set on the two answers that
// endpoint. goodPasswordEnrols checks the path against a literal as well, so a changed address
// does not pass unnoticed.
QString enrolPath()
{
    return QUrl(getUrlIdsFrpmUpdateRecognition()).path();
}

QString enrolHost()
{
    return QUrl(getUrlIdsFrpmUpdateRecognition()).host();
}

// The texts a notice showed, taken as it shows: an inactive notice hides at
// its next paint.
class NoticeWatch : public QObject
{
public:
    // Hides the notice first: one still showing from an earlier step would give no new Show event,
    // and its successor would be missed. The notice has to outlive the watch, whose destructor
    // takes the filter off again.
    explicit NoticeWatch(NoticeWidgetWithIcon *notice)
        : m_notice(notice)
    {
        notice->hideNotice();
        notice->installEventFilter(this);
    }
    ~NoticeWatch() override { m_notice->removeEventFilter(this); }
    // One entry for each Show event, in order and with repeats kept, so comparing with a list of
    // one text also proves that no second notice came.
    QStringList shown;

protected:
    // The filter runs before the notice handles the event, so the label must hold its text before
    // the notice is shown. Returning false lets the event go on to the notice.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_notice && event->type() == QEvent::Show)
            shown << m_notice->findChild<QLabel *>(QStringLiteral("noticeLabel"))->text();
        return false;
    }

private:
    NoticeWidgetWithIcon *m_notice;
};

} // namespace

// Most cases call the window's slots directly with the values the manager would deliver, then
// check the page, the texts, the signals and the requests the service received. Three go through
// the worker thread: modelPresentStartsTheScan, noCamera and goodPasswordEnrols. All work on one
// window, one database and one key pair from initTestCase, while init gives each data row new
// replies, a new store and a new dialog answerer.
class TestFaceScanWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void modelAbsentReportsAtOnce();
    void modelPresentStartsTheScan();
    void noCamera();
    void modelFailure();
    void hints_data();
    void hints();
    void compare_data();
    void compare();
    void firstUseHead_data();
    void firstUseHead();
    void emptyPassword();
    void refusedPassword_data();
    void refusedPassword();
    void goodPasswordEnrols();
    void enrolmentResult_data();
    void enrolmentResult();
    void uploadFailureCloses();
    void anotherWindowsScanIsLeftAlone_data();
    void anotherWindowsScanIsLeftAlone();
    void eyeButton();
    void releaseAboveTheScreen();
    void titleShowsWhole();
    // Qt Test runs the slots in declaration order. This case leaves the form's Chinese texts on
    // the shared window, while titleShowsWhole expects the untranslated key in the title, so it
    // has to stay behind that one.
    void languageChange();

private:
    // The one instance, kept from case to case. A page, a text or a picture set by one case is
    // still there for the next unless the window or the case resets it, which is why cases set
    // their own starting state.
    ProgrammerFace *window() { return ProgrammerFace::instance(); }
    // Both the object name and the type have to match a child of the window. Callers use the
    // result without a null check, so a widget renamed in the form has to be renamed here too.
    template<typename T> T *part(const char *name)
    {
        return window()->findChild<T *>(QLatin1String(name));
    }
    QWidget *currentPage() { return part<QStackedWidget>("stackedWidget_2")->currentWidget(); }
    NoticeWidgetWithIcon *notice() { return window()->findChild<NoticeWidgetWithIcon *>(); }
    // The state is read from the push button inside the composite one. isEnabled is also false
    // there when a parent is disabled, so either way of disabling it is seen.
    bool confirmEnabled()
    {
        return part<CIconButtonEx>("btnFaceLogin2")->findChild<QPushButton *>()->isEnabled();
    }
    // The file is left empty: its presence alone decides whether slot_faceDetectLogin goes on to a
    // scan, and the scripted library stands in for what would read it. A failing QVERIFY in this
    // helper is recorded but returns from the helper only.
    void writeModel(bool present)
    {
        const QString path = ProgrammerFace::actionModelPath();
        if (!present) {
            QFile::remove(path);
            return;
        }
        // QFile creates a missing file but not a missing folder, so the folder has to be made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Puts a picture where a scan would have left its own, for the cases that call the compare
    // slot without scanning. The format is given outright, so it does not hang on the path's
    // suffix.
    void writeCapturedPicture()
    {
        const QString path = TovaneFaceDetect::facePicturePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "JPG"));
    }
    // Shows the first-use page, as the compare result 17 does.
    void toFirstUse()
    {
        // Code 17 decides here before the confidence does: 0 is below the minimum of 0.5, yet the
        // page opens instead of a refusal being reported.
        window()->slot_compareingroupFinish(true, 17, QString(), QString(), 0, 0.5f);
        QCOMPARE(currentPage(), part<QWidget>("faceLoginPage"));
    }
    // Waits for the worker to have left the scan it ran.
    void waitScanEnd(const QString &scan)
    {
        // The argument has to continue the log line exactly: the slot's name with its brackets, a
        // space and the user id, as in "slot_beginFaceDetectLogin() u8001". The scan runs on the
        // worker thread, so without this wait it could reach into the next case.
        WAIT_VERIFY(m_log.count(QStringLiteral("exit fun CFaceDetectThreadObject::") + scan) >= 1);
    }
    // Answers as the service would: the form's password is decoded from base64, decrypted with the
    // private key and compared, giving "0" for a match and "10001" for another password. It is
    // static and takes the key path as an argument because it runs on the service's thread and
    // must not touch the test's members.
    static FakeReply passwordReply(const FakeRequest &request, const QString &privateKey)
    {
        QByteArray plain;
        QString error;
        const QByteArray cipher
            = QByteArray::fromBase64(request.form().value(QStringLiteral("password")).toLatin1());
        // A cipher that cannot be decrypted gets a code of its own, so an encryption mistake is
        // not taken for a wrong password.
        if (!OpenSslKeys::decrypt(privateKey, cipher, &plain, &error))
            return FakeReply::json(R"({"code":"9999"})");
        return FakeReply::json(plain == kScanPassword.toUtf8() ? R"({"code":"0"})"
                                                           : R"({"code":"10001"})");
    }

    // The service's thread may still be answering a request a case gave up
    // on when the case ends: each case's store and its folder stay until the
    // service has stopped, so they are declared before it.
    std::vector<std::unique_ptr<QTemporaryDir>> m_retiredStoreDirs;
    // Members are destroyed in reverse order of declaration: the environment first, then these
    // stores, then the retired folders they were built on.
    std::vector<std::unique_ptr<FakeObjectStore>> m_retiredStores;
    Environment m_environment;
    LogProbe m_log;
    // The context keeps plain pointers to this and to m_settings. The environment is declared
    // earlier and so outlives both, which is why cleanupTestCase sets the pointers to null.
    LoginUserInfo m_account;
    UserSettingData m_settings;
    QTemporaryDir m_data;
    // The public half is installed for the client code in initTestCase. The private half decrypts
    // in the password responder and in goodPasswordEnrols, so a cipher made with any other key
    // fails there.
    TestKeyPair m_keys;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<FakeObjectStore> m_store;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

// Runs once, and the order counts: the log needs the started context, the database takes its
// folder from m_settings, and the window comes last, when the account, the saved login, the camera
// and the scripted library are in place.
void TestFaceScanWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
    m_environment.context()->setLoginUserInfo(&m_account);
    m_account.userId = kScanUser;
    m_settings.strMsgFilePath = m_data.filePath(QStringLiteral("users"));
    m_environment.context()->setUserSettings(&m_settings);

    m_keys = OpenSslKeys::makeRsaPair(m_data.path(), QStringLiteral("face"), 2048, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    RsaPublicKeyForTests::set(m_keys.publicPem);
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("serviceKeys/faceGroupId"),
                 QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
    // Writes the value to disk now, so code that opens the ini file through its own QSettings
    // object or reads it directly finds the group id.
    ini.sync();

    // The user's database with a saved login: its picture and remembered cookie.
    QVERIFY(DB::openDB(kScanUser, m_settings.getAbsoluteDataPath(), true));
    // The head.png named here is not created yet: firstUseHead writes it or leaves it out, row by
    // row. The cookie is the value goodPasswordEnrols looks for at the end of the Cookie header.
    DBLoginData row;
    row.trueAccount = kScanUser;
    row.RemCookie = kCookie;
    row.photoUrl = m_data.filePath(QStringLiteral("head.png"));
    QVERIFY(DBLoginInfo::saveLoginAccount(row));

    QVERIFY(CameraBackend::select(TestCameras::kGenerated));
    // The face library's answers are scripted: the eye at once, then a face.
    ScriptedFaceLibrary::installForEngines(1, cv::Mat(96, 80, CV_8UC3, cv::Scalar(60, 120, 200)));
    window();
}

void TestFaceScanWindow::init()
{
    // Has to come before the store and the password responder are installed below, or it would
    // drop them again.
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // Empty before the first case. Later the previous folder is moved aside rather than deleted by
    // the reset below, since its store may still be answering.
    if (m_storeDir)
        m_retiredStoreDirs.push_back(std::move(m_storeDir));
    m_storeDir.reset(new QTemporaryDir);
    m_store.reset(new FakeObjectStore(m_storeDir->path(), centerHost()));
    m_store->install(&m_environment.service());
    // Copied into a local so that the lambda holds its own string and no pointer to the test
    // object.
    const QString privateKey = m_keys.privatePath;
    m_environment.service().setResponder(
        centerHost(), verifyPath(),
        [privateKey](const FakeRequest &request) { return passwordReply(request, privateKey); });
    m_answerer.reset(new ModalAnswerer);
    // modelAbsentReportsAtOnce removes the file, so it is put back for each case, whatever the one
    // before did.
    writeModel(true);
    // Log counts start here. modelPresentStartsTheScan and noCamera wait for the same exit line,
    // and without a new mark the second would be satisfied by the line of the first.
    m_log.mark();
}

void TestFaceScanWindow::cleanup()
{
    // Runs after a failed case as well, so a scan or request left open ends here. The replies are
    // waited out before the answerer goes, because a late failure could still open a dialog that
    // needs it.
    window()->slot_close();
    WAIT_VERIFY(liveReplies() == 0);
    m_answerer.reset();
    m_retiredStores.push_back(std::move(m_store));
    // noCamera selects a camera that does not open. Setting the generated one back here, not in
    // that case, also covers a case that stopped at a failed check.
    CameraBackend::select(TestCameras::kGenerated);
    // Nothing a case logged holds the password.
    QCOMPARE(m_log.count(kScanPassword), 0);
}

void TestFaceScanWindow::cleanupTestCase()
{
    // The scan has to end before the thread can: quit only takes effect once the worker is back in
    // its event loop. The window is deleted after the thread has finished, and while the context
    // still has its account and settings.
    CFaceDetectMgr::instance()->closeFaceDetectThread();
    QThread *thread = CFaceDetectMgr::instance()->workerThread();
    thread->quit();
    QVERIFY(thread->wait(10000));
    delete ProgrammerFace::instance();
    m_environment.context()->setLoginUserInfo(nullptr);
    m_environment.context()->setUserSettings(nullptr);
}

void TestFaceScanWindow::modelAbsentReportsAtOnce()
{
    writeModel(false);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    QSignalSpy cameras(CFaceDetectMgr::instance(), &CFaceDetectMgr::signal_initCameraResult);
    window()->slot_faceDetectLogin();
    // Checked without waiting: with no model the slot emits its refusal before it returns.
    QCOMPARE(results.size(), 1);
    // The outer brackets keep the commas of the braced list from being read as separate macro
    // arguments.
    QCOMPARE(results.first(), (QVariantList { false, QString() }));
    // The wait is meant to time out: false after 300 ms shows that no camera was started behind
    // the refusal.
    QVERIFY(!cameras.wait(300));
}

void TestFaceScanWindow::modelPresentStartsTheScan()
{
    QSignalSpy cameras(CFaceDetectMgr::instance(), &CFaceDetectMgr::signal_initCameraResult);
    QSignalSpy compares(CFaceDetectMgr::instance(),
                        &CFaceDetectMgr::sign_TovaneFaceDetect_compareingroupFinish);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    // The scripted library takes the face at once, so the scan may send its
    // compare before the close: its answer is held until the window closed.
    FakeService &service = m_environment.service();
    const QUrl compareUrl(getUrlFrpmRecognitionCompareingroup());
    service.setReply(compareUrl.host(), compareUrl.path(),
                     FakeReply::json(R"({"code":"0"})").setGated());
    auto *ring = part<CircleProgressBar>("faceCollectWidget");
    ring->setPixmap(QPixmap());
    // The ring without a face, as the reference. A red face is then put in, so finding this
    // picture again after the slot has run proves that a new scan clears the face left by the last
    // one.
    const QImage empty = ring->grab().toImage();
    QPixmap face(40, 40);
    face.fill(Qt::red);
    ring->setPixmap(face);
    window()->slot_faceDetectLogin();
    QCOMPARE(currentPage(), part<QWidget>("faceCollectPage"));
    QCOMPARE(ring->grab().toImage(), empty);
    QTRY_VERIFY_WITH_TIMEOUT(cameras.size() == 1, 30000);
    QCOMPARE(cameras.first().value(0).toBool(), true);
    // Closes while the compare answer may still be held back at the gate, so that an answer can
    // only reach a window that has already given up the scan.
    window()->slot_close();
    waitScanEnd(QStringLiteral("slot_beginFaceDetectLogin() ") + kScanUser);
    // A compare the scan sent is answered now; it ends here, not in the next
    // case, and the closed window leaves it.
    if (m_log.count(QStringLiteral("Entry TovaneFaceDetect::TovaneFaceDetect_compareingroup")) > 0)
        QTRY_VERIFY_WITH_TIMEOUT((service.releaseGate(), compares.size() == 1), 30000);
    QCOMPARE(results.size(), 0);
}

void TestFaceScanWindow::noCamera()
{
    // The backend accepts this choice, so select succeeds, but no camera opens from it and the
    // failure shows up in the scan itself.
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:")));
    QSignalSpy opened(window(), &ProgrammerFace::signal_cameraOpen);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->slot_faceDetectLogin();
    QVERIFY(opened.wait(30000));
    QCOMPARE(opened.first(), QVariantList { false });
    waitScanEnd(QStringLiteral("slot_beginFaceDetectLogin() ") + kScanUser);
    // A missing camera is reported through signal_cameraOpen alone. It does not count as a refused
    // compare, and the window stays on the collecting page.
    QCOMPARE(results.size(), 0);
    QCOMPARE(currentPage(), part<QWidget>("faceCollectPage"));
}

void TestFaceScanWindow::modelFailure()
{
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->slot_initModels(0, false);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first(), (QVariantList { false, QString() }));
    // The same slot with success turns to the collecting page and asks for a blink.
    // enrolmentResult uses this call to reach that page without a scan.
    window()->slot_initModels(0, true);
    QCOMPARE(part<QLabel>("lblfaceCollect")->text(), QObject::tr("pleaseBlink"));
    QCOMPARE(currentPage(), part<QWidget>("faceCollectPage"));
}

void TestFaceScanWindow::hints_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("clarity");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("hint");
    // The ring is the angle's share of 7 on a scale of 330, rounded down and held at 330: 5 gives
    // 5 * 330 / 7 = 235.7, so 235; 6 gives 282; 7 gives 330, and 10 stays at 330.
    QTest::addColumn<int>("ring");
    QTest::newRow("angle 0") << 0 << 9 << 0 << "pleaseMoveFaceToRect" << 0;
    QTest::newRow("angle 5") << 5 << 9 << 0 << "pleaseMoveFaceToRect" << 235;
    // From angle 6 on, the status picks the hint: 0 and 3 ask for a blink, 1 and 9 say
    // recognition. Angles 0 and 5 ask for the face to be moved, and a clarity of 2 asks for better
    // light where 3 would have asked for a blink.
    QTest::newRow("status 0") << 6 << 3 << 0 << "pleaseBlink" << 282;
    QTest::newRow("status 1") << 7 << 3 << 1 << "recognition" << 330;
    QTest::newRow("status 3") << 7 << 3 << 3 << "pleaseBlink" << 330;
    QTest::newRow("status 9") << 10 << 3 << 9 << "recognition" << 330;
    QTest::newRow("clarity 2") << 6 << 2 << 0 << "correctCamAdjustLight" << 282;
}

void TestFaceScanWindow::hints()
{
    QFETCH(int, angle);
    QFETCH(int, clarity);
    QFETCH(int, status);
    QFETCH(QString, hint);
    QFETCH(int, ring);
    auto *ringWidget = part<CircleProgressBar>("faceCollectWidget");
    ringWidget->setPixmap(QPixmap());
    // The reference is drawn with the same progress the slot is about to set, so a difference
    // between the pictures can only come from the face.
    ringWidget->setProgress(angle, 7.0);
    const QImage empty = ringWidget->grab().toImage();
    QPixmap frame(320, 240);
    frame.fill(Qt::red);
    window()->slot_sendCatchImage(angle, clarity, 0, frame, status);
    QCOMPARE(part<QLabel>("lblfaceCollect")->text(), QObject::tr(hint.toLatin1().constData()));
    QCOMPARE(ringWidget->progress(), ring);
    QVERIFY(ringWidget->grab().toImage() != empty);
    // A null picture clears the face; the ring stays.
    window()->slot_sendCatchImage(angle, clarity, 0, QPixmap(), status);
    QCOMPARE(ringWidget->grab().toImage(), empty);
}

void TestFaceScanWindow::compare_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("confidence");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("match above the minimum") << true << 0 << 0.9f << "upload";
    // The minimum itself passes. 0.5 has an exact float value, so the equality is real and not a
    // matter of rounding; 0.49 is the nearest refused value tried.
    QTest::newRow("match at the minimum") << true << 0 << 0.5f << "upload";
    QTest::newRow("below the minimum") << true << 0 << 0.49f << "false";
    QTest::newRow("17") << true << 17 << 0.0f << "first use";
    QTest::newRow("28") << true << 28 << 0.0f << "first use";
    QTest::newRow("37") << true << 37 << 0.0f << "first use";
    // A high confidence does not help when the code is unknown or the call failed: this row and
    // the next carry 0.9 and are still refused.
    QTest::newRow("another code") << true << 4003 << 0.9f << "false";
    QTest::newRow("a failure") << false << 0 << 0.9f << "false";
}

void TestFaceScanWindow::compare()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(float, confidence);
    QFETCH(QString, outcome);
    writeCapturedPicture();
    // isVisible is true for a child only while its window is shown, so the first-use checks below
    // would fail on a hidden window.
    window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    // Gives the edit something to lose, so the empty text checked after the first-use codes shows
    // that the slot cleared it.
    part<QLineEdit>("accountLineEdit")->setText(QStringLiteral("typed"));
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->slot_compareingroupFinish(success, code, QStringLiteral("m"), QStringLiteral("r"),
                                        confidence, 0.5f);
    if (outcome == QLatin1String("upload")) {
        // Only a match needs a wait, as the result follows the upload and carries the stored
        // object's id. The other two outcomes are settled before the slot returns.
        QVERIFY(results.wait(30000));
        QCOMPARE(results.first().value(0).toBool(), true);
        const QString id = results.first().value(1).toString();
        QVERIFY(m_store->hasObject(id));
        // The captured picture is gone once uploaded.
        QVERIFY(!QFile::exists(TovaneFaceDetect::facePicturePath()));
    } else if (outcome == QLatin1String("first use")) {
        QCOMPARE(results.size(), 0);
        QCOMPARE(currentPage(), part<QWidget>("faceLoginPage"));
        QVERIFY(part<QWidget>("accountWidget")->isVisible());
        QVERIFY(!part<QWidget>("faceLoginBtnWidget")->isVisible());
        QVERIFY(!part<QWidget>("agreementWidget")->isVisible());
        QVERIFY(part<QLineEdit>("accountLineEdit")->text().isEmpty());
        QCOMPARE(window()->focusWidget(), part<QWidget>("accountLineEdit"));
        QCOMPARE(part<QLabel>("lblfaceLoginFirst")->text(), QObject::tr("firstUseFaceLogin"));
        QVERIFY(part<QLabel>("lblfaceLoginFirst")->isVisible());
    } else {
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first(), (QVariantList { false, QString() }));
    }
}

void TestFaceScanWindow::firstUseHead_data()
{
    QTest::addColumn<bool>("pictureSaved");
    QTest::newRow("the saved login's picture") << true;
    QTest::newRow("its file gone: the default head") << false;
}

// The first-use page shows the head of the user's saved login row, or the
// default head when that file is not there.
void TestFaceScanWindow::firstUseHead()
{
    QFETCH(bool, pictureSaved);
    const QString photo = DBLoginInfo::getLoginInfo(kScanUser).photoUrl;
    QCOMPARE(photo, m_data.filePath(QStringLiteral("head.png")));
    // Removed for both rows: a file left by a row that failed before its own removal at the end
    // would hide the default head.
    QFile::remove(photo);
    if (pictureSaved) {
        QImage head(64, 64, QImage::Format_RGB32);
        // PNG keeps colours exactly, so the pixel at the centre can be compared for equality.
        head.fill(QColor(220, 20, 60));
        QVERIFY(head.save(photo, "PNG"));
    }
    window()->showNormal();
    toFirstUse();
    auto *label = part<VcardHeadLabel>("label_logo_2");
    const QImage shown = label->grab().toImage();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    if (pictureSaved) {
        QCOMPARE(shown.pixelColor(centre), QColor(220, 20, 60));
    } else {
        VcardHeadLabel reference;
        // Same size as the label on the page, so that both scale the default head alike and their
        // centre pixels can be compared.
        reference.resize(label->size());
        reference.setHeadImage(QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        QCOMPARE(shown.pixelColor(centre), reference.grab().toImage().pixelColor(centre));
        QVERIFY(shown.pixelColor(centre) != QColor(220, 20, 60));
    }
    QFile::remove(photo);
}

void TestFaceScanWindow::emptyPassword()
{
    window()->showNormal();
    toFirstUse();
    NoticeWatch notices(notice());
    // The edit is empty at this point because the first-use page clears it, as compare checks.
    window()->slot_checkPassword();
    QCOMPARE(notices.shown, QStringList { QObject::tr("passcannotempty") });
    // Gives a request sent by mistake time to reach the service, since the check after it is for
    // an absence.
    QTest::qWait(100);
    QVERIFY(m_environment.service().requests(centerHost(), verifyPath()).isEmpty());
    QVERIFY(confirmEnabled());
}

void TestFaceScanWindow::refusedPassword_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("noticeKey");
    QTest::addColumn<bool>("focusToEdit");
    QTest::newRow("10001") << QByteArray(R"({"code":"10001"})") << "passwdError" << true;
    QTest::newRow("10002") << QByteArray(R"({"code":"10002"})") << "accountLock" << false;
    // The empty answer stands for a reply that never comes, so the notice appears only once the
    // client gives up waiting.
    QTest::newRow("stall") << QByteArray() << "serverexception" << true;
}

void TestFaceScanWindow::refusedPassword()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, noticeKey);
    QFETCH(bool, focusToEdit);
    // Replaces the responder from init for the same address. The answer is captured by value, as
    // the lambda runs on the service's thread.
    m_environment.service().setResponder(centerHost(), verifyPath(), [answer](const FakeRequest &) {
        return answer.isEmpty() ? FakeReply::stall() : FakeReply::json(answer);
    });
    window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    toFirstUse();
    part<QLineEdit>("accountLineEdit")->setText(kScanPassword);
    auto *close = part<QWidget>("btnClose");
    // The first-use page puts the focus in the edit. Moving it away first means that finding it
    // there afterwards is the refusal's doing, and that for a locked account it stays away.
    close->setFocus(Qt::OtherFocusReason);
    NoticeWatch notices(notice());
    window()->slot_checkPassword();
    // Read before the event loop runs again, so the request cannot have ended yet: the button is
    // off while it is under way and on again after the notice.
    QVERIFY(!confirmEnabled());
    WAIT_VERIFY(!notices.shown.isEmpty());
    QCOMPARE(notices.shown, QStringList { QObject::tr(noticeKey.toLatin1().constData()) });
    QVERIFY(confirmEnabled());
    QCOMPARE(window()->focusWidget() == part<QWidget>("accountLineEdit"), focusToEdit);
    QCOMPARE(currentPage(), part<QWidget>("faceLoginPage"));
    // value(0) gives an empty request if none arrived, so the checks below fail instead of reading
    // past the list.
    const FakeRequest request
        = m_environment.service().requests(centerHost(), verifyPath()).value(0);
    QCOMPARE(request.form().value(QStringLiteral("user")), kScanUser);
    QVERIFY(!request.body.contains(kScanPassword.toUtf8()));
}

void TestFaceScanWindow::goodPasswordEnrols()
{
    // The code is a number in this answer, while the password check answers with a string.
    m_environment.service().setReply(enrolHost(), enrolPath(),
                                     FakeReply::json(R"({"code":0,"msg":"ok"})"));
    // A failure would end in a dialog: answered, so the case fails instead of waiting.
    m_answerer->push(ModalAnswerer::confirm);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->showNormal();
    toFirstUse();
    part<QLineEdit>("accountLineEdit")->setText(kScanPassword);
    window()->slot_checkPassword();
    // The password passes, the enrolment scan takes the drawn face, the
    // service takes it, the picture goes to the store.
    QVERIFY(results.wait(60000));
    QCOMPARE(results.first().value(0).toBool(), true);
    QVERIFY(m_store->hasObject(results.first().value(1).toString()));
    QCOMPARE(m_answerer->seen(), 0);
    QCOMPARE(enrolPath(), QStringLiteral("/ids/frpm/updateRecognition"));
    const QList<FakeRequest> enrolments
        = m_environment.service().requests(enrolHost(), enrolPath());
    QCOMPARE(enrolments.size(), 1);
    const FakeRequest &enrolment = enrolments.first();
    // The remembered cookie, under the environment's remember-me name.
    QVERIFY(enrolment.header("Cookie").endsWith("=" + kCookie.toUtf8()));
    QCOMPARE(enrolment.form().value(QStringLiteral("userId")), kScanUser);
    QCOMPARE(enrolment.form().value(QStringLiteral("type")), QStringLiteral("0"));
    QImage picture;
    QVERIFY(picture.loadFromData(
        QByteArray::fromBase64(enrolment.form().value(QStringLiteral("regFileData")).toLatin1()),
        "JPG"));
    QByteArray plain;
    QString error;
    // The enrolment carries the password a second time, encrypted again. Decrypting it with the
    // private key proves which text was sent, which comparing ciphers could not do if the padding
    // is random.
    QVERIFY(OpenSslKeys::decrypt(
        m_keys.privatePath,
        QByteArray::fromBase64(
            enrolment.form().value(QStringLiteral("encryptPassword")).toLatin1()),
        &plain, &error));
    QCOMPARE(plain, kScanPassword.toUtf8());
    QVERIFY(part<QLineEdit>("accountLineEdit")->text().isEmpty());
    QVERIFY(!QFile::exists(TovaneFaceDetect::facePicturePath()));
}

void TestFaceScanWindow::enrolmentResult_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("outcome");
    // Success alone does not mean enrolled: 10002 shows a notice, 10001 does nothing visible, and
    // another code ends in the same dialog as a failed call.
    QTest::newRow("10002") << true << 10002 << "notice";
    QTest::newRow("10001") << true << 10001 << "nothing";
    QTest::newRow("another code") << true << 5 << "dialog";
    QTest::newRow("a failure") << false << 1000 << "dialog";
}

void TestFaceScanWindow::enrolmentResult()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(QString, outcome);
    window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->slot_initModels(0, true);
    NoticeWatch notices(notice());
    // Queued before the slot is called, because a modal dialog would hold that call until it is
    // answered. In the rows without a dialog the answer stays unused and seen() stays 0.
    m_answerer->push(ModalAnswerer::confirm);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->slot_faceUpdateSuccess(success, code, QString());
    if (outcome == QLatin1String("dialog")) {
        QCOMPARE(m_answerer->seen(), 1);
        QVERIFY(m_answerer->showed(QObject::tr("faceRegisterFailed")));
        QVERIFY(!window()->isVisible());
    } else {
        QCOMPARE(m_answerer->seen(), 0);
        QVERIFY(window()->isVisible());
        QCOMPARE(currentPage(), part<QWidget>("faceCollectPage"));
        QCOMPARE(notices.shown,
                 outcome == QLatin1String("notice")
                     ? QStringList { QObject::tr("passwdEntryError") }
                     : QStringList());
    }
    QCOMPARE(results.size(), 0);
}

void TestFaceScanWindow::uploadFailureCloses()
{
    const QString uploadPath = QUrl(getUrlCenterImUploadFile()).path();
    // The store has its own reply at the upload address, from init. It is taken away first so that
    // the 500 is what the upload gets.
    m_environment.service().removeReply(centerHost(), uploadPath);
    m_environment.service().setReply(centerHost(), uploadPath, FakeReply().setStatus(500));
    writeCapturedPicture();
    window()->showNormal();
    m_answerer->push(ModalAnswerer::confirm);
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    window()->slot_compareingroupFinish(true, 0, QString(), QString(), 0.9f, 0.5f);
    WAIT_VERIFY(m_answerer->seen() == 1);
    QVERIFY(m_answerer->showed(QObject::tr("uploadFail")));
    WAIT_VERIFY(!window()->isVisible());
    QCOMPARE(results.size(), 0);
    // The captured picture goes after a failed upload too, so a face is not left on disk.
    QVERIFY(!QFile::exists(TovaneFaceDetect::facePicturePath()));
    QVERIFY(ProgrammerFace::instance() == window());
}

void TestFaceScanWindow::anotherWindowsScanIsLeftAlone_data()
{
    QTest::addColumn<ForeignScanResult>("result");
    // The lambdas run long after this function has returned, so those that need the picture
    // capture a copy.
    QPixmap face(40, 40);
    face.fill(Qt::red);
    // clang-format off
    QTest::newRow("a match")
        << ForeignScanResult([](CFaceDetectMgr *m) {
               emit m->sign_TovaneFaceDetect_compareingroupFinish(true, 0, "m", "r", 0.9f, 0.5f);
           });
    QTest::newRow("no face on record")
        << ForeignScanResult([](CFaceDetectMgr *m) {
               emit m->sign_TovaneFaceDetect_compareingroupFinish(true, 17, "m", "r", 0, 0.5f);
           });
    QTest::newRow("an enrolment picture")
        << ForeignScanResult([face](CFaceDetectMgr *m) {
               emit m->signal_faceUpdateFinished(true, face);
           });
    QTest::newRow("models failed")
        << ForeignScanResult([](CFaceDetectMgr *m) { emit m->signal_initModels(0, false); });
    QTest::newRow("camera failed")
        << ForeignScanResult([](CFaceDetectMgr *m) { emit m->signal_initCameraResult(false); });
    QTest::newRow("a frame")
        << ForeignScanResult([face](CFaceDetectMgr *m) {
               // These values would turn the hint to recognition if the window took the frame, as
               // the "status 1" row of hints shows.
               emit m->signal_sendCatchImage(7, 3, 0, face, 1);
           });
    // clang-format on
}

// The enterprise switch scans through the same manager while this window
// waits for no scan of its own: none of that scan's results is taken here (a
// match once started an upload of a picture never taken, "uploadFail").
void TestFaceScanWindow::anotherWindowsScanIsLeftAlone()
{
    QFETCH(ForeignScanResult, result);
    window()->showNormal();
    // Sets the page, the typed text and the hint to known values that a handler taking the result
    // would change, so each check below has something to catch.
    part<QStackedWidget>("stackedWidget_2")->setCurrentWidget(part<QWidget>("faceLoginPage"));
    part<QLineEdit>("accountLineEdit")->setText(QStringLiteral("typed"));
    auto *hint = part<QLabel>("lblfaceCollect");
    hint->setText(QStringLiteral("before"));
    m_answerer->push(ModalAnswerer::confirm); // the failure dialog, should one come
    QSignalSpy results(window(), &ProgrammerFace::signal_faceCompareResult);
    QSignalSpy cameras(window(), &ProgrammerFace::signal_cameraOpen);

    // Emitted on the window's own thread, where an automatic connection runs its slots inside the
    // call, so the checks can follow at once.
    result(CFaceDetectMgr::instance());
    QCOMPARE(results.size(), 0);
    QCOMPARE(cameras.size(), 0);
    QVERIFY(window()->findChildren<FaceUpload *>().isEmpty());
    QCOMPARE(currentPage(), part<QWidget>("faceLoginPage"));
    QCOMPARE(part<QLineEdit>("accountLineEdit")->text(), QStringLiteral("typed"));
    QCOMPARE(hint->text(), QStringLiteral("before"));
    QCOMPARE(m_answerer->seen(), 0);
    const QString uploadPath = QUrl(getUrlCenterImUploadFile()).path();
    QVERIFY(m_environment.service().requests(centerHost(), uploadPath).isEmpty());
}

void TestFaceScanWindow::eyeButton()
{
    auto *edit = part<QLineEdit>("accountLineEdit");
    auto *eye = part<QPushButton>("btnShowCheckPasswd");
    window()->showNormal();
    toFirstUse();
    // The eye shows only while the edit has text, and opening the first-use page has just emptied
    // it.
    QVERIFY(!eye->isVisible());
    edit->setText(QStringLiteral("x"));
    QVERIFY(eye->isVisible());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    eye->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    // The glyph follows the echo mode: F671 while the password is readable, F66F while it is
    // hidden. The second click brings the shared window back to the hidden mode.
    QCOMPARE(eye->text(), QString(QChar(0xF671)));
    eye->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(eye->text(), QString(QChar(0xF66F)));
    edit->clear();
    QVERIFY(!eye->isVisible());
}

void TestFaceScanWindow::releaseAboveTheScreen()
{
    window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The move alone corrects nothing; the mouse release does. A window 10 px above the available
    // area is put 5 px above it.
    window()->move(available.left() + 50, available.top() - 10);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    QCOMPARE(window()->y(), available.top() - 5);
    // The lower limit is 5 px above the last row. On an area from 0 with a height of 1080,
    // bottom() is 1079, so the window goes from 1099 to 1074 and a strip stays within reach.
    window()->move(available.left() + 50, available.bottom() + 20);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    QCOMPARE(window()->y(), available.bottom() - 5);
}

// Untranslated here, the title is its key, longer than the Chinese text the
// label's 80 px were made for: it shows whole.
void TestFaceScanWindow::titleShowsWhole()
{
    window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    auto *title = part<QLabel>("lblWidgetTitle");
    QCOMPARE(title->text(), QObject::tr("codeMonkeyFaceIdentify"));
    QVERIFY(title->width() >= 80);
    QVERIFY2(title->width() >= title->fontMetrics().horizontalAdvance(title->text()),
             qPrintable(QString::number(title->width())));
    // right() is the last column the label covers, so the label may touch the button but not
    // overlap it.
    QVERIFY(title->geometry().right() < part<QWidget>("btnClose")->geometry().left());
}

void TestFaceScanWindow::languageChange()
{
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the texts can be checked at once. They come from the form itself, replacing
    // the key the title had before.
    QApplication::sendEvent(window(), &change);
    QCOMPARE(window()->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(part<QLabel>("lblWidgetTitle")->text(), QStringLiteral("猿脸识别"));
    QCOMPARE(part<QPushButton>("btnAgreementBook")->text(),
             QStringLiteral("《刷脸登录TovaneLumex服务协议》"));
    QCOMPARE(part<QLabel>("lblFaceCollectTip")->text(),
             QStringLiteral("建议在光线强度适中环境下摘掉眼镜操作"));
    QCOMPARE(part<QLabel>("lblfaceCollect2")->text(), QStringLiteral("Tovane提供技术支持"));
}

TOVANE_TEST_MAIN(TestFaceScanWindow, QApplication)

#include "tst_face_scan_window.moc"
