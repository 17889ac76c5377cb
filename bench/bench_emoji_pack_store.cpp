// The emoji-pack store as the platform uses it: 200 packs of 50 emojis stored
// (each pack in its own transaction) and read back with their emojis, against
// the same statements run through the sqlite3 C API on a file of its own in
// the same run, building the same records, alternating which goes first.
// Prints both times and their ratio for the write and the read (mark 2 each).
// Plain timed program: 100 packs by default, 200 with --full; --smoke runs it
// briefly.
#include "benchmark.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Taken from a steady clock, which clock adjustments cannot move, and kept fractional so that
// short smoke timings do not round to zero.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The store's schema, as it creates it.
const char kSchema[]
    = "CREATE TABLE IF NOT EXISTS \"emojis\" (\"packet_id\" TEXT NOT NULL, \"emoji_id\" TEXT NOT "
      "NULL UNIQUE, \"emoji_index\" INTEGER NOT NULL, \"emoji_name\" TEXT, \"emoji_name_id\" "
      "TEXT, \"emoji_name_en\" TEXT, \"thumbnail_id\" TEXT, \"thumbnail_name\" TEXT, "
      "\"reserve0\" TEXT, \"reserve1\" TEXT, PRIMARY KEY(\"emoji_id\"));"
      "CREATE TABLE IF NOT EXISTS \"emoji_packets\" (\"packet_id\" TEXT NOT NULL UNIQUE, "
      "\"packet_name\" TEXT, \"packet_instroduction\" TEXT, \"packet_description\" TEXT, "
      "\"packet_status\" INTEGER DEFAULT 0, \"packet_download_status\" INTEGER DEFAULT 0, "
      "\"cover_id\" TEXT, \"cover_name\" TEXT, \"background_id\" TEXT, \"background_name\" TEXT, "
      "\"diagram_id\" TEXT, \"diagram_name\" TEXT, \"emojis\" TEXT, \"reserve0\" TEXT, "
      "\"reserve1\" TEXT, \"reserve2\" TEXT, \"reserve3\" TEXT, PRIMARY KEY(\"packet_id\"));"
      "CREATE INDEX IF NOT EXISTS \"packet_id_emoji_index_index\" ON \"emojis\" (\"packet_id\", "
      "\"emoji_index\" ASC);"
      "CREATE INDEX IF NOT EXISTS \"packet_status_index\" ON \"emoji_packets\" "
      "(\"packet_status\");";
// SQLite numbers named parameters from 1 in order of first appearance, and rawWrite binds by those
// numbers: 1 to 4 the pack's texts, 5 and 6 the two states, 7 to 13 the remaining texts.
// Reordering the names here without changing rawWrite would put values in the wrong columns. The
// reserve columns are left out and stay NULL.
const char kReplacePacket[]
    = "REPLACE INTO \"emoji_packets\"(\"packet_id\", \"packet_name\", \"packet_instroduction\", "
      "\"packet_description\", \"packet_status\", \"packet_download_status\", \"cover_id\", "
      "\"cover_name\", \"background_id\", \"background_name\", \"diagram_id\", \"diagram_name\", "
      "\"emojis\")VALUES (:packet_id, :packet_name, :packet_instroduction, :packet_description, "
      ":packet_status, :packet_download_status, :cover_id, :cover_name, :background_id, "
      ":background_name, :diagram_id, :diagram_name, :emojis);";
// Six parameters, bound by position in rawWrite. The columns not named here, such as emoji_name_id
// and emoji_name_en, stay NULL.
const char kReplaceEmoji[]
    = "REPLACE INTO \"emojis\"(\"packet_id\", \"emoji_id\", \"emoji_index\", \"emoji_name\", "
      "\"thumbnail_id\", \"thumbnail_name\")VALUES (:packet_id, :emoji_id, :emoji_index, "
      ":emoji_name, :thumbnail_id, :thumbnail_name);";
// SELECT * returns the columns in the order kSchema declares them, and rawRead picks them by
// number, so a column inserted in the middle of the schema shifts those numbers.
const char kSelectPackets[]
    = "SELECT * FROM \"emoji_packets\" WHERE \"packet_status\" == :packet_status;";
// The index on packet_id and emoji_index covers both the filter and the order, so SQLite can
// deliver a pack's rows sorted without a separate sort.
const char kSelectEmojis[]
    = "SELECT * FROM \"emojis\" WHERE \"packet_id\" == :packet_id ORDER BY \"emoji_index\";";

