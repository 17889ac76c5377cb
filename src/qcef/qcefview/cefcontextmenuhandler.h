#pragma once

#include "qcefview/qcefviewexport.h"

#include <QPoint>

// Set on a view, takes over the page's context-menu requests: without one no
// menu is ever shown.
class QCEFVIEW_EXPORT CefContextMenuHandler
{
public:
    virtual ~CefContextMenuHandler() = default;
    // A menu was asked for at this point of the page widget.
    virtual void OnBeforeContextMenu(const QPoint &position) = 0;
};
