/*
 * Checks DBAgentMessage when several threads use it at once and when the agent's file is switched.
 * One thread saves numbered batches while two others and the test thread keep reading the same
 * chats, until the writer sets a shared flag. The log is captured meanwhile, and afterwards every
 * chat's table is counted by SQL. A second test opens another agent's file and saves to the same
 * chat there. After each test cleanup() also fails it if warnings about a connection used on the
 * wrong thread were collected.
 */
#include "agentcase.h"
#include "testmain.h"

#include <QThread>

#include <atomic>

namespace {

const int kChats = 20;
// Also the highest sequence of each chat, because batches are numbered from 1. All batches
// together store 20 times 15, that is 300 records.
const int kBatches = 15;

QString chatOf(int chat)
{
    return QStringLiteral("chat-%1").arg(chat);
}

// One record per chat; batch b holds sequence b of every chat.
QList<DBMessageSave> batchOf(int batch)
{
    // Ids are unique across chats and batches: batch 3 gives chat-2 the record id r2-3, the
    // message id m2-3 and the sequence 3.
    QList<DBMessageSave> records;
    for (int chat = 0; chat < kChats; ++chat)
        records << AgentCase::message(chatOf(chat), QStringLiteral("r%1-%2").arg(chat).arg(batch),
                                      QStringLiteral("m%1-%2").arg(chat).arg(batch),
                                      QString::number(batch));
    return records;
}

// Reads through the readers until the writer is done; counts what it read.
int readUntil(const std::atomic<bool> &done)
{
    int read = 0;
    // The flag is looked at once per round over all chats, so a round that has begun is finished
    // even if the writer ends meanwhile. If the flag is already set, the result is 0.
    while (!done.load()) {
        for (int chat = 0; chat < kChats; ++chat) {
            // Only the rows of this call are counted. The other three run just to overlap with the
            // writer, and their results are dropped.
            read += DBAgentMessage::getMessagesBySequenceRange(AgentCase::kUser, chatOf(chat), 1,
                                                               kBatches)
                        .size();
            DBAgentMessage::getLastMessageZtime(AgentCase::kUser, chatOf(chat));
            DBAgentMessage::getMessageByMessageId(chatOf(chat), QStringLiteral("m%1-1").arg(chat));
            DBAgentMessage::getSequencesBetween(AgentCase::kUser, chatOf(chat), 1, kBatches);
        }
    }
    return read;
}

} // namespace

// A thread standing in for the agent worker writes while other threads read:
// each thread on its own connection, nothing lost, nothing locked out.
class TestDbAgentThreads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Lives for the whole test class, unlike m_env, so that opening and closing the environment
    // are watched as well.
    std::unique_ptr<DBTestKit::WrongThreadWarnings> m_warnings;
    QString m_root;

private slots:
    void initTestCase() { m_warnings = std::make_unique<DBTestKit::WrongThreadWarnings>(); }
    void cleanupTestCase() { m_warnings.reset(); }

    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup()
    {
        // The environment goes first, so that warnings raised while its connections close are
        // still collected by the lines below.
        m_env.reset();
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void writerAndReaders()
    {
        // These variables are shared by reference with the threads, which is sound only because
        // every thread is waited for before the capture ends.
        std::atomic<bool> done { false };
        std::atomic<int> readByThreads { 0 };
        int readHere = 0;
        // The threads are started and waited for inside the capture, so what they log falls within
        // it.
        const QList<LogFileText::Entry> entries
            = DBTestKit::LogCapture::captureEntries([&done, &readByThreads, &readHere] {
                  QThread *writer = QThread::create([&done] {
                      for (int batch = 1; batch <= kBatches; ++batch)
                          DBAgentMessage::saveMessage(AgentCase::kUser, batchOf(batch));
                      // Set after the last batch; it is the only thing that ends the readers'
                      // loops.
                      done = true;
                  });
                  QList<QThread *> readers;
                  for (int i = 0; i < 2; ++i)
                      readers << QThread::create(
                          [&done, &readByThreads] { readByThreads += readUntil(done); });
                  writer->start();
                  for (QThread *reader : readers)
                      reader->start();
                  // The test thread reads too, on the connection of its own thread, before it
                  // waits for the others.
                  readHere = readUntil(done);
                  // A QThread must have finished before it is deleted, so all waits come before
                  // the deletes.
                  writer->wait();
                  for (QThread *reader : readers)
                      reader->wait();
                  delete writer;
                  qDeleteAll(readers);
              });
        // Entries of other levels are accepted; only an ERROR fails the test.
        for (const LogFileText::Entry &entry : entries)
            QVERIFY2(entry.level != QLatin1String("ERROR"), qPrintable(entry.message));
        // Count, lowest and highest sequence are read together. With 15 batches each chat must
        // give 15|1|15, since arg() fills both places marked %1.
        for (int chat = 0; chat < kChats; ++chat)
            QCOMPARE(MessageCase::query(AgentCase::agentPath(m_root),
                                        QStringLiteral("SELECT count(*), min(sequenceId), "
                                                       "max(sequenceId) FROM ")
                                            + AgentCase::table(chatOf(chat))),
                     QStringList { QStringLiteral("%1|1|%1").arg(kBatches) });
        QCOMPARE(
            DBAgentMessage::getMessagesBySequenceRange(AgentCase::kUser, chatOf(0), 1, kBatches)
                .size(),
            kBatches);
        // How much was read while the writer ran depends on scheduling and may be nothing, so no
        // amount is demanded.
        QVERIFY(readHere >= 0 && readByThreads >= 0);
    }

    // Another agent's file: the chat's table of the first file is not taken
    // for one of the second.
    void anotherAgentsFile()
    {
        // Waiting at once makes the order fixed: the first file has its tables before the second
        // is opened.
        QThread *writer
            = QThread::create([] { DBAgentMessage::saveMessage(AgentCase::kUser, batchOf(1)); });
        writer->start();
        writer->wait();
        delete writer;
        // The second agent's file lies under the same root, so only the agent's name tells the two
        // paths apart.
        DBAgentMessage::openAgentDB(QStringLiteral("agent2"), m_root);
        const QString second = AgentCase::agentPath(m_root, QStringLiteral("agent2"));
        QCOMPARE(m_env->context()->getAgentDb()->databaseName(), second);
        // Same user and same chat as in the first file, hence the same table name; the table has
        // to be created again in the new file.
        writer = QThread::create([] {
            DBAgentMessage::saveMessage(AgentCase::kUser,
                                        { AgentCase::message(chatOf(0), "n1", "n1", "5") });
        });
        writer->start();
        writer->wait();
        delete writer;
        QCOMPARE(MessageCase::query(
                     second, QStringLiteral("SELECT id FROM ") + AgentCase::table(chatOf(0))),
                 QStringList { "n1" });
        // An underscore matches any character in LIKE, so it is escaped to mean itself. That
        // leaves out the shared agentMessage table and counts only tables of single chats.
        QCOMPARE(MessageCase::query(second,
                                    QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                   "WHERE type = 'table' AND name LIKE "
                                                   "'agentMessage!_%' ESCAPE '!'")),
                 QStringList { "1" });
        // Still the one record per chat from the first batch: the second save did not go to the
        // old file.
        QCOMPARE(MessageCase::query(AgentCase::agentPath(m_root),
                                    QStringLiteral("SELECT count(*) FROM ")
                                        + AgentCase::table(chatOf(0))),
                 QStringList { "1" });
    }
};

TOVANE_TEST_MAIN(TestDbAgentThreads, QCoreApplication)
#include "tst_db_agent_threads.moc"
