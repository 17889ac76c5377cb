#pragma once

#include "core/commonfun.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Fixed sizes, colours and style sheets of individual windows and controls,
// one namespace per owning class. Sizes written for a 96-dpi screen are scaled
// once, during static initialisation (inline variables: readable from any
// unit's own static initialisation); the others stand as written.

// The list of emoji packs in the pack manager, and its delegate.
namespace CloudEmoticonManagerListViewConstants {
inline const int COVER_X = CommonFun::scaleByDpi(15);
inline const int COVER_Y = CommonFun::scaleByDpi(6);
inline const int COVER_SIZE = CommonFun::scaleByDpi(60);
inline const int COVER_TEXT_GAP = CommonFun::scaleByDpi(8);
inline const int NAME_Y = CommonFun::scaleByDpi(18);
inline const int TEXT_WIDTH = CommonFun::scaleByDpi(516);
inline const int NAME_HEIGHT = CommonFun::scaleByDpi(20);
inline const int NAME_DESCRIPTION_GAP = CommonFun::scaleByDpi(3);
inline const int DESCRIPTION_HEIGHT = CommonFun::scaleByDpi(20);
inline const int BUTTON_WIDTH = CommonFun::scaleByDpi(50);
inline const int BUTTON_HEIGHT = CommonFun::scaleByDpi(24);
inline const int BUTTON_RADIUS = CommonFun::scaleByDpi(2);
inline const int RIGHT_MARGIN = CommonFun::scaleByDpi(20);
inline const int PROGRESS_WIDTH = CommonFun::scaleByDpi(44);
inline const int PROGRESS_HEIGHT = CommonFun::scaleByDpi(8);
inline const int PROGRESS_RADIUS = CommonFun::scaleByDpi(4);
inline const int ROW_HEIGHT = CommonFun::scaleByDpi(76);
inline const int MAX_LIST_HEIGHT = CommonFun::scaleByDpi(550);
inline const QString DEFAULT_COVER = QStringLiteral("Resources/images/icon/promotiondefault.png");
} // namespace CloudEmoticonManagerListViewConstants

// The emoticon panel.
namespace CImageSelectConstants {
inline const QString PANEL_STYLE
    = QStringLiteral("QWidget#widget{background:#f3f3f3;border:1px solid #D0D0D0;}");
// %1: the group icon.
inline const QString GROUP_TAB_STYLE
    = QStringLiteral("QPushButton{border-image:url('%1');background-color:#ffffff;}"
                     "QPushButton::checked{background-color:#f3f3f3;}");
// %1: colour of the selected, underlined tab; %2: the others. Scaled where
// filled.
inline const QString TEXT_TAB_STYLE = QStringLiteral(
    "QPushButton::checked{text-align:center;border:4px solid transparent;"
    "border-bottom-color:%1;border-radius:2px;font: 12px '微软雅黑';color: %1;"
    "background: transparent;}QPushButton::!checked{text-align: center;"
    "font: 12px '微软雅黑';color: %2;background:transparent;}");
// %1: the text colour while selected.
inline const QString FLAT_BUTTON_STYLE
    = QStringLiteral("QPushButton{background-color:white;border:none;color:#0D0E15;}"
                     "QPushButton::checked{border:none;background-color:#f3f3f3;color:%1;}");
inline const QString LABEL_STYLE = QStringLiteral("QLabel{font: 12px '微软雅黑';color: #0D0E15;}");
inline const QString OUTLINED_BUTTON_STYLE = QStringLiteral(
    "QPushButton{text-align:center;border:1px solid transparent;;border-radius:2px;"
    "border-color:#34BB9C;font: 12px '微软雅黑';color: #34BB9C;background: transparent;}");
} // namespace CImageSelectConstants

// The emoticon grid and its delegate.
namespace CImageTableConstants {
inline const int CELL_SIZE = CommonFun::scaleByDpi(40);
inline const int PICTURE_INSET = CommonFun::scaleByDpi(4);
} // namespace CImageTableConstants

// The operations of a file message inside a favourite, matched by name.
namespace FavoriteChatMsgDialogConstants {
inline const QStringList FILE_OPERATIONS = { QStringLiteral("openFile"),
                                             QStringLiteral("openFolder"),
                                             QStringLiteral("receive"), QStringLiteral("saveAs"),
                                             QStringLiteral("transmit") };
} // namespace FavoriteChatMsgDialogConstants

