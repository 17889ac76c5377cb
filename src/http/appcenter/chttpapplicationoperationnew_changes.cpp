// Adding and removing the user's applications and popular applications, and
// saving the order of the popular ones.
#include "appcenter/appcenteroperationsupport.h"
#include "appcenter/chttpapplicationoperationnew.h"
#include "constants/endpointregistry.h"
#include "core/httpreplyreader.h"
#include "monitor/monitorprivacy.h"
#include "json/jsonreader.h"

using AppCenterOperationSupport::formValue;
using AppCenterOperationSupport::operationLog;

namespace {

// Posts changes to the user's applications and popular applications and tells each outcome by
// signal. A request goes through postChange with a step that stores what the signals need later;
// its slot gives the reply to finishChange with a ChangeReply that says what to log, read and
// emit. appCode, nWidgetType, roleId and m_searchAppData carry the request's values over to the
// answer, so they must stay as stored until then. The role is logged, and handed back after saving
// the order, but is not part of a request body.
QString changeEntryLine(const char *operation, const QString &code, const QString &role)
{
    return QStringLiteral("Entry Fun %1 appcode=").arg(QLatin1String(operation)) + code
        + QStringLiteral("roleId= ") + role;
}

} // namespace

void CHttpApplicationOperationNew::addApp(QString role, QString code, int widgetType)
{
    postChange({ "addApp", changeEntryLine("addApp", code, role),
                 getUrlMdmobileAdminWorkbenchAddApp(), 0,
                 &CHttpApplicationOperationNew::slot_addAppFinish,
                 QStringLiteral("dcType=pc&code=") + formValue(code),
                 [this] {
                     // There is no group to give on failure, so an empty record takes its place.
                     emit signal_addAppFinish(false, appCode, CApplicationDataNew(), nWidgetType);
                 } },
               [&] {
                   // Stored for the failure callback and for slot_addAppFinish alike, which both
                   // read these members. The captures refer to the parameters, so the step must
                   // run before addApp returns.
                   appCode = code;
                   nWidgetType = widgetType;
               });
}

void CHttpApplicationOperationNew::addPopularApp(QString role, QString code,
                                                 CApplicationDataNew appData, int widgetType)
{
    // The time-out answers with this operation's own signal too.
    postChange({ "addPopularApp", changeEntryLine("addPopularApp", code, role),
                 getUrlMdmobileAdminWorkbenchAddPopularApp(), 0,
                 &CHttpApplicationOperationNew::slot_addPopularAppFinish,
                 QStringLiteral("dcType=pc&appCode=") + formValue(code),
                 [this] {
                     emit signal_addPopularAppFinish(false, appCode, m_searchAppData, nWidgetType);
                 } },
               [&] {
                   appCode = code;
                   nWidgetType = widgetType;
                   // Only the code is sent. The record waits here and goes back to the receiver
                   // with either result.
                   m_searchAppData = appData;
               });
}

void CHttpApplicationOperationNew::removeApp(QString role, QString code, int widgetType)
{
    // The field is called code here but appCode in removePopularApp, so the two bodies are not
    // interchangeable.
    postChange({ "removeApp", changeEntryLine("removeApp", code, role),
                 getUrlMdmobileAdminWorkbenchRemoveApp(), 1,
                 &CHttpApplicationOperationNew::slot_removeAppFinish,
                 QStringLiteral("code=") + formValue(code) + QStringLiteral("&dcType=pc"),
                 [this] { emit signal_removeAppFinish(false, appCode, nWidgetType); } },
               [&] {
                   appCode = code;
                   nWidgetType = widgetType;
               });
}

void CHttpApplicationOperationNew::removePopularApp(QString role, QString code, int widgetType)
{
    postChange({ "removePopularApp", changeEntryLine("removePopularApp", code, role),
                 getUrlMdmobileAdminWorkbenchRemovePopularApp(), 1,
                 &CHttpApplicationOperationNew::slot_removePopularAppFinish,
                 QStringLiteral("appCode=") + formValue(code) + QStringLiteral("&dcType=pc"),
                 [this] { emit signal_removePopularAppFinish(false, appCode, nWidgetType); } },
               [&] {
                   appCode = code;
                   nWidgetType = widgetType;
               });
}

void CHttpApplicationOperationNew::savePopularAppList(QString role, QString popularList)
{
    // The list is sent as one sortList value: formValue is applied to the whole text, not to its
    // parts. Only the role is kept, since both outcomes name the role and not the list.
    postChange({ "savePopularAppList",
                 QStringLiteral("Entry Fun savePopularAppList roleid = ") + role
                     + QStringLiteral(" popularList: ") + popularList,
                 getUrlMdmobileAdminWorkbenchSavePopularAppList(), 8,
                 &CHttpApplicationOperationNew::slot_savePopularAppList,
                 QStringLiteral("dcType=pc&sortList=") + formValue(popularList),
                 [this] { emit signal_savePopularAppListFinish(false, roleId); } },
               [&] { roleId = role; });
}

void CHttpApplicationOperationNew::postChange(Operation operation,
                                              const std::function<void()> &keep)
{
    // operation is this method's own copy, so the caller's is left alone. The flag has to be set
    // before the operation is handed on; a change given straight to postOperation would go without
    // it.
    operation.timeOutReportsBusinessError = true;
    postOperation(operation, keep);
}

