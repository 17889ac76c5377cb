#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One picture of the user's cloud set or of the promotion set, as the
// cloud-emoticon client and the emoticon manager exchange it.
class CloudEmotionData
{
public:
    // The picture being uploaded, or where a listed picture belongs locally.
    QString imagePath;
    // A value of the picture's upload reply (adds only); empty in every
    // record the cloud client builds.
    QString uploadValue;
    QString requestId; // the picture's id on the service
    QString time; // the service's time stamp of the picture
};

Q_DECLARE_METATYPE(CloudEmotionData)
Q_DECLARE_METATYPE(QList<CloudEmotionData>)
