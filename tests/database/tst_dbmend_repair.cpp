#include "agentcase.h"
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfocase.h"
#include "core/dbintegrity.h"
#include "dbtestkit.h"
#include "messagecase.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Overwrites bytes of the file's middle page.
void damage(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.seek(file.size() / 2 / 4096 * 4096 + 8);
    file.write(QByteArray(3000, '\x5a'));
}

// Overwrites the cell pointers of the file's last page.
void damageLastPage(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.seek((file.size() - 1) / 4096 * 4096 + 8);
    file.write(QByteArray(3000, '\x5a'));
}

// The leaf pages of `table` in file order (read through the shell, which
// rolls back a hot journal).
QList<qint64> leafPagesOf(const QString &path, const QString &table)
{
    const QStringList pages = DBTestKit::rows(
        path, QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' "
                             "ORDER BY pageno")
                  .arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''"))));
    QList<qint64> numbers;
    for (const QString &page : pages)
        numbers << page.toLongLong();
    return numbers;
}

// The leaf page in the middle of `table`'s leaf pages, 0 when none.
qint64 middleLeafPageOf(const QString &path, const QString &table)
{
    const QList<qint64> pages = leafPagesOf(path, table);
    return pages.isEmpty() ? 0 : pages.at(pages.size() / 2);
}

// The last of `table`'s leaf pages, 0 when none.
qint64 lastLeafPageOf(const QString &path, const QString &table)
{
    const QList<qint64> pages = leafPagesOf(path, table);
    return pages.isEmpty() ? 0 : pages.last();
}

// Overwrites bytes of a page.
bool damagePage(const QString &path, qint64 page)
{
    QFile file(path);
    if (page < 1 || !file.open(QIODevice::ReadWrite))
        return false;
    file.seek((page - 1) * 4096 + 8);
    return file.write(QByteArray(3000, '\x5a')) == 3000;
}

QStringList tablesOf(const QString &path)
{
    return DBTestKit::rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'table' AND name NOT LIKE 'sqlite%' ORDER BY "
                                                "name"));
}

// The columns of the tables (all but SQLite's own when none are named), in
// the order of their definitions: names and declared types.
struct TableColumns
{
    QStringList names;
    QStringList types;
};

QMap<QString, TableColumns> tableColumnsOf(const QString &path)
{
    QMap<QString, TableColumns> columns;
    for (const QString &row :
         DBTestKit::rows(path, QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master "
                                              "m JOIN pragma_table_info(m.name) p WHERE m.type "
                                              "= 'table' ORDER BY m.name, p.cid"))) {
        TableColumns &table = columns[row.section(QLatin1Char('|'), 0, 0)];
        table.names << row.section(QLatin1Char('|'), 1, 1);
        table.types << row.section(QLatin1Char('|'), 2);
    }
    return columns;
}

QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// Every row of each of the tables, each value by its type, length and
// digest, so that two values compare equal only when they are equal byte
// for byte (a text holding U+0000 and a blob too), in a stable order; read
// by one run of the shell.
QMap<QString, QStringList> exactRowsOfTables(const QString &path, const QStringList &tables)
{
    const QMap<QString, TableColumns> columns = tableColumnsOf(path);
    QMap<QString, QStringList> rows;
    QString script;
    for (const QString &table : tables) {
        rows.insert(table, {});
        QStringList values;
        for (const QString &column : columns.value(table).names)
            values << QStringLiteral("typeof(%1) || ':' || length(CAST(%1 AS BLOB)) || ':' || "
                                     "hex(sha3(CAST(%1 AS BLOB)))")
                          .arg(DBSql::quoteIdentifier(column));
        script += QStringLiteral("SELECT %1 || char(31) || %2 FROM %3;\n")
                      .arg(sqlText(table), values.join(QStringLiteral(" || '|' || ")),
                           DBSql::quoteIdentifier(table));
    }
    for (const QString &line :
         DBTestKit::sqlite3(path, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows[line.section(QChar(31), 0, 0)] << line.section(QChar(31), 1);
    for (QStringList &tableRows : rows)
        tableRows.sort();
    return rows;
}

QStringList exactRowsOf(const QString &path, const QString &table)
{
    return exactRowsOfTables(path, { table }).value(table);
}

// Adds to each table its count of rows, in turn, a value of its own in
// every column: a number where the column's type names one, else a text
// holding U+0000 or, in every third row, a blob; by one run of the shell.
bool addRowsToTables(const QString &path, const QList<QPair<QString, int>> &counts)
{
    const QMap<QString, TableColumns> columns = tableColumnsOf(path);
    QString script;
    for (const auto &count : counts) {
        QStringList values;
        for (const QString &type : columns.value(count.first).types)
            values << (type.contains(QLatin1String("INT"), Qt::CaseInsensitive)
                           ? QStringLiteral("i")
                           : QStringLiteral("CASE i % 3 WHEN 0 THEN randomblob(24) ELSE 'r' || i "
                                            "|| char(0) || '_%1' END")
                                 .arg(values.size()));
        if (values.isEmpty())
            return false;
        script += QStringLiteral("WITH RECURSIVE n(i) AS (SELECT (SELECT count(*) FROM %1) + 1 "
                                 "UNION ALL SELECT i + 1 FROM n LIMIT %2) INSERT INTO %1 SELECT "
                                 "%3 FROM n;\n")
                      .arg(DBSql::quoteIdentifier(count.first))
                      .arg(count.second)
                      .arg(values.join(QStringLiteral(", ")));
    }
    return !DBTestKit::sqlite3(path, script).isNull();
}

// One of the user's files as the program makes it, by its own openers and
// schema passes, messages saved into several chats' tables by its own
// stores; the folders the repair program is then given.
struct ProgramFile
{
    QString path;
    QString dataPath;
    QString agentPath;
    int code = 0;
};

ProgramFile makeProgramFile(const QString &name, const QString &root)
{
    ProgramFile made;
    QList<DBMessageSave> messages;
    // The stores keep a text as given, U+0000 included.
    const QString nul(QChar(0));
    for (const QString &chat : { "c1", "c2", "c3" })
        for (int i = 1; i <= 4; ++i) {
            messages << MessageCase::message(chat, QStringLiteral("%1-r%2").arg(chat).arg(i),
                                             QStringLiteral("%1-m%2").arg(chat).arg(i),
                                             QString::number(i));
            messages.last().content += nul + QStringLiteral("after U+0000");
        }
    if (name == QLatin1String("basicInfo.db")) {
        DBTestKit::Environment env;
        env.signIn(MessageCase::kUser, root);
        if (!QDir().mkpath(env.userDir()) || !DB::openDB(MessageCase::kUser, root, true))
            return made;
        for (int i = 1; i <= 10; ++i) {
            MucData room(QStringLiteral("room%1@muc").arg(i));
            room.roomName = QStringLiteral("room") + nul + QString::number(i);
            if (!DBMuc::updateMuc(MessageCase::kUser, room))
                return made;
        }
        made = { env.basicInfoPath(), env.userDir(), QString(), 1 };
    } else if (name == QLatin1String("localDataNew.db")) {
        const auto env = MessageCase::open(root);
        if (!env)
            return made;
        DBMessage::saveMessage(messages);
        made = { MessageCase::messagePath(*env), env->userDir(), QString(), 2 };
    } else {
        const auto env = AgentCase::open(root);
        if (!env)
            return made;
        DBAgentMessage::saveMessage(MessageCase::kUser, messages);
        made = { AgentCase::agentPath(root), root, QFileInfo(AgentCase::agentPath(root)).path(),
                 3 };
    }
    return made;
}

// A database with an untouched table `keep` and a large table `big` whose
// middle page is overwritten when `damaged`.
void makeDatabase(const QString &path, bool damaged, int bigRows = 3000)
{
    QDir().mkpath(QFileInfo(path).path());
    DBTestKit::sqlite3(path, QStringLiteral(
                                 "CREATE TABLE keep (id INTEGER PRIMARY KEY, name TEXT);"
                                 "INSERT INTO keep VALUES (1, 'one'), (2, '二'), (3, 'it''s');"
                                 "CREATE TABLE big (id INTEGER PRIMARY KEY, v TEXT);"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) INSERT INTO big SELECT i, hex(randomblob(60)) "
                                 "FROM n;")
                                 .arg(bigRows));
    ::chmod(QFile::encodeName(path).constData(), 0600);
    if (damaged)
        damage(path);
}

struct MendResult
{
    int exitCode = -1;
    QStringList errorLines;
};

// The repair program's process, its files kept under `fileSizeLimit` bytes
// when one is given (as "ulimit -f" keeps them), with the signal for a write
// past it at its default: it ends the program unless the program itself
// ignores it.
class MendProcess : public QProcess
{
public:
    explicit MendProcess(qint64 fileSizeLimit)
        : m_fileSizeLimit(fileSizeLimit)
    { }

protected:
    void setupChildProcess() override
    {
        ::signal(SIGXFSZ, SIG_DFL);
        if (m_fileSizeLimit <= 0)
            return;
        const rlimit limit { rlim_t(m_fileSizeLimit), rlim_t(m_fileSizeLimit) };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    const qint64 m_fileSizeLimit;
};

// Runs the helper to its end, however long a loaded machine takes: a helper
// that never ends fails its case at the harness's time-out.
MendResult runMend(const QStringList &arguments, double timeoutScale = 1.0,
                   qint64 fileSizeLimit = 0)
{
    MendProcess process(fileSizeLimit);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVANE_TIMEOUT_SCALE"), QString::number(timeoutScale));
    process.setProcessEnvironment(environment);
    process.start(TestPaths::inBuildTree(TOVANE_DBMEND), arguments);
    MendResult result;
    if (!process.waitForStarted() || !process.waitForFinished(-1)
        || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.errorLines = QString::fromUtf8(process.readAllStandardError())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

// A run that repaired nothing and said so in one line.
bool refusedInOneLine(const MendResult &result)
{
    return result.exitCode == 1 && result.errorLines.size() == 1
        && result.errorLines.first().endsWith(QStringLiteral(", left as it is"));
}

// What the report says of the rows of `table` that damage kept from the
// rebuilt file: how many where the table's index counts them.
QString lostRows(const QString &table, int count = -1)
{
    if (count < 0)
        return QStringLiteral("some rows of \"%1\" could not be read").arg(table);
    return QStringLiteral("%1 %2 of \"%3\" could not be read")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("row") : QStringLiteral("rows"), table);
}

QStringList mendArguments(const QString &dataPath, const QString &agentPath, int code)
{
    return { QStringLiteral("datapath:") + dataPath, QStringLiteral("agentDataPath:") + agentPath,
             QStringLiteral("repariType:%1").arg(code), QStringLiteral("environment:PRD") };
}

QStringList damagedCopies(const QString &dir, const QString &name)
{
    return QDir(dir).entryList({ name + QStringLiteral(".damaged-*") }, QDir::Files);
}

QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({ QStringLiteral(".dbmend-*") },
                               QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Puts `schema` as the stored text of table `t`, which the file must hold.
void setTableText(const QString &path, const QString &schema)
{
    DBTestKit::sqlite3(path, QStringLiteral("PRAGMA writable_schema=ON; "
                                            "UPDATE sqlite_master SET sql='%1' WHERE name='t';")
                                 .arg(QString(schema).replace(QLatin1Char('\''),
                                                              QStringLiteral("''"))));
}

// Runs `statements` on `source` with its log never folded back, and copies
// the log (-wal) beside `target` while the connection still holds it: the
// close would fold it into its file. True when every step went.
bool copyLiveLog(const QString &source, const QString &target, const QStringList &statements)
{
    const QString name = QStringLiteral("live-log");
    bool copied = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        if (db.open()) {
            QSqlQuery query(db);
            copied = query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            for (const QString &statement : statements)
                copied = copied && query.exec(statement);
            copied = copied
                && QFile::copy(source + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return copied;
}

// A table filled with `count` rows whose key k is 1 to `count` and whose
// text v is "v" and k with a fixed filler, so that every row is known.
bool makeKeyedTable(const QString &path, const QString &definition, const QString &table, int count)
{
    return !DBTestKit::sqlite3(path,
                               QStringLiteral("%1;\nWITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                              "SELECT i + 1 FROM n WHERE i < %2) INSERT INTO %3 "
                                              "SELECT i, printf('v%05d-', i) || hex(zeroblob(56)) "
                                              "FROM n;\n")
                                   .arg(definition)
                                   .arg(count)
                                   .arg(table))
                .isNull();
}

// The leaf pages of `table` in the order of its key, each "page|cells".
QStringList leavesInKeyOrder(const QString &path, const QString &table)
{
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = "
                                          "'%1' AND pagetype = 'leaf' ORDER BY path")
                               .arg(table));
}

// Reads a whole page, or writes one of the bytes' size.
QByteArray readPage(const QString &path, qint64 page, int pageSize = 4096)
{
    QFile file(path);
    if (page < 1 || !file.open(QIODevice::ReadOnly) || !file.seek((page - 1) * pageSize))
        return QByteArray();
    return file.read(pageSize);
}

bool writePage(const QString &path, qint64 page, const QByteArray &bytes)
{
    QFile file(path);
    return page >= 1 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * bytes.size())
        && file.write(bytes) == bytes.size();
}

// The page and cell count of an entry of leavesInKeyOrder().
qint64 pageOfLeaf(const QString &leaf)
{
    return leaf.section(QLatin1Char('|'), 0, 0).toLongLong();
}

int cellsOfLeaf(const QString &leaf)
{
    return leaf.section(QLatin1Char('|'), 1).toInt();
}

// Gives the last row of a table's leaf page the rowid 16383, higher than any
// of the table's: its rowid must be stored in two bytes.
bool raiseLastRowid(const QString &path, qint64 page)
{
    QByteArray bytes = readPage(path, page);
    if (bytes.size() != 4096 || bytes.at(0) != 0x0d)
        return false;
    const int cells = (uchar(bytes.at(3)) << 8) | uchar(bytes.at(4));
    const int pointer = 8 + 2 * (cells - 1);
    int at = (uchar(bytes.at(pointer)) << 8) | uchar(bytes.at(pointer + 1));
    while (at < 4096 && (uchar(bytes.at(at)) & 0x80)) // the payload's length
        ++at;
    ++at;
    if (at + 1 >= 4096 || !(uchar(bytes.at(at)) & 0x80) || (uchar(bytes.at(at + 1)) & 0x80))
        return false;
    bytes[at] = char(0xff);
    bytes[at + 1] = char(0x7f);
    return writePage(path, page, bytes);
}

// The values of column v that a table holds, in order.
QStringList textsOf(const QString &path, const QString &table)
{
    QStringList texts = DBTestKit::rows(path, QStringLiteral("SELECT v FROM %1").arg(table));
    texts.sort();
    return texts;
}

// A table damaged as `fixture` says beside the tables of makeDatabase(): its
// name, the texts it held, how many of them stay readable and what the
// report says of the rows lost.
struct DamagedTable
{
    QString name;
    QStringList texts;
    int readable = -1;
    QString lost;
};

DamagedTable makeDamagedTable(const QString &path, const QString &fixture)
{
    DamagedTable made;
    if (fixture == QLatin1String("covering index")) {
        // 400 rows, and an index that covers them holding 100 (made partial,
        // then named whole): SQLite answers a plain read of the table
        // from it. Another table's page is damaged.
        made.name = QStringLiteral("w");
        if (!makeKeyedTable(path,
                            QStringLiteral("CREATE TABLE w(k INTEGER PRIMARY KEY, v TEXT) "
                                           "WITHOUT ROWID"),
                            made.name, 400))
            return made;
        made.texts = textsOf(path, made.name);
        DBTestKit::sqlite3(path,
                           QStringLiteral("CREATE INDEX wi ON w(v) WHERE k <= 100; PRAGMA "
                                          "writable_schema = ON; UPDATE sqlite_master SET "
                                          "sql = 'CREATE INDEX wi ON w(v)' WHERE name = "
                                          "'wi';\n"));
        if (DBTestKit::rows(path, QStringLiteral("SELECT k, v FROM w")).size() != 100
            || !damagePage(path, middleLeafPageOf(path, QStringLiteral("big"))))
            return made;
        made.readable = 400;
        made.lost = lostRows(QStringLiteral("big"));
    } else if (fixture == QLatin1String("two damaged leaves")) {
        // 8,000 rows and an index on them; two leaves far apart zeroed.
        made.name = QStringLiteral("r");
        if (!makeKeyedTable(path,
                            QStringLiteral("CREATE TABLE r(k INTEGER PRIMARY KEY, v TEXT); "
                                           "CREATE INDEX rv ON r(v)"),
                            made.name, 8000))
            return made;
        made.texts = textsOf(path, made.name);
        const QStringList leaves = leavesInKeyOrder(path, made.name);
        const QString first = leaves.value(leaves.size() / 4);
        const QString second = leaves.value(leaves.size() * 3 / 4);
        if (leaves.size() < 8 || !writePage(path, pageOfLeaf(first), QByteArray(4096, '\0'))
            || !writePage(path, pageOfLeaf(second), QByteArray(4096, '\0')))
            return made;
        made.readable = 8000 - cellsOfLeaf(first) - cellsOfLeaf(second);
        made.lost = lostRows(made.name, cellsOfLeaf(first) + cellsOfLeaf(second));
    } else if (fixture == QLatin1String("rowid out of order, then two damaged leaves")) {
        // 8,000 rows; the last row of a leaf at a quarter reads with a rowid
        // above every other, the leaves at a half and three quarters are zeroed.
        made.name = QStringLiteral("r");
        if (!makeKeyedTable(path, QStringLiteral("CREATE TABLE r(k INTEGER PRIMARY KEY, v TEXT)"),
                            made.name, 8000))
            return made;
        made.texts = textsOf(path, made.name);
        const QStringList leaves = leavesInKeyOrder(path, made.name);
        const QString first = leaves.value(leaves.size() / 2);
        const QString second = leaves.value(leaves.size() * 3 / 4);
        if (leaves.size() < 8 || !raiseLastRowid(path, pageOfLeaf(leaves.at(leaves.size() / 4)))
            || !writePage(path, pageOfLeaf(first), QByteArray(4096, '\0'))
            || !writePage(path, pageOfLeaf(second), QByteArray(4096, '\0')))
            return made;
        made.readable = 8000 - cellsOfLeaf(first) - cellsOfLeaf(second);
        made.lost = lostRows(made.name);
    } else if (fixture == QLatin1String("two damaged interior pages")) {
        // Pages of 512 bytes, 6,000 rows; two interior pages far apart
        // zeroed: only the rows below them are out of reach.
        made.name = QStringLiteral("r");
        if (DBTestKit::sqlite3(path, QStringLiteral("PRAGMA page_size = 512; VACUUM;\n")).isNull()
            || !makeKeyedTable(path,
                               QStringLiteral("CREATE TABLE r(k INTEGER PRIMARY KEY, v TEXT)"),
                               made.name, 6000))
            return made;
        made.texts = textsOf(path, made.name);
        const QStringList interior
            = DBTestKit::rows(path,
                              QStringLiteral("SELECT pageno, path FROM dbstat WHERE name = "
                                             "'r' AND pagetype = 'internal' AND path != "
                                             "'/' ORDER BY path"));
        int below = 0;
        for (const QString &page :
             { interior.value(interior.size() / 4), interior.value(interior.size() * 3 / 4) }) {
            below += DBTestKit::rows(path,
                                     QStringLiteral("SELECT sum(ncell) FROM dbstat WHERE name = "
                                                    "'r' AND pagetype = 'leaf' AND path LIKE "
                                                    "'%1%'")
                                         .arg(page.section(QLatin1Char('|'), 1)))
                         .value(0)
                         .toInt();
            if (!writePage(path, page.section(QLatin1Char('|'), 0, 0).toLongLong(),
                           QByteArray(512, '\0')))
                return made;
        }
        if (interior.size() < 8 || below < 2 || below > 1000)
            return made;
        made.readable = 6000 - below;
        made.lost = lostRows(made.name);
    } else if (fixture == QLatin1String("rowid out of order")) {
        // 3,000 rows; the last row of the third leaf from the end reads with
        // a rowid above every other, the leaf after it is zeroed, and the
        // last leaf is sound.
        made.name = QStringLiteral("r");
        if (!makeKeyedTable(path, QStringLiteral("CREATE TABLE r(k INTEGER PRIMARY KEY, v TEXT)"),
                            made.name, 3000))
            return made;
        made.texts = textsOf(path, made.name);
        const QStringList leaves = leavesInKeyOrder(path, made.name);
        if (leaves.size() < 4)
            return made;
        const qint64 zeroed
            = leaves.at(leaves.size() - 2).section(QLatin1Char('|'), 0, 0).toLongLong();
        if (!raiseLastRowid(
                path, leaves.at(leaves.size() - 3).section(QLatin1Char('|'), 0, 0).toLongLong())
            || !writePage(path, zeroed, QByteArray(4096, '\0')))
            return made;
        made.readable = 3000 - leaves.at(leaves.size() - 2).section(QLatin1Char('|'), 1).toInt();
        made.lost = lostRows(made.name);
    } else {
        // 5,000 rows WITHOUT ROWID; the middle leaf is zeroed.
        made.name = QStringLiteral("w");
        if (!makeKeyedTable(path,
                            QStringLiteral("CREATE TABLE w(k INTEGER PRIMARY KEY, v TEXT) "
                                           "WITHOUT ROWID"),
                            made.name, 5000))
            return made;
        made.texts = textsOf(path, made.name);
        const QStringList leaves = leavesInKeyOrder(path, made.name);
        const QString middle = leaves.value(leaves.size() / 2);
        if (leaves.size() < 3
            || !writePage(path, middle.section(QLatin1Char('|'), 0, 0).toLongLong(),
                          QByteArray(4096, '\0')))
            return made;
        made.readable = 5000 - middle.section(QLatin1Char('|'), 1).toInt();
        made.lost = lostRows(made.name);
    }
    return made;
}

} // namespace

class TestDbMendRepair : public QObject
{
    Q_OBJECT

private slots:
    // A damaged basicInfo.db: replaced by a copy that passes the check, with
    // its schema, the untouched tables' values (the longest the value bound
    // allows among them) and its mode; the damaged file stays beside it,
    // byte for byte.
    void repairsTheDamagedFile()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("repair"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false);
        QVERIFY(!DBTestKit::sqlite3(path,
                                    QStringLiteral("CREATE TABLE longest (v); INSERT INTO longest "
                                                   "VALUES (randomblob(%1)), (replace(hex("
                                                   "zeroblob(%1 / 4)), '0', char(0) || 'x'));\n")
                                        .arg(DBIntegrity::kMaxValueBytes))
                     .isNull());
        const QStringList longest = exactRowsOf(path, QStringLiteral("longest"));
        QCOMPARE(longest.filter(QStringLiteral(":%1:").arg(DBIntegrity::kMaxValueBytes)).size(), 2);
        QVERIFY(damagePage(path, middleLeafPageOf(path, QStringLiteral("big"))));
        const QByteArray damagedDigest = DBTestKit::fileDigest(path);
        QVERIFY(DBTestKit::sqlite3(path, QStringLiteral("PRAGMA integrity_check;\n"))
                != QStringLiteral("ok\n"));

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::sqlite3(path, QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                      "= 'table' ORDER BY name")),
                 (QStringList { "big", "keep", "longest" }));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT * FROM keep ORDER BY id")),
                 (QStringList { "1|one", "2|二", "3|it's" }));
        QCOMPARE(exactRowsOf(path, QStringLiteral("longest")), longest);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        const QStringList kept = damagedCopies(dir, QStringLiteral("basicInfo.db"));
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().contains(QRegularExpression(QStringLiteral("\\.damaged-\\d{14}$"))));
        QCOMPARE(DBTestKit::fileDigest(dir + QLatin1Char('/') + kept.first()), damagedDigest);
        QCOMPARE(leftovers(dir), QStringList());
    }

    // Each of the user's files, made by the program itself, its texts holding
    // U+0000 and blobs, with a damaged page in one table: repaired, every
    // other table's values as they were byte for byte and what the damaged
    // table still held; the file's definitions (text primary keys and their
    // automatic indexes, the chats' indexes) kept.
    void repairsTheProgramsOwnFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("damagedTable");
        QTest::newRow("basicInfo.db") << "basicInfo.db" << "loginInfo";
        QTest::newRow("rooms") << "basicInfo.db" << "mucrecord";
        QTest::newRow("localDataNew.db") << "localDataNew.db" << "msgrecord_c3";
        QTest::newRow("agentDataNew.db") << "agentDataNew.db" << "agentMessage_c3";
    }

    void repairsTheProgramsOwnFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, damagedTable);
        const QString root = TestSupport::makeCaseDir(QStringLiteral("program"));
        const ProgramFile file = makeProgramFile(name, root);
        QVERIFY(!file.path.isEmpty());
        const QStringList tables = tablesOf(file.path);
        QVERIFY2(tables.contains(damagedTable), qPrintable(tables.join(QLatin1Char(' '))));
        QList<QPair<QString, int>> counts;
        for (const QString &table : tables)
            counts.append({ table, 3 });
        counts.append({ damagedTable, 1500 });
        QVERIFY(addRowsToTables(file.path, counts));
        const QMap<QString, QStringList> before = exactRowsOfTables(file.path, tables);
        QVERIFY(before.value(damagedTable).filter(QStringLiteral("blob:24:")).size() >= 500);
        const QString definitions = QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                                   "sqlite_master ORDER BY type, name");
        const QStringList schema = DBTestKit::rows(file.path, definitions);
        // The table's own last leaf: the file's last page may be one of its
        // index's, whose damage loses no row.
        QVERIFY(damagePage(file.path, lastLeafPageOf(file.path, damagedTable)));
        QVERIFY(DBTestKit::sqlite3(file.path, QStringLiteral("PRAGMA integrity_check;\n"))
                != QStringLiteral("ok\n"));

        const MendResult result = runMend(mendArguments(file.dataPath, file.agentPath, file.code));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::sqlite3(file.path, QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        QCOMPARE(DBTestKit::rows(file.path, definitions), schema);
        const QMap<QString, QStringList> afterAll = exactRowsOfTables(file.path, tables);
        for (const QString &table : tables) {
            const QStringList after = afterAll.value(table);
            if (table != damagedTable) {
                QCOMPARE(after, before.value(table));
                continue;
            }
            QVERIFY(after.size() > 1000);
            for (const QString &row : after)
                QVERIFY2(before.value(table).contains(row), qPrintable(row));
            // The table's index counts the rows lost.
            QCOMPARE(result.errorLines,
                     QStringList { file.path + QStringLiteral(": repaired; ")
                                   + lostRows(table, before.value(table).size() - after.size()) });
        }
    }

    // Every row a damaged file can read is kept, read from the table itself
    // and from both its ends, whatever its key: a table WITHOUT ROWID whose
    // index covering it holds a quarter of its rows, a rowid table whose
    // forward reading ends on a rowid above every other before a damaged
    // leaf (the leaf past that is read backwards), a table WITHOUT ROWID with
    // its middle leaf zeroed (the rows past it are read backwards). A rowid
    // table is read on past a damaged page from the next key a seek reaches,
    // in both directions: the rows between two damaged leaves are kept, and
    // of a damaged interior page only the rows below it are lost. The report
    // says how many rows were lost where the table's index counts them.
    void readableRowsAreKept_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("WITHOUT ROWID, a short covering index") << "covering index";
        QTest::newRow("rowid out of order, then a damaged leaf") << "rowid out of order";
        QTest::newRow("WITHOUT ROWID, a middle leaf zeroed") << "middle leaf zeroed";
        QTest::newRow("two damaged leaves far apart") << "two damaged leaves";
        QTest::newRow("rowid out of order, then two damaged leaves")
            << "rowid out of order, then two damaged leaves";
        QTest::newRow("two damaged interior pages") << "two damaged interior pages";
    }

    void readableRowsAreKept()
    {
        QFETCH(QString, fixture);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("readable"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false, 1000);
        const DamagedTable damaged = makeDamagedTable(path, fixture);
        QVERIFY(damaged.readable > 0);
        QVERIFY(DBTestKit::sqlite3(path, QStringLiteral("PRAGMA integrity_check;\n"))
                != QStringLiteral("ok\n"));

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ") + damaged.lost });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::sqlite3(path, QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        const QStringList kept = textsOf(path, damaged.name);
        QCOMPARE(kept.size(), damaged.readable);
        QCOMPARE(QSet<QString>(kept.begin(), kept.end()).size(), kept.size());
        for (const QString &text : kept)
            QVERIFY2(damaged.texts.contains(text), qPrintable(text));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT * FROM keep ORDER BY id")),
                 (QStringList { "1|one", "2|二", "3|it's" }));
    }

    // The values a file sets in its header stay after a repair: its page
    // size, vacuum mode, user version and application id.
    void headerValuesAreKept_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("autoVacuum"); // as "PRAGMA auto_vacuum" answers
        QTest::addColumn<QString>("userVersion");
        QTest::addColumn<QString>("applicationId");
        QTest::newRow("full vacuum") << 4096 << "1"
                                     << "7"
                                     << "1414944325";
        QTest::newRow("incremental vacuum, pages of 8 KiB") << 8192 << "2"
                                                            << "-3"
                                                            << "-1";
    }

    void headerValuesAreKept()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, autoVacuum);
        QFETCH(QString, userVersion);
        QFETCH(QString, applicationId);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("header"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        QVERIFY(!DBTestKit::sqlite3(path,
                                    QStringLiteral("PRAGMA page_size = %1; PRAGMA auto_vacuum = "
                                                   "%2; PRAGMA user_version = %3; PRAGMA "
                                                   "application_id = %4;\n")
                                        .arg(pageSize)
                                        .arg(autoVacuum, userVersion, applicationId))
                     .isNull());
        makeDatabase(path, false, 2000);
        const QString header = QStringLiteral("SELECT * FROM pragma_page_size, pragma_auto_vacuum, "
                                              "pragma_user_version, pragma_application_id");
        const QStringList values {
            QStringLiteral("%1|%2|%3|%4").arg(pageSize).arg(autoVacuum, userVersion, applicationId)
        };
        QCOMPARE(DBTestKit::rows(path, header), values);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek((middleLeafPageOf(path, QStringLiteral("big")) - 1) * pageSize + 8));
        QCOMPARE(file.write(QByteArray(3000, '\x5a')), qint64(3000));
        file.close();
        QVERIFY(DBTestKit::sqlite3(path, QStringLiteral("PRAGMA integrity_check;\n"))
                != QStringLiteral("ok\n"));

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::rows(path, header), values);
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT * FROM keep ORDER BY id")),
                 (QStringList { "1|one", "2|二", "3|it's" }));
    }

    // Codes naming several files replace only the damaged one.
    void onlyTheDamagedFileIsReplaced_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("code 4") << 4;
        QTest::newRow("code 5") << 5;
    }

    void onlyTheDamagedFileIsReplaced()
    {
        QFETCH(int, code);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("several"));
        const QString agentDir = dir + QStringLiteral("/channel1");
        makeDatabase(dir + QStringLiteral("/basicInfo.db"), false, 200);
        makeDatabase(dir + QStringLiteral("/localDataNew.db"), true);
        makeDatabase(agentDir + QStringLiteral("/agentDataNew.db"), false, 200);
        const QByteArray basic = DBTestKit::fileDigest(dir + QStringLiteral("/basicInfo.db"));
        const QByteArray agent = DBTestKit::fileDigest(agentDir + QStringLiteral("/agentDataNew.db"));

        const MendResult result = runMend(mendArguments(dir, agentDir, code));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.errorLines.size(), code == 4 ? 2 : 3);
        QCOMPARE(DBTestKit::fileDigest(dir + QStringLiteral("/basicInfo.db")), basic);
        QCOMPARE(DBTestKit::fileDigest(agentDir + QStringLiteral("/agentDataNew.db")), agent);
        QCOMPARE(DBTestKit::sqlite3(dir + QStringLiteral("/localDataNew.db"),
                                    QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        QCOMPARE(damagedCopies(dir, QStringLiteral("localDataNew.db")).size(), 1);
        QCOMPARE(damagedCopies(dir, QStringLiteral("basicInfo.db")).size(), 0);
        QCOMPARE(damagedCopies(agentDir, QStringLiteral("agentDataNew.db")).size(), 0);
    }

    // What cannot be repaired is left exactly as it was, without temporary
    // files, and reported with a non-zero exit.
    void failuresLeaveEverything_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("arguments");
        const QStringList normal { "datapath:%1", "agentDataPath:", "repariType:1",
                                   "environment:PRD" };
        QTest::newRow("garbage") << "garbage" << normal;
        QTest::newRow("held open past the bound") << "held" << normal;
        QTest::newRow("three arguments")
            << "damaged" << QStringList { "datapath:%1", "agentDataPath:", "repariType:1" };
        QTest::newRow("arguments out of order")
            << "damaged"
            << QStringList { "agentDataPath:", "datapath:%1", "repariType:1", "environment:PRD" };
        QTest::newRow("code 0") << "damaged"
                                << QStringList { "datapath:%1", "agentDataPath:", "repariType:0",
                                                 "environment:PRD" };
        QTest::newRow("code not a number")
            << "damaged"
            << QStringList { "datapath:%1", "agentDataPath:", "repariType:x", "environment:PRD" };
        QTest::newRow("unknown environment")
            << "damaged"
            << QStringList { "datapath:%1", "agentDataPath:", "repariType:1", "environment:DEV" };
        QTest::newRow("relative data path")
            << "damaged"
            << QStringList { "datapath:rel", "agentDataPath:", "repariType:1", "environment:PRD" };
    }

    void failuresLeaveEverything()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, arguments);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("failure"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        if (state == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(10000, 'g'));
        } else {
            makeDatabase(path, true);
        }
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%1"), dir);
        const QStringList before = DBTestKit::folderSnapshot(dir);
        QFile holder(path);
        if (state == QLatin1String("held"))
            QVERIFY(holder.open(QIODevice::ReadOnly));
        const MendResult result = runMend(arguments, 0.02);
        holder.close();
        QVERIFY(result.exitCode > 0);
        QCOMPARE(result.errorLines.size(), 1);
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // The rebuild plays the damaged file's own schema text: whatever that text
    // holds besides SQL runs nothing, writes no other file and is no repair.
    void hostileSchemaRunsNothing_data()
    {
        QTest::addColumn<QString>("tail"); // after "CREATE TABLE t(a);", %1 the canary
        QTest::newRow(".shell") << "\n.shell touch %1\n";
        QTest::newRow(".system") << "\n.system touch %1\n";
        QTest::newRow(".output") << "\n.output %1\n";
        QTest::newRow("ATTACH") << " ATTACH '%1' AS other; CREATE TABLE other.x(a)";
        QTest::newRow("VACUUM INTO") << " VACUUM INTO '%1'";
    }

    void hostileSchemaRunsNothing()
    {
        QFETCH(QString, tail);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("hostile"));
        const QString outside = TestSupport::makeCaseDir(QStringLiteral("outside"));
        const QString canary = outside + QStringLiteral("/canary");
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false);
        const QString schema = QStringLiteral("CREATE TABLE t(a);") + tail.arg(canary);
        DBTestKit::sqlite3(
            path,
            QStringLiteral("CREATE TABLE t(a); PRAGMA writable_schema=ON; "
                           "UPDATE sqlite_master SET sql='%1' WHERE name='t';")
                .arg(QString(schema).replace(QLatin1Char('\''), QStringLiteral("''"))));
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT sql FROM sqlite_master WHERE name "
                                                "= 't'"))
                     .join(QLatin1Char('\n'))
                     .trimmed(),
                 schema.trimmed());
        damage(path);
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QVERIFY2(!QFileInfo::exists(canary), "the schema text ran");
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.errorLines.size(), 1);
        QVERIFY2(result.errorLines.first().endsWith(QStringLiteral(", left as it is")),
                 qPrintable(result.errorLines.first()));
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // Statements hidden in a damaged file's schema text are not run by the
    // rebuild: a query without end, a table filled by a query, a row made
    // by a function, a hand-made schema change. The whole repair is refused
    // and the folder stays as it was.
    void hostileStatementsAreNotReplayed_data()
    {
        QTest::addColumn<QString>("tail"); // after "CREATE TABLE t(a);"
        QTest::newRow("recursive WITH")
            << " WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
               "SELECT count(*) FROM c";
        QTest::newRow("table made by a query")
            << " CREATE TABLE filler AS SELECT randomblob(100000) AS b";
        QTest::newRow("row made by a function") << " INSERT INTO keep VALUES (9, randomblob(64))";
        QTest::newRow("row made by a query") << " INSERT INTO keep SELECT id + 10, name FROM keep";
        QTest::newRow("schema rewritten by hand")
            << " PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
               "'CREATE TABLE keep(id INTEGER PRIMARY KEY)' WHERE name = 'keep'";
        QTest::newRow("rows deleted") << " DELETE FROM keep";
        QTest::newRow("temporary table") << " CREATE TEMP TABLE shadow(a)";
    }

    void hostileStatementsAreNotReplayed()
    {
        QFETCH(QString, tail);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("replay"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false, 1000);
        DBTestKit::sqlite3(path, QStringLiteral("CREATE TABLE t(a);"));
        setTableText(path, QStringLiteral("CREATE TABLE t(a);") + tail);
        damage(path);
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.errorLines.size(), 1);
        // One schema entry holding more than its own definition is refused
        // before anything is replayed.
        QVERIFY2(result.errorLines.first().contains(
                     QStringLiteral("its schema entry \"t\" holds more than one statement"))
                     && result.errorLines.first().endsWith(QStringLiteral(", left as it is")),
                 qPrintable(result.errorLines.first()));
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A damaged file whose schema asks for unbounded work: a statement hidden
    // after a table's definition that builds a huge value, an index or a
    // CHECK constraint whose expression makes huge values for every row,
    // beyond the longest value or within it. Each is ended by the bound the
    // report names, on values or, within them, on time (scaled down here,
    // a small part of the work asked for), and leaves the folder as it was.
    void hostileSchemasEndInTime_data()
    {
        QTest::addColumn<QString>("setup"); // on t(a INTEGER PRIMARY KEY, b) of 2,000 rows
        QTest::addColumn<QString>("bound"); // what the report says ended it
        const QString a500(500, QLatin1Char('a'));
        const QString valueBound = QStringLiteral("(the rebuild failed: string or blob too big|its "
                                                  "check did not finish within its bounds)");
        QTest::newRow("statement after a definition")
            << QStringLiteral("CREATE TABLE z(a); PRAGMA writable_schema=ON; UPDATE sqlite_master "
                              "SET sql = 'CREATE TABLE z(a); INSERT INTO t VALUES(NULL, "
                              "replace(replace(replace(''%1'', ''a'', ''%1''), ''a'', ''%1''), "
                              "''a'', ''aa''))' WHERE name = 'z';")
                   .arg(a500)
            << "its schema entry \"z\" holds more than one statement or no definition";
        QTest::newRow("costly index")
            << "CREATE INDEX ci ON t(b); PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql "
               "= 'CREATE INDEX ci ON t(length(hex(zeroblob(60000000 + b))))' WHERE name = 'ci';"
            << valueBound;
        QTest::newRow("costly index within the longest value")
            << "CREATE INDEX ci ON t(b); PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql "
               "= 'CREATE INDEX ci ON t(length(hex(zeroblob(30000000 + b))))' WHERE name = 'ci';"
            << "(the rebuild took too long|its check did not finish within its bounds)";
        QTest::newRow("costly CHECK")
            << "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'CREATE TABLE t(a "
               "INTEGER PRIMARY KEY, b CHECK(length(hex(zeroblob(60000000 + b))) > 0))' WHERE "
               "name = 't';"
            << valueBound;
    }

    void hostileSchemasEndInTime()
    {
        QFETCH(QString, setup);
        QFETCH(QString, bound);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("costly"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        QVERIFY(!DBTestKit::sqlite3(path,
                                    QStringLiteral("CREATE TABLE t(a INTEGER PRIMARY KEY, b); "
                                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                   "SELECT i + 1 FROM n WHERE i < 2000) INSERT "
                                                   "INTO t SELECT i, i FROM n;\n")
                                        + setup + QLatin1Char('\n'))
                     .isNull());
        makeDatabase(path, false, 300);
        damageLastPage(path);
        const QStringList before = DBTestKit::folderSnapshot(dir);

        // Every bound of the repair program is 600 s unscaled; the index's
        // 2,000 values within the longest take minutes together.
        const MendResult result = runMend(mendArguments(dir, QString(), 1), 0.01);
        QVERIFY2(refusedInOneLine(result), qPrintable(result.errorLines.join(QLatin1Char('\n'))));
        QVERIFY2(result.errorLines.first().contains(QRegularExpression(
                     QLatin1Char(' ') + bound + QStringLiteral(", left as it is$"))),
                 qPrintable(result.errorLines.first()));
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // Tables and indexes take a page each however little they hold: a
    // schema of many of them is rebuilt whole.
    void manyDefinitionsFitTheSizeBound()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("many"));
        const QString path = dir + QStringLiteral("/localDataNew.db");
        // 200 tables of 100 unique columns: 20,200 first pages, 79 MiB.
        QStringList columns;
        for (int column = 0; column < 100; ++column)
            columns << QStringLiteral("c%1 TEXT UNIQUE").arg(column);
        QString definitions = QStringLiteral("BEGIN;\n");
        for (int table = 0; table < 200; ++table)
            definitions += QStringLiteral("CREATE TABLE \"msgrecord_chat%1\"(%2);\n")
                               .arg(table)
                               .arg(columns.join(QStringLiteral(", ")));
        QVERIFY(!DBTestKit::sqlite3(path, definitions + QStringLiteral("COMMIT;\n")).isNull());
        makeDatabase(path, false, 300);
        damageLastPage(path);

        const MendResult result = runMend(mendArguments(dir, QString(), 2));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                      "name LIKE 'sqlite_autoindex_msgrecord%'")),
                 QStringList { "20000" });
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT * FROM keep ORDER BY id")),
                 (QStringList { "1|one", "2|二", "3|it's" }));
    }

    // A trigger that writes on every insert is defined once the rows are
    // in: the replayed rows fire nothing. Indexes come then too; the
    // planner's statistics are left out.
    void triggersComeAfterTheRows()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("trigger"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false, 1000);
        DBTestKit::sqlite3(path,
                           QStringLiteral("CREATE TABLE sink(v); CREATE TABLE t(a); "
                                          "INSERT INTO t VALUES (1), (2), (3); "
                                          "CREATE INDEX t_a ON t(a); ANALYZE; "
                                          "CREATE TRIGGER grow AFTER INSERT ON t BEGIN "
                                          "INSERT INTO sink VALUES (new.a); END;"));
        damage(path);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM sink")),
                 QStringList { "0" });
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT a FROM t ORDER BY a")),
                 (QStringList { "1", "2", "3" }));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                      "= 'trigger'")),
                 QStringList { "grow" });
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                "= 'index'")),
                 QStringList { "t_a" });
    }

    // A side file that is a pipe is never read (reading it waits for ever):
    // the file is left as it is, at once.
    void sideFilesThatAreNotRegular_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("-wal") << "-wal";
        QTest::newRow("-journal") << "-journal";
        QTest::newRow("-shm") << "-shm";
    }

    void sideFilesThatAreNotRegular()
    {
        QFETCH(QString, suffix);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("fifo"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, true, 1000);
        QCOMPARE(::mkfifo(QFile::encodeName(path + suffix).constData(), 0600), 0);
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.errorLines,
                 QStringList { path
                               + QStringLiteral(": its %1 file is not a regular file, left as "
                                                "it is")
                                     .arg(suffix) });
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A damaged file beside the -wal of another database reads as that
    // database and passes the check: the log changes its tables, so it is
    // not called sound. A file whose own log holds only rows still is.
    void aLogThatChangesTheTables_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("another database's log") << true;
        QTest::newRow("its own log of rows") << false;
    }

    void aLogThatChangesTheTables()
    {
        QFETCH(bool, foreign);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("wal"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        const QString other = TestSupport::makeCaseDir(QStringLiteral("other"))
            + QStringLiteral("/other.db");
        if (foreign) {
            makeDatabase(path, true, 1000);
            DBTestKit::sqlite3(other, QStringLiteral("PRAGMA journal_mode=WAL;"));
        } else {
            makeDatabase(path, false, 1000);
            DBTestKit::sqlite3(path, QStringLiteral("PRAGMA journal_mode=WAL;"));
            QVERIFY(QFile::copy(path, other));
        }
        QVERIFY(copyLiveLog(other, path,
                            { foreign ? QStringLiteral("CREATE TABLE elsewhere(x)")
                                      : QStringLiteral("INSERT INTO keep VALUES (4, 'four')") }));
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        if (foreign) {
            QCOMPARE(result.exitCode, 1);
            QCOMPARE(result.errorLines,
                     QStringList { path
                                   + QStringLiteral(": its -wal file changes its tables and may "
                                                    "be another database's, left as it is") });
        } else {
            QCOMPARE(result.exitCode, 0);
            QCOMPARE(result.errorLines,
                     QStringList { path + QStringLiteral(": sound, left as it is") });
        }
        // Not even an index of the log (-shm) is made beside it.
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A damaged file beside the log of another database with the same pages
    // (a copy of it that went on) still fails the check: it is rebuilt from
    // its own pages alone, the log left out and kept, byte for byte, with
    // the damaged copy, and the report says so.
    void aForeignLogIsLeftOutOfTheRebuild()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("foreignlog"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        const QString other = TestSupport::makeCaseDir(QStringLiteral("otherlog"))
            + QStringLiteral("/other.db");
        makeDatabase(path, false, 1000);
        QVERIFY(QFile::copy(path, other));
        damage(path);
        const QByteArray damagedDigest = DBTestKit::fileDigest(path);
        QVERIFY(copyLiveLog(other, path,
                            { QStringLiteral("PRAGMA journal_mode=WAL"),
                              QStringLiteral("CREATE TABLE elsewhere(x)"),
                              QStringLiteral("INSERT INTO elsewhere VALUES ('not yours')") }));
        const QByteArray logDigest = DBTestKit::fileDigest(path + QStringLiteral("-wal"));

        const MendResult result = runMend(mendArguments(dir, QString(), 1), 0.01);
        QCOMPARE(result.errorLines,
                 QStringList { path
                               + QStringLiteral(": repaired; its -wal file changes its tables "
                                                "and may be another database's: left out and "
                                                "kept with the damaged copy; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                      "= 'table' ORDER BY name")),
                 (QStringList { "big", "keep" }));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        const QStringList kept = damagedCopies(dir, QStringLiteral("basicInfo.db"));
        const QString damagedCopy = dir + QLatin1Char('/')
            + kept.filter(QRegularExpression(QStringLiteral("\\.damaged-[0-9-]+$"))).value(0);
        QCOMPARE(DBTestKit::fileDigest(damagedCopy), damagedDigest);
        QCOMPARE(DBTestKit::fileDigest(damagedCopy + QStringLiteral("-wal")), logDigest);
        QCOMPARE(leftovers(dir), QStringList());
    }

    // The program killed in the middle of a batch leaves a hot -journal
    // beside localDataNew.db. It is rolled back on the working copy, as the
    // program's next open rolls it back: with nothing else wrong the file is
    // sound and left as it is; with a damaged page too it is rebuilt from
    // the committed rows, and the journal stays with the damaged copy.
    void aCrashJournalIsRolledBack_data()
    {
        QTest::addColumn<bool>("damagedPage");
        QTest::newRow("journal only") << false;
        QTest::newRow("journal and a damaged page") << true;
    }

    void aCrashJournalIsRolledBack()
    {
        QFETCH(bool, damagedPage);
        const QString root = TestSupport::makeCaseDir(QStringLiteral("journal"));
        const ProgramFile file = makeProgramFile(QStringLiteral("localDataNew.db"), root);
        QVERIFY(!file.path.isEmpty());
        QVERIFY(addRowsToTables(file.path, { { QStringLiteral("msgrecord_c1"), 200 },
                                        { QStringLiteral("msgrecord_c3"), 600 } }));
        const QStringList tables = tablesOf(file.path);
        const QMap<QString, QStringList> committed = exactRowsOfTables(file.path, tables);
        const qint64 page = middleLeafPageOf(file.path, QStringLiteral("msgrecord_c3"));
        // A batch that spills its pages into the file, killed before it ends.
        DBTestKit::sqlite3(file.path,
                           QStringLiteral("PRAGMA cache_size = 10; BEGIN; DELETE FROM "
                                          "msgrecord_c1; CREATE TABLE batch(v); WITH RECURSIVE "
                                          "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                          "i < 5000) INSERT INTO batch SELECT randomblob(200) "
                                          "FROM n;\n.system kill -9 $PPID\n"));
        const QString journal = file.path + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);
        if (damagedPage)
            QVERIFY(damagePage(file.path, page));
        const QString dir = QFileInfo(file.path).path();
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(file.dataPath, QString(), 2));
        if (!damagedPage) {
            QCOMPARE(result.errorLines,
                     QStringList { file.path
                                   + QStringLiteral(": sound once its -journal is rolled back, "
                                                    "left as it is") });
            QCOMPARE(result.exitCode, 0);
            QCOMPARE(DBTestKit::folderSnapshot(dir), before);
        } else {
            const QString table = QStringLiteral("msgrecord_c3");
            QCOMPARE(result.errorLines,
                     QStringList { file.path + QStringLiteral(": repaired; ")
                                   + lostRows(table,
                                              committed.value(table).size()
                                                  - exactRowsOf(file.path, table).size()) });
            QCOMPARE(result.exitCode, 0);
            QVERIFY(!QFileInfo::exists(journal));
            QCOMPARE(damagedCopies(dir, QStringLiteral("localDataNew.db"))
                         .filter(QStringLiteral("-journal"))
                         .size(),
                     1);
        }
        // Opened as the program opens it: the committed rows, nothing of the batch.
        QCOMPARE(DBTestKit::sqlite3(file.path, QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        QCOMPARE(tablesOf(file.path), tables);
        const QMap<QString, QStringList> afterAll = exactRowsOfTables(file.path, tables);
        for (const QString &table : tables) {
            const QStringList after = afterAll.value(table);
            if (damagedPage && table == QLatin1String("msgrecord_c3")) {
                QVERIFY(after.size() > 300);
                for (const QString &row : after)
                    QVERIFY2(committed.value(table).contains(row), qPrintable(row));
                continue;
            }
            QCOMPARE(after, committed.value(table));
        }
    }

    // A value the rebuilt file would store otherwise than the damaged one
    // (a column whose type was changed by hand after the value was stored)
    // is told before anything is replaced: the table is named and the file
    // left as it is.
    void aRebuildThatChangesAValueIsRefused()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("compare"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false, 1000);
        QVERIFY(!DBTestKit::sqlite3(path,
                                    QStringLiteral("CREATE TABLE typed (id INTEGER PRIMARY KEY, n "
                                                   "TEXT); INSERT INTO typed VALUES (1, '12'); "
                                                   "PRAGMA writable_schema = ON; UPDATE "
                                                   "sqlite_master SET sql = 'CREATE TABLE typed "
                                                   "(id INTEGER PRIMARY KEY, n INTEGER)' WHERE "
                                                   "name = 'typed';\n"))
                     .isNull());
        QVERIFY(damagePage(path, middleLeafPageOf(path, QStringLiteral("big"))));
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path
                               + QStringLiteral(": the rebuilt table \"typed\" differs from the "
                                                "rows the damaged file reads, left as it is") });
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // A limit on the size of the files the helper writes ("ulimit -f") is a
    // full disk to it, whichever of its files meets the limit: the check's
    // copy, the working copy of a log or the rebuilt file. It ends by itself
    // and says so, and the folder is as it was, without its working files.
    void aFileSizeLimitIsAFullDisk_data()
    {
        QTest::addColumn<QString>("meets"); // the file that meets the limit
        QTest::newRow("the check's copy") << "check";
        QTest::newRow("the copy of a log") << "log";
        QTest::newRow("the rebuilt file") << "rebuilt";
    }

    void aFileSizeLimitIsAFullDisk()
    {
        QFETCH(QString, meets);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("sizelimit"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        qint64 limit = 0;
        if (meets == QLatin1String("log")) {
            // A sound file whose log holds ten times its rows.
            makeDatabase(path, false, 300);
            DBTestKit::sqlite3(path, QStringLiteral("PRAGMA journal_mode=WAL;"));
            const QString other = TestSupport::makeCaseDir(QStringLiteral("sizelimitlog"))
                + QStringLiteral("/other.db");
            QVERIFY(QFile::copy(path, other));
            QVERIFY(copyLiveLog(other, path,
                                { QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 301 UNION ALL "
                                                 "SELECT i + 1 FROM n WHERE i < 3300) INSERT "
                                                 "INTO big SELECT i, hex(randomblob(60)) FROM "
                                                 "n") }));
            limit = QFileInfo(path).size() + 16 * 4096;
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 2 * limit);
        } else {
            // Three unique columns of random texts, their indexes packed by
            // VACUUM: the rebuild, which adds the rows in the order of their
            // rowids, makes larger indexes.
            makeDatabase(path, false, 1000);
            QVERIFY(!DBTestKit::sqlite3(path,
                                        QStringLiteral("CREATE TABLE u(id INTEGER PRIMARY KEY, a "
                                                       "TEXT UNIQUE, b TEXT UNIQUE, c TEXT "
                                                       "UNIQUE); WITH RECURSIVE n(i) AS (SELECT 1 "
                                                       "UNION ALL SELECT i + 1 FROM n WHERE i < "
                                                       "4000) INSERT INTO u SELECT i, "
                                                       "hex(randomblob(30)), hex(randomblob(30)), "
                                                       "hex(randomblob(30)) FROM n; VACUUM;\n"))
                         .isNull());
            QVERIFY(damagePage(path, middleLeafPageOf(path, QStringLiteral("big"))));
            const qint64 size = QFileInfo(path).size();
            limit = meets == QLatin1String("check") ? size / 2 : size + 8 * 4096;
        }
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result
            = runMend(mendArguments(dir, QString(), 1), 1.0, limit);
        QVERIFY2(refusedInOneLine(result), qPrintable(result.errorLines.join(QLatin1Char('\n'))));
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // basicInfo.db a link to a damaged file elsewhere: the file it names is
    // repaired in its own folder, the damaged copy kept beside it, and the
    // link stays as it was.
    void aLinkedFileIsRepairedThroughItsLink_data()
    {
        QTest::addColumn<QString>("target"); // what the link names; %1 the case's folder
        QTest::addColumn<bool>("chained"); // through a second link
        QTest::newRow("an absolute link") << "%1/elsewhere/real.db" << false;
        QTest::newRow("a relative link") << "../elsewhere/real.db" << false;
        QTest::newRow("a link to a link") << "%1/middle/link.db" << true;
    }

    void aLinkedFileIsRepairedThroughItsLink()
    {
        QFETCH(QString, target);
        QFETCH(bool, chained);
        const QString root = TestSupport::makeCaseDir(QStringLiteral("linked"));
        const QString dir = root + QStringLiteral("/user");
        const QString real = root + QStringLiteral("/elsewhere/real.db");
        QVERIFY(QDir().mkpath(dir));
        makeDatabase(real, false, 1000);
        QVERIFY(damagePage(real, middleLeafPageOf(real, QStringLiteral("big"))));
        const QByteArray damagedDigest = DBTestKit::fileDigest(real);
        if (chained) {
            QVERIFY(QDir().mkpath(root + QStringLiteral("/middle")));
            QVERIFY(QFile::link(real, root + QStringLiteral("/middle/link.db")));
        }
        const QString path = dir + QStringLiteral("/basicInfo.db");
        const QByteArray link = QFile::encodeName(target.replace(QStringLiteral("%1"), root));
        QCOMPARE(::symlink(link.constData(), QFile::encodeName(path).constData()), 0);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": repaired; ")
                               + lostRows(QStringLiteral("big")) });
        QCOMPARE(result.exitCode, 0);
        // The link alone in its folder, naming what it named.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot),
                 QStringList { "basicInfo.db" });
        QByteArray named(4096, '\0');
        named.resize(int(
            ::readlink(QFile::encodeName(path).constData(), named.data(), size_t(named.size()))));
        QCOMPARE(named, link);
        QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        QCOMPARE(DBTestKit::sqlite3(real, QStringLiteral("PRAGMA integrity_check;\n")),
                 QStringLiteral("ok\n"));
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT * FROM keep ORDER BY id")),
                 (QStringList { "1|one", "2|二", "3|it's" }));
        const QStringList kept = damagedCopies(QFileInfo(real).path(), QStringLiteral("real.db"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(DBTestKit::fileDigest(QFileInfo(real).path() + QLatin1Char('/') + kept.first()),
                 damagedDigest);
        QCOMPARE(leftovers(QFileInfo(real).path()), QStringList());
    }

    // A virtual table keeps its rows in shadow tables that only its module
    // writes: a file holding one (full-text search, an R-tree) is not
    // rebuilt, and the report says why.
    void virtualTablesAreNotRebuilt_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::newRow("FTS5") << "CREATE VIRTUAL TABLE vt USING fts5(x); INSERT INTO vt "
                                 "VALUES ('some words')";
        QTest::newRow("R-tree") << "CREATE VIRTUAL TABLE vt USING rtree(id, x0, x1); INSERT "
                                   "INTO vt VALUES (1, 2, 3)";
    }

    void virtualTablesAreNotRebuilt()
    {
        QFETCH(QString, definition);
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("virtual"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, false, 1000);
        QVERIFY(!DBTestKit::sqlite3(path, definition + QStringLiteral(";\n")).isNull());
        QVERIFY(damagePage(path, middleLeafPageOf(path, QStringLiteral("big"))));
        const QStringList before = DBTestKit::folderSnapshot(dir);

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path
                               + QStringLiteral(": its virtual table \"vt\" and its shadow "
                                                "tables are not rebuilt, left as it is") });
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(DBTestKit::folderSnapshot(dir), before);
    }

    // Killed while it rebuilds: the original is untouched. The next run
    // removes the working folder it left (a copy of the user's file), and
    // nothing else that only looks like one.
    void killedDuringTheRebuild()
    {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("killed"));
        const QString path = dir + QStringLiteral("/basicInfo.db");
        makeDatabase(path, true, 300000);
        const QByteArray before = DBTestKit::fileDigest(path);
        QProcess mend;
        mend.start(TestPaths::inBuildTree(TOVANE_DBMEND), mendArguments(dir, QString(), 1));
        QVERIFY(mend.waitForStarted());
        // The rebuild works in a folder beside the file. Looked for between
        // short sleeps: a loop without them takes the processor the mender
        // needs.
        QVERIFY(QTest::qWaitFor(
            [&] { return !leftovers(dir).isEmpty() || mend.state() != QProcess::Running; },
            std::numeric_limits<int>::max()));
        QVERIFY2(!leftovers(dir).isEmpty(), "no rebuild seen");
        ::kill(pid_t(mend.processId()), SIGKILL);
        QVERIFY(mend.waitForFinished());
        QCOMPARE(mend.exitStatus(), QProcess::CrashExit);
        QCOMPARE(DBTestKit::fileDigest(path), before);
        QCOMPARE(damagedCopies(dir, QStringLiteral("basicInfo.db")), QStringList());
        const QStringList left = leftovers(dir);
        QVERIFY(!left.isEmpty());

        // Names close to the working folder's, none of them one.
        const QString outside = TestSupport::makeCaseDir(QStringLiteral("killedoutside"));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/.dbmend-Out123")));
        QFile(outside + QStringLiteral("/.dbmend-Out123/basicInfo.db")).open(QIODevice::WriteOnly);
        const QStringList folders { ".dbmend-Notes1", ".dbmend-ABC", ".dbmend-ABCDEF.bak",
                                    "x.dbmend-ABCDEF", "dbmend-ABCDEF" };
        for (const QString &folder : folders) {
            QVERIFY(QDir().mkpath(dir + QLatin1Char('/') + folder));
            QFile file(dir + QLatin1Char('/') + folder
                       + (folder == QLatin1String(".dbmend-Notes1")
                              ? QStringLiteral("/notes.txt")
                              : QStringLiteral("/basicInfo.db")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile plainFile(dir + QStringLiteral("/.dbmend-File12"));
        QVERIFY(plainFile.open(QIODevice::WriteOnly));
        plainFile.close();
        QVERIFY(QFile::link(outside + QStringLiteral("/.dbmend-Out123"),
                            dir + QStringLiteral("/.dbmend-Link12")));
        const QStringList outsideBefore = DBTestKit::folderSnapshot(outside);
        // The file itself is sound by now, and small.
        QVERIFY(QFile::remove(path));
        makeDatabase(path, false, 100);
        QStringList expected = DBTestKit::folderSnapshot(dir);
        for (const QString &name : left)
            expected = expected.filter(QRegularExpression(
                QStringLiteral("^(?!") + QRegularExpression::escape(dir + QLatin1Char('/') + name)
                + QStringLiteral("[/ ])")));

        const MendResult result = runMend(mendArguments(dir, QString(), 1));
        QCOMPARE(result.errorLines,
                 QStringList { path + QStringLiteral(": sound, left as it is") });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(DBTestKit::folderSnapshot(dir), expected);
        QCOMPARE(DBTestKit::folderSnapshot(outside), outsideBefore);
    }
};

TOVANE_TEST_MAIN(TestDbMendRepair, QCoreApplication)
#include "tst_dbmend_repair.moc"
