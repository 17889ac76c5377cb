/*
 * Passes a password between two processes through a file that is read once: write() returns the
 * path and take() accepts it. Both work out the folder themselves, so the two processes must
 * resolve the same data location.
 */
#include "core/passwordhandoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

QString PasswordHandoff::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/handoff");
}

QString PasswordHandoff::write(const QString &password)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return QString();
    // mkpath also succeeds for an existing folder, so the rights are set again at each write.
    if (!QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner))
        return QString();

    // QTemporaryFile creates the file 0600 with a name no one can guess.
    QTemporaryFile file(dir + QStringLiteral("/relogin-XXXXXX"));
    // Otherwise the file would vanish when this object goes out of scope, before the other process
    // reads it.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QByteArray bytes = password.toUtf8();
    // flush() brings out a write error that buffering could hide.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString path = QFileInfo(file.fileName()).absoluteFilePath();
    file.close();
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString PasswordHandoff::take(const QString &path)
{
    const QFileInfo info(path);
    const QString own = QFileInfo(folder()).canonicalFilePath();
    // Canonical paths resolve links and "..", so a path that merely starts with the folder's name
    // does not pass.
    if (own.isEmpty() || !info.exists() || info.isSymLink()
        || QFileInfo(info.absolutePath()).canonicalFilePath() != own)
        return QString();
    QFile file(info.absoluteFilePath());
    QString password;
    if (file.open(QIODevice::ReadOnly))
        password = QString::fromUtf8(file.readAll());
    file.close();
    // Runs even when the file could not be opened.
    file.remove();
    return password;
}
