#include "dbsessiongroup.h"
#include "dbunreadsession.h"
#include "duurecord.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "testmain.h"
#include "workercase.h"

#include <functional>

namespace {

enum File { Message, Session, Duu, Agent };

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
