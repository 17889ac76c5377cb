#pragma once

#include "bodies/sharefilemessagecontent.h"

// Body of a cloud file (content type 23): the keys and rules of a group
// shared file.
struct CloudFileMessageContent : ShareFileMessageContent
{
};

Q_DECLARE_METATYPE(CloudFileMessageContent)
