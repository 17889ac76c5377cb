#pragma once

#include "fakereply.h"
#include "fakerequest.h"
#include "httprequestparser.h"

#include <QObject>

class FakeServiceEngine;
class QSslSocket;
class QTimer;
struct ParsedHttpRequest;

// One client connection of FakeService: reads HTTP/1.1 requests one at a
// time (keep-alive), answers each as scripted, turns into a TLS tunnel after
// CONNECT, and records a client that goes away before its answer.
class FakeServiceConnection : public QObject
{
    Q_OBJECT

public:
    FakeServiceConnection(QSslSocket *socket, quint64 id, FakeServiceEngine *engine);
    ~FakeServiceConnection() override;

    // Called by the engine when the gate lets the current request through.
    void passGate();

private:
    enum class Phase { Idle, Gated, Delayed, Stalled, Closing };

    void readIncoming();
    // Asks the kernel to acknowledge what arrives without delay.
    void acknowledgeAtOnce();
    void processRequests();
    void handle(const ParsedHttpRequest &parsed);
    FakeRequest describe(const ParsedHttpRequest &parsed) const;
    void openTunnel(const FakeRequest &request);
    void afterGate();
    void act();
    // cutShort: the head for the whole body, then half of it (the caller closes).
    void answer(int status, const FakeReply &reply, bool close, bool cutShort = false);
    void settle(const std::function<void(FakeRequest &)> &change);
    // Writes the next piece of a paced body.
    void pace();
    void clientGone();

    QSslSocket *m_socket;
    quint64 m_id;
    FakeServiceEngine *m_engine;
    HttpRequestParser m_parser;
    QTimer *m_delay;
    Phase m_phase = Phase::Idle;
    bool m_processing = false;
    bool m_gone = false;
    QString m_tunnelHost; // set once CONNECT has been answered
    int m_tunnelPort = -1;

    // The request being answered.
    FakeRequest m_request;
    FakeReply m_reply;
    bool m_closeAfter = false;
    bool m_isHead = false;
    // A paced body in flight.
    QTimer *m_pacer = nullptr;
    QByteArray m_pacedBody;
    qint64 m_pacedLength = 0; // the body's bytes in all
    qint64 m_pacedSent = 0;
    bool m_pacedClose = false;
};
