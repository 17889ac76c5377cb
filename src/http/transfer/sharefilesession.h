#pragma once

#include "core/chttpsession.h"

// The session of the group shared-file client: redirects reach the client,
// which looks at their target itself (a listing that the service sends to the
// login page asks the passport server to refresh).
class ShareFileSession : public CHttpSession
{
    Q_OBJECT

public:
    using CHttpSession::CHttpSession;

    bool acceptRedirect(const QString &url) override;
};
