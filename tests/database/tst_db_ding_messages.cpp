/*
 * Runs the DBDingMsg and DBDingLastTime calls against a real SQLite file and checks the outcome
 * both through their own readers and through raw SQL on the same file. Before a test, init signs a
 * user in and opens a new database; only the filter rows share one between them. Expected lists
 * and flags are worked out here with plain boolean logic over a common set of flag combinations,
 * so the SQL conditions have an independent answer to match. Failure checks read the captured log.
 */
#include "basicinfo/ding/dbdinglasttime.h"
#include "basicinfo/ding/dbdingmsg.h"
#include "core/appcontext.h"
#include "core/db.h"
#include "dbtestkit.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"
#include "urgentcases.h"

#include <memory>

namespace {

const QString kMe = QStringLiteral("u2");

DingMsgData fullRecord(const QString &sessionId)
{
    DingMsgData data;
    UrgentCases::fillCore(data, sessionId);
    return data;
}

using UrgentCases::Combination;
using UrgentCases::combinations;

DingMsgData recordOf(const Combination &c)
{
    DingMsgData data;
    UrgentCases::fillCombination(data, c, kMe);
    return data;
}

// What each list filter must select, written out plainly as the expected answer.
bool inKind(const Combination &c, int kind)
{
    // One record may belong to several lists. Received, not acknowledged, not replied, without
    // category and not mine, it is in 0, 3, 5 and 7, and in 6 as well if unread. Kinds 2 and 3
    // differ only in the ack test, so no record is in both.
    switch (kind) {
    case 0: return c.recv;
    case 1: return c.mine;
    case 2: return c.recv && !c.replied && !c.category && c.ack && !c.mine;
    case 3: return c.recv && !c.replied && !c.category && !c.ack && !c.mine;
    case 4: return c.category;
    case 5: return !c.category;
    case 6: return c.unread;
    case 7: return true;
    default: return false;
    }
}

QStringList ids(const QList<DingMsgData> &list)
{
    QStringList found;
    for (const DingMsgData &data : list)
        found << data.sessionId;
    return found;
}

} // namespace

class TestDbDingMessages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;
    // True while the open environment belongs to the rows of `lists`. It tells init to keep that
    // environment and cleanup not to drop it.
    bool m_listFixture = false;
    // Set once the combinations are stored. init does not clear it, which works because Qt Test
    // runs the rows of one function back to back on the shared database.
    bool m_listSaved = false;

    QString path() const { return m_env->basicInfoPath(); }
    void sql(const QString &statements)
    {
        // QVERIFY returns only from this helper: a failed statement marks the test as failed, but
        // the calling test carries on with its next line.
        QVERIFY(!DBTestKit::sqlite3(path(), statements).isNull());
    }

