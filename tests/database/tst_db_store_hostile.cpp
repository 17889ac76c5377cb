/*
 * Drives the urgent-message, session, setting, unread and session-group stores with awkward texts
 * that serve as ids, names, contents and paths at once. Each test runs once per value from
 * addValues(); init() opens an environment before every run and records both schemas, which
 * cleanup() compares afterwards. Beside the value, the tests store a decoy from wildcardDecoy(),
 * so a lookup, search or delete that took the value for a pattern would also hit the decoy and
 * change a count or a list.
 */
#include "core/appcontext.h"
#include "duurecord.h"
#include "records/account/loginuserinfo.h"
#include "sessions/dbsessiongroup.h"
#include "sessions/dbsessionsetting.h"
#include "sessions/dbunreadsession.h"
#include "storecase.h"
#include "testmain.h"

namespace {

// A text the value's LIKE pattern would match if "%", "_" or "!" acted as
// wildcards or escapes.
QString wildcardDecoy(const QString &value)
{
    // As patterns, "50%" would match "500Z", "a_b" would match "axb", and "x!y" with "!" as the
    // escape would match "xy".
    QString decoy = value;
    decoy.replace(QLatin1Char('%'), QLatin1String("0Z"))
        .replace(QLatin1Char('_'), QLatin1Char('x'));
    decoy.remove(QLatin1Char('!'));
    // A value without any of the three characters, such as "O'Brien", comes out unchanged. It gets
    // "plain" instead, because a decoy with the value's own text would share its key and be no
    // second row.
    return decoy == value ? QStringLiteral("plain") : decoy;
}

} // namespace

