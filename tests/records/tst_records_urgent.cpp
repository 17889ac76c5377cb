/*
 * Checks the two urgent message records and their items in the three forms they take: separated
 * column text, JSON and values bound to SQL. The _data slots build rows through addKinds, which
 * adds each case once as "ding" and once as "duu", and withRecord turns that kind back into a
 * fresh record for a generic test body. Those bodies read a text through a setter, look at the
 * members and write the text again, which shows where reading drops, replaces or appends. The item
 * tests for JSON and defaults work without a record kind.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/urgent/creatermsgcount.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// The DING message and the urgent message share their members and column
// text forms, so every case below runs over both.
class TestRecordsUrgent : public QObject
{
    Q_OBJECT

private slots:
    void ackUsers_data();
    void ackUsers();
    void fileAndPictureLists_data();
    void fileAndPictureLists();
    void audio_data();
    void audio();
    void unAckUserIds_data();
    void unAckUserIds();
    void separatorsAreNotEscaped_data();
    void separatorsAreNotEscaped();
    void itemJson_data();
    void itemJson();
    void itemJsonWriters();
    void defaultsBindNull_data();
    void defaultsBindNull();
    void itemDefaults();
};

namespace {

// Adds the row twice, as "ding: name" and "duu: name", and calls `columns` for each to stream the
// remaining values. The kind is streamed first, so a table using this helper must declare "kind"
// as its first column and the others in the order they are streamed.
void addKinds(const char *row, const std::function<void(QTestData &)> &columns)
{
    for (const char *kind : { "ding", "duu" }) {
        QTestData &data = QTest::addRow("%s: %s", kind, row) << QString(kind);
        columns(data);
    }
}

// Shows the acknowledgements in list order as "id/time", including those that ackUserIds no longer
// holds, so the two can be compared separately.
template<typename T> QStringList ackPairs(const T &record)
{
    QStringList pairs;
    for (const auto &ack : record.ackUserList)
        pairs << ack.userId + '/' + ack.time;
    return pairs;
}

// Serves file, picture and audio items, as they share these four members. Items appear as
// id/name/size/duration, so "//5/0" has an empty id and name.
template<typename T> QStringList fileItems(const QList<T> &list)
{
    QStringList items;
    for (const auto &item : list)
        items << QStringLiteral("%1/%2/%3/%4")
                     .arg(item.id, item.name)
                     .arg(item.size)
                     .arg(item.duration);
    return items;
}

// Runs `body` with a fresh DingMsgData or DuuMsgData by the row's kind.
template<typename Body> void withRecord(const QString &kind, Body body)
{
    if (kind == "duu") {
        DuuMsgData record;
        body(record);
    } else {
        DingMsgData record;
        body(record);
    }
}

} // namespace

void TestRecordsUrgent::ackUsers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("written");

    auto row
        = [](const char *name, QString text, QStringList pairs, QStringList ids, QString written) {
              addKinds(name, [&](QTestData &d) { d << text << pairs << ids << written; });
          };
    // C replaces B under time 100, which sorts before 200.
    row("same time replaces", "A,200;B,100;C,100", { "A/200", "B/100", "C/100" }, { "C", "A" },
        "A,200;B,100;C,100");
    // Times compare as text: "10" before "9".
    row("text order", "A,9;B,10", { "A/9", "B/10" }, { "B", "A" }, "A,9;B,10");
    // An entry needs exactly two fields: "bad" has one, "C,2,x" has three and the part between the
    // two semicolons has none, so A and D remain.
    row("malformed entries skipped", "A,1;bad;C,2,x;;D,3", { "A/1", "D/3" }, { "A", "D" },
        "A,1;D,3");
    // The list keeps the missing time as an empty text; the 0 appears when it is written, so the
    // text does not come back as it was read.
    row("empty time written as 0", "A,", { "A/" }, { "A" }, "A,0");
    row("separators only", ";;", {}, {}, "");
}

void TestRecordsUrgent::ackUsers()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, ids);
    QFETCH(QString, written);

    withRecord(kind, [&](auto &record) {
        record.setAckUserList(text);
        QCOMPARE(ackPairs(record), pairs);
        // The ids are sorted by time and hold one user per time, while the list keeps input order
        // and both users of a shared time. The written text comes from the list, which is why B is
        // still in it after C replaced it here.
        QCOMPARE(record.ackUserIds, ids);
        QCOMPARE(record.ackUserListToString(), written);

        // An empty text changes nothing.
        record.setAckUserList(QString());
        QCOMPARE(ackPairs(record), pairs);
        QCOMPARE(record.ackUserIds, ids);
    });
}

void TestRecordsUrgent::fileAndPictureLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("written");

    auto row = [](const char *name, QString text, QStringList items, QString written) {
        addKinds(name, [&](QTestData &d) { d << text << items << written; });
    };
    // The second entry has two fields, the third a size that is no number.
    row("three entries", "f1,a.txt,10:f2,b.txt:f3,c.txt,x", { "f1/a.txt/10/0", "f3/c.txt/0/0" },
        "f1,a.txt,10:f3,c.txt,0");
    // 9999999999 does not fit in 32 bits, so the size has to stay a 64-bit number in both
    // directions.
    row("large size", "f,n,9999999999", { "f/n/9999999999/0" }, "f,n,9999999999");
    // A file entry has exactly three fields; the duration has no place in this form, and a fourth
    // field makes the whole entry be skipped.
    row("four fields skipped", "f,n,1,2", {}, "");
    // Empty fields still count as fields, so an entry without id and name is kept as long as there
    // are three.
    row("empty parts kept", ",,5", { "//5/0" }, ",,5");
    row("empty", "", {}, "");
}

void TestRecordsUrgent::fileAndPictureLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(QString, written);

    withRecord(kind, [&](auto &record) {
        // The same text goes through both setters, as files and pictures share one column form but
        // must land in separate lists.
        record.setFileList(text);
        record.setPicList(text);
        QCOMPARE(fileItems(record.fileList), items);
        QCOMPARE(fileItems(record.picList), items);
        QCOMPARE(record.fileListToString(), written);
        QCOMPARE(record.picListToString(), written);

        // Reading again appends; an empty text leaves the list as it is.
        record.setFileList(text);
        QCOMPARE(record.fileList.size(), items.size() * 2);
        record.setPicList(QString());
        QCOMPARE(record.picList.size(), items.size());
    });
}

void TestRecordsUrgent::audio_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("written");

    auto row = [](const char *name, int type, QString text, QString audio, QString written) {
        addKinds(name, [&](QTestData &d) { d << type << text << audio << written; });
    };
    row("voice", 1, "a1,voice.amr,300,12", "a1/voice.amr/300/12", "a1,voice.amr,300,12");
    // The type does not stop setAudio from filling the member, but audioToString gives an empty
    // text for this type, so the audio is lost when such a record is written.
    row("not a voice message", 2, "a1,voice.amr,300,12", "a1/voice.amr/300/12", "");
    row("numbers that do not read", 1, "a,b,x,y", "a/b/0/0", "a,b,0,0");
    // The text must have exactly four fields. With three or five nothing is taken over, not even
    // the fields that read, and the values set by the test remain.
    row("three fields leave it", 1, "a1,voice.amr,300", "/old/7/8", ",old,7,8");
    row("five fields leave it", 1, "a,b,1,2,3", "/old/7/8", ",old,7,8");
    row("empty leaves it", 1, "", "/old/7/8", ",old,7,8");
}

void TestRecordsUrgent::audio()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, audio);
    QFETCH(QString, written);

    withRecord(kind, [&](auto &record) {
        record.type = type;
        // The id stays unset, so an untouched audio shows as "/old/7/8" and is written as
        // ",old,7,8".
        record.audio.name = "old";
        record.audio.size = 7;
        record.audio.duration = 8;
        record.setAudio(text);
        QCOMPARE(fileItems(QList<DingMsgAudioInfo> { record.audio }).first(), audio);
        QCOMPARE(record.audioToString(), written);
    });
}

void TestRecordsUrgent::unAckUserIds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    addKinds("three", [](QTestData &d) {
        d << QString("u1,u2,u3") << QStringList { "u1", "u2", "u3" };
    });
    // Empty ids are kept here, unlike the malformed entries of the acknowledgement list, so the
    // text comes back unchanged.
    addKinds("empty parts kept", [](QTestData &d) {
        d << QString("u1,,u2") << QStringList { "u1", "", "u2" };
    });
    addKinds("empty leaves the list",
             [](QTestData &d) { d << QString() << QStringList { "kept" }; });
}

void TestRecordsUrgent::unAckUserIds()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, ids);

    withRecord(kind, [&](auto &record) {
        // A text that is not empty replaces this entry instead of adding to it, unlike
        // setFileList, which appends; an empty text leaves it standing.
        record.unAckUserIds = QStringList { "kept" };
        record.setUnAckUserIds(text);
        QCOMPARE(record.unAckUserIds, ids);
        QCOMPARE(record.unAckUserIdsToString(), ids.join(','));
    });
}

void TestRecordsUrgent::separatorsAreNotEscaped_data()
{
    QTest::addColumn<QString>("kind");
    addKinds("id with a separator", [](QTestData &) {});
}

void TestRecordsUrgent::separatorsAreNotEscaped()
{
    // The column forms escape nothing: stored rows and the plug-ins rely on
    // them. An id holding a separator is therefore not read back.
    QFETCH(QString, kind);
    withRecord(kind, [&](auto &record) {
        // The comma in the id gives the written entry a fourth field, "a", "b", "n" and "5", and
        // the reader takes entries of three.
        record.fileList.append(DingMsgFileInfo { "a,b", "n", 5, 0 });
        // Read back, "u;1,9" splits at the semicolon into "u", which has no time and is skipped,
        // and "1,9", which is a well-formed entry for user 1.
        record.ackUserList.append(DingMsgAckUser { "u;1", "9" });
        const QString files = record.fileListToString();
        const QString acks = record.ackUserListToString();
        QCOMPARE(files, QString("a,b,n,5"));
        QCOMPARE(acks, QString("u;1,9"));

        // Inside the generic lambda `record` is a reference, so its type has to be stripped of
        // that before an empty record of the same kind can be declared.
        std::remove_reference_t<decltype(record)> back;
        back.setFileList(files);
        back.setAckUserList(acks);
        QVERIFY(back.fileList.isEmpty()); // four fields: skipped
        QCOMPARE(ackPairs(back), QStringList { "1/9" }); // another user
    });
}

// The two readers take different keys: the file reader leaves its duration at 8 whatever "du"
// says, and the audio reader leaves its size at 7 whatever "sz" says. What a reader does take is
// overwritten even when the key is missing, so "{}" clears id and name and sets the number to 0.
void TestRecordsUrgent::itemJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("file"); // id/name/size/duration after DingMsgFileInfo::fromJson
    QTest::addColumn<QString>("audio"); // the same after DingMsgAudioInfo::fromJson

    // Both start from id "old", name "old", size 7, duration 8.
    QTest::newRow("all keys") << "{\"id\":\"i\",\"n\":\"名\",\"sz\":12,\"du\":3}" << true
                              << "i/名/12/8"
                              << "i/名/7/3";
    QTest::newRow("missing keys") << "{}" << true << "//0/8"
                                  << "//7/0";
    QTest::newRow("nulls") << "{\"id\":null,\"n\":null,\"sz\":null,\"du\":null}" << true << "//0/8"
                           << "//7/0";
    // A value of another type than its member reads as empty or 0.
    QTest::newRow("wrong types") << "{\"id\":5,\"n\":[\"x\"],\"sz\":\"12\",\"du\":true}" << true
                                 << "//0/8"
                                 << "//7/0";
    QTest::newRow("objects") << "{\"id\":{},\"n\":{},\"sz\":{},\"du\":{}}" << true << "//0/8"
                             << "//7/0";
    // 1e30 is beyond qint64 and 99999999999 beyond a 32-bit int. Both read as 0, not as the
    // nearest limit, and the call still reports success.
    QTest::newRow("size out of range") << "{\"sz\":1e30,\"du\":99999999999}" << true << "//0/8"
                                       << "//7/0";
    // A root that is not an object gives false and changes nothing, so a caller can keep the old
    // item on failure. The same holds for a text that is no JSON at all.
    QTest::newRow("array root") << "[{\"id\":\"i\"}]" << false << "old/old/7/8"
                                << "old/old/7/8";
    QTest::newRow("number root") << "12" << false << "old/old/7/8"
                                 << "old/old/7/8";
    QTest::newRow("not JSON") << "id=i" << false << "old/old/7/8"
                              << "old/old/7/8";
    QTest::newRow("empty") << "" << false << "old/old/7/8"
                           << "old/old/7/8";
}

void TestRecordsUrgent::itemJson()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QString, file);
    QFETCH(QString, audio);

    // Filled by position: id, name, size, duration. Reordering these members would break such
    // initializers, and here id and name share a type, so the compiler would not notice a swap.
    DuuMsgFileInfo fileInfo { "old", "old", 7, 8 };
    QCOMPARE(fileInfo.fromJson(text), read);
    QCOMPARE(fileItems(QList<DingMsgFileInfo> { fileInfo }).first(), file);

    DuuMsgAudioInfo audioInfo;
    audioInfo.id = audioInfo.name = "old";
    audioInfo.size = 7;
    audioInfo.duration = 8;
    QCOMPARE(audioInfo.fromJson(text), read);
    QCOMPARE(fileItems(QList<DingMsgAudioInfo> { audioInfo }).first(), audio);
}

void TestRecordsUrgent::itemJsonWriters()
{
    const DingMsgFileInfo file { "f1", QStringLiteral("报告.pdf"), 1234567890123LL, 9 };
    // The writer sorts the keys, escapes characters outside ASCII and writes the size with all 13
    // digits. The duration 9 has no key.
    QCOMPARE(file.toJson(),
             QString("{\"id\":\"f1\",\"n\":\"\\u62a5\\u544a.pdf\",\"sz\":1234567890123}"));
    DingMsgFileInfo fileBack;
    QVERIFY(fileBack.fromJson(file.toJson()));
    QCOMPARE(fileBack.name, file.name);
    QCOMPARE(fileBack.size, file.size);
    QCOMPARE(fileBack.duration, 0); // no text form carries it

    DingMsgAudioInfo audio;
    audio.id = "a";
    audio.name = "b";
    audio.size = 4;
    audio.duration = 3;
    QCOMPARE(audio.toJson(), QString("{\"du\":3,\"id\":\"a\",\"n\":\"b\",\"sz\":4}"));
    // A default item still writes its four keys, with "" and 0.
    QCOMPARE(DingMsgAudioInfo().toJson(), QString("{\"du\":0,\"id\":\"\",\"n\":\"\",\"sz\":0}"));
}

void TestRecordsUrgent::defaultsBindNull_data()
{
    QTest::addColumn<QString>("kind");
    addKinds("default record", [](QTestData &) {});
}

void TestRecordsUrgent::defaultsBindNull()
{
    QFETCH(QString, kind);
    // Qt keeps connections in one table by name, so each kind gets its own and the second row does
    // not replace the connection of the first.
    const QString connection = QStringLiteral("urgent-") + kind;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Gives the connection an empty database of its own that vanishes when it is closed, so no
        // file or earlier row can affect the result.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("CREATE TABLE msg (sessionId TEXT, createrJid TEXT, type INT, "
                           "maxSeq INT, readSeq INT, msgContent TEXT, createrNickName TEXT, "
                           "time TEXT, updateTime TEXT, isRecv INT, isMyAckFlag INT, "
                           "newReplyTime INT, pcLink TEXT, isAtMyFlag INT, category INT, "
                           "replied INT)"));
        withRecord(kind, [&](const auto &r) {
            QVERIFY(query.prepare("INSERT INTO msg VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?)"));
            // The INSERT names no columns, so these sixteen values must stand in the order of the
            // CREATE TABLE above; a new column needs a value and a placeholder in the same place.
            const QVariantList values
                = { r.sessionId,   r.createrJid,      r.type,   r.maxSeq,     r.readSeq,
                    r.msgContent,  r.createrNickName, r.time,   r.updateTime, r.isRecv,
                    r.isMyAckFlag, r.newReplyTime,    r.pcLink, r.isAtMyFlag, r.category,
                    r.replied };
            // A null QString is bound as NULL, while an empty one that is not null would be stored
            // as '' and fail the checks below.
            for (const QVariant &value : values)
                query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        });
        // The seven text columns come first as IS NULL results, then the nine numbers. The two
        // loops below rely on this split at column 7.
        QVERIFY(query.exec("SELECT sessionId IS NULL, createrJid IS NULL, msgContent IS NULL, "
                           "createrNickName IS NULL, time IS NULL, updateTime IS NULL, "
                           "pcLink IS NULL, type, maxSeq, readSeq, isRecv, isMyAckFlag, "
                           "newReplyTime, isAtMyFlag, category, replied FROM msg"));
        QVERIFY(query.next());
        for (int column = 0; column < 7; ++column)
            QVERIFY2(query.value(column).toInt() == 1, qPrintable(QString::number(column)));
        for (int column = 7; column < 16; ++column) {
            // Needed besides the comparison, because a NULL also converts to 0 and would pass as a
            // number.
            QVERIFY(!query.value(column).isNull());
            QCOMPARE(query.value(column).toLongLong(), 0LL);
        }
    }
    // The database and query objects must be gone before this call, or Qt warns that the
    // connection is still in use; the inner block ends their lifetime.
    QSqlDatabase::removeDatabase(connection);

    // No text member of either record starts as anything but null, and every
    // number and flag starts at 0 or false.
    QVERIFY(RecordKit::nonNullDefaultTexts(kind == "duu" ? "DuuMsgData" : "DingMsgData").isEmpty());
    QVERIFY(
        RecordKit::nonZeroDefaultNumbers(kind == "duu" ? "DuuMsgData" : "DingMsgData").isEmpty());
}

void TestRecordsUrgent::itemDefaults()
{
    // The audio texts start empty but not null, unlike those of the file item below, so bound to a
    // query they would be stored as '' and not as NULL.
    const DingMsgAudioInfo audio;
    QVERIFY(audio.id.isEmpty() && !audio.id.isNull());
    QVERIFY(audio.name.isEmpty() && !audio.name.isNull());
    QCOMPARE(audio.size, qint64(0));
    QCOMPARE(audio.duration, 0);

    const CreaterMsgCount count;
    QCOMPARE(count.total, 0);
    QVERIFY(count.createrJid.isEmpty());

    // RecordKit finds these records by name, and the name doubles as the failure message, so a
    // failing pass of the loop tells which record broke the rule.
    for (const char *record : { "DingMsgFileInfo", "DingMsgAckUser", "DuuButtonItem",
                                "DuuButtonRequest", "DingReplyData" }) {
        QVERIFY2(RecordKit::nonNullDefaultTexts(record).isEmpty(), record);
        QVERIFY2(RecordKit::nonZeroDefaultNumbers(record).isEmpty(), record);
    }
}

TOVANE_TEST_MAIN(TestRecordsUrgent, QCoreApplication)
#include "tst_records_urgent.moc"
