// The call and conference invitation: the one answer each action sends to
// the multimedia plug-in, the titles and texts, the inbound rows, and a
// second invitation answering the first or coming while the window closes.
#include "busrecorder.h"
#include "corner/avmsgbox.h"
#include "corner/cornerpopups.h"
#include "popuptestkit.h"
#include "standinbed.h"
#include "testmain.h"

#include <QLabel>
#include <QPointer>

using namespace PopupTestKit;

namespace {

const QString kInvitation = QStringLiteral("inv-1");

// Finds the label by its object name inside the popup. The result is used at once, so the name has
// to be one the popup really contains.
QString inviteLabelText(const char *name)
{
    return AVMsgBox::instance()->findChild<QLabel *>(QLatin1String(name))->text();
}

// The answers AvCore received, each as "code:args".
QStringList answersAt(const Bed &bed)
{
    // Takes in whatever AvCore received and not just the expected codes, so a stray or repeated
    // event makes a comparison fail. Code 4739 with the arguments "inv-1" and 1 becomes
    // "4739:inv-1,1".
    QStringList found;
    for (const QJsonObject &event : bed.recorder()->eventsFor(QStringLiteral("AvCore"))) {
        QStringList values;
        for (int i = 0; i < event.value("args").toArray().size(); ++i)
            values.append(arg(event, i).toVariant().toString());
        found.append(QString::number(event.value("code").toInt()) + ':' + values.join(','));
    }
    return found;
}

} // namespace

class TestAvInvite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void answers_data();
    void answers();
    void nothingWithoutAvCore();
    void titles_data();
    void titles();
    void callTexts_data();
    void callTexts();
    void inboundRows();
    void withdrawalWithoutPopup();
    void secondInvitationAnswersFirst();
    void invitationWhileClosing_data();
    void invitationWhileClosing();
    void contactUpdate_data();
    void contactUpdate();

private:
    Bed *m_bed = nullptr;
};

void TestAvInvite::initTestCase()
{
    // The Bed comes first, so the plug-ins and the user are in place when the popups are
    // installed.
    m_bed = new Bed(QStringLiteral("avinvite"));
    QVERIFY(CornerPopups::install());
}

void TestAvInvite::cleanupTestCase()
{
    delete m_bed;
}

void TestAvInvite::init()
{
    // Runs before each data row too, so answersAt lists just that row's events.
    m_bed->clear();
}

// Crosses each kind with five ways to end the popup: 3 call kinds and 6 conference kinds give 45
// rows. The last number of an answer is 1 for accept, 0 for refuse and 2 for close, time-out or
// withdrawal.
void TestAvInvite::answers_data()
{
    QTest::addColumn<bool>("call");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    // The kind is not part of a call's answer, so the expected text is the same for 0, 2 and -1.
    for (int kind : { 0, 2, -1 }) {
        const QString name = QStringLiteral("call %1 ").arg(kind);
        QTest::newRow(qPrintable(name + "accept")) << true << kind << "accept"
                                                   << "4739:inv-1,1";
        QTest::newRow(qPrintable(name + "refuse")) << true << kind << "refuse"
                                                   << "4739:inv-1,0";
        QTest::newRow(qPrintable(name + "close")) << true << kind << "close"
                                                  << "4739:inv-1,2";
        QTest::newRow(qPrintable(name + "time-out")) << true << kind << "timeout"
                                                     << "4739:inv-1,2";
        QTest::newRow(qPrintable(name + "4346")) << true << kind << "withdraw"
                                                 << "4739:inv-1,2";
    }
    for (int kind : { 0, 1, 2, 3, 4, 7 }) {
        const QString name = QStringLiteral("conference %1 ").arg(kind);
        // A conference answer does carry the kind: refusing kind 2 gives "4866:inv-1,2,0".
        const QString prefix = QStringLiteral("4866:inv-1,%1,").arg(kind);
        // Accepting kind 3 is the one exception, with code 4872 and the invitation id alone.
        // Refusing or closing that kind still uses 4866.
        QTest::newRow(qPrintable(name + "accept"))
            << false << kind << "accept"
            << (kind == 3 ? QStringLiteral("4872:inv-1") : prefix + "1");
        QTest::newRow(qPrintable(name + "refuse")) << false << kind << "refuse" << prefix + "0";
        QTest::newRow(qPrintable(name + "close")) << false << kind << "close" << prefix + "2";
        QTest::newRow(qPrintable(name + "time-out")) << false << kind << "timeout" << prefix + "2";
        QTest::newRow(qPrintable(name + "4346")) << false << kind << "withdraw" << prefix + "2";
    }
}

