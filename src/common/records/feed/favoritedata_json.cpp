/*
 * Turns one element of the favourites list into the sub-record its kind names, and an item back
 * into the JSON of the add request. Reading starts at fromJson(), which picks a read method by
 * favoriteType; that method wraps the content in a FavoriteItemFields, fills a local record and
 * hands it to a setter. The wrapper does the type checks, so a bad member costs only itself.
 * Writing starts at toJson(), which picks a builder by the same kind. For a "dynamicMessage" the
 * two directions use different records: reading fills dynamicMessage, writing takes
 * dynamicRequest.
 */
#include "records/feed/favoritedata.h"

#include "log/clogmanger.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <json/value.h>

#include <cmath>
#include <optional>

namespace {

// The upper bound is exclusive and the lower one inclusive. The largest qint64, 2^63 - 1, has no
// exact double and would round up to 2^63, so a "not above the maximum" test would let an
// overflowing value through.
constexpr double kFavoriteInt64End = 9223372036854775808.0; // 2^63
constexpr double kFavoriteInt64Min = -9223372036854775808.0;

// The members of one object of a favourite item. A member of a type its
// conversion refuses reads as absent, with one DEBUG line that names it (never
// its value, which is the user's); a missing member or null is no fault.
class FavoriteItemFields
{
public:
    FavoriteItemFields(const Json::Value &object, const char *what)
        : m_reader(object)
        , m_what(what)
    {
        // Null stays silent because an item without "content" arrives here as null, which is no
        // fault.
        if (!object.isObject() && !object.isNull())
            IMLOG_DEBUG << "favorite item: " << what << " is no object; its members read as absent";
    }

    bool isObject() const { return m_reader.isObject(); }
    const Json::Value &value(const char *key) const { return m_reader.value(key); }

    void skip(const char *key) const
    {
        IMLOG_DEBUG << "favorite item: " << m_what << " member \"" << key
                    << "\" has a value it cannot take; read as absent";
    }

    // A string as it is, a number or flag as its JSON text, null as empty.
    QString text(const char *key) const
    {
        // A missing member and a refused one both come back as the default; only this flag tells
        // them apart for the DEBUG line.
        bool wrong = false;
        const QString result = JsonAccess::toText(value(key), QString(), &wrong);
        if (wrong)
            skip(key);
        return result;
    }

    // True for true or a non-zero number.
    bool flag(const char *key) const
    {
        bool wrong = false;
        const bool result = JsonAccess::toBool(value(key), false, &wrong);
        if (wrong)
            skip(key);
        return result;
    }

    double real(const char *key) const
    {
        bool wrong = false;
        const double result = JsonAccess::toDouble(value(key), 0, &wrong);
        if (wrong)
            skip(key);
        return result;
    }

    // An integer exactly as sent; a real cut toward zero. A real beyond the
    // 64-bit range, or anything but a number, gives nothing: a code altered
    // on its way in would name another favourite.
    std::optional<qint64> number(const char *key) const
    {
        // 12 and 12.0 both leave through isInt64() as 12; 12.7 gives 12 and -12.7 gives -12
        // through the real branch. An unsigned value above the signed range matches neither test
        // and is skipped, as is the text "12".
        const Json::Value &v = value(key);
        if (v.isNull())
            return std::nullopt;
        if (v.isInt64()) // an integer, or a real with an integral value in range
            return v.asInt64();
        if (v.type() == Json::realValue) {
            const double real = v.asDouble();
            // The range is checked before the cast because converting a double outside qint64 is
            // undefined behaviour.
            if (std::isfinite(real) && real >= kFavoriteInt64Min && real < kFavoriteInt64End)
                return qint64(std::trunc(real));
        }
        skip(key);
        return std::nullopt;
    }

    // The 64-bit numbers of a picture: as number(), and true counts 1, false
    // 0, as jsoncpp converts them.
    qint64 int64(const char *key) const
    {
        // Flags are handled first, since number() would refuse them and the picture would get 0
        // for true.
        const Json::Value &v = value(key);
        if (v.isBool())
            return v.asBool() ? 1 : 0;
        return number(key).value_or(0);
    }

