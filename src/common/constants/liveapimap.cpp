#include "constants/liveapimap.h"

#include "constants/endpointregistrytable.h"
#include "constants/urltableentry.h"
#include "core/commonfun.h"

#include <QMap>
#include <QVector>

#include <atomic>
#include <memory>
#include <new>

namespace {

using LiveApiTable = QMap<QString, QVector<QString>>;

std::atomic<int> g_tableBuilds { 0 };

LiveApiTable buildTable()
{
    ++g_tableBuilds;
    const int count = EndpointRegistry::liveApiRowCount;

    // The rows become UrlTableEntry records in storage of their own, go into
    // the sorted table, and are destroyed record by record.
    std::allocator<UrlTableEntry> allocator;
    UrlTableEntry *records = allocator.allocate(size_t(count));
    for (int i = 0; i < count; ++i) {
        const EndpointRegistry::LiveApiRow &row = EndpointRegistry::liveApiRows[i];
        QVector<QString> urls;
        urls.reserve(4);
        for (const char *url : row.urls)
            urls.append(QString::fromLatin1(url));
        new (records + i) UrlTableEntry { QString::fromLatin1(row.key), urls };
    }

    LiveApiTable table;
    for (int i = 0; i < count; ++i)
        table.insert(records[i].key, records[i].urls);

    for (int i = 0; i < count; ++i)
        destroyUrlTableEntry(records + i);
    allocator.deallocate(records, size_t(count));
    return table;
}

} // namespace

QString getLiveApiUrl(QString key)
{
    // A function-local static is built exactly once; threads that arrive
    // meanwhile wait for it. It is destroyed at process exit.
    static const LiveApiTable table = buildTable();

    const int kind = CommonFun::getEnvironmentType();
    const auto it = table.constFind(key);
    // Start-up sets only kinds 0 to 3; a stray kind gets nothing rather than a
    // read past the four URLs.
    if (it == table.constEnd() || unsigned(kind) > 3u)
        return QString(QLatin1String(""));
    return it->at(kind);
}

int liveApiTableBuildCount()
{
    return g_tableBuilds.load();
}
