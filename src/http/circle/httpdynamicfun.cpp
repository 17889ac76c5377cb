/*
 * Builds the form bodies of the circle and forum requests and posts them on a session the client
 * owns. An operation first stores in members what its result has to hand back, such as the tag, a
 * key or the post itself, then assembles the encoded form and passes it to send(). send() writes
 * the monitoring records, replaces the session, posts and connects the operation's reply slot. The
 * members are one set shared by all operations, so a second call overwrites the values of the
 * first as well as its session: a client carries one request at a time.
 */
#include "circle/httpdynamicfun.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "monitor/monitorrecord.h"
#include "records/feed/dynamiclinkcard.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamictopiccard.h"
#include "records/feed/dynamicvotecard.h"

#include <QMetaObject>
#include <QNetworkRequest>
#include <QUrl>

// The types of the result signals, known by name for queued connections and
// signal spies.
[[maybe_unused]] static const int httpDynamicFunMetaTypeIds[] = {
    qRegisterMetaType<DynamicResponseData>(),
    qRegisterMetaType<QList<DynamicResponseData>>(),
    qRegisterMetaType<DynamicRequestData::DynamicReqType>(),
    qRegisterMetaType<TopicData>(),
    qRegisterMetaType<QList<TopicData>>(),
    qRegisterMetaType<QList<TopicClassData>>(),
};

namespace {

// A form value: its UTF-8 bytes percent-encoded, only the unreserved
// characters kept.
QString circleEncoded(const QString &value)
{
    return HttpClientSupport::percentEncoded(value);
}

// "isForum" and the other flags of a form.
QString circleFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// `piece` and the encoded value; nothing for an empty value.
QString circleOptional(QLatin1String piece, const QString &value)
{
    // `piece` brings its own "&" and key, so the whole pair vanishes with an empty value:
    // "&count=" and "20" give "&count=20", "&count=" and "" give nothing.
    return value.isEmpty() ? QString() : piece + circleEncoded(value);
}

// The entries joined with ",": an entry replaces the text while it is still
// empty, so empty entries at the front add nothing.
QString circleJoined(const QStringList &entries)
{
    QString joined;
    for (const QString &entry : entries) {
        // Only leading empties vanish; a later one keeps its place between commas. The entries "",
        // "a", "", "b" give "a,,b", where QStringList::join would give ",a,,b".
        if (joined.isEmpty())
            joined = entry;
        else
            joined += QLatin1Char(',') + entry;
    }
    return joined;
}

// Width and height of every size, all joined with ",".
QString circleJoinedSizes(const QList<QSize> &sizes)
{
    // One flat run of numbers, width before height: 100x200 and 30x40 give "100,200,30,40", so the
    // order of the pairs has to match the order of the pictures.
    QStringList numbers;
    for (const QSize &size : sizes)
        numbers << QString::number(size.width()) << QString::number(size.height());
    return numbers.join(QLatin1Char(','));
}

} // namespace

HttpDynamicFun::HttpDynamicFun(QObject *parent, QNetworkAccessManager *manager)
    : QObject(parent)
{
    Q_UNUSED(manager)
}

HttpDynamicFun::~HttpDynamicFun()
{
    // Null until the first send(), which delete accepts. Deleting a child also takes it off its
    // parent's list, so QObject's destructor does not delete it again.
    delete m_httpSession;
}

