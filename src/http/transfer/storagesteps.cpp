/*
 * Hands out network managers for storage transfers and prepares the paths and queries they use.
 * transferManager counts the transfers on the calling thread's shared manager and makes a private
 * one once the limit is reached; releaseSharedManager lowers that count. Manager and count are
 * both per thread, so a place has to be given back on the thread that took it.
 */
#include "transfer/storagesteps.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QThreadStorage>

namespace StorageSteps {

namespace {

// A thread's shared manager, deleted with the thread's data when the thread
// ends. The application thread's is the application object's child instead:
// that thread ends only after main returns, past the TLS state the manager's
// own thread uses.
struct SharedManagerHolder
{
    QPointer<QNetworkAccessManager> manager;
    // The QPointer is null if the application object already deleted the manager, and deleting
    // null does nothing.
    ~SharedManagerHolder() { delete manager.data(); }
};

} // namespace

QNetworkAccessManager *sharedManager()
{
    static QThreadStorage<SharedManagerHolder *> holders;
    if (!holders.hasLocalData())
        holders.setLocalData(new SharedManagerHolder);
    SharedManagerHolder *holder = holders.localData();
    // True on a thread's first call, and again if the manager was destroyed elsewhere, so a
    // dangling one is never returned.
    if (!holder->manager) {
        QCoreApplication *application = QCoreApplication::instance();
        holder->manager = createManager(
            application && application->thread() == QThread::currentThread() ? application
                                                                              : nullptr);
    }
    QNetworkAccessManager *manager = holder->manager;
    const QList<QNetworkAccessManager *> pool = CHttpSession::networkManagers();
    if (!pool.isEmpty() && !(manager->proxy() == pool.first()->proxy()))
        manager->setProxy(pool.first()->proxy());
    return manager;
}

namespace {

// The transfers running on the calling thread's shared manager.
thread_local int sharedManagerTransfers = 0;

} // namespace

QNetworkAccessManager *transferManager(QObject *owner, bool *shared)
{
    *shared = sharedManagerTransfers < kSharedManagerConnections;
    if (!*shared)
        return createManager(owner);
    ++sharedManagerTransfers;
    return sharedManager();
}

void releaseSharedManager()
{
    // Stops at zero, so a surplus release cannot raise the limit.
    if (sharedManagerTransfers > 0)
        --sharedManagerTransfers;
}

void endWithApplication(QObject *client)
{
    QCoreApplication *application = QCoreApplication::instance();
    // With `client` as context the connection ends when the client dies first, so the lambda
    // cannot delete it twice.
    if (application && application->thread() == client->thread())
        QObject::connect(application, &QObject::destroyed, client, [client] { delete client; });
}

bool isSafeLocalPath(const QString &path)
{
    // Compares whole segments: "a/../b" is refused, "a..b" passes.
    return !path.contains(QChar(0)) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

namespace {

QString reqParamsValue(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar character : value) {
        // "a,b" becomes "a%2Cb". The five characters lie between 0x23 and 0x2C, so the hex form
        // has two digits without padding.
        if (QLatin1String(",*&#%").contains(character))
            text += QLatin1Char('%') + QString::number(character.unicode(), 16).toUpper();
        else
            text += character;
    }
    return text;
}

} // namespace

void appendReqParams(QUrl *url, const QString &requestId, const QString &accessKeyId,
                     const QString &userId, const QString &callbackUri)
{
    const QString params = QStringLiteral("req_params=requestId*") + reqParamsValue(requestId)
        + QStringLiteral(",zorAccessKeyId*") + reqParamsValue(accessKeyId)
        + QStringLiteral(",userId*") + reqParamsValue(userId)
        + QStringLiteral(",policy*public-read,callbackUri*") + reqParamsValue(callbackUri);
    const QString query = url->query(QUrl::FullyEncoded);
    // A query "a=1" becomes "a=1&req_params=...", so parameters already in the URL survive.
    url->setQuery(query.isEmpty() ? params : query + QLatin1Char('&') + params, QUrl::TolerantMode);
}

} // namespace StorageSteps
