#include "searchoutsidefrienddata.h"

#include "photonamerule.h"

void SearchOutsideFriendData::setPhotoName(const QString &name)
{
    applyPhotoNameRule(name, &photoName, &photoPath);
}
