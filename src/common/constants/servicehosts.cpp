/*
 * Checks hosts and web addresses against the registry's own-host list.
 */
#include "constants/servicehosts.h"

#include "constants/endpointregistry.h"
#include "constants/endpointregistrytable.h"

#include <QUrl>

bool ServiceHosts::isOwnHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (int index = 0; index < EndpointRegistry::ownHostCount; ++index) {
        // Whole names are compared, so a subdomain of a listed host does not match unless it is
        // listed itself.
        if (host.compare(QLatin1String(EndpointRegistry::ownHosts[index]), Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

bool ServiceHosts::isOwnWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    // QUrl gives the scheme in lower case, so HTTPS passes too.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && isOwnHost(address.host());
}

QString ServiceHosts::passportHost()
{
    return QUrl(getUrlIdsLogin()).host();
}
