/*
 * Replaces the program's newIMInfo.ini with a given set of proxy keys and can then send Qt's own
 * traffic through the fake service as well; a failed write ends routeThrough() before it touches
 * the environment or the CA trust.
 */
#include "webproxyini.h"

#include "core/commonfun.h"
#include "fakeservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QSettings>

QString WebProxyIni::path()
{
    return CommonFun::getNewIMInfoIniPath();
}

bool WebProxyIni::write(const QMap<QString, QString> &keys)
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // QSettings loads what a file already holds, so without the removal keys of an earlier write
    // would survive beside the new ones.
    QFile::remove(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    // The values are flushed here, so the status below also covers errors of the actual write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool WebProxyIni::writeHttpProxy(const QString &address, quint16 port)
{
    return write({ { QStringLiteral("type/agenttype"), QStringLiteral("1") },
                   { QStringLiteral("NetSetting1/ip"), address },
                   { QStringLiteral("NetSetting1/port"), QString::number(port) } });
}

bool WebProxyIni::remove()
{
    return !QFile::exists(path()) || QFile::remove(path());
}

bool WebProxyIni::routeThrough(FakeService *service)
{
    if (!writeHttpProxy(QStringLiteral("127.0.0.1"), service->port()))
        return false;
    service->exportProxyEnvironment();
    service->trustCaCertificate();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return true;
}
