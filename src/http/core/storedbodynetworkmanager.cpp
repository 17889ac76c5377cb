#include "core/storedbodynetworkmanager.h"

#include "core/storedbody.h"
#include "log/clogmanger.h"

#include <QNetworkReply>
#include <QNetworkRequest>

const char *const StoredBodyNetworkManager::kRefusedEncodingProperty = "tovaneRefusedEncoding";

namespace {

// Qt joins a header sent twice with ", ": "identity, identity" is as stored
// too, while any other coding in the list is not.
bool isStored(const QByteArray &encoding)
{
    for (const QByteArray &coding : encoding.split(',')) {
        const QByteArray name = coding.trimmed();
        if (!name.isEmpty() && name.compare("identity", Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

StoredBodyNetworkManager::StoredBodyNetworkManager(QObject *parent)
    : QNetworkAccessManager(parent)
{ }

QByteArray StoredBodyNetworkManager::refusedEncoding(const QNetworkReply *reply)
{
    return reply->property(kRefusedEncodingProperty).toByteArray();
}

QNetworkReply *StoredBodyNetworkManager::createRequest(Operation operation,
                                                       const QNetworkRequest &request,
                                                       QIODevice *outgoingData)
{
    QNetworkRequest stored(request);
    askForStoredBody(&stored);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, stored, outgoingData);
    // A caller that named another encoding itself reads what it asked for.
    if (!isStored(stored.rawHeader("Accept-Encoding").trimmed()))
        return reply;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
        if (isStored(encoding) || !refusedEncoding(reply).isEmpty())
            return;
        IMLOG_ERROR << "reply refused: its body came with Content-Encoding "
                    << QString::fromLatin1(encoding.left(64))
                    << ", not as stored, path: " << reply->url().path();
        reply->setProperty(kRefusedEncodingProperty, encoding);
        reply->abort();
    });
    return reply;
}
