#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <typeinfo>

// A small reflection of the shared records for their tests: every member's
// place, size and type, and a generic way to fill every member of a record
// with distinct values and to list them, so a test can prove that a copy,
// a queued signal or a heap hand-over keeps every member.
namespace RecordKit {

struct Member
{
    QString name;
    size_t offset = 0;
    size_t size = 0;
    QString type;
};

struct Record
{
    QString name;
    size_t size = 0;
    size_t align = 0;
    QVector<Member> members;
    // Hands a default-constructed record to the callback.
    std::function<void(const std::function<void(const void *)> &)> withDefault;
};

QString demangle(const std::type_info &type);
template<typename T> QString typeName()
{
    return demangle(typeid(T));
}

const QVector<Record> &records();
const Record *findRecord(const QString &name);

// Sets every member, nested records and list elements included, to values
// derived from `seed`; distinct seeds give distinct values.
void fill(const QString &type, void *object, int seed);
// One "path=value" line per member, nested ones flattened; texts show null
// apart from empty.
QStringList dump(const QString &type, const void *object);

template<typename T> T filled(int seed)
{
    T value;
    fill(typeName<T>(), &value, seed);
    return value;
}

template<typename T> QStringList dumpOf(const T &value)
{
    return dump(typeName<T>(), &value);
}

// dumpOf() extended to the containers that travel in signals and events.
template<typename T> QStringList dumpAny(const T &value)
{
    return dumpOf(value);
}

template<typename E> QStringList dumpAny(const QList<E> &list)
{
    QStringList lines { QStringLiteral("size %1").arg(list.size()) };
    for (int i = 0; i < list.size(); ++i)
        for (const QString &line : dumpAny(list.at(i)))
            lines << QStringLiteral("[%1]%2").arg(i).arg(line);
    return lines;
}

template<typename E> QStringList dumpAny(const QVector<E> &vector)
{
    return dumpAny(vector.toList());
}

template<typename E> QStringList dumpAny(const QMap<QString, E> &map)
{
    QStringList lines { QStringLiteral("size %1").arg(map.size()) };
    for (auto it = map.begin(); it != map.end(); ++it)
        for (const QString &line : dumpAny(it.value()))
            lines << QStringLiteral("[%1]%2").arg(it.key(), line);
    return lines;
}

// The text members of a default-constructed record that are not null.
QStringList nonNullDefaultTexts(const QString &record);

// The integer, enumeration and flag members of a default-constructed record
// that are not 0 or false.
QStringList nonZeroDefaultNumbers(const QString &record);

// The snapshot form of a record's layout: a head line with its size and
// alignment, then one line per member with offset, size and type.
QString layoutText(const Record &record);

} // namespace RecordKit
