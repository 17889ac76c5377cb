// The switch-enterprise dialog against FakeService: which route a choice
// opens (from a real UserInfo.db and loginInfo row), the password check, the
// new password after an SMS check with the picture captcha, the face route
// through a double of the face manager, and closing.
#include "changemulticompany.h"

#include "accounts/callluserinfodb.h"
#include "basicinfo/dblogininfo.h"
#include "captchaplatformwidget.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "dbtestkit.h"
#include "face/httpfacedetect.h"
#include "facemanagerdouble.h"
#include "facerouteaccess.h"
#include "fakeservice.h"
#include "httptestkit.h"
#include "ciconbuttonex.h"
#include "inputbox.h"
#include "noticewidgetwithicon.h"
#include "multicompanylistview.h"
#include "records/account/loginuserinfo.h"
#include "rsasupport/opensslkeys.h"
#include "smsverification.h"
#include "webtestmain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrlQuery>

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString kMobile = QStringLiteral("13912345678");
const QString kTyped = QStringLiteral("Typed&Pw 9");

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

QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

QString tr(const char *key)
{
    return ChangeMultiCompany::tr(key);
}

// A form body's fields, decoded.
QMap<QString, QString> fields(const QByteArray &body)
{
    QMap<QString, QString> result;
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        result.insert(QUrl::fromPercentEncoding(pair.left(equals)),
                      QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return result;
}

} // namespace

class TestSwitchEnterprise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void routes_data();
    void routes();
    void passwordCheck_data();
    void passwordCheck();
    //LATER void smsSendResults_data();
    //LATER void smsSendResults();
    //LATER void captchaTokenAndCancel();
    //LATER void countdown();
    //LATER void newPassword_data();
    //LATER void newPassword();
    //LATER void cameraCount_data();
    //LATER void cameraCount();
    //LATER void consentGatesTheCamera();
    //LATER void cameraFails();
    //LATER void catchImage_data();
    //LATER void catchImage();
    //LATER void faceTimeout();
    //LATER void compareResults_data();
    //LATER void compareResults();
    //LATER void firstUseEnrols();
    //LATER void leavingStopsTheCapture_data();
    //LATER void leavingStopsTheCapture();
    //LATER void closing();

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
    CPassportLoginServer m_holder;
    FakeService m_service;
    TestKeyPair m_keys;
    QString m_logPath;
    std::unique_ptr<FaceManagerDouble> m_face;
    QStringList m_cameras;
    QPointer<ChangeMultiCompany> m_dialog;
};

void TestSwitchEnterprise::initTestCase()
{
    m_db = std::make_unique<DBTestKit::Environment>();
    const QString root = TestSupport::makeCaseDir(QStringLiteral("db"));
    m_db->signIn(QStringLiteral("u-cur"), root);
    QVERIFY(QDir().mkpath(m_db->userDir()));
    QVERIFY(DB::openDB(QStringLiteral("u-cur"), root, true));
    AppContext *context = m_db->context();
    context->setPassportLoginServer(&m_holder);
    context->getLoginUserInfo()->companyCode = QStringLiteral("cur");
    context->setEnvironmentType(2);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(context, m_logPath);

    QString error;
    m_keys = OpenSslKeys::makeRsaPair(TestSupport::makeCaseDir(QStringLiteral("keys")),
                                      QStringLiteral("switch"), 1024, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    const QString ini = CommonFun::getNewIMInfoIniPath();
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QSettings(ini, QSettings::IniFormat)
        .setValue(QStringLiteral("serviceKeys/rsaPublicKey"), m_keys.publicPem);

    DBLoginData saved;
    saved.loginKey = QStringLiteral("u-grp");
    saved.trueAccount = QStringLiteral("u-grp");
    saved.photoUrl = QStringLiteral("/nowhere/face.png");
    saved.displayname = QStringLiteral("Group Person");
    QVERIFY(DBLoginInfo::saveLoginAccount(saved));
    QVERIFY(CAllUserInfoDB::openDB());

    FaceRouteAccess::setCameraNames([this] { return m_cameras; });
    FaceRouteAccess::setFaceManager([this]() -> QObject * { return m_face.get(); });
}

void TestSwitchEnterprise::init()
{
    m_service.clearReplies();
    m_service.clearLog();
    m_face = std::make_unique<FaceManagerDouble>();
    m_cameras = QStringList { QStringLiteral("Integrated Camera") };
    saveAccounts({});
}

void TestSwitchEnterprise::cleanup()
{
    if (m_dialog) {
        QTest::mouseClick(m_dialog->findChild<CIconButtonEx *>(QStringLiteral("btnClose"))
                              ->findChild<QPushButton *>(),
                          Qt::LeftButton);
    }
    QTRY_VERIFY(m_dialog.isNull());
    m_face.reset();
}

void TestSwitchEnterprise::cleanupTestCase()
{
    m_service.stop();
    for (const QString &line : HttpTestKit::finishLog(m_logPath))
        QVERIFY2(!line.contains(kTyped), qPrintable(line));
}

// Rows "enterprise|account|phone|uid|login type", oldest first, in a new file.
void TestSwitchEnterprise::saveAccounts(const QStringList &rows)
{
    CAllUserInfoDB::closeDB();
    QFile::remove(CommonFun::getAppSettingsDir() + QStringLiteral("/UserInfo.db"));
    QVERIFY(CAllUserInfoDB::openDB());
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        QVERIFY(CAllUserInfoDB::saveUserInfoWithLoginType(parts.at(0), parts.at(1), parts.at(2),
                                                          parts.at(3), parts.at(4).toInt()));
    }
}