    // A string unchanged, an object as its styled text, anything else empty.
    QString stringOrObject(const char *key) const
    {
        // Lets a body arrive either as JSON text or as a nested object; the callers get text in
        // both cases.
        const Json::Value &v = value(key);
        if (v.isString())
            return text(key);
        if (v.isObject())
            return JsonAccess::writeStyled(v);
        if (!v.isNull())
            skip(key);
        return QString(QLatin1String(""));
    }

    // The array under `key`; null or missing gives an empty one, any other
    // value too, after its DEBUG line.
    const Json::Value &array(const char *key) const
    {
        // Static because the result is returned by reference: a local array would be gone before
        // the caller's loop starts.
        static const Json::Value empty(Json::arrayValue);
        const Json::Value &v = value(key);
        if (v.isArray())
            return v;
        if (!v.isNull())
            skip(key);
        return empty;
    }

private:
    JsonReader m_reader;
    // Only the pointer is kept, not the characters, so the name must outlive this object; string
    // literals do.
    const char *m_what;
};

// The elements of an array that are objects, in order; each other element is
// left out with its DEBUG line.
template<typename Each>
void favoriteForEachObject(const FavoriteItemFields &fields, const char *key, Each each)
{
    // The key serves twice: it finds the array, and it names the element's own fields object in
    // DEBUG lines. A refused member of a picture is thus reported under "imgs" or "pictures",
    // without its position.
    for (const Json::Value &element : fields.array(key)) {
        if (element.isObject())
            each(FavoriteItemFields(element, key));
        else
            fields.skip(key);
    }
}

// A post's address travels as JSON text holding an object of province, city
// and district; shown, the three run together.
QString favoriteAddressFromText(const FavoriteItemFields &fields)
{
    // Two levels of JSON are undone here: the member is a text, and that text is parsed again. One
    // that does not parse gives an empty address without a DEBUG line; one that parses to
    // something other than an object is reported.
    const QString text = fields.text("address");
    Json::Value parsed;
    if (!JsonAccess::parse(text, &parsed))
        return QString(QLatin1String(""));
    if (!parsed.isObject()) {
        fields.skip("address");
        return QString(QLatin1String(""));
    }
    const FavoriteItemFields address(parsed, "address");
    return address.text("province") + address.text("city") + address.text("district");
}

// The attachment card of a post from its body text, by the post's type.
void favoriteReadAttachmentCard(DynamicResponseData &post, const QString &body)
{
    // post.type must already be set when this runs. With any type other than "1" to "5", the empty
    // one included, the body is ignored and the cards keep their defaults.
    if (post.type == QLatin1String("1"))
        post.topicCard.fromJson(body);
    else if (post.type == QLatin1String("2"))
        post.serviceCard.fromJson(body);
    else if (post.type == QLatin1String("3"))
        post.videoInfo.fromJson(body);
    else if (post.type == QLatin1String("4"))
        post.voteCard.fromJson(body);
    else if (post.type == QLatin1String("5"))
        post.linkCard.fromJson(body);
}

Json::Value favoriteText(const QString &text)
{
    return JsonAccess::fromText(text);
}

// The address object a post is saved with, from "province;city;district";
// missing parts are written empty.
QString favoriteAddressText(const QString &address)
{
    // An empty address stays an empty text instead of becoming an object with three empty members.
    if (address.isEmpty())
        return QString(QLatin1String(""));
    // value() returns an empty string past the end of the list, so "A;B" gives province A, city B
    // and an empty district. A fourth part, as in "A;B;C;D", is dropped.
    const QStringList parts = address.split(QLatin1Char(';'));
    Json::Value object(Json::objectValue);
    object["province"] = favoriteText(parts.value(0));
    object["city"] = favoriteText(parts.value(1));
    object["district"] = favoriteText(parts.value(2));
    return JsonAccess::writeStyled(object);
}

// The numbers match the type texts that favoriteReadAttachmentCard() compares with, so the two
// must be changed together.
QString favoriteAttachmentCardText(const DynamicRequestData &request)
{
    switch (request.type) {
    case 1:
        return DynamicTopicCard::toJson(request.topicCard);
    case 2:
        return DynamicServiceCard::toJson(request.serviceCard);
    case 3:
        return DynamicVideoInfo::toJson(request.videoInfo);
    case 4:
        return DynamicVoteCard::toJson(request.voteCard);
    case 5:
        return DynamicLinkCard::toJson(request.linkCard);
    default:
        return QString();
    }
}

Json::Value favoriteServiceContent(const FavoriteServiceData &service)
{
    Json::Value content(Json::objectValue);
    content["iServiceCode"] = favoriteText(service.iServiceCode);
    content["serviceName"] = favoriteText(service.serviceName);
    content["serviceIcon"] = favoriteText(service.serviceIcon);
    content["title"] = favoriteText(service.title);
    content["content"] = favoriteText(service.content);
    content["img"] = favoriteText(service.img);
    content["hlink"] = favoriteText(service.hlink);
    content["plink"] = favoriteText(service.plink);
    content["mlink"] = favoriteText(service.mlink);
    content["se"] = service.se;
    return content;
}

// "type" goes out as a number; readServiceMixContent() goes through text and therefore accepts it
// as a number or as a text.
Json::Value favoriteServiceMixContent(const FavoriteServiceMixData &mix)
{
    Json::Value content(Json::objectValue);
    content["iServiceCode"] = favoriteText(mix.iServiceCode);
    content["serviceName"] = favoriteText(mix.serviceName);
    content["serviceIcon"] = favoriteText(mix.serviceIcon);
    content["title"] = favoriteText(mix.title);
    content["content"] = favoriteText(mix.content);
    content["at"] = favoriteText(mix.at);
    content["type"] = mix.type;
    content["se"] = mix.se;
    // The first append() turns the null into an array, so "imgs" is sent as null or as a filled
    // array, but not as an empty one.
    Json::Value imgs; // null without pictures
    for (const PicMessageContent &picture : mix.imgs) {
        Json::Value img(Json::objectValue);
        img["id"] = favoriteText(picture.id);
        img["fid"] = favoriteText(picture.fid);
        // The casts name jsoncpp's own 64-bit type. Where qint64 is a different type of the same
        // width, passing it directly would be ambiguous between the number constructors of
        // Json::Value.
        img["sz"] = Json::Int64(picture.sz);
        img["w"] = Json::Int64(picture.w);
        img["h"] = Json::Int64(picture.h);
        // The reader takes the kind from "type"; the add request names it "tp".
        img["tp"] = Json::Int64(picture.tp);
        imgs.append(img);
    }
    content["imgs"] = imgs;
    return content;
}

// The author is sent as "creater" alone; employeeCode, nickName and photoName are read from a
// reply but not written here.
Json::Value favoriteChatContent(const FavoriteChatData &chat)
{
    Json::Value content(Json::objectValue);
    content["creater"] = favoriteText(chat.creater);
    content["body"] = favoriteText(chat.body);
    content["subType"] = chat.subType;
    // Left out when empty, so the member's presence means there is an id.
    if (!chat.requestId.isEmpty())
        content["requestId"] = favoriteText(chat.requestId);
    return content;
}

Json::Value favoriteWebContent(const FavoriteWebData &web)
{
    Json::Value content(Json::objectValue);
    content["creater"] = favoriteText(web.creater);
    content["t"] = favoriteText(web.t);
    content["img"] = favoriteText(web.img);
    content["hlk"] = favoriteText(web.hlk);
    return content;
}

Json::Value favoriteDynamicContent(const DynamicRequestData &request)
{
    Json::Value content(Json::objectValue);
    content["creater"] = favoriteText(request.reservedText1); // the author's id
    content["content"] = favoriteText(request.content);
    content["lat"] = request.reservedReal1; // latitude
    content["lng"] = request.reservedReal2; // longitude
    content["address"] = favoriteText(favoriteAddressText(request.reservedText5));
    // Without pictures the member is missing altogether, unlike "imgs" of a service mix, which is
    // then null.
    if (!request.picUrls.isEmpty()) {
        Json::Value pictures(Json::arrayValue);
        // picUrls and picSizes are parallel lists: entry i of one belongs to entry i of the other,
        // and picUrls sets the count.
        for (int i = 0; i < request.picUrls.size(); ++i) {
            Json::Value picture(Json::objectValue);
            picture["photoid"] = favoriteText(request.picUrls.at(i));
            // A size the list lacks, or one that is no number, is 0.
            picture["size"] = request.picSizes.value(i).toInt(nullptr, 10);
            pictures.append(picture);
        }
        content["pictures"] = pictures;
    }
    // Type 0 is a post without a card and sends "type" only. Type 3 sends 3 and the video card as
    // text in "body". A type outside 0 to 5, such as 6 or -1, sends neither member.
    if (request.type >= 0 && request.type <= 5) {
        content["type"] = request.type;
        if (request.type > 0)
            content["body"] = favoriteText(favoriteAttachmentCardText(request));
    }
    return content;
}

} // namespace

