#pragma once

#include "core/chttpsession.h"
#include "httptestkit.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// Guarded pointers on an API client and on every request session it holds,
// so that a test can see all of them gone after the client's result.
class ClientWatch
{
public:
    explicit ClientWatch(QObject *client)
    {
        m_objects.append(client);
        for (CHttpSession *session : client->findChildren<CHttpSession *>())
            m_objects.append(session);
    }

    bool allGone() const
    {
        for (const QPointer<QObject> &object : m_objects) {
            if (object)
                return false;
        }
        return true;
    }
    int sessionCount() const { return m_objects.size() - 1; }

private:
    QList<QPointer<QObject>> m_objects;
};

// Starts one request of a client made for it and waits until it has
// answered once and is gone with its sessions and replies; `result` gets the
// arguments of the one result signal (empty when there was not exactly one).
template<typename Client, typename Signal>
void runToResult(Client *client, Signal signal, const std::function<void(Client *)> &start,
                 QList<QVariant> *result)
{
    QSignalSpy spy(client, signal);
    start(client);
    const ClientWatch watch(client);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(watch.allGone(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(HttpTestKit::liveReplies(), 0, 30000);
    QCOMPARE(spy.count(), 1);
    *result = spy.at(0);
}
