/*
 * Looks up keys of one jsoncpp object and converts their values, keeping a record of the first
 * mismatch. find() treats a missing key and null alike; scalars then go through read() with a
 * JsonAccess conversion, nested values through readNested(). Both report a wrong type to fail(),
 * so a caller can read a whole record and check failed() once afterwards.
 */
#include "json/jsonreader.h"

#include "json/jsonaccess.h"

#include <cstring>

namespace {

// The value is static because callers receive a reference to it, which must stay valid after the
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

const Json::Value *JsonReader::find(const char *key) const
{
    // jsoncpp's find() may not be called on a scalar or an array. The constructor has already
    // recorded that failure, so the reads simply give their defaults.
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

void JsonReader::fail(const char *key, const char *wanted, const Json::Value &found)
{
    // Later mismatches keep the flag raised but do not replace the first message.
    if (!m_failed)
        m_error
            = QStringLiteral("\"%1\": expected %2, found %3")
                  .arg(QString::fromUtf8(key), QLatin1String(wanted), JsonAccess::typeName(found));
    m_failed = true;
}

template<typename T, typename Convert>
T JsonReader::read(const char *key, T defaultValue, const char *wanted, Convert convert)
{
    const Json::Value *value = find(key);
    // The null pointer in place of &wrong means that nothing is reported for a missing key.
    if (!value) // a missing key reads as null does
        return convert(Json::Value::nullSingleton(), defaultValue, nullptr);
    bool wrong = false;
    const T result = convert(*value, defaultValue, &wrong);
    if (wrong)
        fail(key, wanted, *value);
    return result;
}

QString JsonReader::readText(const char *key, const QString &defaultValue)
{
    return read<QString>(key, defaultValue, "a text", JsonAccess::toText);
}

int JsonReader::readInt(const char *key, int defaultValue)
{
    return read<int>(key, defaultValue, "a 32-bit integer", JsonAccess::toInt);
}

qint64 JsonReader::readInt64(const char *key, qint64 defaultValue)
{
    return read<qint64>(key, defaultValue, "a 64-bit integer", JsonAccess::toInt64);
}

double JsonReader::readDouble(const char *key, double defaultValue)
{
    return read<double>(key, defaultValue, "a number", JsonAccess::toDouble);
}

bool JsonReader::readBool(const char *key, bool defaultValue)
{
    return read<bool>(key, defaultValue, "a flag", JsonAccess::toBool);
}

const Json::Value &JsonReader::readNested(const char *key, bool (Json::Value::*isKind)() const,
                                          const Json::Value &empty, const char *wanted)
{
    const Json::Value *value = find(key);
    if (!value)
        return empty;
    // For {"a": 5}, readArray("a") records that an array was expected and returns the shared empty
    // array, so the caller can loop over the result without a check.
    if (!(value->*isKind)()) {
        fail(key, wanted, *value);
        return empty;
    }
    return *value;
}

const Json::Value &JsonReader::readObject(const char *key)
{
    return readNested(key, &Json::Value::isObject, emptyObject(), "an object");
}

const Json::Value &JsonReader::readArray(const char *key)
{
    return readNested(key, &Json::Value::isArray, emptyArray(), "an array");
}
