/*
 * Declares the meeting point between the emoticon panel, the worker threads and the cloud service.
 * Callers set a job's input through setters or method arguments, private members hold it until
 * startWorker() hands it over, and the slots take in the results and pass them on as signals.
 * There is one set of input members, so a job's input overwrites that of the job before. Uploads
 * go through one queue in batches, and each of the two download queues is emptied by a timer of
 * its own.
 */
#pragma once

#include "records/account/cloudemotiondata.h"
#include "records/account/gifemoticon.h"
#include "records/messages/httpresponsedata.h"
#include "transfer/httppicfun.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// The one object through which the program changes the user's emoticons: it
// owns the custom groups' order and folders (mirrored in "UserAddGroup.ini"),
// keeps the emoticon tables of the application context up to date and hands
// every picture job to a one-shot CImageThread, whose queued results it
// applies. It also keeps the user's cloud set and the promotion set in step
// with the cloud-emoticon service (cemoticonmanager_cloud.cpp). Lives on the
// GUI thread from its first use to the process's end.
class CEmoticonManager : public QObject
{
    Q_OBJECT

public:
    // How far the emoticon panel has loaded its cloud page; the panel sets it,
    // the manager never looks at the panel itself.
    enum CloudPageState { CloudPageNotLoaded, CloudPageLoading, CloudPageLoaded };

    static CEmoticonManager *instance();

    // Not const, because it reads the list file when no order is in memory.
    QStringList getGroupList();
    void readGroupList();
    void saveGroupList(const QStringList &order);
    void createGroup(const QString &name);
    void renameGroup(const QString &oldName, const QString &newName);
    void deleteGroup(const QString &name);
    void mergeGroup(const QString &source, const QString &target);
    QString getGroupXmlPath(const QString &group) const;
    QString getGroupDir(const QString &group) const;
    // Static because they read the application context's table and no member; both return copies.
    static QList<GIFEMOTICON> getEmoticonByGroup(const QString &group);
    static GIFEMOTICON getEmoDataByIndex(const QString &group, int index);

    // Input for the add job, together with setCurrentGroup(); both have to be set before
    // startWorker() is called.
    void setAddFileList(const QStringList &files) { m_filesToAdd = files; }
    void setCurrentGroup(const QString &group) { m_currentGroup = group; }
    QString currentGroup() const { return m_currentGroup; }
    void setImportParam(const QString &packPath, const QString &prefix);
    void setExportPath(const QString &zipPath) { m_exportPackPath = zipPath; }
    // Sent back as strJid in the signals that have it, so a receiver can compare it with its own
    // key. One key is held, so the last one set is used even for a job started earlier.
    void setOwnerKey(const QString &key) { m_ownerKey = key; }

    void startWorker(int job);
    void deleteEmoticon(const QString &group, const QString &path);
    void moveEmoToFirst(const QString &group, const QString &path);
    void moveToGroup(const QString &group, const QString &target, const QString &path);
    void deleteAllEmoticon(const QString &group);
    static void removeFiles(const QString &folder);

    // True for adding and importing only; the other jobs run without setting it.
    bool isBusy() const { return m_busy; }
    QString userFolder() const { return m_userFolder; }
    QString cloudFolder() const { return m_cloudFolder; }
    // The spelling is part of the path on disk. getGroupXmlPath() builds the same folder name
    // separately, so the two have to be changed together.
    QString promotionFolder() const { return m_userFolder + QLatin1String("/promption"); }

    // The cloud set and the promotion set.
    void setCloudPageState(CloudPageState state) { m_cloudPageState = state; }
    CloudPageState cloudPageState() const { return m_cloudPageState; }
    void addCloudEmoticons(const QStringList &paths);
    void deleteCloudEmoticon(const QStringList &requestIds);
    void moveCloudEmoticonToFirst(const QStringList &requestIds);
    void requestCloudEmoticons(int force);
    void saveCloudEmoticons(const QList<GIFEMOTICON> &records, const QString &version);
    // Local files whose name contains the fragment survive the clean-up after the reply; an empty
    // fragment protects none.
    void requestPromotionEmoticons(const QString &keepFragment);
    void downloadCloudPics(const QList<GIFEMOTICON> &records);
    void downloadPromPics(const QList<GIFEMOTICON> &records);
    void onCloudEmoticonNotify(int type, const QList<CloudEmotionData> &records,
                               const QString &text);
    QMap<QString, GIFEMOTICON> getCloudEmoticonMap() const;
    void setCloudEmoticonMap(const QMap<QString, GIFEMOTICON> &map);
    // An upload is under way (from its start to its summary).
    bool isUploadingCloud() const
    {
        return !m_uploadQueue.isEmpty() || !m_uploadedRecords.isEmpty();
    }

signals:
    // nCount is the size of the group after the records were added, not the number added.
    void signal_addemo(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nCount);
    void signal_delemo(QString strJid);
    void signal_AddFinished(QString strJid);
    void signal_delAllEmo(QString strJid);
    void signal_AddEmoTips(QString strJid, QString strTitle, QString strTips);
    void signal_addEmoticonFinished(QString strJid, QString strGroup);
    void signal_delEmoGroupFinished(QString strJid);
    void signal_moveToOtherSuccess(bool bSuccess, QString strGroup);
    void signal_moveToFirst(QString strGroup, QString strImage);
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode,
                                            QList<CloudEmotionData> dataList, QString strVersion);
    void signal_addCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    // strImagePath is the local picture or, after a failure, the picture that stands for one.
    // nType is 0 for the cloud set and 1 for the promotion set.
    void signal_upadteImagePath(QString strReqId, QString strImagePath, int nType);
    void signal_deleteCloudEmotionFinished(QStringList reqIdList);
    void signal_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    void signal_PromEmoLoadedFinish();
    // False when an upload begins, true when it has ended, with or without success.
    void signal_isCloudTableMenuEnable(bool bEnable);

