/*
 * Reduces the phone and tablet codes to one, the phone going first.
 */
#include "records/contacts/presencedata.h"

int PresenceData::mobileType() const
{
    if (mobilePlatform == 1 || mobilePlatform == 2)
        return mobilePlatform;
    // An unlisted phone code such as 3 gives 0, even beside a valid tablet code.
    if (mobilePlatform != 0)
        return 0;
    if (padPlatform == 1 || padPlatform == 2)
        return padPlatform;
    return 0;
}
