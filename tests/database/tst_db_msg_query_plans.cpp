/*
 * Checks how SQLite would reach the rows for the SQL the message store issues. Both tests call
 * DBMessage while a StatementTrace records what the connection runs, keep the statements on the
 * table of interest and pass each to planOf, which asks for its plan on the same file. The plan
 * text must then name an index and show no bare scan. The trace has to exist before the traced
 * calls, and a chat's table has to be there before statements on it can be planned.
 */
#include "messagecase.h"
#include "records/messages/msgrecordrow.h"
#include "testmain.h"

#include <QMap>
#include <QRegularExpression>

#include <functional>

using MessageCase::kChat;
using MessageCase::kUser;

namespace {


// The plan lines of a statement as SQLite would run it on the file. The
// plan does not depend on the values: "?" placeholders (statements the
// readers run on SQLite's own API keep them) are bound to NULL.
QStringList planOf(const QString &path, const QString &statement)
{
    QVariantList nulls;
    for (int i = statement.count(QLatin1Char('?')); i > 0; --i)
        nulls << QVariant();
    // EXPLAIN QUERY PLAN reports without running the statement, so an UPDATE or DELETE taken from
    // a trace leaves the rows as they are.
    return MessageCase::query(path, QStringLiteral("EXPLAIN QUERY PLAN ") + statement, nulls);
}

// Statements that find chat rows by message id, sequence or row id.
bool findsRowsByKey(const QString &statement)
{
    // The capture starts after the first WHERE and goes to the end of the text. The dot has to
    // match line breaks too, or a condition on a later line would be lost.
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = where.match(statement);
    if (!match.hasMatch())
        return false;
    // The leading word boundary keeps "unique_jid =" from matching as "id =". A range is
    // recognised by its lower bound: "sequenceId >= 1 AND sequenceId <= 2" matches, while
    // "sequenceId <= 2" alone does not.
    static const QRegularExpression key(QStringLiteral("\\b(messageid|sequenceId|id)\\s*(=|>=)"));
    return key.match(match.captured(1)).hasMatch();
}

} // namespace

