/*
 * Shows a grid of emoticon pictures, plays the hovered one and reports the clicked one. Records
 * become items of a list model, and m_cells finds an item by its key, the request id in the cloud
 * and promotion groups and the file path elsewhere, so rows and m_cells have to change together.
 * The group name picks the key and the cell size and therefore comes before the data. Missing
 * service pictures are queued, requested in one batch and filled in by updateItemPicture().
 * Deleting or moving a local picture holds its row in m_pendingRow until the manager answers.
 */
#include "panel/cimagetable.h"

#include "basedialogex.h"
#include "cmenuex.h"
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/pacedmovie.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonlog.h"
#include "errormessage.h"
#include "panel/imagetabledelegate.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>

#define TABLE_LOG(level) EMOTICON_LOG("CImageTable", (level))

namespace {

// The built-in sets, whose grids offer no context menu.
const char *const kBuiltInSets[] = { "lumexemotion",    "classicemotion",    "smalllionemotion",
                                     "dragonballemotion", "mavroemotion",    "lionarriveemotion",
                                     "pelemojiemotion" };

// The request id of the add cell and so its key in m_cells; no picture may have the same id.
const QString kAddCellKey = QStringLiteral("0");

// A built-in set's WebP thumbnail plays from the GIF beside it.
QString playablePath(const QString &imagePath)
{
    // Cutting four letters leaves the dot: keim_small_5.webp becomes keim_small_5.gif. Only the
    // name is looked at, not whether the GIF exists.
    if (imagePath.contains(QLatin1String("Resources/Emotion/keim_small_"))
        && imagePath.endsWith(QLatin1String(".webp")))
        return imagePath.left(imagePath.size() - 4) + QLatin1String("gif");
    return imagePath;
}

QString cellToolTip(const GIFEMOTICON &record)
{
    // Names come from the user and from packs: shown as text, never as markup.
    return QStringLiteral("<b style=\"background:white;\">%1</b>")
        .arg(record.explain.toHtmlEscaped() + QLatin1Char(' ') + record.shortcut.toHtmlEscaped());
}

} // namespace

CImageTable::CImageTable(QWidget *parent)
    : QListView(parent)
    , m_delegate(new ImageTableDelegate(this))
    , m_model(new QStandardItemModel(this))
    , m_cellSize(CommonFun::scaleByDpi(CImageTableConstants::CELL_SIZE))
{
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events come only with a button held, and mouseMoveEvent() could not
    // start the animation on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionRectVisible(false);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    m_menu = new CMenuEx(this);
    m_menu->setMenuStyle(2);
    m_deleteAction = new QAction(tr("expressDel"), m_menu);
    m_deleteAllAction = new QAction(tr("expressDelAll"), m_menu);
    m_moveFirstAction = new QAction(tr("movefirst"), m_menu);
    m_moveMenu = new CMenuEx(tr("moveemoto"), m_menu);
    m_moveMenu->setMenuStyle(2);
    m_menu->addAction(m_moveFirstAction);
    m_menu->addMenu(m_moveMenu);
    m_menu->addAction(m_deleteAction);
    m_menu->addAction(m_deleteAllAction);

    connect(m_menu, &QMenu::triggered, this, &CImageTable::slot_triggerAction);
    connect(m_moveMenu, &QMenu::triggered, this, &CImageTable::slot_moveToGroup);
    connect(this, &QAbstractItemView::clicked, this, &CImageTable::slot_itemClicked);
    connect(CEmoticonManager::instance(), &CEmoticonManager::signal_moveToOtherSuccess, this,
            &CImageTable::slot_moveToOtherSuccess);
}

CImageTable::~CImageTable() = default;

// The path also marks a state: a cell that holds it is still waiting, which slot_itemClicked() and
// openContextMenu() test. In the same way failedPicture() marks a cell that a click fetches again.
QString CImageTable::loadingPicture()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/SearchFriend/keim_Loading.gif");
}

QString CImageTable::failedPicture()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/icon/failed.png");
}

QString CImageTable::addCellPicture()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/icon/addImage.png");
}

// Groups are told apart by their translated name, so setGroupName() has to be given the text of
// the same QObject translation.
bool CImageTable::isCloudGroup() const
{
    return m_groupName == QObject::tr("cloudImg");
}

bool CImageTable::isServiceGroup() const
{
    return isCloudGroup() || m_groupName == QObject::tr("prompImg");
}