// Builds the same records on each call, with every id derived from the pack's number: emoji 7 of
// pack 3 is "pack-3-e7", its file "pack-3-e7.gif", its thumbnail "pack-3-e7-t". The pack prefix
// matters because emoji_id is unique over the whole table: with a bare "e7", REPLACE would drop
// the row of the pack before and the count after reading would fall short.
QList<EmojiPacketDetail> makePackets(int packs, int emojis)
{
    QList<EmojiPacketDetail> list;
    for (int p = 0; p < packs; ++p) {
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("pack-%1").arg(p);
        packet.name = QStringLiteral("表情包 %1").arg(p);
        packet.introduction = QStringLiteral("An introduction of pack %1").arg(p);
        packet.description = QStringLiteral("A longer description of what pack %1 holds").arg(p);
        // rawRead selects packs whose status is 1, so a pack made with another value would be
        // written but not read back.
        packet.status = 1;
        packet.coverId = packet.packetId + QStringLiteral("-cover");
        packet.coverName = QStringLiteral("cover.png");
        packet.backgroundId = packet.packetId + QStringLiteral("-bg");
        packet.backgroundName = QStringLiteral("background.png");
        packet.diagramId = packet.packetId + QStringLiteral("-diagram");
        packet.diagramName = QStringLiteral("diagram.gif");
        for (int e = 0; e < emojis; ++e) {
            const QString id = packet.packetId + QStringLiteral("-e%1").arg(e);
            // The values go in by position: index, pack id, emoji id, emoji name, thumbnail id,
            // thumbnail name.
            packet.emojis.append({ e, packet.packetId, id, id + QStringLiteral(".gif"),
                                   id + QStringLiteral("-t"), id + QStringLiteral(".png") });
        }
        list.append(packet);
    }
    return list;
}

// The parameter number counts from 1. SQLite takes the length in bytes while QString counts 16-bit
// units, so "pack-0" passes 12 for its 6 units. SQLITE_TRANSIENT makes SQLite copy the text during
// the call, so the string may go away before the statement is stepped.
void bindText(sqlite3_stmt *statement, int column, const QString &text)
{
    sqlite3_bind_text16(statement, column, text.utf16(), text.size() * 2, SQLITE_TRANSIENT);
}

// Here the column number counts from 0, unlike the parameter numbers of bindText.
QString columnText(sqlite3_stmt *statement, int column)
{
    const void *text = sqlite3_column_text16(statement, column);
    // The text is fetched before its length, since the fetch may convert the value to UTF-16 and
    // the byte count has to be that of the converted text. fromUtf16 copies it, as SQLite's
    // pointer lasts only until the next step or finalize. SQL NULL becomes a null QString.
    return text ? QString::fromUtf16(static_cast<const ushort *>(text),
                                     sqlite3_column_bytes16(statement, column) / 2)
                : QString();
}

