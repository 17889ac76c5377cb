/*
 * Defines the defaulted special members out of line; copying is memberwise.
 */
#include "records/urgent/duumsgdata.h"

DuuMsgData::DuuMsgData() = default;
DuuMsgData::DuuMsgData(const DuuMsgData &other) = default;
DuuMsgData &DuuMsgData::operator=(const DuuMsgData &other) = default;
DuuMsgData::~DuuMsgData() = default;