bool CImageTable::isBuiltInSet() const
{
    for (const char *key : kBuiltInSets) {
        if (m_groupName == QObject::tr(key))
            return true;
    }
    return false;
}

// To be called while the grid is empty: cells added under one kind of group are filed by a key
// that keyOf() would no longer work out after a change of kind.
void CImageTable::setGroupName(const QString &group)
{
    m_groupName = group;
    if (isServiceGroup())
        m_model->setSortRole(TimeRole);
}

QPixmap CImageTable::stillPicture(const QString &path) const
{
    // Read once for the cell: the grid keeps at most a window of cells, so
    // Qt's global pixmap cache would only hold on to the pictures of cells
    // long gone.
    return BoundedImageReader::readPixmap(path, m_pictureOrigin);
}

// With columns the cell size follows the grid's width; with 0 it stays fixed and resizeEvent()
// leaves it alone. The group name must be set already, as it decides the one-pixel difference.
void CImageTable::setColumnCount(int columns)
{
    m_columnCount = columns;
    if (columns != 0)
        m_cellSize = cellSizeForWidth(width());
    else if (!isDefaultGroup())
        m_cellSize -= 1;
}

// Width 405 with 4 columns and no scaling gives (405 - 5) / 4 - 1 = 99, or 98 outside the two
// default groups. The column count must not be 0; both callers test that first.
int CImageTable::cellSizeForWidth(int gridWidth) const
{
    const int size
        = (gridWidth - CommonFun::scaleByDpi(5)) / m_columnCount - CommonFun::scaleByDpi(1);
    return isDefaultGroup() ? size : size - 1;
}

bool CImageTable::isDefaultGroup() const
{
    return m_groupName == QObject::tr("lumexemotion")
        || m_groupName == QObject::tr("classicemotion");
}

void CImageTable::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (m_columnCount <= 0)
        return;
    // A grid too narrow for its columns gives 0 or less, and the last good size then stays.
    const int size = cellSizeForWidth(width());
    if (size == m_cellSize || size <= 0)
        return;
    m_cellSize = size;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (QStandardItem *cell = m_model->item(row))
            cell->setSizeHint(QSize(size, size));
    }
}

void CImageTable::setData(const QList<GIFEMOTICON> &records)
{
    clearData();
    for (const GIFEMOTICON &record : records)
        addItem(record, true);
    // The add cell comes after the pictures, because it takes its time from the newest one and
    // needs the final number of cells.
    downloadPendingPictures();
    if (isCloudGroup())
        updateAddCell();
}

void CImageTable::clearData()
{
    // Has to come first, because stopHover() still writes the still picture into the hovered item,
    // which clear() deletes.
    stopHover();
    m_model->clear();
    m_cells.clear();
    m_pendingRow = -1;
}

// Has to give the key under which addItem() filed the item, or a removal would leave a dangling
// pointer in m_cells.
QString CImageTable::keyOf(const QStandardItem *item) const
{
    return isServiceGroup() ? item->data(RequestIdRole).toString()
                            : item->data(PathRole).toString();
}

QStandardItem *CImageTable::itemOfKey(const QString &key) const
{
    return m_cells.value(key, nullptr);
}

// The still picture is the thumbnail if there is one, while PathRole holds the file that is played
// and reported on a click. In a service group a file that is not there yet is replaced by the
// loading picture in both roles, and the record is queued for downloadPendingPictures().
void CImageTable::addItem(const GIFEMOTICON &record, bool append)
{
    auto *item = new QStandardItem;
    const QString still = record.showImagePath.isEmpty() ? record.imagePath : record.showImagePath;
    const QString path = playablePath(record.imagePath);
    item->setData(still, StillPathRole);
    item->setData(path, PathRole);
    item->setData(record.shortcut, ShortcutRole);
    item->setData(record.requestId, RequestIdRole);
    item->setSizeHint(QSize(m_cellSize, m_cellSize));
    if (isServiceGroup()) {
        item->setData(record.imageTime, TimeRole);
        // Keeps the real path when PathRole turns into the loading or failed picture; a retry in
        // slot_itemClicked() is built from it.
        item->setData(path, RecordPathRole);
        if (!QFileInfo::exists(path)) {
            item->setData(loadingPicture(), StillPathRole);
            item->setData(loadingPicture(), PathRole);
            m_pendingDownloads.insert(record.imageTime, record);
        }
    }
    item->setData(stillPicture(item->data(StillPathRole).toString()), Qt::DecorationRole);
    if (!record.shortcut.isEmpty())
        item->setToolTip(cellToolTip(record));
    if (append)
        m_model->appendRow(item);
    else
        m_model->insertRow(0, item);
    m_cells.insert(isServiceGroup() ? record.requestId : path, item);
}

