// The system notice: where it shows, a second notice replacing the first,
// outside text shown as typed, closing and showing again, its texts on a
// language change, and dragging it.
#include "notices/sysmessage.h"
#include "pushbuttonex.h"
#include "records/messages/messagedata.h"
#include "testmain.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTranslator>

namespace {

MessageData systemNotice(const QString &text)
{
    MessageData message;
    message.body = text;
    return message;
}

// The expected top-left corner, with 15 px left free at the right and 40 px at the bottom. On a
// 1920 x 1080 desktop, a 280 x 178 window belongs at x = 1920 - 280 - 15 = 1625 and y = 1080 - 178
// - 40 = 862.
QPoint cornerFor(const QWidget *window)
{
    const QWidget *desktop = QApplication::desktop();
    return QPoint(desktop->width() - window->width() - 15,
                  desktop->height() - window->height() - 40);
}

// A move reports no changed button, while a press or release reports the left one. The global
// point is mapped from where the widget is now, so once a drag has moved the window the same local
// point means another place on the screen.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Each test works on a new notice made in init() and deleted in cleanup(), so position, text and
// visibility do not carry over.
class TestSystemNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void placedNearTheCorner();
    void secondNoticeReplacesAndReturns();
    void shownAsTyped_data();
    void shownAsTyped();
    void closeHidesNextShows();
    void languageChange();
    void drag();

private:
    SysMessage *m_notice = nullptr;
};

void TestSystemNotice::initTestCase()
{
    // Relative paths are resolved from the program's own directory from here on, wherever the
    // tests were started.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void TestSystemNotice::init()
{
    m_notice = new SysMessage;
}

void TestSystemNotice::cleanup()
{
    delete m_notice;
    m_notice = nullptr;
}

void TestSystemNotice::placedNearTheCorner()
{
    // Size and window flags are checked before any message is shown, so they must already be set
    // by the constructor.
    QCOMPARE(m_notice->size(), QSize(280, 178));
    QVERIFY(m_notice->windowFlags() & Qt::Tool);
    QVERIFY(m_notice->windowFlags() & Qt::FramelessWindowHint);
    m_notice->slot_showMessage(systemNotice(QStringLiteral("系统将于今晚维护")));
    QVERIFY(m_notice->isVisible());
    QCOMPARE(m_notice->pos(), cornerFor(m_notice));
    QCOMPARE(m_notice->findChild<QTextEdit *>("textEdit")->toPlainText(),
             QStringLiteral("系统将于今晚维护"));
    QVERIFY(m_notice->findChild<QTextEdit *>("textEdit")->isReadOnly());
}

void TestSystemNotice::secondNoticeReplacesAndReturns()
{
    m_notice->slot_showMessage(systemNotice(QStringLiteral("first")));
    // Moved off the corner on purpose: without this, the position check below would pass even if
    // the second notice left the window where it was.
    m_notice->move(10, 20);
    m_notice->slot_showMessage(systemNotice(QStringLiteral("second")));
    // The whole text is compared, so a second notice added below the first would fail here.
    QCOMPARE(m_notice->findChild<QTextEdit *>("textEdit")->toPlainText(), QStringLiteral("second"));
    QCOMPARE(m_notice->pos(), cornerFor(m_notice));
}

// Each text would change if the edit took it for HTML: tags would vanish, the picture would be
// loaded, &lt; would turn into a bracket and the line breaks would collapse.
void TestSystemNotice::shownAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>bold</b> and <i>italic</i>";
    QTest::newRow("a picture") << "<img src=\"file:///etc/hostname\">look";
    QTest::newRow("entities") << "&lt;not a tag&gt; &amp;";
    QTest::newRow("lines") << "one\ntwo\n\nfour";
}

