/*
 * Paints a hint bubble from two stored values, a text and a size in design pixels. The setters
 * record them, and paintEvent rebuilds the outline and wraps the text anew at each paint.
 */
#include "tiplabel.h"

#include "core/commonfun.h"

#include <QPainter>
#include <QPainterPath>

TipLabel::TipLabel(QWidget *parent)
    : QLabel(parent)
{
}

void TipLabel::setTipText(const QString &text)
{
    m_tipText = text;
}

void TipLabel::setTipSize(const QSize &size)
{
    setFixedSize(CommonFun::scaleSizeByDpi(size));
    m_tipSize = size;
}

void TipLabel::paintEvent(QPaintEvent *)
{
    const int w = m_tipSize.width();
    const int h = m_tipSize.height();
    QPainter painter(this);
    painter.setPen(QPen(QColor(35, 35, 35, 225), 1));
    painter.setBrush(QColor(50, 50, 50, 216));

    // The bubble is laid out in design pixels and drawn at the screen's scale,
    // so that it keeps holding its scaled text.
    QPainterPath bubble(QPointF(0, 8));
    // The arrow's tip is the point (23, 0); its base spans x 18 to 28 on the body's top edge, at y
    // 8.
    bubble.lineTo(0, h + 8);
    bubble.lineTo(w, h + 8);
    bubble.lineTo(w, 8);
    bubble.lineTo(28, 8);
    bubble.lineTo(23, 0);
    bubble.lineTo(18, 8);
    bubble.lineTo(0, 8);
    painter.save();
    painter.scale(CommonFun::getDpiScale(), CommonFun::getDpiScale());
    painter.drawPath(bubble);
    painter.restore();

    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(CommonFun::scaleByDpi(12));
    painter.setFont(font);
    // The wrap leaves 6 design pixels free: a body 200 wide wraps at 194, scaled. The painter's
    // font must be set before this, as its metrics decide the breaks.
    const QString text = CommonFun::wrapTextToWidth(CommonFun::scaleByDpi(w - 6), m_tipText,
                                                    painter.fontMetrics(), 3);
    painter.setPen(QColor(QStringLiteral("#ffffff")));
    painter.drawText(CommonFun::scaleRectByDpi(QRect(0, 0, w, h + 8)), Qt::AlignCenter, text);
}
