// The festival button: what counts as a click, dragging it within the main
// window, following the main window's edges when it changes size, and
// showing only while the main window shows.
#include "programmersday.h"
#include "childprocess.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QRect kParentGeometry(100, 80, 1000, 700);

// A mouse event at a screen position, as the window system delivers it.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A round picture on a clear square: what shows of the button is the disc.
QString writeDisc(const QString &folder)
{
    QImage disc(300, 300, QImage::Format_ARGB32);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setBrush(Qt::red);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(disc.rect());
    painter.end();
    const QString path = folder + QStringLiteral("/disc.png");
    return disc.save(path) ? path : QString();
}

} // namespace

// On an X display without a compositor (the test's own Xvfb).
TOVANE_CHILD_CASE(withoutCompositor)
{
    Q_UNUSED(args);
    QTemporaryDir folder;
    QWidget parent(nullptr, Qt::FramelessWindowHint);
    parent.setGeometry(kParentGeometry);
    ProgrammersDay button(QStringLiteral("t"), QStringLiteral("u"), writeDisc(folder.path()),
                          &parent);
    std::printf("translucent=%d\nmasked=%d\ncorner=%d\ncentre=%d\n",
                button.testAttribute(Qt::WA_TranslucentBackground) ? 1 : 0,
                button.mask().isEmpty() ? 0 : 1, button.mask().contains(QPoint(2, 8)) ? 1 : 0,
                button.mask().contains(QPoint(50, 56)) ? 1 : 0);
    return 0;
}

class TestFestivalButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAndIcon();
    void noBlackSquareWithoutCompositor();
    void clicks_data();
    void clicks();
    void dragsStayInsideTheParent_data();
    void dragsStayInsideTheParent();
    void followParent_data();
    void followParent();
    void showsOnlyWithTheParent_data();
    void showsOnlyWithTheParent();

private:
    ProgrammersDay *makeButton(const QString &icon = QString());
    // Puts the button at that offset from the parent's top-left.
    void placeAt(ProgrammersDay *button, const QPoint &offset);

    std::unique_ptr<QWidget> m_parent;
};

void TestFestivalButton::init()
{
    // Frameless, as the main window is.
    m_parent = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_parent->setGeometry(kParentGeometry);
    m_parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
    QCOMPARE(m_parent->frameGeometry().topLeft(), kParentGeometry.topLeft());
}

void TestFestivalButton::cleanup()
{
    m_parent.reset();
}

ProgrammersDay *TestFestivalButton::makeButton(const QString &icon)
{
    auto *button = new ProgrammersDay(QStringLiteral("Programmers' day"),
                                      QStringLiteral("https://campaign.test/programmersDay/"),
                                      icon, m_parent.get());
    button->show();
    return button;
}

void TestFestivalButton::placeAt(ProgrammersDay *button, const QPoint &offset)
{
    button->move(kParentGeometry.topLeft() + offset);
    button->updateParentOffset();
}

void TestFestivalButton::windowAndIcon()
{
    QTemporaryDir folder;
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(Qt::darkMagenta);
    const QString icon = folder.filePath(QStringLiteral("festival.png"));
    QVERIFY(picture.save(icon));
    ProgrammersDay *button = makeButton(icon);
    QVERIFY(button->isWindow());
    QCOMPARE(button->parentWidget(), m_parent.get());
    QVERIFY(button->windowFlags().testFlag(Qt::Tool));
    QVERIFY(button->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(button->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(button->size(), QSize(100, 112));
    QCOMPARE(button->minimumSize(), button->maximumSize());
    // The picture fits the label keeping its shape.
    auto *label = button->findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(100, 66));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);

    // A picture that cannot be read leaves the label empty.
    ProgrammersDay *broken = makeButton(folder.filePath(QStringLiteral("missing.png")));
    QVERIFY(broken->findChild<QLabel *>(QStringLiteral("label"))
                ->pixmap(Qt::ReturnByValue)
                .isNull());
}

