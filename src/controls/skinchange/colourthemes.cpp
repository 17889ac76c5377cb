#include "skinchange/colourthemes.h"

#include "records/account/sysuidata.h"

#include <QCoreApplication>

namespace {

const QString kText = QStringLiteral("#333333");
const QString kLeftBubble
    = QStringLiteral("images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png");
const QString kRightBubble
    = QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png");
const QString kRightBubbleBlue
    = QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_blue_22_9_3_3.png");

// The preview and the ten navigation pictures of a theme's resource folder.
void setThemePictures(SysUIData &theme, const QString &themeName)
{
    const QString folder = QStringLiteral(":/MainWindow/Resources/NewThemes/%1/%2");
    const auto picture = [&](const char *name) { return folder.arg(themeName, QLatin1String(name)); };
    theme.previewImage = picture("bg_preview.png");
    theme.iconMessage = picture("icon_message.png");
    theme.iconMessageHover = picture("icon_message_hover.png");
    theme.iconContact = picture("icon_contact.png");
    theme.iconContactHover = picture("icon_contact_hover.png");
    theme.iconAppManage = picture("icon_appmanage.png");
    theme.iconAppManageHover = picture("icon_appmanage_hover.png");
    theme.iconDynamic = picture("icon_dynamic.png");
    theme.iconDynamicHover = picture("icon_dynamic_hover.png");
    theme.iconAppNew = picture("icon_appNew.png");
    theme.iconAppNewHover = picture("icon_appNew_hover.png");
}

void setIdentity(SysUIData &theme, const char *themeName)
{
    const QString name = QLatin1String(themeName);
    theme.themeName = name;
    theme.themeTitle = QCoreApplication::translate("QObject", themeName);
    theme.iconThemeName = name;
    setThemePictures(theme, name);
}

// The theme colour and every slot that repeats it.
void setThemeColour(SysUIData &theme, const QString &colour)
{
    theme.color44 = colour;
    theme.color49 = colour;
    theme.color50 = colour;
    theme.color54 = colour;
    theme.color61 = colour;
}

SysUIData themeGreen()
{
    const QString green = QStringLiteral("#34BB9C");
    const QString white = QStringLiteral("#ffffff");
    const QString grey7c = QStringLiteral("#7c7c7c");
    const QString greyC8 = QStringLiteral("#c8c8c8");
    const QString greyE0 = QStringLiteral("#e0e0e0");
    const QString greyEe = QStringLiteral("#eeeff1");
    const QString greyF7 = QStringLiteral("#f7f7f7");

    SysUIData theme;
    theme.skinFlag2 = false;
    setIdentity(theme, QT_TRANSLATE_NOOP("QObject", "ThemeGreen"));
    theme.color4 = green;
    theme.color6 = green;
    theme.color7 = green;
    theme.color8 = greyF7;
    theme.color9 = white;
    theme.color10 = greyF7;
    theme.color11 = QStringLiteral("#f2f2f2");
    theme.color12 = greyEe;
    theme.color13 = QStringLiteral("#e1e2e1");
    theme.color15 = white;
    theme.color16 = white;
    theme.color17 = grey7c;
    theme.color18 = QStringLiteral("#ebfaeb");
    theme.color19 = green;
    theme.setLeftBubbleImage(kLeftBubble);
    theme.setRightBubbleImage(kRightBubble);
    theme.color42 = greyE0;
    theme.color43 = white;
    theme.color45 = white;
    theme.color46 = kText;
    theme.color47 = white;
    theme.color48 = QStringLiteral("#999999");
    theme.color51 = greyC8;
    theme.color52 = white;
    theme.color53 = grey7c;
    theme.color55 = grey7c;
    theme.color56 = greyE0;
    theme.color57 = QStringLiteral("#e6513d");
    theme.color58 = greyC8;
    theme.color59 = greyEe;
    theme.color60 = greyE0;
    theme.color62 = greyE0;
    setThemeColour(theme, green);

    theme.checkBoxStyle = QStringLiteral("QCheckBox{color:%1;spacing: 10px;}\t"
                                         "QCheckBox::indicator{width: 16px;height: 16px;}"
                                         "QCheckBox::indicator:unchecked{border-image: "
                                         "url(Resources/images/icon/btn_checkbox_normal.png);}")
                              .arg(kText);
    theme.checkBoxUncheckedHoverStyle
        = QStringLiteral("QCheckBox::indicator:unchecked:hover{border-image: "
                         "url(Resources/images/icon/btn_checkbox_normal_hover.png);}");
    theme.checkBoxCheckedStyle
        = QStringLiteral("QCheckBox::indicator:checked {border-image: "
                         "url(Resources/images/icon/btn_checkbox_pressed.png);}");
    theme.checkBoxCheckedHoverStyle
        = QStringLiteral("QCheckBox::indicator:checked:hover {border-image: "
                         "url(Resources/images/icon/btn_checkbox_pressed_hover.png);}");
    theme.checkBoxDisabledStyle
        = QStringLiteral("QCheckBox::indicator:disabled {border-image: "
                         "url(Resources/images/icon/btn_checkbox_disable.png);color:%1;}")
              .arg(kText);
    theme.radioButtonStyle
        = QString::fromUtf8("QRadioButton{font: 12px '微软雅黑';color:%1;}"
                            "QRadioButton::indicator{width: 16px;height: 16px;}"
                            "QRadioButton::indicator:unchecked{border-image: "
                            "url(Resources/images/icon/btn_radio_normal.png);\t}")
              .arg(kText);
    theme.radioUncheckedHoverStyle
        = QStringLiteral("QRadioButton::indicator:unchecked:hover{border-image: "
                         "url(Resources/images/icon/btn_radio_hover.png);}");
    theme.radioCheckedStyle = QStringLiteral("QRadioButton::indicator:checked{border-image: "
                                             "url(Resources/images/icon/btn_radio_pressed.png);}");
    theme.radioCheckedHoverStyle
        = QStringLiteral("QRadioButton::indicator:checked:hover{border-image: "
                         "url(Resources/images/icon/btn_radio_pressed_hover.png);}");
    theme.radioDisabledStyle
        = QStringLiteral("QRadioButton::indicator:disabled{border-image: "
                         "url(Resources/images/icon/btn_radio_disable.png);color:%1;}")
              .arg(kText);
    return theme;
}

SysUIData themeBlue(const SysUIData &green)
{
    const QString blue = QStringLiteral("#2b83fd");
    SysUIData theme = green;
    setIdentity(theme, QT_TRANSLATE_NOOP("QObject", "ThemeBlue"));
    theme.color4 = blue;
    theme.skinText5 = blue;
    theme.color6 = blue;
    theme.color7 = blue;
    theme.color18 = QStringLiteral("#d8ebfb");
    theme.color19 = blue;
    theme.setLeftBubbleImage(kLeftBubble);
    theme.setRightBubbleImage(kRightBubbleBlue);
    setThemeColour(theme, blue);
    theme.checkBoxCheckedStyle
        = QStringLiteral("QCheckBox::indicator:checked {border-image: "
                         "url(Resources/images/icon/btn_checkbox_pressed_02.png);}");
    theme.checkBoxCheckedHoverStyle
        = QStringLiteral("QCheckBox::indicator:checked:hover {border-image: "
                         "url(Resources/images/icon/btn_checkbox_pressed_hover_02.png);}");
    theme.radioCheckedStyle
        = QStringLiteral("QRadioButton::indicator:checked{border-image: "
                         "url(Resources/images/icon/btn_radio_pressed_02.png);}");
    theme.radioCheckedHoverStyle
        = QStringLiteral("QRadioButton::indicator:checked:hover{border-image: "
                         "url(Resources/images/icon/btn_radio_pressed_hover_02.png);}");
    return theme;
}

// Made from ThemeGreen, not from ThemeBlue: only its own column differs.
SysUIData themeGrey(const SysUIData &green)
{
    const QString dark = QStringLiteral("#3c3d40");
    SysUIData theme = green;
    setIdentity(theme, QT_TRANSLATE_NOOP("QObject", "ThemeGrey"));
    theme.color4 = QStringLiteral("#41B24E");
    theme.skinText5 = QStringLiteral("#34BB9C");
    theme.color6 = dark;
    theme.color7 = dark;
    return theme;
}

} // namespace

namespace ColourThemes {

QList<SysUIData> build()
{
    const SysUIData green = themeGreen();
    return { green, themeBlue(green), themeGrey(green) };
}

} // namespace ColourThemes
