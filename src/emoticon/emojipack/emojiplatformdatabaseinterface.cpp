/*
 * Keeps the packs, their emojis and each user's pack list in an SQLite file. Every method asks
 * connection() for the calling thread's connection and runs one of the fixed statements below with
 * values bound by name. initialize has to come first, as it creates the tables, and it returns 1
 * on failure. The other writing methods log an error and still return 0, so callers can't learn of
 * it from the result. A failed read gives an empty list or a default record.
 */
#include "emojipack/emojiplatformdatabaseinterface.h"

#include "core/commonfun.h"
#include "core/dbemptyfile.h"
#include "core/dbsql.h"
#include "log/clogstatement.h"
#include "settings/usersettingdata.h"

#include <QFileInfo>
#include <QPair>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace {

CLogStatement emojiStoreLog(int level, int line)
{
    static const QString location = QStringLiteral("Emoticon\\EmojiPlatformDatabaseInterface:");
    return CLogStatement(level, location + QString::number(line));
}

// Macros and not functions, because __LINE__ has to expand where the message is written. They are
// undefined again at the end.
#define EMOJI_STORE_INFO emojiStoreLog(3, __LINE__)
#define EMOJI_STORE_ERROR emojiStoreLog(5, __LINE__)

// Connection names are shared by the whole process; the prefix keeps this store's connections
// apart from those of others on the same thread.
const char kEmojiConnectionPrefix[] = "EMOJI_PLATFORM_CONNECTION_";

// One row per user, with the pack ids joined by commas in display order. getEmojiPacketVersionInfo
// reads columns 1 and 2 by position, so the order of the columns here must not change.
const QString kCreateVersion
    = QStringLiteral("CREATE TABLE IF NOT EXISTS \"version\" (\"user_id\" TEXT NOT NULL UNIQUE, "
                     "\"version\" TEXT, \"emoji_packets\" TEXT, PRIMARY KEY(\"user_id\"));");
// The emoji id alone is the key, so writing an emoji again under another pack moves it there and
// leaves no second copy. Columns that kReplaceEmoji does not name stay NULL.
const QString kCreateEmojis = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"emojis\" (\"packet_id\" TEXT NOT NULL, "
    "\"emoji_id\" TEXT NOT NULL UNIQUE, \"emoji_index\" INTEGER NOT NULL, \"emoji_name\" TEXT, "
    "\"emoji_name_id\" TEXT, \"emoji_name_en\" TEXT, \"thumbnail_id\" TEXT, "
    "\"thumbnail_name\" TEXT, \"reserve0\" TEXT, \"reserve1\" TEXT, PRIMARY KEY(\"emoji_id\"));");
// The spelling "packet_instroduction" is the column's real name, used alike by the statements and
// readEmojiPacketRow. IF NOT EXISTS leaves a table in an existing file as it is, so a column
// changed here would not reach users who already have one.
const QString kCreatePackets = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS \"emoji_packets\" (\"packet_id\" TEXT NOT NULL UNIQUE, "
    "\"packet_name\" TEXT, \"packet_instroduction\" TEXT, \"packet_description\" TEXT, "
    "\"packet_status\" INTEGER DEFAULT 0, \"packet_download_status\" INTEGER DEFAULT 0, "
    "\"cover_id\" TEXT, \"cover_name\" TEXT, \"background_id\" TEXT, \"background_name\" TEXT, "
    "\"diagram_id\" TEXT, \"diagram_name\" TEXT, \"emojis\" TEXT, \"reserve0\" TEXT, "
    "\"reserve1\" TEXT, \"reserve2\" TEXT, \"reserve3\" TEXT, PRIMARY KEY(\"packet_id\"));");
const QString kCreateDownloadStatus
    = QStringLiteral("CREATE TABLE IF NOT EXISTS \"emoji_packets_download_status\" ("
                     "\"packet_id\" TEXT NOT NULL UNIQUE, \"emoji_index\" INTEGER DEFAULT 0, "
                     "\"emoji_count\" INTEGER DEFAULT 0, PRIMARY KEY(\"packet_id\"));");
