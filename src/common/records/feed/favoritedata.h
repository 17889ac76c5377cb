#pragma once

#include <QMetaType>
#include <QString>

struct DynamicRequestData;
struct DynamicResponseData;
struct FavoriteChatData;
struct FavoriteServiceData;
struct FavoriteServiceMixData;
struct FavoriteWebData;
struct LinkMessageContent;
struct MessageContentData;
namespace Json {
class Value;
}

// One favourites item. It owns the body of the favourite as the one optional
// sub-record its kind names; a copy holds its own copy of that sub-record only,
// so no two items ever share one.
struct FavoriteData
{
    FavoriteData();
    FavoriteData(const FavoriteData &other);
    // The result is what the copy constructor gives; assigning an item to
    // itself leaves it intact.
    FavoriteData &operator=(const FavoriteData &other);
    ~FavoriteData();

    void swap(FavoriteData &other) noexcept;

    // Fills the item from one element of the favourites list reply. A member
    // of a type it cannot take reads as absent; every other member is still
    // read, and nothing is reported. The sub-record of the five known kinds
    // is always made, from defaults when "content" is missing.
    void fromJson(const Json::Value &item);
    // The item as the add request sends it: "favoriteType" and the "content"
    // of its kind, in jsoncpp's styled form.
    static QString toJson(const FavoriteData &favorite);

    // Each replaces the kind's sub-record with one read from `content`.
    void readServiceContent(const Json::Value &content);
    void readServiceMixContent(const Json::Value &content);
    void readChatContent(const Json::Value &content);
    void readDynamicContent(const Json::Value &content);
    void readWebContent(const Json::Value &content);
    // A service content held as JSON text; a text that does not parse
    // changes nothing.
    void readServiceContentText(const QString &text);

    // The sub-record held, or null. A setter frees the one held and keeps a
    // copy of the given one.
    FavoriteServiceData *getServiceData() const { return serviceMessage; }
    FavoriteServiceMixData *getServiceMixData() const { return serviceMixMessage; }
    FavoriteChatData *getChatData() const { return chatMessage; }
    DynamicRequestData *getDynamicRequest() const { return dynamicRequest; }
    DynamicResponseData *getDynamicResponse() const { return dynamicMessage; }
    FavoriteWebData *getWebData() const { return webMessage; }
    void setServiceData(const FavoriteServiceData &data);
    void setServiceMixData(const FavoriteServiceMixData &data);
    void setChatData(const FavoriteChatData &data);
    void setDynamicRequest(const DynamicRequestData &data);
    void setDynamicResponse(const DynamicResponseData &data);
    void setWebData(const FavoriteWebData &data);

    // A new favourite of the message a user saves.
    static FavoriteData fromChatData(const FavoriteChatData &chat);
    static FavoriteData fromServiceCardContent(const MessageContentData &card);
    static FavoriteData fromServiceMixContent(const MessageContentData &mix);
    static FavoriteData fromLinkRecord(const LinkMessageContent &link);
    // The message a favourite is shared or forwarded as; empty when the
    // favourite holds no body of that kind.
    static LinkMessageContent toLinkRecord(const FavoriteData &favorite);
    static MessageContentData toServiceCardContent(const FavoriteData &favorite);

    qint64 favoriteCode = 0;
    qint64 createTime = 0;
    // "serviceMessage", "serviceMixMessage", "chatMessage", "dynamicMessage"
    // or "webMessage"; any other kind carries no body.
    QString favoriteType;
    QString content; // the item's "content" object as indented JSON text
    FavoriteServiceData *serviceMessage = nullptr;
    FavoriteServiceMixData *serviceMixMessage = nullptr;
    FavoriteChatData *chatMessage = nullptr;
    DynamicRequestData *dynamicRequest = nullptr;
    DynamicResponseData *dynamicMessage = nullptr;
    FavoriteWebData *webMessage = nullptr;
};

Q_DECLARE_METATYPE(FavoriteData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int favoritedataMetaTypeIds[] = {
    qRegisterMetaType<FavoriteData>("FavoriteData"),
};
