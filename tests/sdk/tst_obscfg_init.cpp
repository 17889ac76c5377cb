/*
 * Runs obscfg's start-up in child processes and checks what it leaves in libobs, in the ini and
 * JSON files and in the logs. A test prepares folders with makeFolders, and start() launches the
 * "start" child case on them with the options wanted. The child sets its environment, configures
 * the log, calls obscfg::init and prints what it finds as facts, which the parent parses from
 * standard output into a map and compares. Since libobs and the environment belong to a whole
 * process, each start gets a fresh one, and two starts share state only through the same folders.
 */
#include "testmain.h"

#include "obscfg.h"
#include "ravolog.h"
#include "sdktestsupport.h"

#include <obs.h>
#include <util/config-file.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cstdio>

using SdkTest::IniContent;
using SdkTest::readIni;

using SdkTest::fact;
using SdkTest::facts;

namespace {

// Tally of the source signals within one child process. Its address also serves as the controller
// pointer given to init, so the callbacks can tell whether that same pointer comes back as their
// data.
struct SignalCount
{
    int created = 0;
    int removed = 0;
    bool dataIsController = true;
};
SignalCount signalCount;

void sourceCreated(void *data, calldata_t *)
{
    // The comparison binds tighter than &=, so one wrong pointer clears the flag for good,
    // whatever later signals bring.
    signalCount.dataIsController &= data == &signalCount;
    ++signalCount.created;
}

void sourceRemoved(void *data, calldata_t *)
{
    signalCount.dataIsController &= data == &signalCount;
    ++signalCount.removed;
}

// Fills the third handler slot but counts nothing, so activations do not show in the "signals"
// fact.
void sourceActivated(void *, calldata_t *) { }

bool hasEncoder(const char *wanted)
{
    // Walks the encoder types by index until libobs reports the end. Types appear once their
    // module has registered them, so the answer means something only after init.
    const char *id = nullptr;
    for (size_t i = 0; obs_enum_encoder_types(i, &id); ++i)
        if (qstrcmp(id, wanted) == 0)
            return true;
    return false;
}

// The publish address ends in this key, so update_service has to split it: the server keeps
// everything up to and including the last slash, the key is the rest. Change both constants
// together, or the "keyInMemory" fact turns to "no".
const char kSecretKey[] = "Secret-Key-4711";
const char kUrl[] = "rtmp://127.0.0.1:1935/live/Secret-Key-4711";

} // namespace

