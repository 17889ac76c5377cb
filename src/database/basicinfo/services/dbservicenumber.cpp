/*
 * Keeps service numbers in two tables with the same columns, servicenumber and localservicenumber,
 * and a list version per user in servicenumberversion. Saving a service looks its code up first
 * and then updates or inserts, with one routine serving both tables through their own statements.
 * Reads of services share one column list and turn a row into a DBServiceData by position; the
 * methods that return CServiceNumData convert it once more. Writes use the thread connection,
 * reads getBasicInfoDB. Apart from the lookup by one code, the service reads see only
 * servicenumber.
 */
#include "basicinfo/services/dbservicenumber.h"

#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// serviceFromRow() reads these columns by index, 0 for servicecode up to 15 for companyCode, so a
// column can only be added or moved together with it. The text ends in FROM and needs a table name
// after it.
const QString kServiceAll = QStringLiteral(
    "SELECT servicecode,name,description,serviceicon,subtype,issub,isInteractive,menu,subject,"
    "contactWay,isFold,channelId,version,namePY,isOpenWaterMark,companyCode FROM ");
const QString kServiceTable = QStringLiteral("servicenumber");
const QString kLocalServiceTable = QStringLiteral("localservicenumber");
// Left open: the caller adds the placeholders and the closing bracket.
const QString kServiceInCodes = QStringLiteral(" where servicecode in (");
// The keyword's own "%" and "_" are wildcards here: it is bound as it is,
// without an escape character.
const QString kServiceSearch = QStringLiteral(" where name like ? or namePY like ?");
// UNION ALL keeps a code stored in both tables as two rows, and the outer select * passes the
// columns on in the order of kServiceAll.
const QString kServiceEitherTable = QStringLiteral("select * from( ") + kServiceAll
    + kServiceTable + QStringLiteral(" union all ") + kServiceAll + kLocalServiceTable
    + QStringLiteral(" ) WHERE servicecode = ?");

// The statements of one of the two tables.
struct ServiceStatements
{
    QString selectKey;
    QString update;
    QString insert;
};

