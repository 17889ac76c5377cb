/*
 * Fetches one of four lists for the workbench menu: favourites, functions, menu trees or roles. A
 * public call checks refusesSecond and hands over to postOperation, which connects the reply slot,
 * sends the request and starts the timer. The reply slot goes through takeReply, which stops the
 * timer and claims the outcome, then finishReply, which judges status, body and code and emits a
 * result or an empty answer. The flag outcomeGiven keeps reply and time-out from both answering.
 * The object deletes itself afterwards, so it must be created with new and used for one call.
 */
#include "appcenter/httpworkbenchrelated.h"

#include "appcenter/workbenchmenureader.h"
#include "appcenter/workbenchrequest.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>
#include <QUrl>

#include <json/value.h>

namespace {

// Time-outs before scaling: postOperation passes them through TimeoutScale::scaled, so the actual
// wait can differ.
constexpr int kFavouriteTimeoutMs = 2000;
constexpr int kFunctionListTimeoutMs = 10000;
constexpr int kMyZtreeTimeoutMs = 10000;
constexpr int kRoleListTimeoutMs = 5000;

// Null while there is no application context, so callers test the result before using it.
CPassportLoginServer *menuPassportHolder()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

// A header value: the text's UTF-8 bytes percent-encoded, so only letters,
// digits and "-", ".", "_", "~" travel as they are (a line break can never
// end the header).
QByteArray headerValue(const QString &text)
{
    // The commas getMyZtree joins its ids with are encoded too: "12,15" travels as "12%2C15".
    return QUrl::toPercentEncoding(text);
}

} // namespace

HttpWorkBenchRelated::HttpWorkBenchRelated(QObject *parent)
    : QObject(parent)
{
    // Connected once for the object's life; the reply slot depends on the operation and is
    // connected in postOperation.
    connect(&replyTimer, &QTimer::timeout, this, &HttpWorkBenchRelated::slot_ReplyTimeOut);
}

HttpWorkBenchRelated::~HttpWorkBenchRelated() = default;

// True once a request has been posted, even after it has ended, since postedOperation is not
// reset. The refused call only logs a warning: no signal follows, so a caller must not wait for
// one.
bool HttpWorkBenchRelated::refusesSecond(const char *name) const
{
    if (!postedOperation)
        return false;
    IMLOG_WARN << "HttpWorkBenchRelated::" << name << " refused: this client has sent "
               << postedOperation;
    return true;
}

// Callers store nParentId or funcIdList before coming here, because the reply slot and emitFailure
// read them later. The operation's single argument travels as a request header.
void HttpWorkBenchRelated::postOperation(const char *name, OperateType type, const QString &url,
                                         const QByteArray &header, const QString &argument,
                                         ReplySlot replySlot, int timeoutMs)
{
    operateType = type;
    // Connected before the request is sent, so its end cannot be missed. The direct connection
    // runs the slot inside the session's signal.
    connect(&session, &CHttpSession::finished, this, replySlot, Qt::DirectConnection);
    requestStartMs = WorkBenchRequest::post(session,
                                            { url,
                                              WorkBenchRequest::jsonContentType(),
                                              { { header, headerValue(argument) } },
                                              QString() },
                                            &monitorRecord, &businessError);
    // Only the pointer is kept, so the name has to outlive the object; the callers pass string
    // literals. From here on refusesSecond refuses and slot_ReplyTimeOut may answer.
    postedOperation = name;
    replyTimer.start(TimeoutScale::scaled(timeoutMs));
}

void HttpWorkBenchRelated::getWorkBenchFavouriteList(int parentId)
{
    if (refusesSecond("getWorkBenchFavouriteList"))
        return;
    IMLOG_DEBUG << "Entry Fun getWorkBenchFavouriteList";
    // Both the result and the failure signal name the parent, and it is taken from here, not from
    // the reply.
    nParentId = parentId;
    postOperation("getWorkBenchFavouriteList", Favourite, getUrlEwpMobileMdFavouriteGetFavourite(),
                  QByteArrayLiteral("id"), QString::number(parentId),
                  &HttpWorkBenchRelated::slot_getWorkBenchFavouriteFinish, kFavouriteTimeoutMs);
}

// An empty answer is ambiguous for the receiver: emitFailure sends the same empty list and map
// that an empty reply would give.
void HttpWorkBenchRelated::getWorkBenchFunctionList(QString employeeId)
{
    if (refusesSecond("getWorkBenchFunctionList"))
        return;
    IMLOG_DEBUG << "Entry Fun getWorkBenchFunctionList";
    postOperation("getWorkBenchFunctionList", FunctionList, getUrlEwpMobileAdminMyMenuFunction(),
                  QByteArrayLiteral("employeeId"), employeeId,
                  &HttpWorkBenchRelated::slot_getWorkBenchFunctionListFinish,
                  kFunctionListTimeoutMs);
}

