/*
 * Sets up the table that the theme and bubble grids build on and handles hovering. A derived class
 * calls startRows first and then addHeading or addCellRow row by row, because a row's height can
 * only be set once the row exists. On entering and leaving, the view switches the delegate's
 * hoverActive flag, which decides whether a frame is painted.
 */
#include "skinchange/skingridview.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "skinchange/skinchangedelegate.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

const QString kTransparentTable = QStringLiteral("QTableView{background-color:transparent;}");

} // namespace

// A table view takes ownership of neither its model nor its delegate; both have the view as parent
// and are deleted with it.
SkinGridView::SkinGridView(QWidget *parent)
    : QTableView(parent)
    , m_model(new QStandardItemModel(this))
    , m_delegate(new SkinChangeDelegate(this))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    // The view learns from hover events which cell is under the mouse and passes that on as
    // State_MouseOver, which the delegate tests.
    viewport()->setAttribute(Qt::WA_Hover);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(m_delegate);
    m_model->setColumnCount(3);
    setModel(m_model);
}

void SkinGridView::startRows(int rowCount)
{
    m_model->setRowCount(rowCount);
    for (int column = 0; column < 3; ++column)
        setColumnWidth(column, CommonFun::scaleByDpi(190));
}

void SkinGridView::addHeading(int row, const QString &text)
{
    // All three cells carry the flag, so a click anywhere in the row counts as one on a heading.
    for (int column = 0; column < 3; ++column) {
        auto *item = new QStandardItem;
        item->setData(true, SkinChangeDelegate::HeaderFlagRole);
        if (column == 0)
            item->setData(text, SkinChangeDelegate::HeaderTextRole);
        m_model->setItem(row, column, item);
    }
    setRowHeight(row, CommonFun::scaleByDpi(30));
}

void SkinGridView::addCellRow(int row, const QList<Cell> &cells, int *next)
{
    for (int column = 0; column < 3; ++column) {
        auto *item = new QStandardItem;
        m_model->setItem(row, column, item);
        // The counter belongs to the caller and runs on from row to row. With 7 cells the third
        // row holds one; column 1 then gets an item without data and column 2 no item, and both
        // yield an empty identifier.
        if (*next >= cells.size())
            break;
        const Cell &cell = cells.at((*next)++);
        item->setData(false, SkinChangeDelegate::HeaderFlagRole);
        item->setData(cell.name, SkinChangeDelegate::NameRole);
        item->setData(cell.identifier, SkinChangeDelegate::IdentifierRole);
        item->setData(cell.preview, SkinChangeDelegate::PreviewRole);
    }
    setRowHeight(row, CommonFun::scaleByDpi(180));
}

bool SkinGridView::isHeading(const QModelIndex &cell)
{
    return cell.data(SkinChangeDelegate::HeaderFlagRole).toBool();
}

QString SkinGridView::identifierOf(const QModelIndex &cell)
{
    return cell.data(SkinChangeDelegate::IdentifierRole).toString();
}

void SkinGridView::enterEvent(QEvent *event)
{
    verticalScrollBar()->setStyleSheet(kTransparentTable + SCROLLBAR_STYLE_ENTER);
    if (!choicesEnabled())
        return;
    setHoverActive(true);
    QTableView::enterEvent(event);
}

void SkinGridView::leaveEvent(QEvent *event)
{
    verticalScrollBar()->setStyleSheet(kTransparentTable + SCROLLBAR_STYLE_LEAVE);
    // Cleared without asking choicesEnabled, so a hover begun before the choices were switched off
    // ends too.
    setHoverActive(false);
    QTableView::leaveEvent(event);
}

void SkinGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!indexAt(event->pos()).isValid())
        return;
    if (!choicesEnabled()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    viewport()->setCursor(Qt::PointingHandCursor);
    QTableView::mouseMoveEvent(event);
}

void SkinGridView::setHoverActive(bool active)
{
    m_delegate->hoverActive = active;
    viewport()->update();
}
