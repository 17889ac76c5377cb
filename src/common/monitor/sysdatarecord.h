#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <json/value.h>

struct NetworkInterfaceInfo;

// The description of client and device sent with every monitor upload: 23
// texts whose names are also the document's keys.
class SysDataRecord
{
public:
    QString appId;
    QString appVersion;
    QString clientType;
    QString producerName;
    QString clientOSVersion;
    QString deviceType;
    QString deviceToken;
    QString ip;
    QString province;
    QString city;
    QString accessMode;
    QString operatorName; // key "operator"
    QString userId;
    QString channel;
    QString sdkVersion;
    QString locationCode;
    QString resolution;
    QString appName;
    QString versionCode;
    QString packageName;
    QString OSVersion;
    QString isRoot;
    QString apiLevel;

    // The 23 texts in record order, and their keys.
    QStringList values() const;
    static QStringList keys();

    QString toLine() const;
    Json::Value toJson() const;
};

// The address of the LAN adapter the service expects: for an interface named
// exactly "Local Area Connection" or "本地连接", the first address of the
// host's list that is IPv4, not null and not loopback; empty when no interface
// has such a name (every Linux adapter).
QString lanAdapterIp(const QStringList &interfaceNames, const QList<QHostAddress> &hostAddresses);
// The hardware address of the first valid interface with a name and a
// hardware address; empty when there is none.
QString firstAdapterMac(const QList<NetworkInterfaceInfo> &interfaces);

// A run sample: now, the program's start and exit times, an empty text, the
// process's CPU use in percent, the installed memory and the process's
// working set in KiB.
struct RunRecord
{
    QString sampleTime;
    QString startTime;
    QString exitTime;
    QString reserved;
    QString cpuUsage;
    QString totalMemoryKB;
    QString workingSetKB;

    QString toLine() const;
};

RunRecord makeRunRecord(const QString &startTime, const QString &exitTime);

// Six texts a caller hands in whole; the monitor does not read them.
struct PerfRecord
{
    QString texts[6];

    QString toLine() const;
};

// The crash data of the next crash upload.
struct CrashRecord
{
    QString head;
    QString detail;
    qint32 number = 0;
};
