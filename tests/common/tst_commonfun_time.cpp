/*
 * Checks the CommonFun helpers that turn timestamps, durations and byte counts into display text.
 * Qt Test runs a test slot once per row of its matching _data slot, so a new case is normally just
 * a new row. Helpers whose answer depends on the present moment are run with DisplayClock pinned
 * to a fixed time, and cleanup() puts the system clock back after each run. The expected day words
 * are Chinese, so the translator installed in initTestCase() has to be in place before the rows
 * are compared.
 */
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "testmain.h"
#include "testpaths.h"

#include <QTranslator>

namespace {

// With no time zone given, QDateTime takes these figures as local time, so the rows state
// wall-clock times and not UTC.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Decimal text of the milliseconds since the epoch, the form in which the favourite and age
// helpers are given their time here.
QString msecs(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}

// The 19-character text form with whole seconds. A fraction in the given time is dropped, so rows
// that need one spell it out.
QString stored(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

class TestCommonFunTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void favoriteTime_data();
    void favoriteTime();
    void timeRange_data();
    void timeRange();
    void trimToMinutes_data();
    void trimToMinutes();
    void fileModified();
    void age_data();
    void age();
    void shortAndMessageTimes_data();
    void shortAndMessageTimes();
    void chatTime_data();
    void chatTime();
    void durationText_data();
    void durationText();
    void transferRates_data();
    void transferRates();

private:
    // A member, because the application keeps only a pointer to an installed translator. It has to
    // outlive initTestCase() and last through the remaining slots.
    QTranslator m_translator;
};

void TestCommonFunTime::initTestCase()
{
    // The day words come from the "QObject" context of the translations.
    QVERIFY(m_translator.load(TestPaths::inBuildTree(TIME_WORDS_QM)));
    // Reached only if the load succeeded. A failed QVERIFY returns from initTestCase(), and Qt
    // Test then skips the test functions.
    QCoreApplication::installTranslator(&m_translator);
}

void TestCommonFunTime::cleanup()
{
    // Runs after each data row, also after a failed one, so a pinned time cannot leak into the
    // next test.
    DisplayClock::useSystemTime();
}

void TestCommonFunTime::favoriteTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    const QDateTime now = at(2024, 3, 15, 12, 0);
    QTest::newRow("today") << now << msecs(at(2024, 3, 15, 9, 5)) << "09:05";
    QTest::newRow("later today") << now << msecs(at(2024, 3, 15, 13, 0)) << "13:00";
    // The calendar day decides and not the hours passed: 23:59 is only 12 hours and 1 minute
    // before noon, yet it counts as yesterday.
    QTest::newRow("yesterday") << now << msecs(at(2024, 3, 14, 23, 59)) << "昨天23:59";
    QTest::newRow("two days ago") << now << msecs(at(2024, 3, 13, 8, 0)) << "前天08:00";
    // Day words stop after two days. From the third day back the date is shown, without the year
    // while it is the current one.
    QTest::newRow("three days ago") << now << msecs(at(2024, 3, 12, 8, 0)) << "03-12 08:00";
    QTest::newRow("later this year") << now << msecs(at(2024, 3, 20, 8, 0)) << "03-20 08:00";
    // Only 90 minutes earlier and on the previous calendar day, but a different year takes
    // precedence over the word for yesterday.
    QTest::newRow("year boundary, not yesterday")
        << at(2024, 1, 1, 0, 30) << msecs(at(2023, 12, 31, 23, 0)) << "2023-12-31 23:00";
    // The expected text is computed and not written out, because the local wall-clock time of the
    // epoch depends on the machine's time zone.
    QTest::newRow("not a number is the epoch")
        << now << "abc" << QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm");
}

void TestCommonFunTime::favoriteTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, item);
    QFETCH(QString, expected);
    // The helper takes the present from DisplayClock, so the time must be pinned before the call.
    DisplayClock::setFixedNow(now);
    QCOMPARE(CommonFun::formatFavoriteTime(item), expected);
}

