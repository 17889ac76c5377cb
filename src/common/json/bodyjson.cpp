/*
 * Converts single body values, numbers and local times, for the message-body readers and writers,
 * building on JsonAccess for the text itself.
 */
#include "json/bodyjson.h"

#include <QDateTime>

namespace {

const QString kMsecsTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

} // namespace

int BodyJson::decimalValue(const Json::Value &value)
{
    if (!value.isString())
        return 0;
    // toInt() also gives 0 for a number beyond int, so a caller cannot tell "0" from
    // "99999999999".
    return JsonAccess::toText(value).toInt();
}

// jsoncpp's own test: an integer, or a real with an integral value, in range.
bool BodyJson::integerValue(const Json::Value &value, int *out)
{
    if (!value.isInt())
        return false;
    *out = value.asInt();
    return true;
}

bool BodyJson::integerValue(const Json::Value &value, qint64 *out)
{
    if (!value.isInt64())
        return false;
    *out = value.asInt64();
    return true;
}

QString BodyJson::localTimeText(qint64 msecs, const QString &format)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(format);
}

void BodyJson::putLocalTimeMsecs(Json::Value *root, const char *key, const QString &time)
{
    // The text carries no zone, so it is taken in the zone of this machine.
    const QDateTime local = QDateTime::fromString(time, kMsecsTimeFormat);
    if (local.isValid())
        (*root)[key] = JsonAccess::fromText(QString::number(local.toMSecsSinceEpoch()));
}
