#pragma once

#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWebEnginePage;

// Waiting on a page: its next load, or a script's result. Every wait passes
// TimeoutScale.
//
// The engine runs its browser side on this thread, as tasks of the Qt event
// loop, and a page load takes hundreds of them. QTest's own waits (qWait,
// qWaitFor, the QTRY_ macros) sleep 10 ms between passes over the events, so
// each task may wait that long and a load takes seconds. These waits run an
// event loop instead, which handles each task as it comes; web tests use them
// and the WEB_TRY_ macros below in place of QTest's.
class WebPageWait
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    // QTest's default for its QTRY_ macros.
    static constexpr int kTryTimeoutMs = 5000;

    // Runs the event loop until the condition holds or the time (not scaled,
    // as QTest::qWaitFor) is up. True when it held in time.
    static bool until(const std::function<bool()> &condition, int timeoutMs = kTryTimeoutMs);
    // Runs the event loop for the time, for a test showing that nothing comes.
    static void idle(int milliseconds);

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

// QTest's QTRY_ macros over WebPageWait::until: the same checks and messages,
// without sleeping between the event passes.
#define WEB_TRY_VERIFY2_WITH_TIMEOUT(expression, message, timeoutMs)                               \
    do {                                                                                           \
        static_cast<void>(WebPageWait::until([&]() -> bool { return (expression); }, timeoutMs));  \
        QVERIFY2(expression, message);                                                             \
    } while (false)
#define WEB_TRY_VERIFY_WITH_TIMEOUT(expression, timeoutMs)                                         \
    do {                                                                                           \
        static_cast<void>(WebPageWait::until([&]() -> bool { return (expression); }, timeoutMs));  \
        QVERIFY(expression);                                                                       \
    } while (false)
#define WEB_TRY_VERIFY(expression)                                                                 \
    WEB_TRY_VERIFY_WITH_TIMEOUT(expression, WebPageWait::kTryTimeoutMs)
#define WEB_TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                  \
    do {                                                                                           \
        static_cast<void>(                                                                         \
            WebPageWait::until([&]() -> bool { return (actual) == (expected); }, timeoutMs));      \
        QCOMPARE(actual, expected);                                                                \
    } while (false)
#define WEB_TRY_COMPARE(actual, expected)                                                          \
    WEB_TRY_COMPARE_WITH_TIMEOUT(actual, expected, WebPageWait::kTryTimeoutMs)
