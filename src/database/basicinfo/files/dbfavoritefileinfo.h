#pragma once

#include <QString>

// Where a favorite file's downloaded copy was saved ("favoriteFileLocalInfo"),
// on the main connection. Nothing is logged.
class DBFavoriteFileInfo
{
public:
    // The result of the insert: false when the id already has a path.
    static bool saveFilePath(const QString &fileId, const QString &filePath);
    // The stored path, empty when there is none.
    // Records the path in place of any earlier one of the id.
    static bool replaceFilePath(const QString &fileId, const QString &filePath);
    static QString getFilePath(const QString &fileId);
    static bool deleteFilePath(const QString &fileId);
};
