// The emoji-pack store on a real "emojis.db" in a temporary user folder, read
// back through the store, on a connection of the test's own and with the
// sqlite3 shell.
#include "core/appcontext.h"
#include "dbtestkit.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <memory>

using DBTestKit::LogCapture;

namespace {

// Prefix of the log location that marks an entry as the store's own; messagesAt drops every entry
// without it. The doubled backslash stands for a single one in the logged text.
const QString kLocation = QStringLiteral("Emoticon\\EmojiPlatformDatabaseInterface:");

// Derives the pack's ids and the emoji ids from `id`, so packs with different ids share no rows
// unless a case overwrites a field. makePacket("p1", 3) holds emojis p1-e0, p1-e1 and p1-e2 with
// indexes 0 to 2. The default status 1 is the one getAddedEmojiPackets returns; see
// addedPacketsOnly.
EmojiPacketDetail makePacket(const QString &id, int emojiCount, int status = 1)
{
    EmojiPacketDetail packet;
    packet.packetId = id;
    packet.name = id + QStringLiteral(" name");
    packet.introduction = QStringLiteral("intro ") + id;
    packet.description = QStringLiteral("desc ") + id;
    packet.status = status;
    packet.downloadStatus = 2;
    packet.backgroundId = QStringLiteral("bg-") + id;
    packet.backgroundName = QStringLiteral("bg.png");
    packet.coverId = QStringLiteral("cv-") + id;
    packet.coverName = QStringLiteral("cover.png");
    packet.diagramId = QStringLiteral("dg-") + id;
    packet.diagramName = QStringLiteral("diagram.gif");
    for (int i = 0; i < emojiCount; ++i) {
        EmojiDetail emoji;
        emoji.index = i;
        emoji.packetId = id;
        emoji.emojiId = id + QStringLiteral("-e") + QString::number(i);
        emoji.emojiName = QStringLiteral("e%1.gif").arg(i);
        emoji.thumbnailId = id + QStringLiteral("-t") + QString::number(i);
        emoji.thumbnailName = QStringLiteral("t%1.png").arg(i);
        packet.emojis.append(emoji);
    }
    return packet;
}

// Every member, emojis included (the pack row's "emojis" column is not read).
void comparePackets(const EmojiPacketDetail &actual, const EmojiPacketDetail &expected)
{
    // A failing QCOMPARE marks the test as failed and returns from this helper alone, so the
    // calling case still runs its next lines.
    QCOMPARE(actual.packetId, expected.packetId);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.introduction, expected.introduction);
    QCOMPARE(actual.description, expected.description);
    QCOMPARE(actual.status, expected.status);
    QCOMPARE(actual.downloadStatus, expected.downloadStatus);
    QCOMPARE(actual.backgroundId, expected.backgroundId);
    QCOMPARE(actual.backgroundName, expected.backgroundName);
    QCOMPARE(actual.coverId, expected.coverId);
    QCOMPARE(actual.coverName, expected.coverName);
    QCOMPARE(actual.diagramId, expected.diagramId);
    QCOMPARE(actual.diagramName, expected.diagramName);
    // Must stand before the loop: a shorter actual list returns here, and at(i) below never reads
    // past its end.
    QCOMPARE(actual.emojis.size(), expected.emojis.size());
    for (int i = 0; i < expected.emojis.size(); ++i) {
        const EmojiDetail &a = actual.emojis.at(i);
        const EmojiDetail &e = expected.emojis.at(i);
        QCOMPARE(a.index, e.index);
        QCOMPARE(a.packetId, e.packetId);
        QCOMPARE(a.emojiId, e.emojiId);
        QCOMPARE(a.emojiName, e.emojiName);
        QCOMPARE(a.thumbnailId, e.thumbnailId);
        QCOMPARE(a.thumbnailName, e.thumbnailName);
    }
}

