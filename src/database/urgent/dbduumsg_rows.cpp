// Whole duumsginfo rows: the column forms, save, update and the readers.
#include "urgent/dbduumsg.h"

#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "urgent/dburgentmsgrow.h"

#include <QSqlQuery>

namespace {

// The 29 columns in table order; the first 22 are those of DBUrgentMsgRow.
const QString kDuuColumns = QStringLiteral(
    "sessionId, createrJid, createrNickName, type, msgContent, fileList, picList, audioName, "
    "readSeq, maxSeq, time, ackUserIdList, unAckUserIdList, isRecv, newReplyTime, isMyAckFlag, "
    "pcLink, operatorIds, isAtMyFlag, category, replied, updateTime, methods, buttons, requestId, "
    "memberlist, buttonAcked, level, deleteSeqs");
// Concatenated while the file's globals initialize from top to bottom, so kDuuColumns must stay
// defined above it. The column order fixes the numbers 0 to 28 that rowToDuuMsg() and
// DBUrgentMsgRow::read() use.
const QString kSelectDuu
    = QStringLiteral("SELECT ") + kDuuColumns + QStringLiteral(" FROM duumsginfo");
const QString kInsertDuu = QStringLiteral("INSERT INTO duumsginfo (") + kDuuColumns
    + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?)");
// Every column but the key and buttonAcked, then the key.
const QString kUpdateDuu = QStringLiteral(
    "UPDATE duumsginfo SET createrJid = ?, createrNickName = ?, type = ?, msgContent = ?, "
    "fileList = ?, picList = ?, audioName = ?, readSeq = ?, maxSeq = ?, time = ?, "
    "ackUserIdList = ?, unAckUserIdList = ?, isRecv = ?, newReplyTime = ?, isMyAckFlag = ?, "
    "pcLink = ?, operatorIds = ?, isAtMyFlag = ?, category = ?, replied = ?, updateTime = ?, "
    "methods = ?, buttons = ?, requestId = ?, memberlist = ?, level = ?, deleteSeqs = ? WHERE "
    "sessionId = ?");
const QString kDuuDatabaseError = QStringLiteral("，数据库错误:");

// Fills the insert markers by position: the 22 shared values first, then the seven remaining
// columns. methodValues and buttonRequest.items are not written; the readers rebuild them from the
// methods and buttons texts, so a change made only there is lost on saving.
QVariantList duuInsertValues(const DuuMsgData &data)
{
    QVariantList values = DBUrgentMsgRow::values(data);
    values << DBSql::nonNull(data.methods.join(QLatin1Char(',')))
           << DBSql::nonNull(data.buttons.join(QLatin1Char(','))) << data.buttonRequest.requestId
           << DBSql::nonNull(data.memberlist.join(QLatin1Char(',')))
           << DBRowValue::flag(data.buttonAcked) << data.level << data.deleteSeqs;
    return values;
}

// Reorders the insert values for kUpdateDuu, whose WHERE marker comes last. An update therefore
// leaves the stored buttonAcked as it is, whatever the record holds.
QVariantList duuUpdateValues(const DuuMsgData &data)
{
    QVariantList values = duuInsertValues(data);
    const QVariant key = values.takeFirst();
    // Without the key 28 values remain, so index 25 is buttonAcked, ahead of level and deleteSeqs.
    // A column added at the end shifts this offset, and the wrong value would be dropped without a
    // compile error.
    values.removeAt(values.size() - 3); // buttonAcked
    values.append(key);
    return values;
}

// The statement once per record in one transaction (when the driver has
// them); a record refused for itself is skipped, a file that refuses the
// write fails the whole batch (rolled back and reported).
void runDuuBatch(const QString &store, const QString &sql, const QList<DuuMsgData> &dataList,
                 QVariantList (*valuesOf)(const DuuMsgData &))
{
    const QSqlDatabase db = DBDuuMsg::getDuuDB();
    DBBatch batch(db, store);
    QSqlQuery query(db);
    for (const DuuMsgData &data : dataList) {
        if (!batch.ok())
            break;
        // The result is not looked at here: after a refused record the loop goes on, and
        // batch.ok() decides before the next one whether the whole batch has failed.
        DBSql::exec(query, sql, valuesOf(data));
        query.finish();
    }
}

} // namespace

void DBDuuMsg::saveDuuMsg(const DuuMsgData &data)
{
    const DBSql::Result result = DBSql::run(getDuuDB(), kInsertDuu, duuInsertValues(data));
    if (!result.ok)
        IMLOG_ERROR << "DBDuuMsg::saveDuuMsg(),ERROR:保存失败.id=" << data.sessionId
                    << kDuuDatabaseError << result.error.text();
}

