/*
 * Checks the conversion of Chinese text to pinyin at three levels: the lookup of one syllable by
 * character code, the conversion of whole strings to readings or initials, and the table of spans
 * behind the lookup. Codes are written as zone times 100 plus position, so 1601 is position 1 of
 * zone 16. The lookup gives capitals, or "?" for a code without a reading, while the string
 * functions give lower case. A last test runs the conversions from several threads at once and
 * compares them with results computed beforehand.
 */
#include "testmain.h"

#include "pinyin/cchcharactertopp.h"
#include "pinyin/pinyintable.h"

#include <QtTest>

#include <thread>
#include <vector>

// Chinese to pinyin through the GB2312 table: whole readings and initials.
class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    void syllableForCode_data();
    void syllableForCode();
    void toPinyin_data();
    void toPinyin();
    void initials_data();
    void initials();
    void tellingRanges_data();
    void tellingRanges();
    void tableInvariants();
    void threads();
};

void TestPinyin::syllableForCode_data()
{
    // Positions run from 1 to 94 in each zone, so codes ending in 00 or in 95 to 99 name no
    // character.
    QTest::addColumn<uint>("code");
    QTest::addColumn<QByteArray>("syllable");

    // Level 1 in ranges by reading, level 2 one character each.
    QTest::newRow("first of level 1") << 1601u << QByteArray("A");
    QTest::newRow("end of the first range") << 1602u << QByteArray("A");
    QTest::newRow("next range") << 1603u << QByteArray("AI");
    // The last code of its range; 1690 already reads BAO.
    QTest::newRow("BANG ends") << 1689u << QByteArray("BANG");
    QTest::newRow("last of level 1") << 5589u << QByteArray("ZUO");
    // Zone 55 is filled only up to 5589, which leaves its last five positions, 5590 to 5594,
    // without a character.
    QTest::newRow("unassigned end of zone 55") << 5590u << QByteArray("?");
    QTest::newRow("first of level 2") << 5601u << QByteArray("CHU");
    QTest::newRow("level 2") << 5706u << QByteArray("ER");
    QTest::newRow("last of level 2") << 8794u << QByteArray("ZHA");
    QTest::newRow("zone 88") << 8801u << QByteArray("?");
    QTest::newRow("symbol zone") << 101u << QByteArray("?");
    QTest::newRow("zero") << 0u << QByteArray("?");
    // Larger than a signed 32-bit integer can hold, so a lookup that narrowed it to int would see
    // a negative number.
    QTest::newRow("huge") << 4000000000u << QByteArray("?");
    QTest::newRow("before level 1") << 1599u << QByteArray("?");
    QTest::newRow("between the levels") << 5594u << QByteArray("?");
    QTest::newRow("after level 2") << 8795u << QByteArray("?");
    QTest::newRow("zone 94") << 9401u << QByteArray("?");
    QTest::newRow("9999") << 9999u << QByteArray("?");
    // A range runs across the end of a zone: BAO is 1690-1712.
    QTest::newRow("last of zone 16 in BAO") << 1694u << QByteArray("BAO");
    // Follows 1694 directly in the character set although the numbers jump by seven, so the range
    // must not break at the zone's end.
    QTest::newRow("first of zone 17 in BAO") << 1701u << QByteArray("BAO");
    // The telling level-2 readings.
    QTest::newRow("5601 亍") << 5601u << QByteArray("CHU");
    QTest::newRow("5603 兀") << 5603u << QByteArray("WU");
    QTest::newRow("5604 丐") << 5604u << QByteArray("GAI");
    QTest::newRow("5706 佴") << 5706u << QByteArray("ER");
    QTest::newRow("8555 踝") << 8555u << QByteArray("HUAI");
    QTest::newRow("8737 髋") << 8737u << QByteArray("KUAN");
    QTest::newRow("8794 齄") << 8794u << QByteArray("ZHA");
}

void TestPinyin::syllableForCode()
{
    QFETCH(uint, code);
    QFETCH(QByteArray, syllable);
    QCOMPARE(pinyinSyllableForCode(code), syllable);
}

