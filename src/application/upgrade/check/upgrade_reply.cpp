// The version reply: reading it, keeping what it says and deciding.
#include "upgrade.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "dialogs/updateissearching.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "monitor/monitorprivacy.h"
#include "settings/usersettingdata.h"
#include "upgradedecision.h"
#include "upgradelog.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>

#include <json/value.h>

#include <cmath>
#include <limits>

namespace {

// Only selects the wording of the failure box; it does not change which path a reply takes.
const int kServiceUnavailable = 999;

// A text key as the reply gives it: numbers and booleans as their text; an
// object or array (or anything else unreadable) reads as missing.
QString replyText(const Json::Value &object, const char *key)
{
    bool failed = false;
    const QString text = JsonAccess::toText(object[key], QString(), &failed);
    return failed ? QString() : text;
}

// A number's whole part, a boolean 0 or 1; anything else, or a value outside
// [low, high], is missing (0).
qint64 replyWholeNumber(const Json::Value &value, double low, double high)
{
    // Booleans are handled before the numeric tests, so true counts as 1 whatever the bounds are.
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.isInt64())
        return value.asInt64() >= low && value.asInt64() <= high ? value.asInt64() : 0;
    // Takes fractions and values too large for int64. The range is checked before the cast,
    // because converting an out-of-range double to an integer is undefined. With the postpone
    // bounds, 90.7 gives 90 and 1e19 gives 0.
    if (value.isDouble()) {
        const double whole = std::trunc(value.asDouble());
        return std::isfinite(whole) && whole >= low && whole <= high ? qint64(whole) : 0;
    }
    return 0;
}

// Uses the same order as slot_download; keep the two in step.
QString chosenDownloadUrl(const QString &classdownUrl, const QString &districtUrl,
                          const QString &url)
{
    if (!classdownUrl.isEmpty())
        return classdownUrl;
    if (!districtUrl.isEmpty())
        return districtUrl;
    return url;
}

} // namespace

// Ends one query: closes the search popup, reports the monitoring sample, then either shows a
// failure box or passes the body to jsonReceive. Login flags are sent only from jsonReceive, so a
// network error or an empty body sends none.
void upGrade::slot_finishGetVersion(QNetworkReply *reply)
{
    // Closed before anything else, so the application-modal popup is gone when a result box opens.
    if (m_searching)
        m_searching->closePopup();
    const HttpReplyReader reader(reply);
    HttpClientSupport::fillSample(&m_sample, m_requestStartMs, reader);
    HttpClientSupport::reportSample(&m_sample);
    // Emptied after reporting, so nothing from this reply carries over into the next query's
    // sample.
    m_sample = HttpMonitorRecord();
    const QString text = reader.bodyText();
    // The reply is not destroyed at once, so the reader can still be asked for status and error
    // below.
    reply->deleteLater();
    const int status = reader.status();
    UPGRADE_LOG(3) << "upGrade::slot_finishGetVersion:finishGetVersion httpcode=" << status
                   << ",result=" << MonitorPrivacy::loggedBody(text);

    if (reader.networkError() != QNetworkReply::NoError) {
        UPGRADE_LOG(3) << "upGrade::slot_finishGetVersion:finishGetVersion networkError="
                       << int(reader.networkError());
        // A failure box from an earlier query is still open in its nested loop; a second one would
        // stack on top of it.
        if (m_errorBoxShown) {
            UPGRADE_LOG(3) << "ErrorMessage is showing";
            return;
        }
        if (m_isAuto) {
            m_errorBoxShown = false;
            return;
        }
        showFailureBox(status == kServiceUnavailable ? tr("serviceUnavailableTryAgainLater")
                                                     : tr("versiondetectedfailed") + QChar(0xFF01));
        return;
    }
    // Without a network error, any non-empty body is parsed whatever the status code; the status
    // matters only for the wording when the body is empty.
    if (!text.isEmpty()) {
        jsonReceive(text);
        return;
    }
    if (!m_errorBoxShown && !m_isAuto)
        showFailureBox(status == kServiceUnavailable ? tr("serviceUnavailableTryAgainLater")
                                                     : tr("connectupdateservererror"));
}

