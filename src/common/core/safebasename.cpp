#include "core/safebasename.h"

QString safeBaseName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        result.fill(QLatin1Char('_'));
    return result;
}

bool isPlainFileName(const QString &name)
{
    return name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
