#include "sessions/dbsessiongroup.h"
#include "storecase.h"
#include "testmain.h"

namespace {

QString groupText(const CSessionGroupData &group)
{
    QStringList sessions = group.sessionJidList;
    sessions.sort();
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(group.sessionGroupId, group.sessionGroupName)
        .arg(group.isTop)
        .arg(group.IconType)
        .arg(sessions.join(QLatin1Char(',')));
}

QStringList allGroups()
{
    QStringList texts;
    const QMap<QString, CSessionGroupData> groups = DBSessionGroup::getAllSessionGroups();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.key() != it.value().sessionGroupId)
            texts << QStringLiteral("<key %1 differs>").arg(it.key());
        texts << groupText(it.value());
    }
    return texts;
}

} // namespace

class TestDbSessionGroups : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return m_env->sessionPath(); }
    QStringList rows(const QString &select) { return DBTestKit::rows(path(), select); }
    QStringList memberships()
    {
        return rows("SELECT sessionJid, sessionGroupId FROM sessionsinsidegroup ORDER BY 1");
    }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void groups()
    {
        QVERIFY(!DBSessionGroup::hasSessionGroup());
        QVERIFY(DBSessionGroup::saveSessionGroup("g1", "工作\n组", true, 8589934593LL));
        // A second save keeps the first values.
        QVERIFY(DBSessionGroup::saveSessionGroup("g1", "other", false, 2));
        QVERIFY(!DBSessionGroup::saveSessionGroup("g2", QString(), false, 0));
        QVERIFY(DBSessionGroup::hasSessionGroup());
        // Stored as given, the line feed shown as <LF>.
        QCOMPARE(rows("SELECT quote(sessionGroupId), replace(sessionGroupName, char(10), '<LF>'), "
                      "quote(isTop), quote(IconType) FROM sessiongroups"),
                 QStringList { "'g1'|工作<LF>组|'T'|8589934593" });
        // Read back without the line feed.
        QCOMPARE(allGroups(), QStringList { "g1|工作组|1|8589934593|" });

        QVERIFY(DBSessionGroup::resetSessionGroupName("g1", "新名"));
        QVERIFY(!DBSessionGroup::resetSessionGroupName("absent", "x"));
        QVERIFY(!DBSessionGroup::resetSessionGroupName("g1", QString()));
        QVERIFY(DBSessionGroup::updateSessionGroupTop("g1", false));
        QVERIFY(DBSessionGroup::updateSessionGroupIconType("g1", 3));
        QCOMPARE(rows("SELECT quote(sessionGroupName), quote(isTop), quote(IconType) FROM "
                      "sessiongroups"),
                 QStringList { "'新名'|'F'|3" });
        QVERIFY(DBSessionGroup::updateSessionGroupTop("g1", true));
        QCOMPARE(allGroups(), QStringList { "g1|新名|1|3|" });
    }

    void memberships_()
    {
        QVERIFY(DBSessionGroup::saveSessionGroup("g1", "one", false, 0));
        QVERIFY(DBSessionGroup::saveSessionGroup("g2", "two", false, 1));
        QVERIFY(DBSessionGroup::saveSessionGroup("g3", "empty", true, 2));
        QVERIFY(DBSessionGroup::addSessionToGroup("s1", "g1"));
        DBSessionGroup::addSessionsToGroup("g2", { "s2", "", "s3" });
        QCOMPARE(memberships(), (QStringList { "s1|g1", "s2|g2", "s3|g2" }));
        QCOMPARE(allGroups(),
                 (QStringList { "g1|one|0|0|s1", "g2|two|0|1|s2,s3", "g3|empty|1|2|" }));
        QStringList inG2 = DBSessionGroup::getSessionJidListByGroupId("g2");
        inG2.sort();
        QCOMPARE(inG2, (QStringList { "s2", "s3" }));

        // Adding a session of one group to another moves it, singly or listed.
        QVERIFY(DBSessionGroup::addSessionToGroup("s1", "g2"));
        DBSessionGroup::addSessionsToGroup("g1", { "s2" });
        QCOMPARE(memberships(), (QStringList { "s1|g2", "s2|g1", "s3|g2" }));

        // Moving: a session in no group stays in none; no target takes it out.
        QVERIFY(DBSessionGroup::moveSessionById("s9", "g2"));
        QVERIFY(DBSessionGroup::moveSessionById("s3", "g1"));
        QVERIFY(DBSessionGroup::moveSessionById("s2", QString()));
        QCOMPARE(memberships(), (QStringList { "s1|g2", "s3|g1" }));

        // Taking sessions out of g1 leaves a listed session of g2 in g2.
        QVERIFY(DBSessionGroup::deleteSessionsFromGroup("g1", { "s3", "s1" }));
        QCOMPARE(memberships(), QStringList { "s1|g2" });
        QVERIFY(DBSessionGroup::deleteSessionsFromGroup("g2", { "", QString() }));
        QVERIFY(!DBSessionGroup::deleteSessionsFromGroup("g2", {}));
        QCOMPARE(memberships(), QStringList { "s1|g2" });

        // Deleting a group removes its memberships.
        QVERIFY(DBSessionGroup::addSessionToGroup("s4", "g2"));
        QVERIFY(DBSessionGroup::deleteSessionGroupById("g2"));
        QVERIFY(memberships().isEmpty());
        QCOMPARE(allGroups(), (QStringList { "g1|one|0|0|", "g3|empty|1|2|" }));
        QVERIFY(DBSessionGroup::getSessionJidListByGroupId("g2").isEmpty());
    }

    // A failed group delete leaves its memberships.
    void failedDelete()
    {
        QVERIFY(DBSessionGroup::saveSessionGroup("g1", "one", false, 0));
        QVERIFY(DBSessionGroup::addSessionToGroup("s1", "g1"));
        QVERIFY(StoreCase::failOn(path(), "sessiongroups", "DELETE"));
        QVERIFY(!DBSessionGroup::deleteSessionGroupById("g1"));
        QCOMPARE(memberships(), QStringList { "s1|g1" });
    }

    void emptyIds_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation :
             { "save", "saveNoName", "rename", "top", "icon", "delete", "addNoSession",
               "addNoGroup", "addList", "move", "deleteSessions", "list" })
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    // Guards on empty ids and names: false, and nothing written or read.
    void emptyIds()
    {
        QFETCH(QString, operation);
        QVERIFY(DBSessionGroup::saveSessionGroup("g1", "one", false, 0));
        QVERIFY(DBSessionGroup::addSessionToGroup("s1", "g1"));
        QVERIFY(BasicInfoCase::shell(path(), "INSERT INTO sessionsinsidegroup VALUES ('', '');"));
        const QStringList before = rows("SELECT * FROM sessiongroups")
            + rows("SELECT * FROM sessionsinsidegroup ORDER BY 1");
        bool result = true;
        if (operation == QLatin1String("save"))
            result = DBSessionGroup::saveSessionGroup(QString(), "name", true, 1);
        else if (operation == QLatin1String("saveNoName"))
            result = DBSessionGroup::saveSessionGroup("g2", QString(), true, 1);
        else if (operation == QLatin1String("rename"))
            result = DBSessionGroup::resetSessionGroupName(QString(), "x");
        else if (operation == QLatin1String("top"))
            result = DBSessionGroup::updateSessionGroupTop(QString(), true);
        else if (operation == QLatin1String("icon"))
            result = DBSessionGroup::updateSessionGroupIconType(QString(), 5);
        else if (operation == QLatin1String("delete"))
            result = DBSessionGroup::deleteSessionGroupById(QString());
        else if (operation == QLatin1String("addNoSession"))
            result = DBSessionGroup::addSessionToGroup(QString(), "g1");
        else if (operation == QLatin1String("addNoGroup"))
            result = DBSessionGroup::addSessionToGroup("s1", QString());
        else if (operation == QLatin1String("addList")) {
            DBSessionGroup::addSessionsToGroup(QString(), { "s1" });
            result = false;
        } else if (operation == QLatin1String("move"))
            result = DBSessionGroup::moveSessionById(QString(), QString());
        else if (operation == QLatin1String("deleteSessions"))
            result = DBSessionGroup::deleteSessionsFromGroup(QString(), { "s1", "" });
        else
            result = !DBSessionGroup::getSessionJidListByGroupId(QString()).isEmpty();
        QVERIFY(!result);
        QCOMPARE(rows("SELECT * FROM sessiongroups")
                     + rows("SELECT * FROM sessionsinsidegroup ORDER BY 1"),
                 before);
    }
};

TOVANE_TEST_MAIN(TestDbSessionGroups, QCoreApplication)
#include "tst_db_session_groups.moc"
