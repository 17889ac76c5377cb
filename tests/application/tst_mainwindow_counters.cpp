// The marks on the navigation bar: the unread-message badge, the notice
// badge and its count for the plug-ins, the customer-service dot and the
// taskbar's urgency hint; counts from outside as they may come.
#include "baseevent.h"
#include "busrecorder.h"
#include "cfeaturecontrol.h"
#include "core/commonfun.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "pluginids.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <climits>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// Gives null as long as the window has no label of that name, which customerServiceDot() uses to
// show that the dot does not exist yet.
QLabel *badge(const char *name)
{
    return window()->findChild<QLabel *>(QString::fromLatin1(name));
}

// The unrelated name keeps the list from being empty when no names are given. That matters because
// features count as on while no list is stored, so switching both off takes a list that names
// neither.
void useSwitchesBesideAStranger(const QStringList &names)
{
    QMap<QString, QString> switches { { QStringLiteral("NONE_OF_OURS"), QStringLiteral("1") } };
    for (const QString &name : names)
        switches.insert(name, QStringLiteral("1"));
    CFeatureControl::setFeatureSwitches(switches);
}

// Asks for the notice count with event 4503, sent in the name of the FeedPanel plug-in, and reads
// the number from the same event's payload.
int answeredCount()
{
    BaseEvent event(4503, QByteArray(), QLatin1String(PLUGIN_ID_MAIN),
                    QLatin1String(PLUGIN_ID_FEEDPANEL));
    // Sent synchronously, because the payload is read as the answer right after the send returns.
    event.async = false;
    StandinBed::probe(QStringLiteral("FeedPanel"))->sendAs(&event);
    QDataStream in(event.payload);
    qint32 count = -1;
    in >> count;
    return count;
}

// Whether the window asks for attention (the urgency hint of its native window).
bool urgent()
{
    // A widget has no window handle until its native window exists, and the handle may still lack
    // a platform window, so both are checked before the alert state is asked.
    QWindow *native = window()->windowHandle();
    return native && native->handle() && native->handle()->isAlertState();
}

} // namespace

class TestMainWindowCounters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void messageBadge_data();
    void messageBadge();
    void noticeCount_data();
    void noticeCount();
    void bothSwitchesOff();
    void failedAnswerKeepsTheBadge();
    void customerServiceDot();
    void badgePlaces_data();
    void badgePlaces();
    void urgencyHint_data();
    void urgencyHint();

private:
    // One window serves all the tests, so badges and counts carry over from one row to the next.
    MainWindowBed m_bed;
};

void TestMainWindowCounters::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("counters")));
    window();
}

void TestMainWindowCounters::init()
{
    // Drops the events recorded by earlier rows, so that the counts of sent events belong to the
    // current row. Badges are not reset.
    m_bed.recorder->clear();
}

void TestMainWindowCounters::cleanupTestCase()
{
    m_bed.stop();
}

// One digit takes a width of 20 and two digits take 24; from 100 on a single symbol replaces the
// number and the width is 20 again. Width 0 marks the rows that expect a hidden badge with empty
// text.
void TestMainWindowCounters::messageBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString many(QChar(0xE729));
    QTest::newRow("1") << 1 << "1" << 20;
    QTest::newRow("9") << 9 << "9" << 20;
    QTest::newRow("10") << 10 << "10" << 24;
    QTest::newRow("99") << 99 << "99" << 24;
    QTest::newRow("100") << 100 << many << 20;
    QTest::newRow("5000") << 5000 << many << 20;
    QTest::newRow("INT_MAX") << INT_MAX << many << 20;
    QTest::newRow("0 hides") << 0 << "" << 0;
    QTest::newRow("-1 hides") << -1 << "" << 0;
    QTest::newRow("-5 hides") << -5 << "" << 0;
}

