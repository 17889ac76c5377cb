#include "qcefview/cookiestoremirror.h"

#include <QWebEngineCookieStore>

CookieStoreMirror::CookieStoreMirror(QWebEngineCookieStore *store, QObject *parent)
    : QObject(parent)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieStoreMirror::add);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieStoreMirror::remove);
}

void CookieStoreMirror::add(const QNetworkCookie &cookie)
{
    remove(cookie);
    m_cookies << cookie;
}

void CookieStoreMirror::remove(const QNetworkCookie &cookie)
{
    // hasSameIdentifier: same name, domain and path.
    for (int index = m_cookies.size() - 1; index >= 0; --index) {
        if (m_cookies.at(index).hasSameIdentifier(cookie))
            m_cookies.removeAt(index);
    }
}
