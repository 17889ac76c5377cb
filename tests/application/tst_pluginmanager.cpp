#include "baseevent.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "iplugin.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"

#include <QDataStream>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>

namespace {

QByteArray loadGuidPayload(const QString &guid)
{
    // The id travels as a QDataStream string, not as raw text, so the receiver has to read it with
    // a QDataStream as well.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << guid;
    return bytes;
}

// Sends 5119 or 5118 to the main program as a plug-in does.
void sendGuidToMain(int code, const QString &guid)
{
    BaseEvent event(code, loadGuidPayload(guid), PLUGIN_ID_MAIN, PLUGIN_ID_PEERCORE);
    // A failed check in this helper marks the test as failed but returns only from the helper; the
    // calling case carries on.
    QVERIFY(EventManager::instance()->dispatch(&event));
    // Handling the request must leave the payload as it was sent.
    QCOMPARE(event.payload, loadGuidPayload(guid));
}

QStringList loadedNames()
{
    QStringList names;
    for (IPlugin *plugin : PluginManager::instance()->getPlugins()) {
        auto *probe = dynamic_cast<StandinProbe *>(plugin);
        names.append(probe ? probe->standinName() : QStringLiteral("?"));
    }
    // The manager returns plug-ins by id, so names are sorted here and expected lists must be
    // alphabetical. A plug-in that is no StandinProbe shows up as "?".
    names.sort();
    return names;
}

} // namespace

class TestPluginManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void whitelist_data();
    void whitelist();
    void badFilesUnderWhitelistedNames();
    void bindingOrderAndLoadedList();
    void duplicateIdReplacesEarlier();
    void onDemandLoading();
    void onDemandIgnores_data();
    void onDemandIgnores();
    void missingOnDemandFileIsRetried();
    void singleUnloadChangesNothing();
    void unloadAllDeletesEachOnce();

private:
    // The log entries written since init(), as "LEVEL|message".
    QStringList logged();

    // Declared before m_log, which is bound to its address, so it is destroyed after it. Plug-ins
    // are handed the same address.
    AppContext m_context;
    LogCapture m_log;
};

void TestPluginManager::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
}

void TestPluginManager::init()
{
    // The returned list is dropped. Reading comes before clear() so that what was logged earlier
    // is taken in first and then wiped.
    logged();
    m_log.writer->clear();
}

void TestPluginManager::cleanup()
{
    // Qt Test runs this after each case and each data row, even a failed one, so the reset does
    // not depend on how far a case got.
    StandinBed::reset();
}

QStringList TestPluginManager::logged()
{
    return m_log.textsUpToNow([](const LogFileText::Entry &entry) {
        return entry.level + QLatin1Char('|') + entry.message;
    });
}

void TestPluginManager::whitelist_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("placedAs");
    QTest::addColumn<bool>("switch7");
    QTest::addColumn<bool>("loads");

    // Each core file is placed alone, so one that the whitelist misses fails under its own row
    // name.
    for (const QString &core : StandinBed::coreFiles())
        QTest::newRow(qPrintable(core)) << core << core << true << true;
    QTest::newRow("subfolder") << "TalkCore.dll"
                               << "core/TalkCore.dll" << true << false;
    QTest::newRow("lower case") << "TalkCore.dll"
                                << "talkcore.dll" << true << false;
    QTest::newRow(".DLL") << "TalkCore.dll"
                          << "TalkCore.DLL" << true << false;
    QTest::newRow("no .dll") << "TalkCore.dll"
                             << "TalkCore" << true << false;
    QTest::newRow("symbolic link") << "TalkCore.dll"
                                   << "@TalkCore.dll" << true << false;
    // CallCore.dll stays out whichever way switch 7 is set, hence two rows with the same result.
    QTest::newRow("CallCore, switch 7 on") << "CallCore.dll"
                                           << "CallCore.dll" << true << false;
    QTest::newRow("CallCore, switch 7 off") << "CallCore.dll"
                                            << "CallCore.dll" << false << false;
}

