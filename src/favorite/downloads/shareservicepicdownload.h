#pragma once

#include "records/messages/httpresponsedata.h"

#include <QObject>
#include <QString>

// Fetches the picture of a service-account or link card into the favourites
// picture folder and reports its path, on success only; then deletes itself.
class ShareServicePicDownload : public QObject
{
    Q_OBJECT

public:
    explicit ShareServicePicDownload(QObject *parent = nullptr);

    // The first text is kept and not read again.
    void downloadServicePicture(const QString &strKept, const QString &strObjectId);

signals:
    void signal_downloadServicePhotoSucess(QString strLocalPath);

private slots:
    void slot_downloadFinished(HttpResponseData responseData);

private:
    QString m_kept;
    QString m_objectId;
};
