// Launching from the vote creation form against the service stand-in: the
// group check through the SlabCore stand-in (asked once, a blocked user told
// so and nothing sent), a launch outside a chat, the body the service gets
// and the one signal on success, every kind of failure, and closing while
// the request runs.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/displayclock.h"
#include "errormessage.h"
#include "httptestkit.h"
#include "modaldialogcloser.h"
#include "records/account/loginuserinfo.h"
#include "standinbed.h"
#include "testmain.h"
#include "vote/httpvote.h"
#include "voteformkit.h"
#include "votetestkit.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QUrlQuery>

using namespace VoteFormKit;

namespace {

QJsonObject room(const QString &manager, bool chatDisabled, const QStringList &muted = {},
                 const QStringList &exempt = {})
{
    return QJsonObject {
        { "record", "MucData" },
        { "fields",
          QJsonObject { { "ownerJid", "owner" },
                        { "managerJid", manager },
                        { "isChatDisable", chatDisabled },
                        { "roomList1", QJsonArray::fromStringList(muted) },
                        { "roomList2", QJsonArray::fromStringList(exempt) } } },
    };
}

} // namespace

// A test fills a form with filledForm(), calls slot_forceVote() and then looks at three places:
// the queries that reached SlabCore, the requests that reached the service, and the form's
// finished signal. init() gives each test a fresh bed and an empty request log, so the counts
// start at zero.
class TestVoteFormLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void groupCheck_data();
    void groupCheck();
    void blockedUserIsTold();
    void outsideChat();
    void success();
    void failures_data();
    void failures();
    void closedWhileSending();

private:
    QString createHost() const { return QUrl(getUrlCenterVoteCreateVote()).host(); }
    QString createPath() const { return QUrl(getUrlCenterVoteCreateVote()).path(); }
    // Filters the service log by host and path of the create address, so requests to other
    // addresses do not disturb the counts.
    QList<FakeRequest> creates()
    {
        return m_environment.service().requests(createHost(), createPath());
    }
    // Makes a form that is ready to launch: a title and two filled options. The texts hold markup,
    // an ampersand, an equals sign and Chinese characters, so a body that is encoded wrongly shows
    // up in success(). The form is kept in m_form, and cleanup() deletes it if it is still there.
    ForceVoteWidget *filledForm(const QString &roomId)
    {
        m_form = new ForceVoteWidget;
        m_form->setRoomId(roomId);
        type(part<CLineEditEx>(m_form, "lineEdit"), QStringLiteral("<b>Lunch</b> & more"));
        typeOption(editors(m_form)[0], QStringLiteral("Rice 米饭"));
        typeOption(editors(m_form)[1], QStringLiteral("a=b&c"));
        return m_form;
    }
    // Counts the queries with code 4422, the same code under which init() registers the room
    // replies.
    int groupQueries() const
    {
        return m_bed->eventCodesFor(QStringLiteral("SlabCore")).count(4422);
    }

    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    // Used only if the context has no user of its own. The context then points into this object,
    // so cleanupTestCase() has to take it out again.
    LoginUserInfo m_account;
    // Becomes null when the form deletes itself, which is how the tests see that it closed.
    QPointer<ForceVoteWidget> m_form;
};

void TestVoteFormLaunch::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // QSignalSpy can only store the third argument of the finished signal if its type is known to
    // the meta-type system.
    qRegisterMetaType<VoteCreateData>("VoteCreateData");
    m_environment.setEnvironmentType(2);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = kMe;
    // Stays in force for the whole test class, until cleanupTestCase() returns to the system time.
    DisplayClock::setFixedNow(QDateTime(QDate(2026, 3, 10), QTime(14, 35, 25)));
}

void TestVoteFormLaunch::init()
{
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // The replies are chosen by the first string of the query, here the room id: a query for
    // "closed" gets a room with chat disabled and both lists empty. The fixture is set before the
    // bus starts.
    StandinBed::useFixture(
        QStringLiteral("voteform"),
        { { "SlabCore",
            QJsonObject {
                { "replies",
                  QJsonObject { { "4422",
                                  QJsonObject { { "byFirstString",
                                                  QJsonObject {
                                                      { "open", room("m", false) },
                                                      { "closed", room("m", true) },
                                                      { "exempt", room("m", true, {}, { kMe }) },
                                                      { "muted", room("m", false, { kMe }) },
                                                      { "mine", room(kMe, true) },
                                                  } } } } } } } } });
    m_bed->startBus();
}

