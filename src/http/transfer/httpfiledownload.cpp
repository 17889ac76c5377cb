/*
 * Turns down redirects whose URL contains either key name, case-sensitively.
 */
#include "transfer/httpfiledownload.h"

bool HttpFileDownload::acceptRedirect(const QString &url)
{
    return !url.contains(QLatin1String("zorAccessKeyId"))
        && !url.contains(QLatin1String("VESSAAccessKeyId"));
}
