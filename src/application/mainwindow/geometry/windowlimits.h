#pragma once

#include <QRect>

// The main window's size rules that do not depend on its widgets.
class WindowLimits
{
public:
    // The chat list's width from the setting: s(247) unless the setting lies
    // within s(247) .. s(320).
    static int leftWidth(int setting);
    // The narrowest the window gets for that left width.
    static int minimumWidth(int leftWidth);
    // The geometry of the maximised window on a screen; *fullScreenArea is set
    // when the available area covers the screen (a task bar that hides).
    static QRect maximised(const QRect &available, const QRect &screen, bool *fullScreenArea);
    // The normal rectangle brought back within the available area.
    static QRect restored(const QRect &normal, const QRect &available);
};
