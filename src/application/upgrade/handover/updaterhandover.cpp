/*
 * Checks the addresses of a chosen download and starts the updater with four positional arguments.
 * A refused address stops start before any program is launched, and both kinds of failure are
 * logged and returned as false.
 */
#include "updaterhandover.h"

#include "core/commonfun.h"
#include "core/programstarter.h"
#include "upgradelog.h"

#include <QCoreApplication>
#include <QUrl>

QString UpdaterHandOver::environmentName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("SIT");
    case 2:
        return QStringLiteral("PRE");
    case 3:
        return QStringLiteral("PREXG");
    default:
        return QStringLiteral("PRD");
    }
}

QStringList UpdaterHandOver::arguments(const QString &downloadUrl, const QString &url,
                                       const QString &imName)
{
    // The order is fixed: an empty page address stays in the list as an empty second entry, so the
    // environment name remains fourth.
    return { downloadUrl, url, imName, environmentName(CommonFun::getEnvironmentType()) };
}

bool UpdaterHandOver::isWebAddress(const QString &address, bool allowEmpty)
{
    if (address.isEmpty())
        return allowEmpty;
    const QUrl parsed(address, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

bool UpdaterHandOver::start(const QString &downloadUrl, const QString &url, const QString &imName)
{
    if (!isWebAddress(downloadUrl, false) || !isWebAddress(url, true)) {
        UPGRADE_LOG(5) << "the updater was not started: a refused address";
        return false;
    }
    const QString program
        = QCoreApplication::applicationDirPath() + QStringLiteral("/NetPatch.exe");
    if (ProgramStarter::current()->start(program, arguments(downloadUrl, url, imName)))
        return true;
    UPGRADE_LOG(5) << "the updater could not be started: " << program;
    return false;
}
