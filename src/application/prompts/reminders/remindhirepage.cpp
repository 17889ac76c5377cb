/*
 * Draws one picture, loaded once at construction, stretched over a page of fixed size.
 */
#include "remindhirepage.h"

#include "core/commonfun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

namespace {

const QSize &hirePageSize()
{
    // Scaled on the first call and then kept, so the widget's size and the painted rectangle
    // always agree, and a later change of scale has no effect here.
    static const QSize size(CommonFun::scaleByDpi(880), CommonFun::scaleByDpi(610));
    return size;
}

} // namespace

RemindHirePage::RemindHirePage(QWidget *parent)
    : QWidget(parent)
    , m_background(QFileInfo(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/Resources/images/Reminder/hirePage.png"))
                       .absoluteFilePath())
{
    setFixedSize(hirePageSize());
}

void RemindHirePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), hirePageSize()), m_background);
}