public slots:
    void slot_addEmoticon(const QString &group, const QList<GIFEMOTICON> &records);
    void slot_addEmoFinished(const QString &tips = QString(), const QString &group = QString());
    void slot_deleteEmoFinished(const QString &group, const QString &path);
    void slot_moveEmoToFirstFinished(const QString &group, const QString &path);
    void slot_moveToGroupFinished(bool success, const QString &group = QString(),
                                  const QString &path = QString());
    void slot_imageExportFailed();
    void slot_uploadPictureDone(HttpResponseData data);
    void slot_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                      QString strVersion);
    // The step of the cloud download timer; a call starts one download at most.
    // slot_downPrompPic() is the same for the promotion set.
    void slot_downPic();
    void slot_downPrompPic();
    void slot_downPicDone(Error_Code nCode, QString errorStr, QString id);
    void slot_downPrompPicDone(Error_Code nCode, QString errorStr, QString id);
    void slot_deleteCloudEmotionFinished(bool bSucced, int nCode, QString strVersion);
    void slot_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                       QString strVersion);
    void slot_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                   QList<CloudEmotionData> dataList,
                                                   QString strVersion);
    void slot_updateVersion(QString strVersion);
    void slot_updatePromVersion(QString strVersion);

private:
    CEmoticonManager();
    void writeGroupOrder();
    // "UserAdd" + the creation time, made unique against the folders on disk
    // and those already mapped.
    QString newFolderName() const;
    QString groupListFile() const;
    void connectCloudService();
    QString prepareCloudUpload(const QString &path);
    void uploadNextCloudBatch();
    // Prepares up to `count` pictures from the upload index on; how many started.
    int startCloudUploads(int count, bool skipDuplicates);
    void reportCloudAddResult();
    // Any failure of a registration: the upload ends and is reported.
    void endCloudUpload();
    void removeCloudEmoticons(const QStringList &requestIds, const QString &version);
    void applyCloudMove(const QList<GIFEMOTICON> &records, const QString &version);
    void processCloudNotifications();
    void showCloudMessage(const QString &text) const;
    // Takes the address of a timer member, so one function can create either timer on its first
    // use.
    QTimer *downloadTimer(QTimer **timer, void (CEmoticonManager::*step)());
    QString failedPicturePath() const;

    int m_job = 0;
    QString m_importPackPath;
    QString m_importPrefix;
    QString m_exportPackPath;
    QString m_userId;
    QStringList m_filesToAdd;
    QString m_ownerKey;
    // Group name to folder name below the user's folder. A name without an entry gives an empty
    // folder name, so isSafeFolderName() is asked before a group's folder is cleared.
    QMap<QString, QString> m_groupFolders;
    QStringList m_groupOrder;
    QString m_userFolder;
    QString m_cloudFolder;
    QString m_currentGroup;
    // Version passed along with the next cloud job; empty when the change came without one.
    QString m_listVersion;
    bool m_busy = false;
    // Set by mergeGroup() to tell slot_addEmoFinished() that m_mergeSourceFolder is to be removed
    // after this add.
    bool m_mergePending = false;
    QString m_mergeSourceFolder;
    QString m_picturePath;
    QString m_targetFolder;
    QString m_targetGroupFile;
    QString m_targetGroup;
    // The chosen paths, left whole while the upload runs: m_uploadIndex marks the progress, and
    // clearing the queue marks the end.
    QStringList m_uploadQueue;
    int m_uploadIndex = 0;
    // Paths of the local copies whose transfer has not answered yet. The batch is registered once
    // this list runs empty.
    QStringList m_uploadsInFlight;
    // Pictures transferred but not yet registered, keyed by the file id from the transfer, which
    // is also their request id.
    QMap<QString, CloudEmotionData> m_uploadedRecords;
    QStringList m_idsToDrop;
    QList<GIFEMOTICON> m_entryList;
    QList<GIFEMOTICON> m_cloudDownloadQueue;
    // Request id to local path for downloads under way; an answer with an id not in here is
    // ignored.
    QMap<QString, QString> m_cloudDownloads;
    QTimer *m_cloudDownloadTimer = nullptr;
    QList<GIFEMOTICON> m_promDownloadQueue;
    QMap<QString, QString> m_promDownloads;
    QTimer *m_promDownloadTimer = nullptr;
    // The service's answer to a deletion carries no ids, so they are remembered here.
    QStringList m_strDeleteReqIdList;
    QStringList m_moveReqIdList;
    // Pictures registered so far out of m_selectedCount; the difference is reported as failed.
    int m_uploadedCount = 0;
    int m_selectedCount = 0;
    // Once true, the local promotion list is not loaded again in this process.
    bool m_promotionLoadedLocally = false;
    struct CloudNotification
    {
        int type = 0;
        QList<CloudEmotionData> records;
        QString text;
    };
    // Changes from other devices wait here while the cloud page is loading.
    QList<CloudNotification> m_notifications;
    QString m_keepFragment;
    CloudPageState m_cloudPageState = CloudPageNotLoaded;
};
