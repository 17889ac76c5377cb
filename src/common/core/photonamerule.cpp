/*
 * Chooses between the default picture and the head image lookup; the form for the path alone makes
 * the same choice and drops the name.
 */
#include "core/photonamerule.h"

#include "core/commonfun.h"

void applyPhotoNameRule(const QString &name, QString *photoName, QString *photoPath)
{
    static const QString defaultHead
        = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    // Both branches write through both pointers, so neither may be null.
    if (!name.isEmpty() && name != defaultHead) {
        *photoName = name;
        *photoPath = CommonFun::getHeadImagePath(name);
    } else {
        *photoName = defaultHead;
        *photoPath = defaultHead;
    }
}

void applyPhotoPathRule(const QString &name, QString *photoPath)
{
    QString photoName;
    applyPhotoNameRule(name, &photoName, photoPath);
}