void TestPluginManager::whitelist()
{
    QFETCH(QString, file);
    QFETCH(QString, placedAs);
    QFETCH(bool, switch7);
    QFETCH(bool, loads);

    if (!switch7)
        CommonFun::setFeatureSwitches({ { QStringLiteral("IAPP"), QStringLiteral("1") } });
    // Confirms the switch state before loading, since a row run with the wrong state would prove
    // nothing.
    QCOMPARE(EventManager::instance()->isFeatureEnabled(7), switch7);

    const QString dir = StandinBed::makePluginsDir(QTest::currentDataTag(), {});
    if (placedAs.startsWith(QLatin1Char('@'))) {
        const QString elsewhere = TestSupport::makeCaseDir(QStringLiteral("elsewhere"));
        StandinBed::copyAs(elsewhere, file, file);
        // mid(1) drops the "@", so the link is called TalkCore.dll, a whitelisted name. Being a
        // link is then the one thing that can keep it out.
        QVERIFY(QFile::link(elsewhere + QLatin1Char('/') + file,
                            dir + QLatin1Char('/') + placedAs.mid(1)));
    } else {
        StandinBed::copyAs(dir, file, placedAs);
    }
    // The search is also called directly, so a failure tells a wrong selection from a file that
    // was selected but did not load.
    const QStringList found = PluginManager::instance()->findWhitelistedPlugins(dir);
    PluginManager::instance()->loadPlugin();

    QCOMPARE(found.size(), loads ? 1 : 0);
    QCOMPARE(PluginManager::instance()->getPlugins().size(), loads ? 1 : 0);
    if (loads)
        QCOMPARE(loadedNames(), QStringList { QFileInfo(file).baseName() });
}

void TestPluginManager::badFilesUnderWhitelistedNames()
{
    const QString dir = StandinBed::makePluginsDir(
        "bad", { "TalkCore.dll", "SignInCore.dll", "SignInPanel.dll", "PeerPanel.dll" });
    // Both files carry whitelisted names, so they are selected and fail only when loaded. The four
    // good plug-ins must load all the same.
    StandinBed::copyAs(dir, "NotAPlugin.dll", "SlabCore.dll");
    StandinBed::copyAs(dir, "NotIPlugin.dll", "PeerCore.dll");
    PluginManager::instance()->loadPlugin();

    QCOMPARE(loadedNames(), QStringList({ "PeerPanel", "SignInCore", "SignInPanel", "TalkCore" }));
    const QStringList log = logged();
    QVERIFY2(log.contains("INFO|load plugin failed name=" + dir + "/SlabCore.dll"),
             qPrintable(log.join('\n')));
    QVERIFY(log.contains("INFO|load plugin failed name=" + dir + "/PeerCore.dll"));
    QVERIFY(log.contains("INFO|load plugin finished name=" + dir + "/TalkCore.dll"));
    // The exit entry in last place shows that loadPlugin() ran to its end in spite of the two
    // failures.
    QCOMPARE(log.first(), QString("DEBUG|entry fun PluginManager::loadPlugin()"));
    QCOMPARE(log.last(), QString("DEBUG|exit fun PluginManager::loadPlugin()"));
}

void TestPluginManager::bindingOrderAndLoadedList()
{
    StandinBed::makePluginsDir("binding");
    PluginManager::instance()->loadPlugin();

    // Keep this list sorted by id: the loop builds the expected list from it, and the final
    // comparison depends on the order.
    const QStringList ids = { PLUGIN_ID_SIGNINPANEL, PLUGIN_ID_SLABCORE,  PLUGIN_ID_PEERCORE,
                              PLUGIN_ID_TALKCORE,    PLUGIN_ID_PEERPANEL, PLUGIN_ID_SIGNINCORE };
    QList<IPlugin *> expected;
    for (const QString &id : ids) {
        IPlugin *plugin = PluginManager::instance()->getPlugin(id);
        QVERIFY2(plugin, qPrintable(id));
        expected.append(plugin);
        QVERIFY(PluginManager::instance()->isLoaded(id));
        QVERIFY(CommonFun::isPluginLoaded(id));
        auto *probe = dynamic_cast<StandinProbe *>(plugin);
        // The context and the event bus must be in place before the plug-in is asked for its id,
        // and it is asked once.
        QCOMPARE(probe->bindingSteps(),
                 QStringList({ "setGlobalData", "setEventManager", "pluginId" }));
        QCOMPARE(probe->boundContext(), &m_context);
        QCOMPARE(probe->boundBus(), static_cast<QObject *>(EventManager::instance()));
    }
    // Ascending order of id.
    QCOMPARE(PluginManager::instance()->getPlugins(), expected);
    // Ids are matched by exact case.
    QVERIFY(!PluginManager::instance()->getPlugin(QString(PLUGIN_ID_TALKCORE).toLower()));
}