// Keeps the order of the log, so a case can compare the whole list and thereby check the number
// and the sequence of messages as well as their text.
QStringList messagesAt(const QList<LogFileText::Entry> &entries, const QString &level)
{
    QStringList messages;
    for (const LogFileText::Entry &entry : entries) {
        if (entry.level == level && entry.location.startsWith(kLocation))
            messages << entry.message;
    }
    return messages;
}

// Compares a text with a stored golden file. With TOVANE_WRITE_GOLDEN set, the file is first
// overwritten with the actual text and then read back, so the run renews the expectation instead
// of checking it.
bool matchesEmoticonGolden(const QString &name, const QString &actual)
{
    QFile file(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/emoticon/") + name);
    if (qEnvironmentVariableIsSet("TOVANE_WRITE_GOLDEN")) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(actual.toUtf8());
        // The same QFile is opened again for reading below, and an open QFile refuses a second
        // open().
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected != actual)
        qWarning().noquote() << "differs from" << name << ":\n" << actual;
    // An empty text never matches, not even an empty golden file, so a schema that could not be
    // read does not count as equal.
    return !actual.isEmpty() && expected == actual;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of the
// data-driven ones. The cases therefore share the environment and the log capture, but not the
// store object or the database connections.
class TestEmojiPackStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFile();
    void fileCannotOpen();
    void nobodySignedIn();
    // A slot ending in _data is not a case: Qt Test calls it to fill the table from which the
    // function of the same name fetches its values.
    void versionRow_data();
    void versionRow();
    void nullVersion();
    void packRoundTrip();
    void packWrittenTwice();
    void emojisInIndexOrder();
    void deletes();
    void emojiMovesToLastPack();
    void emojiWithoutId();
    void downloadStatus();
    void addedPacketsOnly();
    void hostileTexts_data();
    void hostileTexts();
    void twoThreads();

private:
    QString dbPath() const { return m_userDir + QStringLiteral("/emojis.db"); }
    // Reads through the sqlite3 shell, outside Qt's driver. Each row is one string with its
    // columns joined by "|", such as "7|p".
    QStringList shellRows(const QString &select) { return DBTestKit::rows(dbPath(), select); }
    // A value as a connection of the test's own reads it.
    QVariant ownRead(const QString &select, const QVariantList &values = {});

    std::unique_ptr<DBTestKit::Environment> m_env;
    // Made anew by init() and dropped by cleanup() before the connection it uses is removed.
    std::unique_ptr<EmojiPlatformDatabaseInterface> m_store;
    QString m_userDir;
};

void TestEmojiPackStore::initTestCase()
{
    m_env = std::make_unique<DBTestKit::Environment>();
    // Started once for the whole run; captureEntries in the cases then picks out what was logged
    // during a single call.
    LogCapture::start(m_env->context());
}

void TestEmojiPackStore::init()
{
    // Every case has a file of its own: the thread's connection is made anew.
    const QString root
        = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
    // The sign-in comes first because the environment's user folder is read from it on the next
    // line. "u1" is also the user_id that the version rows carry.
    m_env->signIn(QStringLiteral("u1"), root);
    m_userDir = m_env->userDir();
    // The store takes its folder from this singleton. Setting it for every case also undoes
    // nobodySignedIn, which clears it.
    UserSettingData::instance()->strUserDir = m_userDir;
    m_store = std::make_unique<EmojiPlatformDatabaseInterface>();
    const QString name = QString::fromLatin1(QTest::currentTestFunction());
    // These three cases call initialize() themselves, to capture its messages or to spoil the
    // folder first. For the others a failure here makes Qt Test skip the test function.
    if (name != QLatin1String("freshFile") && name != QLatin1String("fileCannotOpen")
        && name != QLatin1String("nobodySignedIn"))
        QCOMPARE(m_store->initialize(), 0);
}

void TestEmojiPackStore::cleanup()
{
    // The store goes before its connection: Qt wants nothing to be using a connection when
    // removeDatabase() is called.
    m_store.reset();
    // connectionName() depends on the calling thread, so this removes the main thread's
    // connection. If it stayed, the next case would find the same name still tied to the previous
    // case's file.
    QSqlDatabase::removeDatabase(EmojiPlatformDatabaseInterface::connectionName());
    // Many cases never open this connection; removing a name that is not registered does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("test-own-reader"));
}

