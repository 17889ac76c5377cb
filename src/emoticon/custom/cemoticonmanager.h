#pragma once

#include "records/account/gifemoticon.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The one object through which the program changes the user's emoticons: it
// owns the custom groups' order and folders (mirrored in "UserAddGroup.ini"),
// keeps the emoticon tables of the application context up to date and hands
// every picture job to a one-shot CImageThread, whose queued results it
// applies. Lives on the GUI thread from its first use to the process's end.
class CEmoticonManager : public QObject
{
    Q_OBJECT

public:
    static CEmoticonManager *instance();

    QStringList getGroupList();
    void readGroupList();
    void saveGroupList(const QStringList &order);
    void createGroup(const QString &name);
    void renameGroup(const QString &oldName, const QString &newName);
    void deleteGroup(const QString &name);
    void mergeGroup(const QString &source, const QString &target);
    QString getGroupXmlPath(const QString &group) const;
    QString getGroupDir(const QString &group) const;
    static QList<GIFEMOTICON> getEmoticonByGroup(const QString &group);
    static GIFEMOTICON getEmoDataByIndex(const QString &group, int index);

    void setAddFileList(const QStringList &files) { m_filesToAdd = files; }
    void setCurrentGroup(const QString &group) { m_currentGroup = group; }
    QString currentGroup() const { return m_currentGroup; }
    void setImportParam(const QString &packPath, const QString &prefix);
    void setExportPath(const QString &zipPath) { m_exportPackPath = zipPath; }
    void setOwnerKey(const QString &key) { m_ownerKey = key; }

    void startWorker(int job);
    void deleteEmoticon(const QString &group, const QString &path);
    void moveEmoToFirst(const QString &group, const QString &path);
    void moveToGroup(const QString &group, const QString &target, const QString &path);
    void deleteAllEmoticon(const QString &group);
    static void removeFiles(const QString &folder);

    bool isBusy() const { return m_busy; }
    QString userFolder() const { return m_userFolder; }

signals:
    void signal_addemo(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nCount);
    void signal_delemo(QString strJid);
    void signal_AddFinished(QString strJid);
    void signal_delAllEmo(QString strJid);
    void signal_AddEmoTips(QString strJid, QString strTitle, QString strTips);
    void signal_addEmoticonFinished(QString strJid, QString strGroup);
    void signal_delEmoGroupFinished(QString strJid);
    void signal_moveToOtherSuccess(bool bSuccess, QString strGroup);
    void signal_moveToFirst(QString strGroup, QString strImage);

public slots:
    void slot_addEmoticon(const QString &group, const QList<GIFEMOTICON> &records);
    void slot_addEmoFinished(const QString &tips = QString(), const QString &group = QString());
    void slot_deleteEmoFinished(const QString &group, const QString &path);
    void slot_moveEmoToFirstFinished(const QString &group, const QString &path);
    void slot_moveToGroupFinished(bool success, const QString &group = QString(),
                                  const QString &path = QString());
    void slot_imageExportFailed();

private:
    CEmoticonManager();
    void writeGroupOrder();
    // "UserAdd" + the creation time, made unique against the folders on disk
    // and those already mapped.
    QString newFolderName() const;
    QString groupListFile() const;

    int m_job = 0;
    QString m_importPackPath;
    QString m_importPrefix;
    QString m_exportPackPath;
    QString m_userId;
    QStringList m_filesToAdd;
    QString m_ownerKey;
    QMap<QString, QString> m_groupFolders;
    QStringList m_groupOrder;
    QString m_userFolder;
    QString m_cloudFolder;
    QString m_currentGroup;
    QString m_listVersion;
    bool m_busy = false;
    bool m_mergePending = false;
    QString m_mergeSourceFolder;
    QString m_picturePath;
    QString m_targetFolder;
    QString m_targetGroupFile;
    QString m_targetGroup;
    QStringList m_idsToDrop;
    QList<GIFEMOTICON> m_entryList;
};
