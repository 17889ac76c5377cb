/*
 * Copies session records memberwise and guards the group id against being blanked through its
 * setter.
 */
#include "records/contacts/dbagentunclosesessiondata.h"

DBAgentUncloseSessionData::DBAgentUncloseSessionData() = default;
DBAgentUncloseSessionData::DBAgentUncloseSessionData(const DBAgentUncloseSessionData &other)
    = default;
DBAgentUncloseSessionData &
DBAgentUncloseSessionData::operator=(const DBAgentUncloseSessionData &other)
    = default;
DBAgentUncloseSessionData::~DBAgentUncloseSessionData() = default;

void DBAgentUncloseSessionData::setWorkgroupId(const QString &id)
{
    // Copying a record or assigning workgroupId directly bypasses this check.
    if (!id.isEmpty())
        workgroupId = id;
}
