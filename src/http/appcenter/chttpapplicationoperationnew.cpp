// The frame of the application-centre client (its request steps, the start
// of every reply, the time-out) and the operations of application details,
// status check, task list and activity entry.
#include "appcenter/chttpapplicationoperationnew.h"

#include "appcenter/appcenteroperationsupport.h"
#include "appcenter/workbenchrequest.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <limits>

using AppCenterOperationSupport::formValue;
using AppCenterOperationSupport::operationLog;

namespace {

constexpr int kReplyTimeoutMs = 10000;

// The details of one application from the reply's "result"; false when a
// key holds a value its field cannot take.
bool readApplicationDetails(const Json::Value &result, CApplicationDataNew *record)
{
    // A null "result" is read as an object without keys, so it is not a fault by itself.
    static const Json::Value noKeys(Json::objectValue);
    JsonReader in(result.isNull() ? noKeys : result);
    record->appCode = in.readText("appCode");
    record->name = in.readText("name");
    record->isAdded = in.readBool("isAdded");
    record->description = in.readText("description");
    record->pcUrl = in.readText("pcUrl");
    record->setIcon(in.readText("icon"));
    record->contactUser = in.readText("contactUser");
    record->contactWay = in.readText("contactWay");
    // A number only: a version given as text is refused like any other type.
    bool notNumber = false;
    // This conversion reports its fault through its own flag, not through the reader, so the
    // return below has to check both.
    record->version
        = QString::number(JsonAccess::toInt64Strict(in.value("version"), 0, &notNumber));
    record->groupName = in.readText("groupName");
    record->frequentlyUsed = in.readBool("frequentlyUsed");
    record->defaultNavigator = in.readBool("defaultNavigator");
    record->level = in.readInt("pclevel");
    record->nodeType = 2;
    // Only the exact text "true" sets the flag; "True" or "1" leaves it false.
    record->bindService = in.readText("bindService") == QLatin1String("true");
    bool pictureFailed = false;
    for (const Json::Value &picture : in.readArray("pictureList")) {
        // A nested array or object has no text form. The loop goes on, but the flag makes the
        // whole record refused at the end; an empty text is just left out.
        if (picture.isArray() || picture.isObject()) {
            pictureFailed = true;
            continue;
        }
        const QString text = JsonAccess::toText(picture, QString(), &pictureFailed);
        if (!text.isEmpty())
            record->pictureList.append(text);
    }
    return !in.failed() && !notNumber && !pictureFailed;
}

// The task map of the reply's "result": code to menu name, entries with both.
bool readTaskMap(const Json::Value &root, QMap<QString, QString> *tasks)
{
    JsonReader in(root);
    const Json::Value &result = in.readArray("result");
    for (const Json::Value &element : result) {
        // A null element is skipped, whereas a wrong type inside an element refuses the whole map.
        if (element.isNull())
            continue;
        JsonReader entry(element);
        const QString menuName = entry.readText("menuName");
        const QString code = entry.readText("appCode");
        if (entry.failed())
            return false;
        // With a repeated code the later entry wins: ("a", "X") followed by ("a", "Y") leaves "Y"
        // under "a".
        if (!menuName.isEmpty() && !code.isEmpty())
            tasks->insert(code, menuName);
    }
    return !in.failed();
}

} // namespace

CHttpApplicationOperationNew::CHttpApplicationOperationNew(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<CApplicationDataNew>("CApplicationDataNew");
    operateType = -1;
    tryCount = 0;
    // The timer is not single-shot, so the slot has to stop it itself.
    connect(&replyTimer, &QTimer::timeout, this, &CHttpApplicationOperationNew::slot_ReplyTimeOut);
}

CHttpApplicationOperationNew::~CHttpApplicationOperationNew() = default;

void CHttpApplicationOperationNew::setKnownApps(QMap<QString, CApplicationDataNew> apps)
{
    knownApps = std::move(apps);
}

