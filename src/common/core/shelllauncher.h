#pragma once

#include <QString>

class QUrl;

// What the program asks of the desktop shell: open a local file with the
// user's default program, show a file selected in the file manager, open a URL
// (file, mailto, web). Every request carries its arguments as values, never a
// command line. The desktop's own launcher serves unless another one is set
// (tests install a recording one).
class ShellLauncher
{
public:
    virtual ~ShellLauncher();

    virtual bool openPath(const QString &absolutePath) = 0;
    virtual bool showInFolder(const QString &absoluteFilePath) = 0;
    virtual bool openUrl(const QUrl &url) = 0;

    // An absolute http or https address with a host: the only kind of outside
    // link that may go to the system browser.
    static bool isWebAddress(const QUrl &url);
    // Opens `url` when it is a web address; anything else (a file, a program's
    // scheme, a relative link) is refused with false.
    bool openWebPage(const QUrl &url);

    // The launcher in use; never null.
    static ShellLauncher *current();
    // Not owned; null restores the desktop's launcher. GUI thread only.
    static void setCurrent(ShellLauncher *launcher);
};
