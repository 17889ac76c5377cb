/*
 * Paints a panel in three layers, each over the last: a nearly transparent underlay, the rounded
 * body in the skin's color10 and a thin border. Sizes go through the DPI scaling at each paint,
 * while the colour comes from the skin copy.
 */
#include "basemainformex.h"

#include "core/commonfun.h"

#include <QPainter>

BaseMainFormEx::BaseMainFormEx(QWidget *parent)
    : QWidget(parent)
    , m_skin(CommonFun::getCurrentSkin())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BaseMainFormEx"));
    resize(400, 300);
    QMetaObject::connectSlotsByName(this);
}

void BaseMainFormEx::setSkinData(const SysUIData &skin)
{
    m_skin = skin;
    repaint();
}

void BaseMainFormEx::setTitleHeight(int px)
{
    m_titleHeight = CommonFun::scaleByDpi(px);
}

void BaseMainFormEx::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const int one = CommonFun::scaleByDpi(1);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const QColor underlay(0, 0, 0, 1);
    painter.setPen(underlay);
    painter.setBrush(underlay);
    painter.drawRect(0, 0, w + CommonFun::scaleByDpi(2), h + CommonFun::scaleByDpi(2));

    // A QRect made from two points includes both: with a width of 400 and a scaled unit of 1 it
    // spans 1 to 398, leaving one pixel free on each side.
    const QRect body(QPoint(one, one), QPoint(w - 2 * one, h - 2 * one));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(m_skin.color10));
    const int radius = CommonFun::scaleByDpi(3);
    painter.drawRoundedRect(body, radius, radius);

    painter.setPen(QPen(QColor(0, 0, 0, 70), one));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, one, one);
}
