#include "qcefview/qcefviewimplementation.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/ccefwindow.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefpagewidget.h"

#include <QLayout>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QCefView::Implementation::Implementation(bool flag, const QString &url, QCefView *view)
    : m_view(view)
    , m_window(std::make_unique<CCefWindow>())
{
    if (flag)
        copyPassportCookies();
    // A child of the view, so plug-ins and tests find it there.
    m_handler = new QCefViewBrowserHandler(m_window.get(), view);
    openPage(QUrl(url, QUrl::TolerantMode));
}

QCefView::Implementation::~Implementation()
{
    // The pages go now, with the widgets showing them, before the relay:
    // nothing reports after this. A page whose dialog is open keeps its
    // widget until the dialog has returned.
    delete m_handler.data();
    m_window.reset();
}

QCefViewPage *QCefView::Implementation::mainBrowser() const
{
    return m_handler ? m_handler->MainBrowser() : nullptr;
}

QCefViewPage *QCefView::Implementation::reopen(const QUrl &url)
{
    if (!m_handler || m_handler->hasMainPage())
        return nullptr;
    QCefViewPage *page = openPage(url);
    if (m_view->layout())
        m_view->layout()->addWidget(m_pageWidget);
    return page;
}

QCefViewPage *QCefView::Implementation::openPage(const QUrl &url)
{
    m_pageWidget = new QCefPageWidget(m_handler, m_view);
    return m_handler->createMainPage(url, m_pageWidget);
}

void QCefView::Implementation::copyPassportCookies()
{
    const AppContext *context = CommonFun::getAppContext();
    const CPassportLoginServer *server = context ? context->getPassportLoginServer() : nullptr;
    QWebEngineProfile *profile = CCefManager::getInstance()->sharedProfile();
    if (!server || !profile)
        return;
    const QUrl loginUrl(getUrlIdsLogin());
    const auto setCookie = [&](const QString &name, const QString &value) {
        if (value.isEmpty())
            return;
        QNetworkCookie cookie(name.toLatin1(), value.toLatin1());
        // Session cookies of the passport host only, kept from the pages' scripts.
        cookie.setPath(QStringLiteral("/"));
        cookie.setHttpOnly(true);
        cookie.setSecure(loginUrl.scheme() == QLatin1String("https"));
        profile->cookieStore()->setCookie(cookie, loginUrl);
    };
    setCookie(CommonFun::getTgcCookieName(), server->getTGC());
    setCookie(CommonFun::getRememberMeCookieName(), server->getRemCookie());
}
