#pragma once

#include "records/services/chatsummarydata.h"

#include <QList>
#include <QString>

// The customer-service chat summaries ("cs_chatsummary").
class DBChatSummary
{
public:
    static void saveChatSum(const ChatSummaryData &summary);
    static void updateChatSum(const ChatSummaryData &summary);
    static void deleteChatSum(const QString &chatsumId);
    // Every row, or with a keyword the rows whose content contains it
    // literally (ASCII letters without case).
    static QList<ChatSummaryData> getChatSumList(const QString &keyword);
};
