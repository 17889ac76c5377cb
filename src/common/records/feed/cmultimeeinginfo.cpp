/*
 * Defines the meeting record's constructors, assignment and destructor out of line, all as plain
 * memberwise defaults.
 */
#include "records/feed/cmultimeeinginfo.h"

CMultiMeeingInfo::CMultiMeeingInfo() = default;
CMultiMeeingInfo::CMultiMeeingInfo(const CMultiMeeingInfo &other) = default;
CMultiMeeingInfo &CMultiMeeingInfo::operator=(const CMultiMeeingInfo &other) = default;
CMultiMeeingInfo::~CMultiMeeingInfo() = default;
