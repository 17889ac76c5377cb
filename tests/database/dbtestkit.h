#pragma once

#include "logsupport/logfiletext.h"
#include "workers/dboperatethreadbase.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

class AppContext;
struct LoginUserInfo;
struct UserSettingData;

namespace DBTestKit {

// What the program has when a user signs in: an application context
// registered with CommonFun, the signed-in account and the user's settings
// record with the paths of the user's files under `root`/`userId`.
class Environment
{
public:
    Environment();
    // Closes every database and deletes the pool.
    ~Environment();

    AppContext *context() const { return m_context.get(); }
    UserSettingData *settings() const { return m_settings.get(); }
    // Signs in `userId` with its files under `root`.
    void signIn(const QString &userId, const QString &root);
    QString userDir() const { return m_userDir; }
    // A pool object, as DB::openDB makes one, for files opened without it.
    void makePool();
    QString basicInfoPath() const;
    QString sessionPath() const;
    QString duuPath() const;

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<UserSettingData> m_settings;
    std::unique_ptr<LoginUserInfo> m_account;
    QString m_userDir;
};

// A main connection of a small file, as the file's opener makes it; set it
// in the context with the file's setter.
class MainConnection
{
public:
    MainConnection(const QString &name, const QString &path);
    ~MainConnection();
    QSqlDatabase *db() { return &m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The sqlite3 shell, run as a real process on `dbPath` with `input` on its
// standard input; its standard output, or a null string when it failed.
QString sqlite3(const QString &dbPath, const QString &input);
// Runs a script of tests/database/fixtures on the file.
bool runFixture(const QString &dbPath, const QString &fixtureName);
QString fixturePath(const QString &name);
// One query's rows, columns joined by "|" (the shell's list mode).
QStringList rows(const QString &dbPath, const QString &select);

// The file tests/database/<name>; with TOVANE_WRITE_GOLDEN=1 it is first
// rewritten from `actual` (review the diff). True when both are equal.
bool matchesGolden(const QString &name, const QString &actual);
// `.schema` of a file as the sqlite3 shell prints it.
QString schemaOf(const QString &dbPath);

// The SHA-256 of a file's bytes in hex; empty when it cannot be read.
QByteArray fileDigest(const QString &path);
// Every entry under the folder with its digest ("dir" for a folder), sorted:
// equal snapshots mean nothing under the folder changed.
QStringList folderSnapshot(const QString &root);

// A test worker of one file: each request inserts one value into
// `table`(`column`) through `connection()` called on the worker's thread, as
// the real workers write. While a test holds gate(), requests wait.
class RowWriter : public DBOperateThreadBase
{
    Q_OBJECT

public:
    RowWriter(DatabaseFile file, std::function<QSqlDatabase()> connection, const QString &table,
              const QString &column);
    void write(const QString &value) { emit signal_write(value); }
    static QMutex &gate();

signals:
    void signal_write(const QString &value);

private slots:
    void slot_write(const QString &value);

private:
    std::function<QSqlDatabase()> m_connection;
    QString m_table;
    QString m_column;
};

// The agent worker the file's opener makes, which the application context
// then holds, and the one the context makes on first use: `make` gives a
// test worker of the agent file (the context only stores the pointer).
void registerAgentWorker(std::function<DBOperateThreadBase *()> make);

// A thread of its own that asks the pool for connections, as a worker's
// thread does; it keeps its connections until it ends.
class PoolClient
{
public:
    PoolClient();
    ~PoolClient();
    // The file of its connection of `kind`; empty when it gets none.
    QString databaseName(int kind);
    // Its connection's name, to tell a new connection from a kept one.
    QString connectionName(int kind);

private:
    QThread *m_thread;
    QObject *m_object;
};

// The statements SQLite runs on one connection, recorded through
// sqlite3_trace_v2 on the driver's handle from construction to destruction:
// each statement's text as prepared ("?" placeholders) and as run, with its
// bound values. Statements of triggers are not recorded. The connection must
// stay open while the trace lives; any thread may run statements on it.
class StatementTrace
{
public:
    explicit StatementTrace(const QSqlDatabase &db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QStringList statements() const;
    QStringList expanded() const;
    void clear();

private:
    static int onTrace(unsigned type, void *self, void *statement, void *text);

    void *m_handle = nullptr;
    mutable QMutex m_mutex;
    QStringList m_statements;
    QStringList m_expanded;
};

// Qt's warnings that a connection was used off the thread that made it,
// collected from any thread while an object of this class lives (one at a
// time); other messages go on to the handler it replaced.
class WrongThreadWarnings
{
public:
    WrongThreadWarnings();
    ~WrongThreadWarnings();
    WrongThreadWarnings(const WrongThreadWarnings &) = delete;
    WrongThreadWarnings &operator=(const WrongThreadWarnings &) = delete;

    // The warnings so far, emptied.
    QStringList take();
};

// The program's log, started once per process into a file of the sandbox.
// capture() returns the messages logged while `operation` ran, in order.
class LogCapture
{
public:
    static void start(AppContext *context);
    // The file it writes (empty before start()).
    static QString filePath();
    static QStringList capture(const std::function<void()> &operation);
    // The same with each entry's level ("ERROR", "INFO", ...) and location.
    static QList<LogFileText::Entry> captureEntries(const std::function<void()> &operation);
};

// Texts with lone surrogates, as rows of the columns "value" and "stored":
// every store keeps U+FFFD in place of each and their neighbours as they are,
// and the same text as a key finds the row again.
inline void addLoneSurrogateRows()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    const QChar replacement(QChar::ReplacementCharacter);
    QTest::newRow("lone surrogates around a letter")
        << QChar(0xD800) + QStringLiteral("x") + QChar(0xDFFF)
        << replacement + QStringLiteral("x") + replacement;
    QTest::newRow("lone surrogate before a quote")
        << QStringLiteral("p") + QChar(0xD800) + QStringLiteral("'q")
        << QStringLiteral("p") + replacement + QStringLiteral("'q");
}

} // namespace DBTestKit
