#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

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

    IPlugin *getPlugin(const QString &id) const;
    QList<IPlugin *> getPlugins() const;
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
    // m_plugins' values in id order, made again whenever it changes: every
    // routing takes this list, and a copy of it costs no allocation.
    QList<IPlugin *> m_pluginList;
    QMap<QString, QPluginLoader *> m_loaders;
};
