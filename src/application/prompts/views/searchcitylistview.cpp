/*
 * Makes the current row follow the mouse and reports the row under a released button, after
 * QListView has handled each event.
 */
#include "searchcitylistview.h"

#include <QMouseEvent>

SearchCityListView::SearchCityListView(QWidget *parent)
    : QListView(parent)
{
    setStyleSheet(QStringLiteral(
        "QListView{border-radius:2px; background-color: #ffffff; border: 1px solid #585858;}"
        "QListView::item{color:#585858;font-size: 12px;font-family:Microsoft YaHei;"
        "min-width:70px;height:30px;}"
        "QListView::item:hover {background-color: #bee0a0;}"
        "QListView::item:selected {background-color: #bee0a0;}"));
}

void SearchCityListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    // Over empty space the index is invalid, which clears the current row.
    setCurrentIndex(indexAt(event->pos()));
}

void SearchCityListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // Looked up after the base class ran, so the index fits the model as its handlers left it.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        emit signal_AddCity(index, true);
}
