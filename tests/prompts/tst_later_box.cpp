// The reminder of messages kept for later, driven through the inbound rows and
// the tray as the plug-ins drive it: one message with its time, the count once
// more wait, the two buttons, and texts from outside shown as typed.
#include "ciconbuttonex.h"
#include "core/displayclock.h"
#include "corner/cornerpopups.h"
#include "corner/latermsgbox.h"
#include "popuptestkit.h"
#include "pushbuttonex.h"
#include "records/messages/latermsgdata.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTranslator>

using namespace PopupTestKit;

// The main window's double, counting the requests to show the later messages.
class LaterMainWindow : public RecordingMainWindow
{
public:
    void openLaterMessages() override { ++laterOpened; }
    // Lives as long as the test object and is not reset by cleanup(). A test that raises it must
    // set it back to 0, because others expect 0.
    int laterOpened = 0;
};

namespace {

// One box serves all tests, so what it shows and counts carries over until slot_close() resets it.
LaterMsgBox *laterBox()
{
    return LaterMsgBox::instance();
}

// Finds a label by its object name. Callers use the result unchecked, so a label renamed in the
// box must be renamed in these tests too.
QLabel *laterLabel(const char *name)
{
    return laterBox()->findChild<QLabel *>(QLatin1String(name));
}

// The named widget is a wrapper; the button that reacts is the QPushButton inside it. click()
// triggers it directly, without mouse events.
void pressLaterButton(const char *button)
{
    laterBox()
        ->findChild<PushButtonEx *>(QLatin1String(button))
        ->findChild<QPushButton *>()
        ->click();
}

// Sends one message as row 5057. The payload is positional: key, text, time.
void sendLater(const QString &key, const QString &text, const QString &time)
{
    sendToMain(5057, payload(key, text, time));
}

// Sends several messages as row 5058. Only the address of the heap list travels, packed into a
// qint64, so the list has to outlive this function and is not deleted here.
void sendLaterList(int count)
{
    auto *list = new QList<LaterMsgData>;
    for (int i = 0; i < count; ++i) {
        // The box's text comes from laterText5 and its time from laterText6. Numbering starts at
        // 0, so a list of one shows "message 0".
        LaterMsgData message;
        message.laterText1 = QStringLiteral("key%1").arg(i);
        message.laterText5 = QStringLiteral("message %1").arg(i);
        message.laterText6 = QStringLiteral("2024-03-14 08:00:00");
        list->append(message);
    }
    sendToMain(5058, payload(qint64(quintptr(list))));
}

// Looks the text up in the box's own translation context, so the result depends on the translator
// installed at the time of the call.
QString countText(int count)
{
    return QCoreApplication::translate("LaterMsgBox", "youHaveUnfinishMsg").arg(count);
}

// What a tool tip shows: rich text read as the user sees it, else the text.
QString shownToolTip(const QString &tip)
{
    // Qt uses the same test to decide whether a tool tip is rich text, so plain tips come back
    // unchanged.
    if (!Qt::mightBeRichText(tip))
        return tip;
    // Parsing the tip as HTML undoes escaping: "&lt;tag&gt;" comes back as "<tag>", which can be
    // compared with the text that was sent.
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace

// The tests drive a single box through rows sent to the main side and read its labels back.
// cleanup() closes the box after each test and each data row, so the count starts afresh every
// time.
class TestLaterBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void oneThenCount();
    void listOfThreeShowsCountAtOnce();
    void listOfOneShowsTheMessage();
    void countsOnFromWhatShows();
    void timeLine_data();
    void timeLine();
    void laterResets();
    void dealNowOpensMainWindow();
    void dealNowWithoutMainWindow();
    void closeGlyphResets();
    void hostileText_data();
    void hostileText();
    void languageChange();

private:
    // Made in initTestCase() after the translator is in place, and deleted in cleanupTestCase().
    Bed *m_bed = nullptr;
    // Lent to the tray manager as a bare pointer, which is why cleanupTestCase() takes it back
    // before this object goes.
    LaterMainWindow m_mainWindow;
    QTranslator m_chinese;
};

void TestLaterBox::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QVERIFY(m_chinese.load(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
    // Proves that the catalogue is in use. Without it countText() would return the bare key, which
    // has no place for the number, so countText(2) and countText(3) would be equal and the count
    // checks would prove nothing.
    QCOMPARE(countText(2), QStringLiteral("您有2条未处理的消息"));
    m_bed = new Bed(QStringLiteral("laterbox"), false);
    QVERIFY(CornerPopups::install());
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
    // Fixes "now" at noon on 15 March 2024, so that the expected words for today, yesterday and
    // the day before do not depend on when the test runs.
    DisplayClock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
}

void TestLaterBox::cleanupTestCase()
{
    SystemTrayManager::instance()->setMainWindow(nullptr);
    DisplayClock::useSystemTime();
    QCoreApplication::removeTranslator(&m_chinese);
    delete m_bed;
}

void TestLaterBox::cleanup()
{
    // Closing also sets the count back, so the next test's first message is shown as a single one
    // again.
    laterBox()->slot_close();
    QVERIFY(!laterBox()->isVisible());
}

void TestLaterBox::oneThenCount()
{
    sendLater(QStringLiteral("k1"), QStringLiteral("请把周报发我"), QStringLiteral("2024-03-15 09:05:00"));
    QVERIFY(laterBox()->isVisible());
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("请把周报发我"));
    QCOMPARE(laterLabel("lbl_text")->toolTip(), QStringLiteral("请把周报发我"));
    QVERIFY(laterLabel("lblTime")->isVisible());
    QCOMPARE(laterLabel("lblTime")->text(), QStringLiteral("今天 09:05"));
    // In the corner of the primary screen's available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() and bottom() are the last pixels inside the area. For an area of 1920 x 1040
    // at the origin they are 1919 and 1039, which puts the box at (1645, 889).
    QCOMPARE(laterBox()->pos(), QPoint(area.right() - 274, area.bottom() - 150));

    sendLater(QStringLiteral("k2"), QStringLiteral("second"), QStringLiteral("2024-03-15 10:00:00"));
    // With the second message the count replaces the first text, in the line and in the tool tip,
    // and the time goes because it belonged to one message only.
    QCOMPARE(laterLabel("lbl_text")->text(), countText(2));
    QCOMPARE(laterLabel("lbl_text")->toolTip(), countText(2));
    QVERIFY(!laterLabel("lblTime")->isVisible());
    QVERIFY(laterBox()->isVisible());
}

void TestLaterBox::listOfThreeShowsCountAtOnce()
{
    sendLaterList(3);
    QVERIFY(laterBox()->isVisible());
    QCOMPARE(laterLabel("lbl_text")->text(), countText(3));
    QVERIFY(!laterLabel("lblTime")->isVisible());
}

void TestLaterBox::listOfOneShowsTheMessage()
{
    sendLaterList(1);
    QVERIFY(laterBox()->isVisible());
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("message 0"));
    // The list's messages are dated 14 March, one day before the fixed clock, hence "yesterday".
    QCOMPARE(laterLabel("lblTime")->text(), QStringLiteral("昨天 08:00"));
    // An empty list changes nothing.
    sendLaterList(0);
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("message 0"));
}

