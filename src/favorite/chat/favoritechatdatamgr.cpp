// FavoriteChatDataMgr: the entry points, the sender and summary decoration,
// and the text messages.
#include "chat/favoritechatdatamgr.h"

#include "bodies/fonttextmessagecontent.h"
#include "core/commonfun.h"
#include "core/cssvalue.h"
#include "core/currentusersettings.h"
#include "core/maineventprocess.h"
#include "log/clogmanger.h"
#include "records/account/sysuidata.h"
#include "records/contacts/frienddata.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"

#include <QRegExp>

namespace {

// The default chat font, left out of a style.
QString defaultFontFamily()
{
    // Shared by ownFontStyle's fallback and its test for what to leave out, so the two cannot
    // drift apart.
    return QStringLiteral("微软雅黑");
}

const QLatin1String kOwnNameColor("#368760");
const QLatin1String kOtherNameColor("#446B87");
const QLatin1String kMentionColorGreen("#F8A00D");
// The product team's official account shows under a fixed name.
const QLatin1String kTeamAccount("ke6005626532");

// The user's own name as the contact plug-ins show it.
QString ownShowName()
{
    return MainEventProcess::getMyFriendData().getShowName();
}

// A style placed in a double-quoted attribute: its own quotes are escaped, so
// a font named by a message cannot end the attribute.
QString styleAttributeText(const QString &style)
{
    return style.toHtmlEscaped();
}

// An id from the escaped text placed in a single-quoted attribute: the text
// escaping left "'" as it was.
QString mentionIdAttributeText(const QString &escapedId)
{
    // Works on a copy, as the caller still needs the unchanged id to compare with the user's own.
    QString id = escapedId;
    return id.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace

FavoriteChatDataMgr::FavoriteChatDataMgr(QObject *parent)
    : QObject(parent)
{ }

FavoriteChatDataMgr *FavoriteChatDataMgr::instance()
{
    // Built on the first call and never deleted; it has no parent, so no other object destroys it.
    static FavoriteChatDataMgr *const renderer = new FavoriteChatDataMgr;
    return renderer;
}

void FavoriteChatDataMgr::parseChatMessage(MessageData &message)
{
    parseMessage(message, Route::Favorites);
}

void FavoriteChatDataMgr::parseTransmitMessage(MessageData &message)
{
    parseMessage(message, Route::Transmit);
}

// Rewrites the message in place: the parser chosen by subtp fills it in, then decorateMessage adds
// sender and summary marks. The route matters to pictures, mixed messages and service notices; the
// other types are handled alike on both routes.
void FavoriteChatDataMgr::parseMessage(MessageData &message, Route route)
{
    IMLOG_DEBUG << "entry fun FavoriteChatDataMgr::parseMessage, type " << message.subtp
                << (route == Route::Transmit ? ", to forward" : "");
    switch (message.subtp) {
    case 1:
        parseTextMessage(message);
        break;
    case 2:
        parseRichTextMessage(message);
        break;
    case 3:
        parsePicture(message, route);
        break;
    case 4:
        parseMixed(message, route);
        break;
    case 5:
        // A forwarded service notice is not sent as one.
        if (route == Route::Favorites)
            parseServiceNotice(message);
        else
            markUnsupported(message);
        break;
    case 12:
        parseLocationMessage(message);
        break;
    case 13:
        parseVideoMessage(message);
        break;
    case 14:
        parseAudioMessage(message);
        break;
    case 21:
        parseShareFileMessage(message);
        break;
    case 22:
        parseOfflineFileMessage(message);
        break;
    case 23:
        parseCloudFileMessage(message);
        break;
    case 25:
        parseFileReceivedMessage(message);
        break;
    case 31:
        parseCardMessage(message);
        break;
    case 32:
        parseServiceCardMessage(message);
        break;
    case 33:
        parseVoteMessage(message);
        break;
    default:
        markUnsupported(message);
        break;
    }
    // Has to follow the parser, because it wraps the summary the parser has just set. Unsupported
    // messages pass through here as well.
    decorateMessage(message);
    IMLOG_DEBUG << "exit fun FavoriteChatDataMgr::parseMessage";
}

bool FavoriteChatDataMgr::isOwnMessage(const MessageData &message) const
{
    return message.senderJid == CommonFun::getCurrentUserId();
}

void FavoriteChatDataMgr::decorateMessage(MessageData &message) const
{
    // Own messages take the current show name; for others displayName stays empty except for the
    // team account, matched anywhere within the sender's id.
    if (isOwnMessage(message)) {
        message.nameColor = kOwnNameColor;
        message.displayName = ownShowName();
    } else {
        // In chat type 3 another sender gets no colour here, just an empty string.
        message.nameColor = message.chatType != 3 ? QString(kOtherNameColor) : QString();
        message.displayName
            = message.senderJid.contains(kTeamAccount) ? QStringLiteral("Lumex团队") : QString();
    }
    // The fixed label replaces the whole summary, so neither the content nor the sender's name
    // appears in it.
    if (message.burnAfterRead)
        message.summary = QLatin1Char('[') + tr("fireAfterReadMessage") + QLatin1Char(']');
    else
        message.summary = decorateSummary(message, message.summary);
}

// Brackets go on before the sender's name: in chat type 3, a type 3 message from Ann with the
// summary "photo" gives "Ann：[photo]". Types not listed keep their text bare. The result must not
// be passed in again, or the marks would double.
QString FavoriteChatDataMgr::decorateSummary(const MessageData &message, const QString &text) const
{
    QString result = text;
    switch (message.subtp) {
    case 3:
    case 12:
    case 13:
    case 14:
    case 21:
    case 22:
    case 23:
    case 31:
    case 32:
    case 33:
        result = QLatin1Char('[') + result + QLatin1Char(']');
        break;
    default:
        break;
    }
    if (message.chatType == 3 && !isOwnMessage(message))
        result = message.senderName + QStringLiteral("：") + result;
    return result;
}

// Builds the style for the user's own plain text from the current chat settings, writing a
// property just where it differs from the default. With every setting at its default the result is
// empty, and textToHtml then leaves out the style attribute.
QString FavoriteChatDataMgr::ownFontStyle() const
{
    const UserSettingData *settings = currentUserSettings();
    const QString setFamily = settings->strChatFontFamily;
    // A family name that is empty or longer than 50 characters counts as the default one and so is
    // not written at all.
    const QString family
        = setFamily.size() >= 1 && setFamily.size() <= 50 ? setFamily : defaultFontFamily();
    // Zero or a negative size falls back to 12, and fractions are cut off: 15.8 becomes 15. Since
    // 14 is the size left out below, the fallback is written as 12px.
    const int size = settings->dChatFontSize > 0 ? int(settings->dChatFontSize) : 12;
    // QColor's name() has the form #rrggbb in lower case, which the comparison with black below
    // relies on.
    const QString colour = settings->clrChatFontColor.name();

    QString style;
    if (family != defaultFontFamily())
        style += QLatin1String("font-family:'") + family + QLatin1String("';");
    if (size != 14)
        style += QLatin1String(" font-size:") + QString::number(size) + QLatin1String("px;");
    if (colour != QLatin1String("#000000"))
        style += QLatin1String(" color:") + colour + QLatin1Char(';');
    if (settings->bChatFontBold)
        style += QLatin1String(" font-weight:600;");
    if (settings->bChatFontItalic)
        style += QLatin1String(" font-style:italic;");
    if (settings->bChatFontUnderline)
        style += QLatin1String(" text-decoration: underline;");
    return style;
}

// The counterpart of ownFontStyle for styles carried in a message. Nothing is compared with a
// default here: a field is written whenever its CssValue reading is not empty, so size "14" still
// gives font-size:14px, and a rejected value just drops its own property.
QString FavoriteChatDataMgr::messageFontStyle(const QString &t, const QString &ff,
                                              const QString &fs, const QString &cl,
                                              const QString &fw, const QString &st,
                                              const QString &td) const
{
    Q_UNUSED(t)
    // Each field only as what it names: none can add declarations.
    const QString family = CssValue::fontFamily(ff);
    const QString size = CssValue::number(fs);
    const QString colour = CssValue::colour(cl);
    QString style;
    if (!family.isEmpty())
        style += QLatin1String(" font-family:'") + family + QLatin1String("';");
    if (!size.isEmpty())
        style += QLatin1String(" font-size:") + size + QLatin1String("px;");
    if (!colour.isEmpty())
        style += QLatin1String(" color:") + colour + QLatin1Char(';');
    // Any value marks the attribute as set, whatever it holds.
    if (!fw.isEmpty())
        style += QLatin1String(" font-weight:600;");
    if (!st.isEmpty())
        style += QLatin1String(" font-style:italic;");
    if (!td.isEmpty())
        style += QLatin1String(" text-decoration: underline;");
    return style;
}

// The order of steps matters. Escaping comes first, since it would break tags added earlier.
// Spaces are converted before links and mentions are inserted, because the spaces inside those
// tags must stay real ones. The style is handed to the links as well, so they can look like the
// text around them.
QString FavoriteChatDataMgr::markedUpText(MessageData &message, const QString &text,
                                          const QString &style) const
{
    QString html = text.toHtmlEscaped();
    CommonFun::spacesToNbsp(html);
    CommonFun::linkifyUrls(
        html, QLatin1String("style=\"") + styleAttributeText(style) + QLatin1Char('"'));
    // Outside chat type 3 the mention marks stay as literal text. The flag is only ever raised
    // here, so a message that arrives with it set keeps it.
    if (message.chatType == 3 && convertMentions(html))
        message.mentionsMe = true;
    return html;
}

// Turns the plain body into one paragraph per line and stores the same HTML in body and altHtml.
// It reads body as unescaped text, so a second run on the same message would escape the tags of
// the first.
void FavoriteChatDataMgr::textToHtml(MessageData &message, const QString &style) const
{
    const QString text = markedUpText(message, message.body, style);
    const QString lineStart = style.isEmpty()
        ? QStringLiteral("<p><span>")
        : QLatin1String("<p><span style=\"") + styleAttributeText(style) + QLatin1String("\">");
    const QLatin1String lineEnd("</span></p>\n");
    QString result;
    // Empty parts are kept so that blank lines survive: "a", a blank line and "b" give three
    // paragraphs, the middle one holding a line break. An empty body still gives one such
    // paragraph.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        if (line.isEmpty())
            result += QLatin1String("<p><br/></p>\n");
        else
            result += lineStart + line + lineEnd;
    }
    message.body = result;
    message.altHtml = result;
}

// Expects text that is already escaped. {{@42|Ann}} becomes a link that carries the id 42 and
// reads "@Ann" with a space after it. Returns true when a mention names "all" or the current user,
// which is what raises mentionsMe.
bool FavoriteChatDataMgr::convertMentions(QString &text) const
{
    QRegExp pattern(QStringLiteral("\\{\\{@(.*)\\|(.*)\\}\\}"));
    // Shortest match: with a greedy pattern, two mentions in one text would be taken as a single
    // one from the first "{{@" to the last "}}".
    pattern.setMinimal(true);

    const QString me = CommonFun::getCurrentUserId();
    const SysUIData skin = CommonFun::getCurrentSkin();
    const QString highlight = skin.themeTitle == QLatin1String("ThemeGreen")
            || skin.themeTitle == QLatin1String("ThemeGrey")
        ? QString(kMentionColorGreen)
        : skin.color4;
    // The reader's own chat colour, used for mentions of other people whoever wrote the message.
    const QString plainColor = currentUserSettings()->clrChatFontColor.name();
    const auto link
        = [](const QString &id, const QString &attributes, const QString &name) -> QString {
        return QLatin1String("<a href='metion://urllink//") + id + QLatin1Char('\'') + attributes
            + QLatin1String(">@") + name + QLatin1String(" </a>");
    };
    const QString highlighted
        = QLatin1String(" class='MENTIONCLASS' style='color:") + highlight + QLatin1Char('\'');
    const QString plain = QLatin1String(" style='color:") + plainColor + QLatin1Char('\'');

    // Two copies are walked side by side: result takes the replacements, while search loses
    // everything up to the end of each match. Keeping them apart means a replacement's own text is
    // never matched as a mention.
    QString result = text;
    QString search = text;
    int from = 0; // replaced text is never searched again
    bool counted = false;
    while (pattern.indexIn(search) >= 0) {
        const QString matched = pattern.cap(0);
        const QString userId = pattern.cap(1);
        const QString name = pattern.cap(2);
        const QString id = mentionIdAttributeText(userId);
        QString replacement;
        // Without an id there is nothing to link to, so just the "@" and the name remain.
        if (userId.isEmpty()) {
            replacement = QLatin1Char('@') + name;
        } else if (userId == QLatin1String("all")) {
            // This label and the user's show name come from outside the escaped text and need
            // escaping here. The name captured from the text has been through it already and would
            // be escaped twice.
            replacement = link(id, highlighted, tr("allPeople").toHtmlEscaped());
            counted = true;
        } else if (userId == me) {
            // The current show name replaces whatever name the sender's mark held.
            replacement = link(id, highlighted, ownShowName().toHtmlEscaped());
            counted = true;
        } else {
            replacement = link(id, plain, name);
        }
        // Searching from the end of the last replacement keeps repeats apart: when the same
        // mention occurs twice, the second pass finds the second one.
        const int at = result.indexOf(matched, from);
        if (at >= 0) {
            result.replace(at, matched.size(), replacement);
            from = at + replacement.size();
        }
        // Each pass cuts off at least the six characters of an empty mark, so the loop must end.
        search.remove(0, search.indexOf(matched) + matched.size());
    }
    text = result;
    return counted;
}

void FavoriteChatDataMgr::parseTextMessage(MessageData &message) const
{
    message.displayKind = 0;
    // A plain text body is its own text.
    textToHtml(message, isOwnMessage(message) ? ownFontStyle() : QString());
    // Taken from the finished HTML, so it has to come after textToHtml has replaced the body.
    message.summary = MainEventProcess::queryEvent4260(message.body);
}

void FavoriteChatDataMgr::parseRichTextMessage(MessageData &message) const
{
    message.displayKind = 0;
    // A body that is no JSON renders as one empty paragraph.
    FontTextMessageContent content;
    content.fromJson(message.body);
    // The body is both source and result: the JSON must be read before its text takes the body's
    // place, and textToHtml then works on that text.
    message.body = content.t;
    textToHtml(message,
               messageFontStyle(content.t, content.ff, content.fs, content.cl, content.fw,
                                content.st, content.td));
    message.summary = MainEventProcess::queryEvent4260(message.body);
}

void FavoriteChatDataMgr::parseTextOrRichTextMessage(MessageData &message) const
{
    // The first character alone picks the route; nothing is parsed beforehand. The return keeps
    // the rich text results from being overwritten by the assignments below.
    if (message.body.startsWith(QLatin1Char('{'))) {
        parseRichTextMessage(message);
        return;
    }
    message.displayKind = 0;
    message.altHtml = message.body;
    message.summary = MainEventProcess::queryEvent4260(message.body);
}
