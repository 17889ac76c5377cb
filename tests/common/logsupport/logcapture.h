#pragma once

#include "logfiletext.h"

#include <QStringList>

#include <functional>

class AppContext;
class CLogThread;
class LogFileWriter;

// A log file that a test reads back: a writer and a started log thread bound
// to the context, which becomes the program's context. The test keeps and
// deletes the writer and the thread.
struct LogCapture
{
    void bind(AppContext *context, const QString &path);

    // Every entry written so far: writes a mark of its own and waits until
    // the log thread has written it; the mark is left out. *arrived is false
    // when it never came.
    QList<LogFileText::Entry> entriesUpToNow(bool *arrived);
    // The same entries, each as `describe` writes it; one line saying so when
    // the mark never came.
    QStringList textsUpToNow(const std::function<QString(const LogFileText::Entry &)> &describe);

    QString path;
    LogFileWriter *writer = nullptr;
    CLogThread *thread = nullptr;
};
