#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

// Process-wide registry in which a plug-in records who subscribes to which of
// its event codes. Only registered plug-in names are accepted; the program
// itself registers none, so as shipped the registry stays empty. Used from the
// GUI thread only.
class PLuginData : public QObject
{
    Q_OBJECT

public:
    explicit PLuginData(QObject *parent = nullptr);

    static void registerPlugin(const QString &pluginName);
    static bool isRegistered(const QString &pluginName);

    static bool addSubscription(const QString &pluginName, int eventCode, const QString &subscriber);
    static bool removeSubscription(const QString &pluginName, int eventCode,
                                   const QString &subscriber);
    static QStringList subscribers(const QString &pluginName, int eventCode);

private:
    using CodeMap = QMap<int, QStringList>;

    static QStringList &registeredNames();
    static QMap<QString, CodeMap> &subscriptions();
};
