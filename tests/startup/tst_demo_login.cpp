#include "devserviceprocess.h"
#include "platform.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kExitLine = QStringLiteral("IM退出") + QString(49, QLatin1Char('-'));

// The stand-in fixture tools/run-demo writes, its CA path replaced by `caFile`.
QJsonObject runDemoFixture(const QString &caFile)
{
    QFile script(QStringLiteral(RUN_DEMO_SCRIPT));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(script.readAll());
    const int start = text.indexOf(QLatin1String("<<FIXTURE\n"));
    const int end = text.indexOf(QLatin1String("\nFIXTURE\n"), start);
    if (start < 0 || end < 0)
        return {};
    QString fixture = text.mid(start + 10, end - start - 10);
    fixture.replace(QLatin1String("$demo/ca.pem"), caFile);
    return QJsonDocument::fromJson(fixture.toUtf8()).object();
}

// The program's icon-sized windows on the tray host's display (its tray
// icon, embedded in the host), as xwininfo lists them.
QStringList trayIcons()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), { "-root", "-tree" });
    tree.waitForFinished(10000);
    static const QRegularExpression iconSized(QStringLiteral("\\)\\s+(\\d+)x(\\d+)\\+"));
    QStringList found;
    for (const QString &line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch size = iconSized.match(line);
        if (line.contains(QLatin1String("(\"TovaneIM\" \"TovaneIM\")")) && size.hasMatch()
            && size.captured(1).toInt() <= 64 && size.captured(2).toInt() <= 64)
            found.append(line.trimmed());
    }
    return found;
}

} // namespace

// tools/run-demo's service and fixture with the login made at once: the real
// program shows its main window and its tray icon; an "afterLogin" close with
// exit chosen ends it with 0 after the logout report reached the service.
class TestDemoLogin : public QObject
{
    Q_OBJECT

private slots:
    void loginThenExit();
};

void TestDemoLogin::loginThenExit()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("demo"));
    for (const char *sub : { "home", "data", "config", "cache", "runtime", "record" })
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub)));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    DevServiceProcess service;
    QString error;
    QVERIFY2(service.start(QStringLiteral(DEVSERVICE_PROGRAM), QStringLiteral(SAMPLE_REPLIES), root,
                           &error),
             qPrintable(error));

    QJsonObject fixture = runDemoFixture(root + QStringLiteral("/devservice-ca.pem"));
    QJsonObject panel = fixture.value("SignInPanel").toObject();
    QJsonObject login = panel.value("login").toObject();
    QCOMPARE(login.value("name").toString(), QStringLiteral("Sample User"));
    login.insert("auto", true);
    panel.insert("login", login);
    panel.insert("afterLogin", QJsonArray { QJsonObject { { "code", 4656 } } });
    fixture.insert("SignInPanel", panel);
    QFile fixtureFile(root + QStringLiteral("/fixture.json"));
    QVERIFY(fixtureFile.open(QIODevice::WriteOnly));
    fixtureFile.write(QJsonDocument(fixture).toJson());
    fixtureFile.close();

    // Closing the main window exits, without asking.
    {
        QSettings config(root + QStringLiteral("/home/Documents/TovaneImFiles/10001/newConfig.ini"),
                         QSettings::IniFormat);
        config.setValue(QStringLiteral("basicSetting/mainwindowWarn"), QStringLiteral("1"));
        config.setValue(QStringLiteral("basicSetting/closeMainWindow"), QStringLiteral("1"));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TOVANE_STANDIN_RECORD"), root + QStringLiteral("/record"));
    env.insert(QStringLiteral("TOVANE_STANDIN_FIXTURE"), fixtureFile.fileName());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), TestSupport::TrayHost::display());

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(TOVANE_MAIN_PROGRAM));
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    // The main window and the tray icon appear; the close after the login ends it.
    bool windowSeen = false;
    bool trayIconSeen = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!windowSeen)
                windowSeen = Platform::findProcessMainWindow(program.processId()) != 0;
            if (!trayIconSeen)
                trayIconSeen = !trayIcons().isEmpty();
            return program.state() == QProcess::NotRunning;
        }(),
        120000);
    const QByteArray errors = program.readAllStandardError();
    QVERIFY(windowSeen);
    QVERIFY(trayIconSeen);
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(program.exitCode() == 0, errors.constData());

    QFile log(root + QStringLiteral("/data/TovaneIM/IMLog/Debug.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().endsWith(kExitLine), qPrintable(lines.last()));
    const QByteArray requests = service.takeOutput();
    QVERIFY2(requests.contains("POST https://passport.prd.tovane.test/ids/login 200"),
             requests.constData());
    QVERIFY2(requests.contains("/monitor-web/log/submitLogAnonymous.do 200"), requests.constData());
}

TOVANE_TEST_MAIN_PREPARED(TestDemoLogin, QApplication, TestSupport::TrayHost::start())
#include "tst_demo_login.moc"
