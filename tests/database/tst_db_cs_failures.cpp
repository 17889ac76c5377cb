/*
 * Checks what the stores of the basic-info file log and return when the file is closed, and what a
 * save does when one work group breaks a unique key. init() opens an environment for each test and
 * starts the log capture. The write tests then close the connections, run the calls with
 * onWriterThread inside LogCapture::capture and give the entries to compareEntries, which checks
 * count and order. The rows of customerServiceSavesLog_data and the switch in
 * customerServiceSavesLog are tied by operation number, so both must change together.
 * readersOfAClosedFile looks at return values alone, and collidingWorkGroup keeps the file open.
 */
#include "basicinfo/contacts/dbblacklist.h"
#include "basicinfo/contacts/dbdeletedfriend.h"
#include "basicinfo/contacts/dbroomnotice.h"
#include "basicinfo/services/dbagentinfo.h"
#include "basicinfo/services/dbagentsession.h"
#include "basicinfo/services/dbchannel.h"
#include "basicinfo/services/dbchannelquickrply.h"
#include "basicinfo/services/dbchatandquickversion.h"
#include "basicinfo/services/dbchatsum.h"
#include "basicinfo/services/dbchatsummary.h"
#include "basicinfo/services/dbcommentagent.h"
#include "basicinfo/services/dbservicenumber.h"
#include "basicinfo/services/dbworkgroup.h"
#include "basicinfocase.h"
#include "core/appcontext.h"
#include "testmain.h"

using BasicInfoCase::onWriterThread;
using DBTestKit::LogCapture;

namespace {

// Stands between a store's own message and the error text of the database. It starts with a
// full-width comma and is matched character for character, so it must stay exactly as the stores
// log it.
const QString kDbError = QStringLiteral("，数据库错误:");

// The report of a write the closed file refused: the file or the batch's
// store, the table and the error.
QString refusedWrite(const QString &table, const QString &by = QStringLiteral("basicInfo.db"))
{
    // The text stops after the label because compareEntries matches a prefix and then asks for
    // more text behind it. For cs_channel it gives "basicInfo.db: the write failed and nothing of
    // it was kept, table cs_channel, database error: ".
    return by + QStringLiteral(": the write failed and nothing of it was kept, table ") + table
        + QStringLiteral(", database error: ");
}

// One group is enough to take the channel saves on into the work-group table, where further
// entries are logged. The id c1 must stay as it is, since the expected messages contain it.
CSChannelData channelWithGroups()
{
    CSChannelData channel;
    channel.channelId = QStringLiteral("c1");
    CSWorkGroupData group;
    group.workgroupId = QStringLiteral("g1");
    channel.workGroups = { group };
    return channel;
}

// Each entry starts with its expected text and carries an error text after.
void compareEntries(const QStringList &log, const QStringList &expected)
{
    // The counts are compared first, so a missing or extra entry fails here and the loop can use
    // one index for both lists. The check macros return from this helper alone: the test is marked
    // as failed, but the calling method runs on.
    QCOMPARE(log.size(), expected.size());
    for (int i = 0; i < log.size(); ++i) {
        QVERIFY2(log.at(i).startsWith(expected.at(i)),
                 qPrintable(log.at(i) + " <> " + expected.at(i)));
        // An entry no longer than its expected prefix would mean that the error text was lost.
        QVERIFY2(log.at(i).size() > expected.at(i).size(), qPrintable(log.at(i)));
    }
}

} // namespace

