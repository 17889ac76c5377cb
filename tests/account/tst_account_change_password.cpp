// The change-password dialog: the field checks, the OK gate, the form it
// posts byte for byte, every kind of reply, the transport failures, and no
// password in the monitor's samples, its uploads or the log.
#include "passwordchang.h"

#include "busrecorder.h"
#include "clineeditex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "fakereply.h"
#include "httptestkit.h"
#include "modalanswerer.h"
#include "monitorwatch.h"
#include "pluginmanager.h"
#include "pushbuttonex.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "testmain.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>

using namespace HttpTestKit;

namespace {

// The space and the ampersand are deliberate: both must be escaped in the posted form, where this
// id appears as "u%207%26id". An unescaped "&" would end the userId value early.
const QString kUserId = QStringLiteral("u 7&id");
const QString kEmployeeCode = QStringLiteral("E-4411");
// Both passwords are letters and digits only, so form encoding leaves them unchanged and a plain
// substring search finds them in encoded and decoded text alike. They differ from each other,
// which valid input needs, and each is ten characters long, so neither raises a format tip.
const QString kCurrent = QStringLiteral("OldPw9901x");
const QString kNew = QStringLiteral("NewPw7723y");

QString host()
{
    // The fake service files its replies and its requests by host and path, so the URL is split
    // here and the two parts are passed together wherever a case sets a reply or counts requests.
    return QUrl(getUrlCenterLoginChangepwd()).host();
}

QString path()
{
    return QUrl(getUrlCenterLoginChangepwd()).path();
}

CLineEditEx *field(CPassWordChang *dialog, const char *name)
{
    // findChild gives null for an unknown object name and the callers use the result directly, so
    // the names passed here must match those set in the dialog.
    return dialog->findChild<CLineEditEx *>(QLatin1String(name));
}

QLabel *label(CPassWordChang *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

PushButtonEx *okButton(CPassWordChang *dialog)
{
    return dialog->findChild<PushButtonEx *>(QStringLiteral("btnOK"));
}

// The texts are set from code, without key events. That is enough to drive the OK gate, as okGate
// reads the button's state straight after this call.
void fill(CPassWordChang *dialog, const QString &current, const QString &fresh,
          const QString &confirm)
{
    field(dialog, "LineEditCurPassWord")->setText(current);
    field(dialog, "LineEditNewPassWord")->setText(fresh);
    field(dialog, "LineEditConfigPassWord")->setText(confirm);
}

void clickOk(CPassWordChang *dialog)
{
    // The click goes to the QPushButton nested inside the PushButtonEx, not to the outer widget.
    QTest::mouseClick(okButton(dialog)->findChild<QPushButton *>(), Qt::LeftButton);
}

// The one tip shown, as "name:text"; empty when none is.
QString shownTip(CPassWordChang *dialog)
{
    QStringList shown;
    for (const char *name : {"lblCurTips", "lblNewTips", "lblConfigTips"}) {
        // isHidden() tells whether the label itself was hidden, whereas isVisible() is false for
        // every child of a window that is not on screen. Several cases never show the dialog, so
        // only isHidden() works in all of them. Two tips shown together are joined with "|", and
        // so can't match an expectation that names one tip.
        QLabel *tip = label(dialog, name);
        if (!tip->isHidden())
            shown << QLatin1String(name) + QLatin1Char(':') + tip->text();
    }
    return shown.join(QLatin1Char('|'));
}

// A text as the dialog translates it.
QString passwordDialogText(const char *key)
{
    // Going through the dialog's own tr() context keeps the expectations right with or without a
    // loaded translation. Without one, tr() returns the key itself.
    return CPassWordChang::tr(key);
}

} // namespace

// One environment, log and bus recorder serve all cases, so each case depends on init() to clear
// what the previous one left. Cases put a reply in the fake service, drive a dialog on the stack,
// then read back what the service, the monitor watch, the modal answerer or the recorder saw. The
// search of the log waits for cleanupTestCase(), so that it covers the whole run.
class TestChangePassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void focusOut_data();
    void focusOut();
    void okGate_data();
    void okGate();
    void refusedLocally_data();
    void refusedLocally();
    void bodyByteForByte_data();
    void bodyByteForByte();
    void replies_data();
    void replies();
    void hostNotFound();
    void notConnected();
    void okDisabledWhileRunning();
    void noPasswordInMonitor();

private:
    // Fills valid passwords, clicks OK and waits for the reply to be handled.
    void submit(CPassWordChang *dialog);
    QList<QJsonObject> received4245() const;

