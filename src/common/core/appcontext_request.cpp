// The request decoration: the one place every API client's request passes
// before it goes to the request session.
#include "core/appcontext.h"

#include <QNetworkCookie>
#include <QNetworkRequest>

#include <atomic>

namespace {

std::atomic<AppContext::AuthIdReader> g_authIdReader { nullptr };

} // namespace

void AppContext::registerAuthIdReader(AuthIdReader reader)
{
    g_authIdReader.store(reader, std::memory_order_release);
}

QNetworkRequest AppContext::prepareRequest(const QNetworkRequest &source) const
{
    QNetworkRequest answer;

    QList<QByteArray> names = source.rawHeaderList();
    // Byte-wise: a lower-case "authorization" is the caller's own and stays.
    names.removeOne(QByteArrayLiteral("Authorization"));
    for (const QByteArray &name : qAsConst(names))
        answer.setRawHeader(name, source.rawHeader(name));

    QString authId;
    const AuthIdReader reader = g_authIdReader.load(std::memory_order_acquire);
    if (m_passportLoginServer && reader)
        authId = reader(m_passportLoginServer);
    // The cookie goes out even when empty; it replaces any "Cookie" copied above.
    const QList<QNetworkCookie> cookies { QNetworkCookie(QByteArrayLiteral("imAuthId"),
                                                         authId.toLatin1()) };
    answer.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    answer.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    answer.setUrl(source.url());
    return answer;
}
