#pragma once

#include "records/account/sysuidata.h"

#include <QPoint>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class SkinBubbleTableView;
class SkinSelectTableView;

// The skin picker: a small frameless window with a theme tab and a bubble tab,
// each a grid of thumbnails. One window at a time, built on first request and
// deleted when closed; its grids copy the lists when they are built. The tab
// buttons take the colours of every skin that comes back from the bus.
class CSkinChangeWidget : public QWidget
{
    Q_OBJECT

public:
    static CSkinChangeWidget *instance();

    explicit CSkinChangeWidget(QWidget *parent = nullptr);
    ~CSkinChangeWidget() override;

public slots:
    void slot_close();
    void slot_MinWidget();
    void slot_ThemeWidgetShow();
    void slot_BubbleWidgetShow();
    void slot_skinChange(SysUIData skindata);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setupUi();
    void retranslateTexts();
    void initStyle();
    void applyTabStyle(const SysUIData &skin);

    static CSkinChangeWidget *s_instance;

    CBaseFormEx *widget = nullptr;
    QWidget *titleWidget = nullptr;
    CMacMinMaxButton *macMinMaxWidget = nullptr;
    QLabel *label = nullptr;
    CIconButtonEx *btnMin = nullptr;
    CIconButtonEx *btnClose = nullptr;
    QWidget *funWidget = nullptr;
    QPushButton *pbtnTheme = nullptr;
    QPushButton *pbtnBubble = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *themePage = nullptr;
    QWidget *bubblePage = nullptr;
    SkinSelectTableView *tableView = nullptr;
    SkinBubbleTableView *bubbleTableView = nullptr;
    QLabel *labelBubbleInfo = nullptr;

    QPoint dragOffset;
};
