/*
 * Asks the service for the reminder list through one ServiceClientCall and turns whatever comes
 * back into a single signal. getReminderList posts the request; the end arrives either in
 * slot_getReminderListFinished or in slot_getReminderListTimeOut, and each first asks m_call
 * whether the event still counts. A 200 reply runs through resolveReminderListJson and
 * readReminders, other ends through fail. Both slots call m_call.end() last, so the signal has to
 * be out by then.
 */
#include "reminder/httpreminder.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/cpassportloginserver.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>

namespace {

const char kReminderError[] = "lumex-reminder-20001";

ServiceClientCall::Options reminderCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    // 480 is handled here; a 302 is an ordinary failure of this client.
    options.passportBranches = false;
    options.degradedBranch = true;
    options.guardMs = HttpReminder::kTimeoutMs;
    return options;
}

} // namespace

HttpReminder::HttpReminder(QObject *parent)
    : QObject(parent)
    , m_call(this, reminderCallOptions())
{
    m_call.setTimeoutSlot(this, &HttpReminder::slot_getReminderListTimeOut);
}

HttpReminder::~HttpReminder() = default;

void HttpReminder::getReminderList()
{
    ServiceClientCall::Request request;
    request.url = getUrlCenterReminderGetReminder();
    request.body.text(QStringLiteral("clientType"), QStringLiteral("PC"));
    request.module = QStringLiteral("reminder");
    request.activityName = QStringLiteral("Reminderpage");
    m_call.send(request, this, &HttpReminder::slot_getReminderListFinished);
}

QList<ReminderData> HttpReminder::readReminders(const Json::Value &result)
{
    QList<ReminderData> reminders;
    // A null or missing "result" ends here too, so the caller treats it like an empty list and not
    // like an unreadable reply.
    if (!result.isArray())
        return reminders;
    for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
        const Json::Value &element = result[i];
        // JsonCpp allows a lookup by name only on an object or a null, so numbers, texts and
        // nested arrays have to be passed over before the reads below.
        if (!element.isObject())
            continue;
        ReminderData reminder;
        reminder.id = HttpClientSupport::memberText(element, "id");
        reminder.type = HttpClientSupport::memberText(element, "type");
        reminder.objectId = HttpClientSupport::memberText(element, "objectId");
        reminder.url = HttpClientSupport::memberText(element, "url");
        bool failed = false;
        reminder.hireYears = JsonAccess::toInt(element["hireYears"], 0, &failed);
        // Only whole numbers count: 3 stays 3, while 2.5, the text "3" and a missing member all
        // become 0. The reminder itself is kept in each case.
        if (failed || !element["hireYears"].isIntegral())
            reminder.hireYears = 0;
        reminder.currentTime = HttpClientSupport::memberText(element, "currentTime");
        reminder.userName = HttpClientSupport::memberText(element, "userName");
        reminder.content = HttpClientSupport::memberText(element, "content");
        reminders.append(reminder);
    }
    return reminders;
}

void HttpReminder::fail(const QString &businessDetail, bool report)
{
    // Reporting and emitting are separate: a 480 or a 999 passes false and still gives the caller
    // its failure signal.
    if (report)
        m_call.reportBusiness(QLatin1String(kReminderError), businessDetail);
    emit signal_getReminderListFinished(false, QList<ReminderData>());
}

void HttpReminder::slot_getReminderListFinished(QNetworkReply *pReply)
{
    // Without a reply there is nothing left to answer, so neither the signal nor m_call.end() may
    // follow.
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    const int status = reply->status();
    // A 200 whose transfer broke off goes to the last branch, because its body may be incomplete.
    // Qt sets a network error for a 480 as well, so that branch tests the status alone.
    if (status == 200 && reply->networkError() == QNetworkReply::NoError) {
        resolveReminderListJson(*reply);
    } else if (status == 480) {
        if (const AppContext *context = CommonFun::getAppContext()) {
            if (CPassportLoginServer *server = context->getPassportLoginServer())
                server->UserOverdue();
        }
        fail(QString(), false);
    } else {
        fail(reply->bodyText(), status != 999);
        IMLOG_INFO << "HttpReminder::slot_getReminderListFinished ERROR,提醒页列表获取失败,statusCode="
                   << status;
    }
    m_call.end();
}

void HttpReminder::resolveReminderListJson(const ServiceClientCall::Reply &reply)
{
    switch (reply.outcome()) {
    case ServiceClientCall::Succeeded:
        break;
    case ServiceClientCall::Refused:
        fail(reply.bodyText());
        return;
    default:
        // Not JSON, no object, or a code that is no integer.
        fail(reply.bodyText());
        IMLOG_INFO << "HttpReminder::resolveReminderListJson Error,json解析失败," << reply.error();
        return;
    }
    const QList<ReminderData> reminders = readReminders(reply.root()["result"]);
    // The service did answer, so this failure signal goes out directly and not through fail, which
    // would report a business error.
    if (reminders.isEmpty()) {
        emit signal_getReminderListFinished(false, reminders);
        return;
    }
    emit signal_getReminderListFinished(true, reminders);
}

void HttpReminder::slot_getReminderListTimeOut()
{
    // Guards against a second result when the call has already been answered.
    if (!m_call.timeoutBegins())
        return;
    // The request goes with the time-out: a late reply answers no one.
    m_call.abortRequest();
    fail(QStringLiteral("timeout"));
    m_call.end();
}
