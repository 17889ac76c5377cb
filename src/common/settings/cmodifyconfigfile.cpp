/*
 * Queues settings changes to a private thread and applies them there one at a time. An
 * asynchronous request emits a signal, a queued connection carries it to the matching slot on the
 * writer's thread, and the slot runs a static applier. The appliers filter out empty keys and
 * share one helper that opens the file, changes it and syncs it. A writer found once is kept in an
 * atomic pointer until it is destroyed.
 */
#include "settings/cmodifyconfigfile.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"

#include <QSettings>

#include <atomic>

namespace {

// Set by the first lookup that finds a writer; cleared when that writer goes.
std::atomic<CModifyConfigFile *> g_instance { nullptr };

// Folds all types but 1 into 0: 2 and -1 both become 0.
int normalizedType(int nType)
{
    return nType == 1 ? 1 : 0;
}

// Runs one change on the file and rewrites it once. The keys, never the
// values, go into the log when the file cannot be written.
template<typename Change>
void applyToFile(const QString &path, int nType, const QString &keys, Change change)
{
    if (path.isEmpty()) {
        IMLOG_WARN << "settings write without a file, key " << keys;
        return;
    }
    QSettings settings(path, nType == 1 ? QSettings::IniFormat : QSettings::NativeFormat);
    // Set before any value is touched, so that non-ASCII text is read and written as UTF-8.
    settings.setIniCodec("UTF-8");
    change(settings);
    // Writes now instead of at destruction, so that the status below covers this change.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        IMLOG_WARN << "settings file not written: " << path << ", key " << keys;
}

} // namespace

CModifyConfigFile::CModifyConfigFile()
    : QObject(nullptr)
{
    // The object moves to the thread it owns, so queued slots run in that thread's event loop. Qt
    // allows this only for an object without a parent.
    moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
    // Queued explicitly, so that even a request made on the writer's own thread waits its turn
    // behind earlier ones.
    connect(this, &CModifyConfigFile::signal_changeConfigValue, this,
            &CModifyConfigFile::slot_changeConfigValue, Qt::QueuedConnection);
    connect(this, &CModifyConfigFile::signal_changeConfigValues, this,
            &CModifyConfigFile::slot_changeConfigValues, Qt::QueuedConnection);
    connect(this, &CModifyConfigFile::signal_removeConfigKey, this,
            &CModifyConfigFile::slot_removeConfigKey, Qt::QueuedConnection);
}

CModifyConfigFile::~CModifyConfigFile()
{
    // A failed exchange overwrites its first argument, hence the copy of this. The cache is
    // cleared only if it holds this object.
    CModifyConfigFile *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    // A blocking call from the writer's own thread would wait for itself forever, hence the second
    // test.
    if (m_thread.isRunning() && QThread::currentThread() != &m_thread) {
        // Requests already queued are applied, not dropped: this call runs
        // after them on the writer's thread.
        QMetaObject::invokeMethod(
            this, [] {}, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    // A QThread must not be destroyed while it runs, so the end of the event loop is awaited.
    m_thread.wait();
}

CModifyConfigFile *CModifyConfigFile::instance()
{
    if (CModifyConfigFile *writer = g_instance.load(std::memory_order_acquire))
        return writer;
    CModifyConfigFile *writer = CommonFun::getModifyConfigFile();
    // A null result is not stored, so a later call asks again and can find a writer created
    // meanwhile.
    if (writer)
        g_instance.store(writer, std::memory_order_release);
    return writer;
}

void CModifyConfigFile::changeConfigValue(const QString &strConfigFilePath, const QString &strKey,
                                          const QVariant &newValue, int nType)
{
    // Returns before the file is changed; a read straight afterwards may still find the old value.
    emit signal_changeConfigValue(strConfigFilePath, strKey, newValue, normalizedType(nType));
}

void CModifyConfigFile::changeConfigValues(const QString &strConfigFilePath,
                                           const QMap<QString, QVariant> &keyValueMap, int nType)
{
    emit signal_changeConfigValues(strConfigFilePath, keyValueMap, normalizedType(nType));
}

void CModifyConfigFile::changeConfigValuesSync(const QString &strConfigFilePath,
                                               const QMap<QString, QVariant> &keyValueMap,
                                               int nType)
{
    // A direct call keeps the work on this thread. It does not wait for queued requests, so an
    // earlier asynchronous change to the same key may be applied after it.
    slot_changeConfigValues(strConfigFilePath, keyValueMap, normalizedType(nType));
}

void CModifyConfigFile::removeConfigKey(const QString &strConfigFilePath, const QString &strKey,
                                        int nType)
{
    emit signal_removeConfigKey(strConfigFilePath, strKey, normalizedType(nType));
}

void CModifyConfigFile::slot_changeConfigValue(const QString &strConfigFilePath,
                                               const QString &strKey, QVariant newValue, int nType)
{
    applyConfigValue(strConfigFilePath, strKey, newValue, nType);
}

void CModifyConfigFile::slot_changeConfigValues(const QString &strConfigFilePath,
                                                const QMap<QString, QVariant> &keyValueMap,
                                                int nType)
{
    applyConfigValues(strConfigFilePath, keyValueMap, nType);
}

void CModifyConfigFile::slot_removeConfigKey(const QString &strConfigFilePath,
                                             const QString &strKey, int nType)
{
    applyRemoveConfigKey(strConfigFilePath, strKey, nType);
}

void CModifyConfigFile::applyConfigValue(const QString &strConfigFilePath, const QString &strKey,
                                         const QVariant &newValue, int nType)
{
    if (strKey.isEmpty())
        return;
    applyToFile(strConfigFilePath, nType, strKey,
                [&](QSettings &settings) { settings.setValue(strKey, newValue); });
}

void CModifyConfigFile::applyConfigValues(const QString &strConfigFilePath,
                                          const QMap<QString, QVariant> &keyValueMap, int nType)
{
    QStringList keys = keyValueMap.keys();
    // The empty key is left out of the log text too, and a map holding nothing else never opens
    // the file.
    keys.removeAll(QString());
    if (keys.isEmpty())
        return;
    // The whole map goes in under one sync, so three keys cost one rewrite.
    applyToFile(strConfigFilePath, nType, keys.join(QLatin1String(", ")), [&](QSettings &settings) {
        for (auto it = keyValueMap.cbegin(); it != keyValueMap.cend(); ++it) {
            if (!it.key().isEmpty())
                settings.setValue(it.key(), it.value());
        }
    });
}

// Slashes are stripped from a copy for the test only: "/" and "//" are refused, while "/group" is
// passed on unchanged.
void CModifyConfigFile::applyRemoveConfigKey(const QString &strConfigFilePath,
                                             const QString &strKey, int nType)
{
    // An empty key would mean every key of the file.
    if (QString(strKey).remove(QLatin1Char('/')).isEmpty())
        return;
    applyToFile(strConfigFilePath, nType, strKey,
                [&](QSettings &settings) { settings.remove(strKey); });
}
