#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>

class QNetworkReply;

// The network manager of every reader of whole bodies in this module: the
// request sessions' pool, the storage transfers and the facade's clients.
// Each request asks for its body as stored (askForStoredBody). A reply that
// comes encoded all the same (a Content-Encoding other than identity) is not
// what was asked for: Qt hands its bytes over as they are, so a download would
// be saved compressed and a JSON reader would read no JSON. Such a reply is
// aborted as soon as its headers arrive, before any of its body is taken,
// marked with the encoding it named (refusedEncoding), and ends as a failure.
class StoredBodyNetworkManager : public QNetworkAccessManager
{
public:
    // The property of a refused reply: the encoding it named.
    static const char *const kRefusedEncodingProperty;

    explicit StoredBodyNetworkManager(QObject *parent = nullptr);

    // The encoding `reply` was refused for; empty when it was not.
    static QByteArray refusedEncoding(const QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};
