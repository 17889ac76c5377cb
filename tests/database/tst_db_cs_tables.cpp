/*
 * Exercises the customer service tables: channels with their work groups, top lists, agents, agent
 * sessions, session marks, quick replies, chat summaries and versions. Small builders supply
 * filled records, the tests save them inside onWriterThread(), and the results are checked both
 * through the stores' own getters and through SQL on the database file. LogCapture wraps many of
 * the writes, so a save that works but logs an error still fails the test. One test uses an SQLite
 * trace callback to slip in a second writer at a fixed moment. init() opens the environment and
 * starts the log capture before a test body runs.
 */
#include "basicinfo/services/dbagentinfo.h"
#include "basicinfo/services/dbagentsession.h"
#include "basicinfo/services/dbchannel.h"
#include "basicinfo/services/dbchannelquickrply.h"
#include "basicinfo/services/dbchatandquickversion.h"
#include "basicinfo/services/dbchatsum.h"
#include "basicinfo/services/dbchatsummary.h"
#include "basicinfo/services/dbcommentagent.h"
#include "basicinfo/services/dbworkgroup.h"
#include "basicinfocase.h"
#include "core/dbsql.h"
#include "testmain.h"

#include <sqlite3.h>

using BasicInfoCase::onWriterThread;
using DBTestKit::LogCapture;

namespace {

// The default channelId differs from the channels used in the tests, so a group that reads back
// with the saved channel's id shows that its own id was overridden.
CSWorkGroupData workGroup(const QString &id, const QString &channelId = QStringLiteral("other"))
{
    CSWorkGroupData group;
    group.workgroupId = id;
    group.workgroupName = QStringLiteral("name-") + id;
    group.channelId = channelId;
    group.welcome = QStringLiteral("hello");
    return group;
}

// allowOpen is left unset while allowClose and isEnableRobot are true, which lets channels()
// notice flags that were swapped between columns. The name and namePY both contain "channel",
// which the search checks rely on.
CSChannelData channel(const QString &id, const QList<CSWorkGroupData> &groups)
{
    CSChannelData data;
    data.channelId = id;
    data.channelName = QStringLiteral("Channel ") + id;
    data.photoName = QStringLiteral("c.png");
    data.welcome = QStringLiteral("welcome");
    data.workGroups = groups;
    data.status = 3;
    data.allowClose = true;
    data.version = 7;
    data.isEnableRobot = true;
    data.namePY = QStringLiteral("channel");
    data.robotNickName = QStringLiteral("robot");
    data.robotICon = QStringLiteral("r.png");
    return data;
}

// The version is 64-bit so that agents() can pass values beyond the 32-bit range; callers that
// don't care about it get 1.
AgentData agent(const QString &jid, const QStringList &groups, qint64 version = 1)
{
    AgentData data;
    data.agentJid = jid;
    data.name = QStringLiteral("Agent");
    data.userName = QStringLiteral("agent1");
    data.workGroupIds = groups;
    data.channelId = QStringLiteral("ch");
    data.iconName = QStringLiteral("a.png");
    data.status = 2;
    data.maxChats = 9;
    data.version = version;
    return data;
}

// Stores a row through a connection of its own as the traced connection
// starts its first INSERT: a writer that came first, after the save looked.
struct OtherWriterFirst
{
    // path and statement come first because the test fills them by position with a braced list;
    // stored then keeps its default.
    QString path;
    QString statement;
    // Set once the foreign insert has succeeded. It stops later INSERTs from repeating it and
    // tells the test that the race really took place.
    bool stored = false;

    // Matches the callback signature of sqlite3_trace_v2(). For SQLITE_TRACE_STMT the third
    // argument is the prepared statement about to run, and self is the OtherWriterFirst given at
    // registration.
    static int onStatement(unsigned, void *self, void *statement, void *)
    {
        auto *writer = static_cast<OtherWriterFirst *>(self);
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        // Compares six characters without regard to case, so "INSERT OR IGNORE" matches too, while
        // the SELECT of a lookup passes by and leaves the other writer waiting for the insert.
        if (writer->stored || !sql || qstrnicmp(sql, "INSERT", 6) != 0)
            return 0;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(writer->path).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK) {
            // Waits up to five seconds for a lock. The traced connection cannot go on until this
            // callback returns, so if it already held the write lock, the wait would run out and
            // stored would stay false.
            sqlite3_busy_timeout(db, 5000);
            writer->stored = sqlite3_exec(db, writer->statement.toUtf8().constData(), nullptr,
                                          nullptr, nullptr)
                == SQLITE_OK;
        }
        // Runs after a failed open as well, since sqlite3_open_v2() can hand back a handle that
        // needs closing even then; closing a null one does nothing.
        sqlite3_close(db);
        return 0;
    }
};