// Returns the first column of the first row. A failed statement and an empty result both give an
// invalid QVariant, which reads as an empty string or as 0.
QVariant TestEmojiPackStore::ownRead(const QString &select, const QVariantList &values)
{
    // Reuses the connection within a case, since addDatabase() with a name already in use would
    // replace the connection under it.
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("test-own-reader"))
        ? QSqlDatabase::database(QStringLiteral("test-own-reader"))
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-own-reader"));
    db.setDatabaseName(dbPath());
    if (!db.isOpen())
        db.open();
    QSqlQuery query(db);
    query.prepare(select);
    // Positional binding: the values fill the "?" marks in order and are never pasted into the
    // statement, so any text can be looked up.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

void TestEmojiPackStore::freshFile()
{
    // The exact messages in the order initialize() logs them. The first two tables share one text
    // without a name.
    const QStringList created { "Table created!",
                                "Table created!",
                                "Table emoji_packets created!",
                                "Table packets_download_status created!",
                                "index packet_id_emoji_index_index created!",
                                "index packet_status_index created!" };
    // Starts at a value that is not success, so a call that never ran could not pass as 0.
    int result = -1;
    QList<LogFileText::Entry> entries
        = LogCapture::captureEntries([&] { result = m_store->initialize(); });
    QCOMPARE(result, 0);
    QCOMPARE(messagesAt(entries, QStringLiteral("INFO")), created);
    QVERIFY(messagesAt(entries, QStringLiteral("ERROR")).isEmpty());
    // Owner-only: "User" repeats the owner's bits for the owner's own process.
    const QFileDevice::Permissions user
        = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // With the "User" bits masked out, exactly read and write for the owner must remain; any bit
    // for group or others fails the comparison.
    QCOMPARE(QFile::permissions(dbPath()) & ~user,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString schema = DBTestKit::schemaOf(dbPath());
    QVERIFY(matchesEmoticonGolden(QStringLiteral("emojis.schema"), schema));

    // The next start runs the same statements and changes nothing.
    m_store->updateEmojiPacketsVersion(QStringLiteral("7"), { QStringLiteral("p") });
    // A second store on the same thread and file. It logs the same "created" messages although the
    // tables exist, while the schema and the row written just before must survive.
    EmojiPlatformDatabaseInterface again;
    entries = LogCapture::captureEntries([&] { result = again.initialize(); });
    QCOMPARE(result, 0);
    QCOMPARE(messagesAt(entries, QStringLiteral("INFO")), created);
    QCOMPARE(DBTestKit::schemaOf(dbPath()), schema);
    QCOMPARE(shellRows("SELECT version, emoji_packets FROM version"), QStringList { "7|p" });
    // The name is a fixed prefix plus the thread id in hexadecimal. cleanup() and twoThreads rely
    // on it being different for each live thread.
    QCOMPARE(EmojiPlatformDatabaseInterface::connectionName(),
             QStringLiteral("EMOJI_PLATFORM_CONNECTION_")
                 + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16));
}

