#pragma once

#include <QList>
#include <QString>

// Reading back what the log writer wrote, for the log tests.
namespace LogFileText {

struct Entry
{
    QString time;
    QString level;
    QString location;
    QString message;
};

// The whole file as UTF-8; empty when it cannot be read.
QString readFile(const QString &path);

// Splits a log file into its entries. An entry starts at a line of the form
// "[yyyy-MM-dd hh:mm:ss.zzz][LEVEL][location]: " and runs to the next such
// line; its message is the rest without the final line feed. Text before the
// first entry (an older file's own lines) is returned in *preamble.
QList<Entry> parse(const QString &content, QString *preamble = nullptr);

// The messages of parse(), in order.
QStringList messages(const QString &content);

} // namespace LogFileText
