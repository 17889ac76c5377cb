#pragma once

class QNetworkAccessManager;
class QObject;

// Network managers of the uploaders that do not go through the request
// session (monitor and click uploads): the system proxy settings apply, TLS is
// verified, redirects are left to the caller.
namespace ServiceNetwork {

QNetworkAccessManager *newManager(QObject *parent);

} // namespace ServiceNetwork
