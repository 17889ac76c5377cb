#pragma once

#include <QString>
#include <QWidget>

// Sets a style sheet only when it differs from the widget's: Qt re-polishes
// the widget and all its children on every call, also for the same text, and
// the option widgets re-apply their looks often.
//
// Qt reads a changed sheet again only in a polished widget. Children of one
// not yet polished may have read its old sheet already (a label does when it
// is made or restyled) and would keep it: a tile chosen before it is first
// shown would show the idle look. Such a widget is polished first, so that
// the change reaches them; a widget without children reads its own sheet
// again when it is polished.
inline void applyStyleSheet(QWidget *widget, const QString &styleSheet)
{
    const QString current = widget->styleSheet();
    if (current == styleSheet)
        return;
    if (!current.isEmpty() && !widget->testAttribute(Qt::WA_WState_Polished)
        && widget->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        widget->ensurePolished();
    widget->setStyleSheet(styleSheet);
}
