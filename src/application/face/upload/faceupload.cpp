/*
 * Turns a picture file into a transfer order, hands it to a CHttpFunNew client and passes the
 * client's answer on as a success flag with the file id. Both constructors end in the one that
 * takes a ready request, so the transfer is already started when construction returns. After
 * reporting, the object schedules its own deletion, so its pointer must not be used once control
 * is back in the event loop.
 */
#include "upload/faceupload.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "transfer/chttpfunnew.h"

#include <QFileInfo>

FaceUpload::FaceUpload(const QString &filePath, QString extra, QObject *parent)
    : FaceUpload(uploadRequest(filePath, extra), parent)
{ }

FaceUpload::FaceUpload(const HttpTransferRequest &request, QObject *parent)
    : QObject(parent)
{
    auto *client = new CHttpFunNew;
    // Connected before the start, so a failure reported at once is heard. The
    // client outlives this object when the parent goes first: the connection
    // goes with this object.
    connect(client, &CHttpFunNew::signal_httpRequestFinished, this,
            &FaceUpload::slot_uploadPictureDone);
    client->startRequest(request);
}

HttpTransferRequest FaceUpload::uploadRequest(const QString &filePath, const QString &extra)
{
    const QString userId = CommonFun::getCurrentUserId();
    // A file that cannot be read counts as no bytes: the digest of nothing.
    QString sha1 = CommonFun::fileSha1(filePath);
    if (sha1.isEmpty())
        sha1 = CommonFun::sha1HexUpper(QString());
    const QFileInfo info(filePath);
    const QString absolutePath = info.absoluteFilePath();

    HttpTransferRequest request;
    request.setType(1);
    request.localPath = absolutePath;
    request.fileName = info.fileName();
    request.fileSha1 = sha1;
    request.orderText4 = QString();
    // A missing file does not stop the order; it goes out with size "0".
    request.fileSize = QString::number(info.exists() ? info.size() : 0);
    request.orderValue1 = 0;
    // The path doubles as the transfer's id, so two uploads of one file carry the same id.
    request.transferId = absolutePath;
    request.sender = userId;
    request.receiver = extra;
    request.userId = userId;
    return request;
}

void FaceUpload::slot_uploadPictureDone(HttpResponseData data)
{
    IMLOG_INFO << "enter FaceUpload::slot_uploadPictureDone,strPicId=" << data.fileId;
    // The file id alone decides success: an empty one means failure.
    const bool result = !data.fileId.isEmpty();
    if (!result)
        IMLOG_INFO << "upload failed!";
    emit signal_uploadFinished(result, data.fileId);
    IMLOG_INFO << "exist FaceUpload::slot_uploadPictureDone";
    // Deferred, because the object is still inside its own slot here.
    deleteLater();
}

void FaceUpload::slot_uploadFinished(QString errorStr, QString id, QString requestId)
{
    IMLOG_INFO << "enter FaceUpload::slot_uploadFinished,strPicId=" << id
               << ",requestId=" << requestId;
    const bool result = errorStr.isEmpty();
    if (!result)
        IMLOG_INFO << "upload failed!";
    emit signal_uploadFinished(result, requestId);
    IMLOG_INFO << "exist FaceUpload::slot_uploadFinished";
    deleteLater();
}