namespace FavoriteListViewConstants {
inline const int ITEM_WIDTH = CommonFun::scaleByDpi(249);
// Height of the other insert routines' items, and the divisor of the count
// the view keeps.
inline const int DEFAULT_ITEM_HEIGHT = CommonFun::scaleByDpi(125);
inline const int TYPE_1_2_HEIGHT = CommonFun::scaleByDpi(127);
inline const int TYPE_3_HEIGHT = CommonFun::scaleByDpi(167);
inline const int TYPE_4_HEIGHT = CommonFun::scaleByDpi(117);
inline const int TYPE_3_ENTRY_HEIGHT = CommonFun::scaleByDpi(20);
inline const int FEED_BOTH_PARTS_HEIGHT = CommonFun::scaleByDpi(187);
inline const int FEED_SECOND_PART_HEIGHT = CommonFun::scaleByDpi(167);
inline const int FEED_OTHER_HEIGHT = CommonFun::scaleByDpi(127);
} // namespace FavoriteListViewConstants

// The user's companies and their delegate.
namespace MultiCompanyListViewConstants {
inline const int ROW_WIDTH = CommonFun::scaleByDpi(270);
inline const int ROW_HEIGHT = CommonFun::scaleByDpi(50);
inline const int ICON_SIZE = CommonFun::scaleByDpi(30);
inline const int ICON_Y = CommonFun::scaleByDpi(12);
inline const int NAME_GAP = CommonFun::scaleByDpi(8);
inline const int NAME_Y = CommonFun::scaleByDpi(8);
inline const int NAME_WIDTH = CommonFun::scaleByDpi(200);
inline const int NAME_HEIGHT = CommonFun::scaleByDpi(20);
inline const int SECOND_LINE_HEIGHT = CommonFun::scaleByDpi(17);
inline const int MARK_SIZE = CommonFun::scaleByDpi(16);
inline const int MARK_GAP = CommonFun::scaleByDpi(10);
inline const int MARK_Y = CommonFun::scaleByDpi(24);
} // namespace MultiCompanyListViewConstants

namespace RemindHirePageConstants {
inline const int BACKGROUND_WIDTH = CommonFun::scaleByDpi(880);
inline const int BACKGROUND_HEIGHT = CommonFun::scaleByDpi(610);
} // namespace RemindHirePageConstants

// The tray's unread-message box: a row's picture. The delegate scales the size
// with CommonFun::scaleRectByDpi and keeps the offset.
namespace SmallMsgBoxConstants {
inline const QRect ROW_PICTURE_RECT(10, 2, 26, 26);
} // namespace SmallMsgBoxConstants

// The option bar of a vote: default colours, and those of kinds 1 and 4.
namespace ProWidgetConstants {
inline const QString BACKGROUND = QStringLiteral("#f4f4f4");
inline const QString BAR = QStringLiteral("#dddddd");
inline const QString HIGHLIGHT_BACKGROUND = QStringLiteral("#ecfaeb");
inline const QString HIGHLIGHT_BAR = QStringLiteral("#a5e6ae");
} // namespace ProWidgetConstants

// The painted rows of CityDelegate, CityListView and SearchCityListView.
namespace CityListConstants {
inline const QColor ROW_COLOR(0xc8, 0xc8, 0xc8);
inline const QColor SELECTED_ROW_COLOR(0xbe, 0xe0, 0xa0);
} // namespace CityListConstants

namespace CPushButtonIconExConstants {
inline const QSize ICON_SIZE = CommonFun::scaleSizeByDpi(QSize(20, 20));
} // namespace CPushButtonIconExConstants

// Fixed dialog sizes per dialog kind (not scaled); kind 180 then fits its
// height to the message's lines.
namespace BaseDialogExConstants {
inline const QSize KIND_180_SIZE(288, 158);
inline const QSize KIND_190_SIZE(288, 192);
inline const QSize KIND_200_SIZE(288, 158);
inline const QSize KIND_260_SIZE(548, 308);
inline const QSize KIND_275_SIZE(243, 328);
} // namespace BaseDialogExConstants

namespace CircleProgressBarConstants {
inline const QColor BACKGROUND_COLOR(0xf0, 0xf1, 0xf0);
inline const QColor PROGRESS_COLOR(0x46, 0xb7, 0x54);
} // namespace CircleProgressBarConstants

// The key under which the remote-assistance request's tray notice is removed.
namespace VNCMsgBoxConstants {
inline const QString TRAY_NOTICE_KEY = QStringLiteral("7598332111");
} // namespace VNCMsgBoxConstants
