// Handing files and addresses to the desktop shell.
#include "core/commonfun.h"

#include "constants/endpointregistry.h"
#include "core/shelllauncher.h"
#include "log/clogmanger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

bool CommonFun::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // There is no system "Open With" dialog to fall back on: a file the
    // desktop cannot open is reported, never passed off as opened.
    const bool opened = ShellLauncher::current()->openPath(absolutePath);
    if (!opened)
        IMLOG_ERROR << "open file result = " << 0;
    return opened;
}

bool CommonFun::showFileInFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir(folder).exists())
        return false;
    if (info.exists())
        ShellLauncher::current()->showInFolder(info.absoluteFilePath());
    else
        ShellLauncher::current()->openPath(folder);
    return true;
}

int CommonFun::openFileUrl(const QString &path)
{
    if (!QFileInfo::exists(path))
        return 0;
    return ShellLauncher::current()->openUrl(
               QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))
        ? 2
        : 1;
}

void CommonFun::sendMailTo(const QStringList &addresses)
{
    ShellLauncher *launcher = ShellLauncher::current();
    if (launcher->openUrl(QUrl(QStringLiteral("mailto:") + addresses.join(QLatin1Char(';')))))
        return;
    const QString officeRoot = getUrlOaRoot(QString());
    if (!officeRoot.isEmpty())
        launcher->openUrl(QUrl(officeRoot));
}
