// The switch-enterprise dialog against FakeService: which route a choice
// opens (from a real UserInfo.db and loginInfo row), the password check, the
// new password after an SMS check with the picture captcha, the face route
// through a double of the face manager, and closing.
#include "changemulticompany.h"

#include "accounts/callluserinfodb.h"
#include "basicinfo/dblogininfo.h"
#include "captchaplatformwidget.h"
#include "ciconbuttonex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "core/timeoutscale.h"
#include "dbtestkit.h"
#include "face/httpfacedetect.h"
#include "facemanagerdouble.h"
#include "facerouteaccess.h"
#include "fakeservice.h"
#include "httptestkit.h"
#include "inputbox.h"
#include "multicompanylistview.h"
#include "noticewidgetwithicon.h"
#include "records/account/loginuserinfo.h"
#include "rsasupport/opensslkeys.h"
#include "smsverification.h"
#include "testpaths.h"
#include "timerwait.h"
#include "webtestmain.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>
#include <QUrlQuery>

#include <memory>

namespace {

// Every card carries this number and so does each saved face row that is meant to match. The
// routes test changes only the number in one row to show that the face route then stays closed,
// and the SMS tests expect it back in the form field "mobile".
const QString kMobile = QStringLiteral("13912345678");
// The dialog's limit on a face capture.
constexpr int kFaceTimeoutMs = 15000;
// The ampersand and the space would split or alter a form value that was sent unencoded, so a
// correct round trip through the service also proves the encoding. The closing log check searches
// for this same text, so tests type it wherever a real password would stand.
const QString kTyped = QStringLiteral("Typed&Pw 9");

// The records differ only in name, codes, user id and the activated flag. Status and mobile are
// the same for all, so a different route for two cards comes from the arguments given here or from
// the saved account rows.
MULTIPLEVCARD card(const QString &name, const QString &code, const QString &employee,
                   const QString &user, bool activated)
{
    MULTIPLEVCARD record;
    record.companyName = name;
    record.companyCode = code;
    record.employeeCode = employee;
    record.userId = user;
    record.status = QStringLiteral("1");
    record.activated = activated;
    record.mobile = kMobile;
    return record;
}

// The rows of the list, in order: the logged-in one, a plain one, one
// without a password yet, a group enterprise.
const QList<MULTIPLEVCARD> &cards()
{
    // Tests address these entries by index, so the order is fixed: 0 is the logged-in enterprise,
    // 1 the plain one, 2 the one with activated false, 3 the group one. Inserting an entry
    // anywhere but at the end shifts the rows that choose() clicks. The list is static because
    // callers keep references into it.
    static const QList<MULTIPLEVCARD> list {
        card(QStringLiteral("Current Co"), QStringLiteral("cur"), QStringLiteral("e0"),
             QStringLiteral("u-cur"), true),
        card(QStringLiteral("<b>Active</b> Co"), QStringLiteral("act"), QStringLiteral("e1"),
             QStringLiteral("u-act"), true),
        card(QStringLiteral("Fresh Co"), QStringLiteral("fresh"), QStringLiteral("e2"),
             QStringLiteral("u-fresh"), false),
        card(QStringLiteral("Group Co"), QStringLiteral("kejt"), QStringLiteral("e3"),
             QStringLiteral("u-grp"), true),
    };
    return list;
}

// The fake service files replies and requests under host and path, so script() and sent() both
// split an endpoint URL with this and pathOf(). As they split it the same way, a reply set for a
// URL and the requests read back for it belong together.
QString hostOf(const QString &url)
{
    return QUrl(url).host();
}


// Looks the key up in the dialog's own translation context, so the expected text comes from the
// same catalogue as the shown one. This holds only while the translator installed in
// initTestCase() is in place.
QString dialogText(const char *key)
{
    return ChangeMultiCompany::tr(key);
}

} // namespace

// The databases, the fake service, the key pair and the log are set up once and shared by all
// tests. The replies, the request log, the account file, the camera list and the face double are
// renewed for each data row, so counts such as "one request" or "begin, close" refer to that row
// alone. Only one dialog is tracked at a time, through m_dialog.
class TestSwitchEnterprise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so a row can't see the requests, accounts or face calls of the row before it.
    void init();
    void cleanup();
    void cleanupTestCase();
    void routes_data();
    void routes();
    void passwordCheck_data();
    void passwordCheck();
    void stalledPasswordCheck_data();
    void stalledPasswordCheck();
    void smsSendResults_data();
    void smsSendResults();
    void captchaTokenAndCancel();
    void countdown();
    void newPassword_data();
    void newPassword();
    void cameraCount_data();
    void cameraCount();
    void consentGatesTheCamera();
    void cameraFails();
    void catchImage_data();
    void catchImage();
    void faceTimeout();
    void compareResults_data();
    void compareResults();
    void firstUseEnrols();
    void leavingStopsTheCapture_data();
    void leavingStopsTheCapture();
    void closing();

private:
    ChangeMultiCompany *open();
    void choose(ChangeMultiCompany *dialog, int row);
    QString page(ChangeMultiCompany *dialog) const;
    QString notice(ChangeMultiCompany *dialog) const;
    void type(ChangeMultiCompany *dialog, const char *box, const QString &text);
    void click(ChangeMultiCompany *dialog, const char *button);
    QString decrypt(const QString &base64) const;
    void saveAccounts(const QStringList &rows);
    // Opens the face detect page of the group enterprise with one camera.
    ChangeMultiCompany *openFaceCapture();
    void script(const QString &url, const FakeReply &reply);
    QList<FakeRequest> sent(const QString &url) const;

    std::unique_ptr<DBTestKit::Environment> m_db;
    // Handed to the application context by address in initTestCase(), so it has to stay alive as
    // long as dialogs use that context.
    CPassportLoginServer m_holder;
    FakeService m_service;
    TestKeyPair m_keys;
    QString m_logPath;
    // Replaced for every row. The hook installed in initTestCase() reads this pointer at the time
    // of the call, so it yields the current double, and null between cleanup() and the next
    // init().
    std::unique_ptr<FaceManagerDouble> m_face;
    // Read when the camera names are asked for, so a test has to change it before the click that
    // starts the capture.
    QStringList m_cameras;
    QTranslator m_translator;
    // Started by openFaceCapture() right after its click. Tests that must show that the capture's
    // time-out does not come measure their wait from here.
    QElapsedTimer m_captureStarted;
    // Turns null by itself when the dialog is destroyed. The tests use this to wait for the end of
    // a dialog, since none of them deletes one.
    QPointer<ChangeMultiCompany> m_dialog;
};

