/*
 * Posts user profile requests as forms and answers with signals. One object carries one request: a
 * public method stores its arguments, issue() posts them and starts the timer, and the matching
 * slot takes the reply through takeReply(). The slot then either emits the outcome and calls
 * finish(), which schedules the object's deletion, or sends the request again from the stored
 * arguments. Those arguments, the retry count and the monitor record are shared by all the
 * methods, so a second request on the same object would overwrite the first one's. Avatar
 * downloads stand apart and use a transfer client of their own.
 */
#include "profile/httpprofilefun.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "facade/avatardownloadnames.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "profile/profilereplyreader.h"
#include "profile/vcardreplyreader.h"
#include "records/messages/httptransferrequest.h"
#include "transfer/chttpfunnew.h"

#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

// The result types of the signals, known by name for queued connections and
// signal spies.
[[maybe_unused]] static const int httpProfileFunMetaTypeIds[] = {
    qRegisterMetaType<LabelData>("LabelData"),
    qRegisterMetaType<QMap<QString, QString>>(),
};

// The transfer type of a download from the object storage.
constexpr int kAvatarDownloadType = 5;

// The session and the timer are children of this object and go with it when finish() has it
// deleted.
HttpProfileFun::HttpProfileFun(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &HttpProfileFun::slot_timeout);
}

HttpProfileFun::~HttpProfileFun() = default;

// The arguments are stored before the send because reissue() calls this method again with the
// stored members; the assignments then copy a member onto itself and change nothing. The other
// requests with arguments work the same way.
void HttpProfileFun::getVcard(const QString &userId, int fullVersion)
{
    m_vcardUserId = userId;
    m_fullVersion = fullVersion;
    issue(KindVcard, getUrlCenterUserGetVCard(),
          { { QStringLiteral("userId"), m_vcardUserId },
            { QStringLiteral("fullVersion"), QString::number(m_fullVersion) } },
          &HttpProfileFun::slot_getVcardFinished);
}

void HttpProfileFun::updateVcard(const QString &vCardJson)
{
    m_vcardJson = vCardJson;
    issue(KindUpdateVcard, getUrlCenterUserEditVCard(),
          { { QStringLiteral("vCardJson"), m_vcardJson } },
          &HttpProfileFun::slot_updateVcardFinished);
}

// The flag changes only the field's name, "roomId" or "userIds". The ids are kept for the retry
// and also go out with the successful result, so a receiver can tell which request it answers.
void HttpProfileFun::getEmails(const QString &ids, bool isRoom)
{
    m_emailIds = ids;
    m_isRoom = isRoom;
    issue(KindEmails, getUrlCenterUserGetEmails(),
          { { m_isRoom ? QStringLiteral("roomId") : QStringLiteral("userIds"), m_emailIds } },
          &HttpProfileFun::slot_getEmailsFinished);
}

void HttpProfileFun::recordUserLoginInfo(const QString &dcType)
{
    // The default is stored rather than the empty argument, so a retry sends "pc" again.
    m_loginSource = dcType.isEmpty() ? QStringLiteral("pc") : dcType;
    issue(KindLoginRecord, getUrlCenterUserRecordUserLoginInfo(),
          { { QStringLiteral("dcType"), m_loginSource } },
          &HttpProfileFun::slot_recordUserLoginInfoFinished);
}

// This kind has no timer, no retry and no stored arguments: issue() and takeReply() leave it out
// of m_funType and m_replies, and its slot ends the object after the first reply.
void HttpProfileFun::createDefaultHeadImage()
{
    issue(KindHeadImage, getUrlCenterUserCreateDefaultHeadImage(),
          { { QStringLiteral("updateVCard"), QStringLiteral("true") } },
          &HttpProfileFun::slot_createDefaultHeadImageFinished);
}

// `confirm` is sent and also kept for the reply: readLabelReply() announces the labels only if it
// was "1".
void HttpProfileFun::getUserLabels(const QString &userId, const QString &confirm)
{
    m_labelUserId = userId;
    m_confirm = confirm;
    issue(KindGetLabels, getUrlCenterUserInfoGetUserLabel(),
          { { QStringLiteral("userId"), m_labelUserId }, { QStringLiteral("confirm"), m_confirm } },
          &HttpProfileFun::slot_getUserLabelsFinished);
}

