#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// How the stores turn stored values back into record fields (NULL, text and
// integer flags, letter flags) and write flags and lists of texts as their
// columns hold them.
class DBRowValue
{
public:
    // NULL reads as the empty text.
    static QString text(const QVariant &value) { return value.toString(); }
    // A flag stored as text: true for anything but "", "0" and "false" (any
    // case); NULL is false.
    static bool textFlag(const QVariant &value);
    // A flag stored as an integer that counts only when it is exactly 1.
    static bool isOne(const QVariant &value) { return value.toLongLong() == 1; }
    // A flag stored as an integer that counts whenever it is not 0.
    static bool nonZero(const QVariant &value) { return value.toLongLong() != 0; }
    // 1 or 0, as the integer flags are stored.
    static int flag(bool value) { return value ? 1 : 0; }
    // "1" or "0", as the statements that quote flags stored them.
    static QString flagText(bool value);
    // "T" or "F", the letter flags of the settings, group and room tables.
    static QString letterFlag(bool value);
    // A letter flag counts only when it is exactly "T" ("t" does not).
    static bool isLetterT(const QVariant &value) { return value.toString() == QLatin1String("T"); }
    // Texts to bind, none of them NULL (an IN list, say).
    static QVariantList texts(const QStringList &values);
};
