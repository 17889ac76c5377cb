#include "live/bookingtime.h"

#include <QDateTime>

namespace BookingTime {

const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

namespace {

// The local time of a positive epoch value; empty when there is none or it
// lies beyond what the record's form can show.
QString bookingLocalText(qint64 epochMs)
{
    if (epochMs <= 0)
        return QString();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime);
    if (!time.isValid() || time.date().year() > 9999)
        return QString();
    return time.toString(kFormat);
}

} // namespace

bool toEpochMs(const QString &localTime, qint64 *epochMs)
{
    const QDateTime time = QDateTime::fromString(localTime, kFormat);
    if (!time.isValid())
        return false;
    *epochMs = time.toMSecsSinceEpoch();
    return true;
}

QString beginDateText(qint64 epochMs)
{
    return bookingLocalText(epochMs);
}

QString endDateText(qint64 epochMs)
{
    const QString text = bookingLocalText(epochMs);
    return text.isEmpty() ? QStringLiteral("-1") : text;
}

} // namespace BookingTime
