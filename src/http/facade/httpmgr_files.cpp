// Cloud and promotion emoticons, favorites, medals and a group chat's shared files.
#include "facade/httpmgr.h"

#include "emoji/httpcloudemotion.h"
#include "favorite/httpfavorite.h"
#include "medal/httpgloryhall.h"
#include "transfer/httpsharefile.h"

// Relays emoticon, favorite, medal and shared-file requests, each through a new client built on
// this manager. Every method connects the client's signals to HttpMgr's own before it starts the
// request, so that even a result emitted during the call is heard. Nothing is returned or stored,
// so callers learn the outcome only from those signals. The emoticon, favorite and medal calls
// relay a single Finished signal, while most shared-file calls relay success and failure
// separately.
void HttpMgr::getCloudEmotionList(QString version)
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_getCloudEmotionListFinished, this,
            &HttpMgr::signal_getCloudEmotionListFinished);
    client->getCloudEmotionList(version);
}

// The second argument is unnamed and ignored, so what a caller passes there has no effect; only
// the emoticon list is handed on.
void HttpMgr::addCloudEmotion(QList<CloudEmotionData> emoticons, QString)
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_addCloudEmotionFinished, this,
            &HttpMgr::signal_addCloudEmotionFinished);
    client->addCloudEmotion(emoticons);
}

void HttpMgr::deleteCloudEmotion(QStringList requestIds)
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_deleteCloudEmotionFinished, this,
            &HttpMgr::signal_deleteCloudEmotionFinished);
    client->deleteCloudEmotion(requestIds);
}

// No target position is passed, just the ids in the order the caller gave them.
void HttpMgr::moveCloudEmotion(QStringList requestIds)
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_moveCloudEmotionFinished, this,
            &HttpMgr::signal_moveCloudEmotionFinished);
    client->moveCloudEmotion(requestIds);
}

// Uses the same client type as getCloudEmotionList but a signal of its own, so the two lists and
// their versions should be kept apart.
void HttpMgr::getCloudPromotionEmotionList(QString version)
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_getCloudPromotionEmotionListFinished, this,
            &HttpMgr::signal_getCloudPromotionEmotionListFinished);
    client->getCloudPromotionEmotionList(version);
}

void HttpMgr::getCloudPromotionEnable()
{
    auto *client = new HttpCloudEmotion(this);
    connect(client, &HttpCloudEmotion::signal_getCloudPromotionEnableFinished, this,
            &HttpMgr::signal_getCloudPromotionEnableFinished);
    client->getCloudPromotionEnable();
}

// Listing and searching are one call with one result signal, so a listener that does both cannot
// tell them apart by the signal alone.
void HttpMgr::getFavoriteList(int pageNo, int pageSize, QString searchText)
{
    auto *client = new HttpFavorite(this);
    connect(client, &HttpFavorite::signal_getFavoriteListFinished, this,
            &HttpMgr::signal_getFavoriteListFinished);
    client->getFavoriteList(pageNo, pageSize, searchText);
}

void HttpMgr::deleteFavorite(qint64 favoriteCode)
{
    auto *client = new HttpFavorite(this);
    connect(client, &HttpFavorite::signal_deleteFavoriteFinished, this,
            &HttpMgr::signal_deleteFavoriteFinished);
    client->deleteFavorite(favoriteCode);
}

void HttpMgr::getAllMedalsByPage(QString userId, int pageNo, int pageSize)
{
    auto *client = new HttpGloryHall(this);
    connect(client, &HttpGloryHall::signal_getAllMedalsByPageFinished, this,
            &HttpMgr::signal_getAllMedalsByPageFinished);
    client->getAllMedalsByPage(userId, pageNo, pageSize);
}

// Takes no paging arguments, unlike getAllMedalsByPage, and reports through a separate signal.
void HttpMgr::getConfigShowMedals(QString userId)
{
    auto *client = new HttpGloryHall(this);
    connect(client, &HttpGloryHall::signal_getConfigShowMedalsFinished, this,
            &HttpMgr::signal_getConfigShowMedalsFinished);
    client->getConfigShowMedals(userId);
}

// The first two strings are ignored. Called with ("a", "b", "g1", "0", "20"), it hands on "g1",
// "0" and "20". index and page stay text and are not checked for being numbers.
void HttpMgr::getMucPageFileInfo(QString, QString, QString groupid, QString index, QString page)
{
    auto *client = new HttpShareFile(this);
    connect(client, &HttpShareFile::signal_mucpageFileInfoRecved, this,
            &HttpMgr::signal_mucpageFileInfoRecved);
    connect(client, &HttpShareFile::signal_downPagefileInfosFailed, this,
            &HttpMgr::signal_downPagefileInfosFailed);
    client->getMucPageFileInfo(groupid, index, page);
}

// Ignores its first two strings as getMucPageFileInfo does, and adds the search value last. Its
// success and failure signals are its own, so search results do not mix with a plain listing.
void HttpMgr::searchFileInfo(QString, QString, QString groupid, QString index, QString page,
                             QString value)
{
    auto *client = new HttpShareFile(this);
    connect(client, &HttpShareFile::signal_searchFileInfoRecved, this,
            &HttpMgr::signal_searchFileInfoRecved);
    connect(client, &HttpShareFile::signal_searchfileInfosFailed, this,
            &HttpMgr::signal_searchfileInfosFailed);
    client->searchFileInfo(groupid, index, page, value);
}

// Hands on a downloadId and descriptive text, with no file content or local path among the
// arguments. fileSize is a string too, so its place after groupid has to be kept by hand.
void HttpMgr::uploadMucShareFile(QString, QString, QString downloadId, QString fileName,
                                 QString groupid, QString fileSize)
{
    // Its failure is not relayed: nothing listens for it.
    auto *client = new HttpShareFile(this);
    connect(client, &HttpShareFile::signal_mucShareFileUploadSuccess, this,
            &HttpMgr::signal_mucShareFileUploadSuccess);
    client->uploadMucShareFile(downloadId, fileName, groupid, fileSize);
}

// The relayed signal names, signal_deleteSuccess and signal_deleteFailed, do not mention shared
// files, so take care when connecting to them elsewhere.
void HttpMgr::deleteMucShareFile(QString, QString, QString roomId, QString fileId)
{
    auto *client = new HttpShareFile(this);
    connect(client, &HttpShareFile::signal_deleteSuccess, this, &HttpMgr::signal_deleteSuccess);
    connect(client, &HttpShareFile::signal_deleteFailed, this, &HttpMgr::signal_deleteFailed);
    client->deleteMucShareFile(roomId, fileId);
}