void TestPluginManager::duplicateIdReplacesEarlier()
{
    // PeerCore is made to report TalkCore's id, so six core files end up under five ids. The
    // fixture has to be set before loading, when the id is read.
    StandinBed::useFixture("duplicate",
                           { { "PeerCore", QJsonObject { { "pluginId", PLUGIN_ID_TALKCORE } } } });
    const QString dir = StandinBed::makePluginsDir("duplicate");
    PluginManager::instance()->loadPlugin();

    QCOMPARE(PluginManager::instance()->getPlugins().size(), 5);
    QVERIFY(!PluginManager::instance()->isLoaded(PLUGIN_ID_PEERCORE));
    const QStringList log = logged();
    // The file bound later is the one that stays.
    const int talkAt = log.indexOf("INFO|load plugin finished name=" + dir + "/TalkCore.dll");
    const int peerAt = log.indexOf("INFO|load plugin finished name=" + dir + "/PeerCore.dll");
    // indexOf gives -1 for a missing entry, which would make the comparison below pick a wrong
    // winner. The load order itself is not assumed but taken from the log.
    QVERIFY(talkAt >= 0 && peerAt >= 0);
    const QString later = talkAt > peerAt ? "TalkCore" : "PeerCore";
    auto *kept
        = dynamic_cast<StandinProbe *>(PluginManager::instance()->getPlugin(PLUGIN_ID_TALKCORE));
    QCOMPARE(kept->standinName(), later);
    const QString warning = QString("WARN|plugin id %1 reported again by %2/%3.dll; the later "
                                    "plugin replaces the earlier")
                                .arg(PLUGIN_ID_TALKCORE, dir, later);
    QVERIFY2(log.contains(warning), qPrintable(log.join('\n')));

    // The replaced plug-in is no longer the manager's; free it here, or the library, shared
    // with the later cases' plug-in directories, would hand it out again.
    const QString earlier = later == "TalkCore" ? "PeerCore" : "TalkCore";
    // While a library stays loaded, a new loader for it returns the existing root object, so this
    // deletes the replaced plug-in and not a fresh one.
    delete QPluginLoader(dir + "/" + earlier + ".dll").instance();
}

void TestPluginManager::onDemandLoading()
{
    StandinBed::makePluginsDir("ondemand", StandinBed::coreFiles() + StandinBed::onDemandFiles());
    PluginManager::instance()->loadPlugin();
    // Runs parallel to StandinBed::onDemandFiles(): the id at index i must belong to the file at
    // index i.
    const QStringList guids
        = { PLUGIN_ID_PREFPANEL, PLUGIN_ID_AVCORE,    PLUGIN_ID_FEEDPANEL, PLUGIN_ID_DOCCORE,
            PLUGIN_ID_HELPDESK,  PLUGIN_ID_DESKPANEL, PLUGIN_ID_EXTBRIDGE, PLUGIN_ID_TALKPANEL };
    for (int i = 0; i < guids.size(); ++i) {
        QVERIFY(!PluginManager::instance()->isLoaded(guids.at(i)));
        sendGuidToMain(5119, guids.at(i));
        // Loaded before the request returned, from the table's file.
        QVERIFY(PluginManager::instance()->isLoaded(guids.at(i)));
        auto *probe
            = dynamic_cast<StandinProbe *>(PluginManager::instance()->getPlugin(guids.at(i)));
        QCOMPARE(probe->standinName() + ".dll", StandinBed::onDemandFiles().at(i));
        QVERIFY(CommonFun::isPluginLoaded(guids.at(i)));
    }
    // Six core plug-ins plus eight loaded on demand make 14.
    QCOMPARE(PluginManager::instance()->getPlugins().size(), 14);
}

void TestPluginManager::onDemandIgnores_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("loaded") << QString(PLUGIN_ID_PREFPANEL);
    QTest::newRow("empty") << QString();
    QTest::newRow("core plug-in") << QString(PLUGIN_ID_TALKCORE);
    QTest::newRow("outside the table") << QString(PLUGIN_ID_AUX);
    QTest::newRow("letter case") << QString(PLUGIN_ID_AVCORE).toLower();
}