    Environment m_environment;
    // Built from the environment's service, so it must stay declared after m_environment: members
    // are initialised in declaration order.
    MonitorWatch m_monitor{m_environment.service()};
    QString m_logPath;
    BusRecorder *m_recorder = nullptr;
};

// The order matters: the log needs the context of a started environment, the plugins directory
// must be set before the plugins are loaded, and the recorder starts watching once they are
// loaded.
void TestChangePassword::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
    // This id is not typed into the dialog, yet bodyByteForByte expects it as userId in the form.
    UserSettingData::instance()->strUserId = kUserId;
    MyProfileData self;
    // The success case in replies() expects this code as the first argument of the event 4245.
    self.card.employeeCode = kEmployeeCode;
    m_environment.context()->setMyProfile(self);

    PluginManager::setPluginsDirectory(
        StandinBed::makePluginsDir(QStringLiteral("signin"), StandinBed::coreFiles()));
    PluginManager::instance()->loadPlugin();
    m_recorder = new BusRecorder(this);
    m_recorder->watchPlugins();
}

// Runs before every data row, not just every test function. It restores the connected state that
// notConnected switches off, drops replies set by earlier rows, and empties the request log and
// the recorder, so cases can compare request and event counts with absolute numbers such as 0 or
// 1.
void TestChangePassword::init()
{
    m_environment.context()->setConnected(true);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_recorder->clear();
}

void TestChangePassword::cleanup()
{
    // Runs even after a failed check, and keeps a prompt that is still open from reaching into the
    // next row.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestChangePassword::cleanupTestCase()
{
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
    // The log is finished before it is read, and holds the lines written since startLog() in
    // initTestCase(). A line containing either password is printed as the failure message.
    const QStringList lines = finishLog(m_logPath);
    for (const QString &line : lines) {
        for (const QString &secret : {kCurrent, kNew})
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TestChangePassword::submit(CPassWordChang *dialog)
{
    // Counted before the click so that submit() can be used more than once in a case. With one
    // request already logged, the wait below needs a second one and is not satisfied by the first.
    const int before = m_environment.service().requests(host(), path()).size();
    fill(dialog, kCurrent, kNew, kNew);
    clickOk(dialog);
    // The request went out and its reply was handled: OK is back (or the
    // dialog closed) and no prompt is open.
    QTRY_VERIFY_WITH_TIMEOUT(m_environment.service().requests(host(), path()).size() > before,
                             10000);
    // An enabled OK can stand for a handled reply only because the click disables it at once,
    // which okDisabledWhileRunning checks.
    QTRY_VERIFY_WITH_TIMEOUT((okButton(dialog)->isEnabled() || !dialog->isVisible())
                                 && QApplication::activeModalWidget() == nullptr,
                             10000);
}

// Each field has its own label and its own text for empty input, while text that is too short
// gives the same format text everywhere. The limit lies between five characters, refused, and six,
// accepted.
void TestChangePassword::focusOut_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    const QString format = passwordDialogText("pwdFormatErrorAndInputAgain");
    QTest::newRow("current empty") << "LineEditCurPassWord"
                                   << ""
                                   << "lblCurTips:" + passwordDialogText("inputPwd");
    QTest::newRow("current 3") << "LineEditCurPassWord" << "abc" << "lblCurTips:" + format;
    // Nine characters as typed but five once trimmed, so the tip shows that the length is taken
    // after trimming.
    QTest::newRow("current 5 in spaces") << "LineEditCurPassWord" << "  abcde  "
                                         << "lblCurTips:" + format;
    QTest::newRow("current 6") << "LineEditCurPassWord" << "abcdef" << "";
    QTest::newRow("new empty") << "LineEditNewPassWord"
                               << ""
                               << "lblNewTips:" + passwordDialogText("inputNewPwdWithStar");
    QTest::newRow("new 1") << "LineEditNewPassWord" << "a" << "lblNewTips:" + format;
    QTest::newRow("new 30") << "LineEditNewPassWord" << QString(30, QLatin1Char('x')) << "";
    QTest::newRow("confirm empty")
        << "LineEditConfigPassWord"
        << ""
        << "lblConfigTips:" + passwordDialogText("inputConfirmPwdWithStar");
    QTest::newRow("confirm 5") << "LineEditConfigPassWord" << "abcde"
                               << "lblConfigTips:" + format;
    QTest::newRow("confirm 6") << "LineEditConfigPassWord" << "abcdef" << "";
}

// The focus-out signal is emitted directly, so the case needs neither a shown window nor real
// keyboard focus. An empty expected tip means that all three labels stay hidden.
void TestChangePassword::focusOut()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    CPassWordChang dialog;
    CLineEditEx *edit = dialog.findChild<CLineEditEx *>(fieldName);
    edit->setText(text);
    emit edit->signal_foucsout();
    QCOMPARE(shownTip(&dialog), tip);
}

// The gate asks only for some text in each field. "a", "b" and "c" enable OK although they are too
// short and the last two differ; the comparison is left to the click, see refusedLocally.
void TestChangePassword::okGate_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all empty") << "" << "" << "" << false;
    QTest::newRow("confirm missing") << "a" << "b" << "" << false;
    // Three spaces trim to nothing, so the field counts as empty.
    QTest::newRow("current only spaces") << "   " << "b" << "c" << false;
    QTest::newRow("all filled") << "a" << "b" << "c" << true;
}