// Fills m_repData with the post while the form is built from the same data. The poster's uid,
// taken from reservedText1, goes into that record only; the form names the poster by nick.
void HttpDynamicFun::publishDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_repData.content = data.content;
    m_repData.title = data.title;
    m_repData.pictures = data.picUrls;
    m_repData.uid = data.reservedText1;
    m_repData.nick = data.nick;
    // A new post has neither comments nor praise. Both are set outright because m_repData lives as
    // long as the client, not just for this call.
    m_repData.countComment = 0;
    m_repData.praises.clear();
    m_repData.pictureSizes = data.picSizes;
    m_repData.pictureDimensions = data.picRects;
    m_repData.topics = data.topicId;
    QString card;
    // The type decides which card is copied into the record and which one becomes the JSON text
    // sent as "info".
    switch (data.type) {
    case 1:
        m_repData.type = QStringLiteral("1");
        m_repData.topicCard = data.topicCard;
        card = DynamicTopicCard::toJson(data.topicCard);
        break;
    case 2:
        m_repData.type = QStringLiteral("2");
        m_repData.serviceCard = data.serviceCard;
        card = DynamicServiceCard::toJson(data.serviceCard);
        break;
    case 4:
        m_repData.type = QStringLiteral("4");
        m_repData.voteCard = data.voteCard;
        card = DynamicVoteCard::toJson(data.voteCard);
        break;
    case 5:
        m_repData.type = QStringLiteral("5");
        m_repData.linkCard = data.linkCard;
        card = DynamicLinkCard::toJson(data.linkCard);
        break;
    default:
        break; // no card: another type sends an empty "info"
    }

    QString body = QStringLiteral("nick=") + circleEncoded(data.nick)
        + circleOptional(QLatin1String("&topicId="), data.topicId)
        + circleOptional(QLatin1String("&content="), data.content)
        + circleOptional(QLatin1String("&title="), data.title);
    // The test is on the list, not on the joined text, so a list holding only empty entries still
    // sends the key. The joining commas are encoded with the rest: "a" and "b" go out as "a%2Cb".
    if (!data.picUrls.isEmpty())
        body += QStringLiteral("&picUrls=") + circleEncoded(circleJoined(data.picUrls));
    if (!data.picSizes.isEmpty())
        body += QStringLiteral("&picSizes=") + circleEncoded(circleJoined(data.picSizes));
    if (!data.picRects.isEmpty())
        body += QStringLiteral("&picRects=") + circleEncoded(circleJoinedSizes(data.picRects));
    // Type 0 sends neither key. Type 2 sends "&type=2&info=" followed by the encoded service card.
    if (data.type != 0)
        body += QStringLiteral("&type=") + circleEncoded(QString::number(data.type))
            + QStringLiteral("&info=") + circleEncoded(card);
    // The last argument adds the clientType header, which publishing, commenting and praising ask
    // for and the other operations do not.
    send(getUrlCenterStatusUpdate(), body, &HttpDynamicFun::slot_publishDynamicFinished, true);
}

void HttpDynamicFun::deleteDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    if (data.statusId == QLatin1String("0")) {
        // No status has the id "0": nothing is asked, and the caller hears so
        // once it is back in the event loop, where it may still connect.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The tag is read when the lambda runs, not when it is queued, so it is whatever
                // the member holds by then.
                emit signal_deleteDynamicDone(false, QStringLiteral("0"), m_nSendReqType);
                // Nothing was posted, so no reply slot will run to release the client; it has to
                // release itself here.
                deleteLater();
            },
            Qt::QueuedConnection);
        return;
    }
    m_strId = data.statusId;
    send(getUrlCenterStatusDestroy(),
         QStringLiteral("statusUid=") + circleEncoded(data.statusUid) + QStringLiteral("&statusId=")
             + circleEncoded(data.statusId),
         &HttpDynamicFun::slot_DeleteDynamicFinished);
}

void HttpDynamicFun::commentDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // requestKey is the caller's own key: it is kept for the result and never sent. The status id
    // has a member of its own because the result carries both.
    m_strId = data.requestKey;
    m_strStatusId = data.statusId;
    // The comment as the status readers hold one: the writer in uid and
    // nick, the one answered in replyUid and replyNick.
    m_repData.reservedText1 = data.statusUid;
    m_repData.uid = data.reservedText1;
    m_repData.nick = data.nick;
    m_repData.comment = data.content;
    m_repData.replyCMTId = data.cmtId;
    // The person answered. These values have no optional form: an empty uid is still sent, as
    // "&uid=".
    m_repData.replyUid = data.uid;
    m_repData.replyNick = data.userNick;
    // The service names the one answered "uid" and "nick", the writer
    // "replyNick".
    send(getUrlCenterStatusAddComment(),
         QStringLiteral("statusId=") + circleEncoded(data.statusId) + QStringLiteral("&statusUid=")
             + circleEncoded(data.statusUid) + QStringLiteral("&uid=") + circleEncoded(data.uid)
             + QStringLiteral("&nick=") + circleEncoded(data.userNick)
             + QStringLiteral("&replyCMTId=") + circleEncoded(data.cmtId)
             + QStringLiteral("&replyNick=") + circleEncoded(data.nick)
             + QStringLiteral("&comment=") + circleEncoded(data.content),
         &HttpDynamicFun::slot_commentDynamicFinished, true);
}