// The update leaves issub out, which is why saveService() binds one value fewer for this table:
// 15, against 16 for the local one.
const ServiceStatements &subscribedStatements()
{
    static const ServiceStatements statements {
        QStringLiteral("SELECT servicecode FROM servicenumber WHERE servicecode = ?"),
        QStringLiteral("UPDATE servicenumber SET  name = ? ,description = ? ,serviceicon = ? "
                       ",subtype = ? ,isInteractive = ? ,menu = ? ,subject = ? ,contactWay = ? "
                       ",isFold = ? ,channelId = ? ,version = ? ,namePY = ? ,isOpenWaterMark = ? "
                       ",companyCode = ? WHERE servicecode = ?"),
        QStringLiteral("INSERT INTO servicenumber (servicecode,name,description,serviceicon,"
                       "subtype,issub,isInteractive,menu,subject,contactWay,isFold,channelId,"
                       "version,namePY,isOpenWaterMark,companyCode) VALUES (?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    };
    return statements;
}

const ServiceStatements &localStatements()
{
    static const ServiceStatements statements {
        QStringLiteral("SELECT servicecode FROM localservicenumber WHERE servicecode = ?"),
        QStringLiteral("UPDATE localservicenumber SET  name = ? ,description = ? ,serviceicon = ? "
                       ",subtype = ? ,issub = ? ,isInteractive = ? ,menu = ? ,subject = ? "
                       ",contactWay = ? ,isFold = ? ,channelId = ? ,version = ? ,namePY = ? "
                       ",isOpenWaterMark = ? ,companyCode = ? WHERE servicecode = ?"),
        QStringLiteral("INSERT INTO localservicenumber (servicecode,name,description,serviceicon,"
                       "subtype,issub,isInteractive,menu,subject,contactWay,isFold,channelId,"
                       "version,namePY,isOpenWaterMark,companyCode) VALUES (?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    };
    return statements;
}

// This column holds text, and serviceFromRow() takes exactly "T" for true, so both places must
// change together.
QString interactiveText(bool interactive)
{
    return interactive ? QStringLiteral("T") : QStringLiteral("F");
}

// `local`: the record's issub is written too (the subscribed table keeps its
// own, 1 from the insert).
bool saveService(const ServiceStatements &statements, const DBServiceData &record, bool local)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    QSqlQuery query(db);
    // A row counts as known only if the code read back is not empty, so a record with an empty
    // code goes to the insert.
    const bool known
        = DBSql::exec(query, statements.selectKey, { DBSql::nonNull(record.servicecode) })
        && query.next() && !query.value(0).toString().isEmpty();
    // The same query object runs the write below, so the select is released first.
    query.finish();
    if (known) {
        QVariantList values { DBSql::nonNull(record.name), DBSql::nonNull(record.description),
                              DBSql::nonNull(record.serviceicon),
                              QString::number(record.subtype) };
        // The value belongs between subtype and isInteractive, where only the local update has a
        // placeholder for it.
        if (local)
            values << DBRowValue::flagText(record.issub);
        values << interactiveText(record.isInteractive) << DBSql::nonNull(record.menu)
               << DBSql::nonNull(record.subject) << DBSql::nonNull(record.contactWay)
               << DBRowValue::flagText(record.isFold) << DBSql::nonNull(record.channelId)
               << DBSql::nonNull(record.version) << DBSql::nonNull(record.namePY)
               << DBRowValue::flagText(record.isOpenWaterMark)
               << DBSql::nonNull(record.companyCode) << DBSql::nonNull(record.servicecode);
        return DBSql::exec(query, statements.update, values);
    }
    // The insert names all 16 columns in both tables, so one list of values fits either; only the
    // value for issub depends on the table.
    return DBSql::exec(query, statements.insert,
                       { DBSql::nonNull(record.servicecode), record.name, record.description,
                         record.serviceicon,
                         record.subtype, local ? DBRowValue::flag(record.issub) : 1,
                         interactiveText(record.isInteractive), record.menu, record.subject,
                         record.contactWay, DBRowValue::flag(record.isFold), record.channelId,
                         record.version, record.namePY, DBRowValue::flag(record.isOpenWaterMark),
                         record.companyCode });
}

// A NULL or empty stored version reads as "-1", the value getServiceNumberVersion() gives when it
// finds no row.
QString versionRead(const QVariant &value)
{
    const QString version = value.toString();
    return version.isEmpty() ? QStringLiteral("-1") : version;
}

// A row of kServiceAll, by position.
DBServiceData serviceFromRow(const QSqlQuery &query)
{
    DBServiceData data;
    data.servicecode = DBRowValue::text(query.value(0));
    data.name = DBRowValue::text(query.value(1));
    data.description = DBRowValue::text(query.value(2));
    data.serviceicon = DBRowValue::text(query.value(3));
    data.subtype = query.value(4).toInt();
    data.issub = DBRowValue::isOne(query.value(5));
    data.isInteractive = query.value(6).toString() == QLatin1String("T");
    data.menu = DBRowValue::text(query.value(7));
    data.subject = DBRowValue::text(query.value(8));
    data.contactWay = DBRowValue::text(query.value(9));
    data.isFold = DBRowValue::isOne(query.value(10));
    data.channelId = DBRowValue::text(query.value(11));
    data.version = versionRead(query.value(12));
    data.namePY = DBRowValue::text(query.value(13));
    data.isOpenWaterMark = DBRowValue::isOne(query.value(14));
    data.companyCode = DBRowValue::text(query.value(15));
    return data;
}

// Turns the flat row into the nested record: the icon goes through its setter, the menu text
// through parseMenu(), and the channel id into a channel record.
CServiceNumData serviceNumberOf(const DBServiceData &row)
{
    CServiceNumData data;
    data.servicecode = row.servicecode;
    data.name = row.name;
    data.description = row.description;
    data.setServiceIcon(row.serviceicon);
    data.subtype = row.subtype;
    data.issub = row.issub;
    data.isInteractive = row.isInteractive;
    data.subject = row.subject;
    data.contactWay = row.contactWay;
    data.isFold = row.isFold;
    // Only the id is filled in; the rest of the channel keeps its defaults, so a caller that needs
    // more has to look the channel up by this id.
    if (!row.channelId.isEmpty()) {
        data.channel = CSChannelData();
        data.channel.channelId = row.channelId;
    }
    data.version = row.version;
    data.namePY = row.namePY;
    data.isOpenWaterMark = row.isOpenWaterMark;
    data.companyCode = row.companyCode;
    if (!row.menu.isEmpty())
        data.parseMenu(row.menu);
    return data;
}

// A failed statement gives the same empty result as no match, so the methods built on this one
// can't tell their callers which it was.
QVector<DBServiceData> serviceRows(const QString &sql, const QVariantList &values)
{
    QVector<DBServiceData> rows;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return rows;
    while (query.next())
        rows.append(serviceFromRow(query));
    return rows;
}

} // namespace

bool DBServiceNumber::saveServiceNumber(const DBServiceData &record)
{
    return saveService(subscribedStatements(), record, false);
}

bool DBServiceNumber::saveLocalServiceNumber(const DBServiceData &record)
{
    return saveService(localStatements(), record, true);
}

void DBServiceNumber::saveServiceNumberVersion(const QString &myJid, const QString &version)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    QSqlQuery query(db);
    // The user's row is updated whatever it holds: an empty stored version
    // must not block the next one on the key.
    const bool hasRow = DBSql::exec(query,
                                    QStringLiteral("SELECT version FROM servicenumberversion "
                                                   "WHERE myjid = ?"),
                                    { DBSql::nonNull(myJid) })
        && query.next();
    // The select is closed before the same query object runs the update or the insert.
    query.finish();
    if (hasRow)
        DBSql::exec(query,
                    QStringLiteral("UPDATE servicenumberversion SET version = ? WHERE myjid = ?"),
                    { DBSql::nonNull(version), DBSql::nonNull(myJid) });
    else
        DBSql::exec(query,
                    QStringLiteral("INSERT INTO servicenumberversion (myjid, version) VALUES (?, ?)"),
                    { DBSql::nonNull(myJid), version });
}

void DBServiceNumber::deleteServiceNumbers(const QStringList &codes)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBServiceNumber::deleteServiceNumbers"));
    for (const QString &code : codes) {
        // The check before each delete ends the loop once the batch no longer reports ok; commit()
        // is reached in either case, also for an empty list.
        if (!batch.ok())
            break;
        DBSql::run(db, QStringLiteral("DELETE FROM servicenumber WHERE servicecode = ?"),
                   { DBSql::nonNull(code) });
    }
    batch.commit();
}

