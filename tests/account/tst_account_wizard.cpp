// The add-members wizard against FakeService: each mode's set-up, the SMS
// step with the picture captcha, the password rule, registration, adding
// members, joining by code with its dialogs, and closing.
#include "addcompanymemberwidget.h"

#include "captchaplatformwidget.h"
#include "ciconbuttonex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "core/cpassportloginserver.h"
#include "fakeservice.h"
#include "httptestkit.h"
#include "modalanswerer.h"
#include "monitor/servicenetwork.h"
#include "noticewidgetwithicon.h"
#include "rsasupport/opensslkeys.h"
#include "smsverification.h"
#include "testpaths.h"
#include "webtestmain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>

namespace {

// Eleven digits starting with 1, the shape the add-member page accepts: addMember_data has a
// ten-digit number and one starting with 2 turned away without a request.
const QString kPhone = QStringLiteral("13700001111");
// Ten characters with an upper-case letter, lower-case letters, a digit and an underscore, so it
// passes checkPasswordRule. It should stay a text that nothing else would write to the log,
// because cleanupTestCase searches the whole log for it.
const QString kMemberPassword = QStringLiteral("Good_pass1");

// Gives the wording the installed catalogue has for a text key, or the key itself if it has none.
// Qt Test runs initTestCase before the _data functions, so expected texts built there already use
// the same translator as the wizard.
QString key(const char *text)
{
    return QObject::tr(text);
}

} // namespace

// Qt Test calls init and cleanup around each data row, so a row starts with fresh replies, an
// empty request log and no wizard. A test scripts the service first, then calls open, drives the
// widgets by object name and compares what sent returns. The service, keys and log file are shared
// by the whole run and set up once in initTestCase.
class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void modes_data();
    void modes();
    void smsSendResults_data();
    void smsSendResults();
    void captchaToken();
    void countdownLabel();
    void codeCheck_data();
    void codeCheck();
    void passwordRule_data();
    void passwordRule();
    void registration_data();
    void registration();
    void addMember_data();
    void addMember();
    void addMemberButton();
    void textLimits_data();
    void textLimits();
    void continueClears();
    void lookUp_data();
    void lookUp();
    void joinCancelled();
    void join_data();
    void join();
    void nextBeforeTyping();
    void closing_data();
    void closing();
    void serviceTextsArePlain();

private:
    // The returned pointer is the one m_wizard tracks. The wizard deletes itself once closed, so a
    // test that closes it should look at m_wizard afterwards, which then turns null, and not at
    // this raw pointer.
    AddCompanyMemberWidget *open(int mode, const QString &name = QString(),
                                 const QString &admin = QString());
    QString page() const;
    QString notice() const;
    // The text the notice was last given, shown or already hidden again: a
    // notice lasts a twentieth of its time here, which a loaded machine can
    // miss between two looks.
    QString lastNotice() const;
    void click(const char *button);
    void typeInto(const char *edit, const QString &text);
    QString decrypt(const QString &base64) const;
    void script(const QString &url, const FakeReply &reply);
    QList<FakeRequest> sent(const QString &url) const;
    // Join mode up to the code page with a good password.
    void openAtCodePage();

    AppContext m_context;
    CPassportLoginServer m_holder;
    FakeService m_service;
    // The public half is handed to the code under test and the private half stays here, so decrypt
    // can read back what the wizard encrypted.
    TestKeyPair m_keys;
    QString m_logPath;
    QTranslator m_translator;
    // Turns null by itself when the wizard is destroyed. The tests and cleanup wait on that to
    // learn that closing has finished.
    QPointer<AddCompanyMemberWidget> m_wizard;
};

void TestWizard::initTestCase()
{
    // The countdown's texts carry the seconds only in a catalogue's wording.
    QVERIFY(m_translator.load(TestPaths::inBuildTree(TOVANE_LANGUAGE_DIR "/IM_zh_CN.qm")));
    // Has to come before key() is first used, or expected texts would be the bare keys while the
    // wizard shows translated ones.
    QCoreApplication::installTranslator(&m_translator);
    m_context.setPassportLoginServer(&m_holder);
    m_context.setEnvironmentType(2);
    // Hands out a pointer to a member of this object, so cleanupTestCase sets it back to null
    // before the object goes away.
    CommonFun::setAppContext(&m_context);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(&m_context, m_logPath);
    QString error;
    // A failed key generation shows as an empty publicPem with the reason in error, which the next
    // check prints.
    m_keys = OpenSslKeys::makeRsaPair(TestSupport::makeCaseDir(QStringLiteral("keys")),
                                      QStringLiteral("wizard"), 1024, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    // From here on passwords are encrypted with this run's key. Without it decrypt could not open
    // the encryptPassword field and registration and join would fail there.
    RsaPublicKeyForTests::set(m_keys.publicPem);

    // The stand-in makes a host's certificate at its first tunnel, which can
    // take seconds under a loaded sanitizer run: do it before any time-out runs.
    QScopedPointer<QNetworkAccessManager> manager(ServiceNetwork::newManager(nullptr));
    // One address from each of the two groups the tests use. What comes back does not matter, so
    // the loop waits for isFinished and does not look at errors; a dropped or refused request
    // would do as well.
    for (const QString &url :
         { getUrlIdsSendMobileVerifyCode(), getUrlCenterCompanyJoinCompany() }) {
        QScopedPointer<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(url))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 120000);
    }
    m_service.clearLog();
}

void TestWizard::init()
{
    // Drops the replies scripted by the previous row. Otherwise a reply such as a dropped
    // connection would carry over into a test that does not script that address.
    m_service.clearReplies();
    m_service.clearLog();
    // Mode 0 asks for an SMS code as soon as it opens, so a success is scripted for the tests that
    // do not care about that step. A test that does care replaces it before calling open.
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001"})"));
    // Leaves the captcha page waiting for its ticket, so nothing arrives there by itself.
    // captchaToken emits the captcha widget's signals in its place.
    script(getUrlIdsGetVerifyCodeTicket(), FakeReply::stall());
}