void HttpDynamicFun::deleteComment(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strStatusId = data.statusId;
    m_strId = data.requestKey;
    // The form holds three ids, those of the status owner, the status and the comment; requestKey
    // stays in m_strId.
    send(getUrlCenterStatusRemoveComment(),
         QStringLiteral("statusUid=") + circleEncoded(data.statusUid) + QStringLiteral("&statusId=")
             + circleEncoded(data.statusId) + QStringLiteral("&cmtId=")
             + circleEncoded(data.cmtId),
         &HttpDynamicFun::slot_deleteCommentFinished);
}

void HttpDynamicFun::praiseDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = data.requestKey;
    m_strStatusId = data.statusId;
    // The one who praises is sent by nick alone, the author of the status by uid and nick under
    // the two "bePraise" keys.
    send(getUrlCenterStatusAddPraise(),
         QStringLiteral("statusId=") + circleEncoded(data.statusId) + QStringLiteral("&praiseNick=")
             + circleEncoded(data.nick) + QStringLiteral("&bePraiseUid=")
             + circleEncoded(data.statusUid) + QStringLiteral("&bePraiseNick=")
             + circleEncoded(data.statusNick),
         &HttpDynamicFun::slot_praiseDynamicFinished, true);
}

void HttpDynamicFun::cancelPraise(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = data.requestKey;
    m_strStatusId = data.statusId;
    // Takes back a praise with just the status and its owner; unlike praiseDynamic it sends no
    // nick and no clientType header.
    send(getUrlCenterStatusCancelPraise(),
         QStringLiteral("statusId=") + circleEncoded(data.statusId) + QStringLiteral("&statusUid=")
             + circleEncoded(data.statusUid),
         &HttpDynamicFun::slot_cancelPraiseFinished);
}

void HttpDynamicFun::getCommentContent(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = data.requestKey;
    m_strStatusId = data.statusId;
    // Kept for the dynamicOwnerUid of the result signal; no other operation writes this member.
    m_strOwnerUid = data.statusUid;
    send(getUrlCenterStatusGetComments(),
         QStringLiteral("statusUid=") + circleEncoded(data.statusUid) + QStringLiteral("&statusId=")
             + circleEncoded(data.statusId) + circleOptional(QLatin1String("&count="), data.count)
             + circleOptional(QLatin1String("&lastId="), data.lastId),
         &HttpDynamicFun::slot_getCommentContentFinished);
}

void HttpDynamicFun::getDynamicById(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = data.statusId;
    // Any tag other than 0 counts as the forum here: 0 sends "isForum=false", 1 sends
    // "isForum=true". The same rule holds wherever the flag is derived from the tag.
    send(getUrlCenterStatusShowById(),
         QStringLiteral("statusId=") + circleEncoded(data.statusId) + QStringLiteral("&statusUid=")
             + circleEncoded(data.statusUid) + circleOptional(QLatin1String("&count="), data.count)
             + QStringLiteral("&isForum=") + circleFlag(nSendReqType != 0),
         &HttpDynamicFun::slot_getDynamicByIdFinished);
}

void HttpDynamicFun::getDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Handed back with the list, so that a receiver can tell a user's statuses from a topic's.
    m_reqType = data.reqType;
    QString url; // no address for another kind of list: the transport fails it
    if (data.reqType == DynamicRequestData::UserStatuses)
        url = getUrlCenterStatusUserTimeline();
    else if (data.reqType == DynamicRequestData::TopicStatuses)
        url = getUrlCenterStatusGetStatusByTopic();

    // The key handed back is the last non-empty of the user, the topic and
    // the author asked for.
    m_strId = data.reservedText1;
    // reservedText1 serves only as the key of the result. The author asked for goes into the form
    // from statusUid, as "uidReq".
    QString body = QStringLiteral("nickNum=20");
    // The order of the two tests sets the precedence of the key. With user "7" and topic "t1" the
    // key is "t1"; with author "9" given as well it ends as "9".
    if (!data.topicId.isEmpty()) {
        body += QStringLiteral("&topicId=") + circleEncoded(data.topicId);
        m_strId = data.topicId;
    }
    body += circleOptional(QLatin1String("&count="), data.count)
        + circleOptional(QLatin1String("&lastId="), data.lastId);
    if (!data.statusUid.isEmpty()) {
        body += QStringLiteral("&uidReq=") + circleEncoded(data.statusUid);
        m_strId = data.statusUid;
    }
    body += QStringLiteral("&withComments=true&isForum=") + circleFlag(nSendReqType != 0);
    send(url, body, &HttpDynamicFun::slot_GetDynamicFinished);
}

