#pragma once

#include "qcefview/qcefviewexport.h"

// Kept for the plug-ins that set one: downloads always follow the view's own
// rule (ask where to save), whatever is set.
class QCEFVIEW_EXPORT CefDownloadHandler
{
public:
    virtual ~CefDownloadHandler() = default;
};
