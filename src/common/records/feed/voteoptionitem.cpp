/*
 * Turns poll options into JSON text in list order, taking only each title and picture id; an empty
 * list gives an empty array.
 */
#include "records/feed/voteoptionitem.h"

#include "json/jsonaccess.h"

QString writeVoteOptions(const QList<VoteOptionItem> &options)
{
    Json::Value array(Json::arrayValue);
    for (const VoteOptionItem &option : options) {
        Json::Value item(Json::objectValue);
        item["title"] = JsonAccess::fromText(option.title);
        item["objectId"] = JsonAccess::fromText(option.objectId);
        array.append(item);
    }
    return JsonAccess::writeStyled(array);
}
