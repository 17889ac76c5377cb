/*
 * Fetches the feature switches with one post and acts on the HTTP status of the reply. A 200 reply
 * is checked and read completely, then its limits and flags are stored through CommonFun and its
 * switches are emitted as a map. A 302 or 480 first informs the login object, if there is one.
 * Other failures go through fail, which pairs the failure signal with a business error in an order
 * its caller chooses. The object schedules its own deletion as soon as the reply arrives, so it
 * serves one fetch.
 */
#include "settings/httpfeaturecontrol.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"
#include "monitor/monitorrecord.h"

#include <QNetworkReply>
#include <QUrl>

#include <cmath>

namespace {

const QString kFeatureErrorTag = QStringLiteral("lumex-listCAuth-20001");

// Where a member of "auths" goes.
enum class SwitchUse { Map, ScreenPersons, VoicePersons, VoiceMics, VideoPersons, BigMeeting };

// One row of the table below. A number of 0 or more takes precedence and `name` may then be null;
// with -1 the name must be set. Rows with SwitchUse::Map end up in the emitted map, the others in
// a stored participant count.
struct SwitchEntry
{
    int number; // the switch number whose name it is, -1 for none
    const char *name; // the name of a member without a switch number
    SwitchUse use;
};

// The members of "auths" in the order they are read. "LIVE_TEST_SECOND" is
// read on its own; "FACE_ID" and "FEEDBACK" never come from this reply.
const SwitchEntry kSwitchEntries[] = {
    { 0, nullptr, SwitchUse::Map },
    { -1, "MUC_FILE_SIZE", SwitchUse::Map },
    { 2, nullptr, SwitchUse::Map },
    { -1, "PAN_SIZE", SwitchUse::Map },
    { 4, nullptr, SwitchUse::Map },
    { 5, nullptr, SwitchUse::Map },
    { 6, nullptr, SwitchUse::Map },
    { 7, nullptr, SwitchUse::Map },
    { 8, nullptr, SwitchUse::Map },
    { 9, nullptr, SwitchUse::Map },
    { 10, nullptr, SwitchUse::Map },
    { 11, nullptr, SwitchUse::Map },
    { 21, nullptr, SwitchUse::Map },
    { 22, nullptr, SwitchUse::Map },
    { 23, nullptr, SwitchUse::Map },
    { 24, nullptr, SwitchUse::Map },
    { -1, "VIDEO_CONFERENCE", SwitchUse::Map },
    { -1, "VOICE_CONFERENCE", SwitchUse::Map },
    { 12, nullptr, SwitchUse::Map },
    { 13, nullptr, SwitchUse::Map },
    { 14, nullptr, SwitchUse::Map },
    { 16, nullptr, SwitchUse::Map },
    { 19, nullptr, SwitchUse::Map },
    { 20, nullptr, SwitchUse::Map },
    { 25, nullptr, SwitchUse::Map },
    { 17, nullptr, SwitchUse::Map },
    { 18, nullptr, SwitchUse::Map },
    { 31, nullptr, SwitchUse::Map },
    { 32, nullptr, SwitchUse::Map },
    { 33, nullptr, SwitchUse::Map },
    { 34, nullptr, SwitchUse::Map },
    { 35, nullptr, SwitchUse::Map },
    { 42, nullptr, SwitchUse::Map },
    { 43, nullptr, SwitchUse::Map },
    { 44, nullptr, SwitchUse::Map },
    { 46, nullptr, SwitchUse::Map },
    { 45, nullptr, SwitchUse::Map },
    { 26, nullptr, SwitchUse::Map },
    { 27, nullptr, SwitchUse::Map },
    { 28, nullptr, SwitchUse::Map },
    { 30, nullptr, SwitchUse::Map },
    { 36, nullptr, SwitchUse::Map },
    { 37, nullptr, SwitchUse::Map },
    { 38, nullptr, SwitchUse::Map },
    { 39, nullptr, SwitchUse::Map },
    { 51, nullptr, SwitchUse::Map },
    { 52, nullptr, SwitchUse::Map },
    { -1, "SCREEN_PERSON_SIZE", SwitchUse::ScreenPersons },
    { -1, "VOICE_PERSON_SIZE", SwitchUse::VoicePersons },
    { -1, "VOICE_MIC_SIZE", SwitchUse::VoiceMics },
    { -1, "VIDEO_PERSON_SIZE", SwitchUse::VideoPersons },
    { -1, "Zo_VIDEO_MEETING_BIG_PERSON_SIZE", SwitchUse::BigMeeting },
    { 47, nullptr, SwitchUse::Map },
    { 41, nullptr, SwitchUse::Map },
    { 48, nullptr, SwitchUse::Map },
    { 49, nullptr, SwitchUse::Map },
    { 50, nullptr, SwitchUse::Map },
    { 53, nullptr, SwitchUse::Map },
    { 54, nullptr, SwitchUse::Map },
};

// The test is >= 0 because 0 is itself a switch number: { 0, nullptr } is looked up by number,
// while { -1, "PAN_SIZE" } yields "PAN_SIZE".
QString switchEntryName(const SwitchEntry &entry)
{
    return entry.number >= 0 ? AppContext::featureSwitchName(entry.number)
                             : QString::fromLatin1(entry.name);
}

// A switch value as text: a string, number or boolean; an array or object fails.
bool switchText(const Json::Value &value, QString *text)
{
    // Containers are refused before the conversion, so the result does not depend on how toText
    // treats them.
    if (value.isArray() || value.isObject())
        return false;
    bool failed = false;
    *text = JsonAccess::toText(value, QString(), &failed);
    return !failed;
}

// A member read as an integer, 0 when absent or null: a boolean is 0 or 1 and
// a whole real number its value. A real with a fraction (0.5 is neither 0 nor
// 1), a text, an array or an object is no integer.
bool integerOf(const Json::Value &value, qint64 *number)
{
    // Only real numbers need this test: 2.0 equals its truncated value and passes on, 0.5 does not
    // and fails. Other types are left to toInt64.
    if (value.type() == Json::realValue && value.asDouble() != std::trunc(value.asDouble()))
        return false;
    bool failed = false;
    *number = JsonAccess::toInt64(value, 0, &failed);
    return !failed;
}

} // namespace

