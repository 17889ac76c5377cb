/*
 * Keeps a favourite together with the sub-records that hold its body, each on the heap and owned
 * by the favourite. The setters store copies, the copy constructor clones what `favoriteType`
 * selects, assignment goes through copy and swap, and the destructor frees every slot. The from
 * functions build a favourite out of message data and set type and record together; the to
 * functions turn a stored record back into message data. Whoever fills a favourite by the setters
 * has to set the matching type as well, since they leave it alone.
 */
#include "records/feed/favoritedata.h"

#include "bodies/linkmessagecontent.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/messages/messagecontentdata.h"

#include <utility>

namespace {

// A null source stays null, so a favourite whose record was never set can be copied.
template<typename T> T *copyOf(const T *source)
{
    return source ? new T(*source) : nullptr;
}

// Takes the pointer by reference so the slot itself is cleared; deleting a null slot does nothing.
template<typename T> void release(T *&record)
{
    delete record;
    record = nullptr;
}

// The copy is made before the old record goes, so storing a record into
// the slot that holds it is safe.
template<typename T> void replaceRecord(T *&slot, const T &record)
{
    T *copy = new T(record);
    delete slot;
    slot = copy;
}

} // namespace

FavoriteData::FavoriteData() = default;

FavoriteData::FavoriteData(const FavoriteData &other)
    : favoriteCode(other.favoriteCode)
    , createTime(other.createTime)
    , favoriteType(other.favoriteType)
    , content(other.content)
{
    // The type decides which record is cloned, not which pointers are set: a record stored under
    // another type is left out of the copy. An unknown type copies only the four plain members.
    // Slots not assigned here must default to null, because the destructor deletes all of them.
    if (favoriteType == QLatin1String("serviceMessage")) {
        serviceMessage = copyOf(other.serviceMessage);
    } else if (favoriteType == QLatin1String("serviceMixMessage")) {
        serviceMixMessage = copyOf(other.serviceMixMessage);
    } else if (favoriteType == QLatin1String("dynamicMessage")) {
        // The one type with two records; either may be null independently of the other.
        dynamicRequest = copyOf(other.dynamicRequest);
        dynamicMessage = copyOf(other.dynamicMessage);
    } else if (favoriteType == QLatin1String("chatMessage")) {
        chatMessage = copyOf(other.chatMessage);
    } else if (favoriteType == QLatin1String("webMessage")) {
        webMessage = copyOf(other.webMessage);
    }
}

FavoriteData &FavoriteData::operator=(const FavoriteData &other)
{
    // Copy first, then swap: the old sub-records are freed by the copy's
    // destructor, after the new ones exist.
    FavoriteData copy(other);
    // Assigning a favourite to itself works too, as the copy is complete before anything is
    // exchanged.
    swap(copy);
    return *this;
}

FavoriteData::~FavoriteData()
{
    release(serviceMessage);
    release(serviceMixMessage);
    release(chatMessage);
    release(dynamicRequest);
    release(dynamicMessage);
    release(webMessage);
}

// Assignment relies on this list being complete: a member added to the class but not exchanged
// here would keep its old value after an assignment. Pointers only change owner, so no record is
// copied or freed.
void FavoriteData::swap(FavoriteData &other) noexcept
{
    std::swap(favoriteCode, other.favoriteCode);
    std::swap(createTime, other.createTime);
    favoriteType.swap(other.favoriteType);
    content.swap(other.content);
    std::swap(serviceMessage, other.serviceMessage);
    std::swap(serviceMixMessage, other.serviceMixMessage);
    std::swap(chatMessage, other.chatMessage);
    std::swap(dynamicRequest, other.dynamicRequest);
    std::swap(dynamicMessage, other.dynamicMessage);
    std::swap(webMessage, other.webMessage);
}

void FavoriteData::setServiceData(const FavoriteServiceData &data)
{
    replaceRecord(serviceMessage, data);
}

void FavoriteData::setServiceMixData(const FavoriteServiceMixData &data)
{
    replaceRecord(serviceMixMessage, data);
}

void FavoriteData::setChatData(const FavoriteChatData &data)
{
    replaceRecord(chatMessage, data);
}

// Leaves a stored response in place, so a status favourite can hold both request and response.
void FavoriteData::setDynamicRequest(const DynamicRequestData &data)
{
    replaceRecord(dynamicRequest, data);
}

void FavoriteData::setDynamicResponse(const DynamicResponseData &data)
{
    replaceRecord(dynamicMessage, data);
}

void FavoriteData::setWebData(const FavoriteWebData &data)
{
    replaceRecord(webMessage, data);
}

FavoriteData FavoriteData::fromChatData(const FavoriteChatData &chat)
{
    FavoriteData favorite;
    // Must be the exact text the copy constructor compares with, or copies of this favourite would
    // lose the chat record.
    favorite.favoriteType = QStringLiteral("chatMessage");
    favorite.setChatData(chat);
    return favorite;
}

FavoriteData FavoriteData::fromServiceCardContent(const MessageContentData &card)
{
    FavoriteServiceData service;
    service.iServiceCode = card.sc;
    service.title = card.title;
    service.content = card.content;
    service.img = card.img;
    service.hlink = card.hlink;
    service.plink = card.plink;
    service.mlink = card.mlink;
    service.se = card.se;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("serviceMessage");
    favorite.setServiceData(service);
    return favorite;
}

FavoriteData FavoriteData::fromServiceMixContent(const MessageContentData &mix)
{
    FavoriteServiceMixData service;
    service.iServiceCode = mix.sc;
    service.title = mix.title;
    service.content = mix.content;
    service.se = mix.se;
    // The kind comes from the message's `srvType`; the favourite's own type is the fixed text set
    // below.
    service.type = mix.srvType;
    service.at = mix.at;
    service.imgs = mix.imgs;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("serviceMixMessage");
    favorite.setServiceMixData(service);
    return favorite;
}

FavoriteData FavoriteData::fromLinkRecord(const LinkMessageContent &link)
{
    FavoriteWebData web;
    web.t = link.t;
    web.img = link.img;
    web.hlk = link.hlk;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("webMessage");
    favorite.setWebData(web);
    return favorite;
}

LinkMessageContent FavoriteData::toLinkRecord(const FavoriteData &favorite)
{
    LinkMessageContent link;
    // Goes by the record and not by `favoriteType`; without a web record the caller gets a default
    // link.
    if (const FavoriteWebData *web = favorite.webMessage) {
        link.t = web->t;
        link.img = web->img;
        link.hlk = web->hlk;
    }
    return link;
}

MessageContentData FavoriteData::toServiceCardContent(const FavoriteData &favorite)
{
    MessageContentData card;
    // Without a service record the result is a default message, and `tp` is not set to "2" either,
    // so it does not pass for a card.
    if (const FavoriteServiceData *service = favorite.serviceMessage) {
        card.sc = service->iServiceCode;
        card.title = service->title;
        card.tp = QStringLiteral("2"); // one service card
        card.content = service->content;
        card.img = service->img;
        card.hlink = service->hlink;
        card.plink = service->plink;
        card.mlink = service->mlink;
    }
    return card;
}