void TestChangePassword::okGate()
{
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(bool, enabled);
    CPassWordChang dialog;
    // A fresh dialog must start with OK disabled, before any text change could have updated it.
    QVERIFY(!okButton(&dialog)->isEnabled());
    fill(&dialog, current, fresh, confirm);
    QCOMPARE(okButton(&dialog)->isEnabled(), enabled);
    // Emptying any field disables it at once; typing hides every tip.
    field(&dialog, "LineEditNewPassWord")->setText(QStringLiteral("z"));
    // Puts a tip up on purpose. Without it, the final check for no tip would pass even if typing
    // hid nothing.
    dialog.showTip(1);
    // The field holds "z" by now, so this is a real change of text. In the "all empty" row,
    // clearing it without that step would change nothing and the dialog would have nothing to
    // react to.
    field(&dialog, "LineEditNewPassWord")->setText(QString());
    QVERIFY(!okButton(&dialog)->isEnabled());
    QCOMPARE(shownTip(&dialog), QString());
}

void TestChangePassword::refusedLocally_data()
{
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("tip");
    // The confirmation "whatever" doesn't match the new password either, yet the tip expected is
    // the one for an unchanged password. This fixes the order of the two checks.
    QTest::newRow("same as current")
        << kCurrent << "whatever"
        << "lblNewTips:" + passwordDialogText("newPwdIsSameToOriginalAndInputAgain");
    // "  OldPw9901x " equals the current password once its outer spaces are gone, so the
    // comparison must use trimmed text.
    QTest::newRow("same after trimming")
        << "  " + kCurrent + " " << kCurrent
        << "lblNewTips:" + passwordDialogText("newPwdIsSameToOriginalAndInputAgain");
    QTest::newRow("mismatch") << kNew << kNew + "z"
                              << "lblConfigTips:" + passwordDialogText("twoInputPwdAndInputAgain");
}

void TestChangePassword::refusedLocally()
{
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(QString, tip);
    CPassWordChang dialog;
    fill(&dialog, kCurrent, fresh, confirm);
    clickOk(&dialog);
    // Compared without waiting, because a local refusal has to be complete by the time the click
    // returns.
    QCOMPARE(shownTip(&dialog), tip);
    // Lets pending events run, so that a request started from the event loop would have its chance
    // to be made before the count is taken.
    QTest::qWait(0);
    QCOMPARE(m_environment.service().requests(host(), path()).size(), 0);
}

