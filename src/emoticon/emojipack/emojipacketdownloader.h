#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class EmojiPacketDownloadProcess;

// Fetches the files of emoji packs into the user's pack folders: one job
// (EmojiPacketDownloadProcess) per request, whose outcome it relays under its
// own signals before it releases the job. Whole-pack jobs are registered by
// pack id so that they can be aborted; the registry never outlives a job.
// A file already present is never fetched again, so a new start resumes.
// GUI thread only; created on first use and never destroyed.
class EmojiPacketDownloader : public QObject
{
    Q_OBJECT

public:
    static EmojiPacketDownloader *instance();

    void downloadEmotionPacket(const EmojiPacketDetail &packet, bool relay);
    void downloadEmotionPackets(const QList<EmojiPacketDetail> &packets);
    void downloadEmotionPacketCover(const EmojiPacketDetail &packet);
    void downloadEmotionPacketsCover(const QList<EmojiPacketDetail> &packets);
    void downloadEmotionPacketBackground(const EmojiPacketDetail &packet);
    void downloadEmotionPacketDiagram(const EmojiPacketDetail &packet);
    void downloadEmotionPacketThumbnails(const EmojiPacketDetail &packet);
    void downloadEmotionPicture(const EmojiDetail &emoji);
    void abortDownloadEmotionPackage(const QString &packetId);

    // Registered whole-pack jobs, for the tests.
    int registeredJobs() const;

signals:
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                           QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                                QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bResult,
                                             QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void signal_downloadPackageFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult,
                                                   QString strPictureID, QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qlonglong iComplete,
                                        qlonglong iTotal);

private slots:
    void slot_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                         QString strPicturePath);
    void slot_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                              QString strPicturePath);
    void slot_downloadPackageDiagramFinish(QString strPackageID, bool bResult,
                                           QString strPicturePath);
    void slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void slot_downloadPackageFinish(QString strPackageID, bool bResult);
    void slot_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult,
                                                 QString strPictureID, QString strPicturePath);

private:
    EmojiPacketDownloader();
    // One of the jobs it made has reported: it goes, and a registry entry
    // naming it too.
    void release(EmojiPacketDownloadProcess *job);

    QMap<QString, QPointer<EmojiPacketDownloadProcess>> m_registry;
};
