/*
 * Fetches the feature switches through a client made by a factory and hands them to CommonFun,
 * which the two lookups also ask. setClientFactory() must come before requestFeatureList(), or
 * there is no client and the request ends with a warning. The factory is shared by all instances.
 */
#include "cfeaturecontrol.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"

namespace {

CFeatureControl::ClientFactory &clientFactory()
{
    static CFeatureControl::ClientFactory factory;
    return factory;
}

} // namespace

CFeatureControl::CFeatureControl(QObject *parent)
    : QObject(parent)
{ }

void CFeatureControl::requestFeatureList()
{
    QObject *client = clientFactory() ? clientFactory()(this) : nullptr;
    if (!client) {
        IMLOG_WARN << "no feature-switch client; the switches stay as they are";
        return;
    }
    if (client->parent() != this)
        client->setParent(this);
    // The client is known here only as a QObject, so its signal and method are found by name at
    // run time; one with other signatures would not be reached.
    connect(client, SIGNAL(signal_getFeatureListDone(bool, QMap<QString, QString>)), this,
            SLOT(slot_getFeatureListDone(bool, QMap<QString, QString>)));
    QMetaObject::invokeMethod(client, "getFeatureList");
}

void CFeatureControl::slot_getFeatureListDone(bool bSuccess, QMap<QString, QString> listFeatureList)
{
    // A failed fetch or an empty list keeps the switches in force.
    if (!bSuccess || listFeatureList.isEmpty())
        return;
    setFeatureSwitches(listFeatureList);
    emit signal_GetFeatureFinished();
}

bool CFeatureControl::isFeatureEnabled(int number)
{
    return CommonFun::isFeatureEnabled(number);
}

QString CFeatureControl::getFeatureValue(int number)
{
    return CommonFun::getFeatureLimitValue(number);
}

void CFeatureControl::setFeatureSwitches(const QMap<QString, QString> &switches)
{
    CommonFun::setFeatureSwitches(switches);
}

void CFeatureControl::setClientFactory(ClientFactory factory)
{
    clientFactory() = std::move(factory);
}
