#pragma once

#include "bodies/picmessagecontent.h"

#include <QList>
#include <QString>

// Body of a "serviceMixMessage" favourite: a service card with pictures.
struct FavoriteServiceMixData
{
    QString iServiceCode;
    QString serviceName;
    QString serviceIcon;
    QString title;
    QString content;
    bool se = false;
    int type = 0;
    QString at;
    QList<PicMessageContent> imgs;
};