// Fits kSelectEmojis, which filters by pack and sorts by index: SQLite can read the rows in order
// without a sort of its own.
const QString kCreateEmojiIndex
    = QStringLiteral("CREATE INDEX IF NOT EXISTS \"packet_id_emoji_index_index\" ON \"emojis\" "
                     "(\"packet_id\", \"emoji_index\" ASC);");
const QString kCreateStatusIndex = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS \"packet_status_index\" ON \"emoji_packets\" (\"packet_status\");");

const QString kReplaceVersion
    = QStringLiteral("REPLACE INTO \"version\" (\"user_id\", \"version\", \"emoji_packets\")"
                     "VALUES (:user_id, :version, :emoji_packets);");
const QString kSelectVersion
    = QStringLiteral("SELECT * FROM \"version\" WHERE \"user_id\" =:user_id;");
// REPLACE drops the old row and inserts a new one, so storing a pack again also overwrites its
// download status with the record's value, and unnamed columns go back to their defaults.
const QString kReplacePacket = QStringLiteral(
    "REPLACE INTO \"emoji_packets\"(\"packet_id\", \"packet_name\", \"packet_instroduction\", "
    "\"packet_description\", \"packet_status\", \"packet_download_status\", \"cover_id\", "
    "\"cover_name\", \"background_id\", \"background_name\", \"diagram_id\", \"diagram_name\", "
    "\"emojis\")VALUES (:packet_id, :packet_name, :packet_instroduction, :packet_description, "
    ":packet_status, :packet_download_status, :cover_id, :cover_name, :background_id, "
    ":background_name, :diagram_id, :diagram_name, :emojis);");
const QString kReplaceEmoji = QStringLiteral(
    "REPLACE INTO \"emojis\"(\"packet_id\", \"emoji_id\", \"emoji_index\", \"emoji_name\", "
    "\"thumbnail_id\", \"thumbnail_name\")VALUES (:packet_id, :emoji_id, :emoji_index, "
    ":emoji_name, :thumbnail_id, :thumbnail_name);");
const QString kReplaceProgress
    = QStringLiteral("REPLACE INTO \"emoji_packets_download_status\"        (\"packet_id\", "
                     "\"emoji_index\", \"emoji_count\")VALUES (:packet_id, :emoji_index, "
                     ":emoji_count);");
// An UPDATE touches existing rows only: for a pack that is not stored it changes nothing and still
// counts as success.
const QString kUpdateDownloadStatus
    = QStringLiteral("UPDATE \"emoji_packets\" SET \"packet_download_status\" = "
                     ":packet_download_status WHERE \"packet_id\" ==:packet_id;");
const QString kSelectPacket
    = QStringLiteral("SELECT * FROM \"emoji_packets\" WHERE     \"packet_id\" == :packet_id;");
const QString kSelectPacketsByStatus
    = QStringLiteral("SELECT * FROM \"emoji_packets\" WHERE \"packet_status\" == :packet_status;");
const QString kSelectEmojis = QStringLiteral(
    "SELECT * FROM \"emojis\" WHERE \"packet_id\" == :packet_id ORDER BY \"emoji_index\";");
// The tables have no foreign keys, so this leaves the pack's rows in "emojis" alone; those need
// kDeleteEmojis.
const QString kDeletePacket
    = QStringLiteral("DELETE FROM \"emoji_packets\" WHERE \"packet_id\" == :packet_id");
const QString kDeleteEmojis
    = QStringLiteral("DELETE FROM \"emojis\" WHERE \"packet_id\" == :packet_id");

using EmojiBindings = QList<QPair<QString, QVariant>>;

// Binding a name again replaces its former value, so a query prepared once can be run with new
// values, as addEmojisInPacket does.
void bindEmojiValues(QSqlQuery &query, const EmojiBindings &values)
{
    for (const auto &value : values)
        query.bindValue(value.first, DBSql::bindable(value.second));
}

