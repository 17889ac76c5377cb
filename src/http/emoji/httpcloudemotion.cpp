/*
 * Sends one of six emoticon operations as a form post and turns its end into that operation's
 * signal. The public methods build the form and hand it to start(), which notes the operation in
 * m_operation; the parsing, the report tags and the signal are all chosen by that field later. A
 * reply goes through slot_requestFinished(), parseAnswer() and readPayload(), while a stalled
 * request ends in slot_oprateTimeOut(). Both ways ask m_call first whether the request is still
 * open, so that one of them answers, and both close it with end() as their last step.
 */
#include "emoji/httpcloudemotion.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/safebasename.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QStandardPaths>

#include <limits>

namespace {

const int kStatusOk = 200;
const int kStatusLoginExpired = 480;
// The cloud set and the promotion set answer 4 when the client's set is current.
const qint64 kSetUnchanged = 4;
// The refusal of an add that replyTag() reports under a tag of its own.
const qint64 kAddOversize = 20020;

ServiceClientCall::Options cloudCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    // "code" may come as a number or as a decimal text; a missing one reads
    // as 0.
    options.codeAsText = true;
    // 480 is handled here: the login server is told, and the request still
    // ends in its failure signal. A 302 is a failed status like any other.
    options.passportBranches = false;
    options.guardMs = HttpCloudEmotion::kGuardMs;
    return options;
}

// Gives <app data>/designEmotion/<user>/<leaf>/. The closing slash matters, because readRecords()
// appends the file name directly. The constructor calls this once per folder, so the paths keep
// the user who was current when the object was made.
QString emotionFolder(const QString &leaf)
{
    const QString base
        = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .absoluteFilePath();
    return base + QLatin1String("/designEmotion/") + safeBaseName(CommonFun::getCurrentUserId())
        + QLatin1Char('/') + leaf + QLatin1Char('/');
}

// The version as the service takes it: a 32-bit decimal, else 0.
qint64 versionNumber(const QString &version)
{
    bool ok = false;
    // "12" gives 12; an empty text, "abc" and "3000000000", which is beyond a 32-bit int, all give
    // 0.
    const int number = version.toInt(&ok);
    return ok ? number : 0;
}

// A JSON string holding `value`, quoted and escaped.
QString jsonText(const QString &value)
{
    return JsonAccess::writeCompact(JsonAccess::fromText(value));
}

// The ids "a" and "b" become [{"requestId":"a"},{"requestId":"b"}], in the order of the list; an
// empty list becomes []. The text is joined by hand, so each id has to pass through jsonText() or
// a quote in it would break the array.
QString requestIdItems(const QStringList &requestIds)
{
    QStringList items;
    items.reserve(requestIds.size());
    for (const QString &id : requestIds)
        items.append(QLatin1String("{\"requestId\":") + jsonText(id) + QLatin1Char('}'));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Describes one picture to the service by its request id, size and file name. The name is taken
// from the path that fixImageSuffix() returns, not from the record, so it matches the file after a
// rename. Height and width travel as JSON texts, "64" and not 64, and a null image gives "0" for
// both.
QString addItem(const CloudEmotionData &record)
{
    // A wrongly named picture is renamed to its real format first.
    const QString path = CommonFun::fixImageSuffix(record.imagePath, QString(), true);
    // The user's own picture: XPM too, as the emoticon panel adds it.
    const QImage image
        = BoundedImageReader::read(path, QByteArray(), BoundedImageReader::AddedByUser);
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    return QLatin1String("{\"requestId\":") + jsonText(record.requestId)
        + QLatin1String(",\"height\":") + jsonText(QString::number(image.height()))
        + QLatin1String(",\"width\":") + jsonText(QString::number(image.width()))
        + QLatin1String(",\"fileName\":") + jsonText(fileName) + QLatin1Char('}');
}

// "version": a JSON integer in decimal; missing or null gives an empty text;
// anything else is a wrong type.
bool readVersion(JsonReader &data, QString *version)
{
    const Json::Value &value = data.value("version");
    if (value.isNull())
        return true;
    if (value.type() == Json::intValue) {
        *version = QString::number(value.asInt64());
        return true;
    }
    // An unsigned value fits up to 9223372036854775807; one more falls through to false, as do a
    // real and a text such as "12". The caller learns of it from the return value, and the whole
    // reply then counts as unreadable.
    if (value.type() == Json::uintValue && value.isInt64()) {
        *version = QString::number(value.asInt64());
        return true;
    }
    return false;
}

} // namespace

