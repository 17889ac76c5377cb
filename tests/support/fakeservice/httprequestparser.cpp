/*
 * Turns a byte stream into HTTP/1.x requests with a phase machine. Callers append bytes and call
 * next(), which parses the head, picks a fixed-length or chunked body from its fields, and gathers
 * that body in m_current until the request is whole. Parsing resumes where m_pos stands, so
 * NeedMore loses nothing and a later call carries on. A failure sets m_errorStatus, after which
 * next() refuses to go on.
 */
#include "httprequestparser.h"

namespace {

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Digits only, so signs, spaces and an empty value are refused. Eighteen digits are at most
// 999999999999999999, which fits a qint64, so the sum cannot overflow.
bool parseDecimal(const QByteArray &text, qint64 *value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

} // namespace

// Returns the first field of that name, ignoring case; a missing field and an empty one both give
// an empty array.
QByteArray ParsedHttpRequest::header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

bool HttpRequestParser::takeContinueRequest()
{
    const bool pending = m_continuePending;
    m_continuePending = false;
    return pending;
}

QByteArray HttpRequestParser::takeBuffered()
{
    const QByteArray rest = m_buffer.mid(m_pos);
    m_buffer.clear();
    m_pos = 0;
    return rest;
}

HttpRequestParser::Result HttpRequestParser::fail(int status)
{
    m_errorStatus = status;
    m_buffer.clear();
    m_pos = 0;
    return Failed;
}

// Moves as much of the body as has arrived. With 10 bytes due and 4 buffered it takes 4, leaves 6
// in m_remaining and returns false. With nothing due it returns true at once, which is how a
// request without a body completes.
bool HttpRequestParser::takeBodyBytes()
{
    const qint64 available = qMin<qint64>(m_remaining, m_buffer.size() - m_pos);
    m_current.body.append(m_buffer.constData() + m_pos, int(available));
    m_pos += int(available);
    m_remaining -= available;
    return m_remaining == 0;
}

HttpRequestParser::Result HttpRequestParser::finishRequest(ParsedHttpRequest *request)
{
    m_phase = Head;
    *request = std::move(m_current);
    m_current = ParsedHttpRequest();
    // Bytes of a following pipelined request stay and move to the front for the next call.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    return Complete;
}

bool HttpRequestParser::readLine(QByteArray *line)
{
    // Without a line feed m_pos is left alone, so the same line is read again once more bytes are
    // in.
    const int end = m_buffer.indexOf('\n', m_pos);
    if (end < 0)
        return false;
    int stop = end;
    if (stop > m_pos && m_buffer.at(stop - 1) == '\r')
        --stop;
    *line = m_buffer.mid(m_pos, stop - m_pos);
    m_pos = end + 1;
    return true;
}

HttpRequestParser::Result HttpRequestParser::next(ParsedHttpRequest *request)
{
    if (m_errorStatus)
        return Failed;

    for (;;) {
        switch (m_phase) {
        case Head: {
            // Empty lines before a request line are tolerated, as clients may
            // send a stray CRLF after a body.
            while (m_pos < m_buffer.size()
                   && (m_buffer.at(m_pos) == '\r' || m_buffer.at(m_pos) == '\n'))
                ++m_pos;
            // Complete here means only that the head is parsed and m_phase set; the loop then goes
            // on to the body.
            const Result result = parseHead();
            if (result != Complete)
                return result;
            break;
        }
        case FixedBody:
            if (!takeBodyBytes())
                return NeedMore;
            return finishRequest(request);
        case ChunkSize: {
            QByteArray line;
            if (!readLine(&line)) {
                if (m_buffer.size() - m_pos > 1024)
                    return fail(400);
                return NeedMore;
            }
            const int semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            // Fifteen hex digits stay below 2^60, so neither the conversion nor the sum with the
            // body size overflows. A size line such as "1a;x=1" gives 26.
            bool ok = !digits.isEmpty() && digits.size() <= 15;
            const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
            if (!ok || size < 0)
                return fail(400);
            if (m_current.body.size() + size > kMaxBodyBytes)
                return fail(413);
            m_remaining = size;
            m_phase = size == 0 ? Trailers : ChunkData;
            break;
        }
        case ChunkData:
            if (!takeBodyBytes())
                return NeedMore;
            m_phase = ChunkDataEnd;
            break;
        case ChunkDataEnd: {
            QByteArray line;
            // Only a line end may follow the chunk data, so more than two bytes without a line
            // feed cannot be valid.
            if (!readLine(&line))
                return m_buffer.size() - m_pos > 2 ? fail(400) : NeedMore;
            if (!line.isEmpty())
                return fail(400);
            m_phase = ChunkSize;
            break;
        }
        case Trailers: {
            QByteArray line;
            if (!readLine(&line)) {
                if (m_buffer.size() - m_pos > kMaxHeadBytes)
                    return fail(431);
                return NeedMore;
            }
            if (!line.isEmpty())
                continue; // trailer fields are read and dropped
            return finishRequest(request);
        }
        }
    }
}

HttpRequestParser::Result HttpRequestParser::parseHead()
{
    int end = m_buffer.indexOf("\r\n\r\n", m_pos);
    int separator = 4;
    const int bareEnd = m_buffer.indexOf("\n\n", m_pos);
    // The earlier blank line wins; otherwise a bare-LF head followed by data holding CRLF CRLF
    // would swallow that data into the head.
    if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
        end = bareEnd;
        separator = 2;
    }
    if (end < 0)
        return m_buffer.size() - m_pos > kMaxHeadBytes ? fail(431) : NeedMore;
    if (end - m_pos > kMaxHeadBytes)
        return fail(431);

    const QByteArray head = m_buffer.mid(m_pos, end - m_pos);
    m_pos = end + separator;
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3 || !isToken(parts.at(0)) || parts.at(1).isEmpty()
        || !parts.at(2).startsWith("HTTP/1."))
        return fail(400);
    m_current = ParsedHttpRequest();
    m_current.method = parts.at(0);
    m_current.target = parts.at(1);
    m_current.version = parts.at(2);

    if (lines.size() - 1 > kMaxHeaders)
        return fail(431);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const int colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return fail(400); // also rejects obsolete line folding
        m_current.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }

    const QByteArray encoding = m_current.header("Transfer-Encoding").trimmed().toLower();
    if (!encoding.isEmpty()) {
        if (!encoding.endsWith("chunked"))
            return fail(501);
        m_phase = ChunkSize;
    } else {
        qint64 length = 0;
        bool seen = false;
        // Every field is looked at, since header() would show only the first: 5 and 5 is accepted,
        // 5 and 6 is a 400.
        for (const auto &field : m_current.headers) {
            if (field.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
                continue;
            qint64 value = 0;
            if (!parseDecimal(field.second, &value) || (seen && value != length))
                return fail(400);
            length = value;
            seen = true;
        }
        if (length > kMaxBodyBytes)
            return fail(413);
        m_remaining = length;
        m_phase = FixedBody;
    }
    // Offered only while a body is due and no byte after the head has arrived; a client that
    // already sends does not wait for the interim reply.
    m_continuePending = m_current.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0
        && (m_phase != FixedBody || m_remaining > 0) && m_pos >= m_buffer.size();
    return Complete;
}
