#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Helpers of the SDK's settings tests.
namespace SdkTest {

using IniContent = QMap<QString, QMap<QString, QString>>;

// Reads an ini file as sections of key/value pairs; empty when it is missing.
IniContent readIni(const QString &path);
bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// The file's inode: a safe save (new file renamed over the old) changes it.
ino_t inode(const QString &path);

// Every log call from ravolog, kept as "level|text", once captureLog() ran.
void captureLog();
QStringList capturedLog();
void clearCapturedLog();

// Copies the stream library's shipped data folder to <dir>/data/obs-studio.
bool copyShippedData(const QString &dir);

} // namespace SdkTest
