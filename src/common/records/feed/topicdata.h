#pragma once

#include "records/feed/topicadmin.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One forum topic of the colleague circle.
struct TopicData
{
    QString topicId; // "_id" in decimal
    QString name;
    QString desc;
    QString topicPic;
    QString photoid;
    int partakeNum = 0; // participants; never negative
    QString classifyId = QStringLiteral("none"); // the class it was listed under
    QString avatarPhotoId;
    bool recommended = false;
    QList<TopicAdmin> admins;
    int property = 0;
};

// The same topic: equal ids, and equal classes unless the left one was listed
// under any class ("-1"). Not symmetric: only the left side's "-1" matches all.
inline bool operator==(const TopicData &left, const TopicData &right)
{
    return left.topicId == right.topicId
        && (left.classifyId == right.classifyId || left.classifyId == QLatin1String("-1"));
}

Q_DECLARE_METATYPE(TopicData)
