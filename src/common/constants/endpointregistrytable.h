#pragma once

#include <QString>
#include <QtGlobal>

// The endpoint registry as a table, for code that walks every entry: tests and
// benchmarks. The program itself asks the getters of endpointregistry.h. The
// table, like the getters, is generated from data/registry and a host profile.
namespace EndpointRegistry {

enum class ValueKind { Url, Text, Port, Host };

// The index of the value a getter returns for an environment kind: 1 to 3 their
// own, any other kind production. Compared as unsigned, negative kinds fail the
// one test too.
constexpr int valueIndex(int kind)
{
    return unsigned(kind) <= 3u ? kind : 0;
}

struct Entry
{
    ValueKind kind;
    const char *getters[2]; // the getters that read this entry; null where none
    const QArrayData *values[4]; // static string data, indexed by environment kind

    // A copy that shares the static data: no allocation, no reference count.
    QString value(int index) const
    {
        QStringDataPtr data
            = { static_cast<QStringData *>(const_cast<QArrayData *>(values[index])) };
        return QString(data);
    }
};

// One getter, callable through the table: URL, text and host getters through
// `text`, the two port getters through `number`.
struct Getter
{
    const char *name;
    int entry;
    QString (*text)();
    qint64 (*number)();
};

// A row of the live and meeting API map as the build stores it: plain literals,
// turned into strings on the map's first lookup.
struct LiveApiRow
{
    const char *key;
    const char *urls[4];
};

// A host role's host for each environment kind (production, SIT, PRE, PREXG).
struct RoleHosts
{
    const char *role;
    const char *hosts[4];
};

extern const Entry entries[];
extern const int entryCount;
extern const Getter getters[];
extern const int getterCount;
extern const LiveApiRow liveApiRows[];
extern const int liveApiRowCount;
extern const RoleHosts roleHosts[];
extern const int roleHostCount;
// Every host of the service's own roles (all but the outside search engine and
// map services), sorted, each once.
extern const char *const ownHosts[];
extern const int ownHostCount;

} // namespace EndpointRegistry