// Picks the events with code 4245 out of those recorded for SignInCore. The recorder is cleared in
// init(), so the result belongs to the current row alone. An event without a numeric code reads as
// 0 and is passed over.
QList<QJsonObject> TestChangePassword::received4245() const
{
    QList<QJsonObject> found;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("SignInCore"))) {
        if (event.value(QStringLiteral("code")).toInt() == 4245)
            found << event;
    }
    return found;
}

// The expected bodies fix the order userId, passwd, newpass as well as the escaping. A space
// becomes "%20" and not "+", a typed "+" becomes "%2B", and "~._-" stay as they are, so
// "x+y=z~._-" is sent as "x%2By%3Dz~._-". Outer spaces are trimmed, while the inner one in "ab
// c&d" is kept.
void TestChangePassword::bodyByteForByte_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("trimmed") << "  " + kCurrent + "  " << " " + kNew
                             << QByteArray("userId=u%207%26id&passwd=OldPw9901x&newpass=NewPw7723y");
    QTest::newRow("space and ampersand") << "ab c&d" << "x+y=z~._-"
                                         << QByteArray("userId=u%207%26id&passwd=ab%20c%26d"
                                                       "&newpass=x%2By%3Dz~._-");
    // Escaping works on the UTF-8 bytes: each of the two Chinese characters gives three escapes
    // and "é" gives two, "%C3%A9".
    QTest::newRow("utf-8") << QStringLiteral("密码abc") << QStringLiteral("é1234")
                           << QByteArray("userId=u%207%26id&passwd=%E5%AF%86%E7%A0%81abc"
                                         "&newpass=%C3%A91234");
    // Three characters: the focus-out tip shows, OK still sends.
    QTest::newRow("short current") << "abc" << "abcdefg"
                                   << QByteArray("userId=u%207%26id&passwd=abc&newpass=abcdefg");
}

void TestChangePassword::bodyByteForByte()
{
    QFETCH(QString, current);
    QFETCH(QString, fresh);
    QFETCH(QByteArray, body);
    // The code -300 gives only a tip: the dialog stays open and no prompt appears, so this case
    // needs no ModalAnswerer and can wait for OK at the end.
    m_environment.service().setReply(host(), path(), FakeReply::json(R"({"code":-300})"));
    CPassWordChang dialog;
    dialog.show();
    fill(&dialog, current, fresh, fresh);
    emit field(&dialog, "LineEditCurPassWord")->signal_foucsout();
    clickOk(&dialog);
    // Waiting for exactly one request also makes the at(0) that follows valid.
    QTRY_COMPARE_WITH_TIMEOUT(m_environment.service().requests(host(), path()).size(), 1, 10000);
    const FakeRequest request = m_environment.service().requests(host(), path()).at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, body);
    // The reply must be handled before the dialog, a local variable, is destroyed at the end of
    // the case.
    QTRY_VERIFY(okButton(&dialog)->isEnabled());
}

