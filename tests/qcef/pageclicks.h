#pragma once

#include <QPoint>
#include <QString>

class QCefView;
class QWidget;

// Real mouse clicks on elements of a view's main page, sent to the page
// widget's input proxy as a user's would be.
class PageClicks
{
public:
    // The centre of the element with that id in the page widget, or (-1, -1).
    static QPoint centreOf(QCefView *view, const QString &elementId);
    static QWidget *inputOf(QCefView *view);
    // Clicks the element; false when it or the input widget is missing.
    static bool click(QCefView *view, const QString &elementId,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};
