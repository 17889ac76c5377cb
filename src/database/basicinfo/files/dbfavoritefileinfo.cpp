#include "basicinfo/files/dbfavoritefileinfo.h"

#include "core/db.h"
#include "core/dbsql.h"

#include <QSqlQuery>

// The file id binds as the reader and the delete bind it: a missing id is the
// empty text, so the key holds for it as for any other id.
bool DBFavoriteFileInfo::saveFilePath(const QString &fileId, const QString &filePath)
{
    return DBSql::run(DB::getBasicInfoDB(),
                      QStringLiteral("INSERT INTO favoriteFileLocalInfo (fileId, filePath) "
                                     "VALUES (?, ?)"),
                      { DBSql::nonNull(fileId), filePath })
        .ok;
}

bool DBFavoriteFileInfo::replaceFilePath(const QString &fileId, const QString &filePath)
{
    return DBSql::run(DB::getBasicInfoDB(),
                      QStringLiteral("INSERT OR REPLACE INTO favoriteFileLocalInfo "
                                     "(fileId, filePath) VALUES (?, ?)"),
                      { DBSql::nonNull(fileId), filePath })
        .ok;
}

QString DBFavoriteFileInfo::getFilePath(const QString &fileId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT filePath FROM favoriteFileLocalInfo WHERE fileId = ?"),
                    { DBSql::nonNull(fileId) })
        && query.next())
        return query.value(0).toString();
    return QString();
}

bool DBFavoriteFileInfo::deleteFilePath(const QString &fileId)
{
    return DBSql::run(DB::getBasicInfoDB(),
                      QStringLiteral("DELETE FROM favoriteFileLocalInfo WHERE fileId = ?"),
                      { DBSql::nonNull(fileId) })
        .ok;
}
