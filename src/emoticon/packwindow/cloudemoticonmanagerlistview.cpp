/*
 * Keeps one model item per pack and a map from pack id to that item, so that cover, state and
 * removal calls reach a row by id. All a row shows is written into item roles, and a mouse release
 * reads the id, name and button rectangle back from them. The mode must be set before the list is
 * filled, because filling copies it into each row.
 */
#include "packwindow/cloudemoticonmanagerlistview.h"

#include "basedialogex.h"
#include "constants/windowconstants.h"
#include "core/commonfun.h"
#include "packwindow/cloudemoticonmanagerlistviewdelegate.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>

namespace ListConstants = CloudEmoticonManagerListViewConstants;

CloudEmoticonManagerListView::CloudEmoticonManagerListView(QWidget *parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this))
    , m_delegate(new CloudEmoticonManagerListViewDelegate(this))
{
    setModel(m_model);
    setItemDelegateForColumn(0, m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setStyleSheet(QStringLiteral("QListView{border:0px; background-color:transparent;}"));
}

CloudEmoticonManagerListView::~CloudEmoticonManagerListView() = default;

void CloudEmoticonManagerListView::setRemoveMode(int removeMode)
{
    // Rows already built keep their old RemoveModeRole, while clicks follow the new value at once.
    m_removeMode = removeMode;
}

int CloudEmoticonManagerListView::firstState(const EmojiPacketDetail &packet, int removeMode)
{
    // A failed download (downloadStatus 2) of an own pack shows as retry only in add mode: status
    // 1 with downloadStatus 2 gives StateRetry for removeMode 0, but StateAdded for removeMode 1.
    if (packet.status != 0)
        return removeMode != 0 || packet.downloadStatus != 2 ? StateAdded : StateRetry;
    return packet.downloadStatus == 2 ? StateRetry : StateAdd;
}

void CloudEmoticonManagerListView::setPacketList(const QList<EmojiPacketDetail> &packets)
{
    // Clearing the model deletes the items, so the map has to be emptied with it or its pointers
    // would dangle.
    m_model->clear();
    m_packets.clear();
    for (const EmojiPacketDetail &packet : packets) {
        auto *item = new QStandardItem;
        item->setSizeHint(QSize(width(), ListConstants::ROW_HEIGHT));
        item->setData(m_removeMode, RemoveModeRole);
        item->setData(packet.packetId, PacketIdRole);
        item->setData(packet.name, NameRole);
        item->setData(packet.introduction, IntroductionRole);
        item->setData(firstState(packet, m_removeMode), StateRole);
        item->setData(ListConstants::DEFAULT_COVER, CoverRole);
        m_model->appendRow(item);
        // For a repeated id the later row replaces the earlier one in the map.
        m_packets.insert(packet.packetId, item);
    }
    update();
    fitHeight();
}

void CloudEmoticonManagerListView::fitHeight()
{
    // Counted by the index: a pack listed twice has one row that updates reach.
    setFixedHeight(
        qMin(ListConstants::MAX_LIST_HEIGHT, m_packets.size() * ListConstants::ROW_HEIGHT));
}

void CloudEmoticonManagerListView::removePacket(const QString &packetId)
{
    QStandardItem *item = m_packets.value(packetId);
    if (!item)
        return;
    // The map entry goes first, since removeRow() deletes the item it points to.
    m_packets.remove(packetId);
    m_model->removeRow(item->row());
    fitHeight();
}

void CloudEmoticonManagerListView::updatePacketCover(const QString &packetId, const QString &path)
{
    if (QStandardItem *item = m_packets.value(packetId))
        item->setData(path, CoverRole);
}

void CloudEmoticonManagerListView::updatePacketState(const QString &packetId, int state,
                                                     double progress)
{
    QStandardItem *item = m_packets.value(packetId);
    if (!item)
        return;
    // Progress is written only while downloading; in other states the role keeps its last value.
    item->setData(state, StateRole);
    if (state == StateDownloading)
        item->setData(progress, ProgressRole);
}

void CloudEmoticonManagerListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    QStandardItem *item = index.isValid() ? m_model->itemFromIndex(index) : nullptr;
    if (!item) {
        event->accept();
        return;
    }
    // Offline, neither the button nor the detail page is served.
    if (!CommonFun::isConnected()) {
        // A child of the list: it goes with the list if that is deleted meanwhile.
        QPointer<BaseDialogEx> notice
            = new BaseDialogEx(this, tr("tip"), tr("notexecuteoperation"), 180, 6, 0);
        notice->execDialog();
        delete notice;
        return;
    }
    // An unset role yields an empty rectangle, which contains no point, so the release opens the
    // details.
    const QRect button = item->data(HitRectRole).toRect();
    // Copied out before emitting, because a connected slot may call removePacket() and delete the
    // item.
    const QString packetId = item->data(PacketIdRole).toString();
    const QString name = item->data(NameRole).toString();
    if (button.contains(event->pos())) {
        if (m_removeMode)
            emit signal_removeEmotionPacket(packetId);
        else
            emit signal_addEmoticonPacket(packetId);
    } else {
        emit signal_detailEmotionPacket(packetId, name);
    }
    QListView::mouseReleaseEvent(event);
}
