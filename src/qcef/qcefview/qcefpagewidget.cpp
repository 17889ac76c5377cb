/*
 * Shows the page and lets the browser handler's keyboard and context-menu handlers see input
 * first. Keys reach them through an event filter that event() puts on each child widget as it is
 * added. The browser handler is held by a guarded pointer, so once it is gone keys pass through
 * unexamined.
 */
#include "qcefview/qcefpagewidget.h"

#include "qcefview/cefcontextmenuhandler.h"
#include "qcefview/cefkeyboardhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>

QCefPageWidget::QCefPageWidget(QCefViewBrowserHandler *handler, QWidget *parent)
    : QWebEngineView(parent)
    , m_handler(handler)
{ }

bool QCefPageWidget::event(QEvent *event)
{
    // The engine's render widget, where keys arrive, is a child made later.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // The child may still be under construction here, so nothing but its widget flag is read.
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool QCefPageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_handler && m_handler->keyboardHandler()) {
        // True swallows the key: the engine never sees it.
        if (m_handler->keyboardHandler()->OnPreKeyEvent(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void QCefPageWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_handler && m_handler->contextMenuHandler())
        m_handler->contextMenuHandler()->OnBeforeContextMenu(event->pos());
    event->accept(); // no menu of our own
}

void QCefPageWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (page() && page()->url().isLocalFile()) {
        // Refusing the enter event also keeps the later move and drop events away.
        event->ignore();
        return;
    }
    QWebEngineView::dragEnterEvent(event);
}
