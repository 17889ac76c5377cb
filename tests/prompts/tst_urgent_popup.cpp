// The urgent-message box: its content and marks, the sender line, the duu
// mode, the answers to the chat panel, the ding box's life under the pointer
// and the duu queue through the tray.
#include "basicinfo/ding/dbdingmsg.h"
#include "busrecorder.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "corner/biumsgbox.h"
#include "corner/cornerpopupframe.h"
#include "corner/cornerpopups.h"
#include "corner/urgentcontent.h"
#include "dbtestkit.h"
#include "popuptestkit.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"

#include <QLabel>
#include <QPointer>
#include <QTextDocument>

using namespace PopupTestKit;

namespace {

// One string serves as both id and name, as the tests only count the attachments.
DingMsgFileInfo item(const QString &name)
{
    DingMsgFileInfo info;
    info.id = name;
    info.name = name;
    return info;
}

DingMsgData ding(const QString &sessionId, const QString &content, const QString &nickName,
                 const QString &creator = kZhang)
{
    DingMsgData message;
    message.sessionId = sessionId;
    message.msgContent = content;
    message.createrNickName = nickName;
    message.createrJid = creator;
    return message;
}

// Fills the fields the duu tests share. The creator is kZhang with a nickname, and kUser is the
// one entry in unAckUserIds.
DuuMsgData duu(const QString &sessionId, const QString &time, const QString &content, int level)
{
    DuuMsgData message;
    message.sessionId = sessionId;
    message.time = time;
    message.msgContent = content;
    message.createrJid = kZhang;
    message.createrNickName = QStringLiteral("张伟");
    message.level = level;
    message.unAckUserIds = QStringList { kUser };
    return message;
}

QLabel *urgentLabel(QWidget *box, const char *name)
{
    return box->findChild<QLabel *>(QLatin1String(name));
}

// Gives what a user would read in the tip. Qt shows a tip as rich text when mightBeRichText() says
// so, and only then is the markup resolved here. A plain tip such as &quot;&amp; comes back
// unchanged, because parsing it would wrongly decode it.
QString plainToolTip(const QString &toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return Qt::mightBeRichText(toolTip) ? document.toPlainText() : toolTip;
}

} // namespace

// The Bed made in initTestCase() stands in for the rest of the program: sendToMain() delivers
// messages to the boxes, and received() lists what they sent to other modules by target and
// message number. Most slots build their own box, set its data and compare labels or sent
// messages.
class TestUrgentPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void content_data();
    void content();
    void marks_data();
    void marks();
    void labelShowsTypedText_data();
    void labelShowsTypedText();
    void duuBox_data();
    void duuBox();
    void emptyNameAsksForVcard_data();
    void emptyNameAsksForVcard();
    void viewSendsMessage();
    void replyViewReadsStore();
    void duuAnswers();
    void dingBoxUnderPointer();
    void duuQueueThroughTray();

private:
    Bed *m_bed = nullptr;
};

void TestUrgentPopup::initTestCase()
{
    m_bed = new Bed(QStringLiteral("urgentpopup"));
}

void TestUrgentPopup::cleanupTestCase()
{
    // A failed check in duuQueueThroughTray() returns before that test resets the host, so it is
    // reset here as well.
    SystemTrayManager::instance()->setPopupHost(nullptr);
    delete m_bed;
}

void TestUrgentPopup::init()
{
    // Runs before each test and each data row, so that counts of received messages start from
    // zero.
    m_bed->clear();
}

void TestUrgentPopup::content_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("reply");
    QTest::addColumn<QString>("expected");
    const QString emoticon = QStringLiteral("hi /:ab");
    // The expected text comes from the same conversion function, so this row shows that the
    // conversion is applied, not what it yields.
    QTest::newRow("emoticon codes as text")
        << emoticon << 0 << 0 << 0 << false << CommonFun::emoticonCodesToText(emoticon);
    // Type 1 adds the voice marker straight after the text. Then comes one marker per picture,
    // here two, and the files would follow last.
    QTest::newRow("voice before two pictures")
        << "v" << 1 << 2 << 0 << false << "v[voiceAudio][pic][pic]";
    QTest::newRow("one marker per file")
        << "f" << 0 << 2 << 3 << false << "f[pic][pic][file][file][file]";
    QTest::newRow("reply: no file markers") << "r" << 1 << 1 << 2 << true << "r[voiceAudio][pic]";
}

