// The my-desk list saves of DBApplication, their version writers and the two
// small writers beside them. Flags and numbers: the UPDATEs bind them as
// decimal text, the INSERTs as integers; the INT columns hold integers either
// way.
#include "basicinfo/workbench/dbapplication.h"

#include "basicinfo/workbench/dbupsert.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

#include <functional>

namespace {

using MyDeskStep = std::function<bool(QSqlQuery &, const DBApplicationDataNew &)>;

// The course of every list save: one query and one transaction on the
// thread's connection; the keeps, then the removes, then the version. The
// first failing statement ends the save and rolls back all of it (reported),
// so the stored version always belongs to a fully saved list.
void runMyDeskSave(const QList<DBApplicationDataNew> &appDataList, const MyDeskStep &keep,
                   const QList<DBApplicationDataNew> &delAppDataList, const MyDeskStep &remove,
                   const std::function<bool(QSqlQuery &)> &saveVersion)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // Shared by all steps of the save. A step must be done with its result set before it returns,
    // because the next one prepares its own statement on this object.
    QSqlQuery query(db);
    DBBatch batch(db, QStringLiteral("DBApplication (my-desk list save)"));
    bool ok = true;
    // `ok` is tested before the iterator, so no step runs after a failure. An empty list is valid
    // and leads straight to the removes and the version.
    for (auto it = appDataList.cbegin(); ok && it != appDataList.cend(); ++it)
        ok = keep(query, *it);
    // The removes come after the keeps, so an application named in both lists ends up removed. The
    // intelligent and the popular save pass no remove function, as their records carry the choice
    // themselves.
    if (remove) {
        for (auto it = delAppDataList.cbegin(); ok && it != delAppDataList.cend(); ++it)
            ok = remove(query, *it);
    }
    // An empty saveVersion means that the caller gave no version; the list is then saved and the
    // stored version stays as it was.
    if (ok && saveVersion)
        ok = saveVersion(query);
    // Must come before commit() and while `query` still belongs to the failed step, since the
    // failure is taken from it. commit() is reached on both paths.
    if (!ok)
        batch.failOn(query);
    batch.commit();
}

// Writes the catalogue row first and the list row second. getAllCenterAppList joins the two
// tables, so a list row without its catalogue row would not show up. The list row holds just the
// position and the parent; name, icon and address live in the catalogue.
bool keepCentre(QSqlQuery &query, const DBApplicationDataNew &app)
{
    if (!DBApplication::saveApplicationInfo(query, app))
        return false;
    const QString code = DBSql::nonNull(app.appcode);
    const QString parent = DBSql::nonNull(app.parentid);
    return DBUpsert::save(
        query, { QStringLiteral("SELECT appcode FROM mydeskcenter WHERE appcode = ?"), { code } },
        { QStringLiteral(
              "UPDATE mydeskcenter SET orderindex = ? ,parentappcode = ? WHERE appcode = ?"),
          { QString::number(app.orderindex), parent, code } },
        { QStringLiteral("INSERT INTO mydeskcenter (appcode,orderindex,parentappcode) "
                         "VALUES (?, ?, ?)"),
          { code, app.orderindex, parent } });
}

// Removes the list row only. The catalogue row stays, because the intelligent, popular and
// role-centre lists may still join to it.
bool removeCentre(QSqlQuery &query, const DBApplicationDataNew &app)
{
    return DBSql::exec(query, QStringLiteral("DELETE FROM mydeskcenter WHERE appcode = ?"),
                       { DBSql::nonNull(app.appcode) });
}

