// Handing files and URLs to the desktop, and starting helper programs.
#include "platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace Platform {

namespace {

// A leading slash means a local path even if nothing exists there; other text is a file only when
// it exists relative to the working directory, and a URL otherwise.
QUrl toUrl(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1Char('/')) || QFileInfo::exists(pathOrUrl))
        return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
    return QUrl(pathOrUrl);
}

bool openFolder(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

bool openWithDefaultProgram(const QString &pathOrUrl)
{
    const QUrl url = toUrl(pathOrUrl);
    // Text that is neither an existing file nor has a scheme, such as a missing "report.txt",
    // stops here.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool showInFileManager(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString folder = info.absolutePath();
    // With the file gone there is nothing to select, so its folder is opened if that still exists.
    if (!info.exists())
        return QDir(folder).exists() && openFolder(folder);

    // The freedesktop file-manager interface selects the item; the call is
    // asynchronous so that a slow or missing file manager never blocks the
    // caller, and a refusal falls back to opening the folder.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolder(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty.
    call << QStringList { QUrl::fromLocalFile(info.absoluteFilePath()).toString() } << QString();
    // The watcher has no parent and deletes itself once the reply, an error or the 5000 ms timeout
    // arrives.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [folder](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             openFolder(folder);
                         w->deleteLater();
                     });
    // Means the request was sent; a later refusal is handled by the callback and not reported to
    // the caller.
    return true;
}

bool startProgram(const QString &absolutePath, const QStringList &arguments,
                  const QString &workingDirectory, qint64 *processId)
{
    const QFileInfo program(absolutePath);
    // Requiring an absolute path to an executable file rules out a lookup through PATH.
    if (absolutePath.isEmpty() || !program.isAbsolute() || !program.isFile()
        || !program.isExecutable())
        return false;
    // The program runs detached and outlives this process; arguments go as a list, so spaces in
    // them need no quoting.
    return QProcess::startDetached(absolutePath, arguments, workingDirectory, processId);
}

} // namespace Platform