void TestUrgentPopup::content()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, pictures);
    QFETCH(int, files);
    QFETCH(bool, reply);
    QFETCH(QString, expected);
    // Replies and messages are separate types with separate functions, so a reply row ends in this
    // branch.
    if (reply) {
        DingReplyData message;
        message.content = text;
        message.type = type;
        for (int i = 0; i < pictures; ++i)
            message.picList.append(item(QString::number(i)));
        QCOMPARE(UrgentContent::ofReply(message), expected);
        return;
    }
    // The session id and nickname are fillers; neither shows up in the expected text.
    DingMsgData message = ding(QStringLiteral("s"), text, QStringLiteral("n"));
    message.type = type;
    for (int i = 0; i < pictures; ++i)
        message.picList.append(item(QString::number(i)));
    for (int i = 0; i < files; ++i)
        message.fileList.append(item(QString::number(i)));
    QCOMPARE(UrgentContent::ofMessage(message), expected);
}

void TestUrgentPopup::marks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The user's own id gives a fixed word for oneself, and the name written in the mark, here
    // someone, is dropped.
    QTest::newRow("own id") << "{{@" + kUser + "|someone}} hi"
                            << "@我自己 hi";
    // For a known contact the name is looked up by id and replaces the x in the mark. Only the
    // empty id in the next row falls back on the mark's own name.
    QTest::newRow("a contact's id") << "{{@" + kZhang + "|x}}"
                                    << "@张伟";
    QTest::newRow("empty id: the mark's name") << "a {{@|Bob}} b"
                                               << "a @Bob b";
    QTest::newRow("two marks") << "{{@|A}} and {{@|B}}"
                               << "@A and @B";
    // The name runs from the first bar to the first pair of closing braces. That makes it A|B, and
    // the second pair stays in the text as typed.
    QTest::newRow("minimal match") << "{{@|A|B}}}} end"
                                   << "@A|B}} end";
    // Without closing braces, or without a bar as in the next row, the text is no mark and passes
    // through unchanged.
    QTest::newRow("unclosed mark kept") << "x {{@|A and more"
                                        << "x {{@|A and more";
    QTest::newRow("mark without bar kept") << "{{@A}}"
                                           << "{{@A}}";
}

void TestUrgentPopup::marks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UrgentContent::replaceAtMarks(text), expected);
}

void TestUrgentPopup::labelShowsTypedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup, ampersand, quotes") << "a<b> & \"c\"";
    QTest::newRow("picture tag") << "<img src=\"x.png\">";
    // The entities must appear as typed, not decoded to a quote and an ampersand.
    QTest::newRow("entity") << "&quot;&amp;";
}

void TestUrgentPopup::labelShowsTypedText()
{
    QFETCH(QString, text);
    QPointer<BiuMsgBox> box = new BiuMsgBox;
    // The nickname carries markup too, so the sender line is tested the same way as the content.
    box->setDingMsgData(ding(QStringLiteral("s1"), text, QStringLiteral("<b>Bold</b>")));
    QLabel *content = urgentLabel(box, "lbl_text");
    QCOMPARE(content->textFormat(), Qt::PlainText);
    QCOMPARE(content->text(), text);
    // The tool tip has no plain-text format to set, so it is compared as it would read. An
    // unescaped <b>Bold</b> would lose its tags and fail.
    QCOMPARE(plainToolTip(content->toolTip()), text);
    QLabel *sender = urgentLabel(box, "Sender_lab");
    QCOMPARE(sender->textFormat(), Qt::PlainText);
    QCOMPARE(plainToolTip(sender->toolTip()), QStringLiteral("<b>Bold</b>newReceiveBiu"));
    delete box;
}

void TestUrgentPopup::duuBox_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("elided");
    QTest::newRow("level 1") << 1 << "short" << true << false;
    QTest::newRow("level 0") << 0 << "short" << false << false;
    // With the eight characters of the sender prefix, 400 letters make 408, too many for the
    // label, so the text must end in an ellipsis.
    QTest::newRow("long text") << 2 << QString(400, QLatin1Char('w')) << false << true;
}

void TestUrgentPopup::duuBox()
{
    QFETCH(int, level);
    QFETCH(QString, content);
    QFETCH(bool, warning);
    QFETCH(bool, elided);
    BiuMsgBox box;
    DuuMsgData message
        = duu(QStringLiteral("d1"), QStringLiteral("2026-12-14 10:00:00"), content, level);
    // The show name takes precedence over the nickname that duu() sets, and its angle brackets
    // again test that nothing is read as markup.
    message.createrShowName = QStringLiteral("张伟 <研发>");
    box.setDuuMsgData(message);
    QVERIFY(box.isVisible());
    QVERIFY(!box.isDingMode());
    QCOMPARE(urgentLabel(&box, "Sender_lab")->text(), QStringLiteral("Duu"));
    // isVisibleTo() asks whether the label itself is hidden inside the box, whatever the state of
    // the window.
    QCOMPARE(urgentLabel(&box, "labWarn")->isVisibleTo(&box), warning);
    QCOMPARE(box.findChild<QWidget *>("btnTagAsRead")->isVisibleTo(&box), true);
    const QString full = QStringLiteral("张伟 <研发>:") + content;
    QLabel *text = urgentLabel(&box, "lbl_text");
    QCOMPARE(text->text().endsWith(QChar(0x2026)), elided);
    if (!elided)
        QCOMPARE(text->text(), full);
    // The tip holds the whole text even when the label is cut short.
    QCOMPARE(plainToolTip(text->toolTip()), full);
}

