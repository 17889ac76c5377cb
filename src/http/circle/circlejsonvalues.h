#pragma once

#include <QString>

#include <json/value.h>

// Reads the members of a colleague-circle reply with the conversions the
// service's replies are written for: text (a string, number or flag as its
// text, ending at the first NUL), int (a 32-bit integer, a flag or a real cut
// toward zero), int text, time text (a number cut to a whole, non-negative
// count), bool (a flag or a number) and real. A missing or null member gives
// the default. A value of a type the conversion refuses, a number outside its
// range or a member looked up in something that is no object sets failed(),
// which then stays set: the reader judges the whole reply unreadable, so
// nothing read before the fault is handed out.
class CircleJsonValues
{
public:
    bool failed() const { return m_failed; }

    // The member `key` of `object`; null when it is missing or `object` is
    // null. Any other `object` fails.
    const Json::Value &member(const Json::Value &object, const char *key);

    QString text(const Json::Value &object, const char *key);
    int number(const Json::Value &object, const char *key);
    QString numberText(const Json::Value &object, const char *key);
    QString timeText(const Json::Value &object, const char *key);
    bool flag(const Json::Value &object, const char *key);
    double real(const Json::Value &object, const char *key);

    // The same conversions of a value itself.
    QString toText(const Json::Value &value);
    int toNumber(const Json::Value &value);

    // An array member; missing or null reads as an empty array, anything
    // else fails.
    const Json::Value &array(const Json::Value &object, const char *key);

    // Marks the reply unreadable.
    void fail() { m_failed = true; }

private:
    bool m_failed = false;
};
