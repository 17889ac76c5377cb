// Chat addresses and ids, fresh ids, and the machine's identity.
#include "core/commonfun.h"

#include "core/appcontext.h"
#include "core/networkinterfaceinfo.h"
#include "core/sequencecounter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QUuid>

#include <algorithm>

namespace {

// Sorts ids by their text alone: a group chat by its "of" or "room" prefix, a customer-service id
// by the prefix below, and a one-to-one session by its two ids joined with "_". Functions that
// build a session id put the two ids in a fixed order, and those that take one apart compare the
// parts with the current user's id. For the machine's identity, a list of interfaces is fetched
// first and a separate function then picks an address from it. The MAC address found that way is
// handed to the application context, which later calls ask first.
const QString kCustomerServicePrefix = QStringLiteral("KFCNL");

QMutex g_interfaceSourceMutex;
std::function<QList<NetworkInterfaceInfo>()> g_interfaceSource;

QList<NetworkInterfaceInfo> currentInterfaces()
{
    std::function<QList<NetworkInterfaceInfo>()> source;
    {
        // The source is copied under the lock and called after it is released, so a slow source
        // blocks nobody and one that calls setNetworkInterfaceSource does not deadlock on this
        // non-recursive mutex.
        QMutexLocker locker(&g_interfaceSourceMutex);
        source = g_interfaceSource;
    }
    return source ? source() : CommonFun::describeNetworkInterfaces();
}

// A one-to-one session id split into its two parts; false unless exactly two.
bool splitPair(const QString &sessionId, QString *first, QString *second)
{
    // Empty parts count: "a_" splits into "a" and an empty second part and is accepted, while
    // "a_b_c" gives three parts and is refused.
    const QStringList parts = sessionId.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    *first = parts.at(0);
    *second = parts.at(1);
    return true;
}

} // namespace

// Adds the domain by kind of id: "room12" gets "@c." and the domain, "bob" gets "@" and the
// domain. An id that already holds "@" comes back unchanged, so a second call does no harm.
QString CommonFun::toFullJid(const QString &id)
{
    if (id.contains(QLatin1Char('@')))
        return id;
    if (isGroupChatId(id))
        return id + QLatin1String("@c.") + getXmppDomain();
    return id + QLatin1Char('@') + getXmppDomain();
}

QString CommonFun::getPeerIdFromSessionId(const QString &sessionId)
{
    if (isGroupChatId(sessionId))
        return sessionId;
    QString first, second;
    if (!splitPair(sessionId, &first, &second))
        return QString();
    // When the current user is neither of the two, the first id is the answer.
    return first == getCurrentUserId() ? second : first;
}

// The smaller id in string order goes first, so both partners arrive at the same session id: "bob"
// with "ann" and "ann" with "bob" both give "ann_bob".
QString CommonFun::makePairId(const QString &a, const QString &b)
{
    return a < b ? a + QLatin1Char('_') + b : b + QLatin1Char('_') + a;
}

QString CommonFun::makeSessionIdWithMe(const QString &otherId)
{
    return makePairId(getCurrentUserId(), otherId);
}

QString CommonFun::makeChatIdFromJid(const QString &jid)
{
    const QString part = getJidUserPart(jid);
    return isGroupChatId(part) ? part : makePairId(getCurrentUserId(), part);
}

QString CommonFun::getJidUserPart(const QString &jid)
{
    const int at = jid.indexOf(QLatin1Char('@'));
    return at < 0 ? jid : jid.left(at);
}

// Case counts here, unlike in isVirtualRoomId and isRobotJid. A "vroom" id does not pass, because
// the prefix must stand at the very start.
bool CommonFun::isGroupChatId(const QString &id)
{
    return id.startsWith(QLatin1String("of")) || id.startsWith(QLatin1String("room"));
}

bool CommonFun::isGroupChatIdOf(const QString &id)
{
    return isGroupChatId(id);
}

bool CommonFun::isVirtualRoomId(const QString &id)
{
    return id.toLower().startsWith(QLatin1String("vroom"));
}

bool CommonFun::isCustomerServiceJid(const QString &id)
{
    return id.startsWith(kCustomerServicePrefix);
}

bool CommonFun::isCustomerServiceJidNonEmpty(const QString &id)
{
    return !id.isEmpty() && isCustomerServiceJid(id);
}

