/*
 * Each request is noted in its operation's own list and in the common, ordered one, then gets the
 * preset answer; nothing is opened.
 */
#include "recordinglauncher.h"

bool RecordingLauncher::openPath(const QString &absolutePath)
{
    opened << absolutePath;
    calls.append({ QStringLiteral("openPath"), absolutePath });
    return answer;
}

bool RecordingLauncher::showInFolder(const QString &absoluteFilePath)
{
    shown << absoluteFilePath;
    calls.append({ QStringLiteral("showInFolder"), absoluteFilePath });
    return answer;
}

bool RecordingLauncher::openUrl(const QUrl &url)
{
    urls << url;
    calls.append({ QStringLiteral("openUrl"), url.toString() });
    return answer;
}
