/*
 * Records which subscribers want which event code of which plug-in. Two function-local statics
 * hold the registered names and the nested subscription map, and a name must be registered before
 * subscriptions can be added or removed.
 */
#include "plugindata.h"

PLuginData::PLuginData(QObject *parent)
    : QObject(parent)
{
}

QStringList &PLuginData::registeredNames()
{
    static QStringList names;
    return names;
}

QMap<QString, PLuginData::CodeMap> &PLuginData::subscriptions()
{
    static QMap<QString, CodeMap> map;
    return map;
}

void PLuginData::registerPlugin(const QString &pluginName)
{
    if (!registeredNames().contains(pluginName))
        registeredNames().append(pluginName);
}

bool PLuginData::isRegistered(const QString &pluginName)
{
    return registeredNames().contains(pluginName);
}

bool PLuginData::addSubscription(const QString &pluginName, int eventCode,
                                 const QString &subscriber)
{
    if (!isRegistered(pluginName))
        return false;
    // Indexing creates missing levels, which is why the registration check comes first.
    QStringList &list = subscriptions()[pluginName][eventCode];
    if (!list.contains(subscriber))
        list.append(subscriber);
    return true;
}

// True means the plug-in is registered, even if the subscriber was not listed.
bool PLuginData::removeSubscription(const QString &pluginName, int eventCode,
                                    const QString &subscriber)
{
    if (!isRegistered(pluginName))
        return false;
    auto plugin = subscriptions().find(pluginName);
    if (plugin != subscriptions().end()) {
        auto code = plugin->find(eventCode);
        if (code != plugin->end())
            code->removeOne(subscriber); // an emptied list stays stored
    }
    return true;
}

// Lookups by value create no entries; unknown names or codes give an empty list.
QStringList PLuginData::subscribers(const QString &pluginName, int eventCode)
{
    return subscriptions().value(pluginName).value(eventCode);
}
