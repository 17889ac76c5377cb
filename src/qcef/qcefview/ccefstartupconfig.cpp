/*
 * Builds the engine's start values from a directory, keeps one set per process and encodes its
 * sub-process path for the environment.
 */
#include "qcefview/ccefstartupconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

CCefStartupConfig CCefStartupConfig::compute(const QString &applicationDirectory)
{
    CCefStartupConfig config;
    config.subprocessPath = QDir(applicationDirectory).filePath(QStringLiteral("TovaneIMWeb"));
    config.userAgent = QStringLiteral("TovaneIM (Windows; en-us)");
    config.locale = QStringLiteral("zh-CN");
    return config;
}

const CCefStartupConfig &CCefStartupConfig::instance()
{
    // The application object must exist before the first call, because the directory read then is
    // never read again.
    static const CCefStartupConfig config = compute(QCoreApplication::applicationDirPath());
    return config;
}

QByteArray CCefStartupConfig::subprocessPathVariable() const
{
    return QFile::encodeName(subprocessPath);
}
