// The reminder of a booked live broadcast or meeting, driven through the
// inbound row and the tray: its texts per kind, the checks before AvCore gets
// the booking, AvCore loaded on demand or missing, its 60 s, and one window
// refilled while it shows.
#include "busrecorder.h"
#include "core/commonfun.h"
#include "corner/cornerpopups.h"
#include "corner/liveappointtip.h"
#include "modalanswerer.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "popuptestkit.h"
#include "standinbed.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

using namespace PopupTestKit;

namespace {

// The name under which the recorder files messages to the plug-in. Whether it is loaded is asked
// by PLUGIN_ID_AVCORE instead.
const QString kAvCore = QStringLiteral("AvCore");

// translate() returns the key itself when no translation is found, so a missing catalogue would
// compare key with key. The join_conference check in initTestCase rules that out.
QString catalogueText(const char *key)
{
    return QCoreApplication::translate("LiveAppointTip", key);
}

// The live reminder, or null when none exists.
LiveAppointTip *shownBookingTip()
{
    // The list of top-level widgets includes hidden ones, so a tip that is closed but not yet
    // deleted can still be found here. Tests that open a second tip have to wait for the first to
    // go before they look.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *tip = qobject_cast<LiveAppointTip *>(widget))
            return tip;
    }
    return nullptr;
}

// Needs an existing tip with a label of that name, as neither lookup is checked. tipButton leaves
// the check to its callers too.
QString tipLabelText(const char *name)
{
    return shownBookingTip()->findChild<QLabel *>(QLatin1String(name))->text();
}

QPushButton *tipButton(const char *name)
{
    return shownBookingTip()->findChild<QPushButton *>(QLatin1String(name));
}

// Type 2 is a live broadcast, 0 a voice and 1 a video meeting; kind 2 marks an important meeting
// and roomType 1 a large room. The tip is up by the time this returns, so callers look for it at
// once.
void sendBooking(const QString &id, const QString &title, int type, int kind = 0,
                 int roomType = 0)
{
    sendToMain(5064, payload(id, qint32(7), title, qint32(type), qint32(kind), qint32(roomType)));
}

// Every switch a booking can need, less those named.
QMap<QString, QString> switchesWithout(const QStringList &missing)
{
    // A missing switch is left out of the map altogether, not entered with another value.
    QMap<QString, QString> switches;
    for (const char *name : { "DIRECT_BROADCAST", "Zo-VOICE-CONFERENCE", "IMPORTANT-VOICE",
                              "Zo-VIDEO-CONFERENCE", "IMPORTANT-VIDEO",
                              "Zo_VIDEO_MEETING_BIG_CREATE" }) {
        if (!missing.contains(QLatin1String(name)))
            switches.insert(QLatin1String(name), QStringLiteral("1"));
    }
    return switches;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here:
// avCoreThatCannotLoad needs AvCore not loaded yet, avCoreLoadedOnDemand loads it, and accept
// relies on it being there.
class TestBookingTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void avCoreThatCannotLoad();
    void avCoreLoadedOnDemand();
    void texts_data();
    void texts();
    void emptyIdShowsNothing();
    void accept_data();
    void accept();
    void closesAfterItsMinute();
    void refilledWhileShown();
    void nextTipIsFresh_data();
    void nextTipIsFresh();
    void closeButtons_data();
    void closeButtons();

private:
    // Created in initTestCase and deleted in cleanupTestCase; it has no parent to delete it.
    Bed *m_bed = nullptr;
    QTranslator m_chinese;
    // The usual plug-ins folder, kept so that avCoreThatCannotLoad can put it back and the next
    // test can load AvCore.
    QString m_pluginsDir;
};

void TestBookingTip::initTestCase()
{
    // Makes relative paths resolve beside the executable, whatever folder the test is started
    // from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QVERIFY(m_chinese.load(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
    // Proves that the catalogue is in force, without which the text comparisons below would mean
    // nothing.
    QCOMPARE(catalogueText("join_conference"), QStringLiteral("加入会议"));
    // AvCore is not loaded at first; it loads on demand.
    m_bed = new Bed(QStringLiteral("bookingtip"), false);
    m_pluginsDir = PluginManager::pluginsDirectory();
    m_bed->recorder()->watchMain();
    QVERIFY(CornerPopups::install());
}

void TestBookingTip::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_chinese);
    delete m_bed;
}

void TestBookingTip::init()
{
    // accept installs a context of its own, so each test begins by going back to the bed's.
    // Clearing the recorder lets the message counts start from zero.
    m_bed->useContext();
    CommonFun::setConnected(true);
    m_bed->clear();
}