// Only a numeric code 1 closes the dialog. The codes -200, -300 and -400 each put a tip under the
// current password and open no prompt. Everything else, from an unknown code to a dropped
// connection, shows no tip and opens the one general prompt.
void TestChangePassword::replies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("closes");
    const QString failed = passwordDialogText("serverexception");
    QTest::newRow("success") << FakeReply::json(R"({"code":1})") << "" << "" << true;
    QTest::newRow("no user") << FakeReply::json(R"({"code":-200})")
                             << "lblCurTips:" + passwordDialogText("userIsNotExist") << "" << false;
    QTest::newRow("wrong password")
        << FakeReply::json(R"({"code":-300})")
        << "lblCurTips:" + passwordDialogText("originalPwdErrorAndInputAgain") << "" << false;
    QTest::newRow("inner error") << FakeReply::json(R"({"code":-400})")
                                 << "lblCurTips:" + passwordDialogText("asteriskServerInnerError")
                                 << "" << false;
    QTest::newRow("other code") << FakeReply::json(R"({"code":7})") << "" << failed << false;
    QTest::newRow("no code") << FakeReply::json(R"({"msg":"ok"})") << "" << failed << false;
    // The body reports success, but a response header named "code" with the value 5 is enough to
    // make the change fail.
    QTest::newRow("header code") << FakeReply::json(R"({"code":1})").addHeader("code", "5") << ""
                                 << failed << false;
    // The body again says success; the HTTP status outranks it.
    QTest::newRow("status 500") << FakeReply().setStatus(500).setBody("{\"code\":1}") << ""
                                << failed << false;
    QTest::newRow("not json") << FakeReply().setBody("<html>busy</html>") << "" << failed << false;
    QTest::newRow("array") << FakeReply::json("[1]") << "" << failed << false;
    // The text "1" must not be converted to the number 1.
    QTest::newRow("code as text") << FakeReply::json(R"({"code":"1"})") << "" << failed << false;
    QTest::newRow("code as object") << FakeReply::json(R"({"code":{"v":1}})") << "" << failed
                                    << false;
    QTest::newRow("dropped") << FakeReply().setAction(FakeReply::Drop) << "" << failed << false;
}

void TestChangePassword::replies()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, tip);
    QFETCH(QString, prompt);
    QFETCH(bool, closes);
    // Reset before the submit, so that the single sample expected below can only come from this
    // request.
    m_monitor.reset();
    m_environment.service().clearLog();
    m_environment.service().setReply(host(), path(), reply);
    // Must exist before submit(), which doesn't return until no modal prompt is open.
    ModalAnswerer answerer;
    CPassWordChang dialog;
    dialog.show();
    submit(&dialog);
    QCOMPARE(dialog.isVisible(), !closes);

    // Every reply is sampled before it is judged: its status (none when the
    // connection dropped), both durations in ms, the body's size in bytes.
    const bool dropped = reply.action == FakeReply::Drop;
    // The sample may arrive after the dialog has finished with the reply, so it is waited for
    // separately. Waiting for idle as well means that a surplus sample would be counted too.
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor.idle() && !m_monitor.samples().isEmpty(), 30000);
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).status, QString::number(dropped ? 0 : reply.status));
    QCOMPARE(samples.at(0).responseSize, QString::number(dropped ? 0 : reply.body.size()));
    bool number = false;
    // Text that is not a number converts to 0 and would pass the first half. The second half
    // catches it, and && guarantees that the conversion has set the flag before it is read.
    QVERIFY(samples.at(0).length.toLongLong(&number) >= 0 && number);
    QCOMPARE(samples.at(0).length, samples.at(0).elapsedMs);
    QCOMPARE(shownTip(&dialog), tip);
    QCOMPARE(answerer.seen(), prompt.isEmpty() ? 0 : 1);
    if (!prompt.isEmpty())
        QVERIFY(answerer.showed(prompt));
    // The event goes out exactly once on success and not at all otherwise. Each argument is an
    // object with its content under "value": first the employee code, then the new password.
    const QList<QJsonObject> told = received4245();
    if (closes) {
        QCOMPARE(told.size(), 1);
        const QJsonArray args = told.at(0).value(QStringLiteral("args")).toArray();
        QCOMPARE(args.at(0).toObject().value(QStringLiteral("value")).toString(), kEmployeeCode);
        QCOMPARE(args.at(1).toObject().value(QStringLiteral("value")).toString(), kNew);
    } else {
        QCOMPARE(told.size(), 0);
        // The input stays for another try.
        QCOMPARE(field(&dialog, "LineEditNewPassWord")->text(), kNew);
    }
}

void TestChangePassword::hostNotFound()
{
    // Straight to the unresolvable test host, past the stand-in.
    CHttpSession::setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    ModalAnswerer answerer;
    CPassWordChang dialog;
    dialog.show();
    fill(&dialog, kCurrent, kNew, kNew);
    clickOk(&dialog);
    // The lookup has to fail by itself, hence the long limit. The prompt differs from the one for
    // a dropped connection: connectservererror here, serverexception in replies().
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 30000);
    CHttpSession::setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    QVERIFY(answerer.showed(passwordDialogText("connectservererror")));
    QTRY_VERIFY(okButton(&dialog)->isEnabled());
    QVERIFY(dialog.isVisible());
}

