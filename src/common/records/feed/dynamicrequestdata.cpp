/*
 * Defines the request record's special members out of line, each the memberwise default, nested
 * cards included.
 */
#include "records/feed/dynamicrequestdata.h"

DynamicRequestData::DynamicRequestData() = default;
DynamicRequestData::DynamicRequestData(const DynamicRequestData &other) = default;
DynamicRequestData &DynamicRequestData::operator=(const DynamicRequestData &other) = default;
DynamicRequestData::~DynamicRequestData() = default;