void TestEmojiPackStore::fileCannotOpen()
{
    // A file where the user's folder should be: nothing can be made there.
    QFile blocker(m_userDir);
    // Makes the parent folder only: the user folder's own path has to stay free for the file that
    // blocks it.
    QVERIFY(QDir().mkpath(QFileInfo(m_userDir).path()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Starts at 0, the success value, so that the check for a nonzero result proves the call set
    // it.
    int result = 0;
    QList<LogFileText::Entry> entries
        = LogCapture::captureEntries([&] { result = m_store->initialize(); });
    QVERIFY(result != 0);
    QStringList errors = messagesAt(entries, QStringLiteral("ERROR"));
    // QVERIFY returns on failure, which keeps errors.at(1) below within the list. The table
    // statements are still tried after the connection has failed, hence the second message.
    QVERIFY(errors.size() >= 2);
    QCOMPARE(errors.first(), QStringLiteral("DB connection creation error!"));
    QVERIFY(errors.at(1).startsWith(QStringLiteral("Error: Fail to create table.")));

    // Every operation logs its failure and reads give the empty answers.
    entries = LogCapture::captureEntries([&] {
        // One emoji in the pack gives two errors: one for the pack row and one for the emoji row,
        // which is attempted even though the pack row failed.
        m_store->addEmojiPacket(makePacket(QStringLiteral("p"), 1));
        const EmojiPacketVersionInfo info = m_store->getEmojiPacketVersionInfo();
        QCOMPARE(info.version, QStringLiteral("-1"));
        QVERIFY(info.packets.isEmpty());
        QVERIFY(m_store->getAddedEmojiPackets().isEmpty());
        QVERIFY(m_store->getSavedEmojiPacketDetail(QStringLiteral("p")).packetId.isEmpty());
    });
    errors = messagesAt(entries, QStringLiteral("ERROR"));
    // Two errors from adding the pack and one from each of the three reads: 2 + 3 = 5.
    QCOMPARE(errors.size(), 5);
    QVERIFY(errors.at(0).startsWith(QStringLiteral("Error: Fail to addEmojiPacket.")));
    QVERIFY(errors.at(1).startsWith(QStringLiteral("Error: Fail to addEmojisInPacket.")));
    QVERIFY(errors.at(1).endsWith(QStringLiteral(" emoji: p-e0")));
    // The failed attempts must not have replaced the blocking file with a folder.
    QVERIFY(QFileInfo(m_userDir).isFile());
}

void TestEmojiPackStore::nobodySignedIn()
{
    // Without a user folder no file is made anywhere, not even "/emojis.db".
    UserSettingData::instance()->strUserDir.clear();
    // With an empty folder the path could turn into a bare "emojis.db", which would land in the
    // working directory.
    const QString working = QDir::currentPath() + QStringLiteral("/emojis.db");
    // The machine may already have such a file at the root, so the case compares before and after
    // rather than demanding that there is none.
    const bool rootHadOne = QFileInfo::exists(QStringLiteral("/emojis.db"));
    int result = 0;
    const QList<LogFileText::Entry> entries
        = LogCapture::captureEntries([&] { result = m_store->initialize(); });
    QVERIFY(result != 0);
    // value(0) gives an empty string for an empty list, so a missing message shows up as a failed
    // comparison instead of an out-of-range access.
    QCOMPARE(messagesAt(entries, QStringLiteral("ERROR")).value(0),
             QStringLiteral("DB connection creation error!"));
    QVERIFY(!QFileInfo::exists(working));
    QCOMPARE(QFileInfo::exists(QStringLiteral("/emojis.db")), rootHadOne);
    // Nothing is kept in some temporary database either.
    m_store->updateEmojiPacketsVersion(QStringLiteral("5"), { QStringLiteral("p") });
    QCOMPARE(m_store->getEmojiPacketVersionInfo().version, QStringLiteral("-1"));
}

void TestEmojiPackStore::versionRow_data()
{
    // "packets" is what goes in, "stored" the text expected in the emoji_packets column, and
    // "readBack" the list expected from the store.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("packets");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("readBack");
    QTest::newRow("two packs") << "12" << QStringList { "a", "b" } << "a,b"
                               << QStringList { "a", "b" };
    // Splitting an empty text at commas would normally give a list with one empty id; the store
    // has to give an empty list.
    QTest::newRow("no pack: empty text, read as none")
        << "3" << QStringList() << "" << QStringList();
    // The empty id between the two commas must survive, so the reader may not skip empty parts.
    QTest::newRow("empty middle") << "4" << QStringList { "a", "", "b" } << "a,,b"
                                  << QStringList { "a", "", "b" };
}

void TestEmojiPackStore::versionRow()
{
    QFETCH(QString, version);
    QFETCH(QStringList, packets);
    QFETCH(QString, stored);
    QFETCH(QStringList, readBack);
    // Before any write there is no row, and the store answers "-1" with an empty list.
    const EmojiPacketVersionInfo none = m_store->getEmojiPacketVersionInfo();
    QCOMPARE(none.version, QStringLiteral("-1"));
    QVERIFY(none.packets.isEmpty());

    EmojiPacketVersionInfo info;
    info.version = version;
    info.packets = packets;
    // Writes a first row through the other overload, so that the next call has something to
    // replace. The count of 1 further down shows that it was replaced and not joined by a second
    // row.
    m_store->updateEmojiPacketsVersion(QStringLiteral("old"), { QStringLiteral("x") });
    m_store->updateEmojiPacketsVersion(info);
    QCOMPARE(ownRead("SELECT emoji_packets FROM version WHERE user_id = ?", { "u1" }).toString(),
             stored);
    QCOMPARE(ownRead("SELECT count(*) FROM version").toInt(), 1);
    const EmojiPacketVersionInfo read = m_store->getEmojiPacketVersionInfo();
    QCOMPARE(read.version, version);
    QCOMPARE(read.packets, readBack);
}

void TestEmojiPackStore::nullVersion()
{
    // The rows are written by the shell to get a NULL version. The second row belongs to another
    // user: reading "a" and not "z" shows that the store selects by the signed-in user. A null
    // answer from the helper means the shell failed.
    QVERIFY(!DBTestKit::sqlite3(dbPath(),
                                "INSERT INTO version VALUES ('u1', NULL, 'a');\n"
                                "INSERT INTO version VALUES ('u2', '9', 'z');\n")
                 .isNull());
    const EmojiPacketVersionInfo read = m_store->getEmojiPacketVersionInfo();
    // Empty, not "-1": the caller must be able to ask the service again.
    QVERIFY(read.version.isEmpty());
    QCOMPARE(read.packets, QStringList { "a" });
}

void TestEmojiPackStore::packRoundTrip()
{
    const EmojiPacketDetail packet = makePacket(QStringLiteral("p1"), 3);
    m_store->addEmojiPacket(packet);
    comparePackets(m_store->getSavedEmojiPacketDetail(QStringLiteral("p1")), packet);
    // The pack row also keeps the emoji ids joined by commas. Reading through the store would not
    // show this column, so the shell does.
    QCOMPARE(shellRows("SELECT emojis FROM emoji_packets"), QStringList { "p1-e0,p1-e1,p1-e2" });

    const EmojiPacketDetail unknown = m_store->getSavedEmojiPacketDetail(QStringLiteral("nope"));
    // An unknown id gives a default-constructed detail, not an error; callers can recognise it by
    // its empty packetId.
    comparePackets(unknown, EmojiPacketDetail());
    QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("nope")).isEmpty());
}

