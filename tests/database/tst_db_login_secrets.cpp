/*
 * Checks that the secrets of a saved account stay out of all captured output and that the database
 * holding them is readable by its owner only. The first test plants recognisable texts, runs the
 * account operations while the log, descriptor 2 and Qt's messages are captured, and searches the
 * joined output for each text. It repeats this with a working file, with writes refused by
 * triggers, and with the databases closed. The second test opens the database under two umasks and
 * reads the mode bits of the file and its journal.
 */
#include "basicinfo/dblogininfo.h"
#include "core/appcontext.h"
#include "core/db.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// plantedAccount takes these by index, so the order matters. Each text is different, and a failure
// prints the one that leaked.
const QStringList kPlanted { "PW-planted-1a2b", "PW2-planted-3c4d", "COOKIE-planted-5e6f",
                             "KEY-planted-7a8b", "TEXT-planted-9c0d" };

DBLoginData plantedAccount()
{
    DBLoginData data;
    data.trueAccount = QStringLiteral("u1");
    data.password = kPlanted.at(0);
    data.password2 = kPlanted.at(1);
    data.RemCookie = kPlanted.at(2);
    data.loginKey = kPlanted.at(3);
    data.loginText = kPlanted.at(4);
    // The length of the planted password, "PW-planted-1a2b".
    data.PasswordLength = 15;
    data.loginTime = QStringLiteral("2021-01-01");
    return data;
}

// Every operation on saved accounts, once.
void runEveryOperation()
{
    const DBLoginData data = plantedAccount();
    DBLoginInfo::saveLoginAccount(data);
    // The second save meets an existing row and so takes the update path, where the first one
    // inserts. Results are ignored throughout, because in two of the three states failures are
    // expected. The removal comes last so that the calls before it have a row to work on.
    DBLoginInfo::saveLoginAccount(data);
    DBLoginInfo::upDateAutoLogin(data.trueAccount, 1);
    DBLoginInfo::upDatePhotoUrl(data.trueAccount, QStringLiteral("/p.png"));
    DBLoginInfo::updateLoginPassWord(data.trueAccount, kPlanted.at(0));
    DBLoginInfo::getLoginInfo(data.trueAccount);
    DBLoginInfo::getAllLoginInfo();
    DBLoginInfo::getPhotoUrl(data.trueAccount);
    DBLoginInfo::deleteLoginPassWord(data.trueAccount);
    DBLoginInfo::delLoginAccount(data.trueAccount);
}

// Qt's message handler is a plain function pointer and cannot carry state, so the list is a static
// that outlives each run and has to be cleared before the next.
QStringList &qtMessages()
{
    static QStringList messages;
    return messages;
}

void collectQtMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    qtMessages() << message;
}

// Returns the permission bits without the file type. A file that cannot be examined gives -1,
// which differs from 0600, so a missing file fails the comparison.
int fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestDbLoginSecrets : public QObject
{
    Q_OBJECT

private slots:
    // No secret reaches the log, standard error or Qt's message output, in
    // success or failure.
    void secretsAreNeverWritten_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("working file") << "working";
        QTest::newRow("every write refused") << "refused";
        QTest::newRow("file closed") << "closed";
    }

    void secretsAreNeverWritten()
    {
        QFETCH(QString, state);
        DBTestKit::Environment env;
        DBTestKit::LogCapture::start(env.context());
        const QString root = TestSupport::makeCaseDir(state);
        env.signIn(QStringLiteral("u1"), root);
        QVERIFY(DB::openDB(QStringLiteral("u1"), root, true));
        if (state == QLatin1String("refused")) {
            // RAISE(ABORT) makes the statement that fires the trigger fail with an error, which
            // sends the operations through their error reporting.
            QVERIFY(!DBTestKit::sqlite3(
                         env.basicInfoPath(),
                         "CREATE TRIGGER no_insert BEFORE INSERT ON loginInfo BEGIN SELECT "
                         "RAISE(ABORT, 'refused'); END; CREATE TRIGGER no_update BEFORE UPDATE "
                         "ON loginInfo BEGIN SELECT RAISE(ABORT, 'refused'); END; CREATE TRIGGER "
                         "no_delete BEFORE DELETE ON loginInfo BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END;")
                         .isNull());
        }
        // The user stays signed in, but the operations then find no open database.
        if (state == QLatin1String("closed"))
            DB::closeAllDatabases();

        QTemporaryFile errors;
        QVERIFY(errors.open());
        // Empties the buffer into the real standard error before descriptor 2 is redirected.
        // Working on the descriptor also catches output that does not pass through Qt. No check
        // that could return early stands between here and the restoring calls.
        fflush(stderr);
        const int savedError = ::dup(2);
        ::dup2(errors.handle(), 2);
        qtMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectQtMessage);
        const QStringList log = DBTestKit::LogCapture::capture(runEveryOperation);
        qInstallMessageHandler(previous);
        // Text still buffered must reach the temporary file before descriptor 2 is put back, or it
        // would miss the search.
        fflush(stderr);
        ::dup2(savedError, 2);
        ::close(savedError);
        // Duplicated descriptors share one file offset, which stands at the end after writing, so
        // reading has to go back to the start.
        errors.seek(0);
        const QString errorText = QString::fromUtf8(errors.readAll());
        const QString everything = log.join('\n') + '\n' + errorText + '\n'
            + qtMessages().join('\n');
        for (const QString &secret : kPlanted)
            QVERIFY2(!everything.contains(secret), qPrintable(secret));
        // Without this a failed capture would give an empty log, and the search would pass for
        // want of anything to search.
        QVERIFY(!log.contains(QStringLiteral("log capture failed")));
    }

    // The file that holds them is its owner's only, journal included,
    // whatever the umask.
    void fileIsOwnerOnly_data()
    {
        QTest::addColumn<int>("mask");
        // With 022 a file created as 0666 would end as 0644, and with 0 it would stay 0666. Only a
        // mode narrowed explicitly gives 0600 in both rows.
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }

    void fileIsOwnerOnly()
    {
        QFETCH(int, mask);
        DBTestKit::Environment env;
        const QString root = TestSupport::makeCaseDir(QStringLiteral("mode"));
        env.signIn(QStringLiteral("u1"), root);
        // The umask belongs to the whole process, so it is changed only after the case directory
        // exists and is put back before the last check.
        const mode_t previous = ::umask(mode_t(mask));
        const bool opened = DB::openDB(QStringLiteral("u1"), root, true);
        QCOMPARE(fileMode(env.basicInfoPath()), 0600);
        {
            QSqlQuery writer(DB::getBasicInfoThreadDB());
            // The rollback journal exists only during a write transaction, so its mode has to be
            // read between the insert and the rollback. The rollback then takes the test row out
            // again, and the block ends the query before the environment goes.
            QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(writer.exec(QStringLiteral("INSERT INTO loginInfo (trueAccount) VALUES ('x')")));
            QCOMPARE(fileMode(env.basicInfoPath() + QStringLiteral("-journal")), 0600);
            QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
        }
        ::umask(previous);
        QVERIFY(opened);
    }
};

TOVANE_TEST_MAIN(TestDbLoginSecrets, QCoreApplication)
#include "tst_db_login_secrets.moc"
