/*
 * Checks that message batches posted while the message store goes away are either stored whole or
 * reported in the log. Several threads keep posting through the worker's instance() while the test
 * thread reopens a file, logs out or switches user in storeGoes. The posters are then joined and
 * the databases closed, and only after that are the files read and the captured log searched. The
 * verdict is a balance per poster: batches posted, less batches found in either user's file, less
 * loss reports, must come to zero.
 */
#include "testmain.h"
#include "workercase.h"

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kHandoverPosters = 3;
// An upper bound, so that a poster ends even if the event takes very long: 500 batches at 2 ms
// each are at least a second of posting.
constexpr int kMostHandoverBatches = 500;
constexpr int kBatchesAfterTheStoreGoes = 10;
constexpr int kHandoverBatchRows = 3;

QString posterChat(int poster)
{
    return QStringLiteral("p%1").arg(poster);
}

QList<DBMessageSave> posterBatch(int poster, int batch)
{
    QList<DBMessageSave> rows;
    for (int row = 0; row < kHandoverBatchRows; ++row) {
        // The part before the dash names the batch and the digit after it the row: poster 1, batch
        // 7, row 2 gives "p1b7-2". storedRowsByBatch relies on this form.
        const QString id = QStringLiteral("%1b%2-%3").arg(posterChat(poster)).arg(batch).arg(row);
        rows << MessageCase::message(posterChat(poster), id, id);
    }
    return rows;
}

// How many rows of each batch of the poster's chat the file holds, by batch.
QHash<QString, int> storedRowsByBatch(const QString &path, int poster)
{
    QHash<QString, int> rows;
    const QString table = QStringLiteral("msgrecord_") + posterChat(poster);
    // A missing file or table gives an empty result, since a poster may have written nothing to
    // this user's file.
    if (!QFileInfo::exists(path)
        || MessageCase::query(path, "SELECT count(*) FROM sqlite_master WHERE name = ?",
                              { table })
                .value(0)
            != QLatin1String("1"))
        return rows;
    // Cuts the row number off the id before grouping: in "p1b7-2" the dash is character 5, so the
    // first 4 characters, "p1b7", are the key.
    const QStringList counts = MessageCase::query(
        path, QStringLiteral("SELECT substr(id, 1, instr(id, '-') - 1), count(*) FROM ") + table
            + QStringLiteral(" GROUP BY 1"));
    // A result row arrives as one string with its columns joined by a bar, so "p1b7|3" adds 3
    // under the key "p1b7".
    for (const QString &count : counts)
        rows[count.section(QLatin1Char('|'), 0, 0)] += count.section(QLatin1Char('|'), 1).toInt();
    return rows;
}

// How many ERROR lines report a lost write of the poster's chat.
int lossReportsOf(const QList<LogFileText::Entry> &log, int poster)
{
    // The word boundaries keep a longer table name, such as one ending in p10, from counting for
    // poster p1.
    const QRegularExpression table(QStringLiteral("\\bmsgrecord_") + posterChat(poster)
                                   + QStringLiteral("\\b"));
    int reports = 0;
    for (const LogFileText::Entry &entry : log) {
        if (entry.level == QLatin1String("ERROR")
            && entry.message.contains(QLatin1String("nothing of it was kept"))
            && table.match(entry.message).hasMatch())
            ++reports;
    }
    return reports;
}

} // namespace

