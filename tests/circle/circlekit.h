/*
 * Runs one HttpDynamicFun operation to its end and turns what it emitted into values that can be
 * compared directly. run() attaches a Signals recorder before the operation starts, waits for the
 * client and the replies to go, and copies the recording into a Result. On the way out the
 * arguments pass through plain(), which hands records to post() and topic(). Expected values take
 * the same route through plainOf(), so both sides of a comparison have one form.
 */
#pragma once

// What the tests of the colleague-circle replies share: the client's records
// in a form QVariant compares by value, its result signals recorded (the full
// forms only, so each emission counts once), and one operation run until the
// client, its session and its reply are gone.
#include "circle/httpdynamicfun.h"
#include "clientwatch.h"
#include "httptestkit.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

using CircleStart = std::function<void(HttpDynamicFun *)>;
// Lets a CircleStart be stored in a QVariant, as a column of test data requires.
Q_DECLARE_METATYPE(CircleStart)

namespace CircleKit {

inline QVariantList sizes(const QList<QSize> &list)
{
    // The explicit QVariant around each pair keeps it one element, since appending a bare
    // QVariantList would splice in its items. Sizes 3x4 and 5x6 give [[3,4],[5,6]] instead of
    // [3,4,5,6]. The other converters below wrap their inner lists for the same reason.
    QVariantList out;
    for (const QSize &size : list)
        out.append(QVariant(QVariantList { size.width(), size.height() }));
    return out;
}

// Every member of a status record, the cards and lists included.
inline QVariantMap post(const DynamicResponseData &p)
{
    // Praises and comments become positional lists, so an expected value has to follow the order
    // of members used here.
    QVariantList praises;
    for (const DynamicPraiseData &praise : p.praises)
        praises.append(QVariant(
            QVariantList { praise.reservedNumber, praise.uid, praise.nick, praise.reservedText }));
    QVariantList comments;
    for (const DynamicCommentData &c : p.comments)
        comments.append(QVariant(QVariantList { c.cmtId, c.uid, c.nick, c.reservedText,
                                                c.replyCMTId, c.replyUid, c.replyNick,
                                                c.photoName, c.comment, c.create }));
    // Replies are status records themselves, so post() calls itself; the recursion ends at records
    // whose own list of replies is empty.
    QVariantList replies;
    for (const DynamicResponseData &reply : p.replies)
        replies.append(post(reply));
    const DynamicVideoInfo &v = p.videoInfo;
    // Keys are the member names, which lets a test look up a single value. A member added to
    // DynamicResponseData has to be added here too, or two records that differ only in it compare
    // equal.
    return {
        { "statusId", p.statusId },
        { "reservedText1", p.reservedText1 },
        { "reservedText2", p.reservedText2 },
        { "commentId", p.commentId },
        { "uid", p.uid },
        { "nick", p.nick },
        { "photoName", p.photoName },
        { "content", p.content },
        { "create", p.create },
        { "latestStatusId", p.latestStatusId },
        { "countComment", p.countComment },
        { "readCount", p.readCount },
        { "comment", p.comment },
        { "pictures", p.pictures },
        { "lat", p.location.lat },
        { "lng", p.location.lng },
        { "address", p.location.address },
        { "region", p.region },
        { "praises", praises },
        { "comments", comments },
        { "reservedText3", p.reservedText3 },
        { "praiseFlag", p.praiseFlag },
        { "countPraise", p.countPraise },
        { "pictureSizes", p.pictureSizes },
        { "pictureDimensions", sizes(p.pictureDimensions) },
        { "topicCard",
          QVariantList { p.topicCard.topicId, p.topicCard.name, p.topicCard.desc,
                         p.topicCard.photoId, p.topicCard.partakeNum } },
        { "serviceCard",
          QVariantList { p.serviceCard.iServiceCode, p.serviceCard.title, p.serviceCard.content,
                         p.serviceCard.img, p.serviceCard.hlink, p.serviceCard.plink,
                         p.serviceCard.mlink } },
        { "videoInfo",
          QVariantList { v.id, v.n, v.sz, v.du, v.ro, v.pid, v.pn, v.psz } },
        { "voteCard", QVariantList { p.voteCard.vid, p.voteCard.t, p.voteCard.n, p.voteCard.uid,
                                     p.voteCard.sm } },
        { "linkCard", QVariantList { p.linkCard.t, p.linkCard.img, p.linkCard.hlk } },
        { "replyCMTId", p.replyCMTId },
        { "replyUid", p.replyUid },
        { "replyNick", p.replyNick },
        { "reservedText4", p.reservedText4 },
        { "type", p.type },
        { "createrPhotoName", p.createrPhotoName },
        { "employeeCode", p.employeeCode },
        { "replies", replies },
        { "sticky", p.sticky },
        { "reservedFlag", p.reservedFlag },
        { "title", p.title },
        { "isForum", p.isForum },
        { "essense", p.essense },
        { "topics", p.topics },
        { "pinned", p.pinned },
        { "audited", p.audited },
        { "topicName", p.topicName },
    };
}

inline QVariantMap topic(const TopicData &t)
{
    // Each administrator becomes a list of three values, in the order user id, nickname, reserved
    // text.
    QVariantList admins;
    for (const TopicAdmin &admin : t.admins)
        admins.append(QVariant(QVariantList { admin.userId, admin.nickName, admin.reservedText }));
    return { { "topicId", t.topicId },       { "name", t.name },
             { "desc", t.desc },             { "topicPic", t.topicPic },
             { "photoid", t.photoid },       { "partakeNum", t.partakeNum },
             { "classifyId", t.classifyId }, { "avatarPhotoId", t.avatarPhotoId },
             { "recommended", t.recommended }, { "admins", admins },
             { "property", t.property } };
}

// A signal argument in a form QVariant compares by value.
inline QVariant plain(const QVariant &value)
{
    // The exact meta type decides the conversion. Lists of records are separate types from the
    // records and need their own branches.
    const int type = value.userType();
    if (type == qMetaTypeId<DynamicResponseData>())
        return post(value.value<DynamicResponseData>());
    if (type == qMetaTypeId<QList<DynamicResponseData>>()) {
        // An empty list of records becomes an empty QVariantList, the same value noPosts()
        // returns.
        QVariantList list;
        for (const DynamicResponseData &p : value.value<QList<DynamicResponseData>>())
            list.append(post(p));
        return list;
    }
    if (type == qMetaTypeId<TopicData>())
        return topic(value.value<TopicData>());
    if (type == qMetaTypeId<QList<TopicData>>()) {
        QVariantList list;
        for (const TopicData &t : value.value<QList<TopicData>>())
            list.append(topic(t));
        return list;
    }
    // Classes are reduced to pairs of id and name, in that order.
    if (type == qMetaTypeId<QList<TopicClassData>>()) {
        QVariantList list;
        for (const TopicClassData &c : value.value<QList<TopicClassData>>())
            list.append(QVariant(QVariantList { c.classifyId, c.name }));
        return list;
    }
    // The enumeration becomes a plain int, so an expected list can hold a number in its place.
    if (type == qMetaTypeId<DynamicRequestData::DynamicReqType>())
        return int(value.value<DynamicRequestData::DynamicReqType>());
    // Types without a branch, such as bool, int, QString and QStringList, pass through unchanged.
    return value;
}

template<typename T> QVariant plainOf(const T &value)
{
    // Wraps a typed record so that an expected value goes through the same conversion as a
    // recorded argument.
    return plain(QVariant::fromValue(value));
}

inline QVariant noPosts()
{
    // The empty list carries no record type, so it stands equally for no posts, no topics and no
    // classes.
    return QVariantList();
}

// Every result signal of one client, by its full form.
class Signals
{
public:
    explicit Signals(HttpDynamicFun *client)
    {
        // Starting at methodOffset() leaves out the signals inherited from QObject, such as
        // destroyed(), which would otherwise add to the count when the client goes.
        const QMetaObject &meta = HttpDynamicFun::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // A signal with a default argument is listed twice by moc, once in full and once as a
            // shortened clone; the clone is skipped.
            if (method.methodType() != QMetaMethod::Signal
                || (method.attributes() & QMetaMethod::Cloned))
                continue;
            // A QSignalSpy cannot be copied or moved, so the vector holds pointers to them.
            m_spies.push_back(std::make_unique<QSignalSpy>(client, method));
            m_names.append(QString::fromLatin1(method.name()));
        }
    }

