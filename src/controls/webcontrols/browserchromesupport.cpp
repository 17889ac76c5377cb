/*
 * These helpers act on the view and widgets passed in and keep no state between calls, so every
 * pointer must be valid. The two address functions read the view's URL at the moment of the call.
 */
#include "browserchromesupport.h"

#include "ciconbuttonex.h"
#include "core/shelllauncher.h"
#include "log/clogmanger.h"
#include "qcefview/qcefview.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QStackedWidget>
#include <QUrl>

namespace BrowserChromeSupport {

QString loggableAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

bool showStackPage(QStackedWidget *stack, QMovie *loading, int page)
{
    // Without this check, page 3 on a three-page stack would leave the old page showing yet stop
    // its animation.
    if (page < 0 || page > 2)
        return false;
    stack->setCurrentIndex(page);
    if (page == 0)
        loading->start();
    else
        loading->stop();
    return true;
}

void updateNavigation(QCefView *view, CIconButtonEx *back, CIconButtonEx *forward)
{
    back->setEnabled(view->browserCanGoBack());
    forward->setEnabled(view->browserCanGoForward());
}

void showTitle(QLabel *label, const QString &title, int room)
{
    const QFontMetrics metrics = label->fontMetrics();
    // The comparison is strict: with room 200, a title exactly 200 pixels wide stays whole and one
    // of 201 is elided.
    if (metrics.horizontalAdvance(title) > room)
        label->setText(metrics.elidedText(title, Qt::ElideRight, room));
    else
        label->setText(title);
}

void copyAddress(QCefView *view)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    // The clipboard takes ownership of this object in setMimeData, so it must not be deleted here.
    auto *data = new QMimeData;
    data->setText(QUrl(view->url()).toString());
    clipboard->setMimeData(data);
}

bool openAddressInBrowser(QCefView *view, const QString &caller)
{
    const QUrl url(view->url());
    const QString scheme = url.scheme().toLower();
    // An empty URL is refused, and so is "about:blank" or a "file" URL.
    if (url.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        IMLOG_WARN << caller + QStringLiteral(": not opened in the browser, not a web address: ")
                + loggableAddress(url);
        return false;
    }
    return ShellLauncher::current()->openUrl(url);
}

} // namespace BrowserChromeSupport
