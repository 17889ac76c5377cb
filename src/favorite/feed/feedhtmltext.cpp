/*
 * Escapes text for HTML and measures or cuts HTML by what a reader sees. Measuring and cutting
 * rest on unitAt, which reads one tag, entity or character at a position; the callers step forward
 * by its length, so they stop only between units. cutLink applies the width cut to the text of a
 * link and closes the link again. Nothing is kept between calls except two constant lookup tables.
 */
#include "feed/feedhtmltext.h"

#include "core/commonfun.h"

#include <QHash>
#include <QRegularExpression>

QString FeedHtmlText::escaped(const QString &text)
{
    // The single quote is replaced last. Done first, the "&" of its "&#39;" would itself be
    // escaped.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString FeedHtmlText::escapedKeepingEntities(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\'':
            result += QLatin1String("&#39;");
            break;
        default:
            result += ch;
        }
    }
    return result;
}

// `at` must lie inside the text, as it is read without a check. The length is at least 1, so loops
// that add it always move on.
FeedHtmlText::Unit FeedHtmlText::unitAt(const QString &html, int at)
{
    Unit unit;
    const QChar first = html.at(at);
    if (first == QLatin1Char('<')) {
        const int close = html.indexOf(QLatin1Char('>'), at + 1);
        // A "<" with no ">" after it is no tag and falls through to count as an ordinary
        // character.
        if (close > at) {
            unit.length = close - at + 1;
            unit.isTag = true;
            return unit;
        }
    } else if (first == QLatin1Char('&')) {
        // "\\G" ties the match to `at`; without it the search would run on to a later entity.
        static const QRegularExpression entity(
            QStringLiteral("\\G&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
        const QRegularExpressionMatch match = entity.match(html, at);
        if (match.hasMatch()) {
            unit.length = match.capturedLength();
            const QString name = match.captured(1);
            if (name.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const uint code
                    = (name.size() > 1
                       && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X')))
                    ? name.mid(2).toUInt(&ok, 16)
                    : name.mid(1).toUInt(&ok, 10);
                // "&#20013;" shows one Chinese character. Zero or a code above 0x10FFFF shows "?",
                // which still counts as one.
                unit.shown = ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1)
                                                                : QStringLiteral("?");
            } else {
                static const QHash<QString, QString> named {
                    { QStringLiteral("lt"), QStringLiteral("<") },
                    { QStringLiteral("gt"), QStringLiteral(">") },
                    { QStringLiteral("amp"), QStringLiteral("&") },
                    { QStringLiteral("quot"), QStringLiteral("\"") },
                    { QStringLiteral("apos"), QStringLiteral("'") },
                    { QStringLiteral("nbsp"), QStringLiteral(" ") },
                };
                unit.shown = named.value(name, QStringLiteral("?"));
            }
            return unit;
        }
    }
    if (first.isHighSurrogate() && at + 1 < html.size() && html.at(at + 1).isLowSurrogate())
        unit.length = 2;
    unit.shown = html.mid(at, unit.length);
    return unit;
}

QString FeedHtmlText::visibleText(const QString &html)
{
    QString shown;
    for (int at = 0; at < html.size();) {
        const Unit unit = unitAt(html, at);
        shown += unit.shown;
        at += unit.length;
    }
    return shown;
}

int FeedHtmlText::displayWidth(const QString &html)
{
    return CommonFun::getDisplayWidth(visibleText(html));
}

int FeedHtmlText::cutAfterCharacters(const QString &html, int count)
{
    int taken = 0;
    int at = 0;
    while (at < html.size()) {
        const Unit unit = unitAt(html, at);
        if (!unit.isTag) {
            // Tested only when the next shown unit comes up, so tags right after the last counted
            // character are kept: "<b>ab</b>" cut after 1 gives length 4, after 2 the full 9.
            if (taken >= count)
                break;
            ++taken;
        }
        at += unit.length;
    }
    return at;
}

int FeedHtmlText::cutAtWidth(const QString &html, int width)
{
    int used = 0;
    int at = 0;
    while (at < html.size()) {
        const Unit unit = unitAt(html, at);
        if (!unit.isTag) {
            const int own = CommonFun::getDisplayWidth(unit.shown);
            // A unit that would pass the limit is left out whole, and the cut ends there even if a
            // narrower one follows.
            if (used + own > width)
                break;
            used += own;
        }
        at += unit.length;
    }
    return at;
}

QString FeedHtmlText::cutLink(const QString &link, int width)
{
    const int textStart = link.indexOf(QLatin1Char('>')) + 1;
    // indexOf gives -1 without a ">", so the sum is 0 and the input comes back unchanged.
    if (textStart <= 0)
        return link;
    const int textEnd = link.lastIndexOf(QLatin1String("</a>"));
    // Without a closing "</a>" the text runs to the end of the input.
    const QString text
        = link.mid(textStart, (textEnd < textStart ? link.size() : textEnd) - textStart);
    const QString kept = text.left(cutAtWidth(text, width));
    // An icon element opened inside the kept text is closed before the link.
    const bool iconOpen
        = kept.lastIndexOf(QLatin1String("<i")) > kept.lastIndexOf(QLatin1String("</i>"));
    return link.left(textStart) + kept + (iconOpen ? QLatin1String("</i>") : QLatin1String(""))
        + QLatin1String("</a>");
}