void TestPinyin::toPinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("firstCharOnly");
    QTest::addColumn<QString>("pinyin");

    QTest::newRow("啊") << "啊" << false << "a";
    QTest::newRow("座") << "座" << false << "zuo";
    QTest::newRow("level 2") << "亍" << false << "chu";
    // Latin letters and the space pass through, with capitals lowered; no separator is put between
    // syllables.
    QTest::newRow("name with Latin letters") << "张三 Li" << false << "zhangsan li";
    QTest::newRow("first character only") << "张三" << true << "zhang";
    // The table holds one reading per character, so context cannot choose another.
    QTest::newRow("second reading in level 1") << "长" << false << "chang";
    // The comma is in GB2312, in the symbol zones, and so becomes "?" rather than vanishing like
    // the characters further down.
    QTest::newRow("full-width comma") << "，" << false << "?";
    // The emoji takes two UTF-16 units in a QString but must give a single "?".
    QTest::newRow("not in GBK") << "a😀b" << false << "a?b";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("digits") << "12#" << false << "12#";
    // GBK characters outside GB2312 append nothing.
    QTest::newRow("lead byte below 0xA1: 丂") << "a丂b" << false << "ab";
    // Here only the second byte falls outside the GB2312 range, so checking the lead byte alone
    // would not be enough.
    QTest::newRow("trail byte below 0xA1: 癅") << "a癅b" << false << "ab";
    QTest::newRow("level 2 in a name") << "髋踝" << false << "kuanhuai";
}

void TestPinyin::toPinyin()
{
    QFETCH(QString, text);
    QFETCH(bool, firstCharOnly);
    QFETCH(QString, pinyin);
    QCOMPARE(CChCharacterToPP::toPinyin(text, firstCharOnly), pinyin);
    // Calls through the instance and through the class must agree, as both forms are in use here.
    QCOMPARE(CChCharacterToPP::instance()->toPinyin(text, firstCharOnly), pinyin);
}

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");

    // Each Chinese character gives one letter, while Latin letters are all kept: z, s, then abc
    // whole.
    QTest::newRow("name") << "张三abc"
                          << "zsabc";
    QTest::newRow("capitals") << "ABC"
                              << "abc";
    // The unknown syllable "?" is its own initial.
    QTest::newRow("full-width comma") << "张，"
                                      << "z?";
    QTest::newRow("empty") << ""
                           << "";
    // Characters that append nothing to the reading leave no initial either, so only the middle
    // one counts.
    QTest::newRow("outside GB2312") << "丂张癅"
                                    << "z";
    QTest::newRow("level 2") << "亍兀"
                             << "cw";
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(CChCharacterToPP::toPinyinInitials(text), initials);
}

void TestPinyin::tellingRanges_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QByteArray>("syllable");
    // Checking the neighbours pins both ends of a range: one that was a code too long or too short
    // would give the wrong syllable at first - 1, last + 1 or an end itself.
    QTest::addColumn<QByteArray>("before"); // the code just before the range
    QTest::addColumn<QByteArray>("after");  // the code just after it

    // Nothing comes before the first range: 1600 is not a valid position and gives "?".
    QTest::newRow("A") << 1601u << 1602u << QByteArray("A") << QByteArray("?") << QByteArray("AI");
    QTest::newRow("AI") << 1603u << 1615u << QByteArray("AI") << QByteArray("A") << QByteArray("AN");
    QTest::newRow("AN") << 1616u << 1624u << QByteArray("AN") << QByteArray("AI") << QByteArray("ANG");
    QTest::newRow("ANG") << 1625u << 1627u << QByteArray("ANG") << QByteArray("AN") << QByteArray("AO");
    QTest::newRow("AO") << 1628u << 1636u << QByteArray("AO") << QByteArray("ANG") << QByteArray("BA");
    QTest::newRow("BA") << 1637u << 1654u << QByteArray("BA") << QByteArray("AO") << QByteArray("BAI");
    QTest::newRow("BAI") << 1655u << 1662u << QByteArray("BAI") << QByteArray("BA") << QByteArray("BAN");
    QTest::newRow("BAN") << 1663u << 1677u << QByteArray("BAN") << QByteArray("BAI")
                         << QByteArray("BANG");
    QTest::newRow("BANG") << 1678u << 1689u << QByteArray("BANG") << QByteArray("BAN")
                          << QByteArray("BAO");
    QTest::newRow("ZUAN") << 5574u << 5575u << QByteArray("ZUAN") << QByteArray("ZU")
                          << QByteArray("ZUI");
    QTest::newRow("ZUI") << 5576u << 5579u << QByteArray("ZUI") << QByteArray("ZUAN")
                         << QByteArray("ZUN");
    QTest::newRow("ZUN") << 5580u << 5581u << QByteArray("ZUN") << QByteArray("ZUI")
                         << QByteArray("ZUO");
    // The last range of level 1; 5590 after it is unassigned.
    QTest::newRow("ZUO") << 5582u << 5589u << QByteArray("ZUO") << QByteArray("ZUN") << QByteArray("?");
}

