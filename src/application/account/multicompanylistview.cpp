/*
 * Lists companies in rows of one fixed size and reports the card of the row that is clicked.
 * setCompanyList rebuilds the model and two maps keyed by company code, so all three always
 * describe the same list. A click goes from position to item, from the item to its code, and from
 * the code to the card that signal_ItemClicked carries.
 */
#include "multicompanylistview.h"
#include "multicompanylistviewdelegate.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

const int kCompanyRowWidth = 270;
const int kCompanyRowHeight = 50;

} // namespace

MultiCompanyListView::MultiCompanyListView(QWidget *parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this))
    , m_delegate(new MultiCompanyListViewDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionRectVisible(false);
    // The view filters its own events, so eventFilter sees its Enter and Leave before normal
    // handling.
    installEventFilter(this);
}

MultiCompanyListView::~MultiCompanyListView() = default;

void MultiCompanyListView::setCompanyList(const QList<MULTIPLEVCARD> &list)
{
    // Worked out on the first call and kept for the life of the process, so a later change of
    // scale doesn't alter the row size.
    static const QSize rowSize(CommonFun::scaleByDpi(kCompanyRowWidth),
                               CommonFun::scaleByDpi(kCompanyRowHeight));
    // Clearing the model deletes its items, so the pointers in itemMap have to be dropped along
    // with them.
    m_model->clear();
    itemMap.clear();
    cardMap.clear();
    const QString loggedInCode = CommonFun::getCompanyCode();
    for (const MULTIPLEVCARD &card : list) {
        auto *item = new QStandardItem;
        item->setSizeHint(rowSize);
        item->setData(card.companyCode, CompanyCodeRole);
        item->setData(card.companyName, CompanyNameRole);
        // Marks the company the user is logged in to, by comparing codes.
        item->setData(card.companyCode == loggedInCode ? 1u : 0u, CurrentCompanyRole);
        m_model->appendRow(item);
        // A later record with the same code wins the click; both rows stay.
        itemMap.insert(card.companyCode, item);
        cardMap.insert(card.companyCode, card);
    }
    update();
    setFixedHeight(qMin(list.size() * rowSize.height(), maximumHeight()));
}

bool MultiCompanyListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
    else if (event->type() == QEvent::Leave)
        verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    return QListView::eventFilter(watched, event);
}

void MultiCompanyListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // The release handling of the base would start an edit or a drag; the
    // move handling keeps the hover state right.
    QListView::mouseMoveEvent(event);
    // A click below the last row gives an invalid index and emits nothing.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QStandardItem *item = m_model->itemFromIndex(index);
    if (!item)
        return;
    // The code is the only link from row to card. With two records coded A1, named North and then
    // South, a click on either row emits South.
    const QString code = item->data(CompanyCodeRole).toString();
    if (cardMap.contains(code) && itemMap.value(code))
        emit signal_ItemClicked(cardMap.value(code));
}
