#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QListView>
#include <QMap>
#include <QString>

class CloudEmoticonManagerListViewDelegate;
class QStandardItem;
class QStandardItemModel;

// One list of emoji packs in the pack manager: every row a pack with its
// cover, name, introduction and either a button (add, added, remove, retry)
// or a download bar. The manager holds two, all packs ("add" mode) and the
// user's own packs ("remove" mode). A release on a row's button asks to add
// or remove the pack, anywhere else on the row to open its detail page.
class CloudEmoticonManagerListView : public QListView
{
    Q_OBJECT

public:
    // Item data of a row. The numbers are stored values: the delegate and
    // the click handling read them back.
    enum Role {
        PacketIdRole = 1,
        NameRole = 2,
        IntroductionRole = 3,
        StateRole = 4,
        ProgressRole = 6,
        HitRectRole = 7,
        CoverRole = 258,
        RemoveModeRole = 280,
    };
    enum State { StateAdd = 0, StateAdded = 1, StateRetry = 2, StateDownloading = 3 };

    explicit CloudEmoticonManagerListView(QWidget *parent = nullptr);
    ~CloudEmoticonManagerListView() override;

    void setRemoveMode(int removeMode);
    int removeMode() const { return m_removeMode; }
    void setPacketList(const QList<EmojiPacketDetail> &packets);
    void removePacket(const QString &packetId);
    void updatePacketCover(const QString &packetId, const QString &path);
    void updatePacketState(const QString &packetId, int state, double progress);

    // The first state of a pack's row, from what the record says.
    static int firstState(const EmojiPacketDetail &packet, int removeMode);

    QStandardItemModel *itemModel() const { return m_model; }
    QStandardItem *itemOf(const QString &packetId) const { return m_packets.value(packetId); }
    int packetCount() const { return m_packets.size(); }

signals:
    void signal_addEmoticonPacket(QString strPackId);
    void signal_removeEmotionPacket(QString strPackId);
    void signal_detailEmotionPacket(QString strPackId, QString strPackName);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fitHeight();

    QStandardItemModel *m_model = nullptr;
    CloudEmoticonManagerListViewDelegate *m_delegate = nullptr;
    QMap<QString, QStandardItem *> m_packets;
    int m_removeMode = 0;
};