// Copies the reply into members, then hands the gray release to the application context and works
// out m_grayNewer. A missing text key clears its member, so values from an earlier reply do not
// linger there.
void upGrade::readReply(const Json::Value &root)
{
    m_versionNo = replyText(root, "versionNo");
    replyText(root, "msg");
    m_isUpdate = replyText(root, "isupdate");
    // Only a whole number that fits 32 bits is a size; else the last one stays.
    const Json::Value &size = root["versionSize"];
    if (size.isInt() && !size.isBool())
        m_versionSize = size.asInt();
    m_changeLog = replyText(root, "changeLog");
    m_url = replyText(root, "url");
    m_classdownUrl = replyText(root, "classdownUrl");
    m_districtUrl = replyText(root, "districtUrl");
    m_imName = replyText(root, "imName");
    // The bounds keep the conversions inside qint64 and int.
    m_postponeTime = replyWholeNumber(root["postponeTime"], -9.2e18, 9.2e18);
    // A missing or unreadable type becomes 0, not the initial -1; both select the normal release's
    // no-reminder keys.
    m_type = int(replyWholeNumber(root["type"], std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));

    // Reset before the early returns, so a reply without a gray release cannot inherit the last
    // one's result.
    m_grayNewer = false;
    const Json::Value &gray = root["grayRelease"];
    if (!gray.isObject())
        return;
    const QString grayUrl = replyText(gray, "url");
    // A gray release without a general address counts as absent, and the context keeps the gray
    // values it had.
    if (grayUrl.isEmpty())
        return;
    const QString grayVersion = replyText(gray, "versionNo");
    const Json::Value &graySize = gray["versionSize"];
    if (AppContext *context = CommonFun::getAppContext()) {
        context->setGrayVersionNo(grayVersion);
        context->setGrayImName(replyText(gray, "imName"));
        // The general address is known to be non-empty here, so the chosen one is too.
        context->setGrayDownloadUrl(chosenDownloadUrl(replyText(gray, "classdownUrl"),
                                                      replyText(gray, "districtUrl"), grayUrl));
        context->setGrayUrl(grayUrl);
        context->setGrayChangeLog(replyText(gray, "changeLog"));
        context->setGrayVersionSize(graySize.isInt64() && !graySize.isBool() ? graySize.asInt64()
                                                                             : 0);
    }
    const QString ini = usersInfoIni();
    // The gray release has its own no-reminder pair, separate from the normal and beta ones. The
    // comparison runs even when there is no context to store the details in.
    m_grayNewer = UpgradeDecision::grayIsNewer(
        grayVersion, CommonFun::getClientVersion(),
        CommonFun::readConfigValue(ini, QStringLiteral("/grayNowayTip/ischeaked"), QString())
            .toString(),
        CommonFun::readConfigValue(ini, QStringLiteral("/grayNoTipVersion/versionNum"), QString())
            .toString());
}

// Turns the reply text into actions: parse, store, gather the facts, decide, then send flags and
// events and open at most one window. Text that is not a JSON object leaves the stored fields
// untouched.
void upGrade::jsonReceive(QString data)
{
    UPGRADE_LOG(3) << "entry fun upGrade::jsonReceive(QString data)";
    UPGRADE_LOG(3) << "upGrade::jsonReceive() jsondata" << data;
    Json::Value root;
    if (!JsonAccess::parseObject(data, &root)) {
        // A manual check then ends without a word.
        if (!m_manual)
            MainEventProcess::sendUpgradeInfoToLogin(false);
        return;
    }
    const QString code = replyText(root, "code");
    readReply(root);

    // Stored before the signal below, so directly connected receivers already find the new version
    // in the settings.
    if (UserSettingData *settings = CommonFun::getUserSettings())
        settings->strNewestVersion = m_versionNo;
    emit MainSignalSender::instance()->signal_receiveNewVersion();
    UpgradeDecision::Facts facts;
    facts.clientVersion = getVersion();
    // Remembered for slot_writeTipVersion, which records this version when the user asks for no
    // more reminders.
    m_offeredVersion = m_versionNo;

    facts.manual = m_manual;
    facts.code = code;
    facts.version = m_versionNo;
    facts.update = m_isUpdate;
    facts.type = m_type;
    facts.grayNewer = m_grayNewer;
    const QString ini = usersInfoIni();
    // The keys depend on m_type, so readReply must have run first.
    facts.noTipChecked
        = CommonFun::readConfigValue(ini, UpgradeDecision::noTipCheckedKey(m_type), QString())
              .toString();
    facts.noTipVersion
        = CommonFun::readConfigValue(ini, UpgradeDecision::noTipVersionKey(m_type), QString())
              .toString();

    const UpgradeDecision decision = UpgradeDecision::decide(facts);
    // Flags and the gray event go out before any window opens, because a window's nested loop
    // would hold them back until the user closes it.
    for (const bool flag : decision.loginFlags)
        MainEventProcess::sendUpgradeInfoToLogin(flag);
    if (decision.grayEvent)
        MainEventProcess::sendEvent4207();
    // Must stay the last step: a window's nested loop may delete this object, so no member is
    // touched afterwards.
    switch (decision.window) {
    case UpgradeDecision::Window::Forced:
        showUpgradeLog();
        break;
    case UpgradeDecision::Window::Offer:
        offer();
        break;
    case UpgradeDecision::Window::Latest:
        showNewestVersion();
        break;
    case UpgradeDecision::Window::QueryFailed:
        showQueryFailed();
        break;
    case UpgradeDecision::Window::None:
        break;
    }
}
