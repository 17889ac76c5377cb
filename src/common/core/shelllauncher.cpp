/*
 * Sends requests to open files, folders and links to one current launcher: the installed one, or
 * else a desktop launcher built on first use. The web-page call checks the address before it
 * reaches the virtual openUrl, so the check holds for an installed launcher too; calling openUrl
 * directly skips it.
 */
#include "core/shelllauncher.h"

#include "platform.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopLauncher : public ShellLauncher
{
public:
    bool openPath(const QString &absolutePath) override
    {
        return Platform::openWithDefaultProgram(absolutePath);
    }
    bool showInFolder(const QString &absoluteFilePath) override
    {
        return Platform::showInFileManager(absoluteFilePath);
    }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

ShellLauncher *g_launcher = nullptr;

} // namespace

ShellLauncher::~ShellLauncher() = default;

bool ShellLauncher::isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool ShellLauncher::openWebPage(const QUrl &url)
{
    return isWebAddress(url) && openUrl(url);
}

ShellLauncher *ShellLauncher::current()
{
    static DesktopLauncher desktop;
    return g_launcher ? g_launcher : &desktop;
}

void ShellLauncher::setCurrent(ShellLauncher *launcher)
{
    g_launcher = launcher;
}