// One start of the stream library. Arguments: the configuration folder, the
// log folder, then options: "nodisplay", "update" (publish address with a key),
// "plugins=<folder of libobs's modules>".
TOVANE_CHILD_CASE(start)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(args.value(0)));
    // log.dir is a bare pointer into this array, so the bytes need a named owner; those of a
    // temporary would be gone before Config reads them.
    const QByteArray logs = QFile::encodeName(args.value(1));
    LogConfig log {};
    log.dir = logs.constData();
    Config(&log);
    if (args.contains(QStringLiteral("nodisplay")))
        qunsetenv("DISPLAY");
    // The prefix has 8 characters, hence mid(8): "plugins=/tmp/p" yields "/tmp/p". The variable
    // has to be set before init runs.
    for (const QString &arg : args)
        if (arg.startsWith(QLatin1String("plugins=")))
            qputenv("MIXTRO_OBS_PLUGIN_DIR", QFile::encodeName(arg.mid(8)));

    obscfg cfg;
    obscfg::SourceSignals handlers;
    handlers.created = sourceCreated;
    handlers.removed = sourceRemoved;
    handlers.activated = sourceActivated;
    // No Controler stands behind this address. The test holds as long as the pointer is only
    // handed on to the callbacks and not dereferenced.
    const bool ok = cfg.init(reinterpret_cast<ravo::mixcore::Controler *>(&signalCount), handlers);
    fact("init", ok ? "true" : "false");
    // A failed init is a result for the parent to judge, not a failure of the child: the fact is
    // already printed and the exit code stays 0, which noDisplay relies on.
    if (!ok)
        return 0;

    fact("service", QString::fromUtf8(obs_service_get_type(cfg.service())));
    // This call and obs_transition_get_active_source each return a new reference or null, so both
    // results are released below, after the last use of the pointers and the name.
    // obs_scene_get_source adds no reference, so its result must not be released.
    obs_source_t *transition = obs_get_output_source(0);
    fact("channel0",
         transition && obs_source_get_type(transition) == OBS_SOURCE_TYPE_TRANSITION ? "transition"
                                                                                     : "other");
    obs_source_t *shown = transition ? obs_transition_get_active_source(transition) : nullptr;
    fact("shown", shown ? QString::fromUtf8(obs_source_get_name(shown)) : QString());
    fact("defaultScene",
         shown && shown == obs_scene_get_source(cfg.defaultScene()) ? "shown" : "not shown");
    obs_source_release(shown);
    obs_source_release(transition);
    fact("kertc", QString::fromUtf8(obs_get_latest_input_type_id("kertc_source")));
    fact("x264", hasEncoder("obs_x264") ? "true" : "false");
    fact("locale", QString::fromUtf8(obs_get_locale()));
    fact("encoder",
         QString::fromUtf8(config_get_string(cfg.basicConfig(), "SimpleOutput", "StreamEncoder")));

    // One source created and removed here drives both callbacks. The test expects 2 creations and
    // 1 removal, so the other creation happens during init. The removal must precede the release,
    // which gives up the reference held here.
    obs_source_t *source = obs_source_create("kertc_source", "kertc_0", nullptr, nullptr);
    obs_source_remove(source);
    obs_source_release(source);
    fact("signals",
         QStringLiteral("%1 created, %2 removed, %3")
             .arg(signalCount.created)
             .arg(signalCount.removed)
             .arg(signalCount.dataIsController ? "with the controller" : "wrong data"));

    if (args.contains(QStringLiteral("update"))) {
        fact("update", cfg.update_service(kUrl) ? "true" : "false");
        // The settings arrive with a reference of their own, and the strings read from them are
        // valid only while it is held, so the release comes last.
        obs_data_t *settings = obs_service_get_settings(cfg.service());
        fact("server", QString::fromUtf8(obs_data_get_string(settings, "server")));
        // Only "yes" or "no" is printed, because the parent demands that the key itself is absent
        // from standard output.
        fact("keyInMemory",
             qstrcmp(obs_data_get_string(settings, "key"), kSecretKey) == 0 ? "yes" : "no");
        obs_data_release(settings);
    }
    return 0;
}

class TestObscfgInit : public QObject
{
    Q_OBJECT

private slots:
    void firstAndSecondStart();
    void interfaceLanguageDoesNotReachLibobs();
    void missingModuleIsLoggedAndSkipped();
    void noDisplay();

private:
    // The configuration folder, the current directory with the data files
    // and the log folder of one case.
    struct Folders
    {
        QString config;
        QString work;
        QString logs;
    };
    // Outcome of one child: its raw result, the facts parsed from its standard output, and the
    // contents of the log files joined in name order.
    struct Run
    {
        TestSupport::ChildResult result;
        QMap<QString, QString> facts;
        QByteArray logged;
    };
    static Folders makeFolders(const QString &name);
    static Run start(const Folders &folders, const QStringList &options = {});
};

TestObscfgInit::Folders TestObscfgInit::makeFolders(const QString &name)
{
    Folders folders { TestSupport::makeCaseDir(name + QStringLiteral("-config")),
                      TestSupport::makeCaseDir(name + QStringLiteral("-work")),
                      TestSupport::makeCaseDir(name + QStringLiteral("-logs")) };
    // QVERIFY returns without a value and so cannot stand in this function; a failed copy only
    // warns, and the checks of the calling test have to catch it.
    if (!SdkTest::copyShippedData(folders.work))
        qWarning("cannot copy the data files to %s", qPrintable(folders.work));
    return folders;
}