// Joins both ids so that one comparison covers the groups, their order and the channel they belong
// to: group g3 under channel c1 becomes "g3@c1".
QStringList groupIdsOf(const QList<CSWorkGroupData> &groups)
{
    QStringList ids;
    for (const CSWorkGroupData &group : groups)
        ids << group.workgroupId + "@" + group.channelId;
    return ids;
}

} // namespace

// Tests for the customer service stores. Qt Test runs init() and cleanup() around each test
// function and each data row, so the row counts checked here start from the environment opened for
// that run.
class TestDbCsTables : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    // Reads the file at m_path with SQL, so a getter and a save that share the same mistake cannot
    // hide it from each other.
    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void channels()
    {
        const QStringList log = LogCapture::capture([]() {
            onWriterThread([]() {
                DBChannel::saveChannel(channel("c1", { workGroup("g1"), workGroup("g2") }));
                // Saves c1 a second time with other groups. The row is replaced rather than
                // doubled, and g1 and g2 are gone afterwards, leaving g3 alone.
                CSChannelData changed = channel("c1", { workGroup("g3") });
                changed.channelName = "Renamed";
                changed.version = 8;
                DBChannel::saveChannel(changed);
            });
        });
        QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        QCOMPARE(rows("SELECT channelName, version FROM cs_channel"),
                 QStringList { "Renamed|8" });
        CSChannelData read = DBChannel::getChannel("c1");
        QCOMPARE(read.channelId, QStringLiteral("c1"));
        QCOMPARE(read.robotICon, QStringLiteral("r.png"));
        QCOMPARE(read.status, 3);
        QVERIFY(read.allowClose && !read.allowOpen && read.isEnableRobot);
        // Stored under the saved channel's id, not the group's own.
        QCOMPARE(groupIdsOf(read.workGroups), QStringList { "g3@c1" });
        QCOMPARE(DBChannel::getChannelVersion("c1"), qint64(8));
        // An unknown channel gives version 0, the same answer as a channel stored with version 0.
        QCOMPARE(DBChannel::getChannelVersion("none"), qint64(0));

        // An empty group list is not read as "leave the groups alone": it removes those stored
        // before.
        onWriterThread([]() { DBChannel::saveChannel(channel("c1", {})); });
        QVERIFY(DBChannel::getChannel("c1").workGroups.isEmpty());

        // Work groups of a channel without a row still come back.
        onWriterThread([]() { DBWorkgroup::saveWorkgroupList("ghost", { workGroup("g9") }); });
        read = DBChannel::getChannel("ghost");
        // Only the groups were found, so the channel's own fields stay unset. A caller can tell a
        // missing row by the empty channelId.
        QCOMPARE(read.channelId, QString());
        QCOMPARE(groupIdsOf(read.workGroups), QStringList { "g9@ghost" });

        // Flags: the robot and form flags count only as 1.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE cs_channel SET isAgentFormExist = 2, "
                                             "isEnableRobot = 2, allowClose = 2, allowOpen = 2;"));
        read = DBChannel::getChannel("c1");
        QVERIFY(!read.isAgentFormExist && !read.isEnableRobot && read.allowClose
                && read.allowOpen);

        // Update never inserts the row, but replaces the groups; delete of an
        // unknown id logs nothing and removes its groups.
        const QStringList quiet = LogCapture::capture([]() {
            onWriterThread([]() {
                DBChannel::updateChannel(channel("c2", { workGroup("g5") }));
                DBChannel::deleteChannel("ghost");
            });
        });
        QVERIFY(quiet.isEmpty());
        QCOMPARE(rows("SELECT channelId FROM cs_channel"), QStringList { "c1" });
        QCOMPARE(groupIdsOf(DBWorkgroup::getWorkgroupList("c2")), QStringList { "g5@c2" });
        QVERIFY(DBWorkgroup::getWorkgroupList("ghost").isEmpty());
        onWriterThread([]() { DBChannel::deleteChannel("c1"); });
        QVERIFY(rows("SELECT * FROM cs_channel").isEmpty());

        onWriterThread([]() {
            DBChannel::saveChannel(channel("s1", {}));
            // s2 gets a name and an empty namePY without "channel" in them, so it can be told
            // apart from s1 in the searches below.
            CSChannelData other = channel("s2", {});
            other.channelName = "Sales_team";
            other.namePY = "";
            DBChannel::saveChannel(other);
        });
        // The underscore is matched literally and finds only "Sales_team"; as a LIKE wildcard it
        // would match s1 as well and give 2. Case is ignored, and an empty text returns both
        // channels.
        QCOMPARE(DBChannel::searchChannel("_").size(), 1);
        QCOMPARE(DBChannel::searchChannel("CHANNEL").size(), 1);
        QCOMPARE(DBChannel::searchChannel("").size(), 2);
        QCOMPARE(DBChannel::searchChannel("Sales_").first().channelId, QStringLiteral("s2"));
    }

    void topLists_data()
    {
        // "stored" is the comma-joined text handed to the save, and "read" the list expected back.
        // Empty parts are dropped wherever they stand, so ",a,b" and "a,,b" both give a and b, and
        // an empty text gives an empty list.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("plain") << "a,b" << QStringList { "a", "b" };
        QTest::newRow("leading") << ",a,b" << QStringList { "a", "b" };
        QTest::newRow("trailing") << "a,b," << QStringList { "a", "b" };
        QTest::newRow("doubled") << "a,,b" << QStringList { "a", "b" };
        QTest::newRow("empty") << "" << QStringList {};
    }

    void topLists()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, read);
        bool first = false, second = false;
        onWriterThread([&]() {
            // The quote in the user id would end an SQL string early if it were pasted in as it
            // is. The first save leaves a row for the second to replace, hence the count of 1
            // below.
            first = DBChannel::saveChannelTopList("u'1", "x");
            second = DBChannel::saveChannelTopList("u'1", stored);
        });
        QVERIFY(first && second);
        QCOMPARE(DBChannel::getChannelTopList("u'1"), read);
        QCOMPARE(DBChannel::getChannelTopList("nobody"), QStringList());
        QCOMPARE(rows("SELECT count(*) FROM cs_topchannelIdlist"), QStringList { "1" });
    }

    void agents()
    {
        const QStringList log = LogCapture::capture([]() {
            onWriterThread([]() {
                // The list mixes a usable agent with two edge cases: the empty group id inside a1
                // is dropped, giving "g1,g2"; the agent without a jid is skipped without a log
                // line; and a2 is stored with an empty group text.
                DBAgentInfo::saveAgentInfoList({ agent("a1", { "g1", "", "g2" }),
                                                 agent("", { "x" }), agent("a2", {}) });
            });
        });
        QVERIFY(log.isEmpty());
        QCOMPARE(rows("SELECT agentJid, workGroupId FROM cs_agentInfo ORDER BY agentJid"),
                 (QStringList { "a1|g1,g2", "a2|" }));
        AgentData read = DBAgentInfo::getAgentInfo("a1");
        QCOMPARE(read.workGroupIds, (QStringList { "g1", "g2" }));
        QCOMPARE(read.agentJid, QStringLiteral("a1"));
        QCOMPARE(read.maxChats, 9);
        QCOMPARE(read.status, 2);
        QCOMPARE(read.iconName, QStringLiteral("a.png"));
        // An agent saved without groups reads back as a list holding one empty string, not as an
        // empty list, unlike the top lists. Code that tests isEmpty() on it would take a2 for an
        // agent with a group.
        QCOMPARE(DBAgentInfo::getAgentInfo("a2").workGroupIds, QStringList { "" });

        // The two versions catch different kinds of narrowing. 2^31 + 5 = 2147483653 turns
        // negative in a signed 32-bit integer but fits an unsigned one; 2^32 + 7 = 4294967303 fits
        // neither and would shrink to 7.
        const qint64 above31 = (qint64(1) << 31) + 5;
        const qint64 above32 = (qint64(1) << 32) + 7;
        onWriterThread([&]() {
            DBAgentInfo::saveAgentInfoList({ agent("a1", { "g1", "g2" }, above31) });
            DBAgentInfo::updateAgentInfo(agent("a2", { "g3" }, above32));
        });
        QCOMPARE(DBAgentInfo::getAgentInfo("a1").workGroupIds, (QStringList { "g1", "g2" }));
        QCOMPARE(DBAgentInfo::getAgentInfo("a1").version, above31);
        QCOMPARE(DBAgentInfo::getAgentVersion("a1"), above31);
        QCOMPARE(DBAgentInfo::getAgentVersion("a2"), above32);
        // The two getters disagree about an unknown agent: the full record carries version -1,
        // while the version lookup answers 0.
        QCOMPARE(DBAgentInfo::getAgentInfo("absent").version, qint64(-1));
        QCOMPARE(DBAgentInfo::getAgentVersion("absent"), qint64(0));
        onWriterThread([]() { DBAgentInfo::deleteAgent("a2"); });
        QCOMPARE(rows("SELECT agentJid FROM cs_agentInfo"), QStringList { "a1" });
    }

    void agentSessions()
    {
        const QStringList log = LogCapture::capture([]() {
            onWriterThread([]() {
                // An empty session id is dropped without a row or a log line. The two saves of s1
                // after it leave one row with the later value, as2.
                DBAgentSession::saveAgentSessionId("", "ignored");
                DBAgentSession::saveAgentSessionId("s1", "as1");
                DBAgentSession::saveAgentSessionId("s1", "as2");
            });
        });
        QVERIFY(log.isEmpty());
        QCOMPARE(rows("SELECT * FROM cs_agent_session"), QStringList { "s1|as2" });
        QCOMPARE(DBAgentSession::getAgentSessionId("s1"), QStringLiteral("as2"));
        QCOMPARE(DBAgentSession::getAgentSessionId("s2"), QString());
        onWriterThread([]() { DBAgentSession::deleteAgentSessionId("s1"); });
        QVERIFY(rows("SELECT * FROM cs_agent_session").isEmpty());
    }

    // An id without text, empty or null, is stored once as the empty one;
    // saving it again is refused on the key and logged.
    void marks_data()
    {
        QTest::addColumn<bool>("comment");
        QTest::addColumn<QString>("blank");
        QTest::newRow("chat summary, empty id") << false << QStringLiteral("");
        QTest::newRow("chat summary, null id") << false << QString();
        QTest::newRow("evaluation, empty id") << true << QStringLiteral("");
        QTest::newRow("evaluation, null id") << true << QString();
    }

    void marks()
    {
        QFETCH(bool, comment);
        QFETCH(QString, blank);
        // Both stores offer functions of the same signature, so one test body covers them through
        // function pointers; the conditional operator needs that match to have one type.
        const auto save = comment ? &DBCommentAgent::saveCommentAgentSession
                                  : &DBChatSum::saveChatSumAgentSession;
        const auto exists = comment ? &DBCommentAgent::isCommentAgentSessionExist
                                    : &DBChatSum::isChatSumAgentSessionExist;
        const QString table = comment ? "cs_comment" : "cs_chatsum";
        // The start of the expected log line. Nothing stands between "channelId=" and the comma
        // because the id being saved is blank.
        const QString message
            = comment ? QStringLiteral("DBCommentAgent::saveCommentAgentSession(),ERROR:"
                                       "保存评价的客服会话失败.channelId=，数据库错误:")
                      : QStringLiteral("DBChatSum::saveChatSumAgentSession(),ERROR:"
                                       "保存小结的客服会话失败.channelId=，数据库错误:");
        QVERIFY(!exists("as1"));
        QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                save("as1");
                save("as1");
                save(blank);
            });
        });
        QVERIFY(log.isEmpty());
        // The two saves of "as1" make one row and the blank id makes the other.
        QCOMPARE(rows("SELECT count(*) FROM " + table), QStringList { "2" });
        QVERIFY(exists("as1"));
        // An empty id is never reported as stored, though it is.
        QVERIFY(!exists(blank));
        log = LogCapture::capture([&]() { onWriterThread([&]() { save(blank); }); });
        // count(agentSessionId) passes over NULL while count(*) does not, so equal counts show
        // that even the null id was stored as an empty text.
        QCOMPARE(rows("SELECT count(*), count(agentSessionId) FROM " + table),
                 QStringList { "2|2" });
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(message), qPrintable(log.first()));
        // The line has to go on after the fixed start, which is where the database's own error
        // text belongs.
        QVERIFY(log.first().size() > message.size());
    }

    // Another writer may store the same new mark between this save's look
    // and its insert (two threads marking one new session): the mark is
    // stored once and nothing is logged, for it is no failure.
    void markStoredMeanwhile_data()
    {
        QTest::addColumn<bool>("comment");
        QTest::newRow("chat summary") << false;
        QTest::newRow("evaluation") << true;
    }

    void markStoredMeanwhile()
    {
        QFETCH(bool, comment);
        const auto save = comment ? &DBCommentAgent::saveCommentAgentSession
                                  : &DBChatSum::saveChatSumAgentSession;
        const QString table = comment ? "cs_comment" : "cs_chatsum";
        // Inserts the same id that the test is about to save, so the save's own INSERT meets a key
        // that already exists.
        OtherWriterFirst other { m_path,
                                 QStringLiteral("INSERT INTO %1 VALUES ('as1')").arg(table) };
        const QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                // Taken inside the writer block because the connection belongs to the thread that
                // asks for it; the trace has to sit on the one that save() will use. A failed
                // check here leaves only the lambda, but other.stored then stays false and the
                // test still fails below.
                sqlite3 *handle = DBSql::nativeHandle(DB::getBasicInfoThreadDB().driver());
                QVERIFY(handle);
                sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &OtherWriterFirst::onStatement,
                                 &other);
                save(QStringLiteral("as1"));
                // Takes the trace off again, since the connection may live longer than other, a
                // local variable to which the callback holds a pointer.
                sqlite3_trace_v2(handle, 0, nullptr, nullptr);
            });
        });
        // Without this check the test would also pass when the callback had never fired and the
        // save had been an ordinary insert.
        QVERIFY(other.stored);
        QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        QCOMPARE(rows("SELECT agentSessionId FROM " + table), QStringList { "as1" });
    }

    void quickReplies()
    {
        // Fields are given in the order id, group flag, name, content, parent. The contents are
        // chosen for the searches: one holds a percent sign, one an underscore, and the group's
        // holds "text".
        const CstSrvQukRplyData group { "grp", true, "Group", "group text", "" };
        const CstSrvQukRplyData reply { "r1", false, "Reply", "see you 50% off", "grp" };
        const CstSrvQukRplyData other { "r2", false, "Other", "Good_bye", "grp" };
        const QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                DBChannel::saveQuickReply(group);
                DBChannel::saveQuickReply(reply);
                // A reply without an id is dropped silently; only grp and r1 appear in the table
                // afterwards.
                DBChannel::saveQuickReply({ "", false, "no id", "x", "" });
                // Uses the id r1 in the channel table too, where it must neither overwrite nor be
                // overwritten by the r1 of the general table.
                DBChannelQuickRply::saveChannelQuickReply({ "r1", false, "Channel", "other text",
                                                            "" });
                DBChannelQuickRply::saveChannelQuickReply(other);
                CstSrvQukRplyData changed = reply;
                changed.quikrplyName = "Renamed";
                DBChannel::saveQuickReply(changed);
            });
        });
        QVERIFY(log.isEmpty());
        QCOMPARE(rows("SELECT * FROM cs_quikrply ORDER BY quikrplyId"),
                 (QStringList { "grp|1|Group|group text|", "r1|0|Renamed|see you 50% off|grp" }));
        QCOMPARE(rows("SELECT quikrplyId, quikrplyName FROM cs_channelquikrply ORDER BY 1"),
                 (QStringList { "r1|Channel", "r2|Other" }));
        const QList<CstSrvQukRplyData> all = DBChannel::getAllQuickReply();
        QCOMPARE(all.size(), 2);
        // Shows that exactly one of the two is a group without relying on the order in which they
        // come back.
        QVERIFY(all.at(0).quikrplyIsGrp != all.at(1).quikrplyIsGrp);

        QStringList contents { "kept" };
        // A search that finds nothing still returns true, so the result says nothing about
        // matches. Matches are appended, and "kept" shows that entries already in the list
        // survive.
        QVERIFY(DBChannel::searchQuickReply("text", contents));
        QCOMPARE(contents, QStringList { "kept" }); // groups are not searched
        QVERIFY(DBChannel::searchQuickReply("50%", contents));
        // Finds nothing, because both signs are taken literally; as wildcards "5_%" would match
        // "50% off" and add that reply a second time.
        QVERIFY(DBChannel::searchQuickReply("5_%", contents));
        QVERIFY(DBChannelQuickRply::searchChannelQuickReply("_", contents));
        QVERIFY(DBChannelQuickRply::searchChannelQuickReply("GOOD", contents));
        // "Good_bye" stands twice because two searches found it: results are appended without
        // removing duplicates.
        QCOMPARE(contents,
                 (QStringList { "kept", "see you 50% off", "Good_bye", "Good_bye" }));

        onWriterThread([]() { DBChannel::deleteQuickReply("r1"); });
        QCOMPARE(DBChannel::getAllQuickReply().size(), 1);
        // Deleting r1 from the general table leaves the channel replies as they were.
        QCOMPARE(DBChannelQuickRply::getAllChannelQuickReply().size(), 2);
        onWriterThread([]() {
            DBChannelQuickRply::updateChannelQuickReply({ "r2", true, "G", "c", "p" });
            DBChannelQuickRply::deleteChannelQuickReply("r1");
        });
        QCOMPARE(rows("SELECT * FROM cs_channelquikrply"), QStringList { "r2|1|G|c|p" });
    }

    void chatSummaries()
    {
        onWriterThread([]() {
            DBChatSummary::saveChatSum({ "s1", false, "One", "Customer's parcel", "g" });
            DBChatSummary::saveChatSum({ "s2", true, "Group", "parcels", "" });
            // Saving s1 again replaces its text, so three summaries remain, and the capitals
            // prepare the search checks.
            DBChatSummary::saveChatSum({ "s1", false, "One", "Customer's PARCEL", "g" });
            DBChatSummary::saveChatSum({ "s3", false, "Three", "100% done", "g" });
        });
        QCOMPARE(DBChatSummary::getChatSumList("").size(), 3);
        // Matches "Customer's PARCEL" and "parcels", so case is ignored and the group s2 is
        // searched too, which the quick reply search does not do.
        QCOMPARE(DBChatSummary::getChatSumList("parcel").size(), 2);
        const QList<ChatSummaryData> quote = DBChatSummary::getChatSumList("'s PAR");
        QCOMPARE(quote.size(), 1);
        QCOMPARE(quote.first().chatsumCont, QStringLiteral("Customer's PARCEL"));
        QCOMPARE(DBChatSummary::getChatSumList("0%").size(), 1);
        // This is the check that tells a literal match from a wildcard: "0_" would match "100%
        // done" if the underscore stood for any character, whereas "0%" finds that row either way.
        QCOMPARE(DBChatSummary::getChatSumList("0_").size(), 0);
        onWriterThread([]() {
            DBChatSummary::updateChatSum({ "s3", true, "T", "c", "" });
            DBChatSummary::deleteChatSum("s2");
        });
        QCOMPARE(rows("SELECT * FROM cs_chatsummary ORDER BY 1"),
                 (QStringList { "s1|0|One|Customer's PARCEL|g", "s3|1|T|c|" }));
    }

    void versions()
    {
        onWriterThread([]() {
            DBChatAndQuickVersion::saveVersion("j1", "1", "v1");
            DBChatAndQuickVersion::saveVersion("j1", "0", "v0");
            // Only the kinds "0", "1" and "2" are used as columns here; "7" changes nothing, as
            // the row check below shows.
            DBChatAndQuickVersion::saveVersion("j1", "7", "bad");
        });
        QCOMPARE(rows("SELECT * FROM cs_chatandquickversion"), QStringList { "j1|v0|v1|0" });
        // A kind not saved yet reads "0" once the jid has a row. An unknown kind or a jid without
        // a row gives "-1" instead, so the two cases can be told apart.
        QCOMPARE(DBChatAndQuickVersion::getVersion("j1", "2"), QStringLiteral("0"));
        QCOMPARE(DBChatAndQuickVersion::getVersion("j1", "7"), QStringLiteral("-1"));
        QCOMPARE(DBChatAndQuickVersion::getVersion("j2", "0"), QStringLiteral("-1"));

        // A stored '' or NULL does not block the next version.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE cs_chatandquickversion SET ChatSumVersion = "
                                             "'', QuickRplyVersion = NULL;"));
        QCOMPARE(DBChatAndQuickVersion::getVersion("j1", "0"), QString());
        onWriterThread([]() {
            DBChatAndQuickVersion::saveVersion("j1", "0", "w0");
            DBChatAndQuickVersion::saveVersion("j1", "1", "w1");
            DBChatAndQuickVersion::saveVersion("j2", "2", "w2");
        });
        // The first version saved for j2 creates its row, with "0" in the two kinds that were not
        // given.
        QCOMPARE(rows("SELECT * FROM cs_chatandquickversion ORDER BY jid"),
                 (QStringList { "j1|w0|w1|0", "j2|0|0|w2" }));
    }
};

// The tests need no window system, so QCoreApplication is enough. The class carries Q_OBJECT
// inside a .cpp file, so its moc output is included after the class.
TOVANE_TEST_MAIN(TestDbCsTables, QCoreApplication)
#include "tst_db_cs_tables.moc"
