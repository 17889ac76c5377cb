/*
 * Tests the screen scaling helpers of CommonFun: the step table from dpi to factor, and the
 * integers, sizes, rectangles and style sheets scaled with that factor. The dpi comes from the
 * TOVANE_DPI environment variable, and the factor read from it is cached for the process, so an
 * in-process test sets the variable and then refreshes before it checks results. Behaviour before
 * the first read can't be seen once a test has filled the cache, so two tests start another
 * process and judge it by exit code or printed values.
 */
#include "core/commonfun.h"
#include "testmain.h"
#include "testpaths.h"

#include <QProcess>

namespace {

// Makes the next read of the screen answer `dpi` and re-reads it.
void useDpi(int dpi)
{
    // Setting the variable alone changes nothing for getDpiScale, which goes on using the cached
    // factor until the refresh below.
    qputenv("TOVANE_DPI", QByteArray::number(dpi));
    CommonFun::refreshDpiScale();
}

} // namespace

// The factor is cached per process, so the first read is observed in a child.
TOVANE_CHILD_CASE(firstRead)
{
    // The return values number the steps, so the exit code tells the parent which check failed; 0
    // means they all held.
    Q_UNUSED(args);
    if (CommonFun::isHighDpi())
        return 1; // nothing has read the screen yet
    // The parent sets 192 dpi, which is 192 / 96 = 2.0. This call fills the cache, so the
    // isHighDpi check above has to stay before it.
    if (CommonFun::getDpiScale() != 2.0)
        return 2;
    if (!CommonFun::isHighDpi())
        return 3;
    // The cached factor stays until it is refreshed explicitly.
    qputenv("TOVANE_DPI", "96");
    if (CommonFun::getDpiScale() != 2.0)
        return 4;
    // The refresh returns the dpi it read, 96, and not the factor, which is then 1.0.
    if (CommonFun::refreshDpiScale() != 96 || CommonFun::getDpiScale() != 1.0)
        return 5;
    return 0;
}

// Qt Test runs the slots in declaration order within one process, so a factor cached by one test
// is still in force when the next begins.
class TestCommonFunDpi : public QObject
{
    Q_OBJECT

private slots:
    void isHighDpiOnlyAfterTheFirstRead();
    void staticInitialisationScalesBeforeTheApplication();
    void steps_data();
    void steps();
    void integers_data();
    void integers();
    void sizesAndRects_data();
    void sizesAndRects();
    void styleSheets_data();
    void styleSheets();
    void factorOneChangesNothing();
};

void TestCommonFunDpi::isHighDpiOnlyAfterTheFirstRead()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("firstRead"));
    // A crash is checked first because the exit code means nothing after one, and the child's
    // error output then explains the failure.
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

void TestCommonFunDpi::staticInitialisationScalesBeforeTheApplication()
{
    QProcess probe;
    // Only the probe gets 144 dpi; this process keeps its own environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVANE_DPI"), QStringLiteral("144"));
    probe.setProcessEnvironment(env);
    probe.start(TestPaths::inBuildTree(DPI_STATIC_PROBE), QStringList());
    // This is also false when the probe could not be started, so a missing program fails here and
    // not at the exit code.
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    const QMap<QString, QString> seen
        = TestSupport::parseKeyValueLines(probe.readAllStandardOutput());
    // No application object exists yet during static initialisation, but the factor must already
    // be 144 / 96 = 1.5 there and stay the same in main.
    QCOMPARE(seen.value("appAtStaticInit"), QStringLiteral("0"));
    QCOMPARE(seen.value("staticScale"), QStringLiteral("1.5"));
    QCOMPARE(seen.value("staticWidth"), QStringLiteral("150"));
    QCOMPARE(seen.value("scaleInMain"), QStringLiteral("1.5"));
}

