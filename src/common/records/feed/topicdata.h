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

Q_DECLARE_METATYPE(TopicData)