void TestSwitchEnterprise::initTestCase()
{
    // The translation has to be loaded before the first dialog is made and before dialogText() is
    // called, else the two sides of a text comparison could come from different languages.
    QVERIFY(m_translator.load(TestPaths::inBuildTree(TOVANE_LANGUAGE_DIR "/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_db = std::make_unique<DBTestKit::Environment>();
    const QString root = TestSupport::makeCaseDir(QStringLiteral("db"));
    m_db->signIn(QStringLiteral("u-cur"), root);
    QVERIFY(QDir().mkpath(m_db->userDir()));
    QVERIFY(DB::openDB(QStringLiteral("u-cur"), root, true));
    AppContext *context = m_db->context();
    context->setPassportLoginServer(&m_holder);
    // This is the code of row 0 in cards(). It is what makes that row the logged-in enterprise,
    // whose choice leaves the dialog on the list page.
    context->getLoginUserInfo()->companyCode = QStringLiteral("cur");
    context->setEnvironmentType(2);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(context, m_logPath);

    QString error;
    // The public half goes to the code under test and the private half stays in m_keys, so
    // decrypt() can turn an encrypted form field back into the typed password. Without the
    // replaced key the tests could only see that some ciphertext was sent.
    m_keys = OpenSslKeys::makeRsaPair(TestSupport::makeCaseDir(QStringLiteral("keys")),
                                      QStringLiteral("switch"), 1024, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    RsaPublicKeyForTests::set(m_keys.publicPem);

    // A login row for the user of the group card, keyed by the same user id "u-grp" that the card
    // and its face rows carry. The photo path names a file that isn't there, so the face route has
    // to cope without a picture.
    DBLoginData saved;
    saved.loginKey = QStringLiteral("u-grp");
    saved.trueAccount = QStringLiteral("u-grp");
    saved.photoUrl = QStringLiteral("/nowhere/face.png");
    saved.displayname = QStringLiteral("Group Person");
    QVERIFY(DBLoginInfo::saveLoginAccount(saved));
    // The first init() closes this database again through saveAccounts(), which then starts a new
    // file, so nothing written between here and there would reach a test.
    QVERIFY(CAllUserInfoDB::openDB());

    // Both hooks are installed once but look at the members on each call. That lets init() swap
    // the face double and a test swap the camera list without installing anything again.
    FaceRouteAccess::setCameraNames([this] { return m_cameras; });
    FaceRouteAccess::setFaceManager([this]() -> QObject * { return m_face.get(); });
}

void TestSwitchEnterprise::init()
{
    // Replies and log are both cleared, because sent() returns everything logged for a URL. A
    // request left from an earlier row would spoil checks such as the single SMS check in
    // newPassword().
    m_service.clearReplies();
    m_service.clearLog();
    m_face = std::make_unique<FaceManagerDouble>();
    m_cameras = QStringList { QStringLiteral("Integrated Camera") };
    // Starts from an account file without rows. A test that needs rows calls saveAccounts() again,
    // and does so before open().
    saveAccounts({});
}

void TestSwitchEnterprise::cleanup()
{
    // A test may have closed its dialog already, as closing() and the "closed" row do, so the
    // click is made only while one is left. The close button is a composite widget, and the click
    // has to land on the QPushButton inside it.
    if (m_dialog) {
        QTest::mouseClick(m_dialog->findChild<CIconButtonEx *>(QStringLiteral("btnClose"))
                              ->findChild<QPushButton *>(),
                          Qt::LeftButton);
    }
    // The dialog has to be gone before the double is freed: a dialog closed during a capture still
    // sends "close" to the face manager, as leavingStopsTheCapture() shows.
    QTRY_VERIFY(m_dialog.isNull());
    m_face.reset();
}

void TestSwitchEnterprise::cleanupTestCase()
{
    // The log was started once for the whole run, so this one pass covers the password checks, the
    // new-password route and the enrolment. One line that holds the typed password in plain text
    // fails it, and the message shows that line.
    m_service.stop();
    for (const QString &line : HttpTestKit::finishLog(m_logPath))
        QVERIFY2(!line.contains(kTyped), qPrintable(line));
}

// Rows "enterprise|account|phone|uid|login type", oldest first, in a new file.
void TestSwitchEnterprise::saveAccounts(const QStringList &rows)
{
    // Close, remove, open, in this order: the file should not be deleted under an open connection,
    // and the new connection has to start on an empty file. The result of remove() is left
    // unchecked because a file that doesn't exist yet is no error here.
    CAllUserInfoDB::closeDB();
    QFile::remove(CommonFun::getAppSettingsDir() + QStringLiteral("/UserInfo.db"));
    QVERIFY(CAllUserInfoDB::openDB());
    // Rows are written one after another, so the last one in the list is the newest. The routes
    // test relies on this for its case with an older password row and a newer face row.
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // Each row needs all five fields, since at() has no fallback for a missing one. The last
        // field is the login type: in these tests 3 stands for a login by face and 1 for one by
        // password.
        QVERIFY(CAllUserInfoDB::saveUserInfoWithLoginType(parts.at(0), parts.at(1), parts.at(2),
                                                          parts.at(3), parts.at(4).toInt()));
    }
}

// The dialog is not deleted by the tests; it destroys itself after closing, and m_dialog tells
// when. A second call overwrites m_dialog, so the earlier dialog should be gone first, as
// closing() makes sure. The list is filled before the dialog is shown, so choose() finds its rows
// laid out.
ChangeMultiCompany *TestSwitchEnterprise::open()
{
    m_dialog = new ChangeMultiCompany;
    m_dialog->setCompanyList(cards());
    m_dialog->show();
    return m_dialog;
}

void TestSwitchEnterprise::choose(ChangeMultiCompany *dialog, int row)
{
    // Sends a real click to the middle of the row instead of calling a slot, so the view's own
    // handling is tested too. Item views take mouse events on their viewport, and visualRect() is
    // in viewport coordinates. The list page has to be the visible one for this to hit.
    auto *list = dialog->findChild<MultiCompanyListView *>(QStringLiteral("listView"));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QString TestSwitchEnterprise::page(ChangeMultiCompany *dialog) const
{
    // Tests identify pages by object name, so renaming a page in the form breaks the comparisons,
    // while reordering the pages breaks only the tests that set an index.
    return dialog->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))
        ->currentWidget()
        ->objectName();
}

// The notice's text while it shows, else empty.
QString TestSwitchEnterprise::notice(ChangeMultiCompany *dialog) const
{
    auto *shown = dialog->findChild<NoticeWidgetWithIcon *>();
    if (!shown || !shown->isVisible())
        return QString();
    return shown->findChild<QLabel *>(QStringLiteral("noticeLabel"))->text();
}

void TestSwitchEnterprise::type(ChangeMultiCompany *dialog, const char *box, const QString &text)
{
    // Replaces the whole text at once. setText() still emits textChanged and still cuts at the
    // maximum length, so button states and length limits behave as they do for a user, but no key
    // events are sent.
    dialog->findChild<InputBox *>(QLatin1String(box))->findChild<QLineEdit *>()->setText(text);
}

void TestSwitchEnterprise::click(ChangeMultiCompany *dialog, const char *button)
{
    // The name may belong to a QPushButton or to a composite widget that holds one, such as
    // btnClose, so the click goes to whichever is the real button. The name has to exist in the
    // dialog, since a null widget is not handled. A disabled button swallows the click.
    QWidget *widget = dialog->findChild<QWidget *>(QLatin1String(button));
    if (auto *plain = qobject_cast<QPushButton *>(widget))
        QTest::mouseClick(plain, Qt::LeftButton);
    else
        QTest::mouseClick(widget->findChild<QPushButton *>(), Qt::LeftButton);
}

QString TestSwitchEnterprise::decrypt(const QString &base64) const
{
    // A failed decryption gives a marker text that differs from every password typed here, so the
    // comparison in the test fails with a readable message instead of on an empty string.
    const std::optional<QString> plain = CommonFun::rsaDecryptFromBase64(m_keys.privatePem, base64);
    return plain ? *plain : QStringLiteral("<not decryptable>");
}

void TestSwitchEnterprise::script(const QString &url, const FakeReply &reply)
{
    m_service.setReply(hostOf(url), HttpTestKit::pathOf(url), reply);
}

QList<FakeRequest> TestSwitchEnterprise::sent(const QString &url) const
{
    return m_service.requests(hostOf(url), HttpTestKit::pathOf(url));
}

// Routes -----------------------------------------------------------------------

void TestSwitchEnterprise::routes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("page");

    // Fills in to company code, employee code, mobile, user id and login type. All four
    // identifying fields match the group card in row 3, and type 3 makes it a face login.
    const QString face = QStringLiteral("kejt|e3|%1|u-grp|3").arg(kMobile);
    QTest::newRow("the logged-in enterprise") << 0 << QStringList() << "companyListPage";
    QTest::newRow("plain enterprise") << 1 << QStringList() << "companyPasswdPage";
    QTest::newRow("group, its row logs in by face") << 3 << QStringList { face } << "faceLoginPage";
    // The newer row logs in by face but belongs to account e9 and user u-other, so it must not
    // decide for card e3. The older row with e3 and u-grp has type 1, and the password page opens.
    QTest::newRow("group, its row by password, a later one by face")
        << 3
        << QStringList { QStringLiteral("KE|e3|%1|u-grp|1").arg(kMobile),
                         QStringLiteral("kezy|e9|%1|u-other|3").arg(kMobile) }
        << "companyPasswdPage";
    // The account and the user match, only the number differs from the card's, and that alone is
    // enough to fall back to the password page.
    QTest::newRow("group, face row of another number")
        << 3 << QStringList { QStringLiteral("kejt|e3|13000000000|u-grp|3") } << "companyPasswdPage";
    // Here the number and the user match but the employee code is e7 instead of e3, again enough
    // for the password page.
    QTest::newRow("group, face row of another account")
        << 3 << QStringList { QStringLiteral("kejt|e7|%1|u-grp|3").arg(kMobile) }
        << "companyPasswdPage";
    // Everything in this row matches card 1 and its type is 3, yet the password page opens: a face
    // row counts only for an enterprise with a group code, and "act" isn't one.
    QTest::newRow("not a group code, face row") << 1
        << QStringList { QStringLiteral("act|e1|%1|u-act|3").arg(kMobile) } << "companyPasswdPage";
}

void TestSwitchEnterprise::routes()
{
    QFETCH(int, row);
    QFETCH(QStringList, accounts);
    QFETCH(QString, page);
    saveAccounts(accounts);
    ChangeMultiCompany *dialog = open();
    // The spy is set before the choice, so a relogin sent from within the click would be counted.
    // Choosing an enterprise alone must not cause one on any route.
    QSignalSpy relogins(dialog, &ChangeMultiCompany::signal_relogin);
    choose(dialog, row);
    // The fetched variable hides the method of the same name, hence this->. The page is compared
    // without waiting, so the dialog has to switch within the click.
    QCOMPARE(this->page(dialog), page);
    QVERIFY(relogins.isEmpty());
    if (page == QLatin1String("faceLoginPage")) {
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblAccount"))->text(), QStringLiteral("e3"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblAccount2"))->text(), QStringLiteral("e3"));
        QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->isChecked());
    } else if (page == QLatin1String("companyPasswdPage")) {
        const MULTIPLEVCARD &chosen = cards().at(row);
        auto *name = dialog->findChild<QLabel *>(QStringLiteral("lblCompanyName"));
        QCOMPARE(name->text(), chosen.companyName);
        // The name of row 1 contains a bold tag. Only with plain text format does the label show
        // the tag as typed instead of interpreting it, and so show a company name exactly as it
        // was given.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblCompanyCode"))->text(), chosen.companyCode);
        auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext"));
        QCOMPARE(next->text(), dialogText("next"));
        // The button follows the password box: disabled while it is empty, enabled after "x", and
        // disabled again once the box is cleared.
        QVERIFY(!next->isEnabled());
        type(dialog, "companyPasswdWidget", QStringLiteral("x"));
        QVERIFY(next->isEnabled());
        type(dialog, "companyPasswdWidget", QString());
        QVERIFY(!next->isEnabled());
    }
}