void HttpDynamicFun::getHomeTimeline(DynamicRequestData data, bool autoFresh, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    QString body = circleOptional(QLatin1String("count="), data.count)
        + circleOptional(QLatin1String("&lastId="), data.lastId);
    // The "&" depends on whether anything precedes it. A count of "20" alone gives
    // "count=20&withComments=true"; with count and lastId both empty the form starts at
    // "withComments=true".
    body += body.isEmpty() ? QStringLiteral("withComments=true")
                           : QStringLiteral("&withComments=true");
    // The key is sent only when true; there is no "autoFresh=false".
    if (autoFresh)
        body += QStringLiteral("&autoFresh=true");
    body += QStringLiteral("&isForum=") + circleFlag(nSendReqType != 0);
    send(getUrlCenterStatusHomeTimeline(), body, &HttpDynamicFun::slot_getHomeTimelineFinished);
}

void HttpDynamicFun::getSquareList(DynamicRequestData data, bool autoFresh, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    QString body = circleOptional(QLatin1String("lastId="), data.lastId);
    body += body.isEmpty() ? QStringLiteral("withComments=true")
                           : QStringLiteral("&withComments=true");
    if (autoFresh)
        body += QStringLiteral("&autoFresh=true");
    // Here count is sent even when empty, as "&count=", unlike in getHomeTimeline. It comes after
    // "withComments", so it never has to open the form.
    body += QStringLiteral("&count=") + circleEncoded(data.count) + QStringLiteral("&isForum=")
        + circleFlag(nSendReqType != 0);
    send(getUrlCenterStatusGetSquareStatus(), body, &HttpDynamicFun::slot_getSquareListFinished);
}

void HttpDynamicFun::getHotStatus(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // This list is paged by offset and count instead of a last id, and both keys are always
    // present.
    send(getUrlCenterStatusGetHotStatus(),
         QStringLiteral("offset=") + circleEncoded(data.offset) + QStringLiteral("&count=")
             + circleEncoded(data.count) + QStringLiteral("&withComments=true&isForum=")
             + circleFlag(nSendReqType != 0),
         &HttpDynamicFun::slot_getHotStatusFinished);
}

// Takes no tag and leaves m_nSendReqType as it was; the result signal carries none either.
void HttpDynamicFun::getForumEssenseStatus(DynamicRequestData data)
{
    // Both values in one pass: a "%2" the offset holds stays as it is.
    send(getUrlCenterStatusGetEssenseStatus(),
         QStringLiteral("offset=%1&count=%2")
             .arg(circleEncoded(data.offset), circleEncoded(data.count)),
         &HttpDynamicFun::slot_getForumEssenseStatusFinished);
}

// `isForum` and the tag are independent: the flag goes to the service, the tag only back to the
// caller. The same goes for getLatestTopic.
void HttpDynamicFun::getLatestStatusId(bool isForum, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    send(getUrlCenterStatusGetSquareLatestStatusId(),
         QStringLiteral("isForum=") + circleFlag(isForum),
         &HttpDynamicFun::slot_getLatestStatusIdFinished);
}

void HttpDynamicFun::updateDynamic(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = data.requestKey;
    // The ids arrive in reservedText2 as one ready-made text and are encoded as a single value,
    // separators included. requestKey, not any of these ids, is the key of the result.
    send(getUrlCenterStatusLatestBatch(),
         QStringLiteral("statusIds=") + circleEncoded(data.reservedText2)
             + QStringLiteral("&nickNum=20"),
         &HttpDynamicFun::slot_updateDynamicFinished);
}

