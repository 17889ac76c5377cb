/*
 * Stores a channel's photo name and works out which local picture stands for it.
 */
#include "records/services/cschanneldata.h"

#include "core/commonfun.h"

namespace {

const QLatin1String kCustomerServicePicture("Resources/images/CommonCtrls/keim_customer.png");

} // namespace

void CSChannelData::setPhotoName(const QString &name)
{
    photoName = name;
}

QString CSChannelData::photoPathOf(const QString &name)
{
    // The built-in path is returned unchanged, not looked up as a head picture.
    if (name.isEmpty() || name == kCustomerServicePicture)
        return QString(kCustomerServicePicture);
    return CommonFun::getHeadImagePath(name);
}
