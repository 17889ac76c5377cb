#include "logcapture.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"

#include <QTest>

void LogCapture::bind(AppContext *context, const QString &logPath)
{
    path = logPath;
    writer = new LogFileWriter(path);
    thread = new CLogThread;
    context->setLogFileWriter(writer);
    context->setLogThread(thread);
    CommonFun::setAppContext(context);
    thread->start();
}

QList<LogFileText::Entry> LogCapture::entriesUpToNow(bool *arrived)
{
    // A mark of its own per call, so an earlier call's mark cannot end the wait.
    static int calls = 0;
    const QString mark = QStringLiteral("sentinel") + QString::number(++calls);
    CLogManger::instance()->write(1, mark, mark);
    // Lines written after the mark (a timer's, another thread's) may follow
    // it in the file: what counts is everything before it.
    QList<LogFileText::Entry> entries;
    int markAt = -1;
    *arrived = QTest::qWaitFor(
        [&] {
            writer->flush();
            entries = LogFileText::parse(LogFileText::readFile(path));
            for (markAt = entries.size() - 1; markAt >= 0; --markAt) {
                if (entries.at(markAt).location == mark)
                    return true;
            }
            return false;
        },
        10000);
    if (*arrived)
        entries.erase(entries.begin() + markAt, entries.end());
    return entries;
}

QStringList LogCapture::textsUpToNow(
    const std::function<QString(const LogFileText::Entry &)> &describe)
{
    bool arrived = false;
    const QList<LogFileText::Entry> entries = entriesUpToNow(&arrived);
    if (!arrived)
        return { QStringLiteral("(the log thread did not write the sentinel)") };
    QStringList texts;
    for (const LogFileText::Entry &entry : entries)
        texts << describe(entry);
    return texts;
}
