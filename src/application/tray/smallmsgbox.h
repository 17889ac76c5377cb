#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class MainWindowAccess;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class RequestListDelegate;
class SysUIData;
struct FriendData;
struct MessageData;

namespace Ui {
class SmallMsgBox;
}

// The unread box: a frameless corner window listing one row per conversation
// with unread messages (avatar, name, count), at most ten; further
// conversations are held back and refill the list as rows go. Counts are always
// asked of the chat panel. A row click opens that conversation through the main
// window and dismisses every notice. Created once, never deleted; closing only
// hides it.
class SmallMsgBox : public QWidget
{
    Q_OBJECT

public:
    static SmallMsgBox *instance();
    ~SmallMsgBox() override;

    // The main window, which opens the conversations. Without one, opening
    // logs a warning and does nothing.
    void setMainWindowAccess(MainWindowAccess *access);

    // A new unread message in conversation `frdjid`: adds or refreshes its row.
    void setdata(const QString &frdjid, const MessageData &msg);
    // Some messages of `jid` were read; the count is asked again (the
    // sequence is not used).
    void removeMsgBySequenceAndUpdate(const QString &jid, const QString &sequence);
    // Hides the box and forgets every entry.
    void removeAll();
    void updateGroupName(const QString &jid, const QString &name);
    void updateServiceNumInfo(const QString &jid, const QString &iconPath, const QString &name);
    // The number of visible rows.
    int visibleCount() const;

    // Sizes, sorts and shows the box in the screen corner; an empty box is
    // never shown. The arguments are not used.
    void showSmallMsgBox(int x, int y);
    // Fits the box to its rows, hides it when none is left and re-places it
    // when visible.
    void updateShowSmallMsgBox();

    // Read by the tray's hover poll: the pointer rests on the box, and the
    // timer that hides the box a second after the pointer left.
    bool m_bMouseIn = false;
    QTimer *m_pHideTimer = nullptr;

signals:
    // Every notice was dismissed here (cancel flicker, a row opened, read
    // all): the tray forgets its pending conversations.
    void signal_abortAllShake();

public slots:
    void slot_handleDataAfterOpenDialog(const QString &jid);
    void slot_btnAbortShake();
    void slot_openAllMsgsDialogs();
    void slot_openMsgDialogByJid(const QModelIndex &index);
    void slot_showTimeout();
    void slot_showMsgBoxAbortShake();
    void slot_updatevcard(const QMap<QString, FriendData> &mapData);
    void slot_updateImg(const QString &jid, const QString &path);
    void slot_close();
    void slot_skinChange(const SysUIData &skin);
    void slot_enterEvent();
    void slot_leaveEvent();
    void slot_updateSmallMessageBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SmallMsgBox();
    QStandardItem *buildItem(const QString &frdjid, const MessageData &msg, int count) const;
    void refreshCount(QStandardItem *item, int count, const QString &time,
                      int messageType) const;
    void holdBackFirstRow();
    void openChat(const QString &jid, bool serviceNumber);
    void fitHeights();
    void retranslate();
    void startHideTimer();
    void stopHideTimer();

    Ui::SmallMsgBox *ui;
    QStandardItemModel *m_pModel = nullptr;
    RequestListDelegate *m_pDelegate = nullptr;
    QMap<QString, QStandardItem *> m_mapVisibleItems;
    QMap<QString, QStandardItem *> m_mapHiddenItems;
    QStringList m_listHiddenJids;
    QTimer *m_pUpdateTimer = nullptr;
    QString m_strListStyle;
    MainWindowAccess *m_pMainWindow = nullptr;
};
