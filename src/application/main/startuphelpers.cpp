#include "startuphelpers.h"

#include "constants/environmentsuffix.h"
#include "core/commonfun.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace StartupHelpers {

bool shouldShowGuide(const QString &versionIniPath, const QString &guideDirectory)
{
    QSettings version(versionIniPath, QSettings::IniFormat);
    version.setIniCodec("UTF-8");
    if (version.value(QStringLiteral("/ShowGuide/showGuide")).toString() == QLatin1String("1"))
        return false;
    const QStringList pictures
        = QDir(guideDirectory)
              .entryList({ QStringLiteral("*.png") }, QDir::Files | QDir::NoSymLinks, QDir::Name);
    return !pictures.isEmpty();
}

bool shouldShowGuide()
{
    return shouldShowGuide(CommonFun::getVersionIniPath(),
                           QCoreApplication::applicationDirPath()
                               + QStringLiteral("/Resources/images/GuideWidget"));
}

QString logDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath()
        + QStringLiteral("/IMLog");
}

QString logFileName(int environmentType)
{
    return QStringLiteral("/Debug") + environmentFileSuffix(environmentType)
        + QStringLiteral(".log");
}

} // namespace StartupHelpers