TestObscfgInit::Run TestObscfgInit::start(const Folders &folders, const QStringList &options)
{
    Run run;
    // The child reads its arguments by position: configuration folder first, log folder second,
    // options after them.
    run.result = TestSupport::runChild(QStringLiteral("start"),
                                       QStringList { folders.config, folders.logs } + options,
                                       QString(), folders.work);
    run.facts = facts(run.result.standardOutput);
    if (run.result.crashed || run.result.exitCode != 0)
        qWarning("child failed:\n%s", run.result.standardError.right(6000).constData());
    // Read once the child has ended. A second start on the same folders would also collect what
    // the first one left here.
    for (const QString &name : QDir(folders.logs).entryList(QDir::Files, QDir::Name))
        run.logged += SdkTest::readFile(folders.logs + QLatin1Char('/') + name);
    return run;
}

// Both starts use one set of folders, so their order matters: the first, with "update", creates
// the files that the second, without it, must find.
void TestObscfgInit::firstAndSecondStart()
{
    const Folders folders = makeFolders(QStringLiteral("first"));
    const QString &config = folders.config;
    const Run first = start(folders, { QStringLiteral("update") });
    QVERIFY(!first.result.crashed && first.result.exitCode == 0);
    const QMap<QString, QString> expected {
        { "init", "true" },           { "service", "rtmp_custom" },
        { "channel0", "transition" }, { "shown", "Basic.Scene" },
        { "defaultScene", "shown" },  { "kertc", "kertc_source" },
        { "x264", "true" },           { "locale", "en-US" },
        { "encoder", "x264" },        { "signals", "2 created, 1 removed, with the controller" },
        { "update", "true" },         { "server", "rtmp://127.0.0.1:1935/live/" },
        { "keyInMemory", "yes" }
    };
    // Comparing whole maps makes a missing or an additional fact fail too, so a new fact in the
    // child needs an entry above.
    QCOMPARE(first.facts, expected);

    const QString global = config + QStringLiteral("/mixtro/global.ini");
    const IniContent globalIni { { "General",
                                   { { "Pre19Defaults", "false" },
                                     { "Pre21Defaults", "false" },
                                     { "Pre23Defaults", "false" },
                                     { "Pre24.1Defaults", "false" },
                                     { "FirstRun", "true" } } },
                                 { "Basic",
                                   { { "Profile", "Untitled" },
                                     { "ProfileDir", "Untitled" },
                                     { "SceneCollection", "Untitled" },
                                     { "SceneCollectionFile", "Untitled" } } } };
    QCOMPARE(readIni(global), globalIni);

    // service.json keeps its shape, without the key, readable by its owner only.
    const QString service = config + QStringLiteral("/mixtro/basic/profiles/Untitled/service.json");
    const QJsonObject json = QJsonDocument::fromJson(SdkTest::readFile(service)).object();
    QCOMPARE(json.value("type").toString(), QStringLiteral("rtmp_custom"));
    const QJsonObject settings = json.value("settings").toObject();
    QCOMPARE(settings.value("server").toString(), QStringLiteral("rtmp://127.0.0.1:1935/live/"));
    QCOMPARE(settings.value("key").toString(), QString());
    // The default of true makes an absent entry fail: the value must be there and be false.
    QCOMPARE(settings.value("use_auth").toBool(true), false);
    QCOMPARE(settings.value("bwtest").toBool(true), false);
    // Qt keeps one hexadecimal digit for each class of user, and 0x7777 covers all four. The User
    // bits describe the current user, here the file's owner, so they repeat the Owner bits; a
    // group read bit (0x0040) would break the equality.
    QCOMPARE(QFileInfo(service).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser);

    // The key appears nowhere: not in the output, not in a log, not in any file.
    QVERIFY(!first.result.standardOutput.contains(kSecretKey));
    QVERIFY(!first.result.standardError.contains(kSecretKey));
    // Shows that the update was logged and the log read back, so that the search for the key below
    // does cover its messages.
    QVERIFY(first.logged.contains("obscfg||update service: end."));
    for (const QString &folder : { folders.config, folders.work, folders.logs }) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QVERIFY2(!SdkTest::readFile(file).contains(kSecretKey), qPrintable(file));
        }
    }

    // A second start finds FirstRun and leaves global.ini alone; service.json
    // starts empty again.
    const ino_t before = SdkTest::inode(global);
    const Run second = start(folders);
    QCOMPARE(second.facts.value("init"), QStringLiteral("true"));
    QCOMPARE(SdkTest::inode(global), before);
    QCOMPARE(readIni(global), globalIni);
    QCOMPARE(QJsonDocument::fromJson(SdkTest::readFile(service)).object(), QJsonObject());
}

