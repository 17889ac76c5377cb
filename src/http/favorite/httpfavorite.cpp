/*
 * Sends one favourites request through m_call and turns its reply into a result signal. A public
 * method stores what the signal must repeat, fills a request and names the slot for the reply.
 * That slot takes the reply, gives notice of an expired login, and then sorts the result into an
 * answer at 200, a degraded service at 999, or a plain failure. A handled call ends in finish(),
 * which stops the timer and closes m_call. The list alone also has listTimer, whose slot competes
 * with the reply to end the call.
 */
#include "favorite/httpfavorite.h"

#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>
#include <QTimer>

#include <json/value.h>

namespace {

const char kFavoriteError[] = "lumex-favorite-20001";

// Leaves 480 and 999 to the slots below, which need to see those replies to signal the status
// themselves.
ServiceClientCall::Options favoriteCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    // 480 and 999 are columns of each slot; a 302 is an ordinary failure.
    options.passportBranches = false;
    options.degradedBranch = false;
    // Only the list has a time-out: listTimer.
    options.guardMs = 0;
    return options;
}

} // namespace

HttpFavorite::HttpFavorite(QObject *parent)
    : QObject(parent)
    , m_call(this, favoriteCallOptions())
    , listTimer(new QTimer(this))
{
    // The timer is not single-shot and would fire again, so the slots that use it stop it first.
    connect(listTimer, &QTimer::timeout, this, &HttpFavorite::slot_getFavoriteListTimeOut);
}

HttpFavorite::~HttpFavorite() = default;

// Gives each call the same monitor labels; the caller adds the body.
ServiceClientCall::Request HttpFavorite::request(const QString &url) const
{
    ServiceClientCall::Request request;
    request.url = url;
    request.module = QStringLiteral("favorite");
    request.activityName = QStringLiteral("Favorites");
    return request;
}

void HttpFavorite::getFavoriteList(int pageNo, int pageSize, const QString &searchText)
{
    // Kept because the result signal repeats page and size, on failure and time-out as well.
    nPageNumber = pageNo;
    nPageSize = pageSize;
    this->searchText = searchText;
    ServiceClientCall::Request request = this->request(getUrlCenterFavoritesGetFavoriteList());
    request.body.number(QStringLiteral("pageNo"), pageNo)
        .number(QStringLiteral("pageSize"), pageSize)
        .number(QStringLiteral("version"), 20160930);
    if (!searchText.isEmpty())
        request.body.text(QStringLiteral("searchText"), searchText);
    // The timer runs only if the send was accepted; otherwise it would report a time-out for a
    // request that never started.
    if (m_call.send(request, this, &HttpFavorite::slot_getFavoriteListFinished))
        listTimer->start(TimeoutScale::scaled(kListTimeoutMs));
}

void HttpFavorite::deleteFavorite(qint64 favoriteCode)
{
    // Holds the numeric code despite its name, so that the result signal can say which item it is
    // about.
    strFavoriteCode = favoriteCode;
    ServiceClientCall::Request request = this->request(getUrlCenterFavoritesRemoveFavorite());
    request.body.number(QStringLiteral("favoriteCode"), favoriteCode);
    m_call.send(request, this, &HttpFavorite::slot_deleteFavoriteFinished);
}

void HttpFavorite::addFavorite(const FavoriteData &favorite)
{
    ServiceClientCall::Request request = this->request(getUrlCenterFavoritesAddFavorite());
    // The whole item travels as JSON text inside a single body field.
    request.body.text(QStringLiteral("favoriteJson"), FavoriteData::toJson(favorite));
    // An item the service holds already (code 1) counts as added.
    m_call.setAcceptedCodes({ 0, 1 });
    // The accepted codes are set before sending, since the slot relies on succeeded(): 0 and 1
    // signal true, while a code of 2 signals false with 200.
    m_call.send(request, this, &HttpFavorite::slot_addFavoriteFinished);
}

// Only gives the notice. The slot goes on, and as 480 is neither 200 nor 999 the call ends in its
// plain failure branch with 480.
void HttpFavorite::noticeOverdue(const ServiceClientCall::Reply &reply)
{
    if (reply.status() != 480)
        return;
    // Without a passport server the notice is skipped and the failure is still signalled.
    if (CPassportLoginServer *server = HttpClientSupport::passportServer())
        server->UserOverdue();
}

// Lets a body that did not parse through on purpose: the 200 branch then signals a failure with
// status 200 and reports the body, instead of treating it as an HTTP failure.
bool HttpFavorite::isAnswerAt200(const ServiceClientCall::Reply &reply)
{
    // A reply the session marked as an expired login, or one cut short, is
    // no answer even at 200.
    return reply.status() == 200
        && (reply.isAnswer() || reply.outcome() == ServiceClientCall::Unreadable);
}

// Must come last in a slot, after the signals and reports, because m_call is closed here. Stopping
// listTimer does nothing for the add and delete calls, which never start it.
void HttpFavorite::finish()
{
    listTimer->stop();
    m_call.end();
}

