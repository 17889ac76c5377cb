/*
 * Checks how a DuuMsgData record turns into a duumsginfo row and back, and what saving, updating
 * and batches do when the row exists already, is absent or is refused. Records are written through
 * DBDuuMsg, while the stored values are also read straight from the file, so that an error made
 * alike in writing and reading cannot hide. DuuRecord supplies a full record and the form expected
 * after reading. Failures are provoked by triggers that StoreCase::failOn installs, and each case
 * has its own store.
 */
#include "duurecord.h"
#include "storecase.h"
#include "testmain.h"

namespace {

// quote() keeps the text '1' apart from the number 1 and from NULL. The literal row in roundTrip
// follows this order, so a column added here needs its value at the same place there.
const QString kAllColumns = QStringLiteral(
    "quote(sessionId), quote(createrJid), quote(createrNickName), quote(type), "
    "quote(msgContent), quote(fileList), quote(picList), quote(audioName), quote(readSeq), "
    "quote(maxSeq), quote(time), quote(ackUserIdList), quote(unAckUserIdList), quote(isRecv), "
    "quote(newReplyTime), quote(isMyAckFlag), quote(pcLink), quote(operatorIds), "
    "quote(isAtMyFlag), quote(category), quote(replied), quote(updateTime), quote(methods), "
    "quote(buttons), quote(requestId), quote(memberlist), quote(buttonAcked), quote(level), "
    "quote(deleteSeqs)");

// The one field a row of the edge-case table looks at, as text.
QString fieldOf(const DuuMsgData &data, const QString &column)
{
    // The list text starts with the number of items, which tells a list holding one empty string,
    // "1[]", from a list without items, "0[]".
    if (column == QLatin1String("memberlist"))
        return DuuRecord::listText(data.memberlist);
    if (column == QLatin1String("operatorIds"))
        return DuuRecord::listText(data.operatorIds);
    // Shows the raw items and the parsed map side by side, because an item that cannot be parsed
    // fully may be kept in one and be missing from the other.
    if (column == QLatin1String("methods")) {
        QStringList values;
        for (auto it = data.methodValues.cbegin(); it != data.methodValues.cend(); ++it)
            values << it.key() + QLatin1Char('=') + QString::number(it.value());
        return DuuRecord::listText(data.methods) + QLatin1Char(' ') + values.join(QLatin1Char(','));
    }
    if (column == QLatin1String("buttons")) {
        QStringList items;
        for (const DuuButtonItem &item : data.buttonRequest.items)
            items << QStringLiteral("%1/%2/%3").arg(item.first, item.second).arg(item.number);
        return DuuRecord::listText(data.buttons) + QLatin1Char(' ') + data.buttonRequest.requestId
            + QLatin1Char(' ') + items.join(QLatin1Char(','));
    }
    if (column == QLatin1String("isRecv"))
        return QString::number(data.isRecv);
    if (column == QLatin1String("buttonAcked"))
        return QString::number(data.buttonAcked);
    if (column == QLatin1String("ackUserIdList")) {
        QStringList acks;
        for (const DuuMsgAckUser &ack : data.ackUserList)
            acks << ack.userId + QLatin1Char('@') + ack.time;
        return acks.join(QLatin1Char(' ')) + QLatin1String(" by time ")
            + data.ackUserIds.join(QLatin1Char(','));
    }
    if (column == QLatin1String("audioName"))
        return QStringLiteral("%1:%2,%3,%4,%5")
            .arg(data.type)
            .arg(data.audio.id, data.audio.name)
            .arg(data.audio.size)
            .arg(data.audio.duration);
    // Both forms are shown since they can differ: a text that is no number is kept as text while
    // the number reads 0.
    if (column == QLatin1String("newReplyTime"))
        return data.newReplyTimeText + QLatin1Char('/') + QString::number(data.newReplyTime);
    // No expected value in the table equals this text, so a data row for a column without a branch
    // above fails instead of passing unnoticed.
    return QStringLiteral("<no field for %1>").arg(column);
}

using DuuRecord::ids;

} // namespace

