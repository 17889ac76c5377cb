// Text helpers: SQL literals, sizes, versions and dates, random and sequence
// texts, display width and wrapping, markup, numbers, pinyin initials and
// colour texts.
#include "core/commonfun.h"
#include "core/wholecharacters.h"

#include "core/sequencecounter.h"
#include "pinyin/pinyininitials.h"
#include "settings/usersettingdata.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace {

// The nine characters a Windows file name may not hold, comma-separated;
// the list text is also shown to users by isValidFileName.
const QString kInvalidFileNameChars = QStringLiteral("\\,/,:,*,?,\",<,>,|");

const QLatin1String
    kRandomAlphabet("zxcvbnmlkjhgfdsaqwertyuiopQWERTYUIOPASDFGHJKLZXCVBNM1234567890");

constexpr ushort kCjkFirst = 0x4E00;
constexpr ushort kCjkLast = 0x9FA5;

bool isCjkIdeograph(QChar c)
{
    return c.unicode() >= kCjkFirst && c.unicode() <= kCjkLast;
}

int displayWidthOf(QChar c)
{
    return isCjkIdeograph(c) ? 2 : 1;
}

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// One size step: 1 of the next unit when the value rounds to 999 or more.
QString sizeInUnit(qint64 bytes, qint64 unit, const char *unitText, const char *nextUnitText)
{
    const double value = double(bytes) / double(unit);
    if (qint64(value) >= 999)
        return QLatin1String("1") + QLatin1String(nextUnitText);
    return QString::number(value, 'g', 3) + QLatin1String(unitText);
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// SQL literals, file names, sizes, versions and dates.

QString CommonFun::quoteSqlValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString CommonFun::quoteIfNotEmpty(const QString &text)
{
    return text.isEmpty() ? QString() : QLatin1Char('"') + text + QLatin1Char('"');
}

QString CommonFun::zeroPad4(int number)
{
    const QString digits = QString::number(number);
    if (digits.size() >= 4)
        return digits;
    return QString(4 - digits.size(), QLatin1Char('0')) + digits;
}

QString CommonFun::toValidFileName(const QString &fileName)
{
    QString name = fileName;
    for (const QString &invalid : kInvalidFileNameChars.split(QLatin1Char(',')))
        name.replace(invalid, QLatin1String("_"));
    // "." and ".." name the folder itself and its parent on every platform.
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'));
    return name;
}

bool CommonFun::isValidFileName(const QString &path, QString &invalidChars)
{
    invalidChars = kInvalidFileNameChars;
    // Only the base name up to its first '.' is checked; the folders of the
    // path may hold separators and a drive colon.
    const QString baseName = QFileInfo(path).baseName();
    for (const QString &invalid : kInvalidFileNameChars.split(QLatin1Char(','))) {
        if (baseName.contains(invalid))
            return false;
    }
    return true;
}

QString CommonFun::formatFileSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (bytes / kGiB >= 1)
        return QString::number(double(bytes) / double(kGiB), 'g', 3) + QLatin1String("GB");
    if (bytes / kMiB >= 1)
        return sizeInUnit(bytes, kMiB, "MB", "GB");
    if (bytes / kKiB >= 1)
        return sizeInUnit(bytes, kKiB, "KB", "MB");
    return QString::number(bytes) + QLatin1Char('B');
}

QString CommonFun::formatDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    QStringList parts;
    if (hours > 0)
        parts << twoDigits(hours);
    if (minutes >= 0)
        parts << twoDigits(minutes);
    if (rest >= 0)
        parts << twoDigits(rest);
    return parts.join(QLatin1Char(':'));
}

QString CommonFun::toFileUrl(const QString &path)
{
    return QLatin1String("file:///") + path;
}

bool CommonFun::isVersionLower(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const int count = qMin(left.size(), right.size());
    for (int i = 0; i < count; ++i) {
        // A part that is no number counts as 0.
        const qlonglong l = left.at(i).toLongLong();
        const qlonglong r = right.at(i).toLongLong();
        if (l != r)
            return l < r;
    }
    return false;
}

bool CommonFun::isEarlierDate(const QDate &reference, const QDate &candidate, bool strict)
{
    return candidate == reference ? !strict : candidate < reference;
}