void TestWizard::cleanup()
{
    // Some tests end with the wizard already gone, such as a successful registration, hence the
    // null check. The close glyph is used because it closes without the signal_closeWidget step,
    // as closing_data shows. The named widget is a wrapper, so the click has to go to the push
    // button inside it.
    if (m_wizard)
        QTest::mouseClick(m_wizard->findChild<CIconButtonEx *>(QStringLiteral("btnClose"))
                              ->findChild<QPushButton *>(),
                          Qt::LeftButton);
    // Deletion happens in the event loop some time after the click, so it is awaited. Without the
    // wait the next row could open its wizard while the old one still sends requests into the
    // cleared log.
    QTRY_VERIFY(m_wizard.isNull());
    // A modal dialog left open would block input to the next test's wizard, so the failure is
    // reported in the test that left it.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestWizard::cleanupTestCase()
{
    m_service.stop();
    // The log covers every test that ran, including registration and joining, which both handle
    // the password. Finding it in plain text in one line fails the run and prints that line.
    const QStringList lines = HttpTestKit::finishLog(m_logPath);
    for (const QString &line : lines)
        QVERIFY2(!line.contains(kMemberPassword), qPrintable(line));
    CommonFun::setAppContext(nullptr);
}

AddCompanyMemberWidget *TestWizard::open(int mode, const QString &name, const QString &admin)
{
    // Created without a parent, so nothing but its own closing deletes it. "Wang Wu" is the user
    // name that registration expects back in the userName field; name and admin are the two texts
    // mode 2 shows in label_24 and label_25.
    m_wizard = new AddCompanyMemberWidget(mode, kPhone, QStringLiteral("Wang Wu"), name, admin);
    m_wizard->show();
    return m_wizard;
}

QString TestWizard::page() const
{
    // Pages are told apart by object name, so the expectations survive a reordering of the stack.
    // The tests that call setCurrentIndex do depend on the order.
    return m_wizard->findChild<QStackedWidget *>()->currentWidget()->objectName();
}

// Returns an empty string when no notice was made yet or when it has already hidden itself. That
// suits checks made straight after the click or the answer that raised it; for a wait, lastNotice
// is the one to use.
QString TestWizard::notice() const
{
    auto *shown = m_wizard->findChild<NoticeWidgetWithIcon *>();
    if (!shown || !shown->isVisible())
        return QString();
    return shown->findChild<QLabel *>(QStringLiteral("noticeLabel"))->text();
}

QString TestWizard::lastNotice() const
{
    // A hidden notice keeps its label's text, which is what makes this work. It also means that an
    // old text still matches, so it can only be waited on for a text that was not given earlier in
    // the same test.
    auto *shown = m_wizard->findChild<NoticeWidgetWithIcon *>();
    return shown ? shown->findChild<QLabel *>(QStringLiteral("noticeLabel"))->text() : QString();
}

// Sends a real press and release, so a disabled button ignores it as it would for a user. The
// slots run before this returns, which is why many checks that follow need no waiting.
void TestWizard::click(const char *button)
{
    QTest::mouseClick(m_wizard->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

// setText replaces the whole text and emits textChanged but not textEdited, and it does not filter
// the text through a validator. Rules that act on keystrokes need QTest::keyClicks, as at the end
// of addMemberButton.
void TestWizard::typeInto(const char *edit, const QString &text)
{
    m_wizard->findChild<QLineEdit *>(QLatin1String(edit))->setText(text);
}

QString TestWizard::decrypt(const QString &base64) const
{
    const std::optional<QString> plain = CommonFun::rsaDecryptFromBase64(m_keys.privatePem, base64);
    // The QVERIFY macros return without a value and so cannot be used in this function. A marker
    // text makes the caller's comparison fail and shows why.
    return plain ? *plain : QStringLiteral("<not decryptable>");
}

// Replies are kept by host and path, so a query string plays no part. A later call for the same
// address replaces the reply, which captchaToken uses to answer the second SMS request differently
// from the first.
void TestWizard::script(const QString &url, const FakeReply &reply)
{
    m_service.setReply(QUrl(url).host(), QUrl(url).path(), reply);
}

// Holds the requests the service has received so far, the latest one last. A request just started
// by a click may not be there yet, so callers wait for the size or for a button to come back
// before reading it.
QList<FakeRequest> TestWizard::sent(const QString &url) const
{
    return m_service.requests(QUrl(url).host(), QUrl(url).path());
}

// Modes ----------------------------------------------------------------------------

void TestWizard::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("texts"); // "label=text"
    QTest::newRow("0 register") << 0 << "registerEnterprise" << "verifyPhoneNumPage"
        << QStringList { "label_16=" + key("enterVerifiyCodeandValidfivemin").arg(kPhone),
                         "lblSetPasswordPhoneNum=" + key("setPasswordForlumexAccount").arg(kPhone),
                         "lblRegainTime=" + key("getVerifiyCodeAgaininSeconds").arg(60) };
    QTest::newRow("1 add members") << 1 << "addTeamMember" << "addMember1Page"
        << QStringList { "label_2=" + key("getAllPartenersToLumexs"),
                         "label_9=" + key("downloadTheLinkInMessage") };
    // The company and administrator names are passed in every row but checked in this one, where
    // the page shows them.
    QTest::newRow("2 pending") << 2 << "joinCompany" << "toAuditPage"
        << QStringList { "label_17=" + key("hasJoinedAndCanenter").arg(kPhone),
                         "label_24=Acme", "label_25=Admin Li" };
    QTest::newRow("3 join") << 3 << "joinCompany" << "setPasswordPage"
        << QStringList { "lblSetPasswordPhoneNum=" + key("passwordUsedWhenAfterJoinCompany") };
    // A mode number outside 0 to 3 is treated as joining, so it has to show the same title, page
    // and text as row 3.
    QTest::newRow("9 as join") << 9 << "joinCompany" << "setPasswordPage"
        << QStringList { "lblSetPasswordPhoneNum=" + key("passwordUsedWhenAfterJoinCompany") };
}

void TestWizard::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, titleKey);
    QFETCH(QString, page);
    QFETCH(QStringList, texts);
    AddCompanyMemberWidget *wizard
        = open(mode, QStringLiteral("Acme"), QStringLiteral("Admin Li"));
    QCOMPARE(wizard->windowTitle(), key(titleKey.toLatin1()));
    QCOMPARE(wizard->findChild<QLabel *>(QStringLiteral("label_10"))->text(), key(titleKey.toLatin1()));
    QCOMPARE(this->page(), page);
    for (const QString &text : texts) {
        const QString name = text.section(QLatin1Char('='), 0, 0);
        // Section 1 without an end runs to the end of the string, so only the first "=" splits
        // name from text and a translation may contain that character itself.
        QCOMPARE(wizard->findChild<QLabel *>(name)->text(), text.section(QLatin1Char('='), 1));
    }
    // In mode 1 the two member fields start empty, which disables the button. The other modes
    // leave it enabled.
    QCOMPARE(wizard->findChild<QPushButton *>(QStringLiteral("btnAddMember2"))->isEnabled(), mode != 1);
    if (mode == 0) {
        // Nothing was clicked, so this request comes from opening the wizard in mode 0 alone.
        QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsSendMobileVerifyCode()).size(), 1, 15000);
        const QMap<QString, QString> form = sent(getUrlIdsSendMobileVerifyCode()).first().form();
        QCOMPARE(form.value(QStringLiteral("mobile")), kPhone);
        QCOMPARE(form.value(QStringLiteral("sceneId")), QStringLiteral("1"));
    } else {
        // One pass of the event loop lets a request that was only queued get under way before its
        // absence is checked.
        QTest::qWait(0);
        QVERIFY(sent(getUrlIdsSendMobileVerifyCode()).isEmpty());
    }
}

