/*
 * Turns the JSON of a theme file into SysUIData records. readThemes drops a byte order mark,
 * parses the text and walks the array under theme-configs and theme-config; personalityTheme
 * starts each record as a copy of the base theme and overwrites the fields an entry describes.
 * Reading goes through member and text, so a missing or wrongly typed leaf becomes an empty text
 * and does not stop the load. Picture names are expanded to resource paths in the pack's folder.
 */
#include "skinchange/skinthemereader.h"

#include "records/account/sysuidata.h"
#include "json/jsonaccess.h"

#include <initializer_list>

namespace {

// The two places take the pack id and the file name; bubble images instead share one folder for
// all packs.
const QString kThemeFolder = QStringLiteral(":/MainWindow/Resources/NewThemes/%1/%2");
const QString kBubbleFolder = QStringLiteral("images/Bubbles/%1");

// The member at `path`, or null where a step is missing or not an object;
// jsoncpp's own operator[] would throw on a non-object.
Json::Value member(const Json::Value &value, std::initializer_list<const char *> path)
{
    Json::Value node = value;
    for (const char *key : path) {
        if (!node.isObject())
            return Json::Value();
        node = node.get(key, Json::Value());
    }
    return node;
}

// A leaf as text; a missing leaf and one that is not a text read as empty.
QString text(const Json::Value &entry, std::initializer_list<const char *> path)
{
    return JsonAccess::toTextStrict(member(entry, path));
}

// Builds the style text piece by piece. A file with position "left" and repeat "no-repeat" gives
// the background-image rule, then background-attachment:fixed;background-position:left; and last
// background-repeat:no-repeat; in that order. Without a position the middle part is left out, and
// without a file the whole text is empty.
QString leftBackground(const Json::Value &entry, const QString &packId)
{
    const QString file = text(entry, { "backgroundlist", "MainWidgetLeftBG", "mainfile" });
    if (file.isEmpty())
        return QString();
    QString style = QStringLiteral("background-image:url(%1);").arg(kThemeFolder.arg(packId, file));
    const QString position = text(entry, { "backgroundlist", "MainWidgetLeftBG", "position" });
    if (!position.isEmpty())
        style
            += QStringLiteral("background-attachment:fixed;background-position:%1;").arg(position);
    style += QStringLiteral("background-repeat:%1;")
                 .arg(text(entry, { "backgroundlist", "MainWidgetLeftBG", "repeat" }));
    return style;
}

// Uses the shorthand background property, so picture and repeat share one declaration; without a
// file the text is empty.
QString leftBackgroundPattern(const Json::Value &entry, const QString &packId)
{
    const QString file = text(entry, { "backgroundlist", "MainWidgetLeftBGPattern", "mainfile" });
    if (file.isEmpty())
        return QString();
    return QStringLiteral("background:url(%1) %2;")
        .arg(kThemeFolder.arg(packId, file),
             text(entry, { "backgroundlist", "MainWidgetLeftBGPattern", "repeat" }));
}

SysUIData personalityTheme(const Json::Value &entry, const SysUIData &base)
{
    // Fields not assigned below, such as color53, keep the base theme's value.
    SysUIData theme = base;
    const QString packId = text(entry, { "PackID" });
    // A missing leaf gives the folder path with nothing after its last slash, unlike the two
    // background helpers, which return an empty text.
    const auto picture = [&](std::initializer_list<const char *> path) {
        return kThemeFolder.arg(packId, text(entry, path));
    };
    const QString themeColour = text(entry, { "colorlist", "ThemeColor", "color" });

    // The theme grid counts themes without this flag as colour themes, so a personality theme must
    // have it set.
    theme.skinFlag2 = true;
    theme.themeName = packId;
    theme.themeTitle = text(entry, { "PackName" });
    theme.color4 = themeColour;
    theme.color6 = text(entry, { "colorlist", "MainWidgetLeftColor", "colorBegin" });
    theme.color7 = text(entry, { "colorlist", "MainWidgetLeftColor", "colorEnd" });
    theme.color8 = text(entry, { "colorlist", "ChatWidgetBGColor", "color" });
    theme.color9 = text(entry, { "colorlist", "NormalWidgetLeftColor", "color" });
    theme.color10 = text(entry, { "colorlist", "NormalWidgetRightColor", "color" });
    theme.color11 = text(entry, { "colorlist", "ListColor", "hovercolor" });
    theme.color12 = text(entry, { "colorlist", "ListColor", "selectcolor" });
    theme.color13 = text(entry, { "colorlist", "WaterMarkColor", "color" });
    // The alpha is read as text like the other leaves; a JSON number would read as empty and leave
    // nothing after the comma.
    theme.skinText14
        = SysUIData::hexToRgbText(text(entry, { "colorlist", "ChatMaskColor", "color" }))
        + QLatin1Char(',') + text(entry, { "colorlist", "ChatMaskColor", "alpha" });
    theme.color15 = text(entry, { "colorlist", "MainWidgetIconColor", "normalcolor" });
    theme.color16 = text(entry, { "colorlist", "MainWidgetIconColor", "presscolor" });
    theme.color17 = text(entry, { "colorlist", "ChatTitleColor", "color" });
    theme.color18 = text(entry, { "colorlist", "NailMsgColor", "colorBG" });
    theme.color19 = text(entry, { "colorlist", "NailMsgColor", "colorName" });
    theme.skinText20 = leftBackground(entry, packId);
    theme.skinText21 = leftBackgroundPattern(entry, packId);
    theme.skinText22 = picture({ "backgroundlist", "ChatWidgetBG", "mainfile" });
    theme.skinText23 = picture({ "backgroundlist", "ChatWidgetBGPattern", "mainfile" });
    theme.previewImage = picture({ "backgroundlist", "PreviewBG", "mainfile" });
    theme.iconThemeName = packId;
    theme.iconMessage = picture({ "MainWidgetIcons", "ChatIcon", "iconname" });
    theme.iconMessageHover = picture({ "MainWidgetIcons", "ChatIcon", "pressiconname" });
    theme.iconContact = picture({ "MainWidgetIcons", "MainListIcon", "iconname" });
    theme.iconContactHover = picture({ "MainWidgetIcons", "MainListIcon", "pressiconname" });
    theme.iconAppManage = picture({ "MainWidgetIcons", "AppLicationIcon", "iconname" });
    theme.iconAppManageHover = picture({ "MainWidgetIcons", "AppLicationIcon", "pressiconname" });
    theme.iconDynamic = picture({ "MainWidgetIcons", "SocialityIcon", "iconname" });
    theme.iconDynamicHover = picture({ "MainWidgetIcons", "SocialityIcon", "pressiconname" });
    theme.iconAppNew = picture({ "MainWidgetIcons", "WorkBenchIcon", "iconname" });
    theme.iconAppNewHover = picture({ "MainWidgetIcons", "WorkBenchIcon", "pressiconname" });
    // Together with color4, one colour of the pack feeds six fields; color54 among them colours
    // the checked tab of the skin picker.
    theme.color44 = themeColour;
    theme.color49 = themeColour;
    theme.color50 = themeColour;
    theme.color54 = themeColour;
    theme.color61 = themeColour;

    // Each padding setter reads the margins its image setter has just written.
    theme.setLeftBubbleImage(
        kBubbleFolder.arg(text(entry, { "chatbubbles", "LeftChatBubble", "mainfile" })));
    theme.setLeftBubblePadding(text(entry, { "chatbubbles", "LeftChatBubble", "margin" }));
    theme.setRightBubbleImage(
        kBubbleFolder.arg(text(entry, { "chatbubbles", "RightChatBubble", "mainfile" })));
    theme.setRightBubblePadding(text(entry, { "chatbubbles", "RightChatBubble", "margin" }));
    return theme;
}

} // namespace

bool SkinThemeReader::readThemes(const QByteArray &fileBytes, const SysUIData &base,
                                 QList<SysUIData> *themes)
{
    // The UTF-8 mark is not part of the JSON, so the parser is given the bytes after it.
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const QByteArray body
        = fileBytes.startsWith(byteOrderMark) ? fileBytes.mid(byteOrderMark.size()) : fileBytes;
    Json::Value root;
    if (!JsonAccess::parse(body, &root))
        return false;
    const Json::Value entries = member(root, { "theme-configs", "theme-config" });
    // False is kept for text that does not parse; valid JSON without the array counts as a file
    // with no themes.
    if (!entries.isArray())
        return true;
    // Appends in file order and does not clear the list, so these themes follow whatever it
    // already holds.
    for (Json::ArrayIndex index = 0; index < entries.size(); ++index)
        themes->append(personalityTheme(entries[index], base));
    return true;
}
