#include "facade/httpmgr.h"

#include "circle/httpdynamicfun.h"
#include "core/commonfun.h"
#include "core/endswithapplication.h"
#include "core/storedbodynetworkmanager.h"
#include "facade/avatardownloadnames.h"
#include "log/clogmanger.h"
#include "records/messages/httptransferrequest.h"
#include "transfer/chttpfunnew.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace {

// Kind code of a medal picture download.
constexpr int kMedalPictureKind = 6;
// Transfer type: download of a stored object into the save path.
constexpr int kStoredObjectDownload = 5;

} // namespace

HttpMgr *HttpMgr::instance()
{
    // Without parent, yet deleted with the application object, so that its
    // network manager and the calls in flight end before main returns (a
    // later first use makes another).
    static QPointer<HttpMgr> facade;
    if (!facade) {
        facade = new HttpMgr;
        EndsWithApplication::adopt(facade);
    }
    return facade;
}

HttpMgr::HttpMgr(QObject *parent)
    : QObject(parent)
    , m_networkManager(new StoredBodyNetworkManager(this))
{ }

HttpMgr::~HttpMgr() = default;

HttpDynamicFun *HttpMgr::circleClient(int notices)
{
    auto *client = new HttpDynamicFun(this, m_networkManager);
    if (notices & AuthorityError)
        connect(client, &HttpDynamicFun::signal_UserAuthorityError, this,
                &HttpMgr::signal_UserAuthorityError);
    if (notices & InBlack)
        connect(client, &HttpDynamicFun::signal_inblack, this, &HttpMgr::signal_inblack);
    return client;
}

void HttpMgr::downloadAvatar(QString tag, QString objectName, QString savePath, int kind,
                             QString secondTag, bool thumbnail, QString medalId)
{
    const AvatarDownloadNames names = AvatarDownloadNames::of(objectName, thumbnail, savePath);
    if (kind == kMedalPictureKind) {
        if (m_pendingMedalPictures.contains(names.objectId))
            return;
        m_pendingMedalPictures.append(names.objectId);
    }

    HttpTransferRequest request;
    request.setType(kStoredObjectDownload);
    request.localPath = names.savePath;
    request.fileName = names.fileName;
    request.objectId = names.objectId;
    request.isThumbnail = thumbnail;
    request.transferId = tag;
    request.requestKind = kind;
    request.userId = CommonFun::getCurrentUserId();
    request.context1 = secondTag;
    request.context2 = medalId;

    // Connected before the start: the client may refuse the request at once.
    auto *transfer = new CHttpFunNew;
    connect(transfer, &CHttpFunNew::signal_httpRequestFinished, this,
            [this, objectId = names.objectId](const HttpResponseData &data) {
                slot_downloadAvatarFinished(data, objectId);
            });
    transfer->startRequest(request);
}

void HttpMgr::slot_downloadAvatarFinished(const HttpResponseData &data, const QString &objectId)
{
    if (data.requestKind == kMedalPictureKind && !data.errorMsg.isEmpty()) {
        IMLOG_DEBUG << "HttpMgr::slot_downloadAvatarFinished fail strMedalId:" << data.context2;
        // The result names the object only after some failures; the facade
        // knows it after every one, so a failed medal picture is asked again.
        m_pendingMedalPictures.removeAll(objectId);
    }
    emit signal_downloadAvatarFinished(data);
}
