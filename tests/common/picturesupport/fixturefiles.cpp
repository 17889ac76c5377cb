/*
 * Writes, reads and copies small files for tests, reporting failure through the return value.
 */
#include "fixturefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FixtureFiles {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString copyProgramTo(const QString &dir)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString copy = dir + QLatin1Char('/') + QFileInfo(program).fileName();
    // QFile::copy does not overwrite, so a file of that name already in `dir` makes this fail.
    if (!QFile::copy(program, copy))
        return QString();
    // Adds the owner's execute right to whatever rights the copy has.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    return copy;
}

} // namespace FixtureFiles