void TestLaterBox::countsOnFromWhatShows()
{
    // Both ways of arriving feed one count: 1 single message, then 2 in a list make 3, then 1 more
    // makes 4.
    sendLater(QStringLiteral("k1"), QStringLiteral("one"), QString());
    sendLaterList(2);
    QCOMPARE(laterLabel("lbl_text")->text(), countText(3));
    sendLater(QStringLiteral("k4"), QStringLiteral("four"), QString());
    QCOMPARE(laterLabel("lbl_text")->text(), countText(4));
}

void TestLaterBox::timeLine_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    // Measured against the fixed 15 March 2024: the 13th is two days back, and a date in 2023 is
    // written out in full. Seconds and milliseconds are dropped. An empty string here means that
    // the time line is hidden.
    QTest::newRow("with milliseconds") << "2024-03-13 18:30:00.250" << "前天 18:30";
    QTest::newRow("an earlier year") << "2023-12-31 23:00:00" << "2023-12-31 23:00";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("not a time") << "soon" << "";
}

void TestLaterBox::timeLine()
{
    QFETCH(QString, time);
    QFETCH(QString, shown);
    sendLater(QStringLiteral("k1"), QStringLiteral("text"), time);
    // A time that is empty, blank or unreadable must hide the line, not leave it showing an old or
    // empty text.
    QCOMPARE(laterLabel("lblTime")->isVisible(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(laterLabel("lblTime")->text(), shown);
}

void TestLaterBox::laterResets()
{
    sendLater(QStringLiteral("k1"), QStringLiteral("one"), QString());
    sendLater(QStringLiteral("k2"), QStringLiteral("two"), QString());
    pressLaterButton("btnLaterDo");
    QVERIFY(!laterBox()->isVisible());
    sendLater(QStringLiteral("k3"), QStringLiteral("three"), QString());
    QVERIFY(laterBox()->isVisible());
    // The text itself, not countText(3): the button has made the box forget the first two
    // messages.
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("three"));
    // Putting the messages off must not ask the main window to open them.
    QCOMPARE(m_mainWindow.laterOpened, 0);
}

void TestLaterBox::dealNowOpensMainWindow()
{
    sendLaterList(5);
    pressLaterButton("btnOprate");
    QCOMPARE(m_mainWindow.laterOpened, 1);
    QVERIFY(!laterBox()->isVisible());
    sendLater(QStringLiteral("k1"), QStringLiteral("again"), QString());
    // After a list of five, a count that had not been reset would read 6 here.
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("again"));
    // Set back by hand, because dealNowWithoutMainWindow() runs later and expects 0.
    m_mainWindow.laterOpened = 0;
}