// The password check ---------------------------------------------------------------

void TestSwitchEnterprise::passwordCheck_data()
{
    QTest::addColumn<FakeReply>("reply");
    // An empty key means the password was accepted, so a relogin is expected and no notice. Any
    // other key names the notice that must show while no relogin is sent.
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("accepted") << FakeReply::json(R"({"code":"0"})") << "";
    QTest::newRow("10001") << FakeReply::json(R"({"code":"10001"})") << "passwdError";
    // The code is a JSON number here and a string in the other rows, so the client has to read
    // both forms.
    QTest::newRow("10002") << FakeReply::json(R"({"code":10002})") << "accountLock";
    // The client's own time-out answers "10003"; its session's abort, started
    // just before, normally ends a stall first, as a failure without a code.
    QTest::newRow("10003") << FakeReply::json(R"({"code":"10003"})") << "netLinkTimeout";
    QTest::newRow("another code") << FakeReply::json(R"({"code":"77"})") << "serverexception";
    // A dropped connection gives no code at all and ends in the same notice as an unknown code.
    QTest::newRow("dropped") << FakeReply::drop() << "serverexception";
}

void TestSwitchEnterprise::passwordCheck()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, noticeKey);
    script(getUrlCenterMobileVerifyPassword(), reply);
    ChangeMultiCompany *dialog = open();
    QSignalSpy relogins(dialog, &ChangeMultiCompany::signal_relogin);
    choose(dialog, 1);
    type(dialog, "companyPasswdWidget", kTyped);
    click(dialog, "btnCompanyPasswdNext");
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext"));
    // The click disables the button at once, and it comes back when the check has ended. Waiting
    // for that covers acceptance, refusal and failure alike, and after it the request and the
    // notice can be read without further waiting.
    QVERIFY(!next->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 15000);

    const QList<FakeRequest> requests = sent(getUrlCenterMobileVerifyPassword());
    QVERIFY(!requests.isEmpty());
    const QMap<QString, QString> form = requests.last().form();
    // The service is asked about the user id, not about the employee code, which is "e1" for this
    // card.
    QCOMPARE(form.value(QStringLiteral("user")), QStringLiteral("u-act"));
    QCOMPARE(decrypt(form.value(QStringLiteral("password"))), kTyped);
    if (noticeKey.isEmpty()) {
        QCOMPARE(relogins.size(), 1);
        // The signal carries the company code, the user id and the password as typed, in that
        // order. Only the request to the service holds the encrypted form.
        QCOMPARE(relogins.first(), QVariantList({ QStringLiteral("act"), QStringLiteral("u-act"), kTyped }));
        QCOMPARE(notice(dialog), QString());
    } else {
        QVERIFY(relogins.isEmpty());
        QCOMPARE(notice(dialog), dialogText(noticeKey.toLatin1()));
        QCOMPARE(page(dialog), QStringLiteral("companyPasswdPage"));
    }
    // No request object may stay behind as a child of the dialog after the check. The wait allows
    // for a deletion that takes place only when the event loop runs.
    QTRY_VERIFY(dialog->findChildren<HttpFaceDetect *>().isEmpty());
}