// One step both keeps and removes: the record's inintellect flag decides. The list row is
// identified by application and role together, so other roles keep their own row for the same
// application.
bool keepIntelligent(QSqlQuery &query, const QString &role, const DBApplicationDataNew &app)
{
    const QString code = DBSql::nonNull(app.appcode);
    // Handled before the catalogue is touched, so a removed application gets no catalogue write.
    // Deleting a row that is not there succeeds, and the save goes on.
    if (!app.inintellect)
        return DBSql::exec(
            query, QStringLiteral("DELETE FROM mydeskintelligent where appcode = ? AND roleid = ?"),
            { code, role });
    if (!DBApplication::saveApplicationInfo(query, app))
        return false;
    // Here a lookup that fails ends the save.
    bool lookupRan = false;
    // isPresent alone gives false both for no row and for a failed lookup. `lookupRan` separates
    // them: false, false ends the save, while false, true goes on to the INSERT.
    const bool present = DBUpsert::isPresent(
        query,
        { QStringLiteral("SELECT appcode FROM mydeskintelligent WHERE appcode = ? AND roleid = ?"),
          { code, role } },
        0, &lookupRan);
    if (!lookupRan)
        return false;
    // inintellect is true from here on, since the other case has returned above; the column is
    // written all the same, so the UPDATE also corrects a row stored with another value.
    if (present)
        return DBSql::exec(query,
                           QStringLiteral("UPDATE mydeskintelligent SET  inintellect = ? "
                                          ",forcerecommend = ? ,intellectindex = ? WHERE "
                                          "appcode = ? AND roleid = ?"),
                           { DBRowValue::flagText(app.inintellect),
                             DBRowValue::flagText(app.forcerecommend),
                             QString::number(app.intellectindex), code, role });
    return DBSql::exec(query,
                       QStringLiteral("INSERT INTO mydeskintelligent "
                                      "(roleid,appcode,inintellect,forcerecommend,intellectindex) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       { role, code, DBRowValue::flag(app.inintellect),
                         DBRowValue::flag(app.forcerecommend), app.intellectindex });
}

// Works like keepIntelligent, but with one list for all roles: inpopular false deletes the row,
// anything else writes the catalogue and then the list row. An application that is not in the
// records at all keeps its row.
bool keepPopular(QSqlQuery &query, const DBApplicationDataNew &app)
{
    const QString code = DBSql::nonNull(app.appcode);
    // The record needs only its appcode for this case; its other fields are not read.
    if (!app.inpopular)
        return DBSql::exec(query, QStringLiteral("DELETE FROM mydeskpopular where appcode = ?"),
                           { code });
    if (!DBApplication::saveApplicationInfo(query, app))
        return false;
    // istip is a number in the record and a flag in the table: 0 is stored as 0, while 1 and 3
    // both become 1. The same value is used for the UPDATE and the INSERT.
    const bool tip = app.istip != 0;
    return DBUpsert::save(
        query, { QStringLiteral("SELECT appcode FROM mydeskpopular WHERE appcode = ?"), { code } },
        { QStringLiteral("UPDATE mydeskpopular SET  popularindex = ? ,version = ? ,remind = ? "
                         ",istip = ? ,infolder = ? ,foldername = ? ,folderindex = ? WHERE "
                         "appcode = ?"),
          { QString::number(app.popularindex), DBSql::nonNull(app.version),
            DBRowValue::flagText(app.remind), DBRowValue::flagText(tip),
            DBRowValue::flagText(app.infolder), DBSql::nonNull(app.foldername),
            QString::number(app.folderindex), code } },
        { QStringLiteral("INSERT INTO mydeskpopular "
                         "(appcode,popularindex,version,remind,istip,infolder,foldername,"
                         "folderindex) VALUES (?, ?, ?, ?, ?,?,?,?)"),
          { code, app.popularindex, DBSql::nonNull(app.version), DBRowValue::flag(app.remind),
            DBRowValue::flag(tip), DBRowValue::flag(app.infolder), DBSql::nonNull(app.foldername),
            app.folderindex } });
}

// The recommended list keeps its own name, icon and address: no catalogue row.
bool keepRecommended(QSqlQuery &query, const QString &role, const DBApplicationDataNew &app)
{
    // Role and code together form the key. They bind in that order in the lookup and at the end of
    // the UPDATE, but at the front of the INSERT, so the three value lists are not
    // interchangeable.
    const QString code = DBSql::nonNull(app.appcode);
    return DBUpsert::save(
        query,
        { QStringLiteral("SELECT roleid FROM mydeskrecommend WHERE roleid = ? AND appcode = ?"),
          { role, code } },
        { QStringLiteral("UPDATE mydeskrecommend SET name = ? ,appicon = ? ,pcappurl = ? "
                         ",orderindex = ? ,innerbrower = ? WHERE roleid = ? AND appcode = ?"),
          { DBSql::nonNull(app.name), DBSql::nonNull(app.appicon), DBSql::nonNull(app.pcappurl),
            QString::number(app.orderindex), DBRowValue::flagText(app.innerbrower), role, code } },
        { QStringLiteral("INSERT INTO mydeskrecommend "
                         "(roleid,appcode,name,appicon,pcappurl,orderindex,innerbrower) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          { role, code, DBSql::nonNull(app.name), DBSql::nonNull(app.appicon),
            DBSql::nonNull(app.pcappurl), app.orderindex, DBRowValue::flag(app.innerbrower) } });
}

