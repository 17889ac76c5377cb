#pragma once

#include <QString>

#include <json/value.h>

// Typed reads of the keys of one JSON object, with the conversions of
// JsonAccess. A missing key or null reads as the default without failure; a
// value of the wrong type, or an object that is not one, reads as the default
// and raises failed(), which stays raised. error() describes the first failure.
//
// The reader holds a reference: the value must outlive it.
class JsonReader
{
public:
    explicit JsonReader(const Json::Value &object);

    bool isObject() const { return m_isObject; }
    // The object read, for readers that keep what they do not understand.
    const Json::Value &object() const { return m_object; }
    // True when the key is present and not null.
    bool has(const char *key) const;
    // The value itself, for readers with rules of their own; a null value when
    // the key is missing.
    const Json::Value &value(const char *key) const;

    QString readText(const char *key, const QString &defaultValue = QString());
    int readInt(const char *key, int defaultValue = 0);
    qint64 readInt64(const char *key, qint64 defaultValue = 0);
    double readDouble(const char *key, double defaultValue = 0);
    bool readBool(const char *key, bool defaultValue = false);
    // The nested object or array; an empty one when missing, null or mistyped.
    const Json::Value &readObject(const char *key);
    const Json::Value &readArray(const char *key);

    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

private:
    const Json::Value *find(const char *key) const;
    template<typename T, typename Convert>
    T read(const char *key, T defaultValue, const char *wanted, Convert convert);
    const Json::Value &readNested(const char *key, bool (Json::Value::*isKind)() const,
                                  const Json::Value &empty, const char *wanted);
    void fail(const char *key, const char *wanted, const Json::Value &found);

    const Json::Value &m_object;
    bool m_isObject;
    bool m_failed;
    QString m_error;
};
