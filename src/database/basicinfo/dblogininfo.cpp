/*
 * Stores login accounts as `loginInfo` rows and turns them back into DBLoginData. A full save
 * first looks for the account's row and then picks an UPDATE or an INSERT, while the narrower
 * updates change a few columns and create no row, so the account must have been saved before.
 * Readers map columns by position, so a SELECT list and the value() indexes below it have to
 * change together. Failed reads look the same as missing rows: the caller gets an empty result.
 */
#include "basicinfo/dblogininfo.h"

#include "core/db.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// Runs on the connection passed in, so the caller can look and write through the same one. A
// failed query also answers false, which sends saveLoginAccount to its INSERT. A row whose stored
// account is the empty text counts as absent too.
bool loginRowExists(const QSqlDatabase &db, const QString &userId)
{
    QSqlQuery query(db);
    return DBSql::exec(query, QStringLiteral("SELECT trueAccount FROM loginInfo WHERE "
                                             "trueAccount = ?"),
                       { DBSql::nonNull(userId) })
        && query.next() && !query.value(0).toString().isEmpty();
}

} // namespace

bool DBLoginInfo::saveLoginAccount(const DBLoginData &data)
{
    // One handle serves both the lookup and the write, so the choice between UPDATE and INSERT
    // rests on what the writing connection itself sees.
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // The length is stored as text, for example 8 as "8"; getLoginInfo converts it back with
    // toString().toInt().
    const QString passwordLength = QString::number(data.PasswordLength);
    // The bound values follow the placeholders, so the account comes last here, for the WHERE, but
    // first in the INSERT below. Moving a column means moving its value as well.
    if (loginRowExists(db, data.trueAccount))
        return DBSql::run(db,
                          QStringLiteral("UPDATE loginInfo SET  password = ?, showType = ?, "
                                         "isSavePassword = ?, isAutoLogin = ?, loginTime = ?, "
                                         "password2 = ?, RemCookie = ?, PasswordLength = ?, "
                                         "DeviceNo = ? WHERE trueAccount = ?"),
                          { DBSql::nonNull(data.password), data.showType, data.isSavePassword,
                            data.isAutoLogin, DBSql::nonNull(data.loginTime),
                            DBSql::nonNull(data.password2), DBSql::nonNull(data.RemCookie),
                            passwordLength, DBSql::nonNull(data.DeviceNo),
                            DBSql::nonNull(data.trueAccount) })
            .ok;
    // The picture is written here for a new account; later changes go through upDatePhotoUrl. The
    // display name, signature and phone number are in neither statement, although getLoginInfo
    // reads them.
    return DBSql::run(db,
                      QStringLiteral("INSERT INTO loginInfo (trueAccount, password, showType, "
                                     "isSavePassword, isAutoLogin, photoUrl, loginTime, "
                                     "password2, RemCookie, PasswordLength, DeviceNo) VALUES (?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      { DBSql::nonNull(data.trueAccount), data.password, data.showType,
                        data.isSavePassword, data.isAutoLogin, data.photoUrl, data.loginTime,
                        data.password2, data.RemCookie, passwordLength, data.DeviceNo })
        .ok;
}

// The flag is stored as given, without a range check. The remaining columns, `isSavePassword`
// among them, keep their values.
bool DBLoginInfo::upDateAutoLogin(const QString &strUserId, int nAutoLogin)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE loginInfo SET  isAutoLogin = ? WHERE trueAccount = ?"),
                      { nAutoLogin, DBSql::nonNull(strUserId) })
        .ok;
}

bool DBLoginInfo::upDatePhotoUrl(const QString &strUserId, const QString &strPhotoUrl)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE loginInfo SET photoUrl = ? WHERE trueAccount = ?"),
                      { strPhotoUrl, DBSql::nonNull(strUserId) })
        .ok;
}

