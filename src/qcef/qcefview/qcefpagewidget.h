#pragma once

#include <QPointer>
#include <QWebEngineView>

class QCefViewBrowserHandler;

// The widget that shows a view's main page: no context menu unless the view
// was given a handler for it, keys pass the view's keyboard handler first, and
// nothing is dropped on a page loaded from a local file.
class QCefPageWidget : public QWebEngineView
{
    Q_OBJECT

public:
    QCefPageWidget(QCefViewBrowserHandler *handler, QWidget *parent);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    QPointer<QCefViewBrowserHandler> m_handler;
};
