#pragma once

#include <QString>

class QCefQuery;
class QCefView;

// What the page views share: the event that carries a script into a page, the
// result script that answers a page function, and the answers to page
// requests. GUI thread only.
class PageViewSupport
{
public:
    // Broadcasts an event of that name under the tag, holding the script in
    // "jsContents" (left out when empty). The result is not reported: before
    // the page exists nothing is sent.
    static void runScript(QCefView *view, const char *eventName, const QString &tag,
                          const QString &script);
    // "reverseImJsInterface.<function>('<text>')" with the text as a properly
    // escaped JavaScript string literal, so the function receives it exactly.
    static QString resultScript(const QString &function, const QString &resultText);
    // The text as the inside of a single-quoted JavaScript string literal.
    static QString escapeForSingleQuotes(const QString &text);
    // Whether a load that ended with that status counts as finished well.
    static bool loadSucceeded(int httpStatusCode);
    // Notes the request (not its text) at DEBUG level.
    static void noteUrlRequest();
    // Answers the query at once: success, the request in upper case, error 0.
    static void answerQuery(QCefView *view, const QCefQuery &query);
};
