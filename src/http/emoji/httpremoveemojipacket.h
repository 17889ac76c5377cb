#pragma once

#include "records/account/emojipacketdetail.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Removes a pack from the user's collection; the answer carries the
// collection's new version, a refusal the service's "msg" text instead.
// The owner makes it with itself as parent, connects signal_OnRequestFinish
// and deletes it after the result; each request posts on a new session, so
// two requests give two results. The result codes are EmojiPacketReply's.
class HttpRemoveEmojiPacket : public QObject
{
    Q_OBJECT

public:
    explicit HttpRemoveEmojiPacket(QObject *parent = nullptr);

    // 0: sent.
    int removeEmojiPacket(const QString &packetId);

signals:
    void signal_OnRequestFinish(int iCode, QString version);

private slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
