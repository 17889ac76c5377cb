#pragma once

#include "records/services/cschanneldata.h"
#include "records/services/cstsrvqukrplydata.h"

#include <QList>
#include <QString>
#include <QStringList>

// The customer-service channels ("cs_channel" with their work groups), the
// channels each user put at the top ("cs_topchannelIdlist") and the quick
// replies ("cs_quikrply"). Failed writes are logged, not reported, except
// the top list's.
class DBChannel
{
public:
    // Inserts or updates the channel; its stored work groups become exactly
    // those of the record, under the channel's id.
    static void saveChannel(const CSChannelData &channel);
    // Updates the row (never inserts) and replaces the work groups.
    static void updateChannel(const CSChannelData &channel);
    static void deleteChannel(const QString &channelId);
    // A default record without a row, with the work groups stored under the
    // id all the same.
    static CSChannelData getChannel(const QString &channelId);
    // 0 without a row.
    static qint64 getChannelVersion(const QString &channelId);
    // Channels whose name or pinyin contains `keyword` literally.
    static QList<CSChannelData> searchChannel(const QString &keyword);
    static bool saveChannelTopList(const QString &userId, const QString &topChannelList);
    // The ids without empty ones.
    static QStringList getChannelTopList(const QString &userId);

    static void saveQuickReply(const CstSrvQukRplyData &reply);
    static void updateQuickReply(const CstSrvQukRplyData &reply);
    static void deleteQuickReply(const QString &quikrplyId);
    static QList<CstSrvQukRplyData> getAllQuickReply();
    // Appends the contents of the replies (not groups) containing `keyword`
    // literally; false when the statement failed.
    static bool searchQuickReply(const QString &keyword, QStringList &contents);
};
