#pragma once

#include <QString>
#include <QStringList>

class QFont;
class SysUIData;

// Start-up's small decisions, kept apart from main so they can be tested.
namespace StartupHelpers {

// The first-run guide is shown unless "/ShowGuide/showGuide" of Version.ini is
// "1", and only when the guide folder holds at least one "*.png" file (a
// symbolic link does not count).
bool shouldShowGuide(const QString &versionIniPath, const QString &guideDirectory);
// The same for this program: CommonFun::getVersionIniPath and the folder
// "Resources/images/GuideWidget" beside the executable.
bool shouldShowGuide();
// When the guide is wanted: shows the guide of `guideDirectory` and queues
// "/ShowGuide/showGuide" = "1" into the version ini, so it shows only once.
// True when it showed.
bool showFirstRunGuide(const QString &versionIniPath, const QString &guideDirectory);
// The same for this program's Version.ini and guide folder.
bool showFirstRunGuide();

// The log directory and file of an environment kind: "IMLog" in the writable
// application data location; "Debug.log", "DebugSit.log", "DebugPre.log" or
// "DebugPreXG.log".
QString logDirectory();
QString logFileName(int environmentType);

// The application's style sheet: the style files' texts, the scroll-bar sheet
// SCROLLBAR_STYLE_LEAVE and the skin's check-box styles, in this order. The
// texts and the check-box styles are scaled for the screen here; the
// scroll-bar sheet was scaled when it was made and is not scaled again. Empty
// when there are no texts.
QString applicationStyleSheet(const QStringList &styleTexts, const SysUIData &skin);

// The program's fonts: 10 points of "Microsoft YaHei" (or "微软雅黑", else
// "SimSun") for every widget, and for menus the icon font, added from
// Resources/BaseConfig under `appDir`, at 12 pixels scaled for the screen;
// `menuFont` receives the latter.
void setApplicationFonts(const QString &appDir, QFont *menuFont);

} // namespace StartupHelpers