class TestDbDuuRows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return m_env->duuPath(); }
    // Takes a whole SELECT, not a column name, and runs it on the file itself.
    QStringList column(const QString &select) { return DBTestKit::rows(path(), select); }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // Every column written in its stored form and read back whole.
    void roundTrip()
    {
        // The full record holds the awkward values: a quote in the nickname, empty items as in
        // 'u2,,u4', and numbers past 32 bits such as maxSeq 4294967309 and a file size of
        // 5000000000.
        DBDuuMsg::saveDuuMsg(DuuRecord::full(QStringLiteral("d1")));
        const QString expected = DuuRecord::text(DuuRecord::fullAsRead(QStringLiteral("d1")));
        QCOMPARE(DuuRecord::text(DBDuuMsg::getDuuMsg(QStringLiteral("d1"))), expected);
        // The list query has to decode a row exactly as the lookup by id does, hence the same
        // expected text.
        const QList<DuuMsgData> all = DBDuuMsg::getAllDuuMsg();
        QCOMPARE(all.size(), 1);
        QCOMPARE(DuuRecord::text(all.first()), expected);

        // Flags and the reply time land as text in their VARCHAR columns.
        QCOMPARE(
            column("SELECT " + kAllColumns + " FROM duumsginfo"),
            QStringList {
                "'d1'|'boss'|'老板 ''B'''|1|'urgent: it''s 50%'|'f1,a.txt,10:f2,b.doc,5000000000'|"
                "'p1,x.png,7'|'au1,v.amr,123,9'|3000000001|4294967309|"
                "'2021-05-06 07:08:09'|'u1,100;u3,200'|'u2,,u4'|'1'|"
                "'1700000000123'|'0'|'https://x.test/a?b=c'|'o1,,o3'|'1'|'0'|'1'|"
                "'2021-05-07'|'m:1,,n:2'|'ok:Agree:2,,no:Refuse:3'|'r9'|'a,,b'|"
                "'1'|2|'4-6,8'" });

        // Unknown id: a default record.
        QCOMPARE(DuuRecord::text(DBDuuMsg::getDuuMsg(QStringLiteral("nope"))),
                 DuuRecord::text(DuuMsgData()));
    }

    // A stored session id fails once, logged, and the row keeps its values.
    void secondSaveKeepsTheFirst()
    {
        DBDuuMsg::saveDuuMsg(DuuRecord::full(QStringLiteral("d1")));
        const QStringList before = column("SELECT " + kAllColumns + " FROM duumsginfo");
        // The same id with other contents: saveDuuMsg only inserts, so changing a stored message
        // takes updateDuuMsg.
        DuuMsgData other = DuuRecord::full(QStringLiteral("d1"));
        other.msgContent = QStringLiteral("other");
        other.level = 7;
        const QStringList log
            = DBTestKit::LogCapture::capture([&other]() { DBDuuMsg::saveDuuMsg(other); });
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(
                     QStringLiteral("DBDuuMsg::saveDuuMsg(),ERROR:保存失败.id=d1，数据库错误:")),
                 qPrintable(log.first()));
        // The word comes from SQLite's own message about the broken constraint, which shows that
        // the database's reason reaches the log.
        QVERIFY2(log.first().contains(QLatin1String("UNIQUE")), qPrintable(log.first()));
        QCOMPARE(column("SELECT " + kAllColumns + " FROM duumsginfo"), before);
    }

    // Each row names a column, the SQL assignment that plants a value in it, the field as first
    // read, the column's literal after updateDuuMsg, and the field as read again. The last two
    // differ from the first pair where the update normalizes the value.
    void storedForms_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<QString>("reread");
        QTest::newRow("empty memberlist") << "memberlist"
                                          << "memberlist = ''"
                                          << "1[]"
                                          << "''"
                                          << "1[]";
        // NULL reads like the empty text, as one empty item, and the update replaces it with ''.
        QTest::newRow("NULL memberlist") << "memberlist"
                                         << "memberlist = NULL"
                                         << "1[]"
                                         << "''"
                                         << "1[]";
        QTest::newRow("empty operatorIds") << "operatorIds"
                                           << "operatorIds = ''"
                                           << "0[]"
                                           << "''"
                                           << "0[]";
        // For the repeated key a the later value 3 wins, b with its unreadable number becomes 0,
        // and c without a colon gets no entry. The raw list keeps all four items, so the stored
        // text survives the update unchanged.
        QTest::newRow("methods") << "methods"
                                 << "methods = 'a:1,b:x,c,a:3'"
                                 << "4[a:1|b:x|c|a:3] a=3,b=0"
                                 << "'a:1,b:x,c,a:3'"
                                 << "4[a:1|b:x|c|a:3] a=3,b=0";
        // "bad" has no three parts and gives no button item, but it stays in the raw list and is
        // written back. The r9 is the request id of the full record.
        QTest::newRow("buttons") << "buttons"
                                 << "buttons = 'ok:Agree:2,bad'"
                                 << "2[ok:Agree:2|bad] r9 ok/Agree/2"
                                 << "'ok:Agree:2,bad'"
                                 << "2[ok:Agree:2|bad] r9 ok/Agree/2";
        // Only the text 1 counts as set here: 'true' reads as off, and the update then stores '0'
        // in its place.
        QTest::newRow("flag true") << "isRecv"
                                   << "isRecv = 'true'"
                                   << "0"
                                   << "'0'"
                                   << "0";
        QTest::newRow("flag text 1") << "isRecv"
                                     << "isRecv = '1'"
                                     << "1"
                                     << "'1'"
                                     << "1";
        // The missing time reads as an empty text but is written back as 0, so the second read
        // gives "u1@0" where the first gave "u1@".
        QTest::newRow("ack without time") << "ackUserIdList"
                                          << "ackUserIdList = 'u1,;u2,5'"
                                          << "u1@ u2@5 by time u1,u2"
                                          << "'u1,0;u2,5'"
                                          << "u1@0 u2@5 by time u1,u2";
        QTest::newRow("audio of type 1") << "audioName"
                                         << "type = 1"
                                         << "1:au1,v.amr,123,9"
                                         << "'au1,v.amr,123,9'"
                                         << "1:au1,v.amr,123,9";
        // Reading takes the audio whatever the type is, but the update stores it for type 1 and
        // writes an empty text for type 2. The audio is therefore gone at the second read.
        QTest::newRow("audio of type 2") << "audioName"
                                         << "type = 2"
                                         << "2:au1,v.amr,123,9"
                                         << "''"
                                         << "2:,,0,0";
        // Written back with the flag clear: the full update leaves it.
        QTest::newRow("button answered") << "buttonAcked"
                                         << "buttonAcked = 1"
                                         << "1"
                                         << "'1'"
                                         << "1";
        // The assignment is a number, yet the column holds it as quoted text: VARCHAR gives the
        // column text affinity in SQLite.
        QTest::newRow("reply time") << "newReplyTime"
                                    << "newReplyTime = 1700000000999"
                                    << "1700000000999/1700000000999"
                                    << "'1700000000999'"
                                    << "1700000000999/1700000000999";
        // The first read still shows the stored word beside the number 0. The update stores '0',
        // so the word is lost.
        QTest::newRow("reply time not a number") << "newReplyTime"
                                                 << "newReplyTime = 'soon'"
                                                 << "soon/0"
                                                 << "'0'"
                                                 << "0/0";
    }

    // A stored value read, written back by updateDuuMsg and read again.
    void storedForms()
    {
        QFETCH(QString, column);
        QFETCH(QString, assignment);
        QFETCH(QString, read);
        QFETCH(QString, rewritten);
        QFETCH(QString, reread);
        DBDuuMsg::saveDuuMsg(DuuRecord::full(QStringLiteral("d1")));
        // The value is planted by SQL from outside, because saveDuuMsg would write it in its own
        // normal form.
        QVERIFY(BasicInfoCase::shell(path(), "UPDATE duumsginfo SET " + assignment + ";"));
        DuuMsgData data = DBDuuMsg::getDuuMsg(QStringLiteral("d1"));
        QCOMPARE(fieldOf(data, column), read);
        // Cleared for every data row, but it matters for "button answered": the stored 1 must
        // survive an update from a record that says otherwise.
        data.buttonAcked = false;
        const QStringList log
            = DBTestKit::LogCapture::capture([&data]() { DBDuuMsg::updateDuuMsg(data); });
        QCOMPARE(log, QStringList());
        // this-> is needed because the fetched string named column hides the method of that name.
        QCOMPARE(this->column(QStringLiteral("SELECT quote(%1) FROM duumsginfo").arg(column)),
                 QStringList { rewritten });
        QCOMPARE(fieldOf(DBDuuMsg::getDuuMsg(QStringLiteral("d1")), column), reread);
    }

    // A full update rewrites every other column from the record.
    void updateWritesTheRecord()
    {
        // The row starts with nothing but an id, so the values compared below can only have come
        // from the update.
        DuuMsgData first;
        first.sessionId = QStringLiteral("d1");
        DBDuuMsg::saveDuuMsg(first);
        DBDuuMsg::updateDuuMsg(DuuRecord::full(QStringLiteral("d1")));
        DuuMsgData expected = DuuRecord::fullAsRead(QStringLiteral("d1"));
        // The one field that differs from the full record: saveDuuMsg stores buttonAcked but
        // updateDuuMsg does not, so the row keeps the value of the first save.
        expected.buttonAcked = false;
        QCOMPARE(DuuRecord::text(DBDuuMsg::getDuuMsg(QStringLiteral("d1"))),
                 DuuRecord::text(expected));
        // An id without a row is no failure.
        const QStringList log = DBTestKit::LogCapture::capture(
            []() { DBDuuMsg::updateDuuMsg(DuuRecord::full(QStringLiteral("absent"))); });
        QCOMPARE(log, QStringList());
        // The count is still 1, so an update for an absent id does not insert a row either.
        QCOMPARE(column("SELECT count(*) FROM duumsginfo"), QStringList { "1" });

        // A failing update is logged with the driver's text.
        QVERIFY(StoreCase::failOn(path(), "duumsginfo", "UPDATE"));
        const QStringList failed = DBTestKit::LogCapture::capture(
            []() { DBDuuMsg::updateDuuMsg(DuuRecord::full(QStringLiteral("d1"))); });
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QStringLiteral("DBDuuMsg::updateDuuMsg(),ERROR:"))
                     && failed.first().contains(QStringLiteral("id=d1，数据库错误:"))
                     && failed.first().contains(QLatin1String("refused by test")),
                 qPrintable(failed.first()));
    }

    // One failing record leaves the others of its batch stored, silently.
    void batches()
    {
        // Both triggers refuse only the id 'bad'. The one for UPDATE lies idle until
        // batchUpdateDuuMsg runs, as saving only inserts.
        QVERIFY(StoreCase::failOn(path(), "duumsginfo", "INSERT", "ROW.sessionId = 'bad'"));
        QVERIFY(StoreCase::failOn(path(), "duumsginfo", "UPDATE", "ROW.sessionId = 'bad'"));
        QList<DuuMsgData> batch;
        // The refused record stands in the middle, so the result shows both that the one before it
        // is kept and that the one after it is still tried.
        for (const char *id : { "b1", "bad", "b3" })
            batch << DuuRecord::full(QString::fromLatin1(id));
        QStringList log
            = DBTestKit::LogCapture::capture([&batch]() { DBDuuMsg::batchSaveDuuMsg(batch); });
        // Unlike a single saveDuuMsg, a batch does not log the record that fails, so a caller
        // learns of it only by reading the rows back.
        QCOMPARE(log, QStringList());
        QCOMPARE(ids(DBDuuMsg::getAllDuuMsg()), (QStringList { "b1", "b3" }));

        // The failing record updates nothing, the others are rewritten.
        QVERIFY(BasicInfoCase::shell(path(),
                                     "DROP TRIGGER fail_duumsginfo_INSERT;"
                                     "INSERT INTO duumsginfo (sessionId, msgContent) "
                                     "VALUES ('bad', 'kept');"));
        for (DuuMsgData &data : batch)
            data.msgContent = QStringLiteral("changed");
        log = DBTestKit::LogCapture::capture([&batch]() { DBDuuMsg::batchUpdateDuuMsg(batch); });
        QCOMPARE(log, QStringList());
        // 'bad' was put in by hand with the text "kept" after its INSERT trigger was dropped. It
        // sorts last because digits come before letters.
        QCOMPARE(column("SELECT sessionId, msgContent FROM duumsginfo ORDER BY sessionId"),
                 (QStringList { "b1|changed", "b3|changed", "bad|kept" }));

        // An empty batch writes nothing: the file's change counter stays.
        const quint32 counter = BasicInfoCase::changeCounter(path());
        // Comparing the file's counter instead of the rows also catches a write that leaves the
        // rows looking the same.
        DBDuuMsg::batchSaveDuuMsg({});
        DBDuuMsg::batchUpdateDuuMsg({});
        QCOMPARE(BasicInfoCase::changeCounter(path()), counter);
    }
};

TOVANE_TEST_MAIN(TestDbDuuRows, QCoreApplication)
#include "tst_db_duu_rows.moc"
