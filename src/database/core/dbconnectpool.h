#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlDriver;

// The process-wide pool of per-thread connections to the user's database
// files. A pooled connection belongs to the thread that asked for it: it is
// named after its kind and that thread's id, handed only to that thread, and
// closed and removed on that thread when the thread finishes, so a later
// thread that gets the same id starts fresh.
//
// All state is shared by every pool object; an object only has to exist
// (stored in the application context) for the pool to hand out connections.
class DBConnectPool : public QObject
{
    Q_OBJECT

public:
    enum Kind {
        BasicInfo = 0, // every value other than 1..4 too
        DuuMsg = 1,
        SessionMrg = 2,
        MessageRecord = 3,
        AgentMsg = 4,
    };

    explicit DBConnectPool(QObject *parent = nullptr);
    // Closes the connections of the calling thread and marks the others stale.
    ~DBConnectPool() override;

    // The calling thread's open connection of that kind, opened on first use
    // on the path the user's settings record holds; invalid without a pool
    // object in the application context, without a settings record, with an
    // empty path or a file that does not exist (the pool never creates one).
    static QSqlDatabase getConnection(int kind);
    // Only while a pool object exists: closeConnections().
    static void closeAllConnections();
    // The same for the connections of one kind only, when its file closes.
    static void closeAllConnections(int kind);
    // Closes and removes the calling thread's connections; the other threads'
    // connections become stale: never handed out again, replaced by their
    // owner at its next request or dropped when it finishes.
    static void closeConnections();
    // The calling thread's connection of that name, opened when needed.
    static QSqlDatabase openConnection(const QString &name, int kind);
    // Takes an open connection of the calling thread into the pool under a
    // name that has none yet.
    static void addConnection(const QString &name, const QSqlDatabase &db);
    // While a file of that kind is open (an empty path: none is), new
    // connections of the kind go to it instead of the settings record's path,
    // so requests queued for one user's file never reach the next user's.
    // A kind whose file was closed this way gets no connection until its file
    // opens again or a new pool object is made (the next sign-in).
    static void setOpenFile(int kind, const QString &path);
    // The file of that kind open now; empty while none is.
    static QString openFile(int kind);
    // How the file of `kind` that is open now opens again (its own opener,
    // with the arguments it was opened with): kept until the file closes.
    static void setReopener(int kind, std::function<void()> reopen);
    // The file the connection of `driver` has open was deleted or replaced
    // under it: every connection of that file's kind becomes stale, so each
    // owner gets a new one at its next request, and the file's opener runs
    // again on the application's thread (once, however many connections
    // notice), which makes a deleted file anew with its tables and reopens
    // the main connection. Nothing for a connection of no open file.
    static void reopenMovedFile(const QSqlDriver *driver);
    // The open file whose connection the calling thread last asked for and
    // did not get because the file is missing (its reopening is queued as
    // for a moved file); empty once the thread got one.
    static QString missingFile();
    // The file a statement on a connection that is not open (`driver`'s) was
    // meant for, by the kind of the main or pooled connection it belongs to,
    // else the file the calling thread was last refused a connection to
    // (closed, missing, no pool or no user signed in); its path, or its name
    // alone when no user's path is known; empty when nothing is known.
    static QString unopenedFile(const QSqlDriver *driver);
    // The name of the kind's file ("basicInfo.db", "localDataNew.db", ...).
    static QString fileName(int kind);
    // Nothing: connections live until their thread ends or a close-all.
    static void releaseConnection(const QSqlDatabase &db);

    // How long a statement waits for a file that another connection is
    // writing before it fails ("database is locked"). Every connection the
    // module opens on a user's file waits this long; tests shorten it.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);
    // The connect option of Qt's SQLite driver that sets it; set before open.
    static QString busyTimeoutOption();

    // The prefix of a kind's connection names.
    static QString kindPrefix(int kind);
    // The name the calling thread's connection of that kind has.
    static QString connectionName(int kind);

    // A main connection for the caller: the connection itself on the thread
    // that opened it, the caller's own pooled connection of `kind` to the same
    // file on any other thread, invalid when `main` is null (a refusal, as
    // getConnection's).
    static QSqlDatabase mainOrPooled(const QSqlDatabase *main, int kind);
};
