/*
 * Translates the urgent message record to and from the delimited texts of its columns. The file,
 * picture and acknowledgement setters split by an outer separator, then by commas, and skip
 * entries with the wrong number of parts. The writers join the same pieces in the same order, and
 * files and pictures share one pair of helpers.
 */
#include "records/urgent/urgentmsgcore.h"

#include <QMap>

namespace {

// Adds to the list without clearing it, so a second call keeps the items of the first. The text
// "a,b,5:c,d" gives one item, of size 5, because its second entry has only two parts.
void appendFileItems(const QString &text, QList<DingMsgFileInfo> *list)
{
    if (text.isEmpty())
        return;
    const QStringList entries = text.split(QLatin1Char(':'));
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        DingMsgFileInfo item;
        item.id = parts.at(0);
        item.name = parts.at(1);
        item.size = parts.at(2).toLongLong(); // 0 when not a number
        list->append(item);
    }
}

QString fileItemsToString(const QList<DingMsgFileInfo> &list)
{
    QStringList entries;
    entries.reserve(list.size());
    for (const DingMsgFileInfo &item : list)
        entries << item.id + QLatin1Char(',') + item.name + QLatin1Char(',')
                + QString::number(item.size);
    return entries.join(QLatin1Char(':'));
}

} // namespace

UrgentMsgCore::UrgentMsgCore() = default;
UrgentMsgCore::UrgentMsgCore(const UrgentMsgCore &other) = default;
UrgentMsgCore &UrgentMsgCore::operator=(const UrgentMsgCore &other) = default;
UrgentMsgCore::~UrgentMsgCore() = default;

void UrgentMsgCore::setAudio(const QString &text)
{
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','));
    // All four parts or nothing: "a,b,5,3" gives size 5 and duration 3, while "a,b,5" leaves the
    // former audio in place.
    if (parts.size() != 4)
        return;
    audio.id = parts.at(0);
    audio.name = parts.at(1);
    audio.size = parts.at(2).toLongLong();
    audio.duration = parts.at(3).toInt();
}

void UrgentMsgCore::setFileList(const QString &text)
{
    appendFileItems(text, &fileList);
}

void UrgentMsgCore::setPicList(const QString &text)
{
    appendFileItems(text, &picList);
}

void UrgentMsgCore::setAckUserList(const QString &text)
{
    if (text.isEmpty())
        return;
    // Keyed by the time text, so a later entry with the same time replaces
    // the user and the ids come out in text order of their times.
    QMap<QString, QString> userByTime;
    const QStringList entries = text.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() != 2)
            continue;
        ackUserList.append(DingMsgAckUser { parts.at(0), parts.at(1) });
        userByTime.insert(parts.at(1), parts.at(0));
    }
    // The text "u1,20;u2,10;u3,20" adds u2 and u3 here, while ackUserList receives all three
    // entries.
    ackUserIds.append(userByTime.values());
}

void UrgentMsgCore::setUnAckUserIds(const QString &text)
{
    if (text.isEmpty())
        return;
    // Replaces the former ids, where the other list setters append. Empty pieces are kept, so
    // "a,,b" gives three ids.
    unAckUserIds = text.split(QLatin1Char(','));
}

QString UrgentMsgCore::audioToString() const
{
    // The type decides, not the audio member, so it must be set before this call.
    if (type != 1)
        return QString();
    return QStringList { audio.id, audio.name, QString::number(audio.size),
                         QString::number(audio.duration) }
        .join(QLatin1Char(','));
}

QString UrgentMsgCore::fileListToString() const
{
    return fileItemsToString(fileList);
}

QString UrgentMsgCore::picListToString() const
{
    return fileItemsToString(picList);
}

QString UrgentMsgCore::ackUserListToString() const
{
    QStringList entries;
    entries.reserve(ackUserList.size());
    // An empty time is written as "0" and so reads back as "0".
    for (const DingMsgAckUser &ack : ackUserList)
        entries << ack.userId + QLatin1Char(',')
                + (ack.time.isEmpty() ? QStringLiteral("0") : ack.time);
    return entries.join(QLatin1Char(';'));
}

QString UrgentMsgCore::unAckUserIdsToString() const
{
    return unAckUserIds.join(QLatin1Char(','));
}
