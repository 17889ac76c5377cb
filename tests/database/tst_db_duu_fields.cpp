/*
 * Checks the narrow updates, small readers and attachment paths of DBDuuMsg on a database that
 * starts with one full record, d1. That record is saved afresh before each test and each data row,
 * so no row sees what another wrote. Column values are read by raw SQL through quote(), which
 * makes the storage type visible along with the value. The update test also compares the untouched
 * columns before and after, so a statement that writes too much fails as well.
 */
#include "core/appcontext.h"
#include "duurecord.h"
#include "records/account/loginuserinfo.h"
#include "storecase.h"
#include "testmain.h"

namespace {

// The unchanged check covers only the columns named here. If one is missing, an update that alters
// it by mistake goes unnoticed, so a new column of duumsginfo belongs in this list too.
const QStringList kColumns {
    "sessionId",   "createrJid",    "createrNickName", "type",       "msgContent",
    "fileList",    "picList",       "audioName",       "readSeq",    "maxSeq",
    "time",        "ackUserIdList", "unAckUserIdList", "isRecv",     "newReplyTime",
    "isMyAckFlag", "pcLink",        "operatorIds",     "isAtMyFlag", "category",
    "replied",     "updateTime",    "methods",         "buttons",    "requestId",
    "memberlist",  "buttonAcked",   "level",           "deleteSeqs"
};

QString quotedSelect(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << QStringLiteral("quote(%1)").arg(column);
    // quote() gives text in single quotes, numbers bare and NULL as a word, so '0' and 0 do not
    // look alike. There is no WHERE: the result has one row for each stored record, and the tests
    // that use it keep only d1.
    return QStringLiteral("SELECT %1 FROM duumsginfo").arg(quoted.join(QLatin1Char(',')));
}

} // namespace

class TestDbDuuFields : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return m_env->duuPath(); }
    void setMe(const QString &userId) { m_env->context()->getLoginUserInfo()->userId = userId; }