void TestCommonFunTime::timeRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same day") << "2024-03-15 09:00:00"
                              << "2024-03-15 10:30:00"
                              << "2024-03-15 09:00-10:30";
    // An end on a later day gets its month and day in front of the time, but no year.
    QTest::newRow("across midnight") << "2024-03-15 23:00:00"
                                     << "2024-03-16 01:00:00"
                                     << "2024-03-15 23:00-03-16 01:00";
    // An end before the start's day is written like one on the same day, as a time only.
    QTest::newRow("end on an earlier day") << "2024-03-15 09:00:00"
                                           << "2024-03-14 08:00:00"
                                           << "2024-03-15 09:00-08:00";
    // An end of "-1" gives the start alone, with no dash after it.
    QTest::newRow("open end") << "2024-03-15 09:00:00"
                              << "-1"
                              << "2024-03-15 09:00";
    QTest::newRow("milliseconds") << "2024-03-15 09:00:00.250"
                                  << "2024-03-15 10:00:00.000"
                                  << "2024-03-15 09:00-10:00";
}

void TestCommonFunTime::timeRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatTimeRange(start, end), expected);
}

void TestCommonFunTime::trimToMinutes_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seconds") << "2024-03-15 09:07:59"
                             << "2024-03-15 09:07";
    // The seconds are cut and not rounded: 59.999 seconds past 09:07 still gives 09:07.
    QTest::newRow("milliseconds") << "2024-03-15 09:07:59.999"
                                  << "2024-03-15 09:07";
    // The 19-character form plus a bare dot. It fits neither the form with seconds nor the one
    // with three decimals, and the result is empty.
    QTest::newRow("20 characters") << "2024-03-15 09:07:59."
                                   << "";
    QTest::newRow("garbage") << "yesterday"
                             << "";
}

void TestCommonFunTime::trimToMinutes()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::trimTimeToMinutes(time), expected);
}

void TestCommonFunTime::fileModified()
{
    const QString path = TestSupport::makeCaseDir(QStringLiteral("modified")) + "/f.txt";
    // Asked before the file is created: a missing file gives empty text.
    QCOMPARE(CommonFun::getFileModifiedText(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString text = CommonFun::getFileModifiedText(path);
    QCOMPARE(text, QFileInfo(path).lastModified().toString(Qt::TextDate));
    // An invalid time also prints as empty text, so the comparison above could pass with both
    // sides empty. This rules that out.
    QVERIFY(!text.isEmpty());
}

void TestCommonFunTime::age_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("item");
    QTest::addColumn<QString>("expected");
    const QDateTime item = at(2024, 3, 15, 10, 58);
    // Less than a minute still reads as one minute, and so does the next row, where the item lies
    // a minute in the future.
    QTest::newRow("30 seconds") << at(2024, 3, 15, 10, 58, 30) << item << "1分钟前";
    QTest::newRow("a later minute") << at(2024, 3, 15, 10, 57) << item << "1分钟前";
    QTest::newRow("5 minutes") << at(2024, 3, 15, 11, 3) << item << "5分钟前";
    QTest::newRow("59 minutes") << at(2024, 3, 15, 11, 57) << item << "59分钟前";
    QTest::newRow("one hour") << at(2024, 3, 15, 11, 58) << item << "1小时前";
    // From 10:58 to 12:57 is 119 minutes, and 119 / 60 would give 1. The expected 2 matches the
    // difference of the clock hours, 12 - 10.
    QTest::newRow("two hours") << at(2024, 3, 15, 12, 57) << item << "2小时前";
    // Crossing midnight does not make it yesterday while less than a day has passed. The next row
    // is 24.5 hours old and does get the day word.
    QTest::newRow("23:00 yesterday at 01:00")
        << at(2024, 3, 15, 1, 0) << at(2024, 3, 14, 23, 0) << "2小时前";
    QTest::newRow("23:00 yesterday at 23:30")
        << at(2024, 3, 15, 23, 30) << at(2024, 3, 14, 23, 0) << "昨天";
    QTest::newRow("two days") << at(2024, 3, 15, 9, 0) << at(2024, 3, 13, 9, 0) << "前天";
    QTest::newRow("ten days") << at(2024, 3, 15, 9, 0) << at(2024, 3, 5, 9, 0) << "10天前";
    // A change of year alone does not switch to years: three days apart stays in days.
    QTest::newRow("across the new year in days")
        << at(2024, 1, 2, 9, 0) << at(2023, 12, 30, 9, 0) << "3天前";
    // 580 days apart, which is one full year, but the year numbers differ by 2 and that is what is
    // shown.
    QTest::newRow("two years") << at(2024, 1, 2, 9, 0) << at(2022, 6, 1, 9, 0) << "2年前";
    // The opposite case: 730 days would make two times 365, but 2024 - 2023 gives 1.
    QTest::newRow("previous year, 365 days or more")
        << at(2024, 12, 31, 9, 0) << at(2023, 1, 1, 9, 0) << "1年前";
}

void TestCommonFunTime::age()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, item);
    QFETCH(QString, expected);
    DisplayClock::setFixedNow(now);
    QCOMPARE(CommonFun::getAgeText(msecs(item)), expected);
}

