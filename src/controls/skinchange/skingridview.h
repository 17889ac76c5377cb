#pragma once

#include <QTableView>

class QStandardItemModel;
class SkinChangeDelegate;

// What the theme grid and the bubble grid share: three columns of thumbnail
// cells under heading rows, no headers, grid lines or selection, the scroll
// bar shown while the mouse is over the grid and the pointing hand over a
// cell. A grid whose choices are switched off (the bubble grid outside bubble
// mode) keeps the arrow cursor and draws no hover frame.
class SkinGridView : public QTableView
{
    Q_OBJECT

public:
    // One thumbnail cell: name, identifier and preview picture.
    struct Cell
    {
        QString name;
        QString identifier;
        QString preview;
    };

    explicit SkinGridView(QWidget *parent = nullptr);

    SkinChangeDelegate *skinDelegate() const { return m_delegate; }

protected:
    // Whether the mouse may choose in this grid now.
    virtual bool choicesEnabled() const { return true; }

    // Sizes the grid to `rowCount` rows of three columns, 190 wide.
    void startRows(int rowCount);
    // A heading row of height 30 whose first cell carries `text`.
    void addHeading(int row, const QString &text);
    // A row of height 180 filled from `cells` starting at `*next`; when they
    // run out the row ends in one cell without data.
    void addCellRow(int row, const QList<Cell> &cells, int *next);
    static bool isHeading(const QModelIndex &cell);
    static QString identifierOf(const QModelIndex &cell);

    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setHoverActive(bool active);

    QStandardItemModel *m_model = nullptr;
    SkinChangeDelegate *m_delegate = nullptr;
};
