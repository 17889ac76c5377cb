#include "basicinfo/contacts/dbconcernjidlist.h"
#include "basicinfo/dbcloudimg.h"
#include "basicinfo/ding/dbdinglasttime.h"
#include "basicinfo/files/dbfavoritefileinfo.h"
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dblasttime.h"
#include "dbtestkit.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using DBTestKit::LogCapture;

namespace {

const QString kDbError = QStringLiteral("，数据库错误:");

} // namespace

class TestDbSmallStores : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    std::unique_ptr<DBTestKit::MainConnection> m_session;
    std::unique_ptr<DBTestKit::MainConnection> m_duu;
    QString m_root;

    QStringList rowsOf(const QString &path, const char *select)
    {
        return DBTestKit::rows(path, QString::fromUtf8(select));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        LogCapture::start(m_env->context());
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        QVERIFY(QDir().mkpath(m_env->userDir()));
        QVERIFY(DBTestKit::runFixture(m_env->sessionPath(), QStringLiteral("small_lasttime.sql")));
        QVERIFY(DBTestKit::runFixture(m_env->duuPath(), QStringLiteral("small_lasttime.sql")));
        m_session = std::make_unique<DBTestKit::MainConnection>(
            QStringLiteral("TovaneIMSession-test"), m_env->sessionPath());
        m_duu = std::make_unique<DBTestKit::MainConnection>(QStringLiteral("TovaneIMDuu-test"),
                                                            m_env->duuPath());
        m_env->context()->setSessionDb(m_session->db());
        m_env->context()->setDuuDb(m_duu->db());
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
    }

    void cleanup()
    {
        m_env.reset();
        m_session.reset();
        m_duu.reset();
    }

    // The sessions' mark: inserted by the pass's seed, moved by updates only.
    void allSessionMark()
    {
        QCOMPARE(rowsOf(m_env->sessionPath(), "SELECT * FROM last_time"),
                 QStringList { "all_session|" });
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("-1"));

        QStringList log = LogCapture::capture([]() { DBLastTime::updateLastTime("t1"); });
        QCOMPARE(log, QStringList { "enter DBLastTime::updateLastTime(),strLastTime= t1" });
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("t1"));

        log = LogCapture::capture([]() { DBLastTime::saveLastTime("t2"); });
        QCOMPARE(log.size(), 1);
        QVERIFY2(
            log.first().startsWith(
                "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime=t2" + kDbError),
            qPrintable(log.first()));
        QVERIFY(log.first().size() > 60); // the driver's text follows
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("t1"));

        // Without the row an update changes nothing and reports nothing.
        QVERIFY(!DBTestKit::sqlite3(m_env->sessionPath(), "DELETE FROM last_time;").isNull());
        log = LogCapture::capture([]() { DBLastTime::updateLastTime("t3"); });
        QCOMPARE(log, QStringList { "enter DBLastTime::updateLastTime(),strLastTime= t3" });
        QVERIFY(rowsOf(m_env->sessionPath(), "SELECT * FROM last_time").isEmpty());
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("-1"));
    }

    // The DING list starts from the sessions' mark when there is one.
    void dingMarkFollowsTheSessionMark()
    {
        QCOMPARE(rowsOf(m_env->basicInfoPath(), "SELECT * FROM dingmsglasttime"),
                 QStringList { "all_dingsession|-1" });
        const QStringList log = LogCapture::capture([]() { DBDingLastTime::saveLastTime("5"); });
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(
            "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime=5" + kDbError));
        QCOMPARE(rowsOf(m_env->basicInfoPath(), "SELECT * FROM dingmsglasttime"),
                 QStringList { "all_dingsession|-1" });

        DBLastTime::updateLastTime("T9");
        m_env->signIn(QStringLiteral("u2"), m_root);
        QVERIFY(DB::openDB(QStringLiteral("u2"), m_root, true));
        QCOMPARE(rowsOf(m_env->basicInfoPath(), "SELECT * FROM dingmsglasttime"),
                 QStringList { "all_dingsession|T9" });
    }

    void marksAndVersions()
    {
        // Group mark in basicInfo.db: inserted, then updated.
        QCOMPARE(DBLastTime::getGroupTimestamp(), QStringLiteral("-1"));
        QVERIFY(!DBLastTime::isExistGroupTimestamp());
        DBLastTime::updateLatestGroupTime("g1");
        DBLastTime::updateLatestGroupTime("g2");
        QCOMPARE(DBLastTime::getGroupTimestamp(), QStringLiteral("g2"));
        QVERIFY(DBLastTime::isExistGroupTimestamp());
        DBLastTime::updateLatestGroupTime("");
        QCOMPARE(DBLastTime::getGroupTimestamp(), QStringLiteral("-1"));

        // Session-setting mark in sessionManager.db.
        QVERIFY(!DBLastTime::isExistSessionSet());
        DBLastTime::updateLatestSessionSettingTime("s1");
        DBLastTime::updateLatestSessionSettingTime("s2");
        QCOMPARE(DBLastTime::getSessionSetTime(), QStringLiteral("s2"));
        QVERIFY(DBLastTime::isExistSessionSet());

        // Versions: 0 before the first save, full 64-bit values after.
        const qint64 big = (qint64(1) << 40) + 3;
        QCOMPARE(DBLastTime::getMyBlackListVersion(), qint64(0));
        DBLastTime::saveMyBlackListVersion(5);
        DBLastTime::saveMyBlackListVersion(big);
        QCOMPARE(DBLastTime::getMyBlackListVersion(), big);
        QCOMPARE(DBLastTime::getMyFavRoomsVersion(), qint64(0));
        DBLastTime::saveMyFavRoomsVersion(-7);
        QCOMPARE(DBLastTime::getMyFavRoomsVersion(), qint64(-7));
        QCOMPARE(rowsOf(m_env->basicInfoPath(),
                        "SELECT sessionId, lastTime, typeof(lastTime) FROM last_time ORDER BY 1"),
                 (QStringList { "group_timestamp||text", "myBlackList_version|1099511627779|text",
                                "myFavRooms_version|-7|text" }));

        // The urgent-message version touches only duuInfo.db.
        const QString basic = DBTestKit::sqlite3(m_env->basicInfoPath(), ".dump\n");
        const QString session = DBTestKit::sqlite3(m_env->sessionPath(), ".dump\n");
        QCOMPARE(DBLastTime::getMyDuuMsgVersion(), qint64(0));
        DBLastTime::saveMyDuuMsgVersion(qint64(1) << 33);
        QCOMPARE(DBLastTime::getMyDuuMsgVersion(), qint64(1) << 33);
        QCOMPARE(rowsOf(m_env->duuPath(), "SELECT * FROM last_time"),
                 QStringList { "myDuuMsg_version|8589934592" });
        QCOMPARE(DBTestKit::sqlite3(m_env->basicInfoPath(), ".dump\n"), basic);
        QCOMPARE(DBTestKit::sqlite3(m_env->sessionPath(), ".dump\n"), session);

        // A stored text that is no number reads 0.
        QVERIFY(!DBTestKit::sqlite3(m_env->duuPath(), "UPDATE last_time SET lastTime = 'x1';")
                     .isNull());
        QCOMPARE(DBLastTime::getMyDuuMsgVersion(), qint64(0));
    }

    void failedWritesAreLogged_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("expected");
        const QString update
            = QStringLiteral("DBLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime=v");
        QTest::newRow("saveLastTime")
            << 0
            << QStringList { "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime=v"
                             + kDbError };
        QTest::newRow("updateLastTime")
            << 1
            << QStringList { "enter DBLastTime::updateLastTime(),strLastTime= v",
                             update + kDbError };
        QTest::newRow("session setting") << 2 << QStringList { "update sessionSet error" };
        QTest::newRow("group") << 3 << QStringList { "DBLastTime::updateLatestGroupTime error" };
        QTest::newRow("block list")
            << 4 << QStringList { "DBLastTime::saveMyBlackListVersion error" };
        QTest::newRow("favourite rooms")
            << 5 << QStringList { "DBLastTime::saveMyFavRoomsVersion error" };
        QTest::newRow("urgent messages")
            << 6 << QStringList { "DBLastTime::saveMyDuuMsgVersion error" };
    }

    void failedWritesAreLogged()
    {
        QFETCH(int, operation);
        QFETCH(QStringList, expected);
        for (const QString &path :
             { m_env->basicInfoPath(), m_env->sessionPath(), m_env->duuPath() })
            QVERIFY(!DBTestKit::sqlite3(path, "DROP TABLE last_time;").isNull());
        const QStringList log = LogCapture::capture([operation]() {
            switch (operation) {
            case 0:
                DBLastTime::saveLastTime("v");
                break;
            case 1:
                DBLastTime::updateLastTime("v");
                break;
            case 2:
                DBLastTime::updateLatestSessionSettingTime("v");
                break;
            case 3:
                DBLastTime::updateLatestGroupTime("v");
                break;
            case 4:
                DBLastTime::saveMyBlackListVersion(1);
                break;
            case 5:
                DBLastTime::saveMyFavRoomsVersion(1);
                break;
            default:
                DBLastTime::saveMyDuuMsgVersion(1);
                break;
            }
        });
        QCOMPARE(log.size(), expected.size());
        for (int i = 0; i < log.size(); ++i) {
            // Entries with the driver's text end with it; the others are exact.
            if (expected.at(i).endsWith(kDbError))
                QVERIFY2(log.at(i).startsWith(expected.at(i))
                             && log.at(i).size() > expected.at(i).size(),
                         qPrintable(log.at(i)));
            else
                QCOMPARE(log.at(i), expected.at(i));
        }
        QCOMPARE(DBLastTime::getGroupTimestamp(), QStringLiteral("-1"));
        QCOMPARE(DBLastTime::getMyBlackListVersion(), qint64(0));
        QVERIFY(!DBLastTime::isExistSessionSet());
    }

    void specialAttentionRow()
    {
        QCOMPARE(DBConcernJidList::getVersion("u1"), QStringLiteral("0"));
        QCOMPARE(DBConcernJidList::getConcernJids("u1"), QStringLiteral(""));

        QStringList log
            = LogCapture::capture([]() { DBConcernJidList::updateTimeAndJids("u1", "7", "a,b"); });
        QCOMPARE(log, QStringList { "enter DBConcernJidList::updateTimeAndJids(),strLastTime= 7" });
        QCOMPARE(DBConcernJidList::getVersion("u1"), QStringLiteral("7"));
        QCOMPARE(DBConcernJidList::getConcernJids("u1"), QStringLiteral("a,b"));

        const QString longList = QStringList(QVector<QString>(300, QStringLiteral("user")).toList())
                                     .join(QLatin1Char(','));
        QVERIFY(longList.size() > 1000);
        DBConcernJidList::updateTimeAndJids("u1", "", longList);
        QCOMPARE(DBConcernJidList::getConcernJids("u1"), longList);
        QCOMPARE(DBConcernJidList::getVersion("u1"), QStringLiteral("0"));

        // No row for the uid: the INFO entry only, nothing inserted.
        log = LogCapture::capture([]() { DBConcernJidList::updateTimeAndJids("u9", "3", "x"); });
        QCOMPARE(log, QStringList { "enter DBConcernJidList::updateTimeAndJids(),strLastTime= 3" });
        QCOMPARE(DBConcernJidList::getVersion("u9"), QStringLiteral("0"));
        QCOMPARE(DBConcernJidList::getConcernJids("u9"), QStringLiteral(""));

        // A second first row fails on the key and keeps the stored one.
        log = LogCapture::capture([]() { DBConcernJidList::saveTimeAndJids("u1", "0", ""); });
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(
            "DBConcernJidList::saveTimeAndJids(),ERROR:保存最后一次时间失败.strLastTime=0"
            + kDbError));
        QCOMPARE(DBConcernJidList::getConcernJids("u1"), longList);

        // A failed update is logged with the driver's text.
        QVERIFY(
            !DBTestKit::sqlite3(m_env->basicInfoPath(), "DROP TABLE myconcernjidlist;").isNull());
        log = LogCapture::capture([]() { DBConcernJidList::updateTimeAndJids("u1", "8", "c"); });
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(1).startsWith(
            "DBConcernJidList::updateTimeAndJids(),ERROR:更新时间信息失败.strVersion=8"
            + kDbError));
        QCOMPARE(DBConcernJidList::getVersion("u1"), QStringLiteral("0"));
    }

    void emoticonVersions()
    {
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("-1"));
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
        QStringList log = LogCapture::capture([]() { DBCloudImg::updateCloudImgVersion("0"); });
        QVERIFY(log.isEmpty());
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("0"));
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));

        log = LogCapture::capture([]() { DBCloudImg::saveCloudImgVersion("9"); });
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(
            "DBCloudImg::saveCloudImgVersion(),ERROR:保存strVersion失败.strVersion=9" + kDbError));
        QVERIFY(log.first().size()
                > QString("DBCloudImg::saveCloudImgVersion(),ERROR:保存strVersion失败.strVersion=9"
                          + kDbError)
                      .size());
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("0"));
        log = LogCapture::capture([]() { DBCloudImg::savePromotionImgVersion("9"); });
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(
            "DBCloudImg::savePromotionImgVersion(),ERROR:保存strVersion失败.strVersion=9"
            + kDbError));

        // Another user without a row: updates add nothing and say nothing.
        m_env->context()->getLoginUserInfo()->userId = QStringLiteral("u2");
        log = LogCapture::capture([]() { DBCloudImg::updatePromotionImgVersion("4"); });
        QVERIFY(log.isEmpty());
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));

        // Without a signed-in user the row of the empty id is used.
        m_env->context()->setLoginUserInfo(nullptr);
        DBCloudImg::saveCloudImgVersion("e1");
        QCOMPARE(DBCloudImg::getCloudImgVersion(), QStringLiteral("e1"));
        QCOMPARE(rowsOf(m_env->basicInfoPath(),
                        "SELECT quote(myjid), version FROM cloudimgversion ORDER BY 1"),
                 (QStringList { "''|e1", "'u1'|0" }));

        QVERIFY(!DBTestKit::sqlite3(m_env->basicInfoPath(), "DROP TABLE promotionimgversion;")
                     .isNull());
        log = LogCapture::capture([]() { DBCloudImg::updatePromotionImgVersion("4"); });
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(
            "DBCloudImg::updatePromotionImgVersion(),ERROR:更新strVersion失败.strVersion=4"
            + kDbError));
        QCOMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("-1"));
    }

    void favoriteFilePaths()
    {
        QVERIFY(DBFavoriteFileInfo::saveFilePath("f1", "/home/u/a.txt"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QStringLiteral("/home/u/a.txt"));
        QVERIFY(!DBFavoriteFileInfo::saveFilePath("f1", "/home/u/b.txt"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QStringLiteral("/home/u/a.txt"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("nothing"), QString());
        QVERIFY(DBFavoriteFileInfo::deleteFilePath("nothing"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QStringLiteral("/home/u/a.txt"));
        QVERIFY(DBFavoriteFileInfo::saveFilePath("it's", "/q"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("it's"), QStringLiteral("/q"));
        QVERIFY(DBFavoriteFileInfo::deleteFilePath("it's"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("it's"), QString());
        QCOMPARE(rowsOf(m_env->basicInfoPath(), "SELECT * FROM favoriteFileLocalInfo"),
                 QStringList { "f1|/home/u/a.txt" });

        // A missing id is one key like any other: read, refused twice, deleted.
        QVERIFY(DBFavoriteFileInfo::saveFilePath(QString(), "/home/u/n1"));
        QVERIFY(!DBFavoriteFileInfo::saveFilePath(QString(), "/home/u/n2"));
        QVERIFY(!DBFavoriteFileInfo::saveFilePath(QStringLiteral(""), "/home/u/n3"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(QString()), QStringLiteral("/home/u/n1"));
        QVERIFY(DBFavoriteFileInfo::deleteFilePath(QString()));
        QCOMPARE(DBFavoriteFileInfo::getFilePath(QString()), QString());
        QCOMPARE(rowsOf(m_env->basicInfoPath(), "SELECT * FROM favoriteFileLocalInfo"),
                 QStringList { "f1|/home/u/a.txt" });

        // A second download of the file: its new path replaces the stale one.
        QVERIFY(DBFavoriteFileInfo::replaceFilePath("f1", "/home/u/a(1).txt"));
        QVERIFY(DBFavoriteFileInfo::replaceFilePath("f3", "/home/u/c.txt"));
        QCOMPARE(rowsOf(m_env->basicInfoPath(),
                        "SELECT * FROM favoriteFileLocalInfo ORDER BY fileId"),
                 (QStringList { "f1|/home/u/a(1).txt", "f3|/home/u/c.txt" }));
        QVERIFY(DBFavoriteFileInfo::deleteFilePath("f3"));
        DB::closeAllDatabases();
        QVERIFY(!DBFavoriteFileInfo::saveFilePath("f2", "/x"));
        QCOMPARE(DBFavoriteFileInfo::getFilePath("f1"), QString());
        QVERIFY(!DBFavoriteFileInfo::deleteFilePath("f1"));
    }
};

TOVANE_TEST_MAIN(TestDbSmallStores, QCoreApplication)
#include "tst_db_small_stores.moc"
