/*
 * Accepts sockets and gives each a connection object, then serves those connections by choosing
 * their certificates, queueing gated replies and passing settled requests to the owner. The queue
 * m_held is used without a lock, so the gate methods must run on the engine's thread; the mutex
 * covers the counters other threads read.
 */
#include "fakeserviceengine.h"

#include "fakeservice.h"
#include "fakeserviceconnection.h"
#include "fakeservicestate.h"

#include <QNetworkProxy>
#include <QSslSocket>

FakeServiceEngine::FakeServiceEngine(FakeServiceState *state, TestCertificateAuthority *authority,
                                     FakeService *owner)
    : m_state(state)
    , m_authority(authority)
    , m_owner(owner)
{
    // The service is reached directly, whatever proxy the process is told to use.
    setProxy(QNetworkProxy::NoProxy);
}

// Left to the QObject base, the connections would outlive m_held, which a gated one still searches
// as it is destroyed.
FakeServiceEngine::~FakeServiceEngine()
{
    // Connections go first, while the state they report to still exists.
    qDeleteAll(findChildren<FakeServiceConnection *>(QString(), Qt::FindDirectChildrenOnly));
}

TestCertificateAuthority::Identity FakeServiceEngine::identityFor(const QString &host)
{
    FakeService::TlsIdentity identity;
    {
        // The lock covers just the lookup; certificates are made without it.
        QMutexLocker lock(&m_state->mutex);
        identity = m_state->identities.value(host.toLower(), FakeService::TlsIdentity::Trusted);
    }
    switch (identity) {
    case FakeService::TlsIdentity::WrongHost:
        return m_authority->leafFor(QStringLiteral("another-host.invalid"));
    case FakeService::TlsIdentity::Untrusted:
        return m_authority->selfSignedFor(host);
    case FakeService::TlsIdentity::Trusted:
        break;
    }
    return m_authority->leafFor(host);
}

void FakeServiceEngine::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        qWarning("FakeService: cannot take a connection: %s", qPrintable(socket->errorString()));
        delete socket;
        return;
    }
    new FakeServiceConnection(socket, ++m_connections, this);
}

void FakeServiceEngine::hold(FakeServiceConnection *connection, int logIndex)
{
    m_held.append({ connection, logIndex });
    QMutexLocker lock(&m_state->mutex);
    ++m_state->gateHeld;
    m_state->gatePeak = qMax(m_state->gatePeak, m_state->gateHeld);
}

// An entry already taken by releaseGate is not found here, so the count is not lowered twice.
void FakeServiceEngine::leaveGate(FakeServiceConnection *connection)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).first == connection) {
            m_held.removeAt(i);
            QMutexLocker lock(&m_state->mutex);
            --m_state->gateHeld;
            return;
        }
    }
}

int FakeServiceEngine::releaseGate(int count)
{
    const int n = count < 0 ? m_held.size() : qMin(count, m_held.size());
    const auto released = m_held.mid(0, n);
    // Entries leave the queue before any reply is sent, since a connection let through may reach
    // its next gated request at once and join the queue again. With 3 held, a count of 5 releases
    // 3.
    m_held.erase(m_held.begin(), m_held.begin() + n);
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->gateHeld -= n;
    }
    for (const auto &entry : released) {
        if (entry.first)
            entry.first->passGate();
    }
    return n;
}

void FakeServiceEngine::finished(const FakeRequest &request)
{
    if (request.index >= 0)
        m_owner->postFinished(request);
}