// The flag chooses the form. With "0" the last argument is sent as "friendjid" and the user id is
// not sent; with "1" it is sent as "labelForm", next to the user id. With any other flag `fields`
// stays empty, and so does the body of the request.
void HttpProfileFun::addUserLabels(const QString &labelflag, const QString &label,
                                   const QString &userId, const QString &friendOrForm)
{
    m_labelFlag = labelflag;
    m_label = label;
    m_labelUserId = userId;
    m_friendOrForm = friendOrForm;
    Fields fields;
    if (m_labelFlag == QLatin1String("0"))
        fields = { { QStringLiteral("labelflag"), m_labelFlag },
                   { QStringLiteral("label"), m_label },
                   { QStringLiteral("friendjid"), m_friendOrForm } };
    else if (m_labelFlag == QLatin1String("1"))
        fields = { { QStringLiteral("userId"), m_labelUserId },
                   { QStringLiteral("labelForm"), m_friendOrForm },
                   { QStringLiteral("label"), m_label },
                   { QStringLiteral("confirm"), QStringLiteral("1") } };
    issue(KindAddLabel, getUrlCenterUserInfoAddUserLabel(), fields,
          &HttpProfileFun::slot_addUserLabelsFinished);
}

void HttpProfileFun::deleteLabel(const QString &labelId, const QString &userId)
{
    m_labelId = labelId;
    m_labelUserId = userId;
    issue(KindDeleteLabel, getUrlCenterUserInfoDeleteUserLabel(),
          { { QStringLiteral("userId"), m_labelUserId }, { QStringLiteral("labelId"), m_labelId } },
          &HttpProfileFun::slot_deleteLabelFinished);
}

void HttpProfileFun::confirmLabel(const QString &labelId, const QString &userId)
{
    m_labelId = labelId;
    m_labelUserId = userId;
    issue(KindConfirmLabel, getUrlCenterUserInfoConfirmUserLabel(),
          { { QStringLiteral("userId"), m_labelUserId }, { QStringLiteral("labelId"), m_labelId } },
          &HttpProfileFun::slot_confirmLabelFinished);
}

void HttpProfileFun::getUserResource(const QString &agentSessionId)
{
    m_agentSessionId = agentSessionId;
    issue(KindUserResource, getUrlCenterAgentGetUserSource(),
          { { QStringLiteral("agentSessionId"), m_agentSessionId } },
          &HttpProfileFun::slot_getUserResourceFinished);
}

// The one way out for the form requests, first sends and retries alike. It takes the start time
// anew on each call, so the elapsed time is that of the latest attempt, and it leaves m_count
// alone, or the retries would have no end.
void HttpProfileFun::issue(int kind, const QString &url, const Fields &fields, ReplySlot slot)
{
    // slot_timeout() learns from m_funType what to repeat, so a kind without a timer does not set
    // it.
    if (kind != KindHeadImage)
        m_funType = kind;
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url));
    QStringList pairs;
    // Only the values are encoded, as the names are fixed words; an '&' or '=' in a value would
    // otherwise split the form. User "u1" with version 0 gives "userId=u1&fullVersion=0".
    for (const auto &field : fields)
        pairs << field.first + QLatin1Char('=') + HttpClientSupport::percentEncoded(field.second);
    const QString body = pairs.join(QLatin1Char('&'));

    m_startMs = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_monitorRecord.requestBody = body;
    // Without an application context the request goes out as formRequest() made it.
    if (AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    // A retry comes through here again with the same slot; without UniqueConnection the slot would
    // be connected twice and run twice for one reply.
    connect(m_session, &CHttpSession::finished, this, slot, Qt::UniqueConnection);
    if (kind == KindVcard || kind == KindLoginRecord)
        m_session->setUseQueue(true);
    // These are the kinds whose handlers may call reportBusinessError(). What is known at the send
    // is filled in here; the tag and the body follow with a refusal.
    if (kind == KindVcard || kind == KindUpdateVcard || kind == KindEmails) {
        m_businessError.logTime = monitorTimeNow();
        m_businessError.module = QStringLiteral("vCard");
        m_businessError.activityName = QStringLiteral("Basicuser information");
        m_businessError.errorInterface = url;
    }
    m_session->post(request, body);
    // Started anew for each attempt, so the time limit holds for one attempt and not for all the
    // retries together.
    if (kind != KindHeadImage)
        m_timer->start(TimeoutScale::scaled(kTimeoutMs));
}

