// The vote relay: the four bus rows posted by a stand-in, bad payloads, the
// details request and its answers, and where a launched vote is announced
// (a chat card, a circle card, the vote centre), each form by its own kind.
#include "baseevent.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "eventmanager.h"
#include "form/forcevotewidget.h"
#include "httptestkit.h"
#include "pluginids.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/myprofiledata.h"
#include "relay/voteeventrows.h"
#include "relay/votemanager.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "votecardkit.h"
#include "voteformkit.h"
#include "votetestkit.h"
#include "windows/votedetailwidget.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace VoteCardKit;

namespace {

// The payload of row 4709, a room id. QDataStream writes a QString as a 32-bit byte length
// followed by its UTF-16 data, and the row has to read it back the same way.
QByteArray payloadOf(const QString &first)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << first;
    return bytes;
}

// The payload of row 4712, the vote id first and the title second. The stream carries no field
// names, so the order is all that tells them apart.
QByteArray payloadOf(const QString &first, const QString &second)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << first << second;
    return bytes;
}

// A text that claims more bytes than follow.
QByteArray garbled()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Read as a QString, the first number announces 4000 bytes, but only the 8 bytes of the second
    // one follow. The stream then fails and leaves the text empty, which is a different failure
    // from a payload too short to hold a length.
    out << quint32(4000) << qint64(0x1234);
    return bytes;
}

// Posts a row as the talk panel would and has it delivered before returning, so callers can check
// windows and forms on the next line.
void postFromTalkPanel(int code, const QByteArray &payload = QByteArray())
{
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKPANEL));
    event->async = true;
    StandinBed::probe(QStringLiteral("TalkPanel"))->postAs(event);
    // The event is asynchronous and waits in the queue until this call. The second round takes
    // care of anything posted while the first was delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Collects the forms from the application's top-level windows, hidden ones included, because
// several can be open at once and no single accessor covers them.
QList<ForceVoteWidget *> forms()
{
    QList<ForceVoteWidget *> list;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<ForceVoteWidget *>(top))
            list << form;
    }
    return list;
}

// The list of top-level windows has no order to rely on, so the new form is found as the one
// absent from the earlier list. The result is null when nothing was opened, which the callers
// check.
ForceVoteWidget *newestForm(const QList<ForceVoteWidget *> &before)
{
    for (ForceVoteWidget *form : forms()) {
        if (!before.contains(form))
            return form;
    }
    return nullptr;
}

// Nobody types into these forms, so the title is filled in here. Everything else, such as the room
// id and the sharing mode, stays as the form itself reports it.
VoteCreateData launched(ForceVoteWidget *form)
{
    VoteCreateData data = form->voteData();
    data.voteTitle = QStringLiteral("Lunch");
    return data;
}

// Takes a plain argument from a logged event: args is an array of objects, and text sits under
// "value". An entry of another type gives an empty string.
QString textArg(const QJsonObject &event, int index)
{
    return event.value("args").toArray()[index].toObject().value("value").toString();
}

// Record arguments keep their members one level deeper, under "fields", so that a whole card can
// be compared with one expected object.
QJsonObject recordArg(const QJsonObject &event, int index)
{
    return event.value("args").toArray()[index].toObject().value("fields").toObject();
}

} // namespace

class TestVoteRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsReachTheRelay();
    void badPayloads_data();
    void badPayloads();
    void shownVoteIsRaised();
    void detailsAnswers_data();
    void detailsAnswers();
    void chatLaunch();
    void circleLaunch();
    void centreLaunch();
    void circleFormAfterChat();
    void formsAnnounceByTheirOwnKind();
    void sharingRules();

private:
    QString host() const { return QUrl(getUrlCenterVoteGetVoteInfo()).host(); }
    QString infoPath() const { return QUrl(getUrlCenterVoteGetVoteInfo()).path(); }
    QString listPath() const { return QUrl(getUrlCenterVoteGetVotelistByDetail()).path(); }
    QString createPath() const { return QUrl(getUrlCenterVoteCreateVote()).path(); }
    ForceVoteWidget *openForm(int kind)
    {
        // Has to be taken before the launch, since newestForm() can only tell the new form by
        // comparison. Chat and circle go through their bus rows, the chat with "room-1" as its
        // room, while the vote centre calls the manager directly.
        const QList<ForceVoteWidget *> before = forms();
        if (kind == LaunchFromChat)
            postFromTalkPanel(4709, payloadOf(QStringLiteral("room-1")));
        else if (kind == LaunchFromCircle)
            postFromTalkPanel(4708);
        else
            VoteManager::instance()->launchVote(kind, nullptr);
        return newestForm(before);
    }

    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    // Held by the context as a plain pointer and destroyed before m_environment, hence the
    // withdrawal in cleanupTestCase().
    LoginUserInfo m_account;
};

