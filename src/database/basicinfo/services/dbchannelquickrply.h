#pragma once

#include "records/services/cstsrvqukrplydata.h"

#include <QList>
#include <QString>
#include <QStringList>

// The channel quick replies ("cs_channelquikrply"), independent of the
// quick replies of DBChannel.
class DBChannelQuickRply
{
public:
    static void saveChannelQuickReply(const CstSrvQukRplyData &reply);
    static void updateChannelQuickReply(const CstSrvQukRplyData &reply);
    static void deleteChannelQuickReply(const QString &quikrplyId);
    static QList<CstSrvQukRplyData> getAllChannelQuickReply();
    // Appends the contents of the replies (not groups) containing `keyword`
    // literally; false when the statement failed.
    static bool searchChannelQuickReply(const QString &keyword, QStringList &contents);
};
