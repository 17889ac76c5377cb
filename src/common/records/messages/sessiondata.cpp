#include "records/messages/sessiondata.h"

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
        SeqRange range;
        const QStringList pieces = part.split(QLatin1Char('-'));
        bool ok = false;
        if (pieces.size() == 1) {
            const qint64 value = pieces.at(0).trimmed().toLongLong(&ok, 10);
            if (ok)
                range = SeqRange(value, value);
        } else if (pieces.size() == 2) {
            bool okEnd = false;
            const qint64 first = pieces.at(0).trimmed().toLongLong(&ok, 10);
            const qint64 second = pieces.at(1).trimmed().toLongLong(&okEnd, 10);
            if (ok && okEnd)
                range = SeqRange(first, second);
        }
        ranges.append(range);
    }
    return ranges;
}

QString SessionData::rangesToString(const QList<SeqRange> &ranges)
{
    if (ranges.isEmpty())
        return QString();
    QStringList parts;
    parts.reserve(ranges.size());
    for (const SeqRange &range : ranges)
        parts << range.toString();
    return parts.join(QLatin1Char(','));
}
