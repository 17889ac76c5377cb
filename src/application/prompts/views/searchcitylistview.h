#pragma once

#include <QListView>
#include <QModelIndex>

// The cities a search found: the row under the mouse shows as chosen, and a
// click picks it (signal_AddCity). GUI thread only.
class SearchCityListView : public QListView
{
    Q_OBJECT

public:
    explicit SearchCityListView(QWidget *parent = nullptr);

signals:
    void signal_AddCity(const QModelIndex &index, bool bClickItem = true);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
