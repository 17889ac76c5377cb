#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class AppContext;
class StandinProbe;

// Plug-ins directories for a test case, made of the built stand-ins.
namespace StandinBed {

// A built stand-in ("TalkCore.dll") or plug-in manager fixture ("CallCore.dll",
// "NotIPlugin.dll", "NotAPlugin.dll").
QString builtFile(const QString &fileName);

// The six whitelisted core stand-ins and the eight loaded on demand.
QStringList coreFiles();
QStringList onDemandFiles();

// A fresh plug-ins directory holding `files` under their own names; the plug-in
// manager is pointed at it.
QString makePluginsDir(const QString &caseName, const QStringList &files = coreFiles());
// Copies a built file into `dir` as `asName` (which may hold a subfolder).
void copyAs(const QString &dir, const QString &fileName, const QString &asName);

// Writes `fixture` and names it in TOVANE_STANDIN_FIXTURE for the stand-ins
// loaded from now on; an empty object removes it.
void useFixture(const QString &caseName, const QJsonObject &fixture);

// The loaded stand-in `name` ("TalkCore"), null when none is loaded.
QObject *standin(const QString &name);
StandinProbe *probe(const QString &name);

// Unloads every plug-in and empties the fixture.
void reset();

} // namespace StandinBed