// A check without an answer ends by its time-out: waited for in a test of its
// own, at a small scale.
void TestSwitchEnterprise::stalledPasswordCheck_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("stall") << FakeReply::stall() << "serverexception";
}

void TestSwitchEnterprise::stalledPasswordCheck()
{
    // QFETCH reads the data of the test function that is running, so the shared body finds this
    // function's row as long as the column names and types are the same. A failed check inside it
    // still counts against this test.
    passwordCheck();
}

// The new-password route -----------------------------------------------------------

void TestSwitchEnterprise::smsSendResults_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("noticeKey");
    // The success code "1001" and the refusal "01001" below differ only by a leading zero. Read as
    // numbers both would be 1001, so the client has to compare them as text.
    QTest::newRow("sent") << FakeReply::json(R"({"errCode":"1001","restNum":"4"})")
                          << "verifyPhoneNumPage" << "";
    QTest::newRow("01001") << FakeReply::json(R"({"errCode":"01001"})") << "verifyPhoneNumPage"
                           << "CannotSendSMSOutofNum";
    QTest::newRow("-1") << FakeReply::json(R"({"errCode":"-1"})") << "verifyPhoneNumPage"
                        << "inputPhoneNumberError";
    // This answer asks for the picture captcha: the dialog moves to the captcha page and shows no
    // notice.
    QTest::newRow("-4") << FakeReply::json(R"({"errCode":"-4"})") << "verifyImagePage" << "";
    QTest::newRow("another code") << FakeReply::json(R"({"errCode":"-9"})") << "verifyPhoneNumPage"
                                  << "currentNetCannotUsed";
    QTest::newRow("dropped") << FakeReply::drop() << "verifyPhoneNumPage" << "currentNetCannotUsed";
}

