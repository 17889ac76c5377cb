/*
 * Stores accounts in the SQLite table UserUIDInfo, through one static connection whose address the
 * application context holds. Operations take their connection from userInfoDB, which calls openDB
 * when the context has none open. Both save methods meet in saveAccount, which looks up the Uid
 * and then updates or inserts. openDB has to hand its connection to the context before it checks
 * the table and its columns, because those checks come back through userInfoDB.
 */
#include "accounts/callluserinfodb.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbemptyfile.h"
#include "core/dbmainconnection.h"
#include "core/dbschemascan.h"
#include "core/dbsql.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const char kUserInfoTable[] = "UserUIDInfo";
// Closes the UPDATE that updateAccountRow builds, so it carries the WHERE and the last
// placeholder. With rowids 1, 2 and 3, saving the row at 1 moves it to 4, behind the others.
const QString kSavedRowTail
    = QStringLiteral("CreatedTime = datetime('now','localtime'), isDelete = 0, "
                     "rowid = (SELECT max(rowid) + 1 FROM UserUIDInfo) WHERE Uid = ?");

// Allocated once and not deleted, so its address stays valid for the context and no destructor
// runs for it at exit. Opening and closing assign to this same object.
QSqlDatabase &userInfoConnection()
{
    static QSqlDatabase *const db = new QSqlDatabase;
    return *db;
}

// The open connection, opened first when there is none.
QSqlDatabase userInfoDB()
{
    AppContext *context = CommonFun::getAppContext();
    if (!context)
        return QSqlDatabase();
    if (!context->getUserInfoDb() || !context->getUserInfoDb()->isOpen())
        CAllUserInfoDB::openDB();
    // Fetched again, since openDB may have replaced the pointer. If opening failed, the caller
    // gets an invalid or closed connection and its statements fail.
    const QSqlDatabase *db = context->getUserInfoDb();
    return db ? *db : QSqlDatabase();
}

// False for a failed query and for a row with an empty Uid as well as for no row.
bool accountRowExists(const QSqlDatabase &db, const QString &uid)
{
    QSqlQuery query(db);
    return DBSql::exec(query, QStringLiteral("SELECT Uid FROM UserUIDInfo WHERE Uid = ?"),
                       { DBSql::nonNull(uid) })
        && query.next() && !query.value(0).toString().isEmpty();
}

// The update of a saved account; `withLoginType` adds its column.
bool updateAccountRow(const QSqlDatabase &db, const QString &enterprise, const QString &account,
                      const QString &phoneNum, const QString &uid, bool withLoginType,
                      int loginType)
{
    // Each optional part ends in a comma and a space, because the tail that follows starts with
    // another assignment. Values are added in the order of their placeholders: enterprise and
    // account given, no number and no login type, makes three values, enterprise, account and uid.
    QString sql = QStringLiteral("UPDATE UserUIDInfo SET ");
    QVariantList values;
    if (!enterprise.isEmpty() && !account.isEmpty()) {
        sql += QStringLiteral("Enterprise = ?, Account = ?, ");
        values << enterprise << account;
    }
    if (!phoneNum.isEmpty()) {
        sql += QStringLiteral("PhoneNum = ?, ");
        values << phoneNum;
    }
    if (withLoginType) {
        sql += QStringLiteral("LoginType = ?, ");
        values << loginType;
    }
    // A new rowid keeps saving order among rows saved within one second.
    sql += kSavedRowTail;
    // The uid goes last, as its placeholder stands in the WHERE at the end of the tail.
    values << DBSql::nonNull(uid);
    return DBSql::run(db, sql, values).ok;
}

// The shared path of both save methods. Without withLoginType, an update leaves the stored
// LoginType alone and an insert leaves the column NULL, which getAllUserInfo reads as 0.
bool saveAccount(const QString &enterprise, const QString &account, const QString &phoneNum,
                 const QString &uid, bool withLoginType, int loginType)
{
    const QSqlDatabase db = userInfoDB();
    if (accountRowExists(db, uid))
        return updateAccountRow(db, enterprise, account, phoneNum, uid, withLoginType, loginType);
    if (withLoginType)
        return DBSql::run(db,
                          QStringLiteral("INSERT INTO UserUIDInfo (Uid, Enterprise ,Account, "
                                         "PhoneNum, LoginType, isDelete) VALUES (?, ?, ?, ?, ?, ?)"),
                          { DBSql::nonNull(uid), DBSql::nonNull(enterprise),
                            DBSql::nonNull(account), DBSql::nonNull(phoneNum), loginType, 0 })
            .ok;
    // CreatedTime is not listed in either insert, so the column default fills in the current local
    // time.
    return DBSql::run(db,
                      QStringLiteral("INSERT INTO UserUIDInfo (Uid, Enterprise ,Account, "
                                     "PhoneNum, isDelete) VALUES (?, ?, ?, ?, ?)"),
                      { DBSql::nonNull(uid), DBSql::nonNull(enterprise), DBSql::nonNull(account),
                        DBSql::nonNull(phoneNum), 0 })
        .ok;
}

} // namespace