// In the cloud group the add cell needs the highest time to stay first in the descending order: at
// 1000 it moves to 1501 when a picture of 1500 arrives. The times are compared as text, which
// agrees with their numbers only while they have the same count of digits. Sorting is left to the
// caller.
void CImageTable::addEmoticon(const GIFEMOTICON &record, bool append)
{
    addItem(record, append);
    if (!isCloudGroup())
        return;
    QStandardItem *addCell = itemOfKey(kAddCellKey);
    if (addCell && record.requestId != kAddCellKey
        && addCell->data(TimeRole).toString() < record.imageTime)
        addCell->setData(QString::number(record.imageTime.toLongLong() + 1), TimeRole);
    updateAddCell();
}

void CImageTable::addPicture(const QString &path)
{
    GIFEMOTICON record;
    record.imagePath = path;
    record.showImagePath = path;
    addItem(record, true);
}

// Keeps the add cell only while there is room, counting it as a cell. With a limit of 3, two
// pictures and the add cell fit; a third picture makes 4 and the add cell goes, and removing one
// picture brings it back.
void CImageTable::updateAddCell()
{
    QStandardItem *addCell = itemOfKey(kAddCellKey);
    if (addCell && m_cells.size() > kMaxCells) {
        m_cells.remove(kAddCellKey);
        m_model->removeRow(addCell->row());
        return;
    }
    if (!addCell && m_cells.size() < kMaxCells) {
        // Sorting puts the newest picture in row 0, whose time plus one then puts the add cell
        // before it. An empty grid takes the present time.
        sortItems(true);
        GIFEMOTICON record;
        record.imagePath = addCellPicture();
        record.requestId = kAddCellKey;
        if (m_model->rowCount() == 0)
            record.imageTime = QString::number(QDateTime::currentMSecsSinceEpoch());
        else
            record.imageTime = QString::number(
                m_model->item(0)->data(TimeRole).toString().toLongLong() + 1);
        // addEmoticon() calls this method again, but now the cell is found and the count is at
        // most the limit, so the second call changes nothing.
        addEmoticon(record, false);
    }
}

void CImageTable::removeItems(const QStringList &keys)
{
    for (const QString &key : keys) {
        QStandardItem *item = itemOfKey(key);
        if (!item)
            continue;
        // removeRow() deletes the item, so an animation that still points to it has to end first.
        if (item == m_hoveredItem)
            stopHover();
        m_cells.remove(key);
        m_model->removeRow(item->row());
    }
    if (isCloudGroup())
        updateAddCell();
}

void CImageTable::takePendingRow()
{
    // The row was noted when the request went out, so it is checked against the rows there are
    // now.
    if (m_pendingRow < 0 || m_pendingRow >= m_model->rowCount())
        return;
    if (m_hoveredItem && m_hoveredItem->row() == m_pendingRow)
        stopHover();
    const QList<QStandardItem *> items = m_model->takeRow(m_pendingRow);
    // takeRow() hands the items over to the caller: they are deleted here, and only after keyOf()
    // has read them.
    for (QStandardItem *item : items) {
        m_cells.remove(keyOf(item));
        delete item;
    }
}

void CImageTable::removePendingRow()
{
    takePendingRow();
    m_selectedPath.clear();
    m_pendingRow = -1;
}

// Drops cells from one end and returns how many are left. A count above the number of rows just
// empties the grid: 5 rows and a count of 8 give 0.
int CImageTable::removeRows(bool fromFront, int count)
{
    for (int i = 0; i < count && m_model->rowCount() > 0; ++i) {
        const int row = fromFront ? 0 : m_model->rowCount() - 1;
        if (m_hoveredItem && m_hoveredItem->row() == row)
            stopHover();
        const QList<QStandardItem *> items = m_model->takeRow(row);
        for (QStandardItem *item : items) {
            m_cells.remove(keyOf(item));
            delete item;
        }
    }
    return m_model->rowCount();
}