void TestSwitchEnterprise::smsSendResults()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, page);
    QFETCH(QString, noticeKey);
    script(getUrlIdsSendMobileVerifyCode(), reply);
    // The captcha page asks for its ticket as soon as it opens. A stalled reply keeps it waiting,
    // so no result of that request can change the page or raise a notice during the test.
    script(getUrlIdsGetVerifyCodeTicket(), FakeReply::stall());
    ChangeMultiCompany *dialog = open();
    choose(dialog, 2);
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext"));
    // Row 2 has no password yet. The same button therefore carries another text and is enabled
    // although nothing is typed, because the password box is hidden on this route.
    QCOMPARE(next->text(), dialogText("settingLoginPassword"));
    QVERIFY(next->isEnabled());
    QVERIFY(dialog->findChild<InputBox *>(QStringLiteral("companyPasswdWidget"))->isHidden());
    click(dialog, "btnCompanyPasswdNext");
    // The code page opens with the click, before any answer is in. The answer then decides whether
    // it stays or gives way to the captcha page.
    QCOMPARE(this->page(dialog), QStringLiteral("verifyPhoneNumPage"));
    QTRY_VERIFY_WITH_TIMEOUT(!sent(getUrlIdsSendMobileVerifyCode()).isEmpty(), 15000);
    const QMap<QString, QString> form = sent(getUrlIdsSendMobileVerifyCode()).last().form();
    QCOMPARE(form.value(QStringLiteral("mobile")), kMobile);
    QCOMPARE(form.value(QStringLiteral("sceneId")), QStringLiteral("1"));
    // The first request goes out without captcha data. Those fields are added only after a token,
    // which captchaTokenAndCancel() checks.
    QVERIFY(!form.contains(QStringLiteral("uuid")));

    if (page == QLatin1String("verifyImagePage")) {
        QTRY_COMPARE_WITH_TIMEOUT(this->page(dialog), page, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!sent(getUrlIdsGetVerifyCodeTicket()).isEmpty(), 15000);
        QCOMPARE(notice(dialog), QString());
    } else if (noticeKey.isEmpty()) {
        // A successful send changes neither the page nor the notice, so there is no event to wait
        // for. One pass of the event loop lets pending work run before the page is compared.
        QTest::qWait(0);
        QTRY_COMPARE(this->page(dialog), page);
    } else {
        // The notice comes only with the answer, while the page was already right before it. So
        // the notice is waited for first, and the page is compared once the answer has been
        // handled.
        QTRY_COMPARE_WITH_TIMEOUT(notice(dialog), dialogText(noticeKey.toLatin1()), 15000);
        QCOMPARE(this->page(dialog), page);
    }
}

void TestSwitchEnterprise::captchaTokenAndCancel()
{
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"-4"})"));
    script(getUrlIdsGetVerifyCodeTicket(), FakeReply::stall());
    ChangeMultiCompany *dialog = open();
    auto *sms = dialog->findChild<SmsVerification *>();
    // Set before the choice, so the first tick is recorded as well. The number of ticks is used
    // below to tell those before the token from those after it.
    QSignalSpy ticks(sms, &SmsVerification::countdownChanged);
    choose(dialog, 2);
    click(dialog, "btnCompanyPasswdNext");
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), QStringLiteral("verifyImagePage"), 15000);

    auto *captcha = dialog->findChild<CaptchaPlatformWidget *>();
    // The test emits the captcha widget's signals itself, in place of a user solving or leaving
    // the picture. Cancelling leads back to the code page at once.
    emit captcha->signal_cancelToken(0);
    QCOMPARE(page(dialog), QStringLiteral("verifyPhoneNumPage"));

    // After three ticks the countdown has passed 60, 59 and 58. From then on a new 60 can only
    // come from a restart, which is what the loop at the end looks for.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 15000);
    const int before = ticks.size();
    // The spaces, braces and ampersand in these values have to survive form encoding. The second
    // request must return them unchanged, along with the field that marks the new captcha type.
    emit captcha->signal_captchaPlatformToken(QStringLiteral("uuid {1}"), QStringLiteral("tok&en"), 0);
    QCOMPARE(page(dialog), QStringLiteral("verifyPhoneNumPage"));
    QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsSendMobileVerifyCode()).size(), 2, 15000);
    const QMap<QString, QString> form = sent(getUrlIdsSendMobileVerifyCode()).last().form();
    QCOMPARE(form.value(QStringLiteral("verifyCodeTypeNew")), QStringLiteral("true"));
    QCOMPARE(form.value(QStringLiteral("uuid")), QStringLiteral("uuid {1}"));
    QCOMPARE(form.value(QStringLiteral("verifyCode")), QStringLiteral("tok&en"));
    // The countdown went on: no new 60 after the token.
    for (int index = before; index < ticks.size(); ++index)
        QVERIFY(ticks.at(index).first().toInt() < 60);
}

void TestSwitchEnterprise::countdown()
{
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001"})"));
    ChangeMultiCompany *dialog = open();
    auto *sms = dialog->findChild<SmsVerification *>();
    QSignalSpy ticks(sms, &SmsVerification::countdownChanged);
    choose(dialog, 2);
    click(dialog, "btnCompanyPasswdNext");
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblRegainTime"));
    auto *resend = dialog->findChild<QPushButton *>(QStringLiteral("btnRegainVerifyCode"));
    // The dialog shows either the countdown or the resend button. The countdown is on view right
    // after the click, without waiting for the send to be answered.
    QVERIFY(!label->isHidden());
    QVERIFY(resend->isHidden());
    // Sixty real seconds would not fit into this wait, so the test depends on the shortened timer
    // scale it is run with. At a twentieth the countdown takes about 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(!resend->isHidden(), 30000);
    QVERIFY(label->isHidden());
    QList<int> seen;
    for (const QList<QVariant> &tick : ticks)
        seen << tick.first().toInt();
    // The full sequence 60, 59 and so on down to 0 has 61 entries. Comparing the whole list
    // catches a skipped or repeated tick as well as a wrong start or end.
    QList<int> expected;
    for (int second = 60; second >= 0; --second)
        expected << second;
    QCOMPARE(seen, expected);

    // The old ticks are dropped so that the restart can be seen alone: exactly one tick with 60
    // arrives within the click itself, and the label and the button swap back.
    ticks.clear();
    QTest::mouseClick(resend, Qt::LeftButton);
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(ticks.first().first().toInt(), 60);
    QVERIFY(!label->isHidden());
    QVERIFY(resend->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsSendMobileVerifyCode()).size(), 2, 15000);
}

void TestSwitchEnterprise::newPassword_data()
{
    QTest::addColumn<FakeReply>("reply");
    // This column holds the final text and not a key, since the row for code 1 expects a literal.
    // An empty text again means success.
    QTest::addColumn<QString>("noticeText");
    QTest::newRow("set") << FakeReply::json(R"({"code":0,"data":{"account":"a"}})") << "";
    QTest::newRow("1") << FakeReply::json(R"({"code":1})") << QStringLiteral("密码设置失败");
    QTest::newRow("another code") << FakeReply::json(R"({"code":9})")
                                  << dialogText("systemExceptionTryAgainLater");
    QTest::newRow("dropped") << FakeReply::drop() << dialogText("systemExceptionTryAgainLater");
}

