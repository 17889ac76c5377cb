#pragma once

#include "qcefview/qcefviewexport.h"

class QKeyEvent;

// Set on a view, sees every key press for its page before the page does.
class QCEFVIEW_EXPORT CefKeyboardHandler
{
public:
    virtual ~CefKeyboardHandler() = default;
    // True consumes the key: the page does not get it.
    virtual bool OnPreKeyEvent(const QKeyEvent &event) = 0;
};
