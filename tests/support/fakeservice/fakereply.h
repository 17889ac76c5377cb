#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>

// What FakeService answers on one route. Built with the chaining setters:
//   FakeReply().setStatus(302).addHeader("Location", "/next").addCookie("TGC=1; Path=/")
// "Content-Length" is always computed; a scripted one is ignored.
struct FakeReply
{
    enum Action {
        Answer, // write the reply
        Stall, // never answer; hold the connection until the client goes away
        Drop, // close the connection without answering
        Truncate, // the head for the whole body, half the body, then close
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as written
    QList<QByteArray> cookies; // one "Set-Cookie" line each
    QByteArray body;
    int delayMs = 0; // before the action, after the gate
    Action action = Answer;
    bool gated = false; // held at the gate until FakeService::releaseGate
    // Pacing of the body (answers only): at most chunkBytes every
    // chunkIntervalMs; after stallAfter bytes nothing more is sent; after
    // cutAfter bytes the connection closes. declaredLength, when not
    // negative, is the Content-Length written in place of the body's size.
    // chunked sends the body with "Transfer-Encoding: chunked" and no length,
    // one chunk per piece, the last chunk only once the whole body is out.
    // repeatedTo, when not negative, sends the body over and over up to that
    // many bytes: a long body that is never held whole.
    qint64 chunkBytes = 0;
    int chunkIntervalMs = 0;
    qint64 stallAfter = -1;
    qint64 cutAfter = -1;
    qint64 declaredLength = -1;
    bool chunked = false;
    qint64 repeatedTo = -1;

    FakeReply &setStatus(int code)
    {
        status = code;
        return *this;
    }
    FakeReply &addHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({ name, value });
        return *this;
    }
    FakeReply &addCookie(const QByteArray &setCookieLine)
    {
        cookies.append(setCookieLine);
        return *this;
    }
    FakeReply &setBody(const QByteArray &bytes)
    {
        body = bytes;
        return *this;
    }
    // The body with "Content-Type: application/json;charset=UTF-8".
    FakeReply &setJson(const QByteArray &json)
    {
        body = json;
        return addHeader("Content-Type", "application/json;charset=UTF-8");
    }
    FakeReply &setDelay(int ms)
    {
        delayMs = ms;
        return *this;
    }
    FakeReply &setAction(Action what)
    {
        action = what;
        return *this;
    }
    FakeReply &setGated(bool held = true)
    {
        gated = held;
        return *this;
    }

    bool isPaced() const
    {
        return chunkBytes > 0 || stallAfter >= 0 || cutAfter >= 0 || declaredLength >= 0 || chunked
            || repeatedTo >= 0;
    }
    FakeReply &setThrottle(qint64 bytes, int intervalMs)
    {
        chunkBytes = bytes;
        chunkIntervalMs = intervalMs;
        return *this;
    }

    // `pattern` over and over, `length` bytes in all.
    FakeReply &setRepeatedBody(const QByteArray &pattern, qint64 length)
    {
        body = pattern;
        repeatedTo = length;
        return *this;
    }

    static FakeReply json(const QByteArray &body) { return FakeReply().setJson(body); }
    static FakeReply stall() { return FakeReply().setAction(Stall); }
    static FakeReply drop() { return FakeReply().setAction(Drop); }
    static FakeReply truncated(const QByteArray &body)
    {
        return FakeReply().setBody(body).setAction(Truncate);
    }
};

// Replies are data columns of many tests.
Q_DECLARE_METATYPE(FakeReply)
