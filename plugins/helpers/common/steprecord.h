#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>

// One JSON line per step of a helper program: appended to "<program>.jsonl"
// in the folder TOVANE_STANDIN_RECORD names, else written to standard error.
inline void writeStepRecord(const QString &program, const QJsonObject &step)
{
    const QByteArray line = QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
    const QString folder = qEnvironmentVariable("TOVANE_STANDIN_RECORD");
    if (!folder.isEmpty()) {
        QFile file(QDir(folder).filePath(program + QStringLiteral(".jsonl")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line);
            return;
        }
    }
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