void TestBookingTip::cleanup()
{
    // Some tests end with the tip still up. It is closed and its deletion awaited, because a
    // leftover window would be refilled by the next booking or found by the next lookup.
    if (LiveAppointTip *tip = shownBookingTip()) {
        QPointer<LiveAppointTip> closing = tip;
        tip->close();
        QTRY_VERIFY(closing.isNull());
    }
}

void TestBookingTip::avCoreThatCannotLoad()
{
    // A plug-ins folder without AvCore.dll.
    PluginManager::setPluginsDirectory(
        StandinBed::makePluginsDir(QStringLiteral("bookingtip-noavcore")));
    sendBooking(QStringLiteral("b1"), QStringLiteral("周会"), 1);
    QPointer<LiveAppointTip> tip = shownBookingTip();
    QVERIFY(tip);
    tipButton("btnBegin")->click();
    QTRY_VERIFY(tip.isNull());
    QVERIFY(!PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)));
    // The load was asked for once and failed, yet the tip closes all the same.
    QCOMPARE(m_bed->received(QStringLiteral("Main"), 5119).size(), 1);
    m_bed->recorder()->watchPlugins();
    // Leaves 50 ms for a late message to arrive, so that the empty result means that nothing was
    // sent.
    QTest::qWait(50);
    QVERIFY(m_bed->received(kAvCore, 5065).isEmpty());
    PluginManager::setPluginsDirectory(m_pluginsDir);
}

void TestBookingTip::avCoreLoadedOnDemand()
{
    sendBooking(QStringLiteral("b2"), QStringLiteral("发布会"), 2);
    QPointer<LiveAppointTip> tip = shownBookingTip();
    tipButton("btnBegin")->click();
    // Loaded through 5119, then the booking posted to it.
    QCOMPARE(m_bed->received(QStringLiteral("Main"), 5119).size(), 1);
    QCOMPARE(arg(m_bed->received(QStringLiteral("Main"), 5119).first(), 0).toString(),
             QLatin1String(PLUGIN_ID_AVCORE));
    QVERIFY(PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)));
    // The plug-in exists only since the click, so the recorder can watch it only from here. The
    // booking was posted and is delivered once events run, so it is still caught.
    m_bed->recorder()->watchPlugins();
    QVERIFY(m_bed->waitFor(kAvCore, 5065));
    const QJsonObject booking = m_bed->received(kAvCore, 5065).first();
    QCOMPARE(arg(booking, 0).toString(), QStringLiteral("b2"));
    // AvCore gets the id first and the type second, not the argument order of the inbound row,
    // where the type is fourth.
    QCOMPARE(arg(booking, 1).toInt(), 2);
    QTRY_VERIFY(tip.isNull());
}

void TestBookingTip::texts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("tip");
    // The title goes into the text through arg(), so the expected text is the complete sentence
    // and not only the pattern.
    QTest::newRow("live") << 2 << catalogueText("startLive") << catalogueText("donotStartYet")
                          << catalogueText("yourscheduledLiveToTime").arg("产品发布");
    // Voice and video meetings share the same texts; only the live broadcast has its own.
    for (int type : { 0, 1 })
        QTest::addRow("meeting type %d", type)
            << type << catalogueText("join_conference") << QStringLiteral("暂不加入")
            << catalogueText("meetingappointedsubjectouttime").arg("产品发布");
}

void TestBookingTip::texts()
{
    QFETCH(int, type);
    QFETCH(QString, begin);
    QFETCH(QString, cancel);
    QFETCH(QString, tip);
    sendBooking(QStringLiteral("b1"), QStringLiteral("产品发布"), type);
    QVERIFY(shownBookingTip() && shownBookingTip()->isVisible());
    QCOMPARE(tipButton("btnBegin")->text(), begin);
    QCOMPARE(tipButton("btnCancel")->text(), cancel);
    QCOMPARE(tipLabelText("lblTip"), tip);
    QCOMPARE(tipLabelText("lblTitle"), catalogueText("remind"));
    QVERIFY(tipLabelText("lblTip").contains(QStringLiteral("产品发布")));
    // The other tests depend on this attribute: they take a null QPointer as the sign that the tip
    // has closed.
    QVERIFY(shownBookingTip()->testAttribute(Qt::WA_DeleteOnClose));
}

void TestBookingTip::emptyIdShowsNothing()
{
    sendBooking(QString(), QStringLiteral("无编号"), 2);
    // Needs no wait, since a booking that does show a tip has it up when sendBooking returns.
    QVERIFY(!shownBookingTip());
}

