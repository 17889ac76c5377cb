#pragma once

#include <QMetaType>
#include <QString>

// A group topic.
struct MucTopicInfoData
{
    QString topicId;
    QString roomJid;
    QString title;
    QString content;
    int topicValue1 = 0;
    int topicValue2 = 0;
};

Q_DECLARE_METATYPE(MucTopicInfoData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int muctopicinfodataMetaTypeIds[] = {
    qRegisterMetaType<MucTopicInfoData>("MucTopicInfoData"),
};
