/*
 * Walks one JSON body with a single moving pointer and checks the syntax as it goes, building no
 * tree. Open containers are tracked by depth: enter() notes the closing bracket, nextItem() passes
 * the separators and steps out at the end, and the scalar reads consume one value each. A caller
 * enters a container, alternates a next call with one read or skip until the next call answers
 * false, then asks failed() whether that was the end or an error. atEnd() closes the walk by
 * refusing leftovers after the root.
 */
#include "json/jsonpullreader.h"

#include "json/jsontext.h"

#include <cstring>

namespace {

// Numbers longer than this are left to jsoncpp, whose decoding of very long
// ones (overflow, underflow) this reader does not copy.
constexpr int kPullNumberLengthLimit = 32;
// Eighteen nines are still below the qint64 maximum of 9223372036854775807, so readInteger() can
// add up digits without an overflow check; nineteen digits could exceed it.
constexpr int kPullIntegerDigitsLimit = 18;

bool pullIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool pullIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The lead byte carries the length and the top bits, each following byte six more bits: 0x20AC
// becomes E2 82 AC.
void pullAppendUtf8(QByteArray *out, uint codePoint)
{
    if (codePoint < 0x80) {
        out->append(char(codePoint));
    } else if (codePoint < 0x800) {
        out->append(char(0xC0 | (codePoint >> 6)));
        out->append(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out->append(char(0xE0 | (codePoint >> 12)));
        out->append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out->append(char(0x80 | (codePoint & 0x3F)));
    } else {
        out->append(char(0xF0 | (codePoint >> 18)));
        out->append(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out->append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out->append(char(0x80 | (codePoint & 0x3F)));
    }
}

// The text of a string scanned whole: its escapes are known to be sound.
QString pullDecodeEscapes(const char *begin, const char *end)
{
    QByteArray utf8;
    // Decoding never lengthens the text: a six-byte escape gives at most three bytes and a
    // twelve-byte surrogate pair gives four, so the raw length is enough.
    utf8.reserve(int(end - begin));
    for (const char *p = begin; p < end; ++p) {
        if (*p != '\\') {
            utf8.append(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 'b':
            utf8.append('\b');
            break;
        case 'f':
            utf8.append('\f');
            break;
        case 'n':
            utf8.append('\n');
            break;
        case 'r':
            utf8.append('\r');
            break;
        case 't':
            utf8.append('\t');
            break;
        case 'u': {
            // Here p is on the 'u'. Moving by 4 leaves it on the last hex digit, since the loop's
            // own ++p takes the step past it.
            uint codePoint = uint(JsonText::hexUnit(p + 1, end));
            p += 4;
            if (JsonText::isHighSurrogate(int(codePoint))) {
                const uint low = uint(JsonText::hexUnit(p + 3, end));
                // Each half carries ten bits above the 0x10000 base: D83D and DE00 give 0x10000 +
                // 0xF400 + 0x200 = 0x1F600.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            }
            pullAppendUtf8(&utf8, codePoint);
            break;
        }
        default: // '"', '\\', '/'
            utf8.append(*p);
            break;
        }
    }
    return QString::fromUtf8(utf8.constData(), utf8.size());
}

} // namespace

// Only pointers into the array are kept, so it must stay alive and unchanged while the reader is
// in use.
JsonPullReader::JsonPullReader(const QByteArray &utf8)
    : m_position(utf8.constData())
    , m_end(utf8.constData() + utf8.size())
{ }

// Answers false so that a failing step can set the flag and leave in one statement.
bool JsonPullReader::stop()
{
    m_failed = true;
    return false;
}

void JsonPullReader::skipBlanks()
{
    while (m_position < m_end && pullIsBlank(*m_position))
        ++m_position;
}

// Judges by the first byte alone: a misspelt word beginning with 't' still counts as Bool until
// scanLiteral() compares it. Only blanks are consumed, so peeking repeatedly is harmless.
JsonPullReader::Kind JsonPullReader::peek()
{
    if (m_failed)
        return Invalid;
    skipBlanks();
    if (m_position >= m_end)
        return Invalid;
    switch (*m_position) {
    case '{':
        return Object;
    case '[':
        return Array;
    case '"':
        return String;
    case 't':
    case 'f':
        return Bool;
    case 'n':
        return Null;
    default:
        return *m_position == '-' || pullIsDigit(*m_position) ? Number : Invalid;
    }
}

// Called as each value is completed. At depth 0 that value is the root, and the flag makes later
// reads refuse a second one.
bool JsonPullReader::valueRead()
{
    if (m_depth == 0)
        m_rootRead = true;
    return true;
}

bool JsonPullReader::enter(char open)
{
    if (m_failed || (m_depth == 0 && m_rootRead))
        return stop();
    skipBlanks();
    // The depth is tested before it grows, so it reaches kDepthLimit at most, which is the last
    // index of m_close and m_first. Slot 0 stays unused because depth 0 means no open container.
    if (m_position >= m_end || *m_position != open || m_depth >= kDepthLimit)
        return stop();
    ++m_position;
    ++m_depth;
    m_close[m_depth] = open == '{' ? '}' : ']';
    m_first[m_depth] = true;
    return true;
}

bool JsonPullReader::enterObject()
{
    return enter('{');
}

bool JsonPullReader::enterArray()
{
    return enter('[');
}

// Past the separator before the next item of the innermost container, or out
// of it at its end.
bool JsonPullReader::nextItem(char close)
{
    // The bracket comparison also stops a caller that asks for members inside an array or for
    // elements inside an object.
    if (m_failed || m_depth == 0 || m_close[m_depth] != close)
        return stop();
    skipBlanks();
    if (m_position >= m_end)
        return stop();
    if (*m_position == close) {
        ++m_position;
        --m_depth;
        // A closed container is itself a finished value, perhaps the root. The false that follows
        // leaves m_failed clear, which marks a regular end.
        valueRead();
        return false;
    }
    // No comma is due before the first item. In "[,1]" the comma is left at the reading position,
    // where the element's read refuses it.
    if (m_first[m_depth]) {
        m_first[m_depth] = false;
        return true;
    }
    if (*m_position != ',')
        return stop();
    ++m_position;
    // A closing bracket after the comma is not accepted as an end: for "[1,]" this answers true at
    // the ']', and the read of the element then stops.
    skipBlanks();
    return true;
}

bool JsonPullReader::nextMember(QLatin1String *key)
{
    if (!nextItem('}'))
        return false;
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;
    // The key is handed out as a view of the raw bytes, so one with escapes could not be compared
    // with a plain name and is refused.
    if (m_position >= m_end || *m_position != '"' || !scanString(&begin, &end, &escaped) || escaped)
        return stop();
    skipBlanks();
    if (m_position >= m_end || *m_position != ':')
        return stop();
    ++m_position;
    *key = QLatin1String(begin, int(end - begin));
    return true;
}

bool JsonPullReader::nextElement()
{
    return nextItem(']');
}

// The string at the reading position, its escapes and its UTF-8 checked;
// [begin, end) is its text between the quotes.
bool JsonPullReader::scanString(const char **begin, const char **end, bool *escaped)
{
    // The caller has already seen the opening quote at m_position. The position moves only once
    // the closing quote is found.
    const char *p = m_position + 1;
    *begin = p;
    *escaped = false;
    while (p < m_end) {
        const char c = *p;
        if (c == '"') {
            *end = p;
            m_position = p + 1;
            return true;
        }
        if (c == '\\') {
            *escaped = true;
            if (++p >= m_end)
                return stop();
            switch (*p) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++p;
                break;
            case 'u': {
                const int unit = JsonText::hexUnit(p + 1, m_end);
                // A low surrogate is valid only as the second half of a pair, which the branch
                // below consumes together with its high half.
                if (unit < 0 || JsonText::isLowSurrogate(unit))
                    return stop();
                // Passes the 'u' and its four digits; a second half then needs six more bytes.
                p += 5;
                if (JsonText::isHighSurrogate(unit)) {
                    if (m_end - p < 6 || p[0] != '\\' || p[1] != 'u'
                        || !JsonText::isLowSurrogate(JsonText::hexUnit(p + 2, m_end)))
                        return stop();
                    p += 6;
                }
                break;
            }
            default:
                return stop();
            }
            continue;
        }
        // Plain char may be signed, so without the cast bytes from 0x80 up could compare as below
        // 0x20 and be taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20)
            return stop();
        if (byte < 0x80) {
            ++p;
            continue;
        }
        const int length
            = JsonText::utf8SequenceLength(reinterpret_cast<const unsigned char *>(p),
                                           reinterpret_cast<const unsigned char *>(m_end));
        if (length == 0)
            return stop();
        p += length;
    }
    return stop();
}

bool JsonPullReader::scanNumber(bool *integer)
{
    const char *p = m_position;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end)
        return stop();
    // A leading zero ends the integer part. For "012" the scan ends after the 0, and the next step
    // finds a '1' where it needs a separator, a bracket or the end.
    if (*p == '0') {
        ++p;
    } else if (pullIsDigit(*p)) {
        while (p < m_end && pullIsDigit(*p))
            ++p;
    } else {
        return stop();
    }
    const int integerLength = int(p - m_position);
    *integer = true;
    if (p < m_end && *p == '.') {
        *integer = false;
        ++p;
        if (p >= m_end || !pullIsDigit(*p))
            return stop();
        while (p < m_end && pullIsDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E'))
        return stop();
    // The sign does not count as a digit: a minus and eighteen digits make an integerLength of 19,
    // which is still allowed. The digit limit holds for the whole part of fractions too.
    if (p - m_position > kPullNumberLengthLimit
        || integerLength > kPullIntegerDigitsLimit + (*m_position == '-' ? 1 : 0))
        return stop();
    m_position = p;
    return true;
}

// Counts the value as read by itself, while the callers of scanString() and scanNumber() must call
// valueRead() on their own.
bool JsonPullReader::scanLiteral(const char *literal, int length)
{
    if (m_end - m_position < length || std::memcmp(m_position, literal, size_t(length)) != 0)
        return stop();
    m_position += length;
    return valueRead();
}

bool JsonPullReader::readText(QString *text)
{
    if (peek() != String || (m_depth == 0 && m_rootRead))
        return stop();
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;
    if (!scanString(&begin, &end, &escaped))
        return false;
    *text = escaped ? pullDecodeEscapes(begin, end) : QString::fromUtf8(begin, int(end - begin));
    // As JsonAccess reads texts: never a null QString.
    if (text->isNull())
        *text = QLatin1String("");
    return valueRead();
}

bool JsonPullReader::readInteger(qint64 *number)
{
    if (peek() != Number || (m_depth == 0 && m_rootRead))
        return stop();
    const char *begin = m_position;
    bool integer = false;
    if (!scanNumber(&integer))
        return false;
    // A fraction is refused even when its value is whole, as in 1.0.
    if (!integer)
        return stop();
    const bool negative = *begin == '-';
    qint64 value = 0;
    // scanNumber() has moved m_position just past the number, which bounds the loop. "-42" gives
    // 4, then 42, and is negated at the end.
    for (const char *p = negative ? begin + 1 : begin; p < m_position; ++p)
        value = value * 10 + (*p - '0');
    *number = negative ? -value : value;
    return valueRead();
}

bool JsonPullReader::readBool(bool *value)
{
    if (peek() != Bool || (m_depth == 0 && m_rootRead))
        return stop();
    *value = *m_position == 't';
    // *value is set from the first letter before the word is checked, so it counts only when the
    // call answers true.
    return *value ? scanLiteral("true", 4) : scanLiteral("false", 5);
}

bool JsonPullReader::skip()
{
    if (m_depth == 0 && m_rootRead)
        return stop();
    switch (peek()) {
    case Object: {
        if (!enterObject())
            return false;
        QLatin1String key;
        // The recursion is bounded, because enter() refuses to go deeper than kDepthLimit.
        while (nextMember(&key)) {
            if (!skip())
                return false;
        }
        return !m_failed;
    }
    case Array:
        if (!enterArray())
            return false;
        while (nextElement()) {
            if (!skip())
                return false;
        }
        return !m_failed;
    case String: {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
        return scanString(&begin, &end, &escaped) && valueRead();
    }
    case Number: {
        bool integer = false;
        return scanNumber(&integer) && valueRead();
    }
    case Bool:
        return *m_position == 't' ? scanLiteral("true", 4) : scanLiteral("false", 5);
    case Null:
        return scanLiteral("null", 4);
    case Invalid:
        break;
    }
    return stop();
}

bool JsonPullReader::atEnd()
{
    // Also stops when a container is still open or no value has been read, so an empty body does
    // not pass.
    if (m_failed || m_depth != 0 || !m_rootRead)
        return stop();
    skipBlanks();
    return m_position == m_end || stop();
}
