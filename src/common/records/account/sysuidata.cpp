/*
 * Holds the skin's values and derives its bubble texts and colours. A bubble's file name carries
 * four numbers, from which the image setter makes both the border-image text and a reference
 * margin; the padding setter then subtracts that margin from the padding it is given. So for each
 * side the image has to be set before the padding. The default skin is filled in through the same
 * image setters.
 */
#include "records/account/sysuidata.h"

#include "core/commonfun.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Splits "<name>_<left>_<top>_<right>_<bottom>.<ext>" into its four margins.
bool bubbleMargins(const QString &fileName, QStringList *margins)
{
    // Only the last four parts count, so the name itself may contain underscores:
    // "bg_chat_bubble_default_left_22_3_3_9.png" yields 22, 3, 3, 9. The parts are not checked to
    // be numbers.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? fileName.left(dot) : fileName;
    const QStringList parts = stem.split(QLatin1Char('_'));
    if (parts.size() < 4)
        return false;
    *margins = parts.mid(parts.size() - 4);
    return true;
}

// Writes both texts or neither: a name with fewer than four parts leaves the earlier image and
// margin in place. Qt style sheets read four such numbers as top, right, bottom, left, so 22_3_3_9
// cuts 22 from the top and 9 from the left.
void setBubbleImage(const QString &fileName, QString *image, QString *margin)
{
    QStringList m;
    if (!bubbleMargins(fileName, &m))
        return;
    *image = QStringLiteral("url(%1) %2 %3 %4 %5 fill stretch stretch")
                 .arg(fileName, m.at(0), m.at(1), m.at(2), m.at(3));
    *margin = QStringLiteral("%1px %2px %3px %4px").arg(m.at(0), m.at(1), m.at(2), m.at(3));
}

// The padding less the reference margin, place by place; both hold four
// numbers, each followed by "px" and separated by blanks.
QString paddingLessMargin(const QString &padding, const QString &margin)
{
    // Works on copies, since remove() changes the string it is called on. "30px 12px 10px 20px"
    // less "22px 3px 3px 9px" gives "8px 9px 7px 11px".
    const QStringList pad = QString(padding).remove(QLatin1String("px")).split(QLatin1Char(' '));
    const QStringList ref = QString(margin).remove(QLatin1String("px")).split(QLatin1Char(' '));
    // An empty margin, as before any bubble image is set, splits into a single part, so the
    // padding comes back unchanged.
    if (pad.size() < 4 || ref.size() < 4)
        return padding;
    QStringList out;
    // Results may be negative: 5 less 22 gives "-17px". A part that is no number counts as 0,
    // parts after the fourth are dropped, and the 64-bit subtraction cannot overflow.
    for (int i = 0; i < 4; ++i)
        out << QString::number(qint64(pad.at(i).toInt()) - ref.at(i).toInt()) + QLatin1String("px");
    return out.join(QLatin1Char(' '));
}

int hexByte(const QString &digits)
{
    // Digits that do not parse, and an empty text, give 0.
    return digits.toInt(nullptr, 16);
}

} // namespace

SysUIData::SysUIData() = default;
SysUIData::SysUIData(const SysUIData &other) = default;
SysUIData &SysUIData::operator=(const SysUIData &other) = default;
SysUIData::~SysUIData() = default;

void SysUIData::copyFrom(const SysUIData &other)
{
    *this = other;
}

bool SysUIData::isEmpty() const
{
    // The theme name alone decides; a skin with colours but no name counts as empty.
    return themeName.isEmpty();
}

void SysUIData::setLeftBubbleImage(const QString &fileName)
{
    setBubbleImage(fileName, &leftBubbleImage, &leftBubbleMargin);
}

void SysUIData::setRightBubbleImage(const QString &fileName)
{
    setBubbleImage(fileName, &rightBubbleImage, &rightBubbleMargin);
}

void SysUIData::setLeftBubblePadding(const QString &padding)
{
    // Always starts from the padding passed in, not from the stored one, so repeated calls do not
    // subtract twice. Setting another image later does not recompute the stored padding.
    leftBubblePadding = paddingLessMargin(padding, leftBubbleMargin);
}

void SysUIData::setRightBubblePadding(const QString &padding)
{
    rightBubblePadding = paddingLessMargin(padding, rightBubbleMargin);
}

QColor SysUIData::hexToColor(const QString &hex)
{
    // Expects eight digits without "#", in the order red, green, blue, alpha: "34BB9C80" gives 52,
    // 187, 156 and alpha 128. An empty text gives opaque black, as its three colour parts read as
    // 0.
    const int alpha = hex.isEmpty() ? 255 : hexByte(hex.right(2));
    return QColor(hexByte(hex.mid(0, 2)), hexByte(hex.mid(2, 2)), hexByte(hex.mid(4, 2)), alpha);
}

QString SysUIData::hexToRgbText(const QString &hex)
{
    return CommonFun::hexColorToRgbText(hex);
}

