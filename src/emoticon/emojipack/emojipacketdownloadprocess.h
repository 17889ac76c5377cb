#pragma once

#include "records/account/emojipacketdetail.h"
#include "transfer/httppicfun.h"

#include <QList>
#include <QObject>
#include <QString>

// One download job of the emoji-pack downloader: a whole pack, one of its
// parts (cover, background, diagram, thumbnails, pictures) or one picture.
// It works on a copy of the record, looks every file up on disk before any
// network work and fetches what is missing, thumbnails and pictures one at a
// time in the record's order. A whole pack succeeds when its five parts have;
// its first failing part fails it at once.
class EmojiPacketDownloadProcess : public QObject
{
    Q_OBJECT

public:
    enum Kind {
        KindNone,
        KindWholePack,
        KindCover,
        KindBackground,
        KindDiagram,
        KindThumbnails,
        KindPictures,
        KindSinglePicture,
    };

    explicit EmojiPacketDownloadProcess(QObject *parent = nullptr);

    void downloadEmotionPacket(const EmojiPacketDetail &packet);
    void downloadEmotionPacketCover(const EmojiPacketDetail &packet);
    void downloadEmotionPacketBackground(const EmojiPacketDetail &packet);
    void downloadEmotionPacketDiagram(const EmojiPacketDetail &packet);
    void downloadEmotionPacketThumbnails(const EmojiPacketDetail &packet);
    void downloadEmotionPacketPictures(const EmojiPacketDetail &packet);
    void downloadEmotionPicture(const EmojiDetail &emoji);
    // Sets the abort flag when the id is this job's pack; the picture chain
    // fails the pack at its next step.
    void abortDownloadEmotionPackage(const QString &packetId);

    QString packetId() const { return m_record.packetId; }
    Kind kind() const { return m_kind; }
    // The pack or pictures outcome has been emitted.
    bool hasReported() const { return m_reported; }

signals:
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                           QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                                QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bResult,
                                             QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void signal_downloadPackagePicturesFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult,
                                                   QString strPictureID, QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qlonglong iComplete,
                                        qlonglong iTotal);

private slots:
    void slot_downloadPackageCoverFinish(Error_Code code, const QString &errorText,
                                         const QString &id);
    void slot_downloadPackageBackgroundFinish(Error_Code code, const QString &errorText,
                                              const QString &id);
    void slot_downloadPackageDiagramFinish(Error_Code code, const QString &errorText,
                                           const QString &id);
    void slot_downLoadPackageThumbnailFinish(Error_Code code, const QString &errorText,
                                             const QString &id);
    void slot_downLoadPackagePictureFinish(Error_Code code, const QString &errorText,
                                           const QString &id);
    void slot_downloadSinglePackagePictureFinish(Error_Code code, const QString &errorText,
                                                 const QString &id);

private:
    enum Part { PartCover, PartBackground, PartDiagram, PartThumbnails, PartPictures, PartCount };
    using PartSlot
        = void (EmojiPacketDownloadProcess::*)(Error_Code, const QString &, const QString &);

    bool enter(const char *entry, const EmojiPacketDetail &packet, Kind kind);
    bool initLocalPath();
    void failEntry();
    void downloadPackageCover();
    void downloadPackageBackground();
    void downloadPackageDiagram();
    void downloadPackageThumbnails();
    void downloadPackagePictures();
    void downloadNextPackageThumbnail();
    void downloadNextPackagePicture();
    // Cover, background and diagram: present or fetched.
    void downloadSingleFile(Part part);
    void singleFileDone(Part part, Error_Code code);
    void emitSingleFile(Part part, bool success, const QString &path);
    // A part of a whole pack succeeded: the last one ends the pack.
    void partSucceeded(Part part);
    void packFailed();
    // The pack's (or the pictures') one outcome: later ones are dropped.
    void reportPack(bool success);
    void fetch(const QString &path, const QString &objectId, const QString &fileName,
               PartSlot slot);
    QString singleFilePath(Part part) const;

    EmojiPacketDetail m_record;
    QList<EmojiDetail> m_thumbnailQueue;
    QList<EmojiDetail> m_pictureQueue;
    EmojiDetail m_singleEntry;
    bool m_abort = false;
    bool m_reported = false;
    Kind m_kind = KindNone;
    bool m_done[PartCount] = {};
};
