/*
 * Checks the environment the tests run in, not application code: the Qt platform plugin, two
 * environment settings, the home folder, the runtime folder and the standard writable paths. The
 * cases share no state. The path cases compare what Qt reports with the root given by
 * TestSupport::sandboxRoot().
 */
#include "testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestTestbed : public QObject
{
    Q_OBJECT

private slots:
    void platform();
    void privateHome();
    void runtimeDirIsPrivate();
    void writableLocationsStayInSandbox();
};

void TestTestbed::platform()
{
    // The variable's presence alone picks the branch, so a value of "0" still demands xcb.
    if (qEnvironmentVariableIsSet("TOVANE_EXPECT_X11")) {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QVERIFY(screen->size().width() > 0 && screen->size().height() > 0);
    } else {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    }
    QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
    QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
}

void TestTestbed::privateHome()
{
    const QString home = QDir::homePath();
    const passwd *pw = getpwuid(getuid());
    QVERIFY(pw);
    // getpwuid() reads the account database, not HOME, so it yields the account's own home even
    // when HOME is redirected. Canonical paths also expose a link leading back there.
    QVERIFY(QDir(home).canonicalPath() != QDir(QString::fromLocal8Bit(pw->pw_dir)).canonicalPath());
    QVERIFY(home.startsWith(TestSupport::sandboxRoot()));

    QFile probe(home + QStringLiteral("/written-by-test"));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    QVERIFY(probe.write("x") == 1);
}

void TestTestbed::runtimeDirIsPrivate()
{
    const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
    QVERIFY(!dir.isEmpty());
    struct stat st {};
    QCOMPARE(::stat(dir.constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // The mask drops the file type and special bits, leaving exactly owner-only access.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

void TestTestbed::writableLocationsStayInSandbox()
{
    const QString root = TestSupport::sandboxRoot();
    const QStandardPaths::StandardLocation locations[] = {
        QStandardPaths::HomeLocation, QStandardPaths::AppDataLocation,
        QStandardPaths::GenericDataLocation, QStandardPaths::ConfigLocation,
        QStandardPaths::CacheLocation, QStandardPaths::RuntimeLocation};
    for (auto location : locations) {
        const QString path = QStandardPaths::writableLocation(location);
        QVERIFY2(path.startsWith(root), qPrintable(path));
    }
}

TOVANE_TEST_MAIN(TestTestbed, QGuiApplication)
#include "tst_testbed.moc"
