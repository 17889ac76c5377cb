#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>

class QWebEngineCookieStore;

// The shared profile's cookies as the store announced them since the profile
// exists (the engine offers no listing on demand).
class CookieStoreMirror : public QObject
{
    Q_OBJECT

public:
    explicit CookieStoreMirror(QWebEngineCookieStore *store, QObject *parent = nullptr);

    QList<QNetworkCookie> cookies() const { return m_cookies; }

private:
    void add(const QNetworkCookie &cookie);
    void remove(const QNetworkCookie &cookie);

    QList<QNetworkCookie> m_cookies;
};