// Proves two things at once: the "Unbenannt" profile shows that the Language entry was read and
// its translation used, and "en-US" shows that libobs was still not given it. The locale check
// alone would also pass if the entry were ignored.
void TestObscfgInit::interfaceLanguageDoesNotReachLibobs()
{
    const Folders folders = makeFolders(QStringLiteral("german"));
    QVERIFY(SdkTest::writeFile(folders.work + QStringLiteral("/data/obs-studio/locale/de-DE.ini"),
                               "Untitled=\"Unbenannt\"\n"));
    QVERIFY(SdkTest::writeFile(folders.config + QStringLiteral("/mixtro/global.ini"),
                               "[General]\nLanguage=de-DE\n"));

    const Run run = start(folders);
    QCOMPARE(run.facts.value("init"), QStringLiteral("true"));
    QCOMPARE(run.facts.value("locale"), QStringLiteral("en-US"));
    QCOMPARE(readIni(folders.config + QStringLiteral("/mixtro/global.ini"))
                 .value("Basic")
                 .value("ProfileDir"),
             QStringLiteral("Unbenannt"));
}

void TestObscfgInit::missingModuleIsLoggedAndSkipped()
{
    // libobs's modules without the x264 encoder.
    const QString plugins = TestSupport::makeCaseDir(QStringLiteral("plugins"));
    const QDir system(QStringLiteral(MIXTRO_OBS_PLUGIN_DIR));
    // Links all modules but one into a fresh folder, so the only difference from the installed set
    // is the missing encoder.
    for (const QString &name : system.entryList({ QStringLiteral("*.so") }, QDir::Files)) {
        if (name != QLatin1String("obs-x264.so"))
            QVERIFY(QFile::link(system.filePath(name), plugins + QLatin1Char('/') + name));
    }
    const Run run
        = start(makeFolders(QStringLiteral("no-x264")), { QStringLiteral("plugins=") + plugins });
    // Init must still succeed, and the kertc source and the service must be there, so one failed
    // module does not stop the rest.
    QCOMPARE(run.facts.value("init"), QStringLiteral("true"));
    QCOMPARE(run.facts.value("x264"), QStringLiteral("false"));
    QCOMPARE(run.facts.value("kertc"), QStringLiteral("kertc_source"));
    QCOMPARE(run.facts.value("service"), QStringLiteral("rtmp_custom"));
    QVERIFY2(run.logged.contains("obscfg|load module obs-x264 failed"),
             run.logged.right(2000).constData());
}

void TestObscfgInit::noDisplay()
{
    const Run run
        = start(makeFolders(QStringLiteral("nodisplay")), { QStringLiteral("nodisplay") });
    // The child has to end normally: the failure must come back as a false return from init, not
    // as a crash.
    QVERIFY(!run.result.crashed && run.result.exitCode == 0);
    QCOMPARE(run.facts.value("init"), QStringLiteral("false"));
    QVERIFY(run.logged.contains(": obscfg::init| obs startup failed\n"));
}

TOVANE_TEST_MAIN(TestObscfgInit, QCoreApplication)
#include "tst_obscfg_init.moc"
