/*
 * Sends awkward texts through the agent store as chat id, message id, customer uid, session id and
 * file id, and checks that they come back as expected while neighbouring rows stay as they were.
 * For each data row init opens a fresh store and plants a control row in each kind of table, the
 * test body writes and reads through the static DBAgent classes, and cleanup releases the
 * environment. The final checks read the file with plain SQL, so a reader that repeats a writer's
 * mistake cannot hide it.
 */
#include "agent/dbagentlatestfriend.h"
#include "agent/dbagentunclosesession.h"
#include "agentcase.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "records/messages/messagedata.h"
#include "testmain.h"

namespace {

// One word serves as chat id, uid, name, session id and file id of the untouched rows, so the
// closing checks can spot them by the same text in each table.
const QString kControl = QStringLiteral("control");

// Entries without SQL are the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE columns,
// so they are left out. The sort puts "index ..." before "table ...", an order the last comparison
// of roundTrips depends on.
QStringList schemaEntriesByType(const QString &path)
{
    return MessageCase::query(path,
                              QStringLiteral("SELECT type || ' ' || name FROM sqlite_master "
                                             "WHERE sql IS NOT NULL ORDER BY type, name"));
}

} // namespace

// Values that mean something to SQL, LIKE or the table naming, used as every
// key and text of the agent store: they come back as given and touch only
// their own rows.
class TestDbAgentHostile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString path() const { return AgentCase::agentPath(m_root); }
    // Values are bound, so the test itself never has to quote the awkward text.
    QStringList rows(const QString &sql, const QVariantList &values = {}) const
    {
        return MessageCase::query(path(), sql, values);
    }

