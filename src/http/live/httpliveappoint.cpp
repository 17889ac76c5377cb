/*
 * Sends the booked live-broadcast requests as encoded form bodies and turns a taken reply into one
 * signal. A public call builds its body with BookingQuery or ServiceClientCall::Form and passes it
 * to send(), together with the slot that will get the reply. That slot takes the reply through
 * takeReply(), reads its code with BookingAnswer, emits, and calls finish() last, since finish()
 * releases the client. nType is carried from request to reply in the object, so an object serves a
 * single request.
 */
#include "live/httpliveappoint.h"

#include "constants/liveapimap.h"
#include "live/appointreplyreader.h"
#include "live/bookinganswer.h"
#include "live/bookingquery.h"
#include "log/clogstatement.h"
#include "monitor/monitorprivacy.h"
#include "json/jsonreader.h"

#include <QNetworkReply>

namespace {

CLogStatement liveLog(int level, int line)
{
    static const QString location = QStringLiteral("live/HttpLiveAppoint:");
    return CLogStatement(level, location + QString::number(line));
}

// A macro because __LINE__ has to expand where the entry is written; inside liveLog() it would
// give the same number for every entry.
#define LIVE_LOG(level) liveLog((level), __LINE__)

// A shared live link always names a live broadcast: meeting type 2, room
// type 0, mode 0.
constexpr int kLiveMeetingType = 2;

ServiceClientCall::Options liveCallOptions()
{
    // No monitor, no passport branches (a 480 is a failure like any other
    // status), no guard: the session's time-out ends every request.
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::NoMonitor;
    options.passportBranches = false;
    options.guardMs = 0;
    return options;
}

// "roomId=" and the id percent-encoded, as the share and cancel calls send it.
ServiceClientCall::Form roomIdForm(const QString &roomId)
{
    return ServiceClientCall::Form().text(QStringLiteral("roomId"), roomId);
}

// The four switches both booking bodies send.
void addLiveSwitches(BookingQuery *query, const AppointData &appointData)
{
    // All four go out whatever their value, a switch that is off as "false". An update therefore
    // has to start from a record holding the booking's present switches, or it sends "false" for
    // those the caller did not mean to touch.
    query->flag(QStringLiteral("locked"), appointData.locked)
        .flag(QStringLiteral("sendMsgEnable"), appointData.sendMsgEnable)
        .flag(QStringLiteral("videoRecord"), appointData.videoRecord)
        .flag(QStringLiteral("rewardEnable"), appointData.rewardEnable);
}

} // namespace

HttpLiveAppoint::HttpLiveAppoint(QObject *parent)
    : QObject(parent)
    , m_call(this, liveCallOptions())
{
    connect(&m_replyTimer, &QTimer::timeout, this, &HttpLiveAppoint::slot_ReplyTimeOut);
}

HttpLiveAppoint::~HttpLiveAppoint() = default;

// The body has to arrive fully encoded, because fromEncoded() takes it as a finished form. The
// slot pointer ties the reply to its request: a new call needs a slot that ends in finish(), or
// the client is not released after its reply.
void HttpLiveAppoint::send(const QString &key, const QString &body,
                           void (HttpLiveAppoint::*replySlot)(QNetworkReply *))
{
    ServiceClientCall::Request request;
    request.url = getLiveApiUrl(key);
    request.body = ServiceClientCall::Form::fromEncoded(body);
    m_call.send(request, this, replySlot);
}

void HttpLiveAppoint::createPreLive(const AppointData &appointData)
{
    // The two times are the only pairs that can drop out, as time() adds nothing for an empty or
    // unreadable text. The guest list goes even when it is empty, as "guestList=".
    BookingQuery query;
    query.text(QStringLiteral("creator"), appointData.creator)
        .text(QStringLiteral("subject"), appointData.subject)
        .text(QStringLiteral("detail"), appointData.detail)
        .time(QStringLiteral("beginDate"), appointData.beginDate)
        .time(QStringLiteral("endDate"), appointData.endDate)
        .list(QStringLiteral("guestList"), appointData.guestList)
        .number(QStringLiteral("remindTime"), appointData.remindTime);
    addLiveSwitches(&query, appointData);
    query.text(QStringLiteral("version"), QStringLiteral("1"));
    send(QStringLiteral("LIVE_CREATE_PRE_LIVE"), query.toString(),
         &HttpLiveAppoint::slot_createPreLiveFinish);
}