// Every reply slot starts here. An empty result tells the slot to return at once; otherwise the
// timer is stopped and the monitor record holds the time, size and status of this attempt.
std::optional<HttpReplyReader> HttpProfileFun::takeReply(int kind, QNetworkReply *reply)
{
    if (m_finished) {
        // The request has had its last word; a late reply changes nothing.
        reply->deleteLater();
        return std::nullopt;
    }
    if (kind != KindHeadImage) {
        // Stopped before the reply is handled, so a timeout cannot follow and count the same
        // attempt a second time.
        m_timer->stop();
        m_replies[kind] = reply;
    }
    HttpReplyReader reader(reply);
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - m_startMs);
    m_monitorRecord.elapsedMs = elapsed;
    // `length` takes the elapsed time as well; the number of bytes goes to responseSize.
    m_monitorRecord.length = elapsed;
    m_monitorRecord.responseSize = QString::number(reader.body().size());
    m_monitorRecord.statusCode = QString::number(reader.status());
    // deleteLater() acts only when control is back in the event loop, so the reply outlasts the
    // slot that is using the reader.
    reply->deleteLater();
    if (kind != KindHeadImage)
        m_replies[kind] = nullptr;
    return reader;
}

void HttpProfileFun::setNetworkError(const HttpReplyReader &reader)
{
    // Without a network error the fields keep what they hold, so a plain HTTP error status does
    // not write a "0" as the error code.
    if (reader.networkError() == QNetworkReply::NoError)
        return;
    m_monitorRecord.errorCode = QString::number(int(reader.networkError()));
    m_monitorRecord.errorText = reader.networkErrorString();
}

// The common end of a failed attempt: send again, or give up after too many. `setErrorFields` is
// false for updateVcard, whose slot has already filled the fields and reported the sample.
void HttpProfileFun::errorPath(int kind, const HttpReplyReader &reader, const QString &logPrefix,
                               bool setErrorFields)
{
    if (setErrorFields)
        setNetworkError(reader);
    IMLOG_ERROR << logPrefix << ",errorCode=" << reader.status()
                << " result=" << MonitorPrivacy::loggedBody(reader.bodyText());
    // Counted from 0, failures at 0, 1, 2 and 3 each send again and the one at 4 gives up, which
    // makes five sends. Timeouts raise the same count, so a mix of both reaches the same limit.
    if (m_count > 3) {
        emitFailure(kind, QString::number(reader.status()));
        finish();
        return;
    }
    reissue(kind);
    ++m_count;
}

// Goes through the public methods, so a retry builds its request afresh, application context
// included. The head image has no case here, and nothing is sent for it.
void HttpProfileFun::reissue(int kind)
{
    switch (kind) {
    case KindVcard:
        getVcard(m_vcardUserId, m_fullVersion);
        break;
    case KindUpdateVcard:
        updateVcard(m_vcardJson);
        break;
    case KindGetLabels:
        getUserLabels(m_labelUserId, m_confirm);
        break;
    case KindAddLabel:
        addUserLabels(m_labelFlag, m_label, m_labelUserId, m_friendOrForm);
        break;
    case KindDeleteLabel:
        deleteLabel(m_labelId, m_labelUserId);
        break;
    case KindConfirmLabel:
        confirmLabel(m_labelId, m_labelUserId);
        break;
    case KindEmails:
        getEmails(m_emailIds, m_isRoom);
        break;
    case KindLoginRecord:
        recordUserLoginInfo(m_loginSource);
        break;
    case KindUserResource:
        getUserResource(m_agentSessionId);
        break;
    }
}

