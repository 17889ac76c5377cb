#pragma once

#include "records/account/sysuidata.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

class AppContext;
class QWidget;

// What the control tests share: the program folder as working folder (the
// controls read "Resources/..." relative to it), an application context with a
// current skin, skins by theme name, and pixels of a widget.
namespace ControlsTestKit {

// The icon font's dot, as the title and icon buttons show it.
inline const QString kDotGlyph(QChar(0xF6ED));

// A character outside the Basic Multilingual Plane (U+1F600): two UTF-16
// units, which the text limits count as two and keep or cut together.
inline const QString kFace = QStringLiteral("\U0001F600");

// The build's program folder, which holds the generated Resources.
QString programFolder();

// Makes the program folder the working folder and installs a fresh
// application context; the context lives until the returned owner dies.
std::shared_ptr<AppContext> installContext();

// The default skin under another theme name ("NewYear", "LittleCat", ...).
SysUIData skinNamed(const QString &themeName);
// Makes `skin` the current skin the way the program does: the default is
// installed first, then replaced.
void useSkin(const SysUIData &skin);

// The language the program reads from its ini at start ("zh_CN", "en", ...).
void setLanguage(const QString &language);

// The rows of a test run at DPI factor 1 and 2: columns "dpi" (QByteArray,
// the screen's) and "factor" (int).
void addFactorRows();

// Types `text` into `target` as an input method delivers it: one key event a
// character, a character outside the Basic Multilingual Plane (two UTF-16
// units) whole.
void typeCharacters(QWidget *target, const QString &text);

// The widget as it paints, in ARGB32 (alpha kept).
QImage grabImage(QWidget *widget);

// True when two colours differ by at most `tolerance` in every channel.
bool near(const QColor &actual, const QColor &expected, int tolerance = 2);
QString describe(const QColor &colour);

} // namespace ControlsTestKit
