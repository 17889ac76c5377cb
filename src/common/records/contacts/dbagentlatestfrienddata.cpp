/*
 * Defaults the record's special members out of line; copies are memberwise, and the QString
 * members share their data until modified.
 */
#include "records/contacts/dbagentlatestfrienddata.h"

DBAgentLatestFriendData::DBAgentLatestFriendData() = default;
DBAgentLatestFriendData::DBAgentLatestFriendData(const DBAgentLatestFriendData &other) = default;
DBAgentLatestFriendData &DBAgentLatestFriendData::operator=(const DBAgentLatestFriendData &other)
    = default;
DBAgentLatestFriendData::~DBAgentLatestFriendData() = default;
