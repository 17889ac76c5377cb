/*
 * Defines the notice's construction, copying and destruction in one place, all with the default
 * member-by-member behaviour.
 */
#include "bodies/groupnoticedata.h"

GroupNoticeData::GroupNoticeData() = default;
GroupNoticeData::GroupNoticeData(const GroupNoticeData &other) = default;
GroupNoticeData &GroupNoticeData::operator=(const GroupNoticeData &other) = default;
GroupNoticeData::~GroupNoticeData() = default;
