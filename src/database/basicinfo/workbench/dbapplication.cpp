// The catalogue, the application accounts, the task-menu map and the browse
// history of DBApplication.
#include "basicinfo/workbench/dbapplication.h"

#include "basicinfo/workbench/dbupsert.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

// Offers DBUpsert::save a lookup, an UPDATE and an INSERT, all keyed by the same `code`. Values
// bind by position, so the code stands last in the UPDATE and first in the INSERT; a new column
// needs its value at the matching place in both lists. The my-desk saves call this before they
// write their own list row and stop when it returns false.
bool DBApplication::saveApplicationInfo(QSqlQuery &query, const DBApplicationDataNew &app)
{
    const QString code = DBSql::nonNull(app.appcode);
    // The UPDATE stores numbers and flags from their decimal text, the INSERT
    // from integers: the INT columns hold integers either way.
    return DBUpsert::save(
        query,
        { QStringLiteral("SELECT appcode FROM applicationinfonew WHERE appcode = ?"), { code } },
        { QStringLiteral("UPDATE applicationinfonew SET name = ? ,description = ? ,pcappurl = ? "
                         ",appicon = ? ,grouptype = ? ,innerbrower = ? WHERE appcode = ?"),
          { DBSql::nonNull(app.name), DBSql::nonNull(app.description), DBSql::nonNull(app.pcappurl),
            DBSql::nonNull(app.appicon), QString::number(app.grouptype),
            DBRowValue::flagText(app.innerbrower), code } },
        { QStringLiteral("INSERT INTO applicationinfonew "
                         "(appcode,name,description,pcappurl,appicon,grouptype,innerbrower) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          { code, DBSql::nonNull(app.name), DBSql::nonNull(app.description),
            DBSql::nonNull(app.pcappurl), DBSql::nonNull(app.appicon), app.grouptype,
            DBRowValue::flag(app.innerbrower) } });
}

// Reads whole rows of appnumbercommon by column position: the indexes below follow the SELECT
// list, so a column added in the middle shifts all those after it. There is no WHERE, so accounts
// marked deleted come back too, with isdelete 1, and the caller has to filter them. A failed query
// gives an empty list.
QVector<DBApplicationDataNew> DBApplication::getAppNumberCommonList()
{
    QVector<DBApplicationDataNew> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT appcode,name,description,pcappurl,appicon,isimutable,"
                                    "isshowname,isbindservice,parentid,grouptype,level,sortid,"
                                    "remindversion,istip,isdelete,appmenuname,appsubject,"
                                    "appcontactway FROM appnumbercommon")))
        return list;
    while (query.next()) {
        DBApplicationDataNew app;
        app.appcode = query.value(0).toString();
        app.name = query.value(1).toString();
        app.description = query.value(2).toString();
        app.pcappurl = query.value(3).toString();
        app.appicon = query.value(4).toString();
        // These three count only when exactly 1; the tip and the deletion
        // whenever not 0.
        app.isimutable = DBRowValue::isOne(query.value(5)) ? 1 : 0;
        app.isshowname = DBRowValue::isOne(query.value(6)) ? 1 : 0;
        app.isbindservice = DBRowValue::isOne(query.value(7));
        app.parentid = query.value(8).toString();
        app.grouptype = query.value(9).toInt();
        app.level = query.value(10).toInt();
        app.sortid = query.value(11).toString();
        app.remindversion = query.value(12).toInt();
        // A stored 2 gives 1 here, while the same 2 in isshowname above gives 0.
        app.istip = DBRowValue::nonZero(query.value(13)) ? 1 : 0;
        app.isdelete = DBRowValue::nonZero(query.value(14)) ? 1 : 0;
        app.appmenuname = query.value(15).toString();
        app.appsubject = query.value(16).toString();
        app.appcontactway = query.value(17).toString();
        list.append(app);
    }
    return list;
}

// A plain UPDATE without a lookup: the result is the outcome of the statement and does not tell
// whether a row had this appcode. updateApplicationTip, by contrast, looks for its row first.
bool DBApplication::updateApplication(const QString &strAppCode, bool bIsTip)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE appnumbercommon SET istip = ? WHERE appcode = ?"),
                      { DBRowValue::flagText(bIsTip), DBSql::nonNull(strAppCode) })
        .ok;
}