void TestFestivalButton::noBlackSquareWithoutCompositor()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("no X display");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("withoutCompositor"));
    qputenv("QT_QPA_PLATFORM", platform);
    QVERIFY2(result.exitCode == 0, result.standardError.right(2000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // Not translucent (which shows black there) but shaped like its picture.
    QCOMPARE(values.value("translucent"), QStringLiteral("0"));
    QCOMPARE(values.value("masked"), QStringLiteral("1"));
    QCOMPARE(values.value("corner"), QStringLiteral("0"));
    QCOMPARE(values.value("centre"), QStringLiteral("1"));
}

void TestFestivalButton::clicks_data()
{
    // The pointer's path after the press, as steps from the press point.
    QTest::addColumn<QList<QPoint>>("path");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("on the spot") << QList<QPoint> {} << 1 << QPoint();
    QTest::newRow("a move that stays on the spot") << QList<QPoint> { QPoint() } << 1 << QPoint();
    QTest::newRow("back to the press point")
        << QList<QPoint> { QPoint(30, 10), QPoint(60, 0), QPoint() } << 1 << QPoint();
    QTest::newRow("a drag") << QList<QPoint> { QPoint(30, 10), QPoint(60, -20) } << 0
                            << QPoint(60, -20);
    QTest::newRow("a one-pixel drag") << QList<QPoint> { QPoint(1, 0) } << 0 << QPoint(1, 0);
}

void TestFestivalButton::clicks()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(int, clicks);
    QFETCH(QPoint, moved);
    ProgrammersDay *button = makeButton();
    placeAt(button, QPoint(400, 300));
    const QPoint start = button->pos();
    QSignalSpy clicked(button, &ProgrammersDay::signal_clickActivityWidget);
    const QPoint press = button->mapToGlobal(QPoint(40, 50));
    sendMouse(button, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &step : path)
        sendMouse(button, QEvent::MouseMove, press + step, Qt::NoButton, Qt::LeftButton);
    const QPoint end = path.isEmpty() ? press : press + path.last();
    sendMouse(button, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.size(), clicks);
    if (clicks) {
        QCOMPARE(clicked.first(), (QVariantList { QStringLiteral("Programmers' day"),
                                                  QStringLiteral("https://campaign.test/"
                                                                 "programmersDay/") }));
    }
    QCOMPARE(button->pos(), start + moved);

    // After the release the pointer no longer drags the button, and the next
    // press and release on the spot is a click again.
    sendMouse(button, QEvent::MouseMove, end + QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    QCOMPARE(button->pos(), start + moved);
    const QPoint again = button->mapToGlobal(QPoint(10, 10));
    sendMouse(button, QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, again, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.size(), clicks + 1);
}

void TestFestivalButton::dragsStayInsideTheParent_data()
{
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QPoint>("expected");
    // From the offset (400, 300); the button is 100 x 112 in a 1000 x 700 parent.
    QTest::newRow("across the left edge") << QPoint(-700, 0) << QPoint(0, 300);
    QTest::newRow("across the right edge") << QPoint(900, 0) << QPoint(900, 300);
    QTest::newRow("across the top edge") << QPoint(0, -500) << QPoint(400, 0);
    QTest::newRow("across the bottom edge") << QPoint(0, 600) << QPoint(400, 588);
    QTest::newRow("across a corner") << QPoint(-900, 900) << QPoint(0, 588);
    QTest::newRow("inside") << QPoint(-150, 120) << QPoint(250, 420);
}

void TestFestivalButton::dragsStayInsideTheParent()
{
    QFETCH(QPoint, step);
    QFETCH(QPoint, expected);
    ProgrammersDay *button = makeButton();
    placeAt(button, QPoint(400, 300));
    QSignalSpy clicked(button, &ProgrammersDay::signal_clickActivityWidget);
    const QPoint press = button->mapToGlobal(QPoint(20, 20));
    sendMouse(button, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, press + step, Qt::NoButton, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, press + step, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(button->pos(), kParentGeometry.topLeft() + expected);
    QCOMPARE(clicked.size(), 0);
    // The drag's end is the place the button keeps when the parent grows.
    m_parent->resize(m_parent->size());
    button->followParent(m_parent.get());
    QCOMPARE(button->pos(), kParentGeometry.topLeft() + expected);
}

void TestFestivalButton::followParent_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("grown");
    QTest::addColumn<QPoint>("expected");
    // The button is 100 wide: in a 1000 px parent it is nearer the right edge
    // from the offset 451 on.
    QTest::newRow("right half keeps the distance to the right edge")
        << QPoint(700, 100) << QSize(1200, 700) << QPoint(900, 100);
    QTest::newRow("left half keeps its offset")
        << QPoint(200, 100) << QSize(1200, 700) << QPoint(200, 100);
    QTest::newRow("middle counts as left") << QPoint(450, 100) << QSize(1200, 700)
                                           << QPoint(450, 100);
    QTest::newRow("just right of the middle")
        << QPoint(451, 100) << QSize(1200, 700) << QPoint(651, 100);
    QTest::newRow("right half of a shrinking parent")
        << QPoint(800, 100) << QSize(900, 700) << QPoint(700, 100);
    // Vertically the button's own height is left out: at 340 of 700 it counts
    // as upper half, though its bottom edge is nearer the parent's bottom.
    QTest::newRow("upper half by the rule as written")
        << QPoint(100, 340) << QSize(1000, 900) << QPoint(100, 340);
    QTest::newRow("lower half keeps the distance to the bottom")
        << QPoint(100, 400) << QSize(1000, 900) << QPoint(100, 600);
    QTest::newRow("corner") << QPoint(850, 550) << QSize(1100, 800) << QPoint(950, 650);
}

void TestFestivalButton::followParent()
{
    QFETCH(QPoint, offset);
    QFETCH(QSize, grown);
    QFETCH(QPoint, expected);
    ProgrammersDay *button = makeButton();
    placeAt(button, offset);
    m_parent->resize(grown);
    QCOMPARE(m_parent->size(), grown);
    button->followParent(m_parent.get());
    QCOMPARE(button->pos() - kParentGeometry.topLeft(), expected);
    // The new size is the next step's starting point: back to the old size,
    // the button is where it began.
    m_parent->resize(kParentGeometry.size());
    button->followParent(m_parent.get());
    QCOMPARE(button->pos() - kParentGeometry.topLeft(), offset);
}

void TestFestivalButton::showsOnlyWithTheParent_data()
{
    // Whether the main window is shown when the button is asked to show.
    QTest::addColumn<bool>("parentShown");
    QTest::newRow("made beside the shown window") << true;
    QTest::newRow("made while the window is in the tray") << false;
}

void TestFestivalButton::showsOnlyWithTheParent()
{
    QFETCH(bool, parentShown);
    if (!parentShown)
        m_parent->hide();
    auto *button = new ProgrammersDay(QStringLiteral("t"), QStringLiteral("u"), QString(),
                                      m_parent.get());
    button->showWithParent();
    QCOMPARE(button->isVisible(), parentShown);
    // To the tray and back, twice.
    for (int round = 0; round < 2; ++round) {
        m_parent->show();
        QVERIFY(button->isVisible());
        m_parent->hide();
        QVERIFY(!button->isVisible());
    }
}

TOVANE_TEST_MAIN(TestFestivalButton, QApplication)

#include "tst_festival_button.moc"
