/*
 * Checks the DBLatestFriend functions for the list of recent chat partners: saving, updating,
 * deleting, paging, time keys and two searches. Each test starts on a database opened by init(),
 * fills it through batchSaveLatestFriend() or with SQL run by BasicInfoCase::shell(), then
 * compares what the readers return. Rows written as raw SQL allow states the save function would
 * not produce, and rows() shows what was really stored. One test fixes DisplayClock, which is
 * shared by the whole process, so cleanup() sets it back.
 */
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfocase.h"
#include "core/displayclock.h"
#include "testmain.h"

using DBTestKit::LogCapture;

namespace {

// Builds a record for a save. The appkey is derived from the jid so that a test can tell whether a
// stored key came from this record or was there before.
DBFriendData recent(const QString &jid, const QString &time, const QString &content = "hi",
                    bool systemNotice = false)
{
    DBFriendData data;
    data.jid = jid;
    data.time = time;
    data.lastcontent = content;
    data.issystemnotice = systemNotice;
    data.appkey = QStringLiteral("key-") + jid;
    return data;
}

// Works out the expected session key: 0xffffffff minus the seconds since the epoch, as decimal
// text. For 1000 seconds that is 4294967295 - 1000 = 4294966295, and one second later gives one
// less, so newer times have smaller keys. The text is read as local time and must have no
// milliseconds.
QString keyOf(const QString &time)
{
    const qint64 seconds
        = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
    return QString::number(quint32(0xffffffffu - quint32(seconds)));
}

} // namespace

