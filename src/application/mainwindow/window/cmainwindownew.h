#pragma once

#include "records/messages/messagedata.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class ActivityWidget;
class CMenuEx;
class InnerBrowserWithNoBtn;
class MyRubberBand;
class QAction;
class QLabel;
class QTimer;
class SysUIData;
class TipLabel;

namespace Ui {
class CMainWindowNew;
}

// The one frameless window the user works in after login: the navigation bar
// with the own card and the navigation buttons on the left, the stacked area
// for the plug-ins' panels on the right. Reached only through instance(); it
// is never destroyed while the program runs, and closing it only hides it.
// GUI thread only.
class CMainWindowNew : public QMainWindow
{
    Q_OBJECT

public:
    static CMainWindowNew *instance();
    ~CMainWindowNew() override;

    void connectSignalSlot();
    void initControls();
    void retranslateTexts();
    void showPresenceMenu();
    // The presence dot's picture: the offline dot while not connected, round
    // at any scale but 1.
    QPixmap loadStatusPixmap(const QString &path);

    // Geometry.
    void maxMainWindow();
    void setRememberedSize();
    void shakeWindow();
    // The place and size kept while the client is offline, used by the next
    // setRememberedSize.
    void rememberOfflineGeometry(const QPoint &position, int fixedWidth, int fixedHeight,
                                 bool recentre);

    // Skin.
    void applySavedSkin();

signals:
    void signal_showSysMsg(const MessageData &message);
    void signal_notifyWindowsSize();

public slots:
    void slot_nohide();
    void slot_skinChange(const SysUIData &skindata);
    void slot_showMainWindow();
    void slot_skinChangeWidgetShow();
    void slot_showFestivalIcon(QString strTitle, QString strFestivalUrl, const QString &strIcon);
    void slot_showMax();
    void slot_showMini();
    void slot_screenCountChanged(int newCount);
    void slot_setToolTip(QString tip);
    void slot_hideByBtnClose();
    void slot_SkinBGChange(QString name);
    void slot_signShow();
    void slot_shakeTimeout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit CMainWindowNew(QWidget *parent = nullptr);

    // Geometry helpers.
    QRect availableArea() const;
    void applyMaximisedGeometry(int screenNumber);
    bool pressedOnNavigation(const QPoint &pos) const;
    void placeTips();
    void moveFestivalWindow(const QPoint &cursor);
    // Skin helpers.
    void setLeftAreaStyles(const SysUIData &skin);
    void createTips();

    static CMainWindowNew *s_instance;
    Ui::CMainWindowNew *ui;

    // Geometry state.
    bool m_bPressed = false;
    bool m_bResizing = false;
    int m_nHitRegion = 0;
    MyRubberBand *m_pRubberBand = nullptr;
    QRect m_rubberTarget;
    QRect m_normalRect;
    QPoint m_dragOffset;
    QPoint m_festivalOffset;
    bool m_bMaximized = false;
    int m_nMaxScreen = -1;
    QPoint m_rememberedPos;
    int m_nRememberedWidth = 0;
    int m_nRememberedHeight = 0;
    bool m_bRecentre = false;
    QPoint m_shakeBase;
    int m_nShakeCount = 0;
    QTimer *m_pShakeTimer = nullptr;
    int m_nLeftWidth = 0;

    // Presence menu.
    CMenuEx *m_pPresenceMenu = nullptr;
    QAction *m_pActOnline = nullptr;
    QAction *m_pActAway = nullptr;
    QAction *m_pActBusy = nullptr;
    QAction *m_pActOffline = nullptr;

    // Timers.
    QTimer *m_pTimer = nullptr;
    QTimer *m_pUpdateTimer = nullptr;
    QTimer *m_pDelayedUpdateTimer = nullptr;

    QString m_badgeStyleTemplate;
    QString m_presencePictureSkin;
    QString m_strOfflineIcon;
    QString m_strStatusIcon;
    bool m_bFirstLogin = true;

    // Skin tips, the activity entry and the windows that travel with this one.
    bool m_bSkinWidgetOpened = true;
    QLabel *m_pSkinTipDot = nullptr;
    TipLabel *m_pSkinTipLabel = nullptr;
    TipLabel *m_pActivityTipLabel = nullptr;
    ActivityWidget *m_pActivityWidget = nullptr;
    QPointer<InnerBrowserWithNoBtn> m_pInnerBrowser;
    QWidget *m_pFestivalWindow = nullptr;
    bool m_bFestivalReported = false;
    QTimer *m_pSignTimer = nullptr;
    QPoint m_signCursorPos;
};
