#pragma once

#include "qcefview/qcefview.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class CCefWindow;
class QCefPageWidget;
class QCefViewBrowserHandler;
class QCefViewPage;

// What a view holds once a page was requested: the relay (one engine use),
// the browser handler with the pages, and the widget showing the main page.
class QCefView::Implementation
{
public:
    // The flag copies the passport cookies into the shared profile first.
    Implementation(bool flag, const QString &url, QCefView *view);
    ~Implementation();

    CCefWindow *window() const { return m_window.get(); }
    QCefViewBrowserHandler *handler() const { return m_handler; }
    QCefPageWidget *pageWidget() const { return m_pageWidget; }
    // The main page once announced; null before and after.
    QCefViewPage *mainBrowser() const;
    // A new main page in a new widget, loading the address (none when it is
    // empty), once the last one has gone; null while there is one.
    QCefViewPage *reopen(const QUrl &url);

private:
    static void copyPassportCookies();
    QCefViewPage *openPage(const QUrl &url);

    QCefView *const m_view;
    std::unique_ptr<CCefWindow> m_window;
    QPointer<QCefViewBrowserHandler> m_handler;
    QPointer<QCefPageWidget> m_pageWidget;
};
