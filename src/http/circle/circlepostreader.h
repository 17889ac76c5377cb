#pragma once

#include "records/feed/dynamicresponsedata.h"

#include <QList>

#include <json/value.h>

class CircleJsonValues;

// A status (post) object of a colleague-circle reply. Every list reads the
// same keys; a block says which of the keys that differ between lists it
// reads, and the sticky flags its statuses get.
namespace CirclePostReader {

struct Block
{
    enum Topics { NoTopics, TopicAsNumber, TopicAsText };
    enum Comments { CommentRecords, CommentPosts };

    bool title = true;
    bool isForum = true;
    bool essense = true;
    bool audited = false;
    bool topicName = true;
    Topics topics = TopicAsNumber;
    bool sticky = false; // sets both sticky and pinned
    Comments comments = CommentRecords;
};

// The statuses of a sticky list and of an ordinary one.
constexpr Block kStickyBlock { true, false, true, false, true, Block::TopicAsNumber, true };
constexpr Block kListBlock {};
// The sticky list of the hot statuses reads none of the keys that differ.
constexpr Block kHotStickyBlock { false, false, false, false, false, Block::NoTopics, true };

DynamicResponseData read(CircleJsonValues &values, const Json::Value &status, const Block &block);
// Appends the statuses of `statuses` (an array, or null for none).
void readList(CircleJsonValues &values, const Json::Value &statuses, const Block &block,
              QList<DynamicResponseData> *posts);

// A status of a batch refresh: its id, counts, flags, type and card, topic,
// praises and comments; "praiseFlag" as a plain flag.
DynamicResponseData readRefreshed(CircleJsonValues &values, const Json::Value &status);

// "type" (as int text) into `type` and, for types "1" to "5", the card
// "info" holds into its member.
void readCard(CircleJsonValues &values, const Json::Value &object, const QString &type,
              DynamicResponseData *post);

// "topics": the first id, "-1" for an empty list, empty when missing.
QString readTopic(CircleJsonValues &values, const Json::Value &status, Block::Topics form);

} // namespace CirclePostReader
