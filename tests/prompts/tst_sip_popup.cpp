// The internet-phone popup: the caller and the request words, its life under
// the pointer, closing by caller, and buttons that only hide it.
#include "busrecorder.h"
#include "core/timeoutscale.h"
#include "corner/sipphonemsgbox.h"
#include "popuptestkit.h"
#include "testmain.h"

#include <QLabel>
#include <QTextDocument>
#include <QTimer>

using namespace PopupTestKit;

namespace {

// Only the caller's id and name are filled in; the other fields keep their defaults. The id is
// what closeByCaller() is later matched against.
MessageData call(const QString &callerId, const QString &callerName)
{
    MessageData message;
    message.senderJid = callerId;
    message.displayName = callerName; // the calling party's name
    return message;
}

SipPhoneMsgBox *sipBox()
{
    return SipPhoneMsgBox::instance();
}

// Found by type alone, so this relies on the popup's display timer being the first QTimer among
// its children. A second timer in the popup could make these checks read the wrong one.
QTimer *showTimer()
{
    return sipBox()->findChild<QTimer *>();
}

QLabel *callText()
{
    return sipBox()->findChild<QLabel *>(QStringLiteral("lbl_text"));
}

} // namespace

class TestSipPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void callerAndRequest_data();
    void callerAndRequest();
    void hidesByItself();
    void pointerKeepsItThenOneSecond();
    void closeByCaller_data();
    void closeByCaller();
    void buttonsOnlyHide_data();
    void buttonsOnlyHide();

private:
    Bed *m_bed = nullptr;
};

void TestSipPopup::initTestCase()
{
    m_bed = new Bed(QStringLiteral("sippopup"));
}

void TestSipPopup::cleanupTestCase()
{
    delete m_bed;
}

// The popup is a single instance shared by all the tests, so one left visible by the last test is
// hidden before the bed is cleared for the next.
void TestSipPopup::init()
{
    sipBox()->hide();
    m_bed->clear();
}

// The second column says whether the name must be cut. The cases range from a two-character name
// that fits whole to one of 1 << 20, or 1048576, characters.
void TestSipPopup::callerAndRequest_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "张伟" << false;
    QTest::newRow("long") << QString(60, QChar(0x5F20)) << true;
    QTest::newRow("department in brackets") << "张伟（研发中心信息技术部桌面运维支持组）" << true;
    QTest::newRow("ascii brackets") << "Zhang Wei (Research and Development Centre)" << true;
    QTest::newRow("markup") << "<img src=\"x.png\">" << true;
    QTest::newRow("huge") << QString(1 << 20, QLatin1Char('w')) << true;
}

void TestSipPopup::callerAndRequest()
{
    QFETCH(QString, caller);
    QFETCH(bool, elided);
    sipBox()->setCallData(call(kZhang, caller));
    QVERIFY(sipBox()->isVisible());
    const QString shown = callText()->text();
    QCOMPARE(callText()->textFormat(), Qt::PlainText);
    // The cut falls on the name only: the request words at the end survive however long the
    // caller's name is.
    QVERIFY(shown.endsWith(QStringLiteral("requestcall")));
    // U+2026 is the ellipsis character, expected exactly when the name was cut.
    QCOMPARE(shown.contains(QChar(0x2026)), elided);
    // A cut never leaves a bracket open: the bracketed part goes whole.
    QCOMPARE(shown.count(QChar(0xFF08)), shown.count(QChar(0xFF09)));
    QCOMPARE(shown.count(QLatin1Char('(')), shown.count(QLatin1Char(')')));
    if (!elided)
        QCOMPARE(shown, caller + QStringLiteral("requestcall"));
    // The tooltip holds the full text even when the label is cut. It may be plain or rich text, so
    // rich text is first turned back into plain text; a name such as the img tag must come out as
    // it was typed.
    QTextDocument tip;
    tip.setHtml(callText()->toolTip());
    QCOMPARE(Qt::mightBeRichText(callText()->toolTip()) ? tip.toPlainText() : callText()->toolTip(),
             caller + QStringLiteral("requestcall"));
}

void TestSipPopup::hidesByItself()
{
    sipBox()->setCallData(call(kZhang, QStringLiteral("张伟")));
    QVERIFY(sipBox()->isVisible());
    // A new popup starts with the scaled 5 s interval. The 3 s below is only the limit for the
    // polling.
    QCOMPARE(showTimer()->interval(), TimeoutScale::scaled(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!sipBox()->isVisible(), 3000);
}

void TestSipPopup::pointerKeepsItThenOneSecond()
{
    sipBox()->setCallData(call(kZhang, QStringLiteral("张伟")));
    enter(sipBox());
    // Entering stops the timer altogether instead of restarting it, so the popup stays for as long
    // as the pointer does.
    QVERIFY(!showTimer()->isActive());
    QTest::qWait(500);
    QVERIFY(sipBox()->isVisible());
    leave(sipBox());
    // The scaled 1 s after the pointer leaves, not the 5 s of a new popup.
    QVERIFY(showTimer()->isActive());
    QCOMPARE(showTimer()->interval(), TimeoutScale::scaled(1000));
    QTRY_VERIFY_WITH_TIMEOUT(!sipBox()->isVisible(), 3000);
}

// A matching id hides the popup and a different one leaves it alone. Closing a popup that is
// already hidden must not bring it back.
void TestSipPopup::closeByCaller_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("visibleAfter");
    QTest::newRow("shown, its caller") << true << kZhang << false;
    QTest::newRow("shown, another caller") << true << kNoName << true;
    QTest::newRow("hidden") << false << kZhang << false;
}

void TestSipPopup::closeByCaller()
{
    QFETCH(bool, shown);
    QFETCH(QString, id);
    QFETCH(bool, visibleAfter);
    // The call is set in the hidden case too, so the popup already knows this caller when the
    // close request arrives.
    sipBox()->setCallData(call(kZhang, QStringLiteral("张伟")));
    if (!shown)
        sipBox()->hide();
    sipBox()->closeByCaller(id);
    QCOMPARE(sipBox()->isVisible(), visibleAfter);
}

void TestSipPopup::buttonsOnlyHide_data()
{
    QTest::addColumn<QString>("slot");
    QTest::newRow("accept") << "slot_accept";
    QTest::newRow("refuse") << "slot_refuse";
    QTest::newRow("look up") << "slot_lookup";
    QTest::newRow("close") << "slot_close";
}

void TestSipPopup::buttonsOnlyHide()
{
    QFETCH(QString, slot);
    sipBox()->setCallData(call(kZhang, QStringLiteral("张伟")));
    // The slot is called by name through the meta-object, which works whatever its access level. A
    // misspelt name calls nothing, and the popup would then still be visible at the next check.
    QMetaObject::invokeMethod(sipBox(), qPrintable(slot));
    QVERIFY(!sipBox()->isVisible());
    QCOMPARE(SipPhoneMsgBox::instance(), sipBox());
    // A short run of the event loop gives anything queued by the button time to reach the
    // recorder, so the empty list covers late events as well.
    QTest::qWait(50);
    QVERIFY(m_bed->recorder()->events().isEmpty());
}

TOVANE_TEST_MAIN(TestSipPopup, QApplication)
#include "tst_sip_popup.moc"
