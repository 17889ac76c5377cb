#pragma once

#include <QString>

// Small text operations on the HTML of feed posts: escaping values for the
// post and comment pages, and measuring and cutting HTML by what it shows.
// When measuring, a tag shows nothing and an entity ("&lt;", "&#20013;")
// shows its one character; a cut never falls inside either.
class FeedHtmlText
{
public:
    // For any value put into a page: "&", "<", ">" and both quotes escaped.
    static QString escaped(const QString &text);
    // For text whose "<" is already "&lt;" (a post or comment text on its way
    // to HTML): "<", ">" and both quotes escaped, an "&" left as it is, so
    // the escapes already there show as their characters.
    static QString escapedKeepingEntities(const QString &text);

    // What the HTML shows: tags dropped, entities decoded.
    static QString visibleText(const QString &html);
    // The display width of what the HTML shows (CommonFun::getDisplayWidth).
    static int displayWidth(const QString &html);
    // The length of the longest start of `html` showing at most `count`
    // characters.
    static int cutAfterCharacters(const QString &html, int count);
    // The length of the longest start of `html` whose shown text is at most
    // `width` wide.
    static int cutAtWidth(const QString &html, int width);
    // A link (`<a ...>text</a>`, its text perhaps holding an `<i>` element)
    // cut so that its text is at most `width` wide, and closed again.
    static QString cutLink(const QString &link, int width);

private:
    // One piece of HTML: a tag, an entity or a character (a surrogate pair
    // together).
    struct Unit
    {
        int length = 1;
        bool isTag = false;
        QString shown; // empty for a tag
    };
    static Unit unitAt(const QString &html, int at);
};
