/*
 * Gives a push button a menu made from plain texts. The first addMenuAction creates the menu, and
 * the button filters its own events to open it on a right press. A chosen action comes back
 * through slot_triggerAction, which emits the signal.
 */
#include "cpushbttonwithmenu.h"

#include "cmenuex.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

CPushBttonWithMenu::CPushBttonWithMenu(QWidget *parent)
    : QPushButton(parent)
{
    installEventFilter(this);
}

void CPushBttonWithMenu::addMenuAction(const QString &text)
{
    if (!m_menu) {
        m_menu = new CMenuEx(this);
        connect(m_menu, &QMenu::triggered, this, &CPushBttonWithMenu::slot_triggerAction);
    }
    auto *action = new QAction(text, this);
    m_menu->addAction(action);
    m_actions.insert(text, action);
}

void CPushBttonWithMenu::setActionEnabled(const QString &text, bool enabled)
{
    QAction *action = m_actions.value(text);
    if (action)
        action->setEnabled(enabled);
}

void CPushBttonWithMenu::setRightClickMenu(bool rightClick)
{
    m_rightClickMenu = rightClick;
}

bool CPushBttonWithMenu::isRightClickMenu() const
{
    return m_rightClickMenu;
}

void CPushBttonWithMenu::slot_triggerAction(QAction *action)
{
    if (action)
        emit signal_triggerAction(text(), action->text());
}

bool CPushBttonWithMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && m_rightClickMenu && m_menu && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // exec() runs its own event loop, in which a receiver may delete this button; the guard
        // then keeps the dead object from being touched.
        QPointer<CPushBttonWithMenu> self(this);
        m_menu->exec(QCursor::pos());
        if (!self)
            return true;
    }
    return QPushButton::eventFilter(watched, event);
}