// Writes each pack as one transaction: its own row first, then one row per emoji. A failed step
// makes the result false but does not stop the remaining rows.
bool rawWrite(sqlite3 *db, const QList<EmojiPacketDetail> &packets)
{
    bool ok = true;
    for (const EmojiPacketDetail &packet : packets) {
        // Without an explicit transaction each statement would commit by itself, so a pack of 50
        // emojis would cost 51 commits instead of one.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *row = nullptr;
        sqlite3_prepare_v2(db, kReplacePacket, -1, &row, nullptr);
        // The pack's row also carries its emoji ids as one comma-separated text, in list order,
        // bound last as parameter 13.
        QStringList ids;
        for (const EmojiDetail &emoji : packet.emojis)
            ids.append(emoji.emojiId);
        const QString texts[]
            = { packet.packetId, packet.name, packet.introduction, packet.description };
        for (int i = 0; i < 4; ++i)
            bindText(row, i + 1, texts[i]);
        sqlite3_bind_int(row, 5, packet.status);
        sqlite3_bind_int(row, 6, packet.downloadStatus);
        const QString rest[] = {
            packet.coverId,   packet.coverName,   packet.backgroundId,       packet.backgroundName,
            packet.diagramId, packet.diagramName, ids.join(QLatin1Char(','))
        };
        // Continues after the two integers: rest[0] is parameter 7 and rest[6] is parameter 13.
        for (int i = 0; i < 7; ++i)
            bindText(row, i + 7, rest[i]);
        // The step stands left of the && so that it runs even when an earlier one failed; the
        // other way round, one failure would skip every later row.
        ok = sqlite3_step(row) == SQLITE_DONE && ok;
        sqlite3_finalize(row);
        sqlite3_stmt *emojiRow = nullptr;
        sqlite3_prepare_v2(db, kReplaceEmoji, -1, &emojiRow, nullptr);
        // One prepared statement serves all emojis of the pack, and each pass binds all six
        // parameters anew.
        for (const EmojiDetail &emoji : packet.emojis) {
            bindText(emojiRow, 1, emoji.packetId);
            bindText(emojiRow, 2, emoji.emojiId);
            sqlite3_bind_int(emojiRow, 3, emoji.index);
            bindText(emojiRow, 4, emoji.emojiName);
            bindText(emojiRow, 5, emoji.thumbnailId);
            bindText(emojiRow, 6, emoji.thumbnailName);
            ok = sqlite3_step(emojiRow) == SQLITE_DONE && ok;
            // A stepped statement refuses new bindings until it is reset, so without this the next
            // emoji could not be bound.
            sqlite3_reset(emojiRow);
        }
        sqlite3_finalize(emojiRow);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    return ok;
}

// Reads the packs first and then runs one emoji query per pack, so 100 packs take 101 queries. The
// packs come in no stated order, the emojis of each by their index.
QList<EmojiPacketDetail> rawRead(sqlite3 *db)
{
    QList<EmojiPacketDetail> packets;
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(db, kSelectPackets, -1, &rows, nullptr);
    sqlite3_bind_int(rows, 1, 1);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        EmojiPacketDetail packet;
        packet.packetId = columnText(rows, 0);
        packet.name = columnText(rows, 1);
        packet.introduction = columnText(rows, 2);
        packet.description = columnText(rows, 3);
        packet.status = sqlite3_column_int(rows, 4);
        packet.downloadStatus = sqlite3_column_int(rows, 5);
        packet.coverId = columnText(rows, 6);
        packet.coverName = columnText(rows, 7);
        packet.backgroundId = columnText(rows, 8);
        packet.backgroundName = columnText(rows, 9);
        packet.diagramId = columnText(rows, 10);
        packet.diagramName = columnText(rows, 11);
        packets.append(packet);
    }
    sqlite3_finalize(rows);
    // The emojis come from their own table; the id list in column 12 of the pack's row is not
    // read.
    for (EmojiPacketDetail &packet : packets) {
        sqlite3_stmt *emojis = nullptr;
        sqlite3_prepare_v2(db, kSelectEmojis, -1, &emojis, nullptr);
        bindText(emojis, 1, packet.packetId);
        while (sqlite3_step(emojis) == SQLITE_ROW) {
            EmojiDetail emoji;
            emoji.packetId = columnText(emojis, 0);
            emoji.emojiId = columnText(emojis, 1);
            emoji.index = sqlite3_column_int(emojis, 2);
            emoji.emojiName = columnText(emojis, 3);
            // Jumps from column 3 to 6 because 4 and 5 are emoji_name_id and emoji_name_en, which
            // the writer leaves NULL.
            emoji.thumbnailId = columnText(emojis, 6);
            emoji.thumbnailName = columnText(emojis, 7);
            packet.emojis.append(emoji);
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements, so
        // each one is released in the pass that prepared it.
        sqlite3_finalize(emojis);
    }
    return packets;
}

int emojiCount(const QList<EmojiPacketDetail> &packets)
{
    int count = 0;
    for (const EmojiPacketDetail &packet : packets)
        count += packet.emojis.size();
    return count;
}

} // namespace

