/*
 * Checks the file-state operations of DBAgentMessage: file status, display status, video details
 * and receive status. Each test opens an agent file under its own root, writes through the class
 * and compares the tables, read with plain SQL, and the class's own lookups. Failures are provoked
 * with unknown indexes, triggers, duplicates or a closed file. LogCapture then collects the
 * entries written while a lambda runs, so their number, order and text can be checked as well.
 */
#include "agentcase.h"
#include "log/logfilewriter.h"
#include "testmain.h"

namespace {

// The fixed head of an operation's error entry, up to and including " : ". The database's own
// message follows it directly, so tests compare the start of an entry. The full-width comma is
// part of the text and must match exactly.
QString logText(const char *operation)
{
    return QStringLiteral("DBAgentMessage::") + QString::fromLatin1(operation)
        + QStringLiteral("-LOG_ERROR，数据库错误 : ");
}

} // namespace

// The agent file's file-state tables: the same behaviour as basicInfo.db's,
// with the agent's log entries and without a video duration.
class TestDbAgentFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString path() const { return AgentCase::agentPath(m_root); }
    QStringList rows(const QString &sql) const { return MessageCase::query(path(), sql); }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        // If the file could not be opened, this failure makes Qt Test skip the test function,
        // which would otherwise use a null environment.
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // The second argument picks the column: 1 wrote savetocloud and 0 wrote downloadstatus in the
    // rows below. A second save for the same id updates its row and keeps the other columns.
    void fileStatus()
    {
        QVERIFY(DBAgentMessage::SaveFileStatus("f1", 1, 3));
        QVERIFY(DBAgentMessage::SaveFileStatus("f1", 0, 2));
        // Index 5 names no column, yet for a new id the save succeeds and leaves a row of zeros;
        // the 9 is not stored.
        QVERIFY(DBAgentMessage::SaveFileStatus("f5", 5, 9));
        QCOMPARE(rows("SELECT fileid, downloadstatus, savetocloud, transmit FROM "
                      "filestatuslocalinfo ORDER BY fileid"),
                 (QStringList { "f1|2|3|0", "f5|0|0|0" }));
        QCOMPARE(DBAgentMessage::getFileStatus("f1", 1), 3);
        // Reading an index without a column gives 0, the same as a status that was never set.
        QCOMPARE(DBAgentMessage::getFileStatus("f1", 3), 0);
        QVERIFY(DBAgentMessage::isFileStatusExist("f1"));
        QVERIFY(!DBAgentMessage::isFileStatusExist("f2"));

        // Index 7 names no column: the stored row cannot be updated, and the
        // entry carries the update's text.
        bool saved = true;
        // saved starts as true, so the check below fails if the lambda never ran or the save
        // wrongly succeeded.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [&saved] { saved = DBAgentMessage::SaveFileStatus("f1", 7, 1); });
        QVERIFY(!saved);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        // The size check proves that some database message follows the fixed head, without tying
        // the test to its wording.
        QVERIFY2(entries.first().message.startsWith(logText("UpdateFileStatus"))
                     && entries.first().message.size() > logText("UpdateFileStatus").size(),
                 qPrintable(entries.first().message));
        QCOMPARE(rows("SELECT downloadstatus, savetocloud, transmit FROM filestatuslocalinfo "
                      "WHERE fileid = 'f1'"),
                 QStringList { "2|3|0" });
    }

    void displayStatus()
    {
        QVERIFY(DBAgentMessage::SaveFileDisplayStatusInfo("m1", "shown"));
        QVERIFY(DBAgentMessage::SaveFileDisplayStatusInfo("m1", "hidden"));
        QCOMPARE(rows("SELECT msgid, displaystatus FROM filedisplayinfo"),
                 QStringList { "m1|hidden" });
        QCOMPARE(DBAgentMessage::getFileDisplayStatusInfo("m1"), QStringLiteral("hidden"));
        QVERIFY(DBAgentMessage::isFileDisplayStatusInfoExist("m1"));
        QVERIFY(!DBAgentMessage::isFileDisplayStatusInfoExist("m2"));

        // A failing insert and a failing update, each under its own text.
        QVERIFY(MessageCase::execute(path(),
                                     "CREATE TRIGGER refuseInsert BEFORE INSERT ON "
                                     "filedisplayinfo BEGIN SELECT RAISE(ABORT, 'no'); END"));
        // ABORT undoes the statement and hands "no" to the driver as the error text, which makes
        // the whole start of the entry predictable.
        QVERIFY(MessageCase::execute(path(),
                                     "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON "
                                     "filedisplayinfo BEGIN SELECT RAISE(ABORT, 'no'); END"));
        // m2 has no row and takes the insert path, m1 has one and takes the update path. A QVERIFY
        // that fails in here leaves only the lambda; the test is still marked as failed.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            QVERIFY(!DBAgentMessage::SaveFileDisplayStatusInfo("m2", "shown"));
            QVERIFY(!DBAgentMessage::SaveFileDisplayStatusInfo("m1", "shown"));
        });
        QCOMPARE(entries.size(), 2);
        // The driver's error text follows the fixed text directly.
        QVERIFY(entries.at(0).message.startsWith(logText("SaveFileDisplayStatusInfo") + "no"));
        QVERIFY(entries.at(1).message.startsWith(logText("UpdateFileDisplayStatusInfo") + "no"));
        // The entry names the agent's operation but is written from dbfilestatetables.cpp, so that
        // is the place to look when its text changes.
        QVERIFY(entries.at(1).location.contains(QLatin1String("dbfilestatetables.cpp:")));
    }

    // Insert only; no duration anywhere in the agent file.
    void videoInfo()
    {
        // Five columns hold the message id and the four texts saved below, which leaves no room
        // for a duration.
        QCOMPARE(rows("SELECT count(*) FROM pragma_table_info('videoinfo')"), QStringList { "5" });
        QVERIFY(DBAgentMessage::SaveVideoMessageInfo("m1", "v-url", "p-url", "v.mp4", "p.jpg"));
        // A second save for the same message is refused without a log entry, unlike the duplicate
        // in receiveStatus(), which leaves one.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [] { QVERIFY(!DBAgentMessage::SaveVideoMessageInfo("m1", "x", "x", "x", "x")); });
        QCOMPARE(entries.size(), 0);
        QString video = "kept";
        QString picture = "kept";
        QVERIFY(DBAgentMessage::getVideoMessageUrl("m1", video, picture));
        QCOMPARE(video + "," + picture, QStringLiteral("v-url,p-url"));
        QVERIFY(DBAgentMessage::getVideoMessageName("m1", video, picture));
        QCOMPARE(video + "," + picture, QStringLiteral("v.mp4,p.jpg"));
        // Both are reset to a marker, so the last check shows that a lookup without a match leaves
        // the caller's strings alone.
        video = picture = "kept";
        QVERIFY(!DBAgentMessage::getVideoMessageUrl("m2", video, picture));
        QVERIFY(!DBAgentMessage::getVideoMessageName("m2", video, picture));
        QCOMPARE(video + "," + picture, QStringLiteral("kept,kept"));
    }

    // Written once; the lookup binds both values, quotes included.
    void receiveStatus()
    {
        QVERIFY(DBAgentMessage::saveFileRecevieStatus("f'1", "ok'"));
        QVERIFY(DBAgentMessage::saveFileRecevieStatus("f'1' OR '1'='1", "ok"));
        bool saved = true;
        // The file id alone decides: another status for the same id is refused, logged, and the
        // first status stays.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries(
            [&saved] { saved = DBAgentMessage::saveFileRecevieStatus("f'1", "other"); });
        QVERIFY(!saved);
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first().message.startsWith(logText("saveFileRecevieStatus")));
        QVERIFY(DBAgentMessage::isFileRecevieStatusExist("f'1", "ok'"));
        QVERIFY(!DBAgentMessage::isFileRecevieStatusExist("f'1", "other"));
        QVERIFY(!DBAgentMessage::isFileRecevieStatusExist("f'1", "ok"));
        // Put into the SQL as text, these values would make the condition true for every row. As
        // bound values they are just an id and a status that no row has.
        QVERIFY(!DBAgentMessage::isFileRecevieStatusExist("x' OR '1'='1", "ok' OR '1'='1"));
        QVERIFY(DBAgentMessage::isFileRecevieStatusExist("f'1' OR '1'='1", "ok"));
        QCOMPARE(rows("SELECT fileid, status FROM filereceviestatus ORDER BY fileid"),
                 (QStringList { "f'1|ok'", "f'1' OR '1'='1|ok" }));
    }

    // Without an open file each write is reported with the file and its
    // table, the video save's too; the other saving operations also log
    // their own entry.
    void noFileOpen()
    {
        DBAgentMessage::closeAgentDB();
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            QVERIFY(!DBAgentMessage::SaveFileDisplayStatusInfo("m1", "s"));
            QVERIFY(!DBAgentMessage::SaveFileStatus("f1", 0, 1));
            QVERIFY(!DBAgentMessage::SaveVideoMessageInfo("m1", "a", "b", "c", "d"));
            QVERIFY(!DBAgentMessage::saveFileRecevieStatus("f1", "s"));
            // The lookup returns an empty string and adds no entry, so the seven expected below
            // come from the four writes alone.
            QCOMPARE(DBAgentMessage::getFileDisplayStatusInfo("m1"), QString());
        });
        const auto refused = [](const char *table) {
            return QStringLiteral("agentDataNew.db: the write failed and nothing of it was kept, "
                                  "table ")
                + QLatin1String(table)
                + QStringLiteral(", database error: agentDataNew.db is not open");
        };
        QStringList messages;
        // Keeps the part before the first " : ", which drops the database message. The refused
        // texts have a colon without a space before it and stay whole. chopped(3) removes the same
        // three characters from the expected heads.
        for (const LogFileText::Entry &entry : entries)
            messages << entry.message.section(QStringLiteral(" : "), 0, 0);
        // The order counts: the refused write comes first, then the operation's own entry. The
        // status save logs as SaveFileStatus, not as UpdateFileStatus, since no stored row is
        // found.
        QCOMPARE(messages,
                 (QStringList { refused("filedisplayinfo"),
                                logText("SaveFileDisplayStatusInfo").chopped(3),
                                refused("filestatuslocalinfo"), logText("SaveFileStatus").chopped(3),
                                refused("videoinfo"), refused("filereceviestatus"),
                                logText("saveFileRecevieStatus").chopped(3) }));
    }
};

TOVANE_TEST_MAIN(TestDbAgentFiles, QCoreApplication)
#include "tst_db_agent_files.moc"