void TestMainWindowCounters::messageBadge()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(int, width);
    // Shown first, so that the hiding rows hide something.
    window()->slot_showMessageCount(3);
    // The checks that follow do not wait, so the event must have been handled by the time this
    // returns.
    postFromStandin(4615, payload(qint32(count)));
    QLabel *shown = badge("messageBadge");
    QVERIFY(shown);
    QCOMPARE(shown->parentWidget(), child(QStringLiteral("btnMessage")));
    QCOMPARE(shown->text(), text);
    // isHidden() tells whether the label itself was hidden, whether or not the main window is on
    // screen; isVisible() would depend on the window too.
    QCOMPARE(!shown->isHidden(), width > 0);
    // Without this attribute a click on the badge would not reach the button beneath it.
    QVERIFY(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
    if (width > 0)
        QCOMPARE(shown->size(), QSize(width, 16));
    if (count >= 100)
        QCOMPARE(shown->font().pixelSize(), 20);
}

// The told column lists the arguments the FeedPanel plug-in must receive. The third is 0 with
// WEIBO_TOPIC on and 1 with BBS alone; an empty list means that no event may be sent.
void TestMainWindowCounters::noticeCount_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QVariantList>("told");
    QTest::newRow("5, colleague circle") << QStringList { "WEIBO_TOPIC" } << 5 << true
                                         << QVariantList { false, 5, 0, "img" };
    QTest::newRow("5, forum only") << QStringList { "BBS" } << 5 << true
                                   << QVariantList { false, 5, 1, "img" };
    QTest::newRow("0 hides untold") << QStringList { "WEIBO_TOPIC" } << 0 << false << QVariantList {};
    QTest::newRow("-5 hides untold") << QStringList { "BBS" } << -5 << false << QVariantList {};
    QTest::newRow("INT_MAX") << QStringList { "WEIBO_TOPIC" } << INT_MAX << true
                             << QVariantList { false, INT_MAX, 0, "img" };
}

void TestMainWindowCounters::noticeCount()
{
    QFETCH(QStringList, switches);
    QFETCH(int, count);
    QFETCH(bool, shown);
    QFETCH(QVariantList, told);
    useSwitchesBesideAStranger(switches);
    postFromStandin(4502, payload(qint32(count), QStringLiteral("img")));
    QLabel *notice = badge("noticeBadge");
    QVERIFY(notice);
    QCOMPARE(!notice->isHidden(), shown);
    // A hidden badge answers 0 and not the number received, so -5 comes back as 0.
    QTRY_COMPARE(answeredCount(), shown ? count : 0);
    const auto sent = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4502);
    if (told.isEmpty()) {
        QCOMPARE(sent.size(), 0);
    } else {
        // The event may arrive later than the badge changes, so the recorder is read anew on each
        // try; the list taken above would stay as it was.
        QTRY_COMPARE(eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4502).size(), 1);
        QCOMPARE(argsOf(eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4502).first()), told);
    }
}

void TestMainWindowCounters::bothSwitchesOff()
{
    useSwitchesBesideAStranger({ QStringLiteral("WEIBO_TOPIC") });
    postFromStandin(4502, payload(qint32(4), QStringLiteral("a")));
    QCOMPARE(answeredCount(), 4);
    // Delivers what the count of 4 still has queued before the recorder is cleared; otherwise that
    // event could be recorded afterwards and be taken for one caused by the dropped counts.
    QCoreApplication::sendPostedEvents();
    m_bed.recorder->clear();
    useSwitchesBesideAStranger({});
    postFromStandin(4502, payload(qint32(9), QStringLiteral("b")));
    // Even 0, which hides the badge while a switch is on, must change nothing here.
    postFromStandin(4502, payload(qint32(0), QStringLiteral("c")));
    // Dropped: the earlier count stands and nothing was told.
    QCOMPARE(answeredCount(), 4);
    QCOMPARE(badge("noticeBadge")->text(), QStringLiteral("4"));
    // Gives a wrongly queued event the chance to arrive, so that the zero below means something.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4502).size(), 0);
}

