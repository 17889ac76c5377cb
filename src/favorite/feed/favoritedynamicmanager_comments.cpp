// FavoriteDynamicManager: comments rendered into the comment template, a
// comment's text turned into HTML, and the post editor's HTML turned back
// into post text.
#include "feed/favoritedynamicmanager.h"

#include "common/favoritehtmltemplate.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "feed/feedhtmltext.h"
#include "records/contacts/frienddata.h"

#include <QRegularExpression>
#include <QTextEdit>
#include <QXmlStreamReader>

namespace {

// The attributes of the first element named `name` in a piece of XML; false
// when the piece is not well-formed XML.
bool feedXmlAttributes(const QString &xml, const QString &name, QXmlStreamAttributes *attributes)
{
    // The reader runs to the end of the piece even after the element is found, because a later
    // error still has to make the result false. An "<img ...>" without its closing slash is such a
    // case: the start element is read, then the input ends too early.
    QXmlStreamReader reader(xml);
    bool found = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && !found
            && reader.name() == name) {
            *attributes = reader.attributes();
            // Attributes are stored before the rest of the piece is checked, so they can be filled
            // although the function returns false.
            found = true;
        }
    }
    if (reader.hasError())
        return false;
    return found;
}

} // namespace

QString FavoriteDynamicManager::commentTemplate()
{
    // The flag, not the text, tells whether the file was read, since an empty text is also the
    // result for a file that cannot be opened. Without it such a file would be tried again for
    // each comment.
    if (!m_commentTemplateRead) {
        m_commentTemplate = readTemplateFile(FavoriteHtmlTemplate::dynamicCommentPath());
        m_commentTemplateRead = true;
    }
    return m_commentTemplate;
}

void FavoriteDynamicManager::showComments(const QString &key, const QString &statusId,
                                          const QString &statusUid,
                                          QList<DynamicResponseData> comments, bool flag)
{
    const auto e = &FeedHtmlText::escaped;
    for (const DynamicResponseData &comment : qAsConst(comments)) {
        const QString uid = comment.uid;
        QString nick = comment.nick;
        // The user id stands in for a missing name so that the link still has something to show,
        // while the vCard is requested.
        if (isMissingNick(nick, uid)) {
            nick = uid;
            requestVcardNow(uid);
        }
        const QString commentId = comment.commentId;
        const QString timeText = CommonFun::formatFavoriteTime(comment.create);
        const QString replyUid = comment.replyUid;
        QString replyNick = comment.replyNick;
        if (isMissingNick(replyNick, replyUid)) {
            replyNick = replyUid;
            requestVcardNow(replyUid);
        }
        const QString ownId = MainEventProcess::getMyFriendData().card.userId;
        const QString headUrl = getHeadUrl(uid);
        const QString elementId = key + commentId;
        // The template is scaled before the values go in, so the scaling works on the template's
        // own sizes and never on text from a comment.
        const QString working = CommonFun::scaleStyleSheetByDpi(commentTemplate());

        QString replyTo;
        // With a replyCMTId of "0" replyTo stays empty and its placeholder disappears from the
        // comment. Other values put a link to the answered user in front of the text.
        if (comment.replyCMTId != QLatin1String("0"))
            replyTo = e(tr("response")) + QLatin1String("<a onfocus='this.blur()' name='nickname_")
                + e(replyUid) + QLatin1String("' href='dynamic://firendlink//") + e(replyUid)
                + QLatin1String("' style='color:#27c241;'>") + e(replyNick) + QLatin1String("</a>");

        // replyTo and the comment's content are already HTML, so they go in without e(); escaping
        // them here would show their tags as text. A new plain-text value needs e().
        const FavoriteHtmlTemplate::Values values {
            { QStringLiteral("@DELETECOMMENT_DISPLAY@"),
              uid == ownId ? QStringLiteral("inline-block") : QStringLiteral("none") },
            { QStringLiteral("@ID@"), e(elementId) },
            { QStringLiteral("@STATUSID@"), e(statusId) },
            { QStringLiteral("@STATUSUID@"), e(statusUid) },
            { QStringLiteral("@COMMENTID@"), e(commentId) },
            { QStringLiteral("@UID@"), e(uid) },
            { QStringLiteral("@HeadUrl@"), e(headUrl) },
            { QStringLiteral("@NICKNAME@"), e(nick) },
            { QStringLiteral("@FRIEND_UID@"), e(uid) },
            { QStringLiteral("@COMMENT_TIME@"), e(timeText) },
            { QStringLiteral("@REPLAYNICK@"), replyTo },
            { QStringLiteral("@COMMENT_CONTENT@"), commentTextToHtml(comment.comment) },
            { QStringLiteral("@strComment@"), e(tr("comment")) },
            { QStringLiteral("@strDelete@"), e(tr("delete")) },
            { QStringLiteral("@strEmotion@"), e(tr("emotion")) },
            { QStringLiteral("@strFriend@"), e(tr("friends")) },
            { QStringLiteral("@strLGReply@"), e(tr("response")) },
        };
        const QString html = FavoriteHtmlTemplate::fill(working, values);
        // The page is asked for again with each comment and may be null, in which case this
        // comment's HTML is dropped and the loop goes on.
        if (FavoriteDynamicPage *target
            = page(FavoriteDynamicPage::Reach::CreateIfMissing, "appendComment"))
            target->appendComment(key, html, elementId, flag);
    }
}