// Requests posted to the message worker while its store stops or is replaced
// are each carried out or reported: none is lost without a word.
class TestDbWorkerHandover : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString messagePathOf(const QString &user) const
    {
        return QFileInfo(m_root + QLatin1Char('/') + user + QStringLiteral("/localDataNew.db"))
            .absoluteFilePath();
    }

    // What takes the store away; false when it could not be done.
    bool storeGoes(const QString &event)
    {
        if (event == QLatin1String("message reopen")) {
            DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
            return true;
        }
        if (event == QLatin1String("basic reopen")) {
            DB::closeBasicInfoDB();
            return DB::openDB(AgentCase::kUser, m_root, true);
        }
        if (event == QLatin1String("logout")) {
            DB::closeAllDatabases();
            return true;
        }
        // Signing in comes first, because userDir() below has to give the second user's directory.
        m_env->signIn(QStringLiteral("u2"), m_root);
        if (!QDir().mkpath(m_env->userDir()) || !DB::openDB(QStringLiteral("u2"), m_root, true))
            return false;
        DBSession::openSessionDB(QStringLiteral("u2"), m_root);
        DBDuuMsg::openDuuDB(QStringLiteral("u2"), m_root);
        return true;
    }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = WorkerCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void postersMeetTheStoreGoing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("message file reopened") << "message reopen";
        QTest::newRow("basic-information file reopened") << "basic reopen";
        QTest::newRow("logout") << "logout";
        QTest::newRow("switch of user") << "switch";
    }

    void postersMeetTheStoreGoing()
    {
        QFETCH(QString, event);
        std::atomic<int> posted { 0 };
        std::atomic<bool> eventDone { false };
        // Each poster writes only its own slot, and the slots are read after the join, so plain
        // integers are enough.
        int postedEach[kHandoverPosters] = {};
        bool gone = false;
        const QList<LogFileText::Entry> log = DBTestKit::LogCapture::captureEntries([&] {
            std::vector<std::thread> posters;
            for (int poster = 0; poster < kHandoverPosters; ++poster) {
                // Paced, so that posting goes on all through the event.
                posters.emplace_back([poster, &posted, &eventDone, &postedEach] {
                    int after = 0;
                    int batch = 0;
                    for (; batch < kMostHandoverBatches && after < kBatchesAfterTheStoreGoes; ++batch) {
                        // The flag is read before posting, so a batch counted in "after" is
                        // certainly posted once the store has gone.
                        if (eventDone.load())
                            ++after;
                        // Without a worker the batch still counts as posted, so it would show up
                        // as lost in the balance.
                        if (DBMessageOperateThread *worker = DBMessageOperateThread::instance())
                            worker->batchSaveMessage(posterBatch(poster, batch));
                        ++posted;
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    postedEach[poster] = batch;
                });
            }
            // Waits for nine posts in total, not three from each thread, so the event meets
            // posting already under way.
            while (posted.load() < 3 * kHandoverPosters)
                std::this_thread::yield();
            gone = storeGoes(event);
            // Set even when storeGoes failed, as the posters need it to finish early. The result
            // is checked after the join, because a QVERIFY returning here would destroy threads
            // that are still joinable and end the program.
            eventDone = true;
            for (std::thread &poster : posters)
                poster.join();
            // Closing within the capture lets the last queued batches reach the file, or the log,
            // before either is counted.
            DB::closeAllDatabases();
        });
        QVERIFY(gone);

        int lost = 0;
        int reported = 0;
        int total = 0;
        for (int poster = 0; poster < kHandoverPosters; ++poster) {
            QHash<QString, int> rows = storedRowsByBatch(messagePathOf(AgentCase::kUser), poster);
            const QHash<QString, int> second = storedRowsByBatch(messagePathOf("u2"), poster);
            // Adding both users' files together means a batch written to each of them would show
            // six rows and fail the check below.
            for (auto it = second.constBegin(); it != second.constEnd(); ++it)
                rows[it.key()] += it.value();
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
                QVERIFY2(it.value() == kHandoverBatchRows, qPrintable(it.key()));
            const int reports = lossReportsOf(log, poster);
            total += postedEach[poster];
            reported += reports;
            // With 40 batches posted, 37 found and 3 reported the sum is 0. A batch both stored
            // and reported would push it below zero, which fails as well.
            lost += postedEach[poster] - rows.size() - reports;
        }
        qInfo("%s: %d of %d batches lost without a word, %d reported", qPrintable(event), lost,
              total, reported);
        QCOMPARE(lost, 0);
    }
};

TOVANE_TEST_MAIN(TestDbWorkerHandover, QCoreApplication)
#include "tst_db_worker_handover.moc"
