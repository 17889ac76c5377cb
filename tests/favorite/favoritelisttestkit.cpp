/*
 * Runs favourites tests against a fake HTTP service and, on request, a recorded plug-in bus. The
 * HTTP environment is shared by the whole program, while start() gives each case its own folder,
 * user and object store and empties the service's replies and log. A test then installs answers
 * with the serve and fail methods, lets the code under test send its requests, and reads back what
 * the service logged or the bus recorded. The free functions build favourites as JSON, turn them
 * into records and make pictures. Call start() before anything else on a Bed, and startBus()
 * before expecting events.
 */
#include "favoritelisttestkit.h"

#include "busrecorder.h"
#include "constants/endpointregistry.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/pluginmanager.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "testenvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <json/json.h>

namespace FavoriteListTestKit {

namespace {

// Returns a reference to the pointer itself, so that the clean-up routine can both delete the
// environment and set the shared slot back to null.
HttpTestKit::Environment *&environmentSlot()
{
    static HttpTestKit::Environment *environment = nullptr;
    return environment;
}

// One environment per program, ended while the application object still
// exists: its service thread must stop before Qt's network and TLS go.
HttpTestKit::Environment &sharedEnvironment()
{
    HttpTestKit::Environment *&environment = environmentSlot();
    if (!environment) {
        environment = new HttpTestKit::Environment;
        // qAddPostRoutine() takes a plain function pointer, so the lambda can't capture anything
        // and has to reach the environment through environmentSlot(). Registering inside the null
        // check ties one clean-up to one creation.
        qAddPostRoutine([] {
            delete environmentSlot();
            environmentSlot() = nullptr;
        });
    }
    return *environment;
}

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

QUrlQuery formOf(const QByteArray &body)
{
    return QUrlQuery(QString::fromUtf8(body));
}

QString formValue(const QUrlQuery &form, const QString &key)
{
    // Percent codes are undone after the pairs have been split, so a value sent as "a%26b" comes
    // back as "a&b" and does not break into two fields. A missing key gives an empty string, which
    // toInt() turns into 0.
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

Bed::Bed()
    : m_account(std::make_unique<LoginUserInfo>())
{ }

// Undoes what start() and startBus() set for this case but leaves the shared environment running
// for the next Bed.
Bed::~Bed()
{
    if (m_recorder) {
        QCoreApplication::sendPostedEvents();
        delete m_recorder;
        StandinBed::reset();
    }
    // The replies are dropped before the store that was installed on the service is freed, so no
    // route is left leading to it.
    service().clearReplies();
    m_store.reset();
    AppContext *context = environment().context();
    context->setUserSettings(nullptr);
    // The context holds a raw pointer to m_account, which is destroyed right after this body,
    // while the context lives on in the shared environment.
    context->setLoginUserInfo(nullptr);
    context->setConnected(false);
}

bool Bed::start(QString *error)
{
    static bool started = false;
    if (!started) {
        // The flag is set only after a successful start, so when this fails the next Bed tries
        // again instead of running on a dead environment.
        if (!sharedEnvironment().start(error))
            return false;
        started = true;
    }
    QDir::setCurrent(ControlsTestKit::programFolder());
    m_root = TestSupport::makeCaseDir(QStringLiteral("favorite-list"));
    AppContext *context = environment().context();
    m_account->userId = QStringLiteral("u1");
    context->setLoginUserInfo(m_account.get());
    MyProfileData profile;
    profile.card.userId = QStringLiteral("u1");
    profile.card.nickName = QStringLiteral("Me");
    context->setMyProfile(profile);
    UserSettingData *settings = UserSettingData::instance();
    settings->strMsgFilePath = m_root;
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = m_root + QStringLiteral("/u1");
    settings->strDesignHeadImageDir = settings->strUserDir + QStringLiteral("/designHeadImage/");
    settings->strCurrentMonth = QStringLiteral("202612");
    QDir().mkpath(settings->strUserDir);
    context->setUserSettings(settings);
    context->setConnected(true);
    ControlsTestKit::useSkin(ControlsTestKit::skinNamed(QStringLiteral("ThemeGreen")));

    // The service outlives the case. Without these two calls, answers from an earlier case could
    // still be served, and listRequests() or deletedCodes() would count its requests.
    service().clearReplies();
    service().clearLog();
    m_storeDir = m_root + QStringLiteral("/store");
    QDir().mkpath(m_storeDir);
    m_store = std::make_unique<FakeObjectStore>(m_storeDir, centreHost());
    m_store->install(&service());
    return true;
}

HttpTestKit::Environment &Bed::environment()
{
    return sharedEnvironment();
}

FakeService &Bed::service()
{
    return sharedEnvironment().service();
}

QString Bed::centreHost() const
{
    // The host is taken from the list URL, and the delete route and the object store are
    // registered under it as well.
    return QUrl(getUrlCenterFavoritesGetFavoriteList()).host();
}

QString Bed::userDir() const
{
    return UserSettingData::instance()->strUserDir;
}

QString Bed::favoritePicDir() const
{
    return userDir() + QStringLiteral("/picFavorite/");
}

QString Bed::dynamicDir() const
{
    return userDir() + QStringLiteral("/dynamic/");
}

QString Bed::videoDir() const
{
    return userDir() + QStringLiteral("/VideoMsgRec/");
}

void Bed::setConnected(bool connected)
{
    environment().context()->setConnected(connected);
}

void Bed::setSwitches(const QStringList &names)
{
    // The map is built from nothing on each call: no names give just VOIP, and a name given twice
    // is still one entry.
    QMap<QString, QString> switches;
    for (const QString &name : names)
        switches.insert(name, QStringLiteral("1"));
    // A list that names none of the asked switches still counts as loaded.
    switches.insert(QStringLiteral("VOIP"), QStringLiteral("1"));
    environment().context()->setFeatureSwitches(switches);
}

void Bed::serveFavorites(const QJsonArray &items, int total)
{
    // The former answer is removed first, so a test can change between serveFavorites() and
    // failFavorites() in the middle of a case.
    service().removeReply(centreHost(), pathOf(getUrlCenterFavoritesGetFavoriteList()));
    // The responder runs on the service's thread. It therefore owns copies of the items and the
    // total and shares the hold flag through its shared_ptr, and never touches the Bed itself.
    service().setResponder(
        centreHost(), pathOf(getUrlCenterFavoritesGetFavoriteList()),
        [items, total, holdNext = m_holdNext](const FakeRequest &request) {
            const QUrlQuery form = formOf(request.body);
            const int pageNo = formValue(form, QStringLiteral("pageNo")).toInt();
            const int pageSize = formValue(form, QStringLiteral("pageSize")).toInt();
            const QString search = formValue(form, QStringLiteral("searchText")).trimmed();
            QJsonArray matching;
            for (const QJsonValue &item : items) {
                const QString text = QString::fromUtf8(
                    QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact));
                // The search runs over the item's whole JSON, keys included: "chat" finds an item
                // through its type "chatMessage", and "code" matches any item that has a
                // "favoriteCode" key. A search of blanks only was trimmed to empty and keeps
                // everything.
                if (search.isEmpty() || text.contains(search, Qt::CaseInsensitive))
                    matching.append(item);
            }
            QJsonArray page;
            // Pages count from 1. With 45 matches and a page size of 20, page 2 takes indexes 20
            // to 39 and page 3 takes 40 to 44. Page 0 would start at -20, so the first condition
            // ends the loop at once and the page is empty.
            for (int i = (pageNo - 1) * pageSize;
                 i >= 0 && i < pageNo * pageSize && i < matching.size(); ++i)
                page.append(matching.at(i));
            // The count covers all matches, not the page: 45 in the example above, on page 3 too.
            // A total given by the test is sent unchanged even when a search narrows the list.
            const QJsonObject reply { { "code", 0 },
                                      { "totalCount", total >= 0 ? total : matching.size() },
                                      { "favoriteList", page } };
            // The flag is tested and cleared in one atomic step, so a single request takes the
            // hold even if two arrive together; the one after it is answered at once.
            return FakeReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact))
                .setGated(holdNext->testAndSetOrdered(1, 0));
        });
}