QString FavoriteDynamicManager::commentTextToHtml(const QString &comment)
{
    QString escapedText = comment;
    // This comes before the loop adds its "<br>" tags, which would otherwise be escaped too.
    escapedText.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    // One "<br>" per line, and one for a run of empty lines.
    QString html;
    // Remembers that the current run of empty lines already has its break. "a\n\n\nb" becomes
    // "a<br><br>b": one break ends the line "a" and one stands for both empty lines.
    bool inEmptyRun = false;
    for (const QString &line : escapedText.split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) {
            html += line + QLatin1String("<br>");
            inEmptyRun = false;
        } else if (!inEmptyRun) {
            html += QLatin1String("<br>");
            inEmptyRun = true;
        }
    }
    // Drops a single break from the end, the one after the last line. Empty input splits into one
    // empty line, gives "<br>" and ends up empty here.
    if (html.endsWith(QLatin1String("<br>")))
        html.chop(4);
    return convertedText(html);
}

QString FavoriteDynamicManager::replaceImgById(const QString &text)
{
    // Matches an image with a non-empty quoted src, in single or double quotes. Images without one
    // are not matched and stay in the text.
    static const QRegularExpression picture(
        QStringLiteral("<img[^>]+src\\s*=\\s*['\"]([^'\"]+)['\"][^>]*>"));
    // The result is built beside the text, so the match offsets stay valid. For example, a<img
    // id="x" src="1.png"/>b becomes "axb".
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = picture.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(copied, match.capturedStart() - copied);
        // An image whose tag is not well-formed XML, or has no id, leaves nothing in its place.
        QXmlStreamAttributes attributes;
        if (feedXmlAttributes(match.captured(0), QStringLiteral("img"), &attributes))
            result += attributes.value(QLatin1String("id"));
        copied = match.capturedEnd();
    }
    result += text.midRef(copied);
    return result;
}

QString FavoriteDynamicManager::htmlToDynamicText(QString html)
{
    // Mentions: a span carrying the user's id and name.
    static const QRegularExpression span(QStringLiteral("<span[^>]*>[^<]*<"));
    // Matching runs on this unchanged copy while html is edited, so the offsets in the loop belong
    // to the copy and places in html are looked up by text. Each search resumes one character
    // before the end of the last match, because the pattern also takes the "<" of the next tag,
    // which may open another span.
    const QString spanScan = html;
    for (QRegularExpressionMatch match = span.match(spanScan); match.hasMatch();
         match = span.match(spanScan, match.capturedEnd() - 1)) {
        const QString matched = match.captured(0);
        const int openingEnd = matched.indexOf(QLatin1Char('>')) + 1;
        QXmlStreamAttributes attributes;
        // A tag that is no XML gives neither id nor name; its text is kept.
        feedXmlAttributes(matched.left(openingEnd) + QLatin1String("</span>"),
                          QStringLiteral("span"), &attributes);
        const QString jid = attributes.value(QLatin1String("jid")).toString();
        const QString name = attributes.value(QLatin1String("name")).toString();
        // The text between the opening tag and the final "<", so "@Ann" for <span jid="7"
        // name="Ann">@Ann<.
        QString shown = matched.mid(openingEnd, matched.size() - openingEnd - 1);
        if (!shown.startsWith(QLatin1Char('@'))) {
            shown.prepend(QLatin1Char('@'));
            const int at = html.indexOf(matched);
            if (at > 0)
                html.remove(at - 1, 1);
        }
        const QString mentioned = QLatin1Char('@') + name;
        // A mention needs both attributes and the name in the visible text. With jid 7 and name
        // Ann, "@Ann" becomes "{{@7|Ann}} "; otherwise the span's text is kept without the token.
        if (!jid.isEmpty() && !name.isEmpty() && shown.contains(mentioned)) {
            const int at = shown.indexOf(mentioned);
            shown.replace(at, mentioned.size(),
                          QLatin1String("{{@") + jid + QLatin1Char('|') + name
                              + QLatin1String("}} "));
        }
        // The final "<" is left out because it belongs to the next tag. The closing "</span>"
        // therefore stays in html until the document at the end drops it.
        const QString opened = matched.left(matched.size() - 1);
        const int at = html.indexOf(opened);
        if (at >= 0)
            html.replace(at, opened.size(), shown);
    }

    // Topics the topic cache knows by name.
    static const QRegularExpression topic(QStringLiteral("#([^\\s#]*[^\\s#])#"));
    // Topics are searched in a copy because the token contains the topic again: "#tea#" with id 5
    // becomes "{{#tea#|5}}", and a search in html would find it forever.
    QString topicScan = html;
    for (QRegularExpressionMatch match = topic.match(topicScan); match.hasMatch();
         match = topic.match(topicScan)) {
        const QString written = match.captured(0);
        const QString name = match.captured(1);
        const TopicData found = findTopicByName(name);
        if (!found.topicId.isEmpty())
            html.replace(written,
                         QLatin1String("{{#") + name + QLatin1String("#|") + found.topicId
                             + QLatin1String("}}"));
        // Removing the topic, known or not, is what moves the loop on. An unknown one stays in
        // html as written.
        topicScan.remove(written);
    }

    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Pictures must become their ids before the HTML is parsed, since plain text cannot carry a
    // picture's id.
    html = replaceImgById(html);
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The document strips the tags that are left and turns breaks into newlines. QTextEdit is a
    // widget, so this method needs the GUI thread.
    QTextEdit document;
    document.setHtml(html);
    return document.toPlainText();
}
