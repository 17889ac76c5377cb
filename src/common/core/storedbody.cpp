/*
 * Sets the Accept-Encoding header to "identity" unless the request already has one.
 */
#include "core/storedbody.h"

#include <QNetworkRequest>

void askForStoredBody(QNetworkRequest *request)
{
    if (!request->hasRawHeader("Accept-Encoding"))
        request->setRawHeader("Accept-Encoding", "identity");
}
