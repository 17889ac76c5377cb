#pragma once

#include "bodies/plainmessagecontent.h"

// A second body kind whose body is its text, read and written exactly like
// PlainMessageContent; the plug-ins choose the messages that use it.
struct RawMessageContent : PlainMessageContent
{
};

Q_DECLARE_METATYPE(RawMessageContent)