void TestCommonFunDpi::steps_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("factor");

    // The rows sit on both sides of the steps, such as 115 and 116. The factor is the step reached
    // and not dpi / 96: 120 gives 1.2 instead of 1.25, and 168 gives 1.5 instead of 1.75. Zero and
    // negative dpi count as 1.0, and from 384 upwards the factor stays at 4.0.
    const struct
    {
        int dpi;
        double factor;
    } rows[] = { { -10, 1.0 }, { 0, 1.0 },   { 96, 1.0 },  { 115, 1.0 }, { 116, 1.2 }, { 120, 1.2 },
                 { 143, 1.2 }, { 144, 1.5 }, { 168, 1.5 }, { 191, 1.5 }, { 192, 2.0 }, { 239, 2.0 },
                 { 240, 2.5 }, { 287, 2.5 }, { 288, 3.0 }, { 335, 3.0 }, { 336, 3.5 }, { 383, 3.5 },
                 { 384, 4.0 }, { 400, 4.0 }, { 960, 4.0 } };
    for (const auto &row : rows)
        QTest::addRow("%d dpi", row.dpi) << row.dpi << row.factor;
}

void TestCommonFunDpi::steps()
{
    QFETCH(int, dpi);
    QFETCH(double, factor);

    qputenv("TOVANE_DPI", QByteArray::number(dpi));
    // Checked before the refresh: the screen dpi is read afresh and passed on unchanged, even when
    // it is -10.
    QCOMPARE(CommonFun::getScreenDpi(), dpi);
    QCOMPARE(CommonFun::refreshDpiScale(), dpi);
    QCOMPARE(CommonFun::getDpiScale(), factor);
    // High means a factor above 1, so 115 dpi is not high although it exceeds 96.
    QCOMPARE(CommonFun::isHighDpi(), factor > 1.0);
}

void TestCommonFunDpi::integers_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("scaled");
    QTest::addColumn<int>("unscaled");

    // Both directions drop the fraction: 7 * 1.5 = 10.5 gives 10, and 7 / 1.5 = 4.67 gives 4.
    // Scaling and unscaling therefore need not return the starting value.
    QTest::newRow("1.5: 7") << 144 << 7 << 10 << 4;
    QTest::newRow("1.5: 10") << 144 << 10 << 15 << 6;
    QTest::newRow("1.5: 15") << 144 << 15 << 22 << 10;
    QTest::newRow("1.5: 1") << 144 << 1 << 1 << 0;
    QTest::newRow("1.5: 0") << 144 << 0 << 0 << 0;
    QTest::newRow("1.5: -3 toward zero") << 144 << -3 << -4 << -2;
    QTest::newRow("1.2: 5") << 120 << 5 << 6 << 4;
    QTest::newRow("1.2: 3") << 120 << 3 << 3 << 2;
    QTest::newRow("2: 7") << 192 << 7 << 14 << 3;
    // 2000000000 * 2 does not fit an int, so the result stops at the largest int instead of
    // wrapping to a negative number.
    QTest::newRow("2: huge saturates") << 192 << 2000000000 << 2147483647 << 1000000000;
}

void TestCommonFunDpi::integers()
{
    QFETCH(int, dpi);
    QFETCH(int, value);
    QFETCH(int, scaled);
    QFETCH(int, unscaled);

    useDpi(dpi);
    const double factor = CommonFun::getDpiScale();
    QCOMPARE(CommonFun::scaleByDpi(value), scaled);
    QCOMPARE(CommonFun::unscaleByDpi(value), unscaled);
    // The real variant keeps the fraction: 7 at 1.5 is 10.5 here but 10 above.
    QCOMPARE(CommonFun::scaleRealByDpi(value), value * factor);
    QCOMPARE(CommonFun::scalePointByDpi(value, 4), QPoint(scaled, CommonFun::scaleByDpi(4)));
    QCOMPARE(CommonFun::scaleMarginsByDpi(value, 0, value, 1),
             QMargins(scaled, 0, scaled, CommonFun::scaleByDpi(1)));
}

void TestCommonFunDpi::sizesAndRects_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("scaled");

    // This is Qt's QWIDGETSIZE_MAX, the default maximum size of a widget. A side with exactly this
    // value means no limit and must pass through unscaled, independently of the other side.
    const int M = 16777215;
    // Sizes round where plain integers truncate: 7 * 1.5 = 10.5 becomes 11 here, while scaleByDpi
    // gives 10.
    QTest::newRow("1.5: rounds to nearest") << 144 << QSize(7, 7) << QSize(11, 11);
    QTest::newRow("1.5: width unbounded") << 144 << QSize(M, 20) << QSize(M, 30);
    QTest::newRow("1.5: height unbounded") << 144 << QSize(20, M) << QSize(30, M);
    QTest::newRow("1.5: both unbounded") << 144 << QSize(M, M) << QSize(M, M);
    QTest::newRow("1.5: zero") << 144 << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("1.2: 5x3") << 120 << QSize(5, 3) << QSize(6, 4);
    QTest::newRow("2: 7x9") << 192 << QSize(7, 9) << QSize(14, 18);
    QTest::newRow("2: just below unbounded") << 192 << QSize(M - 1, 1) << QSize(2 * (M - 1), 2);
}