void TestUrgentPopup::emptyNameAsksForVcard_data()
{
    QTest::addColumn<bool>("reply");
    QTest::addColumn<QString>("line");
    QTest::newRow("ding") << false << "王芳newReceiveBiu";
    QTest::newRow("reply") << true << "王芳在回复中提到了你";
}

// With no name to show, the box asks PeerCore once (4158) for the sender's id. The answer (4105)
// fills in the sender line. The duu box is there to show that the same answer leaves its title
// alone.
void TestUrgentPopup::emptyNameAsksForVcard()
{
    QFETCH(bool, reply);
    QFETCH(QString, line);
    QPointer<BiuMsgBox> box = new BiuMsgBox;
    if (reply) {
        DingReplyData message;
        message.sessionId = QStringLiteral("s2");
        message.replierJid = kNoName;
        box->setDingReplyMsg(message);
    } else {
        box->setDingMsgData(ding(QStringLiteral("s2"), QStringLiteral("x"), QString(), kNoName));
    }
    // Read before the duu box is made, so the single request can only come from the box under
    // test.
    const QList<QJsonObject> requests = m_bed->received(QStringLiteral("PeerCore"), 4158);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(arg(requests.first(), 0).toString(), kNoName);
    // A duu box of the same sender is not refreshed.
    BiuMsgBox duuBox;
    DuuMsgData queued = duu(QStringLiteral("d2"), QStringLiteral("t"), QStringLiteral("c"), 0);
    queued.createrJid = kNoName;
    duuBox.setDuuMsgData(queued);

    // The label is compared straight after this call, without a wait, so the answer has to be
    // handled before it returns.
    sendToMain(4105, payload(heapContactMap({ kNoName }, QStringLiteral("王芳"))));
    QCOMPARE(urgentLabel(box, "Sender_lab")->text(), line);
    QCOMPARE(urgentLabel(&duuBox, "Sender_lab")->text(), QStringLiteral("Duu"));
    delete box;
}

void TestUrgentPopup::viewSendsMessage()
{
    QPointer<BiuMsgBox> box = new BiuMsgBox;
    box->setDingMsgData(ding(QStringLiteral("s3"), QStringLiteral("look"), QStringLiteral("张伟")));
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    // Box and test live in the same thread, so the slot has run by the time this call returns.
    QMetaObject::invokeMethod(box, "slot_lookup");
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4832));
    const QList<QJsonObject> sent = m_bed->received(QStringLiteral("TalkPanel"), 4832);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(arg(sent.first(), 0).toObject().value("sessionId").toString(), QStringLiteral("s3"));
    // A ding message sends 0 here, while a reply sends its openValue, as replyViewReadsStore()
    // checks.
    QCOMPARE(arg(sent.first(), 1).toInt(), 0);
    QVERIFY(freedOnce(sent.first()));
    // A widget with WA_DeleteOnClose is deleted through the event loop after it closes, hence the
    // retry.
    QTRY_VERIFY(box.isNull());
}

// A reply carries no urgent message of its own, so the view has to fetch it from the database by
// session id. The first reply finds a stored one. The second finds none and still sends a message,
// with an empty session id. Both pass on openValue 7.
void TestUrgentPopup::replyViewReadsStore()
{
    DingReplyData reply;
    reply.sessionId = QStringLiteral("stored");
    reply.replierJid = kZhang;
    reply.replierName = QStringLiteral("张伟");
    reply.openValue = 7;
    {
        // A real basicInfo.db holding the urgent message the reply belongs to.
        DBTestKit::Environment environment;
        const QString root = TestSupport::makeCaseDir(QStringLiteral("replyview"));
        environment.signIn(kUser, root);
        QVERIFY(DB::openDB(kUser, root, true));
        // This content exists only in the database, so finding it in the sent message proves that
        // it was read from there.
        DingMsgData stored = ding(QStringLiteral("stored"), QStringLiteral("from the store"),
                                  QStringLiteral("张伟"));
        DBDingMsg::saveDingMsg(stored);
        QPointer<BiuMsgBox> box = new BiuMsgBox;
        box->setDingReplyMsg(reply);
        QMetaObject::invokeMethod(box, "slot_lookup");
        reply.sessionId = QStringLiteral("missing");
        box = new BiuMsgBox;
        box->setDingReplyMsg(reply);
        QMetaObject::invokeMethod(box, "slot_lookup");
    }
    // The environment in the inner block signed in with a context of its own, so the bed's context
    // is put back before its messages are read.
    m_bed->useContext();
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4832, 2));
    const QList<QJsonObject> sent = m_bed->received(QStringLiteral("TalkPanel"), 4832);
    QCOMPARE(arg(sent.at(0), 0).toObject().value("msgContent").toString(),
             QStringLiteral("from the store"));
    QCOMPARE(arg(sent.at(0), 1).toInt(), 7);
    QCOMPARE(arg(sent.at(1), 0).toObject().value("sessionId").toString(), QString());
    QCOMPARE(arg(sent.at(1), 1).toInt(), 7);
}

