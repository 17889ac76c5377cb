#pragma once

#include "records/feed/dynamicresponsedata.h"

#include <QList>

#include <json/value.h>

class CircleJsonValues;

// A notice object of a colleague-circle reply, held as a status record: who
// acted ("from", "fnick") in uid and nick, whom the act addresses ("uid",
// "nick") in replyUid and replyNick, the notice's id, owner and kind in the
// reserved texts, the status's type ("statusType", a number or its text)
// with its card, and the status's first picture.
namespace CircleNoticeReader {

DynamicResponseData read(CircleJsonValues &values, const Json::Value &notice);
QList<DynamicResponseData> readList(CircleJsonValues &values, const Json::Value &notices);

} // namespace CircleNoticeReader