void TestCommonFunDpi::sizesAndRects()
{
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    QFETCH(QSize, scaled);

    useDpi(dpi);
    QCOMPARE(CommonFun::scaleSizeByDpi(size), scaled);
    // Only the size is scaled; the top left corner stays at (-3, 17).
    const QRect rect(QPoint(-3, 17), size);
    QCOMPARE(CommonFun::scaleRectByDpi(rect), QRect(QPoint(-3, 17), scaled));
}

void TestCommonFunDpi::styleSheets_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("scaled");

    QTest::newRow("1.5: px") << 144 << "font-size:12px;"
                             << "font-size:18px;";
    QTest::newRow("1.5: upper-case unit stays") << 144 << "a:12PX;b:12Px;"
                                                << "a:12PX;b:12Px;";
    QTest::newRow("1.5: lower p, upper X") << 144 << "a:12pX;"
                                           << "a:18px;";
    QTest::newRow("1.5: pt becomes px") << 144 << "font:9pt;border:1px;"
                                        << "font:17px;border:1px;";
    // Only the digits directly before the unit are scaled: the 1 stays, and 5 * 1.5 = 7.5 is cut
    // to 7.
    QTest::newRow("1.5: decimal split at the point") << 144 << "w:1.5px"
                                                     << "w:1.7px";
    // The minus sign is ordinary text in front of the number, so 3 becomes 4 and the sign remains.
    QTest::newRow("1.5: sign kept") << 144 << "margin:-3px 0px;"
                                    << "margin:-4px 0px;";
    QTest::newRow("1.5: digits in names and colours")
        << 144 << "QLabel#label2{color:#333;width:20px}"
        << "QLabel#label2{color:#333;width:30px}";
    QTest::newRow("1.5: token at the end") << 144 << "a:2px;b:12"
                                           << "a:3px;b:12";
    QTest::newRow("1.5: doubled p reads as 0") << 144 << "a:12ppx;b:1px"
                                               << "a:0px;b:1px";
    QTest::newRow("1.5: Chinese text around") << 144 << QString::fromUtf8("font: 12px '微软雅黑';")
                                              << QString::fromUtf8("font: 18px '微软雅黑';");
    QTest::newRow("2: border and font") << 192 << "border:1px solid #ccc;font-size:12px;"
                                        << "border:2px solid #ccc;font-size:24px;";
    // Without a px in the sheet the pt value is left alone, unlike the 1.5 row above where both
    // units occur.
    QTest::newRow("2: only pt, no px") << 192 << "font:9pt;"
                                       << "font:9pt;";
    QTest::newRow("2: empty") << 192 << ""
                              << "";
    QTest::newRow("1: unchanged") << 96 << "border:1px;font:9pt;"
                                  << "border:1px;font:9pt;";
}

void TestCommonFunDpi::styleSheets()
{
    QFETCH(int, dpi);
    QFETCH(QString, styleSheet);
    QFETCH(QString, scaled);

    useDpi(dpi);
    QCOMPARE(CommonFun::scaleStyleSheetByDpi(styleSheet), scaled);
}

void TestCommonFunDpi::factorOneChangesNothing()
{
    // Set explicitly because the style sheet rows may have left another factor in the cache.
    useDpi(96);
    QCOMPARE(CommonFun::getDpiScale(), 1.0);
    QVERIFY(!CommonFun::isHighDpi());
    QCOMPARE(CommonFun::scaleByDpi(7), 7);
    QCOMPARE(CommonFun::unscaleByDpi(7), 7);
    QCOMPARE(CommonFun::scaleRealByDpi(7.25), 7.25);
    QCOMPARE(CommonFun::scaleSizeByDpi(QSize(7, 7)), QSize(7, 7));
    QCOMPARE(CommonFun::scaleRectByDpi(QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
}

TOVANE_TEST_MAIN(TestCommonFunDpi, QCoreApplication)
#include "tst_commonfun_dpi.moc"
