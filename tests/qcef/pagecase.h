#pragma once

#include "core/timeoutscale.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/qcefview.h"

#include <QString>

// What the page tests share: the host whose pages FakeService serves, and how
// long a page may take on a loaded machine.
namespace PageCase {

inline const QString kHost = QStringLiteral("imcenter.pre.tovane.test");
inline const QString kCaptchaPath = QStringLiteral("/captcha/CaptchaPlatformIndex.html");

inline QString pageUrl(const QString &path)
{
    return QStringLiteral("http://") + kHost + path;
}

// The wait for a page, a script or a report: `ms` at the time-out scale.
inline int pageWaitMs(int ms = 30000)
{
    return TimeoutScale::scaled(ms);
}

inline QCefViewBrowserHandler *handlerOf(QCefView *view)
{
    return view->findChild<QCefViewBrowserHandler *>();
}

} // namespace PageCase
