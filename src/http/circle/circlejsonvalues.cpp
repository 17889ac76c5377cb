/*
 * Looks up and converts the values of a reply while gathering faults in one flag, m_failed. The
 * keyed readers pass through member(), which yields a null value for a missing key, and the
 * conversion then supplies the default. Nothing here clears the flag, so a caller may read a whole
 * record and check failed() once afterwards.
 */
#include "circle/circlejsonvalues.h"

#include "json/jsonaccess.h"

#include <cmath>
#include <cstring>

namespace {

// Static because array() returns a reference, which must outlive the call.
const Json::Value &circleEmptyArray()
{
    static const Json::Value empty(Json::arrayValue);
    return empty;
}

} // namespace

const Json::Value &CircleJsonValues::member(const Json::Value &object, const char *key)
{
    if (object.isObject()) {
        if (const Json::Value *found = object.find(key, key + std::strlen(key)))
            return *found;
    } else if (!object.isNull()) {
        m_failed = true;
    }
    return Json::Value::nullSingleton();
}

QString CircleJsonValues::toText(const Json::Value &value)
{
    QString text = JsonAccess::toText(value, QString(), &m_failed);
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

int CircleJsonValues::toNumber(const Json::Value &value)
{
    return JsonAccess::toInt(value, 0, &m_failed);
}

QString CircleJsonValues::text(const Json::Value &object, const char *key)
{
    return toText(member(object, key));
}

int CircleJsonValues::number(const Json::Value &object, const char *key)
{
    return toNumber(member(object, key));
}

QString CircleJsonValues::numberText(const Json::Value &object, const char *key)
{
    // Passes through a 32-bit int, so a missing id becomes "0" and not an empty text.
    return QString::number(number(object, key));
}

QString CircleJsonValues::timeText(const Json::Value &object, const char *key)
{
    const double time = JsonAccess::toDouble(member(object, key), 0, &m_failed);
    // Cut to a whole count that an unsigned 64-bit number holds; a time
    // before the epoch or beyond that range is no time.
    if (!std::isfinite(time) || time <= -1.0 || time >= 18446744073709551616.0) {
        m_failed = true;
        return QStringLiteral("0");
    }
    return QString::number(quint64(time));
}

bool CircleJsonValues::flag(const Json::Value &object, const char *key)
{
    return JsonAccess::toBool(member(object, key), false, &m_failed);
}

double CircleJsonValues::real(const Json::Value &object, const char *key)
{
    return JsonAccess::toDouble(member(object, key), 0, &m_failed);
}

const Json::Value &CircleJsonValues::array(const Json::Value &object, const char *key)
{
    const Json::Value &value = member(object, key);
    if (value.isArray())
        return value;
    if (!value.isNull())
        m_failed = true;
    return circleEmptyArray();
}
