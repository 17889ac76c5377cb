/*
 * Checks that the last-time keys used here are each stored in one of three database files and in
 * neither of the others. `init()` opens an environment before each test function and each data
 * row, the tests then write through DBLastTime, and `rowIn()` reads the files directly with SQL.
 * That second path shows a value that landed in the wrong file, which a getter alone could not
 * tell. `newUserOpensWithoutError` replaces the opened environment with its own so that it can
 * choose the order of the openers.
 */
#include "core/dblasttime.h"
#include "storecase.h"
#include "testmain.h"

// The last-time rows land in the file each belongs to, as the real openers
// make the three files.
class TestDbLastTimeFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    // The row of `key` in each file, "-" where it is missing.
    QStringList rowIn(const QString &key)
    {
        QStringList found;
        // The order of the paths fixes the order of the answer: basicInfo, session, duu. The
        // expected lists in the tests rely on it.
        for (const QString &path :
             { m_env->basicInfoPath(), m_env->sessionPath(), m_env->duuPath() }) {
            // `quote()` keeps an empty text apart from a missing row: the first comes back as ''
            // and the second as "-". The key is pasted into the statement, so it must not hold a
            // single quote.
            const QStringList rows = DBTestKit::rows(
                path,
                QStringLiteral("SELECT quote(lastTime) FROM last_time WHERE sessionId = '%1'")
                    .arg(key));
            found << (rows.isEmpty() ? QStringLiteral("-") : rows.join(QLatin1Char(',')));
        }
        return found;
    }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void allSession()
    {
        QCOMPARE(rowIn("all_session"), (QStringList { "-", "''", "-" }));
        // The session file starts with an all_session row whose text is empty, and the getter
        // turns that into "-1".
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("-1"));
        DBLastTime::updateLastTime(QStringLiteral("1600000000123"));
        QCOMPARE(rowIn("all_session"), (QStringList { "-", "'1600000000123'", "-" }));
        QCOMPARE(DBLastTime::getAllSessionLastTime(), QStringLiteral("1600000000123"));
    }

    void newUserOpensWithoutError_data()
    {
        QTest::addColumn<bool>("sessionFileFirst");
        QTest::newRow("basicInfo.db first, as the login opens them") << false;
        QTest::newRow("the session file first") << true;
    }

    // A new user's first login makes all three files in either order with
    // no ERROR, and the sessions' time mark is in the session file once.
    void newUserOpensWithoutError()
    {
        QFETCH(bool, sessionFileFirst);
        m_env.reset(); // the files init() opened
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        const QString user = QStringLiteral("u2");
        const QString root = TestSupport::makeCaseDir(BasicInfoCase::caseName());
        m_env->signIn(user, root);
        QVERIFY(QDir().mkpath(m_env->userDir()));
        bool opened = false;
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            if (sessionFileFirst)
                DBSession::openSessionDB(user, root);
            opened = DB::openDB(user, root, true);
            if (!sessionFileFirst)
                DBSession::openSessionDB(user, root);
            DBDuuMsg::openDuuDB(user, root);
        });
        QVERIFY(opened);
        QStringList errors;
        for (const LogFileText::Entry &entry : log) {
            if (entry.level == QLatin1String("ERROR"))
                errors << entry.message;
        }
        QCOMPARE(errors, QStringList());
        // `rowIn()` joins several rows with a comma, so a mark inserted twice would read '','' and
        // fail here.
        QCOMPARE(rowIn("all_session"), (QStringList { "-", "''", "-" }));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("key");
        // One entry per file, in `rowIn()` order. The versions are expected in quotes because
        // `quote()` puts them round text but not round integers.
        QTest::addColumn<QStringList>("where");
        QTest::newRow("session_set") << "session_set" << QStringList { "-", "'s7'", "-" };
        QTest::newRow("myDuuMsg_version")
            << "myDuuMsg_version" << QStringList { "-", "-", "'8589934592'" };
        QTest::newRow("group_timestamp") << "group_timestamp" << QStringList { "'g7'", "-", "-" };
        QTest::newRow("myBlackList_version")
            << "myBlackList_version" << QStringList { "'8589934592'", "-", "-" };
        QTest::newRow("myFavRooms_version")
            << "myFavRooms_version" << QStringList { "'8589934592'", "-", "-" };
    }

    void rows()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, where);
        // 2 to the power 33 needs more than 32 bits; cut to its low 32 bits it would read back as
        // 0.
        const qint64 version = 8589934592LL;
        QString read;
        if (key == QLatin1String("session_set")) {
            DBLastTime::updateLatestSessionSettingTime(QStringLiteral("s7"));
            read = DBLastTime::getSessionSetTime();
        } else if (key == QLatin1String("myDuuMsg_version")) {
            DBLastTime::saveMyDuuMsgVersion(version);
            read = QString::number(DBLastTime::getMyDuuMsgVersion());
        } else if (key == QLatin1String("group_timestamp")) {
            DBLastTime::updateLatestGroupTime(QStringLiteral("g7"));
            read = DBLastTime::getGroupTimestamp();
        } else if (key == QLatin1String("myBlackList_version")) {
            DBLastTime::saveMyBlackListVersion(version);
            read = QString::number(DBLastTime::getMyBlackListVersion());
        } else {
            // The last branch takes every key not named above, so a new data row needs its own
            // branch before it.
            DBLastTime::saveMyFavRoomsVersion(version);
            read = QString::number(DBLastTime::getMyFavRoomsVersion());
        }
        QCOMPARE(rowIn(key), where);
        // `filter` keeps the one entry that holds a quote, such as 's7', so the getter's answer is
        // compared with the stored text.
        QCOMPARE(QLatin1Char('\'') + read + QLatin1Char('\''), where.filter("'").first());
        // all_session is untouched by every other row.
        QCOMPARE(rowIn("all_session"), (QStringList { "-", "''", "-" }));
    }
};

TOVANE_TEST_MAIN(TestDbLastTimeFiles, QCoreApplication)
#include "tst_db_lasttime_files.moc"