// Gives the moved pictures their new times, then lifts a lower add cell above the newest of them:
// with 2000 as the newest it gets 2001. Ids without a cell are skipped and do not count for the
// newest.
void CImageTable::updateCloudOrder(const QList<GIFEMOTICON> &records)
{
    QString newest = QStringLiteral("0");
    for (const GIFEMOTICON &record : records) {
        QStandardItem *item = itemOfKey(record.requestId);
        if (!item)
            continue;
        item->setData(record.imageTime, TimeRole);
        if (newest < record.imageTime)
            newest = record.imageTime;
    }
    QStandardItem *addCell = itemOfKey(kAddCellKey);
    if (addCell && addCell->data(TimeRole).toString() < newest)
        addCell->setData(QString::number(newest.toLongLong() + 1), TimeRole);
    sortItems(true);
}

// Both paths change, so the cell plays the new file on hover and returns to it afterwards. False
// means that no cell has the key.
bool CImageTable::updateItemPicture(const QString &key, const QString &path)
{
    QStandardItem *item = itemOfKey(key);
    if (!item)
        return false;
    item->setData(path, PathRole);
    item->setData(path, StillPathRole);
    item->setData(stillPicture(path), Qt::DecorationRole);
    return true;
}

void CImageTable::downloadPendingPictures()
{
    if (m_pendingDownloads.isEmpty())
        return;
    const QList<GIFEMOTICON> records = m_pendingDownloads.values();
    // Emptied before the records are handed on, so the next call does not ask for them again.
    m_pendingDownloads.clear();
    if (isCloudGroup())
        CEmoticonManager::instance()->downloadCloudPics(records);
    else
        CEmoticonManager::instance()->downloadPromPics(records);
}

void CImageTable::sortItems(bool descending)
{
    m_model->sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CImageTable::setMenuEnabled(bool enabled)
{
    m_menuEnabled = enabled;
    m_menu->setEnabled(enabled);
}

void CImageTable::stopAnimation()
{
    stopHover();
    viewport()->update();
}

// Puts back the still picture, which the frames had replaced in the item. It has to run while
// m_hoveredItem is alive, so code that removes a hovered cell calls it first.
void CImageTable::stopHover()
{
    if (m_movie && !m_movie->fileName().isEmpty()) {
        if (m_hoveredItem) {
            m_hoveredItem->setData(stillPicture(m_hoveredItem->data(StillPathRole).toString()),
                                   Qt::DecorationRole);
        }
        m_animationOwners.remove(m_movie->fileName());
        m_movie->stop();
        delete m_movie;
        m_movie = nullptr;
    }
    m_hoveredItem = nullptr;
}

// A picture that does not play leaves m_hoveredItem null, since that pointer stands for the cell
// being animated and not merely for the one under the mouse.
void CImageTable::startHover(QStandardItem *item)
{
    const QString path = item->data(PathRole).toString();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != QLatin1String("gif") && suffix != QLatin1String("webp"))
        return;
    // Played frame by frame on this thread: only what the bounds let play, in
    // the format its content names (the player would otherwise ask every
    // handler).
    const QByteArray format = BoundedImageReader::playableFormat(path, m_pictureOrigin);
    if (format.isEmpty())
        return;
    if (!m_movie) {
        m_movie = new PacedMovie(this);
        connect(m_movie, &QMovie::frameChanged, this, &CImageTable::slot_frameChanged);
    }
    m_movie->setFormat(format);
    m_movie->setFileName(path);
    m_movie->setCacheMode(QMovie::CacheNone);
    // The movie knows only its file, while service cells are filed by request id; this entry lets
    // slot_frameChanged() get from one to the other.
    if (isServiceGroup())
        m_animationOwners.insert(path, item->data(RequestIdRole).toString());
    // Set before start(), which can deliver the first frame at once: slot_frameChanged() throws
    // the movie away if the cell is not the hovered one.
    m_hoveredItem = item;
    m_movie->start();
}

void CImageTable::slot_frameChanged(int nFrame)
{
    Q_UNUSED(nFrame);
    if (!m_movie)
        return;
    const QString path = m_movie->fileName();
    QStandardItem *item = nullptr;
    const QString owner = m_animationOwners.value(path);
    item = itemOfKey(owner.isEmpty() ? path : owner);
    // The cell is gone or no longer hovered. The movie is sending this very signal, so it is let
    // go with deleteLater() and not deleted on the spot.
    if (!item || item != m_hoveredItem) {
        m_animationOwners.remove(path);
        m_movie->stop();
        m_movie->deleteLater();
        m_movie = nullptr;
        m_hoveredItem = nullptr;
        return;
    }
    item->setData(m_movie->currentPixmap(), Qt::DecorationRole);
}

