#pragma once

#include "records/account/gifemoticon.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

// The one-shot worker that changes the emoticon files on disk, so that the
// GUI thread never waits for file, XML or zip work: it adds pictures to a
// custom group, imports and exports a zip pack, deletes a picture, moves one
// to the front, copies one into another group and keeps the cloud and
// promotion list files in step. One object runs one job on its own thread and
// deletes itself afterwards. A job holds the lock of the group file it edits
// (GroupFileLocks) for its whole file work, so jobs on one file run in turn.
class CImageThread : public QThread
{
    Q_OBJECT

public:
    using NodeMap = QMap<QString, QString>;

    explicit CImageThread(QObject *parent = nullptr);

    void setParam(const QString &group, const QString &groupFile, const QString &groupFolder,
                  int existingCount, const QStringList &existingNames);
    void addEmo(const QStringList &files);
    void importEmo(const QString &zipPath, const QString &prefix);
    void imageExport(const QString &exportPath);
    void deleteEmo(const QString &picturePath);
    void moveEmoToFirst(const QString &picturePath);
    void moveToGroup(const QString &targetGroup, const QString &targetFolder,
                     const QString &picturePath, const QString &targetGroupFile);
    void deleteCloudEmo(const QStringList &requestIds, const QString &version);
    void updateCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version);
    void appendCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version);
    void resetCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version);
    void resetPromptionEmo(const QList<GIFEMOTICON> &entries, const QString &version);

    // The message of an add or an import.
    static QString buildAddTips(int failed, int existing, int added, int tooLarge,
                                int existingCount);

    static constexpr int kMaxGroupSize = 500;
    static constexpr qint64 kMaxPictureBytes = 10485760;
    static constexpr int kBatchSize = 24;
    // What one add or import may decode in all, its pictures' decoded bytes
    // summed: a pack of many large pictures stops costing time once it is
    // spent, and the pictures past it are refused undecoded.
    static constexpr qint64 kDecodeBudgetBytes = qint64(1024) * 1024 * 1024;

signals:
    void signal_addEmoticon(QString strGroup, QList<GIFEMOTICON> emoList);
    void signal_addEmoFinished(QString strTips = QString(), QString strGroup = QString());
    void signal_deleteEmoFinished(QString strGroup, QString strImageName);
    void signal_moveEmoToFirstFinished(QString strGroup, QString strImage);
    void signal_moveToGroupFinished(bool bSuccess, QString strGroup = QString(),
                                    QString strImageName = QString());
    void signal_imageExportFinished();
    void signal_updateVersion(QString strVersion);
    void signal_updatePromVersion(QString strVersion);
    // The export could not be written; the partial zip is gone.
    void signal_imageExportFailed();

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    struct AddCounters
    {
        int failed = 0;
        int existing = 0;
        int tooLarge = 0;
        int added = 0;
        int refused = 0;
        int skipped = 0; // entries past the walk's bound, never looked at
    };

    void startJob(int job);
    void runAdd();
    void runImport();
    void runExport();
    void runDelete();
    void runMoveToFirst();
    void runMoveToGroup();
    void runCloudJob(int job);
    // Queues a record and sends the batch at every multiple of 24.
    void takeRecord(const QString &group, const QString &path, AddCounters &counters,
                    QList<GIFEMOTICON> &batch);
    void finishAdd(const QString &group, const QString &groupFile,
                   const QList<NodeMap> &pending, QList<GIFEMOTICON> &batch,
                   const AddCounters &counters, int existingCount);
    static NodeMap pictureNode(const QString &name, const QString &showImage);
    static QList<NodeMap> cloudNodes(const QList<GIFEMOTICON> &entries);

    QMutex m_mutex;
    QString m_group;
    QString m_groupFile;
    QString m_groupFolder;
    int m_existingCount = 0;
    QStringList m_existingNames;
    int m_job = 0;
    QStringList m_sourceFiles;
    QString m_zipPath;
    QString m_importPrefix;
    QString m_exportPath;
    QString m_picturePath;
    QString m_targetGroup;
    QString m_targetFolder;
    QString m_targetGroupFile;
    QStringList m_requestIds;
    QList<GIFEMOTICON> m_entries;
    QString m_version;
};
