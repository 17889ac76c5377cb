#pragma once

#include <QProxyStyle>

// The menu style of CMenuEx: Qt's common style, with menus that scroll when
// they are taller than the screen (15-pixel scroller arrows) and follow the
// mouse. One per menu.
class ScrollingMenuStyle : public QProxyStyle
{
public:
    ScrollingMenuStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
