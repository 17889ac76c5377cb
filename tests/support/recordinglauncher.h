#pragma once

#include "core/shelllauncher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A desktop shell that only records what the program asks of it, for tests
// that install it with ShellLauncher::setCurrent.
class RecordingLauncher : public ShellLauncher
{
public:
    bool openPath(const QString &absolutePath) override;
    bool showInFolder(const QString &absoluteFilePath) override;
    bool openUrl(const QUrl &url) override;

    QStringList opened; // openPath's paths
    QStringList shown; // showInFolder's paths
    QList<QUrl> urls; // openUrl's addresses
    QList<QStringList> calls; // every request in order: its operation, then its argument
    bool answer = true; // what every request returns; false as when no program serves it
};