void FavoriteData::fromJson(const Json::Value &item)
{
    const FavoriteItemFields fields(item, "item");
    // An absent code leaves the value the item already had, which is 0 only on a fresh item; the
    // time behaves the same way. favoriteType, by contrast, is overwritten even when missing.
    if (const std::optional<qint64> code = fields.number("favoriteCode"))
        favoriteCode = *code;
    if (const std::optional<qint64> time = fields.number("createTime"))
        createTime = *time;
    // Has to be read before the content, since it decides which read method runs.
    favoriteType = fields.text("favoriteType");
    const Json::Value &itemContent = fields.value("content");
    if (favoriteType == QLatin1String("serviceMessage"))
        readServiceContent(itemContent);
    else if (favoriteType == QLatin1String("serviceMixMessage"))
        readServiceMixContent(itemContent);
    else if (favoriteType == QLatin1String("chatMessage"))
        readChatContent(itemContent);
    else if (favoriteType == QLatin1String("dynamicMessage"))
        readDynamicContent(itemContent);
    else if (favoriteType == QLatin1String("webMessage"))
        readWebContent(itemContent);
    // Written for unknown kinds too, so their content is still kept as text although no sub-record
    // is made.
    content = JsonAccess::writeStyled(itemContent);
}

void FavoriteData::readServiceContent(const Json::Value &itemContent)
{
    const FavoriteItemFields fields(itemContent, "content");
    FavoriteServiceData service;
    service.iServiceCode = fields.text("iServiceCode");
    service.serviceName = fields.text("serviceName");
    service.serviceIcon = fields.text("serviceIcon");
    service.title = fields.text("title");
    service.content = fields.text("content");
    service.img = fields.text("img");
    service.hlink = fields.text("hlink");
    service.plink = fields.text("plink");
    service.mlink = fields.text("mlink");
    service.se = fields.flag("se");
    // The setter frees the record held before, so a pointer taken earlier from getServiceData()
    // dangles after this call.
    setServiceData(service);
}

