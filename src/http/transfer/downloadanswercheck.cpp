/*
 * Each answer takes one of three ways through judge(): a 206 to a continued request goes on to
 * judgeRange(), a 200 starts the file over, and the rest ends in refuse(). m_end is set only just
 * before an answer is accepted, so on a fresh object it still reads -1 after a refusal.
 */
#include "transfer/downloadanswercheck.h"

#include <QRegularExpression>

DownloadAnswerCheck::DownloadAnswerCheck(qint64 offset, qint64 expectedSize, bool hashGiven)
    : m_offset(offset)
    , m_expectedSize(expectedSize)
    , m_hashGiven(hashGiven)
{ }

bool DownloadAnswerCheck::refuse(const QString &error)
{
    m_error = error;
    return false;
}

bool DownloadAnswerCheck::judge(int status, const QByteArray &contentRange, qint64 contentLength)
{
    // A 206 with no bytes held falls through to the status check and is refused, since no range
    // was asked for.
    if (status == 206 && m_offset > 0)
        return judgeRange(contentRange, contentLength);
    if (status != 200)
        return refuse(QStringLiteral("unexpected answer ") + QString::number(status));
    // The whole file again: it starts over.
    m_start = 0;
    if (m_expectedSize >= 0 && contentLength >= 0 && contentLength != m_expectedSize)
        return refuse(QStringLiteral("the answer holds %1 bytes, the file %2")
                          .arg(contentLength)
                          .arg(m_expectedSize));
    // With neither size known m_end is -1, and bodyLimit() falls back to its cap.
    m_end = contentLength >= 0 ? contentLength : m_expectedSize;
    return true;
}

bool DownloadAnswerCheck::judgeRange(const QByteArray &contentRange, qint64 contentLength)
{
    // "bytes <first>-<last>/<total>", the total "*" when the storage does not say.
    static const QRegularExpression form(QStringLiteral("^bytes (\\d{1,18})-(\\d{1,18})/(\\d{1,18}|\\*)$"));
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so the toLongLong() calls below
    // cannot overflow.
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentRange.trimmed()));
    const QString shown = QString::fromLatin1(contentRange.left(80));
    if (!match.hasMatch())
        return refuse(QStringLiteral("Content-Range \"%1\" is not a byte range").arg(shown));
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    const bool totalKnown = match.captured(3) != QLatin1String("*");
    // Without a total, only the request's size or hash can tell the file's end.
    if (!totalKnown && m_expectedSize < 0 && !m_hashGiven)
        return refuse(QStringLiteral("Content-Range \"%1\" names no size of the file").arg(shown));
    // Still -1 when only the hash vouches for the file; the end check below is then skipped.
    const qint64 total = totalKnown ? match.captured(3).toLongLong() : m_expectedSize;
    if (first != m_offset)
        return refuse(QStringLiteral("Content-Range \"%1\" does not continue the file at %2")
                          .arg(shown)
                          .arg(m_offset));
    if (last < first || (totalKnown && last >= total))
        return refuse(QStringLiteral("Content-Range \"%1\" is not a byte range").arg(shown));
    // A "*" total passes here by itself, having been replaced by the expected size.
    if (m_expectedSize >= 0 && total != m_expectedSize)
        return refuse(QStringLiteral("Content-Range \"%1\" is of another file than one of %2 bytes")
                          .arg(shown)
                          .arg(m_expectedSize));
    if (total >= 0 && last != total - 1)
        return refuse(
            QStringLiteral("Content-Range \"%1\" does not reach the end of the file").arg(shown));
    if (contentLength >= 0 && contentLength != last - first + 1)
        return refuse(QStringLiteral("the answer holds %1 bytes, its range %2")
                          .arg(contentLength)
                          .arg(last - first + 1));
    // With offset 100 and size 500, "bytes 100-499/500" and Content-Length 400 arrive here: start
    // 100, end 500.
    m_start = m_offset;
    m_end = last + 1;
    return true;
}
