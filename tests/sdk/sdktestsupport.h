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

// Mesa's EGL library and its software driver are unloaded at shutdown with
// allocations of theirs still held; kept loaded, LeakSanitizer sees those as
// reachable instead of as leaks of an unknown module.
void keepMesaLoaded();
// The same for libobs's modules that mixtro loads and the codec libraries
// they pull in, and for Mesa.
void keepStreamLibrariesLoaded();

// A child process reports what it saw as "FACT name=value" lines on its
// standard output, among the log lines; facts() reads them back.
void fact(const char *name, const QString &value);
QMap<QString, QString> facts(const QByteArray &output);

// Copies the stream library's shipped data folder to <dir>/data/obs-studio.
bool copyShippedData(const QString &dir);

} // namespace SdkTest
