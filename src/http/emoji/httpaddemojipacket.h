#pragma once

#include "records/account/emojipacketdetail.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Adds a pack to the user's collection; the answer carries the collection's new
// version and the added pack with its emojis.
// The owner makes it with itself as parent, connects signal_OnRequestFinish
// and deletes it after the result; each request posts on a new session, so
// two requests give two results. The result codes are EmojiPacketReply's.
class HttpAddEmojiPacket : public QObject
{
    Q_OBJECT

public:
    explicit HttpAddEmojiPacket(QObject *parent = nullptr);

    // 0: sent.
    int addEmojiPacket(const QString &packetId);

signals:
    void signal_OnRequestFinish(int iCode, QString version, EmojiPacketDetail info);

private slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