    int count() const
    {
        // Adds up the emissions of all signals: one signal sent twice and two signals sent once
        // both give 2.
        int total = 0;
        for (const auto &spy : m_spies)
            total += spy->count();
        return total;
    }
    // The one signal emitted and its plain arguments; empty unless exactly one.
    QString name() const
    {
        const int index = only();
        return index < 0 ? QString() : m_names.at(index);
    }
    QVariantList arguments() const
    {
        const int index = only();
        QVariantList out;
        if (index >= 0) {
            // only() has established that this spy holds one emission, so entry 0 exists and is
            // the whole recording.
            for (const QVariant &argument : m_spies[size_t(index)]->at(0))
                out.append(plain(argument));
        }
        return out;
    }
    // The raw arguments, for records a test reads member by member.
    QVariantList raw() const
    {
        const int index = only();
        return index < 0 ? QVariantList() : m_spies[size_t(index)]->at(0);
    }

private:
    int only() const
    {
        // Both silence and a surplus of signals give -1, which the callers turn into an empty name
        // or list. With a total of 1, the loop finds the one spy that holds it.
        if (count() != 1)
            return -1;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_spies[i]->count() == 1)
                return int(i);
        }
        return -1;
    }

    // Entry i here and entry i of m_names belong to the same signal; only() returns that shared
    // index.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// What one operation ended with.
struct Result
{
    // Unless this is 1, the three members below are empty, so the count tells silence (0) from
    // repeated or conflicting signals (2 or more).
    int count = 0;
    QString name;
    QVariantList arguments;
    QVariantList raw;
};

// Starts one operation on a new client (without parent) and waits until it
// is gone with its session and every reply; then the result is final.
inline Result run(const CircleStart &start)
{
    Result result;
    // The client is not deleted here: run() waits for it to go away by itself, and the QPointer
    // turns null when it does.
    QPointer<HttpDynamicFun> client = new HttpDynamicFun(nullptr, nullptr);
    // The spies are connected before start() so that a signal emitted during the call itself is
    // recorded too.
    const Signals spies(client);
    start(client);
    const ClientWatch watch(client);
    // On a timeout the QTRY macros record the failure and execute a bare return, which a function
    // returning Result cannot contain. The lambda confines that return, so after a timeout the
    // lines below still run and copy whatever was recorded so far.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(watch.allGone(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(HttpTestKit::liveReplies(), 0, 30000);
    }();
    // The spies own copies of the arguments and stay readable after the client is gone, but they
    // end with this function, hence the copying.
    result.count = spies.count();
    result.name = spies.name();
    result.arguments = spies.arguments();
    result.raw = spies.raw();
    return result;
}

} // namespace CircleKit
