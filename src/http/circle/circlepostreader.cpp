/*
 * Builds status records from the status objects of a reply, with a Block switching the optional
 * keys on or off. read() fills a whole record and leaves card, topic, place, pictures and praises
 * to helpers and the comments to CircleCommentReader; readRefreshed() fills the smaller set that a
 * batch refresh carries. Faults gather in the shared CircleJsonValues and do not stop a record
 * halfway, so a returned record counts only if values.failed() is still false. The address inside
 * a status is the exception, as its faults stay local.
 */
#include "circle/circlepostreader.h"

#include "circle/circlecommentreader.h"
#include "circle/circlejsonvalues.h"
#include "json/jsonaccess.h"

namespace CirclePostReader {

namespace {

void readPictures(CircleJsonValues &values, const Json::Value &pictures,
                  DynamicResponseData *post)
{
    for (const Json::Value &picture : pictures) {
        // Id and size text are appended together, even when empty, so both lists keep the same
        // index for a picture.
        post->pictures.append(values.text(picture, "photoid"));
        post->pictureSizes.append(values.text(picture, "size"));
        // Only a picture with both sides known gets a dimension, so the list
        // of dimensions may be shorter than the pictures.
        QSize dimension;
        // A default QSize is -1 by -1, and isEmpty() is true while either side is zero or less. A
        // picture with width 640 and no height stays at 640 by -1 and is left out, as is one whose
        // height is 0.
        const Json::Value &width = values.member(picture, "width");
        if (!width.isNull())
            dimension.setWidth(values.toNumber(width));
        const Json::Value &height = values.member(picture, "height");
        if (!height.isNull())
            dimension.setHeight(values.toNumber(height));
        if (!dimension.isEmpty())
            post->pictureDimensions.append(dimension);
    }
}

QList<DynamicPraiseData> readPraises(CircleJsonValues &values, const Json::Value &praises)
{
    QList<DynamicPraiseData> list;
    list.reserve(int(praises.size()));
    // The loop does not stop at a fault; the flag in `values` stays set and whoever called read()
    // or readRefreshed() finds it there.
    for (const Json::Value &praise : praises) {
        DynamicPraiseData record;
        record.uid = values.text(praise, "uid");
        record.nick = values.text(praise, "nick");
        list.append(record);
    }
    return list;
}

// "address" holds a JSON document of its own with the province, city and
// district; an address that does not read leaves both texts empty.
void readLocation(CircleJsonValues &values, const Json::Value &status, DynamicResponseData *post)
{
    post->location.lat = values.real(status, "lat");
    post->location.lng = values.real(status, "lng");
    const QString address = values.text(status, "address");
    Json::Value parts;
    if (address.isEmpty() || !JsonAccess::parseObject(address, &parts))
        return;
    // A reader of its own keeps a fault in the address away from `values`: a bad address costs the
    // status its place texts, not the whole reply.
    CircleJsonValues partValues;
    const QString province = partValues.text(parts, "province");
    const QString city = partValues.text(parts, "city");
    const QString district = partValues.text(parts, "district");
    if (partValues.failed())
        return;
    // Province "A", city "B" and district "C" give the address "ABC" and the region "A;B;C". A
    // missing city gives "A;;C", so the parts keep their positions in the region.
    post->location.address = province + city + district;
    post->region = province + QLatin1Char(';') + city + QLatin1Char(';') + district;
}

} // namespace

QString readTopic(CircleJsonValues &values, const Json::Value &status, Block::Topics form)
{
    const Json::Value &topics = values.member(status, "topics");
    if (topics.isNull())
        return QString();
    if (!topics.isArray()) {
        values.fail();
        return QString();
    }
    if (topics.empty())
        return QStringLiteral("-1");
    // Only the first topic counts: [5, 9] gives "5". The number form forces the id through a
    // 32-bit int, while the text form keeps it as it was written.
    const Json::Value &first = topics[0];
    return form == Block::TopicAsText ? values.toText(first)
                                      : QString::number(values.toNumber(first));
}

void readCard(CircleJsonValues &values, const Json::Value &object, const QString &type,
              DynamicResponseData *post)
{
    // Tested before "info" is touched, so a malformed "info" cannot fail a status that has no
    // card. The length test keeps "12" from passing as type 1.
    if (type.size() != 1 || type.at(0) < QLatin1Char('1') || type.at(0) > QLatin1Char('5'))
        return; // no card
    const QString info = values.text(object, "info");
    // The test above leaves '1' to '5', so the default branch is type 5. The card parses the text
    // without access to `values`, so its own parsing cannot set the reply's fault flag.
    switch (type.at(0).toLatin1()) {
    case '1':
        post->topicCard.fromJson(info);
        break;
    case '2':
        post->serviceCard.fromJson(info);
        break;
    case '3':
        post->videoInfo.fromJson(info);
        break;
    case '4':
        post->voteCard.fromJson(info);
        break;
    default:
        post->linkCard.fromJson(info);
        break;
    }
}

DynamicResponseData read(CircleJsonValues &values, const Json::Value &status, const Block &block)
{
    DynamicResponseData post;
    post.sticky = block.sticky;
    post.pinned = block.sticky;
    post.statusId = values.numberText(status, "_id");
    post.uid = values.text(status, "uid");
    post.nick = values.text(status, "nick");
    post.setPhotoName(values.text(status, "photoName"));
    post.content = values.text(status, "content");
    // A key that the block switches off is not looked up at all: the member keeps the record's
    // default, and a malformed value under that key does not fail the list.
    if (block.title)
        post.title = values.text(status, "title");
    post.create = values.timeText(status, "create");
    post.countComment = values.number(status, "countComment");
    post.readCount = values.number(status, "readCount");
    post.countPraise = values.number(status, "countPraise");
    if (block.isForum)
        post.isForum = values.flag(status, "isForum");
    if (block.essense)
        post.essense = values.flag(status, "essense");
    if (block.audited)
        post.audited = values.number(status, "audited");
    if (block.topicName)
        post.topicName = values.text(status, "topicName");
    if (block.topics != Block::NoTopics)
        post.topics = readTopic(values, status, block.topics);
    post.type = values.numberText(status, "type");
    readCard(values, status, post.type, &post);
    // Praised by the user only when the service says 1.
    const Json::Value &praiseFlag = values.member(status, "praiseFlag");
    // Stricter than the flag in readRefreshed(), since a 2 counts as not praised here.
    post.praiseFlag = !praiseFlag.isNull() && values.toNumber(praiseFlag) == 1;
    readLocation(values, status, &post);
    readPictures(values, values.array(status, "pictures"), &post);
    post.praises = readPraises(values, values.array(status, "praises"));
    const Json::Value &comments = values.array(status, "comments");
    // The block decides which member receives the comments, replies or comments; the other stays
    // empty, so a reader of the record must know which block was used.
    if (block.comments == Block::CommentPosts)
        post.replies = CircleCommentReader::readPosts(values, comments);
    else
        post.comments = CircleCommentReader::readRecords(values, comments);
    return post;
}

void readList(CircleJsonValues &values, const Json::Value &statuses, const Block &block,
              QList<DynamicResponseData> *posts)
{
    if (statuses.isNull())
        return;
    if (!statuses.isArray()) {
        values.fail();
        return;
    }
    // Sized on top of what the list already holds, as several lists may be appended to the same
    // one.
    posts->reserve(posts->size() + int(statuses.size()));
    for (const Json::Value &status : statuses) {
        posts->append(read(values, status, block));
        // Stops with the faulty status already appended and earlier ones still in place. The
        // caller has to check values.failed() before it uses the list.
        if (values.failed())
            return;
    }
}

// Members such as uid, content, create and pictures stay at their defaults, so the result can
// update a status that is already held, matched by statusId, but cannot replace it.
DynamicResponseData readRefreshed(CircleJsonValues &values, const Json::Value &status)
{
    DynamicResponseData post;
    post.statusId = values.numberText(status, "_id");
    post.countComment = values.number(status, "countComment");
    post.readCount = values.number(status, "readCount");
    post.countPraise = values.number(status, "countPraise");
    post.praiseFlag = values.flag(status, "praiseFlag");
    post.isForum = values.flag(status, "isForum");
    post.essense = values.flag(status, "essense");
    post.type = values.numberText(status, "type");
    post.topicName = values.text(status, "topicName");
    post.topics = readTopic(values, status, Block::TopicAsNumber);
    readCard(values, status, post.type, &post);
    post.praises = readPraises(values, values.array(status, "praises"));
    post.comments = CircleCommentReader::readRecords(values, values.array(status, "comments"));
    return post;
}

} // namespace CirclePostReader
