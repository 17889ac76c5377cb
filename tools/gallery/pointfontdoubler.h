#pragma once

#include <QObject>

// The factor-2 pass's stand-in for a screen of 192 DPI, where Qt draws every
// font given in points twice as large: a widget given a font of its own with
// a point size gets it at twice that size. Fonts in pixels are the program's
// own business (it scales them), and the default font is doubled by the pass.
class PointFontDoubler : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Set while a doubled font is being set: its own change events pass.
    bool m_doubling = false;
};