void TestSwitchEnterprise::newPassword()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, noticeText);
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001"})"));
    // The operation code given here has to come back in the later set-password request. It ties
    // the new password to the SMS check that allowed it.
    script(getUrlIdsCheckSmsVerifyCode(), FakeReply::json(R"({"code":0,"operationCode":"op 1"})"));
    script(getUrlIdsSetPassword(), reply);
    ChangeMultiCompany *dialog = open();
    QSignalSpy relogins(dialog, &ChangeMultiCompany::signal_relogin);
    QSignalSpy codeSent(dialog->findChild<SmsVerification *>(), &SmsVerification::codeSent);
    choose(dialog, 2);
    click(dialog, "btnCompanyPasswdNext");
    // A send result arriving later would take the dialog back to the code page.
    QTRY_COMPARE_WITH_TIMEOUT(codeSent.size(), 1, 15000);

    // Five characters are refused here; six of any kind go as typed.
    type(dialog, "verifyPhoneNumWidget", QStringLiteral("12345"));
    // The short code is refused by the dialog itself. That no request went out for it shows
    // further down, where only one check is found and it holds the six-character code.
    click(dialog, "btnVerifyPhoneNumNext");
    QCOMPARE(notice(dialog), dialogText("verifyCodeErrorInputAgain"));
    // The box cuts the text at six characters, so "1234567" becomes "123456".
    type(dialog, "verifyPhoneNumWidget", QStringLiteral("1234567"));
    QCOMPARE(dialog->findChild<InputBox *>(QStringLiteral("verifyPhoneNumWidget"))->text(),
             QStringLiteral("123456"));
    type(dialog, "verifyPhoneNumWidget", QStringLiteral("abcDEF"));
    click(dialog, "btnVerifyPhoneNumNext");
    // A passed check leads back to the page the route began on, this time with the password box
    // visible, so that the same button now sends the new password.
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), QStringLiteral("companyPasswdPage"), 15000);
    const QList<FakeRequest> checks = sent(getUrlIdsCheckSmsVerifyCode());
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks.first().form().value(QStringLiteral("verifyCode")), QStringLiteral("abcDEF"));
    QVERIFY(!dialog->findChild<InputBox *>(QStringLiteral("companyPasswdWidget"))->isHidden());
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("label_5"))->isHidden());

    type(dialog, "companyPasswdWidget", kTyped);
    click(dialog, "btnCompanyPasswdNext");
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext"));
    // Both conditions are needed: the request reaches the service before its answer is handled,
    // and only the enabled button shows that the dialog has finished with it and that a notice or
    // a relogin is due.
    QTRY_VERIFY_WITH_TIMEOUT(!sent(getUrlIdsSetPassword()).isEmpty() && next->isEnabled(), 15000);
    const QMap<QString, QString> form = sent(getUrlIdsSetPassword()).last().form();
    QCOMPARE(form.value(QStringLiteral("mobile")), kMobile);
    QCOMPARE(form.value(QStringLiteral("userId")), QStringLiteral("u-fresh"));
    QCOMPARE(form.value(QStringLiteral("companyCode")), QStringLiteral("fresh"));
    // Percent-encoded by the dialog, sent as it is: the form value is the Base64 text.
    QCOMPARE(decrypt(form.value(QStringLiteral("encryptPassword"))), kTyped);
    // The field has to be present but empty. value() gives an empty string for a missing key too,
    // so its presence is checked on its own.
    QVERIFY(form.contains(QStringLiteral("verifyCode")));
    QCOMPARE(form.value(QStringLiteral("verifyCode")), QString());
    QCOMPARE(form.value(QStringLiteral("operationCode")), QStringLiteral("op 1"));
    QCOMPARE(form.value(QStringLiteral("deviceNo")), CommonFun::getMacAddress());
    QCOMPARE(form.value(QStringLiteral("deviceDesc")), CommonFun::getMacAddress());
    if (noticeText.isEmpty()) {
        QCOMPARE(relogins.size(), 1);
        QCOMPARE(relogins.first(), QVariantList({ QStringLiteral("fresh"), QStringLiteral("u-fresh"), kTyped }));
    } else {
        QVERIFY(relogins.isEmpty());
        QCOMPARE(notice(dialog), noticeText);
    }
}

// The face route --------------------------------------------------------------------

ChangeMultiCompany *TestSwitchEnterprise::openFaceCapture()
{
    // The matching face row has to be saved before the dialog opens and the card is chosen, else
    // the choice leads to the password page, where no face capture can be started.
    saveAccounts({ QStringLiteral("kejt|e3|%1|u-grp|3").arg(kMobile) });
    ChangeMultiCompany *dialog = open();
    choose(dialog, 3);
    click(dialog, "btnFaceDetect");
    // The capture's timer started within the click: it is due no later than
    // its interval from now.
    m_captureStarted.start();
    return dialog;
}

void TestSwitchEnterprise::cameraCount_data()
{
    QTest::addColumn<QStringList>("cameras");
    QTest::addColumn<QString>("page");
    QTest::newRow("none") << QStringList() << "companyPasswdPage";
    // A screen recorder registers as a camera but cannot take a face, so it doesn't count. With it
    // alone, or with an empty name, the dialog acts as if there were no camera.
    QTest::newRow("only the screen recorder") << QStringList { "screen-capture-recorder" }
                                              << "companyPasswdPage";
    QTest::newRow("an empty name") << QStringList { "" } << "companyPasswdPage";
    QTest::newRow("one camera") << QStringList { "Integrated Camera" } << "faceDetectPage";
    QTest::newRow("recorder and a camera") << QStringList { "screen-capture-recorder", "USB Cam" }
                                           << "faceDetectPage";
}

void TestSwitchEnterprise::cameraCount()
{
    QFETCH(QStringList, cameras);
    QFETCH(QString, page);
    // Has to come before openFaceCapture(), which clicks the button that looks for cameras.
    m_cameras = cameras;
    ChangeMultiCompany *dialog = openFaceCapture();
    QCOMPARE(this->page(dialog), page);
    // The face manager is asked to begin, with the card's user id, only when a usable camera is
    // left. Without one it must not be called at all.
    QCOMPARE(m_face->requests, page == QLatin1String("faceDetectPage")
                 ? QStringList { QStringLiteral("begin:u-grp") }
                 : QStringList());
}

