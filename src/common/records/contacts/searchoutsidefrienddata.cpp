/*
 * Hands the picture name to the common rule that fills name and path together.
 */
#include "records/contacts/searchoutsidefrienddata.h"

#include "core/photonamerule.h"

void SearchOutsideFriendData::setPhotoName(const QString &name)
{
    applyPhotoNameRule(name, &photoName, &photoPath);
}
