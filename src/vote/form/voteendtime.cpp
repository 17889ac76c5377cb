/*
 * Joins the form's three texts into one local moment and compares such a moment with a given now.
 */
#include "form/voteendtime.h"

QDateTime VoteEndTime::compose(const QString &dateText, const QString &hourText,
                               const QString &minuteText)
{
    const QString text = dateText + QLatin1Char(' ') + hourText + QLatin1Char(':') + minuteText
        + QLatin1String(":00");
    QDateTime end = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    end.setTimeSpec(Qt::LocalTime);
    return end;
}

bool VoteEndTime::isPast(const QDateTime &end, const QDateTime &now)
{
    // An end equal to now is not yet past.
    return !end.isValid() || end.toMSecsSinceEpoch() < now.toMSecsSinceEpoch();
}
