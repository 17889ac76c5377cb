/*
 * Sends each hostile text through the workbench writers, reads it back through the matching
 * readers and then removes it again. init() first plants rows keyed "by"; bystanders() prints
 * them, and the print taken before the writes is compared with one taken after the removes. The
 * value serves as application code, role, account, version and menu id all at once, so every
 * reader is asked for the same text it must return. The bystander rows are what shows a statement
 * that reached beyond its own key.
 */
#include "basicinfo/workbench/dbapplication.h"
#include "basicinfo/workbench/dbworkbenchmenu.h"
#include "testmain.h"
#include "workbenchcase.h"

#include <QRegularExpression>
#include <QSqlQuery>

using BasicInfoCase::onWriterThread;

namespace {

// One row keyed "by" in every keyed table the workbench writes: no write or
// delete of another key may touch them.
const char kBystanders[]
    = "INSERT INTO applicationinfonew VALUES ('by', 'n', 'd', 'u', 'i', 1, 0);"
      "INSERT INTO appnumbercommon (appcode, istip, isdelete) VALUES ('by', 1, 0);"
      "INSERT INTO appnumberinfoversion VALUES ('by', 'v');"
      "INSERT INTO applicationtasklistnew VALUES ('by', 'm');"
      "INSERT INTO mydeskcenter VALUES ('by', 1, 'p');"
      "INSERT INTO mydeskintelligent VALUES ('by', 'by', 1, 0, 2);"
      "INSERT INTO mydeskintelligentversion VALUES ('by', 's', 'u');"
      "INSERT INTO mydeskpopular VALUES ('by', 1, 'v', 0, 1, 0, 'f', 2);"
      "INSERT INTO mydeskrecommend VALUES ('by', 'by', 'n', 'i', 'u', 1, 0);"
      "INSERT INTO mydeskrolerelation (roleid, appcode, commonparentid, istip) VALUES ('by', "
      "'by', 'p', 0);"
      "INSERT INTO mydeskroleversion VALUES ('by', 'p', 'c', 'r', 'c');"
      "INSERT INTO mydeskbrowerhistory VALUES ('by', 't', '0000');"
      "INSERT INTO workbenchmenutree VALUES ('by', 'n', 'by', 'u', 1, 1, 'by');"
      "INSERT INTO workbenchfunctionversion VALUES ('by', 'v');";

// Each table is asked for one key, so no ORDER BY is needed. The count must stay last:
// roundTrips() finds it as the final line of the output and changes it to the expected number.
const char kBystanderRows[] = "SELECT * FROM applicationinfonew WHERE appcode = 'by';"
                              "SELECT * FROM appnumbercommon WHERE appcode = 'by';"
                              "SELECT * FROM appnumberinfoversion WHERE myjid = 'by';"
                              "SELECT * FROM applicationtasklistnew WHERE appCode = 'by';"
                              "SELECT * FROM mydeskcenter WHERE appcode = 'by';"
                              "SELECT * FROM mydeskintelligent WHERE appcode = 'by';"
                              "SELECT * FROM mydeskintelligentversion WHERE roleid = 'by';"
                              "SELECT * FROM mydeskpopular WHERE appcode = 'by';"
                              "SELECT * FROM mydeskrecommend WHERE appcode = 'by';"
                              "SELECT * FROM mydeskrolerelation WHERE appcode = 'by';"
                              "SELECT * FROM mydeskroleversion WHERE roleid = 'by';"
                              "SELECT * FROM mydeskbrowerhistory WHERE browerUrl = 'by';"
                              "SELECT * FROM workbenchmenutree WHERE id = 'by';"
                              "SELECT * FROM workbenchfunctionversion WHERE functionid = 'by';"
                              "SELECT count(*) FROM applicationinfonew;";

// Fields not set here keep what WorkbenchCase::app() gives them. Among them are inintellect and
// inpopular, which roundTrips() switches off later to turn a save into a remove.
DBApplicationDataNew hostileApp(const QString &value)
{
    DBApplicationDataNew app = WorkbenchCase::app(value, 1);
    app.name = value;
    app.description = value;
    app.pcappurl = value;
    app.appicon = value;
    app.parentid = value;
    app.version = value;
    app.foldername = value;
    return app;
}

// The node is its own parent, so reading by the parent `value` finds it under the id `value`.
DBMenuTreeData hostileNode(const QString &value)
{
    DBMenuTreeData node;
    node.id = value;
    node.name = value;
    node.parentid = value;
    node.url = value;
    node.orderindex = 3;
    return node;
}

// The record of `code`, or a fresh one when the list has none.
DBApplicationDataNew find(const QVector<DBApplicationDataNew> &list, const QString &code)
{
    // With no match the caller gets a fresh record, where first() on an empty list would be
    // invalid. The caller has to compare the appcode first to tell a miss from a hit.
    for (const DBApplicationDataNew &app : list) {
        if (app.appcode == code)
            return app;
    }
    return {};
}

} // namespace

