/*
 * Builds a drop-down selector from a line edit, an arrow button inside it and a separate popup
 * list whose model holds the rows. A press on the edit or the arrow toggles the list; the list's
 * signals come to the slots here, which put the choice in the edit and pass it on as row and text.
 * Row texts are stored and read under one data role, m_textRole. Two positions are kept: the
 * list's own index, behind currentIndex(), and m_currentRow, behind currentText(). m_elideWidth
 * remembers the width a chosen text was cut to, so that showEvent can cut it again.
 */
#include "comboboxex.h"
#include "ui_comboboxex.h"

#include "ciconbuttonex.h"
#include "core/commonfun.h"
#include "editlengthguard.h"
#include "listv.h"
#include "records/account/sysuidata.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {

const QString kEditTemplate =
    QStringLiteral("QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;}");
const QString kEditHoverTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
const QString kDropGlyph(QChar(0xE63B));
constexpr int kRowHeight = 30;
constexpr int kMaxPopupHeight = 152;

// The cast is unchecked: the list's model has to be a QStandardItemModel, or the insertions and
// removals below are undefined behaviour.
QStandardItemModel *itemModel(ListV *list)
{
    return static_cast<QStandardItemModel *>(list->model());
}

} // namespace

ComboboxEx::ComboboxEx(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ComboboxEx)
    , m_list(std::make_unique<ListV>())
    , m_textRole(ListRoles::Text)
{
    ui->setupUi(this);
    // The form's size is in 96-dpi pixels: the combo keeps room for its text
    // at every scale where its owner gives it no width.
    resize(CommonFun::scaleSizeByDpi(size()));
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::NoFocus);

    // The list is a top-level window without a parent: it can reach past the combo's edges, and
    // m_list alone owns it.
    m_list->setWindowFlags(Qt::Popup);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without mouse tracking the view emits entered() only while a button is held, and highlighted
    // would not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoScroll(false);
    m_list->setWordWrap(false);
    m_list->setAutoScrollMargin(8);
    m_list->installEventFilter(this);

    applySkin();

    ui->lineEdit->setFrame(false);
    ui->lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    ui->lineEdit->setReadOnly(true);
    ui->lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    ui->lineEdit->installEventFilter(this);

    m_dropButton = new CIconButtonEx(this);
    m_dropButton->setObjectName(QStringLiteral("dropButton"));
    m_dropButton->setCursor(Qt::ArrowCursor);
    m_dropButton->setIconText(kDropGlyph, 8, 0);
    m_dropButton->setEnabled(true);
    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->setContentsMargins(0, 0, 1, 0);
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_dropButton);
    ui->lineEdit->setLayout(buttonLayout);
    keepDropButtonSize();

    connect(ui->lineEdit, &QLineEdit::editingFinished, this, &ComboboxEx::slot_editingFinished);
    connect(m_dropButton, &CIconButtonEx::clicked, this, &ComboboxEx::slot_listViewShow);
    connect(m_list.get(), &ListV::clicked, this, &ComboboxEx::slot_clicked);
    connect(m_list.get(), &ListV::activated, this, &ComboboxEx::slot_activated);
    connect(m_list.get(), &ListV::entered, this, &ComboboxEx::slot_hovered);
    connect(m_list.get(), &ListV::signal_pressEditArea, this, &ComboboxEx::slot_pressEditArea);
    connect(m_list.get(), &ListV::signal_pressThrowArea, this, &ComboboxEx::slot_pressThrowArea);
    connect(m_list.get(), &ListV::signal_pressTextArea, this, &ComboboxEx::slot_pressTextArea);
}

ComboboxEx::~ComboboxEx()
{
    // Closing the window takes the focus from the edit, whose editingFinished
    // would then reach a combo without its list.
    disconnect(ui->lineEdit, nullptr, this, nullptr);
    // The form object holds plain pointers; the child widgets go with the QWidget base, and the
    // list with its unique_ptr after this body.
    delete ui;
}

// Reads the skin anew on each call, so a skin changed in the meantime shows when the pointer next
// enters or leaves the combo.
void ComboboxEx::applySkin()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    QFont font = ui->lineEdit->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->lineEdit->setFont(font);
    ui->lineEdit->setStyleSheet(kEditTemplate.arg(skin.color59, skin.color60)
                                + kEditHoverTemplate.arg(skin.color61));
}