// Both columns change in one statement, so no reader can find the account deleted with its tip
// still set. The row itself stays in the table.
bool DBApplication::updateAppNumberDeleted(const QString &strAppCode)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral(
                          "update appnumbercommon SET isdelete = ?, istip = ? WHERE appcode = ?"),
                      { DBRowValue::flagText(true), DBRowValue::flagText(false),
                        DBSql::nonNull(strAppCode) })
        .ok;
}

// A failed query also ends in "-1", just as a missing row does. An empty string therefore means
// that a row exists and holds no version.
QString DBApplication::getAppNumberInfoVersion(const QString &strMyJid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT version FROM appnumberinfoversion WHERE myjid = ?"),
                    { DBSql::nonNull(strMyJid) })
        && query.next())
        return query.value(0).toString();
    return QStringLiteral("-1");
}

// Looks for the user's row, then updates or inserts on the same query. Neither write reports its
// result, so a caller that must know has to read the version back.
void DBApplication::saveAppNumberInfoVersion(const QString &strMyJid, const QString &strVersion)
{
    const QString jid = DBSql::nonNull(strMyJid);
    QSqlQuery query(DB::getBasicInfoThreadDB());
    // The user's row is updated whatever version it holds: an empty one would
    // otherwise block every later INSERT on the key.
    const bool hasRow
        = DBSql::exec(query,
                      QStringLiteral("SELECT version FROM appnumberinfoversion WHERE myjid = ?"),
                      { jid })
        && query.next();
    // Ends the SELECT before the query is used for the write; an open result set can keep its lock
    // on the table.
    query.finish();
    // A lookup that failed counts as no row and leads to the INSERT.
    if (hasRow)
        DBSql::exec(query,
                    QStringLiteral("UPDATE appnumberinfoversion SET version = ? WHERE myjid = ?"),
                    { DBSql::nonNull(strVersion), jid });
    else
        DBSql::exec(
            query,
            QStringLiteral("INSERT INTO appnumberinfoversion (myjid, version) VALUES (?, ?)"),
            { jid, DBSql::nonNull(strVersion) });
}

// SELECT * ties this to the column order of the table: the first column is taken as the
// application code and the second as the menu name. A failed query gives an empty map.
QMap<QString, QString> DBApplication::getApplicationTaskList()
{
    QMap<QString, QString> map;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT * FROM applicationtasklistnew")))
        return map;
    while (query.next()) {
        const QString code = query.value(0).toString();
        // The first row of a code wins: rows (A, x) and (A, y) give A -> x. QMap::insert alone
        // would replace the value and leave y.
        if (!map.contains(code))
            map.insert(code, query.value(1).toString());
    }
    return map;
}

// False stands for an unknown code and for a failed query alike.
bool DBApplication::isApplicationTaskExist(const QString &strAppCode)
{
    // The task-list save skips empty codes as well, so the query can be spared.
    if (strAppCode.isEmpty())
        return false;
    QSqlQuery query(DB::getBasicInfoDB());
    return DBSql::exec(
               query,
               QStringLiteral("SELECT appCode FROM applicationtasklistnew WHERE appCode = ?"),
               { strAppCode })
        && query.next();
}

