#include "basicinfo/contacts/dbdeletedfriend.h"

#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

bool DBDeletedFriend::saveDeletedFriend(const QString &jid)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("INSERT INTO deletedfriendnew (jid) VALUES (?)"), { jid })
        .ok;
}

bool DBDeletedFriend::deleteDeletedFriend(const QString &jid)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("DELETE FROM deletedfriendnew WHERE jid = ?"),
                      { DBSql::nonNull(jid) })
        .ok;
}

QMap<QString, FriendData> DBDeletedFriend::getDeletedFriends()
{
    QMap<QString, FriendData> map;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT a.jid,b.nickname ,b.accountuid, b.accountno, b.issys,"
                                    "b.photoname, b.isemployee,b.companycode,b.mysetname, "
                                    "b.extension2,b.namePY,b.firstNameLatterPY FROM "
                                    "deletedfriendnew a left join localfriendNew b on a.jid = "
                                    "b.jid ")))
        return map;
    while (query.next()) {
        FriendData data;
        VcardInfo card;
        data.jid = DBRowValue::text(query.value(0));
        card.nickName = DBRowValue::text(query.value(1));
        card.userId = DBRowValue::text(query.value(2));
        card.employeeCode = DBRowValue::text(query.value(3));
        card.setPhotoName(DBRowValue::text(query.value(5)));
        card.isemployee = query.value(6).toBool();
        card.companyCode = DBRowValue::text(query.value(7));
        card.namePY = DBRowValue::text(query.value(10));
        card.firstNameLatterPY = DBRowValue::text(query.value(11));
        data.setVcardInfo(card);
        data.setMySetName(DBRowValue::text(query.value(8)));
        data.setExtension2(DBRowValue::text(query.value(9)));
        map.insert(data.jid, data);
    }
    return map;
}

int DBDeletedFriend::getDeletedFriendCount()
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT count(0) FROM deletedfriendnew")) && query.next())
        return query.value(0).toInt();
    return 0;
}
