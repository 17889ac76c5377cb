/*
 * Builds network managers that hand redirects back to the caller.
 */
#include "monitor/servicenetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>

namespace ServiceNetwork {

QNetworkAccessManager *newManager(QObject *parent)
{
    // This switch is application-wide: it also reaches managers made elsewhere that set no proxy
    // of their own.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

} // namespace ServiceNetwork
