// The workbench roles, one page of the to-do list, the approval of a process
// and the report of an application's use.
#include "appcenter/appcenteroperationsupport.h"
#include "appcenter/chttpapplicationoperationnew.h"
#include "constants/endpointregistry.h"
#include "core/httpreplyreader.h"
#include "monitor/monitorprivacy.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <limits>

using AppCenterOperationSupport::formValue;
using AppCenterOperationSupport::operationLog;

namespace {

constexpr int kRoleListRequests = 3;
const QChar kFullWidthColon(0xFF1A);

// The roles of the reply's "result" that have both an id and a name; false
// when a value has a type its field cannot take.
bool readRoles(const Json::Value &root, QList<RoleInfo> *roles)
{
    JsonReader in(root);
    const Json::Value &result = in.readArray("result");
    if (in.failed())
        return false;
    for (const Json::Value &element : result) {
        JsonReader role(element);
        const RoleInfo info { role.readText("rid"), role.readText("rname") };
        if (role.failed())
            return false;
        if (!info.rid.isEmpty() && !info.rname.isEmpty())
            roles->append(info);
    }
    return true;
}

// A whole number within 32 bits; anything else keeps 0.
int pageNumberOf(const Json::Value &value)
{
    if (!value.isIntegral())
        return 0;
    const double number = value.asDouble();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
        ? int(number)
        : 0;
}

// The summary lines of a to-do item: each text element split at its first
// full-width colon into label and value, as the service wrote them. Elements
// without that colon, and elements that are no text, are left out.
bool readContentList(const Json::Value &content, QList<QStringList> *lines)
{
    if (content.isNull())
        return true;
    if (!content.isArray())
        return false;
    for (const Json::Value &element : content) {
        if (!element.isString())
            continue;
        const QString text = JsonAccess::toText(element);
        const int colon = text.indexOf(kFullWidthColon);
        if (colon >= 0)
            lines->append({ text.left(colon), text.mid(colon + 1) });
    }
    return true;
}

// One page of the to-do list from the reply's "data"; false when a value has
// a type its field cannot take.
bool readUpcoming(const Json::Value &root, MyUpcomingData *page)
{
    JsonReader in(root);
    const Json::Value &data = in.readObject("data");
    if (in.failed())
        return false;
    JsonReader fields(data);
    page->pageCount = pageNumberOf(fields.value("pageCount"));
    page->pageNumber = pageNumberOf(fields.value("pageNumber"));
    page->isLastPage = fields.readBool("isLastPage");
    const Json::Value &items = fields.readArray("dataList");
    if (fields.failed())
        return false;
    for (const Json::Value &element : items) {
        JsonReader entry(element);
        MyUpcomingItem item;
        item.time = entry.readText("time");
        item.title = entry.readText("title");
        item.pcUrl = entry.readText("pcUrl");
        item.id = entry.readText("id");
        item.processId = entry.readText("processId");
        if (entry.failed() || !readContentList(entry.value("contentJsonStr"), &item.contentList))
            return false;
        page->dataList.append(item);
    }
    return true;
}

} // namespace

void CHttpApplicationOperationNew::getRoleList()
{
    sendRoleListRequest(false);
}

void CHttpApplicationOperationNew::sendRoleListRequest(bool retry)
{
    // The entry line names the requests sent before this one.
    const QString entryLine
        = QStringLiteral("Entry Fun getRoleList tryCount :") + QString::number(tryCount);
    postOperation(
        { "getRoleList", entryLine, getUrlMdmobileAdminWorkbenchGetRoleList(), 10,
          &CHttpApplicationOperationNew::slot_getRoleList, QString(),
          [this] { emit signal_getRoleListFinish(false, QList<RoleInfo>()); } },
        [this] { ++tryCount; }, retry);
}

void CHttpApplicationOperationNew::getWorkBenchAgencyInfo(int strLastProcessId, int nPageSize)
{
    Operation operation { "getWorkBenchAgencyInfo",
                          QStringLiteral("Entry Fun getWorkBenchAgencyInfo strLastProcessId:")
                              + QString::number(strLastProcessId) + QStringLiteral(";nPageSize: ")
                              + QString::number(nPageSize),
                          getUrlMdmobileAdminFlowsGetWorkBenchAgencyInfo(),
                          13,
                          &CHttpApplicationOperationNew::slot_getWorkBenchAgencyInfo,
                          QStringLiteral("id=") + QString::number(strLastProcessId)
                              + QStringLiteral("&pageSize=") + QString::number(nPageSize),
                          [this] { emit signal_getWorkBenchAgencyInfo(false, MyUpcomingData()); } };
    operation.reportsBusinessErrors = false;
    postOperation(operation);
}

void CHttpApplicationOperationNew::submitApproveProcess(QString strProcessId,
                                                        QString strAdviceContentTemp,
                                                        QString strProcessStatusTemp)
{
    // The advice is the user's own words: it goes to the service only.
    Operation operation {
        "submitApproveProcess",
        QStringLiteral("Entry Fun submitApproveProcess strProcessId:") + strProcessId
            + QStringLiteral(";strProcessStatusTemp: ") + strProcessStatusTemp,
        getUrlMdmobileAdminFlowsSubmitApproveProcess(),
        14,
        &CHttpApplicationOperationNew::slot_submitApproveProcess,
        QStringLiteral("processId=") + formValue(strProcessId)
            + QStringLiteral("&adviceContentTemp=") + formValue(strAdviceContentTemp)
            + QStringLiteral("&processStatusTemp=") + formValue(strProcessStatusTemp),
        [this] { emit signal_submitApproveProcess(false, QString()); }
    };
    operation.reportsBusinessErrors = false;
    postOperation(operation);
}

