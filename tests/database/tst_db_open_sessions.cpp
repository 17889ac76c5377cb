/*
 * Tests how DBLatestFriend stores open sessions and sorts them into the lists it returns. Sessions
 * go in through its batch save or through plain SQL on the file, and results are read back both
 * through its own readers and by direct selects. Times and last contents in the returned lists
 * come from the latestfriendnew row with the same jid, so the list tests fill two tables. init
 * gives every test a newly opened database, so no test depends on rows left by another.
 */
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfocase.h"
#include "testmain.h"

namespace {

// The defaults describe a plain session: not pinned, not folded, in no group and not a group
// itself. The notice flag is left alone, so callers that need it set it on the result.
DBFriendData session(const QString &jid, bool top = false, bool fold = false,
                     const QString &attach = QString(), bool isGroup = false)
{
    DBFriendData data;
    data.jid = jid;
    data.isTop = top;
    data.isFold = fold;
    data.attachGroupId = attach;
    data.isGroup = isGroup;
    data.appkey = QStringLiteral("ak");
    return data;
}

// Keeps the list's order, so comparing the result checks the sorting as well as which sessions are
// present.
QStringList jidsOf(const QList<DBFriendData> &list)
{
    QStringList jids;
    for (const DBFriendData &data : list)
        jids << data.jid;
    return jids;
}

} // namespace