void TestEmojiPackStore::packWrittenTwice()
{
    m_store->addEmojiPacket(makePacket(QStringLiteral("p1"), 2));
    // Fills two columns that addEmojiPacket does not take from the pack, to show below what a
    // second write does to them.
    QVERIFY(!DBTestKit::sqlite3(dbPath(),
                                "UPDATE emoji_packets SET reserve0 = 'r0', "
                                "reserve3 = 'r3';\n")
                 .isNull());
    EmojiPacketDetail second = makePacket(QStringLiteral("p1"), 2);
    second.name = QStringLiteral("renamed");
    second.downloadStatus = 1;
    m_store->addEmojiPacket(second);
    // The two IS NULL columns read as 1: the second write replaces the whole row, so values that
    // are not part of the pack are lost. One result row also shows that no duplicate was added.
    QCOMPARE(shellRows("SELECT packet_name, packet_download_status, reserve0 IS NULL, "
                       "reserve3 IS NULL FROM emoji_packets"),
             QStringList { "renamed|1|1|1" });
    comparePackets(m_store->getSavedEmojiPacketDetail(QStringLiteral("p1")), second);
}

// The emojis come back in the order of their index, whatever order they were
// written in and whatever their ids.
void TestEmojiPackStore::emojisInIndexOrder()
{
    EmojiPacketDetail packet = makePacket(QStringLiteral("p1"), 3);
    // Index, id and write order all differ here. By id the indexes would come back as 1, 2, 0 and
    // in write order as 2, 0, 1; sorting by index alone gives 0, 1, 2.
    const QStringList ids { QStringLiteral("p1-z"), QStringLiteral("p1-a"), QStringLiteral("p1-m") };
    for (int i = 0; i < 3; ++i)
        packet.emojis[i].emojiId = ids.at(i);
    packet.emojis = { packet.emojis.at(2), packet.emojis.at(0), packet.emojis.at(1) };
    m_store->addEmojiPacket(packet);
    const auto indexes = [](const QList<EmojiDetail> &emojis) {
        QList<int> read;
        for (const EmojiDetail &emoji : emojis)
            read << emoji.index;
        return read;
    };
    QCOMPARE(indexes(m_store->getEmojisByPacketId(QStringLiteral("p1"))), (QList<int> { 0, 1, 2 }));
    const EmojiPacketDetail read = m_store->getSavedEmojiPacketDetail(QStringLiteral("p1"));
    QCOMPARE(indexes(read.emojis), (QList<int> { 0, 1, 2 }));
    // "p1-z" sorts last by id but has index 0, so it has to come first.
    QCOMPARE(read.emojis.first().emojiId, ids.first());
}

