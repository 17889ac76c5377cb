#pragma once

#include <QString>

// The static helpers every component shares.
class CommonFun
{
public:
    // The local path of a head picture: the default picture for an empty,
    // default or unusable name; a shipped system avatar from the program's
    // folder; otherwise the picture in the user's design head picture folder.
    // A name without a suffix gets ".jpg".
    static QString getHeadImagePath(const QString &photoName);
    // True when the name occurs in the list text of the shipped avatars.
    static bool isSystemAvatarName(const QString &photoName);
};
