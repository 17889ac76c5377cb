#pragma once

#include "qcefview/qcefview.h"

#include <QStringList>

#include <functional>

// A view that writes down every report its slots receive, in order, as short
// lines ("lifeSpan true", "loadStart", "loadEnd 200", "url <address>", ...),
// and that can answer its file chooser from a script of the test.
class RecordingView : public QCefView
{
    Q_OBJECT

public:
    explicit RecordingView(QWidget *parent = nullptr);
    RecordingView(bool flag, const QString &url, QWidget *parent = nullptr);

    QStringList lines;
    // The lines that start with the word.
    QStringList linesOf(const QString &word) const;
    // The index of the first line starting with the word, -1 when none.
    int firstIndexOf(const QString &word) const;

    // When set, the chooser records the filters and calls this instead of
    // showing the dialog; it returns what the page gets.
    std::function<QStringList(const QStringList &filters)> chooser;
    // Hands paths to the handler as the default chooser does.
    void answerChooser(const QStringList &paths);

protected:
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadStart() override;
    void onUpLoadfile(QStringList accept_filters) override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString &target_url) override;
    void showHtmlImg(const QString &image, const QString &content) override;
    void contentsSizeChanged(QSize size) override;

private:
    void record(const QString &line);
    void recordSignals();
};
