/*
 * Settles what start-up needs to know before the main window: whether the first-run guide appears,
 * where the log goes, which style sheet and fonts apply. The overloads without arguments pass the
 * program's own version ini and picture folder to the ones that do the work. Showing the guide
 * queues the very ini key that the check reads, which links one run to the next.
 */
#include "startuphelpers.h"

#include "constants/environmentsuffix.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "guide/guidepage.h"
#include "records/account/sysuidata.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QSettings>
#include <QStandardPaths>

namespace StartupHelpers {

bool shouldShowGuide(const QString &versionIniPath, const QString &guideDirectory)
{
    QSettings version(versionIniPath, QSettings::IniFormat);
    version.setIniCodec("UTF-8");
    // A missing file or key gives an empty string, which is not "1", so the guide still counts as
    // unseen.
    if (version.value(QStringLiteral("/ShowGuide/showGuide")).toString() == QLatin1String("1"))
        return false;
    const QStringList pictures
        = QDir(guideDirectory)
              .entryList({ QStringLiteral("*.png") }, QDir::Files | QDir::NoSymLinks, QDir::Name);
    return !pictures.isEmpty();
}

bool shouldShowGuide()
{
    return shouldShowGuide(CommonFun::getVersionIniPath(), GuidePage::pictureFolder());
}

bool showFirstRunGuide(const QString &versionIniPath, const QString &guideDirectory)
{
    if (!shouldShowGuide(versionIniPath, guideDirectory))
        return false;
    GuidePage::setPictureFolder(guideDirectory);
    GuidePage::instance()->show();
    // Reached only once the guide has been shown, so a run without pictures leaves the key alone
    // and the guide can still appear later.
    CommonFun::setConfigValue(versionIniPath, QStringLiteral("/ShowGuide/showGuide"),
                              QStringLiteral("1"), 1);
    return true;
}

bool showFirstRunGuide()
{
    return showFirstRunGuide(CommonFun::getVersionIniPath(), GuidePage::pictureFolder());
}

QString logDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath()
        + QStringLiteral("/IMLog");
}

QString logFileName(int environmentType)
{
    // The leading slash lets the name be appended straight to logDirectory(), which ends without
    // one.
    return QStringLiteral("/Debug") + environmentFileSuffix(environmentType)
        + QStringLiteral(".log");
}

QString applicationStyleSheet(const QStringList &styleTexts, const SysUIData &skin)
{
    if (styleTexts.isEmpty())
        return QString();
    const QString checkBoxStyles = skin.checkBoxStyle + skin.checkBoxUncheckedHoverStyle
        + skin.checkBoxCheckedStyle + skin.checkBoxCheckedHoverStyle + skin.checkBoxDisabledStyle;
    return CommonFun::scaleStyleSheetByDpi(styleTexts.join(QLatin1Char('\n')))
        + SCROLLBAR_STYLE_LEAVE + CommonFun::scaleStyleSheetByDpi(checkBoxStyles);
}

void setApplicationFonts(const QString &appDir, QFont *menuFont)
{
    QApplication::setFont(QFont(QStringLiteral("SimSun"), 10));
    const QStringList families = QFontDatabase().families();
    if (families.contains(QStringLiteral("Microsoft YaHei")))
        QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei"), 10));
    else if (families.contains(QStringLiteral("微软雅黑")))
        QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    else
        QApplication::setFont(QFont(QStringLiteral("SimSun"), 10));

    const int id = QFontDatabase::addApplicationFont(
        appDir + QStringLiteral("/Resources/BaseConfig/tovaneimiconfont.ttf"));
    // addApplicationFont answers -1 when the font cannot be loaded; the list is then empty and
    // menus fall back to Microsoft YaHei.
    const QStringList added = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    *menuFont = QFont(added.isEmpty() ? QStringLiteral("Microsoft YaHei") : added.first());
    menuFont->setPixelSize(CommonFun::scaleByDpi(12));
    menuFont->setStyleStrategy(QFont::PreferAntialias);
    // The class name limits this font to QMenu and its subclasses; size and strategy come first
    // because the font is taken as it stands.
    QApplication::setFont(*menuFont, "QMenu");
}

} // namespace StartupHelpers