void CImageTable::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    QStandardItem *item = m_model->itemFromIndex(index);
    if (!item) {
        stopHover();
        return;
    }
    // Moves within one cell let the animation run on instead of starting it over.
    if (item == m_hoveredItem)
        return;
    stopHover();
    startHover(item);
}

void CImageTable::slot_itemClicked(const QModelIndex &index)
{
    // mouseReleaseEvent() holds this flag while the base class handles a right release, so that no
    // emoticon is chosen by it.
    if (m_rightRelease)
        return;
    stopHover();
    const QStandardItem *item = m_model->itemFromIndex(index);
    if (!item)
        return;
    const QString path = item->data(PathRole).toString();
    QString shortcut = item->data(ShortcutRole).toString();
    const QString requestId = item->data(RequestIdRole).toString();
    // Service pictures are reported by request id. One that is still loading ignores the click,
    // and one that failed goes back to the loading picture and is requested again from the values
    // in its roles. The add cell goes out through the signal with id 0.
    if (isServiceGroup()) {
        shortcut = requestId;
        if (path == loadingPicture())
            return;
        if (path == failedPicture()) {
            GIFEMOTICON record;
            record.requestId = requestId;
            record.imagePath = item->data(RecordPathRole).toString();
            record.imageTime = item->data(TimeRole).toString();
            QStandardItem *cell = m_model->itemFromIndex(index);
            cell->setData(loadingPicture(), StillPathRole);
            cell->setData(loadingPicture(), PathRole);
            cell->setData(QPixmap(loadingPicture()), Qt::DecorationRole);
            if (isCloudGroup())
                CEmoticonManager::instance()->downloadCloudPics({ record });
            else
                CEmoticonManager::instance()->downloadPromPics({ record });
            return;
        }
    }
    if (shortcut.isEmpty())
        shortcut = requestId;
    emit signal_selectEmoticon(m_groupName, shortcut, path);
}

void CImageTable::mouseReleaseEvent(QMouseEvent *event)
{
    m_rightRelease = event->button() == Qt::RightButton;
    if (!m_rightRelease) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    if (isBuiltInSet() || m_groupName == QObject::tr("prompImg") || !m_menuEnabled) {
        event->accept();
        m_rightRelease = false;
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!m_model->itemFromIndex(index)) {
        TABLE_LOG(4) << "CImageTable::mouseReleaseEvent : item is null!";
        m_rightRelease = false;
        return;
    }
    // The menu opens with popup(), which returns at once, so the base class still gets the release
    // and the flag is lowered while the menu is open.
    openContextMenu(index);
    QListView::mouseReleaseEvent(event);
    m_rightRelease = false;
}

// Remembers the clicked row, path and id for the slots, which run later when the mouse may be
// elsewhere. The add cell and a cloud picture still loading get no menu.
void CImageTable::openContextMenu(const QModelIndex &index)
{
    const QStandardItem *item = m_model->itemFromIndex(index);
    m_clickedRow = index.row();
    const bool cloud = isCloudGroup();
    const QStandardItem *first = m_model->item(0);
    const bool addCellFirst = cloud && first && first->data(RequestIdRole).toString() == kAddCellKey;
    if (cloud) {
        if (m_clickedRow == 0 && addCellFirst)
            return;
        if (item->data(StillPathRole).toString() == loadingPicture())
            return;
    }
    // Row 0 is first already, and so is row 1 when the add cell holds row 0.
    m_moveFirstAction->setEnabled(!(m_clickedRow == 0 || (addCellFirst && m_clickedRow == 1)));

    m_moveTargets = QStringList { QObject::tr("default") } + CEmoticonManager::instance()->getGroupList();
    m_moveMenu->clear();
    // A single entry is the default group alone, so there is nowhere to move to.
    if (m_moveTargets.size() == 1) {
        m_moveMenu->setEnabled(false);
    } else {
        m_moveMenu->setEnabled(true);
        for (const QString &name : qAsConst(m_moveTargets)) {
            if (name != m_groupName)
                m_moveMenu->addAction(name);
        }
    }
    m_moveMenu->menuAction()->setVisible(!cloud);

    m_selectedPath = item->data(PathRole).toString();
    m_selectedRequestId = item->data(RequestIdRole).toString();
    if (!m_selectedPath.isEmpty())
        m_menu->popup(QCursor::pos());
}