void TestPluginManager::onDemandIgnores()
{
    QFETCH(QString, guid);
    // TalkCore.dll is there but is no on-demand file; PrefPanel is loaded.
    StandinBed::makePluginsDir("ignores",
                               StandinBed::onDemandFiles() + QStringList { "TalkCore.dll" });
    sendGuidToMain(5119, PLUGIN_ID_PREFPANEL);
    const QList<IPlugin *> before = PluginManager::instance()->getPlugins();
    // Loading PrefPanel has just written the very entries that the filter below looks for, so they
    // must be gone before the request under test.
    m_log.writer->clear();
    logged();
    m_log.writer->clear();

    sendGuidToMain(5119, guid);
    // Compares pointers, so a plug-in that was replaced by a new instance would fail as well.
    QCOMPARE(PluginManager::instance()->getPlugins(), before);
    // The loader logs on entry even when the file is missing, so no entry means that no load was
    // tried.
    QVERIFY(logged().filter("PluginManager::loadPluginDllInst").isEmpty());
}

void TestPluginManager::missingOnDemandFileIsRetried()
{
    const QString dir = StandinBed::makePluginsDir("missing", {});
    sendGuidToMain(5119, PLUGIN_ID_TALKPANEL);
    QVERIFY(!PluginManager::instance()->isLoaded(PLUGIN_ID_TALKPANEL));
    const QStringList log = logged();
    // The missing file leaves just the entry and exit lines, with no failure message between them.
    QCOMPARE(log,
             QStringList({ "DEBUG|entry fun PluginManager::loadPluginDllInst()TalkPanel.dll",
                           "DEBUG|exit fun PluginManager::loadPluginDllInst()" }));

    StandinBed::copyAs(dir, "TalkPanel.dll", "TalkPanel.dll");
    // The same request now succeeds, so the earlier miss must not be remembered.
    sendGuidToMain(5119, PLUGIN_ID_TALKPANEL);
    QVERIFY(PluginManager::instance()->isLoaded(PLUGIN_ID_TALKPANEL));
}

void TestPluginManager::singleUnloadChangesNothing()
{
    StandinBed::makePluginsDir("unload");
    PluginManager::instance()->loadPlugin();
    const QList<IPlugin *> before = PluginManager::instance()->getPlugins();
    // One id is loaded and the other is not; event 5118 is accepted for both and leaves the list
    // alone.
    sendGuidToMain(5118, PLUGIN_ID_TALKCORE);
    sendGuidToMain(5118, PLUGIN_ID_TALKPANEL);
    QCOMPARE(PluginManager::instance()->getPlugins(), before);
    QVERIFY(PluginManager::instance()->isLoaded(PLUGIN_ID_TALKCORE));
}

void TestPluginManager::unloadAllDeletesEachOnce()
{
    StandinBed::makePluginsDir("unloadall", StandinBed::coreFiles() + QStringList { "AvCore.dll" });
    PluginManager::instance()->loadPlugin();
    sendGuidToMain(5119, PLUGIN_ID_AVCORE);
    QMap<QObject *, int> destroyed;
    QStringList ids;
    for (IPlugin *plugin : PluginManager::instance()->getPlugins()) {
        auto *root = dynamic_cast<QObject *>(plugin);
        // Ids are collected now because the plug-ins cannot be asked once they are deleted.
        ids.append(plugin->pluginId());
        destroyed[root] = 0;
        // The signal comes from inside the destructor, so root serves only as a map key and is not
        // dereferenced.
        connect(root, &QObject::destroyed, this, [&destroyed, root] { ++destroyed[root]; });
    }
    // Six core plug-ins and AvCore, each a distinct object.
    QCOMPARE(destroyed.size(), 7);

    PluginManager::instance()->unloadAll();
    QVERIFY(PluginManager::instance()->getPlugins().isEmpty());
    for (const QString &id : ids) {
        QVERIFY(!PluginManager::instance()->isLoaded(id));
        QVERIFY(!PluginManager::instance()->getPlugin(id));
        // Unlike the manager's isLoaded(), this stays true after unloading, so it does not tell
        // whether a plug-in is still there.
        QVERIFY(CommonFun::isPluginLoaded(id));
    }
    // A count of 0 would mean a plug-in was never deleted.
    for (int count : destroyed)
        QCOMPARE(count, 1);
}

TOVANE_TEST_MAIN(TestPluginManager, QCoreApplication)
#include "tst_pluginmanager.moc"
