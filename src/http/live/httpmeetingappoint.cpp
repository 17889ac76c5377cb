/*
 * Runs the booked-meeting calls: each public method encodes one request body, and the matching
 * slot turns the reply into a signal. All slots but one follow the same path: takeReply(),
 * BookingAnswer for the code, the emit, and finish() last, as it releases the client. Starting a
 * booked meeting differs: its slot takes the reply from m_call itself, sorts it by outcome and can
 * report an HTTP status as the code. nType carries the caller's type from request to reply, so one
 * object serves one request.
 */
#include "live/httpmeetingappoint.h"

#include "constants/liveapimap.h"
#include "core/commonfun.h"
#include "live/appointreplyreader.h"
#include "live/bookinganswer.h"
#include "live/bookingquery.h"
#include "live/meetingroomreader.h"
#include "log/clogstatement.h"
#include "monitor/monitorprivacy.h"
#include "settings/userconfig.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <QNetworkReply>

namespace {

CLogStatement meetingLog(int level, int line)
{
    static const QString location = QStringLiteral("HttpMeetingAppoint:");
    return CLogStatement(level, location + QString::number(line));
}

#define MEETING_LOG(level) meetingLog((level), __LINE__)

ServiceClientCall::Options meetingCallOptions()
{
    // No monitor, no passport branches (a 480 is a failure like any other
    // status), no guard: the session's time-out ends every request.
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::NoMonitor;
    options.passportBranches = false;
    options.guardMs = 0;
    return options;
}

// "meetingId=" and the id percent-encoded, as the share and cancel calls send it.
ServiceClientCall::Form meetingIdForm(const QString &meetingId)
{
    return ServiceClientCall::Form().text(QStringLiteral("meetingId"), meetingId);
}

// The fields both booking bodies end with.
void addMeetingKind(BookingQuery *query, const AppointData &appointData)
{
    // None of the four is left out at a default value: a false watermark goes as "false" and a
    // zero as "0", in new bookings and updates alike.
    query->flag(QStringLiteral("watermark"), appointData.watermark)
        .number(QStringLiteral("type"), appointData.type)
        .number(QStringLiteral("roomType"), appointData.roomType)
        .number(QStringLiteral("mode"), appointData.mode);
}

// The service reports a link to a meeting of type 2 as type 3.
int reportedMeetingType(int type)
{
    // Only 2 changes: 2 gives 3, while 0, 1 and 3 come back as they are. A receiver that sees 3
    // cannot tell whether the reply held 2 or 3, and a reply without a type stays 0.
    return type == 2 ? 3 : type;
}

} // namespace

HttpMeetingAppoint::HttpMeetingAppoint(QObject *parent)
    : QObject(parent)
    , m_call(this, meetingCallOptions())
{ }

HttpMeetingAppoint::~HttpMeetingAppoint() = default;

void HttpMeetingAppoint::send(const QString &key, const QString &body,
                              void (HttpMeetingAppoint::*replySlot)(QNetworkReply *))
{
    ServiceClientCall::Request request;
    request.url = getLiveApiUrl(key);
    request.body = ServiceClientCall::Form::fromEncoded(body);
    m_call.send(request, this, replySlot);
}

void HttpMeetingAppoint::createPreMeeting(const AppointData &appointData)
{
    BookingQuery query;
    query.text(QStringLiteral("subject"), appointData.subject)
        .text(QStringLiteral("detail"), appointData.detail)
        .time(QStringLiteral("beginDate"), appointData.beginDate)
        .time(QStringLiteral("endDate"), appointData.endDate)
        .list(QStringLiteral("guestList"), appointData.guestList)
        .number(QStringLiteral("remindTime"), appointData.remindTime);
    // A new meeting without a password leaves the pair out altogether. Without this test it would
    // go as "password=", since text() always adds its pair.
    if (!appointData.password.isEmpty())
        query.text(QStringLiteral("password"), appointData.password);
    addMeetingKind(&query, appointData);
    query.text(QStringLiteral("version"), QStringLiteral("1"));
    send(QStringLiteral("MEETING_CREATE_PRE_MEETING"), query.toString(),
         &HttpMeetingAppoint::slot_createPreMeetingFinish);
}

