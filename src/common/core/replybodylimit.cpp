#include "core/replybodylimit.h"

#include <QNetworkReply>
#include <QNetworkRequest>

const char *const ReplyBodyLimit::kExceededProperty = "tovaneBodyTooLarge";

namespace {

bool announcesMore(const QNetworkReply *reply, qint64 maxBytes)
{
    bool announced = false;
    const qint64 length
        = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return announced && length > maxBytes;
}

} // namespace

void ReplyBodyLimit::apply(QNetworkReply *reply, qint64 maxBytes)
{
    const auto refuse = [reply] {
        if (reply->property(kExceededProperty).toBool())
            return;
        reply->setProperty(kExceededProperty, true);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
        if (announcesMore(reply, maxBytes))
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [maxBytes, refuse](qint64 received, qint64) {
                         if (received > maxBytes)
                             refuse();
                     });
    // Qt spaces its progress signals out, so the byte past the bound can fill
    // the buffer without one: what the buffer holds is looked at every time.
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, maxBytes, refuse] {
        if (reply->bytesAvailable() > maxBytes)
            refuse();
    });
    // One byte past the bound, so that a body of the bound's size ends and a
    // longer one is seen to be longer.
    if (reply->readBufferSize() == 0 || reply->readBufferSize() > maxBytes + 1)
        reply->setReadBufferSize(maxBytes + 1);
}

bool ReplyBodyLimit::isExceeded(const QNetworkReply *reply, qint64 maxBytes)
{
    return reply->property(kExceededProperty).toBool() || announcesMore(reply, maxBytes)
        || reply->bytesAvailable() > maxBytes;
}
