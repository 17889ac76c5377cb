// The my-desk list and version readers of DBApplication.
#include "basicinfo/workbench/dbapplication.h"

#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

#include <functional>

namespace {

// Fills one record from a row past the catalogue's seven columns.
using MyDeskRowReader = std::function<void(const QSqlQuery &, DBApplicationDataNew &)>;

// Runs a list reader's statement; a failed statement reads as no rows.
QVector<DBApplicationDataNew> readMyDeskList(const QString &sql, const QVariantList &values,
                                             const MyDeskRowReader &readRest)
{
    QVector<DBApplicationDataNew> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return list;
    while (query.next()) {
        DBApplicationDataNew app;
        // The reader gets the query as const, so it can read the current row but not step to the
        // next. Each row starts from a new record, so a field the reader does not set keeps the
        // value DBApplicationDataNew starts with.
        readRest(query, app);
        list.append(app);
    }
    return list;
}

// Columns 0 to 6 of the joined lists: the application's catalogue row.
void readCatalogueColumns(const QSqlQuery &query, DBApplicationDataNew &app)
{
    // Values are read by position, so a statement used with this function must select appcode,
    // name, description, pcappurl, appicon, grouptype and innerbrower first, in that order, and
    // its own columns from 7 on. A column slipped in earlier would fill the wrong fields without
    // an error.
    app.appcode = query.value(0).toString();
    app.name = query.value(1).toString();
    app.description = query.value(2).toString();
    app.pcappurl = query.value(3).toString();
    app.appicon = query.value(4).toString();
    app.grouptype = query.value(5).toInt();
    app.innerbrower = DBRowValue::isOne(query.value(6));
}

// The first row's text, "-1" without a row or for an empty text.
QString readMyDeskVersion(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(DB::getBasicInfoDB());
    // next() runs only after a successful statement and moves onto the first row; no ORDER BY
    // picks which row that is if a table holds several.
    if (DBSql::exec(query, sql, values) && query.next()) {
        const QString version = query.value(0).toString();
        if (!version.isEmpty())
            return version;
    }
    // A failed statement ends here too, so a caller cannot tell it from a version that was never
    // stored.
    return QStringLiteral("-1");
}

} // namespace

QVector<DBApplicationDataNew> DBApplication::getAllCenterAppList()
{
    // The join drops an application that is in only one of the two tables, and one listed twice in
    // mydeskcenter comes out twice. No order is asked of the database: orderindex goes along in
    // the record for whoever sorts the list.
    return readMyDeskList(
        QStringLiteral("SELECT a.appcode,a.name,a.description,a.pcappurl,a.appicon,a.grouptype,"
                       "a.innerbrower,b.orderindex,b.parentappcode FROM applicationinfonew a, "
                       "mydeskcenter b WHERE a.appcode==b.appcode"),
        {}, [](const QSqlQuery &query, DBApplicationDataNew &app) {
            readCatalogueColumns(query, app);
            app.orderindex = query.value(7).toInt();
            app.parentid = query.value(8).toString();
        });
}

QVector<DBApplicationDataNew> DBApplication::getIntelligentAppList(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return {};
    // roleid carries no table prefix, so the statement needs it to be a column of only one of the
    // two tables. If both had it, SQLite would reject the name as ambiguous and the list would
    // come back empty.
    return readMyDeskList(
        QStringLiteral("SELECT a.appcode,a.name,a.description,a.pcappurl,a.appicon,a.grouptype,"
                       "a.innerbrower,b.inintellect,b.forcerecommend,b.intellectindex FROM "
                       "applicationinfonew a, mydeskintelligent b WHERE a.appcode==b.appcode AND "
                       "roleid=?"),
        { strRoleId }, [](const QSqlQuery &query, DBApplicationDataNew &app) {
            readCatalogueColumns(query, app);
            app.inintellect = DBRowValue::isOne(query.value(7));
            app.forcerecommend = DBRowValue::isOne(query.value(8));
            app.intellectindex = query.value(9).toInt();
        });
}