// Sends one operation. The steps are ordered so that the failure signal and the reply slot are in
// place before the request leaves, and the timer starts after it.
bool CHttpApplicationOperationNew::postOperation(const Operation &operation,
                                                 const std::function<void()> &keep, bool retry)
{
    // A refused call returns before anything is stored, so it cannot disturb the state of the
    // operation already under way.
    if (postedOperation && !retry) {
        operationLog(4) << "CHttpApplicationOperationNew::" << operation.name
                        << " refused: this client has sent " << postedOperation;
        return false;
    }
    // Only the pointer is kept, and it outlives the Operation, so the name must be a string
    // literal or live as long as the client.
    postedOperation = operation.name;

    operationLog() << operation.entryLine;
    if (keep)
        keep();
    // An operation without a type leaves the constructor's -1 in place; checkWorkBenchStatus is
    // one.
    if (operation.operateType)
        operateType = *operation.operateType;
    // Kept as a member because it is called later, from takeReply, a failure path of a reply slot
    // or the time-out slot, when the Operation is gone.
    pendingFailure = operation.emitFailure;
    timeOutReportsBusinessError = operation.timeOutReportsBusinessError;

    // Once for all requests of this client: a retried request's reply reaches
    // its slot once, as the first did.
    connect(&session, &CHttpSession::finished, this, operation.replySlot,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    // The returned start time is what takeReply later uses to fill the monitor sample.
    requestStartMs = WorkBenchRequest::post(
        session, { operation.endpoint, WorkBenchRequest::formContentType(), {}, operation.body },
        &monitorRecord, operation.reportsBusinessErrors ? &businessError : nullptr);

    // Starting a running QTimer restarts it, so a retried request gets the full time again.
    if (operation.guarded)
        replyTimer.start(TimeoutScale::scaled(kReplyTimeoutMs));
    return true;
}

// The gate each reply slot passes first. An empty return means the request is finished and
// sampled, and the slot must just return; a reader means the slot now owes the result signal and
// the sample.
std::optional<HttpReplyReader> CHttpApplicationOperationNew::takeReply(QNetworkReply *reply,
                                                                       const QString &statusLabel,
                                                                       Release release)
{
    replyTimer.stop();
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    if (!statusLabel.isEmpty())
        operationLog() << statusLabel << reader.status();
    HttpClientSupport::fillSample(&monitorRecord, requestStartMs, reader);

    // One outcome per request. After the client's time-out has answered, the
    // aborted reply is only sampled. The session's own time-out is as long:
    // when it fires first, the reply it aborted gives the same answer, the
    // operation's failure signal and nothing more.
    const bool timedOut
        = reader.status() == 0 && reader.networkError() == QNetworkReply::OperationCanceledError;
    // Two ways lead here. After slot_ReplyTimeOut the outcome is already given, so no second
    // signal goes out; after the session's own cancellation it is not, and the failure is emitted
    // here.
    if (outcomeGiven || timedOut) {
        deleteLater();
        if (!outcomeGiven && pendingFailure) {
            // Set before the signal, so code that runs inside a receiver already finds the request
            // answered.
            outcomeGiven = true;
            pendingFailure();
        }
        if (timeOutReportsBusinessError)
            reportBusinessError(reader);
        reportSample();
        return std::nullopt;
    }
    // From here on slot_ReplyTimeOut does nothing, even if a late timer event is still delivered.
    outcomeGiven = true;
    if (release == ReleaseClient)
        deleteLater();
    return reader;
}

bool CHttpApplicationOperationNew::hasReadableBody(const HttpReplyReader &reader)
{
    // A status of 200 is not enough: the transfer can break after the header has arrived, leaving
    // only part of the body.
    return reader.status() == 200 && reader.outcome() != HttpReplyReader::TransferFailure;
}

void CHttpApplicationOperationNew::failOnStatus(const HttpReplyReader &reader,
                                                bool withBusinessError, ErrorOrder order)
{
    // Null when there is no application context. The passport step is then skipped, but the
    // failure signal still goes out.
    CPassportLoginServer *holder = AppCenterOperationSupport::passportHolder();
    if (reader.status() == 480) {
        // The login is over: no business error.
        if (holder)
            holder->UserOverdue();
        // Called without a check, so an operation whose slot can come here must supply
        // emitFailure; an empty std::function would throw.
        pendingFailure();
        return;
    }
    // The refresh does not repeat the request. The operation still ends in failure, and the caller
    // has to ask again with a new client.
    if (reader.status() == 302 && holder)
        holder->ManualRefreshAuthID();
    if (withBusinessError)
        failBusiness(reader, order);
    else
        pendingFailure();
}

// Exactly one of the two tests holds, so the failure signal is emitted once, on the chosen side of
// the error report.
void CHttpApplicationOperationNew::failBusiness(const HttpReplyReader &reader, ErrorOrder order)
{
    if (order == SignalFirst)
        pendingFailure();
    reportBusinessError(reader);
    if (order == ErrorFirst)
        pendingFailure();
}

void CHttpApplicationOperationNew::reportBusinessError(const HttpReplyReader &reader)
{
    WorkBenchRequest::reportBusinessError(&businessError, reader.bodyText());
}

void CHttpApplicationOperationNew::reportRefusedCode(const HttpReplyReader &reader,
                                                     const QString &code, const QString &errorInfo)
{
    // These fields belong to the sample, so this must run before reportSample or the sample goes
    // out without the service's code.
    monitorRecord.resultCode = code;
    monitorRecord.errorText = errorInfo;
    reportBusinessError(reader);
}

void CHttpApplicationOperationNew::reportSample()
{
    HttpClientSupport::reportSample(&monitorRecord);
}

void CHttpApplicationOperationNew::slot_ReplyTimeOut()
{
    operationLog() << "enter fun slot_ReplyTimeOut operateType = " << operateType;
    replyTimer.stop();
    // Nothing to answer when no request was sent or its reply has already been taken.
    if (!postedOperation || outcomeGiven)
        return;
    // Must come before the abort: the aborted reply can reach its slot during that call, and
    // takeReply would otherwise emit the failure a second time.
    outcomeGiven = true;
    if (pendingFailure)
        pendingFailure();
    // The aborted reply comes back to the reply slot, which samples and
    // releases it; the client goes in any case.
    session.abort();
    // takeReply may already have asked for the deletion; Qt allows the repeated call and deletes
    // the object once.
    deleteLater();
}

void CHttpApplicationOperationNew::getApplicationInfo(QString roleId, QString code)
{
    // The code is encoded before it joins the form text: "a&b" becomes "a%26b" and stays one
    // field. The keep step may capture the parameters by reference because it runs inside this
    // call, while the failure step runs later and captures only the client.
    postOperation({ "getApplicationInfo",
                    QStringLiteral("Entry fun getApplicationInfo appcode=") + code
                        + QStringLiteral(" roleid = ") + roleId,
                    getUrlMdmobileAdminWorkbenchGetAppInfo(), 5,
                    &CHttpApplicationOperationNew::slot_getApplicationInfoFinish,
                    QStringLiteral("code=") + formValue(code) + QStringLiteral("&dcType=pc"),
                    [this] { emit signal_getNewApplicationInfo(false, CApplicationDataNew()); } },
                  [&] { appCode = code; });
}

void CHttpApplicationOperationNew::checkWorkBenchStatus(const QString &version)
{
    // The failure signal carries false, the same value as "no update needed", so a receiver cannot
    // tell the two apart.
    postOperation({ "checkWorkBenchStatus", QStringLiteral("Entry Fun checkWorkBenchStatus "),
                    getUrlCenterWorkbenchCheckWorkBenchStatus(), std::nullopt,
                    &CHttpApplicationOperationNew::slot_checkWorkBenchStatusFinish,
                    QStringLiteral("version=") + formValue(version),
                    [this] { emit signal_applicationStatusFinish(false); } });
}

void CHttpApplicationOperationNew::getAppTaskList()
{
    // On failure the receiver gets false with an empty map, never a partly read one.
    postOperation(
        { "getAppTaskList", QStringLiteral("Entry Fun getAppTaskList "),
          getUrlMdmobileAdminWorkbenchGetTaskAppList(), 11,
          &CHttpApplicationOperationNew::slot_getAppTaskList, QStringLiteral("dcType=pc"),
          [this] { emit signal_getAppTaskListFinish(false, QMap<QString, QString>()); } });
}

void CHttpApplicationOperationNew::getEventInfo()
{
    postOperation({ "getEventInfo", QStringLiteral("Entry Fun getEventInfo "),
                    getUrlMdmobileAdminWorkbenchGetEventInfo(), 12,
                    &CHttpApplicationOperationNew::slot_getEventInfo, QStringLiteral("dcType=pc"),
                    [this] { emit signal_getEventinfoFinish(false, CApplicationDataNew()); } });
}

void CHttpApplicationOperationNew::slot_getApplicationInfoFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getApplicationInfoFinish statusCode = "));
    if (!reader)
        return;
    // Status 0 means that no HTTP status came; it is logged as empty text.
    const QString statusText = reader->status() ? QString::number(reader->status()) : QString();
    operationLog() << "slot_getApplicationInfoFinish(),appcode=" << appCode
                   << ", httpStatusCode=" << statusText;

    if (!hasReadableBody(*reader)) {
        // In this slot the sample is reported before the result signal on each path; the other
        // slots here report it last.
        reportSample();
        failOnStatus(*reader, true);
    } else {
        // The code is judged only when there is an answer to read. Without one this stays empty,
        // and the isAnswered test further down turns the reply into a failure. A missing code
        // counts as 0, while a code of 5 gives the refusal "5".
        const std::optional<QString> refused = reader->isAnswered()
            ? AppCenterOperationSupport::refusedCode(reader->root(), { 0 },
                                                     HttpReplyReader::MissingIsZero)
            : std::nullopt;
        CApplicationDataNew details;
        if (refused) {
            reportRefusedCode(*reader, *refused, QString(""));
            reportSample();
            pendingFailure();
        } else if (!reader->isAnswered()
                   || !readApplicationDetails(reader->root()["result"], &details)) {
            // The details are read only for an answered reply, and a partly filled record is
            // dropped here in favour of the empty one in the failure signal.
            reportBusinessError(*reader);
            reportSample();
            pendingFailure();
        } else {
            reportSample();
            emit signal_getNewApplicationInfo(true, details);
        }
    }
    operationLog() << "exit slot_getApplicationInfoFinish";
}

