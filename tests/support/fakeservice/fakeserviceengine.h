#pragma once

#include "testcertificateauthority.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

class FakeService;
class FakeServiceConnection;
struct FakeRequest;
struct FakeServiceState;

// FakeService's server side; lives on the service's thread and owns the
// connections, which hand it their requests' log entries and gate holds.
class FakeServiceEngine : public QTcpServer
{
    Q_OBJECT

public:
    FakeServiceEngine(FakeServiceState *state, TestCertificateAuthority *authority,
                      FakeService *owner);
    ~FakeServiceEngine() override;

    FakeServiceState *state() const { return m_state; }
    TestCertificateAuthority::Identity identityFor(const QString &host);

    void hold(FakeServiceConnection *connection, int logIndex);
    void leaveGate(FakeServiceConnection *connection);
    int releaseGate(int count);

    // Settles a request: its final log entry goes to the owner's listeners.
    void finished(const FakeRequest &request);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    FakeServiceState *m_state;
    TestCertificateAuthority *m_authority;
    FakeService *m_owner;
    quint64 m_connections = 0;
    QList<QPair<QPointer<FakeServiceConnection>, int>> m_held;
};
