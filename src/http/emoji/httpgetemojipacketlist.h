#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Fetches the store listing of all packs (type 0) or the user's own packs
// (type 1, which carries the version of the own list stored last). The packs
// come without emojis, with `status` 1 for the own list and 0 for the
// listing; the list's version is empty unless the service sent an integer.
// Owned, like the other pack clients, by its caller.
class HttpGetEmojiPacketList : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTypeAll = 0;
    static constexpr int kTypeOwn = 1;
    // The own list asked for without a version: nothing is sent.
    static constexpr int kMissingVersion = 3;

    explicit HttpGetEmojiPacketList(QObject *parent = nullptr);

    // 0: sent; kMissingVersion: type 1 with an empty version, nothing sent
    // and nothing emitted.
    int getEmojiPacketList(int type, const QString &version);

signals:
    void signal_OnRequestFinish(int iCode, QList<EmojiPacketDetail> packets, QString version);

private slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
    int m_type = kTypeAll;
};