// The SMS step ------------------------------------------------------------------------

void TestWizard::smsSendResults_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("1001") << FakeReply::json(R"({"errCode":"1001"})") << "verifyPhoneNumPage" << "";
    // The codes are compared as text. As numbers "01001" and "1001" would be equal, and the daily
    // limit would be taken for a success.
    QTest::newRow("01001") << FakeReply::json(R"({"errCode":"01001"})") << "setPasswordPage"
                           << "hasMaximumCodesTodayTryAgainTomorrow";
    QTest::newRow("-1") << FakeReply::json(R"({"errCode":"-1"})") << "setPasswordPage"
                        << "phoneNumError";
    // This code asks for the picture captcha and gives no notice, so the change of page is the
    // only sign of it.
    QTest::newRow("-4") << FakeReply::json(R"({"errCode":"-4"})") << "verifyImagePage" << "";
    // A code without a meaning of its own ends like a lost connection, with the same notice and no
    // change of page.
    QTest::newRow("another code") << FakeReply::json(R"({"errCode":"-2"})") << "setPasswordPage"
                                  << "currentNetCannotUsed";
    QTest::newRow("dropped") << FakeReply::drop() << "setPasswordPage" << "currentNetCannotUsed";
}

// The answer arrives while another page shows: a success or "-4" changes it.
void TestWizard::smsSendResults()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, page);
    QFETCH(QString, noticeKey);
    // The page changes before the event loop runs again, so the answer comes
    // after it; the delay stays well inside the request's limit, half a
    // second at this scale, which a TLS tunnel on a loaded machine needs.
    script(getUrlIdsSendMobileVerifyCode(), reply.setDelay(50));
    open(0);
    // Index 2 is setPasswordPage, the page the failing rows expect to find untouched.
    m_wizard->findChild<QStackedWidget *>()->setCurrentIndex(2);
    // The failing rows already show their expected page, so waiting for the page would succeed
    // before the answer came. They wait for the notice instead; the rows without a notice are the
    // ones whose page must change.
    if (noticeKey.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(this->page(), page, 30000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), key(noticeKey.toLatin1()), 30000);
    // For the failing rows this is the real page check: the notice has been given, and the page
    // must still be the one set above.
    QCOMPARE(this->page(), page);
    if (page == QLatin1String("verifyImagePage"))
        QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsGetVerifyCodeTicket()).size(), 1, 15000);
}

void TestWizard::captchaToken()
{
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"-4"})"));
    open(0);
    QTRY_COMPARE_WITH_TIMEOUT(page(), QStringLiteral("verifyImagePage"), 15000);
    auto *captcha = m_wizard->findChild<CaptchaPlatformWidget *>();
    // The signal is emitted from outside in place of a user's action in the captcha. The connected
    // slot runs at once, so the next line can compare without waiting.
    emit captcha->signal_cancelToken(0);
    QCOMPARE(page(), QStringLiteral("verifyPhoneNumPage"));

    auto *label = m_wizard->findChild<QLabel *>(QStringLiteral("lblRegainTime"));
    // Waits until the countdown has left 60. Otherwise the last check could not tell a countdown
    // that went on from one that started again.
    QTRY_VERIFY(label->text() != key("getVerifiyCodeAgaininSeconds").arg(60));
    // Has to be in place before the token is passed on, because the token makes the wizard ask for
    // the SMS a second time. With the old reply it would land on the captcha page again.
    script(getUrlIdsSendMobileVerifyCode(), FakeReply::json(R"({"errCode":"1001"})"));
    // The plus sign in the token is deliberate test data: in a form body an unescaped plus is read
    // as a space, so the value would come back as "t 1".
    emit captcha->signal_captchaPlatformToken(QStringLiteral("u-1"), QStringLiteral("t+1"), 0);
    QCOMPARE(page(), QStringLiteral("verifyPhoneNumPage"));
    // The first of the two is the request made on opening, so last() is the one that carries the
    // token.
    QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsSendMobileVerifyCode()).size(), 2, 15000);
    const QMap<QString, QString> form = sent(getUrlIdsSendMobileVerifyCode()).last().form();
    QCOMPARE(form.value(QStringLiteral("verifyCodeTypeNew")), QStringLiteral("true"));
    QCOMPARE(form.value(QStringLiteral("uuid")), QStringLiteral("u-1"));
    QCOMPARE(form.value(QStringLiteral("verifyCode")), QStringLiteral("t+1"));
    // The countdown goes on from where it stood.
    QVERIFY(label->text() != key("getVerifiyCodeAgaininSeconds").arg(60));
}