QVector<DBApplicationDataNew> DBApplication::getPopularAppList()
{
    return readMyDeskList(
        QStringLiteral("SELECT a.appcode,a.name,a.description,a.pcappurl,a.appicon,a.grouptype,"
                       "a.innerbrower,b.popularindex,b.version,b.remind,b.istip,b.infolder,"
                       "b.foldername,b.folderindex FROM applicationinfonew a, mydeskpopular b "
                       "WHERE a.appcode==b.appcode"),
        {}, [](const QSqlQuery &query, DBApplicationDataNew &app) {
            readCatalogueColumns(query, app);
            app.popularindex = query.value(7).toInt();
            app.version = query.value(8).toString();
            app.remind = DBRowValue::isOne(query.value(9));
            // istip is written as a number, so the result of the test is spelled out as 1 or 0.
            app.istip = DBRowValue::isOne(query.value(10)) ? 1 : 0;
            app.infolder = DBRowValue::isOne(query.value(11));
            app.foldername = query.value(12).toString();
            app.folderindex = query.value(13).toInt();
            // Saving the list back unchanged keeps every row.
            app.inpopular = true;
        });
}

QVector<DBApplicationDataNew> DBApplication::getRecommendAppList(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return {};
    // This list is not joined to the catalogue: mydeskrecommend holds its own name, icon and URL,
    // so an application shows up even without a catalogue row. The columns come in another order,
    // with appicon at 2 instead of 4, so readCatalogueColumns() cannot read them; description and
    // grouptype are not filled.
    return readMyDeskList(
        QStringLiteral("SELECT appcode,name,appicon,pcappurl,orderindex,innerbrower FROM "
                       "mydeskrecommend WHERE roleid = ?"),
        { strRoleId }, [](const QSqlQuery &query, DBApplicationDataNew &app) {
            app.appcode = query.value(0).toString();
            app.name = query.value(1).toString();
            app.appicon = query.value(2).toString();
            app.pcappurl = query.value(3).toString();
            app.orderindex = query.value(4).toInt();
            app.innerbrower = DBRowValue::isOne(query.value(5));
        });
}

QVector<DBApplicationDataNew> DBApplication::getRoleCenterAppList(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return {};
    return readMyDeskList(
        QStringLiteral("SELECT a.appcode,a.name,a.description,a.pcappurl,a.appicon,a.grouptype,"
                       "a.innerbrower,b.commonparentid,b.commonindex,b.version,b.remind,b.istip "
                       "FROM applicationinfonew a, mydeskrolerelation b WHERE "
                       "a.appcode==b.appcode AND b.roleid= ?"),
        { strRoleId }, [](const QSqlQuery &query, DBApplicationDataNew &app) {
            readCatalogueColumns(query, app);
            // commonparentid and commonindex land in the same fields that getAllCenterAppList()
            // fills from parentappcode and orderindex, so both lists give an application's place
            // alike.
            app.parentid = query.value(7).toString();
            app.orderindex = query.value(8).toInt();
            app.version = query.value(9).toString();
            app.remind = DBRowValue::isOne(query.value(10));
            app.istip = DBRowValue::isOne(query.value(11)) ? 1 : 0;
        });
}

QString DBApplication::getAllCenterVersion()
{
    return readMyDeskVersion(QStringLiteral("SELECT centerversion FROM mydeskcenterversion"), {});
}

QString DBApplication::getPopularVersion()
{
    return readMyDeskVersion(QStringLiteral("SELECT popularversion FROM mydeskpopularversion"), {});
}

// Gives either an empty list or exactly two entries, sysVersion and then userVersion, so a caller
// must check the size before indexing. A row with "7" and an empty userVersion yields "7", "-1"; a
// missing row or a failed statement yields no entries, not two of "-1".
QStringList DBApplication::getIntelligentVersion(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return {};
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT sysVersion,userVersion FROM mydeskintelligentversion "
                                    "WHERE roleid = ?"),
                     { strRoleId })
        || !query.next())
        return {};
    QStringList versions;
    for (int column = 0; column < 2; ++column) {
        const QString version = query.value(column).toString();
        versions.append(version.isEmpty() ? QStringLiteral("-1") : version);
    }
    return versions;
}

QString DBApplication::getRecommendVersion(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return QStringLiteral("-1");
    return readMyDeskVersion(
        QStringLiteral("SELECT recommendversion FROM mydeskroleversion WHERE roleid = ?"),
        { strRoleId });
}

QString DBApplication::getRoleCenterVersion(const QString &strRoleId)
{
    if (strRoleId.isEmpty())
        return QStringLiteral("-1");
    // The row is the one getRecommendVersion() reads, in another column, so one of the two
    // versions can be "-1" while the other is set.
    return readMyDeskVersion(
        QStringLiteral("SELECT centerversion FROM mydeskroleversion WHERE roleid = ?"),
        { strRoleId });
}