class TestDbOpenSessions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

    // The session list of the list readers' cases.
    void fillSessionList()
    {
        DBFriendData svc = session("svc1", false, true);
        svc.issystemnotice = true;
        // Folded and marked as a notice like svc1, but also attached to g1. That one difference
        // moves it from the folded list to the normal one, where it appears as customer service.
        DBFriendData service = session("KFCNL1", false, true, "g1");
        service.issystemnotice = true;
        DBLatestFriend::batchSaveUnCloseSession({
            session("p1", true),
            session("p2"),
            session("p3"),
            service,
            svc,
            session("InFoldServerNum", false, true),
            session("grp1", false, false, "", true),
            session("att1", false, false, "g1"),
            session("att2", false, false, "g1"),
            session("att3", false, false, "g2"),
            session("nm1"),
        });
        // The dates are ISO text, which sorts the same way as time, and they do not follow the
        // order of saving. InFoldServerNum and grp1 get no row here, which covers sessions without
        // a latest message.
        QVERIFY(BasicInfoCase::shell(
            m_path,
            "INSERT INTO latestfriendnew (jid, time, lastcontent) VALUES "
            "('p1', '2024-01-01', 'c-p1'), ('p2', '2024-05-01', 'c-p2'), "
            "('p3', '2024-04-01', 'c-p3'), ('KFCNL1', '2024-02-15', 'c-k'), "
            "('svc1', '2024-03-01', 'c-svc'), ('att1', '2024-02-01', 'c-a1'), "
            "('att2', '2024-06-01', 'c-a2'), ('att3', '2024-01-15', 'c-a3'), "
            "('nm1', '2024-05-15', 'c-nm');"));
    }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        // A failed QVERIFY returns from init, so a null environment is not dereferenced on the
        // next line.
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void saveChangesTheFourListColumns()
    {
        // No column list is given, so the 12 values must follow the table's column order. Adding a
        // column to the table breaks this statement.
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO unclosesession VALUES ('s1', 'd', 'i', 't', 'l', 1, 'a', 0, 0, "
                    "'dt', 'g0', 0);"));
        DBFriendData known = session("s1", true, true, "g1", true);
        known.issystemnotice = false;
        known.appkey = "other";
        DBFriendData fresh = session("s2");
        fresh.issystemnotice = true;
        // SQLite raises the change counter in the file header once per write transaction. Saving
        // two sessions and moving it by exactly 1 shows that both went in together; one
        // transaction per row would move it by 2.
        const quint32 before = BasicInfoCase::changeCounter(m_path);
        DBLatestFriend::batchSaveUnCloseSession({ known, fresh });
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        // For the existing s1 the pin, fold, attach and group columns change (0, 0, g0, 0 become
        // 1, 1, g1, 1). Its notice flag stays 1 and its appkey stays "a" although the saved data
        // says otherwise. The new s2 takes both from the data.
        QCOMPARE(rows("SELECT * FROM unclosesession ORDER BY Jid"),
                 (QStringList { "s1|d|i|t|l|1|a|1|1|dt|g1|1", "s2|||||1|ak|0|0|||0" }));
        // An empty attach id is '' (never NULL), which the list filters need.
        QCOMPARE(rows("SELECT typeof(AttachGroupID) FROM unclosesession WHERE Jid = 's2'"),
                 QStringList { "text" });

        QVERIFY(DBLatestFriend::updateSessionTopStatus("s2", true, false));
        QVERIFY(DBLatestFriend::updateSessionAttachGroup("s1", ""));
        // s1 was already pinned by the save, so clearing its attach group must leave IsTop at 1.
        QCOMPARE(rows("SELECT Jid, IsTop, AttachGroupID FROM unclosesession ORDER BY Jid"),
                 (QStringList { "s1|1|", "s2|1|" }));
        QCOMPARE(DBLatestFriend::getTopSessionJids(), (QStringList { "s1", "s2" }));

        // Folding a session that is not open inserts nothing.
        QVERIFY(DBLatestFriend::UpdateServiceNumSessionIsFold("missing", true));
        QVERIFY(DBLatestFriend::UpdateServiceNumSessionIsFold("s2", true));
        QCOMPARE(rows("SELECT Jid, isFold FROM unclosesession ORDER BY Jid"),
                 (QStringList { "s1|1", "s2|1" }));
        QVERIFY(DBLatestFriend::deleteLocalSession("s1"));
        QCOMPARE(rows("SELECT Jid FROM unclosesession"), QStringList { "s2" });
    }

    void updateSessionInfo_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("stored");
        // The last column reads Lastcontent|Time|DisplayTime. An empty input means "leave as it
        // is", so "time, display" turns l0|t0|d0 into l0|t1|d1. With all three empty there is
        // nothing to update and the call returns false.
        QTest::newRow("all empty") << "" << "" << "" << false << "l0|t0|d0";
        QTest::newRow("content") << "l1" << "" << "" << true << "l1|t0|d0";
        QTest::newRow("time") << "" << "t1" << "" << true << "l0|t1|d0";
        QTest::newRow("display") << "" << "" << "d1" << true << "l0|t0|d1";
        QTest::newRow("content, display") << "l1" << "" << "d1" << true << "l1|t0|d1";
        QTest::newRow("time, display") << "" << "t1" << "d1" << true << "l0|t1|d1";
        QTest::newRow("all") << "l1" << "t1" << "d1" << true << "l1|t1|d1";
    }

    void updateSessionInfo()
    {
        QFETCH(QString, content);
        QFETCH(QString, time);
        QFETCH(QString, display);
        QFETCH(bool, result);
        QFETCH(QString, stored);
        QVERIFY(BasicInfoCase::shell(m_path, "INSERT INTO unclosesession (Jid, Lastcontent, Time, "
                                             "DisplayTime) VALUES ('s', 'l0', 't0', 'd0');"));
        DBFriendData data = session("s");
        data.lastcontent = content;
        data.time = time;
        data.displayTime = display;
        // The same call runs once for each connection choice. The second item names the same
        // session with empty fields, so it must neither wipe what the first one wrote nor change
        // the result. Repeating the update writes equal values, so one expected row serves both
        // passes.
        for (bool mainConnection : { false, true })
            QCOMPARE(DBLatestFriend::updateUnCloseSessionInfo({ data, session("s") },
                                                              mainConnection),
                     result);
        QCOMPARE(rows("SELECT Lastcontent, Time, DisplayTime FROM unclosesession"),
                 QStringList { stored });
    }

    void deleteAllAndOrder()
    {
        QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder("u1", "a,b"));
        // Saving again for the same user replaces the row instead of adding a second one.
        QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder("u1", "b,a"));
        QCOMPARE(rows("SELECT * FROM unclosesessionorder"), QStringList { "u1|b,a" });
        QCOMPARE(DBLatestFriend::getUnCloseSessionListOrder("u1"), QStringLiteral("b,a"));
        QCOMPARE(DBLatestFriend::getUnCloseSessionListOrder("u2"), QString());

        DBLatestFriend::batchSaveUnCloseSession({ session("s1") });
        // The trigger makes any delete from unclosesession fail. The stored order must then
        // survive too, since clearing it alone would leave sessions without their order.
        QVERIFY(BasicInfoCase::shell(m_path, "CREATE TRIGGER keep BEFORE DELETE ON unclosesession "
                                             "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        QVERIFY(!DBLatestFriend::deleteLocalAllSession());
        QCOMPARE(rows("SELECT count(*) FROM unclosesessionorder"), QStringList { "1" });
        QVERIFY(BasicInfoCase::shell(m_path, "DROP TRIGGER keep;"));
        QVERIFY(DBLatestFriend::deleteLocalAllSession());
        // Counts cannot be negative, so a sum of 0 proves that both tables are empty.
        QCOMPARE(rows("SELECT (SELECT count(*) FROM unclosesession) + (SELECT count(*) FROM "
                      "unclosesessionorder)"),
                 QStringList { "0" });
    }

    void sessionLists()
    {
        fillSessionList();
        const QList<DBFriendData> normal = DBLatestFriend::getNormalUnCloseSessionList({ "nm1" });
        // Pinned p1 comes first despite having the oldest date. p2, p3 and KFCNL1 follow from
        // newest to oldest, then InFoldServerNum without a time, and the group entry closes the
        // list. The att sessions are missing because they belong to a group, svc1 because it is
        // folded, and nm1 because the caller excluded it.
        QCOMPARE(jidsOf(normal),
                 (QStringList { "p1", "p2", "p3", "KFCNL1", "InFoldServerNum", "grp1" }));
        QCOMPARE(normal.at(1).time, QStringLiteral("2024-05-01"));
        QCOMPARE(normal.at(1).displayTime, QStringLiteral("2024-05-01"));
        QCOMPARE(normal.at(1).lastcontent, QStringLiteral("c-p2"));
        QVERIFY(normal.at(0).isTop);
        // A customer service entry carries its own jid in customerServiceJid, and its attach id
        // comes back empty although g1 is stored.
        const DBFriendData &service = normal.at(3);
        QVERIFY(service.isCustomerService);
        QCOMPARE(service.customerServiceJid, QStringLiteral("KFCNL1"));
        QCOMPARE(service.attachGroupId, QString());
        QVERIFY(service.isFold);
        QVERIFY(!normal.at(1).isCustomerService);
        // These two have no latestfriendnew row, so their texts come back empty and the sessions
        // still stay in the list.
        for (int i : { 4, 5 }) {
            QCOMPARE(normal.at(i).time, QString());
            QCOMPARE(normal.at(i).lastcontent, QString());
        }
        QVERIFY(normal.at(5).isGroup);

        // Without the no-mention list nm1 is among the standalone sessions.
        QCOMPARE(jidsOf(DBLatestFriend::getNormalUnCloseSessionList({})).mid(0, 4),
                 (QStringList { "p1", "nm1", "p2", "p3" }));
        // The argument selects sessions here instead of excluding them. svc1 is dropped although
        // it is named, "none" matches no session, and p1 leads because it is pinned, not because
        // of its place in the argument.
        QCOMPARE(jidsOf(DBLatestFriend::getNoMetionSessionList({ "nm1", "svc1", "p1", "none" })),
                 (QStringList { "p1", "nm1" }));
        // An empty selection gives an empty list, whereas an empty argument to the normal list
        // excludes nothing.
        QVERIFY(DBLatestFriend::getNoMetionSessionList({}).isEmpty());

        // KFCNL1 and InFoldServerNum are folded as well but belong to the normal list, so svc1 is
        // left alone here.
        const QList<DBFriendData> folded = DBLatestFriend::getInFoldServerSessionList();
        QCOMPARE(jidsOf(folded), QStringList { "svc1" });
        QVERIFY(folded.first().issystemnotice);
        QVERIFY(!folded.first().isCustomerService);

        // Newest first across all groups: att2 from June, att1 from February, att3 from January.
        // KFCNL1 is also attached to g1 but is not listed.
        QCOMPARE(jidsOf(DBLatestFriend::getAttachGroupSessionList({})),
                 (QStringList { "att2", "att1", "att3" }));
        QCOMPARE(jidsOf(DBLatestFriend::getAttachGroupSessionList({ "att1" })),
                 (QStringList { "att2", "att3" }));

        QMap<QString, DBFriendData> newest = DBLatestFriend::getAttachGroupLatestSession({});
        QCOMPARE(newest.keys(), (QStringList { "InFoldServerNum", "g1", "g2" }));
        QCOMPARE(newest.value("g1").jid, QStringLiteral("att2"));
        QCOMPARE(newest.value("g1").lastcontent, QStringLiteral("c-a2"));
        QCOMPARE(newest.value("g1").displayTime, QStringLiteral("2024-06-01"));
        QCOMPARE(newest.value("g1").attachGroupId, QStringLiteral("g1"));
        QCOMPARE(newest.value("g2").jid, QStringLiteral("att3"));
        QCOMPARE(newest.value("InFoldServerNum").jid, QStringLiteral("svc1"));
        // att3 is the sole session of g2, so excluding it removes the key altogether instead of
        // leaving an empty entry.
        newest = DBLatestFriend::getAttachGroupLatestSession({ "att3" });
        QCOMPARE(newest.keys(), (QStringList { "InFoldServerNum", "g1" }));
    }

    // At most 1000 sessions come before the group entries.
    void normalListLimit()
    {
        DBLatestFriend::batchSaveUnCloseSession({ session("grp", false, false, "", true) });
        // Generates s1 to s1005, five more than the limit. The list keeps 1000 of them and adds
        // the group outside the limit, which makes 1001, with grp last although it was saved
        // first.
        QVERIFY(BasicInfoCase::shell(
            m_path,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) "
            "INSERT INTO unclosesession (Jid) SELECT 's' || i FROM n;"));
        const QList<DBFriendData> normal = DBLatestFriend::getNormalUnCloseSessionList({});
        QCOMPARE(normal.size(), 1001);
        QCOMPARE(normal.last().jid, QStringLiteral("grp"));
    }
};

TOVANE_TEST_MAIN(TestDbOpenSessions, QCoreApplication)
#include "tst_db_open_sessions.moc"