// `updateCode` matters only for the card update, whose signal carries it; the other kinds ignore
// it. Emails, the login record and the user resource have no failure signal of their own: they use
// their result signal with empty values or false.
void HttpProfileFun::emitFailure(int kind, const QString &updateCode)
{
    switch (kind) {
    case KindVcard:
        emit signal_getVcardInfoFail(m_vcardUserId);
        break;
    case KindUpdateVcard:
        emit signal_updateVcardFail(updateCode);
        break;
    case KindGetLabels:
        emit signal_getUserLabelsFail();
        break;
    case KindAddLabel:
        emit signal_addUserLabelsFail();
        break;
    case KindDeleteLabel:
        emit signal_deleteLabelFail();
        break;
    case KindConfirmLabel:
        emit signal_confirmLabelFail();
        break;
    case KindEmails:
        emit signal_getEmailResult(QString(), QString());
        break;
    case KindLoginRecord:
        emit signal_recordUserLoginInfoFinished(false);
        break;
    case KindUserResource:
        emit signal_UserResourceData(UserResourceData());
        break;
    }
}

// Called after the outcome is emitted. The object must have been made with new, as it deletes
// itself; until the event loop runs again it stays usable, which the slots need for
// reportSample(). m_finished makes takeReply() and slot_timeout() ignore whatever still arrives.
void HttpProfileFun::finish()
{
    m_finished = true;
    m_timer->stop();
    deleteLater();
}

// Called on status 302, just before errorPath() sends the request again. Without a context or a
// login server it does nothing, and the retry still takes place.
void HttpProfileFun::refreshLogin()
{
    if (AppContext *context = CommonFun::getAppContext())
        if (CPassportLoginServer *holder = context->getPassportLoginServer())
            holder->ManualRefreshAuthID();
}

// Called on status 480, which ends the request: the slots emit the failure and finish without a
// retry.
void HttpProfileFun::loginExpired()
{
    if (AppContext *context = CommonFun::getAppContext())
        if (CPassportLoginServer *holder = context->getPassportLoginServer())
            holder->UserOverdue();
}

void HttpProfileFun::reportSample()
{
    HttpClientSupport::reportSample(&m_monitorRecord);
}

// For a readable reply whose code is not the success one. The whole body replaces any network
// error text in the record.
void HttpProfileFun::noteRefusal(int code, const QString &body)
{
    m_monitorRecord.resultCode = QString::number(code);
    m_monitorRecord.errorText = body;
}

void HttpProfileFun::reportBusinessError(const QString &tag, const QString &body)
{
    HttpClientSupport::reportBusinessError(&m_businessError, tag, body);
}

void HttpProfileFun::slot_timeout()
{
    if (m_finished)
        return;
    // Each attempt that times out is reported by itself, before a retry overwrites the record.
    m_monitorRecord.errorCode = QStringLiteral("103");
    m_monitorRecord.errorText = QStringLiteral("Http请求超时!");
    reportSample();
    // A QTimer repeats unless told otherwise, so it is stopped here; a retry starts it again
    // through issue().
    m_timer->stop();
    IMLOG_WARN << "time out.m_count=" << m_count;
    const int kind = m_funType;
    // The bounds are tested because `kind` is used as an index into m_replies.
    if (kind >= 0 && kind < KindCount && m_replies[kind]) {
        m_replies[kind]->deleteLater();
        m_replies[kind] = nullptr;
    }
    if (m_count > 3) {
        // The request in flight is given up with the client.
        m_session->dropReply();
        // The "103" reaches the receiver only for a card update; the other failure signals have no
        // place for it.
        emitFailure(kind, QStringLiteral("103"));
        finish();
        return;
    }
    ++m_count;
    reissue(kind);
}

