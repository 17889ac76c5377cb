#pragma once

#include "chttpsession.h"

#include <QList>
#include <QObject>
#include <QPointer>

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
