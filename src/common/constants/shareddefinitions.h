#pragma once

#include "core/commonfun.h"

#include <QString>

// What the controls and windows share: the palette, the two vertical
// scroll-bar sheets, the menu templates and the vote font style. They are
// inline variables, each defined once; a unit that includes this header sees
// them initialised before its own static objects, whatever the link order, so
// file-level constants elsewhere may read them during static initialisation.
// The palette comes first: the scroll-bar sheets are made from it.

inline const QString PALETTE_WARNING_RED = QStringLiteral("#e6513d");
inline const QString PALETTE_BLACK = QStringLiteral("#000000");
inline const QString PALETTE_LIGHT_GREY = QStringLiteral("#e0e0e0");
inline const QString PALETTE_BADGE_RED = QStringLiteral("#ff6562");
inline const QString PALETTE_DARK_GREY = QStringLiteral("#7c7c7c");
inline const QString PALETTE_PANEL_GREY = QStringLiteral("#eeeff1");
inline const QString PALETTE_TEXT = QStringLiteral("#333333");
inline const QString PALETTE_ORANGE = QStringLiteral("#F8A00D");
inline const QString PALETTE_BACKGROUND_GREY = QStringLiteral("#f7f7f7");
inline const QString PALETTE_LIGHT_RED = QStringLiteral("#fca498");
inline const QString PALETTE_SECONDARY_TEXT = QStringLiteral("#666666");
inline const QString PALETTE_BLUE = QStringLiteral("#2b83fd");
inline const QString PALETTE_GREEN = QStringLiteral("#34BB9C");
inline const QString PALETTE_DARK = QStringLiteral("#3c3d40");
inline const QString PALETTE_GREY = QStringLiteral("#999999");
inline const QString PALETTE_WHITE = QStringLiteral("#ffffff");
inline const QString PALETTE_SILVER = QStringLiteral("#c8c8c8");

// The pieces both scroll-bar sheets end with: the hovered handle and the
// transparent arrows and pages.
inline const QString SCROLLBAR_STYLE_COMMON_END
    = QStringLiteral("QScrollBar::handle:vertical:hover{background-color:%1;border-radius:3px;"
                     "width: 6px;min-height: 40px;}")
          .arg(PALETTE_DARK_GREY)
    + QStringLiteral("QScrollBar::add-line:vertical{background: transparent;}"
                     "QScrollBar::sub-line:vertical{background: transparent;}"
                     "QScrollBar::up-arrow:vertical{background: transparent;}"
                     "QScrollBar::down-arrow:vertical{background: transparent;}"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                     "{background: transparent;}");

// Vertical scroll-bar sheets, scaled once for the screen: ENTER shows the
// handle, LEAVE keeps it transparent until the bar is hovered. Lists swap them
// on mouse enter and leave; the application sheet ends with LEAVE.
inline const QString SCROLLBAR_STYLE_ENTER = CommonFun::scaleStyleSheetByDpi(
    QStringLiteral("QScrollBar:vertical{border: 0px;width: 6px;margin: 0px 0 0px 0;"
                   "background: transparent;}")
    + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 0px 0; "
                     "background-color:%1;border-radius:3px;}")
          .arg(PALETTE_LIGHT_GREY)
    + QStringLiteral("QScrollBar::handle:vertical{background-color: %1; border-radius:3px;"
                     "width: 6px;min-height: 40px;}")
          .arg(PALETTE_GREY)
    + SCROLLBAR_STYLE_COMMON_END);
inline const QString SCROLLBAR_STYLE_LEAVE = CommonFun::scaleStyleSheetByDpi(
    QStringLiteral("QScrollBar:vertical{ border: 0px; width: 6px; margin: 0px 0 0px 0; "
                   "background: transparent; }")
    + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 12px 0; "
                     "background-color:%1;border-radius:3px;}")
          .arg(PALETTE_LIGHT_GREY)
    + QStringLiteral("QScrollBar::handle:vertical{background: transparent;border-radius:3px;"
                     "width: 6px;min-height: 40px;}")
    + SCROLLBAR_STYLE_COMMON_END);

// Menu templates, filled with QString::arg where a menu is styled.
// %1 background, %2 border, %3 text colour.
inline const QString MENU_STYLE_FRAME
    = QStringLiteral("QMenu{max-width:300px;border-radius:2px;background-color:%1;border: 1px "
                     "solid %2;padding-top:5px;font-size:12px;color:%3;}");
// %1 item text colour, %2 left padding (an integer).
inline const QString MENU_STYLE_ITEM
    = QStringLiteral("QMenu::item{color:%1;height:30px; padding-left:%2px;padding-right:20px;}");
// %1 selected background, %2 selected text colour.
inline const QString MENU_STYLE_ITEM_SELECTED
    = QStringLiteral("QMenu::item:selected{background: %1;color:%2;}");
// %1 disabled text colour.
inline const QString MENU_STYLE_ITEM_DISABLED = QStringLiteral("QMenu::item:disabled{color:%1;}");
inline const QString MENU_STYLE_ICON = QStringLiteral("QMenu::icon{padding-left:20px;}");
inline const QString MENU_STYLE_EXCLUSIVE_CHECKED = QStringLiteral(
    "QMenu::indicator:exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/keim_list_ic_selected.png);}");
inline const QString MENU_STYLE_NON_EXCLUSIVE_CHECKED = QStringLiteral(
    "QMenu::indicator:non-exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/keim_list_ic_selected.png);}");

// The font of the vote windows' texts.
inline const QString VOTE_FONT_STYLE
    = QStringLiteral("font-family:Microsoft YaHei; font-size:14px; color:#000000;");