// Status 200 always ends the request, even if the card is refused or unreadable, as only the other
// statuses are retried. Status 302 refreshes the login before the retry, 480 gives up at once, and
// the rest go straight to errorPath().
void HttpProfileFun::slot_getVcardFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindVcard, pReply);
    if (!reader)
        return;
    switch (reader->status()) {
    case 200: {
        const VcardReplyReader vcard(reader->body(), CommonFun::getCompanyCode());
        switch (vcard.outcome()) {
        case VcardReplyReader::Card:
            // A contact who has left is only logged; the card is announced like any other.
            if (vcard.hasLeft())
                IMLOG_INFO << "根据服务端返回，此联系人已离职。isemployee=" << vcard.card().userId;
            emit signal_getVcardInfo(vcard.card());
            break;
        // A readable reply without a card counts as a success, and only the user id is passed on.
        case VcardReplyReader::NoCard:
            emit signal_getVcardInfoSuccess(m_vcardUserId);
            break;
        case VcardReplyReader::Refused: {
            noteRefusal(vcard.code(), reader->bodyText());
            emit signal_getVcardInfoFail(m_vcardUserId);
            // Only these codes are reported as business errors as well: -1210 goes out under
            // "lumex-vCard-20002", while a code outside the table stays in the monitor record
            // alone. The table is static, so it is built once.
            static const QMap<int, QString> tags {
                { -1209, QStringLiteral("lumex-vCard-20001") },
                { -1210, QStringLiteral("lumex-vCard-20002") },
                { -1211, QStringLiteral("lumex-vCard-20003") },
            };
            if (tags.contains(vcard.code()))
                reportBusinessError(tags.value(vcard.code()), reader->bodyText());
            break;
        }
        case VcardReplyReader::Unreadable:
            IMLOG_ERROR << "getVcard unreadable reply: " << vcard.error();
            emit signal_getVcardInfoFail(m_vcardUserId);
            break;
        }
        finish();
        break;
    }
    case 302:
        refreshLogin();
        errorPath(KindVcard, *reader, QStringLiteral("http error"), true);
        break;
    case 480:
        loginExpired();
        emit signal_getVcardInfoFail(m_vcardUserId);
        finish();
        break;
    default:
        errorPath(KindVcard, *reader, QStringLiteral("http error"), true);
        break;
    }
    // Reached after finish() too, which works because the deletion waits for the event loop.
    reportSample();
}

void HttpProfileFun::slot_updateVcardFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindUpdateVcard, pReply);
    if (!reader)
        return;
    const int status = reader->status();
    // Any status but 200 is reported here, ahead of the switch, which is why errorPath() gets
    // false below. A 200 is reported in its own case, after a refusal has been noted in the
    // record.
    if (status != 200) {
        setNetworkError(*reader);
        reportSample();
    }
    switch (status) {
    case 200: {
        const ProfileReplyReader::Reply reply = ProfileReplyReader::readCode(reader->body());
        // `readable` comes first: without it `code` says nothing about the service's answer. The
        // receiver then gets the status, "200", in place of a service code.
        if (!reply.readable) {
            IMLOG_ERROR << "updateVcard unreadable reply";
            emit signal_updateVcardFail(QString::number(status));
        } else if (reply.code == 0) {
            emit signal_updateVcard();
        } else {
            noteRefusal(reply.code, reader->bodyText());
            emit signal_updateVcardFail(QString::number(reply.code));
            if (reply.code == -1220)
                reportBusinessError(QStringLiteral("lumex-vCard-20004"), reader->bodyText());
            else if (reply.code == -1221)
                reportBusinessError(QStringLiteral("lumex-vCard-20005"), reader->bodyText());
        }
        finish();
        reportSample();
        break;
    }
    case 302:
        refreshLogin();
        errorPath(KindUpdateVcard, *reader, QStringLiteral("http error"), false);
        break;
    case 480:
        loginExpired();
        emit signal_updateVcardFail(QString::number(status));
        finish();
        break;
    // Ends at once, with neither a retry nor a call to the login server.
    case 999:
        emit signal_updateVcardFail(QString::number(status));
        finish();
        break;
    default:
        errorPath(KindUpdateVcard, *reader, QStringLiteral("http error"), false);
        break;
    }
}

void HttpProfileFun::slot_getUserLabelsFinished(QNetworkReply *pReply)
{
    finishLabelReply(KindGetLabels, pReply);
}

void HttpProfileFun::slot_addUserLabelsFinished(QNetworkReply *pReply)
{
    finishLabelReply(KindAddLabel, pReply);
}

void HttpProfileFun::slot_deleteLabelFinished(QNetworkReply *pReply)
{
    finishLabelReply(KindDeleteLabel, pReply);
}

