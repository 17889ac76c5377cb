#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

struct ParsedHttpRequest
{
    QByteArray method;
    QByteArray target; // origin-form, absolute-form or authority (CONNECT)
    QByteArray version; // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// Incremental HTTP/1.x request reader: bytes go in as they arrive, complete
// requests come out one at a time. Bounded: a head over 64 KiB or a body over
// 64 MiB is an error, never a growing buffer.
class HttpRequestParser
{
public:
    enum Result { NeedMore, Complete, Failed };

    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaders = 200;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }

    // Reads the next request from what has arrived. After Failed, errorStatus()
    // is the status to answer before closing; the parser stays failed.
    Result next(ParsedHttpRequest *request);

    int errorStatus() const { return m_errorStatus; }
    // True once, when a request's head asked "Expect: 100-continue" and its
    // body has not arrived yet.
    bool takeContinueRequest();
    // Bytes after the last complete request (a client that starts TLS after
    // CONNECT has none).
    QByteArray takeBuffered();

private:
    enum Phase { Head, FixedBody, ChunkSize, ChunkData, ChunkDataEnd, Trailers };

    Result fail(int status);
    Result parseHead();
    bool readLine(QByteArray *line); // from m_pos, CRLF or LF; false when incomplete
    bool takeBodyBytes(); // true once m_remaining bytes have been taken
    Result finishRequest(ParsedHttpRequest *request);

    QByteArray m_buffer;
    int m_pos = 0;
    Phase m_phase = Head;
    ParsedHttpRequest m_current;
    qint64 m_remaining = 0;
    bool m_continuePending = false;
    int m_errorStatus = 0;
};
