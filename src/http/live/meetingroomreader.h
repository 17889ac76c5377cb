#pragma once

#include "records/feed/cmultimeeinginfo.h"

#include <json/value.h>

// The "data" object of a started meeting room: everything from its
// "roomInfo" but "timestamp", which is data's own. A "data", "roomInfo" or
// "setting" that is no object counts as absent; a value of the wrong type
// reads as missing (an empty text, 0, false); "members" elements that are no
// objects are skipped; a negative or non-integer time reads 0.
namespace MeetingRoomReader {

CMultiMeeingInfo read(const Json::Value &data);

} // namespace MeetingRoomReader