void TestVoteRelay::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = kMe;
    // The rows are added once for the whole run, before init() starts the bus for the first test.
    // Moving this into init() would fail from the second test on.
    QVERIFY(VoteEventRows::add());
    // Added once: a second time the bus refuses every row.
    QVERIFY(!VoteEventRows::add());
}

void TestVoteRelay::init()
{
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    MyProfileData profile;
    profile.card.userId = kMe;
    // This nickname is what the chat and circle cards are expected to carry under "n", next to the
    // user id under "uid".
    profile.card.nickName = QStringLiteral("Me Myself");
    CommonFun::setMyProfileData(profile);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // The feed panel is named here as a plugin that is not loaded at the start; circleLaunch()
    // loads it later and relies on its absence until then.
    m_bed->startBus({ QStringLiteral("FeedPanel.dll") });
}

void TestVoteRelay::cleanup()
{
    // forms() returns a list of its own, so deleting the forms does not disturb the loop.
    for (ForceVoteWidget *form : forms())
        delete form;
    delete VoteDetailWidget::existing();
    delete VoteWidget::existing();
    // Comes after the windows are deleted. Some tests leave a list request stalled, which gets no
    // answer, so waiting while its window still lived could run into the timeout.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestVoteRelay::cleanupTestCase()
{
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

void TestVoteRelay::rowsReachTheRelay()
{
    m_environment.service().setReply(host(), listPath(),
                                     FakeReply::json(R"({"code":0,"count":0,"result":[]})"));
    postFromTalkPanel(4713);
    QVERIFY(VoteWidget::existing());
    QVERIFY(VoteWidget::existing()->isVisible());

    m_environment.service().setReply(host(), infoPath(),
                                     FakeReply::json(dataReply(lunch(QStringLiteral("v1")))));
    postFromTalkPanel(4712, payloadOf(QStringLiteral("v1"), QStringLiteral("Lunch")));
    // Polls for up to 30 seconds but goes on as soon as the window is visible; it opens only after
    // the details have been answered.
    QTRY_VERIFY_WITH_TIMEOUT(
        VoteDetailWidget::existing() && VoteDetailWidget::existing()->isVisible(), 30000);
    QCOMPARE(VoteDetailWidget::existing()->currentVoteId(), QStringLiteral("v1"));
    const auto asked = m_environment.service().requests(host(), infoPath());
    QCOMPARE(asked.size(), 1);
    // Only the id is sent; the title from the payload is not part of the request.
    QCOMPARE(asked[0].body, QByteArray("voteId=v1"));

    ForceVoteWidget *chat = openForm(LaunchFromChat);
    QVERIFY(chat);
    QCOMPARE(chat->windowModality(), Qt::ApplicationModal);
    QCOMPARE(chat->voteData().roomId, QStringLiteral("room-1"));
    QCOMPARE(VoteManager::instance()->roomId(), QStringLiteral("room-1"));
    ForceVoteWidget *circle = openForm(LaunchFromCircle);
    QVERIFY(circle);
    // A second launch opens a form of its own instead of reusing the first, so both are counted
    // below.
    QVERIFY(circle != chat);
    QCOMPARE(circle->windowModality(), Qt::ApplicationModal);
    QCOMPARE(forms().size(), 2);
}

void TestVoteRelay::badPayloads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    // Four codes with three payloads each make twelve rows. Code 4708 and code 4713 are posted
    // without a payload elsewhere, so for them even the empty one is the normal case.
    for (int code : { 4708, 4709, 4712, 4713 }) {
        QTest::addRow("%d empty", code) << code << QByteArray();
        // The length is given explicitly because the zero byte would otherwise end the string and
        // leave the array empty. One byte is less than the four a text length takes.
        QTest::addRow("%d short", code) << code << QByteArray("\x00", 1);
        QTest::addRow("%d garbled", code) << code << garbled();
    }
}

void TestVoteRelay::badPayloads()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    // Row 4713 opens the vote list, which asks for its votes. A stalled reply keeps that request
    // without an answer, so only the opening is tested.
    m_environment.service().setReply(host(), listPath(), FakeReply::stall());
    postFromTalkPanel(code, payload);
    // The rows act with what they could read; a vote without id opens nothing.
    QCOMPARE(forms().size(), code == 4708 || code == 4709 ? 1 : 0);
    if (code == 4709)
        QCOMPARE(forms().first()->voteData().roomId, QString());
    if (code == 4712) {
        QVERIFY(!VoteDetailWidget::existing() || !VoteDetailWidget::existing()->isVisible());
        QVERIFY(m_environment.service().requests(host(), infoPath()).isEmpty());
    }
    // Checked for all four codes, so the list must also stay away when one of the other three
    // arrives.
    QCOMPARE(VoteWidget::existing() != nullptr, code == 4713);
}