HttpFeatureControl::HttpFeatureControl(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
{
    connect(m_session, &CHttpSession::finished, this, &HttpFeatureControl::slot_getFeatureListDone);
}

HttpFeatureControl::~HttpFeatureControl() = default;

// The connection to the finish slot is already made in the constructor, so a caller only has to
// connect to the result signal before calling this.
void HttpFeatureControl::getFeatureList()
{
    const QString endpoint = getUrlCenterCauthListCAuth();
    const QString fullUrl = endpoint + QStringLiteral("?dcType=pc");
    const QNetworkRequest request = HttpClientSupport::formRequest(QUrl(fullUrl));
    requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    m_sample.url = endpoint;
    // The post has an empty body, so the sample's body field holds the full address with its
    // query, while its url field holds the bare endpoint.
    m_sample.requestBody = fullUrl;
    m_errorRecord.logTime = monitorTimeNow();
    m_errorRecord.module = QStringLiteral("listCAuth");
    m_errorRecord.activityName = QStringLiteral("Functioncontrol");
    m_errorRecord.errorInterface = request.url().toString();
    AppContext *context = CommonFun::getAppContext();
    m_session->post(context ? context->prepareRequest(request) : request, QString());
}

void HttpFeatureControl::slot_getFeatureListDone(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    // Scheduled before the status is examined, because the branches below return at different
    // points, one of them without a signal. Both objects remain valid until control returns to the
    // event loop.
    deleteLater();
    HttpClientSupport::fillSample(&m_sample, requestStartMs, reader);
    HttpClientSupport::reportSample(&m_sample);

    // Stays null without an application context, so the branches test it before use.
    CPassportLoginServer *holder = nullptr;
    if (AppContext *context = CommonFun::getAppContext())
        holder = context->getPassportLoginServer();

    switch (reader.status()) {
    case 200: {
        // The start value -1 is replaced by integerOf: a missing or null "code" reads as 0 and is
        // accepted.
        qint64 code = -1;
        QMap<QString, QString> switches;
        // The order matters: the root is read only from an answered reply, and applyReply, which
        // stores values, runs only once the code is known to be 0.
        if (reader.isAnswered() && integerOf(reader.root()["code"], &code) && code == 0
            && applyReply(reader.root(), &switches)) {
            // Emitted after applyReply has stored its values, so a receiver that reads the limits
            // or watermark flags through CommonFun finds the new ones.
            emit signal_getFeatureListDone(true, switches);
            return;
        }
        fail(reader, false);
        return;
    }
    case 302:
        // The refresh is requested before the failure is announced. This fetch is not repeated
        // here; it still ends as a failure.
        if (holder)
            holder->ManualRefreshAuthID();
        fail(reader, true);
        return;
    case 480:
        // The login is over: the request ends with no result and no business
        // error. The holder waits for none (a failure would change nothing
        // there), and the client still goes.
        if (holder)
            holder->UserOverdue();
        return;
    default:
        fail(reader, true);
        return;
    }
}

// Works in two phases, reading and checking first, storing second. On false, `switches` may
// already hold some entries, so the caller must not pass it on.
bool HttpFeatureControl::applyReply(const Json::Value &root, QMap<QString, QString> *switches)
{
    const Json::Value &auths = root["auths"];
    const Json::Value &companySetting = root["companySetting"];
    // A missing object is accepted: lookups in a null value give null, so its members count as
    // absent. Another type is refused here, because jsoncpp treats a lookup by name in it as an
    // error.
    if ((!auths.isNull() && !auths.isObject())
        || (!companySetting.isNull() && !companySetting.isObject()))
        return false;

    // Everything is read before anything is stored, so a bad member changes nothing.
    QMap<SwitchUse, qint64> counts;
    for (const SwitchEntry &entry : kSwitchEntries) {
        const QString name = switchEntryName(entry);
        const Json::Value &value = auths[name.toStdString()];
        // An absent or null member is left out of the map altogether, so receivers must cope with
        // a missing key.
        if (value.isNull())
            continue;
        QString text;
        if (!switchText(value, &text))
            return false;
        if (entry.use == SwitchUse::Map)
            switches->insert(name, text);
        else
            counts.insert(entry.use, qint64(text.toInt()));
    }
    // Unlike the counts, this value is stored even when it is 0, so a reply without the member
    // resets it. A text that is no integer also gives 0.
    qint64 liveTestSeconds = 0;
    const Json::Value &liveTest = auths["LIVE_TEST_SECOND"];
    if (!liveTest.isNull()) {
        QString text;
        if (!switchText(liveTest, &text))
            return false;
        liveTestSeconds = text.toInt();
    }
    // Any non-zero status turns the group watermark on, so 2 acts like 1. A missing member reads
    // as 0, meaning off.
    qint64 roomWatermark = 0;
    if (!integerOf(companySetting["roomWatermarkStatus"], &roomWatermark))
        return false;
    bool failed = false;
    const bool singleWatermark
        = JsonAccess::toBool(companySetting["singleSessionWatermark"], false, &failed);
    if (failed)
        return false;

    using Setter = void (*)(qint64);
    // Needs an entry for each SwitchUse other than Map. For a missing key QMap::value returns a
    // null function pointer, and the loop below would call it.
    const QMap<SwitchUse, Setter> setters {
        { SwitchUse::ScreenPersons, &CommonFun::setScreenPersonLimit },
        { SwitchUse::VoicePersons, &CommonFun::setVoicePersonLimit },
        { SwitchUse::VoiceMics, &CommonFun::setVoiceMicLimit },
        { SwitchUse::VideoPersons, &CommonFun::setVideoPersonLimit },
        { SwitchUse::BigMeeting, &CommonFun::setBigMeetingPersonLimit },
    };
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Only positive counts are stored. "25" sets the limit to 25, while "0", "-1" or a text
        // that is no integer, which toInt turns into 0, leaves the earlier limit in place.
        if (it.value() > 0)
            setters.value(it.key())(it.value());
    }
    // From here on values are overwritten on each successful reply: without "companySetting" both
    // watermarks are switched off.
    CommonFun::setGroupWatermarkOn(roomWatermark != 0);
    CommonFun::setSingleChatWatermarkOn(singleWatermark);
    CommonFun::setLiveTestSeconds(liveTestSeconds);
    return true;
}

// Emits exactly one failure signal with an empty map and reports exactly one business error. With
// `reportFirst` the monitor is told before the receivers run, otherwise after them; 200 replies
// use the second order, the other statuses the first.
void HttpFeatureControl::fail(const HttpReplyReader &reader, bool reportFirst)
{
    if (reportFirst)
        HttpClientSupport::reportBusinessError(&m_errorRecord, kFeatureErrorTag, reader.bodyText());
    emit signal_getFeatureListDone(false, QMap<QString, QString>());
    if (!reportFirst)
        HttpClientSupport::reportBusinessError(&m_errorRecord, kFeatureErrorTag, reader.bodyText());
}