// Adds and renames entries but removes none: a code missing from the map keeps its row until
// delApplicationTaskList is given it.
void DBApplication::saveApplicationTaskList(const QMap<QString, QString> &mapAppTaskList)
{
    QSqlDatabase db = DB::getBasicInfoThreadDB();
    // One commit for the whole map, whatever single entries gave; a file
    // that refuses a write fails the whole map.
    DBBatch batch(db, QStringLiteral("DBApplication::saveApplicationTaskList"));
    QSqlQuery query(db);
    // The batch is asked before each entry, so the loop ends early once it is no longer ok. The
    // entries come in key order, and a QMap built without insertMulti holds each code once.
    for (auto it = mapAppTaskList.cbegin(); batch.ok() && it != mapAppTaskList.cend(); ++it) {
        // An empty menu name does not clear a stored one: with "A" -> "" in the map, the row of A
        // keeps its old name.
        if (it.key().isEmpty() || it.value().isEmpty())
            continue;
        const bool known
            = DBSql::exec(
                  query,
                  QStringLiteral("SELECT appCode FROM applicationtasklistnew WHERE appCode = ?"),
                  { it.key() })
            && query.next();
        // The query still holds the lookup's result; it is released before the same object runs
        // the write.
        query.finish();
        if (known)
            DBSql::exec(
                query,
                QStringLiteral("UPDATE applicationtasklistnew SET menuName = ? WHERE appCode = ?"),
                { it.value(), it.key() });
        else
            DBSql::exec(query,
                        QStringLiteral("INSERT INTO applicationtasklistnew (appCode, menuName) "
                                       "VALUES(?, ?)"),
                        { it.key(), it.value() });
    }
    // Leaves no statement open on the connection when the batch commits. This also covers the case
    // in which the last entry was skipped.
    query.finish();
    batch.commit();
}

// Deletes code by code within the batch. A code without a row is no error, since a DELETE that
// matches nothing still succeeds, so the list may name unknown or repeated codes.
void DBApplication::delApplicationTaskList(const QStringList &appTaskList)
{
    QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBApplication::delApplicationTaskList"));
    QSqlQuery query(db);
    for (const QString &code : appTaskList) {
        if (!batch.ok())
            break;
        if (!code.isEmpty())
            DBSql::exec(query,
                        QStringLiteral("DELETE FROM applicationtasklistnew WHERE appCode = ?"),
                        { code });
    }
    batch.commit();
}

// The order and the limit are left to SQL. Dates compare as text, where "9" is greater than "10",
// so the order follows time only when the dates are written with a fixed width.
QList<DBBrowerHistoryData> DBApplication::getBrowerHistoryList()
{
    QList<DBBrowerHistoryData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(
            query,
            QStringLiteral("SELECT browerUrl,browerTitle,browerDate FROM "
                           "mydeskbrowerhistory order by browerDate desc LIMIT 10 OFFSET 0 ")))
        return list;
    while (query.next()) {
        DBBrowerHistoryData page;
        page.browerUrl = query.value(0).toString();
        page.browerTitle = query.value(1).toString();
        page.browerDate = query.value(2).toString();
        list.append(page);
    }
    return list;
}

// The address identifies a page. Nothing is trimmed here: older pages stay in the table, and the
// limit of ten belongs to getBrowerHistoryList.
void DBApplication::saveBrowerHistoryList(const QList<DBBrowerHistoryData> &historyList)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // Keeps every page that saved, as one commit.
    DBBatch batch(db, QStringLiteral("DBApplication::saveBrowerHistoryList"));
    for (const DBBrowerHistoryData &page : historyList) {
        if (!batch.ok())
            break;
        QSqlQuery query(db);
        const QString address = DBSql::nonNull(page.browerUrl);
        // The lookup runs on the connection that writes, so it sees pages written earlier in this
        // loop. When an address comes twice in the list, the second one finds the row of the first
        // and replaces its title and date.
        const bool known
            = DBSql::exec(
                  query,
                  QStringLiteral("SELECT browerUrl FROM mydeskbrowerhistory WHERE browerUrl = ?"),
                  { address })
            && query.next();
        query.finish();
        if (known)
            DBSql::exec(
                query,
                QStringLiteral("UPDATE mydeskbrowerhistory SET browerTitle = ?, "
                               "browerDate = ? where browerUrl = ?"),
                { DBSql::nonNull(page.browerTitle), DBSql::nonNull(page.browerDate), address });
        else
            DBSql::exec(
                query,
                QStringLiteral("INSERT INTO mydeskbrowerhistory(browerUrl,browerTitle,"
                               "browerDate) VALUES (?, ?, ?)"),
                { address, DBSql::nonNull(page.browerTitle), DBSql::nonNull(page.browerDate) });
    }
}
