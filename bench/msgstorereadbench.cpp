/*
 * Times the message store's history paging and keyword searches against the same SQL run straight
 * through the sqlite3 C API, and checks that both sides find the same rows. For each shape run()
 * has makeFile() build a database and leave the store open on it, opens a raw connection to the
 * same file, then runs the history and search cases over both. The raw side's statements are
 * traced from the store's own calls, so a change to the store's queries reaches both sides. A
 * mismatch clears m_agree, which run() returns; a missed time goal leaves it alone.
 */
#include "msgstorereadbench.h"

#include "benchsqlitetrace.h"
#include "benchstats.h"
#include "core/commonfun.h"
#include "messagegenerator.h"
#include "messages/dbmessage.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;

const QString kMe = QStringLiteral("bench");
const QString kRare = QStringLiteral("zebrafish");
const QString kCommon = QStringLiteral("kiwi");
// makeFile() plants the two words above but not this one, which makes it the search with no
// planted hit.
const QString kAbsent = QStringLiteral("qqxyzzy");
constexpr int kPage = 20;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The key msgrecord rows are filed under: the own full jid followed directly by the chat's.
// makeFile() writes it and the raw queries bind it, so both have to build it here.
QString pairOf(const QString &chatId)
{
    return CommonFun::toFullJid(kMe) + CommonFun::toFullJid(chatId);
}

// One row as the raw side reads it: every column, and the few the page's
// rules look at.
struct RawRow
{
    QString id;
    QString content;
    int messageType = 0;
    QString messageId;
};

// Prepares, binds (parameter i takes cycle[(i - 1) % size]), steps and reads
// every column of each row.
bool runRaw(sqlite3 *db, const QString &sql, const QVariantList &cycle,
            const std::function<void(const RawRow &)> &onRow)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr)
        != SQLITE_OK)
        return false;
    // The values repeat when there are more parameters than values: with three values and six
    // parameters, parameters 1 and 4 both take the first. A statement that repeats its conditions
    // thus needs one set only.
    const int parameters = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= parameters && !cycle.isEmpty(); ++i) {
        const QVariant &value = cycle.at((i - 1) % cycle.size());
        // The Qt type decides how a value is bound: integers, such as a page's row count, go in as
        // numbers and the rest as text.
        if (value.type() == QVariant::Int || value.type() == QVariant::LongLong) {
            sqlite3_bind_int64(statement, i, value.toLongLong());
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text at once; utf8 is gone at the end of this
            // block, before the first step reads the value.
            sqlite3_bind_text(statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    const int columns = sqlite3_column_count(statement);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        RawRow row;
        for (int column = 0; column < columns; ++column) {
            const auto *value
                = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            // The length is asked for after the text, so that it is the length of the UTF-8 form.
            // A NULL column gives a null pointer with length 0, and so an empty string. Columns
            // nobody looks at are converted too, to charge the raw side for reading whole rows.
            const QString text = QString::fromUtf8(value, sqlite3_column_bytes(statement, column));
            // The positions follow the column list of the INSERT in makeFile(): id is 0, content
            // 5, message_type 9 and messageid 16. A store query with another column order would
            // break the comparison.
            switch (column) {
            case 0:
                row.id = text;
                break;
            case 5:
                row.content = text;
                break;
            case 9:
                row.messageType = text.toInt();
                break;
            case 16:
                row.messageId = text;
                break;
            default:
                break;
            }
        }
        onRow(row);
    }
    sqlite3_finalize(statement);
    // The loop ends on whatever is not a row, so a failed step gives false here, after the rows
    // before it have already gone to onRow.
    return result == SQLITE_DONE;
}

// A history page through the C API: the first statement, then the second
// for what is missing, with the page's rules (blank type-0 rows skipped, a
// message id taken once).
QStringList rawPage(sqlite3 *db, const QString &first, bool firstIsBase, const QString &second,
                    const QString &pair, const QVariant &anchor, int count)
{
    QSet<QString> seen;
    QStringList ids;
    int rows = 0;
    const auto take = [&](const RawRow &row) {
        // Counted before the rules below drop a row, since the choice to run the second statement
        // rests on what the first returned, not on what was kept.
        ++rows;
        if (row.messageType == 0 && row.content.isEmpty())
            return;
        if (!row.messageId.isEmpty()) {
            if (seen.contains(row.messageId))
                return;
            seen.insert(row.messageId);
        }
        ids << row.id;
    };
    // firstIsBase tells which of the two statements also takes the pair; the other needs only the
    // anchor and the limit. The values have to stand in the order of the statement's placeholders.
    runRaw(db, first,
           firstIsBase ? QVariantList { pair, anchor, count } : QVariantList { anchor, count },
           take);
    // If the first statement returns 12 rows and 10 are kept, the second runs with a limit of 20 -
    // 10 = 10. If it returns 20 and 3 are dropped, the page stays at 17 and the second does not
    // run. Both share `seen`, so a message id found by both is taken once.
    if (rows < count)
        runRaw(db, second,
               firstIsBase ? QVariantList { anchor, count - ids.size() }
                           : QVariantList { pair, anchor, count - ids.size() },
               take);
    return ids;
}

// Sorting lets the two sides be compared whatever order they return rows in. An id that occurs
// twice still counts twice.
QStringList sortedIds(const QList<DBMessageSave> &records)
{
    QStringList ids;
    for (const DBMessageSave &record : records)
        ids << record.id;
    ids.sort();
    return ids;
}

// The statements of a traced call that read messages.
QStringList messageStatements(const QStringList &traced)
{
    // Drops the store's checks for whether a table exists, recognised by the exact start of their
    // text. Left in, they would upset the count of two statements that historyCases() relies on.
    QStringList statements;
    for (const QString &statement : traced)
        if (!statement.startsWith(QLatin1String("SELECT name FROM sqlite_master where type = "
                                                "'table' and name = ")))
            statements << statement;
    return statements;
}

} // namespace