bool CommonFun::isNotLaterDateTime(const QDateTime &reference, const QDateTime &candidate)
{
    const QDate referenceDate = reference.date();
    const QDate candidateDate = candidate.date();
    if (candidateDate != referenceDate)
        return candidateDate < referenceDate;
    // Whole seconds: milliseconds within the same second do not count.
    return candidate.time().msecsSinceStartOfDay() / 1000
        <= reference.time().msecsSinceStartOfDay() / 1000;
}

bool CommonFun::separatedListContains(const QString &list, const QString &separator,
                                      const QString &item)
{
    const QString trimmedList = list.trimmed();
    const QString trimmedItem = item.trimmed();
    if (trimmedList.isEmpty() || trimmedItem.isEmpty())
        return false;
    return trimmedList.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive)
        .contains(trimmedItem, Qt::CaseSensitive);
}

bool CommonFun::containsAsciiLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isAsciiLetter);
}

bool CommonFun::isSearchKeyLongEnough(const QString &text, int minChineseLength)
{
    if (text.isEmpty())
        return false;
    if (std::all_of(text.cbegin(), text.cend(), isAsciiDigit))
        return text.size() >= 4;
    if (std::all_of(text.cbegin(), text.cend(), isCjkIdeograph))
        return text.size() >= minChineseLength;
    return text.size() >= 2;
}

// Random texts and the sequence.

QString CommonFun::randomString(int length)
{
    QString text;
    if (length <= 0)
        return text;
    text.reserve(length);
    QRandomGenerator *generator = QRandomGenerator::global();
    for (int i = 0; i < length; ++i)
        text.append(kRandomAlphabet.at(int(generator->bounded(kRandomAlphabet.size()))));
    return text;
}

qint64 CommonFun::randomBelow(qint64 n)
{
    // The old generator drew from 0..32767, so larger bounds never came up.
    const qint64 bound = qMin<qint64>(n, 32768);
    if (bound <= 0)
        return 0;
    return QRandomGenerator::global()->bounded(int(bound));
}

qint64 CommonFun::randomDelay(qint64 limit)
{
    return limit <= 0 ? 0 : randomBelow(limit);
}

QString CommonFun::nextSequenceText()
{
    return QString::number(SequenceCounter::next());
}

// Display width, wrapping and markup.

int CommonFun::getDisplayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += displayWidthOf(c);
    return width;
}

int CommonFun::getDisplayWidthOf(QString text)
{
    return getDisplayWidth(text);
}

QString CommonFun::wrapTextByDisplayWidth(const QString &text, int width)
{
    if (width <= 0)
        return text;
    const int total = getDisplayWidth(text);
    if (total / width == 0 || (total / width == 1 && total % width == 0))
        return text;

    // Each line is the shortest prefix that reaches the width; a two-column
    // character that crosses it stays on the line.
    QString result;
    int lineStart = 0;
    int lineWidth = 0;
    int restWidth = total;
    for (int i = 0; i < text.size(); ++i) {
        lineWidth += displayWidthOf(text.at(i));
        // The second half of a surrogate pair stays on the first half's line.
        if (WholeCharacters::startsPair(text, i))
            lineWidth += displayWidthOf(text.at(++i));
        if (lineWidth < width)
            continue;
        result += text.midRef(lineStart, i + 1 - lineStart);
        restWidth -= lineWidth;
        lineStart = i + 1;
        lineWidth = 0;
        if (lineStart < text.size())
            result += QLatin1Char('\n');
        if (restWidth < width)
            break;
    }
    result += text.midRef(lineStart);
    return result;
}

QString CommonFun::truncateToDisplayWidth(const QString &text, int maxWidth)
{
    int width = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is kept or cut whole.
        const int units = WholeCharacters::unitsAt(text, i);
        for (int unit = i; unit < i + units; ++unit)
            width += displayWidthOf(text.at(unit));
        if (width > maxWidth)
            return text.left(i);
        i += units;
    }
    return text;
}

QString CommonFun::escapeIfRichText(const QString &text)
{
    QString rendered = QTextDocumentFragment::fromHtml(text).toPlainText();
    QString given = text;
    rendered.remove(QLatin1Char(' '));
    given.remove(QLatin1Char(' '));
    return rendered == given ? text : text.toHtmlEscaped();
}

