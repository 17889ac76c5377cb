// The entry of TovaneIM: builds the process-wide objects in a fixed order,
// loads the core plug-ins, hands the launch action to the login plug-in,
// installs the crash handler and runs the event loop; then shuts down in order.

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/contexthashtables.h"
#include "core/cpassportloginserver.h"
#include "core/cserversettings.h"
#include "clouduserqueryinstaller.h"
#include "facerouteinstaller.h"
#include "featureclientfactory.h"
#include "launcharguments.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "moduleeventrows.h"
#include "log/logfilewriter.h"
#include "monitor/cmonitorlogger.h"
#include "myfilter.h"
#include "platform.h"
#include "programshutdown.h"
#include "pluginmanager.h"
#include "qcefview/ccefmanager.h"
#include "records/account/sysuidata.h"
// Records that no source of the program passes on its own: their headers
// register them here, so that they too are known by name before main.
#include "records/contacts/concernpeopledata.h"
#include "records/contacts/latestcontactdata.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"
#include "startuphelpers.h"
#include "statistics/statisticslog.h"
#include "terminationsignalpipe.h"
#include "tovaneassets.h"
#include "zocrashhandler.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QNetworkProxyFactory>
#include <QThread>
#include <QTranslator>

#include <csignal>

namespace {

const QString kLogRule = QString(49, QLatin1Char('-'));

QList<QTranslator *> installTranslators(const QString &appDir)
{
    const QString language = CommonFun::getLanguage();
    QList<QTranslator *> translators;
    for (const char *prefix : { "qt_", "widgets_", "IM_" }) {
        auto *translator = new QTranslator;
        // A missing file leaves the translator empty; it is installed anyway.
        translator->load(appDir + QStringLiteral("/Resources/Language/") + QLatin1String(prefix)
                         + language + QStringLiteral(".qm"));
        QCoreApplication::installTranslator(translator);
        translators.append(translator);
    }
    return translators;
}

void setApplicationStyleSheet(QApplication *app)
{
    const QString sheet = StartupHelpers::applicationStyleSheet(
        CommonFun::readTextFilesGbk({ QStringLiteral("Resources/Style/commonStyle.css") }),
        CommonFun::getCurrentSkin());
    if (!sheet.isEmpty())
        app->setStyleSheet(sheet);
}

// The application object's life: start-up, the event loop and the shutdown
// after it. The crash handler's texts go to `crashTexts`, which outlive it.
int runApplication(int &argc, char *argv[], QByteArray (&crashTexts)[7])
{
    QApplication app(argc, argv);
    Platform::keepGraphicsDriversLoaded();
    TovaneAssets::initialise();
    // Never deleted; a static keeps it reachable to the end.
    static MyFilter *const filter = new MyFilter;
    app.installNativeEventFilter(filter);

    // SIGTERM, SIGINT and SIGHUP end the event loop; the shutdown below follows.
    TerminationSignalPipe terminationPipe;
    QObject::connect(&terminationPipe, &TerminationSignalPipe::signal_terminationRequested, &app,
                     &QCoreApplication::quit);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));

    const QString appDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(appDir);
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/imageformats"));
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/sqldrivers"));

    const int environmentType = LaunchArguments::takeEnvironment(&arguments);
    auto *context = new AppContext;
    context->setEnvironmentType(environmentType);
    CommonFun::setAppContext(context);
    // Requests follow the system proxy settings (http_proxy, https_proxy).
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    const QList<QTranslator *> translators = installTranslators(appDir);
    app.setQuitOnLastWindowClosed(false);
    QFont menuFont;
    StartupHelpers::setApplicationFonts(appDir, &menuFont);
    context->setTranslators(translators);

    const QString logDirectory = StartupHelpers::logDirectory();
    QDir().mkpath(logDirectory);
    context->setLogFileWriter(
        new LogFileWriter(logDirectory + StartupHelpers::logFileName(environmentType)));
    auto *logThread = new CLogThread;
    context->setLogThread(logThread);
    logThread->start(QThread::InheritPriority);
    context->setStatisticsLog(new StatisticsLog);
    IMLOG_INFO << QStringLiteral("IM启动") + kLogRule;

    context->setIconFont(&menuFont);
    setApplicationStyleSheet(&app);

    auto *monitorLogger = new CMonitorLogger;
    context->setMonitorLogger(monitorLogger);
    monitorLogger->setStartTime(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    context->setServerSettings(new CServerSettings);
    context->setPassportLoginServer(new CPassportLoginServer);
    context->setHashTables(new ContextHashTables);
    context->setModifyConfigFile(new CModifyConfigFile);

    CommonFun::prepareMessageFileSettings();
    CommonFun::setUserSettings(UserSettingData::instance());
    FeatureClientFactory::install();
    CloudUserQueryInstaller::install();
    // The switch-enterprise dialog's face route: the cameras and the face manager.
    FaceRouteInstaller::install();
    // The inbound rows of the main window, the popups and the votes, before
    // any plug-in can send them.
    ModuleEventRows::add();

    PluginManager::instance()->loadPlugin();
    LaunchArguments::send(LaunchArguments::parseAction(arguments));

    // The first start that finds the guide's pictures shows them, once.
    StartupHelpers::showFirstRunGuide();

    crashTexts[0] = QCoreApplication::applicationName().toLocal8Bit();
    crashTexts[1] = CommonFun::getClientVersionString().toLocal8Bit();
    crashTexts[2] = QByteArrayLiteral("TovaneIM");
    crashTexts[3] = (appDir + QStringLiteral("/LogShip.exe")).toLocal8Bit();
    crashTexts[4] = logDirectory.toLocal8Bit();
    crashTexts[5] = QByteArrayLiteral("TovaneIM_WAIT");
    crashTexts[6] = QByteArrayLiteral("TovaneIM");
    const ZoCrInitInputData crashData { crashTexts[0].constData(), crashTexts[1].constData(),
                                        crashTexts[2].constData(), crashTexts[3].constData(),
                                        crashTexts[4].constData(), crashTexts[5].constData(),
                                        crashTexts[6].constData() };
    if (!CrashHandler_CreateProcessCrashHandler(&crashData))
        CrashHandler_DestroyProcessCrashHandler();

    const int exitCode = app.exec();
    ProgramShutdown::afterEventLoop();
    // The font goes with this function, before the application object.
    context->setIconFont(nullptr);
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Past the file-size limit (ulimit -f) a write fails as on a full disk; the program goes on.
    std::signal(SIGXFSZ, SIG_IGN);
    // The font aliases and the icon font's folder, before any font is looked up.
    Platform::useProgramFontConfig(Platform::programDirectory() + QStringLiteral("/Resources"));
    // The embedded browser's needs that must precede the application object;
    // the engine itself starts with the first view.
    CCefManager::prepareApplication();
    // Kept alive until the crash handler is destroyed.
    QByteArray crashTexts[7];
    const int exitCode = runApplication(argc, argv, crashTexts);
    // What ended with the application object has ended; the log still runs
    // to say what has not.
    ProgramShutdown::logNetworkThreadsLeft();
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("IM退出") + kLogRule);
    CrashHandler_DestroyProcessCrashHandler();
    return exitCode;
}