void HttpDynamicFun::setForumEssense(QString statusId, int essense)
{
    m_strStatusId = statusId;
    // Kept so the result can say which operation it answers. setForumTop writes the same member,
    // but the two result signals pass it in different positions: last here, before the status id
    // there.
    m_iOperateType = essense;
    send(getUrlCenterStatusDoEssense(),
         QStringLiteral("statusId=") + circleEncoded(statusId) + QStringLiteral("&essense=")
             + QString::number(essense),
         &HttpDynamicFun::slot_setForumEssenseFinished);
}

void HttpDynamicFun::setForumTop(QString statusId, int top, QString topicId, int timeLimit)
{
    m_strStatusId = statusId;
    m_iOperateType = top;
    send(getUrlCenterStatusTop(),
         QStringLiteral("statusId=") + circleEncoded(statusId) + QStringLiteral("&top=")
             + QString::number(top) + QStringLiteral("&topicId=") + circleEncoded(topicId)
             + QStringLiteral("&timeLimit=") + QString::number(timeLimit),
         &HttpDynamicFun::slot_setForumTopFinished);
}

void HttpDynamicFun::addForumBlackList(QString statusId, int timeLimit)
{
    // Nothing is stored first, because the result signal carries only success or failure. The form
    // names a status, not a user.
    send(getUrlCenterStatusAddBlackList(),
         QStringLiteral("statusId=") + circleEncoded(statusId) + QStringLiteral("&timeLimit=")
             + QString::number(timeLimit),
         &HttpDynamicFun::slot_addForumBlackListFinished);
}

void HttpDynamicFun::getHotTopics(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Without a count the form is empty and the request is posted with no fields.
    send(getUrlCenterTopicGetHotTopics(), circleOptional(QLatin1String("count="), data.count),
         &HttpDynamicFun::slot_getHotTopicsFinished);
}

void HttpDynamicFun::getLatestTopic(bool isForum, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Starts with "&", as the service has always been sent it.
    send(getUrlCenterTopicPartakeTopicList(), QStringLiteral("&isForum=") + circleFlag(isForum),
         &HttpDynamicFun::slot_getLatestTopicFinished);
}

void HttpDynamicFun::getTopicClass(bool needTopic, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    send(getUrlCenterTopicClassifyClassifyList(),
         QStringLiteral("needTopic=") + circleFlag(needTopic),
         &HttpDynamicFun::slot_getTopicClassifyListFinished);
}

void HttpDynamicFun::getTopicListById(DynamicRequestData data, QString classifyId,
                                      int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // The class id comes from its own parameter, not from `data`, and is kept because the result
    // signal returns it next to the topics.
    m_strId = classifyId;
    send(getUrlCenterTopicListByClassify(),
         QStringLiteral("classifyId=") + circleEncoded(classifyId)
             + circleOptional(QLatin1String("&count="), data.count)
             + circleOptional(QLatin1String("&page="), data.page),
         &HttpDynamicFun::slot_getTopicListByIdFinished);
}

void HttpDynamicFun::searchTopic(DynamicRequestData data, QString keys, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // An empty search text is still sent, as "keys="; only count and page drop out when empty.
    send(getUrlCenterTopicSearchTopic(),
         QStringLiteral("keys=") + circleEncoded(keys)
             + circleOptional(QLatin1String("&count="), data.count)
             + circleOptional(QLatin1String("&page="), data.page) + QStringLiteral("&isForum=")
             + circleFlag(nSendReqType != 0),
         &HttpDynamicFun::slot_searchTopicFinished);
}

void HttpDynamicFun::getNoticeCount(int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // The form is empty: the tag is not sent, it only comes back with the result.
    send(getUrlCenterNoticeGetCount(), QString(), &HttpDynamicFun::slot_getNoticeCountFinished);
}

void HttpDynamicFun::getNoticeContent(DynamicRequestData data, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // RecordAfterPost makes the start time exclude the posting itself, so the timing of this
    // operation begins a little later than that of the others.
    send(getUrlCenterNoticeGetList(),
         circleOptional(QLatin1String("count="), data.count)
             + circleOptional(QLatin1String("&lastId="), data.lastId) + QStringLiteral("&isForum=")
             + circleFlag(nSendReqType != 0),
         &HttpDynamicFun::slot_getNoticeContentFinished, false, RecordAfterPost);
}

