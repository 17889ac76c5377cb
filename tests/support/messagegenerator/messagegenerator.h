#pragma once

#include "records/messages/dbmessagesave.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Chat messages as the client stores them, the same for the same seed: ids of
// 32 random hex characters, mostly text with some picture, file, type 0 and
// type 51 rows, time, ztime and sequenceId rising per chat.
class MessageGenerator
{
public:
    explicit MessageGenerator(quint32 seed = 20261214);

    // Chat ids "<prefix>1" ... "<prefix><count>".
    static QStringList chatIds(const QString &prefix, int count);

    // The next message of a chat.
    DBMessageSave next(const QString &chatId);
    // `count` messages, taking the chats in turn.
    QList<DBMessageSave> batch(const QStringList &chatIds, int count);
    // Every chat with `messagesPerChat` messages, chat after chat.
    QList<DBMessageSave> conversations(const QStringList &chatIds, int messagesPerChat);

private:
    QString hexId();
    QString sentence(int minWords, int maxWords);

    QRandomGenerator m_random;
    QDateTime m_start;
    QHash<QString, qint64> m_sequence;
};
