#pragma once

#include <QString>
#include <QStringList>

// Starts another program detached: an absolute path and an argument list,
// never a command line. The platform's starter serves unless another one is
// set (tests install a recording one).
class ProgramStarter
{
public:
    virtual ~ProgramStarter();

    // False when the program did not start.
    virtual bool start(const QString &absolutePath, const QStringList &arguments) = 0;

    // The starter in use; never null.
    static ProgramStarter *current();
    // Not owned; null restores the platform's starter. GUI thread only.
    static void setCurrent(ProgramStarter *starter);
};