// Values from outside reach SQLite only bound: every accessor of the
// urgent-message and session stores gives them back exactly, matches them
// literally, and no statement changes the files' schema.
class TestDbStoreHostile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_sessionSchema;
    QString m_duuSchema;

    // The hostile values, as rows of each test.
    static void addValues()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        QTest::newRow("double quote") << QStringLiteral("a\"b");
        QTest::newRow("percent") << QStringLiteral("50%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        QTest::newRow("escape char") << QStringLiteral("x!y");
        // Names a table that init() requires in the schema, so a statement run from this text
        // would show as a difference in cleanup().
        QTest::newRow("injection") << QStringLiteral("'; DROP TABLE duumsginfo; --");
        QTest::newRow("long") << QString(5000, QLatin1Char('L'));
        QTest::newRow("CJK and emoji") << QStringLiteral("紧急通知🚨");
    }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
        // Taken after opening and before the test writes, so the tables that opening provides
        // already belong to the expected state.
        m_sessionSchema = DBTestKit::schemaOf(m_env->sessionPath());
        m_duuSchema = DBTestKit::schemaOf(m_env->duuPath());
        QVERIFY(m_duuSchema.contains(QLatin1String("duumsginfo")));
    }

    void cleanup()
    {
        if (m_env) {
            QCOMPARE(DBTestKit::schemaOf(m_env->sessionPath()), m_sessionSchema);
            QCOMPARE(DBTestKit::schemaOf(m_env->duuPath()), m_duuSchema);
        }
        m_env.reset();
    }

    void urgentMessages_data() { addValues(); }

    void urgentMessages()
    {
        QFETCH(QString, value);
        // The value is also the signed-in user, so the message created by it counts as the user's
        // own, while the decoy's creator is someone else.
        m_env->context()->getLoginUserInfo()->userId = value;
        const QString decoyText = wildcardDecoy(value);
        DuuMsgData decoy;
        decoy.sessionId = decoyText;
        decoy.createrJid = decoyText;
        decoy.createrNickName = decoyText;
        decoy.msgContent = decoyText;
        decoy.readSeq = 1;
        decoy.maxSeq = 2;
        DBDuuMsg::saveDuuMsg(decoy);
        DuuMsgData data;
        data.sessionId = value;
        data.createrJid = value;
        data.createrNickName = value;
        data.msgContent = value;
        data.pcLink = value;
        data.time = value;
        data.readSeq = 1;
        data.maxSeq = 2;
        DBDuuMsg::saveDuuMsg(data);

        const DuuMsgData read = DBDuuMsg::getDuuMsg(value);
        QCOMPARE(read.sessionId, value);
        QCOMPARE(read.createrJid, value);
        QCOMPARE(read.createrNickName, value);
        QCOMPARE(read.msgContent, value);
        QCOMPARE(read.pcLink, value);
        QVERIFY(DBDuuMsg::isExistDuuMsg(value));

        // Both messages start with 1 of 2 read. Only the value's row may move to 2; the decoy is
        // read back further down and must still be at 1.
        DBDuuMsg::updateDuuMsgReadSeq(2, value);
        DBDuuMsg::updateDuuMsgMethods(value, value);
        DBDuuMsg::updateDuuMsgConfirm(value, value, value);
        QString ack;
        QString unAck;
        QVERIFY(DBDuuMsg::getAckUserLists(ack, unAck, value));
        // The "|" keeps the two lists apart: with both entries in one list the joined text would
        // differ.
        QCOMPARE(ack + QLatin1Char('|') + unAck, value + QLatin1Char('|') + value);
        const DuuMsgData updated = DBDuuMsg::getDuuMsg(value);
        QCOMPARE(updated.readSeq, 2LL);
        // The methods come back as a list, so a value split at one of its characters would give
        // more than one entry.
        QCOMPARE(updated.methods, QStringList { value });
        // The signed-in user is the only unconfirmed one.
        QVERIFY(!updated.isMyAckFlag);
        QCOMPARE(DBDuuMsg::getDuuMsg(decoyText).readSeq, 1LL);

        // The user's own messages and the sender's page: this one only.
        QList<DuuMsgData> list;
        QVERIFY(DBDuuMsg::getDuuMsgList(1, QString(), 10, list));
        QCOMPARE(DuuRecord::ids(list), QStringList { value });
        list.clear();
        QVERIFY(DBDuuMsg::getDuuMsgByCreater(1, 10, value, list));
        QCOMPARE(DuuRecord::ids(list), QStringList { value });
        QVERIFY(DBDuuMsg::hasDuuMsg(7));
        QVERIFY(!DBDuuMsg::hasDuuMsg(1)); // its replies are read now

        list.clear();
        QList<CreaterMsgCount> senders;
        // The decoy carries its text as sender, nickname and content, so a search for "50%" with a
        // live wildcard would also return the "500Z" message and a second sender.
        QVERIFY(DBDuuMsg::searchDuuMsg(1, 10, value, list, senders));
        QCOMPARE(DuuRecord::ids(list), QStringList { value });
        QCOMPARE(senders.size(), 1);
        QCOMPARE(senders.first().createrJid, value);

        QVERIFY(DBDuuMsg::saveDuuMsgFileInfo(value, value));
        QVERIFY(DBDuuMsg::saveDuuMsgFileInfo(decoyText, decoyText));
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(value), value);
        // Two file rows exist here. After the delete the value's path reads as empty, and the
        // decoy's must still be there.
        QVERIFY(DBDuuMsg::deleteDuuMsgFileInfo(value));
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(value), QString());
        QCOMPARE(DBDuuMsg::getDuuMsgFilePath(decoyText), decoyText);
    }

    void sessions_data() { addValues(); }

    void sessions()
    {
        QFETCH(QString, value);
        SessionData data;
        data.sessionId = value;
        data.noticeid = value;
        data.atList = value;
        // Two read ranges, 1 to 5 and 7 to 9; the check with 9 further down asks for the end of
        // the last one.
        data.localRead = { { 1, 5 }, { 7, 9 } };
        SessionData decoy;
        decoy.sessionId = wildcardDecoy(value);
        DBSession::batchSaveSession({ data, decoy }, false);
        const SessionData read = DBSession::getSessionById(value);
        QCOMPARE(read.noticeid, value);
        QCOMPARE(read.atList, value);
        const QList<SessionData> listed = DBSession::getSessionListByIds({ value });
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().sessionId, value);
        QVERIFY(DBSession::isLastLocalReadSeq(value, 9));
        DBSession::deleteSession(value);
        // Two sessions were saved, so a count of 0 would mean that the delete matched the decoy as
        // well.
        QCOMPARE(DBSession::getAllSession().size(), 1);

        SessionSettingData setting;
        setting.sessionJid = value;
        setting.isNotHint = true;
        DBSessionSetting::saveSettingData(setting);
        QCOMPARE(DBSessionSetting::getSessionSetting(value).sessionJid, value);
        QCOMPARE(DBSessionSetting::getNotHintSessionList(), QStringList { value });
        DBSessionSetting::deleteSessionSetting(value);
        QVERIFY(!DBSessionSetting::hasSessionSetting());

        DBUnreadSession::saveUnreadSession(value);
        // The value is saved a second time here, yet one delete must clear it: a leftover
        // duplicate would still be in the list.
        DBUnreadSession::saveUnreadSessionList({ value, decoy.sessionId });
        DBUnreadSession::deleteUnreadSession(value);
        QCOMPARE(DBUnreadSession::getUnreadSessionList(), QStringList { decoy.sessionId });
    }

    void groups_data() { addValues(); }

    void groups()
    {
        QFETCH(QString, value);
        const QString decoy = wildcardDecoy(value);
        QVERIFY(DBSessionGroup::saveSessionGroup(value, value, true, 1));
        QVERIFY(DBSessionGroup::saveSessionGroup(decoy, decoy, false, 2));
        QVERIFY(DBSessionGroup::addSessionToGroup(value, value));
        DBSessionGroup::addSessionsToGroup(decoy, { decoy });
        QCOMPARE(DBSessionGroup::getSessionJidListByGroupId(value), QStringList { value });
        const QMap<QString, CSessionGroupData> all = DBSessionGroup::getAllSessionGroups();
        QCOMPARE(all.value(value).sessionGroupName, value);
        QCOMPARE(all.value(value).sessionJidList, QStringList { value });
        // The doubled text differs from the first name and the top flag is flipped, so an update
        // that changed nothing cannot pass.
        QVERIFY(DBSessionGroup::resetSessionGroupName(value, value + value));
        QVERIFY(DBSessionGroup::updateSessionGroupTop(value, false));
        QVERIFY(DBSessionGroup::updateSessionGroupIconType(value, 9));
        const CSessionGroupData group = DBSessionGroup::getAllSessionGroups().value(value);
        QCOMPARE(group.sessionGroupName, value + value);
        QVERIFY(!group.isTop);
        QCOMPARE(group.IconType, 9LL);
        // The target group already holds the decoy session, so the move makes 2; taking the value
        // out again must leave the decoy.
        QVERIFY(DBSessionGroup::moveSessionById(value, decoy));
        QCOMPARE(DBSessionGroup::getSessionJidListByGroupId(decoy).size(), 2);
        QVERIFY(DBSessionGroup::deleteSessionsFromGroup(decoy, { value }));
        QCOMPARE(DBSessionGroup::getSessionJidListByGroupId(decoy), QStringList { decoy });
        QVERIFY(DBSessionGroup::deleteSessionGroupById(value));
        QCOMPARE(DBSessionGroup::getAllSessionGroups().keys(), QStringList { decoy });
    }
};

TOVANE_TEST_MAIN(TestDbStoreHostile, QCoreApplication)
#include "tst_db_store_hostile.moc"