void TestSwitchEnterprise::consentGatesTheCamera()
{
    saveAccounts({ QStringLiteral("kejt|e3|%1|u-grp|3").arg(kMobile) });
    ChangeMultiCompany *dialog = open();
    choose(dialog, 3);
    auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"));
    auto *faceButton = dialog->findChild<QPushButton *>(QStringLiteral("btnFaceDetect"));
    QWidget *back = dialog->findChild<QWidget *>(QStringLiteral("btnFaceDetectBack"));
    QVERIFY(faceButton->isEnabled());
    // Withdrawing consent blocks the capture but not the way back. The click that follows lands on
    // a disabled button, so the page must stay and the face manager must receive no request.
    box->setChecked(false);
    QVERIFY(!faceButton->isEnabled());
    QVERIFY(back->isEnabled());
    QTest::mouseClick(faceButton, Qt::LeftButton);
    QCOMPARE(page(dialog), QStringLiteral("faceLoginPage"));
    QVERIFY(m_face->requests.isEmpty());
    box->setChecked(true);
    QVERIFY(faceButton->isEnabled());
}

void TestSwitchEnterprise::cameraFails()
{
    ChangeMultiCompany *dialog = openFaceCapture();
    // A camera that can't be started is treated like a missing one: the dialog falls back to the
    // password page.
    emit m_face->signal_initCameraResult(false);
    QTRY_COMPARE(page(dialog), QStringLiteral("companyPasswdPage"));
}

void TestSwitchEnterprise::catchImage_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("clarity");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("statusKey");
    // The values are checked in the order angle, clarity, stage. Angle 5 asks to move the face
    // although clarity is 9, and angle 6 passes. Clarity 2 then asks for better light, and 3
    // passes. After that the stage decides: 0 and 3 ask for a blink, 5 shows the recognition text.
    QTest::newRow("a 5") << 5 << 9 << 1 << "pleaseMoveFaceToRect";
    QTest::newRow("b 2") << 6 << 2 << 1 << "correctCamAdjustLight";
    QTest::newRow("d 0") << 6 << 3 << 0 << "pleaseBlink";
    QTest::newRow("d 3") << 9 << 9 << 3 << "pleaseBlink";
    QTest::newRow("d 5") << 9 << 9 << 5 << "recognition";
}

void TestSwitchEnterprise::catchImage()
{
    QFETCH(int, angle);
    QFETCH(int, clarity);
    QFETCH(int, stage);
    QFETCH(QString, statusKey);
    ChangeMultiCompany *dialog = openFaceCapture();
    QPixmap frame(32, 32);
    frame.fill(Qt::red);
    emit m_face->signal_sendCatchImage(angle, clarity, 0, frame, stage);
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("lblFaceStatus"));
    QTRY_COMPARE(status->text(), dialogText(statusKey.toLatin1()));
    QCOMPARE(page(dialog), QStringLiteral("faceDetectPage"));
    // An empty frame has to be taken without harm. The wait lets it be handled before the eye
    // signal, after which the status must be the recognition text whichever row ran before.
    emit m_face->signal_sendCatchImage(angle, clarity, 0, QPixmap(), stage);
    QTest::qWait(0);
    emit m_face->singal_checkEyeStation(true);
    QTRY_COMPARE(status->text(), dialogText("recognition"));
}

void TestSwitchEnterprise::faceTimeout()
{
    ChangeMultiCompany *dialog = openFaceCapture();
    // 15 s at a twentieth.
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), QStringLiteral("facePasswdPage"), 5000);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblFaceTip"))->text(),
             dialogText("faceLoginTimeOutInputPasswd"));
    // Here the dialog ends the capture itself, so it has to send "close". The scaled limit is
    // 15000 / 20 = 750 ms, well inside the 5 s wait above.
    QCOMPARE(m_face->requests, QStringList({ "begin:u-grp", "close" }));
}

void TestSwitchEnterprise::compareResults_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("score");
    QTest::addColumn<QString>("tipKey");
    // The threshold sent with each result is 0.8. With code 0, the scores 0.9 and 0.8 count as a
    // match and 0.5 does not, so reaching the threshold is enough.
    QTest::newRow("0, score above") << true << 0 << 0.9f << "enterPasswdConfirmInformation";
    QTest::newRow("0, score at") << true << 0 << 0.8f << "enterPasswdConfirmInformation";
    QTest::newRow("0, score below") << true << 0 << 0.5f << "faceLoginErrorInputPasswd";
    // These three codes mean that the user has no face on file yet. They lead to the enrolment tip
    // whatever the score, which is 0 here.
    QTest::newRow("17") << true << 17 << 0.f << "firstUseFaceLogin";
    QTest::newRow("28") << true << 28 << 0.f << "firstUseFaceLogin";
    QTest::newRow("37") << true << 37 << 0.f << "firstUseFaceLogin";
    QTest::newRow("another code") << true << 5 << 0.9f << "faceLoginErrorInputPasswd";
    // The failure flag outweighs the rest: code 0 and score 0.9 would be a match if the first
    // value were true.
    QTest::newRow("failed") << false << 0 << 0.9f << "faceLoginErrorInputPasswd";
}