// Overwrites only the members named below. Others, such as the two bubble paddings, keep what they
// held, so on a used object they still belong to the earlier skin.
void SysUIData::fillDefaultSkin()
{
    const QString green = QStringLiteral("#34BB9C");
    const QString white = QStringLiteral("#ffffff");
    const QString text = QStringLiteral("#333333");
    const QString grey7c = QStringLiteral("#7c7c7c");
    const QString grey99 = QStringLiteral("#999999");
    const QString greyC8 = QStringLiteral("#c8c8c8");
    const QString greyE0 = QStringLiteral("#e0e0e0");
    const QString greyEe = QStringLiteral("#eeeff1");
    const QString greyF7 = QStringLiteral("#f7f7f7");
    const QString theme = QStringLiteral("ThemeGreen");

    skinFlag2 = false;
    themeName = theme;
    // Only the title is translated; themeName stays the fixed text, and the same text serves as
    // the icon folder.
    themeTitle = QCoreApplication::translate("QObject", "ThemeGreen");
    color4 = green;
    color6 = green;
    color7 = green;
    color8 = greyF7;
    color9 = white;
    color10 = greyF7;
    color11 = QStringLiteral("#f2f2f2");
    color12 = greyEe;
    color13 = QStringLiteral("#e1e2e1");
    color15 = white;
    color16 = white;
    color17 = grey7c;
    color18 = QStringLiteral("#ebfaeb");
    color19 = green;
    previewImage = QStringLiteral("Resources/NewThemes/ColorGreen/bg_preview.png");
    // Leaves leftBubbleMargin at "22px 3px 3px 9px", the reference for any left padding set
    // afterwards.
    setLeftBubbleImage(QStringLiteral("images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png"));
    setRightBubbleImage(QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png"));
    iconThemeName = theme;
    // The first place takes the theme folder and the second the file, as in
    // "Resources/NewThemes/ThemeGreen/icon_message.png". Both are filled in a single arg() call,
    // so a "%" sequence in one value is not replaced by the other.
    const QString icon = QStringLiteral("Resources/NewThemes/%1/%2");
    iconMessage = icon.arg(theme, QStringLiteral("icon_message.png"));
    iconMessageHover = icon.arg(theme, QStringLiteral("icon_message_hover.png"));
    iconContact = icon.arg(theme, QStringLiteral("icon_contact.png"));
    iconContactHover = icon.arg(theme, QStringLiteral("icon_contact_hover.png"));
    iconAppManage = icon.arg(theme, QStringLiteral("icon_appmanage.png"));
    iconAppManageHover = icon.arg(theme, QStringLiteral("icon_appmanage_hover.png"));
    iconDynamic = icon.arg(theme, QStringLiteral("icon_dynamic.png"));
    iconDynamicHover = icon.arg(theme, QStringLiteral("icon_dynamic_hover.png"));
    iconAppNew = icon.arg(theme, QStringLiteral("icon_appNew.png"));
    iconAppNewHover = icon.arg(theme, QStringLiteral("icon_appNew_hover.png"));
    color42 = greyE0;
    color43 = white;
    color44 = green;
    color45 = white;
    color46 = text;
    color47 = white;
    color48 = grey99;
    color49 = green;
    color50 = green;
    color51 = greyC8;
    color52 = white;
    color53 = grey7c;
    color54 = green;
    color55 = grey7c;
    color56 = greyE0;
    color57 = QStringLiteral("#e6513d");
    color58 = greyC8;
    color59 = greyEe;
    color60 = greyE0;
    color61 = green;
    color62 = greyE0;
    // Each control state has its own style text. This one covers only the label, the indicator's
    // size and the unchecked picture; a check box styled with it alone would lack the pictures of
    // the other states.
    checkBoxStyle = QStringLiteral("QCheckBox{color:%1;spacing: 10px;}\t"
                                   "QCheckBox::indicator{width: 16px;height: 16px;}"
                                   "QCheckBox::indicator:unchecked{border-image: "
                                   "url(Resources/images/icon/btn_checkbox_normal.png);}")
                        .arg(text);
    checkBoxUncheckedHoverStyle
        = QStringLiteral("QCheckBox::indicator:unchecked:hover{border-image: "
                         "url(Resources/images/icon/btn_checkbox_normal_hover.png);}");
    checkBoxCheckedStyle = QStringLiteral("QCheckBox::indicator:checked {border-image: "
                                          "url(Resources/images/icon/btn_checkbox_pressed.png);}");
    checkBoxCheckedHoverStyle
        = QStringLiteral("QCheckBox::indicator:checked:hover {border-image: "
                         "url(Resources/images/icon/btn_checkbox_pressed_hover.png);}");
    // Checked and unchecked boxes need separate disabled rules because their pictures differ; the
    // text colour is set in the unchecked rule only.
    checkBoxDisabledStyle
        = QStringLiteral("QCheckBox::indicator:unchecked:disabled {border-image: "
                         "url(Resources/images/icon/btn_checkbox_disable.png);color:%1;}"
                         "QCheckBox::indicator:checked:disabled {border-image: "
                         "url(Resources/images/icon/checkbox_disableChecked.png);}")
              .arg(text);
    // The font name is not ASCII, so the narrow literal has to reach fromUtf8 as UTF-8 bytes, or
    // the name would be garbled.
    radioButtonStyle = QString::fromUtf8("QRadioButton{font: 12px '微软雅黑';color:%1;}"
                                         "QRadioButton::indicator{width: 16px;height: 16px;}"
                                         "QRadioButton::indicator:unchecked{border-image: "
                                         "url(Resources/images/icon/btn_radio_normal.png);\t}")
                           .arg(text);
    radioUncheckedHoverStyle
        = QStringLiteral("QRadioButton::indicator:unchecked:hover{border-image: "
                         "url(Resources/images/icon/btn_radio_hover.png);}");
    radioCheckedStyle = QStringLiteral("QRadioButton::indicator:checked{border-image: "
                                       "url(Resources/images/icon/btn_radio_pressed.png);}");
    radioCheckedHoverStyle
        = QStringLiteral("QRadioButton::indicator:checked:hover{border-image: "
                         "url(Resources/images/icon/btn_radio_pressed_hover.png);}");
    // Unlike the check box, one rule serves both the checked and the unchecked state, so a
    // disabled radio button has the same picture either way.
    radioDisabledStyle = QStringLiteral("QRadioButton::indicator:disabled{border-image: "
                                        "url(Resources/images/icon/btn_radio_disable.png);"
                                        "color:%1;}")
                             .arg(text);
}
