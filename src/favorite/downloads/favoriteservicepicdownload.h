#pragma once

#include "records/messages/httpresponsedata.h"

#include <QObject>
#include <QString>

// Fetches the picture of a favourited service-account message into the
// favourites picture folder (under its id, ".png" added when the id has no
// "."), reports once and deletes itself. Create without parent, start, then
// connect: the report always comes from the event loop.
class FavoriteServicePicDownload : public QObject
{
    Q_OBJECT

public:
    explicit FavoriteServicePicDownload(QObject *parent = nullptr);

    void downloadServicePicture(qint64 favoriteCode, const QString &pictureId);

signals:
    // localPath is empty on failure.
    void signal_downloadFinished(bool bSuccess, qint64 nFavoriteCode, QString &strPictureId,
                                 QString &strLocalPath);

public slots:
    void slot_downloadFinished(HttpResponseData responseData);

private:
    qint64 m_favoriteCode = 0;
    QString m_pictureId;
};
