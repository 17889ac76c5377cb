/*
 * Converts the range lists of a session row between text and SeqRange objects, reading each part
 * through SeqRangeData and writing it through SeqRange::toString().
 */
#include "records/messages/sessiondata.h"

#include "records/messages/seqrangedata.h"

#include <QStringList>

SessionData::SessionData() = default;
SessionData::SessionData(const SessionData &other) = default;
SessionData &SessionData::operator=(const SessionData &other) = default;
SessionData::~SessionData() = default;

QList<SeqRange> SessionData::parseRanges(const QString &text)
{
    QList<SeqRange> ranges;
    if (text.isEmpty())
        return ranges;
    const QStringList parts = text.split(QLatin1Char(','));
    ranges.reserve(parts.size());
    for (const QString &part : parts) {
        // A bad part still takes its place in the list: "1-5,,7" gives 1-5, 0-0 and 7-7.
        const SeqRangeData item(part);
        ranges.append(SeqRange(item.begin, item.end));
    }
    return ranges;
}

QString SessionData::rangesToString(const QList<SeqRange> &ranges)
{
    if (ranges.isEmpty())
        return QString();
    QStringList parts;
    parts.reserve(ranges.size());
    // Empty ranges are written too, 0-0 as "0".
    for (const SeqRange &range : ranges)
        parts << range.toString();
    return parts.join(QLatin1Char(','));
}
