/*
 * Turns a push's "payload" array into QDataStream bytes, one typed value after another in array
 * order, so the receiver has to read them back in that order. A single problem string steers the
 * function: while it is empty the loop goes on, and at the end it decides between handing over the
 * bytes and destroying the records created so far. On success the addresses in the bytes are what
 * leads to those records, so a payload that is dropped unread leaks them.
 */
#include "standinpush.h"

#include "standindecode.h"

#include <QDataStream>
#include <QJsonArray>
#include <QList>
#include <QStringList>

bool StandinPush::buildPayload(const QJsonObject &push, QByteArray *payload, QString *error)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QList<StandinDecode::RecordRef> made;
    QString problem;
    const QJsonArray values = push.value(QLatin1String("payload")).toArray();
    for (int i = 0; i < values.size() && problem.isEmpty(); ++i) {
        const QJsonObject value = values.at(i).toObject();
        // The first key that matches in this chain decides the type. An entry that isn't an object
        // becomes an empty one and ends in the last branch: for [{"int":5}, 7] the problem is
        // "payload value 1 has no known type".
        if (value.contains(QLatin1String("string"))) {
            out << value.value(QLatin1String("string")).toString();
        } else if (value.contains(QLatin1String("int"))) {
            out << qint32(value.value(QLatin1String("int")).toInt());
        } else if (value.contains(QLatin1String("bool"))) {
            out << value.value(QLatin1String("bool")).toBool();
        } else if (value.contains(QLatin1String("int64"))) {
            const QJsonValue number = value.value(QLatin1String("int64"));
            // A string carries all 64 bits, while a JSON number goes through a double, exact only
            // up to 2^53: 9007199254740993 written as a number would leave as 9007199254740992.
            out << (number.isString() ? number.toString().toLongLong() : qint64(number.toDouble()));
        } else if (value.contains(QLatin1String("stringList"))) {
            QStringList list;
            for (const QJsonValue &text : value.value(QLatin1String("stringList")).toArray())
                list.append(text.toString());
            out << list;
        } else if (value.contains(QLatin1String("record"))) {
            const QString type = value.value(QLatin1String("record")).toString();
            const StandinDecode::RecordKind *kind = StandinDecode::recordKind(type);
            if (!kind) {
                problem = QStringLiteral("unknown record %1").arg(type);
                break;
            }
            void *record = kind->create(value.value(QLatin1String("fields")).toObject());
            made.append({ kind, qint64(quintptr(record)) });
            out << qint64(quintptr(record));
        } else {
            problem = QStringLiteral("payload value %1 has no known type").arg(i);
        }
    }
    if (problem.isEmpty()) {
        *payload = bytes;
        return true;
    }
    // With two records made and an unknown third value, both are destroyed here through the kind
    // that created them; *payload keeps what it held before.
    for (const StandinDecode::RecordRef &record : made)
        record.kind->destroy(reinterpret_cast<void *>(quintptr(record.address)));
    const QString name = push.value(QLatin1String("name")).toString();
    *error = QStringLiteral("push %1: %2")
                 .arg(name.isEmpty() ? QStringLiteral("(unnamed)") : name, problem);
    return false;
}