// Runs both sides in each round and compares their medians. The exit status is 1 when the set-up
// or either side fails in a round, which ends the run at once, and 0 otherwise.
int main(int argc, char *argv[])
{
    // Created before the store opens its database, because Qt loads its SQL drivers as plugins and
    // needs the application object for that.
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const bool full = size == BenchMark::Size::Full;
    const int packs = smoke ? 20 : full ? 200 : 100;
    const int emojis = smoke ? 10 : 50;
    // With an odd count the store goes first once more than the raw side: of five rounds it leads
    // in 0, 2 and 4.
    const int rounds = smoke ? 1 : full ? 7 : 5;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    AppContext context;
    LoginUserInfo account;
    account.userId = QStringLiteral("bench-user");
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);
    // Built once, outside the timed stretches, and shared by both sides and all rounds.
    const QList<EmojiPacketDetail> packets = makePackets(packs, emojis);

    std::vector<double> storeWrites, storeReads, rawWrites, rawReads;
    // Each side on a file of its own in the round's folder; false when the
    // work failed.
    const auto storeSide = [&](const QString &dir) {
        // A connection per file: the round's own.
        QSqlDatabase::removeDatabase(EmojiPlatformDatabaseInterface::connectionName());
        // Has to be set before the store is initialized, since this is what moves it to the
        // round's folder. The store of the round before was local to this lambda and is gone by
        // now, so its connection could be removed above.
        UserSettingData::instance()->strUserDir = dir;
        EmojiPlatformDatabaseInterface store;
        // Opening and creating the tables stays outside the timing here, as it does on the raw
        // side.
        if (store.initialize() != 0)
            return false;
        Clock::time_point start = Clock::now();
        store.addEmojiPackets(packets);
        storeWrites.push_back(millisecondsSince(start));
        start = Clock::now();
        const QList<EmojiPacketDetail> read = store.getAddedEmojiPackets();
        storeReads.push_back(millisecondsSince(start));
        // Compares counts only: a default run must give back 100 packs and 5000 emojis. The times
        // are already recorded, but a false result ends the run before any median is taken.
        if (read.size() != packs || emojiCount(read) != packs * emojis) {
            std::printf("the store read back %d packs, %d emojis\n", int(read.size()),
                        emojiCount(read));
            return false;
        }
        return true;
    };
    const auto rawSide = [&](const QString &dir) {
        sqlite3 *db = nullptr;
        const QByteArray rawPath = QFile::encodeName(dir + QStringLiteral("/raw.db"));
        if (sqlite3_open(rawPath.constData(), &db) != SQLITE_OK
            || sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            // sqlite3_open usually hands out a handle even when it fails, so it is closed on this
            // path too; closing a null handle does nothing.
            sqlite3_close(db);
            return false;
        }
        Clock::time_point start = Clock::now();
        const bool written = rawWrite(db, packets);
        rawWrites.push_back(millisecondsSince(start));
        start = Clock::now();
        const QList<EmojiPacketDetail> read = rawRead(db);
        rawReads.push_back(millisecondsSince(start));
        sqlite3_close(db);
        return written && read.size() == packs && emojiCount(read) == packs * emojis;
    };
    for (int round = 0; round < rounds; ++round) {
        // The ids repeat in every round, so a new folder keeps REPLACE inserting into empty
        // tables; on an old file it would delete and rewrite the earlier rows, which is different
        // work.
        const QString dir = root.path() + QStringLiteral("/round%1").arg(round);
        QDir().mkpath(dir);
        // Alternate which goes first, so neither gains from a warmer cache.
        const bool ok
            = round % 2 == 0 ? storeSide(dir) && rawSide(dir) : rawSide(dir) && storeSide(dir);
        if (!ok)
            return 1;
    }

    const double storeWrite = percentile(storeWrites, 0.5);
    // From here on this local hides the function rawWrite, and rawRead below hides its function
    // likewise; the lambdas above still call the functions.
    const double rawWrite = percentile(rawWrites, 0.5);
    const double storeRead = percentile(storeReads, 0.5);
    const double rawRead = percentile(rawReads, 0.5);
    // The floor of 0.001 ms keeps a zero baseline from dividing by zero. Above it the ratio is
    // plain: 12 ms against 8 ms gives 1.5.
    const double writeRatio = storeWrite / std::max(rawWrite, 0.001);
    const double readRatio = storeRead / std::max(rawRead, 0.001);
    std::printf("%d packs of %d emojis, median of %d rounds\n", packs, emojis, rounds);
    std::printf("write: store %.1f ms, raw sqlite3 %.1f ms, ratio %.2f (mark 2)\n", storeWrite,
                rawWrite, writeRatio);
    std::printf("read: store %.1f ms, raw sqlite3 %.1f ms, ratio %.2f (mark 2)\n", storeRead,
                rawRead, readRatio);
    // A smoke run's timings mean nothing; a missed mark is a figure, not a failure.
    if (!smoke) {
        // The label names the size, so figures for 100 and 200 packs stay apart. The numbers are
        // written out in the text and have to change together with packs and emojis above.
        BenchMark::ratio(full ? "store / sqlite3 C API, write 200 packs of 50 emojis, time"
                              : "store / sqlite3 C API, write 100 packs of 50 emojis, time",
                         writeRatio, 2.0);
        BenchMark::ratio(full ? "store / sqlite3 C API, read 200 packs of 50 emojis, time"
                              : "store / sqlite3 C API, read 100 packs of 50 emojis, time",
                         readRatio, 2.0);
    }
    return 0;
}