// Both answers send 5088 with the session id and a flag: true for marking as read, false for
// viewing. Only viewing emits signal_close, and even then the box stays visible, leaving it to the
// receiver of the signal to hide it.
void TestUrgentPopup::duuAnswers()
{
    BiuMsgBox box;
    box.setDuuMsgData(duu(QStringLiteral("d3"), QStringLiteral("t"), QStringLiteral("c"), 0));
    QStringList closed;
    // The signal passes its string by non-const reference, which a queued connection could not
    // carry. The lambda runs directly during the emit.
    connect(&box, &BiuMsgBox::signal_close, this,
            [&](QString &sessionId) { closed.append(sessionId); });
    QMetaObject::invokeMethod(&box, "slot_tagAsRead");
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 5088));
    // Checked between the two calls, so that the one close signal can be tied to slot_lookup.
    QCOMPARE(closed.count(), 0);
    QMetaObject::invokeMethod(&box, "slot_lookup");
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 5088, 2));
    QCOMPARE(closed, QStringList { QStringLiteral("d3") });
    const QList<QJsonObject> sent = m_bed->received(QStringLiteral("TalkPanel"), 5088);
    QCOMPARE(arg(sent.at(0), 0).toString(), QStringLiteral("d3"));
    QCOMPARE(arg(sent.at(0), 1).toBool(), true);
    QCOMPARE(arg(sent.at(1), 1).toBool(), false);
    QVERIFY(box.isVisible());
}

// A box left alone goes away by itself. One with the pointer over it stays, and once the pointer
// leaves, a shorter time-out applies, 1 s instead of 5 s before scaling.
void TestUrgentPopup::dingBoxUnderPointer()
{
    QPointer<BiuMsgBox> box = new BiuMsgBox;
    box->setDingMsgData(ding(QStringLiteral("s4"), QStringLiteral("t"), QStringLiteral("n")));
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 3000); // the scaled 5 s

    box = new BiuMsgBox;
    box->setDingMsgData(ding(QStringLiteral("s5"), QStringLiteral("t"), QStringLiteral("n")));
    enter(box);
    QTest::qWait(600);
    // The QPointer turns null if the box was deleted during the wait, so this check must come
    // before the box is used.
    QVERIFY(!box.isNull());
    QVERIFY(box->isVisible());
    leave(box);
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 1000); // the scaled 1 s
}

void TestUrgentPopup::duuQueueThroughTray()
{
    CornerPopups popups;
    SystemTrayManager::instance()->setPopupHost(&popups);
    // The message carries only an address, packed as a 64-bit integer, so the data is copied to
    // the heap to outlive the caller's temporary.
    auto post = [](const DuuMsgData &message) {
        auto *copy = new DuuMsgData(message);
        sendToMain(5072, payload(true, qint32(0), false, qint32(0), qint64(quintptr(copy))));
    };
    post(duu(QStringLiteral("older"), QStringLiteral("2026-12-14 09:00:00"),
             QStringLiteral("first"), 1));
    post(duu(QStringLiteral("newer"), QStringLiteral("2026-12-14 10:00:00"),
             QStringLiteral("second"), 0));
    BiuMsgBox *box = popups.duuBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // Both messages are queued and the 10:00 one is in front. Viewing it brings up the 09:00 one
    // in the same box, and viewing that empties the queue and hides the box.
    QCOMPARE(box->shownDuuTime(), QStringLiteral("2026-12-14 10:00:00"));
    QMetaObject::invokeMethod(box, "slot_lookup");
    QCOMPARE(box->shownDuuTime(), QStringLiteral("2026-12-14 09:00:00"));
    QVERIFY(box->isVisible());
    QMetaObject::invokeMethod(box, "slot_lookup");
    QVERIFY(!box->isVisible());
    // The popups object is local, so the tray must drop its pointer before this function returns.
    SystemTrayManager::instance()->setPopupHost(nullptr);
}

TOVANE_TEST_MAIN(TestUrgentPopup, QApplication)
#include "tst_urgent_popup.moc"
