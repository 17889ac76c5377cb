/*
 * Finds plug-in libraries in one directory, casts each root object to IPlugin and files it under
 * the id it reports. The whitelist scan and the on-demand path both end in bind(), which hands the
 * plug-in its context and the event bus before it enters the lists. m_plugins answers lookups by
 * id, while m_loaded is the flat list rebuilt from it for routing, so whoever changes the map has
 * to call replaceLoaded() as well.
 */
#include "pluginmanager.h"

#include "constants/pluginlists.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "iplugin.h"
#include "log/clogmanger.h"
#include "pluginids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

QString &pluginsDirectoryOverride()
{
    static QString path;
    return path;
}

struct OnDemandPlugin
{
    const char *guid;
    const char *fileName;
};

// An entry's GUID has to equal the id its plug-in reports. The GUID only picks the file, and the
// plug-in is kept under the reported id, so with a mismatch isLoaded(guid) would stay false and
// each request would load and bind again.
const OnDemandPlugin kOnDemandPlugins[] = {
    { PLUGIN_ID_PREFPANEL, "PrefPanel.dll" }, { PLUGIN_ID_AVCORE, "AvCore.dll" },
    { PLUGIN_ID_FEEDPANEL, "FeedPanel.dll" }, { PLUGIN_ID_DOCCORE, "DocCore.dll" },
    { PLUGIN_ID_HELPDESK, "HelpDesk.dll" },   { PLUGIN_ID_DESKPANEL, "DeskPanel.dll" },
    { PLUGIN_ID_EXTBRIDGE, "ExtBridge.dll" }, { PLUGIN_ID_TALKPANEL, "TalkPanel.dll" },
};

} // namespace

PluginManager *PluginManager::instance()
{
    static PluginManager *manager = new PluginManager;
    return manager;
}

PluginManager::PluginManager() = default;

QString PluginManager::pluginsDirectory()
{
    if (!pluginsDirectoryOverride().isEmpty())
        return pluginsDirectoryOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

void PluginManager::setPluginsDirectory(const QString &path)
{
    pluginsDirectoryOverride() = path;
}

QString PluginManager::onDemandFileName(const QString &guid)
{
    for (const OnDemandPlugin &entry : kOnDemandPlugins) {
        if (guid == QLatin1String(entry.guid))
            return QString::fromLatin1(entry.fileName);
    }
    return QString();
}

QStringList PluginManager::findWhitelistedPlugins(const QString &dirPath) const
{
    // Names are split at bare commas and compared whole and case-sensitively, so a space after a
    // comma would become part of the next name.
    const QStringList whitelist = getPluginWhitelist().split(QLatin1Char(','));
    const QFileInfoList entries = QDir(dirPath).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList paths;
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        // Feature 7 gates these files even when the whitelist names them.
        if (name.contains(QLatin1String("CallCore"))
            && !EventManager::instance()->isFeatureEnabled(7))
            continue;
        if (name.endsWith(QLatin1String(".dll")) && whitelist.contains(name))
            paths.append(entry.filePath());
    }
    return paths;
}

bool PluginManager::bind(QObject *root, const QString &path, QString *id)
{
    IPlugin *plugin = qobject_cast<IPlugin *>(root);
    if (!plugin)
        return false;
    plugin->setGlobalData(CommonFun::getAppContext());
    plugin->setEventManager(EventManager::instance());
    *id = plugin->pluginId();
    // Binding the same object again under its id is silent; only a different object claiming a
    // taken id is logged.
    IPlugin *earlier = m_plugins.value(*id);
    if (earlier && earlier != plugin)
        IMLOG_WARN << "plugin id " << *id << " reported again by " << path
                   << "; the later plugin replaces the earlier";
    m_plugins.insert(*id, plugin);
    // The list is rebuilt whole rather than appended to: QMap iterates in key order, which gives
    // the id order routing expects, and a replaced plug-in leaves no stale entry.
    QVector<LoadedPlugin> loaded;
    loaded.reserve(m_plugins.size());
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it)
        loaded.append({ it.key(), it.value(), idPrefix(it.key()) });
    replaceLoaded(loaded);
    CommonFun::setPluginLoaded(*id, true);
    return true;
}

void PluginManager::loadPlugin()
{
    IMLOG_DEBUG << "entry fun PluginManager::loadPlugin()";
    const QStringList paths = findWhitelistedPlugins(pluginsDirectory());
    for (const QString &path : paths) {
        IMLOG_INFO << "load plugin name=" << path;
        // A temporary loader: destroying it leaves the library loaded.
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        QString id;
        if (!root || !bind(root, path, &id)) {
            IMLOG_INFO << "load plugin failed name=" << path;
            continue;
        }
        IMLOG_INFO << "load plugin finished name=" << path;
    }
    IMLOG_DEBUG << "exit fun PluginManager::loadPlugin()";
}

void PluginManager::loadPluginDllInst(const QString &fileName)
{
    IMLOG_DEBUG << "entry fun PluginManager::loadPluginDllInst()" << fileName;
    const QString path = pluginsDirectory() + QLatin1Char('/') + fileName;
    // On success the loader stays, owned by the manager and filed under the reported id. When
    // there is no root object or bind() refuses it, the loader is deleted at once.
    auto *loader = new QPluginLoader(path, this);
    QObject *root = loader->instance();
    QString id;
    if (root && bind(root, path, &id))
        m_loaders.insert(id, loader);
    else
        delete loader;
    IMLOG_DEBUG << "exit fun PluginManager::loadPluginDllInst()";
}

void PluginManager::loadOnDemand(const QString &guid)
{
    if (isLoaded(guid))
        return;
    const QString fileName = onDemandFileName(guid);
    if (!fileName.isEmpty())
        loadPluginDllInst(fileName);
}

IPlugin *PluginManager::getPlugin(const QString &id) const
{
    return m_plugins.value(id);
}

QList<IPlugin *> PluginManager::getPlugins() const
{
    QList<IPlugin *> plugins;
    plugins.reserve(m_loaded.size());
    for (const LoadedPlugin &loaded : m_loaded)
        plugins.append(loaded.plugin);
    return plugins;
}

void PluginManager::replaceLoaded(const QVector<LoadedPlugin> &loaded)
{
    // A walk reads m_loaded in place. The copy put aside shares the old list's data, which keeps
    // that data alive once m_loaded takes the new list.
    if (m_routingWalks > 0)
        m_replacedDuringWalks.append(m_loaded);
    m_loaded = loaded;
}

bool PluginManager::isLoaded(const QString &id) const
{
    return m_plugins.value(id) != nullptr;
}

void PluginManager::unloadPlugin(const QString &id)
{
    Q_UNUSED(id)
}

void PluginManager::unloadAll()
{
    // One plug-in stored under two ids is still deleted once.
    const QList<IPlugin *> stored = getPlugins();
    // The stored pointers were copied out first because getPlugins() reads m_loaded. Both lists
    // are emptied before the deletes, so a lookup made while a plug-in is being destroyed finds
    // nothing instead of a dying object.
    m_plugins.clear();
    replaceLoaded({});
    QList<IPlugin *> plugins;
    for (IPlugin *plugin : stored) {
        if (plugin && !plugins.contains(plugin))
            plugins.append(plugin);
    }
    for (IPlugin *plugin : plugins)
        delete plugin;
}
