#include "webpagewait.h"

#include "core/timeoutscale.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

namespace {

// How often a waiting condition is looked at; the events in between are
// handled as they come.
constexpr int kCheckIntervalMs = 5;

} // namespace

bool WebPageWait::until(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    bool held = false;
    bool checking = false;
    // The condition may itself wait on a script, in a loop of its own: the
    // check does not run again inside it.
    QTimer check;
    check.setInterval(kCheckIntervalMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (checking)
            return;
        checking = true;
        held = condition();
        checking = false;
        if (held)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeoutMs);
    loop.exec();
    return held || condition();
}

void WebPageWait::idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WebPageWait::load(QWebEnginePage *page, const QUrl &url, bool *ok, int timeoutMs)
{
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(url);
    if (finished.isEmpty() && !finished.wait(TimeoutScale::scaled(timeoutMs)))
        return false;
    *ok = finished.first().first().toBool();
    return true;
}

bool WebPageWait::runScript(QWebEnginePage *page, const QString &script, QVariant *value,
                            int timeoutMs)
{
    // The callback may come after this wait gave up: it then writes nowhere.
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    page->runJavaScript(script, [result, waiting](const QVariant &answer) {
        result->first = true;
        result->second = answer;
        if (waiting)
            waiting->quit();
    });
    if (!result->first) {
        QTimer::singleShot(TimeoutScale::scaled(timeoutMs), &loop, &QEventLoop::quit);
        loop.exec();
    }
    *value = result->second;
    return result->first;
}

bool WebPageWait::waitForScript(QWebEnginePage *page, const QString &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(TimeoutScale::scaled(timeoutMs));
    while (!deadline.hasExpired()) {
        QVariant value;
        if (!runScript(page, condition, &value, timeoutMs))
            return false;
        if (value.toBool())
            return true;
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}