class TestDbMsgQueryPlans : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    void init()
    {
        m_env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // The statements the writers really prepare read a chat table through
    // one of its indexes, never by scanning it; msgrecord has no index and
    // is left out.
    void chatStatementsSearchByIndex()
    {
        // Traces the connection of the calling thread, the one the writers use; the reader test
        // below traces getDB() instead.
        DBTestKit::StatementTrace trace(DBMsgRecord::getThreadDB());
        DBMessageSave file = MessageCase::message(kChat, "r2", "m2", "2");
        file.message_type = 4;
        // The save comes first because it creates msgrecord_c1 and the rows the later calls name,
        // and the deletes come last so that the updates before them still have rows to find.
        DBMessage::saveMessage({ MessageCase::message(kChat, "r1", "m1", "1"), file });
        DBMessage::burnMessage(kUser, kChat, "m1");
        DBMessage::burnMessageBySequence(kUser, kChat, "1");
        DBMessage::burnMessagesBySequence(kUser, kChat, 1, 2);
        DBMessage::updateMessageReadedBySequence(kUser, kChat, "1");
        DBMessage::updateMessagesReaded(kUser, kChat, 1, 2);
        DBMessage::updateMessageStatus(kUser, kChat, "1", "s");
        DBMessage::updateMessagesStatus(kUser, kChat, 1, 2, "s");
        DBMessage::updateMessageSendSuccess(kUser, kChat, "m1", "3", "2021-03-04 05:06:07.890");
        DBMessage::updateMessageSequenceByMessageId(kUser, kChat, "m1", "4");
        DBMessage::updateMessageContent(kUser, kChat, "m1", "x");
        DBMessage::recallMessageBySequence(kUser, kChat, 4, "r", "c");
        DBMessage::recallMessageBySequenceTrue(kUser, kChat, 4);
        DBMessage::updateMucMessageAtReadCount(kUser, kChat, 4, 2);
        DBMessage::updateServiceDataJsonString(kUser, kChat, 4, "{}");
        DBMessage::updateValidateMessageStatus(kUser, kChat, 4, "a", "b");
        DBMessage::updataVideoMessage(file);
        DBMessage::updateFileMsgRecevieStatus(kChat, "m2", true, "/p", false, false);
        DBMessage::updateFileMsgRecevieStatus(kChat, "m2", true, "", false, false);
        DBMessage::updateFileMsgRecevieStatus(kChat, "m2", true, "/p", true, false);
        DBMessage::updateCloudFileMessageStatus("n", kUser, kChat, 4);
        DBMessage::delMessageByFrdAndId(kUser, kChat, { "r1" });
        DBMessage::deleteLocalMessageByDbIds(kUser, kChat, { "r1" });
        DBMessage::deleteLocalMessages(kUser, kChat, 1, 2);

        QStringList checked;
        for (const QString &statement : trace.statements()) {
            if (!statement.contains(QLatin1String("\"msgrecord_c1\"")) || !findsRowsByKey(statement)
                || checked.contains(statement))
                continue;
            checked << statement;
            const QStringList plan = planOf(path(), statement);
            const QString text = plan.join(QLatin1Char('\n'));
            // SQLite prints "USING COVERING INDEX" when the index alone supplies the columns
            // needed, and that text does not contain "USING INDEX", so both are looked for.
            QVERIFY2(text.contains(QLatin1String("USING INDEX"))
                         || text.contains(QLatin1String("USING COVERING INDEX")),
                     qPrintable(statement + QStringLiteral("\n") + text));
            // Stricter than for the readers: even a scan in index order fails here.
            QVERIFY2(!text.contains(QLatin1String("SCAN")),
                     qPrintable(statement + QStringLiteral("\n") + text));
        }
        // The duplicate test (prepared on SQLite's own handle, so its
        // placeholder is not renamed as Qt's driver renames it), the
        // message-id and the sequence statements.
        QVERIFY(checked.size() >= 18);
        // The minimum count keeps the loop from passing on a trace with little in it. This
        // statement is looked up by its exact text, so a change in its quoting or spacing fails
        // too.
        QVERIFY(checked.contains(QStringLiteral("SELECT time FROM \"msgrecord_c1\" WHERE "
                                                "messageid = ?")));
    }

    // The readers' statements on a chat table, and on msgrecord for a chat
    // without one: each goes through one of the table's indexes (a search,
    // or a scan in index order), never a bare scan, and a history page never
    // sorts its whole result.
    void readStatementsUseIndexes_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("chat");
        // The names are the keys of the map in the test itself. The flag marks the readers that
        // fetch a history page, for which sorting the result is checked as well.
        const QList<QPair<const char *, bool>> readers {
            { "back time", true },          { "forward time", true },    { "back sequence", true },
            { "forward sequence", true },   { "earliest time", true },   { "last record", false },
            { "previous sequence", false }, { "previous ztime", false }, { "next ztime", false },
            { "by sequence", false },       { "sequences", false },
        };
        for (const auto &reader : readers) {
            QTest::addRow("%s, chat table", reader.first) << reader.first << reader.second << kChat;
            QTest::addRow("%s, msgrecord", reader.first) << reader.first << reader.second << "c9";
        }
    }

    void readStatementsUseIndexes()
    {
        QFETCH(QString, reader);
        QFETCH(bool, page);
        QFETCH(QString, chat);
        // Inserted with SQL, since saveMessage would give c9 a chat table of its own and the
        // msgrecord case would be gone.
        QVERIFY(MessageCase::execute(
            path(),
            QStringLiteral("INSERT INTO msgrecord (id, unique_jid, ztime, "
                           "sequenceId, readed) VALUES (?, ?, ?, ?, 0)"),
            { "b1", MessageCase::pairId(kUser, "c9"), "2026-01-05 08:00:00.000", 1 }));
        DBMessage::saveMessage({ MessageCase::message(kChat, "r1", "m1", "1"),
                                 MessageCase::message(kChat, "r2", "m2", "2") });
        const QString table = DBMessage::getMessageTableName(chat);
        const QString ztime = QStringLiteral("2026-01-05 09:00:00.000");
        // The page readers take either a time with sequence 0, or sequence 2 with an empty time.
        // The last flag of getLastMessageByJid picks back (true) or forward (false).
        const QMap<QString, std::function<void()>> readers {
            { "back time",
              [&] { DBMessage::getLastMessageByJid(table, kUser, chat, 0, 20, ztime, 0, true); } },
            { "forward time",
              [&] { DBMessage::getLastMessageByJid(table, kUser, chat, 0, 20, ztime, 0, false); } },
            { "back sequence",
              [&] { DBMessage::getLastMessageByJid(table, kUser, chat, 2, 20, "", 0, true); } },
            { "forward sequence",
              [&] { DBMessage::getLastMessageByJid(table, kUser, chat, 2, 20, "", 0, false); } },
            { "earliest time",
              [&] { DBMessage::getEarliestMessageByJid(table, kUser, chat, 0, 20, ztime, 0); } },
            { "last record", [&] { DBMessage::getLastMessageRecord(kUser, chat); } },
            { "previous sequence",
              [&] { DBMessage::getPreviousMessageRecordBySequence(kUser, chat, "2"); } },
            { "previous ztime",
              [&] { DBMessage::getPreviousMessageRecordByZtime(kUser, chat, ztime); } },
            { "next ztime", [&] { DBMessage::getNextMessageZtime(kUser, chat, ztime); } },
            { "by sequence", [&] { DBMessage::getMessageBySequence(kUser, chat, 2); } },
            { "sequences", [&] { DBMessage::getSequencesBetween(kUser, chat, 1, 2); } },
        };
        // Created after the rows are stored, so the trace holds the reader's statements and not
        // those of the setup.
        DBTestKit::StatementTrace trace(DBMsgRecord::getDB());
        readers.value(reader)();
        QStringList checked;
        for (const QString &statement : trace.statements()) {
            // An underscore counts as a word character, so the closing boundary keeps "from
            // msgrecord_c1" out.
            static const QRegularExpression fromMsgrecord(
                QStringLiteral("from msgrecord\\b"), QRegularExpression::CaseInsensitiveOption);
            if (chat == kChat ? !statement.contains(QLatin1String("\"msgrecord_c1\""))
                              : !fromMsgrecord.match(statement).hasMatch())
                continue;
            checked << statement;
            const QStringList plan = planOf(path(), statement);
            const QString text = plan.join(QLatin1Char('\n'));
            QVERIFY2(text.contains(QLatin1String("USING INDEX"))
                         || text.contains(QLatin1String("USING COVERING INDEX")),
                     qPrintable(statement + QStringLiteral("\n") + text));
            for (const QString &line : plan) {
                // A plan line is "id|parent|notused|detail", so the detail starts at the fourth
                // field: "3|0|0|SCAN t USING INDEX i" gives "SCAN t USING INDEX i".
                const QString detail = line.section(QLatin1Char('|'), 3);
                QVERIFY2(!detail.startsWith(QLatin1String("SCAN")) || detail.contains("USING"),
                         qPrintable(statement + QStringLiteral("\n") + text));
                // Compared as a whole: when the index already orders the leading terms, SQLite
                // reports a sort of the last term in other words, and that is let through.
                if (page)
                    QVERIFY2(detail != QLatin1String("USE TEMP B-TREE FOR ORDER BY"),
                             qPrintable(statement + QStringLiteral("\n") + text));
            }
        }
        // Repeats are not dropped here, so a reader that queries the table twice fails just as one
        // that never queries it.
        QCOMPARE(checked.size(), 1);
    }
};

TOVANE_TEST_MAIN(TestDbMsgQueryPlans, QCoreApplication)
#include "tst_db_msg_query_plans.moc"