void TestSystemNotice::shownAsTyped()
{
    QFETCH(QString, text);
    m_notice->slot_showMessage(systemNotice(text));
    auto *edit = m_notice->findChild<QTextEdit *>("textEdit");
    QCOMPARE(edit->toPlainText(), text);
    // Nothing was read as markup: no picture, no bold run.
    QVERIFY(!edit->toHtml().contains(QLatin1String("<img")));
    // toHtml() writes bold text as font-weight:600. Tags that were typed come out escaped in that
    // HTML, so a plain "<img" or this weight can only stem from markup that was really
    // interpreted.
    QVERIFY(!edit->toHtml().contains(QLatin1String("font-weight:600")));
}

void TestSystemNotice::closeHidesNextShows()
{
    m_notice->slot_showMessage(systemNotice(QStringLiteral("one")));
    // A QPointer turns null when its object is deleted, which tells a notice that was merely
    // hidden from one that was destroyed by closing.
    QPointer<SysMessage> alive = m_notice;
    // CloseButton is a composite control, so the click goes to the push button inside it.
    m_notice->findChild<PushButtonEx *>("CloseButton")->findChild<QPushButton *>()->click();
    QVERIFY(!m_notice->isVisible());
    // Events queued by the click run first, so the check that follows also sees their effect.
    QCoreApplication::processEvents();
    QVERIFY(alive);
    m_notice->slot_showMessage(systemNotice(QStringLiteral("two")));
    QVERIFY(m_notice->isVisible());
    QCOMPARE(m_notice->findChild<QTextEdit *>("textEdit")->toPlainText(), QStringLiteral("two"));
}

void TestSystemNotice::languageChange()
{
    QTranslator chinese;
    QVERIFY(chinese.load(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/Resources/Language/IM_zh_CN.qm")));
    // Installing a translator posts the change to every window.
    QCoreApplication::installTranslator(&chinese);
    // Delivers the posted change to the notice at once, as no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(m_notice, QEvent::LanguageChange);
    // Both texts are copied while the translation is in place, because removing the translator
    // sends a second change that overwrites them.
    const QString label = m_notice->findChild<QLabel *>("label")->text();
    const QString close = m_notice->findChild<PushButtonEx *>("CloseButton")->text();
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::sendPostedEvents(m_notice, QEvent::LanguageChange);
    QCOMPARE(label, QStringLiteral("通知"));
    QCOMPARE(close, QStringLiteral("关闭"));

    // Taking the translation away puts the untranslated texts back.
    QCOMPARE(m_notice->findChild<QLabel *>("label")->text(),
             QCoreApplication::translate("SysMessage", "notify"));
    QCOMPARE(m_notice->findChild<PushButtonEx *>("CloseButton")->text(),
             QCoreApplication::translate("SysMessage", "close"));
}

// Covers a drag from press to release, and then a move with no button held, which must leave the
// window alone.
void TestSystemNotice::drag()
{
    m_notice->slot_showMessage(systemNotice(QStringLiteral("drag me")));
    const QPoint start = m_notice->pos();
    mouse(m_notice, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton);
    // The window follows the pointer: moved by what the pointer moved.
    const QPoint grab = m_notice->mapToGlobal(QPoint(20, 10));
    // Built by hand so the global point is fixed relative to the grab point. The local point goes
    // from (20, 10) to (70, 40), the same (50, 30) step as the global one, and the window must
    // shift by exactly that.
    QMouseEvent move(QEvent::MouseMove, QPoint(70, 40), grab + QPoint(50, 30), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_notice, &move);
    QCOMPARE(m_notice->pos(), start + QPoint(50, 30));
    mouse(m_notice, QEvent::MouseButtonRelease, QPoint(70, 40), Qt::NoButton);
    // Far from the last point, so a drag that outlived the release would show as a clear jump.
    QMouseEvent after(QEvent::MouseMove, QPoint(90, 90), grab + QPoint(200, 200), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_notice, &after);
    QCOMPARE(m_notice->pos(), start + QPoint(50, 30));
}

TOVANE_TEST_MAIN(TestSystemNotice, QApplication)
#include "tst_system_notice.moc"
