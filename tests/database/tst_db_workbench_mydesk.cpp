/*
 * Checks how DBApplication stores and reads the five my-desk lists. saveList, readList,
 * readVersion and listTable each switch on a MyDeskList, so one test body can run over all five
 * lists with the rows of addListRows. A list keeps its entries in its own table; four of the lists
 * also depend on the shared catalogue table applicationinfonew, while the recommended list holds
 * its own names. Saves run on a writer thread and must have finished before the test reads the
 * tables by path or through the readers. Failing saves are provoked with SQL run beforehand and
 * must leave the database as it was.
 */
#include "basicinfo/workbench/dbapplication.h"
#include "recordkit.h"
#include "testmain.h"
#include "workbenchcase.h"

using BasicInfoCase::onWriterThread;
using RecordKit::dumpOf;
using WorkbenchCase::app;

// The five lists (outside the anonymous namespace: the writer threads'
// lambdas capture it).
enum MyDeskList { Centre, Intelligent, Popular, Recommended, RoleCentre };

namespace {

using AppList = QList<DBApplicationDataNew>;

// Saves a list as its worker slot would, for role "r1".
void saveList(MyDeskList list, const AppList &keep, const AppList &remove, const QString &version)
{
    switch (list) {
    case Centre:
        DBApplication::batchSaveAllCenterAppList(keep, remove, version);
        break;
    case Intelligent:
        // No remove list here: entries leave the intelligent list by their own inintellect flag,
        // so the remove argument is ignored. The user version gets a "u" appended to tell the two
        // apart; saving "v2" stores v2 and v2u.
        DBApplication::batchSaveIntelligentAppList("r1", keep, version, version + "u");
        break;
    case Popular:
        // The popular list belongs to no role and, like the intelligent one, drops entries by a
        // flag in the records themselves, here inpopular.
        DBApplication::batchSavePopularAppList(keep, version);
        break;
    case Recommended:
        DBApplication::batchSaveRecommendAppList("r1", keep, remove, version);
        break;
    case RoleCentre:
        DBApplication::batchSaveRoleCenterAppList("r1", keep, remove, version);
        break;
    }
}

QVector<DBApplicationDataNew> readList(MyDeskList list)
{
    switch (list) {
    case Centre:
        return DBApplication::getAllCenterAppList();
    case Intelligent:
        return DBApplication::getIntelligentAppList("r1");
    case Popular:
        return DBApplication::getPopularAppList();
    case Recommended:
        return DBApplication::getRecommendAppList("r1");
    case RoleCentre:
        return DBApplication::getRoleCenterAppList("r1");
    }
    return {};
}

QString readVersion(MyDeskList list)
{
    switch (list) {
    case Centre:
        return DBApplication::getAllCenterVersion();
    case Intelligent:
        // Both versions in one string, system version first, as in "v2,v2u". With no stored row
        // the list is empty and the join gives an empty string, not "-1".
        return DBApplication::getIntelligentVersion("r1").join(',');
    case Popular:
        return DBApplication::getPopularVersion();
    case Recommended:
        return DBApplication::getRecommendVersion("r1");
    case RoleCentre:
        return DBApplication::getRoleCenterVersion("r1");
    }
    return {};
}

// What a reader gives back of a saved record: the members its tables hold,
// every other member as a fresh record has it.
DBApplicationDataNew readBack(MyDeskList list, const DBApplicationDataNew &saved)
{
    DBApplicationDataNew expected;
    expected.appcode = saved.appcode;
    expected.name = saved.name;
    expected.appicon = saved.appicon;
    expected.pcappurl = saved.pcappurl;
    expected.innerbrower = saved.innerbrower;
    // The recommended list is read without the catalogue, and no description or group type is
    // expected back from it.
    if (list != Recommended) {
        expected.description = saved.description;
        expected.grouptype = saved.grouptype;
    }
    switch (list) {
    case Centre:
        expected.orderindex = saved.orderindex;
        expected.parentid = saved.parentid;
        break;
    case Intelligent:
        expected.inintellect = saved.inintellect;
        expected.forcerecommend = saved.forcerecommend;
        expected.intellectindex = saved.intellectindex;
        break;
    case Popular:
        expected.popularindex = saved.popularindex;
        expected.version = saved.version;
        expected.remind = saved.remind;
        expected.istip = saved.istip;
        expected.infolder = saved.infolder;
        expected.foldername = saved.foldername;
        expected.folderindex = saved.folderindex;
        // Set to true whatever was saved: the popular reader marks its records as members, and
        // saving the records it read would otherwise remove them.
        expected.inpopular = true;
        break;
    case Recommended:
        expected.orderindex = saved.orderindex;
        break;
    case RoleCentre:
        expected.parentid = saved.parentid;
        expected.orderindex = saved.orderindex;
        expected.version = saved.version;
        expected.remind = saved.remind;
        expected.istip = saved.istip;
        break;
    }
    return expected;
}

// The list's own table, keyed by appcode (and roleid where it has one).
QString listTable(MyDeskList list)
{
    // Indexed by the enum value, so the names must stay in the order of MyDeskList: Popular is 2
    // and gives mydeskpopular.
    const char *tables[] = { "mydeskcenter", "mydeskintelligent", "mydeskpopular",
                             "mydeskrecommend", "mydeskrolerelation" };
    return QString::fromLatin1(tables[list]);
}

// The list travels as an int, a type Qt's meta-type system already knows, and each test that uses
// these rows casts it back to MyDeskList.
void addListRows()
{
    QTest::addColumn<int>("list");
    QTest::newRow("centre") << int(Centre);
    QTest::newRow("intelligent") << int(Intelligent);
    QTest::newRow("popular") << int(Popular);
    QTest::newRow("recommended") << int(Recommended);
    QTest::newRow("role centre") << int(RoleCentre);
}

} // namespace