HttpCloudEmotion::HttpCloudEmotion(QObject *parent)
    : QObject(parent)
    , m_call(this, cloudCallOptions())
    , m_cloudFolder(emotionFolder(QStringLiteral("cloud")))
    , m_promotionFolder(emotionFolder(QStringLiteral("promption")))
{
    // Lets the record list travel as a signal argument over queued connections, which look the
    // type up by this name.
    qRegisterMetaType<QList<CloudEmotionData>>("QList<CloudEmotionData>");
    m_call.setTimeoutSlot(this, &HttpCloudEmotion::slot_oprateTimeOut);
}

HttpCloudEmotion::~HttpCloudEmotion() = default;

void HttpCloudEmotion::getCloudEmotionList(const QString &version)
{
    start(GetCloudEmotionList, getUrlCenterEmojiOperateDownloadAllEmoji(),
          ServiceClientCall::Form()
              .text(QStringLiteral("userId"), CommonFun::getCurrentUserId())
              .number(QStringLiteral("version"), versionNumber(version)));
}

void HttpCloudEmotion::addCloudEmotion(const QList<CloudEmotionData> &records)
{
    QStringList items;
    items.reserve(records.size());
    // addItem() opens each picture on the calling thread, so nothing is posted until all of them
    // have been measured.
    for (const CloudEmotionData &record : records)
        items.append(addItem(record));
    start(AddCloudEmotion, getUrlCenterEmojiOperateAddEmoji(),
          ServiceClientCall::Form()
              .text(QStringLiteral("userId"), CommonFun::getCurrentUserId())
              .text(QStringLiteral("emojiJsons"),
                    QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']'))
              .text(QStringLiteral("source"), QStringLiteral("pc")));
}

void HttpCloudEmotion::deleteCloudEmotion(const QStringList &requestIds)
{
    start(DeleteCloudEmotion, getUrlCenterEmojiOperateDeleteEmoji(),
          ServiceClientCall::Form()
              .text(QStringLiteral("userId"), CommonFun::getCurrentUserId())
              .text(QStringLiteral("reqIds"), requestIdItems(requestIds))
              .text(QStringLiteral("source"), QStringLiteral("pc")));
}

void HttpCloudEmotion::moveCloudEmotion(const QStringList &requestIds)
{
    start(MoveCloudEmotion, getUrlCenterEmojiOperateChangeEmojiOrder(),
          ServiceClientCall::Form()
              .text(QStringLiteral("userId"), CommonFun::getCurrentUserId())
              .text(QStringLiteral("reqIds"), requestIdItems(requestIds))
              .text(QStringLiteral("source"), QStringLiteral("pc")));
}

void HttpCloudEmotion::getCloudPromotionEmotionList(const QString &version)
{
    start(GetCloudPromotionEmotionList, getUrlCenterEmojiOperateDownloadAllPromotionEmoji(),
          ServiceClientCall::Form()
              .text(QStringLiteral("userId"), CommonFun::getCurrentUserId())
              .number(QStringLiteral("version"), versionNumber(version)));
}

void HttpCloudEmotion::getCloudPromotionEnable()
{
    start(GetCloudPromotionEnable, getUrlCenterEmojiOperateObtainPromotionEnable(),
          ServiceClientCall::Form().text(QStringLiteral("userId"), CommonFun::getCurrentUserId()));
}

void HttpCloudEmotion::start(Operation operation, const QString &url,
                             const ServiceClientCall::Form &body)
{
    // Set before the send, because both end slots read it to choose their signal. A second start()
    // on the same object would overwrite it, and the first reply would then be parsed and
    // announced as the second operation.
    m_operation = operation;
    ServiceClientCall::Request request;
    request.url = url;
    request.body = body;
    request.module = QStringLiteral("emoji");
    request.activityName = QStringLiteral("Emoji");
    m_call.send(request, this, &HttpCloudEmotion::slot_requestFinished);
}

void HttpCloudEmotion::slot_requestFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return; // answered already by the guard
    // A 200 whose transfer failed does not count as an answer: it goes to the last branch, like
    // any other bad status.
    if (reply->status() == kStatusOk && reply->outcome() != ServiceClientCall::TransferFailed) {
        parseAnswer(*reply);
    } else if (reply->status() == kStatusLoginExpired) {
        // Without a context or a login server the expiry is told to nobody, but the request ends
        // with its signal all the same.
        if (const AppContext *context = CommonFun::getAppContext()) {
            if (CPassportLoginServer *server = context->getPassportLoginServer())
                server->UserOverdue();
        }
        // The caller still hears the end of its request.
        emitResult(false, kStatusLoginExpired);
    } else {
        emitResult(false, 0);
        m_call.reportBusiness(transportTag(), QString::number(reply->status()));
        IMLOG_INFO << "HttpCloudEmotion::slot_requestFinished ERROR,云表情操作失败表情,statusCode="
                   << reply->status() << ",Type=" << m_operation;
    }
    // Comes after the signal and the report, which still use this object and its call. The early
    // return above skips it because the guard has already ended the call.
    m_call.end();
}