QString CommonFun::recolorMentionLinks(const QString &html)
{
    if (!getAppContext())
        return QString();
    const UserSettingData *settings = getUserSettings();
    const QString colour = (settings ? settings->clrChatFontColor : QColor(Qt::black)).name();

    // A mention is <a\shref='metion://urllink//X'Y style='Z'>@name</a>, where
    // X, Y and Z hold no '>' and the name no '<'. Every part is found with a
    // forward-only cursor, so a long message that opens such an anchor and
    // never closes it costs one pass.
    static const QLatin1String kHead("href='metion://urllink//");
    static const QLatin1String kStyle("style='");
    static const QLatin1String kClose("</a>");

    QString result;
    int copied = 0; // html[0, copied) is in the result
    int nextGreater = -1; // cached positions of the next '>' and '<'
    int nextLess = -1;
    int nextQuote = -1;
    auto advance = [&html](int &cache, QChar c, int from) {
        if (cache != -2 && cache < from)
            cache = html.indexOf(c, from);
        if (cache == -1)
            cache = -2; // none left
        return cache == -2 ? -1 : cache;
    };
    int lastStyleFor = -1; // the '>' the cached style search was made for
    int lastStyle = -1;

    for (int at = html.indexOf(QLatin1String("<a")); at >= 0;
         at = html.indexOf(QLatin1String("<a"), at + 1)) {
        const int space = at + 2;
        if (space >= html.size() || !html.at(space).isSpace() || html.at(space).unicode() > 127)
            continue;
        if (!html.midRef(space + 1).startsWith(kHead))
            continue;
        const int body = space + 1 + kHead.size(); // start of X
        const int greater = advance(nextGreater, QLatin1Char('>'), body);
        if (greater < 0)
            break; // no '>' anywhere after: no later anchor can match either
        // The attributes end in a quote, hold a quote before "style='", and
        // the style's own value closes before the '>'.
        if (greater - 1 < body || html.at(greater - 1) != QLatin1Char('\''))
            continue;
        const int quote = advance(nextQuote, QLatin1Char('\''), body);
        if (lastStyleFor != greater) {
            // Searched within this anchor's attributes only; a later
            // candidate that shares the '>' has a shorter tail of them.
            lastStyleFor = greater;
            const int found = html.midRef(body, greater - 1 - body).lastIndexOf(kStyle);
            lastStyle = found < 0 ? -1 : body + found;
        }
        if (quote < 0 || lastStyle <= quote || lastStyle < body
            || lastStyle + kStyle.size() > greater - 1)
            continue;
        const int nameStart = greater + 1;
        if (nameStart >= html.size() || html.at(nameStart) != QLatin1Char('@'))
            continue;
        const int less = advance(nextLess, QLatin1Char('<'), nameStart);
        if (less < 0 || !html.midRef(less).startsWith(kClose))
            continue;

        result += html.midRef(copied, at - copied);
        result += QStringLiteral("<span style='color:%1'>%2</span>")
                      .arg(colour, html.mid(nameStart, less - nameStart));
        copied = less + kClose.size();
        at = copied - 1;
    }
    result += html.midRef(copied);
    return result;
}

QString CommonFun::sha1HexUpper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QString CommonFun::getStatusGlyph(int state, int kind)
{
    ushort glyph = 0;
    if (kind == 0) {
        switch (state) {
        case 0:
            glyph = 0xE628;
            break;
        case 2:
        case 3:
            glyph = 0xE627;
            break;
        case 4:
            glyph = 0xE626;
            break;
        default:
            glyph = 0xE625;
            break;
        }
    } else if (state == 0) {
        glyph = kind == 1 ? 0xE698 : kind == 2 ? 0xE699 : 0xF624;
    } else {
        glyph = kind == 1 ? 0xE6A1 : kind == 2 ? 0xE69E : 0xE62D;
    }
    return QString(QChar(glyph));
}

QString CommonFun::scrambleText(const QString &text)
{
    // Rotations within each ASCII range; the last punctuation range folds
    // into printable characters because DEL has no glyph.
    QString result = text;
    for (QChar &c : result) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(ushort('A' + (u - 'A' + 13) % 26));
        else if (u >= 'a' && u <= 'z')
            c = QChar(ushort('a' + (u - 'a' + 13) % 26));
        else if (u >= '0' && u <= '9')
            c = QChar(ushort('0' + (u - '0' + 5) % 10));
        else if (u >= ':' && u <= '@')
            c = QChar(ushort(':' + (u - ':' + 3) % 7));
        else if (u >= '[' && u <= '`')
            c = QChar(ushort('[' + (u - '[' + 3) % 6));
        else if (u >= '{' && u <= 0x7F)
            c = QChar(ushort('{' + (u - '{' + 2) % 4));
    }
    return result;
}

