#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

class QWebEnginePage;

// Waiting on a page: its next load, or a script's result. Every wait passes
// TimeoutScale.
class WebPageWait
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // Loads the URL and waits for the load to finish. True when it finished in
    // time; *ok then holds the engine's verdict.
    static bool load(QWebEnginePage *page, const QUrl &url, bool *ok,
                     int timeoutMs = kDefaultTimeoutMs);
    // Runs the script in the page's main frame and waits for its value. True
    // when the value came in time.
    static bool runScript(QWebEnginePage *page, const QString &script, QVariant *value,
                          int timeoutMs = kDefaultTimeoutMs);
    // Waits until the script's value is true (polled), for a page that paints
    // or settles after its load.
    static bool waitForScript(QWebEnginePage *page, const QString &condition,
                              int timeoutMs = kDefaultTimeoutMs);
};
