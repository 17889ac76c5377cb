/*
 * Wraps jsoncpp so that reading, converting and writing JSON report failure by return value and
 * flag rather than by exception. A body is first checked as raw bytes, for blanks, UTF-8 and
 * surrogate escapes, and only then given to a strict reader, either whole or one array element at
 * a time. The converters pass through one shared template that handles null, failed conversions
 * and exceptions, and the strict forms add a type check before calling them. No state outlives a
 * call, as readers and writers are built anew each time.
 */
#include "json/jsonaccess.h"

#include "json/jsontext.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // A length of 0 means that no valid sequence starts here; otherwise the whole sequence is
        // stepped over at once.
        const int length = JsonText::utf8SequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

// The UTF-16 unit of the "\uXXXX" escape at `at`, or -1 when there is none.
int escapedUnit(const QByteArray &bytes, int at)
{
    // An escape takes six bytes, and the caller may pass a position past the end, so the length is
    // tested before any byte is read. In a 10-byte body, 4 is the last position that can hold one.
    if (at + 6 > bytes.size() || bytes.at(at) != '\\' || bytes.at(at + 1) != 'u')
        return -1;
    return JsonText::hexUnit(bytes.constData() + at + 2, bytes.constData() + bytes.size());
}

// jsoncpp turns a lone low surrogate escape into bytes that are no UTF-8, and
// joins a high surrogate with whatever escape follows it into some other
// character. Such a text is refused like invalid UTF-8: every surrogate escape
// in a string must be a high one directly followed by a low one. Comments are
// skipped, as the reader allows them.
bool hasUnpairedSurrogateEscape(const QByteArray &bytes)
{
    const int size = bytes.size();
    int i = 0;
    while (i < size) {
        const char c = bytes.at(i);
        if (c == '/' && i + 1 < size && bytes.at(i + 1) == '/') {
            const int end = bytes.indexOf('\n', i);
            i = end < 0 ? size : end + 1;
        } else if (c == '/' && i + 1 < size && bytes.at(i + 1) == '*') {
            const int end = bytes.indexOf("*/", i + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == '"') {
            ++i;
            while (i < size && bytes.at(i) != '"') {
                if (bytes.at(i) != '\\') {
                    ++i;
                    continue;
                }
                const int unit = escapedUnit(bytes, i);
                if (unit < 0) {
                    i += 2; // any other escape; the reader judges it
                } else if (JsonText::isLowSurrogate(unit)) {
                    return true;
                } else if (JsonText::isHighSurrogate(unit)) {
                    if (!JsonText::isLowSurrogate(escapedUnit(bytes, i + 6)))
                        return true;
                    i += 12;
                } else {
                    i += 6;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return false;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

void raise(bool *failed)
{
    if (failed)
        *failed = true;
}

constexpr double kInt64Min = -9223372036854775808.0; // -2^63, exact
// The upper bound is exclusive because a double cannot hold 2^63 - 1; that value would round up to
// 2^63 and let an overflowing number through.
constexpr double kInt64End = 9223372036854775808.0; // 2^63, the first value out of range

} // namespace

namespace {

// Whether the body holds nothing but the blanks QByteArray::trimmed() drops;
// asked of every body, so without copying it.
bool accessIsBlankOnly(const QByteArray &utf8)
{
    for (const char c : utf8) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    // An empty body gets here without entering the loop and counts as blank too.
    return true;
}

// What parse() refuses before the reader sees a body.
bool accessIsReadableBody(const QByteArray &utf8, QString *error)
{
    // The order decides which error is reported, and the escape scan runs only on bytes already
    // known to be valid UTF-8.
    if (accessIsBlankOnly(utf8)) {
        setError(error, QStringLiteral("empty body"));
        return false;
    }
    if (!isValidUtf8(utf8)) {
        setError(error, QStringLiteral("body is not valid UTF-8"));
        return false;
    }
    if (hasUnpairedSurrogateEscape(utf8)) {
        setError(error, QStringLiteral("body has an unpaired surrogate escape"));
        return false;
    }
    return true;
}

std::unique_ptr<Json::CharReader> accessNewBodyReader()
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    // Without this the reader would stop after the first value and accept a body such as "{} x".
    builder["failIfExtra"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

// One value between `begin` and `end` through `reader`; jsoncpp's exceptions
// (the nesting limit) stop here.
bool accessReadValue(Json::CharReader &reader, const char *begin, const char *end,
                     Json::Value *value, QString *error)
{
    try {
        std::string errors;
        if (reader.parse(begin, end, value, &errors))
            return true;
        // The reader's message may span several lines; simplified() folds it into one.
        setError(error,
                 QStringLiteral("not JSON: ")
                     + QString::fromUtf8(errors.data(), int(errors.size())).simplified());
    } catch (const Json::Exception &e) {
        setError(error, QStringLiteral("not JSON: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        setError(error, QStringLiteral("JSON reader failed: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

bool accessIsBlank(char c)
{
    // These are the four blanks JSON allows, fewer than accessIsBlankOnly() takes. A vertical tab
    // beside an array therefore sends the body to the whole-body reader.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Elements nested deeper than this are left to the whole-body reader, which
// applies the nesting limit to the body as a whole.
constexpr int kAccessElementDepthLimit = 900;

// The spans of the elements of a plain top-level array: blanks, "[", values
// separated by ",", "]", blanks. Anything else (comments, an empty element, a
// trailing comma, deep nesting, a byte-order mark) gives nothing, and the
// whole-body reader judges the body.
std::optional<std::vector<std::pair<int, int>>> accessArrayElementSpans(const QByteArray &body)
{
    // Spans are half-open byte offsets into the body. For [1, {"a":2}] they are (1,2) and (4,11):
    // the comma at 2 ends the first, the blank at 3 is skipped, and the bracket at 11 ends the
    // second.
    const char *p = body.constData();
    const int n = body.size();
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && accessIsBlank(p[i]))
            ++i;
    };
    const auto atEnd = [&](std::vector<std::pair<int, int>> spans)
        -> std::optional<std::vector<std::pair<int, int>>> {
        // Called with i on the closing bracket: steps over it and accepts nothing but blanks up to
        // the end of the body.
        ++i;
        skipBlanks();
        if (i != n)
            return std::nullopt;
        return spans;
    };
    std::vector<std::pair<int, int>> spans;
    skipBlanks();
    if (i >= n || p[i] != '[')
        return std::nullopt;
    ++i;
    skipBlanks();
    if (i < n && p[i] == ']')
        return atEnd(spans);
    for (;;) {
        skipBlanks();
        const int start = i;
        int depth = 0;
        while (i < n) {
            const char c = p[i];
            if (c == '"') {
                // Commas and brackets inside a string must not count, so the scan runs to the
                // closing quote, jumping over each escaped character. The ++i at the end of the
                // loop then passes the quote.
                for (++i; i < n && p[i] != '"'; ++i) {
                    if (p[i] == '\\')
                        ++i;
                }
                if (i >= n)
                    return std::nullopt;
            } else if (c == '/') {
                return std::nullopt;
            } else if (c == '{' || c == '[') {
                if (++depth > kAccessElementDepthLimit)
                    return std::nullopt;
            } else if (c == '}' || c == ']') {
                // Braces and brackets share one depth count, so a mismatch such as {"a":1] stays
                // inside its span and is refused by the element's own reader. At depth 0 a closer
                // ends the element.
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++i;
        }
        // Running out of bytes, or meeting a closing brace at depth 0, means this is no plain
        // array.
        if (i >= n || (p[i] != ',' && p[i] != ']'))
            return std::nullopt;
        int end = i;
        while (end > start && accessIsBlank(p[end - 1]))
            --end;
        // Catches [1,,2] and [1,]: nothing lies between the separators, so the whole-body reader
        // has to decide.
        if (end == start)
            return std::nullopt;
        spans.emplace_back(start, end);
        if (p[i] == ']')
            return atEnd(spans);
        ++i;
    }
}

} // namespace

bool JsonAccess::parse(const QByteArray &utf8, Json::Value *root, QString *error)
{
    if (!accessIsReadableBody(utf8, error))
        return false;
    const std::unique_ptr<Json::CharReader> reader = accessNewBodyReader();
    // Parsing into a local value keeps *root unchanged on failure; the swap then hands the tree
    // over without copying it.
    Json::Value value;
    const char *begin = utf8.constData();
    if (!accessReadValue(*reader, begin, begin + utf8.size(), &value, error))
        return false;
    if (root)
        root->swap(value);
    return true;
}

bool JsonAccess::parseArrayElements(const QByteArray &utf8,
                                    const std::function<void(const Json::Value &)> &take,
                                    QString *error)
{
    // The checks cover the whole body before the first element is taken, so bad UTF-8 near the end
    // is found before `take` has run at all.
    if (!accessIsReadableBody(utf8, error))
        return false;
    const std::optional<std::vector<std::pair<int, int>>> spans = accessArrayElementSpans(utf8);
    // Without spans the body is parsed as one tree, and `take` sees nothing unless all of it could
    // be read and its root is an array.
    if (!spans) {
        Json::Value root;
        if (!parse(utf8, &root, error))
            return false;
        if (!root.isArray()) {
            setError(error, QStringLiteral("the root is %1, not an array").arg(typeName(root)));
            return false;
        }
        for (const Json::Value &element : root)
            take(element);
        return true;
    }
    const std::unique_ptr<Json::CharReader> reader = accessNewBodyReader();
    const char *begin = utf8.constData();
    for (const auto &span : *spans) {
        // Declared inside the loop so that each element's tree is freed before the next is built.
        // If the third element is faulty, `take` has already had the first two.
        Json::Value element;
        if (!accessReadValue(*reader, begin + span.first, begin + span.second, &element, error))
            return false;
        take(element);
    }
    return true;
}

bool JsonAccess::parse(const QString &text, Json::Value *root, QString *error)
{
    return parse(text.toUtf8(), root, error);
}

bool JsonAccess::parseObject(const QString &text, Json::Value *root, QString *error)
{
    // A separate value is needed because parse() succeeds for any root type; *root must stay
    // unchanged when that root turns out to be an array or a scalar.
    Json::Value value;
    if (!parse(text, &value, error))
        return false;
    if (!value.isObject()) {
        setError(error, QStringLiteral("the root is %1, not an object").arg(typeName(value)));
        return false;
    }
    if (root)
        root->swap(value);
    return true;
}

namespace {

// The shell every conversion shares: null gives the default; `convert`
// answers the converted value, or nothing when the value does not convert,
// which gives the default and raises the flag. jsoncpp's exceptions stop here.
template<typename T, typename Convert>
T convertValue(const Json::Value &value, T defaultValue, bool *failed, Convert convert)
{
    if (value.isNull())
        return defaultValue;
    try {
        // An empty result and an exception both fall through to the flag and the default, so a
        // converter can signal failure either way.
        if (const std::optional<T> result = convert(value))
            return *result;
    } catch (const std::exception &) { }
    raise(failed);
    return defaultValue;
}

} // namespace

namespace {

// A text read from a body is never null: a null QString binds to SQL as NULL,
// where the stores keep an empty text for a missing key.
QString nonNullText(const QString &text)
{
    // QLatin1String("") makes a text that is empty but not null, which QString() would not be.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

QString JsonAccess::toText(const Json::Value &value, const QString &defaultValue, bool *failed)
{
    // The wrapper covers the default as well as the converted text, so even a null default comes
    // back as an empty text.
    return nonNullText(convertValue<QString>(
        value, defaultValue, failed, [](const Json::Value &v) -> std::optional<QString> {
            switch (v.type()) {
            case Json::stringValue: {
                const char *begin = nullptr;
                const char *end = nullptr;
                if (!v.getString(&begin, &end))
                    return QString();
                // The length comes from the two pointers, not from a terminator, so a NUL inside
                // the text does not cut it short.
                return QString::fromUtf8(begin, int(end - begin));
            }
            case Json::intValue:
                return QString::number(v.asLargestInt());
            case Json::uintValue:
                return QString::number(v.asLargestUInt());
            case Json::realValue:
                // jsoncpp's own decimal form, as its asString() gives it.
                return QString::fromStdString(v.asString());
            case Json::booleanValue:
                return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
            default:
                return std::nullopt;
            }
        }));
}

int JsonAccess::toInt(const Json::Value &value, int defaultValue, bool *failed)
{
    bool wrong = false;
    // Goes through 64 bits so that overflow can be seen: 3000000000 fits qint64 but exceeds
    // 2147483647, and so gives the default and raises the flag. The local flag is needed because
    // the caller's may already be set by an earlier read. Null returns the default, which always
    // fits int, without raising anything.
    const qint64 wide = toInt64(value, defaultValue, &wrong);
    if (!wrong && wide >= std::numeric_limits<int>::min()
        && wide <= std::numeric_limits<int>::max())
        return int(wide);
    raise(failed);
    return defaultValue;
}

qint64 JsonAccess::toInt64(const Json::Value &value, qint64 defaultValue, bool *failed)
{
    return convertValue<qint64>(value, defaultValue, failed,
                                [](const Json::Value &v) -> std::optional<qint64> {
                                    switch (v.type()) {
                                    case Json::intValue:
                                        return v.asInt64();
                                    case Json::uintValue:
                                        // An unsigned value from 2^63 up has no qint64 form and
                                        // counts as a failed conversion.
                                        if (v.isInt64())
                                            return v.asInt64();
                                        return std::nullopt;
                                    case Json::realValue: {
                                        // Truncated toward zero, as jsoncpp's asInt64() does within
                                        // range.
                                        const double d = v.asDouble();
                                        // The range is tested before the cast because casting a
                                        // double that does not fit is undefined behaviour. Within
                                        // range -2.7 becomes -2; 1e19 fails.
                                        if (std::isfinite(d) && d >= kInt64Min && d < kInt64End)
                                            return qint64(d);
                                        return std::nullopt;
                                    }
                                    case Json::booleanValue:
                                        return v.asBool() ? 1 : 0;
                                    default:
                                        return std::nullopt;
                                    }
                                });
}

double JsonAccess::toDouble(const Json::Value &value, double defaultValue, bool *failed)
{
    return convertValue<double>(value, defaultValue, failed,
                                [](const Json::Value &v) -> std::optional<double> {
                                    if (v.isNumeric())
                                        return v.asDouble();
                                    if (v.isBool())
                                        return v.asBool() ? 1.0 : 0.0;
                                    return std::nullopt;
                                });
}

bool JsonAccess::toBool(const Json::Value &value, bool defaultValue, bool *failed)
{
    return convertValue<bool>(value, defaultValue, failed,
                              [](const Json::Value &v) -> std::optional<bool> {
                                  // Any number but zero is true, negative ones and fractions
                                  // included. A text such as "true" is not converted and raises
                                  // the flag.
                                  switch (v.type()) {
                                  case Json::booleanValue:
                                      return v.asBool();
                                  case Json::intValue:
                                      return v.asInt64() != 0;
                                  case Json::uintValue:
                                      return v.asUInt64() != 0;
                                  case Json::realValue:
                                      return v.asDouble() != 0.0;
                                  default:
                                      return std::nullopt;
                                  }
                              });
}

QString JsonAccess::toTextStrict(const Json::Value &value, const QString &defaultValue,
                                 bool *failed)
{
    if (value.isNull())
        return nonNullText(defaultValue);
    // Here the number 5 is a failure, where toText() would give "5".
    if (!value.isString()) {
        raise(failed);
        return nonNullText(defaultValue);
    }
    return toText(value, defaultValue, failed);
}

qint64 JsonAccess::toInt64Strict(const Json::Value &value, qint64 defaultValue, bool *failed)
{
    if (value.isNull())
        return defaultValue;
    // Only the type is strict: a fraction such as 2.7 still passes and is cut to 2 by toInt64(),
    // which also checks the range.
    if (!value.isNumeric()) {
        raise(failed);
        return defaultValue;
    }
    return toInt64(value, defaultValue, failed);
}

Json::Value JsonAccess::fromText(const QString &text)
{
    // The bytes need a name so that both pointers refer to one live buffer. Passing begin and end,
    // not just a C string, keeps embedded NULs.
    const QByteArray utf8 = text.toUtf8();
    return Json::Value(utf8.constData(), utf8.constData() + utf8.size());
}

QString JsonAccess::writeCompact(const Json::Value &value)
{
    Json::FastWriter writer;
    // Must come before write(), which otherwise ends the text with a line feed.
    writer.omitEndingLineFeed();
    const std::string text = writer.write(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString JsonAccess::writeStyled(const Json::Value &value)
{
    Json::StyledWriter writer;
    const std::string text = writer.write(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString JsonAccess::writeFast(const Json::Value &value)
{
    Json::FastWriter writer;
    // The line feed stays on here, the one difference from writeCompact().
    const std::string text = writer.write(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString JsonAccess::typeName(const Json::Value &value)
{
    // The names carry their article because they are placed into sentences such as "the root is an
    // object, not an array".
    switch (value.type()) {
    case Json::nullValue:
        return QStringLiteral("null");
    case Json::intValue:
    case Json::uintValue:
        return QStringLiteral("an integer");
    case Json::realValue:
        return QStringLiteral("a number");
    case Json::stringValue:
        return QStringLiteral("a string");
    case Json::booleanValue:
        return QStringLiteral("a bool");
    case Json::arrayValue:
        return QStringLiteral("an array");
    case Json::objectValue:
        return QStringLiteral("an object");
    }
    return QStringLiteral("unknown");
}
