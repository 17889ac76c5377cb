// Saving chat messages: DBMessage::saveMessage on a thread of its own, in
// batches of 1, 20 and 200, into chats whose tables exist and into new chats,
// against the same statements (taken from a trace of our own run) executed
// raw through the sqlite3 C API, one transaction per batch, on a copy of the
// file in the same run. The two sides alternate and must store the same rows.
// Prints a CSV line per case with the SQLite version, journal mode,
// synchronous, page size and cores, rows/s of both sides and their ratio
// ours/raw, and a MARK line; the mark is 0.8 or better for batches of 200.
// The reads follow (msgstorereadbench.h). No argument: 5 rounds, a fifth of
// the rows saved and reads over 50,000 messages; --full: the rows below and
// reads over 200,000; --smoke: a brief run.
#include "benchmark.h"
#include "benchsqlitetrace.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "messagegenerator.h"
#include "messages/dbmessage.h"
#include "messages/dbmessagelayout.h"
#include "messages/dbmsgrecord.h"
#include "msgstorereadbench.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Batches = std::vector<QList<DBMessageSave>>;

// The benchmark saves once into this chat with tracing on, cuts the SQL it needs out of the trace,
// and lets RawStore replay that SQL for other chats by swapping this name for theirs. Both sides
// then get the same generated batches on the same worker thread, and at the end sameRows compares
// the two files. The name must stay distinctive, since forChat finds it by plain text search.
const QString kTemplateChat = QStringLiteral("templatechat");

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A thread that runs one function at a time and waits for it, as the
// message worker's thread runs the saves.
class WorkerThread
{
public:
    // The object is moved before the thread starts; calls queued to it then run in the thread's
    // event loop, which QThread::run starts by default.
    WorkerThread()
    {
        m_object.moveToThread(&m_thread);
        m_thread.start();
    }
    ~WorkerThread()
    {
        // An object can only be moved away by the thread it lives in, so the move back is itself
        // run on the worker. After it m_object belongs to the application's thread, and the worker
        // can stop.
        run([this] { m_object.moveToThread(QCoreApplication::instance()->thread()); });
        m_thread.quit();
        // Destroying a QThread that is still running aborts the program, so the destructor waits
        // for the event loop to end.
        m_thread.wait();
    }
    void run(const std::function<void()> &work)
    {
        // Blocks until the work has returned, so callers may capture locals by reference and read
        // the results straight afterwards. Calling this from the worker thread itself would
        // deadlock.
        QMetaObject::invokeMethod(&m_object, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_object;
};

// Our statements for one chat table, with the chat's name in place of the
// template chat's.
struct Statements
{
    // Takes the full table name as its one bound parameter; a returned row means that the table
    // exists.
    QString lookUp;
    QString createTable;
    QStringList createIndexes;
    // Takes the message id as its one parameter; a returned row means that the message is already
    // stored.
    QString duplicate;
    // Has 25 parameters, filled by position in RawStore::bindRow.
    QString insert;

    static QString forChat(const QString &statement, const QString &chatId)
    {
        // QString::replace changes the string in place, so it works on a copy. It replaces each
        // occurrence: for chat new3, msgrecord_templatechat becomes msgrecord_new3 wherever it
        // stands in the statement.
        QString text = statement;
        return text.replace(QStringLiteral("msgrecord_") + kTemplateChat,
                            QStringLiteral("msgrecord_") + chatId);
    }
};

// Sorts the traced statements by their opening words and ignores those that match none. When a
// kind occurs more than once the last one wins, except for the indexes, which are collected in
// traced order.
Statements statementsFrom(const QStringList &traced)
{
    Statements statements;
    for (const QString &statement : traced) {
        if (statement.startsWith(QLatin1String("SELECT name FROM sqlite_master")))
            statements.lookUp = statement;
        else if (statement.startsWith(QLatin1String("CREATE TABLE")))
            statements.createTable = statement;
        else if (statement.startsWith(QLatin1String("CREATE INDEX")))
            statements.createIndexes << statement;
        else if (statement.startsWith(QLatin1String("SELECT time FROM")))
            statements.duplicate = statement;
        else if (statement.startsWith(QLatin1String("INSERT INTO")))
            statements.insert = statement;
    }
    return statements;
}

// The same work through the C API: a known-table set, the look-up and
// creation of a new chat's table, and per batch and table the duplicate test
// and the insert prepared once.
class RawStore
{
public:
    RawStore(const QString &path, const Statements &statements, const QStringList &knownChats)
        : m_statements(statements)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        // These chats skip the look-up in ensureTable, so their tables must already be in the
        // file.
        for (const QString &chatId : knownChats)
            m_known.insert(chatId.toStdString());
    }
    ~RawStore() { sqlite3_close(m_db); }

    // Stores one batch and returns whether each step succeeded. A failure does not stop the batch:
    // the remaining rows are still tried and the transaction is still committed.
    bool save(const QList<DBMessageSave> &batch)
    {
        // A single record runs without BEGIN, so SQLite commits each statement by itself. For one
        // message in a new chat that means separate commits for the table, its three indexes and
        // the row.
        const bool transaction = batch.size() > 1;
        bool ok = !transaction || exec("BEGIN");
        // One pair per chat, duplicate test first and insert second, kept for this batch only.
        std::map<std::string, std::pair<sqlite3_stmt *, sqlite3_stmt *>> prepared;
        for (const DBMessageSave &record : batch) {
            const std::string chat = record.unique_jid.toStdString();
            // The call stands before "&& ok" so that it runs even after an earlier failure. It
            // must also come before the prepares below, because SQLite cannot compile a statement
            // for a table that does not exist.
            ok = ensureTable(record.unique_jid) && ok;
            auto found = prepared.find(chat);
            if (found == prepared.end()) {
                sqlite3_stmt *duplicate = prepare(
                    Statements::forChat(m_statements.duplicate, record.unique_jid));
                sqlite3_stmt *insert = prepare(
                    Statements::forChat(m_statements.insert, record.unique_jid));
                found = prepared.emplace(chat, std::make_pair(duplicate, insert)).first;
            }
            sqlite3_stmt *duplicate = found->second.first;
            bindText(duplicate, 1, record.messageid);
            const bool stored = sqlite3_step(duplicate) == SQLITE_ROW;
            // A stepped statement must be reset before it can take new bindings for the next
            // record of the same chat.
            sqlite3_reset(duplicate);
            // A message that is already stored is skipped and counts as success, so ok stays as it
            // was.
            if (stored)
                continue;
            sqlite3_stmt *insert = found->second.second;
            bindRow(insert, record);
            ok = sqlite3_step(insert) == SQLITE_DONE && ok;
            sqlite3_reset(insert);
        }
        // Finalized before the commit, so that no prepared statement outlives its batch;
        // sqlite3_close refuses to close a connection that still has some.
        for (auto &statements : prepared) {
            sqlite3_finalize(statements.second.first);
            sqlite3_finalize(statements.second.second);
        }
        // COMMIT is tried whatever ok holds, so the transaction does not stay open into the next
        // batch.
        return (!transaction || exec("COMMIT")) && ok;
    }

private:
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }

