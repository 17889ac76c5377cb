#pragma once

#include "records/contacts/noticedata.h"

#include <QMap>
#include <QString>

// The last notice of each room ("roomnotice"), with its read status.
class DBRoomNotice
{
public:
    // Stores the notice under `roomJid` (the record's own room jid is not
    // read), replacing the room's previous one.
    static bool saveRoomNotice(const QString &roomJid, const NoticeData &notice);
    static QMap<QString, NoticeData> getAllRoomNotices();
    // Without a row: empty texts, read status 0 and update time 0.
    static NoticeData getRoomNotice(const QString &roomJid);
    static QString getNoticeId(const QString &roomJid);
    // False without a row.
    static bool getReadStatus(const QString &roomJid);
};