// Sorts a 200 reply in a fixed order: unreadable, code out of range, refused, wrong member type,
// success. Each branch emits exactly one result, and the caller ends the call afterwards.
void HttpCloudEmotion::parseAnswer(const ServiceClientCall::Reply &reply)
{
    if (reply.outcome() == ServiceClientCall::Unreadable) {
        // A failure can carry code 0, here and wherever no service code is usable, so receivers
        // have to go by the success flag and not by the code.
        emitResult(false, 0);
        m_call.reportBusiness(replyTag(0), reply.bodyText());
        IMLOG_INFO << "HttpCloudEmotion::" << parserName() << " Error,json解析失败,"
                   << reply.error();
        return;
    }
    const qint64 code = reply.code();
    // The signals carry an int. Without this check a code of 4294967296 would be cut to 0, and
    // 4294967300 to 4, which a list fetch takes for an unchanged set.
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) {
        emitResult(false, 0);
        m_call.reportBusiness(replyTag(0), reply.bodyText());
        IMLOG_INFO << "HttpCloudEmotion::" << parserName() << " Error,code out of range";
        return;
    }
    const bool listsSet
        = m_operation == GetCloudEmotionList || m_operation == GetCloudPromotionEmotionList;
    if (reply.outcome() == ServiceClientCall::Refused) {
        if (m_operation == GetCloudPromotionEnable)
            IMLOG_INFO << "HttpCloudEmotion::resolveCloudPromotionEnableJson nCode:" << code
                       << "bIsEnable:" << 0;
        // Code 4 has this meaning for the two list fetches alone; for the other operations it is
        // reported and fails like any refusal. The receiver needs the code to tell this empty
        // list, which means "keep what you have", from the empty list of a code 0.
        if (listsSet && code == kSetUnchanged) {
            // The set the user has is current: a success without a payload.
            emitResult(true, int(code));
            return;
        }
        m_call.reportBusiness(replyTag(code), reply.bodyText());
        emitResult(false, int(code));
        return;
    }
    const Payload payload = readPayload(reply.root());
    // Records read before the bad member are dropped with the payload, since the failure is
    // emitted with an empty one.
    if (!payload.read) {
        emitResult(false, 0);
        m_call.reportBusiness(replyTag(0), reply.bodyText());
        IMLOG_INFO << "HttpCloudEmotion::" << parserName() << " Error,json解析失败,"
                   << "a member has a wrong type";
        return;
    }
    if (m_operation == GetCloudPromotionEnable)
        IMLOG_INFO << "HttpCloudEmotion::resolveCloudPromotionEnableJson nCode:" << 0
                   << "bIsEnable:" << (payload.enable ? 1 : 0);
    emitResult(true, 0, payload);
}

HttpCloudEmotion::Payload HttpCloudEmotion::readPayload(const Json::Value &root) const
{
    Payload payload;
    JsonReader top(root);
    const Json::Value &dataValue = top.readObject("data");
    if (top.failed()) {
        payload.read = false;
        return payload;
    }
    JsonReader data(dataValue);
    // This answer has neither a version nor a record list, so it is finished before those are
    // read.
    if (m_operation == GetCloudPromotionEnable) {
        payload.iconId = data.readText("requestId");
        payload.enable = data.readBool("enable");
        payload.fileName = data.readText("fileName");
        payload.read = !data.failed();
        return payload;
    }
    if (!readVersion(data, &payload.version)) {
        payload.read = false;
        return payload;
    }
    // A delete answers with its version alone, and its signal has no place for records; a
    // "datalist" in such a reply is not looked at.
    if (m_operation != DeleteCloudEmotion)
        payload.read = readRecords(dataValue, &payload);
    return payload;
}

// Appends the usable items of "datalist" to the payload. An item of a wrong type fails the whole
// reply, while one that names no file is merely skipped. On failure the payload may already hold
// earlier items; readPayload() marks it unread, so they go no further.
bool HttpCloudEmotion::readRecords(const Json::Value &dataValue, Payload *payload) const
{
    JsonReader data(dataValue);
    const Json::Value &list = data.readArray("datalist");
    if (data.failed())
        return false;
    const bool promotion = m_operation == GetCloudPromotionEmotionList;
    // The reply to a move carries the time of each item under another key than the other lists do.
    const char *timeKey = m_operation == MoveCloudEmotion ? "updateTime" : "time";
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        if (!list[i].isObject())
            return false;
        JsonReader item(list[i]);
        const QString fileName = item.readText("fileName");
        CloudEmotionData record;
        record.requestId = item.readText("requestId");
        record.time = item.readText(timeKey);
        if (item.failed())
            return false;
        // Names from the service become file names inside their folder only.
        QString localName;
        // For request id "r7" and file name "smile.gif", the promotion set gives "r7.gif" and the
        // user's own set "smile.gif". The id alone decides whether a promotion item has a name;
        // the service's file name lends just its suffix.
        if (promotion) {
            const QString base = safeBaseName(record.requestId);
            if (!base.isEmpty())
                localName = base + QLatin1Char('.') + QFileInfo(safeBaseName(fileName)).suffix();
        } else {
            localName = safeBaseName(fileName);
        }
        if (localName.isEmpty()) {
            IMLOG_WARN << "HttpCloudEmotion::" << parserName() << " item " << int(i)
                       << " left out: it names no file";
            continue;
        }
        record.imagePath = (promotion ? m_promotionFolder : m_cloudFolder) + localName;
        payload->records.append(record);
    }
    return true;
}

