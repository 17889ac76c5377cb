#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstring>

class IPlugin;
class QPluginLoader;

// Loads the plug-ins from the plug-ins directory, binds each to the context and
// the event bus and keeps them by the id each reports. The core plug-ins come
// from the whitelist at start-up, the others on demand (event 5119). GUI thread
// only; created on first use and never destroyed.
class PluginManager : public QObject
{
    Q_OBJECT

public:
    static PluginManager *instance();

    // The executable's directory + "/plugins", unless a test pointed it elsewhere.
    static QString pluginsDirectory();
    static void setPluginsDirectory(const QString &path);

    // The file of an on-demand plug-in, empty for a GUID outside the table.
    static QString onDemandFileName(const QString &guid);

    void loadPlugin();
    void loadPluginDllInst(const QString &fileName);
    // Event 5119: loads the on-demand plug-in `guid` names unless it is loaded.
    void loadOnDemand(const QString &guid);

    // A loaded plug-in with the id it reported when it was bound: the id it
    // is kept under and reached by.
    struct LoadedPlugin
    {
        QString id;
        IPlugin *plugin = nullptr;
        // idPrefix(id): routing compares these before whole ids.
        quint64 idPrefix = 0;
    };
    // The first four characters of `id` as one number, zeros past its end:
    // GUIDs of different participants nearly always differ there.
    static quint64 idPrefix(const QString &id)
    {
        quint64 prefix = 0;
        std::memcpy(&prefix, id.constData(), size_t(qMin(id.size(), 4)) * sizeof(QChar));
        return prefix;
    }

    IPlugin *getPlugin(const QString &id) const;
    QList<IPlugin *> getPlugins() const;
    // The loaded plug-ins in id order, as getPlugins() lists them, for the
    // bus's routing: its ids spare asking every plug-in for its id (a call and
    // a string copy) per event, and a walk reads the list where it is, sparing
    // a copy's two atomic operations. While a walk runs (walks nest when a
    // receiver sends an event), a list replaced by loading a plug-in is kept
    // until the last walk ends: each walk ends on the list it began with.
    const QVector<LoadedPlugin> &beginRoutingWalk()
    {
        ++m_routingWalks;
        return m_loaded;
    }
    void endRoutingWalk()
    {
        if (--m_routingWalks == 0 && !m_replacedDuringWalks.isEmpty())
            m_replacedDuringWalks.clear();
    }
    bool isLoaded(const QString &id) const;
    // Plug-ins are never unloaded one by one.
    void unloadPlugin(const QString &id);
    void unloadAll();

    QStringList findWhitelistedPlugins(const QString &dirPath) const;

private:
    PluginManager();
    // Binds the root object of `path`; false when it is no IPlugin.
    bool bind(QObject *root, const QString &path, QString *id);

    QMap<QString, IPlugin *> m_plugins;
    void replaceLoaded(const QVector<LoadedPlugin> &loaded);

    // m_plugins in id order, made again whenever it changes.
    QVector<LoadedPlugin> m_loaded;
    int m_routingWalks = 0;
    QVector<QVector<LoadedPlugin>> m_replacedDuringWalks;
    QMap<QString, QPluginLoader *> m_loaders;
};
