// The switch-enterprise dialog's face route as start-up sets it: the camera
// names from the camera layer and the face manager reached through
// FaceRouteAccess. The dialog itself captures on the synthetic camera through
// the real manager (the face library scripted), the compare and the password
// check answered by the service stand-in, and ends in its relogin.
#include "accounts/callluserinfodb.h"
#include "camera/camerabackend.h"
#include "changemulticompany.h"
#include "ciconbuttonex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "engine/tovanefacedetect.h"
#include "facerouteaccess.h"
#include "facerouteinstaller.h"
#include "httptestkit.h"
#include "inputbox.h"
#include "manager/cfacedetectmgr.h"
#include "manager/cfacedetectthreadobject.h"
#include "multicompanylistview.h"
#include "records/account/loginuserinfo.h"
#include "rsasupport/opensslkeys.h"
#include "scriptedfacelibrary.h"
#include "webtestmain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>

#include <opencv2/core.hpp>

using namespace HttpTestKit;

namespace {

const QString kMobile = QStringLiteral("13912345678");
// The '&' and the space must come through unchanged on both ways out of the dialog: in the relogin
// signal and in the encrypted form field.
const QString kGroupPassword = QStringLiteral("Group&Pw 7");

// The records differ only in the company and the account. Status, activation and mobile number are
// the same for both, so those cannot be what makes the dialog treat the two entries differently.
MULTIPLEVCARD routeCard(const QString &name, const QString &code, const QString &employee,
                        const QString &user)
{
    MULTIPLEVCARD record;
    record.companyName = name;
    record.companyCode = code;
    record.employeeCode = employee;
    record.userId = user;
    record.status = QStringLiteral("1");
    record.activated = true;
    record.mobile = kMobile;
    return record;
}

} // namespace

// FaceRouteInstaller runs once in initTestCase. After that the tests reach the cameras and the
// face manager through what it has set up, and in the dialog test they hand the manager no request
// themselves: the scan is started by mouse clicks alone.
class TestFaceRoute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cameraNames_data();
    void cameraNames();
    void switchDialogFaceRoute();

private:
    // Names the page the dialog shows at the moment. The stacked widget is looked up on each call,
    // so the dialog must still exist.
    QString page(ChangeMultiCompany *dialog) const
    {
        return dialog->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
            ->currentWidget()
            ->objectName();
    }

    Environment m_environment;
    // The context is given the address of this record, so the record has to outlive that use;
    // cleanupTestCase sets the context back to nullptr.
    LoginUserInfo m_account;
    // The public half goes to the code that encrypts the password, and the private half lets the
    // test decrypt what was sent.
    TestKeyPair m_keys;
};

void TestFaceRoute::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The current account belongs to company "cur", the first entry of the dialog's list, so
    // choosing "kejt" is a real change of company.
    m_account.userId = QStringLiteral("u-cur");
    m_account.companyCode = QStringLiteral("cur");
    m_environment.context()->setLoginUserInfo(&m_account);
    m_keys = OpenSslKeys::makeRsaPair(TestSupport::makeCaseDir(QStringLiteral("keys")),
                                      QStringLiteral("route"), 1024, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    RsaPublicKeyForTests::set(m_keys.publicPem);
    FaceRouteInstaller::install();
}

void TestFaceRoute::cleanupTestCase()
{
    if (QThread *thread = CFaceDetectMgr::instance()->workerThread()) {
        // The scan is stopped before the event loop, as a running scan would keep the thread from
        // seeing the quit. The camera choice is taken back only after the thread has ended.
        CFaceDetectMgr::instance()->closeFaceDetectThread();
        thread->quit();
        QVERIFY(thread->wait(10000));
    }
    CameraBackend::select(QString());
    CAllUserInfoDB::closeDB();
    m_environment.context()->setLoginUserInfo(nullptr);
}

void TestFaceRoute::cameraNames_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QStringList>("names");
    // A spec is "synthetic:" followed by name=mode pairs with semicolons between them. Selecting
    // it succeeds even with no pair at all, and the list of names is then empty.
    QTest::newRow("none") << "synthetic:" << QStringList();
    QTest::newRow("one") << "synthetic:Integrated Camera=generated"
                         << QStringList { "Integrated Camera" };
    // The dialog leaves the screen recorder out; the list holds every device.
    QTest::newRow("a recorder and two cameras")
        << "synthetic:screen-capture-recorder=generated;Front=generated;Rear=busy"
        << QStringList { "screen-capture-recorder", "Front", "Rear" };
}

void TestFaceRoute::cameraNames()
{
    QFETCH(QString, spec);
    QFETCH(QStringList, names);
    QVERIFY(CameraBackend::select(spec));
    // The names come in the order of the spec, and Rear is listed although its mode is busy.
    QCOMPARE(FaceRouteAccess::cameraNames(), names);
}

