/*
 * Cuts one case's output from the log by writing a unique marker at each end and polling the file
 * until it appears, with mark() storing the start offset and the reading methods fetching a fresh
 * end.
 */
#include "logprobe.h"

#include "log/clogmanger.h"

#include <QFile>
#include <QTest>
#include <QUuid>

void LogProbe::mark()
{
    m_offset = waitForMarker();
}

QString LogProbe::sinceMark()
{
    const qint64 end = waitForMarker();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
        return {};
    return QString::fromUtf8(file.read(end - m_offset));
}

QStringList LogProbe::linesSinceMark()
{
    return sinceMark().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int LogProbe::count(const QString &text)
{
    int found = 0;
    for (const QString &line : linesSinceMark()) {
        if (line.contains(text))
            ++found;
    }
    return found;
}

qint64 LogProbe::waitForMarker()
{
    const QByteArray marker = "log-probe " + QUuid::createUuid().toByteArray();
    IMLOG_INFO << marker;
    qint64 end = -1;
    const bool written = QTest::qWaitFor(
        [&] {
            CLogManger::instance()->flush();
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray all = file.readAll();
            const int at = all.indexOf(marker);
            if (at < 0)
                return false;
            // Offset of the start of the marker's line: with the previous newline at byte 99, end
            // is 100. Without one, lastIndexOf() gives -1 and end is 0.
            end = all.lastIndexOf('\n', at) + 1;
            return true;
        },
        30000);
    // After a timeout the old offset comes back, so sinceMark() reads zero bytes.
    return written ? end : m_offset;
}