void TestEmojiPackStore::deletes()
{
    // Three packs with 2 + 3 + 1 = 6 emojis, the number of emoji rows still expected after all the
    // packs are gone.
    m_store->addEmojiPackets({ makePacket(QStringLiteral("p1"), 2),
                               makePacket(QStringLiteral("p2"), 3),
                               makePacket(QStringLiteral("p3"), 1) });
    m_store->delEmojiPacket(QStringLiteral("p1"));
    m_store->delEmojiPackets({ QStringLiteral("p2"), QStringLiteral("p3") });
    QCOMPARE(shellRows("SELECT count(*) FROM emoji_packets"), QStringList { "0" });
    // The emoji rows stay until delEmojis.
    QCOMPARE(m_store->getEmojisByPacketId(QStringLiteral("p2")).size(), 3);
    QCOMPARE(shellRows("SELECT count(*) FROM emojis"), QStringList { "6" });
    // Takes away the three rows of p2 and must leave those of p1 and p3 alone.
    m_store->delEmojis(QStringLiteral("p2"));
    QVERIFY(m_store->getEmojisByPacketId(QStringLiteral("p2")).isEmpty());
    QCOMPARE(shellRows("SELECT DISTINCT packet_id FROM emojis ORDER BY packet_id"),
             (QStringList { "p1", "p3" }));
}

void TestEmojiPackStore::emojiMovesToLastPack()
{
    m_store->addEmojiPacket(makePacket(QStringLiteral("a"), 2));
    EmojiPacketDetail b = makePacket(QStringLiteral("b"), 1);
    b.emojis[0].emojiId = QStringLiteral("a-e1"); // the same picture in another pack
    // An emoji id exists once in the table, so this write takes the row over from pack "a" with
    // its new packet id. Pack "a" falls from two emojis to one.
    m_store->addEmojiPacket(b);
    const QList<EmojiDetail> inA = m_store->getEmojisByPacketId(QStringLiteral("a"));
    QCOMPARE(inA.size(), 1);
    QCOMPARE(inA.at(0).emojiId, QStringLiteral("a-e0"));
    const QList<EmojiDetail> inB = m_store->getEmojisByPacketId(QStringLiteral("b"));
    QCOMPARE(inB.size(), 1);
    QCOMPARE(inB.at(0).emojiId, QStringLiteral("a-e1"));
    QCOMPARE(inB.at(0).packetId, QStringLiteral("b"));
}