void HttpMeetingAppoint::updatePreMeeting(const AppointData &appointData)
{
    BookingQuery query;
    // An update sends the password even when it is empty, as "password=", so a caller that leaves
    // the field empty sends an empty password rather than nothing about it. bookingUpdate()
    // returns the same query, which puts this pair right after "remindTime".
    query.bookingUpdate(appointData).text(QStringLiteral("password"), appointData.password);
    addMeetingKind(&query, appointData);
    query.text(QStringLiteral("source"), QStringLiteral("zeo"));
    send(QStringLiteral("MEETING_UPDATE_PRE_MEETING"), query.toString(),
         &HttpMeetingAppoint::slot_updatePreMeetingFinish);
}

void HttpMeetingAppoint::cancelPreMeeting(const QString &meetingId)
{
    send(QStringLiteral("MEETING_CANCEL_PRE_MEETING"),
         meetingIdForm(meetingId).number(QStringLiteral("version"), 1).toString(),
         &HttpMeetingAppoint::slot_cancelPreMeetingFinish);
}

void HttpMeetingAppoint::getPreMeetingInfo(const QString &meetingId, int type)
{
    // The type stays in the object and does not go into the body; a second request before the
    // first reply would overwrite it.
    nType = type;
    send(QStringLiteral("MEETING_GET_PREMEETING_INFO"),
         BookingQuery().text(QStringLiteral("meetingId"), meetingId).toString(),
         &HttpMeetingAppoint::slot_getPreMeetingInfo);
}

void HttpMeetingAppoint::getMeetingShareLink(const QString &meetingId, int type)
{
    nType = type;
    send(QStringLiteral("MEETING_GET_SHARE_LINK"), meetingIdForm(meetingId).toString(),
         &HttpMeetingAppoint::slot_getMeetingShareLinkFinish);
}

void HttpMeetingAppoint::getMeetingShareQrCode(const QString &meetingId)
{
    MEETING_LOG(2) << "entry getMeetingShareQrCode";
    send(QStringLiteral("MEETING_GET_SHARE_QRCODE"), meetingIdForm(meetingId).toString(),
         &HttpMeetingAppoint::slot_getMeetingShareQrCodeFinish);
}

void HttpMeetingAppoint::getMeetingRoomInviteMember(const QString &meetingId, int pageNum,
                                                    int pageSize)
{
    send(QStringLiteral("MEETING_GET_INVITE_MEMBER"),
         BookingQuery()
             .text(QStringLiteral("meetingId"), meetingId)
             .number(QStringLiteral("pageNum"), pageNum)
             .number(QStringLiteral("pageSize"), pageSize)
             .toString(),
         &HttpMeetingAppoint::slot_getMeetingRoomInviteMemberFinish);
}

void HttpMeetingAppoint::getMeetingLinkInfo(QString shareId)
{
    send(QStringLiteral("MEETING_GET_LINKINFO"),
         BookingQuery().text(QStringLiteral("shareId"), shareId).toString(),
         &HttpMeetingAppoint::slot_getMeetingLinkInfoFinish);
}

// Only the meeting id, the force flag and the room key come from the caller. System name, client
// version and network are read while the body is built, so they describe the moment of the call.
void HttpMeetingAppoint::startPreMeetingRoom(const QString &meetingId, const QString &roomKey,
                                             bool force)
{
    const QString key = QStringLiteral("MEETING_START_PREMEETING_ROOM");
    // "clientType" is the service's name for the desktop client.
    const QString body
        = BookingQuery()
              .text(QStringLiteral("meetingId"), meetingId)
              .flag(QStringLiteral("force"), force)
              .text(QStringLiteral("resource"), QStringLiteral("pc"))
              .text(QStringLiteral("clientType"), QStringLiteral("Windows"))
              .text(QStringLiteral("clientOsVersion"), CommonFun::getOsName())
              .text(QStringLiteral("appVersion"), CommonFun::getClientVersion())
              .text(QStringLiteral("networkType"), UserConfig::getCurrentNetworkNetworkType())
              .text(QStringLiteral("networkName"), UserConfig::getCurrentNetworkNetworkName())
              .text(QStringLiteral("roomKey"), roomKey)
              .text(QStringLiteral("version"), QStringLiteral("1"))
              .toString();
    send(key, body, &HttpMeetingAppoint::slot_startPreMeetingRoomFinish);
    const QString user = CommonFun::getCurrentUserId();
    MEETING_LOG(3) << "User: " << user << " RequestUrl: " << getLiveApiUrl(key);
    // The room key lets anyone holding it in: it never reaches the log.
    MEETING_LOG(3) << "User: " << user << " RequestBody: " << MonitorPrivacy::redactFormBody(body);
}

