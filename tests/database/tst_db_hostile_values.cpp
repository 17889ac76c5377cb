/*
 * Sends awkward texts, such as quotes, wildcards, SQL fragments, very long strings and relative
 * paths, through the database classes and expects each to come back as it went in. init builds a
 * user folder with a session file from a fixture and opens the other files. The tests then write,
 * read, update and delete with the value as key, content, table name or folder name. Snapshots of
 * the schema taken before the calls and compared after them show whether a value was run as SQL.
 */
#include "accounts/callluserinfodb.h"
#include "agent/dbagentmessage.h"
#include "basicinfo/contacts/dbconcernjidlist.h"
#include "basicinfo/dbcloudimg.h"
#include "basicinfo/dblogininfo.h"
#include "basicinfo/ding/dbdinglasttime.h"
#include "basicinfo/ding/dbdingmsg.h"
#include "basicinfo/files/dbfavoritefileinfo.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dblasttime.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "messages/dbmsgrecord.h"
#include "records/account/loginuserinfo.h"
#include "sessions/dbsession.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>

namespace {

QString dingMark()
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT lastTime FROM dingmsglasttime")) && query.next())
        return query.value(0).toString();
    return QStringLiteral("<none>");
}

} // namespace

// Values from outside reach SQLite only bound, and names only quoted: every
// value comes back exactly, and no statement changes shape.
class TestDbHostileValues : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // The connection to the session file that the context is given in init.
    std::unique_ptr<DBTestKit::MainConnection> m_session;
    QString m_root;

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        // SQLite creates a missing file but not a missing folder, so the folder has to be there
        // before the fixture runs.
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(m_env->sessionPath(), QStringLiteral("small_lasttime.sql")));
        m_session = std::make_unique<DBTestKit::MainConnection>(
            QStringLiteral("TovaneIMSession-test"), m_env->sessionPath());
        // The last-time calls in roundTrips work on this connection; accountIndexAndFileNames
        // later tries to replace it with one opened by DBSession.
        m_env->context()->setSessionDb(m_session->db());
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
    }

    void cleanup()
    {
        // The environment goes first, because its context was handed the database that m_session
        // holds.
        m_env.reset();
        m_session.reset();
    }

    // The value table shared by three tests. Init also uses the row's tag for the case folder, so
    // the tags are kept plain while the values are not.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        QTest::newRow("double quote") << QStringLiteral("a\"b");
        // Percent and underscore are wildcards in LIKE, so a search has to treat them as plain
        // characters.
        QTest::newRow("percent") << QStringLiteral("50%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        QTest::newRow("escape char") << QStringLiteral("x!y");
        // Would end a text in single quotes and drop a table; the next row does the same to a name
        // in double quotes. Either would show up in the schema comparison.
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE loginInfo; --");
        QTest::newRow("injection in quotes") << QStringLiteral("\"); DROP TABLE loginInfo; --");
        // 5000 bytes, past the 255 allowed for a folder name, so this row takes the other branch
        // in accountIndexAndFileNames.
        QTest::newRow("long") << QString(5000, QLatin1Char('z'));
        QTest::newRow("cjk") << QStringLiteral("张三的文件");
        QTest::newRow("emoji") << QStringLiteral("😀 ok");
        QTest::newRow("dash") << QStringLiteral("-");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("path") << QStringLiteral("../../x");
    }

    void accountIndexAndFileNames_data() { roundTrips_data(); }

    // These rows bring two columns: the value passed in and the text expected back, since a lone
    // surrogate has no valid UTF-8 form.
    void loneSurrogates_data() { DBTestKit::addLoneSurrogateRows(); }

    // Saved logins: the account is the key.
    void loneSurrogates()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        DBLoginData login;
        login.trueAccount = value;
        login.loginTime = value;
        login.PasswordLength = 3;
        QVERIFY(DBLoginInfo::saveLoginAccount(login));
        // Looked up by the value as passed in, not by its stored form, so the key must be
        // converted alike on writing and on reading.
        const DBLoginData read = DBLoginInfo::getLoginInfo(value);
        QCOMPARE(read.trueAccount, stored);
        QCOMPARE(read.loginTime, stored);
    }

    // The shared rows plus two that only this test runs.
    void loginAndDingValues_data()
    {
        roundTrips_data();
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("brackets") << QStringLiteral("[x]");
    }

    // Saved logins and DING messages: exact round trips, searches that find
    // exactly the planted rows, no statement changed.
    void loginAndDingValues()
    {
        QFETCH(QString, value);
        const QString path = m_env->basicInfoPath();
        const QString before = DBTestKit::schemaOf(path);

        DBLoginData login;
        login.trueAccount = value;
        login.password = value;
        // The suffix sets this field apart from password, so mixing up the two columns fails the
        // comparisons below.
        login.password2 = value + "2";
        login.RemCookie = value;
        login.loginTime = value;
        login.DeviceNo = value;
        login.PasswordLength = 3;
        QVERIFY(DBLoginInfo::saveLoginAccount(login));
        QVERIFY(DBLoginInfo::upDatePhotoUrl(value, value));
        QVERIFY(DBLoginInfo::updateLoginPassWord(value, "p" + value));
        const DBLoginData read = DBLoginInfo::getLoginInfo(value);
        QCOMPARE(read.trueAccount, value);
        // Only password took the new "p" text; password2 on the next line must still hold what was
        // saved first.
        QCOMPARE(read.password, "p" + value);
        QCOMPARE(read.password2, value + "2");
        QCOMPARE(read.RemCookie, value);
        QCOMPARE(read.DeviceNo, value);
        QCOMPARE(DBLoginInfo::getPhotoUrl(value), value);
        QVERIFY(DBLoginInfo::deleteLoginPassWord(value));
        QVERIFY(DBLoginInfo::getLoginInfo(value).password.isEmpty());
        QVERIFY(DBLoginInfo::delLoginAccount(value));
        // An account that is gone reads back as a record with an empty trueAccount.
        QVERIFY(DBLoginInfo::getLoginInfo(value).trueAccount.isEmpty());

        DingMsgData planted;
        planted.sessionId = value;
        planted.createrJid = value;
        planted.msgContent = "<" + value + ">";
        planted.time = value;
        DBDingMsg::saveDingMsg(planted);
        DingMsgData decoy;
        // A second message that shares neither text nor creator with the planted one, so a search
        // matching too widely returns 2 rows instead of 1.
        decoy.sessionId = value + "decoy";
        decoy.msgContent = QStringLiteral("plain text without it");
        DBDingMsg::saveDingMsg(decoy);
        QCOMPARE(DBDingMsg::getDingMsg(value).msgContent, "<" + value + ">");
        DBDingMsg::updateReadSeq(7, value);
        QCOMPARE(DBDingMsg::getDingMsg(value).readSeq, qint64(7));
        QList<DingMsgData> found;
        QList<CreaterMsgCount> senders;
        // The angle brackets are part of the planted text: for 50% the search is for <50%>, which
        // the decoy does not contain.
        DBDingMsg::searchDingMsg(1, 50, "<" + value + ">", found, senders);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().sessionId, value);
        QList<DingMsgData> byCreater;
        DBDingMsg::getDingMsgListByCreater(1, 10, value, byCreater);
        QCOMPARE(byCreater.size(), 1);
        QVERIFY(DBDingMsg::saveFileInfo(value, value + "path"));
        QCOMPARE(DBDingMsg::getFilePath(value), value + "path");
        QVERIFY(DBDingMsg::deleteFileInfo(value));
        DBDingLastTime::updateLastTime(value);
        QCOMPARE(DBDingLastTime::getLastTime(), value);
        QList<DingMsgData> older;
        DBDingMsg::getDingMsgList(7, value, 10, older);
        // Unlike the two lookups above, this list is expected to hold the decoy as well.
        QCOMPARE(older.size(), 2);
        QCOMPARE(DBTestKit::schemaOf(path), before);
    }

    // The account index binds every value; table and folder names from
    // outside change no statement and leave no folder.
    void accountIndexAndFileNames()
    {
        QFETCH(QString, value);
        const QString indexPath = CommonFun::getAppSettingsDir() + QStringLiteral("/UserInfo.db");
        // The index lies in the application's settings folder, not in the case folder, so it
        // outlasts a case. Rows left by an earlier one would spoil the exact counts below.
        QFile::remove(indexPath);
        QVERIFY(CAllUserInfoDB::openDB());
        const QString indexBefore = DBTestKit::schemaOf(indexPath);
        QVERIFY(CAllUserInfoDB::saveUserInfoWithLoginType(value, value, value, value, 3));
        // Only the last argument differs from the call before, and that must add a second row
        // instead of changing the first.
        QVERIFY(CAllUserInfoDB::saveUserInfo(value, value, value, value + "2"));
        QVERIFY(CAllUserInfoDB::setLastLogin(value, value));
        QVERIFY(CAllUserInfoDB::setUserRegistered(value, true));
        // Deleting a user only marks the row: two rows are still listed below, the first with
        // isDelete set to 1.
        QVERIFY(CAllUserInfoDB::setUserDeleted(value));
        const QList<UserUidInfoData> rows = CAllUserInfoDB::getAllUserInfo();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().Uid, value);
        QCOMPARE(rows.first().Enterprise, value);
        QCOMPARE(rows.first().Account, value);
        QCOMPARE(rows.first().PhoneNum, value);
        QCOMPARE(rows.first().LoginType, 3);
        QCOMPARE(rows.first().isDelete, 1);
        QCOMPARE(rows.first().isRegister, 1);
        QCOMPARE(rows.first().isLastLogin, 1);
        QCOMPARE(CAllUserInfoDB::getAccount(value), value);
        QVERIFY(!CAllUserInfoDB::isColumnExist(QStringLiteral("UserUIDInfo"), value));
        QVERIFY(CAllUserInfoDB::deleteOtherUserByPhone(value, value));
        // Of the two rows with this phone number one is left, so the call removed the other for
        // good instead of marking it.
        QCOMPARE(CAllUserInfoDB::getAllUserInfo().size(), 1);
        QCOMPARE(DBTestKit::schemaOf(indexPath), indexBefore);
        CAllUserInfoDB::closeDB();

        // Table names: asked about, never run as text.
        const QString messagePath = m_env->settings()->strLocalDataDb;
        // Taken after init has opened the files, so a difference later can only come from the
        // lookups in between.
        const QString messageBefore = DBTestKit::schemaOf(messagePath);
        QVERIFY(!DBMsgRecord::isMessageTableExist(value));
        QVERIFY(!DBMsgRecord::isExistTable(value));
        // The table is real here and only the column name is the value, which checks the second
        // argument by itself.
        QVERIFY(!DBMsgRecord::isColumnExist(QStringLiteral("msgrecord"), value));
        QCOMPARE(DBTestKit::schemaOf(messagePath), messageBefore);

        // Folder names stay one folder under the root.
        DBAgentMessage::openAgentDB(value, m_root);
        DBSession::openSessionDB(value, m_root);
        const QString agentPath = m_env->settings()->strAgentDataDb;
        const QString sessionFile = m_env->context()->getSessionDb()
            ? m_env->context()->getSessionDb()->databaseName()
            : QString();
        // Counted in UTF-8 bytes, as file systems commonly do: the five CJK characters make 15
        // bytes and pass, the 5000 letters do not.
        if (value.toUtf8().size() > 255) {
            // Longer than a file name may be: nothing opens.
            QVERIFY(agentPath.isEmpty());
            // The refused open must leave the context on the connection that init gave it.
            QCOMPARE(sessionFile, m_env->sessionPath());
        } else {
            // Taking the path twice strips the file name and then the folder, which must leave the
            // root. Had ../../x been joined as it stands, the result would be <root>/../.. and the
            // comparison would fail.
            QCOMPARE(QFileInfo(QFileInfo(agentPath).path()).path(),
                     QFileInfo(m_root).absoluteFilePath());
            QCOMPARE(QFileInfo(QFileInfo(sessionFile).path()).path(),
                     QFileInfo(m_root).absoluteFilePath());
        }
        QVERIFY(!DBAgentMessage::isMessageTableExist(value));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_root).absoluteFilePath() + QStringLiteral("/../x")));
    }

    void roundTrips()
    {
        QFETCH(QString, value);
        const QString path = m_env->basicInfoPath();
        const QString before = DBTestKit::schemaOf(path);
        // The last-time rows live in the session file, so both files are watched for changes.
        const QString sessionBefore = DBTestKit::schemaOf(m_env->sessionPath());

        // Last-time rows.
        DBLastTime::updateLatestGroupTime(value);
        QCOMPARE(DBLastTime::getGroupTimestamp(), value);
        DBLastTime::updateLatestSessionSettingTime(value);
        QCOMPARE(DBLastTime::getSessionSetTime(), value);
        DBLastTime::updateLastTime(value);
        QCOMPARE(DBLastTime::getAllSessionLastTime(), value);
        // The update above worked on an existing row; emptying the table from outside makes
        // saveLastTime start without one.
        QVERIFY(!DBTestKit::sqlite3(m_env->sessionPath(), "DELETE FROM last_time;").isNull());
        DBLastTime::saveLastTime(value);
        QCOMPARE(DBLastTime::getAllSessionLastTime(), value);

        // The DING mark.
        QVERIFY(!DBTestKit::sqlite3(path, "DELETE FROM dingmsglasttime;").isNull());
        DBDingLastTime::saveLastTime(value);
        QCOMPARE(dingMark(), value);

        // The special-attention row, keyed by the value.
        DBConcernJidList::saveTimeAndJids(value, value, value);
        QCOMPARE(DBConcernJidList::getVersion(value), value);
        QCOMPARE(DBConcernJidList::getConcernJids(value), value);
        // The extra character stands at the end of one text and at the start of the other, so
        // swapped version and list would be noticed.
        DBConcernJidList::updateTimeAndJids(value, value + "2", "3" + value);
        QCOMPARE(DBConcernJidList::getVersion(value), value + "2");
        QCOMPARE(DBConcernJidList::getConcernJids(value), "3" + value);
        // The row belongs to the value alone: another key finds nothing and gets "0", the answer
        // for a missing version.
        QCOMPARE(DBConcernJidList::getVersion(QStringLiteral("u1")), QStringLiteral("0"));

        // Emoticon versions with the value as the signed-in user id.
        m_env->context()->getLoginUserInfo()->userId = value;
        DBCloudImg::saveCloudImgVersion(value);
        QCOMPARE(DBCloudImg::getCloudImgVersion(), value);
        // Saved empty first, so that the update below has a row to change.
        DBCloudImg::savePromotionImgVersion(QString());
        DBCloudImg::updatePromotionImgVersion(value + "x");
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), value + "x");
        DBCloudImg::updateCloudImgVersion("v" + value);
        QCOMPARE(DBCloudImg::getCloudImgVersion(), "v" + value);
        // One row for each of the two kinds of version; an update that inserted instead would
        // raise the count.
        QCOMPARE(DBTestKit::rows(path, "SELECT count(*) FROM cloudimgversion"),
                 QStringList { "2" });

        // Favorite file paths.
        QVERIFY(DBFavoriteFileInfo::saveFilePath(value, "pre" + value + "post"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), "pre" + value + "post");

        // Replacing a text in a column: the texts are bound.
        QVERIFY(DB::replaceColumnText(DB::getBasicInfoDB(), "favoriteFileLocalInfo", "filePath",
                                      value, "<X>"));
        // For 50% the stored pre50%post has become pre<X>post: only the exact text is replaced and
        // what surrounds it stays.
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), QStringLiteral("pre<X>post"));
        // The way back puts the value in as the replacement, so it is tried in both roles.
        QVERIFY(DB::replaceColumnText(DB::getBasicInfoDB(), "favoriteFileLocalInfo", "filePath",
                                      "<X>", value));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), "pre" + value + "post");
        QVERIFY(DBFavoriteFileInfo::deleteFilePath(value));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), QString());

        // Hostile names: no such table, column or index; nothing runs.
        QVERIFY(!DB::replaceColumnText(DB::getBasicInfoDB(), value, value, "a", "b"));
        // A real table with a column that does not exist, so the failure comes from the column
        // name alone.
        QVERIFY(!DB::replaceColumnText(DB::getBasicInfoDB(), "loginInfo", value, "a", "b"));
        for (int round = 0; round < 2; ++round) {
            // First answered by the cache, then by queries.
            QVERIFY(!DB::isTableExist(value));
            QVERIFY(!DB::isColumnExist(value, value));
            QVERIFY(!DB::isColumnExist(QStringLiteral("loginInfo"), value));
            QVERIFY(!DB::isIndexExist(value, value));
            QVERIFY(!DB::isIndexExist(QStringLiteral("mucrecord"), value));
            // Closing and reopening with false as the last argument makes the second round ask
            // again in a different state. It also leaves the file open after the loop for the
            // checks that follow.
            DB::closeBasicInfoDB();
            QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, false));
        }

        QCOMPARE(DBTestKit::schemaOf(path), before);
        QCOMPARE(DBTestKit::schemaOf(m_env->sessionPath()), sessionBefore);
        // A name that does exist must still be found; otherwise the refusals above could come from
        // a lookup that says no to everything. It is also the table the injection rows try to
        // drop.
        QVERIFY(DB::isTableExist(QStringLiteral("loginInfo")));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// here, after the class.
TOVANE_TEST_MAIN(TestDbHostileValues, QCoreApplication)
#include "tst_db_hostile_values.moc"