void HttpCloudEmotion::emitResult(bool success, int code)
{
    emitResult(success, code, Payload());
}

// Directly connected slots run inside this call, before the caller reports and ends the request,
// so a slot must not delete this object on the spot; deleteLater() is fine.
void HttpCloudEmotion::emitResult(bool success, int code, const Payload &payload)
{
    // m_operation is an int, so the compiler does not warn of a missing case. A new operation
    // without one here would end with no signal at all.
    switch (m_operation) {
    case GetCloudEmotionList:
        emit signal_getCloudEmotionListFinished(success, code, payload.records, payload.version);
        break;
    case AddCloudEmotion:
        emit signal_addCloudEmotionFinished(success, code, payload.records, payload.version);
        break;
    case DeleteCloudEmotion:
        emit signal_deleteCloudEmotionFinished(success, code, payload.version);
        break;
    case MoveCloudEmotion:
        emit signal_moveCloudEmotionFinished(success, code, payload.records, payload.version);
        break;
    case GetCloudPromotionEmotionList:
        emit signal_getCloudPromotionEmotionListFinished(success, code, payload.records,
                                                         payload.version);
        break;
    case GetCloudPromotionEnable:
        emit signal_getCloudPromotionEnableFinished(success, code, payload.enable, payload.iconId,
                                                    payload.fileName);
        break;
    }
}

void HttpCloudEmotion::slot_oprateTimeOut()
{
    // When the call declines the time-out, nothing is emitted, which keeps a request from getting
    // a second result.
    if (!m_call.timeoutBegins())
        return;
    // The aborted reply that follows finds the call ended and changes nothing.
    m_call.abortRequest();
    emitResult(false, 0);
    m_call.reportBusiness(transportTag(), QStringLiteral("timeout"));
    m_call.end();
}

// The tag for a request that got no usable HTTP answer: a bad status or the guard's time-out. The
// default stands for GetCloudPromotionEnable, so a new operation needs its own case or it is
// reported as that one.
QString HttpCloudEmotion::transportTag() const
{
    switch (m_operation) {
    case GetCloudEmotionList:
        return QStringLiteral("lumex-emoji-20005");
    case AddCloudEmotion:
        return QStringLiteral("lumex-emoji-20001");
    case DeleteCloudEmotion:
        return QStringLiteral("lumex-emoji-20003");
    case MoveCloudEmotion:
        return QStringLiteral("lumex-emoji-20004");
    case GetCloudPromotionEmotionList:
        return QStringLiteral("lumex-emoji-20006");
    default:
        return QStringLiteral("lumex-emoji-20007");
    }
}

// The tag for a reply that arrived but was refused or could not be read; operations without a case
// here share the transport tag. Callers pass 0 when the reply gave no usable code, so an add then
// gets its general tag; the oversize tag needs exactly 20020.
QString HttpCloudEmotion::replyTag(qint64 code) const
{
    switch (m_operation) {
    case AddCloudEmotion:
        return code == kAddOversize ? QStringLiteral("lumex-emoji-20002")
                                    : QStringLiteral("lumex-emoji-20001");
    case MoveCloudEmotion:
        return QStringLiteral("lumex-emoji-20005");
    default:
        return transportTag();
    }
}

// These names serve the log lines alone and match no method of this class; parseAnswer() also
// spells out the last one where it logs the switch.
QString HttpCloudEmotion::parserName() const
{
    switch (m_operation) {
    case GetCloudEmotionList:
        return QStringLiteral("resolveCloudEmotionListJson");
    case AddCloudEmotion:
        return QStringLiteral("resolveAddCloudEmotionResultJson");
    case DeleteCloudEmotion:
        return QStringLiteral("resolveDeleteCloudEmotionResultJson");
    case MoveCloudEmotion:
        return QStringLiteral("resolveRemoveCloudEmotionResultJson");
    case GetCloudPromotionEmotionList:
        return QStringLiteral("resolveCloudPromotionEmotionListJson");
    default:
        return QStringLiteral("resolveCloudPromotionEnableJson");
    }
}
