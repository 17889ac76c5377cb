/*
 * Asks the version endpoint whether the client should update and reports the answer through
 * signal_CheckVersionResult. checkVersion sends one GET and starts a timer; reply and timeout both
 * end in slot_CheckVersionResult, which emits the signal once, reports a monitoring sample and
 * schedules the object's own deletion. An object therefore serves a single check and must be
 * created with new. Gray-release details found in an accepted reply go to AppContext before the
 * signal is emitted.
 */
#include "settings/chttpcheckversion.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "json/jsonaccess.h"
#include "monitor/monitorrecord.h"

#include <QNetworkReply>
#include <QUrl>

namespace {

const QString kVersionErrorTag = QStringLiteral("lumex-version-20001");

// The download address: "classdownUrl", else "districtUrl", else "url".
QString downloadUrlOf(const QString &classdownUrl, const QString &districtUrl, const QString &url)
{
    // The first address that is not empty wins: with classdownUrl empty and both others set, the
    // result is districtUrl.
    if (!classdownUrl.isEmpty())
        return classdownUrl;
    if (!districtUrl.isEmpty())
        return districtUrl;
    return url;
}

// The texts and sizes a version reply describes, read with one failure flag.
struct VersionFields
{
    explicit VersionFields(const Json::Value &object)
    {
        versionNo = JsonAccess::toText(object["versionNo"], QString(), &failed);
        update = JsonAccess::toText(object["isupdate"], QString(), &failed);
        changeLog = JsonAccess::toText(object["changeLog"], QString(), &failed);
        imName = JsonAccess::toText(object["imName"], QString(), &failed);
        // Read ahead of downloadUrl, which falls back on it.
        url = JsonAccess::toText(object["url"], QString(), &failed);
        downloadUrl
            = downloadUrlOf(JsonAccess::toText(object["classdownUrl"], QString(), &failed),
                            JsonAccess::toText(object["districtUrl"], QString(), &failed), url);
        // Only an integer counts as a size; anything else is 0.
        bool notInteger = false;
        // A flag of its own keeps a bad size out of failed, so the reply stays usable with a size
        // of 0, whereas an unreadable text spoils it.
        versionSize = JsonAccess::toInt64Strict(object["versionSize"], 0, &notInteger);
        if (notInteger)
            versionSize = 0;
    }

    // Shared by the text reads above. Its initialiser runs before the constructor body, so the
    // reads start from false.
    bool failed = false;
    QString versionNo;
    QString update;
    QString changeLog;
    QString imName;
    QString url;
    QString downloadUrl;
    qint64 versionSize = 0;
};

// A "grayRelease" that is missing, null or an object of readable members.
bool grayReleaseUsable(const Json::Value &root)
{
    const Json::Value &gray = root["grayRelease"];
    // isObject must come first, since VersionFields looks members up by name and jsoncpp allows
    // that only on an object or null.
    return gray.isNull() || (gray.isObject() && !VersionFields(gray).failed);
}

// Stores the reply's gray-release record when it names a download address.
void storeGrayRelease(const Json::Value &root)
{
    const Json::Value &gray = root["grayRelease"];
    AppContext *context = CommonFun::getAppContext();
    if (!gray.isObject() || !context)
        return;
    // fields.failed is not looked at here, because slot_CheckVersionResult lets a reply come this
    // far only after grayReleaseUsable accepted it.
    const VersionFields fields(gray);
    // Without a "url" nothing is set, so AppContext keeps its earlier gray-release values as a
    // whole instead of a mixture of old and new.
    if (fields.url.isEmpty())
        return;
    context->setGrayVersionNo(fields.versionNo);
    context->setGrayImName(fields.imName);
    context->setGrayDownloadUrl(fields.downloadUrl);
    context->setGrayUrl(fields.url);
    context->setGrayChangeLog(fields.changeLog);
    context->setGrayVersionSize(fields.versionSize);
}

} // namespace

