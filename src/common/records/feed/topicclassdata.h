#pragma once

#include <QMetaType>
#include <QString>

// One class of forum topics.
struct TopicClassData
{
    QString classifyId; // "_id" in decimal
    QString name;
};

// The same class: equal ids, whatever the names.
inline bool operator==(const TopicClassData &left, const TopicClassData &right)
{
    return left.classifyId == right.classifyId;
}

Q_DECLARE_METATYPE(TopicClassData)
