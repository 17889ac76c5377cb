/*
 * Paints four patterned bars just inside the rectangle that a paint event reports and leaves the
 * middle untouched.
 */
#include "core/myrubberband.h"

#include <QPaintEvent>
#include <QPainter>

MyRubberBand::MyRubberBand(QRubberBand::Shape shape, QWidget *parent)
    : QRubberBand(QRubberBand::Rectangle, parent)
{
    Q_UNUSED(shape);
    // On Windows a translucent window also needs the frameless hint added below.
    setAttribute(Qt::WA_TranslucentBackground);
    // Keep the window type QRubberBand chose (a tool tip over the desktop).
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

MyRubberBand::~MyRubberBand() = default;

void MyRubberBand::paintEvent(QPaintEvent *event)
{
    const QRect r = event->rect();
    const QBrush pattern(Qt::Dense4Pattern);
    m_painter = new QPainter(this);
    m_painter->fillRect(QRect(r.topLeft(), QSize(r.width() - 1, 5)), pattern);
    m_painter->fillRect(QRect(r.topLeft(), QSize(5, r.height() - 1)), pattern);
    // QRect::bottom() is the last row itself: with top 0 and height 100 it is 99, so this bar
    // covers rows 94 to 98.
    m_painter->fillRect(QRect(QPoint(r.left(), r.bottom() - 5), QSize(r.width() - 1, 5)), pattern);
    m_painter->fillRect(QRect(QPoint(r.right() - 5, r.top()), QSize(5, r.height() - 1)), pattern);
    m_painter->end();
    // The painter must be gone before the paint event returns.
    delete m_painter;
    m_painter = nullptr;
}