class TestDbRecentContacts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    // Gives one string per row with the columns joined by "|", read from the database file by its
    // path.
    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        // Opening may give no environment, and the lines below use it, so the check must come
        // first.
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        m_path = m_env->basicInfoPath();
    }

    void cleanup()
    {
        m_env.reset();
        // Runs after every test, also after one that failed halfway, so a fixed clock cannot leak
        // into the next.
        DisplayClock::useSystemTime();
    }

    void saveKnownAndNew()
    {
        QVERIFY(BasicInfoCase::shell(m_path, "INSERT INTO latestfriendnew (jid, time, lastcontent, "
                                             "issystemnotice, appkey, isTop, isLocalSession) "
                                             "VALUES ('k1', 't0', 'old', 0, 'kept', 1, 0);"));
        // k1 is in the table already and n1 is not, so one batch takes both the update path and
        // the insert path.
        DBLatestFriend::batchSaveLatestFriend(
            { recent("k1", "t1", "new", true), recent("n1", "t2", "first") });
        // For the known partner time, text and notice flag change and isLocalSession goes from 0
        // to 1, while appkey "kept" and isTop 1 survive although the record carried "key-k1". The
        // new partner gets its own appkey and is not on top.
        QCOMPARE(rows("SELECT jid, time, lastcontent, issystemnotice, appkey, isTop, "
                      "isLocalSession, typeof(isLocalSession) FROM latestfriendnew ORDER BY jid"),
                 (QStringList { "k1|t1|new|1|kept|1|1|integer", "n1|t2|first|0|key-n1|0|1|integer" }));

        // The last message only updates a known partner.
        DBLatestFriend::updateLatestMsg("k1", "later", "t3");
        // No row exists for this jid and none may be created, as the two rows compared next show.
        DBLatestFriend::updateLatestMsg("stranger", "x", "t4");
        QCOMPARE(rows("SELECT jid, time, lastcontent FROM latestfriendnew ORDER BY jid"),
                 (QStringList { "k1|t3|later", "n1|t2|first" }));
        QCOMPARE(DBLatestFriend::getLatestMessage("k1").content, QStringLiteral("later"));
        QCOMPARE(DBLatestFriend::getLatestMessage("k1").time, QStringLiteral("t3"));
        // An unknown partner gives an empty result, not an error.
        QCOMPARE(DBLatestFriend::getLatestMessage("none").time, QString());

        QVERIFY(DBLatestFriend::delLatestFriend("me", "k1"));
        QCOMPARE(DBLatestFriend::getAllLatestFriendJids(), QStringList { "n1" });
        QVERIFY(DBLatestFriend::delAllLatestFriend("me"));
        QVERIFY(DBLatestFriend::getAllLatestFriendJids().isEmpty());
    }

    // A record the database refuses is logged with the driver's text; the
    // rest of the batch is saved.
    void failingRecordIsLogged()
    {
        // The trigger makes SQLite refuse a single jid. RAISE(ABORT) undoes only the statement
        // that failed and leaves an open transaction usable, so the records around it can still be
        // saved.
        QVERIFY(BasicInfoCase::shell(m_path,
                                     "CREATE TRIGGER refuse BEFORE INSERT ON latestfriendnew "
                                     "WHEN NEW.jid = 'bad' BEGIN SELECT RAISE(ABORT, 'bad jid "
                                     "refused'); END;"));
        const QStringList log = LogCapture::capture([]() {
            DBLatestFriend::batchSaveLatestFriend(
                { recent("a", "1"), recent("bad", "2"), recent("c", "3") });
        });
        // Exactly one line: the two records that were saved log nothing.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith("DBLatestFriend::batchSaveLatestFriend,ERROR:bad jid "
                                        "refused"),
                 qPrintable(log.first()));
        // "c" comes after the refused record in the batch, so its presence shows that saving went
        // on past the failure.
        QCOMPARE(rows("SELECT jid FROM latestfriendnew ORDER BY jid"), (QStringList { "a", "c" }));
    }

    void readersOfRows_data()
    {
        // The stored column is the text in the table, and listed is what getLatestFriendList()
        // must make of it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("listed");
        QTest::newRow("milliseconds cut") << "2019-05-01 08:30:00.123" << "2019-05-01 08:30:00";
        QTest::newRow("seconds kept") << "2019-05-01 08:30:00" << "2019-05-01 08:30:00";
        // Exactly 19 characters, the length of "yyyy-MM-dd hh:mm:ss". Text of that length is
        // passed on without being checked as a time, while the shorter "yesterday" below becomes
        // empty.
        QTest::newRow("19 characters kept") << "not a time at all!!" << "not a time at all!!";
        QTest::newRow("unparsable") << "yesterday" << "";
        QTest::newRow("empty") << "" << "";
    }

    void readersOfRows()
    {
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        QVERIFY(BasicInfoCase::shell(
            m_path, QStringLiteral("INSERT INTO latestfriendnew (jid, time, lastcontent, "
                                   "issystemnotice, appkey, isTop) VALUES ('j', '%1', 'c', 2, "
                                   "'ak', 1);")
                        .arg(stored)));
        // The row was stored with issystemnotice 2 and isTop 1, so both flags are tested along
        // with the time.
        const QVector<DBFriendData> list = DBLatestFriend::getLatestFriendList(10, 0);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().time, listed);
        // The list reader leaves displayTime empty, whereas the lookup by jid below fills it with
        // the stored text.
        QCOMPARE(list.first().displayTime, QString());
        QVERIFY(list.first().isTop);
        // issystemnotice counts only when it is exactly 1.
        QVERIFY(!list.first().issystemnotice);

        const DBFriendData one = DBLatestFriend::getLatestFriendByJid("j");
        // The lookup returns the time exactly as stored, milliseconds or unparsable text included;
        // only the list reader shortens it.
        QCOMPARE(one.time, stored);
        QCOMPARE(one.displayTime, stored);
        QCOMPARE(one.appkey, QStringLiteral("ak"));
        QVERIFY(!one.issystemnotice);
        // For an unknown jid the result is a record with empty fields, so callers have to look at
        // jid to tell whether something was found.
        const DBFriendData none = DBLatestFriend::getLatestFriendByJid("other");
        QVERIFY(none.jid.isEmpty() && none.time.isEmpty() && !none.isTop);
    }

    void recentChatJids()
    {
        // Sixty people from p00 to p59, one second apart, so a higher number means a more recent
        // chat. Both numbers are padded to two digits, which keeps text order and time order the
        // same.
        QList<DBFriendData> batch;
        for (int i = 0; i < 60; ++i)
            batch << recent(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("2024-01-01 00:00:%1").arg(i, 2, 10, QLatin1Char('0')));
        const QString newest = QStringLiteral("2025-01-01 00:00:00");
        // All six are newer than every person, so one that is wrongly let through would show up at
        // the head of a result.
        batch << recent("ofroom", newest) << recent("room7", newest)
              << recent("KFCNL1", newest) << recent("myfriendx", newest)
              << recent("xsystemx", newest) << recent("notice", newest, "n", true);
        DBLatestFriend::batchSaveLatestFriend(batch);

        const QStringList all = DBLatestFriend::getRecentChatJids(0);
        // 62 rows qualify, the sixty people and two rooms, but the result stops at 50. KFCNL1,
        // myfriendx, xsystemx and the notice are missing from the head of the list.
        QCOMPARE(all.size(), 50);
        QCOMPARE(all.mid(0, 3), (QStringList { "ofroom", "room7", "p59" }));
        // With 1 the rooms are left out as well, so the 50 places run from p59 down to p10.
        const QStringList people = DBLatestFriend::getRecentChatJids(1);
        QCOMPARE(people.size(), 50);
        QCOMPARE(people.first(), QStringLiteral("p59"));
        QCOMPARE(people.last(), QStringLiteral("p10"));

        // The page: "friend", "KFCNL" and system rows left out; rooms kept.
        QVector<QString> page = DBLatestFriend::getLatestFriendJidPage(4, 0, {});
        QCOMPARE(page, (QVector<QString> { "ofroom", "room7", "p59", "p58" }));
        // Exclusion comes before the offset. Without room7 and p58 the order is ofroom, p59, p57,
        // p56; skipping one and taking three gives p59, p57, p56.
        page = DBLatestFriend::getLatestFriendJidPage(3, 1, { "room7", "p58" });
        QCOMPARE(page, (QVector<QString> { "p59", "p57", "p56" }));
        // An offset beyond the 62 rows that qualify gives an empty page.
        QVERIFY(DBLatestFriend::getLatestFriendJidPage(5, 100, {}).isEmpty());
    }

    void sessionTimeKeys()
    {
        // The clock is fixed because the result depends on the current date: the oldest chat that
        // counts is about three months back.
        DisplayClock::setFixedNow(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        DBLatestFriend::batchSaveLatestFriend({
            recent("a", "2024-06-01 10:00:00"),
            recent("b", "2024-06-02 10:00:00.123"),
            recent("bound", "2024-03-15 00:00:00.001"),
            recent("old", "2024-03-14 23:59:59"),
            recent("empty", ""),
        });
        const QMap<QString, QString> keys = DBLatestFriend::getLatestSessionTime(false);
        // With now at 15 June, the row one millisecond into 15 March is in and the one in the last
        // second of 14 March is out, although the clock stands at noon. The row without a time is
        // dropped too.
        QCOMPARE(keys.keys(), (QStringList { "a", "b", "bound" }));
        QCOMPARE(keys.value("a"), keyOf("2024-06-01 10:00:00"));
        // The stored time of b ends in .123, but its key equals that of the whole second.
        QCOMPARE(keys.value("b"), keyOf("2024-06-02 10:00:00"));
        QVERIFY(keys.value("b").toULongLong() < keys.value("a").toULongLong());
        // For these rows the flag makes no difference.
        QCOMPARE(DBLatestFriend::getLatestSessionTime(true), keys);
    }

    void searchLatestFriend()
    {
        // 1005 strangers, one friend, and partners the search never shows.
        QVERIFY(BasicInfoCase::shell(
            m_path,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) "
            "INSERT INTO latestfriendnew (jid, time, issystemnotice) SELECT 's' || i, "
            "printf('2024-%04d', i), 0 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) "
            "INSERT INTO localfriendNew (jid, nickname, ismyfriend, isoutsidefriend) SELECT 's' "
            "|| i, 'stranger', 0, 0 FROM n;"
            "INSERT INTO latestfriendnew (jid, time, issystemnotice) VALUES ('f1', '2025', 0), "
            "('of1', '2025', 0), ('KFCNL2', '2025', 0), ('sys', '2025', 1);"
            "INSERT INTO localfriendNew (jid, nickname, namePY, accountno, firstNameLatterPY, "
            "mysetname, extension2, photoname, isemployee, companycode, ismyfriend, "
            "isoutsidefriend) VALUES ('f1', '张伟', 'zhangwei', 'E77', 'zw', 'Boss', 'boss', '', "
            "'1', 'C9', 1, 0), ('of1', 'stranger', '', '', '', '', '', '', '', '', 0, 0), "
            "('KFCNL2', 'stranger', '', '', '', '', '', '', '', '', 0, 0), ('sys', 'stranger', "
            "'', '', '', '', '', '', '', '', 0, 0);"));
        // With no text and false, partners who are not friends are listed, at most 1000 of them
        // and the newest first to be kept. The times are padded to four digits, so they sort as
        // numbers: s6 to s1005 remain and s1 to s5 fall away.
        const QMap<QString, FriendData> strangers = DBLatestFriend::searchLatestFriend("", false);
        QCOMPARE(strangers.size(), 1000);
        QVERIFY(!strangers.contains("f1"));
        QVERIFY(strangers.contains("s1005"));
        QVERIFY(!strangers.contains("s1"));

        // The texts hit the nickname, namePY, accountno and firstNameLatterPY in turn, and "ZW"
        // shows that case does not matter. "zw" does not occur in "zhangwei", so that match must
        // come from the initials.
        for (const QString &text : { "张", "zhang", "E77", "zw", "ZW" }) {
            const QMap<QString, FriendData> found = DBLatestFriend::searchLatestFriend(text, true);
            QCOMPARE(found.keys(), QStringList { "f1" });
            const FriendData &data = found.first();
            QCOMPARE(data.card.nickName, QStringLiteral("张伟"));
            QCOMPARE(data.card.employeeCode, QStringLiteral("E77"));
            QCOMPARE(data.mysetname, QStringLiteral("Boss"));
            QCOMPARE(data.extension2, QStringLiteral("boss"));
            QCOMPARE(data.card.companyCode, QStringLiteral("C9"));
            QVERIFY(data.card.isemployee);
            // The stored photoname is empty, so the default picture takes its place.
            QCOMPARE(data.card.photoPath,
                     QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        }
        // With a search text the limit of 1000 does not apply and s1 to s5 are found again. of1,
        // KFCNL2 and sys have the same nickname; if they were let in, the count would be 1008.
        QCOMPARE(DBLatestFriend::searchLatestFriend("stranger", false).size(), 1005);
    }

    void searchLatestContacts_data()
    {
        // The found column is in order, newest chat first.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("room by name") << "Project" << QStringList() << QStringList { "room1" };
        // If % acted as a wildcard, "Alice 500" of p2 would match as well.
        QTest::newRow("percent literal") << "50%" << QStringList() << QStringList { "p1" };
        // If _ acted as a wildcard, "axb" of p3 would match as well.
        QTest::newRow("underscore literal") << "a_b" << QStringList() << QStringList { "room1" };
        // This text occurs only in the namePY of p2, not in a nickname.
        QTest::newRow("pinyin") << "alisi" << QStringList() << QStringList { "p2" };
        // Alice is also the nickname of KFCNL9, which must stay out without being named in the
        // excluded list.
        QTest::newRow("excluded")
            << "Alice" << QStringList { "p1" } << QStringList { "p2" };
        QTest::newRow("excluding two") << "" << QStringList { "p1", "p3" }
                                       << QStringList { "room1", "p2" };
        // An empty keyword matches all partners that can be shown. KFCNL9 has the newest time and
        // would come first if it were not filtered out.
        QTest::newRow("everything") << "" << QStringList()
                                    << QStringList { "room1", "p3", "p2", "p1" };
    }

    void searchLatestContacts()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, found);
        QVERIFY(BasicInfoCase::shell(
            m_path,
            "INSERT INTO latestfriendnew (jid, time, issystemnotice) VALUES ('p1', '1', 0), "
            "('p2', '2', 0), ('p3', '3', 0), ('room1', '4', 0), ('KFCNL9', '5', 0);"
            "INSERT INTO localfriendNew (jid, nickname, namePY, photoname) VALUES ('p1', "
            "'Alice 50% off', '', 'a.png'), ('p2', 'Alice 500', 'alisi', 'b.png'), ('p3', 'axb', "
            "'', ''), ('KFCNL9', 'Alice', '', '');"
            "INSERT INTO mucrecord (roomJid, roomName, namePY, headImage) VALUES ('room1', "
            "'Project a_b', 'xm', 'r.png');"));
        // Collected in the order returned, so the final comparison checks the sorting and not just
        // the set of partners.
        QStringList jids;
        for (const DBFriendData &data : DBLatestFriend::searchLatestContacts(keyword, excluded)) {
            jids << data.jid;
            // A room has no row in localfriendNew; its name and picture come from mucrecord and
            // travel in the two extra text fields.
            if (data.jid == QLatin1String("room1")) {
                QCOMPARE(data.extraText1, QStringLiteral("Project a_b"));
                QCOMPARE(data.extraText2, QStringLiteral("r.png"));
            }
        }
        QCOMPARE(jids, found);
    }
};

TOVANE_TEST_MAIN(TestDbRecentContacts, QCoreApplication)
#include "tst_db_recent_contacts.moc"
