#pragma once

#include <QModelIndex>
#include <QTreeView>

class QStandardItem;

// A tree of requests whose rows carry a small delete area, drawn by the
// owner's delegate, which stores the area's rectangle in the row (role
// DeleteAreaRole). The view tracks the mouse over each row's area (role
// DeleteHoverRole), ignores presses and releases on rows marked inactive
// (role InactiveRole), and reports a left click on a row's delete area.
// The model must be a QStandardItemModel. GUI thread only.
class ReQuestTree : public QTreeView
{
    Q_OBJECT

public:
    enum Roles {
        InactiveRole = Qt::UserRole + 7, // bool
        DeleteAreaRole = Qt::UserRole + 10, // QRect, view coordinates
        DeleteHoverRole = Qt::UserRole + 32, // bool, written by the view
    };

    explicit ReQuestTree(QWidget *parent = nullptr);

signals:
    void signal_delindex(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The active row's item at a position; null for empty space, a missing
    // item or an inactive row.
    QStandardItem *activeItemAt(const QPoint &position, QModelIndex *index) const;
};