CHttpCheckVersion::CHttpCheckVersion(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
{
    m_timer.setSingleShot(true);
    m_errorRecord.module = QStringLiteral("version");
    m_errorRecord.activityName = QStringLiteral("Clientversioninterface");
    connect(m_session, &CHttpSession::finished, this, &CHttpCheckVersion::slot_CheckVersionResult);
    connect(&m_timer, &QTimer::timeout, this, &CHttpCheckVersion::slot_CheckVersionTimeOut);
}

CHttpCheckVersion::~CHttpCheckVersion() = default;

// Call it once per object: after the first result m_done is set, and a later reply would be
// dropped without a signal.
void CHttpCheckVersion::checkVersion()
{
    const QString endpoint = getUrlCenterClientVersionCheck();
    // The version and the address are percent-encoded, so a character such as & in them cannot
    // split the query.
    const QString query = QStringLiteral("?platformId=PC&usId=tovane&versionNo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CommonFun::getClientVersionString()))
        + QStringLiteral("&ip=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CommonFun::getLocalIpAddress()))
        + QStringLiteral("&isAuto=true");
    const QNetworkRequest request = HttpClientSupport::formRequest(QUrl(endpoint + query));

    // Taken just before the request goes out, as fillSample later works with this start time.
    m_requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    // The sample and the error record get the endpoint without its query, so the local address is
    // not part of these fields.
    m_sample.url = endpoint;
    m_errorRecord.logTime = monitorTimeNow();
    m_errorRecord.errorInterface = endpoint;
    m_session->get(request);
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

// Emits nothing itself. The abort leads to the result slot, so a timeout takes the same failure
// path as other replies without status 200.
void CHttpCheckVersion::slot_CheckVersionTimeOut()
{
    m_timer.stop();
    // The aborted reply comes back to slot_CheckVersionResult without a status.
    m_session->abort();
}

void CHttpCheckVersion::slot_CheckVersionResult(QNetworkReply *reply)
{
    m_timer.stop();
    const HttpReplyReader reader(reply);
    // The deletion waits for the event loop, so the reply outlives this call. It stands before the
    // m_done check so that a late reply is released too.
    reply->deleteLater();
    if (m_done)
        return;
    m_done = true;
    // Also deferred, so the members can still be used down to the last line. Scheduling it here
    // covers all the branches below.
    deleteLater();
    HttpClientSupport::fillSample(&m_sample, m_requestStartMs, reader);

    if (reader.status() == 200) {
        const HttpReplyReader::ResultCode code = reader.codeText();
        // A code that could not be read becomes an empty text, which matches neither known code
        // and so ends as a business error.
        const QString codeText = code.ok ? code.text : QString();
        bool answered = false;
        const bool known = codeText == QLatin1String("0") || codeText == QLatin1String("1000");
        // A malformed "grayRelease" spoils even a reply with a known code: it stays unanswered and
        // is reported below.
        if (known && grayReleaseUsable(reader.root())) {
            // Code "1000" brings gray-release data but no update, so listeners get a failure.
            // Marking it answered keeps it from being reported as an error.
            if (codeText == QLatin1String("1000")) {
                storeGrayRelease(reader.root());
                emitFailure();
                answered = true;
            } else {
                answered = emitSuccess(reader.root());
            }
        }
        // Also reached when emitSuccess returned false. It emitted nothing in that case, so the
        // failure sent here is still the only signal.
        if (!answered) {
            m_sample.resultCode = codeText;
            m_sample.errorText = reader.bodyText();
            HttpClientSupport::reportBusinessError(&m_errorRecord, kVersionErrorTag,
                                                   reader.bodyText());
            emitFailure();
        }
    } else {
        // Status 999 is left out of the error report, but listeners still get the failure and the
        // sample is still sent.
        if (reader.status() != 999)
            HttpClientSupport::reportBusinessError(&m_errorRecord, kVersionErrorTag,
                                                   reader.bodyText());
        emitFailure();
    }
    // Comes last because the branch for unanswered replies still adds the result code and error
    // text to the sample.
    HttpClientSupport::reportSample(&m_sample);
}

// Returns false before anything is stored or emitted if a member cannot be read, which leaves the
// caller free to report the error and send the failure.
bool CHttpCheckVersion::emitSuccess(const Json::Value &root)
{
    const VersionFields fields(root);
    // Carries the result of the text reads on, so one check covers them and the two numbers.
    bool failed = fields.failed;
    const qint64 postponeTime = JsonAccess::toInt64(root["postponeTime"], 0, &failed);
    const qint64 type = JsonAccess::toInt64(root["type"], 0, &failed);
    if (failed)
        return false;
    // Stored before the signal, so a directly connected slot already finds the new values in
    // AppContext.
    storeGrayRelease(root);
    // Only the exact text "Y" announces an update; "y" or a missing member gives false.
    emit signal_CheckVersionResult(true, fields.versionNo, fields.update == QLatin1String("Y"),
                                   fields.changeLog, fields.downloadUrl, fields.imName, fields.url,
                                   postponeTime, type, fields.versionSize);
    return true;
}

// The leading false marks the failure. The type is -1 here, while a successful reply without a
// "type" gives 0.
void CHttpCheckVersion::emitFailure()
{
    emit signal_CheckVersionResult(false, QString(), false, QString(), QString(), QString(),
                                   QString(), 0, -1, 0);
}
