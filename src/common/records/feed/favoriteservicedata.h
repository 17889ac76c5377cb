#pragma once

#include <QString>

// Body of a "serviceMessage" favourite: a saved service-number card.
struct FavoriteServiceData
{
    QString iServiceCode;
    QString serviceName;
    QString serviceIcon;
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
    bool se = false;
};
