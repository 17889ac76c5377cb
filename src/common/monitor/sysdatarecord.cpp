/*
 * Turns device, run and performance data into separator-joined lines, and the device data into a
 * JSON object as well. The line forms share one helper that cleans each text before joining, so a
 * field's meaning rests on its position alone. The JSON form pairs two parallel lists by index.
 * Two lookups pick an address and a hardware address out of lists the caller supplies.
 */
#include "monitor/sysdatarecord.h"

#include "constants/sharedconstants.h"
#include "core/commonfun.h"
#include "core/networkinterfaceinfo.h"
#include "json/jsonaccess.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"

namespace {

// Takes the list by value because the parts are cleaned in place. An empty part still gets its
// separators, so later fields do not shift.
QString joinRaw(QStringList parts)
{
    for (QString &part : parts)
        part = MonitorPrivacy::rawField(part);
    return parts.join(FIELD_SEPARATOR);
}

} // namespace

// The order here is the order of the line, and it must match keys() entry for entry; a text added
// or moved in one list alone would put values under the wrong names in toJson().
QStringList SysDataRecord::values() const
{
    return { appId,       appVersion,  clientType, producerName, clientOSVersion, deviceType,
             deviceToken, ip,          province,   city,         accessMode,      operatorName,
             userId,      channel,     sdkVersion, locationCode, resolution,      appName,
             versionCode, packageName, OSVersion,  isRoot,       apiLevel };
}

QStringList SysDataRecord::keys()
{
    return { QStringLiteral("appId"),           QStringLiteral("appVersion"),
             QStringLiteral("clientType"),      QStringLiteral("producerName"),
             QStringLiteral("clientOSVersion"), QStringLiteral("deviceType"),
             QStringLiteral("deviceToken"),     QStringLiteral("ip"),
             QStringLiteral("province"),        QStringLiteral("city"),
             QStringLiteral("accessMode"),      QStringLiteral("operator"),
             QStringLiteral("userId"),          QStringLiteral("channel"),
             QStringLiteral("sdkVersion"),      QStringLiteral("locationCode"),
             QStringLiteral("resolution"),      QStringLiteral("appName"),
             QStringLiteral("versionCode"),     QStringLiteral("packageName"),
             QStringLiteral("OSVersion"),       QStringLiteral("isRoot"),
             QStringLiteral("apiLevel") };
}

QString SysDataRecord::toLine() const
{
    return joinRaw(values());
}

Json::Value SysDataRecord::toJson() const
{
    Json::Value object(Json::objectValue);
    const QStringList names = keys();
    const QStringList texts = values();
    // The loop runs over the names, so values() must hold at least as many entries.
    for (int i = 0; i < names.size(); ++i)
        object[names.at(i).toStdString()] = JsonAccess::fromText(texts.at(i));
    return object;
}

QString lanAdapterIp(const QStringList &interfaceNames, const QList<QHostAddress> &hostAddresses)
{
    const QString english = QStringLiteral("Local Area Connection");
    const QString chinese = QStringLiteral("本地连接");
    for (const QString &name : interfaceNames) {
        if (name != english && name != chinese)
            continue;
        // The addresses are not tied to the interface: a matching name only opens the search, and
        // the first fitting address of the whole list is returned.
        for (const QHostAddress &address : hostAddresses) {
            if (!address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol
                && address != QHostAddress(QHostAddress::LocalHost))
                return address.toString();
        }
    }
    return QString();
}

QString firstAdapterMac(const QList<NetworkInterfaceInfo> &interfaces)
{
    for (const NetworkInterfaceInfo &info : interfaces) {
        // An interface lacking any of the three is passed over, not taken as the end of the
        // search.
        if (info.valid && !info.name.isEmpty() && !info.hardwareAddress.isEmpty())
            return info.hardwareAddress;
    }
    return QString();
}

QString RunRecord::toLine() const
{
    // makeRunRecord leaves `reserved` empty, yet it must stay in the list to keep the CPU use in
    // fifth place.
    return joinRaw(
        { sampleTime, startTime, exitTime, reserved, cpuUsage, totalMemoryKB, workingSetKB });
}

RunRecord makeRunRecord(const QString &startTime, const QString &exitTime)
{
    RunRecord record;
    record.sampleTime = monitorTimeNow();
    record.startTime = startTime;
    record.exitTime = exitTime;
    record.cpuUsage = QString::number(CommonFun::getCpuUsage());
    record.totalMemoryKB = QString::number(CommonFun::getTotalPhysicalMemoryKB());
    record.workingSetKB = QString::number(CommonFun::getProcessMemoryKB());
    return record;
}

QString PerfRecord::toLine() const
{
    return joinRaw({ texts[0], texts[1], texts[2], texts[3], texts[4], texts[5] });
}