// Equal minimum and maximum sizes pin the button, and the edit's right text margin is the button's
// width, so the text ends before the arrow.
void ComboboxEx::keepDropButtonSize()
{
    const QSize buttonSize = CommonFun::scaleSizeByDpi(QSize(20, 20));
    m_dropButton->setMinimumSize(buttonSize);
    m_dropButton->setMaximumSize(buttonSize);
    ui->lineEdit->setTextMargins(0, 1, buttonSize.width(), 1);
}

void ComboboxEx::showEvent(QShowEvent *event)
{
    // An owner that scales its named children for the screen would scale the
    // button a second time, over the text: its size is the combo's own.
    keepDropButtonSize();
    QWidget::showEvent(event);
    // The chosen text was elided to the width the combo had when it was
    // chosen; an owner scaled since gives it another.
    if (m_elideWidth < 0 || !isValidRow(m_currentRow))
        return;
    const QString text = itemText(m_currentRow);
    const QFontMetrics metrics = ui->lineEdit->fontMetrics();
    // The edit counts as showing the row if it holds the row's text cut to the old width, so this
    // test has to come before m_elideWidth changes.
    if (ui->lineEdit->text() != metrics.elidedText(text, Qt::ElideRight, m_elideWidth))
        return; // a text set by other means
    // At 96 dpi, an edit that was 100 pixels wide at the choice and is 150 now takes the width
    // from 80 to 130.
    m_elideWidth = programmaticElideWidth();
    ui->lineEdit->setText(metrics.elidedText(text, Qt::ElideRight, m_elideWidth));
}

int ComboboxEx::editWidth() const
{
    // Before the combo is first shown the edit has not been laid out yet.
    ui->horizontalLayout->activate();
    return ui->lineEdit->width();
}

int ComboboxEx::programmaticElideWidth() const
{
    // The edit's width is already in screen pixels; only the room for the
    // arrow is scaled.
    return editWidth() - CommonFun::scaleByDpi(20);
}

bool ComboboxEx::isValidRow(int row) const
{
    return row >= 0 && row < count();
}

// The list gets the same role as the combo, so both look for a row's text in one place.
void ComboboxEx::useTextRole(int role)
{
    m_textRole = role;
    m_list->setTextRole(role);
}

// Makes the list as tall as all its rows, 30 units each before scaling: 5 rows give 150. Each
// insertion and each removeItem comes here, so setPopupHeight has to be called after the rows are
// filled in.
void ComboboxEx::fitListToRows()
{
    m_list->setFixedHeight(CommonFun::scaleByDpi(count() * kRowHeight));
}

void ComboboxEx::addItem(const QString &text, const QVariant &role)
{
    insertItem(count(), text, role);
}

// Empty texts are skipped, so rows can differ from positions in texts: "a", "", "b" become rows 0
// and 1 of an empty list.
void ComboboxEx::addItems(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            addItem(text, ListRoles::Text);
    }
}

// role is the number of the data role that stores the text, not data belonging to the row. It
// becomes the role of the whole combo, so all rows have to share it: a row stored only under
// another role reads as empty.
void ComboboxEx::insertItem(int row, const QString &text, const QVariant &role)
{
    useTextRole(role.toInt());
    auto *item = new QStandardItem;
    item->setData(text, m_textRole);
    // The position is clamped: with 3 rows, -1 inserts at 0 and 9 appends at 3. The model takes
    // ownership of the item.
    itemModel(m_list.get())->insertRow(qBound(0, row, count()), item);
    fitListToRows();
}

void ComboboxEx::removeItem(int row)
{
    if (!isValidRow(row))
        return;
    itemModel(m_list.get())->removeRow(row);
    fitListToRows();
}

// Drops the given row and all after it: from row 2 of 5 it removes 3. The list's height stays,
// unlike in removeItem.
void ComboboxEx::removeItemsFrom(int row)
{
    if (!isValidRow(row))
        return;
    itemModel(m_list.get())->removeRows(row, count() - row);
}

void ComboboxEx::clear()
{
    itemModel(m_list.get())->removeRows(0, count());
}

void ComboboxEx::clearEditText()
{
    ui->lineEdit->clear();
    // With -1, currentText() is empty and showEvent does not touch the edit. The list's own
    // current index stays.
    m_currentRow = -1;
}

int ComboboxEx::count() const
{
    return m_list->model()->rowCount();
}

// Reads the list's index, not m_currentRow. Without a current index it returns 0, so 0 can also
// mean an empty list or no choice yet.
int ComboboxEx::currentIndex() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : 0;
}

QString ComboboxEx::currentText() const
{
    return itemText(m_currentRow);
}