// Sends a total of 0 and an empty list. The status tells the cases apart: 0 for a time-out, 200
// for a refused or unreadable answer, otherwise the HTTP status.
void HttpFavorite::emitListFailure(int status)
{
    emit signal_getFavoriteListFinished(false, nPageNumber, nPageSize, 0, QList<FavoriteData>(),
                                        status);
}

void HttpFavorite::slot_getFavoriteListFinished(QNetworkReply *pReply)
{
    listTimer->stop();
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    // No reply to handle means no signal and no finish().
    if (!reply)
        return;
    noticeOverdue(*reply);
    if (isAnswerAt200(*reply)) {
        resolveGetFavoriteListJson(*reply);
    } else if (reply->status() == 999) {
        emitListFailure(999);
        IMLOG_INFO << "HttpFavorite::slot_getFavoriteListFinished ERROR,服务降级,statusCode="
                   << 999;
    } else {
        // The detail is the HTTP status here, whereas a refusal at 200 reports the body.
        m_call.reportBusiness(QLatin1String(kFavoriteError), QString::number(reply->status()));
        emitListFailure(reply->status());
        IMLOG_INFO
            << "HttpFavorite::slot_getFavoriteListFinished ERROR,获取收藏列表失败,statusCode="
            << reply->status();
    }
    finish();
}

// Emits exactly one list signal on each path and leaves finish() to the calling slot.
void HttpFavorite::resolveGetFavoriteListJson(const ServiceClientCall::Reply &reply)
{
    // Not JSON, no object, or no "code" of an int.
    if (!reply.isAnswer()) {
        m_call.reportBusiness(QLatin1String(kFavoriteError), reply.bodyText());
        emitListFailure(200);
        IMLOG_INFO << "HttpFavorite::resolveGetFavoriteListJson Error,json解析失败,"
                   << reply.error();
        return;
    }
    // A code other than 0 is the service's refusal, never an empty page.
    if (reply.code() != 0) {
        m_call.reportBusiness(QLatin1String(kFavoriteError), reply.bodyText());
        emitListFailure(200);
        return;
    }
    const Json::Value &root = reply.root();
    const int totalCount = JsonAccess::toInt(root["totalCount"]);
    QList<FavoriteData> favorites;
    const Json::Value &items = root["favoriteList"];
    // A missing or mistyped list is still a success, with no items.
    if (items.isArray()) {
        for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
            if (!items[i].isObject())
                continue;
            FavoriteData favorite;
            favorite.fromJson(items[i]);
            // Items without a type are dropped, as are entries that are not objects. Of three
            // entries, one a bare string and one without a type, a single favourite is kept while
            // totalCount stays as sent.
            if (!favorite.favoriteType.isEmpty())
                favorites.append(favorite);
        }
    }
    emit signal_getFavoriteListFinished(true, nPageNumber, nPageSize, totalCount, favorites, 200);
}

void HttpFavorite::slot_addFavoriteFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    noticeOverdue(*reply);
    if (isAnswerAt200(*reply)) {
        // succeeded() follows the codes set in addFavorite, so an item already held ends here as
        // well.
        if (reply->succeeded()) {
            emit signal_addFavoriteFinished(true, 200);
        } else {
            m_call.reportBusiness(QLatin1String(kFavoriteError), reply->bodyText());
            emit signal_addFavoriteFinished(false, 200);
        }
    } else if (reply->status() == 999) {
        emit signal_addFavoriteFinished(false, 999);
    } else {
        emit signal_addFavoriteFinished(false, reply->status());
        IMLOG_INFO << "HttpFavorite::slot_addFavoriteFinished ERROR,添加收藏失败，http返回码为"
                   << reply->status();
    }
    finish();
}

// Repeats the stored code in every outcome, so a listener can match the result to its item.
void HttpFavorite::slot_deleteFavoriteFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    noticeOverdue(*reply);
    if (isAnswerAt200(*reply)) {
        if (reply->succeeded()) {
            emit signal_deleteFavoriteFinished(true, strFavoriteCode, 200);
        } else {
            emit signal_deleteFavoriteFinished(false, strFavoriteCode, 200);
            m_call.reportBusiness(QLatin1String(kFavoriteError), reply->bodyText());
        }
    } else if (reply->status() == 999) {
        emit signal_deleteFavoriteFinished(false, strFavoriteCode, 999);
    } else {
        emit signal_deleteFavoriteFinished(false, strFavoriteCode, reply->status());
        IMLOG_INFO << "HttpFavorite::slot_deleteFavoriteFinished ERROR,删除收藏失败，http返回码为"
                   << reply->status();
    }
    finish();
}

void HttpFavorite::slot_getFavoriteListTimeOut()
{
    listTimer->stop();
    // Goes on only if m_call lets the time-out take the call, so a call does not get a second
    // result.
    if (!m_call.timeoutBegins())
        return;
    m_call.reportTimeoutSample();
    emitListFailure(0);
    IMLOG_INFO << "HttpFavorite::slot_getFavoriteListTimeOut(),请求收藏列表超时.";
    finish();
}