// A passing row often lacks a switch that does not apply to it, which shows that the switch is not
// consulted. The "voice" row, for one, passes without IMPORTANT-VOICE, while the "important voice"
// row passes without Zo-VOICE-CONFERENCE.
void TestBookingTip::accept_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("switchesLoaded");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("roomType");
    QTest::addColumn<QString>("notice"); // empty: the booking reaches AvCore

    const QStringList none;
    // No switch is missing here, so the lost connection is the only cause of the notice.
    QTest::newRow("offline") << false << true << none << 2 << 0 << 0 << "isOfflinePleaseLogin";
    QTest::newRow("live") << true << true << none << 2 << 0 << 0 << "";
    QTest::newRow("live, switched off")
        << true << true << QStringList { "DIRECT_BROADCAST" } << 2 << 0 << 0 << "functionclose";
    QTest::newRow("voice")
        << true << true << QStringList { "IMPORTANT-VOICE" } << 0 << 0 << 0 << "";
    QTest::newRow("voice, switched off")
        << true << true << QStringList { "Zo-VOICE-CONFERENCE" } << 0 << 0 << 0 << "functionclose";
    QTest::newRow("important voice")
        << true << true << QStringList { "Zo-VOICE-CONFERENCE" } << 0 << 2 << 0 << "";
    QTest::newRow("important voice, switched off")
        << true << true << QStringList { "IMPORTANT-VOICE" } << 0 << 2 << 0 << "functionclose";
    QTest::newRow("video")
        << true << true << QStringList { "IMPORTANT-VIDEO" } << 1 << 0 << 0 << "";
    QTest::newRow("video, switched off")
        << true << true << QStringList { "Zo-VIDEO-CONFERENCE" } << 1 << 0 << 0 << "functionclose";
    QTest::newRow("important video in a large room")
        << true << true << QStringList { "Zo-VIDEO-CONFERENCE" } << 1 << 2 << 1 << "";
    QTest::newRow("important video, large rooms switched off")
        << true << true << QStringList { "Zo_VIDEO_MEETING_BIG_CREATE" } << 1 << 2 << 1
        << "functionclose";
    QTest::newRow("important video switched off, small room")
        << true << true << QStringList { "IMPORTANT-VIDEO", "Zo_VIDEO_MEETING_BIG_CREATE" } << 1
        << 2 << 0 << "functionclose";
    // The large-room switch counts for ordinary video meetings as well as for important ones.
    QTest::newRow("video in a large room, large rooms switched off")
        << true << true << QStringList { "Zo_VIDEO_MEETING_BIG_CREATE" } << 1 << 0 << 1
        << "functionclose";
    QTest::newRow("another meeting kind needs no switch")
        << true << true
        << QStringList { "Zo-VOICE-CONFERENCE", "IMPORTANT-VOICE" } << 0 << 1 << 0 << "";
    // Naming every key as missing leaves an empty map. The list still counts as loaded, and type 5
    // passes even with roomType 1.
    QTest::newRow("another type needs no switch")
        << true << true << QStringList(switchesWithout({}).keys()) << 5 << 0 << 1 << "";
    // Here setFeatureSwitches is not called at all, which differs from loading an empty list: an
    // important video meeting in a large room passes.
    QTest::newRow("before the switch list, everything passes")
        << true << false << QStringList() << 1 << 2 << 1 << "";
}

void TestBookingTip::accept()
{
    QFETCH(bool, connected);
    QFETCH(bool, switchesLoaded);
    QFETCH(QStringList, missing);
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, roomType);
    QFETCH(QString, notice);

    // A new context for each row keeps the switches of one row from reaching the next.
    AppContext context;
    LoginUserInfo account;
    account.userId = kUser;
    context.setLoginUserInfo(&account);
    if (switchesLoaded)
        context.setFeatureSwitches(switchesWithout(missing));
    // AvCore was loaded on demand by the cases before.
    context.setPluginLoaded(QLatin1String(PLUGIN_ID_AVCORE), true);
    CommonFun::setAppContext(&context);
    CommonFun::setConnected(connected);

    sendBooking(QStringLiteral("b-accept"), QStringLiteral("评审"), type, kind, roomType);
    QPointer<LiveAppointTip> tip = shownBookingTip();
    QVERIFY(tip);
    // Has to exist before the click: a modal notice runs its own event loop, and click() would not
    // return until something closed it.
    ModalAnswerer answerer;
    m_bed->recorder()->watchPlugins();
    tipButton("btnBegin")->click();

    if (notice.isEmpty()) {
        QCOMPARE(answerer.seen(), 0);
        QVERIFY(m_bed->waitFor(kAvCore, 5065));
        const QJsonObject booking = m_bed->received(kAvCore, 5065).first();
        QCOMPARE(arg(booking, 0).toString(), QStringLiteral("b-accept"));
        QCOMPARE(arg(booking, 1).toInt(), type);
        QTRY_VERIFY(tip.isNull());
    } else {
        // One modal notice, closed by the answerer; the reminder stays
        // without its timer (the scaled minute passes and it is still up).
        QCOMPARE(answerer.seen(), 1);
        QVERIFY(answerer.showed(catalogueText("tip")));
        // The column holds a catalogue key, which is translated here, so the row checks which
        // notice was shown and not merely that there was one.
        QVERIFY2(answerer.showed(catalogueText(notice.toLatin1().constData())),
                 qPrintable(answerer.texts().first().join('|')));
        QVERIFY(tip && tip->isVisible());
        // 800 ms outlasts the scaled minute of 600 ms, so a timer still running would have closed
        // the tip by now.
        QTest::qWait(800);
        QVERIFY(tip && tip->isVisible());
        QVERIFY(m_bed->received(kAvCore, 5065).isEmpty());
    }
    // The context and the account are locals. The bed's context goes back in before they end, and
    // the account is detached because it is destroyed before the context that points to it.
    m_bed->useContext();
    context.setLoginUserInfo(nullptr);
}