void HttpDynamicFun::clearNotice(DynamicRequestData data, int nSendReqType)
{
    Q_UNUSED(data)
    m_nSendReqType = nSendReqType;
    // RecordNothing skips the start time and the sample, yet send() still writes the business
    // record for this request.
    send(getUrlClearNotice(), QString(), &HttpDynamicFun::slot_clearNoticeFinished, false,
         RecordNothing);
}

void HttpDynamicFun::queryForumAdmin()
{
    // No tag is taken or stored. RecordNoBody leaves the sample's requestBody untouched, and the
    // form is empty anyway.
    send(getUrlCenterTopicQueryAdmin(), QString(), &HttpDynamicFun::slot_queryForumAdminFinished,
         false, RecordNoBody);
}

// The order of the steps matters: the session must be replaced before the post, or the form would
// go out on the earlier one. The slot is connected last, which relies on finished() arriving after
// post() has returned; a signal emitted inside post() would reach nobody.
void HttpDynamicFun::send(const QString &url, const QString &body, ReplySlot slot,
                          bool withClientType, Recording recording)
{
    // TolerantMode lets QUrl repair small faults, such as a space that becomes "%20". An empty
    // address yields an empty URL, which is how getDynamic passes on an unknown kind of list.
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url, QUrl::TolerantMode));
    if (withClientType)
        request.setRawHeader(QByteArrayLiteral("clientType"), QByteArrayLiteral("WINDOWS"));
    // Written before the session is replaced and the request decorated, so the measured time
    // includes both.
    if (recording != RecordAfterPost) {
        recordRequest(url, body, recording);
        recordBusinessContext(request);
    }
    replaceSession();
    // The decorated copy is only what gets posted. The records are made from `url` and the
    // undecorated request, so nothing prepareRequest adds shows up in them. Without an application
    // context the plain request is sent.
    QNetworkRequest decorated = request;
    if (AppContext *context = CommonFun::getAppContext())
        decorated = context->prepareRequest(request);
    // The body goes out as its UTF-8 bytes: the encoded values are ASCII, and
    // nothing else is changed on the way.
    m_httpSession->post(decorated, body);
    if (recording == RecordAfterPost) {
        recordRequest(url, body, RecordAll);
        recordBusinessContext(request);
    }
    // A fresh session for every request means one slot per session. On a reused session the
    // connections would add up, and a reply would also run the slots of earlier operations.
    connect(m_httpSession, &CHttpSession::finished, this, slot);
}

void HttpDynamicFun::recordRequest(const QString &url, const QString &body, Recording recording)
{
    if (recording == RecordNothing)
        return;
    m_startTime = HttpClientSupport::nowMs();
    m_httpMonitor.beginTime = monitorTimeNow();
    m_httpMonitor.url = url;
    // For RecordNoBody the member keeps whatever an earlier request of this client put there.
    if (recording != RecordNoBody)
        m_httpMonitor.requestBody = body;
}

void HttpDynamicFun::recordBusinessContext(const QNetworkRequest &request)
{
    // Written for every request, whatever its outcome, so logTime is the time of sending and not
    // of an error. The address here has passed through QUrl, while the sample keeps the text as
    // given, so the two can differ in encoding.
    m_businessError.logTime = monitorTimeNow();
    m_businessError.module = QStringLiteral("forum");
    m_businessError.activityName = QStringLiteral("Forum/colleaguecircle");
    m_businessError.errorInterface = request.url().toString();
}

void HttpDynamicFun::replaceSession()
{
    if (m_httpSession) {
        // The earlier request is given up: deleting its session aborts it
        // without handing its reply to a slot of this client.
        disconnect(m_httpSession, nullptr, this, nullptr);
        // An immediate delete, not deleteLater(): a new operation must not be started from inside
        // a signal of this same session, which would be destroyed while still emitting.
        delete m_httpSession;
    }
    // A child, so that it goes with the client whatever path the client takes.
    m_httpSession = new CHttpSession(this);
}
