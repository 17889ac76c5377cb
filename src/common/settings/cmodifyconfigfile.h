#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

// The configuration writer: applies settings writes on a thread of its own,
// one request after another in the order they were made, so no caller waits
// while a settings file is rewritten. Start-up creates one and stores it in
// the application context; the CommonFun settings operations reach it through
// instance().
//
// nType 1 selects the ini format; any other value Qt's native format (on this
// platform that is the same ini file). A key is "/group/name", or "/group" to
// remove a whole group.
class CModifyConfigFile : public QObject
{
    Q_OBJECT

public:
    CModifyConfigFile();
    // Applies what is still queued, then stops the thread.
    ~CModifyConfigFile() override;

    // The writer the application context holds, or null while there is none.
    static CModifyConfigFile *instance();

    void changeConfigValue(const QString &strConfigFilePath, const QString &strKey,
                           const QVariant &newValue, int nType);
    void changeConfigValues(const QString &strConfigFilePath,
                            const QMap<QString, QVariant> &keyValueMap, int nType);
    // Applies the values on the caller's thread; returns once the file is written.
    void changeConfigValuesSync(const QString &strConfigFilePath,
                                const QMap<QString, QVariant> &keyValueMap, int nType);
    void removeConfigKey(const QString &strConfigFilePath, const QString &strKey, int nType);

    // The appliers, run on the calling thread: by the slots, by the synchronous
    // write, and by the CommonFun operations while no writer exists. A file
    // that cannot be written is logged at WARN with its path and keys.
    static void applyConfigValue(const QString &strConfigFilePath, const QString &strKey,
                                 const QVariant &newValue, int nType);
    static void applyConfigValues(const QString &strConfigFilePath,
                                  const QMap<QString, QVariant> &keyValueMap, int nType);
    static void applyRemoveConfigKey(const QString &strConfigFilePath, const QString &strKey,
                                     int nType);

signals:
    void signal_changeConfigValue(const QString &strConfigFilePath, const QString &strKey,
                                  QVariant newValue, int nType);
    void signal_changeConfigValues(const QString &strConfigFilePath,
                                   const QMap<QString, QVariant> &keyValueMap, int nType);
    void signal_removeConfigKey(const QString &strConfigFilePath, const QString &strKey, int nType);

private slots:
    void slot_changeConfigValue(const QString &strConfigFilePath, const QString &strKey,
                                QVariant newValue, int nType);
    void slot_changeConfigValues(const QString &strConfigFilePath,
                                 const QMap<QString, QVariant> &keyValueMap, int nType);
    void slot_removeConfigKey(const QString &strConfigFilePath, const QString &strKey, int nType);

private:
    QThread m_thread;
};
