#pragma once

#include <QString>
#include <QThread>

#include <memory>

class DBIntegrity;

// The integrity check of the user's databases: "basicInfo.db" and
// "localDataNew.db" in the user directory and "agentDataNew.db" in the agent's
// sub-directory, each asked "PRAGMA integrity_check" on a thread of its own
// (DBIntegrity: on a copy read in steps, removed after). It leaves every file
// as it was. A file is damaged exactly when it exists and SQLite cannot read
// it or the check does not answer "ok"; a missing file is intact. A file
// still locked after the busy time-out, a check that runs out of time (10
// min, scaled) or one cancelled gives no verdict (a WARN line names the
// file): when nothing was found damaged, the run then signals
// kResultUnfinished rather than 0. One result code is signalled at the end
// of the run (0 only with the notify-normal flag); the object deletes itself
// after it. Each run answers its own request only.
class CDBCheckThread : public QThread
{
    Q_OBJECT

public:
    // The code of a run that found no damage but could not check every file
    // to the end (out of time, or cancelled).
    static const int kResultUnfinished = -1;

    explicit CDBCheckThread(QObject *parent = nullptr);
    ~CDBCheckThread() override;

    void startCheck(const QString &strDataPath, const QString &strAgentDir, bool bNotifyNormal);

    // 0 none, 1 basicInfo.db, 2 localDataNew.db, 3 agentDataNew.db, 4 the
    // first two, 5 any other combination.
    static int resultCode(bool basicDamaged, bool msgDamaged, bool agentDamaged);

    // From any thread: the file being checked is given up at once and the
    // rest are not checked; the run still ends with its one result.
    void cancelCheck();

signals:
    void signal_dbCheckResult(int nResult);

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    QString m_strDataPath;
    QString m_strAgentDir;
    bool m_bNotifyNormal = false;
    const std::unique_ptr<DBIntegrity> m_integrity;
};