void DBDuuMsg::batchSaveDuuMsg(const QList<DuuMsgData> &dataList)
{
    runDuuBatch(QStringLiteral("DBDuuMsg::batchSaveDuuMsg"), kInsertDuu, dataList,
                &duuInsertValues);
}

// Only changes an existing row: an UPDATE whose key matches nothing is no SQL error, and an
// unknown sessionId is not inserted.
void DBDuuMsg::updateDuuMsg(const DuuMsgData &data)
{
    const DBSql::Result result = DBSql::run(getDuuDB(), kUpdateDuu, duuUpdateValues(data));
    if (!result.ok)
        IMLOG_ERROR << "DBDuuMsg::updateDuuMsg(),ERROR:更新失败.id=" << data.sessionId
                    << kDuuDatabaseError << result.error.text();
}

void DBDuuMsg::batchUpdateDuuMsg(const QList<DuuMsgData> &dataList)
{
    runDuuBatch(QStringLiteral("DBDuuMsg::batchUpdateDuuMsg"), kUpdateDuu, dataList,
                &duuUpdateValues);
}

DuuMsgData DBDuuMsg::getDuuMsg(const QString &strSessionId)
{
    QList<DuuMsgData> found;
    appendDuuRows(QStringLiteral(" WHERE sessionId = ? "), { DBSql::nonNull(strSessionId) }, found);
    // No row and a failed read look the same to the caller: a default record.
    if (found.isEmpty())
        return DuuMsgData();
    DuuMsgData data = found.first();
    // The caller's own id goes back in, so a null id, bound as non-null text, comes back null
    // rather than empty.
    data.sessionId = strSessionId;
    return data;
}

QList<DuuMsgData> DBDuuMsg::getAllDuuMsg()
{
    QList<DuuMsgData> list;
    appendDuuRows(QString(), {}, list);
    return list;
}

// Keeps every comma-separated piece in methods but takes a value only from pieces of the form
// name:number. From "a:1,b,c:x" come three methods and the values a=1 and c=0; a repeated name
// keeps its last number. Empty text gives one empty method and no values, and joins back to empty
// text on saving.
void DBDuuMsg::parseMethods(DuuMsgData &data, const QString &strMethods)
{
    data.methods = strMethods.split(QLatin1Char(','));
    QMap<QString, int> values;
    for (const QString &item : qAsConst(data.methods)) {
        const QStringList pieces = item.split(QLatin1Char(':'));
        if (pieces.size() == 2)
            values.insert(pieces.at(0), pieces.at(1).toInt()); // 0 when not a number
    }
    data.methodValues = values;
}

void DBDuuMsg::parseButtons(DuuMsgData &data, const QString &strButtons,
                            const QString &strRequestId)
{
    data.buttons = strButtons.split(QLatin1Char(','));
    QList<DuuButtonItem> items;
    for (const QString &button : qAsConst(data.buttons)) {
        const QStringList pieces = button.split(QLatin1Char(':'));
        // Exactly three pieces make an item: "a:b:2" does, while "a:b" and "a:b:c:2" stay in
        // buttons only.
        if (pieces.size() == 3)
            items.append(DuuButtonItem { pieces.at(0), pieces.at(1), pieces.at(2).toInt() });
    }
    data.buttonRequest.requestId = strRequestId;
    data.buttonRequest.items = items;
}

DuuMsgData DBDuuMsg::rowToDuuMsg(const QSqlQuery &query)
{
    DuuMsgData data;
    DBUrgentMsgRow::read(query, data);
    parseMethods(data, query.value(22).toString());
    parseButtons(data, query.value(23).toString(), query.value(24).toString());
    // Always split: the empty text is one empty member.
    data.memberlist = query.value(25).toString().split(QLatin1Char(','));
    data.buttonAcked = DBRowValue::isOne(query.value(26));
    data.level = query.value(27).toInt();
    data.deleteSeqs = query.value(28).toString();
    return data;
}

// Appends to list without clearing it, and leaves it untouched when the SELECT fails. tail goes
// into the SQL text as it is, so variable data belongs in values, one for each marker.
void DBDuuMsg::appendDuuRows(const QString &tail, const QVariantList &values,
                             QList<DuuMsgData> &list,
                             const std::function<bool(const DuuMsgData &)> &keep)
{
    QSqlQuery query(getDuuReadDB());
    if (!DBSql::exec(query, kSelectDuu + tail, values))
        return;
    while (query.next()) {
        DuuMsgData data = rowToDuuMsg(query);
        if (!keep || keep(data))
            list.append(data);
    }
}
