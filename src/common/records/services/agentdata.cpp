/*
 * Keeps an agent's icon name and picture path in step.
 */
#include "records/services/agentdata.h"

#include "records/services/cschanneldata.h"

void AgentData::setIconName(const QString &name)
{
    iconName = name;
    photoPath = CSChannelData::photoPathOf(name);
}
