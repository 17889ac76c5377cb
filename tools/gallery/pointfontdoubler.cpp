#include "pointfontdoubler.h"

#include <QEvent>
#include <QFont>
#include <QVariant>
#include <QWidget>

namespace {

// The point sizes a widget's font was last given and doubled to: seeing
// either again (the same font set again, a copy of it with another weight,
// or a style sheet whose size wins over the widget's own) doubles nothing.
const char kSeenPointSize[] = "galleryPointSizeSeen";
const char kDoubledPointSize[] = "galleryPointSizeDoubled";

} // namespace

bool PointFontDoubler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FontChange || !watched->isWidgetType() || m_doubling)
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    QFont font = widget->font();
    const qreal points = font.pointSizeF();
    if (widget->testAttribute(Qt::WA_SetFont) && (font.resolve() & QFont::SizeResolved)
        && points > 0 && widget->property(kSeenPointSize).toReal() != points
        && widget->property(kDoubledPointSize).toReal() != points) {
        font.setPointSizeF(points * 2);
        widget->setProperty(kSeenPointSize, points);
        widget->setProperty(kDoubledPointSize, font.pointSizeF());
        m_doubling = true;
        widget->setFont(font);
        m_doubling = false;
    }
    return QObject::eventFilter(watched, event);
}