void TestVoteRelay::shownVoteIsRaised()
{
    m_environment.service().setReply(host(), infoPath(),
                                     FakeReply::json(dataReply(lunch(QStringLiteral("v1")))));
    VoteManager::instance()->getVoteInfo(QStringLiteral("v1"), QStringLiteral("Lunch"));
    QTRY_VERIFY_WITH_TIMEOUT(
        VoteDetailWidget::existing() && VoteDetailWidget::existing()->isVisible(), 30000);
    VoteDetailWidget *window = VoteDetailWidget::existing();
    window->slot_min();
    // The first request is wiped from the log, so the empty log checked below proves that raising
    // the window asked the service nothing.
    m_environment.service().clearLog();
    VoteManager::instance()->getVoteInfo(QStringLiteral("v1"), QStringLiteral("Lunch"));
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    QTest::qWait(50);
    QVERIFY(m_environment.service().requests(host(), infoPath()).isEmpty());

    // Closed, the next request loads the vote again.
    window->slot_close();
    // The window need not be gone when slot_close() returns, so its disappearance is awaited;
    // asking earlier could still find the old window and merely raise it.
    QTRY_VERIFY_WITH_TIMEOUT(!VoteDetailWidget::existing(), 30000);
    VoteManager::instance()->getVoteInfo(QStringLiteral("v1"), QStringLiteral("Lunch"));
    QTRY_COMPARE_WITH_TIMEOUT(m_environment.service().requests(host(), infoPath()).size(), 1,
                              30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        VoteDetailWidget::existing() && VoteDetailWidget::existing()->isVisible(), 30000);
}

void TestVoteRelay::detailsAnswers_data()
{
    QTest::addColumn<FakeReply>("reply");
    // The index of the page expected in the details window, or -1 when no window may appear. An
    // answer with code 1 and a status of 999 each have a page of their own; other errors show
    // nothing.
    QTest::addColumn<int>("page");
    QTest::newRow("deleted") << FakeReply::json(R"({"code":1})") << 1;
    QTest::newRow("degraded") << FakeReply().setStatus(999) << 2;
    QTest::newRow("500") << FakeReply().setStatus(500) << -1;
    QTest::newRow("480") << FakeReply().setStatus(480) << -1;
    QTest::newRow("code 7") << FakeReply::json(R"({"code":7})") << -1;
}

void TestVoteRelay::detailsAnswers()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, page);
    m_environment.service().setReply(host(), infoPath(), reply);
    VoteManager::instance()->getVoteInfo(QStringLiteral("v5"), QStringLiteral("Supper"));
    // Seeing the request in the log comes first. Otherwise the wait for zero live replies could
    // pass before the request had even started, and the missing window would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_environment.service().requests(host(), infoPath()).size(), 1,
                              30000);
    if (page < 0) {
        WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
        QTest::qWait(50);
        QVERIFY(!VoteDetailWidget::existing() || !VoteDetailWidget::existing()->isVisible());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        VoteDetailWidget::existing() && VoteDetailWidget::existing()->isVisible(), 30000);
    VoteDetailWidget *window = VoteDetailWidget::existing();
    QCOMPARE(part<QStackedWidget>(window, "stackedWidget")->currentIndex(), page);
    if (page == 1) {
        // The answer holds nothing but a code, so the title and the id shown here can only come
        // from the call to getVoteInfo().
        QCOMPARE(text(window, "voteTitleLabel"), QStringLiteral("Supper"));
        QCOMPARE(window->currentVoteId(), QStringLiteral("v5"));
    }
}

