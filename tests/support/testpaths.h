#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// Files of the tree that tests, tools and benchmarks use are named by the build
// as paths relative to the build folder (so a test compiles the same in every
// clone); these turn them into paths of this checkout. The build folder is the
// one above the running program that holds CMakeCache.txt. Usable before the
// application object exists.
namespace TestPaths {

inline QString buildRoot()
{
    static const QString root = [] {
        QDir directory
            = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir();
        do {
            if (directory.exists(QStringLiteral("CMakeCache.txt")))
                return directory.absolutePath();
        } while (directory.cdUp());
        return QString();
    }();
    return root;
}

// A trailing '/' stays, for callers that append a file name.
inline QString inBuildTree(const char *relativePath)
{
    const QString relative = QString::fromUtf8(relativePath);
    const QString path = QDir::cleanPath(buildRoot() + QLatin1Char('/') + relative);
    return relative.endsWith(QLatin1Char('/')) ? path + QLatin1Char('/') : path;
}

} // namespace TestPaths
