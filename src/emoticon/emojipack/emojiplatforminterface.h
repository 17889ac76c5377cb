#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the rest of the program sees of the emoji-pack platform: its
// operations and the signals that answer them. Listeners connect by signature
// text as well as by member pointer, so the signals keep their names and
// argument types (and their argument names, "bReuslt" included).
class EmojiPlatformInterface : public QObject
{
    Q_OBJECT

public:
    explicit EmojiPlatformInterface(QObject *parent = nullptr)
        : QObject(parent)
    { }

signals:
    void signal_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket);
    void signal_GetAllEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket);
    void signal_AddEmojiPacket(int iCode, EmojiPacketDetail emojiPacket);
    void signal_DeleteEmojiPacket(int iCode, QString id);
    void signal_SortEmojiPackets(int iCode, QStringList ids);
    void signal_PacketDetail(int iCode, EmojiPacketDetail emojiPacket);
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                           QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bReuslt,
                                                QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bReuslt,
                                             QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void signal_downloadPackageFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult,
                                                   QString strPictureID, QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qlonglong iComplete,
                                        qlonglong iTotal);

public slots:
    // Refreshes the user's own packs: signal_GetSelfEmojiPacket, at most once
    // per accepted call.
    virtual void getSelfEmojiPacket() = 0;
    // The listing of all packs, the own ones marked: signal_GetAllEmojiPacket.
    virtual void getAllEmojiPacket() = 0;
    virtual void addEmojiPacket(const QString &packetId) = 0;
    virtual void deleteEmojiPacket(const QString &packetId) = 0;
    // Declared without behaviour: sends nothing and emits nothing.
    virtual void sortEmojiPackets(QStringList &ids) = 0;
    virtual void getPacketDetail(const QString &packetId) = 0;
    // The stored pack, or the default record when it is not stored.
    virtual EmojiPacketDetail getSavedEmojiPacketDetail(const QString &packetId) = 0;
    // The stored packs of the user's collection (status 1), with emojis.
    virtual QList<EmojiPacketDetail> getAddedEmojiPackets() = 0;
    virtual void downloadEmojiPacket(const EmojiPacketDetail &packet) = 0;
    virtual void downloadEmojiPacketById(const QString &packetId) = 0;
    virtual void abortDownload(const QString &packetId) = 0;
};
