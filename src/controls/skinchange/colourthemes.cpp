/*
 * Builds the three colour themes that come before the themes read from a file. The green one
 * starts from the default skin, and the other two are copies of it in which only the differing
 * fields are overwritten. Any field a copy does not set therefore follows green, and a change
 * there reaches all three. setIdentity() gives each theme its name, title and pictures, and must
 * run after the copy, or the theme would keep green's.
 */
#include "skinchange/colourthemes.h"

#include "records/account/sysuidata.h"

#include <QCoreApplication>

namespace {

const QString kText = QStringLiteral("#333333");
const QString kLeftBubble
    = QStringLiteral("images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png");
const QString kRightBubbleBlue
    = QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_blue_22_9_3_3.png");

// The preview and the ten navigation pictures of a theme's resource folder.
void setThemePictures(SysUIData &theme, const QString &themeName)
{
    const QString folder = QStringLiteral(":/MainWindow/Resources/NewThemes/%1/%2");
    // Both placeholders are filled in one call: "ThemeBlue" and "icon_contact.png" give
    // ":/MainWindow/Resources/NewThemes/ThemeBlue/icon_contact.png". The lambda captures by
    // reference and is used only inside this function.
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

// One literal serves as theme name, picture folder and translation key, so renaming a theme means
// renaming its resource folder and its translation entry too.
void setIdentity(SysUIData &theme, const char *themeName)
{
    const QString name = QLatin1String(themeName);
    theme.themeName = name;
    // Only the title is translated, with the language in force when the list is built; the name
    // stays the same in every language and can serve as a key.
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

// The current skin's built-in default holds ThemeGreen's colours and texts;
// the colour theme names its compiled-in pictures instead, and its disabled
// check-box text is the single disabled rule.
SysUIData themeGreen()
{
    SysUIData theme;
    // Fills the whole record first; the assignments below replace single fields and would be lost
    // if they came before it.
    theme.fillDefaultSkin();
    // The macro marks the literal for the translation tools, which cannot find it in
    // setIdentity(), where translate() gets a variable.
    setIdentity(theme, QT_TRANSLATE_NOOP("QObject", "ThemeGreen"));
    theme.checkBoxDisabledStyle
        = QStringLiteral("QCheckBox::indicator:disabled {border-image: "
                         "url(Resources/images/icon/btn_checkbox_disable.png);color:%1;}")
              .arg(kText);
    return theme;
}

SysUIData themeBlue(const SysUIData &green)
{
    const QString blue = QStringLiteral("#2b83fd");
    // A full copy, so whatever is not assigned below, such as the hover and disabled rules for
    // unchecked boxes, stays as in green.
    SysUIData theme = green;
    setIdentity(theme, QT_TRANSLATE_NOOP("QObject", "ThemeBlue"));
    theme.color4 = blue;
    theme.skinText5 = blue;
    theme.color6 = blue;
    theme.color7 = blue;
    theme.color18 = QStringLiteral("#d8ebfb");
    theme.color19 = blue;
    // The bubble pictures go through setters, unlike the plain fields around them.
    theme.setLeftBubbleImage(kLeftBubble);
    theme.setRightBubbleImage(kRightBubbleBlue);
    setThemeColour(theme, blue);
    // The four indicator rules name pictures ending in "_02", the set for this theme; without them
    // a checked box or radio button would keep green's picture.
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
    // setThemeColour() is not called for this copy, so color44, color49, color50, color54 and
    // color61 keep green's values. The bubbles and the indicator rules stay green's as well.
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
    // The order counts: CLoadDefaultDataThread passes the first entry, green, to the theme file
    // reader and lets it extend this same list.
    return { green, themeBlue(green), themeGrey(green) };
}

} // namespace ColourThemes
