/*
 * Serves one client socket as a small state machine. Bytes feed the parser, and while the phase is
 * Idle processRequests takes one request at a time, logs it, picks a reply and passes it through
 * gate, delay and action to the socket. The next request is not parsed until the phase is Idle
 * again, and a disconnect counts as an abort only while a reply is gated, delayed or stalled.
 * After CONNECT the same socket is encrypted and the same loop reads the tunnelled requests.
 */
#include "fakeserviceconnection.h"

#include "fakeserviceengine.h"
#include "fakeservicestate.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// A status without an entry still gets a usable status line: 299 is sent as "299 Status".
QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases {
        { 200, "OK" },
        { 201, "Created" },
        { 204, "No Content" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 303, "See Other" },
        { 304, "Not Modified" },
        { 307, "Temporary Redirect" },
        { 308, "Permanent Redirect" },
        { 400, "Bad Request" },
        { 401, "Unauthorized" },
        { 403, "Forbidden" },
        { 404, "Not Found" },
        { 405, "Method Not Allowed" },
        { 413, "Payload Too Large" },
        { 431, "Request Header Fields Too Large" },
        { 500, "Internal Server Error" },
        { 501, "Not Implemented" },
        { 502, "Bad Gateway" },
        { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" },
    };
    return phrases.value(status, "Status");
}

// For these statuses answer leaves out both the body and its length header, even if the scripted
// reply has a body.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// "host[:port]" or "[v6]:port" into its parts.
void splitAuthority(const QByteArray &authority, QString *host, int *port)
{
    QByteArray name = authority;
    *port = -1;
    const int colon = authority.lastIndexOf(':');
    // A colon before the closing bracket belongs to the IPv6 address: "[::1]" has no port, while
    // "[::1]:8080" gives host "[::1]" and port 8080. The brackets stay in the host.
    if (colon >= 0 && colon > authority.lastIndexOf(']')) {
        bool ok = false;
        const int value = authority.mid(colon + 1).toInt(&ok);
        // A port that is no number or out of range is cut from the name but reported as -1, so
        // "host:70000" gives "host" and -1.
        if (ok && value > 0 && value < 65536)
            *port = value;
        name = authority.left(colon);
    }
    *host = QString::fromLatin1(name).toLower();
}

// Splits at the first question mark and decodes nothing, so a scripted path must be spelled as the
// client sends it, percent escapes included.
void splitPathQuery(const QByteArray &target, QString *path, QString *query)
{
    const int mark = target.indexOf('?');
    *path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    *query = mark < 0 ? QString() : QString::fromLatin1(target.mid(mark + 1));
}

FakeRequest::Fields parseCookies(const FakeRequest::Fields &headers)
{
    FakeRequest::Fields cookies;
    for (const auto &field : headers) {
        if (field.first.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : field.second.split(';')) {
            const QByteArray pair = part.trimmed();
            if (pair.isEmpty())
                continue;
            // Splits at the first equals sign only: "a=1; b; c=x=y" gives a with "1", b with an
            // empty value and c with "x=y".
            const int eq = pair.indexOf('=');
            if (eq < 0)
                cookies.append({ pair, QByteArray("") });
            else
                cookies.append({ pair.left(eq), QByteArray("") + pair.mid(eq + 1) });
        }
    }
    return cookies;
}

} // namespace

FakeServiceConnection::FakeServiceConnection(QSslSocket *socket, quint64 id,
                                             FakeServiceEngine *engine)
    : QObject(engine)
    , m_socket(socket)
    , m_id(id)
    , m_engine(engine)
    , m_delay(new QTimer(this))
{
    // The socket arrives without a parent; from here on it is destroyed together with this
    // connection, which the engine owns in turn.
    m_socket->setParent(this);
    m_delay->setSingleShot(true);
    m_delay->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
    connect(m_delay, &QTimer::timeout, this, &FakeServiceConnection::act);
    connect(m_socket, &QIODevice::readyRead, this, &FakeServiceConnection::readIncoming);
    connect(m_socket, &QAbstractSocket::disconnected, this, &FakeServiceConnection::clientGone);
    connect(m_socket, &QSslSocket::encrypted, this, &FakeServiceConnection::readIncoming);
    // Takes up whatever the socket already held before its signals were connected.
    readIncoming();
}

