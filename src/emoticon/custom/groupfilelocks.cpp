/*
 * Hands out one mutex per file from a table whose own mutex is held only during the lookup; the
 * caller locks the returned mutex and must not delete it.
 */
#include "custom/groupfilelocks.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace GroupFileLocks {

QMutex *lockFor(const QString &path)
{
    static QMutex tableLock;
    static QHash<QString, std::shared_ptr<QMutex>> locks;
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker locker(&tableLock);
    std::shared_ptr<QMutex> &lock = locks[key];
    if (!lock)
        lock = std::make_shared<QMutex>();
    return lock.get();
}

} // namespace GroupFileLocks
