// The sequence range record: its constructors and its text form, the rule
// the session records read their range lists with.
#include "records/messages/seqrangedata.h"
#include "testmain.h"

// Qt Test runs fromText_data first and then calls fromText once for each row it added;
// constructors has no table and runs once.
class TestRecordsSeqRange : public QObject
{
    Q_OBJECT

private slots:
    void constructors();
    void fromText_data();
    void fromText();
};

void TestRecordsSeqRange::constructors()
{
    const SeqRangeData none;
    QCOMPARE(none.begin, 0);
    QCOMPARE(none.end, 0);
    const SeqRangeData one(42);
    QCOMPARE(one.begin, 42);
    QCOMPARE(one.end, 42);
    const SeqRangeData two(9, 3); // kept in the given order
    QCOMPARE(two.begin, 9);
    QCOMPARE(two.end, 3);
    // The limits of qint64 pass through unchanged, so the two-number constructor neither clamps
    // its arguments nor keeps an end of the scale as a marker.
    const SeqRangeData wide(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    QCOMPARE(wide.begin, std::numeric_limits<qint64>::min());
    QCOMPARE(wide.end, std::numeric_limits<qint64>::max());
    const SeqRangeData text(QStringLiteral("3-9"));
    QCOMPARE(text.begin, 3);
    QCOMPARE(text.end, 9);
}

void TestRecordsSeqRange::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("end");

    QTest::newRow("one number") << "7" << true << qint64(7) << qint64(7);
    QTest::newRow("blanks around both") << " 3 - 9 " << true << qint64(3) << qint64(9);
    QTest::newRow("order kept") << "9-3" << true << qint64(9) << qint64(3);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max()
                             << std::numeric_limits<qint64>::max();
    // Split at the minus sign, "5-" has an empty second part, and an empty part makes the whole
    // text unreadable instead of counting as 0 or as an open end.
    QTest::newRow("empty end") << "5-" << false << qint64(0) << qint64(0);
    QTest::newRow("empty begin, so no negative numbers") << "-5" << false << qint64(0) << qint64(0);
    QTest::newRow("three parts") << "1-2-3" << false << qint64(0) << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0) << qint64(0);
    QTest::newRow("blank") << "  " << false << qint64(0) << qint64(0);
    QTest::newRow("not a number") << "x" << false << qint64(0) << qint64(0);
    QTest::newRow("one side not a number") << "3-x" << false << qint64(0) << qint64(0);
    // This is 2^63, one more than the largest qint64: it is refused, not clamped to the limit or
    // wrapped to a negative number.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0) << qint64(0);
    QTest::newRow("end beyond 64 bits")
        << "1-9223372036854775808" << false << qint64(0) << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << false << qint64(0) << qint64(0);
}

void TestRecordsSeqRange::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, begin);
    QFETCH(qint64, end);

    // For a text that does not read, the constructor gives 0 and 0, the same as a default record.
    // The members alone therefore cannot show the failure; the result of parse does.
    const SeqRangeData range(text);
    QCOMPARE(range.begin, begin);
    QCOMPARE(range.end, end);

    // No row expects -1, so a failed parse that wrote to its outputs would show. For "3-x" both
    // must still be -1, although the 3 by itself reads.
    qint64 first = -1;
    qint64 second = -1;
    QCOMPARE(SeqRangeData::parse(text, &first, &second), ok);
    QCOMPARE(first, ok ? begin : qint64(-1));
    QCOMPARE(second, ok ? end : qint64(-1));
}

TOVANE_TEST_MAIN(TestRecordsSeqRange, QCoreApplication)
#include "tst_records_seqrange.moc"