    // Returns null when the SQL does not compile. Stepping a null statement gives an error code,
    // so the failure shows up in the caller's result. The caller finalizes the statement.
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr);
        return statement;
    }

    bool run(const QString &sql, const QString &bound = QString())
    {
        sqlite3_stmt *statement = prepare(sql);
        if (!bound.isNull())
            bindText(statement, 1, bound);
        // One step is enough for the statements run here, as CREATE TABLE and CREATE INDEX finish
        // in a single step.
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        return result == SQLITE_DONE || result == SQLITE_ROW;
    }

    // Asks the file about a chat only the first time it is met; later calls are answered from
    // m_known. The indexes are created only along with a table created here.
    bool ensureTable(const QString &chatId)
    {
        if (m_known.count(chatId.toStdString()))
            return true;
        sqlite3_stmt *lookUp = prepare(m_statements.lookUp);
        bindText(lookUp, 1, QStringLiteral("msgrecord_") + chatId);
        const bool exists = sqlite3_step(lookUp) == SQLITE_ROW;
        sqlite3_finalize(lookUp);
        bool ok = exists || run(Statements::forChat(m_statements.createTable, chatId));
        if (!exists)
            for (const QString &index : m_statements.createIndexes)
                ok = run(Statements::forChat(index, chatId)) && ok;
        // Remembered even when the creation failed, so it is not retried for each row; the failure
        // has already gone into the returned value.
        m_known.insert(chatId.toStdString());
        return ok;
    }

    static void bindText(sqlite3_stmt *statement, int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is gone when
        // this function returns. A null QString is bound as an empty string, not as SQL NULL.
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    static void bindRow(sqlite3_stmt *statement, const DBMessageSave &record)
    {
        // The message type decides which values of the record go into the extension, videoRotate
        // and atlist columns.
        const DBMessageTypedColumns &typed = DBMessageLayout::writeSide(record.message_type);
        const QString texts[] = { record.id,
                                  record.jid,
                                  record.unique_jid,
                                  record.sender,
                                  record.time,
                                  record.content,
                                  record.true_content,
                                  record.message_flag,
                                  record.title_color };
        // Parameters count from 1 and must follow the column order of the traced INSERT: 1 to 9
        // are the texts above, 10 the message type, 11 to 16 texts, 17 readed, 18 to 24 texts and
        // 25 the security flag. A column added to the INSERT needs its binding at the same place
        // here.
        int index = 1;
        for (const QString &text : texts)
            bindText(statement, index++, text);
        sqlite3_bind_int(statement, index++, record.message_type);
        for (const QString &text :
             { typed.extension1.textOf(record), typed.extension2.textOf(record),
               typed.extension3.textOf(record), typed.videoRotate.textOf(record),
               record.messageid, record.receivetime })
            bindText(statement, index++, text);
        sqlite3_bind_int(statement, index++, record.readed);
        for (const QString &text :
             { record.senderJid, record.ztime, record.msgStatus, record.burnFlag,
               typed.atlist.textOf(record), record.sequenceId, record.picSubDir })
            bindText(statement, index++, text);
        sqlite3_bind_int(statement, index, record.bIsSecurity ? 1 : 0);
    }

    sqlite3 *m_db = nullptr;
    Statements m_statements;
    std::set<std::string> m_known;
};

