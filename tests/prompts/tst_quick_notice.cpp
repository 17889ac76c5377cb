// The quick message notice: where it slides to, hiding once, the reply, its
// lines, and the manager that keeps nothing yet.
#include "popuptestkit.h"
#include "quicknotice/cquickmsgnoticewidget.h"
#include "quicknotice/cquiclmsgnoticemgr.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QTextDocument>

using namespace PopupTestKit;

namespace {

// The sender is the same in every message. A group's row in lines() can therefore tell whether the
// notice shows the group's name or the person's.
MessageData message(int chatType, const QString &text)
{
    MessageData data;
    data.chatType = chatType;
    data.senderName = QStringLiteral("张伟");
    data.content = text;
    data.noticeContent.sc = QStringLiteral("a.pdf");
    return data;
}

// The leftmost place a widget has moved to: a slide that comes and goes
// between two looks of a busy test is still seen.
class LeftmostWatch : public QObject
{
public:
    // Starts from the widget's present place, so a widget that never moves reports that place. The
    // widget isn't owned and must outlive the constructor call; in slidesIn() the watch is
    // declared after the notice and so is destroyed first.
    explicit LeftmostWatch(QWidget *widget)
        : leftmost(widget->x())
    {
        widget->installEventFilter(this);
    }

    int leftmost;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A move event arrives after the position has changed, so x() is already the new place.
        // Returning false below lets the widget handle the event as usual.
        if (event->type() == QEvent::Move)
            leftmost = qMin(leftmost, static_cast<QWidget *>(watched)->x());
        return false;
    }
};

} // namespace

class TestQuickNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void slidesIn();
    void hidesOnce();
    void replyOpensConversation();
    void lines_data();
    void lines();
    void managerKeepsNothing();

private:
    Bed *m_bed = nullptr;
    // The tray manager keeps a pointer to this window, so cleanupTestCase() withdraws it before
    // the fixture is destroyed.
    RecordingMainWindow m_mainWindow;
};

void TestQuickNotice::initTestCase()
{
    m_bed = new Bed(QStringLiteral("quicknotice"));
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
}

void TestQuickNotice::cleanupTestCase()
{
    SystemTrayManager::instance()->setMainWindow(nullptr);
    delete m_bed;
}

void TestQuickNotice::init()
{
    // The window is shared by all tests, and replyOpensConversation() counts what was opened.
    m_mainWindow.opened.clear();
}

void TestQuickNotice::slidesIn()
{
    CQuickMsgNoticeWidget notice;
    const int desktop = QApplication::desktop()->width();
    // A notice waits with its left edge on the desktop's right edge, just out of sight.
    QCOMPARE(notice.geometry().x(), desktop);
    LeftmostWatch slide(&notice);
    notice.setData(kZhang, message(2, QStringLiteral("hello")));
    notice.slot_showWindow();
    QVERIFY(notice.isShown());
    // This is where the slide ends, known at once while the widget is still moving. On a desktop
    // 1920 wide with a notice 320 wide, x is 1920 - 320 - 50 = 1550.
    QCOMPARE(notice.shownGeometry(), QRect(desktop - notice.width() - 50, 100, 320, 60));
    // The scaled auto-hide can end the slide between two looks of a busy test.
    QTRY_VERIFY(slide.leftmost < desktop);
    QCOMPARE(notice.geometry().y(), 100);
    // Gone by itself after the scaled 5 s, back right of the desktop.
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isShown(), 2000);
    QTRY_COMPARE(notice.geometry().x(), desktop);
}

void TestQuickNotice::hidesOnce()
{
    CQuickMsgNoticeWidget notice;
    notice.slot_showWindow();
    notice.slot_hideWindow();
    QTRY_COMPARE(notice.geometry().x(), QApplication::desktop()->width());
    QVERIFY(!notice.isShown());
    // A second hide animates nothing: the notice stays where it was put.
    notice.move(0, 0);
    notice.slot_hideWindow();
    // Gives an animation, if one had wrongly started, time to move the notice away from the
    // corner.
    QTest::qWait(100);
    QCOMPARE(notice.pos(), QPoint(0, 0));
}

void TestQuickNotice::replyOpensConversation()
{
    CQuickMsgNoticeWidget notice;
    notice.setData(kZhang, message(2, QStringLiteral("hello")));
    notice.slot_showWindow();
    notice.slot_replay();
    QCOMPARE(m_mainWindow.opened, QStringList { kZhang + ":1:1" });
    // The notice counts as hidden at once, while its way back off the desktop still takes a
    // moment; hence the retrying comparison below.
    QVERIFY(!notice.isShown());
    QTRY_COMPARE(notice.geometry().x(), QApplication::desktop()->width());
    // The later time-out finds nothing to do.
    QTest::qWait(400);
    QCOMPARE(notice.geometry().x(), QApplication::desktop()->width());
    QCOMPARE(m_mainWindow.opened.size(), 1);
}

void TestQuickNotice::lines_data()
{
    QTest::addColumn<int>("chatType");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("elided");
    QTest::newRow("person, short") << 2 << kZhang << "hello"
                                   << "张伟" << false;
    // 300 characters don't fit on the line, so the label must end in an ellipsis while the tooltip
    // keeps the whole text.
    QTest::newRow("person, long") << 2 << kZhang << QString(300, QLatin1Char('x')) << "张伟"
                                  << true;
    QTest::newRow("markup") << 2 << kZhang << "<b>bold</b>"
                            << "张伟" << false;
    // For a group the first line is the group's remark, or its name when it has none, and not the
    // message's sender.
    QTest::newRow("group with a remark") << 3 << kRemarkGroup << "hi"
                                         << "设计评审" << false;
    QTest::newRow("group without one") << 3 << kGroup << "hi"
                                       << "项目组" << false;
}

void TestQuickNotice::lines()
{
    QFETCH(int, chatType);
    QFETCH(QString, jid);
    QFETCH(QString, text);
    QFETCH(QString, sender);
    QFETCH(bool, elided);
    CQuickMsgNoticeWidget notice;
    notice.setData(jid, message(chatType, text));
    QLabel *content = notice.findChild<QLabel *>(QStringLiteral("label_content"));
    QCOMPARE(notice.findChild<QLabel *>(QStringLiteral("label_sender"))->text(), sender);
    QCOMPARE(content->textFormat(), Qt::PlainText);
    QCOMPARE(content->text().endsWith(QChar(0x2026)), elided);
    if (!elided)
        QCOMPARE(content->text(), text);
    QTextDocument tip;
    // The tooltip may be escaped HTML, so it is read back as Qt would show it. An unescaped
    // "<b>bold</b>" would come back as "bold" and fail the comparison.
    tip.setHtml(content->toolTip());
    QCOMPARE(Qt::mightBeRichText(content->toolTip()) ? tip.toPlainText() : content->toolTip(),
             text);
}

void TestQuickNotice::managerKeepsNothing()
{
    const MessageData data = message(2, QStringLiteral("hello"));
    QVERIFY(CQuiclMsgNoticeMgr::instance()->addNotice(kZhang, &data));
    // A null message is accepted like a real one. The timer calls below have no result to check:
    // they only have to return.
    QVERIFY(CQuiclMsgNoticeMgr::instance()->addNotice(kZhang, nullptr));
    CQuiclMsgNoticeMgr::instance()->startTimer();
    CQuiclMsgNoticeMgr::instance()->slot_timeout();
}

TOVANE_TEST_MAIN(TestQuickNotice, QApplication)
#include "tst_quick_notice.moc"