void FavoriteData::readServiceMixContent(const Json::Value &itemContent)
{
    const FavoriteItemFields fields(itemContent, "content");
    FavoriteServiceMixData mix;
    mix.serviceName = fields.text("serviceName");
    mix.serviceIcon = fields.text("serviceIcon");
    mix.title = fields.text("title");
    mix.content = fields.text("content");
    mix.at = fields.text("at");
    mix.iServiceCode = fields.text("iServiceCode");
    mix.se = fields.flag("se");
    // Going through text accepts both 3 and "3". A text that is no decimal integer, such as "abc"
    // or an empty one, gives 0.
    mix.type = fields.text("type").toInt(nullptr, 10);
    favoriteForEachObject(fields, "imgs", [&mix](const FavoriteItemFields &img) {
        PicMessageContent picture;
        picture.id = img.text("id");
        picture.fid = img.text("fid");
        picture.sz = img.int64("sz");
        picture.w = img.int64("w");
        picture.h = img.int64("h");
        picture.tp = img.int64("type");
        mix.imgs.append(picture);
    });
    setServiceMixData(mix);
}

void FavoriteData::readChatContent(const Json::Value &itemContent)
{
    const FavoriteItemFields fields(itemContent, "content");
    FavoriteChatData chat;
    chat.creater = fields.text("creater");
    chat.employeeCode = fields.text("employeeCode");
    chat.nickName = fields.text("nickName");
    chat.photoName = fields.text("photoName");
    // Only an integral number that fits; a type named otherwise is no type.
    const Json::Value &subType = fields.value("subType");
    // 4 and 4.0 are taken, while "4" and 4.5 are skipped and leave the default of
    // FavoriteChatData.
    if (subType.isInt())
        chat.subType = subType.asInt();
    else if (!subType.isNull())
        fields.skip("subType");
    chat.body = fields.stringOrObject("body");
    setChatData(chat);
}

