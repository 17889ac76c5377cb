#include "records/feed/favoritedata.h"

#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"

#include <utility>

namespace {

template<typename T> T *copyOf(const T *source)
{
    return source ? new T(*source) : nullptr;
}

template<typename T> void release(T *&record)
{
    delete record;
    record = nullptr;
}

} // namespace

FavoriteData::FavoriteData() = default;

FavoriteData::FavoriteData(const FavoriteData &other)
    : favoriteCode(other.favoriteCode)
    , createTime(other.createTime)
    , favoriteType(other.favoriteType)
    , content(other.content)
{
    if (favoriteType == QLatin1String("serviceMessage")) {
        serviceMessage = copyOf(other.serviceMessage);
    } else if (favoriteType == QLatin1String("serviceMixMessage")) {
        serviceMixMessage = copyOf(other.serviceMixMessage);
    } else if (favoriteType == QLatin1String("dynamicMessage")) {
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
