// Per-environment names and keys of the services, and the shell operations
// (through a recording launcher: what would be started, with which arguments).
#include "constants/endpointregistry.h"
#include "constants/servicekeydefaults.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "recordinglauncher.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

// The tests read names and keys through CommonFun, which works on the context installed by init,
// and check shell calls in the list kept by the launcher. No real program is started.
class TestServiceIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passportNames_data();
    void passportNames();
    void keysFromDefaults_data();
    void keysFromDefaults();
    void keysFromSetting();
    void openFile();
    void showFileInFolder();
    void openFileUrl();
    void sendMailTo();

private:
    // CommonFun and ShellLauncher are given the addresses of these members, so they must live as
    // long as the tests run.
    AppContext m_context;
    RecordingLauncher m_launcher;
    // One directory serves all tests and is not emptied between them. Tests that expect a file to
    // be missing at first need a file name of their own.
    QTemporaryDir m_dir;
};

// Qt Test calls this before every test and every data row. Environment, recorded calls and the
// launcher's answer start fresh, so a test that sets the answer to false doesn't affect the next.
void TestServiceIdentifiers::init()
{
    CommonFun::setAppContext(&m_context);
    m_context.setEnvironmentType(0);
    m_launcher.calls.clear();
    m_launcher.answer = true;
    ShellLauncher::setCurrent(&m_launcher);
}

// Runs after each test, also a failed one, and takes the recording launcher out of use again.
void TestServiceIdentifiers::cleanup()
{
    ShellLauncher::setCurrent(nullptr);
}

// Kinds 2 and 3 share one set of names, and a kind outside the known ones, here 9, gets the
// production names.
void TestServiceIdentifiers::passportNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tgc");
    QTest::addColumn<QString>("rememberMe");
    QTest::addColumn<QString>("header");

    QTest::newRow("0 production") << 0 << "IMTGC"
                                  << "im_ids_r_me"
                                  << "impassport.login.flag";
    QTest::newRow("1 SIT") << 1 << "SIT_IMTGC"
                           << "sit_im_ids_r_me"
                           << "impassport.sit.login.flag";
    QTest::newRow("2 PRE") << 2 << "PREXG_IMTGC"
                           << "prexg_im_ids_r_me"
                           << "impassport.prexg.login.flag";
    QTest::newRow("3 PREXG") << 3 << "PREXG_IMTGC"
                             << "prexg_im_ids_r_me"
                             << "impassport.prexg.login.flag";
    QTest::newRow("9 other") << 9 << "IMTGC"
                             << "im_ids_r_me"
                             << "impassport.login.flag";
}

void TestServiceIdentifiers::passportNames()
{
    QFETCH(int, kind);
    // The names are looked up from the current environment at each call, so changing the context
    // is enough.
    m_context.setEnvironmentType(kind);
    QTEST(CommonFun::getTgcCookieName(), "tgc");
    QTEST(CommonFun::getRememberMeCookieName(), "rememberMe");
    QTEST(CommonFun::getLoginFlagHeaderName(), "header");
}

// The expected values are the build's default macros, so the table checks the choice by
// environment and not the keys themselves. Kinds 2 and 3 share the PRE set; the unknown 9 falls
// back to PRD.
void TestServiceIdentifiers::keysFromDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("groupId");

    QTest::newRow("0") << 0 << TOVANE_DEFAULT_FACE_APP_ID_PRD << TOVANE_DEFAULT_FACE_APP_SECRET_PRD
                       << TOVANE_DEFAULT_FACE_GROUP_ID_PRD;
    QTest::newRow("1") << 1 << TOVANE_DEFAULT_FACE_APP_ID_SIT << TOVANE_DEFAULT_FACE_APP_SECRET_SIT
                       << TOVANE_DEFAULT_FACE_GROUP_ID_SIT;
    QTest::newRow("2") << 2 << TOVANE_DEFAULT_FACE_APP_ID_PRE << TOVANE_DEFAULT_FACE_APP_SECRET_PRE
                       << TOVANE_DEFAULT_FACE_GROUP_ID_PRE;
    QTest::newRow("3") << 3 << TOVANE_DEFAULT_FACE_APP_ID_PRE << TOVANE_DEFAULT_FACE_APP_SECRET_PRE
                       << TOVANE_DEFAULT_FACE_GROUP_ID_PRE;
    QTest::newRow("9") << 9 << TOVANE_DEFAULT_FACE_APP_ID_PRD << TOVANE_DEFAULT_FACE_APP_SECRET_PRD
                       << TOVANE_DEFAULT_FACE_GROUP_ID_PRD;
}

void TestServiceIdentifiers::keysFromDefaults()
{
    QFETCH(int, kind);
    m_context.setEnvironmentType(kind);
    // A settings file would take precedence over the defaults, so its absence is a precondition of
    // the comparisons below.
    QVERIFY(!QFile::exists(CommonFun::getNewIMInfoIniPath()));
    QTEST(CommonFun::getFaceAppId(), "appId");
    QTEST(CommonFun::getFaceAppSecret(), "secret");
    QTEST(CommonFun::getFaceGroupId(), "groupId");
    QCOMPARE(CommonFun::getMonitorSalt(), QStringLiteral(TOVANE_DEFAULT_MONITOR_SALT));
    // Checks the form as well, since a changed default would still match its own macro: nine
    // letters or digits for the salt, 32 lower-case hex digits for the secret.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{9}$"))
                .match(CommonFun::getMonitorSalt())
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                .match(CommonFun::getFaceAppSecret())
                .hasMatch());
}