// Takes the application out of this role's list only; the same application under another role is
// untouched.
bool removeRecommended(QSqlQuery &query, const QString &role, const DBApplicationDataNew &app)
{
    return DBSql::exec(
        query, QStringLiteral("DELETE FROM mydeskrecommend WHERE roleid = ? AND appcode = ?"),
        { role, DBSql::nonNull(app.appcode) });
}

// The role-centre counterpart of keepCentre. The same record fields land under other column names:
// parentid goes to commonparentid and orderindex to commonindex. Version, reminder and tip are
// kept for each role here, so two roles can show the same application in different states.
bool keepRoleCentre(QSqlQuery &query, const QString &role, const DBApplicationDataNew &app)
{
    // The catalogue row is shared between roles, so the name or icon saved for one role also
    // appears in the others that list the application.
    if (!DBApplication::saveApplicationInfo(query, app))
        return false;
    const QString code = DBSql::nonNull(app.appcode);
    const QString parent = DBSql::nonNull(app.parentid);
    const bool tip = app.istip != 0;
    // The row counts by its appcode, the second column.
    return DBUpsert::save(
        query,
        { QStringLiteral(
              "SELECT roleid,appcode FROM mydeskrolerelation WHERE roleid = ? AND appcode = ?"),
          { role, code } },
        { QStringLiteral("UPDATE mydeskrolerelation SET  commonparentid = ? ,commonindex = ? "
                         ",version = ? ,remind = ? ,istip = ? WHERE roleid = ? AND appcode = ?"),
          { parent, QString::number(app.orderindex), DBSql::nonNull(app.version),
            DBRowValue::flagText(app.remind), DBRowValue::flagText(tip), role, code } },
        { QStringLiteral("INSERT INTO mydeskrolerelation "
                         "(roleid,appcode,commonparentid,commonindex,version,remind,istip) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          { role, code, parent, app.orderindex, DBSql::nonNull(app.version),
            DBRowValue::flag(app.remind), DBRowValue::flag(tip) } },
        1);
}

// Deletes the relation between role and application, and with it the tip and version kept for that
// pair. The catalogue row remains.
bool removeRoleCentre(QSqlQuery &query, const QString &role, const DBApplicationDataNew &app)
{
    return DBSql::exec(
        query, QStringLiteral("DELETE FROM mydeskrolerelation WHERE roleid = ? AND appcode = ?"),
        { role, DBSql::nonNull(app.appcode) });
}

using RoleStep = bool (*)(QSqlQuery &, const QString &, const DBApplicationDataNew &);
using RoleVersionWriter = bool (*)(QSqlQuery &, const QString &, const QString &);

// The lists of a role (recommended, role centre): nothing happens without a
// role id.
void runRoleListSave(const QString &role, const QList<DBApplicationDataNew> &appDataList,
                     const QList<DBApplicationDataNew> &delAppDataList, const QString &version,
                     RoleStep keep, RoleStep remove, RoleVersionWriter saveVersion)
{
    // Covers the version too: an empty role writes no list row, removes none and leaves
    // mydeskroleversion alone. The caller gets no sign of it.
    if (role.isEmpty())
        return;
    // Stays empty without a version, which makes runMyDeskSave skip that step.
    std::function<bool(QSqlQuery &)> versionStep;
    if (!version.isEmpty())
        versionStep = [&](QSqlQuery &query) { return saveVersion(query, role, version); };
    // The lambdas add the role to steps that runMyDeskSave knows only as query and record. They
    // capture by reference, which holds because runMyDeskSave calls them before it returns and
    // does not store them; running them later would leave the references dangling.
    runMyDeskSave(
        appDataList,
        [&](QSqlQuery &query, const DBApplicationDataNew &app) { return keep(query, role, app); },
        delAppDataList,
        [&](QSqlQuery &query, const DBApplicationDataNew &app) { return remove(query, role, app); },
        versionStep);
}

// The recommended and the role-centre version of a role share one row:
// whichever comes first inserts it, the other updates its own column.
bool saveRoleVersion(QSqlQuery &query, const QString &strRoleId, const QString &strVersion,
                     const QString &update, const QString &insert)
{
    // The callers pass only SQL text, and the values are bound here. The UPDATE must therefore
    // take version, then role, and the INSERT role, then version; a statement with the
    // placeholders the other way round would store the role as the version.
    const QString role = DBSql::nonNull(strRoleId);
    const QString version = DBSql::nonNull(strVersion);
    // The lookup reads roleid and not the version, so a row made by the other writer is found even
    // if this version was never set. Saving recommended "5" inserts (R, 5); saving centre "7"
    // afterwards updates that row, and the role then holds both 5 and 7.
    return DBUpsert::save(
        query,
        { QStringLiteral("SELECT roleid FROM mydeskroleversion WHERE roleid = ?"), { role } },
        { update, { version, role } }, { insert, { role, version } });
}

} // namespace

