#pragma once

#include "records/feed/dynamiccommentdata.h"
#include "records/feed/dynamicresponsedata.h"

#include <QList>

#include <json/value.h>

class CircleJsonValues;

// A comment object of a colleague-circle reply: "_id", "uid", "nick",
// "comment", "create", "replyCMTId", "replyUid", "replyNick", "photoName".
// In the service's comment objects "uid" and "nick" name the one a comment
// answers and "replyUid" and "replyNick" its writer.
namespace CircleCommentReader {

// The form a status carries in its list: every key into the member of the
// same name.
DynamicCommentData readRecord(CircleJsonValues &values, const Json::Value &comment);
QList<DynamicCommentData> readRecords(CircleJsonValues &values, const Json::Value &comments);

// The form of a comment list and of a status fetched by id: the writer in
// uid and nick, the one answered in replyUid and replyNick (only when it
// answers a comment, "replyCMTId" other than "0").
DynamicResponseData readPost(CircleJsonValues &values, const Json::Value &comment);
QList<DynamicResponseData> readPosts(CircleJsonValues &values, const Json::Value &comments);

} // namespace CircleCommentReader
