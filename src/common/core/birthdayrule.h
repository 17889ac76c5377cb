#pragma once

#include <QDate>
#include <QString>

// The birthday rule of the contact records: a birthday text in the form
// "yyyy-M-d" gives the birthday and the age in whole years on the display
// clock's today. An empty or invalid text gives today and the age "0"; a
// birthday not reached yet (a later year included) gives the age "0".
void applyBirthdayRule(const QString &birthdayText, QDate *birthday, QString *age);
// The same for records that keep the birthday as "yyyy-M-d" text.
void applyBirthdayTextRule(const QString &birthdayText, QString *birthday, QString *age);
