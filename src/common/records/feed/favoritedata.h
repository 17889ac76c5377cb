#pragma once

#include <QMetaType>
#include <QString>

struct DynamicRequestData;
struct DynamicResponseData;
struct FavoriteChatData;
struct FavoriteServiceData;
struct FavoriteServiceMixData;
struct FavoriteWebData;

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