void TestSwitchEnterprise::compareResults()
{
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(float, score);
    QFETCH(QString, tipKey);
    ChangeMultiCompany *dialog = openFaceCapture();
    // Each outcome leads to the same password page, and only the tip tells them apart. Even a
    // match does not log in by itself.
    emit m_face->sign_TovaneFaceDetect_compareingroupFinish(ok, code, QString(), QString(), score, 0.8f);
    QTRY_COMPARE(page(dialog), QStringLiteral("facePasswdPage"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblFaceTip"))->text(), dialogText(tipKey.toLatin1()));
    // The compare ended the capture: its time-out no longer comes.
    TestSupport::runPastTimer(m_captureStarted, TimeoutScale::scaled(kFaceTimeoutMs));
    QCOMPARE(page(dialog), QStringLiteral("facePasswdPage"));
    // A finished compare sends no "close", unlike the time-out and leaving the page.
    QCOMPARE(m_face->requests, QStringList { QStringLiteral("begin:u-grp") });
}

void TestSwitchEnterprise::firstUseEnrols()
{
    script(getUrlCenterMobileVerifyPassword(), FakeReply::json(R"({"code":"0"})"));
    script(getUrlIdsFrpmUpdateRecognition(), FakeReply::json(R"({"code":"0","msg":"ok"})"));
    ChangeMultiCompany *dialog = openFaceCapture();
    QSignalSpy relogins(dialog, &ChangeMultiCompany::signal_relogin);
    emit m_face->signal_initCameraResult(true);
    // Code 28 puts the dialog into first use. The password entered next is then followed by an
    // enrolment instead of a login.
    emit m_face->sign_TovaneFaceDetect_compareingroupFinish(true, 28, QString(), QString(), 0, 0.8f);
    QTRY_COMPARE(page(dialog), QStringLiteral("facePasswdPage"));
    auto *login = dialog->findChild<QPushButton *>(QStringLiteral("btnFaceLogin"));
    type(dialog, "facePasswdWidget", kTyped);
    QVERIFY(login->isEnabled());
    QTest::mouseClick(login, Qt::LeftButton);
    // The password is checked with the service first, and only then does the capture page return.
    // The second request to the face manager is "update" in place of "begin", and the relogin is
    // held back until the new face has been uploaded.
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), QStringLiteral("faceDetectPage"), 15000);
    QCOMPARE(m_face->requests, QStringList({ "begin:u-grp", "update:u-grp" }));
    QVERIFY(relogins.isEmpty());

    QPixmap face(40, 40);
    face.fill(Qt::darkYellow);
    // The double delivers the captured face. Its size of 40 by 40 is compared with the uploaded
    // picture below.
    emit m_face->signal_faceUpdateFinished(true, face);
    QTRY_COMPARE_WITH_TIMEOUT(relogins.size(), 1, 15000);
    QCOMPARE(relogins.first(), QVariantList({ QStringLiteral("kejt"), QStringLiteral("u-grp"), kTyped }));
    const QList<FakeRequest> uploads = sent(getUrlIdsFrpmUpdateRecognition());
    QCOMPARE(uploads.size(), 1);
    const QMap<QString, QString> form = uploads.first().form();
    QCOMPARE(form.value(QStringLiteral("userId")), QStringLiteral("u-grp"));
    QCOMPARE(form.value(QStringLiteral("type")), QStringLiteral("0"));
    // The upload needs the password again in encrypted form, so the dialog has to keep it from the
    // password page until the capture is done.
    QCOMPARE(decrypt(form.value(QStringLiteral("encryptPassword"))), kTyped);
    const QByteArray jpeg = QByteArray::fromBase64(form.value(QStringLiteral("regFileData")).toLatin1());
    // FF D8 is the start marker of a JPEG file. Decoding the data as well shows that the upload is
    // a complete picture of the same size, not just a matching header.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(jpeg, "JPG"));
    QCOMPARE(decoded.size(), QSize(40, 40));
    QTRY_VERIFY(dialog->findChildren<HttpFaceDetect *>().isEmpty());
}

void TestSwitchEnterprise::leavingStopsTheCapture_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("back to the list") << "back";
    QTest::newRow("another enterprise") << "choose";
    QTest::newRow("closed") << "close";
}

void TestSwitchEnterprise::leavingStopsTheCapture()
{
    QFETCH(QString, way);
    ChangeMultiCompany *dialog = openFaceCapture();
    if (way == QLatin1String("back")) {
        // The capture page has no back button of its own: the face-login
        // page's one is what a page change under the capture leaves.
        dialog->findChild<QStackedWidget *>()->setCurrentIndex(2);
        click(dialog, "btnFaceDetectBack");
        QTRY_COMPARE(page(dialog), QStringLiteral("companyListPage"));
    } else if (way == QLatin1String("choose")) {
        // The list page has to be in front again, since choose() clicks at the position of a
        // visible row.
        dialog->findChild<QStackedWidget *>()->setCurrentIndex(0);
        choose(dialog, 1);
        QCOMPARE(page(dialog), QStringLiteral("companyPasswdPage"));
    } else {
        click(dialog, "btnClose");
        QTRY_VERIFY(m_dialog.isNull());
    }
    // Each way of leaving must send "close" exactly once, while the late signals below must not
    // add another.
    QCOMPARE(m_face->requests, QStringList({ "begin:u-grp", "close" }));
    // Empty when the dialog is already gone. In that case the signals below only have to pass
    // without touching the destroyed dialog.
    const QString shown = m_dialog ? page(m_dialog) : QString();
    // Results arriving afterwards change nothing, nor does the time-out.
    emit m_face->sign_TovaneFaceDetect_compareingroupFinish(true, 0, QString(), QString(), 1, 0.5f);
    // During a capture this signal would open the password page, and the compare result before it,
    // with score 1 against 0.5, the face password page. Either would show as a changed page.
    emit m_face->signal_initCameraResult(false);
    TestSupport::runPastTimer(m_captureStarted, TimeoutScale::scaled(kFaceTimeoutMs));
    if (m_dialog)
        QCOMPARE(page(m_dialog), shown);
    QCOMPARE(m_face->requests.size(), 2);
}

void TestSwitchEnterprise::closing()
{
    ChangeMultiCompany *dialog = open();
    QSignalSpy guarded(dialog, &ChangeMultiCompany::signal_closeWidget);
    // close() only announces the wish through signal_closeWidget. The dialog is still there and
    // visible directly afterwards and disappears once the event loop runs.
    dialog->close();
    QCOMPARE(guarded.size(), 1);
    QVERIFY(!m_dialog.isNull());
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(m_dialog.isNull());

    dialog = open();
    QSignalSpy direct(dialog, &ChangeMultiCompany::signal_closeWidget);
    // The dialog's own button ends it without that signal, so a listener can tell the two ways of
    // closing apart.
    click(dialog, "btnClose");
    QVERIFY(direct.isEmpty());
    QTRY_VERIFY(m_dialog.isNull());
}

TOVANE_WEB_TEST_MAIN(TestSwitchEnterprise)
#include "tst_account_switch_enterprise.moc"
