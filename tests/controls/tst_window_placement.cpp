// Where a window opens whose own rules name no place: centred on the main
// window while it is shown, else on the screen, kept on the screen; a window
// already shown stays where it is.
#include "testmain.h"
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void shownWindowStays();
    void unsizedWindowCentredAtItsHint();
};

void TestWindowPlacement::placement_data()
{
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<QString>("expected");
    QTest::newRow("on the main window") << true << QPoint(120, 90) << "main";
    QTest::newRow("no main window") << false << QPoint(120, 90) << "screen";
    QTest::newRow("main window at the edge") << true << QPoint(-300, -200) << "inside";
}

void TestWindowPlacement::placement()
{
    QFETCH(bool, mainShown);
    QFETCH(QPoint, mainAt);
    QFETCH(QString, expected);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto main = std::make_unique<QWidget>();
    main->setObjectName(QLatin1String(WindowPlacement::kMainWindowName));
    main->setWindowFlags(Qt::FramelessWindowHint);
    main->setGeometry(QRect(mainAt, QSize(500, 400)));
    if (mainShown)
        main->show();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(200, 100);
    WindowPlacement::centreOnMainWindow(&window);
    const QRect placed(window.pos(), window.size());
    // Centres differ by the rounding of odd halves at most.
    const auto near
        = [](const QPoint &a, const QPoint &b) { return (a - b).manhattanLength() <= 2; };
    if (expected == QLatin1String("main"))
        QVERIFY(near(placed.center(), main->frameGeometry().center()));
    else if (expected == QLatin1String("screen"))
        QVERIFY(near(placed.center(), area.center()));
    else
        QCOMPARE(placed.topLeft(), area.topLeft());
    QVERIFY(area.contains(placed));
}

void TestWindowPlacement::shownWindowStays()
{
    QWidget main;
    main.setObjectName(QLatin1String(WindowPlacement::kMainWindowName));
    main.setWindowFlags(Qt::FramelessWindowHint);
    main.setGeometry(100, 100, 500, 400);
    main.show();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(10, 20, 200, 100);
    window.show();
    WindowPlacement::centreOnMainWindow(&window);
    QCOMPARE(window.pos(), QPoint(10, 20));
}

void TestWindowPlacement::unsizedWindowCentredAtItsHint()
{
    // A window built by layout only gets its size when shown: it is centred
    // at the size it will have, not at a default size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&window);
    content->setFixedSize(160, 90);
    layout->addWidget(content);
    WindowPlacement::centreOnMainWindow(&window);
    window.show();
    QCOMPARE(window.size(), QSize(160, 90));
    QVERIFY(qAbs(window.geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(window.geometry().center().y() - area.center().y()) <= 1);
}

TOVANE_TEST_MAIN(TestWindowPlacement, QApplication)
#include "tst_window_placement.moc"
