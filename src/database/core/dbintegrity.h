#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include <atomic>

struct sqlite3;

// SQLite's own verdict on one database file, read without writing it: the
// file is opened read-only under a connection name of the caller and copied
// page for page, a few pages at a time, into an owner-only scratch copy
// beside it (DBCheckCopy), so that the writers of the file wait at most one
// step; "PRAGMA integrity_check" then runs on the copy, which is removed
// again, as are the copies a killed check left. A file whose writers keep
// restarting the copy for 10 s (scaled) has the rest read in one step,
// which they wait for. A copy that cannot be written (a full disk, a
// file-size limit) gives no verdict. A file held by a writer is waited for up to `busyTimeoutMs`, in
// short waits that a cancel ends. The check is bounded whatever the file's schema asks it to
// compute (an index on an expression, a CHECK constraint): it stops after
// `timeLimitMs` and no single value it computes may grow past
// kMaxValueBytes. A check stopped by either bound, or by cancel(), has no
// verdict on the file.
class DBIntegrity
{
public:
    enum Verdict {
        Missing,    // nothing of that name
        Intact,     // the check answered exactly "ok"
        Damaged,    // unreadable, not a database, or any other answer
        Busy,       // still locked by another connection after `busyTimeoutMs`
        Unfinished, // stopped by its time or size bound before it answered
        Cancelled,  // stopped by cancel()
    };

    // The largest value a check computes or reads; the repair program
    // rebuilds nothing larger either.
    static const int kMaxValueBytes;

    DBIntegrity(int busyTimeoutMs, int timeLimitMs);

    Verdict check(const QString &filePath, const QString &connectionName);
    // From any thread: the running check stops at once and later ones do
    // not start; both answer Cancelled.
    void cancel();

private:
    static int onProgress(void *self);
    static int onBusy(void *self, int count);
    Verdict verdictOf(int code) const;
    Verdict runCheck(const QString &filePath, const QString &connectionName);
    Verdict copyInSteps(sqlite3 *source, sqlite3 *copy);
    Verdict checkCopy(sqlite3 *copy);

    const int m_busyTimeoutMs;
    const int m_timeLimitMs;
    const int m_settleMs;
    std::atomic<bool> m_cancelled { false };
    QElapsedTimer m_timer;
    QElapsedTimer m_busyTimer;
    QMutex m_runningMutex;
    sqlite3 *m_running = nullptr;
};