void TestVoteRelay::chatLaunch()
{
    ForceVoteWidget *form = openForm(LaunchFromChat);
    QVERIFY(form);
    // The signal is emitted by hand, so no vote has to be created on the service. A failed launch
    // goes first and must leave the talk panel without a card; the single card counted afterwards
    // belongs to the second one.
    emit form->signal_launchVoteFinished(false, QString(), launched(form));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_bed->received(QStringLiteral("TalkPanel"), 4711).isEmpty());
    emit form->signal_launchVoteFinished(true, QStringLiteral("v-new"), launched(form));
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->received(QStringLiteral("TalkPanel"), 4711).size(), 1, 30000);
    const QJsonObject event = m_bed->received(QStringLiteral("TalkPanel"), 4711).first();
    // The room id travels as a separate argument ahead of the card, which itself holds only the
    // user, the name, the title and the vote id.
    QCOMPARE(textArg(event, 0), QStringLiteral("room-1"));
    QCOMPARE(recordArg(event, 1),
             (QJsonObject {
                 { "uid", kMe }, { "n", "Me Myself" }, { "t", "Lunch" }, { "vid", "v-new" } }));
    // The event carries one record, and the log must show exactly one object freed for it.
    QCOMPARE(event.value("freed").toArray().size(), 1);
}

void TestVoteRelay::circleLaunch()
{
    ForceVoteWidget *form = openForm(LaunchFromCircle);
    QVERIFY(form);
    // The feed panel is not loaded: the card is dropped.
    emit form->signal_launchVoteFinished(true, QStringLiteral("v-c1"), launched(form));
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_bed->received(QStringLiteral("FeedPanel"), 4710).isEmpty());

    // After loading, the one event received is compared with v-c2. This shows that the card for
    // v-c1 was dropped for good and not kept until the panel appeared.
    m_bed->loadOnDemand(QStringLiteral("FeedPanel.dll"));
    emit form->signal_launchVoteFinished(true, QStringLiteral("v-c2"), launched(form));
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->received(QStringLiteral("FeedPanel"), 4710).size(), 1, 30000);
    const QJsonObject event = m_bed->received(QStringLiteral("FeedPanel"), 4710).first();
    // The same four fields as in the chat card, plus "sm". There is no room argument, so the card
    // is argument 0 here.
    QCOMPARE(recordArg(event, 0),
             (QJsonObject { { "vid", "v-c2" },
                            { "t", "Lunch" },
                            { "n", "Me Myself" },
                            { "uid", kMe },
                            { "sm", true } }));
    QCOMPARE(event.value("freed").toArray().size(), 1);
}

void TestVoteRelay::centreLaunch()
{
    VoteInfoData fresh = lunch(QStringLiteral("v-new"), kMe);
    // The list names a vote's id "id", while the details answer calls it "voteId", so the kit's
    // JSON is reused with that key replaced.
    m_environment.service().setReply(
        host(), listPath(),
        FakeReply::json(
            "{\"code\":0,\"count\":2,\"result\":[" + voteJson(fresh).replace("\"voteId\"", "\"id\"")
            + "," + voteJson(lunch(QStringLiteral("v-old"), kMe)).replace("\"voteId\"", "\"id\"")
            + "]}"));
    ForceVoteWidget *form = openForm(LaunchFromVoteCentre);
    QVERIFY(form);
    QCOMPARE(form->windowModality(), Qt::ApplicationModal);
    emit form->signal_launchVoteFinished(true, QStringLiteral("v-new"), launched(form));
    VoteWidget *centre = VoteWidget::existing();
    QVERIFY(centre && centre->isVisible());
    QCOMPARE(centre->listType(), 2);
    // The centre is visible at once, but its cards come with the list reply and have to be
    // awaited. Then only the new vote may be expanded, and it has to be the first card.
    QTRY_VERIFY_WITH_TIMEOUT(centre->voteList()->card(QStringLiteral("v-new")), 30000);
    QVERIFY(centre->voteList()->card(QStringLiteral("v-new"))->isExpanded());
    QVERIFY(!centre->voteList()->card(QStringLiteral("v-old"))->isExpanded());
    QCOMPARE(centre->voteList()->cards().first(),
             centre->voteList()->card(QStringLiteral("v-new")));
    QVERIFY(m_bed->received(QStringLiteral("TalkPanel"), 4711).isEmpty());
}

