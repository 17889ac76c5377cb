/*
 * Checks outside text against a narrow pattern and hands it back trimmed, or empty when it does
 * not fit; the address function refuses nothing and escapes instead. The functions share no state.
 */
#include "core/cssvalue.h"

#include <QColor>
#include <QRegularExpression>

QString CssValue::fontFamily(const QString &text)
{
    const QString family = text.trimmed();
    if (family.isEmpty() || family.size() > 50)
        return QString();
    for (const QChar c : family) {
        // Letters of any script pass, while quotes, commas and semicolons do not, so a list of
        // families is refused as a whole.
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('-')
            && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return QString();
    }
    return family;
}

QString CssValue::number(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    const QString value = text.trimmed();
    // The pattern admits "0" and "0.00", so the comparison is what refuses zero. "12.5" is kept;
    // "1000" and "1.234" fail the pattern.
    return pattern.match(value).hasMatch() && value.toDouble() > 0 ? value : QString();
}

QString CssValue::colour(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z]{3,20}$"));
    const QString value = text.trimmed();
    if (hex.match(value).hasMatch())
        return value;
    return name.match(value).hasMatch() && QColor::isValidColor(value) ? value : QString();
}

QString CssValue::url(const QString &address)
{
    // Inside a double-quoted CSS string a quote or backslash is escaped, and
    // a line break, which would end the string, is written as its code.
    QString quoted = QStringLiteral("url(\"");
    // A line feed becomes "\a" and a space. The space ends the code, so a "b" that follows is not
    // read as another hexadecimal digit.
    for (const QChar c : address) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f'))
            quoted += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            quoted += c;
    }
    return quoted + QStringLiteral("\")");
}