QString pragma(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA ") + name) && query.next()
        ? query.value(0).toString()
        : QStringLiteral("?");
}

// Whether both files hold the same chat tables with the same rows.
bool sameRows(const QString &ours, const QString &raw)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(ours).constData(), &db);
    // Doubling single quotes keeps a path that contains one inside the SQL string literal. After
    // the attach one connection sees our file as main and the other as raw.
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(raw).replace("'", "''")
        + "' AS raw";
    bool same = sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    std::vector<std::string> tables;
    // Appends the first column of each result row; returning anything but 0 would make
    // sqlite3_exec stop. It captures nothing, so it converts to the C callback, and the list comes
    // in through the void pointer.
    auto collect = [](void *list, int, char **values, char **) {
        static_cast<std::vector<std::string> *>(list)->push_back(values[0]);
        return 0;
    };
    // EXCEPT works in one direction only, so a second query with the sides swapped finds the
    // tables that only the raw file has.
    sqlite3_exec(db,
                 "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name LIKE "
                 "'msgrecord%' EXCEPT SELECT name FROM raw.sqlite_master WHERE type = 'table'",
                 collect, &tables, nullptr);
    same = same && tables.empty();
    sqlite3_exec(db,
                 "SELECT name FROM raw.sqlite_master WHERE type = 'table' AND name LIKE "
                 "'msgrecord%' EXCEPT SELECT name FROM main.sqlite_master WHERE type = 'table'",
                 collect, &tables, nullptr);
    same = same && tables.empty();
    sqlite3_exec(db, "SELECT name FROM main.sqlite_master WHERE type = 'table'", collect, &tables,
                 nullptr);
    for (const std::string &table : tables) {
        const std::string quoted = "\"" + table + "\"";
        std::vector<std::string> count;
        // Gives two counts, the rows only in our file and the rows only in the raw one. Matching
        // tables give "0" and "0"; a table absent from the raw file makes the query fail, which
        // also counts as a difference.
        const std::string sql = "SELECT count(*) FROM (SELECT * FROM main." + quoted
            + " EXCEPT SELECT * FROM raw." + quoted + ") UNION ALL SELECT count(*) FROM (SELECT "
            "* FROM raw." + quoted + " EXCEPT SELECT * FROM main." + quoted + ")";
        same = sqlite3_exec(db, sql.c_str(), collect, &count, nullptr) == SQLITE_OK && same;
        same = same && count.size() == 2 && count[0] == "0" && count[1] == "0";
    }
    sqlite3_close(db);
    return same;
}

