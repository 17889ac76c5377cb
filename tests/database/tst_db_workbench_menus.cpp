/*
 * Checks DBWorkBenchMenu, which stores menu nodes and a version string for each workbench
 * function. init() opens a fresh environment for every run of a test; the test then saves on a
 * writer thread and compares the tables, read by path with plain SELECTs, or the class's own
 * readers with expected values. Together the tests settle which saves touch only their own
 * function, which function ids are refused, and that a tree and its version are replaced together
 * or not at all. Results are captured by reference, so a writer call must have finished before
 * they are read.
 */
#include "basicinfo/workbench/dbworkbenchmenu.h"
#include "core/dbsql.h"
#include "testmain.h"
#include "workbenchcase.h"

using BasicInfoCase::onWriterThread;

namespace {

// Name and url are built from the id, so an expected row can be written out from the arguments:
// node("n1", "p", 7, false) is stored with name "menu n1", parent p, isleaf 0 and orderindex 7.
DBMenuTreeData node(const QString &id, const QString &parentId, int order, bool leaf = true)
{
    DBMenuTreeData data;
    data.id = id;
    data.name = QStringLiteral("menu ") + id;
    data.parentid = parentId;
    data.url = QStringLiteral("https://menus.test/") + id;
    data.isleaf = leaf;
    data.orderindex = order;
    return data;
}

} // namespace

