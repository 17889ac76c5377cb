// The popups' inbound rows and hostile texts: the bus refuses a code served
// twice; short, garbled and empty payloads do nothing and free what they
// carry once; markup, huge texts, NUL and broken marks show as typed,
// shortened, without a hang, in every popup.
#include "core/commonfun.h"
#include "corner/androidmsg.h"
#include "corner/avmsgbox.h"
#include "corner/biumsgbox.h"
#include "corner/cornerpopups.h"
#include "corner/filemsgbox.h"
#include "corner/popupeventrows.h"
#include "corner/sipphonemsgbox.h"
#include "corner/vncmsgbox.h"
#include "eventmanager.h"
#include "popuptestkit.h"
#include "quicknotice/cquickmsgnoticewidget.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/myprofiledata.h"
#include "testmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

using namespace PopupTestKit;

namespace {

// Counts hidden popups as well as visible ones, since topLevelWidgets() returns every parentless
// widget. A successful qobject_cast adds 1, so a result of 0 means that no popup of this type
// exists at all, not just that none is on screen.
template<typename Popup> int livingPopups()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<Popup *>(widget) != nullptr;
    return count;
}

// A missing label and one that isn't plain text both give the marker text instead of a null
// dereference. The comparison in the caller then fails and the test goes on to report it.
QString rowLabelText(QWidget *window, const char *name)
{
    QLabel *label = window->findChild<QLabel *>(QLatin1String(name));
    return label && label->textFormat() == Qt::PlainText ? label->text()
                                                         : QStringLiteral("<not plain>");
}

// `shown` is `typed`, or the start of it followed by an ellipsis.
bool showsAsTyped(const QString &shown, const QString &typed)
{
    if (shown == typed)
        return true;
    // For "abcdef" shown as "abc…", chopped(1) drops the ellipsis and leaves "abc", which `typed`
    // must start with. A text cut in the middle or escaped fails here.
    return shown.endsWith(QChar(0x2026)) && typed.startsWith(shown.chopped(1));
}

} // namespace

class TestPopupRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void servedCodeRefused();
    void badPayloads_data();
    void badPayloads();
    void carriedRecordFreedOnce();
    void hostileText_data();
    void hostileText();

private:
    // Owned by hand: created in initTestCase() and deleted in cleanupTestCase(). It is null until
    // then, which delete accepts.
    Bed *m_bed = nullptr;
};

void TestPopupRows::initTestCase()
{
    m_bed = new Bed(QStringLiteral("popuprows"));
    QVERIFY(CornerPopups::install());
}

void TestPopupRows::cleanupTestCase()
{
    delete m_bed;
}

void TestPopupRows::servedCodeRefused()
{
    // The rows are already in place after initTestCase() has run CornerPopups::install(), so
    // adding them again must report false.
    QVERIFY(!PopupEventRows::add());
    // The handler does nothing, because it must never be registered: each of these codes already
    // has its row.
    for (int code : { 4346, 4347, 4573, 4865, 4962, 4099 })
        QVERIFY(!EventManager::instance()->addMainEventRow(code, [](BaseEvent *) {}));
}

void TestPopupRows::badPayloads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    // The length is given because the bytes start with a zero. Without it QByteArray would stop
    // there and the garbled rows would repeat the empty ones.
    const QByteArray garbled("\x00\x00\x01", 3);
    for (int code : { 4346, 4347, 4573, 4865, 4962 }) {
        QTest::addRow("%d empty", code) << code << QByteArray();
        QTest::addRow("%d garbled", code) << code << garbled;
    }
    // These two payloads break off between fields: each field present is well formed, but the ones
    // after it are missing.
    QTest::newRow("4865 short") << 4865 << payload(QStringLiteral("inv"), kZhang);
    QTest::newRow("4962 short") << 4962 << payload(QStringLiteral("inv"), kZhang, qint32(0));
    // The payload of 4573 carries a record's address as a qint64, as carriedRecordFreedOnce()
    // sends it. Here that address is null.
    QTest::newRow("4573 zero address") << 4573 << payload(qint64(0));
}

void TestPopupRows::badPayloads()
{
    QFETCH(int, code);
    // This local hides the kit's payload() helper for the rest of the function, so the helper
    // can't be called below.
    QFETCH(QByteArray, payload);
    sendToMain(code, payload);
    // No call or file popup may even have been created. The VNC box is reached through its
    // instance(), so for that one visibility is checked instead.
    QCOMPARE(livingPopups<AVMsgBox>(), 0);
    QCOMPARE(livingPopups<FileMsgBox>(), 0);
    QVERIFY(!VNCMsgBox::instance()->isVisible());
}

void TestPopupRows::carriedRecordFreedOnce()
{
    // The sanitizer tells a record freed twice or never.
    TrayNoticeData *ended = new TrayNoticeData;
    ended->requestId = QStringLiteral("r1");
    // The record's ownership travels with the address, so the test must not delete it. No request
    // "r1" was shown before, so its ending has nothing to close and must open nothing.
    sendToMain(4573, payload(qint64(quintptr(ended))));
    QVERIFY(!VNCMsgBox::instance()->isVisible());
}