// m_rounds is chosen from m_smoke, so m_smoke has to be declared before it in the class. With five
// rounds the median is the third fastest.
MsgStoreReadBench::MsgStoreReadBench(const QString &workDir, BenchMark::Size size)
    : m_workDir(workDir)
    , m_smoke(size == BenchMark::Size::Smoke)
    , m_full(size == BenchMark::Size::Full)
    , m_rounds(m_smoke ? 1 : 5)
{ }

bool MsgStoreReadBench::run()
{
    // These 13 columns and the printf in report() belong together; a change to one needs the same
    // change in the other.
    std::printf("section,chats,msgrecord,case,keyword,ours_p50_ms,ours_p95_ms,raw_p50_ms,"
                "raw_p95_ms,ours_first_page_ms,ours_last_page_ms,ratio_ours_raw,goal\n");
    std::fflush(stdout);
    // The smoke run's files are small: its many-chats shape has 25 tables, not
    // 250, as each search walks every table.
    const std::vector<Variant> variants = m_smoke ? std::vector<Variant> { { 10, 60, false },
                                                                           { 10, 60, true },
                                                                           { 25, 4, false },
                                                                           { 25, 4, true } }
        : m_full
        ? std::vector<Variant> { { 200, 1000, false },
                                 { 200, 1000, true },
                                 { 600, 333, false },
                                 { 600, 333, true } }
        : std::vector<Variant> {
              { 200, 250, false }, { 200, 250, true }, { 600, 83, false }, { 600, 83, true }
          };
    // The order of the list matters: an upgraded file is made from a copy of the plain file with
    // the same number of chats, so the plain variant has to come first.
    for (const Variant &variant : variants) {
        const QString path = makeFile(variant);
        sqlite3_open(QFile::encodeName(path).constData(), &m_raw);
        historyCases(variant);
        searchCases(variant);
        sqlite3_close(m_raw);
        m_raw = nullptr;
        // The store has to let go of this file before the next makeFile() opens it on another
        // folder.
        DBMsgRecord::closeMsgDataBase();
    }
    std::printf("both sides read the same rows: %s\n", m_agree ? "yes" : "NO");
    std::fflush(stdout);
    return m_agree;
}

