#pragma once

#include "core/boundedimagereader.h"
#include "records/account/gifemoticon.h"

#include <QList>
#include <QListView>
#include <QMap>
#include <QString>
#include <QStringList>

class CMenuEx;
class ImageTableDelegate;
class QAction;
class QMovie;
class QStandardItem;
class QStandardItemModel;

// The grid of emoticon cells of one set or group: a list view in icon mode
// over its own model, one record per cell. A still picture fills each cell,
// a GIF or WebP plays while the pointer rests on it. In custom groups and the
// cloud group a right click offers delete, delete all, move to the front and
// move to another group, which the grid hands to CEmoticonManager, keeping
// track of the one request it waits for. The cloud grid also holds an add
// cell and keeps its cells newest first.
class CImageTable : public QListView
{
    Q_OBJECT

public:
    // Item data of a cell, relative to Qt::UserRole.
    enum Role {
        PathRole = Qt::UserRole + 1,
        TimeRole = Qt::UserRole + 6,
        ShortcutRole = Qt::UserRole + 9,
        StillPathRole = Qt::UserRole + 17,
        RecordPathRole = Qt::UserRole + 63,
        RequestIdRole = Qt::UserRole + 90,
    };
    // The cloud grid holds the add cell while it has fewer cells than this.
    static constexpr int kMaxCells = 500;

    explicit CImageTable(QWidget *parent = nullptr);
    ~CImageTable() override;

    static QString loadingPicture();
    static QString failedPicture();
    static QString addCellPicture();

    void setGroupName(const QString &group);
    QString groupName() const { return m_groupName; }
    // Whose pictures the cells show, which decides the formats they are read
    // in: the user's own custom groups' or pictures from outside (the default).
    void setPictureOrigin(BoundedImageReader::Origin origin) { m_pictureOrigin = origin; }
    // The still picture of a cell, read as the grid's origin says.
    QPixmap stillPicture(const QString &path) const;
    void setColumnCount(int columns);
    int getCellSize() const { return m_cellSize; }

    void setData(const QList<GIFEMOTICON> &records);
    void clearData();
    void addEmoticon(const GIFEMOTICON &record, bool append = true);
    void addPicture(const QString &path);
    void removeItems(const QStringList &keys);
    void removePendingRow();
    // Returns the number of cells left.
    int removeRows(bool fromFront, int count);
    void updateCloudOrder(const QList<GIFEMOTICON> &records);
    bool updateItemPicture(const QString &key, const QString &path);
    void downloadPendingPictures();
    void sortItems(bool descending);
    void setMenuEnabled(bool enabled);
    bool isMenuEnabled() const { return m_menuEnabled; }
    void stopAnimation();

    QStandardItemModel *itemModel() const { return m_model; }
    int pendingRow() const { return m_pendingRow; }
    CMenuEx *contextMenu() const { return m_menu; }
    CMenuEx *moveToMenu() const { return m_moveMenu; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *deleteAllAction() const { return m_deleteAllAction; }
    QAction *moveToFirstAction() const { return m_moveFirstAction; }
    bool isPlaying() const { return m_movie != nullptr; }

signals:
    void signal_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName);
    void signal_deleteAllEmotion();
    void signal_deleteSigleEmo();

public slots:
    void slot_triggerAction(QAction *pAction);
    void slot_frameChanged(int nFrame);
    void slot_itemClicked(const QModelIndex &index);
    void slot_moveToGroup(QAction *pAction);
    void slot_moveToOtherSuccess(bool bSuccess, QString strGroup);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A grid of a set column count sized its cells from its width then: a
    // grid filled before its page was laid out fits them to its real width.
    void resizeEvent(QResizeEvent *event) override;

private:
    // The cell size of the set column count at a grid width.
    int cellSizeForWidth(int gridWidth) const;
    // The program's own two sets, whose cells keep their full size.
    bool isDefaultGroup() const;
    void addItem(const GIFEMOTICON &record, bool append);
    void updateAddCell();
    void stopHover();
    void startHover(QStandardItem *item);
    void showWaitNotice();
    void showNotice(const QString &text);
    bool isCloudGroup() const;
    bool isServiceGroup() const; // cloud or promotion
    bool isBuiltInSet() const;
    QStandardItem *itemOfKey(const QString &key) const;
    QString keyOf(const QStandardItem *item) const;
    void takePendingRow();
    void openContextMenu(const QModelIndex &index);

    ImageTableDelegate *m_delegate = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMap<QString, QStandardItem *> m_cells;
    QMovie *m_movie = nullptr;
    QStandardItem *m_hoveredItem = nullptr;
    QString m_selectedPath;
    QString m_selectedRequestId;
    int m_clickedRow = -1;
    CMenuEx *m_menu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_deleteAllAction = nullptr;
    QAction *m_moveFirstAction = nullptr;
    CMenuEx *m_moveMenu = nullptr;
    QString m_groupName;
    BoundedImageReader::Origin m_pictureOrigin = BoundedImageReader::FromOutside;
    int m_columnCount = 0;
    int m_cellSize = 0;
    QStringList m_moveTargets;
    QMap<QString, QString> m_animationOwners;
    int m_pendingRow = -1;
    QMap<QString, GIFEMOTICON> m_pendingDownloads;
    bool m_menuEnabled = true;
    bool m_rightRelease = false;
};
