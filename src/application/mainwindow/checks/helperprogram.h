#pragma once

#include <QString>
#include <QStringList>

// The helper programs the main window hands work to (the updater, the
// database repair), started detached from the program folder by absolute
// path with an argument list.
class HelperProgram
{
public:
    // "PRD", "SIT", "PRE" or "PREXG" for environment kinds 0 to 3; "PRD" for
    // any other kind.
    static QString environmentName(int kind);
    // The program folder's `fileName`.
    static QString path(const QString &fileName);
    // False, with one ERROR line naming the program, when it did not start.
    static bool start(const QString &fileName, const QStringList &arguments);
};
