/*
 * Swaps the label between plain text and a link as the pointer enters and leaves, and reports a
 * left-button release.
 */
#include "hotlabel.h"

#include <QMouseEvent>

HotLabel::HotLabel(QWidget *parent)
    : QLabel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HotLabel"));
    resize(400, 300);
    QMetaObject::connectSlotsByName(this);
}

void HotLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // text() is read at release time, so while the pointer is over the label the signal carries
    // the whole anchor markup.
    if (event->button() == Qt::LeftButton)
        emit signal_clickNameLabel(text());
    QLabel::mouseReleaseEvent(event);
}

void HotLabel::enterEvent(QEvent *event)
{
    setText(QStringLiteral("<a href=\"#\">") + tr("modifyhotkey").toHtmlEscaped()
            + QStringLiteral("</a>"));
    QLabel::enterEvent(event);
}

void HotLabel::leaveEvent(QEvent *event)
{
    setText(tr("modifyhotkey"));
    QLabel::leaveEvent(event);
}