void HttpWorkBenchRelated::getMyZtree(QStringList ids)
{
    if (refusesSecond("getMyZtree"))
        return;
    IMLOG_DEBUG << "Entry Fun getMyZtree funcid=" << ids.join(QLatin1Char(' '));
    // Kept for the reply slot, which passes the requested ids to readMenuTrees together with the
    // reply.
    funcIdList = ids;
    postOperation("getMyZtree", MyZtree, getUrlEwpMobileAdminMyMenuMyZtree(),
                  QByteArrayLiteral("functionIds"), ids.join(QLatin1Char(',')),
                  &HttpWorkBenchRelated::slot_getWorkBenchMyZtreeFinish, kMyZtreeTimeoutMs);
}

void HttpWorkBenchRelated::getRoleList(QString employeeId)
{
    if (refusesSecond("getRoleList"))
        return;
    IMLOG_DEBUG << "Entry Fun getRoleList:" << employeeId;
    postOperation("getRoleList", RoleList, getUrlEwpMobileAdminMyMenuRoleList(),
                  QByteArrayLiteral("employeeId"), employeeId,
                  &HttpWorkBenchRelated::slot_getWorkBenchRoleListFinish, kRoleListTimeoutMs);
}

// Common start of the four reply slots. An empty result means the time-out has already answered,
// and the slot must return without emitting.
std::optional<HttpReplyReader>
HttpWorkBenchRelated::takeReply(QNetworkReply *reply, const QString &statusLine, bool logBody)
{
    replyTimer.stop();
    const HttpReplyReader reader(reply);
    HttpClientSupport::fillSample(&monitorRecord, requestStartMs, reader);
    reply->deleteLater();
    // A status of 0 is logged as empty text.
    const QString statusText = reader.status() ? QString::number(reader.status()) : QString();
    if (logBody)
        IMLOG_DEBUG << statusLine << statusText
                    << "; result=" << MonitorPrivacy::loggedBody(reader.bodyText());
    else
        IMLOG_DEBUG << statusLine << statusText;
    // Deletion waits for the event loop, so the slot can still use the object and emit its signal.
    deleteLater();
    // After the time-out has answered, the aborted reply is only sampled.
    if (outcomeGiven) {
        reportSample();
        return std::nullopt;
    }
    // Claimed before finishReply emits anything; from now on slot_ReplyTimeOut returns without a
    // second answer.
    outcomeGiven = true;
    return reader;
}

// Judges the reply and gives the one answer. On every path the sample goes out once, before the
// signal. Both callbacks hold references to the calling slot's locals, so they may run only during
// this call and must not be stored.
void HttpWorkBenchRelated::finishReply(const HttpReplyReader &reader,
                                       const std::function<bool(const Json::Value &)> &read,
                                       const std::function<void()> &emitSuccess)
{
    // The role list reports more to the business monitor: a body that is no JSON and a code other
    // than 0 are reported for it, but not for the other three lists.
    const bool roles = operateType == RoleList;
    // A status of 200 is not enough: a transfer that broke off afterwards is a failure as well.
    if (reader.status() != 200 || reader.outcome() == HttpReplyReader::TransferFailure) {
        reportSample();
        CPassportLoginServer *holder = menuPassportHolder();
        if (reader.status() == 480) {
            // The login is over; nothing for the business monitor.
            if (holder)
                holder->UserOverdue();
            emitFailure();
            return;
        }
        // The refresh does not repeat this request: the operation still fails and is reported, and
        // a new try needs a new object.
        if (reader.status() == 302 && holder)
            holder->ManualRefreshAuthID();
        emitFailure();
        reportBusinessError(reader.bodyText());
        return;
    }

    if (!reader.isAnswered()) {
        // JSON of another kind than an object is a reply the client cannot
        // read; a body that is no JSON at all is the service's refusal.
        Json::Value anything;
        // For example, [1,2] parses without being an object and is reported for each operation; a
        // page of HTML does not parse and is reported for the role list only.
        const bool isJson = JsonAccess::parse(reader.body(), &anything);
        reportSample();
        emitFailure();
        if (isJson || roles)
            reportBusinessError(reader.bodyText());
        return;
    }

    QString code;
    if (!WorkBenchMenuReader::readCode(reader.root(), &code)) {
        reportSample();
        emitFailure();
        reportBusinessError(reader.bodyText());
        return;
    }
    // With code "7" the sample carries "7" in either case. The role list keeps its error text and
    // reports the body; the others clear the text and report nothing more.
    if (code != QLatin1String("0")) {
        monitorRecord.resultCode = code;
        if (!roles)
            monitorRecord.errorText.clear();
        reportSample();
        emitFailure();
        if (roles)
            reportBusinessError(reader.bodyText());
        return;
    }
    const bool readable = read(reader.root());
    reportSample();
    if (!readable) {
        // What read collected before it failed is not sent: emitFailure builds its own empty
        // lists.
        emitFailure();
        reportBusinessError(reader.bodyText());
        return;
    }
    emitSuccess();
}

