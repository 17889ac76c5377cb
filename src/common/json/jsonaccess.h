#pragma once

#include <QByteArray>
#include <QString>

#include <json/value.h>

#include <functional>

// The one door to jsoncpp. Every body the program reads goes through parse()
// and the typed conversions below; every body it writes goes through one of the
// three writers. Nothing here lets a Json::Exception escape, so no caller can
// crash the event loop on a malformed or wrongly typed reply.
//
// Conversions share one rule. A null value gives the default and is no
// failure. A conversion JSON callers rely on is made: a number as its decimal
// text, a bool as "true"/"false" or as 1/0, a number as a bool. Anything else
// (an array or object where a scalar is wanted, a text where a number or a flag
// is wanted, a number outside the target's range) gives the default and sets
// *failed to true. *failed is never reset, so several reads can share one flag.
// A text conversion never gives a null QString: a null default reads as an
// empty text.
class JsonAccess
{
public:
    // Parses a UTF-8 body; comments are allowed, jsoncpp's nesting limit holds.
    // On failure `root` is left unchanged and `error` (when given) says why.
    static bool parse(const QByteArray &utf8, Json::Value *root, QString *error = nullptr);
    static bool parse(const QString &text, Json::Value *root, QString *error = nullptr);
    // parse(), then insists on an object at the root.
    static bool parseObject(const QString &text, Json::Value *root, QString *error = nullptr);
    // Parses a UTF-8 body whose root must be an array and hands its elements
    // to `take` in order, one at a time: an element's tree is gone before the
    // next is read, so a long reply never stands as one tree. The body is
    // judged as parse() judges it. False, with `error`, when it is not JSON or
    // its root is not an array; `take` may then have seen the elements before
    // the fault.
    static bool parseArrayElements(const QByteArray &utf8,
                                   const std::function<void(const Json::Value &)> &take,
                                   QString *error = nullptr);

    static QString toText(const Json::Value &value, const QString &defaultValue = QString(),
                          bool *failed = nullptr);
    static int toInt(const Json::Value &value, int defaultValue = 0, bool *failed = nullptr);
    static qint64 toInt64(const Json::Value &value, qint64 defaultValue = 0,
                          bool *failed = nullptr);
    static double toDouble(const Json::Value &value, double defaultValue = 0,
                           bool *failed = nullptr);
    static bool toBool(const Json::Value &value, bool defaultValue = false, bool *failed = nullptr);

    // Strict forms for readers whose rules take no conversion: only a JSON
    // string gives a text and only a JSON number an integer; anything else but
    // null is a failure.
    static QString toTextStrict(const Json::Value &value, const QString &defaultValue = QString(),
                                bool *failed = nullptr);
    static qint64 toInt64Strict(const Json::Value &value, qint64 defaultValue = 0,
                                bool *failed = nullptr);

    // A JSON string holding the text's UTF-8 (embedded NULs kept).
    static Json::Value fromText(const QString &text);

    // Compact: no blanks, object keys ascending, no final line feed.
    static QString writeCompact(const Json::Value &value);
    // jsoncpp's StyledWriter: three-blank indents, ends with a line feed.
    static QString writeStyled(const Json::Value &value);
    // jsoncpp's FastWriter: compact and ending with a line feed.
    static QString writeFast(const Json::Value &value);

    // The name of a value's type for error texts ("string", "object", ...).
    static QString typeName(const Json::Value &value);
};
