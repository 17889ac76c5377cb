/*
 * Refuses every redirect, whatever its target, and leaves it to the client.
 */
#include "transfer/sharefilesession.h"

bool ShareFileSession::acceptRedirect(const QString &url)
{
    Q_UNUSED(url)
    return false;
}