// The five my-desk lists: saves all or nothing, their version rows, and the
// readers of the same tables.
class TestDbWorkbenchMydesk : public QObject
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
        // When the environment did not open, this returns before m_env is dereferenced, and Qt
        // Test skips the test function for that run.
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void roundTrip_data() { addListRows(); }

    void roundTrip()
    {
        QFETCH(int, list);
        const MyDeskList which = MyDeskList(list);
        const AppList first { app("a1", 1), app("a2", 2) };
        // Saved twice, the second time changed: inserts, then updates.
        const AppList second { app("a1", 11), app("a2", 12) };
        onWriterThread([&]() {
            saveList(which, first, {}, "v1");
            saveList(which, second, {}, "v2");
        });
        QVector<DBApplicationDataNew> read = readList(which);
        // Sorted by appcode so that the entries line up with second by position; the order in
        // which a reader returns them is not checked.
        std::sort(read.begin(), read.end(),
                  [](const auto &left, const auto &right) { return left.appcode < right.appcode; });
        // Ends the test here if the size is wrong, so read.at(1) below stays in range.
        QCOMPARE(read.size(), 2);
        // Every member the list's tables hold comes back; the carried ones,
        // which no table holds, come back as a fresh record has them.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(dumpOf(read.at(i)), dumpOf(readBack(which, second.at(i))));
        QCOMPARE(readVersion(which), which == Intelligent ? QStringLiteral("v2,v2u") : "v2");
        // The catalogue rows, except for the recommended list, which keeps
        // its own names.
        QCOMPARE(rows("SELECT count(*) FROM applicationinfonew"),
                 QStringList { which == Recommended ? "0" : "2" });
        // Two rows after two saves: the second save found a1 and a2 by their key and changed them,
        // adding no duplicates.
        QCOMPARE(rows("SELECT count(*) FROM " + listTable(which)), QStringList { "2" });
    }

    // Each case reads one table after the same five saves. The expected numbers differ from column
    // to column, for app("a1", 1) popularindex 5, orderindex 6, folderindex 7 and intellectindex
    // 9, so a value written to the wrong one of these columns does not match.
    void storedForms_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("stored");
        // istip 2 is stored as 1; numbers and flags as integers on both paths.
        QTest::newRow("centre") << "SELECT appcode, orderindex, typeof(orderindex), parentappcode "
                                   "FROM mydeskcenter ORDER BY 1"
                                << QStringList { "a1|6|integer|parent a1-1",
                                                 "a2|7|integer|parent a2-2" };
        QTest::newRow("intelligent")
            << "SELECT roleid, typeof(roleid), appcode, inintellect, forcerecommend, "
               "typeof(forcerecommend), intellectindex FROM mydeskintelligent ORDER BY appcode"
            << QStringList { "r1|text|a1|1|0|integer|9", "r1|text|a2|1|1|integer|10" };
        QTest::newRow("popular")
            << "SELECT appcode, popularindex, version, remind, istip, typeof(istip), infolder, "
               "foldername, folderindex FROM mydeskpopular ORDER BY 1"
            << QStringList { "a1|5|version a1-1|0|1|integer|1|folder a1-1|7",
                             "a2|6|version a2-2|1|1|integer|0|folder a2-2|8" };
        QTest::newRow("recommended")
            << "SELECT roleid, appcode, name, orderindex, innerbrower, typeof(innerbrower) FROM "
               "mydeskrecommend ORDER BY appcode"
            << QStringList { "r1|a1|name a1-1|6|1|integer", "r1|a2|name a2-2|7|0|integer" };
        // inpopular is the last column and stays empty: the role centre save takes the same record
        // type as the popular list but does not fill that column.
        QTest::newRow("role centre")
            << "SELECT roleid, appcode, commonparentid, commonindex, version, remind, istip, "
               "typeof(istip), inpopular FROM mydeskrolerelation ORDER BY appcode"
            << QStringList { "r1|a1|parent a1-1|6|version a1-1|0|1|integer|",
                             "r1|a2|parent a2-2|7|version a2-2|1|1|integer|" };
        // The recommended save passes an empty version and the role centre save passes c1, so in
        // the row they share only the last column has a value besides the role id.
        QTest::newRow("role version")
            << "SELECT * FROM mydeskroleversion" << QStringList { "r1||||c1" };
        QTest::newRow("intelligent version")
            << "SELECT roleid, typeof(roleid), sysVersion, userVersion FROM "
               "mydeskintelligentversion"
            << QStringList { "r1|text|s1|u1" };
    }

    void storedForms()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, stored);
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass inserts, the second updates the same rows.
            AppList apps { app("a1", 1), app("a2", 2) };
            // Only a2 gets the 2, and both passes must store it as 1, so the insert and the update
            // have to normalise it alike.
            apps[1].istip = 2;
            onWriterThread([&]() {
                DBApplication::batchSaveAllCenterAppList(apps, {}, "c");
                DBApplication::batchSaveIntelligentAppList("r1", apps, "s1", "u1");
                DBApplication::batchSavePopularAppList(apps, "p");
                DBApplication::batchSaveRecommendAppList("r1", apps, {}, "");
                DBApplication::batchSaveRoleCenterAppList("r1", apps, {}, "c1");
            });
            QCOMPARE(rows(select), stored);
        }
    }

    void keepAndRemove_data() { addListRows(); }

    void keepAndRemove()
    {
        QFETCH(int, list);
        const MyDeskList which = MyDeskList(list);
        onWriterThread([&]() {
            saveList(which, { app("a1", 1), app("a2", 2), app("a3", 3) }, {}, "v1");
        });
        // a3 is named in neither list of the second save and still survives, so a save merges into
        // the table and does not replace it. Only an explicit removal, here of a2, takes a row
        // out.
        AppList keep { app("a1", 1) };
        AppList remove;
        // The intelligent and popular lists remove by the record's own flag.
        DBApplicationDataNew gone = app("a2", 2);
        if (which == Intelligent) {
            gone.inintellect = false;
            keep << gone;
        } else if (which == Popular) {
            gone.inpopular = false;
            keep << gone;
        } else {
            remove << gone;
        }
        onWriterThread([&]() { saveList(which, keep, remove, "v2"); });
        QCOMPARE(rows("SELECT appcode FROM " + listTable(which) + " ORDER BY 1"),
                 (QStringList { "a1", "a3" }));
        // Removing from a list leaves the catalogue alone.
        QCOMPARE(rows("SELECT count(*) FROM applicationinfonew"),
                 QStringList { which == Recommended ? "0" : "3" });
    }

    void popularReadBackIsKept()
    {
        onWriterThread([&]() {
            DBApplication::batchSavePopularAppList({ app("a1", 1), app("a2", 2) }, "p1");
        });
        const QString before = WorkbenchCase::dump(m_path);
        const QVector<DBApplicationDataNew> read = DBApplication::getPopularAppList();
        // The records read carry inpopular as true, so saving them updates both rows and changes
        // nothing. With a false flag this save would delete them from the list, and the dumps
        // would differ.
        onWriterThread([&]() { DBApplication::batchSavePopularAppList(read.toList(), "p1"); });
        QCOMPARE(WorkbenchCase::dump(m_path), before);
    }

    void emptyListsWriteOnlyTheVersion_data() { addListRows(); }

    void emptyListsWriteOnlyTheVersion()
    {
        QFETCH(int, list);
        const MyDeskList which = MyDeskList(list);
        onWriterThread([&]() { saveList(which, { app("a1", 1) }, {}, "v1"); });
        const QString listRows = rows("SELECT * FROM " + listTable(which)).join('\n');
        const quint32 counter = BasicInfoCase::changeCounter(m_path);
        // With nothing to keep or remove, the save still has to write the version. The counter
        // taken just before must rise by exactly one, so the work takes a single commit.
        onWriterThread([&]() { saveList(which, {}, {}, "v2"); });
        QCOMPARE(readVersion(which), which == Intelligent ? QStringLiteral("v2,v2u") : "v2");
        QCOMPARE(rows("SELECT * FROM " + listTable(which)).join('\n'), listRows);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), counter + 1);
    }

    void emptyRoleIds()
    {
        const QString before = WorkbenchCase::dump(m_path);
        // These saves are refused as a whole: no list row, no catalogue row and no version row
        // appears. The role centre list is tried with a null role id as well as an empty one.
        onWriterThread([&]() {
            DBApplication::batchSaveRecommendAppList("", { app("a1", 1) }, {}, "v");
            DBApplication::batchSaveRoleCenterAppList("", { app("a1", 1) }, {}, "v");
            DBApplication::batchSaveRoleCenterAppList(QString(), { app("a1", 1) }, {}, "v");
        });
        QCOMPARE(WorkbenchCase::dump(m_path), before);

        // The intelligent save does accept a null role id and stores it as empty text, which
        // typeof() tells from NULL. Its rows therefore exist when the readers are asked below.
        onWriterThread([&]() {
            DBApplication::batchSaveIntelligentAppList(QString(), { app("a1", 1) }, "s", "u");
        });
        QCOMPARE(rows("SELECT roleid, typeof(roleid), appcode FROM mydeskintelligent"),
                 QStringList { "|text|a1" });
        QCOMPARE(rows("SELECT * FROM mydeskintelligentversion"), QStringList { "|s|u" });
        // The readers answer an empty role id without a statement, so even
        // these rows stay unread.
        QVERIFY(DBApplication::getIntelligentAppList("").isEmpty());
        QVERIFY(DBApplication::getIntelligentVersion("").isEmpty());
        // Put in with plain SQL because the saves above refuse an empty role id. The version row
        // holds r and c, so the "-1" answers below do not come from a missing row.
        QVERIFY(shell("INSERT INTO mydeskrecommend (roleid, appcode) VALUES ('', 'a1');"
                      "INSERT INTO mydeskrolerelation (roleid, appcode) VALUES ('', 'a1');"
                      "INSERT INTO mydeskroleversion VALUES ('', 'p', 'c', 'r', 'c');"));
        QVERIFY(DBApplication::getRecommendAppList("").isEmpty());
        QVERIFY(DBApplication::getRoleCenterAppList(QString()).isEmpty());
        QCOMPARE(DBApplication::getRecommendVersion(""), QStringLiteral("-1"));
        QCOMPARE(DBApplication::getRoleCenterVersion(""), QStringLiteral("-1"));
    }

    void intelligentVersionNeedsBoth_data()
    {
        QTest::addColumn<QString>("sysVersion");
        QTest::addColumn<QString>("userVersion");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("both") << "s"
                              << "u" << QStringList { "r1|s|u" };
        // One empty half is enough to keep the whole version row from being written, but the list
        // entry is saved regardless, as the test checks last.
        QTest::newRow("no user version") << "s"
                                         << "" << QStringList {};
        QTest::newRow("no system version") << ""
                                           << "u" << QStringList {};
        QTest::newRow("neither") << ""
                                 << "" << QStringList {};
    }

    void intelligentVersionNeedsBoth()
    {
        QFETCH(QString, sysVersion);
        QFETCH(QString, userVersion);
        QFETCH(QStringList, stored);
        onWriterThread([&]() {
            DBApplication::batchSaveIntelligentAppList("r1", { app("a1", 1) }, sysVersion,
                                                       userVersion);
        });
        QCOMPARE(rows("SELECT * FROM mydeskintelligentversion"), stored);
        QCOMPARE(rows("SELECT appcode FROM mydeskintelligent"), QStringList { "a1" });
    }

    void roleVersionRowIsShared_data()
    {
        QTest::addColumn<bool>("recommendedFirst");
        QTest::newRow("recommended first") << true;
        QTest::newRow("role centre first") << false;
    }

    void roleVersionRowIsShared()
    {
        QFETCH(bool, recommendedFirst);
        // A row of another role with all columns filled, to show that the saves for r1 do not
        // spill into it.
        QVERIFY(shell("INSERT INTO mydeskroleversion VALUES ('r2', 'p2', 'm2', 'x2', 'y2');"));
        onWriterThread([&]() {
            for (int step = 0; step < 2; ++step) {
                // Picks the save for this step: with recommendedFirst true, step 0 saves the
                // recommended list and step 1 the role centre; with false the comparison turns
                // over and the order is swapped.
                if ((step == 0) == recommendedFirst)
                    DBApplication::batchSaveRecommendAppList("r1", {}, {}, "rec");
                else
                    DBApplication::batchSaveRoleCenterAppList("r1", {}, {}, "cen");
            }
        });
        // One row for r1 in either order: the later save fills its own column and must leave the
        // other's in place. Replacing the row as a whole would lose the first version.
        QCOMPARE(rows("SELECT * FROM mydeskroleversion ORDER BY roleid"),
                 (QStringList { "r1|||rec|cen", "r2|p2|m2|x2|y2" }));
        QCOMPARE(DBApplication::getRecommendVersion("r1"), QStringLiteral("rec"));
        QCOMPARE(DBApplication::getRoleCenterVersion("r1"), QStringLiteral("cen"));
    }

    void failureKeepsEverything_data()
    {
        QTest::addColumn<int>("list");
        // The table in which the failure is injected, and below it the value that sets it off.
        // That value is an appcode, except in the version case, where it is the new version string
        // itself.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("failingCode");
        QTest::addColumn<bool>("failOnRemove");
        QTest::newRow("centre, third keep") << int(Centre) << "mydeskcenter"
                                            << "k3" << false;
        QTest::newRow("centre, catalogue row of the third keep")
            << int(Centre) << "applicationinfonew"
            << "k3" << false;
        QTest::newRow("centre, second remove") << int(Centre) << "mydeskcenter"
                                               << "d2" << true;
        // The version is what fails here, so the list and catalogue rows of the same save must be
        // undone with it.
        QTest::newRow("centre, version") << int(Centre) << "mydeskcenterversion"
                                         << "v-new" << false;
        QTest::newRow("intelligent, third keep") << int(Intelligent) << "mydeskintelligent"
                                                 << "k3" << false;
        QTest::newRow("intelligent, second remove") << int(Intelligent) << "mydeskintelligent"
                                                    << "d2" << true;
        QTest::newRow("popular, third keep") << int(Popular) << "mydeskpopular"
                                             << "k3" << false;
        QTest::newRow("popular, catalogue row of the third keep")
            << int(Popular) << "applicationinfonew"
            << "k3" << false;
        QTest::newRow("popular, second remove") << int(Popular) << "mydeskpopular"
                                                << "d2" << true;
        QTest::newRow("recommended, third keep") << int(Recommended) << "mydeskrecommend"
                                                 << "k3" << false;
        QTest::newRow("recommended, second remove") << int(Recommended) << "mydeskrecommend"
                                                    << "d2" << true;
        QTest::newRow("role centre, third keep") << int(RoleCentre) << "mydeskrolerelation"
                                                 << "k3" << false;
        QTest::newRow("role centre, second remove") << int(RoleCentre) << "mydeskrolerelation"
                                                    << "d2" << true;
    }

    void failureKeepsEverything()
    {
        QFETCH(int, list);
        QFETCH(QString, table);
        QFETCH(QString, failingCode);
        QFETCH(bool, failOnRemove);
        const MyDeskList which = MyDeskList(list);
        // What is stored before: an earlier save of every list, with the rows
        // that the failing save removes.
        const AppList earlier { app("k1", 1), app("k3", 3), app("d1", 5), app("d2", 6),
                                app("d3", 7) };
        // The seed must be written before the failure is installed, as it contains k3 and d2
        // itself. It has k1 and k3 but not k2 and k4, so saving the four keeps mixes updates with
        // inserts, and k3 fails as an update.
        onWriterThread([&]() {
            for (MyDeskList each : { Centre, Intelligent, Popular, Recommended, RoleCentre })
                saveList(each, earlier, {}, "v-old");
        });
        // The centre version table is matched on its version column; the other tables named in the
        // cases are matched on appcode.
        const QString column = table == QLatin1String("mydeskcenterversion")
            ? QStringLiteral("centerversion")
            : QStringLiteral("appcode");
        QVERIFY(shell(WorkbenchCase::failOn(table, column, failingCode)));
        const QString before = WorkbenchCase::dump(m_path);
        // Guards against an empty dump, with which the later comparison would pass without proving
        // anything.
        QVERIFY(before.contains("k3"));

        // The keeps carry new numbers, 21 to 24, so an update of k1 that survived the failure
        // would show up in the dump.
        AppList keep { app("k1", 21), app("k2", 22), app("k3", 23), app("k4", 24) };
        AppList remove { app("d1", 5), app("d2", 6), app("d3", 7) };
        if (which == Intelligent || which == Popular) {
            // These lists remove by the flag, inside the keep list.
            for (DBApplicationDataNew &gone : remove) {
                gone.inintellect = false;
                gone.inpopular = false;
            }
            // For a removal case the flagged records d1 to d3 follow k1 in the keep list, so d2
            // comes after an update and one removal. For a keep case the flagged records are not
            // used at all.
            keep = failOnRemove ? AppList { app("k1", 21) } + remove : keep;
            remove.clear();
        } else if (!failOnRemove) {
            remove.clear();
        }
        bool nextSaveVisible = false;
        QString afterFailure;
        onWriterThread([&]() {
            saveList(which, keep, remove, "v-new");
            // Dumped before the next save, which changes the tables. That save uses the code
            // "next", which is not the failing one in any case.
            afterFailure = WorkbenchCase::dump(m_path);
            // Nothing is left open on the connection: the next save commits
            // and another process sees it at once.
            DBApplication::batchSavePopularAppList({ app("next", 9) }, "p-next");
            nextSaveVisible = DBTestKit::rows(m_path,
                                              "SELECT appcode FROM mydeskpopular WHERE "
                                              "appcode = 'next'")
                == QStringList { "next" };
        });
        QCOMPARE(afterFailure, before);
        QVERIFY(nextSaveVisible);
    }

    void oneCommitPerSave()
    {
        AppList apps;
        for (int i = 0; i < 50; ++i)
            apps << app(QStringLiteral("a%1").arg(i), i);
        const quint32 before = BasicInfoCase::changeCounter(m_path);
        // Fifty entries mean fifty list rows, fifty catalogue rows and the version. Committing
        // each statement on its own would move the counter far more than once.
        onWriterThread([&]() { DBApplication::batchSaveAllCenterAppList(apps, {}, "v"); });
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        QCOMPARE(rows("SELECT count(*) FROM mydeskcenter"), QStringList { "50" });
        QCOMPARE(rows("SELECT count(*) FROM applicationinfonew"), QStringList { "50" });
    }

    void applicationTip()
    {
        onWriterThread(
            [&]() { DBApplication::batchSaveRoleCenterAppList("r1", { app("a1", 2) }, {}, ""); });
        bool results[6] = {};
        QStringList stored;
        onWriterThread([&]() {
            results[0] = DBApplication::updateApplicationTip("r1", "a1", true);
            // The flag is read back between the two updates, because the second overwrites the
            // first.
            stored << DBTestKit::rows(m_path, "SELECT istip FROM mydeskrolerelation");
            results[1] = DBApplication::updateApplicationTip("r1", "a1", false);
            stored << DBTestKit::rows(m_path, "SELECT istip FROM mydeskrolerelation");
            // No row exists for role r2, or for a2 under r1, so nothing is updated, and that
            // counts as failure. Empty ids give false too. The last check of the test shows that
            // none of these calls inserted a row.
            results[2] = DBApplication::updateApplicationTip("r2", "a1", true);
            results[3] = DBApplication::updateApplicationTip("r1", "a2", true);
            results[4] = DBApplication::updateApplicationTip("", "a1", true);
            results[5] = DBApplication::updateApplicationTip("r1", "", true);
        });
        QVERIFY(results[0] && results[1]);
        QVERIFY(!results[2] && !results[3] && !results[4] && !results[5]);
        QCOMPARE(stored, (QStringList { "1", "0" }));
        QCOMPARE(rows("SELECT roleid, appcode FROM mydeskrolerelation"), QStringList { "r1|a1" });
    }

    void deleteAllPopular()
    {
        onWriterThread([&]() {
            DBApplication::batchSavePopularAppList({ app("a1", 1), app("a2", 2) }, "p");
        });
        bool deleted = false;
        // Only the popular table is cleared. The catalogue rows stay, and so does the version,
        // which means getPopularVersion still answers p for a list that is now empty.
        onWriterThread([&]() { deleted = DBApplication::deleteAllPopularApp(); });
        QVERIFY(deleted);
        QCOMPARE(rows("SELECT count(*) FROM mydeskpopular"), QStringList { "0" });
        QCOMPARE(rows("SELECT count(*) FROM applicationinfonew"), QStringList { "2" });
        QCOMPARE(DBApplication::getPopularVersion(), QStringLiteral("p"));
    }

    void listRowWithoutCatalogueRow_data() { addListRows(); }

    void listRowWithoutCatalogueRow()
    {
        QFETCH(int, list);
        const MyDeskList which = MyDeskList(list);
        onWriterThread([&]() { saveList(which, { app("a1", 1), app("a2", 2) }, {}, "v"); });
        // Leaves a list entry without its catalogue row. For the recommended list the catalogue is
        // empty already, and the DELETE simply matches nothing.
        QVERIFY(shell("DELETE FROM applicationinfonew WHERE appcode = 'a2';"));
        QStringList codes;
        for (const DBApplicationDataNew &read : readList(which))
            codes << read.appcode;
        codes.sort();
        // The recommended list keeps its own names and does not join.
        QCOMPARE(codes, (which == Recommended ? QStringList { "a1", "a2" } : QStringList { "a1" }));
    }

    void versionReaders_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>(
            "versions"); // centre, popular, recommended, role centre, intelligent
        QTest::newRow("no rows") << "" << QStringList { "-1", "-1", "-1", "-1", "" };
        // Empty text and NULL both read as "-1". The two intelligent versions fall back
        // separately, so in the next case s7 with an empty user version gives "s7,-1".
        QTest::newRow("empty values")
            << "INSERT INTO mydeskcenterversion VALUES ('');"
               "INSERT INTO mydeskpopularversion VALUES (NULL);"
               "INSERT INTO mydeskroleversion (roleid, recommendversion, centerversion) VALUES "
               "('r1', '', NULL);"
               "INSERT INTO mydeskintelligentversion VALUES ('r1', '', NULL);"
            << QStringList { "-1", "-1", "-1", "-1", "-1,-1" };
        QTest::newRow("empty user version")
            << "INSERT INTO mydeskintelligentversion VALUES ('r1', 's7', '');"
            << QStringList { "-1", "-1", "-1", "-1", "s7,-1" };
        // All six values differ, so a reader that picks the wrong table or column is found out.
        QTest::newRow("values")
            << "INSERT INTO mydeskcenterversion VALUES ('c');"
               "INSERT INTO mydeskpopularversion VALUES ('p');"
               "INSERT INTO mydeskroleversion (roleid, recommendversion, centerversion) VALUES "
               "('r1', 'r', 'rc');"
               "INSERT INTO mydeskintelligentversion VALUES ('r1', 's', 'u');"
            << QStringList { "c", "p", "r", "rc", "s,u" };
    }

    void versionReaders()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, versions);
        if (!stored.isEmpty())
            QVERIFY(shell(stored));
        QCOMPARE(
            (QStringList { DBApplication::getAllCenterVersion(), DBApplication::getPopularVersion(),
                           DBApplication::getRecommendVersion("r1"),
                           DBApplication::getRoleCenterVersion("r1"),
                           DBApplication::getIntelligentVersion("r1").join(',') }),
            versions);
    }
};

// The class is declared in a .cpp, so its Q_OBJECT code has to come from the .moc included below.
TOVANE_TEST_MAIN(TestDbWorkbenchMydesk, QCoreApplication)
#include "tst_db_workbench_mydesk.moc"
