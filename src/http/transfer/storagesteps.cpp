#include "transfer/storagesteps.h"

#include <QStringList>
#include <QThreadStorage>

namespace StorageSteps {

QNetworkAccessManager *sharedManager()
{
    // Deleted with its thread's data when the thread ends.
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(createManager(nullptr));
    QNetworkAccessManager *manager = managers.localData();
    const QList<QNetworkAccessManager *> pool = CHttpSession::networkManagers();
    if (!pool.isEmpty() && !(manager->proxy() == pool.first()->proxy()))
        manager->setProxy(pool.first()->proxy());
    return manager;
}

bool isSafeLocalPath(const QString &path)
{
    return !path.contains(QChar(0)) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace StorageSteps
