#pragma once

#include <QString>
#include <QtGlobal>

// A closed range of two message sequence numbers, such as the read and
// deleted ranges the session records keep as text items "a-b".
class SeqRangeData
{
public:
    SeqRangeData() = default;
    explicit SeqRangeData(qint64 value)
        : begin(value)
        , end(value)
    { }
    // Kept in the given order, even when `first` is the larger.
    SeqRangeData(qint64 first, qint64 second)
        : begin(first)
        , end(second)
    { }
    // The text form, read by parse(); 0 to 0 when it is not one.
    explicit SeqRangeData(const QString &text);

    // The text form of one range: one number, or two joined by "-", each
    // trimmed and read as a base-10 64-bit integer ("7", " 3 - 9 ", "9-3").
    // False, and nothing written, for anything else: an empty text, a number
    // that does not fit, an empty side ("5-", "-5", so no negative numbers)
    // or more than two parts ("1-2-3").
    static bool parse(const QString &text, qint64 *first, qint64 *second);

    qint64 begin = 0;
    qint64 end = 0;
};