void HttpWorkBenchRelated::emitFailure()
{
    // The role, function and favourite signals have no failure form: the log
    // tells their empty answer from an empty list the service gave.
    if (operateType == RoleList || operateType == FunctionList || operateType == Favourite)
        IMLOG_WARN << "HttpWorkBenchRelated operation " << operateType
                   << " failed; its empty list is no answer of the service";
    // postOperation has set operateType before either caller, finishReply or the time-out, can get
    // here.
    switch (operateType) {
    case MyZtree:
        emit signal_getWorkBenchMyZtreeFinish(false, QList<WorkBenchFuncIdData>());
        break;
    case RoleList:
        emit signal_getWorkBenchRoleListFinish(QList<WorkBenchRoleData>());
        break;
    case FunctionList:
        emit signal_getWorkBenchFunctionListFinish(QStringList(), QMap<QString, QString>());
        break;
    case Favourite:
        // A failed request for parent 5 is answered with 5 and an empty list, so the receiver can
        // still tell which branch it concerns.
        emit signal_getWorkBenchFavouriteFinish(nParentId, QList<MenuTreeData>());
        break;
    default:
        break;
    }
}

void HttpWorkBenchRelated::reportSample()
{
    HttpClientSupport::reportSample(&monitorRecord);
}

void HttpWorkBenchRelated::reportBusinessError(const QString &detail)
{
    WorkBenchRequest::reportBusinessError(&businessError, detail);
}

void HttpWorkBenchRelated::slot_getWorkBenchMyZtreeFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(
        pReply, QStringLiteral("slot_getWorkBenchMyZtreeFinish() httpStatusCode="), false);
    if (!reader)
        return;
    QList<WorkBenchFuncIdData> items;
    finishReply(
        *reader,
        [&](const Json::Value &root) {
            return WorkBenchMenuReader::readMenuTrees(root, funcIdList, &items);
        },
        [&] { emit signal_getWorkBenchMyZtreeFinish(true, items); });
}

// The only one of the four slots that has the body logged, in the form MonitorPrivacy::loggedBody
// gives it.
void HttpWorkBenchRelated::slot_getWorkBenchRoleListFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getRoleListFinish() httpStatusCode="), true);
    if (!reader)
        return;
    QList<WorkBenchRoleData> items;
    finishReply(
        *reader,
        [&](const Json::Value &root) { return WorkBenchMenuReader::readRoles(root, &items); },
        [&] { emit signal_getWorkBenchRoleListFinish(items); });
}

void HttpWorkBenchRelated::slot_getWorkBenchFunctionListFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getFunctionListFinish() httpStatusCode="), false);
    if (!reader)
        return;
    QStringList ids;
    QMap<QString, QString> versions;
    finishReply(
        *reader,
        [&](const Json::Value &root) {
            return WorkBenchMenuReader::readFunctionList(root, &ids, &versions);
        },
        [&] { emit signal_getWorkBenchFunctionListFinish(ids, versions); });
}

void HttpWorkBenchRelated::slot_getWorkBenchFavouriteFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(
        pReply, QStringLiteral("slot_getWorkBenchFavouriteFinish() httpStatusCode="), false);
    if (!reader)
        return;
    QList<MenuTreeData> items;
    finishReply(
        *reader,
        [&](const Json::Value &root) { return WorkBenchMenuReader::readFavourites(root, &items); },
        [&] { emit signal_getWorkBenchFavouriteFinish(nParentId, items); });
}

// Answers in place of a reply that is late. The order matters: outcomeGiven is set before the
// abort, so when the aborted reply reaches takeReply it is sampled and not answered again.
void HttpWorkBenchRelated::slot_ReplyTimeOut()
{
    IMLOG_DEBUG << "enter fun slot_ReplyTimeOut operateType = " << operateType;
    replyTimer.stop();
    // Nothing was sent, or the reply has been answered already.
    if (!postedOperation || outcomeGiven)
        return;
    outcomeGiven = true;
    emitFailure();
    reportBusinessError(QString());
    // The aborted reply comes back to the reply slot, which samples and
    // releases it; the client goes in any case.
    session.abort();
    // takeReply may have asked for deletion during the abort; Qt deletes the object once however
    // often deleteLater is called.
    deleteLater();
}
