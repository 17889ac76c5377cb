#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>

// One request as FakeService received it: an entry of its log.
struct FakeRequest
{
    using Fields = QList<QPair<QByteArray, QByteArray>>;

    int index = -1; // position in the log
    quint64 connection = 0; // accepted TCP connection, counted from 1
    QByteArray method; // as sent ("CONNECT" for a tunnel)
    QString scheme; // "http", or "https" inside a CONNECT tunnel
    QString host; // lower case, without port
    int port = -1; // as addressed, -1 when the request named none
    QString path; // as sent, still percent-encoded; empty for CONNECT
    QString query; // as sent, without "?"
    bool proxied = false; // absolute-form request or inside a CONNECT tunnel
    Fields headers; // in order, names as sent
    Fields cookies; // from every "Cookie" header, in order
    QByteArray body; // decoded from chunks when sent chunked
    QDateTime arrival; // UTC, when the request was complete
    qint64 arrivalMs = 0; // monotonic, from the start of the service
    int status = 0; // status answered; 0 while unanswered, dropped or aborted
    bool dropped = false; // closed without answering, as scripted
    bool clientAborted = false; // the client went away before the answer
    qint64 bodyBytesSent = 0; // of a paced answer, when the client went away

    // First header of that name (case-insensitive); null when absent.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // First cookie of that name (case-sensitive, as cookies are); null when absent.
    QByteArray cookie(const QByteArray &name) const;
    bool hasCookie(const QByteArray &name) const;
    // The body as a form: every "name=value" part with both percent-decoded
    // as UTF-8; a later part of a name wins.
    QMap<QString, QString> form() const;
    // Settled: answered, dropped or abandoned by the client.
    bool isFinished() const { return status != 0 || dropped || clientAborted; }
};

Q_DECLARE_METATYPE(FakeRequest)
