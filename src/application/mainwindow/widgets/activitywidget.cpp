/*
 * Shows a picture that can be dragged inside its parent and signals clicks. A left press stores
 * the grab offset, moves use it to place the widget, and the release clears it. The parent's last
 * known rectangle both limits the drag and serves reanchor() as the old size.
 */
#include "activitywidget.h"

#include "ui_activitywidget.h"

#include "geometry/activityreanchor.h"
#include "core/commonfun.h"

#include <QMouseEvent>
#include <QPixmap>

ActivityWidget::ActivityWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ActivityWidget)
{
    ui->setupUi(this);
    setWindowTitle(tr("ActivityWidget"));
    if (parent)
        m_parentRect = parent->rect();
    // Scaled before the picture is loaded, because the picture is fitted to the label's size.
    CommonFun::scaleWidgetByDpi(this);
    const QPixmap picture(QStringLiteral("Resources/images/icon/keim_fudai.png"));
    ui->label->setPixmap(
        picture.scaled(ui->label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

ActivityWidget::~ActivityWidget()
{
    delete ui;
}

void ActivityWidget::reanchor(QWidget *parent)
{
    if (!parent)
        return;
    const QRect current = parent->rect();
    // The old size is needed here, so m_parentRect is replaced only afterwards.
    move(ActivityReanchor::position(geometry(), m_parentRect.size(), current.size()));
    m_parentRect = current;
}

void ActivityWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        // Global minus parent coordinates, so subtracting it later gives parent coordinates:
        // cursor 620 and widget x 100 store 520, and a cursor at 650 moves the widget to 130.
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_nOffsetX = offset.x();
        m_nOffsetY = offset.y();
    }
    emit signal_clickActivityWidget();
}

void ActivityWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Both offsets at 0 stand for no drag in progress.
    if (m_nOffsetX == 0 && m_nOffsetY == 0)
        return;
    QPoint target = event->globalPos() - QPoint(m_nOffsetX, m_nOffsetY);
    const int rightmost = m_parentRect.x() + m_parentRect.width() - width();
    const int lowest = m_parentRect.y() + m_parentRect.height() - height();
    target.setX(qBound(0, target.x(), qMax(0, rightmost)));
    target.setY(qBound(0, target.y(), qMax(0, lowest)));
    move(target);
    m_bDragged = true;
}

void ActivityWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_bDragged)
        emit signal_clickActivityWidget();
    if (event->button() == Qt::LeftButton) {
        m_nOffsetX = 0;
        m_nOffsetY = 0;
        m_bDragged = false;
    }
}