void TestEmojiPackStore::emojiWithoutId()
{
    EmojiPacketDetail packet = makePacket(QStringLiteral("p"), 3);
    // A null QString is bound as SQL NULL, unlike an empty one, which would be stored as an empty
    // text.
    packet.emojis[1].emojiId = QString(); // a null text breaks NOT NULL
    const QList<LogFileText::Entry> entries
        = LogCapture::captureEntries([&] { m_store->addEmojiPacket(packet); });
    const QStringList errors = messagesAt(entries, QStringLiteral("ERROR"));
    // A single error for three emojis: the failing one does not stop the loop, and p-e0 before it
    // and p-e2 after it are both stored.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).startsWith(QStringLiteral("Error: Fail to addEmojisInPacket.")),
             qPrintable(errors.at(0)));
    QVERIFY(errors.at(0).endsWith(QStringLiteral(" emoji: ")));
    QVERIFY(errors.at(0).contains(QStringLiteral("NOT NULL")));
    // The pack's own message comes first, then one for each of the two emojis that were written.
    QCOMPARE(messagesAt(entries, QStringLiteral("INFO")),
             (QStringList { "addEmojiPacket id: p name: p name successs !",
                            "addEmojisInPacket successs!", "addEmojisInPacket successs!" }));
    const QList<EmojiDetail> stored = m_store->getEmojisByPacketId(QStringLiteral("p"));
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).emojiId, QStringLiteral("p-e0"));
    QCOMPARE(stored.at(1).emojiId, QStringLiteral("p-e2"));
}

void TestEmojiPackStore::downloadStatus()
{
    m_store->addEmojiPacket(makePacket(QStringLiteral("p"), 1));
    m_store->updateDownloadStatus(QStringLiteral("p"), 1);
    QCOMPARE(m_store->getSavedEmojiPacketDetail(QStringLiteral("p")).downloadStatus, 1);
    // A dump holds the schema and every row, so comparing it before and after catches a change in
    // any table.
    const QString before = DBTestKit::sqlite3(dbPath(), ".dump\n");
    const QList<LogFileText::Entry> entries = LogCapture::captureEntries(
        [&] { m_store->updateDownloadStatus(QStringLiteral("unknown"), 2); });
    // Updating an unknown id counts as success, because the statement runs without matching a row.
    // The message therefore does not prove that the pack exists.
    QCOMPARE(messagesAt(entries, QStringLiteral("INFO")),
             QStringList { "updateDownloadStatus successs!" });
    QCOMPARE(DBTestKit::sqlite3(dbPath(), ".dump\n"), before);

    m_store->updateDownloadProgress(QStringLiteral("p"), 3, 9);
    // The second report for the same pack replaces the first, leaving the single row "p|4|9".
    m_store->updateDownloadProgress(QStringLiteral("p"), 4, 9);
    QCOMPARE(shellRows("SELECT * FROM emoji_packets_download_status"), QStringList { "p|4|9" });
}

void TestEmojiPackStore::addedPacketsOnly()
{
    // The last argument is the status: "listed" has 0 and must be left out. "own2" has no emojis
    // and must still be returned.
    m_store->addEmojiPackets({ makePacket(QStringLiteral("own1"), 2, 1),
                               makePacket(QStringLiteral("listed"), 1, 0),
                               makePacket(QStringLiteral("own2"), 0, 1) });
    const QList<EmojiPacketDetail> added = m_store->getAddedEmojiPackets();
    QStringList ids;
    for (const EmojiPacketDetail &packet : added)
        ids << packet.packetId;
    // The order of the packs is not part of what is checked, so the ids are sorted before the
    // comparison.
    ids.sort();
    QCOMPARE(ids, (QStringList { "own1", "own2" }));
    // The packs in the list must be complete, emojis included, just as if each had been read by
    // its id.
    for (const EmojiPacketDetail &packet : added)
        comparePackets(packet, makePacket(packet.packetId, packet.packetId == "own1" ? 2 : 0, 1));
}

