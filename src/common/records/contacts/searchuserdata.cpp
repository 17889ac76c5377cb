/*
 * Derives the head picture path alone; the parameter hides the photoName member, which stays
 * unchanged.
 */
#include "records/contacts/searchuserdata.h"

#include "core/photonamerule.h"

void SearchUserData::setHeadImagePath(const QString &photoName)
{
    applyPhotoPathRule(photoName, &headImagePath);
}
