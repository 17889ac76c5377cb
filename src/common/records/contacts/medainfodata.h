#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One medal of a user's hall of glory.
struct MedaInfoData
{
    QString userMedalId;
    QString medalSubName;
    QString medalObjectId; // the shown medals' picture
    QString headObjectId; // the picture in the list of all medals
    bool wear = false;
};

Q_DECLARE_METATYPE(MedaInfoData)

[[maybe_unused]] static const int medainfodataMetaTypeIds[] = {
    qRegisterMetaType<MedaInfoData>("MedaInfoData"),
    qRegisterMetaType<QList<MedaInfoData>>("QList<MedaInfoData>"),
};
