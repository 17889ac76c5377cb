#pragma once

#include "fakereply.h"
#include "fakerequest.h"
#include "fakeservice.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QVector>
#include <QWaitCondition>

#include <functional>

// What FakeService's owner and its server thread share, under one lock.
struct FakeServiceState
{
    static QString routeKey(const QByteArray &method, const QString &host, const QString &path)
    {
        return QString::fromLatin1(method) + QLatin1Char(' ') + host.toLower() + QLatin1Char(' ')
            + path;
    }

    // The reply for a request: a queued one-time reply first, then the
    // standing route; each time its method's own before the one for any
    // method. False when nothing is scripted.
    bool findReply(const QByteArray &method, const QString &host, const QString &path,
                   FakeReply *reply)
    {
        QMutexLocker lock(&mutex);
        for (const QString &key : { routeKey(method, host, path), routeKey({}, host, path) }) {
            auto queued = onceRoutes.find(key);
            if (queued != onceRoutes.end() && !queued->isEmpty()) {
                *reply = queued->takeFirst();
                return true;
            }
        }
        auto it = routes.constFind(routeKey(method, host, path));
        if (it == routes.constEnd())
            it = routes.constFind(routeKey(QByteArray(), host, path));
        if (it == routes.constEnd())
            return false;
        *reply = it.value();
        return true;
    }

    // The computed reply of a route with a responder, made outside the lock.
    // A responder removed meanwhile still finishes; its owner waits for that
    // in waitForRespondersLocked before it may go away.
    bool respond(const FakeRequest &request, FakeReply *reply)
    {
        FakeService::Responder responder;
        {
            QMutexLocker lock(&mutex);
            responder = responders.value(routeKey({}, request.host, request.path));
            if (!responder)
                return false;
            ++respondersRunning;
        }
        *reply = responder(request);
        QMutexLocker lock(&mutex);
        if (--respondersRunning == 0)
            respondersIdle.wakeAll();
        return true;
    }

    // Waits, with the lock held by the caller, until no responder runs: what a
    // removed responder captured (an object store) may then be deleted.
    void waitForRespondersLocked()
    {
        while (respondersRunning > 0)
            respondersIdle.wait(&mutex);
    }

    // Appends to the log; returns the entry's index.
    int append(FakeRequest request)
    {
        QMutexLocker lock(&mutex);
        request.index = logBase + log.size();
        log.append(request);
        return request.index;
    }

    // Changes a logged entry unless the log was cleared since; returns the
    // entry as changed (index -1 when gone).
    FakeRequest update(int index, const std::function<void(FakeRequest &)> &change)
    {
        QMutexLocker lock(&mutex);
        const int at = index - logBase;
        if (at < 0 || at >= log.size())
            return FakeRequest();
        change(log[at]);
        return log.at(at);
    }

    mutable QMutex mutex;
    QHash<QString, FakeReply> routes;
    QHash<QString, QList<FakeReply>> onceRoutes;
    QHash<QString, FakeService::Responder> responders;
    int respondersRunning = 0;
    QWaitCondition respondersIdle;
    QHash<QString, FakeService::TlsIdentity> identities;
    QVector<FakeRequest> log;
    int logBase = 0;
    int gateHeld = 0;
    int gatePeak = 0;
    QElapsedTimer clock;
};