bool CommonFun::isCustomerServiceSession(const QString &sessionId)
{
    if (isGroupChatId(sessionId))
        return false;
    QString first, second;
    if (!splitPair(sessionId, &first, &second))
        return false;
    return isCustomerServiceJid(first) || isCustomerServiceJid(second);
}

// True when one side is customer service and the other is not the current user. For the user
// "ann", "KFCNL1_bob" passes and "KFCNL1_ann" does not.
bool CommonFun::isCustomerServicePeerSession(const QString &sessionId)
{
    if (isGroupChatId(sessionId))
        return false;
    QString first, second;
    if (!splitPair(sessionId, &first, &second))
        return false;
    const QString me = getCurrentUserId();
    if (isCustomerServiceJid(first))
        return second != me;
    if (isCustomerServiceJid(second))
        return first != me;
    return false;
}

bool CommonFun::isRobotJid(const QString &id)
{
    return id.toLower().startsWith(QLatin1String("imrobot"));
}

// An empty text passes too, since it has no character that could fail.
bool CommonFun::isAllDigits(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

QString CommonFun::nextLocalMessageId()
{
    return QLatin1String("impc") + QString::number(SequenceCounter::next());
}

QString CommonFun::createShortUuid()
{
    // The 16 bytes of the UUID give 24 Base64 characters, of which the two trailing "=" are
    // dropped, leaving 22. The URL alphabet can produce "-" and "_".
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Machine identity.

QList<NetworkInterfaceInfo> CommonFun::describeNetworkInterfaces()
{
    // Nothing is filtered here: loopback, inactive and invalid interfaces are listed with their
    // flags, and the choosing functions decide on them.
    QList<NetworkInterfaceInfo> described;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        NetworkInterfaceInfo info;
        const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
        info.name = networkInterface.name();
        info.hardwareAddress = networkInterface.hardwareAddress();
        info.valid = networkInterface.isValid();
        info.up = flags.testFlag(QNetworkInterface::IsUp);
        info.running = flags.testFlag(QNetworkInterface::IsRunning);
        info.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        info.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
            // An interface with IPv6 addresses alone ends up with an empty list, and
            // chooseLocalIpAddress passes it over.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                info.ipv4Addresses.append(entry.ip().toString());
        }
        described.append(info);
    }
    return described;
}

// The first interface in list order that meets every condition wins, with its first IPv4 address;
// the result is empty when none does.
QString CommonFun::chooseLocalIpAddress(const QList<NetworkInterfaceInfo> &interfaces)
{
    for (const NetworkInterfaceInfo &info : interfaces) {
        if (info.up && info.running && info.canBroadcast && info.canMulticast && !info.loopback
            && !info.ipv4Addresses.isEmpty())
            return info.ipv4Addresses.first();
    }
    return QString();
}

QString CommonFun::chooseInterfaceMacAddress(const QList<NetworkInterfaceInfo> &interfaces)
{
    // Loopback and virtual interfaces with a zero address would give every
    // machine the same identity: they are passed over.
    QString remembered;
    for (const NetworkInterfaceInfo &info : interfaces) {
        if (!info.valid || info.loopback
            || !NetworkInterfaceInfo::isMachineAddress(info.hardwareAddress))
            continue;
        // A usable interface without a name is kept while the search goes on for a named one.
        // Nameless A, then named B and C gives B; nameless A and B alone give B, the last one
        // seen.
        remembered = info.hardwareAddress;
        if (!info.name.isEmpty())
            break;
    }
    return remembered;
}

// An empty function brings back the system's own list. An address the context already holds is not
// affected by a new source.
void CommonFun::setNetworkInterfaceSource(std::function<QList<NetworkInterfaceInfo>()> source)
{
    QMutexLocker locker(&g_interfaceSourceMutex);
    g_interfaceSource = std::move(source);
}

QString CommonFun::getLocalIpAddress()
{
    return chooseLocalIpAddress(currentInterfaces());
}

QString CommonFun::findInterfaceMacAddress()
{
    return chooseInterfaceMacAddress(currentInterfaces());
}

QString CommonFun::getMacAddress()
{
    AppContext *context = getAppContext();
    if (!context)
        return QString();
    // The interfaces are searched only while the context has no address. The answer is then read
    // back from the context, not taken from the search, and if it is still empty the next call
    // searches again.
    if (context->getMacAddress().isEmpty())
        context->computeMacAddress(findInterfaceMacAddress());
    return context->getMacAddress();
}

bool CommonFun::isWindowsServer()
{
    // No server edition of this platform is told apart.
    return false;
}
