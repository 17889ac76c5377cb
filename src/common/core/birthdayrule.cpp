/*
 * Parses the birthday text and counts the age in one place; the text variant runs the same path
 * and formats the resulting date back.
 */
#include "core/birthdayrule.h"

#include "core/displayclock.h"

namespace {

const QLatin1String kBirthdayFormat("yyyy-M-d");

int ageInYears(const QDate &birthday, const QDate &today)
{
    if (today.year() < birthday.year())
        return 0;
    int age = today.year() - birthday.year();
    // The year difference counts one too many until the day is reached: born 2000-5-20, on
    // 2024-5-19, 24 becomes 23.
    if (birthday.month() > today.month()
        || (birthday.month() == today.month() && today.day() < birthday.day()))
        --age;
    // A birthday later in the current year has counted down to -1 here.
    return qMax(0, age);
}

} // namespace

void applyBirthdayRule(const QString &birthdayText, QDate *birthday, QString *age)
{
    const QDate today = DisplayClock::now().date();
    const QString trimmed = birthdayText.trimmed();
    const QDate parsed = trimmed.isEmpty() ? QDate() : QDate::fromString(trimmed, kBirthdayFormat);
    if (!parsed.isValid()) {
        *birthday = today;
        *age = QStringLiteral("0");
        return;
    }
    *birthday = parsed;
    *age = QString::number(ageInYears(parsed, today));
}

void applyBirthdayTextRule(const QString &birthdayText, QString *birthday, QString *age)
{
    QDate date;
    applyBirthdayRule(birthdayText, &date, age);
    *birthday = date.toString(kBirthdayFormat);
}
