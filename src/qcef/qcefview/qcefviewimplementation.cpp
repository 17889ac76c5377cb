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

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QCefView::Implementation::Implementation(bool flag, const QString &url, QCefView *view)
    : m_window(std::make_unique<CCefWindow>())
{
    if (flag)
        copyPassportCookies();
    // A child of the view, so plug-ins and tests find it there.
    m_handler = new QCefViewBrowserHandler(m_window.get(), view);
    m_pageWidget = new QCefPageWidget(m_handler, view);
    m_pageWidget->setPage(m_handler->createMainPage(QUrl(url, QUrl::TolerantMode)));
}

QCefView::Implementation::~Implementation()
{
    delete m_pageWidget.data();
    // The pages go now, before the relay: nothing reports after this.
    delete m_handler.data();
    m_window.reset();
}

QCefViewPage *QCefView::Implementation::mainBrowser() const
{
    return m_handler ? m_handler->MainBrowser() : nullptr;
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
