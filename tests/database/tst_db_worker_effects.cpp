#include "duurecord.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "sessions/dbsessiongroup.h"
#include "sessions/dbunreadsession.h"
#include "testmain.h"
#include "workercase.h"
#include "workers/basicinfodboperatethread.h"

#include <functional>

namespace {

enum File { BasicInfo, Message, Session, Duu, Agent };

struct EffectCase
{
    const char *name;
    std::function<void()> post;
    File file;
    const char *select;
    QStringList rows;
};

DBMessageSave messageOf(const QString &chat, const QString &id, int type = 1)
{
    DBMessageSave record = MessageCase::message(chat, id, id, id.mid(1));
    record.message_type = type;
    return record;
}

BasicInfoDBOperateThread *basic()
{
    return BasicInfoDBOperateThread::instance();
}

// Rows a case needs before its request, written on a connection of its own.
void seedBasicInfo(const QString &sql)
{
    QVERIFY(MessageCase::execute(DB::getBasicInfoDB().databaseName(), sql));
}

FriendData friendOf(const QString &jid)
{
    FriendData data;
    data.jid = jid;
    return data;
}

DBFriendData recentOf(const QString &jid)
{
    DBFriendData data;
    data.jid = jid;
    data.time = QStringLiteral("2026-01-05 09:00:00");
    return data;
}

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
    return { name,
             [type] {
                 seedBasicInfo("INSERT OR REPLACE INTO cloudimgversion VALUES ('u1', 'old')");
                 seedBasicInfo("INSERT OR REPLACE INTO promotionimgversion VALUES ('u1', 'old')");
                 basic()->updateEmoVersion(type, "new");
             },
             BasicInfo,
             "SELECT (SELECT version FROM cloudimgversion WHERE myjid = 'u1'), "
             "(SELECT version FROM promotionimgversion WHERE myjid = 'u1')",
             { QString::fromLatin1(expected) } };
}

SessionData sessionOf(const QString &id)
{
    SessionData data;
    data.sessionId = id;
    data.maxSeq = 9;
    return data;
}

