/*
 * Decides by host alone whether an address may open as a popup, comparing it with a list gathered
 * on first use from the endpoint registry's rows of the popup roles and kept for the life of the
 * process.
 */
#include "qcefview/cefviewbrowserapp/popupallowlist.h"

#include "constants/endpointregistrytable.h"

#include <QUrl>

namespace {

const char *const kPopupRoles[] = { "popup-window", "popup-window-second" };

} // namespace

const QStringList &PopupAllowList::hosts()
{
    static const QStringList list = [] {
        QStringList hosts;
        for (int row = 0; row < EndpointRegistry::roleHostCount; ++row) {
            const EndpointRegistry::RoleHosts &roleHosts = EndpointRegistry::roleHosts[row];
            for (const char *role : kPopupRoles) {
                if (qstrcmp(roleHosts.role, role) != 0)
                    continue;
                for (const char *host : roleHosts.hosts) {
                    if (!hosts.contains(QLatin1String(host)))
                        hosts << QString::fromLatin1(host);
                }
            }
        }
        return hosts;
    }();
    return list;
}

bool PopupAllowList::allows(const QUrl &url)
{
    // QUrl gives the host in lower case.
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    // The whole host must match, so a subdomain of a listed host is refused, as is an address
    // without a host.
    return !host.isEmpty() && hosts().contains(host);
}
