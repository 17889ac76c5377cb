/*
 * Tests an inclusive number range for emptiness and writes it as text or as a full list.
 */
#include "records/messages/seqrange.h"

#include <QDebug>

bool SeqRange::isEmpty() const
{
    // A default range, 0 to 0, is empty here, yet toStringList() lists it as "0".
    return m_start > m_end || m_end == 0;
}

QString SeqRange::toString() const
{
    if (m_start == m_end)
        return QString::number(m_start);
    return QString::number(m_start) + QLatin1Char('-') + QString::number(m_end);
}

QStringList SeqRange::toStringList() const
{
    if (m_start > m_end)
        return QStringList();
    // Unsigned arithmetic: the distance of any two qint64 values fits.
    const quint64 span = quint64(m_end) - quint64(m_start);
    // The span is one less than the count: 1-100000 gives 99999 and is listed, 0-100000 is
    // refused.
    if (span >= quint64(maxListedNumbers)) {
        qWarning("SeqRange::toStringList: range %lld-%lld holds more than %lld numbers, refused",
                 m_start, m_end, maxListedNumbers);
        return QStringList();
    }
    QStringList numbers;
    numbers.reserve(int(span) + 1);
    for (quint64 i = 0; i <= span; ++i)
        numbers << QString::number(qint64(quint64(m_start) + i));
    return numbers;
}
