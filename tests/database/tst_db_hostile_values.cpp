#include "core/appcontext.h"
#include "db.h"
#include "dbcloudimg.h"
#include "dbconcernjidlist.h"
#include "dbdinglasttime.h"
#include "dbfavoritefileinfo.h"
#include "dblasttime.h"
#include "dbsql.h"
#include "dbtestkit.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"

#include <QDir>
#include <QSqlQuery>

#include <memory>

namespace {

QStringList master(const QString &path)
{
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                          "sqlite_master ORDER BY name"));
}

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
    std::unique_ptr<DBTestKit::MainConnection> m_session;
    QString m_root;

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(m_env->sessionPath(), QStringLiteral("small_lasttime.sql")));
        m_session = std::make_unique<DBTestKit::MainConnection>(
            QStringLiteral("TovaneIMSession-test"), m_env->sessionPath());
        m_env->context()->setSessionDb(m_session->db());
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
    }

    void cleanup()
    {
        m_env.reset();
        m_session.reset();
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        QTest::newRow("double quote") << QStringLiteral("a\"b");
        QTest::newRow("percent") << QStringLiteral("50%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        QTest::newRow("escape char") << QStringLiteral("x!y");
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE loginInfo; --");
        QTest::newRow("injection in quotes") << QStringLiteral("\"); DROP TABLE loginInfo; --");
        QTest::newRow("long") << QString(5000, QLatin1Char('z'));
        QTest::newRow("cjk") << QStringLiteral("张三的文件");
        QTest::newRow("emoji") << QStringLiteral("😀 ok");
    }

    void roundTrips()
    {
        QFETCH(QString, value);
        const QString path = m_env->basicInfoPath();
        const QStringList before = master(path);
        const QString sessionBefore = master(m_env->sessionPath()).join('\n');

        // Last-time rows.
        DBLastTime::updateLatestGroupTime(value);
        QCOMPARE(DBLastTime::getGroupTimestamp(), value);
        DBLastTime::updateLatestSessionSettingTime(value);
        QCOMPARE(DBLastTime::getSessionSetTime(), value);
        DBLastTime::updateLastTime(value);
        QCOMPARE(DBLastTime::getAllSessionLastTime(), value);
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
        DBConcernJidList::updateTimeAndJids(value, value + "2", "3" + value);
        QCOMPARE(DBConcernJidList::getVersion(value), value + "2");
        QCOMPARE(DBConcernJidList::getConcernJids(value), "3" + value);
        QCOMPARE(DBConcernJidList::getVersion(QStringLiteral("u1")), QStringLiteral("0"));

        // Emoticon versions with the value as the signed-in user id.
        m_env->context()->getLoginUserInfo()->userId = value;
        DBCloudImg::saveCloudImgVersion(value);
        QCOMPARE(DBCloudImg::getCloudImgVersion(), value);
        DBCloudImg::savePromotionImgVersion(QString());
        DBCloudImg::updatePromotionImgVersion(value + "x");
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), value + "x");
        DBCloudImg::updateCloudImgVersion("v" + value);
        QCOMPARE(DBCloudImg::getCloudImgVersion(), "v" + value);
        QCOMPARE(DBTestKit::rows(path, "SELECT count(*) FROM cloudimgversion"),
                 QStringList { "2" });

        // Favorite file paths.
        QVERIFY(DBFavoriteFileInfo::saveFilePath(value, "pre" + value + "post"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), "pre" + value + "post");

        // Replacing a text in a column: the texts are bound.
        QVERIFY(DB::replaceColumnText(DB::getBasicInfoDB(), "favoriteFileLocalInfo", "filePath",
                                      value, "<X>"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), QStringLiteral("pre<X>post"));
        QVERIFY(DB::replaceColumnText(DB::getBasicInfoDB(), "favoriteFileLocalInfo", "filePath",
                                      "<X>", value));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), "pre" + value + "post");
        QVERIFY(DBFavoriteFileInfo::deleteFilePath(value));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(value), QString());

        // Hostile names: no such table, column or index; nothing runs.
        QVERIFY(!DB::replaceColumnText(DB::getBasicInfoDB(), value, value, "a", "b"));
        QVERIFY(!DB::replaceColumnText(DB::getBasicInfoDB(), "loginInfo", value, "a", "b"));
        for (int round = 0; round < 2; ++round) {
            // First answered by the cache, then by queries.
            QVERIFY(!DB::isTableExist(value));
            QVERIFY(!DB::isColumnExist(value, value));
            QVERIFY(!DB::isColumnExist(QStringLiteral("loginInfo"), value));
            QVERIFY(!DB::isIndexExist(value, value));
            QVERIFY(!DB::isIndexExist(QStringLiteral("mucrecord"), value));
            DB::closeBasicInfoDB();
            QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, false));
        }

        QCOMPARE(master(path), before);
        QCOMPARE(master(m_env->sessionPath()).join('\n'), sessionBefore);
        QVERIFY(DB::isTableExist(QStringLiteral("loginInfo")));
    }
};

TOVANE_TEST_MAIN(TestDbHostileValues, QCoreApplication)
#include "tst_db_hostile_values.moc"
