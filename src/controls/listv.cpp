/*
 * Turns presses and hovers on rows into a chosen text, area signals or tooltips, depending on the
 * list mode. A press goes to the base view first, then either stores the row's text and emits
 * clicked or is sorted by pressQuickReply. That method and quickReplyTip test the same three
 * static areas in the same order, so a tip agrees with what a press there would do. ListvDelegate
 * paints with these areas too, so changing one moves both the drawing and the hit test.
 */
#include "listv.h"

#include "core/commonfun.h"
#include "listvdelegate.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

namespace {

const QString kListStyle = QStringLiteral(
    "QListView{border-radius:2px;border: 1px solid %1;font-size:12px;font-family:Microsoft YaHei; }"
    "QListView::item{height:30px;}");

// The line height of the icon font at the hover size: the side of the edit and
// discard glyph squares.
int glyphSide()
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(CommonFun::scaleByDpi(14));
    return QFontMetrics(font).height();
}

} // namespace

ListV::ListV(QWidget *parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // A view does not take ownership of its delegate; the parent given here frees it.
    setItemDelegateForColumn(0, new ListvDelegate(this));
    m_styleSheet = CommonFun::scaleStyleSheetByDpi(kListStyle.arg(QStringLiteral("#e0e0e0")));
    setStyleSheet(m_styleSheet);
    // Keeps the list collapsed until something sets another height.
    setFixedHeight(0);
    m_model->clear();
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

void ListV::setTextRole(int role)
{
    m_textRole = role;
}

void ListV::setListMode(int mode)
{
    m_listMode = mode;
}

QString ListV::clickedText() const
{
    return m_clickedText;
}

void ListV::setClickedText(const QString &text)
{
    m_clickedText = text;
}

QRect ListV::textArea(const QRect &row)
{
    return QRect(row.x() + 15, row.y(), row.width() - 80, row.height());
}

QRect ListV::editArea(const QRect &row)
{
    const int side = glyphSide();
    // Example with a glyph side of 16, no DPI scaling and a row 300 wide at x 0: the text area
    // covers 15 to 234, the edit square starts at 248 and the discard square at 274.
    return QRect(row.x() + row.width() - 2 * side - CommonFun::scaleByDpi(20),
                 row.y() + CommonFun::scaleByDpi(8), side, side);
}

QRect ListV::discardArea(const QRect &row)
{
    const int side = glyphSide();
    return QRect(row.x() + row.width() - side - CommonFun::scaleByDpi(10),
                 row.y() + CommonFun::scaleByDpi(8), side, side);
}

void ListV::mousePressEvent(QMouseEvent *event)
{
    // Must come first: the base view makes the pressed row current, and the signals below send
    // currentIndex().
    QListView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    if (m_listMode == PlainList) {
        // Stored before the signal so that a slot on clicked can already read clickedText().
        m_clickedText = index.data(m_textRole).toString();
        emit clicked(currentIndex());
    } else if (m_listMode == QuickReplyList) {
        pressQuickReply(index, event->pos());
    }
}

void ListV::mouseReleaseEvent(QMouseEvent *event)
{
    // The press has already chosen; the base release would report the row a
    // second time.
    if (m_listMode == PlainList || m_listMode == QuickReplyList) {
        // The base release would normally do this reset. Without it, a drag selection begun in
        // mouseMoveEvent would stay active after the button is up.
        setState(NoState);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ListV::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QString tip;
    if (m_listMode == PlainList)
        tip = index.data(m_textRole).toString();
    else if (m_listMode == QuickReplyList)
        tip = quickReplyTip(index, event->pos());
    else
        return;
    // Showing an empty text would hide a tooltip that is already up.
    if (!tip.isEmpty())
        QToolTip::showText(event->globalPos(), tip, this);
}

void ListV::pressQuickReply(const QModelIndex &index, const QPoint &position)
{
    const QString text = index.data(m_textRole).toString();
    // The special rows are recognised by their translated text alone, so rows must be filled with
    // the same translations. A press anywhere on the add row counts as an edit.
    if (text == QObject::tr("addnewreply")) {
        emit signal_pressEditArea(currentIndex());
        return;
    }
    if (text == QObject::tr("notaddnewreply"))
        return;
    // Both this rectangle and the event position are in viewport coordinates, so they compare
    // directly.
    const QRect row = visualRect(index);
    if (textArea(row).contains(position))
        emit signal_pressTextArea(currentIndex());
    else if (editArea(row).contains(position))
        emit signal_pressEditArea(currentIndex());
    else if (discardArea(row).contains(position) && index.data(ListRoles::Discard).toString().isEmpty())
        emit signal_pressThrowArea(currentIndex());
}

QString ListV::quickReplyTip(const QModelIndex &index, const QPoint &position) const
{
    const QString text = index.data(m_textRole).toString();
    if (text == QObject::tr("addnewreply"))
        return text;
    if (text == QObject::tr("notaddnewreply"))
        return QObject::tr("cannotadd");
    const QRect row = visualRect(index);
    // The row may be painted with its reply cut short, so the tip gives it in full.
    if (textArea(row).contains(position))
        return index.data(ListRoles::Reply).toString();
    if (editArea(row).contains(position))
        return QObject::tr("edit");
    if (discardArea(row).contains(position) && index.data(ListRoles::Discard).toString().isEmpty())
        return QObject::tr("discard");
    return QString();
}
