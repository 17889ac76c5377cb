#pragma once

#include "records/account/emojipacketdetail.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Fetches one pack with its emojis.
// The owner makes it with itself as parent, connects signal_OnRequestFinish
// and deletes it after the result; each request posts on a new session, so
// two requests give two results. The result codes are EmojiPacketReply's.
class HttpGetEmojiPacketInfo : public QObject
{
    Q_OBJECT

public:
    explicit HttpGetEmojiPacketInfo(QObject *parent = nullptr);

    // 0: sent.
    int getEmojiPacketInfo(const QString &packetId);

signals:
    void signal_OnRequestFinish(int iCode, EmojiPacketDetail info);

private slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
