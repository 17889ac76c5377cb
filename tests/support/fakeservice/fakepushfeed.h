#pragma once

#include "fakereply.h"
#include "fakerequest.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

// Bus events for the main program that the stand-in plug-ins fetch from the
// service's stand-in and post as the plug-in they name. A push:
//   { "name": "duu", "sender": "TalkPanel", "code": 5072, "delay": 3000,
//     "payload": [ {"bool": true}, {"int": 0}, {"string": "s"}, {"int64": 5},
//                  {"stringList": ["a"]},
//                  {"record": "DuuMsgData", "fields": {"sessionId": "d1"}} ] }
// Only the shape is checked here; the stand-in that posts it knows the record
// kinds. GET <host><path>?for=<stand-in> hands out, once, the pushes of that
// stand-in whose delay has passed, oldest first; POST queues one at once.
// Thread-safe.
class FakePushFeed
{
public:
    static constexpr const char *host() { return "pushes.tovane.test"; }
    static constexpr const char *path() { return "/pushes"; }

    FakePushFeed();

    // False with *error naming the push when its shape is wrong.
    static bool check(const QJsonObject &push, QString *error);
    // Queues a push due `delayMs` after the feed was made (POSTs: now).
    bool queue(const QJsonObject &push, int delayMs, QString *error);
    FakeReply respond(const FakeRequest &request);

private:
    struct Entry
    {
        QJsonObject push;
        qint64 dueMs;
    };

    QJsonArray take(const QString &standin);

    QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<Entry> m_entries;
};