void HttpLiveAppoint::updatePreLive(const AppointData &appointData)
{
    BookingQuery query;
    // Unlike a new booking, an update sends guests as additions and removals, from guestList and
    // delGuestList, and no "creator". Here guestList must hold just the guests to add.
    query.bookingUpdate(appointData);
    addLiveSwitches(&query, appointData);
    query.text(QStringLiteral("version"), QStringLiteral("1"));
    send(QStringLiteral("LIVE_UPDATE_PRE_LIVE"), query.toString(),
         &HttpLiveAppoint::slot_updatePreLiveFinish);
}

void HttpLiveAppoint::cancelPreLive(const QString &roomId)
{
    send(QStringLiteral("LIVE_CANCEL_PRE_LIVE"),
         roomIdForm(roomId).number(QStringLiteral("version"), 1).toString(),
         &HttpLiveAppoint::slot_cancelPreLiveFinish);
}

void HttpLiveAppoint::getPreLiveInfo(const QString &roomId, int type)
{
    // Kept before the request goes, since the reply slot hands it back with the signal; it is not
    // part of the body.
    nType = type;
    send(QStringLiteral("LIVE_GET_PRELIVE_INFO"),
         BookingQuery().text(QStringLiteral("roomId"), roomId).toString(),
         &HttpLiveAppoint::slot_getPreLiveInfo);
}

void HttpLiveAppoint::getShareLink(const QString &roomId, int type)
{
    nType = type;
    send(QStringLiteral("LIVE_GET_SHARE_LINK"), roomIdForm(roomId).toString(),
         &HttpLiveAppoint::slot_getShareLinkFinish);
}

void HttpLiveAppoint::getShareQrCode(const QString &roomId)
{
    LIVE_LOG(2) << "entry getShareQrCode";
    send(QStringLiteral("LIVE_GET_SHARE_QRCODE"), roomIdForm(roomId).toString(),
         &HttpLiveAppoint::slot_getShareQrCodeFinish);
}

void HttpLiveAppoint::getLiveRoomInviteMember(const QString &roomId, int pageNum, int pageSize)
{
    // Both page values go out as given, without a range check, and the reply signal does not
    // repeat them, so a caller paging through a list has to remember which page it asked for.
    send(QStringLiteral("LIVE_GET_INVITE_MEMBER"),
         BookingQuery()
             .text(QStringLiteral("roomId"), roomId)
             .number(QStringLiteral("pageNum"), pageNum)
             .number(QStringLiteral("pageSize"), pageSize)
             .toString(),
         &HttpLiveAppoint::slot_getLiveRoomInviteMemberFinish);
}

void HttpLiveAppoint::getLinkInfo(QString shareId)
{
    send(QStringLiteral("LIVE_GET_LINKINFO"),
         BookingQuery().text(QStringLiteral("shareId"), shareId).toString(),
         &HttpLiveAppoint::slot_getLinkInfoFinish);
}

// An empty result tells the slot to return at once, with neither a signal nor finish(). The body
// reaches the log only through MonitorPrivacy::loggedBody().
std::optional<ServiceClientCall::Reply> HttpLiveAppoint::takeReply(QNetworkReply *reply,
                                                                   const QString &slotName)
{
    LIVE_LOG(2) << "entry " << slotName;
    std::optional<ServiceClientCall::Reply> taken = m_call.takeReply(reply);
    if (taken)
        LIVE_LOG(2) << slotName << "() result=" << MonitorPrivacy::loggedBody(taken->bodyText())
                    << ", httpStatusCode=" << taken->statusText();
    return taken;
}

void HttpLiveAppoint::finish(const QString &slotName)
{
    // Has to be the last thing a slot does with the object, as this releases it. The exit line
    // that follows uses the caller's slotName and no member.
    m_call.end();
    LIVE_LOG(2) << "exit " << slotName;
}

