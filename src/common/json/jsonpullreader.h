#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

// A forward-only reader of one UTF-8 JSON body, for the readers of the largest
// replies: they fill their records straight from the text, where a jsoncpp
// tree of the whole body costs several allocations per value before the first
// one is read.
//
// It takes plain JSON only (RFC 8259, UTF-8 as RFC 3629 has it). At anything
// else (a comment, a trailing comma, a byte-order mark, an escape in a key, an
// unpaired surrogate escape, nesting deeper than kDepthLimit, a number with an
// exponent or too long to be sure how jsoncpp takes it) it stops: failed() is
// set and every later step answers false. A caller then reads the body through
// JsonAccess::parse instead, which judges it as every other body is judged; so
// a body this reader accepts is one JsonAccess accepts too. A caller also
// falls back at a value of a type its fast path does not take, so the error
// texts stay those of the tree readers.
//
// Nothing throws; every step moves forward, so the work is linear in the body.
class JsonPullReader
{
public:
    enum Kind { Invalid, Null, Bool, Number, String, Array, Object };
    static constexpr int kDepthLimit = 512;

    explicit JsonPullReader(const QByteArray &utf8);

    // The kind of the value at the reading position; Invalid when there is
    // none (or the reader has stopped).
    Kind peek();

    // Enters the object at the reading position.
    bool enterObject();
    // Moves to the next member of the object entered last: true with its key
    // (a view into the body, valid while it lives) and the reading position
    // at its value; false at the object's end, which it leaves, or when it
    // stops. The value must be read or skipped before the next call.
    bool nextMember(QLatin1String *key);
    // Enters the array at the reading position.
    bool enterArray();
    // Moves to the next element of the array entered last: true with the
    // reading position at it; false at the array's end, which it leaves, or
    // when it stops.
    bool nextElement();

    // A string; anything else stops the reader.
    bool readText(QString *text);
    // An integer of at most 18 digits; anything else stops the reader.
    bool readInteger(qint64 *number);
    // true or false; anything else stops the reader.
    bool readBool(bool *value);
    // Any value, checked as it is passed over.
    bool skip();
    // Whether the root value is read and only blanks follow it; anything
    // else stops the reader.
    bool atEnd();

    bool failed() const { return m_failed; }

private:
    bool stop();
    void skipBlanks();
    bool enter(char open);
    bool nextItem(char close);
    bool scanString(const char **begin, const char **end, bool *escaped);
    bool scanNumber(bool *integer);
    bool scanLiteral(const char *literal, int length);
    bool valueRead();

    const char *m_position;
    const char *m_end;
    int m_depth = 0;
    // Per open container: its closing bracket, and whether its first member
    // or element is still to come.
    char m_close[kDepthLimit + 1] = {};
    bool m_first[kDepthLimit + 1] = {};
    bool m_rootRead = false;
    bool m_failed = false;
};