void TestWizard::countdownLabel()
{
    open(0);
    auto *label = m_wizard->findChild<QLabel *>(QStringLiteral("lblRegainTime"));
    auto *resend = m_wizard->findChild<QPushButton *>(QStringLiteral("btnRegainVerifyCode"));
    // Starts with the text present right after opening, which is 60; the loop then adds each new
    // one.
    QStringList shown { label->text() };
    QElapsedTimer clock;
    clock.start();
    // The short step matters: if the text changed twice between two looks, a second would be
    // missing from shown and the comparison below would fail. The clock ends the loop should the
    // resend button never appear.
    while (resend->isHidden() && clock.elapsed() < 120000) {
        QTest::qWait(5);
        // A text set while the label is hidden is not something the user saw, so it is left out.
        if (shown.last() != label->text() && !label->isHidden())
            shown << label->text();
    }
    // The loop can also end by its time limit, and this tells the two endings apart.
    QVERIFY(!resend->isHidden());
    QVERIFY(label->isHidden());
    QStringList expected;
    // Builds 60 texts, from 60 down to 1. There is no text for 0, because the resend button takes
    // the label's place at that moment.
    for (int second = 60; second >= 1; --second)
        expected << key("getVerifiyCodeAgaininSeconds").arg(second);
    QCOMPARE(shown, expected);
    // Resending starts a full countdown at once, without waiting for the service to answer, and
    // makes the second request of this test.
    QTest::mouseClick(resend, Qt::LeftButton);
    QCOMPARE(label->text(), key("getVerifiyCodeAgaininSeconds").arg(60));
    QVERIFY(resend->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(sent(getUrlIdsSendMobileVerifyCode()).size(), 2, 15000);
}

void TestWizard::codeCheck_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("noticeKey");
    const FakeReply good = FakeReply::json(R"({"code":0,"operationCode":"op-7"})");
    // The reply would be a success, which shows that the wizard itself turns the code away for its
    // length.
    QTest::newRow("five") << "12345" << good << "verifyPhoneNumPage" << "verifyCodeErrorInputAgain";
    // Only the length is checked before sending: six letters go to the service like six digits
    // would, and its answer decides.
    QTest::newRow("six letters") << "abcXYZ" << good << "setPasswordPage" << "";
    QTest::newRow("refused") << "123456" << FakeReply::json(R"({"code":3})") << "verifyPhoneNumPage"
                             << "verifiyCodeIncorrecTorExpired";
    QTest::newRow("dropped") << "123456" << FakeReply::drop() << "verifyPhoneNumPage"
                             << "verifiyCodeIncorrecTorExpired";
}

void TestWizard::codeCheck()
{
    QFETCH(QString, code);
    QFETCH(FakeReply, reply);
    QFETCH(QString, page);
    QFETCH(QString, noticeKey);
    script(getUrlIdsCheckSmsVerifyCode(), reply);
    open(0);
    QSignalSpy codeSent(m_wizard->findChild<SmsVerification *>(), &SmsVerification::codeSent);
    // The answer to the opening SMS request must be in before going on. A success that arrives
    // late brings verifyPhoneNumPage back, as smsSendResults shows, and would undo the move to the
    // password page.
    QTRY_COMPARE_WITH_TIMEOUT(codeSent.size(), 1, 15000);
    typeInto("verifyPhoneNumLineEdit", code);
    click("btnVerifyPhoneNumNext");
    // A code of the wrong length is refused inside the click, so the notice is already there and
    // no request may follow.
    if (code.size() != 6) {
        QCOMPARE(notice(), key(noticeKey.toLatin1()));
        QTest::qWait(0);
        QVERIFY(sent(getUrlIdsCheckSmsVerifyCode()).isEmpty());
        return;
    }
    auto *next = m_wizard->findChild<QPushButton *>(QStringLiteral("btnVerifyPhoneNumNext"));
    // The button is disabled while the check runs, which prevents a second request. Its return
    // marks the answer as handled, so the checks after the wait can read page and notice directly.
    QVERIFY(!next->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 15000);
    QCOMPARE(sent(getUrlIdsCheckSmsVerifyCode()).last().form().value(QStringLiteral("verifyCode")),
             code);
    QCOMPARE(this->page(), page);
    QCOMPARE(notice(), noticeKey.isEmpty() ? QString() : key(noticeKey.toLatin1()));
    // With the password field still empty, the password page must not let the user go on.
    if (noticeKey.isEmpty())
        QVERIFY(!m_wizard->findChild<QPushButton *>(QStringLiteral("btnSetPasswordNext"))->isEnabled());
}

void TestWizard::passwordRule_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // The rule these rows pin down: 6 to 20 characters, all from the allowed set, and at least
    // three of the four kinds upper case, lower case, digit and symbol. This one has upper case,
    // lower case and digits, the next one only two kinds.
    QTest::newRow("three kinds") << "abcDEF12" << true;
    QTest::newRow("lower and digits") << "abcdef12" << false;
    QTest::newRow("symbol as third kind") << "abcdef1_" << true;
    QTest::newRow("minus is a symbol") << "abcdef-1" << true;
    QTest::newRow("all four") << "aB3!$#%@&*" << true;
    // Has three kinds, so it is the length of 3 that refuses it. The rows below walk both borders:
    // 5 is refused and 6 accepted, 20 accepted and 21 refused.
    QTest::newRow("three characters") << "aB3" << false;
    QTest::newRow("five") << "aB3cd" << false;
    QTest::newRow("six") << "aB3cde" << true;
    QTest::newRow("twenty") << "aB3cdefghijklmnopqrs" << true;
    QTest::newRow("twenty-one") << "aB3cdefghijklmnopqrst" << false;
    // Every character from "*" to "_" is allowed, but only "_!$#%@&*-" are
    // symbols that count as a kind.
    QTest::newRow("full stop") << "aB3cde." << true;
    QTest::newRow("slash") << "aB3cde/" << true;
    QTest::newRow("question mark") << "aB3cde?" << true;
    QTest::newRow("from plus to question mark") << "aB3+,./:;<=>?" << true;
    QTest::newRow("brackets, backslash, caret") << "aB3[\\]^" << true;
    // Seven allowed characters, but the full stop counts for no kind, which leaves lower case and
    // digits: two kinds, one too few.
    QTest::newRow("full stop is no symbol kind") << "abcde1." << false;
    // The closing bracket is the character just before "*" in ASCII, and the backquote in the next
    // row the one just after "_". Without them both passwords would be accepted, as the row "six"
    // shows.
    QTest::newRow("before the range") << "aB3cde)" << false;
    QTest::newRow("after the range") << "aB3cde`" << false;
    // In a regular expression "$" also matches before a final line feed, so a pattern that relied
    // on it would let this one through.
    QTest::newRow("a final line feed") << "aB3cde\n" << false;
    QTest::newRow("space") << "aB3 cde" << false;
    // Six characters and three kinds even without the last one, so it is refused for the accented
    // letter alone: letters outside ASCII are not allowed.
    QTest::newRow("e acute") << QStringLiteral("aB3cdé") << false;
    QTest::newRow("empty") << "" << false;
}

