/*
 * Cuts log text into entries by finding the header lines: whatever lies between one header and the
 * next is the first one's message, so a message may span several lines.
 */
#include "logfiletext.h"

#include <QFile>
#include <QRegularExpression>

namespace LogFileText {

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<Entry> parse(const QString &content, QString *preamble)
{
    // Multiline mode lets ^ match after each line feed, which is how headers deep in the text are
    // found.
    static const QRegularExpression head(
        QStringLiteral(
            R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\]\[([A-Z]*)\]\[([^\]\n]*)\]: )"),
        QRegularExpression::MultilineOption);
    QList<Entry> entries;
    QRegularExpressionMatchIterator it = head.globalMatch(content);
    QRegularExpressionMatch previous;
    // Without a header this stays at the end, so the whole text becomes the preamble.
    int firstStart = content.size();
    // Reads the header held in `previous`, so it must run before `previous` moves on to the next
    // match.
    auto close = [&](int end) {
        const int start = previous.capturedEnd();
        QString message = content.mid(start, end - start);
        if (message.endsWith(QLatin1Char('\n')))
            message.chop(1);
        entries.append(
            { previous.captured(1), previous.captured(2), previous.captured(3), message });
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (previous.hasMatch())
            close(match.capturedStart());
        else
            firstStart = match.capturedStart();
        previous = match;
    }
    if (previous.hasMatch())
        close(content.size());
    if (preamble)
        *preamble = content.left(firstStart);
    return entries;
}

QStringList messages(const QString &content)
{
    QStringList result;
    for (const Entry &entry : parse(content))
        result << entry.message;
    return result;
}

} // namespace LogFileText
