#pragma once

#include <QString>

class QUrl;

// The service's own hosts, from the endpoint registry's host roles (all but
// the outside search engine and map services): the only hosts a request may
// be redirected to, and the passport host, the only one whose replies may set
// the login cookies.
class ServiceHosts
{
public:
    // Compared without regard to case; an empty name is never one.
    static bool isOwnHost(const QString &host);
    // An http or https address on one of the own hosts.
    static bool isOwnWebAddress(const QUrl &address);
    // The passport login endpoint's host in the current environment kind.
    static QString passportHost();
};
