/*
 * Decides from a frame's address whether the rules of a page kind accept it. A kind passes as soon
 * as one of its rules does. A rule first needs a host that may serve it, its own role's or the
 * service's, and only then is its keyword looked for. Hosts are compared whole and in lower case,
 * so a listed host does not admit its subdomains.
 */
#include "pagetest.h"

#include "constants/endpointregistrytable.h"

namespace {

bool isWebAddress(const QUrl &address)
{
    return address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
}

QString lowerHost(const QUrl &address)
{
    return address.host(QUrl::FullyEncoded).toLower();
}

// A browser ends the authority of a web address at "\" (as at "/"), QUrl
// takes it into the user part: "https://evil.test\@own.host/" is own.host to
// QUrl and evil.test to the engine. QUrl keeps such a "\" (or "%5C") in the
// user info, where no page address of the service has one.
bool authorityHoldsBackslash(const QUrl &address)
{
    return address.userInfo().contains(QLatin1Char('\\'));
}

} // namespace

const QStringList &PageTest::ownHosts()
{
    // Built on the first call and kept, so the returned reference stays good for later callers.
    static const QStringList hosts = [] {
        QStringList list;
        for (int index = 0; index < EndpointRegistry::ownHostCount; ++index)
            list << QString::fromLatin1(EndpointRegistry::ownHosts[index]).toLower();
        return list;
    }();
    return hosts;
}

QStringList PageTest::roleHosts(const QString &role)
{
    QStringList hosts;
    for (int row = 0; row < EndpointRegistry::roleHostCount; ++row) {
        const EndpointRegistry::RoleHosts &roleHosts = EndpointRegistry::roleHosts[row];
        if (role != QLatin1String(roleHosts.role))
            continue;
        for (const char *host : roleHosts.hosts) {
            const QString name = QString::fromLatin1(host).toLower();
            // An empty entry would match an address without a host; a name found in several
            // entries is listed once.
            if (!name.isEmpty() && !hosts.contains(name))
                hosts << name;
        }
    }
    return hosts;
}

bool PageTest::isBridgeOrigin(const QUrl &address)
{
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
        return true;
    const QString host = lowerHost(address);
    return isWebAddress(address) && !authorityHoldsBackslash(address) && !host.isEmpty()
        && ownHosts().contains(host);
}

bool PageTest::passes(const PageTestRule &rule, const QUrl &address)
{
    if (!address.isValid())
        return false;
    // A rule without a role also takes local pages, one with a role only http and https. A role
    // without a row gives an empty list and passes nothing.
    const bool hostServed = rule.hostRole.isEmpty()
        ? isBridgeOrigin(address)
        : isWebAddress(address) && !authorityHoldsBackslash(address)
            && roleHosts(rule.hostRole).contains(lowerHost(address));
    if (!hostServed)
        return false;
    const QString path = address.path(QUrl::FullyEncoded);
    if (!rule.keyword.contains(QLatin1Char('#')))
        return path.contains(rule.keyword);
    // Path "/app" with fragment "/chat/1" is searched as "/app#/chat/1", so the keyword "#/chat"
    // matches.
    const QString routed = path + QLatin1Char('#') + address.fragment(QUrl::FullyEncoded);
    return routed.contains(rule.keyword);
}

bool PageTest::passes(const PageKind &kind, const QUrl &address)
{
    for (const PageTestRule &rule : kind.tests) {
        if (passes(rule, address))
            return true;
    }
    return false;
}