void TestCommonFunTime::shortAndMessageTimes_data()
{
    QTest::addColumn<QDateTime>("item");
    QTest::addColumn<QString>("shortTime");
    QTest::addColumn<QString>("withToday");
    QTest::addColumn<QString>("messageTime");
    // Now is 2024-03-15 12:00.
    QTest::newRow("today") << at(2024, 3, 15, 9, 0) << "09:00"
                           << "今天 09:00"
                           << "09:00";
    // For days after today the short and message forms give only the time. Just the form with
    // today names the day, or the date when it is further ahead.
    QTest::newRow("tomorrow") << at(2024, 3, 16, 9, 0) << "09:00"
                              << "明天 09:00"
                              << "09:00";
    QTest::newRow("in three days") << at(2024, 3, 18, 9, 0) << "09:00"
                                   << "03-18 09:00"
                                   << "09:00";
    QTest::newRow("yesterday") << at(2024, 3, 14, 9, 0) << "昨天"
                               << "昨天 09:00"
                               << "昨天 09:00";
    QTest::newRow("two days ago") << at(2024, 3, 13, 9, 0) << "前天"
                                  << "前天 09:00"
                                  << "前天 09:00";
    QTest::newRow("five days ago") << at(2024, 3, 10, 9, 0) << "03-10"
                                   << "03-10 09:00"
                                   << "03-10 09:00";
    // Same month and day as now, so only the year tells it from today. It must appear in each of
    // the three forms.
    QTest::newRow("last year") << at(2023, 3, 15, 9, 0) << "2023-03-15"
                               << "2023-03-15 09:00"
                               << "2023-03-15 09:00";
}

void TestCommonFunTime::shortAndMessageTimes()
{
    QFETCH(QDateTime, item);
    QFETCH(QString, shortTime);
    QFETCH(QString, withToday);
    QFETCH(QString, messageTime);
    DisplayClock::setFixedNow(at(2024, 3, 15, 12, 0));
    QCOMPARE(CommonFun::formatShortTime(stored(item)), shortTime);
    QCOMPARE(CommonFun::formatMessageTimeWithToday(stored(item)), withToday);
    QCOMPARE(CommonFun::formatMessageTime(stored(item)), messageTime);
    // The stored text with milliseconds reads the same.
    const QString withMs = item.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    QCOMPARE(CommonFun::formatMessageTime(withMs), messageTime);
}

