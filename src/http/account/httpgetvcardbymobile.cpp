/*
 * Fetches the accounts that belong to a mobile number and hands them over as one list.
 * getVcardByMobile keeps the number and starts the request and a timer; then slot_OnRequestFinish
 * parses the reply through readVcards, or slot_OnRequestTimeOut aborts it. Both slots emit the
 * kept number, so a receiver can match the answer to its question. The list is delivered whole or
 * empty, not in part.
 */
#include "account/httpgetvcardbymobile.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"

HttpGetVcardByMobile::HttpGetVcardByMobile(QObject *parent)
    : QObject(parent)
{
    // The list type must be registered by name for queued connections to carry it.
    qRegisterMetaType<QList<MULTIPLEVCARD>>("QList<MULTIPLEVCARD>");
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpGetVcardByMobile::slot_OnRequestTimeOut);
}

void HttpGetVcardByMobile::getVcardByMobile(const QString &mobileNumber)
{
    mobile = mobileNumber;
    m_session = HttpClientSupport::postForm(this, getUrlCenterUserGetVCardsByMobile(),
                                            { { QStringLiteral("mobile"), mobileNumber } },
                                            IMLOG_LOCATION, false);
    connect(m_session, &CHttpSession::finished, this, &HttpGetVcardByMobile::slot_OnRequestFinish);
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

bool HttpGetVcardByMobile::readVcards(const Json::Value &root, QList<MULTIPLEVCARD> *vcards) const
{
    const Json::Value &data = root["data"];
    // JsonCpp gives a null value for a missing member of a const object, so an absent "data" and
    // an explicit null both count as success with no accounts.
    if (data.isNull())
        return true;
    // The type is checked before the lookup below, because JsonCpp does not allow a member lookup
    // by name on a text, number or array.
    if (!data.isObject())
        return false;
    const Json::Value &list = data["dataList"];
    if (list.isNull())
        return true;
    if (!list.isArray())
        return false;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value &entry = list[i];
        MULTIPLEVCARD vcard;
        // One bad entry fails the whole reply. If the third of three is wrong, two are already in
        // the output list, so the caller must drop that list when this returns false.
        if (!entry.isObject()
            || !HttpClientSupport::readTexts(entry,
                                             { { "companyCode", &vcard.companyCode },
                                               { "companyName", &vcard.companyName },
                                               { "employeeCode", &vcard.employeeCode },
                                               { "userId", &vcard.userId },
                                               { "status", &vcard.status } }))
            return false;
        bool failed = false;
        // A wrong type is reported through the separate flag, since false is also a valid value.
        vcard.activated = JsonAccess::toBool(entry["activated"], false, &failed);
        if (failed)
            return false;
        // The number is the one asked for; it is not read from the entry.
        vcard.mobile = mobile;
        vcards->append(vcard);
    }
    return true;
}

void HttpGetVcardByMobile::slot_OnRequestFinish(QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> answered
        = HttpClientSupport::takeGuardedReply(this, m_timer, timedOut, reply);
    if (!answered)
        return; // aborted by this client's own time-out: already answered
    const HttpReplyReader &reader = *answered;
    // The service may leave "code" out: it then reads as 0.
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    // The reply lists every enterprise account of the user's number: its
    // size and code are logged, not the accounts.
    HttpClientSupport::logReplySummary(reader, code.number, IMLOG_LOCATION);
    QList<MULTIPLEVCARD> vcards;
    // code.ok is tested first, so readVcards sees just replies with a usable code. The failure
    // branch sends a new list and not the partly filled one.
    if (code.ok && readVcards(reader.root(), &vcards))
        emit signal_OnRequestFinish(true, int(code.number), vcards, mobile);
    else
        emit signal_OnRequestFinish(false, 0, QList<MULTIPLEVCARD>(), mobile);
}

void HttpGetVcardByMobile::slot_OnRequestTimeOut()
{
    // The flag must be up before the abort: if the session finishes during it,
    // slot_OnRequestFinish returns without a second signal.
    timedOut = true;
    m_session->abort();
    m_timer.stop();
    deleteLater();
    emit signal_OnRequestFinish(false, 0, QList<MULTIPLEVCARD>(), mobile);
}