void HttpLiveAppoint::slot_getShareLinkFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_getShareLinkFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    // An optional without a value never equals 0, so a missing answer takes the else branch and
    // gives -1. A code of 1001 takes it too and goes out as 1001, with an empty link and a default
    // record.
    if (code == 0) {
        const Json::Value &data = BookingAnswer::data(*taken);
        emit signal_getShareLinkFinish(0, JsonReader(data).readText("linkUrl"),
                                       AppointReplyReader::liveShareSummary(data), nType);
    } else {
        emit signal_getShareLinkFinish(code.value_or(-1), QString(), AppointData(), nType);
    }
    // The emit comes first because directly connected receivers run inside it, while the client
    // still exists. Such a receiver must not delete the client, as finish() still uses m_call.
    finish(slotName);
}

void HttpLiveAppoint::slot_getShareQrCodeFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_getShareQrCodeFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    // The message goes along with every readable code, 0 included, while the URL is read for 0
    // only. A receiver has to judge by the code and not by an empty message.
    if (code) {
        const QString imageUrl
            = *code == 0 ? JsonReader(BookingAnswer::data(*taken)).readText("imageUrl") : QString();
        emit signal_getShareQrCodeFinish(*code, BookingAnswer::errorMessage(*taken), imageUrl);
    } else {
        emit signal_getShareQrCodeFinish(-1, QString(), QString());
    }
    finish(slotName);
}

void HttpLiveAppoint::slot_cancelPreLiveFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_cancelPreLiveFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    emit signal_cancelPreLiveFinish(code.value_or(-1),
                                    code ? BookingAnswer::errorMessage(*taken) : QString());
    finish(slotName);
}

void HttpLiveAppoint::slot_createPreLiveFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_createPreLiveFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code) {
        // The booking's ids come whatever the code.
        JsonReader data(BookingAnswer::data(*taken));
        emit signal_createPreLiveFinish(*code, data.readText("preId"), data.readText("roomId"),
                                        data.readText("roomNumber"));
    } else {
        emit signal_createPreLiveFinish(-1, QString(), QString(), QString());
    }
    finish(slotName);
}

void HttpLiveAppoint::slot_updatePreLiveFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_updatePreLiveFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    emit signal_updatePreLiveFinish(code.value_or(-1),
                                    code ? BookingAnswer::errorMessage(*taken) : QString());
    finish(slotName);
}

void HttpLiveAppoint::slot_getPreLiveInfo(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_getPreLiveInfo");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code) {
        const AppointData record = *code == 0
            ? AppointReplyReader::liveDetails(BookingAnswer::data(*taken))
            : AppointData();
        emit signal_getPreLiveInfo(*code, BookingAnswer::errorMessage(*taken), record, nType);
    } else {
        emit signal_getPreLiveInfo(-1, QString(), AppointData(), nType);
    }
    finish(slotName);
}

void HttpLiveAppoint::slot_getLiveRoomInviteMemberFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("slot_getLiveRoomInviteMemberFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    // An empty list means that nobody is listed only when the code is 0; a refusal and a missing
    // answer give an empty list too.
    const QList<VcardInfo> members = code == 0
        ? AppointReplyReader::invitedMembers(BookingAnswer::data(*taken))
        : QList<VcardInfo>();
    emit signal_getLiveRoomInviteMemberFinish(code.value_or(-1), members);
    finish(slotName);
}

void HttpLiveAppoint::slot_ReplyTimeOut()
{
    // No request arms the timer: the session's time-out ends every request.
    LIVE_LOG(3) << "enter Function HttpLiveAppoint::slot_ReplyTimeOut.";
    // The timer is not made single-shot here, so without the stop it would fire again.
    m_replyTimer.stop();
    m_call.end();
}

void HttpLiveAppoint::slot_getLinkInfoFinish(QNetworkReply *reply)
{
    const QString slotName = QStringLiteral("HttpLiveAppoint::slot_getLinkInfoFinish");
    const auto taken = takeReply(reply, slotName);
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code == 0) {
        JsonReader data(BookingAnswer::data(*taken));
        // Type, room type and mode are constants here, not read from the reply. The failure branch
        // sends the same three, so only the code tells the two apart.
        emit signal_getLinkInfoFinish(0, data.readText("roomId"), data.readInt("status"),
                                      kLiveMeetingType, 0, 0);
    } else {
        emit signal_getLinkInfoFinish(code.value_or(-1), QString(), 0, kLiveMeetingType, 0, 0);
    }
    finish(slotName);
}
