#pragma once

#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"

#include <QObject>
#include <QString>

// Sends one face picture to the object storage and reports once whether it
// worked, with the id the storage gave the picture; then deletes itself. When
// its parent goes first it goes with it and reports nothing.
class FaceUpload : public QObject
{
    Q_OBJECT

public:
    // Starts at once; the digest and size are those of the file now.
    FaceUpload(const QString &filePath, QString extra, QObject *parent);
    // Starts the transfer `request` describes.
    FaceUpload(const HttpTransferRequest &request, QObject *parent);

    // The transfer order for the picture at `filePath` (type 1, the current
    // user's).
    static HttpTransferRequest uploadRequest(const QString &filePath, const QString &extra);

signals:
    void signal_uploadFinished(bool bSuccess, QString requestId);

private slots:
    void slot_uploadFinished(QString errorStr, QString id, QString requestId);
    void slot_uploadPictureDone(HttpResponseData data);
};
