#pragma once

#include <QListView>
#include <QModelIndex>

// The chosen cities: a click on a row's remove icon asks to remove that city
// (signal_remove(index, true)) while more than one is chosen; any other click
// on a row reports the row with false. The row whose icon is under the mouse
// carries role IconHoverRole. Works with CityDelegate on a
// QStandardItemModel. GUI thread only.
class CityListView : public QListView
{
    Q_OBJECT

public:
    enum Roles {
        IconHoverRole = 33, // bool
    };

    explicit CityListView(QWidget *parent = nullptr);

signals:
    void signal_remove(const QModelIndex &index, bool bRemove);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect iconRect(const QModelIndex &index) const;
    void setHover(const QModelIndex &index, bool over);
    void clearHover();

    QPersistentModelIndex m_hoverIndex;
};
