#pragma once

#include <QString>

// The service-number card a colleague-circle status carries (status type 2).
struct DynamicServiceCard
{
    QString iServiceCode;
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
};