void Bed::holdNextListReply()
{
    // The hold stays armed until the responder of serveFavorites() handles a request. Calling this
    // twice before then still holds one reply, because the flag is set, not counted.
    m_holdNext->storeRelease(1);
}

void Bed::failFavorites(int status)
{
    service().removeReply(centreHost(), pathOf(getUrlCenterFavoritesGetFavoriteList()));
    service().setReply(centreHost(), pathOf(getUrlCenterFavoritesGetFavoriteList()),
                       FakeReply().setStatus(status));
}

QList<ListRequest> Bed::listRequests() const
{
    QList<ListRequest> found;
    for (const FakeRequest &request : sharedEnvironment().service().requests(
             centreHost(), pathOf(getUrlCenterFavoritesGetFavoriteList()))) {
        const QUrlQuery form = formOf(request.body);
        ListRequest list;
        list.pageNo = formValue(form, QStringLiteral("pageNo")).toInt();
        list.pageSize = formValue(form, QStringLiteral("pageSize")).toInt();
        // The text is kept as it was sent, without the trimming that the responder does before it
        // filters, so a test can see stray blanks.
        list.searchText = formValue(form, QStringLiteral("searchText"));
        list.version = formValue(form, QStringLiteral("version"));
        found.append(list);
    }
    return found;
}

