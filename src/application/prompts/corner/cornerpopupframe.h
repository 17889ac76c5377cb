#pragma once

#include <QString>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QFont;
class QWidget;

// What the corner popups share: the painted frame with its close glyph and
// hidden title-bar buttons, the place in the bottom-right corner of the
// primary screen, and texts from outside shown as typed.
namespace CornerPopupFrame {

// Translucent window, semi-transparent background with a title band of
// `titleHeight` (before DPI scaling), the close glyph with its tool tip, the
// title-bar buttons hidden.
void setUp(QWidget *window, CBaseFormEx *background, CIconButtonEx *closeButton,
           CMacMinMaxButton *titleButtons, int titleHeight, const QString &closeToolTip);

// Moves `window` so that a box of its size sits in the bottom-right corner of
// the primary screen's available area.
void placeAtCorner(QWidget *window);

// A tool tip that shows `text` as typed: text that Qt would take for markup
// is escaped into a rich-text paragraph.
QString plainToolTip(const QString &text);

// `text` elided on the right to `width` pixels in `font`. Texts far longer
// than any line are cut first, so a huge text costs no more than a long one.
QString elideRight(const QString &text, const QFont &font, int width);
// A person's name elided as elideRight does; a cut that would leave a
// bracket open ("张伟（…") drops the bracketed part whole ("张伟…").
QString elideName(const QString &name, const QFont &font, int width);

} // namespace CornerPopupFrame