// A row outside the list gives an invalid index and so an empty text; currentText() relies on this
// while m_currentRow is -1.
QString ComboboxEx::itemText(int row) const
{
    return m_list->model()->index(row, m_list->modelColumn()).data(m_textRole).toString();
}

QVariant ComboboxEx::itemData(int row, int role) const
{
    return m_list->model()->index(row, m_list->modelColumn()).data(role);
}

bool ComboboxEx::setItemData(int row, const QVariant &value, int role)
{
    const QModelIndex index = m_list->model()->index(row, m_list->modelColumn());
    if (!index.isValid())
        return false;
    return m_list->model()->setData(index, value, role);
}

void ComboboxEx::setItemText(int row, const QString &text)
{
    const QModelIndex index = m_list->model()->index(row, m_list->modelColumn());
    if (index.isValid())
        m_list->model()->setData(index, text, Qt::EditRole);
}

// Asks for a single hit from the first row on, so the lowest of several equal rows wins; -1 means
// none.
int ComboboxEx::findData(const QVariant &value, int role, Qt::MatchFlags flags) const
{
    const QModelIndexList hits = m_list->model()->match(
        m_list->model()->index(0, m_list->modelColumn()), role, value, 1, flags);
    return hits.isEmpty() ? -1 : hits.first().row();
}

int ComboboxEx::findText(const QString &text, Qt::MatchFlags flags) const
{
    return findData(text, m_textRole, flags);
}

// Sets both positions and the edit but, unlike a click, emits none of the combo's own signals. The
// row is not checked: -1 clears the list's index and empties the edit.
void ComboboxEx::setCurrentIndex(int row)
{
    m_list->setCurrentIndex(m_list->model()->index(row, m_list->modelColumn()));
    m_currentRow = row;
    // Kept so that later clicks cut their text to the same width and showEvent can recognise it.
    m_elideWidth = programmaticElideWidth();
    ui->lineEdit->setText(
        ui->lineEdit->fontMetrics().elidedText(itemText(row), Qt::ElideRight, m_elideWidth));
}

// Changes the shown text alone; m_currentRow and the list's index stay. At 96 dpi an edit of 150
// pixels leaves the text 125.
void ComboboxEx::setEditText(const QString &text)
{
    const int width = editWidth() - CommonFun::scaleByDpi(25);
    ui->lineEdit->setText(ui->lineEdit->fontMetrics().elidedText(text, Qt::ElideRight, width));
}

void ComboboxEx::setLineEditText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void ComboboxEx::setTextRole(int role)
{
    m_textRole = role;
}

void ComboboxEx::setListMode(int mode)
{
    m_list->setListMode(mode);
}

void ComboboxEx::setPopupEnabled(bool enabled)
{
    m_popupEnabled = enabled;
}

void ComboboxEx::setDropButtonEnabled(bool enabled)
{
    m_dropButton->setEnabled(enabled);
}

// The height is given unscaled; 2 is added and the sum capped at 152, so 100 gives 102 and 200
// gives 152.
void ComboboxEx::setPopupHeight(int height)
{
    m_list->setFixedHeight(CommonFun::scaleByDpi(qMin(height + 2, kMaxPopupHeight)));
}

