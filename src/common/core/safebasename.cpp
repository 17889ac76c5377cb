/*
 * Turns names from outside into single file names by replacing or dropping characters, or just
 * tests them. The download and save-dialog forms both start from the basic replacement, so its
 * guarantees hold for them too.
 */
#include "core/safebasename.h"

#include <QRegularExpression>

QString safeBaseName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // Only the exact names are folders: ".." becomes "__", while "..a" stays.
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        result.fill(QLatin1Char('_'));
    return result;
}

bool isPlainFileName(const QString &name)
{
    return name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QString safeDownloadName(const QString &name)
{
    QString result = safeBaseName(name);
    // An underscore more for every name of that shape keeps two names apart.
    static const QRegularExpression transferSuffix(QStringLiteral("\\.tmp(\\.cfg)?_*$"));
    // "a.tmp" becomes "a.tmp_" and "a.tmp_" becomes "a.tmp__"; without the trailing "_*" in the
    // pattern both would end as "a.tmp_".
    if (result.contains(transferSuffix))
        result += QLatin1Char('_');
    return result;
}

QString proposedSaveName(const QString &name)
{
    QString result;
    for (const QChar c : safeBaseName(name)) {
        const ushort code = c.unicode();
        const bool bidiControl = code == 0x061C || code == 0x200E || code == 0x200F
            || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (!bidiControl)
            result += c;
    }
    return result;
}