void TestEmojiPackStore::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"");
    QTest::newRow("statement") << QStringLiteral("'; DROP TABLE emojis; --");
    QTest::newRow("NUL inside") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    // 1 << 20 is 1,048,576 characters, and each of them takes three bytes in UTF-8.
    QTest::newRow("1 MB") << QString(1 << 20, QChar(0x8868));
    QTest::newRow("Chinese and comma") << QStringLiteral("表情,包");
}

void TestEmojiPackStore::hostileTexts()
{
    QFETCH(QString, text);
    // The text serves as the pack id too, so it passes through the WHERE clauses of reads and
    // deletes and forms part of the emoji ids, not just of plain value columns.
    EmojiPacketDetail packet = makePacket(text, 2);
    packet.name = text;
    packet.description = text;
    packet.emojis[0].emojiName = text;
    packet.emojis[1].thumbnailName = text;
    m_store->addEmojiPacket(packet);
    comparePackets(m_store->getSavedEmojiPacketDetail(text), packet);
    m_store->updateEmojiPacketsVersion(text, { text });
    QCOMPARE(m_store->getEmojiPacketVersionInfo().version, text);
    // Read on the test's own connection as well, so that a change made alike by the store's
    // writing and reading could not go unnoticed.
    QCOMPARE(
        ownRead("SELECT packet_name FROM emoji_packets WHERE packet_id = ?", { text }).toString(),
        text);
    // Both emoji rows are there, so the "statement" row was kept as data and its DROP TABLE never
    // ran.
    QCOMPARE(shellRows("SELECT count(*) FROM emojis"), QStringList { "2" });
    m_store->delEmojis(text);
    m_store->delEmojiPacket(text);
    // The sum is 0 only if both tables are empty, that is, if both deletes matched the text
    // exactly.
    QCOMPARE(
        shellRows("SELECT (SELECT count(*) FROM emojis) + (SELECT count(*) FROM emoji_packets)"),
        QStringList { "0" });
}

void TestEmojiPackStore::twoThreads()
{
    QStringList names;
    QMutex mutex;
    // Runs on each worker thread with a store of its own. initialize() is not called here, since
    // init() has already made the tables in the same file.
    const auto work = [&](const QString &id) {
        EmojiPlatformDatabaseInterface store;
        store.addEmojiPacket(makePacket(id, 20));
        const EmojiPacketDetail read = store.getSavedEmojiPacketDetail(id);
        // Taken after the database work, so the lock guards just the shared list and the two
        // threads can really meet in the database.
        QMutexLocker locker(&mutex);
        names << (read.emojis.size() == 20 ? EmojiPlatformDatabaseInterface::connectionName()
                                           : QStringLiteral("failed"));
    };
    std::unique_ptr<QThread> first(QThread::create(work, QStringLiteral("t1")));
    std::unique_ptr<QThread> second(QThread::create(work, QStringLiteral("t2")));
    first->start();
    second->start();
    // The waits must end before `names` is read without the lock, and before the locals that the
    // threads use by reference go away. The limit of 60 seconds turns a deadlock into a failure.
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    QCOMPARE(names.size(), 2);
    QVERIFY(!names.contains(QStringLiteral("failed")));
    QVERIFY(names.at(0) != names.at(1));
    // Neither worker may have used the main thread's connection: Qt allows a connection to be used
    // only by the thread that made it.
    QVERIFY(!names.contains(EmojiPlatformDatabaseInterface::connectionName()));
    // The main thread's store sees both packs, so the two connections wrote to the same file.
    QCOMPARE(m_store->getAddedEmojiPackets().size(), 2);
    // cleanup() removes the main thread's connection only, so those of the finished threads are
    // removed here.
    for (const QString &name : qAsConst(names))
        QSqlDatabase::removeDatabase(name);
}

// A QCoreApplication is enough, as nothing here needs a window. The .moc file is included below
// because the Q_OBJECT class is declared in a .cpp and not in a header.
TOVANE_TEST_MAIN(TestEmojiPackStore, QCoreApplication)
#include "tst_emoji_pack_store.moc"
