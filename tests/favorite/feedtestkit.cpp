#include "feedtestkit.h"

#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/pluginmanager.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicmanager.h"
#include "httptestkit.h"
#include "records/contacts/myprofiledata.h"
#include "standinbed.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QUrlQuery>

namespace FeedTestKit {

const QString kMe = QStringLiteral("u1");
const QString kZhang = QStringLiteral("zhang");
const QString kLi = QStringLiteral("li");
const QString kWang = QStringLiteral("wang");

namespace {

// Describes a contact record by type name and fields, in the form the fixture's replies take.
QJsonObject contactReply(const QString &jid, const QString &nick, const QString &photo, int version)
{
    return { { "record", "FriendData" },
             { "fields",
               QJsonObject { { "jid", jid },
                             { "nickName", nick },
                             { "photoPath", photo },
                             { "version", version } } } };
}

// Flags are stored as words so that a recorded call is one plain list of strings that a test can
// compare in a single step.
QString argText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void RecordingPage::showDynamicResult(const QString &html, const QString &postId, bool ok,
                                      QString lastId, bool noAccess)
{
    // Arguments are kept in parameter order, so `ok` is found at index 2 and `noAccess` at index
    // 4, as "true" or "false".
    calls.append({ QStringLiteral("showDynamicResult"),
                   { html, postId, argText(ok), lastId, argText(noAccess) } });
}

void RecordingPage::prependMessage(const QString &html)
{
    calls.append({ QStringLiteral("prependMessage"), { html } });
}

void RecordingPage::appendComment(const QString &key, const QString &html, const QString &elementId,
                                  bool flag)
{
    calls.append({ QStringLiteral("appendComment"), { key, html, elementId, argText(flag) } });
}

void RecordingPage::refreshPic(const QString &name, const QString &url)
{
    calls.append({ QStringLiteral("refreshPic"), { name, url } });
}

void RecordingPage::updatePhoto(const QString &url, const QString &name)
{
    calls.append({ QStringLiteral("updatePhoto"), { url, name } });
}

void RecordingPage::updateVedioImg(const QString &fileId, const QString &path)
{
    calls.append({ QStringLiteral("updateVedioImg"), { fileId, path } });
}

void RecordingPage::showUserAuthorityError(QString code)
{
    calls.append({ QStringLiteral("showUserAuthorityError"), { code } });
}

QList<PageCall> RecordingPage::named(const QString &name) const
{
    QList<PageCall> found;
    // The matches keep the order in which the calls were made; a name that was never called gives
    // an empty list.
    for (const PageCall &call : calls) {
        if (call.name == name)
            found.append(call);
    }
    return found;
}

FeedBed::FeedBed()
    : m_base(std::make_unique<FavoriteListTestKit::Bed>())
{ }

FeedBed::~FeedBed()
{
    // The manager's page provider captures this bed, so the manager is deleted first, while the
    // page, the recorder and the base bed are all still alive.
    delete FavoriteDynamicManager::instance();
    if (m_recorder) {
        QCoreApplication::sendPostedEvents();
        delete m_recorder;
        StandinBed::reset();
    }
}

bool FeedBed::start(QString *error)
{
    // The base comes first: the user folder and the context used below are prepared by it.
    if (!m_base->start(error))
        return false;
    m_headPicture = m_base->userDir() + QStringLiteral("/heads/zhang.png");
    writePicture(m_headPicture);
    const QString myHead = m_base->userDir() + QStringLiteral("/heads/me.png");
    writePicture(myHead);
    // This replaces the profile set by the base bed, which has the same id and name but no head
    // picture.
    MyProfileData profile;
    profile.card.userId = kMe;
    profile.card.nickName = QStringLiteral("Me");
    profile.card.photoPath = myHead;
    m_base->environment().context()->setMyProfile(profile);

    // The outer record is blank with version -1, and the known contacts are keyed by user id
    // beneath it. Of the three, zhang alone has a picture path, so tests have contacts both with
    // and without a head.
    QJsonObject contacts = contactReply(QString(), QString(), QString(), -1);
    contacts.insert("byFirstString",
                    QJsonObject { { kZhang, contactReply(kZhang, "Zhang San", m_headPicture, 3) },
                                  { kLi, contactReply(kLi, "Li Si", QString(), 7) },
                                  { kWang, contactReply(kWang, "Wang Wu", QString(), 2) } });
    // The answer is false except for wang, which gives tests one contact that is treated
    // differently from the others.
    const QJsonObject fetchedElsewhere {
        { "bool", false },
        { "byFirstString", QJsonObject { { kWang, QJsonObject { { "bool", true } } } } },
    };
    StandinBed::useFixture(
        QStringLiteral("favorite-feed"),
        { { "TalkCore",
            QJsonObject {
                { "replies",
                  QJsonObject { { "4157", contacts }, { "4339", fetchedElsewhere } } } } } });
    StandinBed::makePluginsDir(QStringLiteral("favorite-feed"),
                               StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll"));
    PluginManager::instance()->loadPlugin();
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    m_recorder->standInForMain({});

    // Each request is noted before it is answered, so m_reaches also shows those that got no page.
    // Null is returned in one case: the manager asks with IfShown while m_pageShown is false. Any
    // other reach gets the page even when it is not shown.
    manager()->setPageProvider([this](FavoriteDynamicPage::Reach reach) -> FavoriteDynamicPage * {
        m_reaches.append(reach);
        if (reach == FavoriteDynamicPage::Reach::IfShown && !m_pageShown)
            return nullptr;
        return &m_page;
    });
    return true;
}

FavoriteDynamicManager *FeedBed::manager() const
{
    return FavoriteDynamicManager::instance();
}

void FeedBed::removePageProvider()
{
    manager()->setPageProvider(nullptr);
}

QString FeedBed::defaultHeadUrl() const
{
    // The parts are joined as plain text. On Unix the application path starts with a slash itself,
    // so four slashes follow "file:"; the text is not normalised through QUrl.
    return QStringLiteral("file:///") + QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png");
}

QList<QVariantList> FeedBed::received(const QString &receiver, int code) const
{
    // Queued events are delivered first, so that an event posted just before this call is not
    // missed.
    QCoreApplication::sendPostedEvents();
    QList<QVariantList> found;
    if (!m_recorder)
        return found;
    for (const QJsonObject &event : m_recorder->eventsFor(receiver)) {
        if (event.value(QStringLiteral("code")).toInt() != code)
            continue;
        QVariantList values;
        for (const QJsonValue &arg : event.value(QStringLiteral("args")).toArray())
            values << arg.toObject().value(QStringLiteral("value")).toVariant();
        found.append(values);
    }
    return found;
}

QList<QPair<QStringList, QStringList>> FeedBed::vcardRequests() const
{
    QList<QPair<QStringList, QStringList>> requests;
    // QList::value() gives an invalid QVariant for a missing position, so an event with too few
    // arguments yields empty lists and no out-of-range access.
    for (const QVariantList &values : received(QStringLiteral("PeerCore"), 4159))
        requests.append({ values.value(0).toStringList(), values.value(1).toStringList() });
    return requests;
}

void FeedBed::clearReceived()
{
    QCoreApplication::sendPostedEvents();
    if (m_recorder)
        m_recorder->clear();
}

void FeedBed::loadTalkPanel()
{
    // The file has been in the plug-in folder since start(), which makes this call depend on it.
    // Watching again afterwards brings the newly loaded plug-in under the recorder too.
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    if (m_recorder)
        m_recorder->watchPlugins();
}

QList<QPair<QString, QStringList>> FeedBed::viewerRequests() const
{
    QList<QPair<QString, QStringList>> requests;
    for (const QVariantList &values : received(QStringLiteral("TalkPanel"), 4494))
        requests.append({ values.value(0).toString(), values.value(1).toStringList() });
    return requests;
}

QStringList FeedBed::downloadedObjects() const
{
    QStringList ids;
    // The object id is read from the request's query string, not from its body. An object fetched
    // twice appears twice, which lets a test notice a repeated download.
    for (const FakeRequest &request : m_base->service().requests(
             m_base->centreHost(), QStringLiteral("/center/im/downloadObject.do")))
        ids << QUrlQuery(request.query)
                   .queryItemValue(QStringLiteral("objectId"), QUrl::FullyDecoded);
    return ids;
}

DynamicResponseData post(const QString &statusId, const QString &uid, const QString &nick,
                         const QString &content)
{
    DynamicResponseData data;
    data.statusId = statusId;
    data.uid = uid;
    data.nick = nick;
    // A post carries its text in `content`, whereas comment() puts it in `comment`; fields not set
    // here keep their defaults.
    data.content = content;
    data.create = QStringLiteral("0");
    return data;
}

DynamicResponseData comment(const QString &commentId, const QString &uid, const QString &nick,
                            const QString &text, const QString &replyCommentId,
                            const QString &replyUid, const QString &replyNick)
{
    DynamicResponseData data;
    data.commentId = commentId;
    data.uid = uid;
    data.nick = nick;
    data.comment = text;
    data.create = QStringLiteral("0");
    // These three describe the comment being answered, while the fields above describe the answer
    // itself.
    data.replyCMTId = replyCommentId;
    data.replyUid = replyUid;
    data.replyNick = replyNick;
    return data;
}

void writePicture(const QString &path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The format is named, so the file is PNG data whatever the path's suffix says. QImage does
    // not create folders, hence the mkpath() before it.
    picture.save(path, "PNG");
}

QString managerText(const char *key)
{
    // The context string has to equal the class name used for the translations; when no
    // translation is found, the key itself comes back.
    return QCoreApplication::translate("FavoriteDynamicManager", key);
}

QByteArray pictureBytes(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The colour differs from the one in writePicture(), so equally sized pictures from the two
    // functions still have different bytes.
    picture.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace FeedTestKit