void TestWizard::passwordRule()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // The check is a static function, so no wizard is opened and cleanup finds m_wizard null.
    QCOMPARE(AddCompanyMemberWidget::checkPasswordRule(password), accepted);
}

// Registration -----------------------------------------------------------------------

void TestWizard::registration_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("noticeKey");
    QTest::newRow("0") << FakeReply::json(
        R"({"code":0,"data":{"account":"acc-1","companyCode":"cc-1","employeeCode":"e"}})") << "";
    QTest::newRow("1") << FakeReply::json(R"({"code":1})") << "operationExpiredLogoutAndRegisterAgain";
    QTest::newRow("another code") << FakeReply::json(R"({"code":8})") << "serverexception";
    QTest::newRow("dropped") << FakeReply::drop() << "serverexception";
}

void TestWizard::registration()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, noticeKey);
    script(getUrlIdsCheckSmsVerifyCode(), FakeReply::json(R"({"code":0,"operationCode":"op-9"})"));
    script(getUrlIdsRegisterAccount(), reply);
    open(0);
    // The spies are attached before the steps that can end in the wizard's deletion. They are
    // objects of their own and keep their records after it is gone, so the checks at the end can
    // still read them.
    QSignalSpy relogins(m_wizard.data(), &AddCompanyMemberWidget::signal_loginAgain);
    QSignalSpy guarded(m_wizard.data(), &AddCompanyMemberWidget::signal_closeWidget);
    QSignalSpy codeSent(m_wizard->findChild<SmsVerification *>(), &SmsVerification::codeSent);
    QTRY_COMPARE_WITH_TIMEOUT(codeSent.size(), 1, 15000);
    typeInto("verifyPhoneNumLineEdit", QStringLiteral("112233"));
    click("btnVerifyPhoneNumNext");
    QTRY_COMPARE_WITH_TIMEOUT(page(), QStringLiteral("setPasswordPage"), 15000);
    typeInto("setPasswordLineEdit", kMemberPassword);
    click("btnSetPasswordNext");
    // The password step sends nothing; the password is kept until the company name is given, and
    // then everything goes out in one request.
    QCOMPARE(page(), QStringLiteral("fillCompanyPage"));
    // The ampersand separates fields in a form body, so a name that was not escaped would arrive
    // cut off as "Acme ".
    typeInto("companyNameLineEdit", QStringLiteral("Acme & Sons"));
    click("btnFillCompanyNext");
    QTRY_VERIFY_WITH_TIMEOUT(!sent(getUrlIdsRegisterAccount()).isEmpty(), 15000);
    const QMap<QString, QString> form = sent(getUrlIdsRegisterAccount()).last().form();
    QCOMPARE(form.value(QStringLiteral("mobile")), kPhone);
    QCOMPARE(form.value(QStringLiteral("userName")), QStringLiteral("Wang Wu"));
    // The field holds encrypted text, so it is decrypted with the private key of this run and
    // compared as plain text.
    QCOMPARE(decrypt(form.value(QStringLiteral("encryptPassword"))), kMemberPassword);
    // This is the value the code check answered with, so it shows that the wizard carries it from
    // the SMS step to the registration.
    QCOMPARE(form.value(QStringLiteral("operationCode")), QStringLiteral("op-9"));
    QCOMPARE(form.value(QStringLiteral("companyName")), QStringLiteral("Acme & Sons"));
    QCOMPARE(form.value(QStringLiteral("deviceNo")), CommonFun::getMacAddress());
    QCOMPARE(form.value(QStringLiteral("deviceDesc")), CommonFun::getMacAddress());
    if (noticeKey.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(relogins.size(), 1, 15000);
        // The order is company code, account, password: the first two come from the service's
        // answer, the last is what the user typed.
        QCOMPARE(relogins.first(), QVariantList({ "cc-1", "acc-1", kMemberPassword }));
        QTRY_VERIFY(m_wizard.isNull());
        // After success the wizard closes by the path that announces itself, once.
        QCOMPARE(guarded.size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), key(noticeKey.toLatin1()), 15000);
        // A failure keeps the wizard open with the button enabled, so the user can try again
        // without repeating the earlier steps.
        QVERIFY(m_wizard->findChild<QPushButton *>(QStringLiteral("btnFillCompanyNext"))->isEnabled());
        QVERIFY(relogins.isEmpty());
    }
}

// Adding members ---------------------------------------------------------------------

void TestWizard::addMember_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FakeReply>("reply");
    // The spelling of this column steers addMember. A value starting with "input" means a refusal
    // before sending, one ending in "Page" a change of page, and anything else a notice after the
    // answer. New rows have to keep to that.
    QTest::addColumn<QString>("result"); // a page or a notice key
    const FakeReply ok = FakeReply::json(R"({"code":0})");
    // The scripted reply is a success in the three rows that are refused locally, so a request
    // sent by mistake would lead to addSuccessPage and not to the expected notice.
    QTest::newRow("ten digits") << "1370000111" << "Li Si" << ok << "inputPhoneNumberError";
    QTest::newRow("not starting with 1") << "23700001111" << "Li Si" << ok << "inputPhoneNumberError";
    QTest::newRow("one-letter name") << kPhone << "L" << ok << "inputRealName";
    QTest::newRow("0") << kPhone << "Li Si" << ok << "addSuccessPage";
    QTest::newRow("1") << kPhone << "Li Si" << FakeReply::json(R"({"code":1})") << "requestParamError";
    QTest::newRow("2") << kPhone << "Li Si" << FakeReply::json(R"({"code":2})") << "onlyAdminCanAddMember";
    QTest::newRow("3") << kPhone << "Li Si" << FakeReply::json(R"({"code":3})") << "phoneNumAlreadyRegistered";
    QTest::newRow("4") << kPhone << "Li Si" << FakeReply::json(R"({"code":4})") << "beyondEnterpriseSize";
    QTest::newRow("another code") << kPhone << "Li Si" << FakeReply::json(R"({"code":9})")
                                  << "addMemberExceptionTryAgain";
    QTest::newRow("dropped: -1") << kPhone << "Li Si" << FakeReply::drop() << "currentNetCannotUsed";
}

