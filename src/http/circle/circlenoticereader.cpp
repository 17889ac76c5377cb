/*
 * Flattens a notice into the same record type that statuses use, so the card reader of
 * CirclePostReader can fill it too. The type must be settled before readCard(), which chooses the
 * card by it. readList() gives up at the first faulty notice and returns an empty list, which only
 * values.failed() tells from a list without notices.
 */
#include "circle/circlenoticereader.h"

#include "circle/circlejsonvalues.h"
#include "circle/circlepostreader.h"

namespace CircleNoticeReader {

DynamicResponseData read(CircleJsonValues &values, const Json::Value &notice)
{
    DynamicResponseData post;
    post.reservedText2 = values.numberText(notice, "_id"); // the notice's id
    post.statusId = values.numberText(notice, "statusId");
    post.reservedText1 = values.text(notice, "statusUid"); // the status's owner
    post.commentId = values.numberText(notice, "cmtId");
    post.reservedText3 = values.numberText(notice, "type"); // the notice's kind
    post.uid = values.text(notice, "from");
    post.nick = values.text(notice, "fnick");
    post.replyUid = values.text(notice, "uid");
    post.replyNick = values.text(notice, "nick");
    post.content = values.text(notice, "content");
    post.comment = values.text(notice, "comment");
    post.create = values.timeText(notice, "create");
    post.reservedFlag = values.flag(notice, "deleted");
    // "3" and 3 both name the video type; a text that is no number none.
    bool number = false;
    // Read as text first, so that an unusable type does not fail the reply: "abc" or a missing key
    // becomes type "0", for which readCard() reads no card.
    const int statusType = values.text(notice, "statusType").toInt(&number);
    post.type = QString::number(number ? statusType : 0);
    CirclePostReader::readCard(values, notice, post.type, &post);
    const Json::Value &picture = values.member(notice, "picture");
    if (!picture.isNull()) {
        // Fills only the picture id; sizes and dimensions stay empty. A missing picture leaves the
        // list empty, while a value such as a text or an array fails the reply.
        if (picture.isObject())
            post.pictures = QStringList { values.text(picture, "photoid") };
        else
            values.fail();
    }
    return post;
}

QList<DynamicResponseData> readList(CircleJsonValues &values, const Json::Value &notices)
{
    QList<DynamicResponseData> list;
    list.reserve(int(notices.size()));
    for (const Json::Value &notice : notices) {
        list.append(read(values, notice));
        if (values.failed())
            return {};
    }
    return list;
}

} // namespace CircleNoticeReader
