/*
 * Posts requests to the database workers and then reads the SQLite files to see what they left
 * behind. A list of cases pairs a lambda that posts the requests with the store file to open, a
 * query and the rows it must give; effects() runs the lambda, flushes the workers and compares.
 * The flush has to stand between the two, since a posted request is carried out after the call
 * returns. init() opens an environment before every data row, which lets the queries count whole
 * tables and the cases share ids such as "s1" or "d1". A second test removes a table and checks
 * that the worker logs the store's refusal.
 */
#include "duurecord.h"
#include "log/logfilewriter.h"
#include "messages/dbmsgrecord.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "records/services/cschanneldata.h"
#include "sessions/dbsessiongroup.h"
#include "sessions/dbunreadsession.h"
#include "testmain.h"
#include "workercase.h"
#include "workers/basicinfodboperatethread.h"

#include <functional>

namespace {

// Names the store file a case reads back, not the worker it posts to. The two can differ:
// updateLatestSessionSettingTime is posted to the basic-info worker, but its row is looked up in
// the Session file. A new value also needs a branch in pathOf().
enum File { BasicInfo, Message, Session, Duu, Agent };

// One row of the effects test. The fields are filled by position in the braces of effectCases(),
// so changing their order here means changing the entries there too.
struct EffectCase
{
    // Becomes the data row's tag in effects_data(), so it is what a failure report shows and what
    // can be given on the command line to run one case.
    const char *name;
    // Posts the requests and may seed rows by SQL first. It need not wait for the last request, as
    // effects() flushes all workers once it returns.
    std::function<void()> post;
    // Turned into a path by pathOf() when the row runs, because the environment that knows the
    // paths does not exist yet when the list is built.
    File file;
    // Run as it stands, with no bound values. Cases that touch several tables put one subquery per
    // table into a single SELECT, so that one expected row covers them all.
    const char *select;
    // One string per result row with the columns joined by '|', in the order the query gives them.
    // Queries that return several rows therefore sort them by a key.
    QStringList rows;
};

// Builds a message whose number follows from its id: id.mid(1) drops the first letter, so "r3" is
// handed on with "3". Ids used here must be one letter followed by the sequence, or the requests
// that address rows by sequence will miss them.
DBMessageSave messageOf(const QString &chat, const QString &id, int type = 1)
{
    // The id is passed twice on purpose, for two separate parameters of the shared builder. The
    // contents expected further down, such as "text of r2", come from that builder and not from
    // this file.
    DBMessageSave record = MessageCase::message(chat, id, id, id.mid(1));
    record.message_type = type;
    return record;
}

// Rows r1 .. rN of a chat, sequences 1 .. N, all unread.
QList<DBMessageSave> sequencedMessages(const QString &chat, int count)
{
    // A count of 0 gives an empty list. Ids are compared as text in the ORDER BY clauses, so r10
    // would sort before r2; the cases here stay at five rows or fewer.
    QList<DBMessageSave> records;
    for (int i = 1; i <= count; ++i) {
        DBMessageSave record = messageOf(chat, QStringLiteral("r%1").arg(i));
        // Set outright so that a later 1 (read) or 3 (deleted or burnt) can only come from the
        // request under test, and a row still at 0 shows that a range stopped where it should.
        record.readed = 0;
        records << record;
    }
    return records;
}

// Short name for the message worker's single instance. The cases that use it post several requests
// in a row, and these reach the store in the order they are posted.
DBMessageOperateThread *messages()
{
    return DBMessageOperateThread::instance();
}

// Saves the chat's rows through the worker, then changes them by hand.
void seedMessages(const QString &chat, int count, const QString &sql = QString())
{
    // Goes through the worker because saving is what brings the chat's own table, msgrecord_ plus
    // the chat name, into being. The flush must come before the SQL, which would otherwise find no
    // table or no rows to change.
    messages()->batchSaveMessage(sequencedMessages(chat, count));
    WorkerCase::flush(messages());
    // An empty statement means the saved rows are used as they are. The statement runs when this
    // helper is called, so whatever the case posts afterwards already sees the changed values.
    if (!sql.isEmpty())
        QVERIFY(MessageCase::execute(DBMsgRecord::getDB().databaseName(), sql));
}

// Counterpart of messages() for the customer-service store, whose chat tables are named
// agentMessage_ plus the chat name.
AgentDBOperateThread *agent()
{
    return AgentDBOperateThread::instance();
}

// Works like seedMessages() on the agent store. The rows are saved for user "u1", the same user
// the cases pass in their later requests.
void seedAgentMessages(const QString &chat, int count, const QString &sql = QString())
{
    agent()->batchSaveMessage(QStringLiteral("u1"), sequencedMessages(chat, count));
    // Without this flush the SQL below could run before the worker has created and filled the
    // agentMessage_ table.
    WorkerCase::flush(agent());
    if (!sql.isEmpty())
        QVERIFY(MessageCase::execute(DBAgentMessage::getAgentDB().databaseName(), sql));
}

// The basic-info worker, which most of the cases go through. It also receives requests whose row
// ends up in the session file, so the File value of a case must be chosen by where the row is
// stored.
BasicInfoDBOperateThread *basic()
{
    return BasicInfoDBOperateThread::instance();
}

// Rows a case needs before its request, written on a connection of its own.
void seedBasicInfo(const QString &sql)
{
    // Takes effect at once, while calls on basic() are queued. A case must therefore seed before
    // it posts, or the seed could land on either side of the request. A failed QVERIFY returns
    // from this helper only; the case goes on with the failure recorded.
    QVERIFY(MessageCase::execute(DB::getBasicInfoDB().databaseName(), sql));
}

// Sets the jid alone and leaves the rest at its defaults, so a column that holds text afterwards
// was filled by the request under test. The blacklist case uses it too, where the jid ends up in
// the uid column.
FriendData friendOf(const QString &jid)
{
    FriendData data;
    data.jid = jid;
    return data;
}

// Serves both the recent contacts and the open sessions. The time is fixed, which lets a case show
// that updateLatestMsg replaced it: 2026-01-05 09:00:00 becomes 2026-02-03 04:05:06.
DBFriendData recentOf(const QString &jid)
{
    DBFriendData data;
    data.jid = jid;
    data.time = QStringLiteral("2026-01-05 09:00:00");
    return data;
}

// One record type serves two tables, the quick replies and the channel quick replies. The cases
// choose the table by the method they call, and tell the rows apart by id.
CstSrvQukRplyData replyOf(const QString &id)
{
    CstSrvQukRplyData data;
    data.quikrplyId = id;
    data.quikrplyName = QStringLiteral("name of ") + id;
    return data;
}

// The emoticon versions of the signed-in user after updateEmoVersion(type).
EffectCase emoticonCase(const char *name, int type, const char *expected)
{
    // Fills in everything but the name, the type and the expected pair. The pair reads cloud
    // version first, promotion version second, so "new|old" means that only the cloud table was
    // changed.
    return { name,
             [type] {
                 // Both tables start at 'old' for the same user. The one the type does not select
                 // must still say 'old' afterwards, which proves that it was left alone and not
                 // merely empty.
                 seedBasicInfo("INSERT OR REPLACE INTO cloudimgversion VALUES ('u1', 'old')");
                 seedBasicInfo("INSERT OR REPLACE INTO promotionimgversion VALUES ('u1', 'old')");
                 // The type is captured by value because the lambda is stored in the static list
                 // and runs long after emoticonCase() has returned; a reference to the parameter
                 // would dangle by then.
                 basic()->updateEmoVersion(type, "new");
             },
             BasicInfo,
             "SELECT (SELECT version FROM cloudimgversion WHERE myjid = 'u1'), "
             "(SELECT version FROM promotionimgversion WHERE myjid = 'u1')",
             { QString::fromLatin1(expected) } };
}

// The maxSeq of 9 is an arbitrary mark that the batch case reads back to see that more than the id
// was stored.
SessionData sessionOf(const QString &id)
{
    SessionData data;
    data.sessionId = id;
    data.maxSeq = 9;
    return data;
}

// Built on the first call and kept until the program ends. effects_data() hands out positions in
// this list and effects() looks them up again, so both must see the same list, and the references
// they take into it stay valid.
const QList<EffectCase> &effectCases()
{
    static const QList<EffectCase> cases {
        { "contacts",
          [] {
              // Two contacts are saved and each gets a different request, so a request that
              // reached the wrong row would show in the other one.
              basic()->batchSaveFriendInfoList({ friendOf("f1"), friendOf("f2") });
              basic()->updateFriendMysetName("f1", "Set", "SetPY");
              // With true as the third argument the row of f2 is not removed: the query still
              // finds it, with both name columns blank. The first argument matches no saved
              // contact.
              basic()->delFriendInfoByJid("anyone", "f2", true);
          },
          BasicInfo,
          "SELECT jid, mysetname, extension2 FROM localfriendNew ORDER BY jid",
          { "f1|Set|SetPY", "f2||" } },
        { "contact groups and versions",
          [] {
              // The same group goes into two tables. Only grouptable is renamed afterwards, so the
              // result must be Renamed there and still First in friendGrouptable.
              CRosterInfoData group;
              group.groupId = "g1";
              group.groupName = "First";
              basic()->saveGroup(group);
              basic()->updateGroup("g1", "Renamed");
              basic()->saveOutsideFriendGroup(group);
              basic()->saveGroupFriendVersion("u1", "12");
          },
          BasicInfo,
          "SELECT (SELECT groupName FROM grouptable WHERE groupId = 'g1'), "
          "(SELECT groupName FROM friendGrouptable WHERE groupId = 'g1'), "
          "(SELECT version FROM groupfriendversionNew WHERE myjid = 'u1')",
          { "Renamed|First|12" } },
        { "last-time rows",
          [] {
              // Both requests write to last_time and differ only in the sessionId they use as key,
              // so neither may overwrite the other.
              basic()->updateLatestGroupTime("1700000001");
              // 9000000000 is above 4294967295, the largest unsigned 32-bit value. A version cut
              // down to 32 bits on its way to the store would come back as another number.
              basic()->saveMyFavRoomsVersion(Q_INT64_C(9000000000));
          },
          BasicInfo,
          "SELECT sessionId, lastTime FROM last_time WHERE sessionId IN "
          "('group_timestamp', 'myFavRooms_version') ORDER BY sessionId",
          { "group_timestamp|1700000001", "myFavRooms_version|9000000000" } },
        { "session-setting time in the session file",
          [] { basic()->updateLatestSessionSettingTime("1700000002"); },
          Session,
          "SELECT lastTime FROM last_time WHERE sessionId = 'session_set'",
          { "1700000002" } },
        { "all recent contacts deleted whatever the argument",
          [] {
              // Two rows are needed to show that the whole table is emptied and not just one
              // contact.
              basic()->batchSaveLatestFriend({ recentOf("l1"), recentOf("l2") });
              // The argument equals neither l1 nor l2, yet the count must be 0: the value plays no
              // part in what is deleted.
              basic()->delAllLatestFriend("not-a-jid");
          },
          BasicInfo,
          "SELECT count(*) FROM latestfriendnew",
          { "0" } },
        { "open sessions",
          [] {
              // After s2 is deleted the query needs no WHERE: the one row left must be s1 with
              // IsTop 1. A second row would mean that the deletion missed.
              basic()->batchSaveUnCloseSession({ recentOf("s1"), recentOf("s2") });
              basic()->updateSessionTopStatus("s1", true, false);
              basic()->deleteLocalSession("s2");
          },
          BasicInfo,
          "SELECT Jid, IsTop FROM unclosesession",
          { "s1|1" } },
        { "room members deleted, room kept",
          [] {
              // The room has to be saved first, as the case is about what is left of it. Only the
              // jid and the name are set, and the name is what the query looks for.
              MucData room;
              room.roomJid = "r1";
              room.roomName = "Room";
              basic()->updateMuc("u1", room);
              MucMemberData member;
              member.memberJid = "m1";
              basic()->saveMucMember("r1", { member });
              // Despite its name this request takes away the members and leaves the room: roomName
              // is still "Room" while the member count drops to 0. Callers cannot count on the
              // mucrecord row being gone.
              basic()->deleteMuc("r1");
          },
          BasicInfo,
          "SELECT (SELECT roomName FROM mucrecord WHERE roomJid = 'r1'), "
          "(SELECT count(*) FROM mucmembers WHERE roomJid = 'r1')",
          { "Room|0" } },
        { "no sub-owners stored as empty text",
          [] {
              // The column is first filled with two owners, so that the empty list has something
              // to overwrite.
              MucData room;
              room.roomJid = "r2";
              basic()->updateMuc("u1", room);
              basic()->updateSubOwners("r2", { "a", "b" });
              // quote() in the query prints '' for empty text and NULL for a missing value. The
              // expected '' shows that an empty list is stored as text and does not turn the
              // column into NULL.
              basic()->updateSubOwners("r2", {});
          },
          BasicInfo,
          "SELECT quote(subOwners) FROM mucrecord WHERE roomJid = 'r2'",
          { "''" } },
        { "room notice",
          [] {
              // The room is given to updateNotice() beside the record, and r1 is not saved as a
              // room here: the notice row does not depend on one.
              NoticeData notice;
              notice.noticeId = "n1";
              notice.title = "Title";
              basic()->updateNotice("r1", notice);
          },
          BasicInfo,
          "SELECT roomjid, noticeid, noticetitle FROM roomnotice",
          { "r1|n1|Title" } },
        { "file status inserts 0 in the other columns",
          [] { basic()->SaveFileStatus("f1", 1, 3); },
          BasicInfo,
          "SELECT fileid, downloadstatus, savetocloud, transmit FROM filestatuslocalinfo",
          { "f1|0|3|0" } },
        { "resume file saved twice keeps one row",
          [] {
              // f2 is saved once and f1 twice. The second path of f1 must replace the first,
              // giving two rows and not three, and the row of f2 must keep its path.
              basic()->saveResumeFileInfo("f2", "/keep");
              basic()->saveResumeFileInfo("f1", "/first");
              basic()->saveResumeFileInfo("f1", "/second");
          },
          BasicInfo,
          "SELECT fileID, filePath FROM resumefile ORDER BY fileID",
          { "f1|/second", "f2|/keep" } },
        { "saved login account",
          [] {
              // updateable fields are found by the account name: upDatePhotoUrl() is given "acc",
              // the same text as trueAccount, and the photo must appear in the row saved just
              // before it.
              DBLoginData account;
              account.trueAccount = "acc";
              basic()->saveLoginAccount(account);
              basic()->upDatePhotoUrl("acc", "photo.png");
          },
          BasicInfo,
          "SELECT trueAccount, photoUrl FROM loginInfo",
          { "acc|photo.png" } },
        { "service number and its version",
          [] {
              // One record is written to two tables by two requests. The subqueries on the names
              // have no WHERE, as each table holds this one row.
              DBServiceData service;
              service.servicecode = "sv1";
              service.name = "Service";
              basic()->saveSericeNum(service);
              basic()->saveLocalServiceNumberData(service);
              basic()->saveServiceVersion("u1", "3");
          },
          BasicInfo,
          "SELECT (SELECT name FROM servicenumber), (SELECT name FROM localservicenumber), "
          "(SELECT version FROM servicenumberversion WHERE myjid = 'u1')",
          { "Service|Service|3" } },
        { "deleted contact removed whatever myjid holds",
          [] {
              // Two rows, so that the deletion can be seen to take d1 and spare d2.
              basic()->saveDeletedFriend("d1");
              basic()->saveDeletedFriend("d2");
              // The first argument belongs to nobody saved here and the row goes all the same: the
              // match is on the contact alone.
              basic()->deleteFromTable("someone-else", "d1");
          },
          BasicInfo,
          "SELECT jid FROM deletedfriendnew",
          { "d2" } },
        { "application task list",
          [] {
              // Each pair is an application code and its menu name. Deletion takes a list of codes
              // only, so a1 goes and a2 stays with its name.
              basic()->saveApplicationTaskList({ { "a1", "Menu 1" }, { "a2", "Menu 2" } });
              basic()->delApplicationTaskList({ "a1" });
          },
          BasicInfo,
          "SELECT appCode, menuName FROM applicationtasklistnew",
          { "a2|Menu 2" } },
        { "workbench menu and version",
          [] {
              // One node object is used for both saves, with only the id changed in between.
              // Saving the tree of fn2 must leave the n1 row of fn1 in place, which is why both
              // appear in the expected text.
              DBMenuTreeData node;
              node.id = "n1";
              node.name = "Node";
              basic()->saveWorkBenchMenuTree(node, "fn1");
              node.id = "n2";
              // Writes the nodes and the version in one request. The version is looked up under
              // fn2, the function named in this call.
              basic()->saveWorkBenchMenuTreeAndVersion({ node }, "fn2", "7");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(id || ':' || functionId) FROM workbenchmenutree), "
          "(SELECT version FROM workbenchfunctionversion WHERE functionid = 'fn2')",
          { "n1:fn1,n2:fn2|7" } },
        { "channel top list and quick reply",
          [] {
              // The channel list is a single text with commas, stored as given: "c1,c2" comes back
              // as one value.
              basic()->saveChannelTopList("u1", "c1,c2");
              basic()->saveQuickReply(replyOf("q1"));
          },
          BasicInfo,
          "SELECT (SELECT TopChannelList FROM cs_topchannelIdlist WHERE UserID = 'u1'), "
          "(SELECT quikrplyId FROM cs_quikrply)",
          { "c1,c2|q1" } },
        { "customer-service sessions",
          [] {
              // The ids are chosen so that mixed-up tables show: as1 belongs to the session and
              // the comment, as2 only to the chat summary, giving as1|as1|as2.
              basic()->saveAgentSessionId("s1", "as1");
              basic()->saveCommentAgentSession("as1");
              basic()->saveChatSumAgentSession("as2");
          },
          BasicInfo,
          "SELECT (SELECT agentSessionId FROM cs_agent_session WHERE sessionId = 's1'), "
          "(SELECT agentSessionId FROM cs_comment), (SELECT agentSessionId FROM cs_chatsum)",
          { "as1|as1|as2" } },
        { "chat summary, channel reply and their version",
          [] {
              // The summary and the channel reply go into separate tables, while the version
              // request writes to a third one. All three are checked by one row.
              ChatSummaryData summary;
              summary.chatsumId = "cs1";
              basic()->saveChatSum(summary);
              basic()->saveChannelQuickReply(replyOf("q2"));
              // Of the two version texts it is the last one, "4", that must turn up in
              // ChatSumVersion. The "0" is not read back here.
              basic()->saveVersion("u1", "0", "4");
          },
          BasicInfo,
          "SELECT (SELECT chatsumId FROM cs_chatsummary), (SELECT quikrplyId FROM "
          "cs_channelquikrply), (SELECT ChatSumVersion FROM cs_chatandquickversion)",
          { "cs1|q2|4" } },
        { "agents",
          [] {
              // The list form is used with a single agent; jid and name are enough to see that the
              // record was carried over.
              AgentData agent;
              agent.agentJid = "ag1";
              agent.name = "Agent";
              basic()->saveAgentInfoList({ agent });
          },
          BasicInfo,
          "SELECT agentJid, name FROM cs_agentInfo",
          { "ag1|Agent" } },
        { "DING message, file and last time",
          [] {
              // The row starts at '1', so the 99 expected at the end shows that the value under
              // the key all_dingsession was changed.
              seedBasicInfo("INSERT OR REPLACE INTO dingmsglasttime VALUES ('all_dingsession', '1')");
              DingMsgData message;
              message.sessionId = "dg1";
              basic()->saveDingMsg(message);
              // The sequence comes first and the session second. The message must be saved before
              // this request, as readSeq is looked up in the row of dg1.
              basic()->updateReadSeq(4, "dg1");
              basic()->saveFileInfo("df1", "/ding");
              basic()->updateDingMsgLastTime("99");
          },
          BasicInfo,
          "SELECT (SELECT readSeq FROM dingmsginfo WHERE sessionId = 'dg1'), "
          "(SELECT filePath FROM dingsmsgfileoinfo WHERE fileId = 'df1'), "
          "(SELECT lastTime FROM dingmsglasttime WHERE sessionId = 'all_dingsession')",
          { "4|/ding|99" } },
        emoticonCase("emoticon version 0: cloud only", 0, "new|old"),
        emoticonCase("emoticon version 1: promotion only", 1, "old|new"),
        emoticonCase("emoticon version 2: promotion only", 2, "old|new"),
        { "blacklist",
          [] {
              // Both entries carry only a jid, which is matched against uid by the deletion. The
              // list for the deletion names b1 alone, so b2 must be left.
              basic()->saveBatchBlackList({ friendOf("b1"), friendOf("b2") });
              basic()->deleteBlackListById({ "b1" });
          },
          BasicInfo,
          "SELECT uid FROM friendsblacklist",
          { "b2" } },
        { "concern list",
          [] {
              // OR IGNORE keeps a row that is already there for u1, so the seed works whether or
              // not the store creates one itself. Either way the table must end with a single row.
              seedBasicInfo("INSERT OR IGNORE INTO myconcernjidlist (uid) VALUES ('u1')");
              basic()->updateTimeAndJids("u1", "5", "j1,j2");
          },
          BasicInfo,
          "SELECT version, concernjids FROM myconcernjidlist",
          { "5|j1,j2" } },
        { "message batch",
          [] {
              // Ids sort as r1, r2 in the query, so the result does not depend on the order in
              // which the batch was inserted.
              DBMessageOperateThread::instance()->batchSaveMessage(
                  { messageOf("c1", "r1"), messageOf("c1", "r2") });
          },
          Message,
          "SELECT id FROM msgrecord_c1 ORDER BY id",
          { "r1", "r2" } },
        { "delete by friend with three arguments",
          [] {
              // The message has to be in the table before it can be marked, and both requests go
              // to the same worker, which keeps their order.
              DBMessageOperateThread *worker = DBMessageOperateThread::instance();
              worker->batchSaveMessage({ messageOf("c2", "r1") });
              // Deleting by friend does not remove the row: it stays under its id with readed set
              // to 3. Code that lists messages has to leave such rows out by that value.
              worker->delMessageByFriend("u1", "c2", 0);
          },
          Message,
          "SELECT id, readed FROM msgrecord_c2",
          { "r1|3" } },
        { "video details of type 5 write nothing",
          [] {
              // The saved row and the change both carry type 5. For this type the update must have
              // no effect, so extension1 stays empty although typeText3 holds "new". The agent
              // case further down uses type 4, where the same field is written.
              DBMessageOperateThread *worker = DBMessageOperateThread::instance();
              worker->batchSaveMessage({ messageOf("c3", "r1", 5) });
              DBMessageSave changed = messageOf("c3", "r1", 5);
              changed.typeText3 = "new";
              worker->updataVideoMessage(changed);
          },
          Message,
          "SELECT extension1 FROM msgrecord_c3",
          { "" } },
        { "session batch written at once",
          [] {
              // The second argument asks for the batch to be written at once. Both rows must carry
              // the maxSeq of 9 from sessionOf(), not just their ids.
              SessionDBOperateThread::instance()->batchSaveSession(
                  { sessionOf("s1"), sessionOf("s2") }, true);
          },
          Session,
          "SELECT sessionId, maxSeq FROM message_session ORDER BY sessionId",
          { "s1|9", "s2|9" } },
        { "session setting",
          [] {
              // Flags in sessionsetting are stored as the letters T and F, unlike IsTop in
              // unclosesession, which holds 1. A query or a migration over both tables must treat
              // them differently.
              SessionSettingData setting;
              setting.sessionJid = "j1";
              setting.isTop = true;
              SessionDBOperateThread::instance()->saveSettingData(setting);
          },
          Session,
          "SELECT sessionJid, isTop FROM sessionsetting",
          { "j1|T" } },
        { "session group and member",
          [] {
              // The group is saved first, then the session is put into it and taken out again. The
              // member count of 0 shows the last step, and g1:2 that the group itself and its icon
              // type survive it.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveSessionGroup("g1", "Group", true, 2);
              worker->addSessionToGroup("j1", "g1");
              // An empty group id means that the session belongs to no group any more: its row in
              // sessionsinsidegroup is deleted, not kept with an empty id.
              worker->moveSessionById("j1", "");
          },
          Session,
          "SELECT (SELECT group_concat(sessionGroupId || ':' || IconType) FROM "
          "sessiongroups), (SELECT count(*) FROM sessionsinsidegroup)",
          { "g1:2|0" } },
        { "unread sessions",
          [] {
              // The list is saved whole and then one entry is removed; b shows that the removal is
              // limited to the session named.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveUnreadSessionList({ "a", "b" });
              worker->deleteUnreadSession("a");
          },
          Session,
          "SELECT sessionId FROM message_unread_session",
          { "b" } },
        { "last time",
          [] { SessionDBOperateThread::instance()->updateLastTime("1700000000"); },
          Session,
          "SELECT lastTime FROM last_time WHERE sessionId = 'all_session'",
          { "1700000000" } },
        { "urgent message save",
          [] { DuuDBOperateThread::instance()->saveDuuMsg(DuuRecord::full("d1")); },
          Duu,
          "SELECT sessionId FROM duumsginfo",
          { "d1" } },
        { "reply delete sequences leave methods",
          [] {
              // The methods text m:1,,n:2 comes from the shared full record. The case checks that
              // writing the deleted sequences changes that column alone and leaves methods as it
              // was saved, double comma included.
              DuuDBOperateThread *worker = DuuDBOperateThread::instance();
              worker->saveDuuMsg(DuuRecord::full("d1"));
              worker->updateDuuRplyDeleteSeqs("d1", "1-3");
          },
          Duu,
          "SELECT deleteSeqs, methods FROM duumsginfo",
          { "1-3|m:1,,n:2" } },
        { "urgent file path",
          [] { DuuDBOperateThread::instance()->saveDuuMsgFileInfo("f1", "/p/f1"); },
          Duu,
          "SELECT fileId, filePath FROM duumsgfileoinfo",
          { "f1|/p/f1" } },
        { "agent batch",
          [] {
              // One batch with two chats must be split over two tables. Each subquery reads a
              // whole table and expects the single id that belongs there: r1 for k1 and r2 for k2.
              AgentDBOperateThread::instance()->batchSaveMessage(
                  "u1", { messageOf("k1", "r1"), messageOf("k2", "r2") });
          },
          Agent,
          "SELECT (SELECT id FROM agentMessage_k1), (SELECT id FROM agentMessage_k2)",
          { "r1|r2" } },
        { "agent file status",
          [] { AgentDBOperateThread::instance()->agentSaveFileStatus("f1", 1, 3); },
          Agent,
          "SELECT downloadstatus, savetocloud, transmit FROM filestatuslocalinfo",
          { "0|3|0" } },
        { "agent recent customer",
          [] {
              // The customer is saved with the name "Name", and the update then replaces it with
              // "N2" and adds icon and employee number. The row is found by uid, so saving must
              // come first.
              DBAgentLatestFriendData data;
              data.uid = "c1";
              data.name = "Name";
              AgentDBOperateThread::instance()->agentSaveLatestFriend(data);
              AgentDBOperateThread::instance()->agentUpdateLatestFriendInfo("c1", "N2", "i", "e");
          },
          Agent,
          "SELECT uid, name, icon, employeeNumber FROM latestFriend",
          { "c1|N2|i|e" } },
        { "agent open sessions",
          [] {
              // Covers both ways of saving, s1 by the list and s2 singly, with the same object
              // given a new id. Deleting s1 must leave the other.
              DBAgentUncloseSessionData data;
              data.sessionId = "s1";
              AgentDBOperateThread *worker = AgentDBOperateThread::instance();
              worker->batchSaveSessionMessage({ data });
              data.sessionId = "s2";
              worker->agentSaveSession(data);
              worker->agentDeleteSession("s1");
          },
          Agent,
          "SELECT sessionId FROM uncloseSession",
          { "s2" } },
        { "contact photo and initials",
          [] {
              // Each contact gets one of the two updates. The blank photo of f2 and the blank
              // initials of f1 show that neither request spills over to the other row.
              basic()->batchSaveFriendInfoList({ friendOf("f1"), friendOf("f2") });
              basic()->updateFriendPhotoName("f1", "f1.png");
              // Takes pairs of a jid and its initials, so several contacts can be updated by one
              // request. Here "ZS" goes to f2.
              basic()->updateFriendFirstNamePY({ { "f2", "ZS" } });
          },
          BasicInfo,
          "SELECT jid, photoname, firstNameLatterPY FROM localfriendNew ORDER BY jid",
          { "f1|f1.png|", "f2||ZS" } },
        { "contact groups renamed and deleted",
          [] {
              // g1 and g2 are saved in both group tables, under the name First. The inside and
              // outside requests then have to act on their own table only: g1 is renamed just in
              // friendGrouptable, and g2 needs two deletions to vanish from both.
              CRosterInfoData group;
              group.groupId = "g1";
              group.groupName = "First";
              basic()->saveGroup(group);
              basic()->saveOutsideFriendGroup(group);
              group.groupId = "g2";
              basic()->saveGroup(group);
              basic()->saveOutsideFriendGroup(group);
              basic()->updateOutsideFriendGroup("g1", "Outside");
              basic()->delGroupById("g2");
              basic()->delOutsideFriendGroupById("g2");
              basic()->saveOutsideGroupFriendVersion("u1", "21");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(groupId) FROM grouptable), "
          "(SELECT group_concat(groupId || ':' || groupName) FROM friendGrouptable), "
          "(SELECT version FROM outsidegroupfriendversionNew WHERE myjid = 'u1')",
          { "g1|g1:Outside|21" } },
        { "blacklist version",
          [] { basic()->saveMyBlackListVersion(Q_INT64_C(8000000001)); },
          BasicInfo,
          "SELECT lastTime FROM last_time WHERE sessionId = 'myBlackList_version'",
          { "8000000001" } },
        { "recent contact message and deletion",
          [] {
              // l1 gets the message and l2 gets deleted, so the remaining row shows the results of
              // both requests.
              basic()->batchSaveLatestFriend({ recentOf("l1"), recentOf("l2") });
              basic()->updateLatestMsg("l1", "hello", "2026-02-03 04:05:06");
              // It is the second argument that names the contact to delete. l1 stands first and
              // must still be there afterwards.
              basic()->delLatestFriend("l1", "l2");
          },
          BasicInfo,
          "SELECT jid, lastcontent, time, isLocalSession FROM latestfriendnew",
          { "l1|hello|2026-02-03 04:05:06|1" } },
        { "open session order, fold and group",
          [] {
              // In SQLite joining NULL with || gives NULL, and group_concat skips NULL. That s1
              // appears as "s1:1:" therefore also shows that its group is stored as empty text,
              // not as NULL.
              basic()->batchSaveUnCloseSession({ recentOf("s1"), recentOf("s2") });
              // The order is kept as one text for the user. It is given as s2,s1, against the
              // order of saving, so that a sorted or rebuilt list would not match.
              basic()->SaveUnCloseSessionListOrder("u1", "s2,s1");
              basic()->UpdateServiceNumSessionIsFold("s1", true);
              basic()->UpdateServiceNumSessionIsFold("s2", false);
              basic()->updateSessionAttachGroup("s2", "grp");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(Jid || ':' || isFold || ':' || AttachGroupID) FROM "
          "(SELECT * FROM unclosesession ORDER BY Jid)), "
          "(SELECT SessionOrderString FROM unclosesessionorder WHERE UserID = 'u1')",
          { "s1:1:,s2:0:grp|s2,s1" } },
        { "all open sessions deleted with their order",
          [] {
              // The order text lives in a table of its own, unclosesessionorder. Deleting all
              // sessions must empty that table as well, or an order would remain for sessions that
              // no longer exist.
              basic()->batchSaveUnCloseSession({ recentOf("s1") });
              basic()->SaveUnCloseSessionListOrder("u1", "s1");
              basic()->deleteLocalAllSession();
          },
          BasicInfo,
          "SELECT (SELECT count(*) FROM unclosesession), (SELECT count(*) FROM "
          "unclosesessionorder)",
          { "0|0" } },
        { "room members deleted one by one and by list",
          [] {
              // Four members are enough for one single deletion, a deletion by list with two
              // entries, and one member left over to show that neither went too far.
              MucData room;
              room.roomJid = "r1";
              basic()->updateMuc("u1", room);
              QList<MucMemberData> members;
              for (const char *jid : { "m1", "m2", "m3", "m4" }) {
                  MucMemberData member;
                  member.memberJid = jid;
                  members << member;
              }
              basic()->saveMucMember("r1", members);
              // The two requests share the room r1 but name different members: m1 goes here, m2
              // and m3 with the list, and m4 is what the query must find.
              basic()->deleteMucMember("r1", "m1");
              basic()->batchDeleteMucMember("r1", { "m2", "m3" });
          },
          BasicInfo,
          "SELECT memberJid FROM mucmembers WHERE roomJid = 'r1'",
          { "m4" } },
        { "room texts",
          [] {
              // The room must exist before the updates, which all change fields of this one row.
              // Nearly every value is different, so a text written to the wrong column would show
              // in the expected line.
              MucData room;
              room.roomJid = "r1";
              basic()->updateMuc("u1", room);
              // The enum is stored as its number, here 2.
              basic()->updateMucClassify("r1", MucData::MucClassify(2));
              basic()->updateMucManager("r1", "boss");
              basic()->updateMucNotice("r1", "Subject", "Content");
              basic()->updateMucVersion("r1", "v7");
              // The text "F" is stored as it is in the column isExist; the method's name and the
              // column's name differ.
              basic()->updateMucIsExit("r1", "F");
              basic()->updateMucHeadImage("r1", "/h.png");
              basic()->updateRoomRemarks("r1", "Remark", "RemarkPY");
              // Fills two columns with one request: 3 goes to largeRoomType and 500 to maxUsers.
              basic()->updateLargRoomType("r1", 3, 500);
          },
          BasicInfo,
          "SELECT classify, managerJid, noticesubject, noticecontent, version, isExist, "
          "headImage, roomRemarks, roomRemarksPY, largeRoomType, maxUsers FROM mucrecord WHERE "
          "roomJid = 'r1'",
          { "2|boss|Subject|Content|v7|F|/h.png|Remark|RemarkPY|3|500" } },
        { "room switches",
          [] {
              // Runs the same six requests for two rooms, once with true and once with false.
              // "off" sorts before "on", hence the order of the expected rows.
              for (const char *jid : { "on", "off" }) {
                  MucData room;
                  room.roomJid = jid;
                  basic()->updateMuc("u1", room);
                  // Compared through the QString in roomJid. With jid itself, a const char
                  // pointer, == would compare addresses and not the text.
                  const bool on = room.roomJid == "on";
                  // These flags are stored as 1 and 0, and the sense is kept: true gives 1 in all
                  // six columns.
                  basic()->updateMucIsOpenBarCode(jid, on);
                  basic()->updateMucIsOpenJoinValidate(jid, on);
                  basic()->updateMucIsOpenWaterMark(jid, on);
                  basic()->updateMucIsChatDisable(jid, on);
                  basic()->updateRoomNumberEnableSearch(jid, on);
                  basic()->updateRoomOwnerAtAll(jid, on);
              }
          },
          BasicInfo,
          "SELECT roomJid, isOpenBarCode, isOpenJoinValidate, isOpenWaterMark, isChatDisable, "
          "isnumsearchable, isOwnerAtAll FROM mucrecord ORDER BY roomJid",
          { "off|0|0|0|0|0|0", "on|1|1|1|1|1|1" } },
        { "room signatures and room list version",
          [] {
              // No members are saved in this case, so both signature requests have to create the
              // rows m1 and m2 themselves.
              basic()->updateMuSignature("r1", "m1", "Sign", "SignPY");
              // The member jid is given twice, once as the key and once as the first field of the
              // entry; both are m2 here.
              basic()->updateMuSignatureList("r1", { { "m2", { "m2", "Two", "TwoPY" } } });
              // The user id ends up in the column versiontype, which is where the query looks for
              // it.
              basic()->saveRoomIdVersion("u1", "12");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(memberJid || ':' || mucsignature || ':' || "
          "mucsignaturePY) FROM (SELECT * FROM mucmembers WHERE roomJid = 'r1' ORDER BY "
          "memberJid)), (SELECT version FROM mucroomidversion WHERE versiontype = 'u1')",
          { "m1:Sign:SignPY,m2:Two:TwoPY|12" } },
        { "file states and local paths",
          [] {
              // Four small tables are checked by one row. The cloud and share tables get two
              // entries each and lose one, c1 in the first and s2 in the second, so a deletion
              // that always hit the first or the last entry would be noticed.
              basic()->saveFileRecevieStatus("f1", "done");
              basic()->saveCloudFileLocalPath("c1", "/cloud/1");
              basic()->saveCloudFileLocalPath("c2", "/cloud/2");
              basic()->DeleteCloudFileLocalPath("c1");
              basic()->saveShareFileLocalPath("s1", "/share/1");
              basic()->saveShareFileLocalPath("s2", "/share/2");
              basic()->DeleteShareFileLocalPath("s2");
              basic()->SaveFileDisplayStatusInfo("m1", "shown");
          },
          BasicInfo,
          "SELECT (SELECT fileid || ':' || status FROM filereceviestatus), "
          "(SELECT group_concat(cloudfileid || ':' || localpath) FROM cloudfilelocalinfo), "
          "(SELECT group_concat(sharefileid || ':' || localpath) FROM sharefilelocalinfo), "
          "(SELECT msgid || ':' || displaystatus FROM filedisplayinfo)",
          { "f1:done|c2:/cloud/2|s1:/share/1|m1:shown" } },
        { "video message details",
          [] { basic()->SaveVideoMessageInfo("m1", "v-url", "p-url", "v-name", "p-name", "12"); },
          BasicInfo,
          "SELECT msgId, videoUrl, picUrl, videoName, videoPicName, videoDuration FROM videoinfo",
          { "m1|v-url|p-url|v-name|p-name|12" } },
        { "local files saved and deleted by path and time",
          [] {
              // Every field that the query joins is set, with different values, so each can be
              // recognised in the expected text /f/a:j1:t2:id1:10:2:1.
              LocalFileData file;
              file.filePath = "/f/a";
              file.fileTime = "t1";
              file.fromJid = "j1";
              file.fileId = "id1";
              file.fileSize = "10";
              file.type = 2;
              file.sendType = 1;
              basic()->saveLocalFileInfo(file);
              // Same path, new time: this must add a second row and not replace the first. The
              // deletion with "t1" then takes only the older one, and t2 is left.
              file.fileTime = "t2";
              basic()->saveLocalFileInfo(file);
              basic()->deleteLocalFileInfo("/f/a", "t1");
              // Saved and deleted again, to show in the same row that the count of resume files
              // goes back to 0.
              basic()->saveResumeFileInfo("r1", "/r/1");
              basic()->deleteResumeFileInfo("r1");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(filepath || ':' || fromJid || ':' || filetime || ':' || "
          "fileId || ':' || fileSize || ':' || type || ':' || sendType) FROM localfileinfonew), "
          "(SELECT count(*) FROM resumefile)",
          { "/f/a:j1:t2:id1:10:2:1|0" } },
        { "login accounts",
          [] {
              // One account for each treatment: a1 logs in automatically, a2 gets a password, a3
              // is deleted, and a4 has everything set and then forgotten.
              for (const char *name : { "a1", "a2", "a3", "a4" }) {
                  DBLoginData account;
                  account.trueAccount = name;
                  basic()->saveLoginAccount(account);
              }
              basic()->upDateAutoLogin("a1", 1);
              basic()->updateLoginPassWord("a2", "secret");
              basic()->delLoginAccount("a3");
              // Forgetting the password also clears it.
              basic()->updateLoginPassWord("a4", "secret");
              // Switched on so that the next request has something to undo. The 0 expected for a4
              // would prove nothing if the flag had not been 1 before.
              basic()->upDateAutoLogin("a4", 1);
              // Does more than empty the password: isAutoLogin falls back to 0, and RemCookie
              // becomes empty text, printed as '' by quote(), while accounts that were not touched
              // still have NULL there.
              basic()->deleteLoginPassWord("a4");
          },
          BasicInfo,
          "SELECT trueAccount, isAutoLogin, ifnull(password, ''), quote(RemCookie), "
          "PasswordLength FROM loginInfo ORDER BY trueAccount",
          { "a1|1||NULL|0", "a2|0|secret|NULL|0", "a4|0||''|0" } },
        { "service numbers deleted by code",
          [] {
              // Three numbers are saved and the first and last are deleted by one list, which
              // leaves the middle one to show that the codes are matched singly.
              for (const char *code : { "sv1", "sv2", "sv3" }) {
                  DBServiceData service;
                  service.servicecode = code;
                  basic()->saveSericeNum(service);
              }
              basic()->delSericeNum({ "sv1", "sv3" });
          },
          BasicInfo,
          "SELECT servicecode FROM servicenumber",
          { "sv2" } },
        { "application list versions",
          [] {
              // The application lists are all empty here. The versions must be stored
              // nevertheless, since a server answer may bring a new version without any change to
              // the list.
              basic()->batchSaveIntelligentAppList("role1", {}, "sys1", "usr1");
              basic()->batchSavePopularAppList({}, "pop1");
              basic()->batchSaveAllCenterAppList({}, {}, "all1");
              // This request and the next write to the same row of mydeskroleversion, found by
              // role1. The expected centre1:rec1 shows that saving the recommendations leaves the
              // centre version alone.
              basic()->batchSaveRoleCenterAppList("role1", {}, {}, "centre1");
              basic()->batchSaveRecommendAppList("role1", {}, {}, "rec1");
          },
          BasicInfo,
          "SELECT (SELECT sysVersion || ':' || userVersion FROM mydeskintelligentversion WHERE "
          "roleid = 'role1'), (SELECT popularversion FROM mydeskpopularversion), "
          "(SELECT centerversion FROM mydeskcenterversion), (SELECT centerversion || ':' || "
          "recommendversion FROM mydeskroleversion WHERE roleid = 'role1')",
          { "sys1:usr1|pop1|all1|centre1:rec1" } },
        { "application lists saved and deleted",
          [] {
              // The old entries are put in by SQL so that the deletions have something to find.
              // Two of the tables also need the role, as their rows belong to role1.
              seedBasicInfo("INSERT INTO mydeskcenter (appcode) VALUES ('old')");
              seedBasicInfo("INSERT INTO mydeskrolerelation (roleid, appcode) VALUES "
                            "('role1', 'old')");
              seedBasicInfo("INSERT INTO mydeskrecommend (roleid, appcode) VALUES "
                            "('role1', 'old')");
              DBApplicationDataNew fresh;
              fresh.appcode = "new";
              DBApplicationDataNew old;
              old.appcode = "old";
              // The first list is saved and the second deleted. With "new" in the one and "old" in
              // the other, swapped lists would leave old where new is expected. The version "1" is
              // not read back in this case.
              basic()->batchSaveAllCenterAppList({ fresh }, { old }, "1");
              basic()->batchSaveRoleCenterAppList("role1", { fresh }, { old }, "1");
              basic()->batchSaveRecommendAppList("role1", { fresh }, { old }, "1");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(appcode) FROM mydeskcenter), (SELECT group_concat(appcode) "
          "FROM mydeskrolerelation), (SELECT group_concat(appcode) FROM mydeskrecommend)",
          { "new|new|new" } },
        { "application tips",
          [] {
              // The tips start at the opposite of what is posted: 1 before false, 0 before true. A
              // request without effect would therefore leave a wrong value in the result.
              seedBasicInfo("INSERT INTO mydeskrolerelation (roleid, appcode, istip) VALUES "
                            "('role1', 'a1', 1)");
              seedBasicInfo("INSERT INTO appnumbercommon (appcode, istip) VALUES ('a1', 0), "
                            "('a2', 1)");
              // a1 stands in two tables. This request must change only the role's table, and
              // updateApplication() only appnumbercommon, so a1 ends at 0 in the first and at 1 in
              // the second.
              basic()->updateApplicationTip("role1", "a1", false);
              basic()->updateApplication("a1", true);
              basic()->updateApplication("a2", false);
          },
          BasicInfo,
          "SELECT (SELECT istip FROM mydeskrolerelation), (SELECT group_concat(appcode || ':' || "
          "istip) FROM (SELECT * FROM appnumbercommon ORDER BY appcode))",
          { "0|a1:1,a2:0" } },
        { "workbench function version",
          [] { basic()->saveWorkBenchFunctionVersion("fn1", "5"); },
          BasicInfo,
          "SELECT functionid, version FROM workbenchfunctionversion",
          { "fn1|5" } },
        { "channel saved, replies and summaries deleted",
          [] {
              // Quick replies and channel quick replies each get two entries and lose one. Ids
              // differ between the tables, q2 and c1 being the ones left, so a deletion in the
              // wrong table would show.
              CSChannelData channel;
              channel.channelId = "ch1";
              channel.channelName = "Channel";
              basic()->saveChannel(channel);
              basic()->saveQuickReply(replyOf("q1"));
              basic()->saveQuickReply(replyOf("q2"));
              basic()->deleteQuickReply("q1");
              basic()->saveChannelQuickReply(replyOf("c1"));
              basic()->saveChannelQuickReply(replyOf("c2"));
              basic()->deleteChannelQuickReply("c2");
              ChatSummaryData summary;
              summary.chatsumId = "cs1";
              // Saved and then deleted; the count of 0 at the end of the expected row belongs to
              // this step.
              basic()->saveChatSum(summary);
              basic()->deleteChatSum("cs1");
          },
          BasicInfo,
          "SELECT (SELECT channelId || ':' || channelName FROM cs_channel), (SELECT "
          "group_concat(quikrplyId) FROM cs_quikrply), (SELECT group_concat(quikrplyId) FROM "
          "cs_channelquikrply), (SELECT count(*) FROM cs_chatsummary)",
          { "ch1:Channel|q2|c1|0" } },
        { "DING message flags",
          [] {
              // Two messages receive opposite flags, so every column is seen with both values,
              // whatever the defaults of a new record are.
              for (const char *session : { "dg1", "dg2" }) {
                  DingMsgData message;
                  message.sessionId = session;
                  basic()->saveDingMsg(message);
              }
              // The flag is stored the other way round: true writes 0 to isAtMyFlag and false
              // writes 1. The other two requests keep the sense, so dg1, given true, true, false,
              // reads 0|1|0.
              basic()->updateAtReply(true, "dg1");
              basic()->updateRplyed(true, "dg1");
              basic()->updateCategory(false, "dg1");
              basic()->updateAtReply(false, "dg2");
              basic()->updateRplyed(false, "dg2");
              basic()->updateCategory(true, "dg2");
          },
          BasicInfo,
          "SELECT sessionId, isAtMyFlag, replied, category FROM dingmsginfo ORDER BY sessionId",
          { "dg1|0|1|0", "dg2|1|0|1" } },
        { "DING message sequences, acknowledgements and record",
          [] {
              // dg1 takes the requests that change single columns, dg2 the one that rewrites a
              // record. Keeping them apart means that the rewrite cannot hide what the others did.
              DingMsgData message;
              message.sessionId = "dg1";
              basic()->saveDingMsg(message);
              basic()->updateReplyCountSeq(40, "dg1");
              // The users who have not confirmed come first, then those who have. The result is u1
              // in ackUserIdList and u7,u8 in unAckUserIdList, and isMyAckFlag becomes 1 by the
              // same request.
              basic()->updateConfirm("u7,u8", "u1", "dg1");
              message.sessionId = "dg2";
              basic()->saveDingMsg(message);
              // The same object is changed and sent again under dg2, so updateDingMsg() has an
              // existing row to find by its session id.
              message.msgContent = "changed";
              basic()->updateDingMsg(message);
              basic()->saveFileInfo("df1", "/d/1");
              basic()->saveFileInfo("df2", "/d/2");
              basic()->deleteFileInfo("df1");
          },
          BasicInfo,
          "SELECT (SELECT maxSeq || ':' || ackUserIdList || ':' || unAckUserIdList || ':' || "
          "isMyAckFlag FROM dingmsginfo WHERE sessionId = 'dg1'), (SELECT msgContent FROM "
          "dingmsginfo WHERE sessionId = 'dg2'), (SELECT group_concat(fileId) FROM "
          "dingsmsgfileoinfo)",
          { "40:u1:u7,u8:1|changed|df2" } },
        { "messages read from start to end, deleted ones kept",
          [] {
              // Sequences 1 to 5 start unread, and each request below covers a different part of
              // them. r1 is in none of the ranges and must stay at 0.
              seedMessages("c4", 5);
              // Must come before the range is marked as read. It sets r3 to 3, and the point of
              // the case is that the next request passes over it.
              messages()->delMessageByFrdAndId("u1", "c4", { "r3" });
              // Both ends count: 2 to 4 marks r2 and r4 with 1. r3 lies inside the range but keeps
              // its 3, for otherwise a deleted message would come back as a read one.
              messages()->updateMessagesReaded("u1", "c4", 2, 4);
              messages()->updateMessageReadedBySequence("u1", "c4", "5");
          },
          Message,
          "SELECT id, readed FROM msgrecord_c4 ORDER BY id",
          { "r1|0", "r2|1", "r3|3", "r4|1", "r5|1" } },
        { "message states from start to end",
          [] {
              // Four rows allow a range of two, a single row after it, and r1 before it with its
              // state still blank.
              seedMessages("c5", 4);
              // Start and end are both included, so r2 and r3 become "read". The single form below
              // takes the sequence as text, "4".
              messages()->updateMessagesStatus("u1", "c5", 2, 3, "read");
              messages()->updateMessageStatus("u1", "c5", "4", "fail");
          },
          Message,
          "SELECT id, msgStatus FROM msgrecord_c5 ORDER BY id",
          { "r1|", "r2|read", "r3|read", "r4|fail" } },
        { "message sent, its content and sequence",
          [] {
              // r1 receives the answer to a sent message and a new content, r2 only a new
              // sequence. The untouched fields of r2 show what the rows looked like before.
              seedMessages("c6", 2);
              // One request sets three things: the state becomes "receive", the sequence changes
              // from 1 to 7, and the time is stored twice. The column time is cut to whole
              // seconds, 05:06:07, and ztime keeps the milliseconds, 05:06:07.890.
              messages()->updateMessageSendSuccess("u1", "c6", "r1", "7",
                                                   "2021-03-04 05:06:07.890");
              messages()->updateMessageContent("u1", "c6", "r1", "new text");
              // Finds the row by message id and not by its old sequence 2, which is the value
              // being replaced.
              messages()->updateMessageSequenceByMessageId("u1", "c6", "r2", "9");
          },
          Message,
          "SELECT id, msgStatus, sequenceId, time, ztime, content FROM msgrecord_c6 ORDER BY id",
          { "r1|receive|7|2021-03-04 05:06:07|2021-03-04 05:06:07.890|new text",
            "r2||9|2026-01-05 09:00:00|2026-01-05 09:00:00.000|text of r2" } },
        { "messages of listed chats deleted",
          [] {
              // c8 is a chat that the list does not name. Its message must stay at 0, while that
              // of c7 is marked with 3 and not removed.
              seedMessages("c7", 1);
              seedMessages("c8", 1);
              messages()->delMessageByGroup("u1", { "c7" });
          },
          Message,
          "SELECT (SELECT readed FROM msgrecord_c7), (SELECT readed FROM msgrecord_c8)",
          { "3|0" } },
        { "file message states",
          [] {
              // extension3 starts at 'old' so that a state that was left alone can be told from
              // one that was written.
              seedMessages("c9", 3, "UPDATE msgrecord_c9 SET extension3 = 'old'");
              // The path goes to extension1 in all three calls, while the flags decide about
              // extension3. The first flag alone writes 4, the second alone leaves 'old' standing,
              // and the third alone writes 0.
              messages()->updateFileMsgRecevieStatus("c9", "r1", true, "/p/1", false, false);
              messages()->updateFileMsgRecevieStatus("c9", "r2", false, "/p/2", true, false);
              messages()->updateFileMsgRecevieStatus("c9", "r3", false, "", false, true);
          },
          Message,
          "SELECT id, extension1, extension3 FROM msgrecord_c9 ORDER BY id",
          { "r1|/p/1|4", "r2|/p/2|old", "r3||0" } },
        { "messages burnt by id, sequence and range",
          [] {
              // The three requests address rows by id, by one sequence and by a range with both
              // ends included. r3 is addressed by none and keeps 0 and a blank state.
              seedMessages("c10", 5);
              // Burning changes two columns and keeps the row: readed becomes 3, as for a deleted
              // message, and msgStatus becomes "burn", which tells the two apart.
              messages()->burnMessage("u1", "c10", "r1");
              messages()->burnMessageBySequence("u1", "c10", "2");
              messages()->burnMessagesBySequence("u1", "c10", 4, 5);
          },
          Message,
          "SELECT id, readed, msgStatus FROM msgrecord_c10 ORDER BY id",
          { "r1|3|burn", "r2|3|burn", "r3|0|", "r4|3|burn", "r5|3|burn" } },
        { "local messages deleted by range and id",
          [] {
              // Here the rows really leave the table, unlike the delMessage requests, which only
              // set readed to 3. The range 2 to 3 takes r2 and r3, the list takes r5, and r1 and
              // r4 are left.
              seedMessages("c11", 5);
              messages()->deleteLocalMessages("u1", "c11", 2, 3);
              messages()->deleteLocalMessageByDbIds("u1", "c11", { "r5" });
          },
          Message,
          "SELECT id FROM msgrecord_c11 ORDER BY id",
          { "r1", "r4" } },
        { "message fields by sequence",
          [] {
              // Each row gets its own kind of request, r1 even two. All start with 'old' in
              // extension3; r4 also gets text in extension1 and true_content, which its request is
              // expected to clear.
              seedMessages("c12", 5,
                           "UPDATE msgrecord_c12 SET extension3 = 'old', true_content = "
                           "iif(id = 'r4', 'kept', true_content), extension1 = iif(id = 'r4', "
                           "'x', extension1)");
              // The sequence comes before the count: 7 is written to extension2 of r1. The next
              // request also goes to r1 and puts "notice" into atlist.
              messages()->updateMucMessageAtReadCount("u1", "c12", 1, 7);
              messages()->updateCloudFileMessageStatus("notice", "u1", "c12", 1);
              // Replaces extension3 of r2, so 'old' becomes {} there.
              messages()->updateServiceDataJsonString("u1", "c12", 2, "{}");
              // The row then shows the replacement text in content, while the original goes to
              // true_content. The type changes to 41 and the state to "recall".
              messages()->recallMessageBySequence("u1", "c12", 3, "recalled", "original");
              // Only empties extension1 and true_content, here 'x' and 'kept'. Content, type and
              // state of r4 stay as saved, so this request does not do what the one above does.
              messages()->recallMessageBySequenceTrue("u1", "c12", 4);
              // Writes two columns: "passed" goes to extension1, and "auditor" replaces the 'old'
              // in extension3.
              messages()->updateValidateMessageStatus("u1", "c12", 5, "passed", "auditor");
          },
          Message,
          "SELECT id, extension1, extension2, extension3, atlist, content, true_content, "
          "message_type, msgStatus FROM msgrecord_c12 ORDER BY id",
          { "r1||7|old|notice|text of r1||1|", "r2|||{}||text of r2||1|",
            "r3|||old||recalled|original|41|recall", "r4|||old||text of r4||1|",
            "r5|passed||auditor||text of r5||1|" } },
        { "request messages by request id",
          [] {
              // Gives every row two request ids made from its number: r2 gets q2 in extension2 and
              // v2 in videoRotate. Different letters make sure that a request looking in the wrong
              // column finds nothing.
              seedMessages("c13", 3,
                           "UPDATE msgrecord_c13 SET extension2 = 'q' || substr(id, 2), "
                           "videoRotate = 'v' || substr(id, 2)");
              // This request and the next look for their id in extension2 and write to extension1.
              messages()->updateAddFriendMessageStatus("u1", "c13", "q1", "agreed");
              messages()->updateAuthApplyMsgStatus("c13", "q2", "audited");
              // Differs in both respects: the id is looked for in videoRotate, and the new value
              // goes to msgStatus.
              messages()->updateISrvApplyStatus("c13", "v3", "done");
          },
          Message,
          "SELECT id, extension1, msgStatus FROM msgrecord_c13 ORDER BY id",
          { "r1|agreed|", "r2|audited|", "r3||done" } },
        { "session deleted",
          [] {
              // The deletion is posted after the batch, and the remaining s2 shows that it is
              // limited to one session.
              SessionDBOperateThread::instance()->batchSaveSession(
                  { sessionOf("s1"), sessionOf("s2") }, true);
              SessionDBOperateThread::instance()->deleteSession("s1");
          },
          Session,
          "SELECT sessionId FROM message_session",
          { "s2" } },
        { "session settings updated and deleted",
          [] {
              // j1 is saved and then updated in both directions, isTop from T to F and isNotHint
              // to T. j2 is there only to be deleted again, so one row must remain.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              SessionSettingData setting;
              setting.sessionJid = "j1";
              setting.isTop = true;
              worker->saveSettingData(setting);
              // The update is matched by sessionJid, which stays j1 until it has been posted.
              setting.isTop = false;
              setting.isNotHint = true;
              worker->updateSettingData(setting);
              setting.sessionJid = "j2";
              worker->saveSettingData(setting);
              worker->deleteSessionSetting("j2");
          },
          Session,
          "SELECT sessionJid, isTop, isNotHint FROM sessionsetting",
          { "j1|F|T" } },
        { "session groups changed",
          [] {
              // The two groups start with opposite top flags and both are turned round. Name and
              // icon type are changed for g1 only, so g2 must keep Other and 1.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveSessionGroup("g1", "Group", true, 2);
              worker->saveSessionGroup("g2", "Other", false, 1);
              worker->resetSessionGroupName("g1", "Renamed");
              worker->updateSessionGroupTop("g1", false);
              worker->updateSessionGroupTop("g2", true);
              worker->updateSessionGroupIconType("g1", 5);
              // Sessions are added by list, with the group first. b is then taken out of g1, and
              // the members of g2 must not be affected by it.
              worker->addSessionsToGroup("g1", { "a", "b", "c" });
              worker->addSessionsToGroup("g2", { "d" });
              worker->deleteSessionsFromGroup("g1", { "b" });
          },
          Session,
          "SELECT (SELECT group_concat(sessionGroupId || ':' || sessionGroupName || ':' || isTop "
          "|| ':' || IconType) FROM (SELECT * FROM sessiongroups ORDER BY sessionGroupId)), "
          "(SELECT group_concat(sessionJid || ':' || sessionGroupId) FROM (SELECT * FROM "
          "sessionsinsidegroup ORDER BY sessionJid))",
          { "g1:Renamed:F:5,g2:Other:T:1|a:g1,c:g1,d:g2" } },
        { "session group deleted with its members",
          [] {
              // Each group has one member. Deleting g1 must take a with it, as the row would
              // otherwise point to a group that does not exist, while g2 and b stay.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveSessionGroup("g1", "Group", true, 2);
              worker->saveSessionGroup("g2", "Other", false, 1);
              worker->addSessionsToGroup("g1", { "a" });
              worker->addSessionsToGroup("g2", { "b" });
              worker->deleteSessionGroupById("g1");
          },
          Session,
          "SELECT (SELECT group_concat(sessionGroupId) FROM sessiongroups), (SELECT "
          "group_concat(sessionJid) FROM sessionsinsidegroup)",
          { "g2|b" } },
        { "unread sessions cleared",
          [] {
              // One entry is saved before the clearing and one after it. That b survives and a
              // does not shows both that the table is emptied and that requests are carried out in
              // the order posted.
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveUnreadSession("a");
              worker->clearUnreadSession();
              worker->saveUnreadSession("b");
          },
          Session,
          "SELECT sessionId FROM message_unread_session",
          { "b" } },
        { "urgent message flags",
          [] {
              // Repeats the check of the DING flags on the urgent-message store, again with
              // opposite values for two records, so the contents of the full record do not matter.
              DuuDBOperateThread *worker = DuuDBOperateThread::instance();
              worker->saveDuuMsg(DuuRecord::full("d1"));
              worker->saveDuuMsg(DuuRecord::full("d2"));
              // Stored the other way round here as well: true gives isAtMyFlag 0, false gives 1.
              // The flags replied and category keep their sense.
              worker->updateDuuMsgAtReply(true, "d1");
              worker->updateDuuMsgRplyed(true, "d1");
              worker->updateDuuMsgCategory(false, "d1");
              worker->updateDuuMsgAtReply(false, "d2");
              worker->updateDuuMsgRplyed(false, "d2");
              worker->updateDuuMsgCategory(true, "d2");
          },
          Duu,
          "SELECT sessionId, isAtMyFlag, replied, category FROM duumsginfo ORDER BY sessionId",
          { "d1|0|1|0", "d2|1|0|1" } },
        { "urgent message sequences, acknowledgements and methods",
          [] {
              // The full record fills these columns beforehand, so the expected values must
              // replace what is there.
              DuuDBOperateThread *worker = DuuDBOperateThread::instance();
              worker->saveDuuMsg(DuuRecord::full("d1"));
              worker->updateDuuMsgReplyCountSeq(40, "d1");
              worker->updateDuuMsgReadSeq(30, "d1");
              // As in the DING store, the list of those who have not confirmed comes first. The
              // request also sets isMyAckFlag to 1.
              worker->updateDuuMsgConfirm("u7,u8", "u1", "d1");
              // Takes the session first, unlike the other requests in this case, where it comes
              // last. The text replaces the whole of methods and is not added to it.
              worker->updateDuuMsgMethod("d1", "x:5");
          },
          Duu,
          "SELECT maxSeq, readSeq, ackUserIdList, unAckUserIdList, isMyAckFlag, methods FROM "
          "duumsginfo",
          { "40|30|u1|u7,u8|1|x:5" } },
        { "urgent message record and file deleted",
          [] {
              // The record is saved, changed in memory and sent again, so msgContent must show the
              // second version. The two file paths are separate rows that do not depend on the
              // record.
              DuuDBOperateThread *worker = DuuDBOperateThread::instance();
              DuuMsgData data = DuuRecord::full("d1");
              worker->saveDuuMsg(data);
              data.msgContent = "changed";
              worker->updateDuuMsg(data);
              worker->saveDuuMsgFileInfo("f1", "/p/1");
              worker->saveDuuMsgFileInfo("f2", "/p/2");
              worker->deleteDuuMsgFileInfo("f1");
          },
          Duu,
          "SELECT (SELECT msgContent FROM duumsginfo), (SELECT group_concat(fileId) FROM "
          "duumsgfileoinfo)",
          { "changed|f2" } },
        { "agent messages read and their states",
          [] {
              // r3 is set to 3 by SQL, standing in for a deleted message, so that the range below
              // has such a row to pass over.
              seedAgentMessages("k3", 5, "UPDATE agentMessage_k3 SET readed = 3 WHERE id = 'r3'");
              // The range 2 to 4 includes both ends and marks r2 and r4 with 1. r3 keeps its 3, by
              // the same rule as in the message store.
              agent()->agentUpdateMessagesReaded("u1", "k3", 2, 4);
              agent()->agentupdateMessageReadedBySequence("u1", "k3", "5");
              // The state range 1 to 2 is chosen apart from the read range, so r1 ends with a
              // state but unread, and r5 read but without a state.
              agent()->agentUpdateMessagesStatus("u1", "k3", 1, 2, "read");
              agent()->agentUpdateMessageStatus("u1", "k3", "4", "fail");
          },
          Agent,
          "SELECT id, readed, msgStatus FROM agentMessage_k3 ORDER BY id",
          { "r1|0|read", "r2|1|read", "r3|3|", "r4|1|fail", "r5|1|" } },
        { "agent message sent, content, recall and notice",
          [] {
              // Three rows, with the sent message on r1, new content and notice on r2, and the
              // recall on r3, so that no request hides the result of another.
              seedAgentMessages("k4", 3);
              // Sets the state to "receive", the sequence to 7 and the time, which is cut to whole
              // seconds as in the message store.
              agent()->agentUpdateMessageSendSuccess("u1", "k4", "r1", "7",
                                                     "2021-03-04 05:06:07.890");
              agent()->updateMessageContent("k4", "r2", "new text");
              // Type and state change to 41 and "recall", but content still reads "text of r3". In
              // this it differs from the message store, where the replacement text takes the place
              // of the content.
              agent()->recallMessageBySequence("u1", "k4", 3, "recalled", "original");
              agent()->agentUpdateCloudFileMessageStatus("notice", "u1", "k4", 2);
          },
          Agent,
          "SELECT id, msgStatus, sequenceId, time, content, message_type, atlist FROM "
          "agentMessage_k4 ORDER BY id",
          { "r1|receive|7|2021-03-04 05:06:07|text of r1|1|",
            "r2||2|2026-01-05 09:00:00|new text|1|notice",
            "r3|recall|3|2026-01-05 09:00:00|text of r3|41|" } },
        { "agent file messages and video details",
          [] {
              // The seeded 'old' shows which calls leave extension3 alone, as in the case for the
              // message store.
              seedAgentMessages("k5", 4, "UPDATE agentMessage_k5 SET extension3 = 'old'");
              // This form has one flag fewer than that of the message worker. The first flag
              // writes 4, the last keeps 'old', and with neither set the value becomes 6.
              agent()->agentUpdateFileMsgRecevieStatus("k5", "r1", true, "/p/1", false);
              agent()->agentUpdateFileMsgRecevieStatus("k5", "r2", false, "/p/2", true);
              agent()->agentUpdateFileMsgRecevieStatus("k5", "r3", false, "", false);
              // Only the fields to be changed are filled in, and the row is found through the chat
              // k5 and r4. With type 4 the three texts reach extension1, extension2 and
              // extension3, the last one replacing 'old'.
              DBMessageSave video = messageOf("k5", "r4", 4);
              video.typeText3 = "/v.mp4";
              video.typeText4 = "v.jpg";
              video.typeText5 = "60"; // the sixth payload
              agent()->agentUpdataVideoMessage(video);
          },
          Agent,
          "SELECT id, extension1, extension2, extension3 FROM agentMessage_k5 ORDER BY id",
          { "r1|/p/1||4", "r2|/p/2||old", "r3|||6", "r4|/v.mp4|v.jpg|60" } },
        { "agent file states",
          [] {
              // The agent store has its own tables for these states, with the same names as in the
              // basic-info file. Reading the wrong file would give no rows instead of an error.
              agent()->agentSaveFileRecevieStatus("f1", "done");
              agent()->agentSaveFileDisplayStatusInfo("m1", "shown");
              // Takes no duration, unlike SaveVideoMessageInfo of the basic-info worker, so the
              // query leaves that column out.
              agent()->agentSaveVideoMessageInfo("m1", "v-url", "p-url", "v-name", "p-name");
          },
          Agent,
          "SELECT (SELECT fileid || ':' || status FROM filereceviestatus), (SELECT msgid || ':' "
          "|| displaystatus FROM filedisplayinfo), (SELECT videoUrl || ':' || picUrl || ':' || "
          "videoName || ':' || videoPicName FROM videoinfo WHERE msgId = 'm1')",
          { "f1:done|m1:shown|v-url:p-url:v-name:p-name" } },
        { "agent recent customers in a batch",
          [] {
              // Two records with different contents, so that a batch that stored the same one
              // twice, or only the last, would be noticed.
              DBAgentLatestFriendData first;
              first.uid = "c1";
              first.content = "one";
              DBAgentLatestFriendData second;
              second.uid = "c2";
              second.content = "two";
              agent()->batchSaveLatestFriendMessage({ first, second });
          },
          Agent,
          "SELECT uid, content FROM latestFriend ORDER BY uid",
          { "c1|one", "c2|two" } },
    };
    return cases;
}

} // namespace

// Requests posted from the GUI thread reach their stores: one or more rows
// for every store class a worker calls.
class TestDbWorkerEffects : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object and replaced for every data row. It is empty before init() and
    // after cleanup(), so the paths can be asked for only while a test runs.
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Kept beside the environment because the path of the agent file is worked out from this
    // directory and not asked of m_env.
    QString m_root;

    // Works only after init(), since it reads m_env and m_root. The message and agent paths come
    // from the helpers of their own test cases.
    QString pathOf(File file) const
    {
        // Has no default branch, so a compiler that checks switches over enums can point out a
        // File value that was added without a path.
        switch (file) {
        case BasicInfo:
            return m_env->basicInfoPath();
        case Message:
            return MessageCase::messagePath(*m_env);
        case Session:
            return m_env->sessionPath();
        case Duu:
            return m_env->duuPath();
        case Agent:
            return AgentCase::agentPath(m_root);
        }
        // Reached only with a number that is none of the enum's values; it is there because the
        // function must return something on every path.
        return QString();
    }

private slots:
    // Qt Test calls this before every data row, not once for the whole class, which gives each
    // entry of effectCases() an environment of its own.
    void init()
    {
        // The directory has to be known before the environment is opened in it. If opening fails,
        // the check below makes Qt Test leave out the test function, which would otherwise use an
        // empty pointer.
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
    }

    // Also runs after a failed comparison, so a failing row does not leave its environment open
    // for the next.
    void cleanup() { m_env.reset(); }

    // Supplies one data row per entry, found by Qt Test through the name effects plus _data. A new
    // entry in effectCases() is picked up without any change here.
    void effects_data()
    {
        // Only the position is passed on. The lambda and the rows stay in the static list, and
        // effects() fetches them from there.
        QTest::addColumn<int>("index");
        for (int i = 0; i < effectCases().size(); ++i)
            QTest::newRow(effectCases().at(i).name) << i;
    }

    // Does the same for every entry: post, flush, read, compare. What differs between the stores
    // is in the entry and in pathOf().
    void effects()
    {
        QFETCH(int, index);
        const EffectCase &effect = effectCases().at(index);
        effect.post();
        // Waits for all workers and not just the one that was used, as a case may post to a worker
        // whose rows lie in another store's file. Without it the query could run before the rows
        // are written.
        WorkerCase::flushAll();
        // Compares the full list, so a row too many fails just as a missing one does, and the
        // order must match the query's ORDER BY.
        QCOMPARE(MessageCase::query(pathOf(effect.file), QString::fromLatin1(effect.select)),
                 effect.rows);
    }

    // A store call that answers false has no signal to say so: its slot logs
    // it. Here the table is gone, which the file itself does not refuse.
    void falseAnswersAreLogged_data()
    {
        // The first column names the table to remove, empty for none; the second lists the exact
        // messages expected in the log.
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QStringList>("warnings");
        // The expected message names the worker's slot and the table, so a change to either name,
        // or to the wording of the log line, has to be made here too.
        QTest::newRow("answered false")
            << "grouptable"
            << QStringList { "BasicInfoDBOperateThread::saveGroup: not carried out, the store "
                             "answered false, table grouptable" };
        // The control row: the same request with its table in place must log nothing at the level
        // checked. Without it a worker that complained every time would pass.
        QTest::newRow("answered true") << "" << QStringList {};
    }

    // Posts one saveGroup() with or without its table and looks only at the log. What reaches the
    // store is the business of effects().
    void falseAnswersAreLogged()
    {
        QFETCH(QString, dropped);
        QFETCH(QStringList, warnings);
        // Done before the capture starts, so that nothing logged by the removal itself can count.
        // The table name is joined into the statement because SQL cannot bind an identifier.
        if (!dropped.isEmpty())
            seedBasicInfo("DROP TABLE " + dropped);
        CRosterInfoData group;
        group.groupId = QStringLiteral("g1");
        // The flush belongs inside the captured function: the message is written when the worker
        // handles the request, and a capture that ended right after posting could miss it.
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&group] {
            basic()->saveGroup(group);
            WorkerCase::flush(basic());
        });
        QStringList logged;
        for (const LogFileText::Entry &entry : log) {
            // Entries of other levels are passed over, so additional information in the log does
            // not break the test. The level is compared by its name, as that is what an entry
            // holds.
            if (entry.level == LogFileWriter::levelName(4))
                logged << entry.message;
        }
        // Number, order and wording must all agree. For the control row this means an empty list.
        QCOMPARE(logged, warnings);
    }
};

TOVANE_TEST_MAIN(TestDbWorkerEffects, QCoreApplication)
#include "tst_db_worker_effects.moc"