void TestPinyin::tellingRanges()
{
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(QByteArray, syllable);
    QCOMPARE(pinyinSyllableForCode(first), syllable);
    QCOMPARE(pinyinSyllableForCode(last), syllable);
    // QTEST compares with the column of that name in the current row, so these two need no QFETCH.
    QTEST(pinyinSyllableForCode(first - 1), "before");
    QTEST(pinyinSyllableForCode(last + 1), "after");
}

void TestPinyin::tableInvariants()
{
    using PinyinTable::Span;
    QVERIFY(PinyinTable::spanCount > 0);
    // One below the first code, so the first span must start at exactly 1601.
    int level1End = 1600;
    int previous = 0;
    QSet<QByteArray> level1Syllables;
    QByteArray lastLevel1Syllable;
    int level2Count = 0;
    for (int i = 0; i < PinyinTable::spanCount; ++i) {
        const Span &span = PinyinTable::spans[i];
        const QByteArray syllable(PinyinTable::syllables[span.syllable]);
        // Spans must ascend without overlap over the whole table, both levels together, so a code
        // falls into one span at most.
        QVERIFY2(span.first <= span.last && span.first > previous,
                 qPrintable(QStringLiteral("span %1 overlaps or descends").arg(i)));
        previous = span.last;
        // The first code alone decides the level; the checks inside then make sure that a span
        // does not reach beyond its own level.
        if (span.first <= 5589) {
            // Level 1: ranges end to end over 1601-5589, one per syllable, ascending.
            QCOMPARE(span.first, level1End + 1);
            QVERIFY(span.last <= 5589);
            QVERIFY2(syllable > lastLevel1Syllable, syllable.constData());
            QVERIFY(!level1Syllables.contains(syllable));
            level1Syllables.insert(syllable);
            lastLevel1Syllable = syllable;
            level1End = span.last;
        } else {
            QVERIFY(span.first >= 5601 && span.last <= 8794);
            // A level 2 span covers one character, since that level is not ordered by reading.
            QCOMPARE(span.first, span.last);
            ++level2Count;
        }
    }
    QCOMPARE(level1End, 5589);
    QCOMPARE(lastLevel1Syllable, QByteArray("ZUO"));
    // Zones 56 to 87 are 32 zones of 94 positions, and 32 * 94 = 3008.
    QCOMPARE(level2Count, 3008);
}

void TestPinyin::threads()
{
    const QStringList names = { QStringLiteral("张三"), QStringLiteral("李四 Li"),
                                QStringLiteral("欧阳髋踝"), QStringLiteral("座啊亍，x") };
    // Computed on this thread before any worker starts, as the reference for them all.
    QStringList expected;
    for (const QString &name : names)
        expected << CChCharacterToPP::toPinyin(name, false) + QLatin1Char('|')
                        + CChCharacterToPP::toPinyinInitials(name);

    const int threadCount = 8;
    // One counter per thread in a vector that is not resized while they run, so each worker writes
    // only its own element and no lock is needed.
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the workers, which are joined below. Workers count mismatches and
        // leave the checks to the main thread.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                for (int n = 0; n < names.size(); ++n) {
                    const QString got = CChCharacterToPP::instance()->toPinyin(names[n], false)
                                        + QLatin1Char('|')
                                        + CChCharacterToPP::instance()->toPinyinInitials(names[n]);
                    if (got != expected[n])
                        ++mismatches[t];
                }
            }
        });
    }
    // All workers must have finished before the counters are read.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(mismatches, std::vector<int>(threadCount, 0));
    // The workers are compared only with this converter's own results, so one known value shows
    // that those are right as well.
    QCOMPARE(expected.first(), QStringLiteral("zhangsan|zs"));
}

// Only text is handled, so a core application without a GUI is enough.
TOVANE_TEST_MAIN(TestPinyin, QCoreApplication)
#include "tst_pinyin.moc"