// The resultPrefix is the whole opening of the result line, apart from slotName, so each slot sets
// its exact wording; the link-info slot writes it without "()". An empty return means the slot has
// to stop, with no signal and no finish().
std::optional<ServiceClientCall::Reply>
HttpMeetingAppoint::takeReply(QNetworkReply *reply, const char *slotName, const char *resultPrefix)
{
    MEETING_LOG(2) << "entry " << slotName;
    std::optional<ServiceClientCall::Reply> taken = m_call.takeReply(reply);
    if (taken)
        MEETING_LOG(2) << resultPrefix << MonitorPrivacy::loggedBody(taken->bodyText())
                       << ", httpStatusCode=" << taken->statusText();
    return taken;
}

void HttpMeetingAppoint::finish(const char *slotName)
{
    // Ending the call before the exit line is possible because slotName points to a string literal
    // and not into the object being released.
    m_call.end();
    MEETING_LOG(2) << "exit " << slotName;
}

void HttpMeetingAppoint::slot_getMeetingShareLinkFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_getMeetingShareLinkFinish";
    const auto taken = takeReply(reply, slotName, "slot_getMeetingShareLinkFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code == 0) {
        // A reference and not a copy, so the taken reply has to stay in scope until both the link
        // and the summary are read.
        const Json::Value &data = BookingAnswer::data(*taken);
        emit signal_getMeetingShareLinkFinish(0, JsonReader(data).readText("linkUrl"),
                                              AppointReplyReader::meetingShareSummary(data), nType);
    } else {
        // A refusal and a missing answer both come here: a code of 1001 goes out as 1001, an empty
        // optional as -1. The signal has no argument for the service's message, so it is dropped.
        emit signal_getMeetingShareLinkFinish(code.value_or(-1), QString(), AppointData(), nType);
    }
    finish(slotName);
}

void HttpMeetingAppoint::slot_getMeetingShareQrCodeFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_getMeetingShareQrCodeFinish";
    const auto taken = takeReply(reply, slotName, "slot_getMeetingShareQrCodeFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code) {
        // With code 0 but no "imageUrl" in the data, the signal carries 0 and an empty URL, so a
        // receiver has to test the URL as well as the code.
        const QString imageUrl
            = *code == 0 ? JsonReader(BookingAnswer::data(*taken)).readText("imageUrl") : QString();
        emit signal_getMeetingShareQrCodeFinish(*code, BookingAnswer::errorMessage(*taken),
                                                imageUrl);
    } else {
        emit signal_getMeetingShareQrCodeFinish(-1, QString(), QString());
    }
    finish(slotName);
}

void HttpMeetingAppoint::slot_cancelPreMeetingFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_cancelPreMeetingFinish";
    const auto taken = takeReply(reply, slotName, "slot_cancelPreMeetingFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    // A -1 for want of a readable answer comes with an empty message. Should the service itself
    // answer -1, only its message could tell the two apart.
    emit signal_cancelPreMeetingFinish(code.value_or(-1),
                                       code ? BookingAnswer::errorMessage(*taken) : QString());
    finish(slotName);
}

void HttpMeetingAppoint::slot_createPreMeetingFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_createPreMeetingFinish";
    const auto taken = takeReply(reply, slotName, "slot_createPreMeetingFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code) {
        // The booking's ids come whatever the code.
        JsonReader data(BookingAnswer::data(*taken));
        // The three texts read empty when "data" is missing or lacks them. Ids can come with a
        // code other than 0, so a receiver must look at the code before it treats the meeting as
        // booked.
        emit signal_createPreMeetingFinish(*code, data.readText("preId"),
                                           data.readText("meetingId"),
                                           data.readText("meetingNumber"));
    } else {
        emit signal_createPreMeetingFinish(-1, QString(), QString(), QString());
    }
    finish(slotName);
}

void HttpMeetingAppoint::slot_updatePreMeetingFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_updatePreMeetingFinish";
    const auto taken = takeReply(reply, slotName, "slot_updatePreMeetingFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    emit signal_updatePreMeetingFinish(code.value_or(-1),
                                       code ? BookingAnswer::errorMessage(*taken) : QString());
    finish(slotName);
}