void TestAvInvite::answers()
{
    QFETCH(bool, call);
    QFETCH(int, kind);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    // The QPointer turns null when the window is deleted, which is how the tests see that the
    // popup has really ended.
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    if (call)
        box->showCallInvite(kInvitation, kZhang, kind, QString(), QString());
    else
        box->showConferenceInvite(kInvitation, kZhang, QStringLiteral("周会"), QString(), kind);
    QVERIFY(AVMsgBox::isShowing());
    if (action == "accept")
        box->slot_accept();
    else if (action == "refuse")
        box->slot_refuse();
    else if (action == "close")
        box->slot_close();
    else if (action == "withdraw")
        sendToMain(4346, payload(kZhang));
    // "timeout": the scaled 60 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 6000);
    // Comparing the whole list also proves that no second answer followed, for example a close
    // that is answered once by the button and again by the closing window.
    QCOMPARE(answersAt(*m_bed), QStringList { expected });
}

void TestAvInvite::nothingWithoutAvCore()
{
    delete m_bed;
    m_bed = nullptr;
    {
        Bed bed(QStringLiteral("avinvite-noav"), false);
        QPointer<AVMsgBox> box = AVMsgBox::instance();
        box->showCallInvite(kInvitation, kZhang, 0, QString(), QString());
        box->slot_accept();
        // The popup has to close even though no plug-in is there to take the answer.
        QTRY_VERIFY(box.isNull());
        QVERIFY(answersAt(bed).isEmpty());
    }
    // Made again outside the inner block, after the other Bed is destroyed, for the tests that
    // follow.
    m_bed = new Bed(QStringLiteral("avinvite"));
}

void TestAvInvite::titles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("video conference") << 0 << "videoconfinvite";
    QTest::newRow("audio conference") << 1 << "audioconfinvite";
    QTest::newRow("live meeting") << 2 << "livingmeetinginvite";
    QTest::newRow("meeting-room live") << 3 << "polycomlivingmeetinginvite";
    QTest::newRow("same screen") << 4 << "samescreenInvite";
    // Kind 9 lies outside the named kinds 0 to 4 and gets the general title.
    QTest::newRow("other kind") << 9 << "confInvite";
}

void TestAvInvite::titles()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    // The conference name contains markup, yet the expected text holds only the inviter's nickname
    // and "inviteYouTo", so neither name nor tags may show up in this label.
    box->showConferenceInvite(kInvitation, kZhang, QStringLiteral("<b>周会</b>"), QString(), kind);
    QCOMPARE(inviteLabelText("Sender_lab"), title);
    QCOMPARE(inviteLabelText("lbl_text"), QStringLiteral("张伟inviteYouTo"));
    // Each row ends its popup and waits for the deletion, so that the next row starts with a new
    // window.
    box->slot_refuse();
    QTRY_VERIFY(box.isNull());
}

// Only kind 0 is an audio call. The rows for 1, 2 and -1 show that other values, negative ones
// included, are treated as video.
void TestAvInvite::callTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("audio") << 0 << "音频通话邀请"
                           << "张伟邀请你进行音频通话";
    QTest::newRow("video") << 1 << "视频通话邀请"
                           << "张伟邀请你进行视频通话";
    QTest::newRow("kind 2 is video") << 2 << "视频通话邀请"
                                     << "张伟邀请你进行视频通话";
    QTest::newRow("kind -1 is video") << -1 << "视频通话邀请"
                                      << "张伟邀请你进行视频通话";
}

void TestAvInvite::callTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    box->showCallInvite(kInvitation, kZhang, kind, QString(), QString());
    QCOMPARE(inviteLabelText("Sender_lab"), title);
    QCOMPARE(inviteLabelText("lbl_text"), text);
    box->slot_refuse();
    QTRY_VERIFY(box.isNull());
}

void TestAvInvite::inboundRows()
{
    // The fields are read back from a byte stream, so their order and width matter: id, inviter,
    // conference name, a further string, then the kind as a 32-bit number.
    sendToMain(
        4865, payload(kInvitation, kZhang, QStringLiteral("周会"), QStringLiteral("x"), qint32(1)));
    QVERIFY(AVMsgBox::isShowing());
    QCOMPARE(inviteLabelText("Sender_lab"), QStringLiteral("audioconfinvite"));
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    // Another inviter's withdrawal leaves it.
    sendToMain(4346, payload(kNoName));
    // Withdrawal goes by the inviter: event 4346 names kNoName, while this invitation came from
    // kZhang.
    QVERIFY(AVMsgBox::isShowing());
    box->slot_refuse();
    QTRY_VERIFY(box.isNull());
    // A call arrives with its kind in third place, before two strings, unlike the conference event
    // above.
    sendToMain(4962, payload(QStringLiteral("inv-2"), kZhang, qint32(0), QString(), QString()));
    QVERIFY(AVMsgBox::isShowing());
    QCOMPARE(inviteLabelText("Sender_lab"), QStringLiteral("音频通话邀请"));
    // The earlier window is deleted by now, so the pointer has to be taken anew.
    box = AVMsgBox::instance();
    box->slot_accept();
    QTRY_VERIFY(box.isNull());
    // Each answer goes back in its own form: the refused conference as 4866 with kind 1 and answer
    // 0, the accepted call as 4739 with answer 1.
    QCOMPARE(answersAt(*m_bed), (QStringList { "4866:inv-1,1,0", "4739:inv-2,1" }));
}

