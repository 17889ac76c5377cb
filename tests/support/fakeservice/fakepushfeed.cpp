#include "fakepushfeed.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QUrlQuery>

namespace {

const QStringList kValueKinds { QStringLiteral("string"),     QStringLiteral("int"),
                                QStringLiteral("bool"),       QStringLiteral("int64"),
                                QStringLiteral("stringList"), QStringLiteral("record") };

QString pushName(const QJsonObject &push)
{
    const QString name = push.value(QLatin1String("name")).toString();
    return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
}

// Keys outside kValueKinds are ignored, which is how "fields" can stand beside "record". {"int":
// 0, "bool": true} fails with two kinds and {} with none; beyond that, only a record has the type
// of its value checked.
bool checkValue(const QJsonValue &value, int index, QString *error)
{
    const QJsonObject object = value.toObject();
    QStringList kinds;
    for (const QString &kind : kValueKinds) {
        if (object.contains(kind))
            kinds.append(kind);
    }
    if (!value.isObject() || kinds.size() != 1) {
        *error = QStringLiteral("payload value %1 is not one typed value").arg(index);
        return false;
    }
    if (kinds.first() == QLatin1String("record")
        && (!object.value(QLatin1String("record")).isString()
            || (object.contains(QLatin1String("fields"))
                && !object.value(QLatin1String("fields")).isObject()))) {
        *error = QStringLiteral("payload value %1 is not a record with fields").arg(index);
        return false;
    }
    return true;
}

} // namespace

FakePushFeed::FakePushFeed()
{
    m_clock.start();
}

bool FakePushFeed::check(const QJsonObject &push, QString *error)
{
    QString problem;
    if (push.value(QLatin1String("sender")).toString().isEmpty())
        problem = QStringLiteral("no sender");
    else if (!push.value(QLatin1String("code")).isDouble())
        problem = QStringLiteral("no code");
    else if (!push.value(QLatin1String("payload")).isArray()
             && !push.value(QLatin1String("payload")).isUndefined())
        problem = QStringLiteral("the payload is not a list");
    else if (push.contains(QLatin1String("delay"))
             && !push.value(QLatin1String("delay")).isDouble())
        problem = QStringLiteral("the delay is not a number");
    const QJsonArray payload = push.value(QLatin1String("payload")).toArray();
    // Stops at the first bad value, so the error names the lowest index. A missing payload becomes
    // an empty array and passes.
    for (int i = 0; problem.isEmpty() && i < payload.size(); ++i)
        checkValue(payload.at(i), i, &problem);
    if (problem.isEmpty())
        return true;
    *error = QStringLiteral("push %1: %2").arg(pushName(push), problem);
    return false;
}

bool FakePushFeed::queue(const QJsonObject &push, int delayMs, QString *error)
{
    if (!check(push, error))
        return false;
    QMutexLocker lock(&m_mutex);
    // The delay runs from this call and a negative one counts as 0: a push queued at 2000 ms with
    // a delay of 3000 is due at 5000.
    m_entries.append({ push, m_clock.elapsed() + qMax(0, delayMs) });
    return true;
}

// Keeps the order of queueing, not of due times: a push queued first with a long delay still comes
// out ahead of a later, shorter one once both are due.
QJsonArray FakePushFeed::take(const QString &standin)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock.elapsed();
    QJsonArray due;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->dueMs <= now && it->push.value(QLatin1String("sender")).toString() == standin) {
            due.append(it->push);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

FakeReply FakePushFeed::respond(const FakeRequest &request)
{
    FakeReply reply;
    reply.addHeader("Content-Type", "application/json");
    if (request.method == "POST") {
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        // Stays empty unless the push is refused, and so decides between 400 and 200 below.
        QString error;
        if (!document.isObject())
            error = QStringLiteral("the push is not a JSON object");
        else
            queue(document.object(), 0, &error);
        if (!error.isEmpty()) {
            reply.setStatus(400);
            reply.body
                = QJsonDocument(QJsonObject { { "error", error } }).toJson(QJsonDocument::Compact);
            return reply;
        }
        reply.body = "{}";
        return reply;
    }
    const QString standin = QUrlQuery(request.query).queryItemValue(QStringLiteral("for"));
    reply.body = QJsonDocument(take(standin)).toJson(QJsonDocument::Compact);
    return reply;
}