void TestServiceIdentifiers::keysFromSetting()
{
    // Must come before the path is asked for, because the path depends on the environment.
    m_context.setEnvironmentType(1);
    const QString iniPath = CommonFun::getNewIMInfoIniPath();
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));
    {
        // The block ends the life of the QSettings object, whose destructor writes pending changes
        // to disk. The getters below then find the complete file.
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("serviceKeys/monitorSalt"), QStringLiteral("Sit0Salt1"));
        ini.setValue(QStringLiteral("serviceKeys/faceAppId"),
                     QStringLiteral("11111111111111111111111111111111"));
        ini.setValue(QStringLiteral("serviceKeys/faceAppSecret"),
                     QStringLiteral("22222222222222222222222222222222"));
        ini.setValue(QStringLiteral("serviceKeys/faceGroupId"), QString());
    }
    QCOMPARE(CommonFun::getMonitorSalt(), QStringLiteral("Sit0Salt1"));
    QCOMPARE(CommonFun::getFaceAppId(), QStringLiteral("11111111111111111111111111111111"));
    QCOMPARE(CommonFun::getFaceAppSecret(), QStringLiteral("22222222222222222222222222222222"));
    // An empty setting counts as none.
    QCOMPARE(CommonFun::getFaceGroupId(), QStringLiteral(TOVANE_DEFAULT_FACE_GROUP_ID_SIT));

    // Another environment has its own file.
    m_context.setEnvironmentType(3);
    // The file of environment 1 still exists at this point, yet environment 3 gets its defaults.
    QCOMPARE(CommonFun::getFaceAppId(), QStringLiteral(TOVANE_DEFAULT_FACE_APP_ID_PRE));
    QCOMPARE(CommonFun::getMonitorSalt(), QStringLiteral(TOVANE_DEFAULT_MONITOR_SALT));
    // iniPath still names the file of environment 1. It has to go, since keysFromDefaults requires
    // that no such file exists.
    QVERIFY(QFile::remove(iniPath));
}

void TestServiceIdentifiers::openFile()
{
    const QString path = m_dir.filePath(QStringLiteral("a b.txt"));
    // A missing file is refused before the launcher is asked, which the empty call list confirms.
    QVERIFY(!CommonFun::openFile(path));
    QVERIFY(m_launcher.calls.isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Makes the relative name below resolve to the new file. The launcher must still receive the
    // absolute path, and the space in the name must arrive unescaped.
    QDir::setCurrent(m_dir.path());
    QVERIFY(CommonFun::openFile(QStringLiteral("a b.txt")));
    QCOMPARE(m_launcher.calls,
             (QList<QStringList> { { "openPath", QFileInfo(path).absoluteFilePath() } }));

    // No program for it: a failure, never reported as opened.
    m_launcher.answer = false;
    QVERIFY(!CommonFun::openFile(path));
    // The refused attempt is recorded too: one successful call and one failed make two, while the
    // missing file added none.
    QCOMPARE(m_launcher.calls.size(), 2);
}

void TestServiceIdentifiers::showFileInFolder()
{
    const QString path = m_dir.filePath(QStringLiteral("shown.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Three cases: an existing file is shown in its folder, a missing file opens the folder alone,
    // and a missing folder is a failure.
    QVERIFY(CommonFun::showFileInFolder(path));
    QVERIFY(CommonFun::showFileInFolder(m_dir.filePath(QStringLiteral("missing.txt"))));
    QVERIFY(!CommonFun::showFileInFolder(m_dir.filePath(QStringLiteral("no/such/file.txt"))));
    // Only two calls for three requests, so the path without a folder never reached the launcher.
    QCOMPARE(m_launcher.calls,
             (QList<QStringList> { { "showInFolder", path }, { "openPath", m_dir.path() } }));
}

// The result is a code, not a bool: 0 when the file is missing, 2 when it was opened, 1 when the
// launcher could not open it.
void TestServiceIdentifiers::openFileUrl()
{
    const QString path = m_dir.filePath(QStringLiteral("url.txt"));
    QCOMPARE(CommonFun::openFileUrl(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(CommonFun::openFileUrl(path), 2);
    m_launcher.answer = false;
    QCOMPARE(CommonFun::openFileUrl(path), 1);
    QCOMPARE(m_launcher.calls.size(), 2);
    // The launcher gets a file URL here, whereas openFile hands over a plain path.
    QCOMPARE(m_launcher.calls.first(),
             (QStringList { "openUrl", QUrl::fromLocalFile(path).toString() }));
}

void TestServiceIdentifiers::sendMailTo()
{
    CommonFun::sendMailTo({ QStringLiteral("x"), QStringLiteral("y") });
    // Recipients are joined by a semicolon into one mailto URL. As the launcher accepted it,
    // nothing else is started.
    QCOMPARE(m_launcher.calls, (QList<QStringList> { { "openUrl", "mailto:x;y" } }));

    m_launcher.calls.clear();
    // With no mail program the office root page is tried next. The launcher refuses that as well,
    // but both attempts are recorded in order.
    m_launcher.answer = false;
    CommonFun::sendMailTo({ QStringLiteral("x") });
    const QString officeRoot = getUrlOaRoot(QString());
    // Checked first, so that the comparison below can't succeed with an empty address on both
    // sides.
    QVERIFY(!officeRoot.isEmpty());
    QCOMPARE(m_launcher.calls,
             (QList<QStringList> { { "openUrl", "mailto:x" },
                                   { "openUrl", QUrl(officeRoot).toString() } }));
}

TOVANE_TEST_MAIN(TestServiceIdentifiers, QCoreApplication)
#include "tst_service_identifiers.moc"