CAllUserInfoDB::CAllUserInfoDB(QObject *parent)
    : QObject(parent)
{ }

bool CAllUserInfoDB::openDB()
{
    AppContext *context = CommonFun::getAppContext();
    if (!context)
        return false;
    // From here on the earlier connection is gone, even if a later step fails; the next operation
    // then tries to open the file again through userInfoDB.
    closeDB();
    const QString dir = CommonFun::getAppSettingsDir();
    const QString filePath = QFileInfo(dir + QStringLiteral("/UserInfo.db")).absoluteFilePath();
    if (!DBEmptyFile::ensure(dir, filePath))
        return false;
    QSqlDatabase &main = userInfoConnection();
    main = DBMainConnection::open(QStringLiteral("TovaneIMUser"), filePath);
    if (!main.isValid())
        return false;
    // Must come before isTableExist: that call goes to userInfoDB, which would enter openDB again
    // if the context had no open connection.
    context->setUserInfoDb(&main);
    if (!isTableExist())
        return createTable();
    // Pairs of a column name and the statement that adds it to a table lacking it. A table fresh
    // from createTable has all four, which is why that branch has already returned. A new column
    // belongs both here and in createTable.
    const char *const added[][2] = {
        { "LoginType", "ALTER TABLE UserUIDInfo ADD LoginType INTEGER" },
        { "isDelete", "ALTER TABLE UserUIDInfo ADD isDelete INTEGER" },
        { "isRegister", "ALTER TABLE UserUIDInfo ADD isRegister INTEGER" },
        { "isLastLogin", "ALTER TABLE UserUIDInfo ADD isLastLogin INTEGER default 0" },
    };
    for (const auto &column : added) {
        // SQLite rejects adding a column that exists, so each one is looked up first.
        if (!isColumnExist(QString::fromLatin1(kUserInfoTable), QString::fromLatin1(column[0])))
            DBSql::run(main, QString::fromLatin1(column[1]));
    }
    return true;
}