void TestChangePassword::notConnected()
{
    // Not switched back here; init() does that before the next case.
    m_environment.context()->setConnected(false);
    ModalAnswerer answerer;
    CPassWordChang dialog;
    dialog.show();
    fill(&dialog, kCurrent, kNew, kNew);
    clickOk(&dialog);
    // Compared without waiting: the prompt must be opened and answered inside the click itself.
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(passwordDialogText("feedbackwithlaunch")));
    QTest::qWait(0);
    QCOMPARE(m_environment.service().requests(host(), path()).size(), 0);
}

void TestChangePassword::okDisabledWhileRunning()
{
    FakeService &service = m_environment.service();
    // A gated reply is held by the service until releaseGate(), which keeps the request running
    // for as long as the checks need.
    service.setReply(host(), path(), FakeReply::json(R"({"code":-300})").setGated(true));
    CPassWordChang dialog;
    dialog.show();
    fill(&dialog, kCurrent, kNew, kNew);
    clickOk(&dialog);
    QVERIFY(!okButton(&dialog)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(service.gateHeld(), 1, 10000);
    // Typing while the request runs does not bring OK back, and a second
    // click sends nothing.
    field(&dialog, "LineEditConfigPassWord")->setText(kNew);
    QVERIFY(!okButton(&dialog)->isEnabled());
    // The slot is called directly because a disabled button ignores mouse clicks. This tests the
    // dialog's own guard and not just the button's state.
    dialog.slot_OKBtnclicked();
    QCOMPARE(service.gateHeld(), 1);
    service.releaseGate();
    QTRY_VERIFY_WITH_TIMEOUT(okButton(&dialog)->isEnabled(), 10000);
    // Counted again after the reply was handled, to catch a second request that reached the
    // service later than the check at the gate.
    QCOMPARE(service.requests(host(), path()).size(), 1);
}

void TestChangePassword::noPasswordInMonitor()
{
    m_monitor.reset();
    m_environment.service().clearLog();
    // A failure, so the sample is uploaded with its request body at once,
    // and a success, whose sample waits in the batch.
    m_environment.service().setReply(host(), path(), FakeReply().setStatus(500).setBody("x"));
    ModalAnswerer answerer;
    CPassWordChang dialog;
    dialog.show();
    submit(&dialog);
    m_environment.service().setReply(host(), path(), FakeReply::json(R"({"code":-300})"));
    submit(&dialog);
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor.samples().size() >= 2, 30000);
    // Guards against an empty pass: if no sample carried a request body, the checks for missing
    // passwords would succeed without having looked at anything. At least one body must show both
    // fields masked.
    bool sawBody = false;
    for (const MonitorWatch::Sample &sample : m_monitor.samples()) {
        for (const QString &secret : {kCurrent, kNew}) {
            QVERIFY(!sample.requestBody.contains(secret));
        }
        if (sample.requestBody.contains(QLatin1String("newpass=***"))) {
            QVERIFY(sample.requestBody.contains(QLatin1String("passwd=***")));
            sawBody = true;
        }
    }
    QVERIFY(sawBody);
    // Uploads still on their way would be missed by the loop below, so the monitor has to be idle
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor.idle(), 30000);
    for (const FakeRequest &upload : m_environment.service().requests()) {
        // The change request itself must carry the passwords, so it is left out. Both host and
        // path have to match, so an upload to another path on the same host is still searched.
        if (upload.host == host() && upload.path == path())
            continue;
        const QString text = QString::fromUtf8(upload.body) + upload.query;
        // The body is searched as sent and also percent-decoded, so a password whose characters
        // were escaped would be found too.
        const QString decoded = QUrl::fromPercentEncoding(upload.body);
        for (const QString &secret : {kCurrent, kNew})
            QVERIFY2(!text.contains(secret) && !decoded.contains(secret), upload.body.constData());
    }
}

TOVANE_TEST_MAIN(TestChangePassword, QApplication)
#include "tst_account_change_password.moc"
