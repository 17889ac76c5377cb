/*
 * Renders a rubber band to an image and compares it pixel by pixel with a computed frame, then
 * checks the band's shape, window attributes and parent. Both cases ask for the Line shape and put
 * the band in a plain window. Only the painting case shows them, as it needs real pixels.
 */
#include "core/myrubberband.h"
#include "testmain.h"

#include <QImage>
#include <QWidget>

class TestRubberBand : public QObject
{
    Q_OBJECT

private slots:
    void frameBars();
    void alwaysRectangle();
};

// Bars five pixels wide along each edge, in a pattern of every other pixel;
// the last row, the last column and the inside stay transparent.
void TestRubberBand::frameBars()
{
    QWidget window;
    window.resize(300, 200);
    MyRubberBand band(QRubberBand::Line, &window);
    band.setGeometry(10, 10, 100, 50);
    band.show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // ARGB32 keeps the alpha channel, which is what tells painted pixels from bare ones below.
    const QImage image = band.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(100, 50));

    auto inBar = [](int x, int y) {
        const bool rows = (y <= 4 || (y >= 44 && y <= 48)) && x <= 98;
        const bool columns = (x <= 4 || (x >= 94 && x <= 98)) && y <= 48;
        return rows || columns;
    };
    // The pattern's phase, from the first pixel; then a checkerboard.
    const int phase = qAlpha(image.pixel(0, 0)) > 0 ? 0 : 1;
    int painted = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool opaque = qAlpha(image.pixel(x, y)) > 0;
            const bool expected = inBar(x, y) && (x + y + phase) % 2 == 0;
            if (opaque != expected)
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2) is %3")
                        .arg(x)
                        .arg(y)
                        .arg(opaque ? QStringLiteral("painted") : QStringLiteral("transparent"))));
            painted += opaque;
        }
    }
    // The bars cover 99 x 49 pixels less the 89 x 39 inside, 1380 in all, and the pattern paints
    // about half of them, so 300 leaves a wide margin.
    QVERIFY(painted > 300);
}

void TestRubberBand::alwaysRectangle()
{
    QWidget window;
    MyRubberBand band(QRubberBand::Line, &window);
    // The constructor was given Line, so this shows that the request is overridden.
    QCOMPARE(band.shape(), QRubberBand::Rectangle);
    QVERIFY(band.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(band.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(band.parentWidget(), &window);
}

TOVANE_TEST_MAIN(TestRubberBand, QApplication)

#include "tst_rubberband.moc"