ChangeMultiCompany *TestSwitchEnterprise::open()
{
    m_dialog = new ChangeMultiCompany;
    m_dialog->setCompanyList(cards());
    m_dialog->show();
    return m_dialog;
}

void TestSwitchEnterprise::choose(ChangeMultiCompany *dialog, int row)
{
    auto *list = dialog->findChild<MultiCompanyListView *>(QStringLiteral("listView"));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QString TestSwitchEnterprise::page(ChangeMultiCompany *dialog) const
{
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
    dialog->findChild<InputBox *>(QLatin1String(box))->findChild<QLineEdit *>()->setText(text);
}

void TestSwitchEnterprise::click(ChangeMultiCompany *dialog, const char *button)
{
    QWidget *widget = dialog->findChild<QWidget *>(QLatin1String(button));
    if (auto *plain = qobject_cast<QPushButton *>(widget))
        QTest::mouseClick(plain, Qt::LeftButton);
    else
        QTest::mouseClick(widget->findChild<QPushButton *>(), Qt::LeftButton);
}

QString TestSwitchEnterprise::decrypt(const QString &base64) const
{
    const std::optional<QString> plain = CommonFun::rsaDecryptFromBase64(m_keys.privatePem, base64);
    return plain ? *plain : QStringLiteral("<not decryptable>");
}

void TestSwitchEnterprise::script(const QString &url, const FakeReply &reply)
{
    m_service.setReply(hostOf(url), pathOf(url), reply);
}

QList<FakeRequest> TestSwitchEnterprise::sent(const QString &url) const
{
    return m_service.requests(hostOf(url), pathOf(url));
}

// Routes -----------------------------------------------------------------------

void TestSwitchEnterprise::routes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("page");

    const QString face = QStringLiteral("kejt|e3|%1|u-grp|3").arg(kMobile);
    QTest::newRow("the logged-in enterprise") << 0 << QStringList() << "companyListPage";
    QTest::newRow("plain enterprise") << 1 << QStringList() << "companyPasswdPage";
    QTest::newRow("group, its row logs in by face") << 3 << QStringList { face } << "faceLoginPage";
    QTest::newRow("group, its row by password, a later one by face")
        << 3
        << QStringList { QStringLiteral("KE|e3|%1|u-grp|1").arg(kMobile),
                         QStringLiteral("kezy|e9|%1|u-other|3").arg(kMobile) }
        << "companyPasswdPage";
    QTest::newRow("group, face row of another number")
        << 3 << QStringList { QStringLiteral("kejt|e3|13000000000|u-grp|3") } << "companyPasswdPage";
    QTest::newRow("group, face row of another account")
        << 3 << QStringList { QStringLiteral("kejt|e7|%1|u-grp|3").arg(kMobile) }
        << "companyPasswdPage";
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
    QSignalSpy relogins(dialog, &ChangeMultiCompany::signal_relogin);
    choose(dialog, row);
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
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblCompanyCode"))->text(), chosen.companyCode);
        auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext"));
        QCOMPARE(next->text(), tr("next"));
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
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("accepted") << FakeReply::json(R"({"code":"0"})") << "";
    QTest::newRow("10001") << FakeReply::json(R"({"code":"10001"})") << "passwdError";
    QTest::newRow("10002") << FakeReply::json(R"({"code":10002})") << "accountLock";
    // The client's own time-out answers "10003"; its session's abort, started
    // just before, normally ends a stall first, as a failure without a code.
    QTest::newRow("10003") << FakeReply::json(R"({"code":"10003"})") << "netLinkTimeout";
    QTest::newRow("stall") << FakeReply::stall() << "serverexception";
    QTest::newRow("another code") << FakeReply::json(R"({"code":"77"})") << "serverexception";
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
    QVERIFY(!next->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 15000);

    const QList<FakeRequest> requests = sent(getUrlCenterMobileVerifyPassword());
    QVERIFY(!requests.isEmpty());
    const QMap<QString, QString> form = fields(requests.last().body);
    QCOMPARE(form.value(QStringLiteral("user")), QStringLiteral("u-act"));
    QCOMPARE(decrypt(form.value(QStringLiteral("password"))), kTyped);
    if (noticeKey.isEmpty()) {
        QCOMPARE(relogins.size(), 1);
        QCOMPARE(relogins.first(), QVariantList({ QStringLiteral("act"), QStringLiteral("u-act"), kTyped }));
        QCOMPARE(notice(dialog), QString());
    } else {
        QVERIFY(relogins.isEmpty());
        QCOMPARE(notice(dialog), tr(noticeKey.toLatin1()));
        QCOMPARE(page(dialog), QStringLiteral("companyPasswdPage"));
    }
    QTRY_VERIFY(dialog->findChildren<HttpFaceDetect *>().isEmpty());
}

TOVANE_WEB_TEST_MAIN(TestSwitchEnterprise)
#include "tst_account_switch_enterprise.moc"