void DBApplication::batchSaveAllCenterAppList(const QList<DBApplicationDataNew> &appDataList,
                                              const QList<DBApplicationDataNew> &delAppDataList,
                                              const QString &strAllCenterVersion)
{
    // Left empty for an empty version, so the list can be changed without touching the stored
    // version.
    std::function<bool(QSqlQuery &)> version;
    if (!strAllCenterVersion.isEmpty())
        version
            = [&](QSqlQuery &query) { return saveAllCenterVersion(query, strAllCenterVersion); };
    // keepCentre and removeCentre need no role and already have the form of a step, so they are
    // passed without a lambda.
    runMyDeskSave(appDataList, keepCentre, delAppDataList, removeCentre, version);
}

// The records decide between keeping and removing, so there is no second list. Unlike the
// recommended and role-centre saves, this one does not stop at an empty role id.
void DBApplication::batchSaveIntelligentAppList(const QString &strRoleId,
                                                const QList<DBApplicationDataNew> &appDataList,
                                                const QString &strSysVersion,
                                                const QString &strUserVersion)
{
    // An empty role id is a role of its own here.
    const QString role = DBSql::nonNull(strRoleId);
    std::function<bool(QSqlQuery &)> version;
    // Both versions must be given, as they are written together. With system version "3" and an
    // empty user version the list is saved and both stored versions stay.
    if (!strSysVersion.isEmpty() && !strUserVersion.isEmpty())
        version = [&](QSqlQuery &query) {
            return saveIntelligentVersion(query, role, strSysVersion, strUserVersion);
        };
    runMyDeskSave(
        appDataList,
        [&](QSqlQuery &query, const DBApplicationDataNew &app) {
            return keepIntelligent(query, role, app);
        },
        {}, nullptr, version);
}

// Changes only the applications named in the records. To drop the others as well,
// deleteAllPopularApp has to be called separately, outside this save's transaction.
void DBApplication::batchSavePopularAppList(const QList<DBApplicationDataNew> &appDataList,
                                            const QString &strPopularVersion)
{
    std::function<bool(QSqlQuery &)> version;
    if (!strPopularVersion.isEmpty())
        version = [&](QSqlQuery &query) { return savePopularVersion(query, strPopularVersion); };
    runMyDeskSave(appDataList, keepPopular, {}, nullptr, version);
}

void DBApplication::batchSaveRecommendAppList(const QString &strRoleId,
                                              const QList<DBApplicationDataNew> &appDataList,
                                              const QList<DBApplicationDataNew> &delAppDataList,
                                              const QString &strRecommendVersion)
{
    // The keep step, the remove step and the version writer must belong to the same list; their
    // types are the same as those of the role centre, so the compiler would accept a mixed set.
    runRoleListSave(strRoleId, appDataList, delAppDataList, strRecommendVersion, keepRecommended,
                    removeRecommended, saveRecommendVersion);
}

void DBApplication::batchSaveRoleCenterAppList(const QString &strRoleId,
                                               const QList<DBApplicationDataNew> &appDataList,
                                               const QList<DBApplicationDataNew> &delAppDataList,
                                               const QString &strCenterVersion)
{
    runRoleListSave(strRoleId, appDataList, delAppDataList, strCenterVersion, keepRoleCentre,
                    removeRoleCentre, saveRoleCenterVersion);
}

// Changes the tip in mydeskrolerelation alone. mydeskpopular and appnumbercommon have an istip of
// their own, which stays as it is.
bool DBApplication::updateApplicationTip(const QString &strRoleId, const QString &strAppCode,
                                         bool bIsTip)
{
    if (strRoleId.isEmpty() || strAppCode.isEmpty())
        return false;
    QSqlQuery query(DB::getBasicInfoThreadDB());
    // The lookup is what makes the result meaningful: an UPDATE that matches no row still
    // succeeds, so without it an unknown pair would give true. A lookup that fails ends in false
    // as well.
    if (!DBUpsert::isPresent(query,
                             { QStringLiteral("SELECT roleid,appcode FROM mydeskrolerelation "
                                              "WHERE roleid = ? AND appcode = ?"),
                               { strRoleId, strAppCode } },
                             1))
        return false;
    return DBSql::exec(
        query,
        QStringLiteral("UPDATE mydeskrolerelation SET istip = ? WHERE roleid = ? AND appcode = ?"),
        { DBRowValue::flagText(bIsTip), strRoleId, strAppCode });
}

