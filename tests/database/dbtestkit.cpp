/*
 * Gives database tests a signed-in application context, reads and writes SQLite files from outside
 * through the sqlite3 shell, and records statements, log entries and wrong-thread warnings. An
 * environment is built first, signing in then fills in the file paths, and a pool can be installed
 * after that. The shell helpers share one convention: a null string means failure, an empty one
 * means success without output. The log file, the capture counter and the warning list belong to
 * the process, so they outlive the object or test that used them.
 */
#include "dbtestkit.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QSqlDriver>
#include <QtTest>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DBTestKit {

// The context gets raw pointers to the settings and account owned here, and is then published
// globally. Keep one environment alive at a time: a second would take over the global pointer, and
// whichever is destroyed first sets it to null.
Environment::Environment()
    : m_context(std::make_unique<AppContext>())
    , m_settings(std::make_unique<UserSettingData>())
    , m_account(std::make_unique<LoginUserInfo>())
{
    m_context->setUserSettings(m_settings.get());
    m_context->setLoginUserInfo(m_account.get());
    CommonFun::setAppContext(m_context.get());
}

Environment::~Environment()
{
    // registerAgentWorker may have registered other factories meanwhile, so the regular
    // registration is repeated before anything is released. The global pointer is cleared last, so
    // that the closing steps still run with this context in place.
    DB::registerWithAppContext();
    DB::closeAllDatabases();
    m_context->releaseDBConnectPool();
    CommonFun::setAppContext(nullptr);
}

// Only fills in names and paths; no directory or file is created. With root "/tmp/c" and user
// "u1", the basic info file becomes "/tmp/c/u1/basicInfo.db". The file paths are made absolute,
// while the user directory keeps the form of `root`.
void Environment::signIn(const QString &userId, const QString &root)
{
    m_account->userId = userId;
    m_userDir = root + QLatin1Char('/') + userId;
    const auto path = [this](const char *file) {
        return QFileInfo(m_userDir + QLatin1Char('/') + QLatin1String(file)).absoluteFilePath();
    };
    m_settings->strUserId = userId;
    m_settings->strUserDir = m_userDir;
    m_settings->strBasicInfoDb = path("basicInfo.db");
    m_settings->strLocalDataDb = path("localDataNew.db");
    m_settings->strSessionManagerDb = path("sessionManager.db");
    m_settings->strDuuInfoDb = path("duuInfo.db");
}

void Environment::makePool()
{
    DB::registerWithAppContext();
    // Releasing the old pool first lets a test call this again to start with a new one.
    m_context->releaseDBConnectPool();
    m_context->setDBConnectPool(new DBConnectPool);
}

QString Environment::basicInfoPath() const
{
    return m_settings->strBasicInfoDb;
}

QString Environment::sessionPath() const
{
    return m_settings->strSessionManagerDb;
}

QString Environment::duuPath() const
{
    return m_settings->strDuuInfoDb;
}

// `name` must be unique among the live connections: Qt replaces an existing connection when the
// same name is added again.
MainConnection::MainConnection(const QString &name, const QString &path)
    : m_name(name)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_db.setDatabaseName(path);
    m_db.open();
}

