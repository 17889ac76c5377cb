#pragma once

#include "qcefview/qcefviewexport.h"

#include <QString>

// Set on a view, hears its pages' title, address and progress in place of
// the view's signals for them.
class QCEFVIEW_EXPORT CefDisplayHandler
{
public:
    virtual ~CefDisplayHandler() = default;
    virtual void OnTitleChange(const QString &title) = 0;
    virtual void OnAddressChange(const QString &url) = 0;
    virtual void OnLoadingProgressChange(int percent) = 0;
};
