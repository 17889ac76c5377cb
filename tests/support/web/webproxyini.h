#pragma once

#include <QMap>
#include <QString>

class FakeService;

// The environment's "newIMInfo.ini" (CommonFun::getNewIMInfoIniPath) with the
// proxy keys the embedded browser reads at its start.
class WebProxyIni
{
public:
    static QString path();
    // Writes the file anew with exactly these keys ("type/agenttype",
    // "NetSetting1/ip", ...), creating its folder. False when it cannot.
    static bool write(const QMap<QString, QString> &keys);
    // Type 1: the plain proxy at address and port.
    static bool writeHttpProxy(const QString &address, quint16 port);
    // Every way out through the started service: this file's plain proxy for
    // the embedded browser, the proxy environment for Qt's network layer (taken
    // up through the system configuration), and the service's test CA trusted.
    static bool routeThrough(FakeService *service);
    static bool remove();
};