void TestBookingTip::closesAfterItsMinute()
{
    sendBooking(QStringLiteral("b1"), QStringLiteral("例会"), 0);
    QPointer<LiveAppointTip> tip = shownBookingTip();
    QVERIFY(tip);
    // A minute at a hundredth: 600 ms.
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 3000);
    // Running out of time counts as declining: the booking is not passed on.
    QVERIFY(m_bed->received(kAvCore, 5065).isEmpty());
}

void TestBookingTip::refilledWhileShown()
{
    sendBooking(QStringLiteral("b1"), QStringLiteral("第一场"), 0);
    QPointer<LiveAppointTip> first = shownBookingTip();
    // The first minute would end at 600 ms. The refill at 400 ms moves the end to about 1000 ms,
    // so the check near 800 ms falls between the two and tells a restarted timer from one that
    // kept running.
    QTest::qWait(400);
    sendBooking(QStringLiteral("b2"), QStringLiteral("第二场"), 2);
    // The same pointer shows that the second booking went into the open window and no second one
    // was made.
    QCOMPARE(shownBookingTip(), first.data());
    QVERIFY(tipLabelText("lblTip").contains(QStringLiteral("第二场")));
    QCOMPARE(tipButton("btnBegin")->text(), catalogueText("startLive"));
    // The refill counts its minute afresh: still up when the first would have ended.
    QTest::qWait(400);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 3000);
}

void TestBookingTip::nextTipIsFresh_data()
{
    QTest::addColumn<bool>("beforeDeletion");
    QTest::newRow("after the closed tip went") << false;
    // A closed window is deleted only later: the next booking must not go to it.
    QTest::newRow("before the closed tip is deleted") << true;
}

void TestBookingTip::nextTipIsFresh()
{
    QFETCH(bool, beforeDeletion);
    sendBooking(QStringLiteral("b1"), QStringLiteral("会议"), 1);
    // Fixes the meeting text first, so that the live text at the end can only come from the second
    // booking.
    QCOMPARE(tipButton("btnCancel")->text(), QStringLiteral("暂不加入"));
    QPointer<LiveAppointTip> meeting = shownBookingTip();
    tipButton("btnCancel")->click();
    // Without this wait no events run between the click and the next booking, so the closed tip
    // still exists when that booking arrives.
    if (!beforeDeletion)
        QTRY_VERIFY(meeting.isNull());
    sendBooking(QStringLiteral("b2"), QStringLiteral("直播"), 2);
    // Awaited in both rows before the lookups, which could otherwise return the old tip instead of
    // the new one.
    QTRY_VERIFY(meeting.isNull());
    QVERIFY(shownBookingTip());
    QCOMPARE(tipButton("btnCancel")->text(), catalogueText("donotStartYet"));
}

void TestBookingTip::closeButtons_data()
{
    QTest::addColumn<QString>("closer");
    QTest::newRow("not yet") << "btnCancel";
    QTest::newRow("close glyph") << "btnClose";
}

void TestBookingTip::closeButtons()
{
    QFETCH(QString, closer);
    sendBooking(QStringLiteral("b1"), QStringLiteral("会议"), 0);
    QPointer<LiveAppointTip> tip = shownBookingTip();
    QWidget *widget = tip->findChild<QWidget *>(closer);
    // A closer is either a push button itself or a widget that holds one, and the second kind is
    // clicked through its inner button.
    if (auto *push = qobject_cast<QPushButton *>(widget))
        push->click();
    else
        QTest::mouseClick(widget->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY(tip.isNull());
    // Closing by either button must not hand the booking to AvCore.
    QVERIFY(m_bed->received(kAvCore, 5065).isEmpty());
}

// Supplies main() with a QApplication, which the tip needs because it is a widget.
TOVANE_TEST_MAIN(TestBookingTip, QApplication)
#include "tst_booking_tip.moc"