void TestWizard::addMember()
{
    QFETCH(QString, phone);
    QFETCH(QString, name);
    QFETCH(FakeReply, reply);
    QFETCH(QString, result);
    script(getUrlCenterCompanyAddEmployee(), reply);
    open(1);
    click("btnAddMember1");
    QCOMPARE(page(), QStringLiteral("addMember2Page"));
    typeInto("memberPhoneNumLineEdit", phone);
    typeInto("memberNameLineEdit", name);
    click("btnAddMember2");
    auto *add = m_wizard->findChild<QPushButton *>(QStringLiteral("btnAddMember2"));
    const bool local = result.startsWith(QLatin1String("input"));
    if (local) {
        QCOMPARE(notice(), key(result.toLatin1()));
        QTest::qWait(0);
        QVERIFY(sent(getUrlCenterCompanyAddEmployee()).isEmpty());
        return;
    }
    // Disabled during the request and enabled again with the answer, so the wait below is also the
    // wait for the page or notice checked after it.
    QVERIFY(!add->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 15000);
    const QMap<QString, QString> form = sent(getUrlCenterCompanyAddEmployee()).last().form();
    QCOMPARE(form.value(QStringLiteral("mobile")), phone);
    QCOMPARE(form.value(QStringLiteral("employeeName")), name);
    if (result.endsWith(QLatin1String("Page"))) {
        QCOMPARE(page(), result);
    } else {
        QCOMPARE(page(), QStringLiteral("addMember2Page"));
        QCOMPARE(notice(), key(result.toLatin1()));
        // A refused member keeps the typed name, so the user can correct the entry and send it
        // again.
        QCOMPARE(m_wizard->findChild<QLineEdit *>(QStringLiteral("memberNameLineEdit"))->text(), name);
    }
}

void TestWizard::addMemberButton()
{
    open(1);
    auto *add = m_wizard->findChild<QPushButton *>(QStringLiteral("btnAddMember2"));
    QVERIFY(!add->isEnabled());
    // A name alone enables the button, although the phone number is still empty. The click below
    // is then refused with the phone notice, so the button's state does not stand for valid input.
    typeInto("memberNameLineEdit", QStringLiteral("Li"));
    QVERIFY(add->isEnabled());
    click("btnAddMember1");
    click("btnAddMember2");
    QCOMPARE(notice(), key("inputPhoneNumberError"));
    typeInto("memberNameLineEdit", QString());
    QVERIFY(!add->isEnabled());
    // The following steps show that the field edited last matters. A phone number typed while the
    // name is empty does not enable the button; a name edit does, and clearing the name leaves it
    // enabled as long as a phone number is there. Clearing that too disables it.
    typeInto("memberPhoneNumLineEdit", QStringLiteral("1"));
    QVERIFY(!add->isEnabled());
    typeInto("memberNameLineEdit", QStringLiteral("L"));
    QVERIFY(add->isEnabled());
    typeInto("memberNameLineEdit", QString());
    QVERIFY(add->isEnabled());
    typeInto("memberPhoneNumLineEdit", QString());
    QVERIFY(!add->isEnabled());
    // Digits only, at most eleven.
    QLineEdit *phone = m_wizard->findChild<QLineEdit *>(QStringLiteral("memberPhoneNumLineEdit"));
    // Typed key by key so that the field's input rules apply. Without "a" and "-" fifteen digits
    // remain, 137000011112222, and the first eleven of them are kept.
    QTest::keyClicks(phone, QStringLiteral("13a7-000011112222"));
    QCOMPARE(phone->text(), QStringLiteral("13700001111"));
}

void TestWizard::textLimits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Outside the basic plane, so QString stores it as a surrogate pair and it counts as two
    // towards a length limit.
    const QString face = QStringLiteral("\U0001F600");
    const QString n48(48, QLatin1Char('n'));
    // 49 letters and the face make 51 units. A plain cut at 50 would keep the first half of the
    // pair, so the whole face has to go and 49 letters stay.
    QTest::newRow("company name, a face across 50")
        << "companyNameLineEdit" << n48 + "n" + face << n48 + "n";
    // 48 and 2 make exactly 50, so the face fits and must not be removed.
    QTest::newRow("company name, a face at 50")
        << "companyNameLineEdit" << n48 + face << n48 + face;
    // The name has 19 characters with its spaces, so the face would take places 20 and 21 and is
    // dropped whole. The ideograph in the next row is a pair as well and ends the same way.
    QTest::newRow("member name, a face across 20")
        << "memberNameLineEdit"
        << "Ouyang Li Si Wang W" + face << "Ouyang Li Si Wang W";
    QTest::newRow("member name, a rare ideograph across 20")
        << "memberNameLineEdit" << QString(19, QLatin1Char('n')) + QStringLiteral("\U00020000")
        << QString(19, QLatin1Char('n'));
    // Without a pair at the border the full limit is used: 20 of the 21 letters stay.
    QTest::newRow("member name, letters past 20")
        << "memberNameLineEdit" << QString(21, QLatin1Char('n')) << QString(20, QLatin1Char('n'));
    QTest::newRow("code, a face across 6") << "verifyPhoneNumLineEdit"
                                           << "12345" + face << "12345";
}

// The wizard's limits keep their lengths and never keep half a character,
// which the request would carry as an invalid one.
void TestWizard::textLimits()
{
    QFETCH(QString, edit);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The fields of the other pages exist in this mode too, so one mode serves the company name
    // and the SMS code as well.
    open(1);
    QLineEdit *field = m_wizard->findChild<QLineEdit *>(edit);
    field->setText(input);
    QCOMPARE(field->text(), expected);
}