FakeServiceConnection::~FakeServiceConnection()
{
    // The service is stopping: whoever is still waiting never gets an answer.
    if (m_phase == Phase::Gated)
        m_engine->leaveGate(this);
}

void FakeServiceConnection::passGate()
{
    // The phase check makes a late release harmless for a connection whose client left in the
    // meantime.
    if (m_phase == Phase::Gated)
        afterGate();
}

void FakeServiceConnection::readIncoming()
{
    if (m_gone)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty()) {
        m_parser.append(bytes);
        acknowledgeAtOnce();
    }
    processRequests();
}

void FakeServiceConnection::acknowledgeAtOnce()
{
    // Qt's HTTP client leaves Nagle's algorithm on and may write a request's
    // head and body apart: the body then waits for the ACK of the head, which
    // the kernel would hold back for up to 40 ms waiting for an answer to
    // carry it. Quick ACK mode lapses on its own, so it is asked again after
    // every read.
    const int on = 1;
    ::setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void FakeServiceConnection::processRequests()
{
    // Answering inside the loop sets the phase to Idle and calls back into this method. Returning
    // here keeps a run of pipelined requests from nesting one call deeper for each; after a gate,
    // delay or paced body the call starts a loop of its own.
    if (m_processing)
        return; // the loop below picks up what arrived meanwhile
    m_processing = true;
    while (m_phase == Phase::Idle && !m_gone) {
        ParsedHttpRequest parsed;
        const auto result = m_parser.next(&parsed);
        if (result == HttpRequestParser::NeedMore) {
            // A client that announced its body with an Expect header may hold it back until it
            // sees this interim answer.
            if (m_parser.takeContinueRequest())
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            break;
        }
        if (result == HttpRequestParser::Failed) {
            // After a parse error the start of the next request is unknown, so the connection is
            // closed. No log entry was made for the broken request.
            FakeReply error;
            error.body = "FakeService: malformed request\n";
            answer(m_parser.errorStatus(), error, true);
            break;
        }
        handle(parsed);
    }
    m_processing = false;
}

FakeRequest FakeServiceConnection::describe(const ParsedHttpRequest &parsed) const
{
    FakeRequest request;
    request.connection = m_id;
    request.method = parsed.method;
    request.headers = parsed.headers;
    request.cookies = parseCookies(parsed.headers);
    request.body = parsed.body;
    request.scheme = m_tunnelHost.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    request.proxied = !m_tunnelHost.isEmpty();

    const QByteArray &target = parsed.target;
    const int schemeEnd = target.indexOf("://");
    if (parsed.method == "CONNECT") {
        splitAuthority(target, &request.host, &request.port);
        // For CONNECT the target is just host and port, so path and query stay empty.
        request.proxied = true;
    } else if (schemeEnd > 0 && !target.startsWith('/')) {
        // absolute-form: the client takes this server for a proxy
        request.scheme = QString::fromLatin1(target.left(schemeEnd)).toLower();
        const int authorityStart = schemeEnd + 3;
        int pathStart = target.indexOf('/', authorityStart);
        const int queryStart = target.indexOf('?', authorityStart);
        if (pathStart < 0 || (queryStart >= 0 && queryStart < pathStart))
            pathStart = queryStart;
        const QByteArray authority = pathStart < 0
            ? target.mid(authorityStart)
            : target.mid(authorityStart, pathStart - authorityStart);
        // Skips user information before an at sign. Without one, indexOf gives -1 and the copy
        // starts at 0, the whole authority.
        splitAuthority(authority.mid(authority.indexOf('@') + 1), &request.host, &request.port);
        QByteArray rest = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
        if (rest.startsWith('?'))
            rest.prepend('/');
        splitPathQuery(rest, &request.path, &request.query);
        request.proxied = true;
    } else {
        splitPathQuery(target, &request.path, &request.query);
        // Inside a tunnel a Host header still wins over the name given to CONNECT, which serves as
        // the fallback. Routing goes by the resulting host.
        const QByteArray host = parsed.header("Host");
        if (!host.isEmpty()) {
            splitAuthority(host, &request.host, &request.port);
        } else {
            request.host = m_tunnelHost;
            request.port = m_tunnelPort;
        }
    }

    FakeServiceState *state = m_engine->state();
    request.arrival = QDateTime::currentDateTimeUtc();
    request.arrivalMs = state->clock.elapsed();
    return request;
}

void FakeServiceConnection::handle(const ParsedHttpRequest &parsed)
{
    m_request = describe(parsed);
    // The index ties this copy to its log entry; settle needs it to update the entry later, when
    // the reply may have waited long.
    m_request.index = m_engine->state()->append(m_request);

    const QByteArray connection = parsed.header("Connection").toLower();
    const bool http10 = parsed.version == "HTTP/1.0";
    // HTTP/1.1 keeps the connection open unless told to close, HTTP/1.0 closes it unless asked for
    // keep-alive.
    m_closeAfter = connection.contains("close") || (http10 && !connection.contains("keep-alive"));
    m_isHead = parsed.method == "HEAD";

    if (parsed.method == "CONNECT") {
        openTunnel(m_request);
        return;
    }

    // A responder is asked first, and findReply runs only if there is none, so a computed route
    // does not use up queued replies.
    if (!m_engine->state()->respond(m_request, &m_reply)
        && !m_engine->state()->findReply(m_request.method, m_request.host, m_request.path,
                                         &m_reply)) {
        // m_reply still holds the previous request's reply, so it is reset before the 404 is
        // filled in.
        m_reply = FakeReply();
        m_reply.status = 404;
        m_reply.body = "FakeService: no reply scripted for " + m_request.method + ' '
            + m_request.host.toUtf8() + m_request.path.toUtf8() + '\n';
        m_reply.addHeader("Content-Type", "text/plain");
    }
    // A scripted "Connection: close" takes effect here as a flag. The header itself is skipped in
    // answer, which writes its own.
    for (const auto &header : qAsConst(m_reply.headers)) {
        if (header.first.compare("Connection", Qt::CaseInsensitive) == 0
            && header.second.toLower().contains("close"))
            m_closeAfter = true;
    }

    if (m_reply.gated) {
        m_phase = Phase::Gated;
        m_engine->hold(this, m_request.index);
        return;
    }
    afterGate();
}

void FakeServiceConnection::openTunnel(const FakeRequest &request)
{
    // The name goes into a certificate: a plain DNS name only.
    static const QRegularExpression dnsName(QStringLiteral("^[a-z0-9]([a-z0-9.-]{0,252})$"));
    // A CONNECT inside a tunnel is refused as well. The host was lower-cased by describe, so the
    // pattern needs no capitals.
    if (!m_tunnelHost.isEmpty() || !dnsName.match(request.host).hasMatch()) {
        answer(400, FakeReply(), true);
        return;
    }
    const TestCertificateAuthority::Identity identity = m_engine->identityFor(request.host);
    if (identity.isNull()) {
        answer(502, FakeReply(), true);
        return;
    }
    // The client sends its TLS hello only after this answer, so nothing it
    // sent is still waiting in the parser.
    m_socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    // This answer must leave as plain text, before the socket switches to TLS below.
    m_socket->flush();
    // The tunnel request is settled at once. Its status of 200 also stops answer from settling it
    // again if the first request inside the tunnel is malformed.
    settle([](FakeRequest &r) { r.status = 200; });
    m_tunnelHost = request.host;
    m_tunnelPort = request.port;
    m_parser = HttpRequestParser();

    QSslConfiguration config = m_socket->sslConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // HTTP/1.1 only: a client offering h2 falls back to it.
    config.setAllowedNextProtocols({ QByteArray(QSslConfiguration::NextProtocolHttp1_1) });
    m_socket->setSslConfiguration(config);
    m_socket->startServerEncryption();
}

// The delay counts from here, so for a gated reply it starts at the release and not at the
// request's arrival.
void FakeServiceConnection::afterGate()
{
    if (m_reply.delayMs > 0) {
        m_phase = Phase::Delayed;
        m_delay->start(m_reply.delayMs);
        return;
    }
    act();
}

void FakeServiceConnection::act()
{
    switch (m_reply.action) {
    case FakeReply::Stall:
        m_phase = Phase::Stalled;
        return;
    case FakeReply::Drop:
        // abort can report the disconnect before it returns. With the phase already Closing,
        // clientGone does not record the drop as the client's abort.
        m_phase = Phase::Closing;
        settle([](FakeRequest &r) { r.dropped = true; });
        m_socket->abort();
        deleteLater();
        return;
    case FakeReply::Answer:
        break;
    case FakeReply::Truncate:
        // The head announces the full body but half is written: a 100-byte body is sent with
        // Content-Length 100 and 50 bytes, then the connection closes.
        answer(m_reply.status, m_reply, true, true);
        return;
    }
    answer(m_reply.status, m_reply, m_closeAfter);
}

void FakeServiceConnection::answer(int status, const FakeReply &reply, bool close, bool cutShort)
{
    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // Framing headers from the script are dropped because the ones written below must match how
    // the body is really sent. A deliberately wrong length goes through declaredLength instead.
    for (const auto &header : reply.headers) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0
            || header.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0
            || header.first.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        head += header.first + ": " + header.second + "\r\n";
    }
    for (const QByteArray &cookie : reply.cookies)
        head += "Set-Cookie: " + cookie + "\r\n";
    const bool bodyless = hasNoBody(status);
    const bool paced = reply.isPaced() && !bodyless && !m_isHead && !cutShort;
    if (paced && reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!bodyless)
        head += "Content-Length: "
            + QByteArray::number(paced && reply.declaredLength >= 0 ? reply.declaredLength
                                 : paced && reply.repeatedTo >= 0 ? reply.repeatedTo
                                                                  : reply.body.size())
            + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    // A paced reply settles as soon as its head is written, so listeners hear of it before the
    // body is complete. If the client leaves midway, clientGone settles it a second time with the
    // bytes sent.
    if (paced) {
        if (m_request.index >= 0 && m_request.status == 0)
            settle([status](FakeRequest &r) { r.status = status; });
        m_pacedBody = reply.body;
        m_pacedLength = reply.repeatedTo >= 0 && !reply.body.isEmpty() ? reply.repeatedTo
                                                                        : reply.body.size();
        m_pacedSent = 0;
        // With a declared length or a cut the client cannot rely on where the body ends, so the
        // connection is not reused.
        m_pacedClose = close || reply.declaredLength >= 0 || reply.cutAfter >= 0;
        // Being Stalled keeps the next request waiting while the body is in flight and makes a
        // disconnect count as an abort.
        m_phase = Phase::Stalled;
        if (!m_pacer) {
            m_pacer = new QTimer(this);
            m_pacer->setSingleShot(true);
            connect(m_pacer, &QTimer::timeout, this, &FakeServiceConnection::pace);
        }
        pace();
        return;
    }
    if (!bodyless && !m_isHead)
        m_socket->write(cutShort ? reply.body.left(reply.body.size() / 2) : reply.body);

    // An answer to a malformed request has no logged request behind it, and one already settled
    // has a status; neither is settled here.
    if (m_request.index >= 0 && m_request.status == 0)
        settle([status](FakeRequest &r) { r.status = status; });
    m_request = FakeRequest();

    if (close) {
        m_phase = Phase::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    m_phase = Phase::Idle;
    processRequests();
}

void FakeServiceConnection::pace()
{
    if (m_gone)
        return;
    // The body runs up to the nearest of its length, the stall point and the cut point.
    qint64 limit = m_pacedLength;
    if (m_reply.stallAfter >= 0)
        limit = qMin(limit, m_reply.stallAfter);
    if (m_reply.cutAfter >= 0)
        limit = qMin(limit, m_reply.cutAfter);
    // Keep the socket's buffer small, so the pace is the reader's.
    if (m_socket->bytesToWrite() < 256 * 1024) {
        qint64 piece = limit - m_pacedSent;
        if (m_reply.chunkBytes > 0)
            piece = qMin(piece, m_reply.chunkBytes);
        else
            piece = qMin<qint64>(piece, 256 * 1024);
        if (piece > 0) {
            // Each piece is one HTTP chunk, its size in hexadecimal: 16 bytes are announced as
            // "10".
            if (m_reply.chunked)
                m_socket->write(QByteArray::number(piece, 16) + "\r\n");
            // The body's bytes from where the last piece ended, over and over
            // for a repeated body.
            for (qint64 done = 0; done < piece;) {
                // For the body "abc" with length 8 and pieces of 4, the first piece is "abc" and
                // "a"; the second starts at 4 % 3 = 1 with "bc" and goes on with "ab".
                const qint64 at = (m_pacedSent + done) % m_pacedBody.size();
                const qint64 part = qMin(piece - done, m_pacedBody.size() - at);
                m_socket->write(m_pacedBody.constData() + at, part);
                done += part;
            }
            if (m_reply.chunked)
                m_socket->write("\r\n");
            m_pacedSent += piece;
        }
    }
    if (m_pacedSent >= limit) {
        // When both points are set the lower one decides, and a tie goes to the cut.
        const bool stalled = m_reply.stallAfter >= 0 && m_pacedSent >= m_reply.stallAfter
            && (m_reply.cutAfter < 0 || m_reply.stallAfter < m_reply.cutAfter);
        if (stalled)
            return; // held until the client goes away
        // A chunked body that was cut gets no final chunk, which is how the client can tell it is
        // incomplete.
        if (m_reply.chunked && m_pacedSent == m_pacedLength)
            m_socket->write("0\r\n\r\n");
        if (m_pacedClose || m_pacedSent < m_pacedLength) {
            m_phase = Phase::Closing;
            m_socket->flush();
            m_socket->disconnectFromHost();
            return;
        }
        m_request = FakeRequest();
        m_phase = Phase::Idle;
        processRequests();
        return;
    }
    // Runs again even when the full buffer let nothing be written, so sending resumes once the
    // client has read enough.
    m_pacer->start(m_reply.chunkBytes > 0 ? m_reply.chunkIntervalMs : 1);
}

// Applies the change to both the local copy and the log entry. If the log was cleared meanwhile
// the entry is gone, yet the engine is still told.
void FakeServiceConnection::settle(const std::function<void(FakeRequest &)> &change)
{
    change(m_request);
    m_engine->state()->update(m_request.index, change);
    m_engine->finished(m_request);
}

void FakeServiceConnection::clientGone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_delay->stop();
    if (m_phase == Phase::Gated)
        m_engine->leaveGate(this);
    // A client closing an idle keep-alive connection, or one this side is already closing, has
    // aborted nothing.
    if (m_phase == Phase::Gated || m_phase == Phase::Delayed || m_phase == Phase::Stalled)
        settle([sent = m_pacedSent](FakeRequest &r) {
            r.clientAborted = true;
            r.bodyBytesSent = sent;
        });
    m_phase = Phase::Closing;
    // This runs inside a signal of the socket, a child of this object, so deletion has to wait for
    // the event loop.
    deleteLater();
}