void TestAvInvite::withdrawalWithoutPopup()
{
    QVERIFY(!AVMsgBox::isShowing());
    sendToMain(4346, payload(kZhang));
    QVERIFY(!AVMsgBox::isShowing());
    // isShowing alone could miss a popup that was created but stays hidden, so the top-level
    // widgets are searched as well.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<AVMsgBox *>(widget));
}

void TestAvInvite::secondInvitationAnswersFirst()
{
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    box->showConferenceInvite(kInvitation, kZhang, QStringLiteral("周会"), QString(), 0);
    // The same box is used again while the first invitation is still open.
    box->showCallInvite(QStringLiteral("inv-2"), kZhang, 1, QString(), QString());
    // Checked without waiting: the first invitation must already be answered with 2, as if closed,
    // when the second call returns.
    QCOMPARE(answersAt(*m_bed), QStringList { "4866:inv-1,0,2" });
    box->slot_accept();
    QTRY_VERIFY(box.isNull());
    // Accepting then answers only the second invitation, and the first gets no further answer.
    QCOMPARE(answersAt(*m_bed), (QStringList { "4866:inv-1,0,2", "4739:inv-2,1" }));
}

// The two rows differ in when the second invitation comes: after slot_accept has returned, or from
// inside the delivery of the first answer.
void TestAvInvite::invitationWhileClosing_data()
{
    QTest::addColumn<bool>("withinAnswer");
    QTest::newRow("before the closed window is deleted") << false;
    QTest::newRow("AvCore answers with it") << true;
}

// A closed window is deleted only later: an invitation that comes meanwhile
// gets a window of its own and its own answer.
void TestAvInvite::invitationWhileClosing()
{
    QFETCH(bool, withinAnswer);
    const auto invite = [] {
        sendToMain(4962, payload(QStringLiteral("inv-2"), kZhang, qint32(1), QString(), QString()));
    };
    // Declared outside the lambda, which captures it by reference so that it can cut its own
    // connection.
    QMetaObject::Connection answered;
    if (withinAnswer) {
        answered = connect(m_bed->recorder(), &BusRecorder::recorded, this,
                           [&](const QJsonObject &event) {
                               if (event.value("code").toInt() != 4739)
                                   return;
                               // Cut before inviting, so that the handler sends its invitation at
                               // most once even if another 4739 arrives meanwhile.
                               disconnect(answered);
                               invite();
                           });
    }
    QPointer<AVMsgBox> first = AVMsgBox::instance();
    first->showCallInvite(kInvitation, kZhang, 0, QString(), QString());
    first->slot_accept();
    // The lambda refers to local variables, so the connection must not outlast this function. When
    // it was never made or is already cut, this call has no effect.
    disconnect(answered);
    if (!withinAnswer)
        invite();
    // The first window is gone while a popup still shows, so the second invitation did not share
    // the window that was being deleted.
    QTRY_VERIFY(first.isNull());
    QVERIFY(AVMsgBox::isShowing());
    // The first call was audio, kind 0, so the video title can only belong to inv-2.
    QCOMPARE(inviteLabelText("Sender_lab"), QStringLiteral("视频通话邀请"));
    QPointer<AVMsgBox> second = AVMsgBox::instance();
    second->slot_refuse();
    QTRY_VERIFY(second.isNull());
    // Each invitation keeps its own answer: 1 for the accepted first and 0 for the refused second.
    QCOMPARE(answersAt(*m_bed), (QStringList { "4739:inv-1,1", "4739:inv-2,0" }));
}

void TestAvInvite::contactUpdate_data()
{
    QTest::addColumn<bool>("call");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The text for kind 3 contains no name, so the update must not put one in. The other rows
    // expect the new nickname at the front.
    QTest::newRow("meeting-room live") << false << 3 << "inviteYouViewVQZLive";
    QTest::newRow("conference") << false << 0 << "王芳inviteYouTo";
    QTest::newRow("audio call") << true << 0 << "王芳邀请你进行audioCall";
    QTest::newRow("video call") << true << 1 << "王芳邀请你进行videoCall";
}

void TestAvInvite::contactUpdate()
{
    QFETCH(bool, call);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QPointer<AVMsgBox> box = AVMsgBox::instance();
    if (call)
        box->showCallInvite(kInvitation, kNoName, kind, QString(), QString());
    else
        box->showConferenceInvite(kInvitation, kNoName, QStringLiteral("周会"), QString(), kind);
    // Kept to show that the update changes the text and leaves the title alone.
    const QString title = inviteLabelText("Sender_lab");
    // The popup was opened for a contact without a name, so "王芳" can only come from this event.
    // Delivery is synchronous, which is why the label is checked without waiting.
    sendToMain(4105, payload(heapContactMap({ kNoName }, QStringLiteral("王芳"))));
    QCOMPARE(inviteLabelText("lbl_text"), text);
    QCOMPARE(inviteLabelText("Sender_lab"), title);
    box->slot_refuse();
    QTRY_VERIFY(box.isNull());
}

TOVANE_TEST_MAIN(TestAvInvite, QApplication)
#include "tst_av_invite.moc"
