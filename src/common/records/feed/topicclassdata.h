#pragma once

#include <QMetaType>
#include <QString>

// One class of forum topics.
struct TopicClassData
{
    QString classifyId; // "_id" in decimal
    QString name;
};

Q_DECLARE_METATYPE(TopicClassData)
