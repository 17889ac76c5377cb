/*
 * Registers a factory whose clients belong to the QObject passed in, which deletes them.
 */
#include "featureclientfactory.h"

#include "cfeaturecontrol.h"
#include "settings/httpfeaturecontrol.h"

namespace FeatureClientFactory {

void install()
{
    CFeatureControl::setClientFactory(
        [](QObject *parent) -> QObject * { return new HttpFeatureControl(parent); });
}

} // namespace FeatureClientFactory
