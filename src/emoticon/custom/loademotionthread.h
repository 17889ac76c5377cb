#pragma once

#include "records/account/gifemoticon.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;

// Reads emoticon sets off the GUI thread and publishes them in the emoticon
// tables of the application context. One object serves one load: it moves
// itself to a thread of its own at construction, runs the requested load
// there, signals the end and deletes itself; its thread is deleted once it
// has finished. Connect to a finish signal before making the request.
class LoadEmotionThread : public QObject
{
    Q_OBJECT

public:
    explicit LoadEmotionThread(const QString &userId);
    ~LoadEmotionThread() override;

    void loadSysEmo();
    void loadDefineEmo(const QString &group);
    void loadCloudEmo();
    void loadPromotionEmo();

signals:
    void siganl_loadSysEmo();
    void signal_loadDefineEmo(QString strGrpName);
    void signal_defineEmoLoadedFinish(QString strGrpName);
    void signal_loadCloudEmo(int nType);
    void signal_cloudEmoLoadedFinish();
    void signal_PromEmoLoadedFinish();

public slots:
    void slot_loadSysEmo();
    void slot_loadDefineEmo(const QString &name);
    void slot_loadCloudEmo(int nType);
    void slot_loadPromptionEmo();

private:
    void loadSysEmoByGroup(const QString &key);
    void loadEmoticonByGroup(const QString &key);
    void loadGroupList();
    QString getEmotionFilePath(const QString &key) const;
    QString getEmotionDir(const QString &key) const;
    // The cloud or promotion list; withTime false skips "imagetime".
    bool loadListFile(int nType, bool withTime, const char *slotName, const char *openFailure);

    QString m_baseFolder;
    QStringList m_groupList;
    QMap<QString, QString> m_groupFolders;
    QThread *m_worker = nullptr;
    QMap<QString, QString> m_codeToPicture;
    QMap<QString, QString> m_codeToText;
    QMap<int, QString> m_emojiNumberToCode;
    QMap<QString, int> m_emojiCodeToNumber;
};
