#pragma once

#include <QString>
#include <QStringList>

// Hands a chosen download to the updater: "NetPatch.exe" of the program
// folder, started by absolute path through ProgramStarter with the download
// address, the installer page address, the installer name and the
// environment name. The updater fetches and checks the package itself.
class UpdaterHandOver
{
public:
    // "PRD", "SIT", "PRE" or "PREXG" for environment kinds 0 to 3; "PRD" for
    // any other kind.
    static QString environmentName(int kind);
    // The four arguments, the environment's name last.
    static QStringList arguments(const QString &downloadUrl, const QString &url,
                                 const QString &imName);
    // http or https with a host; `allowEmpty` lets an empty address pass.
    static bool isWebAddress(const QString &address, bool allowEmpty);
    // False, with one ERROR line, when an address is refused (the download
    // address must be http or https, the page address empty, http or https)
    // or the updater did not start.
    static bool start(const QString &downloadUrl, const QString &url, const QString &imName);
};