void CAllUserInfoDB::closeDB()
{
    DBMainConnection::close(&AppContext::getUserInfoDb, &AppContext::setUserInfoDb);
    QSqlDatabase &main = userInfoConnection();
    if (main.isValid()) {
        // The name is read before the handle is reset, and the handle is reset before
        // removeDatabase: Qt warns that a connection is still in use while a QSqlDatabase object
        // refers to it.
        const QString name = main.connectionName();
        main.close();
        main = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

// Runs on the static connection itself, not through userInfoDB, so openDB must have filled it. The
// text primary key leaves rowid a separate number, which kSavedRowTail relies on to reorder rows.
bool CAllUserInfoDB::createTable()
{
    return DBSql::run(userInfoConnection(),
                      QStringLiteral("CREATE TABLE UserUIDInfo(Uid VARCHAR(20) PRIMARY KEY, "
                                     "Enterprise VARCHAR(20), Account VARCHAR(20), PhoneNum "
                                     "VARCHAR(20), CreatedTime TimeStamp NOT NULL DEFAULT "
                                     "(datetime('now','localtime')), LoginType INTEGER, isDelete "
                                     "INTEGER, isRegister INTEGER, isLastLogin INTEGER)"))
        .ok;
}

bool CAllUserInfoDB::isTableExist()
{
    return DBSchemaScan::tableExists(userInfoDB(), QString::fromLatin1(kUserInfoTable));
}

bool CAllUserInfoDB::isColumnExist(const QString &tableName, const QString &columnName)
{
    return DBSchemaScan::columnExists(userInfoDB(), tableName, columnName);
}

bool CAllUserInfoDB::saveUserInfo(QString Enterprise, QString Account, QString PhoneNum,
                                  QString Uid)
{
    return saveAccount(Enterprise, Account, PhoneNum, Uid, false, 0);
}

bool CAllUserInfoDB::saveUserInfoWithLoginType(QString Enterprise, QString Account,
                                               QString PhoneNum, QString Uid, int LoginType)
{
    return saveAccount(Enterprise, Account, PhoneNum, Uid, true, LoginType);
}

bool CAllUserInfoDB::setLastLogin(QString Uid, QString PhoneNum)
{
    if (Uid.isEmpty() || PhoneNum.isEmpty())
        return false;
    const QSqlDatabase db = userInfoDB();
    // The result of this first update is not looked at; only the second decides the return value.
    // With ids 7 and 8 on one number, a call for 8 sets 7 to 0 and then 8 to 1.
    DBSql::run(db,
               QStringLiteral("UPDATE UserUIDInfo set isLastLogin = 0 WHERE PhoneNum = ? AND "
                              "Uid != ?"),
               { PhoneNum, Uid });
    return DBSql::run(db,
                      QStringLiteral("UPDATE UserUIDInfo set isLastLogin = 1 WHERE PhoneNum = ? "
                                     "AND Uid = ?"),
                      { PhoneNum, Uid })
        .ok;
}

bool CAllUserInfoDB::setUserDeleted(QString Uid, bool deleted)
{
    const QSqlDatabase db = userInfoDB();
    // A failed lookup is indistinguishable from a missing row here and returns true too;
    // setUserRegistered tells the two apart.
    if (!accountRowExists(db, Uid))
        return true;
    return DBSql::run(db, QStringLiteral("UPDATE UserUIDInfo SET  isDelete = ? WHERE Uid = ?"),
                      { deleted ? 1 : 0, DBSql::nonNull(Uid) })
        .ok;
}

bool CAllUserInfoDB::setUserRegistered(QString Uid, bool bRegistered)
{
    const QSqlDatabase db = userInfoDB();
    QSqlQuery lookup(db);
    // The lookup is written out instead of using accountRowExists so that its own success is
    // known: a failed query returns false, a missing row true.
    const bool looked = DBSql::exec(
        lookup, QStringLiteral("SELECT Uid FROM UserUIDInfo WHERE Uid = ?"), { DBSql::nonNull(Uid) });
    if (!looked || !lookup.next() || lookup.value(0).toString().isEmpty())
        return looked;
    // Ends the SELECT, so no read statement is still active on this connection when the update
    // runs.
    lookup.clear();
    return DBSql::run(db, QStringLiteral("UPDATE UserUIDInfo SET  isRegister = ? WHERE Uid = ?"),
                      { bRegistered ? 1 : 0, DBSql::nonNull(Uid) })
        .ok;
}

// Takes the rows out of the table, where setUserDeleted only marks them. A failed lookup returns
// true, like an empty result.
bool CAllUserInfoDB::deleteOtherUserByPhone(const QString &Uid, const QString &PhoneNum)
{
    const QSqlDatabase db = userInfoDB();
    QSqlQuery query(db);
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT Uid FROM UserUIDInfo WHERE PhoneNum = ? AND Uid != ?"),
                     { DBSql::nonNull(PhoneNum), DBSql::nonNull(Uid) })
        || !query.next() || query.value(0).toString().isEmpty())
        return true;
    query.clear();
    return DBSql::run(db,
                      QStringLiteral("DELETE FROM UserUIDInfo WHERE PhoneNum = ? AND Uid != ?"),
                      { DBSql::nonNull(PhoneNum), DBSql::nonNull(Uid) })
        .ok;
}

QList<UserUidInfoData> CAllUserInfoDB::getAllUserInfo()
{
    QList<UserUidInfoData> accounts;
    QSqlQuery query(userInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT Uid, Enterprise, Account, PhoneNum, LoginType, "
                                    "isDelete, isRegister, isLastLogin FROM UserUIDInfo ORDER BY "
                                    "CreatedTime ASC, rowid ASC")))
        return accounts;
    // The indexes follow the SELECT list, so a column added there goes at its end or shifts these.
    // Rows marked isDelete are in the list too; callers can tell them by the flag.
    while (query.next()) {
        UserUidInfoData data;
        data.Uid = query.value(0).toString();
        data.Enterprise = query.value(1).toString();
        data.Account = query.value(2).toString();
        data.PhoneNum = query.value(3).toString();
        data.LoginType = query.value(4).toInt();
        data.isDelete = query.value(5).toInt();
        data.isRegister = query.value(6).toInt();
        data.isLastLogin = query.value(7).toInt();
        accounts.append(data);
    }
    return accounts;
}

// Empty when the query fails, when there is no such row and when the stored account is empty. Uid
// is the primary key, so the loop runs once at most.
QString CAllUserInfoDB::getAccount(QString Uid)
{
    QSqlQuery query(userInfoDB());
    QString account;
    if (!DBSql::exec(query, QStringLiteral("SELECT Account FROM UserUIDInfo WHERE Uid = ?"),
                     { DBSql::nonNull(Uid) }))
        return account;
    while (query.next())
        account = query.value(0).toString();
    return account;
}
