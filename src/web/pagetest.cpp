#include "pagetest.h"

#include "constants/endpointregistrytable.h"

const QStringList &PageTest::ownHosts()
{
    static const QStringList hosts = [] {
        QStringList list;
        for (int index = 0; index < EndpointRegistry::ownHostCount; ++index)
            list << QString::fromLatin1(EndpointRegistry::ownHosts[index]).toLower();
        return list;
    }();
    return hosts;
}

bool PageTest::isBridgeOrigin(const QUrl &address)
{
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = address.host(QUrl::FullyEncoded).toLower();
    return !host.isEmpty() && ownHosts().contains(host);
}

bool PageTest::passes(const PageKind &kind, const QUrl &address)
{
    if (!address.isValid() || !isBridgeOrigin(address))
        return false;
    const QString path = address.path(QUrl::FullyEncoded);
    for (const QString &keyword : kind.keywords) {
        if (keyword.contains(QLatin1Char('#'))) {
            const QString routed = path + QLatin1Char('#') + address.fragment(QUrl::FullyEncoded);
            if (routed.contains(keyword))
                return true;
        } else if (path.contains(keyword)) {
            return true;
        }
    }
    return false;
}
