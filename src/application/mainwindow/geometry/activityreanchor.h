#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a small widget anchored in its parent goes when the parent changes
// size: it keeps its distance to the nearer edge, or its relative place when
// that distance would pass half the parent.
class ActivityReanchor
{
public:
    // `widget` in the parent's coordinates; `stored` the parent's size when the
    // widget last anchored itself, `current` its size now. A stored size that
    // is empty (the parent was not laid out then) keeps the widget in place.
    static QPoint position(const QRect &widget, const QSize &stored, const QSize &current);
};