private slots:
    void init()
    {
        // The rows of `lists` share one fixture.
        const bool listRow = qstrcmp(QTest::currentTestFunction(), "lists") == 0;
        if (listRow && m_listFixture)
            return;
        m_listFixture = listRow;
        // The old environment has to be gone before the next is built; assigning alone would
        // construct the new one while the old still exists.
        m_env.reset();
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(kMe, m_root);
        QVERIFY(DB::openDB(kMe, m_root, true));
    }

    void cleanup()
    {
        if (!m_listFixture)
            m_env.reset();
    }

    // cleanup leaves the shared environment alive after the last row of `lists`, so it is released
    // here if no later test replaced it.
    void cleanupTestCase() { m_env.reset(); }

    // Saved and read back; read and written back keeps the reply time.
    void roundTrip()
    {
        const DingMsgData saved = fullRecord(QStringLiteral("s1"));
        DBDingMsg::saveDingMsg(saved);
        const DingMsgData read = DBDingMsg::getDingMsg(QStringLiteral("s1"));
        QCOMPARE(read.sessionId, saved.sessionId);
        QCOMPARE(read.createrJid, saved.createrJid);
        QCOMPARE(read.createrNickName, saved.createrNickName);
        QCOMPARE(read.type, saved.type);
        QCOMPARE(read.msgContent, saved.msgContent);
        QCOMPARE(read.readSeq, saved.readSeq);
        QCOMPARE(read.maxSeq, saved.maxSeq);
        QCOMPARE(read.time, saved.time);
        QCOMPARE(read.pcLink, saved.pcLink);
        QCOMPARE(read.updateTime, saved.updateTime);
        QCOMPARE(read.operatorIds, saved.operatorIds);
        QCOMPARE(read.isRecv, saved.isRecv);
        QCOMPARE(read.isMyAckFlag, saved.isMyAckFlag);
        QCOMPARE(read.isAtMyFlag, saved.isAtMyFlag);
        QCOMPARE(read.category, saved.category);
        QCOMPARE(read.replied, saved.replied);
        QCOMPARE(read.fileListToString(), saved.fileListToString());
        QCOMPARE(read.picListToString(), saved.picListToString());
        QCOMPARE(read.audioToString(), saved.audioToString());
        QCOMPARE(read.ackUserListToString(), saved.ackUserListToString());
        QCOMPARE(read.unAckUserIdsToString(), saved.unAckUserIdsToString());
        QCOMPARE(read.newReplyTime, saved.newReplyTime);
        QCOMPARE(read.newReplyTimeText, QStringLiteral("1700000000123"));
        // 4294967309 is 2^32 + 13, so a value cut to 32 bits would come back as 13. typeof also
        // shows that it is stored as a number, not as text.
        QCOMPARE(DBTestKit::rows(path(), "SELECT maxSeq, typeof(maxSeq) FROM dingmsginfo"),
                 QStringList { "4294967309|integer" });

        // The update must change the row in place: the count of 1 below shows that no second row
        // was added.
        DBDingMsg::updateDingMsg(read);
        QCOMPARE(DBTestKit::rows(path(), "SELECT newReplyTime FROM dingmsginfo"),
                 QStringList { "1700000000123" });
        QCOMPARE(DBDingMsg::getAllDingMsg().size(), 1);

        // A stored id fails on the key, is logged, and keeps the row.
        DingMsgData twice = saved;
        twice.msgContent = QStringLiteral("other");
        const QStringList log = DBTestKit::LogCapture::capture(
            [&twice]() { DBDingMsg::saveDingMsg(twice); });
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(
                     QStringLiteral("DBDingMsg::saveDingMsg(),ERROR:保存失败.id=s1，数据库错误:")),
                 qPrintable(log.first()));
        QCOMPARE(DBDingMsg::getDingMsg(QStringLiteral("s1")).msgContent, saved.msgContent);

        // Unknown id: a default record, not the argument.
        QVERIFY(DBDingMsg::getDingMsg(QStringLiteral("nope")).sessionId.isEmpty());
        // The empty id is a key like any other: stored once, found again.
        DingMsgData unnamed;
        unnamed.msgContent = QStringLiteral("no id");
        DBDingMsg::saveDingMsg(unnamed);
        // The key rejects this second save, as the count of 1 shows. A NULL id would behave
        // differently: SQLite treats NULLs as distinct in a unique key, and = '' does not match
        // them.
        DBDingMsg::saveDingMsg(unnamed);
        QCOMPARE(DBDingMsg::getDingMsg(QString()).msgContent, QStringLiteral("no id"));
        QCOMPARE(DBTestKit::rows(path(), "SELECT count(*) FROM dingmsginfo WHERE sessionId = ''"),
                 QStringList { "1" });
        QCOMPARE(DBDingMsg::getAllDingMsg().size(), 2);
        // Operator ids: "a,,b" three, empty none.
        sql("UPDATE dingmsginfo SET operatorIds = 'a,,b';");
        // The UPDATE has no WHERE, so it rewrites the unnamed row as well, but only s1 is read
        // back. The gap between the commas survives as an item, which keeps b at index 2.
        QCOMPARE(DBDingMsg::getDingMsg(QStringLiteral("s1")).operatorIds,
                 (QStringList { "a", "", "b" }));
        sql("UPDATE dingmsginfo SET operatorIds = '';");
        QVERIFY(DBDingMsg::getDingMsg(QStringLiteral("s1")).operatorIds.isEmpty());
    }

    void oneColumnUpdates_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // The argument says that the mention was read, so it is stored inverted: true gives 0 and
        // false gives 1.
        QTest::newRow("at reply read") << "atReply" << true << "isAtMyFlag" << "0";
        QTest::newRow("at reply unread") << "atReply" << false << "isAtMyFlag" << "1";
        QTest::newRow("replied") << "replied" << true << "replied" << "1";
        QTest::newRow("not replied") << "replied" << false << "replied" << "0";
        QTest::newRow("category") << "category" << true << "category" << "1";
        QTest::newRow("no category") << "category" << false << "category" << "0";
        // 8589934592 is 2^33, whose low 32 bits are all zero: cut to 32 bits it would be stored as
        // 0. The next row uses 2^33 + 1, which would become 1.
        QTest::newRow("reply count") << "maxSeq" << true << "maxSeq" << "8589934592";
        QTest::newRow("read") << "readSeq" << true << "readSeq" << "8589934593";
    }

    void oneColumnUpdates()
    {
        QFETCH(QString, operation);
        QFETCH(bool, flag);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        // The flag also picks the starting record, the first combination for true and the last for
        // false. The two sequence rows use it for nothing else.
        DBDingMsg::saveDingMsg(recordOf(combinations().at(flag ? 0 : 63)));
        const QString id = combinations().at(flag ? 0 : 63).id;
        const QStringList before = DBTestKit::rows(path(), "SELECT * FROM dingmsginfo");
        if (operation == QLatin1String("atReply"))
            DBDingMsg::updateAtReply(flag, id);
        else if (operation == QLatin1String("replied"))
            DBDingMsg::updateRplyed(flag, id);
        else if (operation == QLatin1String("category"))
            DBDingMsg::updateCategory(flag, id);
        else if (operation == QLatin1String("maxSeq"))
            DBDingMsg::updateReplyCountSeq(8589934592LL, id);
        else
            DBDingMsg::updateReadSeq(8589934593LL, id);
        QCOMPARE(DBTestKit::rows(path(), QStringLiteral("SELECT %1 FROM dingmsginfo").arg(column)),
                 QStringList { stored });
        // Another id: nothing changes, nothing is reported.
        DBDingMsg::updateCategory(!flag, QStringLiteral("absent"));
        DBDingMsg::updateReadSeq(1, QStringLiteral("absent"));
        QCOMPARE(DBTestKit::rows(path(), "SELECT count(*) FROM dingmsginfo"), QStringList { "1" });
        Q_UNUSED(before)
    }

    void confirm_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("unAck");
        QTest::addColumn<QString>("flag");
        // The flag becomes 1 when the user is not among those still to confirm. u2 is part of the
        // text u22 but not an item of the list, so a substring search would wrongly give 0.
        QTest::newRow("longer id listed") << "u2" << "u1,u22" << "1";
        QTest::newRow("listed") << "u2" << "u1,u2" << "0";
        QTest::newRow("listed with host") << "u2" << "u2@im.test,u3" << "0";
        QTest::newRow("only item") << "u2" << "u2" << "0";
        QTest::newRow("empty list") << "u2" << "" << "1";
        QTest::newRow("other case") << "u2" << "U2" << "1";
        QTest::newRow("no signed-in user") << "" << "u1" << "0";
    }

    void confirm()
    {
        QFETCH(QString, me);
        QFETCH(QString, unAck);
        QFETCH(QString, flag);
        DBDingMsg::saveDingMsg(recordOf(combinations().first()));
        // updateConfirm takes no user argument, so the user it checks for is set through the login
        // info.
        m_env->context()->getLoginUserInfo()->userId = me;
        DBDingMsg::updateConfirm(unAck, QStringLiteral("u9,1"), combinations().first().id);
        QCOMPARE(DBTestKit::rows(path(), "SELECT isMyAckFlag, unAckUserIdList, ackUserIdList FROM "
                                         "dingmsginfo"),
                 QStringList { flag + "|" + unAck + "|u9,1" });
    }

    void lists_data() { UrgentCases::addListRows(); }

    // Every filter over every combination, as each list's condition and order select it.
    void lists()
    {
        QFETCH(int, kind);
        QFETCH(QString, time);
        QFETCH(int, limit);
        if (!m_listSaved) {
            for (const Combination &c : combinations())
                DBDingMsg::saveDingMsg(recordOf(c));
            m_listSaved = true;
        }
        const QStringList expected = UrgentCases::idsOf(UrgentCases::expectedList(
            [kind](const Combination &c) { return inKind(c, kind); }, kind, time, limit));
        // Starts with one blank record to show that results are appended: it must still be first
        // afterwards, and the selected rows are compared from index 1 on.
        QList<DingMsgData> list { DingMsgData() };
        QVERIFY(DBDingMsg::getDingMsgList(kind, time, limit, list));
        QVERIFY(list.first().sessionId.isEmpty());
        QCOMPARE(ids(list.mid(1)), expected);
    }

    void countsAndPages()
    {
        const QList<Combination> all = combinations();
        for (const Combination &c : all)
            DBDingMsg::saveDingMsg(recordOf(c));
        for (int kind = 0; kind <= 8; ++kind) {
            bool expected = false;
            for (const Combination &c : all) {
                // The kinds are numbered differently from inKind: kind 2 here has the condition
                // that the lists keep under kind 3, and it ignores unread. Kinds 3 to 6 and 8
                // expect false although the table holds records.
                const bool matches = kind == 0 ? c.recv && c.unread
                    : kind == 1               ? c.mine && c.unread
                    : kind == 2 ? !c.ack && c.recv && !c.replied && !c.category && !c.mine
                    : kind == 7 ? c.unread
                                : false;
                expected = expected || matches;
            }
            QVERIFY2(DBDingMsg::hasUnreadDingMsg(kind) == expected, qPrintable(QString::number(kind)));
        }
        QCOMPARE(DBDingMsg::getUnAckDingMsgCount(), 16);

        // The other sender's 32 messages, newest first, ten a page.
        for (int page = 1; page <= 3; ++page) {
            QList<DingMsgData> list;
            QVERIFY(DBDingMsg::getDingMsgListByCreater(page, 10, QStringLiteral("other"), list));
            QStringList expected;
            int index = 0;
            for (int i = 63; i >= 0; --i) {
                if (all.at(i).mine)
                    continue;
                // index counts only the other sender's records, and pages start at 1, so page 2
                // covers index 10 to 19. The user's own records must not use up places on a page.
                if (index >= (page - 1) * 10 && index < page * 10)
                    expected << all.at(i).id;
                ++index;
            }
            QCOMPARE(ids(list), expected);
        }

        // Both outputs start with a marker, to show that a lookup for an unknown id returns false
        // and leaves them untouched.
        QString ack = QStringLiteral("keep");
        QString unAck = QStringLiteral("keep");
        QVERIFY(!DBDingMsg::getAckUserLists(ack, unAck, QStringLiteral("absent")));
        QCOMPARE(ack + unAck, QStringLiteral("keepkeep"));
        // The argument orders differ: updateConfirm takes the unconfirmed list first,
        // getAckUserLists the confirmed one. Distinct values in the two lists reveal a swap.
        DBDingMsg::updateConfirm(QStringLiteral("u5"), QStringLiteral("u6,7"), all.first().id);
        QVERIFY(DBDingMsg::getAckUserLists(ack, unAck, all.first().id));
        QCOMPARE(ack, QStringLiteral("u6,7"));
        QCOMPARE(unAck, QStringLiteral("u5"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("senders");
        // As an unescaped LIKE pattern, 50% would also match "save 500 now" (t2), and a_b in the
        // next row would match "axb c" (t4). The sender c50 is found by its contact name, "Half
        // 50%".
        QTest::newRow("50%") << "50%" << QStringList { "t1" } << QStringList { "c50|1" };
        QTest::newRow("a_b") << "a_b" << QStringList { "t3" } << QStringList();
        QTest::newRow("a/b") << "a/b" << QStringList { "t5" } << QStringList();
        // Read as a GLOB character class, [x] would match a bare x, as in t4 and t7.
        QTest::newRow("[x]") << "[x]" << QStringList { "t6" } << QStringList();
        // Messages and senders are matched separately. Only t8 contains the mark, and nocontact
        // sent it; cbang is found by its name Bang! and counted with its two messages, t6 and t7,
        // neither of which contains the keyword.
        QTest::newRow("!") << "!" << QStringList { "t8" } << QStringList { "cbang|2" };
        QTest::newRow("%") << "%" << QStringList { "t1" } << QStringList { "c50|1" };
        // cplain sent t2, t3, t4, t5 and t9, which makes 5. nocontact has t8 in the messages but
        // no contact row, so it is missing from the senders.
        QTest::newRow("empty") << ""
                               << QStringList { "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2",
                                                "t1" }
                               << QStringList { "cbang|2", "c50|1", "cplain|5" };
    }

    // Keywords match literally; a sender needs a contact row.
    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, senders);
        const QStringList texts { "save 50% now", "save 500 now", "a_b c", "axb c", "path a/b",
                                  "[x] mark", "x mark", "wow!", "plain" };
        const QStringList creators { "c50", "cplain", "cplain", "cplain", "cplain",
                                     "cbang", "cbang", "nocontact", "cplain" };
        for (int i = 0; i < texts.size(); ++i) {
            DingMsgData data;
            data.sessionId = QStringLiteral("t%1").arg(i + 1);
            data.msgContent = texts.at(i);
            data.createrJid = creators.at(i);
            data.time = QStringLiteral("2021-01-0%1").arg(i + 1);
            DBDingMsg::saveDingMsg(data);
        }
        sql("INSERT INTO localfriendNew (jid, nickname, mysetname) VALUES ('c50', 'Half 50%', ''), "
            "('cplain', 'Plain', 'p'), ('cbang', 'Bang!', '');");
        QList<DingMsgData> list;
        QList<CreaterMsgCount> found;
        QVERIFY(DBDingMsg::searchDingMsg(1, 100, keyword, list, found));
        QCOMPARE(ids(list), messages);
        QStringList counted;
        for (const CreaterMsgCount &count : found)
            counted << count.createrJid + "|" + QString::number(count.total);
        // The order of the senders is not part of the check, so both sides are sorted; the
        // messages above are compared in order.
        counted.sort();
        QStringList expectedSenders = senders;
        expectedSenders.sort();
        QCOMPARE(counted, expectedSenders);
    }

    void searchPages()
    {
        for (int i = 0; i < 25; ++i) {
            DingMsgData data;
            // The leading zero makes text order follow number order, which matters because the id
            // is also used as the time; unpadded, k9 would sort after k10.
            data.sessionId = QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'));
            data.msgContent = QStringLiteral("key");
            data.time = data.sessionId;
            DBDingMsg::saveDingMsg(data);
        }
        QList<DingMsgData> list;
        QList<CreaterMsgCount> senders;
        // Newest first, pages 1 and 2 take k24 to k05, which leaves the five oldest for page 3.
        DBDingMsg::searchDingMsg(3, 10, QStringLiteral("key"), list, senders);
        QCOMPARE(ids(list), (QStringList { "k04", "k03", "k02", "k01", "k00" }));
    }

    void attachmentsAndTimeRow()
    {
        // The apostrophe would end an SQL string early if the id were pasted into the statement,
        // so it has to be passed as data.
        QVERIFY(DBDingMsg::saveFileInfo(QStringLiteral("f'1"), QStringLiteral("/a b/c.txt")));
        QVERIFY(!DBDingMsg::saveFileInfo(QStringLiteral("f'1"), QStringLiteral("/other")));
        QCOMPARE(DBDingMsg::getFilePath(QStringLiteral("f'1")), QStringLiteral("/a b/c.txt"));
        QVERIFY(DBDingMsg::deleteFileInfo(QStringLiteral("f'1")));
        QCOMPARE(DBDingMsg::getFilePath(QStringLiteral("f'1")), QString());

        DBDingLastTime::updateLastTime(QStringLiteral("1700000000000"));
        QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("1700000000000"));
        DBDingLastTime::updateLastTime(QString(""));
        QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("-1"));
        sql("DELETE FROM dingmsglasttime;");
        QCOMPARE(DBDingLastTime::getLastTime(), QStringLiteral("-1"));
    }

    // The fixed ERROR texts, each naming its value, for failures a trigger forces.
    void failureEntries()
    {
        // no_insert refuses only the id bad, so m00 can still be saved and gives the update
        // trigger a row to fire on; SQLite runs it once for each matching row. The time table
        // refuses both INSERT and UPDATE, whichever the write uses.
        sql("CREATE TRIGGER no_update BEFORE UPDATE ON dingmsginfo BEGIN SELECT RAISE(ABORT, "
            "'refused'); END; CREATE TRIGGER no_time BEFORE UPDATE ON dingmsglasttime BEGIN "
            "SELECT RAISE(ABORT, 'refused'); END; CREATE TRIGGER no_time_insert BEFORE INSERT ON "
            "dingmsglasttime BEGIN SELECT RAISE(ABORT, 'refused'); END; CREATE TRIGGER "
            "no_insert BEFORE INSERT ON dingmsginfo WHEN NEW.sessionId = 'bad' BEGIN SELECT "
            "RAISE(ABORT, 'refused'); END;");
        DBDingMsg::saveDingMsg(recordOf(combinations().first()));
        DingMsgData bad;
        bad.sessionId = QStringLiteral("bad");
        const QStringList log = DBTestKit::LogCapture::capture([&bad]() {
            DBDingMsg::saveDingMsg(bad);
            DingMsgData update = recordOf(combinations().first());
            DBDingMsg::updateDingMsg(update);
            DBDingLastTime::updateLastTime(QStringLiteral("T9"));
            DBDingLastTime::saveLastTime(QStringLiteral("T8"));
        });
        // Checked before the loop below indexes the log: a failed QCOMPARE leaves the test here,
        // so a short log is not read past its end.
        QCOMPARE(log.size(), 4);
        // Listed in call order. The entry of updateDingMsg also begins with the saveDingMsg name,
        // so the ids tell the two apart: bad was being saved, m00 updated.
        const QStringList prefixes {
            "DBDingMsg::saveDingMsg(),ERROR:保存失败.id=bad，数据库错误:refused",
            "DBDingMsg::saveDingMsg(),ERROR:保存失败.id=m00，数据库错误:refused",
            "DBDingLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime=T9，数据库错误:refused",
            "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime=T8，数据库错误:refused",
        };
        for (int i = 0; i < prefixes.size(); ++i)
            QVERIFY2(log.at(i).startsWith(prefixes.at(i)), qPrintable(log.at(i)));
    }
};

TOVANE_TEST_MAIN(TestDbDingMessages, QCoreApplication)
#include "tst_db_ding_messages.moc"