// Text, markup, numbers, pinyin initials and colours.

void CommonFun::newlinesToBr(QString &text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

void CommonFun::spacesToNbsp(QString &text)
{
    if (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String("&nbsp;&nbsp;"));
}

void CommonFun::textToParagraphs(QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    text.clear();
    for (const QString &part : parts) {
        if (part.isEmpty())
            text += QLatin1String("<p><br/></p>");
        else
            text += QStringLiteral("<p>%1</p>").arg(part);
        text += QLatin1Char('\n');
    }
}

QString CommonFun::unescapeHtmlEntities(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return result;
}

QString CommonFun::removeNumberSeparators(const QString &text)
{
    QString result = text;
    for (const QChar separator :
         { QLatin1Char('-'), QLatin1Char(':'), QLatin1Char('.'), QLatin1Char('+') })
        result.remove(separator);
    return result;
}

QString CommonFun::removeNumberSeparatorsAndPrefix(const QString &text)
{
    const QString digits = removeNumberSeparators(text);
    if (digits.startsWith(QLatin1String("90")))
        return digits.mid(2);
    if (digits.startsWith(QLatin1Char('9')))
        return digits.mid(1);
    return digits;
}

QString CommonFun::formatSpeed(quint32 bytes, quint32 seconds)
{
    if (seconds == 0)
        return QString();
    return formatFileSize(qint64(bytes / seconds)) + QLatin1String("/s");
}

bool CommonFun::fitTextToLabel(const QString &text, QWidget *label, QString *out, int maxLines)
{
    if (!label || !out)
        return false;
    const QFontMetrics metrics(label->font());

    if (text.startsWith(QLatin1String("<p"))) {
        *out = text;
        const int marginAt = text.indexOf(QLatin1String("margin:"));
        const int pxAt = text.indexOf(QLatin1String("px"));
        int margin = 0;
        if (marginAt >= 0 && pxAt >= marginAt + 7)
            margin = text.mid(marginAt + 7, pxAt - marginAt - 7).toInt();
        const int paragraphs = text.count(QLatin1String("</p>"));
        label->setFixedHeight(paragraphs * metrics.height() + margin * (paragraphs - 1));
        return true;
    }

    const int total = text.size();
    QString remaining = text;
    remaining.remove(QLatin1Char('\n'));
    const int width = label->width();
    if (metrics.horizontalAdvance(remaining) <= width) {
        *out = remaining;
        return false;
    }

    QString result;
    QString line;
    int consumed = 0;
    int lines = 1;
    for (int i = 1; i <= total; ++i) {
        // A line never ends between the halves of a surrogate pair.
        if (WholeCharacters::startsPair(remaining, i - 1))
            continue;
        const QString piece = remaining.left(i);
        // At least one character per line, or a label narrower than one
        // character would never move on.
        if (i == WholeCharacters::unitsAt(remaining, 0)
            || metrics.horizontalAdvance(piece) < width - 5) {
            line = piece;
        } else {
            result += line + QLatin1Char('\n');
            ++lines;
            remaining = remaining.mid(line.size());
            consumed += line.size();
            i = 0;
            if (maxLines != 0 && lines > maxLines) {
                lines = maxLines;
                result.chop(1);
                result.truncate(WholeCharacters::fittingUnits(result, result.size() - 1));
                result += QLatin1String("...");
                break;
            }
        }
        if (i + consumed == total) {
            result += line;
            break;
        }
    }
    *out = result;
    label->setFixedHeight(metrics.height() * lines + 3);
    return true;
}

QString CommonFun::getPinyinInitials(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString initials;
    for (const QChar c : text) {
        if (isAsciiLetter(c))
            initials += c.toUpper();
        else if (isAsciiDigit(c))
            initials += c;
        else if (const char letter = PinyinInitials::letterOf(c))
            initials += QLatin1Char(letter);
    }
    return initials;
}

QString CommonFun::hexColorToRgbText(const QString &colour)
{
    QString hex = colour;
    hex.remove(QLatin1Char('#'));
    const auto component
        = [](const QString &part) { return QString::number(part.toInt(nullptr, 16)); };
    return component(hex.left(2)) + QLatin1Char(',') + component(hex.mid(2, 2)) + QLatin1Char(',')
        + component(hex.right(2));
}
