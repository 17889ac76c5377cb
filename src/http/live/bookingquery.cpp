#include "live/bookingquery.h"

#include "live/bookingtime.h"
#include "records/feed/appointdata.h"
#include "log/clogmanger.h"

BookingQuery &BookingQuery::text(const QString &name, const QString &value)
{
    // QUrlQuery takes a "%" as the start of an escape; given as %25 it stays
    // a percent sign.
    // A null text would go as a bare name; an empty one goes as "name=".
    QString literal = value.isNull() ? QString(QLatin1String("")) : value;
    literal.replace(QLatin1Char('%'), QLatin1String("%25"));
    m_query.addQueryItem(name, literal);
    return *this;
}

BookingQuery &BookingQuery::number(const QString &name, qint64 value)
{
    return text(name, QString::number(value));
}

BookingQuery &BookingQuery::flag(const QString &name, bool value)
{
    return text(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

BookingQuery &BookingQuery::list(const QString &name, const QStringList &values)
{
    return text(name, values.join(QLatin1Char(',')));
}

BookingQuery &BookingQuery::time(const QString &name, const QString &localTime)
{
    if (localTime.isEmpty())
        return *this;
    qint64 epochMs = 0;
    if (!BookingTime::toEpochMs(localTime, &epochMs)) {
        IMLOG_WARN << "booking time " << name << " is no local time of the form "
                   << BookingTime::kFormat << ", left out: " << localTime;
        return *this;
    }
    return number(name, epochMs);
}

QString BookingQuery::toString() const
{
    // Only a value can hold a "+", and a fully encoded query writes it as it is.
    QString body = m_query.query(QUrl::FullyEncoded);
    body.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return body;
}

BookingQuery &BookingQuery::bookingUpdate(const AppointData &appointData)
{
    text(QStringLiteral("preId"), appointData.preId)
        .text(QStringLiteral("subject"), appointData.subject)
        .text(QStringLiteral("detail"), appointData.detail)
        .text(QStringLiteral("details"), appointData.detail)
        .time(QStringLiteral("beginDate"), appointData.beginDate)
        .time(QStringLiteral("endDate"), appointData.endDate);
    if (!appointData.guestList.isEmpty())
        list(QStringLiteral("addGuestList"), appointData.guestList);
    if (!appointData.delGuestList.isEmpty())
        list(QStringLiteral("delGuestList"), appointData.delGuestList);
    return number(QStringLiteral("remindTime"), appointData.remindTime);
}