void CHttpApplicationOperationNew::finishChange(QNetworkReply *reply, const ChangeReply &change)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(reply, change.slotName + QStringLiteral(" statusCode = "));
    if (!reader)
        return;
    const QString statusText = reader->status() ? QString::number(reader->status()) : QString();
    // With NoDetail neither line is written. The body goes through loggedBody and must not be
    // logged raw.
    if (change.detail == ChangeReply::BodyDetail)
        operationLog() << change.slotName << "(),appcode=" << appCode
                       << "strResult =" << MonitorPrivacy::loggedBody(reader->bodyText())
                       << ", httpStatusCode=" << statusText;
    else if (change.detail == ChangeReply::StatusDetail)
        operationLog() << change.slotName << "(),appcode=" << appCode
                       << ", httpStatusCode=" << statusText;

    if (!hasReadableBody(*reader)) {
        reportSample();
        failOnStatus(*reader, true, change.order);
    } else if (!reader->isAnswered()) {
        // Not JSON, or no object: nothing was done that the caller may count on.
        reportSample();
        failBusiness(*reader, change.order);
    } else {
        JsonReader in(reader->root());
        const std::optional<QString> refused
            = AppCenterOperationSupport::refusedCode(reader->root());
        // Without readsDesc the description stays empty, so a refused code is then recorded with
        // no error text.
        const QString description = change.readsDesc ? in.readText("desc") : QString();
        // Checked before the code: a reply with an unreadable desc fails here, and its code is not
        // recorded even if it was refused.
        if (in.failed()) {
            reportSample();
            failBusiness(*reader, change.order);
        } else if (refused) {
            // Must be filled before reportSample, or the sample would go out without the refused
            // code.
            monitorRecord.resultCode = *refused;
            monitorRecord.errorText = description;
            reportSample();
            failBusiness(*reader, change.order);
        } else if (change.readRecord && !change.readRecord(reader->root())) {
            // An empty readRecord skips this check. One that returns false fails the change
            // although the code was accepted.
            reportSample();
            failBusiness(*reader, change.order);
        } else {
            reportSample();
            change.emitSuccess();
        }
    }
    // Written after success and failure, but not when takeReply gave no reader.
    operationLog() << change.exitLine;
}

void CHttpApplicationOperationNew::slot_addAppFinish(QNetworkReply *pReply)
{
    // Filled by the first lambda and sent by the second. Both refer to this local, which works
    // because finishChange calls them before it returns, and in that order.
    CApplicationDataNew group;
    finishChange(pReply,
                 { QStringLiteral("slot_addAppFinish"), ChangeReply::StatusDetail, true,
                   SignalFirst, QStringLiteral("exit slot_addAppFinish"),
                   [&group](const Json::Value &root) {
                       // The group the application now belongs to.
                       return group.readAppNode(1, QString(), root["groupInfo"], 5);
                   },
                   [&] { emit signal_addAppFinish(true, appCode, group, nWidgetType); } });
}

void CHttpApplicationOperationNew::slot_addPopularAppFinish(QNetworkReply *pReply)
{
    // No record is read from the reply; the signal returns the one stored by addPopularApp. desc
    // is not read either.
    finishChange(pReply,
                 { QStringLiteral("slot_addPopularAppFinish"),
                   ChangeReply::StatusDetail,
                   false,
                   SignalFirst,
                   QStringLiteral("exit slot_addPopularAppFinish"),
                   {},
                   [this] {
                       emit signal_addPopularAppFinish(true, appCode, m_searchAppData, nWidgetType);
                   } });
}

void CHttpApplicationOperationNew::slot_removeAppFinish(QNetworkReply *pReply)
{
    // Removals log the body along with the status and use ErrorFirst, where the two additions use
    // SignalFirst.
    finishChange(pReply,
                 { QStringLiteral("slot_removeAppFinish"),
                   ChangeReply::BodyDetail,
                   true,
                   ErrorFirst,
                   QStringLiteral("exit slot_removeAppFinish"),
                   {},
                   [this] { emit signal_removeAppFinish(true, appCode, nWidgetType); } });
}

void CHttpApplicationOperationNew::slot_removePopularAppFinish(QNetworkReply *pReply)
{
    // Differs from slot_removeAppFinish in not reading desc, so a bad desc cannot fail this reply.
    finishChange(pReply,
                 { QStringLiteral("slot_removePopularAppFinish"),
                   ChangeReply::BodyDetail,
                   false,
                   ErrorFirst,
                   QStringLiteral("exit slot_removePopularAppFinish"),
                   {},
                   [this] { emit signal_removePopularAppFinish(true, appCode, nWidgetType); } });
}

void CHttpApplicationOperationNew::slot_savePopularAppList(QNetworkReply *pReply)
{
    // NoDetail, because this change stores no appCode of its own to log. The role in the signal is
    // the one kept by savePopularAppList.
    finishChange(pReply,
                 { QStringLiteral("slot_savePopularAppList"),
                   ChangeReply::NoDetail,
                   true,
                   ErrorFirst,
                   QStringLiteral("Exit Fun slot_savePopularAppList "),
                   {},
                   [this] { emit signal_savePopularAppListFinish(true, roleId); } });
}