private slots:
    // Qt Test runs this before each data row, so a row never meets the chat tables or sessions of
    // the one before it.
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
        // A row of every family that no operation below may touch.
        DBAgentMessage::saveMessage(AgentCase::kUser,
                                    { AgentCase::message(kControl, "c1", "c1", "7") });
        DBAgentLatestFriendData control;
        control.uid = kControl;
        control.name = kControl;
        DBAgentLatestFriend::saveLatestFriend(control);
        DBAgentUncloseSessionData session;
        session.sessionId = kControl;
        DBAgentUncloseSession::saveSession(session);
        // With 0 as the second argument the 5 lands in downloadstatus and transmit stays 0, which
        // gives the "control|5|0" expected at the end of roundTrips.
        DBAgentMessage::SaveFileStatus(kControl, 0, 5);
        DBAgentMessage::saveFileRecevieStatus(kControl, kControl);
    }

    void cleanup() { m_env.reset(); }

    void loneSurrogates_data() { DBTestKit::addLoneSurrogateRows(); }

    // The value as chat id (the table's name keeps an escape), message id
    // and content.
    void loneSurrogates()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        DBMessageSave record = AgentCase::message(value, value, value, QStringLiteral("3"));
        record.content = value;
        DBAgentMessage::saveMessage(AgentCase::kUser, { record });
        // The lookup is given the raw value, not the stored form, so writing and reading must
        // convert the chat id and the message id alike or the row is not found.
        const DBMessageSave back = DBAgentMessage::getMessageByMessageId(value, value);
        QCOMPARE(back.messageid, stored);
        QCOMPARE(back.content, stored);
    }

    // Each row aims at a different danger: quotes end a literal or an identifier, % and _ are LIKE
    // wildcards, and ! serves as a LIKE escape character elsewhere in these tests.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("double quote") << "a\"b";
        QTest::newRow("percent") << "50%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("escape character") << "x!y";
        QTest::newRow("statement") << "'; DROP TABLE agentMessage; --";
        // 3003 characters, with the quotes and the dash at the very end, so a shortened name or
        // value would lose them and fail the comparison.
        QTest::newRow("long") << QString(3000, QLatin1Char('w')) + "'\"-";
        QTest::newRow("CJK") << "客服会话一";
        // A valid surrogate pair in QString, the counterpart of the lone surrogates above: it has
        // to come back unchanged.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80 chat");
    }

    void roundTrips()
    {
        QFETCH(QString, value);
        // Taken before the first save, because that save creates the chat's table.
        const QStringList schemaBefore = schemaEntriesByType(path());
        const QString u = AgentCase::kUser;

        // Messages: chat id, message id, sequence text and content.
        DBMessageSave record = AgentCase::message(value, value, value, value);
        record.content = value;
        // The row r2 shares the chat's table, so it shows whether an update meant for the value's
        // row spills over to its neighbour.
        DBAgentMessage::saveMessage(u, { record, AgentCase::message(value, "r2", "m2", "9") });
        QCOMPARE(DBAgentMessage::getMessageByMessageId(value, value).content, value);
        QCOMPARE(DBAgentMessage::getMessageByMessageId(value, value).sequenceId, value);
        QVERIFY(DBAgentMessage::isMessageExistByMessageId(value, value, QString(), false));
        QCOMPARE(DBAgentMessage::getReadStateBySequence(u, value, value), 1);
        DBAgentMessage::updateMessageReadedBySequence(u, value, value);
        // The reported state is not the stored number: readed 0 is reported as 1 and readed 1 as
        // 2, so marking the message as read moves the answer from 1 to 2.
        QCOMPARE(DBAgentMessage::getReadStateBySequence(u, value, value), 2);
        DBAgentMessage::updateMessageContent(value, value, value + value);
        DBAgentMessage::updateMessageStatus(u, value, value, value);
        // SQL does the comparing and returns 1 or 0, and sorting on id = 'r2' fixes the order
        // whatever the value is. The result "r2|0|0" proves that neither update reached the
        // neighbour.
        QCOMPARE(rows(QStringLiteral("SELECT id, content = ?, msgStatus = ? FROM ")
                          + AgentCase::table(value) + QStringLiteral(" ORDER BY id = 'r2' DESC"),
                      { value + value, value }),
                 (QStringList { "r2|0|0", value + "|1|1" }));
        // The other row of this table holds plain text as its sequence, and a search by the number
        // 9 must still find r2.
        QCOMPARE(DBAgentMessage::getMessageBySequence(u, value, 9).id, QStringLiteral("r2"));

        // Recent customers and open sessions: uid and session id.
        DBAgentLatestFriendData customer;
        customer.uid = value;
        customer.name = value;
        customer.content = value;
        customer.endTime = "2026-01-01 00:00:00.000";
        DBAgentLatestFriend::saveLatestFriend(customer);
        DBAgentLatestFriend::updateLatestFriendInfo(value, value, value, value);
        QCOMPARE(DBAgentLatestFriend::getLatestFriend(value).employeeNumber, value);
        QCOMPARE(DBAgentLatestFriend::getLastMessage(value).content, value);
        DBAgentUncloseSessionData session;
        session.sessionId = value;
        session.content = value;
        DBAgentUncloseSession::saveSession(session);
        // The session is already stored and appears twice more here. The count of 1 below shows
        // that saving a known session id adds no row.
        DBAgentUncloseSession::saveSessionMessage({ session, session });
        QCOMPARE(rows("SELECT count(*) FROM uncloseSession WHERE sessionId = ? AND content = ?",
                      { value, value }),
                 QStringList { "1" });
        DBAgentUncloseSession::deleteSession(value);

        // File state: file id and status.
        QVERIFY(DBAgentMessage::SaveFileStatus(value, 2, 4));
        // With 2 as the second argument the 4 goes to transmit instead of downloadstatus, hence
        // "|0|4" for this file in the check below.
        QCOMPARE(DBAgentMessage::getFileStatus(value, 2), 4);
        QVERIFY(DBAgentMessage::saveFileRecevieStatus(value, value));
        QVERIFY(DBAgentMessage::isFileRecevieStatusExist(value, value));
        QVERIFY(DBAgentMessage::SaveFileDisplayStatusInfo(value, value));
        QCOMPARE(DBAgentMessage::getFileDisplayStatusInfo(value), value);

        // Only the value's own rows were touched.
        QCOMPARE(
            rows(QStringLiteral("SELECT id, readed, content FROM ") + AgentCase::table(kControl)),
            QStringList { "c1|0|text of c1" });
        // The comparison yields 0 for the control row and 1 for the value's row, so control comes
        // first however the value would sort.
        QCOMPARE(rows("SELECT uid, name FROM latestFriend ORDER BY uid = ?", { value }),
                 (QStringList { "control|control", value + "|" + value }));
        QCOMPARE(rows("SELECT sessionId FROM uncloseSession"), QStringList { kControl });
        QCOMPARE(rows("SELECT fileid, downloadstatus, transmit FROM filestatuslocalinfo ORDER BY "
                      "fileid = ?",
                      { value }),
                 (QStringList { "control|5|0", value + "|0|4" }));
        // One row comes from init and one from this test.
        QCOMPARE(rows("SELECT count(*) FROM filereceviestatus"), QStringList { "2" });

        // The schema gained the chat's table and its three indexes only.
        QStringList added = schemaEntriesByType(path());
        for (const QString &name : schemaBefore)
            added.removeOne(name);
        // sqlite_master holds the name without the quoting used in statements, so the expected
        // names are plain concatenations.
        const QString bare = QStringLiteral("agentMessage_") + value;
        QCOMPARE(added,
                 (QStringList { "index " + bare + "_index1", "index " + bare + "_index_sequenceId",
                                "index " + bare + "_index_time", "table " + bare }));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it.
TOVANE_TEST_MAIN(TestDbAgentHostile, QCoreApplication)
#include "tst_db_agent_hostile.moc"
