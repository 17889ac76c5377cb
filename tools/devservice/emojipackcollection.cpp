/*
 * Answers the emoji-pack routes so that the user's own list follows the adds and removals of the
 * running program. Each request is first answered by the file callback; an accepted add or removal
 * then edits an ordered list of ids and raises a version, and the own listing is filtered by those
 * ids. The mutex guards both and is taken only after the callback has returned. Nothing is stored
 * on disk, so a new object starts with no own packs.
 */
#include "emojipackcollection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kPackIdField[] = "emojiPacketId";
// The listing's type field: "1" asks for the user's own packs.
const char kOwnListType[] = "1";

// The reply's JSON object when it is an accepted answer ("code" 0).
bool acceptedBody(const FakeReply &reply, QJsonObject *body)
{
    if (reply.status != 200 || reply.action != FakeReply::Answer)
        return false;
    // A body that is not JSON gives a null document, and a missing or non-numeric "code" reads as
    // -1, so neither passes for an accepted answer.
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isObject() || document.object().value(QLatin1String("code")).toInt(-1) != 0)
        return false;
    *body = document.object();
    return true;
}

FakeReply withBody(FakeReply reply, const QJsonObject &body)
{
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return reply;
}

} // namespace

bool EmojiPackCollection::isListPath(const QString &path)
{
    return path == QLatin1String("/center/emojiPacket/getEmojiPacketList.do");
}

bool EmojiPackCollection::isAddPath(const QString &path)
{
    return path == QLatin1String("/center/emojiPacket/addEmojiPacket.do");
}

bool EmojiPackCollection::isRemovePath(const QString &path)
{
    return path == QLatin1String("/center/emojiPacket/removeEmojiPacket.do");
}

FakeReply EmojiPackCollection::answerList(const FakeRequest &request, const FileAnswer &fromFile)
{
    const FakeReply listing = fromFile(request);
    QJsonObject body;
    if (request.form().value(QStringLiteral("type")) != QLatin1String(kOwnListType)
        || !acceptedBody(listing, &body))
        return listing;
    // The file lists every pack: the own list keeps the user's, in the
    // collection's order.
    QJsonObject data = body.value(QLatin1String("data")).toObject();
    const QJsonArray all = data.value(QLatin1String("list")).toArray();
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray own;
    // The outer loop runs over the ids, so their order wins: own ids B, A against a file listing
    // A, B, C give B, A. An id the file does not list is left out.
    for (const QString &id : qAsConst(m_own)) {
        for (const QJsonValue &pack : all) {
            if (pack.toObject().value(QLatin1String(kPackIdField)).toString() == id) {
                own.append(pack);
                break;
            }
        }
    }
    data.insert(QStringLiteral("list"), own);
    data.insert(QStringLiteral("version"), m_version);
    body.insert(QStringLiteral("data"), data);
    return withBody(listing, body);
}

FakeReply EmojiPackCollection::answerAdd(const FakeRequest &request, const FileAnswer &fromFile)
{
    return answerChange(request, fromFile, [this](const QString &packId) {
        // Removing first keeps an id from being listed twice and moves a repeated add to the
        // front: adding A, B, A leaves A, B.
        m_own.removeAll(packId);
        m_own.prepend(packId);
    });
}

FakeReply EmojiPackCollection::answerRemove(const FakeRequest &request,
                                            const FileAnswer &fromFile)
{
    return answerChange(request, fromFile,
                        [this](const QString &packId) { m_own.removeAll(packId); });
}

FakeReply EmojiPackCollection::answerChange(const FakeRequest &request, const FileAnswer &fromFile,
                                            const std::function<void(const QString &)> &change)
{
    const FakeReply answer = fromFile(request);
    QJsonObject body;
    const QString packId = request.form().value(QLatin1String(kPackIdField));
    if (packId.isEmpty() || !acceptedBody(answer, &body))
        return answer;
    std::lock_guard<std::mutex> lock(m_mutex);
    change(packId);
    // Counts accepted requests, even a removal of an id that was not there; from 1, the first one
    // answers 2.
    ++m_version;
    QJsonObject data = body.value(QLatin1String("data")).toObject();
    data.insert(QStringLiteral("version"), m_version);
    body.insert(QStringLiteral("data"), data);
    return withBody(answer, body);
}