// Calls the slot directly with its success flag. The failed answer carries a count of 0, which
// would hide the badge if it were used; 12 must remain both on the badge and in the answer to
// plug-ins.
void TestMainWindowCounters::failedAnswerKeepsTheBadge()
{
    useSwitchesBesideAStranger({ QStringLiteral("WEIBO_TOPIC") });
    window()->slot_getNoticeCountDone(true, 12, 0, QStringLiteral("x"));
    QCOMPARE(badge("noticeBadge")->text(), QStringLiteral("12"));
    window()->slot_getNoticeCountDone(false, 0, 0, QString());
    QCOMPARE(badge("noticeBadge")->text(), QStringLiteral("12"));
    QVERIFY(!badge("noticeBadge")->isHidden());
    QCOMPARE(answeredCount(), 12);
}

// Needs a window that has not yet received a positive customer-service count, since the dot is
// created by the first one. Tests run in the order they are declared, so those that send 4793 with
// such counts come after this one.
void TestMainWindowCounters::customerServiceDot()
{
    QVERIFY(!badge("customerServiceDot"));
    postFromStandin(4793, payload(qint32(0), false));
    QVERIFY(!badge("customerServiceDot"));
    postFromStandin(4793, payload(qint32(INT_MAX), false));
    QLabel *dot = badge("customerServiceDot");
    QVERIFY(dot);
    QVERIFY(!dot->isHidden());
    // The dot shows no number, even for INT_MAX.
    QCOMPARE(dot->text(), QString());
    QCOMPARE(dot->size(), QSize(8, 8));
    QCOMPARE(dot->parentWidget(), child(QStringLiteral("btnCustomerService")));
    // A count below zero hides the dot although the second argument is true here.
    postFromStandin(4793, payload(qint32(-5), true));
    QVERIFY(dot->isHidden());
}

void TestMainWindowCounters::badgePlaces_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("offset"); // from the button's x; -1 for half its width
    QTest::newRow("messages") << 4615 << payload(qint32(5)) << "messageBadge" << "btnMessage" << -1;
    QTest::newRow("notices") << 4502 << payload(qint32(5), QStringLiteral("img")) << "noticeBadge"
                             << "btnDynamic" << -1;
    QTest::newRow("customer service") << 4793 << payload(qint32(5), false) << "customerServiceDot"
                                      << "btnCustomerService" << 45;
}

// Each mark sits over the right half of its button, 8 pixels down (the
// window does not show here, so the buttons keep their places meanwhile).
void TestMainWindowCounters::badgePlaces()
{
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(QString, mark);
    QFETCH(QString, button);
    QFETCH(int, offset);
    // The notice row needs one of its switches on, or its count would be dropped and no badge
    // would show.
    useSwitchesBesideAStranger({ QStringLiteral("WEIBO_TOPIC") });
    postFromStandin(code, request);
    QLabel *shown = badge(mark.toLatin1().constData());
    QVERIFY(shown);
    QVERIFY(!shown->isHidden());
    const QWidget *under = child(button);
    // For a button at x 200 with width 80, offset -1 gives x 240 and offset 45 gives x 245; y is 8
    // in both cases.
    QCOMPARE(shown->pos(), QPoint(under->x() + (offset < 0 ? under->width() / 2 : offset), 8));
}

void TestMainWindowCounters::urgencyHint_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<bool>("urgent");
    // The hint stays until the window is activated: the one that sets it comes last.
    QTest::newRow("hidden, flash") << true << true << false;
    QTest::newRow("shown, no flash") << false << false << false;
    QTest::newRow("shown, flash") << false << true << true;
}

void TestMainWindowCounters::urgencyHint()
{
    QFETCH(bool, hidden);
    QFETCH(bool, flash);
    QFETCH(bool, urgent);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // An alert has no effect on the active window, so the window must lose that state before the
    // event comes.
    QApplication::setActiveWindow(nullptr);
    // In the row that expects the hint, it must not be set beforehand, or the final check would
    // prove nothing. The global function needs its :: because the fetched column has the same
    // name.
    if (hidden)
        window()->hide();
    else
        QVERIFY(!urgent || !::urgent());
    postFromStandin(4793, payload(qint32(2), flash));
    // Shown again before the check, so that the state is read from a window on screen: a flash
    // asked for while it was hidden must not appear later.
    if (hidden)
        window()->show();
    QCOMPARE(::urgent(), urgent);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowCounters, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_counters.moc"
