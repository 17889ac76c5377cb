/*
 * Turns the comment objects of a reply into one of two record types, with all conversions going
 * through the caller's CircleJsonValues. readRecords() and readPosts() stop at the first comment
 * that sets its failed() flag and return an empty list. An empty result is therefore ambiguous,
 * and the caller must check failed() to tell a fault from a post without comments.
 */
#include "circle/circlecommentreader.h"

#include "circle/circlejsonvalues.h"

namespace CircleCommentReader {

DynamicCommentData readRecord(CircleJsonValues &values, const Json::Value &comment)
{
    DynamicCommentData record;
    record.cmtId = values.numberText(comment, "_id");
    record.uid = values.text(comment, "uid");
    record.nick = values.text(comment, "nick");
    record.comment = values.text(comment, "comment");
    record.create = values.timeText(comment, "create");
    record.replyCMTId = values.numberText(comment, "replyCMTId");
    record.replyUid = values.text(comment, "replyUid");
    record.replyNick = values.text(comment, "replyNick");
    record.photoName = values.text(comment, "photoName");
    return record;
}

QList<DynamicCommentData> readRecords(CircleJsonValues &values, const Json::Value &comments)
{
    QList<DynamicCommentData> records;
    records.reserve(int(comments.size()));
    for (const Json::Value &comment : comments) {
        records.append(readRecord(values, comment));
        if (values.failed())
            return {};
    }
    return records;
}

DynamicResponseData readPost(CircleJsonValues &values, const Json::Value &comment)
{
    DynamicResponseData post;
    post.commentId = values.numberText(comment, "_id");
    // Held back until "replyCMTId" is known. With "uid" "a", "replyUid" "b" and "replyCMTId" 7,
    // the post gets uid "b" and replyUid "a"; with 0 it gets uid "b" and no replyUid.
    const QString answeredUid = values.text(comment, "uid");
    const QString answeredNick = values.text(comment, "nick");
    post.comment = values.text(comment, "comment");
    post.create = values.timeText(comment, "create");
    post.replyCMTId = values.numberText(comment, "replyCMTId");
    post.uid = values.text(comment, "replyUid");
    post.nick = values.text(comment, "replyNick");
    post.setPhotoName(values.text(comment, "photoName"));
    // The comparison with "0" also covers a missing or null key, because numberText() turns its
    // default 0 into that text.
    if (post.replyCMTId != QLatin1String("0")) {
        post.replyUid = answeredUid;
        post.replyNick = answeredNick;
    }
    return post;
}

QList<DynamicResponseData> readPosts(CircleJsonValues &values, const Json::Value &comments)
{
    QList<DynamicResponseData> posts;
    posts.reserve(int(comments.size()));
    for (const Json::Value &comment : comments) {
        posts.append(readPost(values, comment));
        if (values.failed())
            return {};
    }
    return posts;
}

} // namespace CircleCommentReader
