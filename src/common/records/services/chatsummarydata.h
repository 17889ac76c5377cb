#pragma once

#include <QMetaType>
#include <QString>

// One chat summary of the customer-service tables, an entry or a group of
// entries.
struct ChatSummaryData
{
    QString chatsumId;
    bool chatsumIsGrp = false;
    QString chatsumName;
    QString chatsumCont;
    QString chatsumPId; // the enclosing group
};

Q_DECLARE_METATYPE(ChatSummaryData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int chatsummarydataMetaTypeIds[] = {
    qRegisterMetaType<ChatSummaryData>("ChatSummaryData"),
};
