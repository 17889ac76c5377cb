/*
 * Turns results into JavaScript calls for a page and holds the replies that page views share. A
 * result is escaped and wrapped by resultScript, and runScript then broadcasts the finished call
 * as an event property. No state is kept between calls.
 */
#include "qcefview/pageviewsupport.h"

#include "log/clogmanger.h"
#include "qcefview/qcefevent.h"
#include "qcefview/qcefview.h"

void PageViewSupport::runScript(QCefView *view, const char *eventName, const QString &tag,
                                const QString &script)
{
    QCefEvent event(eventName);
    event.setStringProperty("jsContents", script);
    static_cast<void>(view->broadcastEvent(tag, event));
}

QString PageViewSupport::resultScript(const QString &function, const QString &resultText)
{
    // Both values go in through one arg call, so a "%1" inside the text stays as it is.
    return QStringLiteral("reverseImJsInterface.%1('%2')")
        .arg(function, escapeForSingleQuotes(resultText));
}

QString PageViewSupport::escapeForSingleQuotes(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    // A single pass, so the backslashes added here are not escaped again: it's becomes it\'s.
    for (const QChar character : text) {
        switch (character.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\'':
            escaped += QLatin1String("\\'");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        // Before ES2019 these two separators end a line in JavaScript and would break the literal.
        case 0x2028:
            escaped += QLatin1String("\\u2028");
            break;
        case 0x2029:
            escaped += QLatin1String("\\u2029");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

bool PageViewSupport::loadSucceeded(int httpStatusCode)
{
    // Status 0 covers loads without HTTP, such as local files; even 204 counts as failed.
    return httpStatusCode == 200 || httpStatusCode == 0;
}

void PageViewSupport::noteUrlRequest()
{
    IMLOG_DEBUG << QStringLiteral("page view: a page made a URL request");
}

void PageViewSupport::answerQuery(QCefView *view, const QCefQuery &query)
{
    IMLOG_DEBUG << QStringLiteral("page view: answering page query %1").arg(query.id());
    query.setResponseResult(true, query.reqeust().toUpper(), 0);
    static_cast<void>(view->responseQCefQuery(query));
}