void TestWizard::continueClears()
{
    script(getUrlCenterCompanyAddEmployee(), FakeReply::json(R"({"code":0})"));
    open(1);
    click("btnAddMember1");
    typeInto("memberPhoneNumLineEdit", kPhone);
    typeInto("memberNameLineEdit", QStringLiteral("Li Si"));
    click("btnAddMember2");
    QTRY_COMPARE_WITH_TIMEOUT(page(), QStringLiteral("addSuccessPage"), 15000);
    // Going on from a success empties both fields, unlike a refusal, which keeps them. The button
    // must follow and be disabled again.
    click("btnContinueToAdd");
    QCOMPARE(page(), QStringLiteral("addMember2Page"));
    QVERIFY(m_wizard->findChild<QLineEdit *>(QStringLiteral("memberPhoneNumLineEdit"))->text().isEmpty());
    QVERIFY(m_wizard->findChild<QLineEdit *>(QStringLiteral("memberNameLineEdit"))->text().isEmpty());
    QVERIFY(!m_wizard->findChild<QPushButton *>(QStringLiteral("btnAddMember2"))->isEnabled());
}

// Joining ----------------------------------------------------------------------------

void TestWizard::openAtCodePage()
{
    // Mode 3 begins at the password page. The password is checked in the wizard and the page
    // changes within the click, so no reply has to be scripted for this part.
    open(3);
    typeInto("setPasswordLineEdit", kMemberPassword);
    click("btnSetPasswordNext");
    QCOMPARE(page(), QStringLiteral("enterCompanyCodePage"));
}

void TestWizard::lookUp_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("message"); // the tip's text; empty: the confirmation
    // An empty message marks the two rows in which nothing is sent and no dialog comes up. Their
    // default reply is therefore not used, and lookUp tells the two apart by the code's length.
    QTest::newRow("three characters") << "abc" << FakeReply() << "";
    QTest::newRow("twenty-one") << QString(21, QLatin1Char('a')) << FakeReply() << "";
    QTest::newRow("2") << "abcd" << FakeReply::json(R"({"code":2})")
                       << QStringLiteral("企业码错误，请联系企业管理员确认！");
    QTest::newRow("3") << "abcd" << FakeReply::json(R"({"code":3})")
                       << QStringLiteral("企业码已过期，请联系企业管理员重新获取！");
    QTest::newRow("another code") << "abcd" << FakeReply::json(R"({"code":6})")
                                  << key("systemExceptionTryAgainLater");
    QTest::newRow("dropped") << "abcd" << FakeReply::drop() << key("netAccessFailAndCheck");
    // No answer comes at all, so it is the request's own time limit that ends the wait, with the
    // same text as a broken connection.
    QTest::newRow("stall") << "abcd" << FakeReply::stall() << key("netAccessFailAndCheck");
}

void TestWizard::lookUp()
{
    QFETCH(QString, code);
    QFETCH(FakeReply, reply);
    QFETCH(QString, message);
    script(getUrlCenterCompanyGetCompanyInfoByInviteCode(), reply);
    openAtCodePage();
    typeInto("enterCompanyCodeLineEdit", code);
    // Has to exist before the click, because a modal dialog would otherwise wait for an answer
    // that nobody gives.
    ModalAnswerer answerer;
    click("btnEnterCompanyCodeNext");
    // Below four characters the button is disabled, so the click does nothing. The code of 21
    // characters gets further: its button reacts, and a notice refuses it.
    if (code.size() < 4) {
        QVERIFY(!m_wizard->findChild<QPushButton *>(QStringLiteral("btnEnterCompanyCodeNext"))->isEnabled());
        QVERIFY(sent(getUrlCenterCompanyGetCompanyInfoByInviteCode()).isEmpty());
        return;
    }
    if (message.isEmpty()) {
        QCOMPARE(notice(), key("inputRealName"));
        QTest::qWait(0);
        QVERIFY(sent(getUrlCenterCompanyGetCompanyInfoByInviteCode()).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 15000);
    QVERIFY2(answerer.showed(message), qPrintable(answerer.texts().value(0).join('|')));
    QTRY_VERIFY(m_wizard->findChild<QPushButton *>(QStringLiteral("btnEnterCompanyCodeNext"))->isEnabled());
    QCOMPARE(sent(getUrlCenterCompanyGetCompanyInfoByInviteCode())
                 .last()
                 .form()
                 .value(QStringLiteral("inviteCode")),
             code);
    // A failed lookup must stop there and not go on to the join request.
    QVERIFY(sent(getUrlCenterCompanyJoinCompany()).isEmpty());
}

void TestWizard::joinCancelled()
{
    // The name contains markup, and both the question and the success label must carry it
    // unchanged.
    script(getUrlCenterCompanyGetCompanyInfoByInviteCode(),
           FakeReply::json(R"({"code":0,"data":{"companyName":"<b>x</b>"}})"));
    openAtCodePage();
    typeInto("enterCompanyCodeLineEdit", QStringLiteral("abcd"));
    ModalAnswerer answerer;
    // The answer has to be queued before the dialog opens. In join nothing is queued, and there
    // the question is accepted.
    answerer.push(&ModalAnswerer::cancel);
    click("btnEnterCompanyCodeNext");
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 15000);
    QVERIFY2(answerer.showed(key("youAreApplyingSureToSubmit").arg("<b>x</b>")),
             qPrintable(answerer.texts().value(0).join('|')));
    QTRY_VERIFY(m_wizard->findChild<QPushButton *>(QStringLiteral("btnEnterCompanyCodeNext"))->isEnabled());
    // The success page's label is filled in from the lookup already, before the user has agreed to
    // anything.
    QCOMPARE(m_wizard->findChild<QLabel *>(QStringLiteral("label_37"))->text(),
             key("youHaveJoined").arg("<b>x</b>"));
    // A request that must not happen cannot be waited for, so a short time is allowed in which a
    // wrong one would show up.
    QTest::qWait(100);
    QVERIFY(sent(getUrlCenterCompanyJoinCompany()).isEmpty());
}

void TestWizard::join_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("result"); // a page or the tip's text
    QTest::newRow("0") << FakeReply::json(R"({"code":0,"data":{"userId":"u-new"}})") << "joinSuccessPage";
    // Code 1 is no failure: the application is waiting for approval, so it leads to a page of its
    // own and not to a dialog.
    QTest::newRow("1") << FakeReply::json(R"({"code":1})") << "auditStatusPage";
    QTest::newRow("2") << FakeReply::json(R"({"code":2})") << key("codeIsWrongPleaseContactAdministrator");
    QTest::newRow("3") << FakeReply::json(R"({"code":3})") << key("codeHasExpiredPleaseContactAdministrator");
    QTest::newRow("4") << FakeReply::json(R"({"code":4})") << key("youHaveAlreadyJoinedTheCompany");
    QTest::newRow("5") << FakeReply::json(R"({"code":5})") << key("operationExpiredLogoutAndRegisterAgain");
    QTest::newRow("6") << FakeReply::json(R"({"code":6})") << key("serverexception");
    QTest::newRow("7") << FakeReply::json(R"({"code":7})") << key("theNumberOfCompaniesIsFull");
    QTest::newRow("another code") << FakeReply::json(R"({"code":12})") << key("serverexception");
    QTest::newRow("dropped") << FakeReply::drop() << key("currentNetCannotUsed");
}

