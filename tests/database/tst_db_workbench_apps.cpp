/*
 * Checks the application rows, the task-menu map, the account rows and the account version against
 * the database file itself. The tests seed through shell() and look at the result through rows(),
 * which both go to the file by its path, so the DBApplication writers and readers are not judged
 * only by each other. The DBApplication writes run inside onWriterThread(), while its readers are
 * called straight from the test. init() opens an environment before each test and data row, and
 * the helpers depend on the path it stores.
 */
#include "basicinfo/workbench/dbapplication.h"
#include "testmain.h"
#include "workbenchcase.h"

#include <QSqlQuery>

using BasicInfoCase::onWriterThread;

// The application catalogue, the application accounts with their version and
// the task-menu map in basicInfo.db.
class TestDbWorkbenchApps : public QObject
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

    void saveApplicationInfo_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("innerbrower");
        QTest::newRow("insert, built-in browser") << false << true;
        QTest::newRow("insert, outside browser") << false << false;
        QTest::newRow("update, built-in browser") << true << true;
        QTest::newRow("update, outside browser") << true << false;
    }

    void saveApplicationInfo()
    {
        QFETCH(bool, existing);
        QFETCH(bool, innerbrower);
        // The old row carries the opposite flag, another group type and other texts, so an update
        // that left one of them alone is caught: saving innerbrower 1 starts from 1 - 1 = 0,
        // saving 0 starts from 1.
        if (existing)
            QVERIFY(shell("INSERT INTO applicationinfonew VALUES ('a1', 'old', 'old d', 'old u', "
                          "'old i', 9, 1 - "
                          + QString::number(int(innerbrower)) + ");"));
        DBApplicationDataNew app = WorkbenchCase::app("a1", 4);
        app.innerbrower = innerbrower;
        // QVERIFY inside the lambda would only leave the lambda, so the result is carried out and
        // checked afterwards. This relies on onWriterThread() having run the lambda to its end
        // when it returns.
        bool saved = false;
        onWriterThread([&]() {
            // Qt ties a database connection to one thread, so the query is built here and not
            // outside the lambda.
            QSqlQuery query(DB::getBasicInfoThreadDB());
            saved = DBApplication::saveApplicationInfo(query, app);
        });
        QVERIFY(saved);
        // The single line also proves that an update adds no second row. typeof tells the number 6
        // from the text "6", which would print the same.
        QCOMPARE(rows("SELECT *, typeof(grouptype), typeof(innerbrower) FROM applicationinfonew"),
                 QStringList { QStringLiteral("a1|name a1-4|description a1-4|https://apps.test/"
                                              "a1-4|icon-a1-4.png|6|%1|integer|integer")
                                   .arg(int(innerbrower)) });
    }

    void taskListSave()
    {
        QVERIFY(shell("INSERT INTO applicationtasklistnew VALUES ('known', 'old menu'), "
                      "('kept', 'kept menu'), ('other', 'other menu');"));
        // Read after the seeding, which is a write of its own and would otherwise be counted.
        const quint32 before = BasicInfoCase::changeCounter(m_path);
        // Of the five entries two reach the table. The one with an empty code is skipped, and so
        // are those with an empty or null menu: "kept" keeps its old text and "nullmenu" gets no
        // row. "known" is replaced, "fresh" is added, and "other", absent from the map, stays.
        QMap<QString, QString> map;
        map.insert("", "no code");
        map.insert("kept", "");
        map.insert("known", "new menu");
        map.insert("fresh", "fresh menu");
        map.insert("nullmenu", QString());
        onWriterThread([&]() { DBApplication::saveApplicationTaskList(map); });
        QCOMPARE(rows("SELECT * FROM applicationtasklistnew ORDER BY appCode"),
                 (QStringList { "fresh|fresh menu", "kept|kept menu", "known|new menu",
                                "other|other menu" }));
        // The whole map is one write transaction.
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        QCOMPARE(DBApplication::getApplicationTaskList().value("known"),
                 QStringLiteral("new menu"));
        QCOMPARE(DBApplication::getApplicationTaskList().size(), 4);

        // The empty code in the middle neither stops the list nor removes other rows: "fresh"
        // after it still goes.
        onWriterThread([]() { DBApplication::delApplicationTaskList({ "known", "", "fresh" }); });
        QCOMPARE(rows("SELECT appCode FROM applicationtasklistnew ORDER BY appCode"),
                 (QStringList { "kept", "other" }));
    }

    void taskExists()
    {
        // A row keyed by the empty text would answer a lookup: none is made.
        QVERIFY(shell("INSERT INTO applicationtasklistnew VALUES ('', 'blank'), ('a', 'menu');"));
        QVERIFY(!DBApplication::isApplicationTaskExist(""));
        QVERIFY(!DBApplication::isApplicationTaskExist(QString()));
        // The same table answers for "a", so the refusals above come from the empty text and not
        // from a failed query.
        QVERIFY(DBApplication::isApplicationTaskExist("a"));
        QVERIFY(!DBApplication::isApplicationTaskExist("b"));
    }

    void accountList()
    {
        // istip and isdelete count when not 0, the other flags only when 1.
        QVERIFY(shell(
            "INSERT INTO appnumbercommon (appcode, name, description, appmenuname, appsubject, "
            "appcontactway, pcappurl, appicon, isimutable, isshowname, isbindservice, parentid, "
            "grouptype, level, sortid, remindversion, istip, isdelete) VALUES "
            "('n1', 'N', 'D', 'M', 'S', 'C', 'U', 'I', 2, 1, 1, 'P', 3, 4, 'S5', 6, 2, 0), "
            "('n2', 'N2', NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 2, NULL, NULL, NULL, NULL, "
            "NULL, 0, 7);"));
        const QVector<DBApplicationDataNew> list = DBApplication::getAppNumberCommonList();
        QCOMPARE(list.size(), 2);
        const DBApplicationDataNew &first = list.at(0);
        QCOMPARE(first.appcode, QStringLiteral("n1"));
        QCOMPARE(first.name, QStringLiteral("N"));
        QCOMPARE(first.description, QStringLiteral("D"));
        QCOMPARE(first.pcappurl, QStringLiteral("U"));
        QCOMPARE(first.appicon, QStringLiteral("I"));
        // Stored as 2, which is not 1, so this flag reads as 0, while istip, also stored as 2,
        // reads as 1.
        QCOMPARE(first.isimutable, 0);
        QCOMPARE(first.isshowname, 1);
        QCOMPARE(first.isbindservice, true);
        QCOMPARE(first.parentid, QStringLiteral("P"));
        QCOMPARE(first.grouptype, 3);
        QCOMPARE(first.level, 4);
        QCOMPARE(first.sortid, QStringLiteral("S5"));
        QCOMPARE(first.remindversion, 6);
        QCOMPARE(first.istip, 1);
        QCOMPARE(first.isdelete, 0);
        QCOMPARE(first.appmenuname, QStringLiteral("M"));
        QCOMPARE(first.appsubject, QStringLiteral("S"));
        QCOMPARE(first.appcontactway, QStringLiteral("C"));
        const DBApplicationDataNew &second = list.at(1);
        QCOMPARE(second.isimutable, 1);
        // The stored 2 gives false here, while the stored 7 in isdelete gives 1. The NULL columns
        // checked below read as 0 and as an empty text.
        QCOMPARE(second.isbindservice, false);
        QCOMPARE(second.istip, 0);
        QCOMPARE(second.isdelete, 1);
        QCOMPARE(second.remindversion, 0);
        QVERIFY(second.description.isEmpty());
    }

    void accountUpdates()
    {
        // The trigger logs each row an UPDATE touches, so the updates per account can be counted
        // afterwards; two statements on n2 would log it twice.
        QVERIFY(shell("INSERT INTO appnumbercommon (appcode, istip, isdelete) VALUES ('n1', 0, 0), "
                      "('n2', 1, 0);"
                      "CREATE TABLE updates (appcode);"
                      "CREATE TRIGGER count_updates AFTER UPDATE ON appnumbercommon BEGIN "
                      "INSERT INTO updates VALUES (NEW.appcode); END;"));
        bool results[3] = {};
        onWriterThread([&]() {
            results[0] = DBApplication::updateApplication("n1", true);
            results[1] = DBApplication::updateAppNumberDeleted("n2");
            // There is no such account: the call must still return true, and neither a row nor a
            // log entry for it may appear.
            results[2] = DBApplication::updateApplication("none", true);
        });
        QVERIFY(results[0] && results[1] && results[2]);
        // n1 goes from tip 0 to 1. Deleting n2 sets isdelete and also clears its tip, from 1 to 0.
        QCOMPARE(rows("SELECT appcode, istip, typeof(istip), isdelete FROM appnumbercommon "
                      "ORDER BY appcode"),
                 (QStringList { "n1|1|integer|0", "n2|0|integer|1" }));
        // Deleting the account is one statement: one update of its row.
        QCOMPARE(rows("SELECT appcode, count(*) FROM updates GROUP BY appcode ORDER BY appcode"),
                 (QStringList { "n1|1", "n2|1" }));
        onWriterThread([&]() { DBApplication::updateApplication("n1", false); });
        QCOMPARE(rows("SELECT istip FROM appnumbercommon WHERE appcode = 'n1'"),
                 QStringList { "0" });
    }

    void accountVersion_data()
    {
        QTest::addColumn<QString>("stored"); // SQL of the row before, empty for none
        // "-1" means no row at all, which the reader keeps apart from a stored empty or NULL
        // version; both of those read as empty.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no row") << ""
                                << "-1"
                                << "7";
        QTest::newRow("empty version") << "INSERT INTO appnumberinfoversion VALUES ('me', '');"
                                       << ""
                                       << "7";
        QTest::newRow("null version") << "INSERT INTO appnumberinfoversion VALUES ('me', NULL);"
                                      << ""
                                      << "8";
        QTest::newRow("a version") << "INSERT INTO appnumberinfoversion VALUES ('me', '5');"
                                   << "5"
                                   << "6";
    }

    void accountVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QString, before);
        QFETCH(QString, saved);
        // The second account catches a save that ignores the account id. The "no row" case leaves
        // the table empty.
        if (!stored.isEmpty())
            QVERIFY(shell(stored + "INSERT INTO appnumberinfoversion VALUES ('other', 'o');"));
        QCOMPARE(DBApplication::getAppNumberInfoVersion("me"), before);
        onWriterThread([&]() { DBApplication::saveAppNumberInfoVersion("me", saved); });
        QCOMPARE(DBApplication::getAppNumberInfoVersion("me"), saved);
        // Saving again must replace: "7" becomes "70" in the same single row, whether the first
        // save inserted or updated.
        onWriterThread([&]() { DBApplication::saveAppNumberInfoVersion("me", saved + "0"); });
        QCOMPARE(rows("SELECT * FROM appnumberinfoversion WHERE myjid = 'me'"),
                 QStringList { "me|" + saved + "0" });
        if (!stored.isEmpty())
            QCOMPARE(DBApplication::getAppNumberInfoVersion("other"), QStringLiteral("o"));
    }
};

TOVANE_TEST_MAIN(TestDbWorkbenchApps, QCoreApplication)
#include "tst_db_workbench_apps.moc"