void Bed::serveDeletes(int status)
{
    service().removeReply(centreHost(), pathOf(getUrlCenterFavoritesRemoveFavorite()));
    // Success needs a JSON body with code 0; any other status is sent without a body, which lets a
    // test play a failed delete.
    if (status == 200)
        service().setReply(centreHost(), pathOf(getUrlCenterFavoritesRemoveFavorite()),
                           FakeReply::json(R"({"code":0})"));
    else
        service().setReply(centreHost(), pathOf(getUrlCenterFavoritesRemoveFavorite()),
                           FakeReply().setStatus(status));
}

QStringList Bed::deletedCodes() const
{
    QStringList codes;
    // Repeated deletes are not merged: a code asked for twice is listed twice.
    for (const FakeRequest &request : sharedEnvironment().service().requests(
             centreHost(), pathOf(getUrlCenterFavoritesRemoveFavorite())))
        codes << formValue(formOf(request.body), QStringLiteral("favoriteCode"));
    return codes;
}

void Bed::startBus()
{
    // A second call keeps the running recorder and what it has recorded.
    if (m_recorder)
        return;
    StandinBed::useFixture(
        QStringLiteral("favorite-list"),
        { { "TalkPanel",
            QJsonObject { { "replies",
                            QJsonObject { { "4260", QJsonObject { { "plainText", true } } },
                                          { "4261", QJsonObject { { "echo", true } } } } } } } });
    // AvCore on demand: a live link asks the main program to load it (5119).
    StandinBed::makePluginsDir(QStringLiteral("favorite-list"),
                               StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll")
                                                       << QStringLiteral("AvCore.dll"));
    // The fixture and the plug-in folder must be ready before anything is loaded, and the recorder
    // follows the loading so that watchPlugins() finds the plug-ins present.
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    m_recorder->standInForMain({ 5119 });
}

QList<QVariantList> Bed::received(const QString &receiver, int code) const
{
    // Events may still wait in Qt's queue; delivering them first lets the result include what was
    // sent just before this call.
    QCoreApplication::sendPostedEvents();
    QList<QVariantList> found;
    // Without startBus() the result is empty as well, so a test that expects no event proves
    // something only when the bus is running.
    if (!m_recorder)
        return found;
    for (const QJsonObject &event : m_recorder->eventsFor(receiver)) {
        if (event.value(QStringLiteral("code")).toInt() != code)
            continue;
        QVariantList values;
        // An argument without a "value" still adds an invalid QVariant, so positions in the list
        // match the positions of the arguments.
        for (const QJsonValue &arg : event.value(QStringLiteral("args")).toArray())
            values << arg.toObject().value(QStringLiteral("value")).toVariant();
        found.append(values);
    }
    return found;
}

void Bed::clearReceived()
{
    // Queued events are delivered before the clearing; otherwise they would turn up later as if
    // they belonged to the next step.
    QCoreApplication::sendPostedEvents();
    if (m_recorder)
        m_recorder->clear();
}

QJsonObject chatItem(qint64 code, int subType, const QString &body, qint64 createTime)
{
    return { { "favoriteCode", code },
             { "createTime", createTime },
             { "favoriteType", "chatMessage" },
             { "content",
               QJsonObject { { "creater", "u2" },
                             { "nickName", "Li Na" },
                             { "employeeCode", "E2" },
                             { "photoName", "" },
                             { "subType", subType },
                             { "body", body } } } };
}

