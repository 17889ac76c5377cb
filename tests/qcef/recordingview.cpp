/*
 * Writes each signal and overridden notification of the view as one text line into a single list,
 * so that tests can check the order across both kinds. A line starts with a fixed word, followed
 * by its values, and linesOf() and firstIndexOf() search by that word.
 */
#include "recordingview.h"

#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"

RecordingView::RecordingView(QWidget *parent)
    : QCefView(parent)
{
    recordSignals();
}

// The signals are connected after the base constructor has run, so anything it emits while
// starting on the URL is not recorded.
RecordingView::RecordingView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{
    recordSignals();
}

void RecordingView::recordSignals()
{
    connect(this, &QCefView::urlChange, this,
            [this](const QString &url) { record(QStringLiteral("url ") + url); });
    connect(this, &QCefView::titleChange, this,
            [this](const QString &title) { record(QStringLiteral("title ") + title); });
    connect(this, &QCefView::loadingProgress, this,
            [this](int progress) { record(QStringLiteral("progress %1").arg(progress)); });
    connect(this, &QCefView::linkClicked, this, [this](const QUrl &url) {
        record(QStringLiteral("link ") + url.toString(QUrl::FullyEncoded));
    });
    connect(this, &QCefView::renderProcessTerminated, this,
            [this](int status) { record(QStringLiteral("terminated %1").arg(status)); });
    connect(this, &QCefView::cookieAdded, this, [this](const QString &name, const QString &value) {
        record(QStringLiteral("cookie %1=%2").arg(name, value));
    });
}

void RecordingView::record(const QString &line)
{
    lines << line;
}

// The word must be the whole line or be followed by a space, so load does not match loadStart.
QStringList RecordingView::linesOf(const QString &word) const
{
    QStringList found;
    for (const QString &line : lines) {
        if (line == word || line.startsWith(word + QLatin1Char(' ')))
            found << line;
    }
    return found;
}

int RecordingView::firstIndexOf(const QString &word) const
{
    for (int index = 0; index < lines.size(); ++index) {
        if (lines.at(index) == word || lines.at(index).startsWith(word + QLatin1Char(' ')))
            return index;
    }
    return -1;
}

void RecordingView::answerChooser(const QStringList &paths)
{
    if (auto *handler = findChild<QCefViewBrowserHandler *>())
        handler->FinishFileDialog(paths);
}

void RecordingView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    // The flags print as 1 or 0, for example state 1 0 0 for a load with no history either way.
    record(QStringLiteral("state %1 %2 %3").arg(isLoading).arg(canGoBack).arg(canGoForward));
    QCefView::onLoadingStateChanged(isLoading, canGoBack, canGoForward);
}

void RecordingView::onLoadStart()
{
    record(QStringLiteral("loadStart"));
}

void RecordingView::onUpLoadfile(QStringList accept_filters)
{
    record(QStringLiteral("upload ") + accept_filters.join(QLatin1Char('|')));
    // With a chooser set, its paths answer the request directly and the base class is not called.
    // Without one, the base class handles the request as usual.
    if (chooser) {
        answerChooser(chooser(accept_filters));
        return;
    }
    QCefView::onUpLoadfile(accept_filters);
}

void RecordingView::onLoadEnd(int httpStatusCode)
{
    record(QStringLiteral("loadEnd %1").arg(httpStatusCode));
}

void RecordingView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    // The last two values go in together, so a percent sequence inside the message, such as %3, is
    // not taken for a place to fill.
    record(QStringLiteral("loadError %1 %2 %3").arg(errorCode).arg(errorMsg, failedUrl));
}

void RecordingView::onNotifyBrowserLifeSpan(bool bResult)
{
    record(QStringLiteral("lifeSpan %1").arg(bResult ? "true" : "false"));
}

void RecordingView::onNotifyBrowserPopup(const QString &target_url)
{
    record(QStringLiteral("popup ") + target_url);
}

void RecordingView::showHtmlImg(const QString &image, const QString &content)
{
    // Only the length of the content is kept, which keeps the line short.
    record(QStringLiteral("html %1 %2").arg(image).arg(content.size()));
}

void RecordingView::contentsSizeChanged(QSize size)
{
    record(QStringLiteral("size %1x%2").arg(size.width()).arg(size.height()));
}