MainConnection::~MainConnection()
{
    m_db.close();
    // The member handle has to be dropped before removeDatabase, or Qt warns that the connection
    // is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

namespace {

// An unreadable file and an empty one both give an empty array.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Started with posix_spawn, not QProcess: a fork of this sanitized process
// copies its page tables, and every later write to a page of its heap faults
// once more; the tests run the shell hundreds of times.
QString sqlite3(const QString &dbPath, const QString &input)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return QString();
    // Input, output and errors go through files, so a large result can't fill a pipe and block the
    // child. The directory and its files vanish on return.
    QTemporaryDir streams(QDir::tempPath() + QStringLiteral("/tovane-sqlite3-XXXXXX"));
    const QString inPath = streams.filePath(QStringLiteral("in.sql"));
    const QString outPath = streams.filePath(QStringLiteral("out.txt"));
    const QString errorPath = streams.filePath(QStringLiteral("error.txt"));
    QFile in(inPath);
    if (!streams.isValid() || !in.open(QIODevice::WriteOnly) || in.write(input.toUtf8()) < 0)
        return QString();
    // Closing flushes the buffered input; without it the child could read a truncated script.
    in.close();

    // These arrays need names of their own: argv holds raw pointers into them, which must stay
    // valid until the spawn.
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray dbFile = QFile::encodeName(dbPath);
    const QByteArray inFile = QFile::encodeName(inPath);
    const QByteArray outFile = QFile::encodeName(outPath);
    const QByteArray errorFile = QFile::encodeName(errorPath);
    char batch[] = "-batch";
    char *const argv[] = { const_cast<char *>(programPath.constData()), batch,
                           const_cast<char *>(dbFile.constData()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 of the child become the three files, so nothing it prints mixes with
    // the test's own output.
    posix_spawn_file_actions_addopen(&actions, 0, inFile.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, programPath.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return QString();
    int status = 0;
    // A signal can interrupt the wait before the child ends, so EINTR retries; another error gives
    // up with null.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return QString();
    }
    // Death by a signal counts as failure just like a nonzero exit code; the shell's error text
    // goes to the test log.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qWarning().noquote() << "sqlite3:" << QString::fromUtf8(readWhole(errorPath));
        return QString();
    }
    const QString out = QString::fromUtf8(readWhole(outPath));
    // A statement such as CREATE TABLE prints nothing, which may read back as null; it is made
    // non-null here because callers take isNull() as failure.
    return out.isNull() ? QStringLiteral("") : out;
}

QString fixturePath(const QString &name)
{
    return TestPaths::inBuildTree(TOVANE_DB_FIXTURES) + QLatin1Char('/') + name;
}

// False covers both a script that can't be read and a shell run that failed.
bool runFixture(const QString &dbPath, const QString &fixtureName)
{
    QFile script(fixturePath(fixtureName));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    return !sqlite3(dbPath, QString::fromUtf8(script.readAll())).isNull();
}

// `select` comes without its semicolon. Output "1|a\n2|b\n" gives "1|a" and "2|b". Empty lines are
// dropped, so a row whose single column is empty or NULL disappears, and a value with a line break
// spans several entries. A failed run looks like no rows.
QStringList rows(const QString &dbPath, const QString &select)
{
    return sqlite3(dbPath, select + QLatin1String(";\n"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An empty result means the file couldn't be opened; an empty file still has a digest.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
        : QByteArray();
}

// Each entry is a path followed by the file's digest or "dir", so two snapshots differ when
// something is added, removed or changed. Paths start with `root` as passed, so compare snapshots
// taken with the same spelling.
QStringList folderSnapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path + QLatin1Char(' ')
                + QString::fromLatin1(QFileInfo(path).isFile() ? fileDigest(path) : "dir");
    }
    // The iterator promises no order, so sorting makes snapshots comparable.
    entries.sort();
    return entries;
}

bool matchesGolden(const QString &name, const QString &actual)
{
    QFile file(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/database/") + name);
    // With the variable set, the golden file is rewritten from `actual` and then compared as
    // usual.
    if (qEnvironmentVariableIsSet("TOVANE_WRITE_GOLDEN")) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(actual.toUtf8());
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected != actual)
        qWarning().noquote() << "differs from" << name << ":\n" << actual;
    // Empty text never matches, so the null of a failed shell run can't pass against an empty
    // golden file.
    return !actual.isEmpty() && expected == actual;
}

QString schemaOf(const QString &dbPath)
{
    return sqlite3(dbPath, QStringLiteral(".schema\n"));
}

// The connection comes as a function and is called for each row, so it is looked up on the thread
// that runs the slot; Qt ties a connection to the thread that created it.
RowWriter::RowWriter(DatabaseFile file, std::function<QSqlDatabase()> connection,
                     const QString &table, const QString &column)
    : DBOperateThreadBase(file)
    , m_connection(std::move(connection))
    , m_table(table)
    , m_column(column)
{
    // The automatic connection type queues the write when the signal is emitted from a thread
    // other than the one this object lives in.
    connect(this, &RowWriter::signal_write, this, &RowWriter::slot_write);
}

// One mutex for all writers of the process; whoever holds it keeps them from starting their next
// row.
QMutex &RowWriter::gate()
{
    static QMutex mutex;
    return mutex;
}

// The gate is taken and released at once: the slot waits while a test holds it, but doesn't keep
// it during the write. The object's own mutex is locked only afterwards, so a writer stalled at
// the gate doesn't hold it.
void RowWriter::slot_write(const QString &value)
{
    { QMutexLocker wait(&gate()); }
    QMutexLocker locker(&m_mutex);
    DBSql::run(m_connection(),
               QStringLiteral("INSERT INTO ") + DBSql::quoteIdentifier(m_table)
                   + QStringLiteral(" (") + DBSql::quoteIdentifier(m_column)
                   + QStringLiteral(") VALUES (?)"),
               { value });
}

// Replaces the agent worker on both routes, the context's factories and the worker factory of the
// agent file. The regular registration runs first so that the ones below come after it. An empty
// `make` yields a null worker.
void registerAgentWorker(std::function<DBOperateThreadBase *()> make)
{
    DB::registerWithAppContext();
    AppContext::DatabaseFactories factories;
    factories.deleteConnectPool = [](DBConnectPool *pool) { delete pool; };
    factories.agentWorker = [make]() {
        return reinterpret_cast<AgentDBOperateThread *>(make ? make() : nullptr);
    };
    AppContext::registerDatabaseFactories(factories);
    DBOperateThreadBase::setWorkerFactory(DBOperateThreadBase::AgentFile, [make]() {
        DBOperateThreadBase *worker = make ? make() : nullptr;
        // The context is looked up when the worker is made, not at registration, so the worker
        // goes to the environment current at that moment.
        if (AppContext *context = CommonFun::getAppContext())
            context->setAgentDBOperateThread(reinterpret_cast<AgentDBOperateThread *>(worker));
        return worker;
    });
}

// The plain object serves as an address on the new thread: calls queued to it run in that thread's
// event loop. It has no parent, because moveToThread refuses objects that have one.
PoolClient::PoolClient()
    : m_thread(new QThread)
    , m_object(new QObject)
{
    m_object->moveToThread(m_thread);
    m_thread->start();
}

PoolClient::~PoolClient()
{
    QObject *object = m_object;
    // The object is deleted on its own thread, and the blocking call needs a running event loop,
    // so quit() must come after it.
    QMetaObject::invokeMethod(object, [object]() { delete object; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString PoolClient::databaseName(int kind)
{
    QString name;
    // The connection is fetched and used on the client's thread; only its name crosses back. The
    // call blocks until then, so calling this from the client's own thread would deadlock.
    QMetaObject::invokeMethod(
        m_object, [kind]() { return DBConnectPool::getConnection(kind).databaseName(); },
        Qt::BlockingQueuedConnection, &name);
    return name;
}

QString PoolClient::connectionName(int kind)
{
    QString name;
    QMetaObject::invokeMethod(
        m_object, [kind]() { return DBConnectPool::getConnection(kind).connectionName(); },
        Qt::BlockingQueuedConnection, &name);
    return name;
}

// SQLite keeps one trace callback per connection, so a second trace on the same connection would
// displace this one. The connection must stay open as long as this object lives, since the
// destructor uses its handle.
StatementTrace::StatementTrace(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked before the cast, as other drivers return other handles. The leading
    // colons pick SQLite's struct over the function sqlite3 of this namespace.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<::sqlite3 *const *>(handle.constData());
    if (m_handle)
        sqlite3_trace_v2(static_cast<::sqlite3 *>(m_handle), SQLITE_TRACE_STMT, &onTrace, this);
    else
        qWarning("StatementTrace: not an open SQLite connection");
}

StatementTrace::~StatementTrace()
{
    if (m_handle)
        sqlite3_trace_v2(static_cast<::sqlite3 *>(m_handle), 0, nullptr, nullptr);
}

int StatementTrace::onTrace(unsigned type, void *self, void *statement, void *text)
{
    // A trigger's statements come as "-- " comments.
    if (type != SQLITE_TRACE_STMT || qstrncmp(static_cast<const char *>(text), "--", 2) == 0)
        return 0;
    // SQLite calls this on the thread running the statement, hence the lock around the lists,
    // which a test may read from another thread.
    auto *trace = static_cast<StatementTrace *>(self);
    auto *prepared = static_cast<sqlite3_stmt *>(statement);
    char *expanded = sqlite3_expanded_sql(prepared);
    QMutexLocker locker(&trace->m_mutex);
    // Both lists grow together, so equal indexes mean the same statement: "WHERE a = ?" in the
    // first, "WHERE a = 5" in the second when 5 is bound.
    trace->m_statements << QString::fromUtf8(sqlite3_sql(prepared));
    trace->m_expanded << QString::fromUtf8(expanded);
    // The expanded text is allocated by SQLite and has to go back through its own free function.
    sqlite3_free(expanded);
    return 0;
}

QStringList StatementTrace::statements() const
{
    QMutexLocker locker(&m_mutex);
    return m_statements;
}

QStringList StatementTrace::expanded() const
{
    QMutexLocker locker(&m_mutex);
    return m_expanded;
}

void StatementTrace::clear()
{
    QMutexLocker locker(&m_mutex);
    m_statements.clear();
    m_expanded.clear();
}

namespace {

QString &logPath()
{
    static QString path;
    return path;
}

int &captureCount()
{
    static int count = 0;
    return count;
}

} // namespace

// The first call fixes the log file for the whole process; later calls attach the same writer and
// thread to a new context.
void LogCapture::start(AppContext *context)
{
    if (logPath().isEmpty())
        logPath() = TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log");
    // Alive until the process ends: the log front end binds to them once.
    static LogFileWriter *const writer = new LogFileWriter(logPath());
    static CLogThread *const thread = [] {
        auto *made = new CLogThread;
        made->start();
        return made;
    }();
    context->setLogFileWriter(writer);
    context->setLogThread(thread);
}

QString LogCapture::filePath()
{
    return logPath();
}

QList<LogFileText::Entry> LogCapture::captureEntries(const std::function<void()> &operation)
{
    // A fresh number for each capture keeps the markers of earlier ones, still in the same file,
    // from matching.
    const int n = ++captureCount();
    const QString begin = QStringLiteral("capture-begin-%1").arg(n);
    const QString end = QStringLiteral("capture-end-%1").arg(n);
    IMLOG_INFO << begin;
    operation();
    IMLOG_INFO << end;

    // Entries of one thread reach the file in the order logged.
    QList<LogFileText::Entry> entries;
    QStringList messages;
    QElapsedTimer timer;
    timer.start();
    // A whole sanitizer run on a busy machine can keep the log thread behind.
    while (timer.elapsed() < 60000) {
        // Each round flushes and parses the whole file again until the end marker shows up.
        CLogManger::instance()->flush();
        entries = LogFileText::parse(LogFileText::readFile(logPath()));
        messages.clear();
        for (const LogFileText::Entry &entry : qAsConst(entries))
            messages << entry.message;
        if (messages.contains(end))
            break;
        QThread::msleep(5);
    }
    const int first = messages.indexOf(begin);
    const int last = messages.indexOf(end);
    // A marker that never arrived gives one entry instead of an empty list, so the failure isn't
    // taken for an operation that logged nothing.
    if (first < 0 || last < 0)
        return { { QString(), QString(), QString(), QStringLiteral("log capture failed") } };
    // Both markers are left out: with begin at 4 and end at 7, this takes two entries from index
    // 5. Lines other threads logged in between are included.
    return entries.mid(first + 1, last - first - 1);
}

QStringList LogCapture::capture(const std::function<void()> &operation)
{
    QStringList messages;
    for (const LogFileText::Entry &entry : captureEntries(operation))
        messages << entry.message;
    return messages;
}

} // namespace DBTestKit

namespace {

// Qt's message handler is a plain function without user data, so its state has to be global.
struct WrongThreadState
{
    QMutex mutex;
    QStringList warnings;
    QtMessageHandler previous = nullptr;
};

WrongThreadState &wrongThreadState()
{
    static WrongThreadState state;
    return state;
}

void collectWrongThreadWarnings(QtMsgType type, const QMessageLogContext &context,
                                const QString &message)
{
    WrongThreadState &state = wrongThreadState();
    // Matches Qt's warning about a connection used outside its thread. The lock ends with this
    // block, before the previous handler runs, so that handler may itself log without deadlocking
    // here.
    if (message.contains(QLatin1String("does not belong to the calling thread"))) {
        QMutexLocker locker(&state.mutex);
        state.warnings.append(message);
    }
    if (state.previous)
        state.previous(type, context, message);
}

} // namespace

namespace DBTestKit {

// Use one at a time: a nested one would record this same handler as the previous one, and
// forwarding would then call itself.
WrongThreadWarnings::WrongThreadWarnings()
{
    wrongThreadState().previous = qInstallMessageHandler(collectWrongThreadWarnings);
}

WrongThreadWarnings::~WrongThreadWarnings()
{
    qInstallMessageHandler(wrongThreadState().previous);
}

// Hands over the warnings collected so far and leaves the list empty. The list outlives the guard
// object, so a test can take once beforehand to discard leftovers.
QStringList WrongThreadWarnings::take()
{
    WrongThreadState &state = wrongThreadState();
    QMutexLocker locker(&state.mutex);
    QStringList warnings;
    warnings.swap(state.warnings);
    return warnings;
}

} // namespace DBTestKit