void TestCommonFunTime::chatTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    // Now is 2024-03-15 12:00.
    QTest::newRow("today") << stored(at(2024, 3, 15, 9, 5)) << "今天 09:05";
    QTest::newRow("later today") << stored(at(2024, 3, 15, 23, 59)) << "今天 23:59";
    // The very first minute of yesterday, 36 hours before the pinned time, still counts as
    // yesterday.
    QTest::newRow("yesterday") << stored(at(2024, 3, 14, 0, 0)) << "昨天 00:00";
    QTest::newRow("the day before") << stored(at(2024, 3, 13, 18, 30)) << "前天 18:30";
    QTest::newRow("earlier this year") << stored(at(2024, 1, 2, 8, 0)) << "01-02 08:00";
    QTest::newRow("later this year") << stored(at(2024, 3, 20, 8, 0)) << "03-20 08:00";
    QTest::newRow("an earlier year") << stored(at(2023, 12, 31, 23, 0)) << "2023-12-31 23:00";
    QTest::newRow("with milliseconds") << "2024-03-14 07:08:09.123" << "昨天 07:08";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("garbage") << "soon" << "";
    // Seconds are required here. Text that ends at the minutes gives an empty result and is not
    // completed.
    QTest::newRow("no seconds") << "2024-03-15 09:05" << "";
    // Has the right shape, but February 2024 ends on the 29th, so it is treated like unreadable
    // text.
    QTest::newRow("impossible date") << "2024-02-30 09:05:00" << "";
}

void TestCommonFunTime::chatTime()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    DisplayClock::setFixedNow(at(2024, 3, 15, 12, 0));
    QCOMPARE(CommonFun::formatChatTime(time), expected);
}

void TestCommonFunTime::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3600") << qint64(3600) << "1小时";
    // 3661 = 3600 + 60 + 1. The minutes use the short word when seconds follow, and the longer one
    // when they come last, as in the 7260 row (2 hours, 1 minute).
    QTest::newRow("3661") << qint64(3661) << "1小时1分1秒";
    QTest::newRow("120") << qint64(120) << "2分钟";
    QTest::newRow("0") << qint64(0) << "";
    QTest::newRow("negative") << qint64(-5) << "";
    QTest::newRow("59") << qint64(59) << "59秒";
    QTest::newRow("7260") << qint64(7260) << "2小时1分钟";
    // A unit that is zero in the middle is left out, so no "0 minutes" appears between the hour
    // and the second.
    QTest::newRow("3601") << qint64(3601) << "1小时1秒";
}

void TestCommonFunTime::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatDurationText(seconds), expected);
}

void TestCommonFunTime::transferRates_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("text");
    // Any start other than zero would do, since a start of 0 stands for a transfer that has not
    // begun.
    const qint64 t = 1700000000000;
    QTest::newRow("2 KiB in a second")
        << t << t + 1000 << qint64(2048) << qint64(2048) << "2.0KB/S";
    QTest::newRow("500 bytes in a second")
        << t << t + 1000 << qint64(500) << qint64(500) << "500B/S";
    // 104857600 bytes in one second is cut to the ceiling of 15728640, which is 15 * 1048576 and
    // prints as 15.0MB/S. The text follows the capped rate.
    QTest::newRow("capped") << t << t + 1000 << qint64(100) * 1048576 << qint64(15728640)
                            << "15.0MB/S";
    QTest::newRow("1.5 MiB in a second")
        << t << t + 1000 << qint64(1572864) << qint64(1572864) << "1.5MB/S";
    QTest::newRow("no start") << qint64(0) << t << qint64(5000) << qint64(0) << "0B/S";
    QTest::newRow("end before start") << t << t - 1 << qint64(5000) << qint64(0) << "0B/S";
    // An interval of zero must give rate 0, as there is nothing to divide by.
    QTest::newRow("zero interval") << t << t << qint64(5000) << qint64(0) << "0B/S";
    // Multiplying this count by 1000 to get from milliseconds to seconds would exceed qint64. The
    // result must still be the ceiling, not a wrapped or negative number.
    QTest::newRow("huge count does not overflow")
        << t << t + 1 << std::numeric_limits<qint64>::max() << qint64(15728640) << "15.0MB/S";
}

void TestCommonFunTime::transferRates()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, bytes);
    QFETCH(qint64, rate);
    QFETCH(QString, text);
    QCOMPARE(CommonFun::getTransferRate(start, end, bytes), rate);
    QCOMPARE(CommonFun::formatTransferRate(start, end, bytes), text);
}

TOVANE_TEST_MAIN(TestCommonFunTime, QCoreApplication)
#include "tst_commonfun_time.moc"