// Prepares the fixed statement, binds its values by name and runs it.
bool runEmojiStatement(QSqlQuery &query, const QString &sql, const EmojiBindings &values)
{
    // False stands for a failed prepare as well as a failed run; callers log the query's last
    // error for both.
    if (!DBSql::prepare(query, sql))
        return false;
    bindEmojiValues(query, values);
    return query.exec();
}

QString emojiQueryError(const QSqlQuery &query)
{
    return query.lastError().text();
}

// The member of a pack row by column name; `emojis` is not read back.
EmojiPacketDetail readEmojiPacketRow(const QSqlQuery &query)
{
    // The query must stand on a row. Lookup by name makes this independent of the column order
    // behind SELECT *; a NULL reads as an empty text or 0.
    const QSqlRecord row = query.record();
    const auto text
        = [&](const char *column) { return row.value(QLatin1String(column)).toString(); };
    EmojiPacketDetail packet;
    packet.packetId = text("packet_id");
    packet.name = text("packet_name");
    packet.introduction = text("packet_instroduction");
    packet.description = text("packet_description");
    packet.status = row.value(QStringLiteral("packet_status")).toInt();
    packet.downloadStatus = row.value(QStringLiteral("packet_download_status")).toInt();
    packet.coverId = text("cover_id");
    packet.coverName = text("cover_name");
    packet.backgroundId = text("background_id");
    packet.backgroundName = text("background_name");
    packet.diagramId = text("diagram_id");
    packet.diagramName = text("diagram_name");
    return packet;
}

// Ids a1 and b2 give "a1,b2"; a pack without emojis gives an empty text.
QString joinedEmojiIds(const EmojiPacketDetail &packet)
{
    QStringList ids;
    ids.reserve(packet.emojis.size());
    for (const EmojiDetail &emoji : packet.emojis)
        ids.append(emoji.emojiId);
    return ids.join(QLatin1Char(','));
}

QString emojiUserKey()
{
    // user_id is NOT NULL, and Qt binds a null QString as NULL, so the key has to be a non-null
    // text even when there is no user id.
    return DBSql::nonNull(CommonFun::getCurrentUserId());
}

} // namespace

EmojiPlatformDatabaseInterface::EmojiPlatformDatabaseInterface(QObject *parent)
    : QObject(parent)
{ }

QString EmojiPlatformDatabaseInterface::databasePath()
{
    // The signed-in user's own folder: the packs of one user are never
    // another's. Nobody signed in, no file.
    const QString userDir = UserSettingData::instance()->strUserDir;
    if (userDir.isEmpty())
        return QString();
    return QFileInfo(userDir + QLatin1String("/emojis.db")).absoluteFilePath();
}

QString EmojiPlatformDatabaseInterface::connectionName()
{
    // The id's full width: two threads never share a connection.
    const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
    // Written in hexadecimal: a thread id of 255 gives the name EMOJI_PLATFORM_CONNECTION_ff.
    return QLatin1String(kEmojiConnectionPrefix) + QString::number(threadId, 16);
}

// Returns the calling thread's connection, made on first use and found by name afterwards. Qt lets
// a connection be used only in the thread that made it, so methods ask for it on each call and
// don't keep one. It may come back closed; statements on it then fail and are logged by the
// caller.
QSqlDatabase EmojiPlatformDatabaseInterface::connection()
{
    const QString name = connectionName();
    if (QSqlDatabase::contains(name)) {
        // false keeps Qt from opening the connection by itself, as the database name has to be
        // checked first.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.driver()->thread() == QThread::currentThread()) {
            // A connection made without a user folder stays closed: SQLite
            // would open a temporary database for an empty name.
            if (!db.isOpen() && !db.databaseName().isEmpty())
                db.open();
            return db;
        }
        // A finished thread's connection under a reused thread id.
        db = QSqlDatabase();
        // The local handle had to be let go beforehand: Qt warns about removing a connection that
        // is still in use and leaves its queries unusable. The code below then makes a fresh one
        // under the same name.
        QSqlDatabase::removeDatabase(name);
    }
    const QString path = databasePath();
    // Owner-only before SQLite first opens it, like the other per-user files.
    if (!path.isEmpty())
        DBEmptyFile::ensure(QFileInfo(path).absolutePath(), path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // The path is set once for the life of the connection. One made before the user folder is
    // known keeps an empty name and stays closed, so the store must not be used before login.
    db.setDatabaseName(path);
    // Lets SQLite wait up to 5000 ms for another connection's lock and not fail at once. Qt reads
    // the options when it opens the database, so they are set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // Without a user folder there is no file to open.
    if (!db.isValid() || path.isEmpty() || !db.open())
        EMOJI_STORE_ERROR << "DB connection creation error!";
    // Returned even if opening failed. It stays registered under its name, so the next call finds
    // it and, given a file name, tries to open it again.
    return db;
}

