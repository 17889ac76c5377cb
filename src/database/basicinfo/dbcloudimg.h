#pragma once

#include <QString>

// The signed-in user's version stamps of the cloud and the promotion emoticon
// sets ("cloudimgversion", "promotionimgversion"). Readers use the main
// connection and answer "-1" for no version; writers use the calling thread's
// pooled connection and log their failures.
class DBCloudImg
{
public:
    static QString getCloudImgVersion();
    static QString getPromotionImgVersion();
    // Inserts the user's row (an existing row fails and is logged).
    static void saveCloudImgVersion(const QString &strVersion);
    static void savePromotionImgVersion(const QString &strVersion);
    // Updates the user's row; nothing without one.
    static void updateCloudImgVersion(const QString &strVersion);
    static void updatePromotionImgVersion(const QString &strVersion);
};