// Hostile texts through every writer and reader of the workbench caches that
// takes text: exact round trips, only their own rows touched, the schema
// unchanged.
class TestDbWorkbenchHostile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    QString bystanders() { return DBTestKit::sqlite3(m_path, QString::fromLatin1(kBystanderRows)); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
        // Planted before roundTrips() takes its snapshots, so these rows belong to the expected
        // state.
        QVERIFY(BasicInfoCase::shell(m_path, QString::fromLatin1(kBystanders)));
    }

    void cleanup() { m_env.reset(); }

    void roundTrips_data()
    {
        BasicInfoCase::addHostileValueRows("applicationinfonew");
    }

    void roundTrips()
    {
        QFETCH(QString, value);
        const QString schema = DBTestKit::schemaOf(m_path);
        const QString before = bystanders();
        {
            // The account updates below change an existing row and make none, so the account is
            // inserted first. The block ends the query before the writer thread gets its work.
            QSqlQuery query(DB::getBasicInfoDB());
            QVERIFY(query.prepare("INSERT INTO appnumbercommon (appcode, name, istip, isdelete) "
                                  "VALUES (?, ?, 0, 0)"));
            query.addBindValue(value);
            query.addBindValue(value);
            QVERIFY(query.exec());
        }
        const DBApplicationDataNew app = hostileApp(value);
        bool results[6] = {};
        onWriterThread([&]() {
            DBApplication::batchSaveAllCenterAppList({ app }, {}, value);
            DBApplication::batchSaveIntelligentAppList(value, { app }, value, value);
            DBApplication::batchSavePopularAppList({ app }, value);
            DBApplication::batchSaveRecommendAppList(value, { app }, {}, value);
            DBApplication::batchSaveRoleCenterAppList(value, { app }, {}, value);
            results[0] = DBApplication::updateApplicationTip(value, value, false);
            // The order counts: this call turns the account's tip on and the delete after it turns
            // it off, which is why istip is expected to be 0 together with isdelete 1.
            results[1] = DBApplication::updateApplication(value, true);
            results[2] = DBApplication::updateAppNumberDeleted(value);
            DBApplication::saveAppNumberInfoVersion(value, value);
            DBApplication::saveApplicationTaskList({ { value, value } });
            DBApplication::saveBrowerHistoryList({ { value, value, value } });
            results[3] = DBWorkBenchMenu::saveWorkBenchFunctionVersion(value, value);
            results[4] = DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({ hostileNode(value) },
                                                                          value, value);
            // The previous call has already stored this node, so the same id is written a second
            // time and must not fail.
            results[5] = DBWorkBenchMenu::saveWorkBenchMenuTree(hostileNode(value), value);
        });
        for (bool result : results)
            QVERIFY(result);

        // The reader takes no key, so its list may hold the bystander as well and the value's
        // record has to be looked up.
        const DBApplicationDataNew centre = find(DBApplication::getAllCenterAppList(), value);
        QCOMPARE(centre.appcode, value);
        QCOMPARE(centre.name, value);
        QCOMPARE(centre.description, value);
        QCOMPARE(centre.pcappurl, value);
        QCOMPARE(centre.appicon, value);
        QCOMPARE(centre.parentid, value);
        const QVector<DBApplicationDataNew> intelligent
            = DBApplication::getIntelligentAppList(value);
        // Read by role: the bystander belongs to the role "by", so exactly one record is left.
        QCOMPARE(intelligent.size(), 1);
        QCOMPARE(intelligent.first().appcode, value);
        const DBApplicationDataNew popular = find(DBApplication::getPopularAppList(), value);
        QCOMPARE(popular.appcode, value);
        QCOMPARE(popular.version, value);
        QCOMPARE(popular.foldername, value);
        const QVector<DBApplicationDataNew> recommended = DBApplication::getRecommendAppList(value);
        QCOMPARE(recommended.size(), 1);
        QCOMPARE(recommended.first().name, value);
        QCOMPARE(recommended.first().pcappurl, value);
        const QVector<DBApplicationDataNew> roleCentre = DBApplication::getRoleCenterAppList(value);
        QCOMPARE(roleCentre.size(), 1);
        QCOMPARE(roleCentre.first().parentid, value);
        QCOMPARE(roleCentre.first().version, value);
        QCOMPARE(roleCentre.first().istip, 0);
        QCOMPARE(DBApplication::getAllCenterVersion(), value);
        QCOMPARE(DBApplication::getPopularVersion(), value);
        // Two texts are kept for a role here, and both come back in one list.
        QCOMPARE(DBApplication::getIntelligentVersion(value), (QStringList { value, value }));
        QCOMPARE(DBApplication::getRecommendVersion(value), value);
        QCOMPARE(DBApplication::getRoleCenterVersion(value), value);
        const DBApplicationDataNew account = find(DBApplication::getAppNumberCommonList(), value);
        QCOMPARE(account.appcode, value);
        QCOMPARE(account.name, value);
        QCOMPARE(account.isdelete, 1);
        QCOMPARE(account.istip, 0);
        QCOMPARE(DBApplication::getAppNumberInfoVersion(value), value);
        QCOMPARE(DBApplication::getApplicationTaskList().value(value), value);
        QVERIFY(DBApplication::isApplicationTaskExist(value));
        const QList<DBBrowerHistoryData> history = DBApplication::getBrowerHistoryList();
        QCOMPARE(history.size(), 2);
        // The list is ordered by date and the value is its own date, so its page may stand before
        // or after the bystander's "0000": a text that starts with a quote sorts below it.
        const DBBrowerHistoryData &page = history.at(history.at(0).browerUrl == value ? 0 : 1);
        QCOMPARE(page.browerUrl, value);
        QCOMPARE(page.browerTitle, value);
        QCOMPARE(page.browerDate, value);
        QCOMPARE(DBWorkBenchMenu::getAllWorkBenchFunctionVersion().value(value), value);
        const QMap<QString, DBMenuTreeData> nodes
            = DBWorkBenchMenu::getWorkBenchMenuTreeByParent(value, value);
        QCOMPARE(nodes.keys(), QStringList { value });
        QCOMPARE(nodes.first().name, value);
        QCOMPARE(nodes.first().url, value);
        // The node has a parent, and the read by role must not return it even though the read by
        // parent did.
        QVERIFY(DBWorkBenchMenu::getWorkBenchMenuTreeByRole(value).isEmpty());

        // The removes take the value's rows only.
        DBApplicationDataNew gone = app;
        // The intelligent and popular saves take one list, where a record with its flag off is
        // removed. The other three application saves get the record in their separate list of rows
        // to remove.
        gone.inintellect = false;
        gone.inpopular = false;
        onWriterThread([&]() {
            DBApplication::batchSaveAllCenterAppList({}, { gone }, QString());
            DBApplication::batchSaveIntelligentAppList(value, { gone }, QString(), QString());
            DBApplication::batchSavePopularAppList({ gone }, QString());
            DBApplication::batchSaveRecommendAppList(value, {}, { gone }, QString());
            DBApplication::batchSaveRoleCenterAppList(value, {}, { gone }, QString());
            DBApplication::delApplicationTaskList({ value });
            // An empty node list takes out the nodes saved above under the same two keys.
            DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion({}, value, value);
        });
        // Seven tables with one bystander left in each add up to 7. The sum alone cannot tell
        // whose rows they are; the comparison of bystanders() below does that.
        QCOMPARE(DBTestKit::rows(m_path,
                                 "SELECT (SELECT count(*) FROM mydeskcenter) + (SELECT count(*) "
                                 "FROM mydeskintelligent) + (SELECT count(*) FROM mydeskpopular) "
                                 "+ (SELECT count(*) FROM mydeskrecommend) + (SELECT count(*) "
                                 "FROM mydeskrolerelation) + (SELECT count(*) FROM "
                                 "applicationtasklistnew) + (SELECT count(*) FROM "
                                 "workbenchmenutree)"),
                 QStringList { "7" });
        QVERIFY(!DBApplication::isApplicationTaskExist(value));
        // Every bystander as it was; one catalogue row more, never removed.
        QString expected = before;
        // The application saves added the value's row to applicationinfonew and the removes leave
        // it there, so the last line goes from 1 to 2. The newline before the 1 and the anchor at
        // the end limit the replacement to that whole last line.
        expected.replace(QRegularExpression("\\n1\\n$"), "\n2\n");
        QCOMPARE(bystanders(), expected);
        QCOMPARE(DBTestKit::schemaOf(m_path), schema);
    }
};

TOVANE_TEST_MAIN(TestDbWorkbenchHostile, QCoreApplication)
#include "tst_db_workbench_hostile.moc"
