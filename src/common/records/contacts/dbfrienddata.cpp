/*
 * Memberwise copying, defaulted out of line; a new record has empty texts.
 */
#include "records/contacts/dbfrienddata.h"

DBFriendData::DBFriendData() = default;
DBFriendData::DBFriendData(const DBFriendData &other) = default;
DBFriendData &DBFriendData::operator=(const DBFriendData &other) = default;
DBFriendData::~DBFriendData() = default;