int EmojiPlatformDatabaseInterface::initialize()
{
    m_database = connection();
    const bool opened = m_database.isOpen();
    const int created = createTables();
    // The tables are tried even on a closed database; each statement then fails with a log entry.
    // 0 needs both an open connection and no failed statement.
    return opened && created == 0 ? 0 : 1;
}

int EmojiPlatformDatabaseInterface::createTables()
{
    struct Step
    {
        // A reference is enough, as the statements are constants that live as long as the program.
        const QString &sql;
        const char *failure;
        const char *success;
    };
    const Step tables[] = {
        { kCreateVersion, "Error: Fail to create table.", "Table created!" },
        { kCreateEmojis, "Error: Fail to create table.", "Table created!" },
        { kCreatePackets, "Error: Fail to create emoji_packets table.",
          "Table emoji_packets created!" },
        { kCreateDownloadStatus, "Error: Fail to create packets_download_status table.",
          "Table packets_download_status created!" },
    };
    // Kept apart from the tables because an index can only be made once its table exists.
    const Step indexes[] = {
        { kCreateEmojiIndex, "Error: Fail to create packet_id_emoji_index_index index.",
          "index packet_id_emoji_index_index created!" },
        { kCreateStatusIndex, "Error: Fail to create packet_status_index index.",
          "index packet_status_index created!" },
    };
    int failures = 0;
    // A failure is counted and the next step still runs, so one broken statement does not keep the
    // other tables from being made. The success text also appears when the table was there
    // already, since IF NOT EXISTS succeeds then.
    const auto runStep = [&failures](QSqlQuery &query, const Step &step) {
        if (runEmojiStatement(query, step.sql, {})) {
            EMOJI_STORE_INFO << step.success;
        } else {
            EMOJI_STORE_ERROR << step.failure << emojiQueryError(query);
            ++failures;
        }
    };
    // m_database and connection() are the same named connection on this thread, so the queries
    // below fall inside this transaction.
    m_database.transaction();
    {
        // The block ends the query before the commit, so that no statement is still open on the
        // connection at that point.
        QSqlQuery query(connection());
        for (const Step &step : tables)
            runStep(query, step);
    }
    m_database.commit();
    QSqlQuery query(connection());
    for (const Step &step : indexes)
        runStep(query, step);
    return failures == 0 ? 0 : 1;
}

