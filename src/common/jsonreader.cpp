/*
 * Reads typed members out of one JSON value that should be an object, giving the caller's default
 * where a member is absent. The typed reads look the key up through find(), leave the conversion
 * to JsonAccess and pass a wrong type to fail(). Reading continues after a failure, so a caller
 * can read a whole object and examine the error state once at the end.
 */
#include "jsonreader.h"

#include "jsonaccess.h"

#include <cstring>

namespace {

// A function-local static, because readObject() returns a reference that must stay valid after the
// call.
const Json::Value &emptyObject()
{
    static const Json::Value value(Json::objectValue);
    return value;
}

const Json::Value &emptyArray()
{
    static const Json::Value value(Json::arrayValue);
    return value;
}

} // namespace

JsonReader::JsonReader(const Json::Value &object)
    : m_object(object)
    , m_isObject(object.isObject())
    , m_failed(!m_isObject)
{
    if (!m_isObject)
        m_error = QStringLiteral("expected an object, found %1").arg(JsonAccess::typeName(object));
}

// An explicit JSON null counts as absent, so the reads return their default for it without
// recording an error. The type check comes first because JsonCpp's find() rejects a value that is
// neither an object nor null.
const Json::Value *JsonReader::find(const char *key) const
{
    if (!m_isObject)
        return nullptr;
    const Json::Value *value = m_object.find(key, key + std::strlen(key));
    if (!value || value->isNull())
        return nullptr;
    return value;
}

bool JsonReader::has(const char *key) const
{
    return find(key) != nullptr;
}

const Json::Value &JsonReader::value(const char *key) const
{
    const Json::Value *found = find(key);
    return found ? *found : Json::Value::nullSingleton();
}

// The first error keeps its message, including the constructor's; later ones change nothing. The
// three texts go in with one arg() call, so a "%2" inside a key is not replaced.
void JsonReader::fail(const char *key, const char *wanted, const Json::Value &found)
{
    if (!m_failed)
        m_error = QStringLiteral("\"%1\": expected %2, found %3")
                      .arg(QString::fromUtf8(key), QLatin1String(wanted),
                           JsonAccess::typeName(found));
    m_failed = true;
}

QString JsonReader::readText(const char *key, const QString &defaultValue)
{
    const Json::Value *value = find(key);
    if (!value)
        return defaultValue;
    bool wrong = false;
    const QString result = JsonAccess::toText(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, "a text", *value);
    return result;
}

int JsonReader::readInt(const char *key, int defaultValue)
{
    const Json::Value *value = find(key);
    if (!value)
        return defaultValue;
    bool wrong = false;
    const int result = JsonAccess::toInt(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, "a 32-bit integer", *value);
    return result;
}

qint64 JsonReader::readInt64(const char *key, qint64 defaultValue)
{
    const Json::Value *value = find(key);
    if (!value)
        return defaultValue;
    bool wrong = false;
    const qint64 result = JsonAccess::toInt64(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, "a 64-bit integer", *value);
    return result;
}

double JsonReader::readDouble(const char *key, double defaultValue)
{
    const Json::Value *value = find(key);
    if (!value)
        return defaultValue;
    bool wrong = false;
    const double result = JsonAccess::toDouble(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, "a number", *value);
    return result;
}

bool JsonReader::readBool(const char *key, bool defaultValue)
{
    const Json::Value *value = find(key);
    if (!value)
        return defaultValue;
    bool wrong = false;
    const bool result = JsonAccess::toBool(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, "a flag", *value);
    return result;
}

const Json::Value &JsonReader::readObject(const char *key)
{
    const Json::Value *value = find(key);
    if (!value)
        return emptyObject();
    // A wrong type is recorded as a failure, while an absent member returns the same empty object
    // silently.
    if (!value->isObject()) {
        fail(key, "an object", *value);
        return emptyObject();
    }
    return *value;
}

const Json::Value &JsonReader::readArray(const char *key)
{
    const Json::Value *value = find(key);
    if (!value)
        return emptyArray();
    if (!value->isArray()) {
        fail(key, "an array", *value);
        return emptyArray();
    }
    return *value;
}