// Failed writes on a closed file: each is reported with the file (or its
// batch's store) and the table; the customer-service saves log their own
// entries too and report nothing; the service-number, notice and list saves
// report false. Readers of a closed file give defaults.
class TestDbCsFailures : public QObject
{
    Q_OBJECT

private:
    // Owns the environment of the running test. init() fills it and cleanup() drops it, so a file
    // closed by one test does not stay closed for the next.
    std::unique_ptr<DBTestKit::Environment> m_env;

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        // Comes after the null check because it needs the context of the open environment; QVERIFY
        // leaves init() at once when open() gave nothing.
        LogCapture::start(m_env->context());
    }

    void cleanup() { m_env.reset(); }

    // Each write the closed file refuses is reported with the file (or the
    // batch's store) and the table; the customer-service stores log their
    // own entry beside it.
    void customerServiceSavesLog_data()
    {
        // The number picks the case in customerServiceSavesLog, and the list holds the entries in
        // the order they must be logged. Inside a batch the store's own entries come first and the
        // batch's report last; a write run by itself is reported first, and the store's entry
        // follows. The entry of the top-list save is left out here, since the test adds it to each
        // row.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("expected");
        // Channel and groups are written in one batch, so there is a single report, at the end,
        // which names both tables. The delete entry has no channelId part here, unlike in the next
        // two rows.
        QTest::newRow("saveChannel")
            << 0
            << QStringList { "DBChannel::saveChannel（）,ERROR:保存频道信息失败.channelId=c1" + kDbError,
                             "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败" + kDbError,
                             refusedWrite("cs_channel, cs_workgroup", "DBChannel::saveChannel") };
        // These steps do not share a batch: the channel update and the delete of the old groups
        // are each reported under the file name, and a refused step does not stop the next one.
        // The new groups are then saved as a batch, so the last report carries the store's name.
        QTest::newRow("updateChannel")
            << 1
            << QStringList { refusedWrite("cs_channel"),
                             "DBChannel::updateChannel(),ERROR:更新频道信息失败.channelId=c1" + kDbError,
                             refusedWrite("cs_workgroup"),
                             "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败.channelId=c1"
                                 + kDbError,
                             refusedWrite("cs_workgroup", "DBWorkgroup::saveWorkgroupList") };
        // The work groups are still tried after the channel row could not be deleted, which gives
        // two pairs of entries.
        QTest::newRow("deleteChannel")
            << 2
            << QStringList { refusedWrite("cs_channel"),
                             "DBChannel::deleteChannel(),ERROR:删除频道信息失败.channelId=c1" + kDbError,
                             refusedWrite("cs_workgroup"),
                             "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败.channelId=c1"
                                 + kDbError };
        // The list is saved as a batch, so the entry for agent a1 comes before the report. The
        // full-width parentheses belong to the compared text.
        QTest::newRow("saveAgentInfoList")
            << 3
            << QStringList { "DBAgentInfo::saveChannel（）,ERROR:保存客服信息失败.getAgentJid=a1" + kDbError,
                             refusedWrite("cs_agentInfo", "DBAgentInfo::saveAgentInfoList") };
        // From here to deleteChatSum the rows share one shape: the report under the file name,
        // then the store's own entry with the key that was passed in.
        QTest::newRow("updateAgentInfo")
            << 4
            << QStringList { refusedWrite("cs_agentInfo"),
                             "DBAgentInfo::updateAgentInfo(),ERROR:更新客服信息失败.agentJid=a1" + kDbError };
        QTest::newRow("deleteAgent")
            << 5
            << QStringList { refusedWrite("cs_agentInfo"),
                             "DBAgentInfo::deleteAgent(),ERROR:删除客服信息失败.channelId=a1" + kDbError };
        QTest::newRow("saveAgentSessionId")
            << 6
            << QStringList { refusedWrite("cs_agent_session"),
                             "DBAgentSession::saveAgentSessionId(),ERROR:保存agentSessionId信息失败."
                             "strSessionId=s1" + kDbError };
        QTest::newRow("updateAgentSessionId")
            << 7
            << QStringList { refusedWrite("cs_agent_session"),
                             "DBAgentSession::updateAgentSessionId(),ERROR:更新客服会话信息失败.sessionId=s1"
                                 + kDbError };
        QTest::newRow("deleteAgentSessionId")
            << 8
            << QStringList { refusedWrite("cs_agent_session"),
                             "DBAgentSession::deleteAgentSessionId(),ERROR:删除分组信息失败.strSessionId=s1"
                                 + kDbError };
        // In this row and the next, the text after channelId= is the agent session passed to the
        // save, here "as".
        QTest::newRow("saveChatSumAgentSession")
            << 9
            << QStringList { refusedWrite("cs_chatsum"),
                             "DBChatSum::saveChatSumAgentSession(),ERROR:保存小结的客服会话失败.channelId=as"
                                 + kDbError };
        QTest::newRow("saveCommentAgentSession")
            << 10
            << QStringList { refusedWrite("cs_comment"),
                             "DBCommentAgent::saveCommentAgentSession(),ERROR:保存评价的客服会话失败."
                             "channelId=as" + kDbError };
        QTest::newRow("saveQuickReply")
            << 11
            << QStringList { refusedWrite("cs_quikrply"),
                             "DBChannel::saveQuickReply（）,ERROR:保存频道信息失败.QuickReplyId=q1" + kDbError };
        QTest::newRow("updateQuickReply")
            << 12
            << QStringList { refusedWrite("cs_quikrply"),
                             "DBSession::updateQuickReply(),ERROR:更新快捷回复失败.quikrplyId=q1" + kDbError };
        QTest::newRow("deleteQuickReply")
            << 13
            << QStringList { refusedWrite("cs_quikrply"),
                             "DBChannel::deleteQuickReply(),ERROR:删除快捷回复失败.quikrplyId=q1" + kDbError };
        QTest::newRow("saveChannelQuickReply")
            << 14
            << QStringList { refusedWrite("cs_channelquikrply"),
                             "DBChannelQuickRply::saveChannelQuickReply（）,ERROR:保存频道信息失败."
                             "QuickReplyId=q1" + kDbError };
        QTest::newRow("updateChannelQuickReply")
            << 15
            << QStringList { refusedWrite("cs_channelquikrply"),
                             "DBChannelQuickRply::updateChannelQuickReply(),ERROR:更新快捷回复失败."
                             "quikrplyId=q1" + kDbError };
        QTest::newRow("deleteChannelQuickReply")
            << 16
            << QStringList { refusedWrite("cs_channelquikrply"),
                             "DBChannelQuickRply::deleteChannelQuickReply(),ERROR:删除快捷回复失败."
                             "quikrplyId=q1" + kDbError };
        QTest::newRow("saveChatSum")
            << 17
            << QStringList { refusedWrite("cs_chatsummary"),
                             "DBChatSummary::saveChatSum（）,ERROR:保存频道信息失败.chatsumId=q1" + kDbError };
        QTest::newRow("updateChatSum")
            << 18
            << QStringList { refusedWrite("cs_chatsummary"),
                             "DBChatSummary::updateChatSum(),ERROR:更新会话小结失败.chatsumId=q1" + kDbError };
        QTest::newRow("deleteChatSum")
            << 19
            << QStringList { refusedWrite("cs_chatsummary"),
                             "DBChatSummary::deleteChatSum(),ERROR:删除会话小结失败.chatsumId=q1" + kDbError };
        // No entry of the store's own is expected from saveVersion, so the report stands alone.
        QTest::newRow("saveVersion") << 20 << QStringList { refusedWrite("cs_chatandquickversion") };
        // Called by itself, the delete logs the same two entries as it does within updateChannel
        // and deleteChannel.
        QTest::newRow("deleteWorkgroupByChannel")
            << 21
            << QStringList { refusedWrite("cs_workgroup"),
                             "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败.channelId=c1"
                                 + kDbError };
        // The batch's report is the single entry; none is expected for the group g1 itself.
        QTest::newRow("saveWorkgroupList")
            << 22 << QStringList { refusedWrite("cs_workgroup", "DBWorkgroup::saveWorkgroupList") };
    }

    void customerServiceSavesLog()
    {
        QFETCH(int, operation);
        QFETCH(QStringList, expected);
        // Comes before the captured block, so that the writes in it meet a closed file. With the
        // file still open they would go through and the expected entries would be missing.
        m_env->context()->releaseDBConnectPool();
        // Starts as true, so the check at the end can pass only if saveChannelTopList returned
        // false.
        bool topList = true;
        const QStringList log = LogCapture::capture([&]() {
            // The lambda works on the test's locals by reference, and topList and the log are read
            // afterwards. The test therefore relies on onWriterThread coming back after the work
            // is done.
            onWriterThread([&]() {
                const CstSrvQukRplyData reply { "q1", false, "n", "c", "" };
                const ChatSummaryData summary { "q1", false, "n", "c", "" };
                AgentData agent;
                agent.agentJid = "a1";
                // There is no default: a number without a case here would run the top-list save
                // alone, and the row would then fail on the count of entries.
                switch (operation) {
                case 0: DBChannel::saveChannel(channelWithGroups()); break;
                case 1: DBChannel::updateChannel(channelWithGroups()); break;
                case 2: DBChannel::deleteChannel("c1"); break;
                case 3: DBAgentInfo::saveAgentInfoList({ agent }); break;
                case 4: DBAgentInfo::updateAgentInfo(agent); break;
                case 5: DBAgentInfo::deleteAgent("a1"); break;
                case 6: DBAgentSession::saveAgentSessionId("s1", "as"); break;
                case 7: DBAgentSession::updateAgentSessionId("s1", "as"); break;
                case 8: DBAgentSession::deleteAgentSessionId("s1"); break;
                case 9: DBChatSum::saveChatSumAgentSession("as"); break;
                case 10: DBCommentAgent::saveCommentAgentSession("as"); break;
                case 11: DBChannel::saveQuickReply(reply); break;
                case 12: DBChannel::updateQuickReply(reply); break;
                case 13: DBChannel::deleteQuickReply("q1"); break;
                case 14: DBChannelQuickRply::saveChannelQuickReply(reply); break;
                case 15: DBChannelQuickRply::updateChannelQuickReply(reply); break;
                case 16: DBChannelQuickRply::deleteChannelQuickReply("q1"); break;
                case 17: DBChatSummary::saveChatSum(summary); break;
                case 18: DBChatSummary::updateChatSum(summary); break;
                case 19: DBChatSummary::deleteChatSum("q1"); break;
                case 20: DBChatAndQuickVersion::saveVersion("j", "1", "v"); break;
                case 21: DBWorkgroup::deleteWorkgroupByChannel("c1"); break;
                case 22: DBWorkgroup::saveWorkgroupList("c1", channelWithGroups().workGroups); break;
                }
                // Runs after the chosen operation in each row, which also shows that a refused
                // write does not keep the next one from being tried and reported.
                topList = DBChannel::saveChannelTopList("u", "a,b");
            });
        });
        // The top-list entry is added last because that save ran last. The saveVersion row, for
        // example, ends up with two entries: one for cs_chatandquickversion and this one.
        compareEntries(log, expected + QStringList { refusedWrite("cs_topchannelIdlist") });
        // The top list is the one save that reports its failure.
        QVERIFY(!topList);
    }

    void otherSavesReportFalse()
    {
        m_env->context()->releaseDBConnectPool();
        QList<bool> results;
        const QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                DBServiceData service;
                service.servicecode = "s1";
                // The log is compared in order, so these calls must run from left to right. C++17
                // guarantees that order for the operands of <<.
                results << DBServiceNumber::saveServiceNumber(service)
                        << DBServiceNumber::saveLocalServiceNumber(service)
                        << DBRoomNotice::saveRoomNotice("r1", NoticeData())
                        << DBDeletedFriend::saveDeletedFriend("d1")
                        << DBDeletedFriend::deleteDeletedFriend("d1")
                        << DBBlackList::deleteBlackListById({ "b1" });
                // No results are collected from here on; the failure of these calls is checked by
                // the log alone.
                DBServiceNumber::saveServiceNumberVersion("me", "1");
                DBServiceNumber::deleteServiceNumbers({ "s1" });
                // The quote in the id has to reach the log message unchanged, as b'1.
                FriendData blocked("b'1");
                DBBlackList::saveBatchBlackList({ blocked });
            });
        });
        // The list stands in parentheses because the macro would otherwise split it at its commas.
        QCOMPARE(results, (QList<bool> { false, false, false, false, false, false }));
        // Six entries belong to the collected results and four to the calls after them, as
        // saveBatchBlackList gives two: its own entry, then the batch's report. The deletes of
        // black-list entries and service numbers are reported under the store's name, while
        // deleteDeletedFriend is reported under the file's.
        compareEntries(log, { refusedWrite("servicenumber"), refusedWrite("localservicenumber"),
                              refusedWrite("roomnotice"), refusedWrite("deletedfriendnew"),
                              refusedWrite("deletedfriendnew"),
                              refusedWrite("friendsblacklist", "DBBlackList::deleteBlackListById"),
                              refusedWrite("servicenumberversion"),
                              refusedWrite("servicenumber", "DBServiceNumber::deleteServiceNumbers"),
                              "DBBlackList::saveBatchBlackList(),ERROR:保存最后一次时间失败.strUids=b'1"
                                  + kDbError,
                              refusedWrite("friendsblacklist", "DBBlackList::saveBatchBlackList") });
    }

    void readersOfAClosedFile()
    {
        // The readers below are called straight from the test's thread, not through
        // onWriterThread, and their log is not compared.
        DB::closeBasicInfoDB();
        QCOMPARE(DBChannel::getChannel("c").channelId, QString());
        QVERIFY(DBChannel::getChannel("c").workGroups.isEmpty());
        QCOMPARE(DBChannel::getChannelVersion("c"), qint64(0));
        QVERIFY(DBChannel::searchChannel("").isEmpty());
        QVERIFY(DBChannel::getChannelTopList("u").isEmpty());
        QVERIFY(DBChannel::getAllQuickReply().isEmpty());
        // Filled beforehand to show that a failed search neither clears the caller's list nor adds
        // to it; the false result is the sign of failure.
        QStringList contents { "kept" };
        QVERIFY(!DBChannel::searchQuickReply("", contents));
        QVERIFY(!DBChannelQuickRply::searchChannelQuickReply("", contents));
        QCOMPARE(contents, QStringList { "kept" });
        QVERIFY(DBChannelQuickRply::getAllChannelQuickReply().isEmpty());
        QVERIFY(DBChatSummary::getChatSumList("").isEmpty());
        // The default version differs by store: the text -1 here and for service numbers, the
        // number -1 inside the agent record, but 0 from getAgentVersion and getChannelVersion. A
        // change to one of these defaults shows up in this test.
        QCOMPARE(DBChatAndQuickVersion::getVersion("j", "0"), QStringLiteral("-1"));
        QCOMPARE(DBAgentInfo::getAgentInfo("a").version, qint64(-1));
        QCOMPARE(DBAgentInfo::getAgentVersion("a"), qint64(0));
        QCOMPARE(DBAgentSession::getAgentSessionId("s"), QString());
        QVERIFY(!DBChatSum::isChatSumAgentSessionExist("a"));
        QVERIFY(!DBCommentAgent::isCommentAgentSessionExist("a"));
        QVERIFY(DBWorkgroup::getWorkgroupList("c").isEmpty());
        QVERIFY(DBServiceNumber::getAllServiceNumbers().isEmpty());
        QVERIFY(DBServiceNumber::getServiceNumbersByCodes({ "s" }).isEmpty());
        DBServiceData out;
        // The same check for a record passed in: on failure it keeps its old content.
        out.name = "kept";
        QVERIFY(!DBServiceNumber::getServiceNumberData("s", out));
        QCOMPARE(out.name, QStringLiteral("kept"));
        QVERIFY(DBServiceNumber::searchServiceNumbers("").isEmpty());
        QCOMPARE(DBServiceNumber::getServiceNumberVersion("me"), QStringLiteral("-1"));
        QVERIFY(DBRoomNotice::getAllRoomNotices().isEmpty());
        QCOMPARE(DBRoomNotice::getRoomNotice("r").updateTime, qint64(0));
        QVERIFY(!DBRoomNotice::getReadStatus("r"));
        QCOMPARE(DBRoomNotice::getNoticeId("r"), QString());
        QVERIFY(DBDeletedFriend::getDeletedFriends().isEmpty());
        QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 0);
        QVERIFY(DBBlackList::getBlackListPage(20, 0).isEmpty());
        QVERIFY(DBBlackList::getAllBlackListUids().isEmpty());
    }

    // A work group whose id another channel holds fails alone.
    void collidingWorkGroup()
    {
        // Both channels list g-shared. The first one is saved first and so holds the id. The
        // second lists it ahead of g-own, so its save has to go on past the refused group to store
        // the other.
        CSChannelData first;
        first.channelId = "c1";
        CSWorkGroupData shared;
        shared.workgroupId = "g-shared";
        first.workGroups = { shared };
        CSChannelData second;
        second.channelId = "c2";
        CSWorkGroupData own;
        own.workgroupId = "g-own";
        second.workGroups = { shared, own };
        const QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                DBChannel::saveChannel(first);
                DBChannel::saveChannel(second);
            });
        });
        // One entry in all: the refused group is logged, and no report of a failed batch follows,
        // since the rest of the save was kept. The parentheses are ASCII here, unlike in the
        // saveChannel entry for a closed file.
        compareEntries(log, { "DBChannel::saveChannel(),ERROR:保存分组信息失败" + kDbError });
        // SQLite names the broken UNIQUE constraint in its error text, which ties the entry to the
        // shared id and not to some other failure.
        QVERIFY(log.first().contains("UNIQUE"));
        QCOMPARE(DBWorkgroup::getWorkgroupList("c2").size(), 1);
        QCOMPARE(DBWorkgroup::getWorkgroupList("c2").first().workgroupId, QStringLiteral("g-own"));
        // The shared group stays with c1; saving c2 did not take it over.
        QCOMPARE(DBChannel::getChannel("c1").workGroups.size(), 1);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs the output of moc included after it,
// as done below.
TOVANE_TEST_MAIN(TestDbCsFailures, QCoreApplication)
#include "tst_db_cs_failures.moc"
