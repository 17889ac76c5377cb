#include "basicinfo/contacts/dbblacklist.h"

#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlError>
#include <QSqlQuery>

void DBBlackList::saveBatchBlackList(const QList<FriendData> &friends)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBBlackList::saveBatchBlackList"));
    QSqlQuery query(db);
    for (const FriendData &friendData : friends) {
        if (!batch.ok())
            break;
        if (friendData.jid.isEmpty())
            continue;
        const bool known
            = DBSql::exec(query, QStringLiteral("SELECT uid FROM friendsblacklist WHERE uid = ?"),
                          { friendData.jid })
            && query.next();
        query.finish();
        if (known)
            updateBlackList(friendData, query);
        else
            insertBlackList(friendData, query);
    }
    batch.commit();
}

void DBBlackList::insertBlackList(const FriendData &friendData, QSqlQuery &query)
{
    const VcardInfo &card = friendData.card;
    const bool ok = DBSql::exec(query,
                                QStringLiteral("INSERT INTO friendsblacklist (uid, nickname, "
                                               "accountno, signature, samllversion, photoname, "
                                               "companycode) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                { friendData.jid, card.nickName, card.employeeCode, card.sign,
                                  card.version, card.photoName, card.companyCode });
    if (!ok) {
        // A closed file leaves no error on the query: say so.
        const QString error = query.lastError().type() == QSqlError::NoError
            ? QStringLiteral("database not open")
            : query.lastError().text();
        IMLOG_ERROR << QStringLiteral(
            "DBBlackList::saveBatchBlackList(),ERROR:保存最后一次时间失败.strUids=")
                    << friendData.jid << QStringLiteral("，数据库错误:") << error;
    }
    query.clear();
}

void DBBlackList::updateBlackList(const FriendData &friendData, QSqlQuery &query)
{
    const VcardInfo &card = friendData.card;
    DBSql::exec(query,
                QStringLiteral("UPDATE friendsblacklist SET nickname = ?, accountno = ?, "
                               "signature = ?, samllversion = ?, photoName = ?, companycode = ? "
                               "WHERE uid = ?"),
                { DBSql::nonNull(card.nickName), DBSql::nonNull(card.employeeCode),
                  DBSql::nonNull(card.sign), QString::number(card.version),
                  DBSql::nonNull(card.photoName), DBSql::nonNull(card.companyCode),
                  DBSql::nonNull(friendData.jid) });
    query.clear();
}

bool DBBlackList::deleteBlackListById(const QStringList &uids)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBBlackList::deleteBlackListById"));
    bool result = true;
    for (const QString &uid : uids) {
        if (!batch.ok())
            break;
        result = DBSql::run(db, QStringLiteral("DELETE FROM friendsblacklist WHERE uid = ?"),
                            { DBSql::nonNull(uid) })
                     .ok;
    }
    return batch.commit() && result;
}

QList<FriendData> DBBlackList::getBlackListPage(int limit, int offset)
{
    QList<FriendData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT uid, nickname, accountno, signature, samllversion, "
                                    "photoname, companycode FROM friendsblacklist limit ? offset ?"),
                     { limit, offset }))
        return list;
    while (query.next()) {
        FriendData data;
        VcardInfo card;
        data.jid = DBRowValue::text(query.value(0));
        card.nickName = DBRowValue::text(query.value(1));
        card.employeeCode = DBRowValue::text(query.value(2));
        card.sign = DBRowValue::text(query.value(3));
        card.version = query.value(4).toInt();
        card.setPhotoName(DBRowValue::text(query.value(5)));
        card.companyCode = DBRowValue::text(query.value(6));
        data.setVcardInfo(card);
        list.append(data);
    }
    return list;
}

QSet<QString> DBBlackList::getAllBlackListUids()
{
    QSet<QString> uids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT uid FROM friendsblacklist")))
        return uids;
    while (query.next())
        uids.insert(DBRowValue::text(query.value(0)));
    return uids;
}
