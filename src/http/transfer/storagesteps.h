#pragma once

#include "core/chttpsession.h"
#include "core/storedbodynetworkmanager.h"
#include "core/timeoutscale.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

// What the transfer clients' storage steps share: their own network manager
// and their step timers.
namespace StorageSteps {

// What a storage download's reply may hold before it is read: past it the
// transfer waits for the disk instead of piling the body up in memory.
constexpr qint64 kReplyBufferBytes = 1024 * 1024;

// A manager for the object storage, owned by `owner`: the sessions' proxy
// (the system configuration unless start-up set one); redirects are handed to
// the caller, which reads the storage's "Location" itself; an encoded body is
// refused (StoredBodyNetworkManager).
inline QNetworkAccessManager *createManager(QObject *owner)
{
    auto *manager = new StoredBodyNetworkManager(owner);
    const QList<QNetworkAccessManager *> pool = CHttpSession::networkManagers();
    if (!pool.isEmpty())
        manager->setProxy(pool.first()->proxy());
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

// The storage manager the picture transfers of the calling thread share, so
// that one picture after another reuses the storage's open connections
// instead of opening (and for TLS, negotiating) a new one each. It lives as
// long as its thread (the application thread's, as long as the application
// object); its proxy follows the sessions' at every call. A client
// that uses it aborts and deletes its own replies, since the manager does not
// go with the client.
QNetworkAccessManager *sharedManager();

// Qt opens at most this many connections to one server (or proxy) per
// manager and queues every request beyond them.
constexpr int kSharedManagerConnections = 6;

// The manager for one picture transfer of `owner`: the thread's shared one
// while fewer than kSharedManagerConnections transfers run on it, else one of
// the owner's own, which goes with it. A transfer so never waits in the
// shared manager's queue behind others that stall or trickle, where its own
// step time would run out. `*shared` says which it is; a transfer on the
// shared one gives its place back with releaseSharedManager() once its reply
// is gone.
QNetworkAccessManager *transferManager(QObject *owner, bool *shared);
void releaseSharedManager();

// A client made without an owner deletes itself after its result; one still
// running when the application object goes is deleted then, its replies
// aborted and its managers' threads joined before main returns. (Only a
// client of the application's thread: elsewhere the deletion could not run in
// the client's own thread.)
void endWithApplication(QObject *client);

// Whether a caller's local path may be read or written: one without a NUL
// (which the file system would cut the name at) and without a ".." segment
// (which would leave the folder the caller named). Checked where a transfer
// takes its request, so that no caller can slip such a path through.
bool isSafeLocalPath(const QString &path);

// Adds the "req_params" query of an upload to the other storage to `url`
// (after any query it has). The storage reads the values as they are, so
// they go unencoded; only ",", "*", "&", "#" and "%", which would end a value,
// the list or the query early, are percent-encoded.
void appendReqParams(QUrl *url, const QString &requestId, const QString &accessKeyId,
                     const QString &userId, const QString &callbackUri);

// (Re)starts the single-shot step timer `*timer` for `ms` (scaled), making it
// on first use as a child of `owner` that calls `slot`.
template<class Owner> void startTimer(Owner *owner, QTimer **timer, void (Owner::*slot)(), int ms)
{
    if (!*timer) {
        *timer = new QTimer(owner);
        (*timer)->setSingleShot(true);
        QObject::connect(*timer, &QTimer::timeout, owner, slot);
    }
    (*timer)->start(TimeoutScale::scaled(ms));
}

} // namespace StorageSteps
