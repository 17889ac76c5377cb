/*
 * Saves rows through the channel, agent, version, service number, room notice, blacklist and
 * deleted friend stores, then reads the database file back with SQL and compares the values
 * together with their SQLite types. Each test works in an environment opened by init(), writes
 * inside onWriterThread() and queries through rows(), which uses the path kept at setup. Strings
 * are left null on purpose, and some keys are saved twice, because an insert and an update can
 * store the same null differently.
 */
#include "basicinfo/contacts/dbblacklist.h"
#include "basicinfo/contacts/dbdeletedfriend.h"
#include "basicinfo/contacts/dbroomnotice.h"
#include "basicinfo/services/dbagentinfo.h"
#include "basicinfo/services/dbchannel.h"
#include "basicinfo/services/dbchatandquickversion.h"
#include "basicinfo/services/dbservicenumber.h"
#include "basicinfocase.h"
#include "testmain.h"

using BasicInfoCase::onWriterThread;

// What each save stores, value and type, as the sqlite3 shell reads the
// file: a value bound stays as bound (a null text is NULL), a value the
// statement once quoted is text that is never NULL, and quoted numbers take
// the column's affinity.
class TestDbCsStoredValues : public QObject
{
    Q_OBJECT

private:
    // Owns the environment of the running test; cleanup() drops it, and init() opens another for
    // the next test.
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    // Gives one string per row, with the columns joined by bars. An empty text shows as nothing
    // between them, so the queries ask for typeof() as well: "|text" is an empty value of type
    // text.
    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        // Returns before the path is read when the environment did not open; Qt Test then skips
        // the test body.
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void customerService()
    {
        onWriterThread([]() {
            // channelName stays unset so that the check below can see NULL. The version is 2^40,
            // or 1099511627776, whose low 32 bits are all zero, so a narrower integer on the way
            // would show up as 0.
            CSChannelData channel;
            channel.channelId = "c1";
            channel.version = (qint64(1) << 40);
            channel.allowOpen = true;
            DBChannel::saveChannel(channel);
            DBChannel::saveChannelTopList("u1", QString());
            AgentData agent;
            agent.agentJid = "a1";
            agent.workGroupIds = QStringList { "g1", "g2" };
            agent.version = 12;
            DBAgentInfo::saveAgentInfoList({ agent });
            DBChannel::saveQuickReply({ "q1", true, QString(), "c", QString() });
            DBChatAndQuickVersion::saveVersion("j1", "2", "v2");
            // Updates the row that the call before created. The null text ends up as '' in
            // ChatSumVersion, while QuickRplyVersion, which neither call sets, reads 0.
            DBChatAndQuickVersion::saveVersion("j1", "0", QString());
        });
        QCOMPARE(rows("SELECT typeof(channelName), status, typeof(status), allowOpen, "
                      "typeof(allowOpen), version, typeof(version) FROM cs_channel"),
                 QStringList { "null|0|integer|1|integer|1099511627776|integer" });
        QCOMPARE(rows("SELECT TopChannelList, typeof(TopChannelList) FROM cs_topchannelIdlist"),
                 QStringList { "|text" });
        QCOMPARE(rows("SELECT workGroupId, typeof(workGroupId), typeof(version), "
                      "typeof(maxChats) FROM cs_agentInfo"),
                 QStringList { "g1,g2|text|integer|integer" });
        QCOMPARE(rows("SELECT quikrplyIsGrp, typeof(quikrplyIsGrp), typeof(quikrplyName) FROM "
                      "cs_quikrply"),
                 QStringList { "1|integer|null" });
        QCOMPARE(rows("SELECT ChatSumVersion, typeof(ChatSumVersion), QuickRplyVersion, "
                      "ChnelQuickRplyVersion FROM cs_chatandquickversion"),
                 QStringList { "|text|0|v2" });
    }

    void serviceNumbers()
    {
        onWriterThread([]() {
            DBServiceData data;
            data.servicecode = "s1";
            data.subtype = 4;
            data.isFold = true;
            DBServiceNumber::saveServiceNumber(data);
            DBServiceNumber::saveLocalServiceNumber(data);
            // l2 is saved twice and s1 once, so l2 shows the update and s1 the plain insert. The
            // unset name is text for l2 and NULL for s1, and isInteractive of l2 has moved from F
            // to T.
            data.servicecode = "l2";
            DBServiceNumber::saveLocalServiceNumber(data);
            data.isInteractive = true;
            DBServiceNumber::saveLocalServiceNumber(data);
            DBServiceNumber::saveServiceNumberVersion("me", "1");
            DBServiceNumber::saveServiceNumberVersion("me", QString());
        });
        // Inserted: bound values, a null text stays NULL.
        QCOMPARE(rows("SELECT typeof(name), subtype, typeof(subtype), issub, isInteractive, "
                      "isFold, typeof(isFold), version FROM servicenumber"),
                 QStringList { "null|4|integer|1|F|1|integer|-1" });
        // Updated: quoted values, never NULL; numbers by the column's affinity.
        QCOMPARE(rows("SELECT servicecode, typeof(name), typeof(subtype), issub, typeof(issub), "
                      "isInteractive, typeof(isFold) FROM localservicenumber ORDER BY 1"),
                 (QStringList { "l2|text|integer|0|integer|T|integer",
                                "s1|null|integer|0|integer|F|integer" }));
        // The second save replaced "1" with the null version, kept as ''; there is still one row.
        QCOMPARE(rows("SELECT version, typeof(version) FROM servicenumberversion"),
                 QStringList { "|text" });
    }

    void noticesAndLists()
    {
        onWriterThread([]() {
            NoticeData notice;
            notice.updateTime = 42;
            notice.readStatus = 1;
            DBRoomNotice::saveRoomNotice("r1", notice);
            DBRoomNotice::saveRoomNotice("r2", notice);
            // 2^35, or 34359738368, needs more than 32 bits. r2 takes the update with it while r1
            // is only inserted; updatetime is text in both, and noticeid stays NULL even after the
            // update.
            notice.updateTime = (qint64(1) << 35);
            DBRoomNotice::saveRoomNotice("r2", notice);
            FriendData blocked("b1");
            blocked.card.version = 5;
            DBBlackList::saveBatchBlackList({ blocked });
            // Saving b1 again turns its unset nickname from NULL into text. b2 is saved once and
            // keeps NULL, along with the -1 stored when no version was given.
            DBBlackList::saveBatchBlackList({ blocked });
            FriendData other("b2");
            DBBlackList::saveBatchBlackList({ other });
            DBDeletedFriend::saveDeletedFriend("d1");
        });
        QCOMPARE(rows("SELECT roomjid, typeof(noticeid), readstatus, typeof(readstatus), "
                      "updatetime, typeof(updatetime) FROM roomnotice ORDER BY 1"),
                 (QStringList { "r1|null|1|integer|42|text",
                                "r2|text|1|integer|34359738368|text" }));
        QCOMPARE(rows("SELECT uid, typeof(nickname), samllversion, typeof(samllversion) FROM "
                      "friendsblacklist ORDER BY 1"),
                 (QStringList { "b1|text|5|integer", "b2|null|-1|integer" }));
        QCOMPARE(rows("SELECT jid, typeof(jid) FROM deletedfriendnew"), QStringList { "d1|text" });
    }
};

TOVANE_TEST_MAIN(TestDbCsStoredValues, QCoreApplication)
#include "tst_db_cs_stored_values.moc"
