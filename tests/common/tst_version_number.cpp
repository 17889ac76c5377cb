// Comparing dotted client versions for the update offers.
#include "core/versionnumber.h"
#include "testmain.h"

#include <QCoreApplication>

// Both tests compare a row's pair in both directions, so a rule that holds for just one side of
// the call fails.
class TestVersionNumber : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void hugeTexts_data();
    void hugeTexts();
};

void TestVersionNumber::compare_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("order"); // the sign of compare(offered, current)

    // 45 against 44 decides, and the parts after it no longer count.
    QTest::newRow("fewer parts, newer") << "5.45"
                                        << "5.44.3.0" << 1;
    QTest::newRow("equal") << "5.44.3.0"
                           << "5.44.3.0" << 0;
    QTest::newRow("after a skipped one") << "5.45.0.1"
                                         << "5.45.0.0" << 1;
    QTest::newRow("a larger earlier part decides") << "5.43.9"
                                                   << "5.44.3.0" << -1;
    QTest::newRow("older in the last part") << "5.44.2.99"
                                            << "5.44.3.0" << -1;
    // As texts, "10" would sort before "9".
    QTest::newRow("numbers, not texts") << "5.44.10.0"
                                        << "5.44.9.0" << 1;
    QTest::newRow("a missing part reads 0") << "5.44.3"
                                            << "5.44.3.0" << 0;
    QTest::newRow("more parts, newer") << "5.44.3.0.1"
                                       << "5.44.3" << 1;
    QTest::newRow("leading zeros") << "5.044.03"
                                   << "5.44.3.0" << 0;
    QTest::newRow("empty parts read 0") << "5..3"
                                        << "5.0.3" << 0;
    QTest::newRow("trailing dot") << "5.44."
                                  << "5.44" << 0;
    QTest::newRow("empty against a version") << ""
                                             << "5.44.3.0" << -1;
    QTest::newRow("both empty") << ""
                                << "" << 0;
    // A part with a letter in it reads 0 as a whole, not as the 4 in front: "5.4a.9" equals
    // "5.0.9".
    QTest::newRow("letters read 0") << "5.4a.9"
                                    << "5.0.9" << 0;
    QTest::newRow("letters are not newer") << "5.x"
                                           << "5.44" << -1;
    QTest::newRow("a sign is not a number") << "5.-1"
                                            << "5.0" << 0;
    QTest::newRow("plus sign") << "5.+1"
                               << "5.0" << 0;
    QTest::newRow("spaces are not digits") << "5. 45"
                                           << "5.0" << 0;
    // U+FF19 is a digit to QChar::isDigit(), so that test alone would let it through as a number.
    QTest::newRow("full-width digits are not digits") << QStringLiteral("5.\uFF19") << "5.0" << 0;
    QTest::newRow("400 digits") << QStringLiteral("5.") + QString(400, QLatin1Char('9'))
                                << "5.44.3.0" << 1;
    // A 1 with 399 zeros against 399 nines: the first is larger by one and has one digit more, far
    // beyond any built-in integer.
    QTest::newRow("400 digits, one apart")
        << QStringLiteral("5.1") + QString(399, QLatin1Char('0'))
        << QStringLiteral("5.") + QString(399, QLatin1Char('9')) << 1;
    // 2^64 + 1 against 2^64. Neither fits an unsigned 64-bit integer, and as doubles the two would
    // be equal.
    QTest::newRow("past 64 bits") << "5.18446744073709551617"
                                  << "5.18446744073709551616" << 1;
}

void TestVersionNumber::compare()
{
    QFETCH(QString, offered);
    QFETCH(QString, current);
    QFETCH(int, order);
    // Just the sign of the result is checked; qBound() cuts a larger or smaller number to 1 or -1
    // first.
    QCOMPARE(qBound(-1, VersionNumber::compare(offered, current), 1), order);
    // The same pair the other way round.
    QCOMPARE(qBound(-1, VersionNumber::compare(current, offered), 1), -order);
    // For order 0 this expects false: an equal version is not an update.
    QCOMPARE(VersionNumber::isNewer(offered, current), order > 0);
}

void TestVersionNumber::hugeTexts_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("order");

    // 1 << 20 makes 1,048,576 digits in one part.
    const QString megabyteOfDigits = QStringLiteral("5.") + QString(1 << 20, QLatin1Char('7'));
    QTest::newRow("1 MB part") << megabyteOfDigits << "5.44.3.0" << 1;
    QTest::newRow("1 MB, equal") << megabyteOfDigits << megabyteOfDigits << 0;
    QString manyParts = QStringLiteral("5.44.3.0");
    // 8 characters and 100,000 times 2 make 200,008, so the loop appends without reallocating.
    manyParts.reserve(200010);
    for (int i = 0; i < 100000; ++i)
        manyParts += QStringLiteral(".0");
    QTest::newRow("100,000 zero parts") << manyParts << "5.44.3.0" << 0;
    // A single larger part at the very end has to be found, so the extra parts cannot be skipped
    // once the shorter text is used up.
    QTest::newRow("100,000 parts, last newer")
        << manyParts + QStringLiteral(".1") << "5.44.3.0" << 1;
    // 100,000 dots separate 100,001 empty parts, each of which reads 0.
    QTest::newRow("100,000 dots") << QString(100000, QLatin1Char('.')) << "0" << 0;
}

void TestVersionNumber::hugeTexts()
{
    QFETCH(QString, offered);
    QFETCH(QString, current);
    QFETCH(int, order);
    QCOMPARE(qBound(-1, VersionNumber::compare(offered, current), 1), order);
    QCOMPARE(qBound(-1, VersionNumber::compare(current, offered), 1), -order);
}

TOVANE_TEST_MAIN(TestVersionNumber, QCoreApplication)
#include "tst_version_number.moc"