void ComboboxEx::setVerticalScrollEnabled(bool on)
{
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoScroll(on);
    m_list->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// QWidget::setFixedWidth is not virtual: a call through a QWidget pointer would bypass this one
// and leave the edit as it is. The width is used unscaled.
void ComboboxEx::setFixedWidth(int width)
{
    ui->lineEdit->setFixedWidth(width);
    QWidget::setFixedWidth(width);
}

void ComboboxEx::setWidth(int width)
{
    QWidget::setFixedWidth(width);
}

void ComboboxEx::setFont(const QFont &font)
{
    ui->lineEdit->setFont(font);
    m_list->setFont(font);
}

void ComboboxEx::setFrame(bool frame)
{
    ui->lineEdit->setFrame(frame);
}

void ComboboxEx::setMaxLength(int length)
{
    EditLengthGuard::apply(ui->lineEdit, length);
}

void ComboboxEx::setModelColumn(int column)
{
    m_list->setModelColumn(column);
}

QAbstractItemModel *ComboboxEx::model() const
{
    return m_list->model();
}

QListView *ComboboxEx::view() const
{
    return m_list.get();
}

QAbstractItemDelegate *ComboboxEx::itemDelegate() const
{
    return m_list->itemDelegate();
}

QModelIndex ComboboxEx::rootModelIndex() const
{
    return m_list->rootIndex();
}

int ComboboxEx::modelColumnCount() const
{
    return m_list->model()->columnCount();
}

bool ComboboxEx::isEditable() const
{
    return true;
}

// The popup is hidden before the callers emit their signals. The tooltip carries the full text,
// which the edit may show cut.
void ComboboxEx::showChoice(const QString &text, int width)
{
    m_list->hide();
    ui->lineEdit->setText(ui->lineEdit->fontMetrics().elidedText(text, Qt::ElideRight, width));
    ui->lineEdit->setToolTip(text);
}

// Both forms of both signals go out, the index change first, even when the same row is chosen
// again.
void ComboboxEx::emitChoice(int row, const QString &text)
{
    emit currentIndexChanged(row);
    emit currentIndexChanged(text);
    emit activated(row);
    emit activated(text);
}

void ComboboxEx::slot_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    const QString text = index.data(m_textRole).toString();
    // A row with this translated text cannot be chosen: the edit, m_currentRow and the popup are
    // left alone and nothing is emitted.
    if (text == QObject::tr("notaddnewreply"))
        return;
    // Set before the signals, so a receiver that calls currentText() gets the new row.
    m_currentRow = index.row();
    // Until the first setCurrentIndex the text is elided as it would elide it.
    showChoice(text, m_elideWidth >= 0 ? m_elideWidth : programmaticElideWidth());
    emitChoice(m_currentRow, text);
}

// Reports the row through activated alone; the edit and m_currentRow stay as they are.
void ComboboxEx::slot_activated(QModelIndex index)
{
    const QString text = index.data(m_textRole).toString();
    m_list->hide();
    emit activated(index.row());
    emit activated(text);
}

void ComboboxEx::slot_hovered(QModelIndex index)
{
    emit highlighted(index.row());
    emit highlighted(index.data(m_textRole).toString());
}

// Shows and reports the text under the Reply role, where slot_clicked uses the one under
// m_textRole.
void ComboboxEx::slot_pressTextArea(QModelIndex index)
{
    const QString reply = index.data(ListRoles::Reply).toString();
    m_currentRow = index.row();
    showChoice(reply, ui->lineEdit->width());
    emitChoice(m_currentRow, reply);
}

void ComboboxEx::slot_pressEditArea(QModelIndex index)
{
    const QString reply = index.data(ListRoles::Reply).toString();
    // A reply that equals the translated marker is reported as an empty text, so the marker itself
    // does not reach the receiver.
    emit signal_pressEditArea(index.row(), reply == QObject::tr("addnewreply") ? QString() : reply);
}

void ComboboxEx::slot_pressThrowArea(QModelIndex index)
{
    // The arguments run opposite to signal_pressEditArea: reply first, then row.
    emit signal_pressThrowArea(index.data(ListRoles::Reply).toString(), index.row());
}

void ComboboxEx::slot_editingFinished()
{
    const QString text = ui->lineEdit->text();
    if (text.isEmpty())
        return;
    // Empty flags mean Qt::MatchExactly, so the whole value has to be equal. Text that matches no
    // row leaves the list's index alone.
    const int found = findData(text, m_textRole, Qt::MatchFlags());
    if (found < 0)
        return;
    if (itemText(currentIndex()) != text)
        m_list->setCurrentIndex(m_list->model()->index(found, m_list->modelColumn()));
}

void ComboboxEx::slot_listViewShow()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    // Position and width are worked out at each opening, as the combo may have moved or changed
    // size since the last one.
    m_list->move(ui->lineEdit->mapToGlobal(QPoint(0, ui->lineEdit->height())));
    m_list->setFixedWidth(width());
    m_list->adjustSize();
    if (count() > 0 && m_popupEnabled)
        m_list->show();
    else
        m_list->hide();
}

bool ComboboxEx::eventFilter(QObject *watched, QEvent *event)
{
    // Presses on rows go to the list's viewport; those that reach the list itself, such as one
    // outside the open popup, close it. While the arrow is disabled a press on the edit can close
    // the list but not open it. The event is passed on in each case.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->lineEdit && m_dropButton->isEnabled())
            slot_listViewShow();
        else if (watched == ui->lineEdit || watched == m_list.get())
            m_list->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void ComboboxEx::enterEvent(QEvent *event)
{
    applySkin();
    QWidget::enterEvent(event);
}

void ComboboxEx::leaveEvent(QEvent *event)
{
    applySkin();
    QWidget::leaveEvent(event);
}
