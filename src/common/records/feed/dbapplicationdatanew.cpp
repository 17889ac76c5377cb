/*
 * Defines the application record's special members out of line; each is the memberwise default, so
 * copies carry every member.
 */
#include "records/feed/dbapplicationdatanew.h"

DBApplicationDataNew::DBApplicationDataNew() = default;
DBApplicationDataNew::DBApplicationDataNew(const DBApplicationDataNew &other) = default;
DBApplicationDataNew &DBApplicationDataNew::operator=(const DBApplicationDataNew &other) = default;
DBApplicationDataNew::~DBApplicationDataNew() = default;
