#pragma once

#include <QString>

class CIconButtonEx;
class QCefView;
class QLabel;
class QMovie;
class QStackedWidget;
class QUrl;

// The steps the in-app browser panel and the mail chrome take alike.
namespace BrowserChromeSupport {

// An address for the log: without its query, fragment and user part, which
// may carry tickets.
QString loggableAddress(const QUrl &url);
// Shows page 0 (the loading page, its animation running), 1 or 2 (the
// animation stopped). False, changing nothing, for any other page.
bool showStackPage(QStackedWidget *stack, QMovie *loading, int page);
// Back and forward enabled exactly as the page's history allows.
void updateNavigation(QCefView *view, CIconButtonEx *back, CIconButtonEx *forward);
// The title in the label, elided on the right to `room` pixels when wider.
void showTitle(QLabel *label, const QString &title, int room);
// The view's address on the clipboard.
void copyAddress(QCefView *view);
// The view's address to the desktop's browser through the shell launcher:
// web addresses only; anything else is refused with one WARN line naming
// the caller.
bool openAddressInBrowser(QCefView *view, const QString &caller);

} // namespace BrowserChromeSupport