void TestVoteFormLaunch::cleanup()
{
    // Deleting is harmless after a successful launch, because the pointer is null by then. The
    // form goes first, then the replies are waited for, and only then is the bed taken down.
    delete m_form;
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestVoteFormLaunch::cleanupTestCase()
{
    DisplayClock::useSystemTime();
    // Only the account set by initTestCase() is removed; a user that was there before stays.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

// With chat disabled, only the exempt list or being the manager lets the user launch. With chat
// allowed, an entry in the muted list is enough to block.
void TestVoteFormLaunch::groupCheck_data()
{
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("chat allowed") << "open" << true;
    QTest::newRow("chat disabled") << "closed" << false;
    QTest::newRow("chat disabled, exempt") << "exempt" << true;
    QTest::newRow("chat allowed, muted") << "muted" << false;
    QTest::newRow("chat disabled, leader") << "mine" << true;
}

void TestVoteFormLaunch::groupCheck()
{
    QFETCH(QString, roomId);
    QFETCH(bool, allowed);
    m_environment.service().setReply(createHost(), createPath(),
                                     FakeReply::json(R"({"code":0,"voteId":"v-9"})"));
    ForceVoteWidget *form = filledForm(roomId);
    QVERIFY(launchEnabled(form));
    QSignalSpy finished(form, &ForceVoteWidget::signal_launchVoteFinished);
    // Has to exist before the launch, since a modal dialog would otherwise hold up
    // slot_forceVote() with nobody there to close it.
    ModalDialogCloser closer([](QDialog *dialog) { dialog->reject(); });
    form->slot_forceVote();
    // Compared without waiting, so the query must already have been made when the slot returns.
    QCOMPARE(groupQueries(), 1);
    QCOMPARE(closer.seen(), allowed ? 0 : 1);
    if (allowed) {
        WAIT_VERIFY(finished.count() == 1);
        QCOMPARE(creates().size(), 1);
    } else {
        // Gives a request sent by mistake time to reach the service before the log is checked for
        // being empty.
        QTest::qWait(50);
        QVERIFY(creates().isEmpty());
        QVERIFY(!form->findChild<HttpVote *>());
        QVERIFY(launchEnabled(form));
        QCOMPARE(finished.count(), 0);
    }
}

void TestVoteFormLaunch::blockedUserIsTold()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    ForceVoteWidget *form = filledForm(QStringLiteral("closed"));
    QString title, content, button;
    bool modal = false;
    // The texts are copied while the dialog is open, because it may be gone once the slot returns.
    // They are compared later, outside the callback.
    ModalDialogCloser closer([&](QDialog *dialog) {
        modal = qobject_cast<ErrorMessage *>(dialog) && dialog->isModal();
        title = part<QLabel>(dialog, "titlelabel")->text();
        content = part<QLabel>(dialog, "msgLabel")->text();
        button = part<PushButtonEx>(dialog, "closeBtn")->text();
        dialog->reject();
    });
    form->slot_forceVote();
    // Comes before the comparisons, since a failing one leaves the function at once.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("提示"));
    QCOMPARE(content, QStringLiteral("本群已禁言，您不能发起投票"));
    QCOMPARE(button, QStringLiteral("确定"));
    QVERIFY(launchEnabled(form));
    // The refusal is shown in the dialog alone; the failure label inside the form stays hidden.
    QVERIFY(!visibleInForm(form, "label_13"));
}

void TestVoteFormLaunch::outsideChat()
{
    m_environment.service().setReply(createHost(), createPath(),
                                     FakeReply::json(R"({"code":0,"voteId":"v-1"})"));
    ForceVoteWidget *form = filledForm(QString());
    QSignalSpy finished(form, &ForceVoteWidget::signal_launchVoteFinished);
    form->slot_forceVote();
    WAIT_VERIFY(finished.count() == 1);
    // Without a room id there is no group to ask about, so the launch goes through with no query.
    QCOMPARE(groupQueries(), 0);
}

void TestVoteFormLaunch::success()
{
    m_environment.service().setReply(createHost(), createPath(),
                                     FakeReply::json(R"({"code":0,"voteId":"v-42"})"));
    ForceVoteWidget *form = filledForm(QStringLiteral("open"));
    form->setFixedSharing(true);
    part<QRadioButton>(form, "everySeeRadio")->click();
    // Read before the launch, because the form no longer exists when the end time is compared.
    const VoteCreateData expected = form->voteData();
    QSignalSpy finished(form, &ForceVoteWidget::signal_launchVoteFinished);
    form->slot_forceVote();
    // Sending: the button waits for the answer.
    QVERIFY(!launchEnabled(form));
    WAIT_VERIFY(finished.count() == 1);
    WAIT_VERIFY(m_form.isNull());
    // Leaves time for a second signal, which the next line would count.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("v-42"));
    const auto sent = finished[0][2].value<VoteCreateData>();
    QCOMPARE(sent.roomId, QStringLiteral("open"));
    QCOMPARE(sent.voteTitle, QStringLiteral("<b>Lunch</b> & more"));
    QCOMPARE(sent.endTime, expected.endTime);

    const QList<FakeRequest> requests = creates();
    QCOMPARE(requests.size(), 1);
    const QHash<QString, QString> fields = VoteTestKit::formFields(requests[0].body);
    QCOMPARE(fields.value("voteTitle"), QStringLiteral("<b>Lunch</b> & more"));
    QCOMPARE(fields.value("voteType"), QStringLiteral("1"));
    QCOMPARE(fields.value("endTime"), QString::number(expected.endTime));
    QCOMPARE(fields.value("voteResType"), QStringLiteral("1"));
    QCOMPARE(fields.value("sharingMode"), QStringLiteral("true"));
    QCOMPARE(fields.value("voteSubType"), QStringLiteral("0"));
    QCOMPARE(fields.value("anonYmous"), QStringLiteral("true"));
    // The options travel as JSON text inside one form field, so they are decoded twice: first the
    // form body, then this array.
    const QJsonArray options = QJsonDocument::fromJson(fields.value("sub").toUtf8()).array();
    QCOMPARE(options.size(), 2);
    QCOMPARE(options[0].toObject().value("title").toString(), QStringLiteral("Rice 米饭"));
    // Unless escaped in the body, the ampersand would cut the field short here.
    QCOMPARE(options[1].toObject().value("title").toString(), QStringLiteral("a=b&c"));
    QCOMPARE(options[1].toObject().value("objectId").toString(), QString());
    // The room id stays in the record.
    QVERIFY(!requests[0].body.contains("open"));
    // The seven plain fields checked above and "sub" make eight, so an additional field fails the
    // test.
    QCOMPARE(fields.size(), 8);
}

void TestVoteFormLaunch::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("label");
    // The label is put together from two translated texts, in this order.
    const QString postFailed = ForceVoteWidget::tr("vote") + ForceVoteWidget::tr("postfail");
    QTest::newRow("code 5") << FakeReply::json(R"({"code":5})") << postFailed;
    QTest::newRow("no JSON") << FakeReply().setBody("<html>busy</html>") << postFailed;
    QTest::newRow("500") << FakeReply().setStatus(500) << postFailed;
    // The one row with a text of its own; the other failures share the general label.
    QTest::newRow("999") << FakeReply().setStatus(999)
                         << ForceVoteWidget::tr("serviceUnavailableTryAgainLater");
    QTest::newRow("480") << FakeReply().setStatus(480) << postFailed;
    QTest::newRow("dropped") << FakeReply::drop() << postFailed;
}

