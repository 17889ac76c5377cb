/*
 * Makes chat message records from one seeded random generator and a per-chat counter. batch() and
 * conversations() differ only in the order in which they call next(), which fills one record and
 * advances both. The result therefore depends on the seed and on the whole sequence of calls: an
 * added, removed or reordered random draw changes the records after it.
 */
#include "messagegenerator.h"

namespace {

const char *const kWords[] = { "meeting", "report", "today", "please", "check", "the", "file",
                               "thanks", "ok", "tomorrow", "project", "review", "会议",
                               "明天", "好的", "谢谢", "文件", "on", "at", "send" };

} // namespace

MessageGenerator::MessageGenerator(quint32 seed)
    : m_random(seed)
    , m_start(QDate(2026, 1, 5), QTime(9, 0))
{ }

QStringList MessageGenerator::chatIds(const QString &prefix, int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << prefix + QString::number(i);
    return ids;
}

QString MessageGenerator::hexId()
{
    static const char digits[] = "0123456789abcdef";
    QString id(32, QLatin1Char('0'));
    for (QChar &c : id)
        c = QLatin1Char(digits[m_random.bounded(16)]);
    return id;
}

QString MessageGenerator::sentence(int minWords, int maxWords)
{
    // Both bounds are inclusive: bounded() excludes its argument, so 2 and 30 draw 0 to 28 and
    // give 2 to 30 words.
    const int words = minWords + int(m_random.bounded(maxWords - minWords + 1));
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QString::fromUtf8(kWords[m_random.bounded(int(std::size(kWords)))]);
    return parts.join(QLatin1Char(' '));
}

DBMessageSave MessageGenerator::next(const QString &chatId)
{
    // A chat not seen before starts from 0, so its first message is number 1.
    const qint64 sequence = ++m_sequence[chatId];
    DBMessageSave message;
    message.id = hexId();
    message.messageid = message.id;
    message.unique_jid = chatId;
    message.jid = chatId + QStringLiteral("@im");
    const bool mine = m_random.bounded(2) == 0;
    message.sender = mine ? QStringLiteral("me") : chatId;
    message.senderJid = message.sender + QStringLiteral("@im");
    message.message_flag = mine ? QStringLiteral("send") : QStringLiteral("receive");
    message.title_color = QStringLiteral("#333333");
    // Each chat's messages a few seconds apart, in order.
    const QDateTime at = m_start.addSecs(sequence * 7).addMSecs(m_random.bounded(1000));
    message.time = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    message.ztime = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    message.receivetime = message.time;
    message.sequenceId = QString::number(sequence);
    message.msgStatus = QStringLiteral("receive");
    // Own messages count as read and use no random draw here.
    message.readed = mine ? 1 : int(m_random.bounded(2));

    // The ranges give the shares in percent: 75 of type 1, 10 of type 3, and 5 each of types 4, 0
    // and 51.
    const int kind = m_random.bounded(100);
    if (kind < 75) {
        message.message_type = 1;
        message.content = sentence(2, 30);
        message.true_content = message.content;
    } else if (kind < 85) {
        message.message_type = 3;
        message.content = QStringLiteral("[图片]");
        message.typeText3 = hexId() + QStringLiteral(".jpg");
        message.typeText7 = QStringLiteral("640*480");
        message.typeText6 = QStringLiteral("0");
    } else if (kind < 90) {
        message.message_type = 4;
        message.content = QStringLiteral("[文件]");
        message.typeText3 = sentence(1, 3) + QStringLiteral(".pdf");
        message.typeText4 = QString::number(m_random.bounded(10000000));
        message.atlistAlt = hexId();
    } else if (kind < 95) {
        message.message_type = 0;
        message.content = sentence(3, 10);
        message.typeText16 = QStringLiteral("notice");
        message.typeValue2 = int(m_random.bounded(100));
    } else {
        message.message_type = 51;
        message.content = sentence(2, 12);
        message.typeValue3 = int(m_random.bounded(50));
        message.videoRotate = hexId().left(5);
        message.atlist = QStringLiteral("all");
    }
    return message;
}

QList<DBMessageSave> MessageGenerator::batch(const QStringList &chatIds, int count)
{
    QList<DBMessageSave> messages;
    messages.reserve(count);
    // Needs at least one chat id when count is positive, as the index is taken modulo the list
    // size. Three chats and five messages give chats 1, 2, 3, 1, 2.
    for (int i = 0; i < count; ++i)
        messages << next(chatIds.at(i % chatIds.size()));
    return messages;
}

QList<DBMessageSave> MessageGenerator::conversations(const QStringList &chatIds,
                                                     int messagesPerChat)
{
    QList<DBMessageSave> messages;
    for (const QString &chatId : chatIds)
        for (int i = 0; i < messagesPerChat; ++i)
            messages << next(chatId);
    return messages;
}
