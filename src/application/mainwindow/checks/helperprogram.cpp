/*
 * Builds a helper's absolute path from the executable's folder and hands it to the current
 * ProgramStarter; environment names come from UpdaterHandOver, so the two classes agree on them.
 */
#include "helperprogram.h"

#include "core/programstarter.h"
#include "handover/updaterhandover.h"
#include "window/mainwindowlog.h"

#include <QCoreApplication>

QString HelperProgram::environmentName(int kind)
{
    return UpdaterHandOver::environmentName(kind);
}

QString HelperProgram::path(const QString &fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

bool HelperProgram::start(const QString &fileName, const QStringList &arguments)
{
    const QString program = path(fileName);
    if (ProgramStarter::current()->start(program, arguments))
        return true;
    MAINWINDOW_LOG(5) << "the helper program could not be started: " << program;
    return false;
}