void TestLaterBox::dealNowWithoutMainWindow()
{
    // Before the main window exists the request only logs; the box still goes.
    SystemTrayManager::instance()->setMainWindow(nullptr);
    sendLater(QStringLiteral("k1"), QStringLiteral("early"), QString());
    pressLaterButton("btnOprate");
    QVERIFY(!laterBox()->isVisible());
    // The tray manager is shared by the whole process, so the following tests need the main window
    // back.
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
    // Checked after the main window is back, so it also shows that the early request was not kept
    // and delivered late.
    QCOMPARE(m_mainWindow.laterOpened, 0);
}

void TestLaterBox::closeGlyphResets()
{
    sendLaterList(2);
    // A real mouse click on the inner button, unlike pressLaterButton(), so the glyph's handling
    // of mouse events is covered as well.
    QTest::mouseClick(laterBox()
                          ->findChild<CIconButtonEx *>(QStringLiteral("btnClose"))
                          ->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QVERIFY(!laterBox()->isVisible());
    sendLater(QStringLiteral("k1"), QStringLiteral("fresh"), QString());
    QCOMPARE(laterLabel("lbl_text")->text(), QStringLiteral("fresh"));
}

void TestLaterBox::hostileText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>bold</b> <img src=\"x.png\">";
    QTest::newRow("ampersands and quotes") << "a<b & c \"d\" 'e' &amp;";
    QTest::newRow("entity only") << "&lt;tag&gt;";
    // Joined from pieces, because a plain C string would end at the NUL.
    QTest::newRow("NUL inside") << QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    // 1 << 20 is 1,048,576 characters. The next row repeats 12 characters 131,072 times, which
    // gives 1,572,864.
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("1 MB of markup") << QStringLiteral("<i>&amp;</i>").repeated(1 << 17);
}

void TestLaterBox::hostileText()
{
    QFETCH(QString, text);
    sendLater(QStringLiteral("k1"), text, QString());
    QLabel *line = laterLabel("lbl_text");
    // The label must be fixed to plain text; left to guess, QLabel would render the markup rows as
    // rich text.
    QCOMPARE(line->textFormat(), Qt::PlainText);
    // Elided to 250 pixels on the right; what stays reads exactly as typed.
    const QFontMetrics metrics(line->font());
    QVERIFY(metrics.horizontalAdvance(line->text()) <= 250);
    QString shown = line->text();
    // The ellipsis is not part of the message, so it is taken off before the rest is compared with
    // the start of the text.
    if (shown.endsWith(QChar(0x2026)))
        shown.chop(1);
    QVERIFY(!shown.isEmpty());
    QVERIFY(text.startsWith(shown));
    // Short rows must appear whole, not just as a matching start. The markup row is the longest of
    // them with 29 characters, just under the limit.
    if (text.size() < 30 && !text.contains(QChar(0)))
        QCOMPARE(line->text(), text);
    // The tool tip carries the full text even where the line is elided. The long rows and the NUL
    // row are checked by length only, with one character of tolerance.
    if (text.size() < 100 && !text.contains(QChar(0)))
        QCOMPARE(shownToolTip(line->toolTip()), text);
    else
        QVERIFY(shownToolTip(line->toolTip()).size() >= text.size() - 1);
}

void TestLaterBox::languageChange()
{
    sendLater(QStringLiteral("k1"), QStringLiteral("one"), QString());
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the labels can be read on the next line.
    QCoreApplication::sendEvent(laterBox(), &change);
    QCOMPARE(laterLabel("lblTitle")->text(), QCoreApplication::translate("LaterMsgBox", "remind"));
    QCOMPARE(laterBox()->findChild<PushButtonEx *>(QStringLiteral("btnOprate"))->text(),
             QCoreApplication::translate("LaterMsgBox", "imedateDo"));
    QCOMPARE(laterBox()->findChild<PushButtonEx *>(QStringLiteral("btnLaterDo"))->text(),
             QCoreApplication::translate("LaterMsgBox", "LaterView"));
    // Without this check the test would also pass with no translation at all, since both sides
    // would then be the key "remind".
    QVERIFY(laterLabel("lblTitle")->text() != QLatin1String("remind"));
}

TOVANE_TEST_MAIN(TestLaterBox, QApplication)
#include "tst_later_box.moc"