void FavoriteData::readDynamicContent(const Json::Value &itemContent)
{
    const FavoriteItemFields fields(itemContent, "content");
    DynamicResponseData post;
    post.uid = fields.text("creater");
    post.nick = fields.text("nickName");
    post.employeeCode = fields.text("employeeCode");
    post.createrPhotoName = fields.text("photoName");
    post.content = fields.text("content");
    // The time is kept as decimal text, and a missing or refused one becomes "0", not an empty
    // string.
    post.create = QString::number(fields.number("create").value_or(0));
    // Both 3 and "3" end up as the text "3", the form the card selection compares with.
    const Json::Value &type = fields.value("type");
    if (type.isInt())
        post.type = QString::number(type.asInt());
    else if (type.isString())
        post.type = fields.text("type");
    else if (!type.isNull())
        fields.skip("type");
    // Must follow the reading of the type, which selects the card that receives the body.
    favoriteReadAttachmentCard(post, fields.stringOrObject("body"));
    post.location.lat = fields.real("lat");
    post.location.lng = fields.real("lng");
    post.location.address = favoriteAddressFromText(fields);
    // Only the photo id is taken; the "size" that the add request writes is not read back.
    favoriteForEachObject(fields, "pictures", [&post](const FavoriteItemFields &picture) {
        post.pictures.append(picture.text("photoid"));
    });
    setDynamicResponse(post);
}

void FavoriteData::readWebContent(const Json::Value &itemContent)
{
    const FavoriteItemFields fields(itemContent, "content");
    FavoriteWebData web;
    web.creater = fields.text("creater");
    web.employeeCode = fields.text("employeeCode");
    web.nickName = fields.text("nickName");
    web.photoName = fields.text("photoName");
    web.t = fields.text("t");
    web.img = fields.text("img");
    web.hlk = fields.text("hlk");
    setWebData(web);
}

void FavoriteData::readServiceContentText(const QString &text)
{
    Json::Value parsed;
    // Only the parse is checked here. A parsed value that is no object still goes on, and replaces
    // the held record with one of defaults.
    if (JsonAccess::parse(text, &parsed))
        readServiceContent(parsed);
}

QString FavoriteData::toJson(const FavoriteData &favorite)
{
    // The kind alone selects the body, whichever sub-records are held. If the matching one is
    // null, "content" is sent as null. favoriteCode and createTime are not part of the request.
    const QString &kind = favorite.favoriteType;
    Json::Value itemContent; // null for a kind without a body
    if (kind == QLatin1String("serviceMessage")) {
        if (favorite.serviceMessage)
            itemContent = favoriteServiceContent(*favorite.serviceMessage);
    } else if (kind == QLatin1String("serviceMixMessage")) {
        if (favorite.serviceMixMessage)
            itemContent = favoriteServiceMixContent(*favorite.serviceMixMessage);
    } else if (kind == QLatin1String("dynamicMessage")) {
        if (favorite.dynamicRequest)
            itemContent = favoriteDynamicContent(*favorite.dynamicRequest);
    } else if (kind == QLatin1String("chatMessage")) {
        if (favorite.chatMessage)
            itemContent = favoriteChatContent(*favorite.chatMessage);
    } else if (kind == QLatin1String("webMessage")) {
        if (favorite.webMessage)
            itemContent = favoriteWebContent(*favorite.webMessage);
    }
    Json::Value root(Json::objectValue);
    root["favoriteType"] = favoriteText(kind);
    root["content"] = itemContent;
    return JsonAccess::writeStyled(root);
}
