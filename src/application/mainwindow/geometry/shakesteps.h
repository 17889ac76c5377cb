#pragma once

#include <QPoint>

// The positions of the window's shake: ten ticks around a base position.
class ShakeSteps
{
public:
    static constexpr int kTicks = 10;

    // Where the window stands after tick `count` (1 .. kTicks); the last tick
    // puts it back on the base.
    static QPoint position(const QPoint &base, int count);
};