private slots:
    void init()
    {
        // The environment has to exist before saveDuuMsg is called. If the check fails, init
        // returns here and Qt Test skips the test body.
        m_env = StoreCase::open();
        QVERIFY(m_env);
        DBDuuMsg::saveDuuMsg(DuuRecord::full(QStringLiteral("d1")));
    }

    void cleanup() { m_env.reset(); }

    void fieldUpdates_data()
    {
        QTest::addColumn<QString>("operation");
        // number, flag and text serve different operations: a row sets those its update uses and
        // gives the rest fillers. stored holds the quoted values joined by |, in the order of
        // columns.
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("stored");
        // 8589934593 is 2^33 + 1 and would shrink to 1 in 32 bits. It has no quotes because
        // sequences are stored as numbers, while the flags below are stored as text.
        QTest::newRow("read seq") << "readSeq" << 8589934593LL << false << ""
                                  << "readSeq"
                                  << "8589934593";
        // This is 2^31 + 5, just past the signed 32-bit range, where it would wrap to -2147483643.
        QTest::newRow("reply count above 2^31") << "maxSeq" << 2147483653LL << false << ""
                                                << "maxSeq"
                                                << "2147483653";
        // Stored inverted: a mention that was read gives '0', an unread one '1'. The replied and
        // category flags below are stored as passed.
        QTest::newRow("mention read") << "atReply" << 0LL << true << ""
                                      << "isAtMyFlag"
                                      << "'0'";
        QTest::newRow("mention unread") << "atReply" << 0LL << false << ""
                                        << "isAtMyFlag"
                                        << "'1'";
        QTest::newRow("replied") << "replied" << 0LL << true << ""
                                 << "replied"
                                 << "'1'";
        QTest::newRow("not replied") << "replied" << 0LL << false << ""
                                     << "replied"
                                     << "'0'";
        QTest::newRow("second category") << "category" << 0LL << true << ""
                                         << "category"
                                         << "'1'";
        QTest::newRow("first category") << "category" << 0LL << false << ""
                                        << "category"
                                        << "'0'";
        QTest::newRow("methods") << "methods" << 0LL << false << "x:1,y:2"
                                 << "methods"
                                 << "'x:1,y:2'";
        QTest::newRow("deleted replies") << "deleteSeqs" << 0LL << false << "1-3,9"
                                         << "deleteSeqs"
                                         << "'1-3,9'";
        QTest::newRow("button answered") << "request" << 0LL << true << "r2"
                                         << "requestId,buttonAcked"
                                         << "'r2'|'1'";
        QTest::newRow("button not answered") << "request" << 0LL << false << ""
                                             << "requestId,buttonAcked"
                                             << "''|'0'";
    }

    // Each update writes its columns and leaves every other one.
    void fieldUpdates()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, number);
        QFETCH(bool, flag);
        QFETCH(QString, text);
        QFETCH(QString, columns);
        QFETCH(QString, stored);
        const QStringList touched = columns.split(QLatin1Char(','));
        QStringList others = kColumns;
        for (const QString &column : touched)
            others.removeAll(column);
        const QStringList before = DBTestKit::rows(path(), quotedSelect(others));
        const QString id = QStringLiteral("d1");
        // An operation name without a branch of its own ends in updateDuuMsgRequest, so a new kind
        // of row needs a new branch. The argument order varies too: some calls take the value
        // first, others the id.
        const QStringList log = DBTestKit::LogCapture::capture([&]() {
            if (operation == QLatin1String("readSeq"))
                DBDuuMsg::updateDuuMsgReadSeq(number, id);
            else if (operation == QLatin1String("maxSeq"))
                DBDuuMsg::updateDuuMsgReplyCountSeq(number, id);
            else if (operation == QLatin1String("atReply"))
                DBDuuMsg::updateDuuMsgAtReply(flag, id);
            else if (operation == QLatin1String("replied"))
                DBDuuMsg::updateDuuMsgRplyed(flag, id);
            else if (operation == QLatin1String("category"))
                DBDuuMsg::updateDuuMsgCategory(flag, id);
            else if (operation == QLatin1String("methods"))
                DBDuuMsg::updateDuuMsgMethods(id, text);
            else if (operation == QLatin1String("deleteSeqs"))
                DBDuuMsg::updateDuuRplyDeleteSeqs(id, text);
            else
                DBDuuMsg::updateDuuMsgRequest(id, text, flag);
        });
        QCOMPARE(log, QStringList());
        QCOMPARE(DBTestKit::rows(path(), quotedSelect(touched)), QStringList { stored });
        QCOMPARE(DBTestKit::rows(path(), quotedSelect(others)), before);
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("unAck");
        QTest::addColumn<QString>("flag");
        // 12 is contained in the text 123, so only a comparison of whole items gives '1', meaning
        // that the user is not among those still to confirm.
        QTest::newRow("id inside a longer one") << "12"
                                                << "123,456"
                                                << "'1'";
        QTest::newRow("listed") << "12"
                                << "12,456"
                                << "'0'";
        QTest::newRow("listed with host") << "12"
                                          << "12@x,456"
                                          << "'0'";
        QTest::newRow("last item") << "12"
                                   << "456,12"
                                   << "'0'";
        QTest::newRow("not listed") << "12"
                                    << "456,789"
                                    << "'1'";
        QTest::newRow("empty list") << "12"
                                    << ""
                                    << "'1'";
        // With nobody signed in the flag is '0', unlike for a signed-in user who is not listed,
        // who gets '1'.
        QTest::newRow("no signed-in user") << ""
                                           << "456"
                                           << "'0'";
    }

    void confirmation()
    {
        QFETCH(QString, me);
        QFETCH(QString, unAck);
        QFETCH(QString, flag);
        setMe(me);
        DBDuuMsg::updateDuuMsgConfirm(unAck, QStringLiteral("u9,1"), QStringLiteral("d1"));
        // Both lists must be stored as passed. With 12@x,456 the row reads '0'|'12@x,456'|'u9,1':
        // the host is ignored for matching but kept in the column.
        QCOMPARE(DBTestKit::rows(
                     path(), quotedSelect({ "isMyAckFlag", "unAckUserIdList", "ackUserIdList" })),
                 QStringList { flag + "|'" + unAck + "'|'u9,1'" });
    }

    void readers()
    {
        QString ack = QStringLiteral("keep");
        QString unAck = QStringLiteral("keep");
        QVERIFY(!DBDuuMsg::getAckUserLists(ack, unAck, QStringLiteral("absent")));
        QCOMPARE(ack + unAck, QStringLiteral("keepkeep"));
        QVERIFY(DBDuuMsg::getAckUserLists(ack, unAck, QStringLiteral("d1")));
        // The lists come back as raw text, with their separators and the empty middle item of
        // u2,,u4 still in place.
        QCOMPARE(ack, QStringLiteral("u1,100;u3,200"));
        QCOMPARE(unAck, QStringLiteral("u2,,u4"));

        QVERIFY(DBDuuMsg::isExistDuuMsg(QStringLiteral("d1")));
        // d1 is present throughout, so a check that only asked whether the table has rows would
        // fail here.
        QVERIFY(!DBDuuMsg::isExistDuuMsg(QStringLiteral("d2")));
        DBDuuMsg::saveDuuMsg(DuuRecord::full(QStringLiteral("d2")));
        QVERIFY(DBDuuMsg::isExistDuuMsg(QStringLiteral("d2")));
    }

    void attachmentPaths_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::newRow("plain") << "file1";
        QTest::newRow("quote") << "it's";
    }

    void attachmentPaths()
    {
        QFETCH(QString, fileId);
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(fileId), QString());
        QVERIFY(DBDuuMsg::saveDuuMsgFileInfo(fileId, QStringLiteral("/tmp/a b.txt")));
        // A repeated id is refused, not overwritten: the first path and a row count of 1 must
        // remain.
        QVERIFY(!DBDuuMsg::saveDuuMsgFileInfo(fileId, QStringLiteral("/tmp/other")));
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(fileId), QStringLiteral("/tmp/a b.txt"));
        QCOMPARE(DBTestKit::rows(path(), "SELECT count(*) FROM duumsgfileoinfo"),
                 QStringList { "1" });
        QVERIFY(DBDuuMsg::deleteDuuMsgFileInfo(fileId));
        // An unknown id reads as an empty path too, as at the start, so the count below confirms
        // that the row itself is gone.
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(fileId), QString());
        QCOMPARE(DBTestKit::rows(path(), "SELECT count(*) FROM duumsgfileoinfo"),
                 QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbDuuFields, QCoreApplication)
#include "tst_db_duu_fields.moc"
