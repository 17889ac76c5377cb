/*
 * Gives the tests file access, a captured log, preloaded libraries and a small text protocol
 * between a child process and its parent. Log lines go from the handler that captureLog() installs
 * into one list, which a mutex guards and the other log functions copy or empty. fact() and
 * facts() are the two ends of the protocol and have to agree on its line format.
 */
#include "sdktestsupport.h"

#include "ravolog.h"
#include "testpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>

#include <cstdio>

#include <sys/stat.h>

#include <dlfcn.h>

namespace SdkTest {
namespace {

// Guards logLines, since code under test can log from threads of its own while the test reads.
QMutex logMutex;
QStringList logLines;

void captureHandler(int32_t level, const char *format, va_list args, void *)
{
    // Longer messages are cut to 4095 bytes. Formatting into a local buffer before taking the lock
    // keeps other logging threads from waiting on it.
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    QMutexLocker locker(&logMutex);
    logLines << QStringLiteral("%1|%2").arg(level).arg(QString::fromUtf8(text));
}

} // namespace

IniContent readIni(const QString &path)
{
    IniContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    QString section;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            // The lookup alone creates the entry, so a section without keys still appears in the
            // result.
            content[section];
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" or without a key are skipped. Only the first "=" splits: "a=b=c" gives
        // key "a" with value "b=c".
        if (equals > 0)
            content[section][line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
    }
    return content;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inode(const QString &path)
{
    struct stat info
    {
    };
    // 0 stands for a file that cannot be examined.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void captureLog()
{
    LogConfig config {};
    config.handler = captureHandler;
    Config(&config);
}

QStringList capturedLog()
{
    QMutexLocker locker(&logMutex);
    return logLines;
}

void clearCapturedLog()
{
    QMutexLocker locker(&logMutex);
    logLines.clear();
}

void keepMesaLoaded()
{
    // RTLD_NODELETE keeps the library mapped even after other users close it. Where the library is
    // absent, nothing happens.
    if (void *egl = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE)) {
        char origin[4096] = {};
        if (dlinfo(egl, RTLD_DI_ORIGIN, origin) == 0) {
            // The driver is looked up relative to the library: one found in /usr/lib leads to
            // /usr/lib/dri/swrast_dri.so.
            const QByteArray driver = QByteArray(origin) + "/dri/swrast_dri.so";
            dlopen(driver.constData(), RTLD_NOW | RTLD_NODELETE);
        }
    }
}

void keepStreamLibrariesLoaded()
{
    keepMesaLoaded();
    for (const char *module : { "obs-x264", "obs-ffmpeg", "obs-outputs", "rtmp-services",
                                "image-source", "obs-transitions" }) {
        const QByteArray path = QByteArray(MIXTRO_OBS_PLUGIN_DIR "/") + module + ".so";
        dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
}

void fact(const char *name, const QString &value)
{
    std::printf("FACT %s=%s\n", name, qPrintable(value));
    // Standard output to a pipe is buffered in full; without the flush a later crash would lose
    // facts already reported.
    std::fflush(stdout);
}

QMap<QString, QString> facts(const QByteArray &output)
{
    QMap<QString, QString> found;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("FACT ")) {
            // The name ends at the first "=", and the value may contain more of them. When a name
            // is reported twice, the later value wins.
            const QString text = QString::fromUtf8(line.mid(5));
            found.insert(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
        }
    }
    return found;
}

bool copyShippedData(const QString &dir)
{
    const QString from = TestPaths::inBuildTree(MIXTRO_DATA_DIR "/obs-studio");
    const QString to = dir + QStringLiteral("/data/obs-studio");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // What follows the source folder's path, with its leading slash, is appended to the target
        // folder, so subfolders keep their place.
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so a file already at the target ends the copy with
        // false.
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace SdkTest