void TestWizard::join()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, result);
    script(getUrlCenterCompanyGetCompanyInfoByInviteCode(),
           FakeReply::json(R"({"code":0,"data":{"companyName":"Acme"}})"));
    script(getUrlCenterCompanyJoinCompany(), reply);
    openAtCodePage();
    QSignalSpy relogins(m_wizard.data(), &AddCompanyMemberWidget::signal_loginAgain);
    typeInto("enterCompanyCodeLineEdit", QStringLiteral("ab-cd"));
    ModalAnswerer answerer;
    click("btnEnterCompanyCodeNext");
    QTRY_VERIFY_WITH_TIMEOUT(!sent(getUrlCenterCompanyJoinCompany()).isEmpty(), 15000);
    const QMap<QString, QString> form = sent(getUrlCenterCompanyJoinCompany()).last().form();
    QCOMPARE(form.value(QStringLiteral("inviteCode")), QStringLiteral("ab-cd"));
    QCOMPARE(decrypt(form.value(QStringLiteral("encryptPassword"))), kMemberPassword);
    if (result.endsWith(QLatin1String("Page"))) {
        QTRY_COMPARE_WITH_TIMEOUT(page(), result, 15000);
        // Only the question whether to apply was shown; neither of the two pages comes with a
        // further dialog.
        QCOMPARE(answerer.seen(), 1);
        if (result == QLatin1String("joinSuccessPage")) {
            QCOMPARE(m_wizard->findChild<QLabel *>(QStringLiteral("label_37"))->text(),
                     key("youHaveJoined").arg("Acme"));
            click("btnJoinSuccessNext");
            QCOMPARE(relogins.size(), 1);
            // The company code is empty here, since the join answer supplies just the user id.
            // After a registration the same signal carries both.
            QCOMPARE(relogins.first(), QVariantList({ QString(), "u-new", kMemberPassword }));
            QTRY_VERIFY(m_wizard.isNull());
        }
    } else {
        // The first dialog is the question, the second the reason for the failure, which is why
        // the texts at index 1 are printed.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 2, 15000);
        QVERIFY2(answerer.showed(result), qPrintable(answerer.texts().value(1).join('|')));
        // The wizard stays at the code page, so another code can be entered straight away.
        QCOMPARE(page(), QStringLiteral("enterCompanyCodePage"));
    }
}

// The buttons are enabled on a new wizard, before an edit has set their state, so a click on an
// empty field has to be caught by the check behind the button. Each page is reached by its index,
// without going through the steps before it.
void TestWizard::nextBeforeTyping()
{
    open(3);
    click("btnSetPasswordNext");
    QCOMPARE(notice(), key("passwordUnmatchRule"));
    m_wizard->findChild<QStackedWidget *>()->setCurrentIndex(8);
    click("btnEnterCompanyCodeNext");
    QCOMPARE(notice(), key("inputRealName"));
    m_wizard->findChild<QStackedWidget *>()->setCurrentIndex(0);
    click("btnVerifyPhoneNumNext");
    QCOMPARE(notice(), key("verifyCodeErrorInputAgain"));
}

// Closing and service texts -----------------------------------------------------------

void TestWizard::closing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    // True when the wizard emits signal_closeWidget before it goes away.
    QTest::addColumn<bool>("guarded");
    QTest::newRow("close glyph") << 1 << "btnClose" << false;
    QTest::newRow("later") << 1 << "btnLaterOnAdd" << true;
    QTest::newRow("pending OK") << 2 << "btnToAuditNext" << true;
    // No button name stands for QWidget::close(), the call a window system's close request also
    // ends in.
    QTest::newRow("system close") << 2 << "" << true;
}

void TestWizard::closing()
{
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(bool, guarded);
    open(mode);
    QSignalSpy closeWidget(m_wizard.data(), &AddCompanyMemberWidget::signal_closeWidget);
    if (button.isEmpty())
        m_wizard->close();
    else if (button == QLatin1String("btnClose"))
        QTest::mouseClick(m_wizard->findChild<CIconButtonEx *>(button)->findChild<QPushButton *>(),
                          Qt::LeftButton);
    else
        click(button.toLatin1());
    if (guarded) {
        // The signal is emitted within the click or the close call itself, while the wizard still
        // exists and is visible. A receiver can therefore still use it at that moment.
        QCOMPARE(closeWidget.size(), 1);
        QVERIFY(!m_wizard.isNull());
        QVERIFY(m_wizard->isVisible());
    } else {
        QVERIFY(closeWidget.isEmpty());
    }
    // Nothing but the spy is connected here, so in every row the wizard has to go away by itself.
    QTRY_VERIFY(m_wizard.isNull());
}

void TestWizard::serviceTextsArePlain()
{
    const QString name = QStringLiteral("<b>x</b><img src=x>");
    open(2, name, QStringLiteral("<i>admin</i>"));
    auto *label = m_wizard->findChild<QLabel *>(QStringLiteral("label_24"));
    QCOMPARE(label->text(), name);
    // text() returns the same string whatever the format, so the comparison above would pass even
    // if the label drew the name as markup. The format is what rules that out, because a label's
    // default guesses whether its text is rich.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(m_wizard->findChild<QLabel *>(QStringLiteral("label_25"))->textFormat(), Qt::PlainText);
    // A name of a megabyte is laid out without hanging (a hang ends in the
    // test's time-out).
    label->setText(QString(1 << 20, QLatin1Char('n')));
    // Changing the text only posts the layout and paint work; this pass of the event loop makes it
    // happen inside the test.
    QTest::qWait(0);
}

TOVANE_WEB_TEST_MAIN(TestWizard)
#include "tst_account_wizard.moc"
