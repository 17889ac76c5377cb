/*
 * Turns the text form of a range into its two ends, for the text constructor and for direct
 * callers of parse().
 */
#include "records/messages/seqrangedata.h"

#include <QStringList>

SeqRangeData::SeqRangeData(const QString &text)
{
    // A failed parse writes nothing, so both ends keep their initial 0.
    parse(text, &begin, &end);
}

bool SeqRangeData::parse(const QString &text, qint64 *first, qint64 *second)
{
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('-'));
    bool ok = false;
    if (parts.size() == 1) {
        const qint64 value = parts.at(0).trimmed().toLongLong(&ok, 10);
        if (!ok)
            return false;
        *first = value;
        *second = value;
        return true;
    }
    if (parts.size() != 2)
        return false;
    bool secondOk = false;
    const qint64 from = parts.at(0).trimmed().toLongLong(&ok, 10);
    const qint64 to = parts.at(1).trimmed().toLongLong(&secondOk, 10);
    // Both sides are checked before either is stored, so "3-x" leaves the caller's values
    // untouched.
    if (!ok || !secondOk)
        return false;
    *first = from;
    *second = to;
    return true;
}