void CHttpApplicationOperationNew::slot_checkWorkBenchStatusFinish(QNetworkReply *pReply)
{
    // The empty label keeps takeReply from logging a status line.
    const std::optional<HttpReplyReader> reader = takeReply(pReply, QString());
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else if (!reader->isAnswered()) {
        reportBusinessError(*reader);
        pendingFailure();
    } else {
        // Only an integer "code" within 32 bits is looked at: 0 answers
        // "needUpdate", another number is the service's refusal.
        const HttpReplyReader::ResultCode code = reader->codeInt();
        // A number outside the range is passed over, not refused: 3000000000 is above 2147483647,
        // so "needUpdate" is not read and the signal carries false.
        const bool looked = code.ok && code.number >= std::numeric_limits<int>::min()
            && code.number <= std::numeric_limits<int>::max();
        bool needUpdate = false;
        bool wrong = false;
        // A refusal is reported but does not set the wrong flag, so the signal below goes out with
        // needUpdate still false.
        if (looked && code.number != 0)
            reportRefusedCode(*reader, code.text, reader->bodyText());
        else if (looked)
            needUpdate = JsonAccess::toBool(reader->root()["needUpdate"], false, &wrong);
        // Set only when the code was 0 and "needUpdate" has a value that cannot be taken as a
        // boolean.
        if (wrong) {
            reportBusinessError(*reader);
            pendingFailure();
        } else {
            emit signal_applicationStatusFinish(needUpdate);
        }
    }
    // Reached by each branch above, after a refused code has been written into the sample. A
    // timed-out request has returned earlier, with its sample reported by takeReply.
    reportSample();
}