QJsonObject webItem(qint64 code, const QString &title, const QString &img, const QString &link)
{
    return { { "favoriteCode", code },
             { "createTime", 0 },
             { "favoriteType", "webMessage" },
             { "content",
               QJsonObject { { "creater", "u3" },
                             { "nickName", "Wang" },
                             { "employeeCode", "E3" },
                             { "photoName", "" },
                             { "t", title },
                             { "img", img },
                             { "hlk", link } } } };
}

QJsonObject serviceItem(qint64 code, const QString &title, const QString &img, const QString &hlink,
                        bool se)
{
    return { { "favoriteCode", code },
             { "createTime", 0 },
             { "favoriteType", "serviceMessage" },
             { "content",
               QJsonObject { { "iServiceCode", "svc-hr" },
                             { "serviceName", "HR" },
                             { "serviceIcon", "" },
                             { "title", title },
                             { "content", "body" },
                             { "img", img },
                             { "hlink", hlink },
                             { "plink", "" },
                             { "mlink", "" },
                             { "se", se } } } };
}

QJsonObject mixItem(qint64 code, const QString &title, const QString &firstPicture)
{
    QJsonArray images;
    // The test is for null, not empty: QString() gives no picture at all, while an empty but
    // non-null string gives one picture with an empty "fid".
    if (!firstPicture.isNull())
        images.append(QJsonObject { { "id", "1" }, { "fid", firstPicture } });
    return { { "favoriteCode", code },
             { "createTime", 0 },
             { "favoriteType", "serviceMixMessage" },
             { "content",
               QJsonObject { { "iServiceCode", "svc-news" },
                             { "serviceName", "News" },
                             { "serviceIcon", "" },
                             { "title", title },
                             { "content", "" },
                             { "at", "" },
                             { "type", 1 },
                             { "se", false },
                             { "imgs", images } } } };
}

QJsonObject postItem(qint64 code, const QString &text, const QStringList &photoIds,
                     const QString &type, const QJsonObject &body)
{
    QJsonArray pictures;
    for (const QString &id : photoIds)
        pictures.append(QJsonObject { { "photoid", id } });
    QJsonObject content { { "creater", "zhang" },   { "nickName", "Zhang" },
                          { "employeeCode", "E1" }, { "photoName", "" },
                          { "content", text },      { "create", 0 },
                          { "pictures", pictures } };
    // An empty type or body leaves its key out altogether, so the reader meets a missing field and
    // not an empty one.
    if (!type.isEmpty())
        content.insert(QStringLiteral("type"), type);
    if (!body.isEmpty())
        content.insert(QStringLiteral("body"), body);
    return { { "favoriteCode", code },
             { "createTime", 0 },
             { "favoriteType", "dynamicMessage" },
             { "content", content } };
}

QJsonObject otherItem(qint64 code, const QString &kind)
{
    return { { "favoriteCode", code },
             { "createTime", 0 },
             { "favoriteType", kind },
             { "content", QJsonObject {} } };
}

FavoriteData favoriteOf(const QJsonObject &item)
{
    // FavoriteData reads jsoncpp values while the item makers build Qt ones, so the item goes
    // through text. The reader is created by a builder that hands over ownership, hence the
    // unique_ptr, and it parses from raw pointers into `text`, which has to stay alive until
    // parse() returns.
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const QByteArray text = QJsonDocument(item).toJson(QJsonDocument::Compact);
    std::string errors;
    reader->parse(text.constData(), text.constData() + text.size(), &value, &errors);
    FavoriteData favorite;
    favorite.fromJson(value);
    return favorite;
}

QJsonArray chatItems(int count, qint64 first)
{
    QJsonArray items;
    // Codes fall while the numbers in the texts rise: three items from 1000 are 1000 "message 0",
    // 999 "message 1" and 998 "message 2".
    for (int i = 0; i < count; ++i)
        items.append(chatItem(first - i, 1, QStringLiteral("message %1").arg(i)));
    return items;
}

QByteArray pngPicture(const QColor &colour, int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; the fill makes the bytes repeatable. The ARGB format
    // keeps the alpha of a translucent colour.
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void writePicture(const QString &path, const QColor &colour, int side)
{
    // QFile does not create missing folders. Opening for writing truncates, so a picture already
    // at the path is replaced.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pngPicture(colour, side));
}

} // namespace FavoriteListTestKit
