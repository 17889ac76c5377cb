// The other-terminal notice: what it says per event and terminal, the user's
// name shortened, its life of 15 s, and dragging it.
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "corner/androidmsg.h"
#include "corner/cornerpopups.h"
#include "popuptestkit.h"
#include "records/contacts/myprofiledata.h"
#include "testmain.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

using namespace PopupTestKit;

namespace {

// Reads a label of the current notice by object name; the name must exist, as the result is used
// unchecked.
QString terminalLabelText(const char *name)
{
    return AndroidMsg::instance()->findChild<QLabel *>(QLatin1String(name))->text();
}

// Replaces the whole profile of the signed-in user. The jid stays kUser; only the name and the
// employee code vary between tests.
void setMyName(const QString &nickName, const QString &code)
{
    MyProfileData me;
    me.jid = kUser;
    me.card.nickName = nickName;
    me.card.employeeCode = code;
    CommonFun::setMyProfileData(me);
}

} // namespace

// The notice deletes itself when its time is up or it is closed, so the tests fetch it again
// through instance() and use a QPointer where they need to see it go.
class TestOtherTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void events_data();
    void events();
    void names_data();
    void names();
    void defaultAvatar();
    void livesFifteenSeconds();
    void drag();
    void changePasswordDoesNothing();

private:
    Bed *m_bed = nullptr;
};

void TestOtherTerminal::initTestCase()
{
    // The pictures are named relative to the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_bed = new Bed(QStringLiteral("otherterminal"));
    QVERIFY(CornerPopups::install());
}

void TestOtherTerminal::cleanupTestCase()
{
    delete m_bed;
}

void TestOtherTerminal::cleanup()
{
    // A QPointer turns null when its object is destroyed, which shows that the notice is really
    // deleted and not merely hidden.
    QPointer<AndroidMsg> notice = AndroidMsg::instance();
    notice->slot_close();
    // The deletion may come after slot_close() returns, so the event loop runs until it has
    // happened. The next test then starts with a new notice.
    QTRY_VERIFY(notice.isNull());
    m_bed->useContext();
}

void TestOtherTerminal::events_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("clientType");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("terminal");
    // In the order of the client types 0, 1 and 5. The last text is the general one, for a type
    // that is neither phone nor Pad.
    const QStringList terminals { QStringLiteral("通过手机客户端"), QStringLiteral("通过Pad客户端"),
                                  QStringLiteral("通过客户端") };
    for (int code : { 4098, 4099 }) {
        // Counts positions in the list of terminals, not client types: type 5 takes entry 2.
        int row = 0;
        for (int type : { 0, 1, 5 })
            QTest::addRow("%d, client %d", code, type)
                << code << type << (code == 4099 ? "登录" : "下线") << terminals.at(row++);
    }
}

