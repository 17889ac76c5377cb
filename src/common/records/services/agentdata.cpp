#include "agentdata.h"

#include "cschanneldata.h"

void AgentData::setIconName(const QString &name)
{
    iconName = name;
    photoPath = CSChannelData::photoPathOf(name);
}