int EmojiPlatformDatabaseInterface::addEmojiPacket(const EmojiPacketDetail &packet)
{
    QSqlDatabase db = connection();
    // One transaction for the pack row and its emojis, so another connection doesn't see the pack
    // half written, and SQLite syncs to disk once and not per emoji. addEmojisInPacket gets the
    // same connection from connection(), so its writes belong to it too.
    db.transaction();
    {
        QSqlQuery query(db);
        const bool ok = runEmojiStatement(
            query, kReplacePacket,
            { { QStringLiteral(":packet_id"), packet.packetId },
              { QStringLiteral(":packet_name"), packet.name },
              { QStringLiteral(":packet_instroduction"), packet.introduction },
              { QStringLiteral(":packet_description"), packet.description },
              { QStringLiteral(":packet_status"), packet.status },
              { QStringLiteral(":packet_download_status"), packet.downloadStatus },
              { QStringLiteral(":cover_id"), packet.coverId },
              { QStringLiteral(":cover_name"), packet.coverName },
              { QStringLiteral(":background_id"), packet.backgroundId },
              { QStringLiteral(":background_name"), packet.backgroundName },
              { QStringLiteral(":diagram_id"), packet.diagramId },
              { QStringLiteral(":diagram_name"), packet.diagramName },
              { QStringLiteral(":emojis"), joinedEmojiIds(packet) } });
        if (ok)
            EMOJI_STORE_INFO << "addEmojiPacket id: " << packet.packetId << " name: " << packet.name
                             << " successs !";
        else
            EMOJI_STORE_ERROR << "Error: Fail to addEmojiPacket." << emojiQueryError(query);
    }
    // The emojis are written whatever became of the pack row.
    addEmojisInPacket(packet);
    db.commit();
    return 0;
}

int EmojiPlatformDatabaseInterface::addEmojiPackets(const QList<EmojiPacketDetail> &packets)
{
    // Each pack is committed by itself: one failing pack keeps the others.
    for (const EmojiPacketDetail &packet : packets)
        addEmojiPacket(packet);
    return 0;
}

// Each row takes the pack id the emoji itself carries, not that of the pack passed in;
// getEmojisByPacketId finds the emojis under that id.
int EmojiPlatformDatabaseInterface::addEmojisInPacket(const EmojiPacketDetail &packet)
{
    // One statement prepared for the pack, bound and run once per emoji.
    QSqlQuery query(connection());
    const bool prepared = DBSql::prepare(query, kReplaceEmoji);
    for (const EmojiDetail &emoji : packet.emojis) {
        bool ok = false;
        // After a failed prepare the loop still goes through the emojis, so that the log names
        // each one that was not stored.
        if (prepared) {
            bindEmojiValues(query,
                            { { QStringLiteral(":packet_id"), emoji.packetId },
                              { QStringLiteral(":emoji_id"), emoji.emojiId },
                              { QStringLiteral(":emoji_index"), emoji.index },
                              { QStringLiteral(":emoji_name"), emoji.emojiName },
                              { QStringLiteral(":thumbnail_id"), emoji.thumbnailId },
                              { QStringLiteral(":thumbnail_name"), emoji.thumbnailName } });
            ok = query.exec();
        }
        if (ok)
            EMOJI_STORE_INFO << "addEmojisInPacket successs!";
        else
            EMOJI_STORE_ERROR << "Error: Fail to addEmojisInPacket." << emojiQueryError(query)
                              << " emoji: " << emoji.emojiId;
    }
    return 0;
}

// Removes the pack's row only; its emojis are left to delEmojis. An id that is not stored is no
// error, since a DELETE that matches nothing succeeds.
int EmojiPlatformDatabaseInterface::delEmojiPacket(const QString &packetId)
{
    QSqlQuery query(connection());
    if (runEmojiStatement(query, kDeletePacket, { { QStringLiteral(":packet_id"), packetId } }))
        EMOJI_STORE_INFO << "delEmojiPacket id: " << packetId << " successs!";
    else
        EMOJI_STORE_ERROR << "Error: Fail to delEmojiPacket." << emojiQueryError(query);
    return 0;
}

int EmojiPlatformDatabaseInterface::delEmojiPackets(const QStringList &packetIds)
{
    QSqlDatabase db = connection();
    // delEmojiPacket works on the same connection, so its deletes join this transaction. One that
    // fails is logged, and the others are still committed.
    db.transaction();
    for (const QString &id : packetIds)
        delEmojiPacket(id);
    db.commit();
    return 0;
}

int EmojiPlatformDatabaseInterface::delEmojis(const QString &packetId)
{
    QSqlQuery query(connection());
    if (runEmojiStatement(query, kDeleteEmojis, { { QStringLiteral(":packet_id"), packetId } }))
        EMOJI_STORE_INFO << "delEmojis packet id: " << packetId << " successs!";
    else
        EMOJI_STORE_ERROR << "Error: Fail to delEmojis." << emojiQueryError(query);
    return 0;
}

