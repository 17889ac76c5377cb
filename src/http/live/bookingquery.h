#pragma once

#include <QString>
#include <QStringList>
#include <QUrlQuery>

struct AppointData;

// The query form of the booking clients' bodies: the pairs, in the order
// added, rendered as a fully encoded query. Non-ASCII text goes as UTF-8
// escapes, a blank as %20, "&" and "=" inside a value escaped; a "+" goes as
// %2B and a "%" as %25, so a form decoder reads back exactly what was given
// (a bare "+" would read as a blank, a "%41" as "A").
class BookingQuery
{
public:
    BookingQuery &text(const QString &name, const QString &value);
    BookingQuery &number(const QString &name, qint64 value);
    BookingQuery &flag(const QString &name, bool value);
    // The list joined with ",".
    BookingQuery &list(const QString &name, const QStringList &values);
    // The epoch milliseconds of a record time; nothing for an empty time, and
    // nothing but a warning for one that does not read.
    BookingQuery &time(const QString &name, const QString &localTime);
    // What an update of a booked meeting or live broadcast sends first: its
    // "preId", "subject", the detail as "detail" and "details", the times,
    // the guests added ("addGuestList") and removed ("delGuestList") when
    // there are any, and "remindTime".
    BookingQuery &bookingUpdate(const AppointData &appointData);

    QString toString() const;

private:
    QUrlQuery m_query;
};