// The number of rows must be a multiple of batchSize: batches are added until rows is reached, and
// the rate divides by rows. For example, 400 rows in batches of 20 make exactly 20 batches.
struct Case
{
    const char *chats;
    int batchSize;
    int rows;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int rounds = smoke ? 1 : 5;

    QTemporaryDir dir;
    AppContext context;
    UserSettingData settings;
    LoginUserInfo account;
    context.setUserSettings(&settings);
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);
    account.userId = QStringLiteral("bench");
    const QString userDir = dir.path() + QStringLiteral("/bench");
    settings.strLocalDataDb = QFileInfo(userDir + QStringLiteral("/localDataNew.db"))
                                  .absoluteFilePath();
    DB::registerWithAppContext();
    context.setDBConnectPool(new DBConnectPool);
    DBMsgRecord::initOpenMsgDataBase(userDir);
    const QString oursPath = settings.strLocalDataDb;
    const QString rawPath = dir.path() + QStringLiteral("/raw.db");

    MessageGenerator generator;
    const QStringList existing = MessageGenerator::chatIds(QStringLiteral("chat"), 10);
    WorkerThread worker;
    StatementTrace trace;
    QString journalMode, synchronous, pageSize;
    worker.run([&] {
        // Chats with history, and the statements of a new chat's first batch.
        DBMessage::saveMessage(generator.conversations(existing, 20));
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        trace.attach(db);
        // This must be the chat's first save, or the trace would lack the CREATE statements. The
        // history is saved before the trace is attached and so stays out of it.
        DBMessage::saveMessage(generator.batch({ kTemplateChat }, 2));
        // Detached before the timed rounds, so that tracing costs our side nothing there.
        StatementTrace::detach(db);
        journalMode = pragma(db, QStringLiteral("journal_mode"));
        synchronous = pragma(db, QStringLiteral("synchronous"));
        pageSize = pragma(db, QStringLiteral("page_size"));
    });
    const Statements statements = statementsFrom(trace.statements);
    if (statements.insert.isEmpty() || statements.createIndexes.size() != 3) {
        std::printf("could not trace the save statements\n");
        return 1;
    }
    // QFile::copy does not overwrite an existing file. The copy is made after the history and
    // template saves, so both sides start from the same rows.
    QFile::remove(rawPath);
    if (!QFile::copy(oursPath, rawPath)) {
        std::printf("could not copy the file\n");
        return 1;
    }
    // The template chat counts as known because its table came along with the copy.
    RawStore raw(rawPath, statements, QStringList(existing) << kTemplateChat);

    std::printf("sqlite_version,journal_mode,synchronous,page_size,cores,chats,batch,rows,"
                "ours_rows_per_s,raw_rows_per_s,ratio_ours_raw,goal\n");
    // Rows per case by size: smoke, default, full. A batch commits once, and
    // a commit waits for the disk: the smoke run commits 16 times a side, as
    // a loaded CI disk made its 54 take more than its two minutes.
    const bool full = size == BenchMark::Size::Full;
    const auto rows = [smoke, full](int smokeRows, int defaultRows, int fullRows) {
        return smoke ? smokeRows : full ? fullRows : defaultRows;
    };
    const Case cases[] = {
        { "existing", 1, rows(5, 30, 200) },        { "existing", 20, rows(40, 400, 2000) },
        { "existing", 200, rows(200, 2000, 10000) }, { "new", 1, rows(5, 10, 100) },
        { "new", 20, rows(40, 400, 1000) },         { "new", 200, rows(200, 2000, 4000) },
    };
    // Runs on across batches, rounds and cases, so a "new" chat never reuses the name of an
    // earlier one.
    int newChats = 0;
    bool ok = true;
    for (const Case &test : cases) {
        std::vector<double> ours;
        std::vector<double> baseline;
        for (int round = 0; round < rounds; ++round) {
            Batches batches;
            for (int done = 0; done < test.rows; done += test.batchSize) {
                QStringList chats = existing;
                if (qstrcmp(test.chats, "new") == 0) {
                    // A new chat for every 50 rows of a batch.
                    chats.clear();
                    // A batch of 200 is spread over 4 new chats; for batches of 1 and 20 the
                    // division gives 0, which qMax raises to 1.
                    for (int i = 0; i < qMax(1, test.batchSize / 50); ++i)
                        chats << QStringLiteral("new%1").arg(++newChats);
                }
                // Generated before the clocks start and handed to both sides, so generation is not
                // timed and both store the same records.
                batches.push_back(generator.batch(chats, test.batchSize));
            }
            double oursSeconds = 0;
            double rawSeconds = 0;
            const auto runOurs = [&] {
                worker.run([&] {
                    // The clock starts and stops on the worker, so handing the work to the thread
                    // is not measured.
                    const auto start = Clock::now();
                    for (const auto &batch : batches)
                        DBMessage::saveMessage(batch);
                    oursSeconds = secondsSince(start);
                });
            };
            const auto runRaw = [&] {
                worker.run([&] {
                    const auto start = Clock::now();
                    for (const auto &batch : batches)
                        ok = raw.save(batch) && ok;
                    rawSeconds = secondsSince(start);
                });
            };
            // Alternate which side goes first.
            if (round % 2 == 0) {
                runOurs();
                runRaw();
            } else {
                runRaw();
                runOurs();
            }
            ours.push_back(test.rows / oursSeconds);
            baseline.push_back(test.rows / rawSeconds);
        }
        // The median over the rounds, so one slow round does not decide the figure.
        const double oursRate = percentile(ours, 0.5);
        const double rawRate = percentile(baseline, 0.5);
        const double ratio = rawRate > 0 ? oursRate / rawRate : 0;
        std::printf("%s,%s,%s,%s,%d,%s,%d,%d,%.0f,%.0f,%.2f,%s\n", sqlite3_libversion(),
                    qPrintable(journalMode), qPrintable(synchronous), qPrintable(pageSize),
                    QThread::idealThreadCount(), test.chats, test.batchSize, test.rows, oursRate,
                    rawRate, ratio,
                    test.batchSize == 200 ? (ratio >= 0.8 ? "0.8 met" : "0.8 missed") : "-");
        // Shows each case as soon as it is done, even when the output goes to a pipe or a file.
        std::fflush(stdout);
        const QByteArray what = QStringLiteral("saveMessage / raw sqlite3, %1 chats, batches of "
                                               "%2, %3 rows, rows per second")
                                    .arg(QLatin1String(test.chats))
                                    .arg(test.batchSize)
                                    .arg(QLocale(QLocale::English).toString(test.rows))
                                    .toUtf8();
        if (test.batchSize == 200)
            BenchMark::ratio(what.constData(), ratio, 0.8, BenchMark::Better::Higher);
        else
            BenchMark::figure(what.constData(), ratio);
    }

    // Runs on the worker because that thread opened the connections, and comes before sameRows
    // reads the file.
    worker.run([] { DBConnectPool::closeConnections(); });
    const bool same = sameRows(oursPath, rawPath);
    std::printf("both sides stored the same rows: %s\n", same ? "yes" : "NO");
    std::fflush(stdout);

    // History pages and keyword searches, on files of their own.
    const bool readsAgree = MsgStoreReadBench(dir.path(), size).run();
    DBMsgRecord::closeMsgDataBase();
    context.releaseDBConnectPool();
    // The context is a local of main, so the global pointer is cleared before it goes out of
    // scope.
    CommonFun::setAppContext(nullptr);
    // A missed speed mark does not change the exit status; only failed raw saves, differing rows
    // or disagreeing reads do.
    return ok && same && readsAgree ? 0 : 1;
}
