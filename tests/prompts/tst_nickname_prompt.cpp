// The nickname prompt: its one button asks PeerPanel for the profile
// settings and hides it; one window for the process, in the corner, dragged.
#include "notices/nicknamemsg.h"
#include "pluginids.h"
#include "popuptestkit.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace PopupTestKit;

namespace {

// Reads a label of the one prompt window by object name. The name must exist, as the result is
// used unchecked.
QString promptLabelText(const char *name)
{
    return NicknameMsg::instance()->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

// The tests share one prompt window and run in the order of their declaration. That order matters:
// the corner is checked before drag() moves the window, and the original texts are read before the
// language change replaces them.
class TestNicknamePrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneWindow();
    void setNowAsksPeerPanelOnce();
    void placedInTheCorner();
    void drag();
    void languageChangeSetsTheKeys();

private:
    Bed *m_bed = nullptr;
};

void TestNicknamePrompt::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_bed = new Bed(QStringLiteral("nickname"), false);
}

void TestNicknamePrompt::cleanupTestCase()
{
    // The prompt goes first, while the bed it was used with still exists.
    delete NicknameMsg::instance();
    delete m_bed;
}

void TestNicknamePrompt::oneWindow()
{
    NicknameMsg *prompt = NicknameMsg::instance();
    QVERIFY(!prompt->isVisible());
    // A second call must give the same window, not a new one.
    QCOMPARE(NicknameMsg::instance(), prompt);
    QCOMPARE(prompt->size(), QSize(280, 178));
}

void TestNicknamePrompt::setNowAsksPeerPanelOnce()
{
    // Forgets what was recorded earlier, so that the count of 1 below refers to this click alone.
    m_bed->clear();
    NicknameMsg *prompt = NicknameMsg::instance();
    prompt->show();
    QVERIFY(QTest::qWaitForWindowExposed(prompt));
    // "setBtn" is a wrapper; the mouse has to hit the QPushButton inside it.
    QPushButton *setNow
        = prompt->findChild<PushButtonEx *>(QStringLiteral("setBtn"))->findChild<QPushButton *>();
    QTest::mouseClick(setNow, Qt::LeftButton);
    // Checked before any waiting: the prompt hides during the click itself, whether or not the
    // event has arrived yet.
    QVERIFY(!prompt->isVisible());
    QVERIFY(m_bed->waitFor(QStringLiteral("PeerPanel"), 4282));
    // Both queues drained: nothing more comes.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    const QList<QJsonObject> received = m_bed->received(QStringLiteral("PeerPanel"), 4282);
    // One click must give one event; waitFor() only shows that at least one came.
    QCOMPARE(received.size(), 1);
    const QJsonObject event = received.first();
    QCOMPARE(event.value("source").toString(), QString::fromLatin1(PLUGIN_ID_MAIN));
    QCOMPARE(event.value("target").toString(), QString::fromLatin1(PLUGIN_ID_PEERPANEL));
    QCOMPARE(event.value("async").toBool(), true);
    // A missing key would read as false, so this and the line above also prove that both keys are
    // present.
    QCOMPARE(event.value("flag").toBool(), true);
    // An absent or non-string value reads as an empty string too, so this check says only that no
    // payload text is sent.
    QCOMPARE(event.value("payload").toString(), QString());
    QVERIFY(event.value("values").toArray().isEmpty());
    // Nobody else hears of it.
    for (const char *other : { "TalkPanel", "PeerCore", "SignInPanel", "TalkCore", "SlabCore" })
        QVERIFY2(m_bed->received(QLatin1String(other), 4282).isEmpty(), other);
}

void TestNicknamePrompt::placedInTheCorner()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    NicknameMsg *prompt = NicknameMsg::instance();
    // Here the corner comes from the area's width and height. With 1920 x 1040 available and a
    // prompt of 280 x 178 it is (1640, 862).
    QCOMPARE(prompt->pos(),
             QPoint(available.width() - prompt->width(), available.height() - prompt->height()));
}

void TestNicknamePrompt::drag()
{
    NicknameMsg *prompt = NicknameMsg::instance();
    // A known starting place makes the result independent of the screen size.
    prompt->move(300, 200);
    prompt->show();
    QVERIFY(QTest::qWaitForWindowExposed(prompt));
    const QPoint press(40, 20);
    sendMouse(prompt, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // The pointer moves by (-50, 30) with the button held, so the window goes from (300, 200) to
    // (250, 230).
    sendMouse(prompt, QEvent::MouseMove, press + QPoint(-50, 30), Qt::LeftButton);
    sendMouse(prompt, QEvent::MouseButtonRelease, press + QPoint(-50, 30), Qt::NoButton);
    QCOMPARE(prompt->pos(), QPoint(250, 230));
    // Released: a move alone leaves it.
    sendMouse(prompt, QEvent::MouseMove, press + QPoint(10, 10), Qt::NoButton);
    QCOMPARE(prompt->pos(), QPoint(250, 230));
    prompt->hide();
}

void TestNicknamePrompt::languageChangeSetsTheKeys()
{
    // No translator is installed in this test program, so this is the text the prompt is built
    // with. It has to be read before the event below replaces it.
    QCOMPARE(promptLabelText("nameLabel"), QStringLiteral("您还没有设置昵称！"));
    // No catalogue: the keys themselves show, which proves they are set.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(NicknameMsg::instance(), &change);
    QCOMPARE(promptLabelText("label3"), QStringLiteral("tip"));
    QCOMPARE(promptLabelText("nameLabel"), QStringLiteral("youHaveNotSetNickname"));
    QCOMPARE(promptLabelText("label_4"), QStringLiteral("setNicknameHelpCmmunication"));
    QCOMPARE(NicknameMsg::instance()->findChild<PushButtonEx *>(QStringLiteral("setBtn"))->text(),
             QStringLiteral("setImmediately"));
}

TOVANE_TEST_MAIN(TestNicknamePrompt, QApplication)

#include "tst_nickname_prompt.moc"