void CImageTable::showNotice(const QString &text)
{
    ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
    notice.showMessage(tr("tip"), text);
}

void CImageTable::showWaitNotice()
{
    showNotice(tr("dealEmoWait"));
}

// Cloud pictures go by request id, and the grid changes when the manager's signals reach the
// panel. A single local picture goes by path: m_pendingRow holds its row until the answer, and a
// second request meanwhile gets the wait notice. An action other than the three only stops the
// animation.
void CImageTable::slot_triggerAction(QAction *pAction)
{
    stopHover();
    CEmoticonManager *manager = CEmoticonManager::instance();
    if (pAction == m_deleteAction) {
        if (isCloudGroup()) {
            if (!m_selectedRequestId.isEmpty())
                manager->deleteCloudEmoticon({ m_selectedRequestId });
        } else if (m_pendingRow == -1) {
            manager->deleteEmoticon(m_groupName, m_selectedPath);
            m_pendingRow = m_clickedRow;
        } else {
            showWaitNotice();
        }
    } else if (pAction == m_deleteAllAction) {
        auto *confirm = new BaseDialogEx(nullptr, tr("tip"), tr("delSelfDefineExpression"), 180,
                                         14, 0);
        confirm->setDeleteOnAccept(true);
        QPointer<CImageTable> self(this);
        const bool accepted = confirm->execDialog() == 1;
        // An accepted confirmation deletes itself; a cancelled one is ours.
        if (!accepted)
            delete confirm;
        // The panel may have gone with its chat while the question was open.
        if (!accepted || !self)
            return;
        if (isCloudGroup()) {
            // The add cell stands for no picture of the service.
            QStringList keys = m_cells.keys();
            keys.removeAll(kAddCellKey);
            manager->deleteCloudEmoticon(keys);
        } else {
            // A local group is emptied at once, without waiting for an answer.
            clearData();
            manager->deleteAllEmoticon(m_groupName);
            emit signal_deleteAllEmotion();
        }
    } else if (pAction == m_moveFirstAction) {
        if (isCloudGroup()) {
            manager->moveCloudEmoticonToFirst({ m_selectedRequestId });
        } else if (m_pendingRow == -1) {
            m_pendingRow = m_clickedRow;
            const QStandardItem *item = m_model->item(m_pendingRow);
            manager->moveEmoToFirst(m_groupName, item ? item->data(PathRole).toString() : QString());
        } else {
            showWaitNotice();
        }
    }
}

// Claims the pending row first and gives it back if the target is full, so a refused move does not
// block the next one. The answer to a move that was sent comes in slot_moveToOtherSuccess().
void CImageTable::slot_moveToGroup(QAction *pAction)
{
    if (m_pendingRow != -1) {
        showWaitNotice();
        return;
    }
    m_pendingRow = m_clickedRow;
    const QString target = pAction->text();
    if (CEmoticonManager::getEmoticonByGroup(target).size() >= kMaxCells) {
        m_pendingRow = -1;
        showNotice(tr("emoGrpMaxSize"));
        return;
    }
    for (const QString &name : qAsConst(m_moveTargets)) {
        if (name == target) {
            CEmoticonManager::instance()->moveToGroup(m_groupName, name, m_selectedPath);
            break;
        }
    }
}

// The cell goes only from the grid whose group the signal names. A failure leaves the cell but
// still ends the wait, so the next action is accepted.
void CImageTable::slot_moveToOtherSuccess(bool bSuccess, QString strGroup)
{
    if (bSuccess && strGroup == m_groupName) {
        takePendingRow();
        emit signal_deleteSigleEmo();
    }
    m_pendingRow = -1;
}

void CImageTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void CImageTable::enterEvent(QEvent *event)
{
    verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
    QListView::enterEvent(event);
}

void CImageTable::leaveEvent(QEvent *event)
{
    verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    // No move event arrives once the mouse is outside, so the animation is ended here.
    stopHover();
    QListView::leaveEvent(event);
}

void CImageTable::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    viewport()->update();
}