QList<CServiceNumData> DBServiceNumber::getAllServiceNumbers()
{
    QList<CServiceNumData> list;
    for (const DBServiceData &row : serviceRows(kServiceAll + kServiceTable, {})) {
        if (!row.servicecode.isEmpty())
            list.append(serviceNumberOf(row));
    }
    return list;
}

QMap<QString, CServiceNumData> DBServiceNumber::getServiceNumbersByCodes(const QStringList &codes)
{
    QMap<QString, CServiceNumData> map;
    // An empty IN list matches nothing.
    if (codes.isEmpty())
        return map;
    // Each code needs its own placeholder, so the bound values must be as many as the codes: three
    // codes, three placeholders. Codes without a row are absent from the map, and a repeated code
    // still gives one entry.
    const QVector<DBServiceData> rows
        = serviceRows(kServiceAll + kServiceTable + kServiceInCodes
                          + DBSql::inPlaceholders(codes.size()) + QStringLiteral(")"),
                      DBRowValue::texts(codes));
    for (const DBServiceData &row : rows) {
        if (!row.servicecode.isEmpty())
            map.insert(row.servicecode, serviceNumberOf(row));
    }
    return map;
}

bool DBServiceNumber::getServiceNumberData(const QString &code, DBServiceData &out)
{
    // A code in both tables gives two rows, and only the first one returned is used. Without a
    // row, or when the statement fails, `out` is left as it was.
    const QVector<DBServiceData> rows = serviceRows(kServiceEitherTable, { DBSql::nonNull(code) });
    if (rows.isEmpty())
        return false;
    out = rows.first();
    return true;
}

QVector<DBServiceData> DBServiceNumber::searchServiceNumbers(const QString &keyword)
{
    // The pattern is bound once for name and once for namePY: "ab" becomes "%ab%" and is found
    // anywhere in either. An empty keyword gives "%%", which matches the rows where at least one
    // of the two is not NULL.
    const QString pattern = QLatin1Char('%') + keyword + QLatin1Char('%');
    return serviceRows(kServiceAll + kServiceTable + kServiceSearch, { pattern, pattern });
}

QString DBServiceNumber::getServiceNumberVersion(const QString &myJid)
{
    // Unlike versionRead(), this does not turn a stored empty version into "-1"; here that value
    // means no row or a failed select.
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT version FROM servicenumberversion WHERE myjid = ?"),
                    { DBSql::nonNull(myJid) })
        && query.next())
        return DBRowValue::text(query.value(0));
    return QStringLiteral("-1");
}