void TestPopupRows::hostileText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>bold</b><img src=\"x.png\">";
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('m'));
    // The explicit length of 3 keeps the NUL and the "b" behind it. Without a length fromUtf16()
    // would stop at the NUL.
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("broken mark") << "{{@|half {{@ {{@x";
    QTest::newRow("entities and quotes") << "&amp; \"q\" &lt;";
}

void TestPopupRows::hostileText()
{
    QFETCH(QString, text);
    QElapsedTimer timer;
    timer.start();

    DingMsgData ding;
    ding.sessionId = QStringLiteral("s");
    ding.createrNickName = text;
    ding.msgContent = text;
    // The QPointer becomes null if the box is destroyed before the delete below, so that delete
    // can't free it a second time.
    QPointer<BiuMsgBox> dingBox = new BiuMsgBox;
    dingBox->setDingMsgData(ding);
    QVERIFY(showsAsTyped(rowLabelText(dingBox, "lbl_text"), text));
    QVERIFY(showsAsTyped(rowLabelText(dingBox, "Sender_lab"), text + "newReceiveBiu"));
    delete dingBox;

    DingReplyData reply;
    reply.replierName = text;
    reply.content = text;
    QPointer<BiuMsgBox> replyBox = new BiuMsgBox;
    replyBox->setDingReplyMsg(reply);
    QVERIFY(showsAsTyped(rowLabelText(replyBox, "lbl_text"), text));
    delete replyBox;

    BiuMsgBox duuBox;
    DuuMsgData duu;
    duu.createrShowName = text;
    duu.msgContent = text;
    duuBox.setDuuMsgData(duu);
    QVERIFY(showsAsTyped(rowLabelText(&duuBox, "lbl_text"), text + ':' + text));

    MessageData file;
    file.displayKind = 1;
    file.fileName = text;
    file.displayName = text;
    FileMsgBox::instance()->setdata(kZhang, file);
    QVERIFY(showsAsTyped(rowLabelText(FileMsgBox::instance(), "FileName_lab"), text));
    // The singleton popups are shared by all rows of this test, so each one is put away once its
    // text has been checked.
    FileMsgBox::instance()->close();

    AVMsgBox::instance()->showCallInvite(QStringLiteral("inv"), kNoName, 0, QString(), QString());
    // The invite came from a contact without a name. This event then delivers a contact map that
    // gives the hostile text as the name, so the label is changed after the popup is up.
    sendToMain(4105, payload(heapContactMap({ kNoName }, text)));
    QVERIFY(rowLabelText(AVMsgBox::instance(), "lbl_text").startsWith(text.left(64)));
    AVMsgBox::instance()->slot_refuse();

    TrayNoticeData request;
    request.kind = 1;
    request.requestId = QStringLiteral("r-hostile");
    request.name = text;
    VNCMsgBox::instance()->setTrayNotice(request);
    const QString remote = rowLabelText(VNCMsgBox::instance(), "lbl_text");
    // The fixed ending must survive even when the name is a megabyte long: only the name may be
    // shortened. The ending is then cut off and the rest is compared with the name alone.
    QVERIFY(remote.endsWith(QStringLiteral("requestremote")));
    QVERIFY(showsAsTyped(remote.chopped(int(qstrlen("requestremote"))), text));
    VNCMsgBox::instance()->dismiss();

    MessageData call;
    call.displayName = text;
    SipPhoneMsgBox::instance()->setCallData(call);
    const QString caller = rowLabelText(SipPhoneMsgBox::instance(), "lbl_text");
    QVERIFY(showsAsTyped(caller.chopped(int(qstrlen("requestcall"))), text));
    SipPhoneMsgBox::instance()->hide();

    MyProfileData me;
    me.card.nickName = text;
    CommonFun::setMyProfileData(me);
    // The name comes from the shared profile, so the profile has to be set before the popup is
    // shown.
    AndroidMsg::instance()->showAtCorner();
    QVERIFY(showsAsTyped(rowLabelText(AndroidMsg::instance(), "nameLabel"), text));
    AndroidMsg::instance()->slot_close();
    m_bed->useContext();

    CQuickMsgNoticeWidget quick;
    MessageData message;
    message.senderName = text;
    message.content = text;
    quick.setData(kZhang, message);
    QVERIFY(showsAsTyped(rowLabelText(&quick, "label_content"), text));
    // Unlike the content line, the sender must be there in full, without an ellipsis.
    QCOMPARE(rowLabelText(&quick, "label_sender"), text);

    // The limit covers all the popups together for one row, so a single slow layout of the long
    // text is enough to break it.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

TOVANE_TEST_MAIN(TestPopupRows, QApplication)
#include "tst_popup_rows.moc"
