#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>

// An inclusive range of message sequence numbers.
class SeqRange
{
public:
    SeqRange() = default;
    SeqRange(qint64 start, qint64 end)
        : m_start(start)
        , m_end(end)
    { }

    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    void setStart(qint64 start) { m_start = start; }
    void setEnd(qint64 end) { m_end = end; }

    // True when start is greater than end, or end is 0.
    bool isEmpty() const;
    bool operator==(const SeqRange &other) const
    {
        return m_start == other.m_start && m_end == other.m_end;
    }
    bool operator!=(const SeqRange &other) const { return !(*this == other); }

    // "start" when start equals end, else "start-end".
    QString toString() const;
    // Every number from start to end as decimal text; empty when start is
    // greater than end. A range of more than maxListedNumbers is refused whole
    // (an empty list and a warning): server ranges can span billions.
    QStringList toStringList() const;

    static constexpr qint64 maxListedNumbers = 100000;

private:
    qint64 m_start = 0;
    qint64 m_end = 0;
};

Q_DECLARE_METATYPE(SeqRange)