// Empties the list but leaves the version in mydeskpopularversion and the catalogue rows. After
// this call getPopularVersion still reads the version of the list that was deleted.
bool DBApplication::deleteAllPopularApp()
{
    return DBSql::run(DB::getBasicInfoThreadDB(), QStringLiteral("DELETE FROM mydeskpopular")).ok;
}

// Runs on the query it is given, so inside a list save the version is committed or rolled back
// together with the rows it describes. The same holds for the other version writers.
bool DBApplication::saveAllCenterVersion(QSqlQuery &query, const QString &strVersion)
{
    const QString version = DBSql::nonNull(strVersion);
    // One row without a key: the UPDATE has no WHERE.
    return DBUpsert::save(
        query, { QStringLiteral("SELECT centerversion FROM mydeskcenterversion"), {} },
        { QStringLiteral("UPDATE mydeskcenterversion SET centerversion= ?"), { version } },
        { QStringLiteral("INSERT INTO mydeskcenterversion (centerversion)  VALUES(?)"),
          { version } });
}

bool DBApplication::saveIntelligentVersion(QSqlQuery &query, const QString &strRoleId,
                                           const QString &strSysVersion,
                                           const QString &strUserVersion)
{
    const QString role = DBSql::nonNull(strRoleId);
    const QString sysVersion = DBSql::nonNull(strSysVersion);
    const QString userVersion = DBSql::nonNull(strUserVersion);
    // The row counts when either of its versions is set.
    const bool present
        = DBSql::exec(query,
                      QStringLiteral("SELECT sysVersion,userVersion FROM mydeskintelligentversion "
                                     "WHERE roleid = ?"),
                      { role })
        && query.next()
        && !(query.value(0).toString().isEmpty() && query.value(1).toString().isEmpty());
    // Frees the lookup's result before the query is prepared again for the write.
    query.finish();
    if (present)
        return DBSql::exec(query,
                           QStringLiteral("UPDATE mydeskintelligentversion SET sysVersion= ? , "
                                          "userVersion= ? WHERE roleid = ?"),
                           { sysVersion, userVersion, role });
    return DBSql::exec(query,
                       QStringLiteral("INSERT INTO mydeskintelligentversion "
                                      "(roleid,sysVersion,userVersion)  VALUES(?,?,?)"),
                       { role, sysVersion, userVersion });
}

// Like the all-centre version, this is a single value for the whole table, with no role to select
// by. The UPDATE sets it in whatever rows the table holds.
bool DBApplication::savePopularVersion(QSqlQuery &query, const QString &strVersion)
{
    const QString version = DBSql::nonNull(strVersion);
    return DBUpsert::save(
        query, { QStringLiteral("SELECT popularversion FROM mydeskpopularversion"), {} },
        { QStringLiteral("UPDATE mydeskpopularversion SET popularversion= ?"), { version } },
        { QStringLiteral("INSERT INTO mydeskpopularversion (popularversion)  VALUES(?)"),
          { version } });
}

// Writes only recommendversion; the centre version in the same row keeps its value. On the INSERT
// path the column centerversion is not named and gets the table's default.
bool DBApplication::saveRecommendVersion(QSqlQuery &query, const QString &strRoleId,
                                         const QString &strVersion)
{
    return saveRoleVersion(
        query, strRoleId, strVersion,
        QStringLiteral("UPDATE mydeskroleversion SET recommendversion=? WHERE roleid = ?"),
        QStringLiteral("INSERT INTO mydeskroleversion (roleid, recommendversion) VALUES(? , ? )"));
}

// The mirror image of saveRecommendVersion on the same row: it writes centerversion and leaves
// recommendversion alone. Its placeholders follow the order in which saveRoleVersion binds.
bool DBApplication::saveRoleCenterVersion(QSqlQuery &query, const QString &strRoleId,
                                          const QString &strVersion)
{
    return saveRoleVersion(
        query, strRoleId, strVersion,
        QStringLiteral("UPDATE mydeskroleversion SET centerversion=? WHERE roleid = ?"),
        QStringLiteral("INSERT INTO mydeskroleversion (roleid, centerversion) VALUES(? , ? )"));
}