void HttpProfileFun::slot_confirmLabelFinished(QNetworkReply *pReply)
{
    finishLabelReply(KindConfirmLabel, pReply);
}

// The common handling of the four label requests, whose slots differ only in the kind they pass.
// The kind selects the parser and the signals in readLabelReply() and the call to repeat in
// reissue().
void HttpProfileFun::finishLabelReply(int kind, QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> reader = takeReply(kind, reply);
    if (!reader)
        return;
    switch (reader->status()) {
    case 200:
        readLabelReply(kind, *reader);
        finish();
        break;
    case 302:
        refreshLogin();
        errorPath(kind, *reader, QStringLiteral("http error"), true);
        break;
    case 480:
        loginExpired();
        // Label failures carry no code, so an empty text is passed.
        emitFailure(kind, QString());
        finish();
        break;
    default:
        errorPath(kind, *reader, QStringLiteral("http error"), true);
        break;
    }
    reportSample();
}

// Called for status 200 only. It emits exactly one failure signal for an unreadable or refused
// reply, and the caller finishes in either case, so a refusal is not retried.
void HttpProfileFun::readLabelReply(int kind, const HttpReplyReader &reader)
{
    QMap<QString, QString> labels;
    LabelData added;
    ProfileReplyReader::Reply reply;
    // Deleting and confirming return nothing but a code, so they share the plain parser; `labels`
    // and `added` stay empty for them.
    if (kind == KindGetLabels)
        reply = ProfileReplyReader::readLabelList(reader.body(), &labels);
    else if (kind == KindAddLabel)
        reply = ProfileReplyReader::readAddedLabel(reader.body(), &added);
    else
        reply = ProfileReplyReader::readCode(reader.body());
    if (!reply.readable) {
        IMLOG_ERROR << "label reply unreadable, kind " << kind;
        emitFailure(kind, QString());
        return;
    }
    if (reply.code != 0) {
        noteRefusal(reply.code, reader.bodyText());
        IMLOG_ERROR << "was error,errorCode=" << reply.code
                    << " result=" << MonitorPrivacy::loggedBody(reader.bodyText());
        emitFailure(kind, QString());
        return;
    }
    switch (kind) {
    case KindGetLabels:
        // For another value of `confirm` the list is read and checked, but no signal is sent.
        if (m_confirm == QLatin1String("1"))
            emit signal_getConfirmLabels(m_labelUserId, labels);
        break;
    case KindAddLabel:
        // Filled from the request's own user id, so the receiver knows whose label was added.
        added.labelText1 = m_labelUserId;
        emit signal_addUserLabels(added);
        break;
    case KindDeleteLabel:
        emit signal_deleteLabel();
        break;
    case KindConfirmLabel:
        emit signal_confirmLabel();
        break;
    }
}

void HttpProfileFun::slot_getEmailsFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindEmails, pReply);
    if (!reader)
        return;
    switch (reader->status()) {
    case 200: {
        QString emails;
        const ProfileReplyReader::Reply reply
            = ProfileReplyReader::readEmails(reader->body(), &emails);
        // Both failures give two empty texts, so a receiver tells them from a success by the
        // missing ids.
        if (!reply.readable) {
            IMLOG_ERROR << "getEmails unreadable reply";
            emit signal_getEmailResult(QString(), QString());
        } else if (reply.code == 0) {
            emit signal_getEmailResult(emails, m_emailIds);
        } else {
            noteRefusal(reply.code, reader->bodyText());
            IMLOG_ERROR << "was error,errorCode=" << reply.code
                        << " result=" << MonitorPrivacy::loggedBody(reader->bodyText());
            emit signal_getEmailResult(QString(), QString());
            if (reply.code == -1230)
                reportBusinessError(QStringLiteral("lumex-vCard-20009"), reader->bodyText());
            else if (reply.code == -1231)
                reportBusinessError(QStringLiteral("lumex-vCard-20010"), reader->bodyText());
        }
        finish();
        break;
    }
    case 480:
        loginExpired();
        emit signal_getEmailResult(QString(), QString());
        finish();
        break;
    default: // 302 included: no refresh here
        errorPath(KindEmails, *reader, QStringLiteral("http error"), true);
        break;
    }
    reportSample();
}

