#pragma once

#include "core/chttpsession.h"

// The first-step session of the file and picture transfers: the IM centre
// announces a stored file as a redirect to a signed storage URL, which this
// session hands back to its client instead of following.
class HttpFileDownload : public CHttpSession
{
    Q_OBJECT

public:
    using CHttpSession::CHttpSession;

    // False for a signed storage URL (it names "zorAccessKeyId" or
    // "VESSAAccessKeyId"): the redirect reply itself is delivered.
    bool acceptRedirect(const QString &url) override;
};
