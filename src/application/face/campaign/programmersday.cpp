/*
 * Shows a picture in a frameless tool window that stays near its parent, can be dragged and
 * reports a click. Its place rests on m_parentOffset, the distance between the two frames'
 * top-left corners: a drag renews it, and followParent uses it together with the parent's last
 * known size, m_parentRect. The parent's hide and show events arrive through the event filter, and
 * m_waitsForParent remembers that the button has to come back.
 */
#include "programmersday.h"
#include "ui_programmersday.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "platform.h"

#include <QMouseEvent>
#include <QBitmap>
#include <QPixmap>
#include <QRegion>
#include <QStyle>

ProgrammersDay::ProgrammersDay(QString title, QString url, QString icon, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ProgrammersDay)
    , m_url(std::move(url))
    , m_icon(std::move(icon))
    , m_title(std::move(title))
{
    ui->setupUi(this);
    setWindowTitle(tr("ProgrammersDay"));
    if (parent)
        updateParentOffset();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    // Without a compositor a translucent window shows black where the
    // picture is clear: the window takes the picture's shape instead.
    const bool composited = Platform::hasCompositor();
    if (composited)
        setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        m_parentRect = parent->rect();
        // A top-level child is not hidden with its parent: the button follows it.
        parent->installEventFilter(this);
    }
    CommonFun::scaleWidgetByDpi(this);
    // Without a readable picture the window is still made, but its label gets no picture and no
    // mask is set.
    const QPixmap picture = BoundedImageReader::readPixmap(m_icon);
    if (picture.isNull())
        return;
    // Keeping the proportions can leave the picture smaller than the label in one direction, which
    // is why its place is worked out below for the mask.
    const QPixmap shown
        = picture.scaled(ui->label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->label->setPixmap(shown);
    if (composited || !shown.hasAlphaChannel())
        return;
    // The label fills the window and places its picture by its alignment.
    const QRect placed
        = QStyle::alignedRect(layoutDirection(), ui->label->alignment(), shown.size(), rect());
    // The mask starts at the picture's own corner and must move to where the label draws it, or it
    // would cut the picture off.
    setMask(QRegion(shown.mask()).translated(placed.topLeft()));
}

ProgrammersDay::~ProgrammersDay()
{
    delete ui;
}

void ProgrammersDay::updateParentOffset()
{
    if (QWidget *parent = parentWidget())
        m_parentOffset = frameGeometry().topLeft() - parent->frameGeometry().topLeft();
}

void ProgrammersDay::followParent(QWidget *parent)
{
    if (!parent)
        return;
    const QRect grown = parent->rect();
    const QPoint frame = parent->frameGeometry().topLeft();
    // Example: in a parent 1000 wide, a button 100 wide at offset 850 has 50 to its right, less
    // than 850. When the parent grows to 1200, x becomes frame.x() + 1200 - 150, an offset of
    // 1050, and the gap is 50 again.
    const int ox = m_parentOffset.x();
    const int oy = m_parentOffset.y();
    // Nearer the right edge: keep the distance to it; else to the left one.
    const int x = m_parentRect.width() - ox - width() < ox
        ? frame.x() + grown.width() + (ox - m_parentRect.width())
        : frame.x() + ox;
    // The vertical test leaves the widget's own height out.
    const int y = m_parentRect.height() - oy < oy
        ? frame.y() + grown.height() + (oy - m_parentRect.height())
        : frame.y() + oy;
    move(x, y);
    // Only now, as the sums above need the old size; the offset is taken again after the move.
    // Both are the base for the next resize.
    m_parentRect = grown;
    updateParentOffset();
}

void ProgrammersDay::showWithParent()
{
    QWidget *parent = parentWidget();
    // With a hidden parent the wish is only noted; the event filter shows the button when the
    // parent's Show event comes.
    if (parent && !parent->isVisible()) {
        m_waitsForParent = true;
        return;
    }
    m_waitsForParent = false;
    show();
}

bool ProgrammersDay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // A button that was not visible is not marked, so the parent's return does not bring up
        // one that was never shown.
        if (event->type() == QEvent::Hide && isVisible()) {
            m_waitsForParent = true;
            hide();
        } else if (event->type() == QEvent::Show && m_waitsForParent) {
            m_waitsForParent = false;
            show();
        }
    }
    // The filter only watches: the event goes on through the base class.
    return QWidget::eventFilter(watched, event);
}

void ProgrammersDay::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    // Measured from the frame's corner, so that the same spot of the button stays under the
    // pointer during the drag.
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    m_pressPosition = event->globalPos();
    m_moved = false;
    m_dragging = true;
}

void ProgrammersDay::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_dragging)
        return;
    QPoint target = event->globalPos() - m_dragOffset;
    if (QWidget *parent = parentWidget()) {
        const int px = parent->x();
        const int py = parent->y();
        // Keeps the button within the parent: with the parent at x 100 and 800 wide, a button 60
        // wide stays between 100 and 840. The right and bottom tests come last and win where the
        // parent is smaller than the button.
        if (px >= target.x())
            target.setX(px);
        if (target.x() + width() >= px + parent->width())
            target.setX(px + parent->width() - width());
        if (py >= target.y())
            target.setY(py);
        if (target.y() + height() >= py + parent->height())
            target.setY(py + parent->height() - height());
        move(target);
        // The dragged place becomes the offset that followParent keeps from now on.
        m_parentOffset = target - parent->frameGeometry().topLeft();
    } else {
        move(target);
    }
    m_moved = event->globalPos() != m_pressPosition;
}

void ProgrammersDay::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_moved) {
        // A press released where it began (or moved back there) is a click.
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
        emit signal_clickActivityWidget(m_title, m_url);
        return;
    }
    // Releasing another button in the middle of a drag leaves the drag running.
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_moved = false;
    }
}