// Builds the variant's file, leaves the store open on it and returns its path. The folder name
// comes from the chat count alone, such as read200 for the plain file and read200up for the
// upgraded one, so two plain variants with the same count would share a folder.
QString MsgStoreReadBench::makeFile(const Variant &variant)
{
    const QString plainDir = m_workDir + QStringLiteral("/read%1").arg(variant.chats);
    const QString dir = plainDir + (variant.upgraded ? QStringLiteral("up") : QString());
    const QString fileName = QStringLiteral("/localDataNew.db");
    const QStringList chatIds = MessageGenerator::chatIds(QStringLiteral("chat"), variant.chats);
    if (!variant.upgraded) {
        DBMsgRecord::initOpenMsgDataBase(dir);
        MessageGenerator generator;
        QList<DBMessageSave> messages = generator.conversations(chatIds, variant.messagesPerChat);
        // The keywords in about 0.1 % and 10 % of all rows.
        int texts = 0;
        for (DBMessageSave &message : messages) {
            if (message.message_type != 1)
                continue;
            ++texts;
            // The counter runs over messages of type 1 only. Texts 1, 751 and 1501 get the rare
            // word, texts 2, 9 and 16 the common one, and text 751 gets both, as 751 % 7 is 2.
            // Starting at 1 gives even the smallest file a rare hit.
            if (texts % 750 == 1)
                message.true_content += QLatin1Char(' ') + kRare;
            if (texts % 7 == 2)
                message.true_content += QLatin1Char(' ') + kCommon;
            // Keeps the two fields alike, so a query finds the keyword in whichever of them it
            // looks.
            message.content = message.true_content;
        }
        for (int start = 0; start < messages.size(); start += 2000)
            DBMessage::saveMessage(messages.mid(start, 2000));
        // Closed here and opened again at the end, so that the cases start on a newly opened store
        // whichever branch made the file.
        DBMsgRecord::closeMsgDataBase();
    } else {
        // The older half of every chat in msgrecord, under the pair form.
        QDir().mkpath(dir);
        // QFile::copy() does not overwrite, so a file from an earlier run would otherwise stay in
        // use, with its rows already moved.
        QFile::remove(dir + fileName);
        QFile::copy(plainDir + fileName, dir + fileName);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(dir + fileName).constData(), &db);
        // One transaction around all chats. Without it each INSERT and DELETE would commit by
        // itself, 1200 commits for 600 chats.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Integer division: 83 messages per chat give 41. The same bound goes to the copy and to
        // the delete.
        const qint64 half = variant.messagesPerChat / 2;
        for (const QString &chatId : chatIds) {
            // A table name cannot be a bound parameter, so it is written into the text, in quotes.
            const QString table = QStringLiteral("\"msgrecord_") + chatId + QLatin1Char('"');
            runRaw(db,
                   QStringLiteral("INSERT INTO msgrecord SELECT id, jid, ?, sender, time, content, "
                                  "true_content, message_flag, title_color, message_type, "
                                  "receivetime, readed, senderJid, ztime, msgStatus, burnFlag, "
                                  "messageid, videoRotate, extension1, extension2, extension3, "
                                  "atlist, sequenceId, picSubDir, bIsSecurity FROM ")
                       + table + QStringLiteral(" WHERE sequenceId <= ?"),
                   { pairOf(chatId), half }, [](const RawRow &) {});
            // Has to come after the copy and use the same condition: earlier, it would leave
            // nothing to copy, and with a wider condition it would lose rows.
            runRaw(db,
                   QStringLiteral("DELETE FROM ") + table
                       + QStringLiteral(" WHERE sequenceId <= ?"),
                   { half }, [](const RawRow &) {});
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    DBMsgRecord::initOpenMsgDataBase(dir);
    return dir + fileName;
}

void MsgStoreReadBench::historyCases(const Variant &variant)
{
    const QString chat = QStringLiteral("chat%1").arg(variant.chats / 2);
    const QString table = DBMessage::getMessageTableName(chat);
    const QString pair = pairOf(chat);
    // The chat's table is known, as after any save or look-up in a session.
    DBMsgRecord::isMessageTableExist(table);

    // The statements, from calls that run both of theirs.
    const QSqlDatabase db = DBMsgRecord::getDB();
    // Runs one store call under a trace and returns its message queries in the order they ran,
    // which is the order rawPage() takes them in.
    const auto traced = [&db](const std::function<void()> &call) {
        StatementTrace trace;
        trace.attach(db);
        call();
        StatementTrace::detach(db);
        return messageStatements(trace.statements);
    };
    // The anchors of these three calls lie at the far end of the chat, with nothing older than "0"
    // or newer than "9", so the first query comes up short and the store goes on to its second.
    // The walks below start from the opposite ends.
    const QStringList backTime
        = traced([&] { DBMessage::getLastMessageByJid(table, kMe, chat, 0, kPage, "0", 0, true); });
    const QStringList backSequence
        = traced([&] { DBMessage::getLastMessageByJid(table, kMe, chat, -1, kPage, "", 0, true); });
    const QStringList forwardTime
        = traced([&] { DBMessage::getEarliestMessageByJid(table, kMe, chat, 0, kPage, "9", 0); });
    // rawPage() takes a first and a second statement. With another number the raw side cannot
    // follow the store's paging, so the history cases are skipped and the run counts as a
    // disagreement.
    if (backTime.size() != 2 || backSequence.size() != 2 || forwardTime.size() != 2) {
        std::printf("could not trace the history statements\n");
        m_agree = false;
        return;
    }

    // One way of paging through the chat: `start` is the anchor of the first page, and `next`
    // works out the following anchor from a page, which must not be empty.
    struct Walk
    {
        const char *name;
        QVariant start;
        QStringList statements;
        bool firstIsBase;
        std::function<QMultiMap<QString, DBMessageSave>(const QVariant &)> ours;
        std::function<QVariant(const QMultiMap<QString, DBMessageSave> &)> next;
    };
    // Going back begins in the chat's own table, which holds the newer messages, and going forward
    // in msgrecord, which holds the older half in an upgraded file. That is why only the last walk
    // sets firstIsBase.
    const std::vector<Walk> walks {
        { "history back by time", QStringLiteral("9"), backTime, false,
          [&](const QVariant &anchor) {
              return DBMessage::getLastMessageByJid(table, kMe, chat, 0, kPage, anchor.toString(),
                                                    0, true);
          },
          [](const QMultiMap<QString, DBMessageSave> &page) { return QVariant(page.firstKey()); } },
        { "history back by sequence", QString::number(variant.messagesPerChat), backSequence, false,
          [&](const QVariant &anchor) {
              return DBMessage::getLastMessageByJid(table, kMe, chat, anchor.toLongLong(), kPage,
                                                    QString(), 0, true);
          },
          [](const QMultiMap<QString, DBMessageSave> &page) {
              // The map's order is not relied on for sequence numbers, so the lowest is searched
              // for over the whole page. The next page starts one below it: a page holding 41 to
              // 60 gives 40.
              qint64 lowest = page.first().sequenceId.toLongLong();
              for (const DBMessageSave &record : page)
                  lowest = qMin(lowest, record.sequenceId.toLongLong());
              return QVariant(QString::number(lowest - 1));
          } },
        { "history forward (earliest)", QStringLiteral("0"), forwardTime, true,
          [&](const QVariant &anchor) {
              return DBMessage::getEarliestMessageByJid(table, kMe, chat, 0, kPage,
                                                        anchor.toString(), 0);
          },
          [](const QMultiMap<QString, DBMessageSave> &page) { return QVariant(page.lastKey()); } },
    };
    for (const Walk &walk : walks) {
        Timings timings;
        std::vector<double> firsts;
        std::vector<double> lasts;
        for (int round = 0; round < m_rounds; ++round) {
            QVariant anchor = walk.start;
            double lastOurs = 0;
            // The walk ends only at an empty page, so `next` has to move the anchor on every time
            // or the loop would not end.
            for (int index = 0;; ++index) {
                QMultiMap<QString, DBMessageSave> page;
                QStringList rawIds;
                double oursTime = 0;
                double rawTime = 0;
                const auto runOurs = [&] {
                    const auto start = Clock::now();
                    page = walk.ours(anchor);
                    oursTime = millisecondsSince(start);
                };
                const auto runRawSide = [&] {
                    const auto start = Clock::now();
                    rawIds = rawPage(m_raw, walk.statements.at(0), walk.firstIsBase,
                                     walk.statements.at(1), pair, anchor, kPage);
                    rawTime = millisecondsSince(start);
                };
                // The side that runs second can profit from file pages the first has just read, so
                // the order alternates. Round 0 starts with ours on page 0 and with raw on page 1;
                // round 1 does the reverse.
                if ((round + index) % 2 == 0) {
                    runOurs();
                    runRawSide();
                } else {
                    runRawSide();
                    runOurs();
                }
                rawIds.sort();
                if (sortedIds(page.values()) != rawIds)
                    m_agree = false;
                // The empty page is left out of the timings but has been compared above, so rows
                // that only the raw side still finds show up as a mismatch.
                if (page.isEmpty())
                    break;
                timings.ours.push_back(oursTime);
                timings.raw.push_back(rawTime);
                if (index == 0)
                    firsts.push_back(oursTime);
                lastOurs = oursTime;
                anchor = walk.next(page);
            }
            // The time of the last page that had rows, or 0 when the first was already empty.
            lasts.push_back(lastOurs);
        }
        timings.oursFirst = percentile(firsts, 0.5);
        timings.oursLast = percentile(lasts, 0.5);
        report(variant, walk.name, QStringLiteral("-"), timings, true);
    }
}

void MsgStoreReadBench::searchCases(const Variant &variant)
{
    const QString chat = QStringLiteral("chat%1").arg(variant.chats / 2);
    const QString pair = pairOf(chat);
    const QSqlDatabase db = DBMsgRecord::getDB();
    struct Search
    {
        const char *name;
        std::function<QList<DBMessageSave>(const QString &keyword)> ours;
    };
    const std::vector<Search> searches {
        { "search one table",
          [&](const QString &keyword) {
              return DBMessage::searchChatMessages(kMe, chat, keyword, 0);
          } },
        { "search all tables",
          [](const QString &keyword) { return DBMessage::searchAllMessages(keyword, 0); } },
        { "search one kind in all tables",
          [](const QString &keyword) {
              return DBMessage::searchMessagesByRange(QStringLiteral("send"), keyword, 0);
          } },
    };
    for (const Search &search : searches) {
        for (const QString &keyword : { kRare, kCommon, kAbsent }) {
            // None of the keywords contains % or _, so the pattern needs no escaping.
            const QString pattern = QLatin1Char('%') + keyword + QLatin1Char('%');
            // An untimed run first, so that the traced search and the timed ones all follow an
            // identical earlier one.
            search.ours(keyword);
            StatementTrace trace;
            trace.attach(db);
            search.ours(keyword);
            StatementTrace::detach(db);
            const QStringList statements = messageStatements(trace.statements);
            // The trace gives no bound values, so they are chosen by what the statement's text
            // contains. A plain statement for kiwi gets kiwi, %kiwi%, %kiwi%, and starts over at
            // its fourth parameter; the pair or the kind goes in front where the text asks for it.
            const auto cycleOf = [&](const QString &statement) {
                // The driver may have renamed the placeholders; their order stays.
                if (statement.contains(QLatin1String("unique_jid=")))
                    return QVariantList { pair, keyword, pattern, pattern };
                if (statement.contains(QLatin1String("message_flag=")))
                    return QVariantList { QStringLiteral("send"), keyword, pattern, pattern };
                return QVariantList { keyword, pattern, pattern };
            };
            Timings timings;
            for (int round = 0; round < m_rounds; ++round) {
                QList<DBMessageSave> found;
                QStringList rawIds;
                // Unlike the history walks, a result without rows is timed too; for the absent
                // keyword that is the case being measured.
                const auto runOurs = [&] {
                    const auto start = Clock::now();
                    found = search.ours(keyword);
                    timings.ours.push_back(millisecondsSince(start));
                };
                // Runs every traced statement, table listing included, and prepares each anew, so
                // the raw time covers the same SQL from text to last row.
                const auto runRawSide = [&] {
                    const auto start = Clock::now();
                    for (const QString &statement : statements)
                        runRaw(m_raw, statement, cycleOf(statement),
                               [&rawIds](const RawRow &row) { rawIds << row.id; });
                    // Taken before the clean-up and sorting below, which serve the check alone.
                    timings.raw.push_back(millisecondsSince(start));
                };
                if (round % 2 == 0) {
                    runOurs();
                    runRawSide();
                } else {
                    runRawSide();
                    runOurs();
                }
                // The table listing's rows are names, not messages.
                rawIds.erase(std::remove_if(rawIds.begin(), rawIds.end(),
                                            [](const QString &id) {
                                                // This relies on no message id starting with
                                                // "msgrecord".
                                                return id.startsWith(QLatin1String("msgrecord"));
                                            }),
                             rawIds.end());
                rawIds.sort();
                if (sortedIds(found) != rawIds) {
                    std::printf("%s %s: %d ours, %d raw\n", search.name, qPrintable(keyword),
                                int(found.size()), int(rawIds.size()));
                    m_agree = false;
                }
            }
            report(variant, search.name, keyword, timings, false);
        }
    }
}

// Prints a case twice, as a row of the table and as a MARK line. Without `paged` the first and
// last page columns hold a dash.
void MsgStoreReadBench::report(const Variant &variant, const char *name, const QString &keyword,
                               const Timings &timings, bool paged)
{
    const double ours = percentile(timings.ours, 0.5);
    const double raw = percentile(timings.raw, 0.5);
    // percentile() gives 0 when there are no timings. The ratio is then NaN, which fails `<= 1.5`
    // here and the finite check in BenchMark::ratio(), so the case shows as missed.
    const double ratio = raw > 0 ? ours / raw : std::numeric_limits<double>::quiet_NaN();
    std::printf("read,%d,%s,%s,%s,%.3f,%.3f,%.3f,%.3f,%s,%s,%.2f,%s\n", variant.chats,
                variant.upgraded ? "filled" : "empty", name, qPrintable(keyword), ours,
                percentile(timings.ours, 0.95), raw, percentile(timings.raw, 0.95),
                paged ? qPrintable(QString::number(timings.oursFirst, 'f', 3)) : "-",
                paged ? qPrintable(QString::number(timings.oursLast, 'f', 3)) : "-", ratio,
                m_smoke ? "-" : (ratio <= 1.5 ? "1.5 met" : "1.5 missed"));
    std::fflush(stdout);
    // For example "search one table kiwi / raw sqlite3, 200 chats, msgrecord filled, 50,000
    // messages, time". The dash that stands for no keyword is left out.
    const QByteArray what
        = QStringLiteral("%1%2 / raw sqlite3, %3 chats, msgrecord %4, %5 messages, time")
              .arg(QLatin1String(name),
                   keyword == QLatin1String("-") ? QString() : QLatin1Char(' ') + keyword)
              .arg(variant.chats)
              .arg(QLatin1String(variant.upgraded ? "filled" : "empty"))
              .arg(QLocale(QLocale::English).toString(variant.chats * variant.messagesPerChat))
              .toUtf8();
    // The same 1.5 as in the goal column above, so the two have to change together. The result is
    // not used: a missed mark is reported and does not fail the run.
    BenchMark::ratio(what.constData(), ratio, 1.5);
}