// Gives the packs with status 1, each with its emojis. The statement sets no order, so a caller
// that shows them has to arrange them by the saved id list, as EmojiPlatform::arrangeByOrder does.
QList<EmojiPacketDetail> EmojiPlatformDatabaseInterface::getAddedEmojiPackets()
{
    QList<EmojiPacketDetail> packets;
    QSqlQuery query(connection());
    // Each row is read once and in order, so Qt need not cache the rows. It has to be set before
    // the statement is prepared and run.
    query.setForwardOnly(true);
    if (!runEmojiStatement(query, kSelectPacketsByStatus,
                           { { QStringLiteral(":packet_status"), 1 } })) {
        EMOJI_STORE_ERROR << "Error: Fail to getAddedEmojiPackets." << emojiQueryError(query);
        return packets;
    }
    EMOJI_STORE_INFO << "getAddedEmojiPackets successs!";
    while (query.next())
        packets.append(readEmojiPacketRow(query));
    // A second pass once the rows are read, with one more query per pack: ten packs take eleven
    // statements.
    for (EmojiPacketDetail &packet : packets)
        packet.emojis = getEmojisByPacketId(packet.packetId);
    return packets;
}

// A pack that is not stored and a failed read both give a default record; callers tell by its
// empty packetId, as getPacketDetail does.
EmojiPacketDetail EmojiPlatformDatabaseInterface::getSavedEmojiPacketDetail(const QString &packetId)
{
    EmojiPacketDetail packet;
    {
        // The block closes this query before getEmojisByPacketId starts its own on the same
        // connection.
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!runEmojiStatement(query, kSelectPacket,
                               { { QStringLiteral(":packet_id"), packetId } })) {
            EMOJI_STORE_ERROR << "Error: Fail to getSavedEmojiPacketDetail."
                              << emojiQueryError(query);
            return packet;
        }
        EMOJI_STORE_INFO << "getSavedEmojiPacketDetail successs!";
        if (!query.next())
            return packet;
        packet = readEmojiPacketRow(query);
    }
    EMOJI_STORE_INFO << "getSavedEmojiPacketDetail id: " << packetId << " name: " << packet.name
                     << " successs !";
    packet.emojis = getEmojisByPacketId(packet.packetId);
    return packet;
}

QList<EmojiDetail> EmojiPlatformDatabaseInterface::getEmojisByPacketId(const QString &packetId)
{
    QList<EmojiDetail> emojis;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!runEmojiStatement(query, kSelectEmojis, { { QStringLiteral(":packet_id"), packetId } })) {
        EMOJI_STORE_ERROR << "Error: Fail to getEmojisByPacketId." << emojiQueryError(query);
        return emojis;
    }
    EMOJI_STORE_INFO << "getEmojisByPacketId successs!";
    // The positions are looked up once before the loop, which spares a search by name for each
    // value. The integers below are column positions, not the emoji's values.
    const QSqlRecord columns = query.record();
    const int index = columns.indexOf(QStringLiteral("emoji_index"));
    const int packet = columns.indexOf(QStringLiteral("packet_id"));
    const int id = columns.indexOf(QStringLiteral("emoji_id"));
    const int name = columns.indexOf(QStringLiteral("emoji_name"));
    const int thumbnailId = columns.indexOf(QStringLiteral("thumbnail_id"));
    const int thumbnailName = columns.indexOf(QStringLiteral("thumbnail_name"));
    while (query.next()) {
        EmojiDetail emoji;
        emoji.index = query.value(index).toInt();
        emoji.packetId = query.value(packet).toString();
        emoji.emojiId = query.value(id).toString();
        emoji.emojiName = query.value(name).toString();
        emoji.thumbnailId = query.value(thumbnailId).toString();
        emoji.thumbnailName = query.value(thumbnailName).toString();
        emojis.append(emoji);
    }
    return emojis;
}