void HttpProfileFun::slot_recordUserLoginInfoFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindLoginRecord, pReply);
    if (!reader)
        return;
    // Only the status counts; the sample is not reported.
    if (reader->status() == 200) {
        emit signal_recordUserLoginInfoFinished(true);
        finish();
    } else if (m_count > 3) {
        emit signal_recordUserLoginInfoFinished(false);
        finish();
    } else {
        // Any other status is sent again without a log entry or a login refresh, 302 and 480
        // included. The count and its limit are those of errorPath(). A timeout of this kind still
        // goes through slot_timeout(), which does report a sample.
        reissue(KindLoginRecord);
        ++m_count;
    }
}

void HttpProfileFun::slot_getUserResourceFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindUserResource, pReply);
    if (!reader)
        return;
    const QString errorPrefix = QStringLiteral("http：slot_getUserResourceFinished error");
    switch (reader->status()) {
    case 200: {
        // The session id comes from the request and is set before the read. On a failure a fresh,
        // empty record is sent instead, so half-read values do not get out.
        UserResourceData source;
        source.agentSessionId = m_agentSessionId;
        const ProfileReplyReader::Reply reply
            = ProfileReplyReader::readUserSource(reader->body(), &source);
        if (!reply.readable) {
            IMLOG_ERROR << "getUserResource unreadable reply";
            emit signal_UserResourceData(UserResourceData());
        } else if (reply.code == 0) {
            emit signal_UserResourceData(source);
        } else {
            noteRefusal(reply.code, reader->bodyText());
            IMLOG_ERROR << "was error,errorCode=" << reply.code
                        << " result=" << MonitorPrivacy::loggedBody(reader->bodyText());
            emit signal_UserResourceData(UserResourceData());
        }
        finish();
        break;
    }
    case 480:
        loginExpired();
        emit signal_UserResourceData(UserResourceData());
        finish();
        break;
    default: // 302 included: no refresh here
        errorPath(KindUserResource, *reader, errorPrefix, true);
        break;
    }
    reportSample();
}

void HttpProfileFun::slot_createDefaultHeadImageFinished(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(KindHeadImage, pReply);
    if (!reader)
        return;
    // 0 for success, else the status, the service's code, or -1 when there
    // was neither (no reply, or a body without a code).
    const int status = reader->status();
    // The body is parsed whatever the status, but its code counts only for 200.
    const ProfileReplyReader::Reply reply = ProfileReplyReader::readCode(reader->body());
    if (status == 200 && !reply.readable)
        IMLOG_ERROR << "createDefaultHeadImage unreadable reply";
    // Status 500 gives 500 and status 0 gives -1; for status 200 a readable code 0 gives 0 and an
    // unreadable body -1.
    emit signal_createDefaultHeadImage(status != 200 ? (status != 0 ? status : -1)
                                                     : (reply.readable ? reply.code : -1));
    finish();
}

// Independent of the form requests: it uses neither the timer nor the retry count and does not
// call finish(), so the object outlives the download and several may run side by side. `ownerId`
// travels as the transfer id and `tag` as the request kind.
void HttpProfileFun::downloadAvatar(const QString &ownerId, const QString &fileName,
                                    const QString &savedName, int tag)
{
    // The object is named as the facade's avatar download names it.
    const AvatarDownloadNames names = AvatarDownloadNames::of(fileName, false, savedName);
    HttpTransferRequest request;
    request.setType(kAvatarDownloadType);
    request.objectId = names.objectId;
    request.fileName = names.fileName;
    request.localPath = names.savePath;
    request.transferId = ownerId;
    request.userId = CommonFun::getCurrentUserId();
    request.requestKind = tag;

    // The transfer client ends itself after its one result; connected before
    // the start, as it may refuse the request at once.
    auto *transfer = new CHttpFunNew;
    // The result is passed on from signal to signal. If this object is deleted first, Qt drops the
    // connection and the result reaches no one through it, while the transfer, which has no parent
    // here, is not deleted along with it.
    connect(transfer, &CHttpFunNew::signal_httpRequestFinished, this,
            &HttpProfileFun::signal_downloadAvatarFinished);
    transfer->startRequest(request);
}