void CHttpApplicationOperationNew::submitIappStatLogger(const QString &strAppCode,
                                                        const QString &strClientSource)
{
    // No result and no timer of its own: the session's time-out ends a stall.
    Operation operation {
        "submitIappStatLogger",
        QStringLiteral("Entry CHttpApplicationOperationNew::submitIappStatLogger-strAppCode: ")
            + strAppCode,
        getUrlCenterIappSubmitIappStatLogger(),
        std::nullopt,
        &CHttpApplicationOperationNew::slot_submitIappStatLogger,
        QStringLiteral("appCode=") + formValue(strAppCode) + QStringLiteral("&clientSource=")
            + formValue(strClientSource),
        [] {}
    };
    operation.reportsBusinessErrors = false;
    operation.guarded = false;
    postOperation(operation);
}

void CHttpApplicationOperationNew::slot_getRoleList(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(pReply, QString(), KeepClient);
    if (!reader)
        return;
    operationLog() << "enter fun CHttpApplicationOperationNew slot_getRoleList code: "
                   << reader->status()
                   << " strJson: " << MonitorPrivacy::loggedBody(reader->bodyText());

    if (!hasReadableBody(*reader)) {
        operationLog(5) << "http error,errorCode=" << reader->status();
        reportSample();
        // As for an unusable reply: the caller hears first, then the monitor.
        failOnStatus(*reader, true, SignalFirst);
        deleteLater();
        operationLog() << "Exit Fun slot_getRoleList ";
        return;
    }

    // Unusable: not a JSON object, or a code other than 0 (a missing one reads
    // as 0). The service is asked again at once while fewer than three
    // requests went out.
    const std::optional<QString> refused = reader->isAnswered()
        ? AppCenterOperationSupport::refusedCode(reader->root(), { 0 },
                                                 HttpReplyReader::MissingIsZero)
        : std::nullopt;
    if (refused) {
        monitorRecord.resultCode = *refused;
        monitorRecord.errorText = reader->bodyText();
    }
    const bool unusable = !reader->isAnswered() || refused;
    // Asked again only after what the service may mend: no object, a text code.
    const bool askAgain = !reader->isAnswered() || (refused && reader->root()["code"].isString());
    if (askAgain && tryCount < kRoleListRequests) {
        reportSample();
        monitorRecord.resultCode.clear();
        operationLog() << "Exit Fun slot_getRoleList ";
        outcomeGiven = false;
        sendRoleListRequest(true);
        return;
    }

    QList<RoleInfo> roles;
    if (unusable || !readRoles(reader->root(), &roles)) {
        reportSample();
        failBusiness(*reader, SignalFirst);
    } else {
        reportSample();
        emit signal_getRoleListFinish(true, roles);
    }
    deleteLater();
    operationLog() << "Exit Fun slot_getRoleList ";
}

void CHttpApplicationOperationNew::slot_getWorkBenchAgencyInfo(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getWorkBenchAgencyInfo statusCode = "));
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        reportSample();
        failOnStatus(*reader, false);
    } else {
        // A body that is no object, a missing or refusing code, or a value of
        // a wrong type: the page is not delivered.
        MyUpcomingData page;
        const std::optional<QString> refused = reader->isAnswered()
            ? AppCenterOperationSupport::refusedCode(reader->root())
            : std::nullopt;
        if (refused) {
            monitorRecord.resultCode = *refused;
            monitorRecord.errorText = QString("");
        }
        const bool read = reader->isAnswered() && !refused && readUpcoming(reader->root(), &page);
        reportSample();
        if (read)
            emit signal_getWorkBenchAgencyInfo(true, page);
        else
            pendingFailure();
    }
    operationLog() << "Exit Fun slot_getWorkBenchAgencyInfo ";
}

void CHttpApplicationOperationNew::slot_submitApproveProcess(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_submitApproveProcess statusCode = "));
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        reportSample();
        failOnStatus(*reader, false);
    } else {
        JsonReader in(reader->root());
        const Json::Value &data = in.readObject("data");
        JsonReader result(data);
        const QString retCode = result.readText("retCode");
        const QString message = result.readText("retMsg");
        reportSample();
        if (!reader->isAnswered() || in.failed() || result.failed())
            pendingFailure();
        else
            emit signal_submitApproveProcess(retCode == QLatin1String("1"), message);
    }
    operationLog() << "Exit Fun slot_submitApproveProcess ";
}

void CHttpApplicationOperationNew::slot_submitIappStatLogger(QNetworkReply *pReply)
{
    // Nothing to read: the sample tells the outcome.
    const std::optional<HttpReplyReader> reader = takeReply(pReply, QString());
    if (!reader)
        return;
    if (!hasReadableBody(*reader))
        failOnStatus(*reader, false);
    reportSample();
}