// With no row for the user, or after a failed read, the default stays: version "-1" and no ids.
EmojiPacketVersionInfo EmojiPlatformDatabaseInterface::getEmojiPacketVersionInfo()
{
    EmojiPacketVersionInfo info;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!runEmojiStatement(query, kSelectVersion,
                           { { QStringLiteral(":user_id"), emojiUserKey() } })) {
        EMOJI_STORE_ERROR << "Error: Fail to getEmojiPacketVersionInfo." << emojiQueryError(query);
        return info;
    }
    EMOJI_STORE_INFO << "getEmojiPacketVersionInfo successs!";
    if (query.next()) {
        // A NULL version reads as empty, so the caller asks the service anew.
        info.version = query.value(1).toString();
        // Columns 1 and 2 are version and emoji_packets; column 0 is the user id.
        const QString packets = query.value(2).toString();
        // Splitting an empty text with KeepEmptyParts would give a list with one empty id, so an
        // empty list must not reach split. "a,b" gives the ids a and b.
        if (!packets.isEmpty())
            info.packets = packets.split(QLatin1Char(','), Qt::KeepEmptyParts);
        EMOJI_STORE_INFO << "getEmojiPacketVersionInfo version: " << info.version
                         << " packets: " << packets;
    }
    return info;
}

int EmojiPlatformDatabaseInterface::updateEmojiPacketsVersion(const QString &version,
                                                              const QStringList &packets)
{
    // The ids are joined without escaping, so none may contain a comma: "a,b" as one id would be
    // read back as two. An empty list is stored as an empty text and comes back as an empty list.
    const QString joined = packets.join(QLatin1Char(','));
    QSqlQuery query(connection());
    // REPLACE makes the user's row on the first save and overwrites it later, version and ids
    // together, so the two can't drift apart.
    if (runEmojiStatement(query, kReplaceVersion,
                          { { QStringLiteral(":user_id"), emojiUserKey() },
                            { QStringLiteral(":version"), version },
                            { QStringLiteral(":emoji_packets"), joined } }))
        EMOJI_STORE_INFO << "updateEmojiPacketsVersion version: " << version
                         << " packets: " << joined << " successs!";
    else
        EMOJI_STORE_ERROR << "Error: Fail to updateEmojiPacketsVersion." << emojiQueryError(query);
    return 0;
}

int EmojiPlatformDatabaseInterface::updateEmojiPacketsVersion(const EmojiPacketVersionInfo &info)
{
    return updateEmojiPacketsVersion(info.version, info.packets);
}

// Changes the status column alone, so it can record an outcome without the full record that
// addEmojiPacket would need.
int EmojiPlatformDatabaseInterface::updateDownloadStatus(const QString &packetId, int status)
{
    QSqlQuery query(connection());
    if (runEmojiStatement(query, kUpdateDownloadStatus,
                          { { QStringLiteral(":packet_download_status"), status },
                            { QStringLiteral(":packet_id"), packetId } }))
        EMOJI_STORE_INFO << "updateDownloadStatus successs!";
    else
        EMOJI_STORE_ERROR << "Error: Fail to updateDownloadStatus." << emojiQueryError(query);
    return 0;
}

// The pack id is the table's key, so each call replaces the pack's former numbers and the table
// holds one row per pack.
int EmojiPlatformDatabaseInterface::updateDownloadProgress(const QString &packetId, int emojiIndex,
                                                           int emojiCount)
{
    QSqlQuery query(connection());
    if (runEmojiStatement(query, kReplaceProgress,
                          { { QStringLiteral(":packet_id"), packetId },
                            { QStringLiteral(":emoji_index"), emojiIndex },
                            { QStringLiteral(":emoji_count"), emojiCount } }))
        EMOJI_STORE_INFO << "updateDownloadProgress successs!";
    else
        EMOJI_STORE_ERROR << "Error: Fail to updateDownloadProgress." << emojiQueryError(query);
    return 0;
}

#undef EMOJI_STORE_INFO
#undef EMOJI_STORE_ERROR