void TestVoteRelay::circleFormAfterChat()
{
    m_environment.service().setReply(host(), createPath(),
                                     FakeReply::json(R"({"code":0,"voteId":"v-c"})"));
    // Opened first on purpose: it leaves "room-1" behind in the manager, and the circle form
    // opened next must not inherit it.
    ForceVoteWidget *chat = openForm(LaunchFromChat);
    QVERIFY(chat);
    ForceVoteWidget *circle = openForm(LaunchFromCircle);
    QVERIFY(circle);
    QCOMPARE(circle->voteData().roomId, QString());
    // A title and two options are filled in before the launch, so slot_forceVote() has a vote to
    // send and the create reply set above can finish it.
    VoteFormKit::type(VoteFormKit::part<CLineEditEx>(circle, "lineEdit"), QStringLiteral("Lunch"));
    VoteFormKit::typeOption(VoteFormKit::editors(circle)[0], QStringLiteral("Rice"));
    VoteFormKit::typeOption(VoteFormKit::editors(circle)[1], QStringLiteral("Noodles"));
    QSignalSpy finished(circle, &ForceVoteWidget::signal_launchVoteFinished);
    circle->slot_forceVote();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // No group was asked about its chat ban.
    QCOMPARE(m_bed->eventCodesFor(QStringLiteral("SlabCore")).count(4422), 0);
}

void TestVoteRelay::formsAnnounceByTheirOwnKind()
{
    m_environment.service().setReply(host(), listPath(), FakeReply::stall());
    ForceVoteWidget *chat = openForm(LaunchFromChat);
    ForceVoteWidget *centre = openForm(LaunchFromVoteCentre);
    QVERIFY(chat && centre);
    // The manager remembers only the latest launch, now the vote centre. If the announcement went
    // by this value, the chat vote sent next would open the centre instead of reaching the talk
    // panel.
    QCOMPARE(VoteManager::instance()->launchKind(), int(LaunchFromVoteCentre));
    emit chat->signal_launchVoteFinished(true, QStringLiteral("v-chat"), launched(chat));
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->received(QStringLiteral("TalkPanel"), 4711).size(), 1, 30000);
    QVERIFY(!VoteWidget::existing());
    emit centre->signal_launchVoteFinished(true, QStringLiteral("v-centre"), launched(centre));
    QVERIFY(VoteWidget::existing());
    QCOMPARE(VoteWidget::existing()->listType(), 2);
    QCoreApplication::sendPostedEvents();
    // Still the one card from the chat form: the vote launched from the centre must not add a
    // second.
    QCOMPARE(m_bed->received(QStringLiteral("TalkPanel"), 4711).size(), 1);
}

void TestVoteRelay::sharingRules()
{
    ForceVoteWidget *chat = openForm(LaunchFromChat);
    ForceVoteWidget *circle = openForm(LaunchFromCircle);
    ForceVoteWidget *centre = openForm(LaunchFromVoteCentre);
    QVERIFY(chat && circle && centre);
    // Only the vote centre's form lets the user choose. A chat vote is fixed to no sharing and a
    // circle vote to sharing, both with the choice hidden, while the centre starts with sharing
    // permitted. All three forms are open together, so each must keep its own setting.
    QVERIFY(!VoteFormKit::visibleInForm(chat, "shareModeWidget"));
    QCOMPARE(chat->voteData().sharingMode, false);
    QVERIFY(!VoteFormKit::visibleInForm(circle, "shareModeWidget"));
    QCOMPARE(circle->voteData().sharingMode, true);
    QVERIFY(VoteFormKit::visibleInForm(centre, "shareModeWidget"));
    QVERIFY(VoteFormKit::part<QRadioButton>(centre, "permitShareRadio")->isChecked());
    QCOMPARE(centre->voteData().sharingMode, true);
    QCOMPARE(centre->voteData().roomId, QString());
}

TOVANE_TEST_MAIN(TestVoteRelay, QApplication)
#include "tst_vote_relay.moc"
