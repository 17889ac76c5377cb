/*
 * Carries one group topic as plain values that a QVariant can hold.
 */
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