// The menu tree of each workbench function and its version.
class TestDbWorkbenchMenus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }
    bool shell(const QString &sql) { return BasicInfoCase::shell(m_path, sql); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void functionVersion_data()
    {
        QTest::addColumn<QString>("stored"); // SQL run before
        QTest::addColumn<QString>("functionId");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("new function") << ""
                                      << "f1" << true << QStringList { "f1|2" };
        QTest::newRow("known function")
            << "INSERT INTO workbenchfunctionversion VALUES ('f1', '1'), ('f2', '9');"
            << "f1" << true << QStringList { "f1|2", "f2|9" };
        // Refused without a trace: the save returns false and the row of f2 is all that remains.
        // The null id below must behave the same on an empty table.
        QTest::newRow("empty function id")
            << "INSERT INTO workbenchfunctionversion VALUES ('f2', '9');"
            << "" << false << QStringList { "f2|9" };
        QTest::newRow("null function id") << "" << QString() << false << QStringList {};
    }

    void functionVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QString, functionId);
        QFETCH(bool, result);
        QFETCH(QStringList, versions);
        if (!stored.isEmpty())
            QVERIFY(shell(stored));
        // Starts as the opposite of what is expected, so the comparison fails unless the lambda
        // really assigns it.
        bool saved = !result;
        onWriterThread(
            [&]() { saved = DBWorkBenchMenu::saveWorkBenchFunctionVersion(functionId, "2"); });
        QCOMPARE(saved, result);
        QCOMPARE(rows("SELECT * FROM workbenchfunctionversion ORDER BY 1"), versions);
        // The map is derived from the same expected rows, "f1|2" giving key f1 and value 2, so the
        // table and the reader are held to one list.
        QMap<QString, QString> map;
        for (const QString &row : versions)
            map.insert(row.section('|', 0, 0), row.section('|', 1));
        QCOMPARE(DBWorkBenchMenu::getAllWorkBenchFunctionVersion(), map);
    }

    void singleNodes_data()
    {
        QTest::addColumn<QString>("functionId");
        // Tells whether f0's copy of the node is updated too. When it is not, f0 must still show
        // the values of the first save: parent old, isleaf 1, orderindex 1.
        QTest::addColumn<bool>("savedAgainInF0");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("function")
            << "f1" << true
            << QStringList { "n1|menu n1|p|https://menus.test/n1|0|integer|7|integer|f0",
                             "n1|menu n1|p|https://menus.test/n1|0|integer|7|integer|f1" };
        // An empty function id is not refused: the node goes under it.
        QTest::newRow("empty function id")
            << "" << true
            << QStringList { "n1|menu n1|p|https://menus.test/n1|0|integer|7|integer|",
                             "n1|menu n1|p|https://menus.test/n1|0|integer|7|integer|f0" };
        // The update of one function's node leaves the other's as it was.
        QTest::newRow("the other function's node untouched")
            << "f1" << false
            << QStringList { "n1|menu n1|old|https://menus.test/n1|1|integer|1|integer|f0",
                             "n1|menu n1|p|https://menus.test/n1|0|integer|7|integer|f1" };
    }

    void singleNodes()
    {
        QFETCH(QString, functionId);
        QFETCH(bool, savedAgainInF0);
        QFETCH(QStringList, stored);
        bool saved[3] = {};
        onWriterThread([&]() {
            // The same node in another function is a row of its own.
            saved[0] = DBWorkBenchMenu::saveWorkBenchMenuTree(node("n1", "old", 1), "f0");
            saved[1] = DBWorkBenchMenu::saveWorkBenchMenuTree(node("n1", "old", 1), functionId);
            // Saved again: updated in place.
            saved[2]
                = DBWorkBenchMenu::saveWorkBenchMenuTree(node("n1", "p", 7, false), functionId);
        });
        QVERIFY(saved[0] && saved[1] && saved[2]);
        if (savedAgainInF0)
            onWriterThread(
                [&]() { DBWorkBenchMenu::saveWorkBenchMenuTree(node("n1", "p", 7, false), "f0"); });
        // typeof() shows the storage class, so a 0 or a 7 stored as text is caught although it
        // prints the same. Ordering by functionId puts the empty id before f0 and f0 before f1.
        QCOMPARE(rows("SELECT id, name, parentid, url, isleaf, typeof(isleaf), orderindex, "
                      "typeof(orderindex), functionId FROM workbenchmenutree ORDER BY functionId"),
                 stored);
    }

    void treeReplacement_data()
    {
        QTest::addColumn<QList<DBMenuTreeData>>("tree");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("new tree") << QList<DBMenuTreeData> { node("b", "", 1, false),
                                                             node("a", "b", 2) }
                                  << QStringList { "a|b|f1", "b||f1", "x||f2" };
        // Replacing with nothing still removes the old nodes of f1, while x of f2 stays. The
        // version of f1 moves on to v2 in this case as well.
        QTest::newRow("empty tree") << QList<DBMenuTreeData> {} << QStringList { "x||f2" };
    }

    void treeReplacement()
    {
        QFETCH(QList<DBMenuTreeData>, tree);
        QFETCH(QStringList, stored);
        bool saved = false;
        onWriterThread([&]() {
            // f1 starts with two nodes that appear in neither new tree, so a save that merged
            // instead of replacing would leave old1 and old2 in the result.
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(
                { node("old1", "", 1), node("old2", "old1", 2) }, "f1", "v1");
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({ node("x", "", 1) }, "f2", "w1");
            saved = DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(tree, "f1", "v2");
        });
        QVERIFY(saved);
        QCOMPARE(
            rows("SELECT id, parentid, functionId FROM workbenchmenutree ORDER BY functionId, id"),
            stored);
        QCOMPARE(rows("SELECT * FROM workbenchfunctionversion ORDER BY 1"),
                 (QStringList { "f1|v2", "f2|w1" }));
    }

    void failedReplacementKeepsTheOldTree()
    {
        onWriterThread([&]() {
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(
                { node("old1", "", 1), node("old2", "old1", 2) }, "f1", "v1");
        });
        // The abort comes at the third of four nodes. RAISE(ABORT) undoes only the statement that
        // fired it and leaves the transaction open, so undoing the rest of the replacement is up
        // to the save itself.
        QVERIFY(shell("CREATE TRIGGER fail_third BEFORE INSERT ON workbenchmenutree WHEN NEW.id = "
                      "'n3' BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
        // Taken after the trigger is created, so the two dumps can differ only by what the
        // replacement leaves behind.
        const QString before = WorkbenchCase::dump(m_path);
        bool failed = true;
        bool next = false;
        QString afterFailure;
        QStringList nextVisible;
        onWriterThread([&]() {
            failed = !DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(
                { node("n1", "", 1), node("n2", "n1", 2), node("n3", "n1", 3), node("n4", "", 4) },
                "f1", "v2");
            // Must be read before the next replacement, which changes the tables. That one has no
            // n3 and so passes the trigger.
            afterFailure = WorkbenchCase::dump(m_path);
            // No transaction is left open: the next replacement commits.
            next = DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({ node("n1", "", 1) }, "f1",
                                                                    "v3");
            // Read by path while the writer thread is still inside the lambda, so v3 shows that
            // the commit did not wait for the thread to end.
            nextVisible = DBTestKit::rows(m_path, "SELECT version FROM workbenchfunctionversion");
        });
        QVERIFY(failed);
        QCOMPARE(afterFailure, before);
        QVERIFY(next);
        QCOMPARE(nextVisible, QStringList { "v3" });
    }

    void nodesByParent_data()
    {
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<QString>("functionId");
        QTest::addColumn<QStringList>("ids");
        // Saved in the order c, a, b with orderindex 1, 3, 2; the ids come back as a, b, c because
        // QMap iterates by key.
        QTest::newRow("children, by id") << "root"
                                         << "f1" << QStringList { "a", "b", "c" };
        QTest::newRow("empty parent id") << ""
                                         << "f1" << QStringList { "root", "top2" };
        QTest::newRow("null parent id") << QString() << "f1" << QStringList { "root", "top2" };
        QTest::newRow("other function") << "root"
                                        << "f2" << QStringList { "z" };
        QTest::newRow("empty function id") << "root"
                                           << "" << QStringList {};
        QTest::newRow("unknown parent") << "none"
                                        << "f1" << QStringList {};
    }

    void nodesByParent()
    {
        QFETCH(QString, parentId);
        QFETCH(QString, functionId);
        QFETCH(QStringList, ids);
        onWriterThread([&]() {
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(
                { node("root", "", 1, false), node("c", "root", 1), node("a", "root", 3),
                  node("b", "root", 2, false), node("top2", "", 2) },
                "f1", "v");
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({ node("z", "root", 1) }, "f2", "v");
            // Nodes under an empty function id are never read by it.
            DBWorkBenchMenu::saveWorkBenchMenuTree(node("e", "root", 1), "");
        });
        const QMap<QString, DBMenuTreeData> nodes
            = DBWorkBenchMenu::getWorkBenchMenuTreeByParent(parentId, functionId);
        QCOMPARE(nodes.keys(), ids);
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            QCOMPARE(it.value().id, it.key());
            QCOMPARE(it.value().parentid, DBSql::nonNull(parentId));
        }
        // Only the first data row returns b. It is the one non-leaf among root's children in f1,
        // so its false isleaf cannot come from a default shared with a.
        if (ids.contains("b")) {
            const DBMenuTreeData b = nodes.value("b");
            QCOMPARE(b.name, QStringLiteral("menu b"));
            QCOMPARE(b.url, QStringLiteral("https://menus.test/b"));
            QCOMPARE(b.isleaf, false);
            QCOMPARE(b.orderindex, 2);
            QCOMPARE(nodes.value("a").isleaf, true);
            QCOMPARE(nodes.value("a").orderindex, 3);
        }
    }

    void nodesByRole()
    {
        onWriterThread([&]() {
            // A node is stored first, so the empty answers below do not come from an empty table:
            // the lookup by role yields nothing for r1 or for an empty role.
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({ node("a", "", 1) }, "f1", "v");
        });
        QVERIFY(DBWorkBenchMenu::getWorkBenchMenuTreeByRole("r1").isEmpty());
        QVERIFY(DBWorkBenchMenu::getWorkBenchMenuTreeByRole("").isEmpty());
    }
};

TOVANE_TEST_MAIN(TestDbWorkbenchMenus, QCoreApplication)
#include "tst_db_workbench_menus.moc"