const QList<EffectCase> &effectCases()
{
    static const QList<EffectCase> cases {
        { "contacts",
          [] {
              basic()->batchSaveFriendInfoList({ friendOf("f1"), friendOf("f2") });
              basic()->updateFriendMysetName("f1", "Set", "SetPY");
              basic()->delFriendInfoByJid("anyone", "f2", true);
          },
          BasicInfo,
          "SELECT jid, mysetname, extension2 FROM localfriendNew ORDER BY jid",
          { "f1|Set|SetPY", "f2||" } },
        { "contact groups and versions",
          [] {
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
              basic()->updateLatestGroupTime("1700000001");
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
              basic()->batchSaveLatestFriend({ recentOf("l1"), recentOf("l2") });
              basic()->delAllLatestFriend("not-a-jid");
          },
          BasicInfo,
          "SELECT count(*) FROM latestfriendnew",
          { "0" } },
        { "open sessions",
          [] {
              basic()->batchSaveUnCloseSession({ recentOf("s1"), recentOf("s2") });
              basic()->updateSessionTopStatus("s1", true, false);
              basic()->deleteLocalSession("s2");
          },
          BasicInfo,
          "SELECT Jid, IsTop FROM unclosesession",
          { "s1|1" } },
        { "room members deleted, room kept",
          [] {
              MucData room;
              room.roomJid = "r1";
              room.roomName = "Room";
              basic()->updateMuc("u1", room);
              MucMemberData member;
              member.memberJid = "m1";
              basic()->saveMucMember("r1", { member });
              basic()->deleteMuc("r1");
          },
          BasicInfo,
          "SELECT (SELECT roomName FROM mucrecord WHERE roomJid = 'r1'), "
          "(SELECT count(*) FROM mucmembers WHERE roomJid = 'r1')",
          { "Room|0" } },
        { "no sub-owners stored as empty text",
          [] {
              MucData room;
              room.roomJid = "r2";
              basic()->updateMuc("u1", room);
              basic()->updateSubOwners("r2", { "a", "b" });
              basic()->updateSubOwners("r2", {});
          },
          BasicInfo,
          "SELECT quote(subOwners) FROM mucrecord WHERE roomJid = 'r2'",
          { "''" } },
        { "room notice",
          [] {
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
              basic()->saveResumeFileInfo("f2", "/keep");
              basic()->saveResumeFileInfo("f1", "/first");
              basic()->saveResumeFileInfo("f1", "/second");
          },
          BasicInfo,
          "SELECT fileID, filePath FROM resumefile ORDER BY fileID",
          { "f1|/second", "f2|/keep" } },
        { "saved login account",
          [] {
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
              basic()->saveDeletedFriend("d1");
              basic()->saveDeletedFriend("d2");
              basic()->deleteFromTable("someone-else", "d1");
          },
          BasicInfo,
          "SELECT jid FROM deletedfriendnew",
          { "d2" } },
        { "application task list",
          [] {
              basic()->saveApplicationTaskList({ { "a1", "Menu 1" }, { "a2", "Menu 2" } });
              basic()->delApplicationTaskList({ "a1" });
          },
          BasicInfo,
          "SELECT appCode, menuName FROM applicationtasklistnew",
          { "a2|Menu 2" } },
        { "workbench menu and version",
          [] {
              DBMenuTreeData node;
              node.id = "n1";
              node.name = "Node";
              basic()->saveWorkBenchMenuTree(node, "fn1");
              node.id = "n2";
              basic()->saveWorkBenchMenuTreeAndVersion({ node }, "fn2", "7");
          },
          BasicInfo,
          "SELECT (SELECT group_concat(id || ':' || functionId) FROM workbenchmenutree), "
          "(SELECT version FROM workbenchfunctionversion WHERE functionid = 'fn2')",
          { "n1:fn1,n2:fn2|7" } },
        { "channel top list and quick reply",
          [] {
              basic()->saveChannelTopList("u1", "c1,c2");
              basic()->saveQuickReply(replyOf("q1"));
          },
          BasicInfo,
          "SELECT (SELECT TopChannelList FROM cs_topchannelIdlist WHERE UserID = 'u1'), "
          "(SELECT quikrplyId FROM cs_quikrply)",
          { "c1,c2|q1" } },
        { "customer-service sessions",
          [] {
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
              ChatSummaryData summary;
              summary.chatsumId = "cs1";
              basic()->saveChatSum(summary);
              basic()->saveChannelQuickReply(replyOf("q2"));
              basic()->saveVersion("u1", "0", "4");
          },
          BasicInfo,
          "SELECT (SELECT chatsumId FROM cs_chatsummary), (SELECT quikrplyId FROM "
          "cs_channelquikrply), (SELECT ChatSumVersion FROM cs_chatandquickversion)",
          { "cs1|q2|4" } },
        { "agents",
          [] {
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
              seedBasicInfo("INSERT OR REPLACE INTO dingmsglasttime VALUES ('all_dingsession', '1')");
              DingMsgData message;
              message.sessionId = "dg1";
              basic()->saveDingMsg(message);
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
              basic()->saveBatchBlackList({ friendOf("b1"), friendOf("b2") });
              basic()->deleteBlackListById({ "b1" });
          },
          BasicInfo,
          "SELECT uid FROM friendsblacklist",
          { "b2" } },
        { "concern list",
          [] {
              seedBasicInfo("INSERT OR IGNORE INTO myconcernjidlist (uid) VALUES ('u1')");
              basic()->updateTimeAndJids("u1", "5", "j1,j2");
          },
          BasicInfo,
          "SELECT version, concernjids FROM myconcernjidlist",
          { "5|j1,j2" } },
        { "message batch",
          [] {
              DBMessageOperateThread::instance()->batchSaveMessage(
                  { messageOf("c1", "r1"), messageOf("c1", "r2") });
          },
          Message,
          "SELECT id FROM msgrecord_c1 ORDER BY id",
          { "r1", "r2" } },
        { "delete by friend with three arguments",
          [] {
              DBMessageOperateThread *worker = DBMessageOperateThread::instance();
              worker->batchSaveMessage({ messageOf("c2", "r1") });
              worker->delMessageByFriend("u1", "c2", 0);
          },
          Message,
          "SELECT id, readed FROM msgrecord_c2",
          { "r1|3" } },
        { "video details of type 5 write nothing",
          [] {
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
              SessionDBOperateThread::instance()->batchSaveSession(
                  { sessionOf("s1"), sessionOf("s2") }, true);
          },
          Session,
          "SELECT sessionId, maxSeq FROM message_session ORDER BY sessionId",
          { "s1|9", "s2|9" } },
        { "session setting",
          [] {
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
              SessionDBOperateThread *worker = SessionDBOperateThread::instance();
              worker->saveSessionGroup("g1", "Group", true, 2);
              worker->addSessionToGroup("j1", "g1");
              worker->moveSessionById("j1", "");
          },
          Session,
          "SELECT (SELECT group_concat(sessionGroupId || ':' || IconType) FROM "
          "sessiongroups), (SELECT count(*) FROM sessionsinsidegroup)",
          { "g1:2|0" } },
        { "unread sessions",
          [] {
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
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString pathOf(File file) const
    {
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
        return QString();
    }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void effects_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < effectCases().size(); ++i)
            QTest::newRow(effectCases().at(i).name) << i;
    }

    void effects()
    {
        QFETCH(int, index);
        const EffectCase &effect = effectCases().at(index);
        effect.post();
        WorkerCase::flushAll();
        QCOMPARE(MessageCase::query(pathOf(effect.file), QString::fromLatin1(effect.select)),
                 effect.rows);
    }
};

TOVANE_TEST_MAIN(TestDbWorkerEffects, QCoreApplication)
#include "tst_db_worker_effects.moc"
