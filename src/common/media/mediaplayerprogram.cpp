/*
 * Decides which player binary is started and which output drivers it is given. Both driver methods
 * go through one helper, so an environment variable can replace the built-in choice. The lookup
 * prefers the copy shipped beside the application over the one on the system path.
 */
#include "media/mediaplayerprogram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString driverFromEnvironment(const char *variable, const char *platformDriver)
{
    // An unset variable and one set to an empty text both read as empty here, so either keeps the
    // platform driver.
    const QString chosen = qEnvironmentVariable(variable);
    return chosen.isEmpty() ? QString::fromLatin1(platformDriver) : chosen;
}

} // namespace

QString MediaPlayerProgram::programName()
{
    return QStringLiteral("mplayer");
}

QString MediaPlayerProgram::audioDriver()
{
    return driverFromEnvironment("TOVANE_PLAYER_AO", "sdl");
}

QString MediaPlayerProgram::videoDriver()
{
    return driverFromEnvironment("TOVANE_PLAYER_VO", "xv,x11");
}

QString MediaPlayerProgram::find()
{
    const QFileInfo installed(QCoreApplication::applicationDirPath() + QStringLiteral("/Player/")
                              + programName());
    // isFile() is needed as well because a directory can carry the execute permission too.
    if (installed.isFile() && installed.isExecutable())
        return installed.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(programName());
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absoluteFilePath();
}