void TestVoteFormLaunch::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, label);
    m_environment.service().setReply(createHost(), createPath(), reply);
    ForceVoteWidget *form = filledForm(QString());
    QSignalSpy finished(form, &ForceVoteWidget::signal_launchVoteFinished);
    form->slot_forceVote();
    QVERIFY(!launchEnabled(form));
    // A failure gives the button back and leaves the form open with its contents, without a
    // finished signal.
    WAIT_VERIFY(launchEnabled(form));
    QVERIFY(visibleInForm(form, "label_13"));
    QCOMPARE(part<QLabel>(form, "label_13")->text(), label);
    QCOMPARE(finished.count(), 0);
    WAIT_VERIFY(!form->findChild<HttpVote *>());

    // The label stays through later edits; the user may try again.
    typeOption(editors(form)[0], QStringLiteral("Soup"));
    // The new option is empty, so launching is blocked until the third editor is filled.
    form->slot_addChoice();
    QVERIFY(visibleInForm(form, "label_13"));
    QVERIFY(!launchEnabled(form));
    typeOption(editors(form)[2], QStringLiteral("Bread"));
    QVERIFY(launchEnabled(form));
}

void TestVoteFormLaunch::closedWhileSending()
{
    // The reply never completes, so the request is still running when the form is cancelled.
    m_environment.service().setReply(createHost(), createPath(), FakeReply::stall());
    ForceVoteWidget *form = filledForm(QString());
    QSignalSpy finished(form, &ForceVoteWidget::signal_launchVoteFinished);
    form->slot_forceVote();
    QPointer<HttpVote> client = form->findChild<HttpVote *>();
    QVERIFY(client);
    // Waits until the service has the request; cancelling earlier could end it before it was sent.
    WAIT_VERIFY(creates().size() == 1);
    part<PushButtonEx>(form, "btnCancel")->slot_btnClicked();
    WAIT_VERIFY(m_form.isNull());
    // The client is a child of the form and has to go with it, so no late answer can raise the
    // signal.
    QVERIFY(client.isNull());
    QCOMPARE(finished.count(), 0);
}

TOVANE_TEST_MAIN(TestVoteFormLaunch, QApplication)
#include "tst_vote_form_launch.moc"
