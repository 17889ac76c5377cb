#pragma once

#include <QString>

// Where the user's emoticon files and the built-in set files lie.
namespace EmoticonPaths {

// The application-data location made absolute, "/designEmotion/" and the
// user id (made a plain name). Not created here.
QString userFolder(const QString &userId);
// The group list file inside a user folder.
QString groupListFile(const QString &userFolder);
// The absolute path of a built-in set's file for the current language, when
// the group is one of the seven sets with a file (compared in translated
// form); an empty text for any other group.
QString setFilePath(const QString &group);
// A group folder name as stored in the group list is used only when it is a
// single plain name: not empty, not "." or "..", no separator, no NUL.
bool isSafeFolderName(const QString &name);
// A picture name read from a group or list file: a plain file name that fits
// a file system's name limit.
bool isSafePictureName(const QString &name);

} // namespace EmoticonPaths