// Removes the whole row, so the account also leaves getAllLoginInfo; deleteLoginPassWord is the
// call that keeps the account listed.
bool DBLoginInfo::delLoginAccount(const QString &strUserId)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("DELETE FROM loginInfo WHERE trueAccount = ?"),
                      { DBSql::nonNull(strUserId) })
        .ok;
}

bool DBLoginInfo::updateLoginPassWord(QString strUserId, QString strPassword)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE loginInfo SET password = ? WHERE trueAccount = ?"),
                      { strPassword, DBSql::nonNull(strUserId) })
        .ok;
}

bool DBLoginInfo::deleteLoginPassWord(QString strUserId)
{
    const QString empty = QStringLiteral("");
    // The values bind in SET order: three texts, the length as the text "0" (the form
    // saveLoginAccount stores), the two integer flags, and the account last for the WHERE.
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE loginInfo SET password = ?, password2 = ?, "
                                     "RemCookie = ?, PasswordLength = ?, isSavePassword = ?, "
                                     "isAutoLogin = ? WHERE trueAccount = ?"),
                      { empty, empty, empty, QStringLiteral("0"), 0, 0,
                        DBSql::nonNull(strUserId) })
        .ok;
}

DBLoginData DBLoginInfo::getLoginInfo(const QString &strUserId)
{
    DBLoginData data;
    QSqlQuery query(DB::getBasicInfoDB());
    // A failed query and an unknown account both return the default record, so a caller can test
    // `trueAccount` for being empty.
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT trueAccount, password, showType, isSavePassword, "
                                    "isAutoLogin, photoUrl, loginTime, "
                                    "password2,displayname,signature,empphonenum,RemCookie,"
                                    "PasswordLength,DeviceNo FROM loginInfo WHERE trueAccount = ?"),
                     { DBSql::nonNull(strUserId) })
        || !query.next())
        return data;
    // The indexes 0 to 13 follow the SELECT list above; a column inserted in the middle shifts
    // every index after it.
    data.trueAccount = query.value(0).toString();
    data.password = query.value(1).toString();
    data.showType = query.value(2).toInt();
    data.isSavePassword = query.value(3).toInt();
    data.isAutoLogin = query.value(4).toInt();
    data.photoUrl = query.value(5).toString();
    data.loginTime = query.value(6).toString();
    data.password2 = query.value(7).toString();
    data.displayname = query.value(8).toString();
    data.signature = query.value(9).toString();
    data.empphonenum = query.value(10).toString();
    data.RemCookie = query.value(11).toString();
    // Text that is not a number becomes 0, as toInt() does on failure.
    data.PasswordLength = query.value(12).toString().toInt();
    data.DeviceNo = query.value(13).toString();
    return data;
}

QVector<DBLoginData> DBLoginInfo::getAllLoginInfo()
{
    QVector<DBLoginData> accounts;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT trueAccount, password, showType, isSavePassword, "
                                    "isAutoLogin, photoUrl, loginTime, password2 FROM loginInfo "
                                    "ORDER BY loginTime  DESC")))
        return accounts;
    // One record is reused for the whole loop. That is sound because each pass overwrites the same
    // eight members and append() stores a copy; a member set only for some rows would carry over
    // into the next ones.
    DBLoginData data;
    while (query.next()) {
        data.trueAccount = query.value(0).toString();
        data.password = query.value(1).toString();
        data.showType = query.value(2).toInt();
        data.isSavePassword = query.value(3).toInt();
        data.isAutoLogin = query.value(4).toInt();
        data.photoUrl = query.value(5).toString();
        data.loginTime = query.value(6).toString();
        data.password2 = query.value(7).toString();
        accounts.append(data);
    }
    return accounts;
}

// Returns a null string when the query fails or the account is unknown. An account with no picture
// also reads as empty, so isEmpty() does not tell these cases apart.
QString DBLoginInfo::getPhotoUrl(QString strUserId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT photoUrl FROM loginInfo WHERE trueAccount = ?"),
                    { DBSql::nonNull(strUserId) })
        && query.next())
        return query.value(0).toString();
    return QString();
}