void TestOtherTerminal::events()
{
    QFETCH(int, code);
    QFETCH(int, clientType);
    QFETCH(QString, state);
    QFETCH(QString, terminal);
    // The program's own Chinese texts, where "mobileclient" holds the terminal word.
    QTranslator chinese;
    QVERIFY(chinese.load(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    sendToMain(code, payload(qint32(clientType)));
    AndroidMsg *notice = AndroidMsg::instance();
    // The texts are copied while the translator is installed, since removing it sends a language
    // change that may alter the labels. The comparisons come after the removal because a failing
    // one leaves the function at once.
    const QStringList shown { terminalLabelText("titleInfoLabel"),
                              terminalLabelText("logininfoLabel"), terminalLabelText("label_4"),
                              terminalLabelText("nameLabel") };
    QCoreApplication::removeTranslator(&chinese);
    QVERIFY(notice->isVisible());
    // The state word is expected twice, in the title and in the line below it.
    QCOMPARE(shown, (QStringList { state, state, terminal, QStringLiteral("我自己") }));
}

void TestOtherTerminal::names_data()
{
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    // The rows fix a limit of 12 units, where a Latin letter counts as one and a Chinese character
    // as two. Twelve letters or six characters fit; one more is cut and replaced by an ellipsis.
    const QString twelve = QStringLiteral("abcdefghijkl");
    QTest::newRow("12 Latin letters") << twelve << "" << twelve;
    QTest::newRow("13 Latin letters") << twelve + "m"
                                      << "" << twelve + QChar(0x2026);
    QTest::newRow("6 CJK") << "一二三四五六"
                           << ""
                           << "一二三四五六";
    QTest::newRow("7 CJK") << "一二三四五六七"
                           << "" << QStringLiteral("一二三四五六") + QChar(0x2026);
    // The first three characters take 2 + 1 + 2 = 5 units, which leaves 7 for "bcdefgh"; "ij" is
    // dropped.
    QTest::newRow("mixed") << "张a伟bcdefghij"
                           << "" << QStringLiteral("张a伟bcdefgh") + QChar(0x2026);
    QTest::newRow("markup kept as text") << "<b>x</b>"
                                         << ""
                                         << "<b>x</b>";
    // The employee code follows in brackets and appears only when there is one.
    QTest::newRow("with code") << "张伟"
                               << "E0042"
                               << "张伟(E0042)";
}

void TestOtherTerminal::names()
{
    QFETCH(QString, nickName);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    // The profile is set before the event, so the name is in place when the notice is filled.
    setMyName(nickName, code);
    sendToMain(4099, payload(qint32(0)));
    QLabel *name = AndroidMsg::instance()->findChild<QLabel *>("nameLabel");
    QCOMPARE(name->text(), shown);
    QCOMPARE(name->textFormat(), Qt::PlainText);
    // An opening bracket may appear only if the row has a code, so an empty code must not leave
    // "()" behind the name.
    QVERIFY(!name->text().contains('(') || !code.isEmpty());
}

void TestOtherTerminal::defaultAvatar()
{
    sendToMain(4099, payload(qint32(0)));
    const QPixmap *head = AndroidMsg::instance()->findChild<QLabel *>("headLabel")->pixmap();
    // pixmap() gives a null pointer when the label has no picture, so the pointer is checked
    // before the picture itself.
    QVERIFY(head && !head->isNull());
}

void TestOtherTerminal::livesFifteenSeconds()
{
    sendToMain(4098, payload(qint32(0)));
    QPointer<AndroidMsg> first = AndroidMsg::instance();
    QTimer *timer = first->findChild<QTimer *>();
    // The life goes through TimeoutScale, so the test compares with the scaled value and not with
    // 15000 itself.
    QCOMPARE(timer->interval(), TimeoutScale::scaled(15000));
    // Longer than the tolerance of 200 ms used below. If the second event did not restart the
    // timer, at least 300 ms would be gone and the check of the remaining time would fail.
    QTest::qWait(300);
    // A second event reuses the window and starts its time again.
    sendToMain(4099, payload(qint32(1)));
    QCOMPARE(AndroidMsg::instance(), first.data());
    QVERIFY(timer->remainingTime() > TimeoutScale::scaled(15000) - 200);
    // Relies on a scale that brings the 15 s below 3 s; at full length this wait would run out.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 3000);
    sendToMain(4099, payload(qint32(1)));
    // After the first notice has died, a new event must bring up a fresh one.
    QVERIFY(AndroidMsg::instance()->isVisible());
}

void TestOtherTerminal::drag()
{
    sendToMain(4099, payload(qint32(0)));
    AndroidMsg *notice = AndroidMsg::instance();
    const QPoint start = notice->pos();
    const QPoint grip = notice->mapToGlobal(QPoint(20, 20));
    // Pressed at (20, 20) inside the notice, with the matching screen position, so that the drag
    // starts from a consistent point.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), grip, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice, &press);
    // Only the screen position changes, by 30 to the left and 40 up, while the local one stays as
    // it was. The notice must therefore follow the screen position.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), grip - QPoint(30, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice, &move);
    QCOMPARE(notice->pos(), start - QPoint(30, 40));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), grip, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice, &release);
    QCoreApplication::sendEvent(notice, &move);
    QCOMPARE(notice->pos(), start - QPoint(30, 40));
}

void TestOtherTerminal::changePasswordDoesNothing()
{
    sendToMain(4099, payload(qint32(0)));
    AndroidMsg *notice = AndroidMsg::instance();
    QLabel *changePassword = notice->findChild<QLabel *>("changePwdlabel");
    QTest::mouseClick(changePassword, Qt::LeftButton);
    // Clicking the label must not close the notice.
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->findChildren<QWidget *>().size() > 0, true);
}

TOVANE_TEST_MAIN(TestOtherTerminal, QApplication)
#include "tst_other_terminal.moc"
