// Relative and absolute time texts, durations and transfer rates. "Now" comes
// from the display clock, so that the texts can be checked at any moment.
#include "core/commonfun.h"

#include "core/displayclock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <limits>

namespace {

// Qt reads "hh" without an AM/PM marker as the 24-hour clock, so 2 pm shows as 14:00 in each of
// these formats.
const QString kMinutesFormat = QStringLiteral("yyyy-MM-dd hh:mm");
const QString kClockFormat = QStringLiteral("hh:mm");
const QString kMonthDayClockFormat = QStringLiteral("MM-dd hh:mm");

// Looks the key up in the "QObject" translation context. When no translation is installed for it,
// Qt returns the key itself, so the raw key would appear in the text.
QString dayWord(const char *key)
{
    return QCoreApplication::translate("QObject", key);
}

// Stored times have seconds (19 characters) or milliseconds; anything that
// fits neither is an invalid time and formats as an empty text.
QDateTime readStoredTime(const QString &text)
{
    return QDateTime::fromString(text,
                                 text.size() == 19 ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                   : QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QDateTime fromMsecsText(const QString &msecsText)
{
    // Text that is not a number converts to 0, so bad or empty input becomes the start of 1970 and
    // still formats as a date, unlike readStoredTime, whose bad input ends in an empty text.
    return QDateTime::fromMSecsSinceEpoch(msecsText.toLongLong(nullptr, 10));
}

// Calendar days from the time's date to today's date.
qint64 daysToToday(const QDateTime &time, const QDateTime &now)
{
    // Counts midnights crossed, not spans of 24 hours: from 23:59 to 00:01 the next day is 1. Past
    // times give positive numbers, later days negative ones, and an invalid date gives 0.
    return time.date().daysTo(now.date());
}

// A message time: the day as a word or a date, a space and the clock time.
// Today and tomorrow are named only when asked; otherwise the clock time
// stands alone for them and for every later day.
QString messageTimeText(const QString &time, bool namesTodayAndTomorrow)
{
    const QDateTime stored = readStoredTime(time);
    const QDateTime now = DisplayClock::now();
    const QString clock = stored.toString(kClockFormat);
    // The year is compared before the days, so on 1 January a message from 31 December shows its
    // full date instead of "yesterday". An invalid time has year 0 and also leaves here, with both
    // parts empty.
    if (stored.date().year() != now.date().year())
        return stored.toString(QStringLiteral("yyyy-MM-dd ")) + clock;
    const qint64 days = daysToToday(stored, now);
    if (days == 1)
        return dayWord("yesterday") + QLatin1Char(' ') + clock;
    if (days == 2)
        return dayWord("thedaybeforeyesterday") + QLatin1Char(' ') + clock;
    // Must stand before the next two tests, as it takes today and all later days of this year when
    // they are not to be named.
    if (days <= 0 && !namesTodayAndTomorrow)
        return clock;
    if (days == 0)
        return dayWord("lgToday") + QLatin1Char(' ') + clock;
    if (days == -1)
        return QStringLiteral("明天 ") + clock;
    // Left for times three or more days back and, when days are named, for those two or more days
    // ahead.
    return stored.toString(QStringLiteral("MM-dd ")) + clock;
}

} // namespace

QString CommonFun::formatFavoriteTime(const QString &msecsSinceEpoch)
{
    const QDateTime time = fromMsecsText(msecsSinceEpoch);
    const QDateTime now = DisplayClock::now();
    if (time.date().year() != now.date().year())
        return time.toString(kMinutesFormat);
    // Later days of this year give negative counts and reach the default case along with times
    // three or more days old. The day words join the clock time without a space here.
    switch (daysToToday(time, now)) {
    case 0:
        return time.toString(kClockFormat);
    case 1:
        return dayWord("yesterday") + time.toString(kClockFormat);
    case 2:
        return dayWord("thedaybeforeyesterday") + time.toString(kClockFormat);
    default:
        return time.toString(kMonthDayClockFormat);
    }
}

QString CommonFun::formatTimeRange(const QString &start, const QString &end)
{
    const QDateTime from = readStoredTime(start);
    QString text = from.toString(kMinutesFormat);
    // An end of "-1" stands for no end, and the start is then the whole text.
    if (end == QLatin1String("-1"))
        return text;
    const QDateTime to = readStoredTime(end);
    text += QLatin1Char('-');
    // The end repeats its date only when it falls on a later day: 09:00 on 5 March to 10:30 on 6
    // March gives "2024-03-05 09:00-03-06 10:30". Its year is not shown, even across New Year.
    text += to.toString(from.date().daysTo(to.date()) <= 0 ? kClockFormat : kMonthDayClockFormat);
    return text;
}

QString CommonFun::trimTimeToMinutes(const QString &time)
{
    // Seconds are cut, not rounded: 14:07:59 becomes 14:07.
    return readStoredTime(time).toString(kMinutesFormat);
}

QString CommonFun::getFileModifiedText(const QString &filePath)
{
    const QFileInfo info(filePath);
    return info.exists() ? info.lastModified().toString(Qt::TextDate) : QString();
}

QString CommonFun::getAgeText(const QString &msecsSinceEpoch)
{
    const QDateTime time = fromMsecsText(msecsSinceEpoch);
    const QDateTime now = DisplayClock::now();
    const int years = now.date().year() - time.date().year();
    const qint64 days = daysToToday(time, now);
    // A change of year alone is not yet a year of age. 20 December seen on 5 January has years 1
    // but days 16, so it goes on to the day texts; from 365 days it counts as one year.
    if (years != 0 && !(years == 1 && days < 365))
        return QString::number(years) + QStringLiteral("年前");

    const int hour = now.time().hour();
    const int minute = now.time().minute();
    const int itemHour = time.time().hour();
    const int itemMinute = time.time().minute();
    if (days == 0) {
        if (hour == itemHour) {
            const int minutes = minute - itemMinute;
            // An item from the current minute, or a few minutes ahead within the same hour, shows
            // as one minute old.
            return minutes <= 0 ? QStringLiteral("1分钟前")
                                : QString::number(minutes) + QStringLiteral("分钟前");
        }
        if (hour - itemHour == 1) {
            // Less than a full hour across the hour mark is given in minutes: 10:50 seen at 11:10
            // is 10 - 50 + 60 = 20.
            return minute < itemMinute
                ? QString::number(minute - itemMinute + 60) + QStringLiteral("分钟前")
                : QStringLiteral("1小时前");
        }
        return QString::number(hour - itemHour) + QStringLiteral("小时前");
    }
    if (days == 1) {
        // Until the clock reaches the item's hour, yesterday is given in hours: 20:00 seen at
        // 09:00 is 9 - 20 + 24 = 13. After that the word takes over.
        return hour < itemHour ? QString::number(hour - itemHour + 24) + QStringLiteral("小时前")
                               : dayWord("yesterday");
    }
    if (days == 2)
        return dayWord("thedaybeforeyesterday");
    return QString::number(days) + QStringLiteral("天前");
}

QString CommonFun::formatShortTime(const QString &time)
{
    const QDateTime stored = readStoredTime(time);
    const QDateTime now = DisplayClock::now();
    if (stored.date().year() != now.date().year())
        return stored.toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 days = daysToToday(stored, now);
    if (days == 1)
        return dayWord("yesterday");
    if (days == 2)
        return dayWord("thedaybeforeyesterday");
    // Today and later days of this year show the clock time alone; older days show a word or a
    // date without a clock time.
    if (days <= 0)
        return stored.toString(kClockFormat);
    return stored.toString(QStringLiteral("MM-dd"));
}

QString CommonFun::formatMessageTimeWithToday(const QString &time)
{
    return messageTimeText(time, true);
}

QString CommonFun::formatMessageTime(const QString &time)
{
    return messageTimeText(time, false);
}

QString CommonFun::formatChatTime(const QString &time)
{
    const QDateTime stored = readStoredTime(time);
    if (!stored.isValid())
        return QString();
    const QDateTime now = DisplayClock::now();
    const QString clock = stored.toString(kClockFormat);
    if (stored.date().year() != now.date().year())
        return stored.toString(QStringLiteral("yyyy-MM-dd ")) + clock;
    // Tomorrow and later days go to the default case and show month and day, where
    // formatMessageTime gives only the clock time.
    switch (daysToToday(stored, now)) {
    case 0:
        return dayWord("lgToday") + QLatin1Char(' ') + clock;
    case 1:
        return dayWord("yesterday") + QLatin1Char(' ') + clock;
    case 2:
        return dayWord("thedaybeforeyesterday") + QLatin1Char(' ') + clock;
    default:
        return stored.toString(QStringLiteral("MM-dd ")) + clock;
    }
}

// Parts that are zero are left out: 3725 gives 1 hour, rest 125, so 2 minutes and 5 seconds. Zero
// or negative input gives an empty text.
QString CommonFun::formatDurationText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds - 3600 * hours;
    const qint64 minutes = rest / 60;
    const qint64 secs = rest % 60;
    QString text;
    if (hours > 0)
        text += QString::number(hours) + QStringLiteral("小时");
    // The minute unit is shortened when seconds follow and written in full when it ends the text,
    // as for 3720.
    if (minutes > 0)
        text += QString::number(minutes)
            + (secs > 0 ? QStringLiteral("分") : QStringLiteral("分钟"));
    if (secs > 0)
        text += QString::number(secs) + QStringLiteral("秒");
    return text;
}

qint64 CommonFun::getTransferRate(qint64 startMs, qint64 endMs, qint64 bytes)
{
    constexpr qint64 kMaxRate = 15 * 1024 * 1024;
    // A start of 0 counts as not started. The order check also keeps the division below from a
    // zero or negative interval.
    if (endMs <= startMs || startMs == 0)
        return 0;
    // bytes * 1000 would overflow for counts beyond 9.2 PB; such a count is
    // over the cap at any interval the clock can measure.
    if (bytes > std::numeric_limits<qint64>::max() / 1000)
        return kMaxRate;
    // Multiplying before dividing keeps the precision: 3000000 bytes in 2000 ms give 1500000 bytes
    // per second.
    return qMin(bytes * 1000 / (endMs - startMs), kMaxRate);
}

QString CommonFun::formatTransferRate(qint64 startMs, qint64 endMs, qint64 bytes)
{
    const qint64 rate = getTransferRate(startMs, endMs, bytes);
    // The units step by 1024, so 1500000 shows as "1.4MB/S". The cap in getTransferRate limits the
    // text to "15.0MB/S".
    if (rate >= 1048576)
        return QString::number(float(rate) / 1048576.0f, 'f', 1) + QLatin1String("MB/S");
    if (rate >= 1024)
        return QString::number(float(rate) / 1024.0f, 'f', 1) + QLatin1String("KB/S");
    return QString::number(rate) + QLatin1String("B/S");
}
