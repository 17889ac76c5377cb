#pragma once

#include <QString>
#include <QWidget>

// Sets a style sheet only when it differs from the widget's: Qt re-polishes
// the widget and all its children on every call, also for the same text, and
// the option widgets re-apply their looks often.
inline void applyStyleSheet(QWidget *widget, const QString &styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}