void HttpMeetingAppoint::slot_getPreMeetingInfo(QNetworkReply *reply)
{
    const char *slotName = "slot_getPreMeetingInfo";
    const auto taken = takeReply(reply, slotName, "slot_getPreMeetingInfo() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code) {
        // Filled for code 0 only; any other code sends a default record, which must not be shown
        // as a booking. The stored nType goes back on every path, so a receiver can match even a
        // failure to what it asked for.
        const AppointData record = *code == 0
            ? AppointReplyReader::meetingDetails(BookingAnswer::data(*taken))
            : AppointData();
        emit signal_getPreMeetingInfo(*code, BookingAnswer::errorMessage(*taken), record, nType);
    } else {
        emit signal_getPreMeetingInfo(-1, QString(), AppointData(), nType);
    }
    finish(slotName);
}

void HttpMeetingAppoint::slot_getMeetingRoomInviteMemberFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_getMeetingRoomInviteMemberFinish";
    const auto taken
        = takeReply(reply, slotName, "slot_getMeetingRoomInviteMemberFinish() result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    // Comparing the optional itself covers two cases at once: no answer and a refusal both give an
    // empty list, and the signal's code says which it was.
    const QList<VcardInfo> members = code == 0
        ? AppointReplyReader::invitedMembers(BookingAnswer::data(*taken))
        : QList<VcardInfo>();
    emit signal_getMeetingRoomInviteMemberFinish(code.value_or(-1), members);
    finish(slotName);
}

void HttpMeetingAppoint::slot_getMeetingLinkInfoFinish(QNetworkReply *reply)
{
    const char *slotName = "slot_getMeetingLinkInfoFinish";
    const auto taken = takeReply(reply, slotName, "slot_getMeetingLinkInfoFinish result=");
    if (!taken)
        return;
    const std::optional<int> code = BookingAnswer::code(*taken);
    if (code == 0) {
        JsonReader data(BookingAnswer::data(*taken));
        // A "status" or "type" absent from the data reads 0, which is also what the failure branch
        // sends, so only the code separates a sparse answer from a failure.
        emit signal_getMeetingLinkInfoFinish(0, data.readText("meetingId"), data.readInt("status"),
                                             reportedMeetingType(data.readInt("type")),
                                             data.readInt("roomType"), data.readInt("mode"));
    } else {
        emit signal_getMeetingLinkInfoFinish(code.value_or(-1), QString(), 0, 0, 0, 0);
    }
    finish(slotName);
}

void HttpMeetingAppoint::slot_startPreMeetingRoomFinish(QNetworkReply *reply)
{
    // Goes past this class's own takeReply() and finish(), so there is no entry or exit line, and
    // the log gets the status but not the body.
    const auto taken = m_call.takeReply(reply);
    if (!taken)
        return;
    MEETING_LOG(2) << "slot_startPreMeetingRoomFinish httpcode = " << taken->statusText();
    // A failure's status is its code; without one (no reply at all, or a body
    // that says nothing) it is -1, never the 0 of an opened room.
    switch (taken->outcome()) {
    case ServiceClientCall::Succeeded:
    case ServiceClientCall::Refused: {
        JsonReader answer(taken->root());
        const std::optional<int> code = BookingAnswer::code(*taken);
        // Both outcomes are answered from the body. A refusal with code 1001 sends 1001, its
        // message and a default room; a code too large for an int leaves the optional empty and
        // sends -1, still with the message. The room data is read for 0 only.
        emit signal_startPreMeetingRoomFinish(
            code.value_or(-1), answer.readText("errorMessage"),
            code == 0 ? MeetingRoomReader::read(answer.value("data")) : CMultiMeeingInfo());
        break;
    }
    case ServiceClientCall::Unreadable:
        emit signal_startPreMeetingRoomFinish(-1, QString(), CMultiMeeingInfo());
        break;
    default:
        // A 503 goes out as 503, in the same argument that carries service codes on the path
        // above, so a receiver cannot tell the two kinds apart by the number alone.
        emit signal_startPreMeetingRoomFinish(taken->status() != 0 ? taken->status() : -1,
                                              QString(), CMultiMeeingInfo());
        break;
    }
    // Each branch of the switch gets here with its one signal sent. A new case must emit before it
    // breaks, or the caller gets no answer at all.
    m_call.end();
}
