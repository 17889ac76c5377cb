#include "standinbed.h"

#include "iplugin.h"
#include "pluginmanager.h"
#include "standinprobe.h"
#include "testenvironment.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <unistd.h>

namespace StandinBed {

QString builtFile(const QString &fileName)
{
    const QString standin = TestPaths::inBuildTree(TOVANE_PLUGINS_OUTPUT_DIR "/") + fileName;
    if (QFileInfo::exists(standin))
        return standin;
    return TestPaths::inBuildTree(TOVANE_STANDIN_FIXTURES_DIR "/") + fileName;
}

QStringList coreFiles()
{
    return { QStringLiteral("TalkCore.dll"),   QStringLiteral("SlabCore.dll"),
             QStringLiteral("SignInCore.dll"), QStringLiteral("SignInPanel.dll"),
             QStringLiteral("PeerCore.dll"),   QStringLiteral("PeerPanel.dll") };
}

QStringList onDemandFiles()
{
    return { QStringLiteral("PrefPanel.dll"), QStringLiteral("AvCore.dll"),
             QStringLiteral("FeedPanel.dll"), QStringLiteral("DocCore.dll"),
             QStringLiteral("HelpDesk.dll"),  QStringLiteral("DeskPanel.dll"),
             QStringLiteral("ExtBridge.dll"), QStringLiteral("TalkPanel.dll") };
}

QString makePluginsDir(const QString &caseName, const QStringList &files)
{
    const QString dir = TestSupport::makeCaseDir(caseName) + QStringLiteral("/plugins");
    QDir().mkpath(dir);
    for (const QString &file : files)
        copyAs(dir, file, file);
    PluginManager::setPluginsDirectory(dir);
    return dir;
}

void copyAs(const QString &dir, const QString &fileName, const QString &asName)
{
    const QString target = dir + QLatin1Char('/') + asName;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // An existing target would make both link() and QFile::copy fail, since neither overwrites.
    QFile::remove(target);
    const QByteArray source = QFile::encodeName(builtFile(fileName));
    // A hard link costs no copying but shares its content with the built file, so the target must
    // not be written to. Linking fails across file systems, and then the copy below takes over.
    if (::link(source.constData(), QFile::encodeName(target).constData()) == 0)
        return;
    if (!QFile::copy(builtFile(fileName), target))
        qFatal("cannot copy %s to %s", qPrintable(builtFile(fileName)), qPrintable(target));
}

void useFixture(const QString &caseName, const QJsonObject &fixture)
{
    if (fixture.isEmpty()) {
        qunsetenv("TOVANE_STANDIN_FIXTURE");
        return;
    }
    const QString path = TestSupport::makeCaseDir(caseName + QStringLiteral("-fixture"))
        + QStringLiteral("/fixture.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QJsonDocument(fixture).toJson());
    file.close();
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(path));
}

QObject *standin(const QString &name)
{
    for (IPlugin *plugin : PluginManager::instance()->getPlugins()) {
        // Cross-casts from the plug-in interface to its QObject side. A null result passes through
        // qobject_cast, so plug-ins that are no probes are skipped.
        auto *root = dynamic_cast<QObject *>(plugin);
        auto *probe = qobject_cast<StandinProbe *>(root);
        if (probe && probe->standinName() == name)
            return root;
    }
    return nullptr;
}

StandinProbe *probe(const QString &name)
{
    return qobject_cast<StandinProbe *>(standin(name));
}

void reset()
{
    PluginManager::instance()->unloadAll();
    qunsetenv("TOVANE_STANDIN_FIXTURE");
}

} // namespace StandinBed
