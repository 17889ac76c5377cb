#pragma once

#include <Qt>

// The data roles of a favourites row: the list view writes them, the row
// painter reads 368 to 376 and the menu reads 368, 377, 378 and 380.
namespace FavoriteRowRoles {
enum Role {
    Kind = 368, // QString: favoriteType; "invalidMessage" for unsupported favourites
    AttachmentType = 369, // QString: a post's attachment type, "3" a video
    TextLines = 370, // int: lines of text above the picture (body kind 3)
    BodyKind = 371, // int: 1 text, 2 picture, 3 text and picture, 4 file
    HeadPath = 372, // QString
    Name = 373, // QString
    Body = 374, // QString; for a file: icon path, name and size joined by "<>"
    PicturePath = 375, // QString
    TimeText = 376, // QString
    Link = 377, // QString: a service card's or web link's address
    Code = 378, // qint64: favoriteCode
    ServiceCode = 379, // QString: iServiceCode of a service card
    NoShare = 380, // bool: the card's "se" flag, no forward or share
    // The list's own: the modification times of PicturePath's and HeadPath's
    // files when they were set (FavoriteRowPicture); the painter's cache keys.
    PictureStamp = 381, // qint64 ns, 0 when the file was missing
    HeadStamp = 382, // qint64 ns, 0 when the file was missing
};

enum BodyKindValue { TextBody = 1, PictureBody = 2, TextAndPictureBody = 3, FileBody = 4 };

inline const char *const kInvalidKind = "invalidMessage";
inline const char *const kFileSeparator = "<>";
// What a service-account, mixed service-account or link row shows while its
// picture is on its way, after the download failed, or when it does not load.
inline const char *const kLinkPicturePlaceholder
    = "Resources/images/favorite/serviceMsgPicFailed.png";
} // namespace FavoriteRowRoles