void CHttpApplicationOperationNew::slot_getAppTaskList(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getAppTaskList statusCode = "));
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else {
        QMap<QString, QString> tasks;
        const std::optional<QString> refused = reader->isAnswered()
            ? AppCenterOperationSupport::refusedCode(reader->root(), { 0 },
                                                     HttpReplyReader::MissingIsZero)
            : std::nullopt;
        // Tested before the map is read, so a refused reply is never searched for tasks and is
        // reported once, with its code.
        if (refused) {
            reportRefusedCode(*reader, *refused, reader->bodyText());
            pendingFailure();
        } else if (!reader->isAnswered() || !readTaskMap(reader->root(), &tasks)) {
            reportBusinessError(*reader);
            pendingFailure();
        } else {
            emit signal_getAppTaskListFinish(true, tasks);
        }
    }
    reportSample();
    operationLog() << "exit Fun slot_getAppTaskList ";
}

void CHttpApplicationOperationNew::slot_getEventInfo(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getEventInfo statusCode = "));
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else {
        // Filled only when the code is accepted. If the node cannot be read, this record is
        // dropped and the failure signal carries an empty one.
        CApplicationDataNew event;
        const std::optional<QString> refused = reader->isAnswered()
            ? AppCenterOperationSupport::refusedCode(reader->root(), { 0 },
                                                     HttpReplyReader::MissingIsZero)
            : std::nullopt;
        // The body serves as the sample's error text here, unlike in
        // slot_getApplicationInfoFinish, which leaves that text empty.
        if (refused) {
            reportRefusedCode(*reader, *refused, reader->bodyText());
            pendingFailure();
        } else if (!reader->isAnswered()
                   || !event.readWorkbenchNode(QString(), reader->root()["result"], 0)) {
            reportBusinessError(*reader);
            pendingFailure();
        } else {
            emit signal_getEventinfoFinish(true, event);
        }
    }
    // Comes after the result signal; the client is still alive because its deletion waits for the
    // event loop.
    reportSample();
    operationLog() << "Exit Fun slot_getEventInfo ";
}