// The group enterprise whose account last logged in here by face: the dialog
// opens its face page, the scan runs on the synthetic camera through the
// manager start-up hands it, the compare goes to the service, the password
// confirms, and the dialog asks for the relogin.
void TestFaceRoute::switchDialogFaceRoute()
{
    // Selected again because the rows of cameraNames leave their own devices behind, the last of
    // them a recorder and two cameras.
    QVERIFY(CameraBackend::select(QStringLiteral("synthetic:Integrated Camera=generated")));
    ScriptedFaceLibrary::installForEngines(2, cv::Mat(48, 40, CV_8UC3, cv::Scalar(30, 90, 200)));
    const QUrl compareUrl(getUrlFrpmRecognitionCompareingroup());
    m_environment.service().setResponder(
        compareUrl.host(), compareUrl.path(), [](const FakeRequest &) {
            return FakeReply::json(R"({"status":0,"msg":"match","requestId":"r-5",)"
                                   R"("data":{"confidence":0.91}})");
        });
    const QUrl verifyUrl(getUrlCenterMobileVerifyPassword());
    m_environment.service().setReply(verifyUrl.host(), verifyUrl.path(),
                                     FakeReply::json(R"({"code":"0"})"));

    QVERIFY(CAllUserInfoDB::openDB());
    // Company, employee, mobile and user are the same as in the second card below. The stored
    // login type 3 is what marks this account as one that last came in by face, so it has to be
    // saved before the dialog is used.
    QVERIFY(CAllUserInfoDB::saveUserInfoWithLoginType(QStringLiteral("kejt"), QStringLiteral("e3"),
                                                      kMobile, QStringLiteral("u-grp"), 3));

    // The pointer turns null when the dialog is deleted, which is what the last check of this test
    // waits for.
    QPointer<ChangeMultiCompany> dialog = new ChangeMultiCompany;
    dialog->setCompanyList({ routeCard(QStringLiteral("Current Co"), QStringLiteral("cur"),
                                       QStringLiteral("e0"), QStringLiteral("u-cur")),
                             routeCard(QStringLiteral("Group Co"), QStringLiteral("kejt"),
                                       QStringLiteral("e3"), QStringLiteral("u-grp")) });
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The spies are set up before the first click, so no signal of the scan can be missed.
    QSignalSpy relogins(dialog.data(), &ChangeMultiCompany::signal_relogin);
    QSignalSpy frames(CFaceDetectMgr::instance(), &CFaceDetectMgr::signal_sendCatchImage);
    QSignalSpy captures(CFaceDetectMgr::instance(), &CFaceDetectMgr::singal_capturePicture);

    auto *list = dialog->findChild<MultiCompanyListView *>(QStringLiteral("listView"));
    // Row 1 is the second entry, Group Co. visualRect gives viewport coordinates, so the click has
    // to go to the viewport and not to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(page(dialog), QStringLiteral("faceLoginPage"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnFaceDetect")),
                      Qt::LeftButton);
    QCOMPARE(page(dialog), QStringLiteral("faceDetectPage"));

    // The manager's compare answer moves the dialog on to the password.
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), QStringLiteral("facePasswdPage"), 30000);
    QVERIFY(!frames.isEmpty());
    // Argument 3 is the picture, after the three integers of the signal.
    QVERIFY(!frames.first().value(3).value<QPixmap>().isNull());
    // Many previews but one capture, and below it one compare request: the scan hands over a
    // single picture.
    QCOMPARE(captures.size(), 1);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblFaceTip"))->text(),
             ChangeMultiCompany::tr("enterPasswdConfirmInformation"));
    const QList<FakeRequest> compares
        = m_environment.service().requests(compareUrl.host(), compareUrl.path());
    QCOMPARE(compares.size(), 1);

    // InputBox is a wrapper, so the text is set on the line edit inside it.
    dialog->findChild<InputBox *>(QStringLiteral("facePasswdWidget"))
        ->findChild<QLineEdit *>()
        ->setText(kGroupPassword);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnFaceLogin")),
                      Qt::LeftButton);
    // wait() only notices a signal emitted after it is called. The relogin follows the service's
    // answer to the password check, which arrives while this wait runs the event loop.
    QVERIFY(relogins.wait(15000));
    QCOMPARE(relogins.first(),
             (QVariantList { QStringLiteral("kejt"), QStringLiteral("u-grp"), kGroupPassword }));
    // value(0) gives an empty request if none was sent, so the check of the user below fails
    // instead of the test reading past the end of the list.
    const FakeRequest check
        = m_environment.service().requests(verifyUrl.host(), verifyUrl.path()).value(0);
    // The password is checked for the chosen account, not for the current one, u-cur.
    QCOMPARE(check.form().value(QStringLiteral("user")), QStringLiteral("u-grp"));
    QByteArray plain;
    QString error;
    // The form field is base64 around the encrypted password. Decrypting it with the private key
    // shows that the dialog used the public key set in initTestCase and that the UTF-8 bytes of
    // the password arrived whole.
    QVERIFY2(OpenSslKeys::decrypt(
                 m_keys.privatePath,
                 QByteArray::fromBase64(check.form().value(QStringLiteral("password")).toLatin1()),
                 &plain, &error),
             qPrintable(error));
    QCOMPARE(plain, kGroupPassword.toUtf8());

    // The close button is a wrapper as well, and the click has to land on the push button inside
    // it.
    QTest::mouseClick(dialog->findChild<CIconButtonEx *>(QStringLiteral("btnClose"))
                          ->findChild<QPushButton *>(),
                      Qt::LeftButton);
    // Polled, because the deletion may need another turn of the event loop after the click.
    QTRY_VERIFY(dialog.isNull());
}

TOVANE_WEB_TEST_MAIN(TestFaceRoute)

#include "tst_face_route.moc"
