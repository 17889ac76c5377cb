/*
 * Builds and runs the single skin picker window. instance() makes it on demand; the constructor
 * first lays out the widgets in setupUi, then styles them, sets their texts and connects the
 * signals, an order that matters because the later steps use the widgets setupUi creates. The two
 * tab slots switch the pages of the stacked widget, while the grids inside those pages handle the
 * clicks on their own thumbnails. A skin change comes back through MainSignalSender and recolours
 * the tabs. The pointer s_instance is cleared on close or destruction, so a later request builds a
 * fresh window.
 */
#include "skinchange/cskinchangewidget.h"

#include "cbaseformex.h"
#include "ciconbuttonex.h"
#include "cmacminmaxbutton.h"
#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "records/account/sysuidata.h"
#include "skinchange/skinbubbletableview.h"
#include "skinchange/skinselecttableview.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {

// Passing the owner to the layout's constructor installs it as that widget's own layout, so this
// overload can serve a widget only once; Qt refuses a second layout on it.
template<typename Layout>
Layout *makeLayout(QWidget *owner, const char *name, int spacing, const QMargins &margins)
{
    auto *layout = new Layout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// A layout made here has no parent yet. The caller must nest it with addLayout, which takes over
// its ownership, as setupUi does for the label and button columns.
template<typename Layout> Layout *makeLayout(const char *name, int spacing, const QMargins &margins)
{
    auto *layout = new Layout;
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

// The parent owns the new widget and deletes it with itself. Building a grid through this also
// fills it, as the grid constructors load their lists.
template<typename Widget> Widget *makeWidget(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpacerItem *expandingSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem *fixedVerticalSpacer(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QPushButton *makeTabButton(QWidget *parent, const char *name)
{
    auto *button = makeWidget<QPushButton>(parent, name);
    button->setFlat(true);
    button->setMinimumWidth(86);
    button->setMaximumHeight(35);
    return button;
}

} // namespace

CSkinChangeWidget *CSkinChangeWidget::s_instance = nullptr;

CSkinChangeWidget *CSkinChangeWidget::instance()
{
    if (!s_instance)
        s_instance = new CSkinChangeWidget;
    return s_instance;
}

CSkinChangeWidget::CSkinChangeWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setAttribute(Qt::WA_TranslucentBackground);
    // close() thus ends in deletion. A window made by instance() has no parent that would free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("changeskin"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));

    widget->setTitleHeight(72);
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    btnMin->setToolTip(tr("min"));

    // Hides only the buttons: their holder widget13 keeps its fixed width of 48, so the title
    // stays in place.
    macMinMaxWidget->hide();
    stackedWidget->setCurrentWidget(themePage);
    pbtnTheme->setCheckable(true);
    pbtnBubble->setCheckable(true);
    // Must match the page chosen above, since no slot runs here: setChecked does not emit clicked,
    // and the tab slots are connected to that signal.
    pbtnTheme->setChecked(true);

    initStyle();
    CommonFun::scaleWidgetByDpi(this);
    retranslateTexts();

    connect(btnClose, &CIconButtonEx::clicked, this, &CSkinChangeWidget::slot_close);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CSkinChangeWidget::slot_close);
    connect(btnMin, &CIconButtonEx::clicked, this, &CSkinChangeWidget::slot_MinWidget);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this,
            &CSkinChangeWidget::slot_MinWidget);
    connect(pbtnTheme, &QPushButton::clicked, this, &CSkinChangeWidget::slot_ThemeWidgetShow);
    connect(pbtnBubble, &QPushButton::clicked, this, &CSkinChangeWidget::slot_BubbleWidgetShow);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &CSkinChangeWidget::slot_skinChange);

    // The available area's own origin is not added.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Half of the spare space goes to each side: a window of 638 by 492 in an available area of
    // 1920 by 1040 moves to (641, 274).
    move((available.width() - width()) / 2, (available.height() - height()) / 2);
}

CSkinChangeWidget::~CSkinChangeWidget()
{
    // A closed window can still exist when instance() has already made the next one; the test
    // keeps its destructor from clearing the pointer to the newer window.
    if (s_instance == this)
        s_instance = nullptr;
}

// Builds the tree from the outside in: one form filling the window, and in it a column of title
// row, tab row and page stack. With margins of 2 and two rows of 35, the stack gets 492 - 4 - 70 =
// 418 of the height before scaling.
void CSkinChangeWidget::setupUi()
{
    setObjectName(QStringLiteral("CSkinChangeWidget"));
    setFixedSize(638, 492);
    auto *outer = makeLayout<QHBoxLayout>(this, "horizontalLayout_7", 0, QMargins());

    widget = makeWidget<CBaseFormEx>(this, "widget");
    widget->setFixedSize(638, 492);
    widget->setMouseTracking(true);
    outer->addWidget(widget);
    auto *column = makeLayout<QVBoxLayout>(widget, "verticalLayout_3", 0, QMargins(2, 2, 2, 2));

    titleWidget = makeWidget<QWidget>(widget, "titleWidget");
    titleWidget->setFixedHeight(35);
    titleWidget->setMouseTracking(true);
    auto *titleRow
        = makeLayout<QHBoxLayout>(titleWidget, "horizontalLayout", 0, QMargins(5, 0, 5, 0));
    auto *widget13 = makeWidget<QWidget>(titleWidget, "widget13");
    widget13->setFixedWidth(48);
    auto *macColumn = makeLayout<QVBoxLayout>(widget13, "verticalLayout_6", 0, QMargins());
    macMinMaxWidget = makeWidget<CMacMinMaxButton>(widget13, "macMinMaxWidget");
    macColumn->addWidget(macMinMaxWidget);
    titleRow->addWidget(widget13);
    titleRow->addItem(expandingSpacer(40, 20));
    auto *labelColumn = makeLayout<QVBoxLayout>("verticalLayout", 0, QMargins());
    labelColumn->addItem(fixedVerticalSpacer(5));
    label = makeWidget<QLabel>(titleWidget, "label");
    label->setMinimumHeight(25);
    labelColumn->addWidget(label);
    titleRow->addLayout(labelColumn);
    titleRow->addItem(expandingSpacer(10, 17));
    auto *buttonColumn = makeLayout<QVBoxLayout>("verticalLayout_2", 0, QMargins());
    buttonColumn->addItem(fixedVerticalSpacer(1));
    auto *widget1 = makeWidget<QWidget>(titleWidget, "widget1");
    widget1->setFixedWidth(48);
    auto *buttonRow = makeLayout<QHBoxLayout>(widget1, "horizontalLayout_6", 0, QMargins());
    btnMin = makeWidget<CIconButtonEx>(widget1, "btnMin");
    btnMin->setFixedSize(24, 24);
    btnClose = makeWidget<CIconButtonEx>(widget1, "btnClose");
    btnClose->setFixedSize(24, 24);
    buttonRow->addWidget(btnMin);
    buttonRow->addWidget(btnClose);
    buttonColumn->addWidget(widget1);
    titleRow->addLayout(buttonColumn);
    column->addWidget(titleWidget);

    funWidget = makeWidget<QWidget>(widget, "funWidget");
    funWidget->setFixedHeight(35);
    funWidget->setMouseTracking(true);
    auto *tabRow
        = makeLayout<QHBoxLayout>(funWidget, "horizontalLayout_2", 0, QMargins(10, 0, 0, 0));
    pbtnTheme = makeTabButton(funWidget, "pbtnTheme");
    pbtnBubble = makeTabButton(funWidget, "pbtnBubble");
    pbtnBubble->setMinimumHeight(35);
    tabRow->addWidget(pbtnTheme);
    tabRow->addWidget(pbtnBubble);
    tabRow->addItem(expandingSpacer(40, 20));
    column->addWidget(funWidget);

    stackedWidget = makeWidget<QStackedWidget>(widget, "stackedWidget");
    stackedWidget->setMouseTracking(true);
    themePage = makeWidget<QWidget>(stackedWidget, "themePage");
    // Of the width of 638 the form's margins take 4 and this page's 32, leaving 602. Three grid
    // columns of 190 need 570, so 32 remain for the scroll bar, all before scaling.
    auto *themeRow
        = makeLayout<QHBoxLayout>(themePage, "horizontalLayout_5", 0, QMargins(30, 10, 2, 12));
    auto *selectWidget = makeWidget<QWidget>(themePage, "selectWidget");
    selectWidget->setMouseTracking(true);
    auto *selectRow = makeLayout<QHBoxLayout>(selectWidget, "horizontalLayout_3", 6, QMargins());
    tableView = makeWidget<SkinSelectTableView>(selectWidget, "tableView");
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    selectRow->addWidget(tableView);
    themeRow->addWidget(selectWidget);
    stackedWidget->addWidget(themePage);

    bubblePage = makeWidget<QWidget>(stackedWidget, "bubblePage");
    auto *bubbleColumn = makeLayout<QVBoxLayout>(bubblePage, "verticalLayout_4", 0, QMargins());
    auto *widget_2 = makeWidget<QWidget>(bubblePage, "widget_2");
    auto *gridColumn
        = makeLayout<QVBoxLayout>(widget_2, "verticalLayout_5", 6, QMargins(30, 10, 2, 0));
    bubbleTableView = makeWidget<SkinBubbleTableView>(widget_2, "bubbleTableView");
    bubbleTableView->setFrameShape(QFrame::NoFrame);
    gridColumn->addWidget(bubbleTableView);
    bubbleColumn->addWidget(widget_2);
    labelBubbleInfo = makeWidget<QLabel>(bubblePage, "labelBubbleInfo");
    labelBubbleInfo->setFixedHeight(30);
    bubbleColumn->addWidget(labelBubbleInfo);
    stackedWidget->addWidget(bubblePage);
    column->addWidget(stackedWidget);

    stackedWidget->setCurrentIndex(0);
}

void CSkinChangeWidget::retranslateTexts()
{
    label->setText(tr("changeskin"));
    pbtnTheme->setText(tr("skinSet"));
    pbtnTheme->setToolTip(tr("skinSet"));
    pbtnBubble->setText(tr("bubbleSet"));
    pbtnBubble->setToolTip(tr("bubbleSet"));
    labelBubbleInfo->setText(tr("bubbletip"));
}

// Takes the first tab colours from the current skin, since signal_skinChange only brings changes
// made after the window exists.
void CSkinChangeWidget::initStyle()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(CommonFun::scaleByDpi(14));
    label->setFont(font);
    pbtnTheme->setFont(font);
    pbtnBubble->setFont(font);
    applyTabStyle(CommonFun::getCurrentSkin());
    // Without a border rule the tab sheet leaves the frame to the platform
    // style, and Fusion paints a checked flat button with a transparent
    // background as a black panel; the tab row's sheet takes the frame away.
    funWidget->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    labelBubbleInfo->setStyleSheet(
        QStringLiteral("QLabel{background-color:#e5e5e5; color:#777777; font:Microsoft Yahei "
                       "14px;padding-left:10px;}"));
}

// color53 colours the unchecked tab, color54 the checked one. Both go in through a single arg
// call, so a percent sign in the first is not taken for a placeholder.
void CSkinChangeWidget::applyTabStyle(const SysUIData &skin)
{
    const QString tabStyleSheet
        = QStringLiteral("QPushButton:!checked{text-align: center;color: %1;"
                         "background:transparent;}QPushButton:checked{text-align: "
                         "center;color: %2;background: transparent;}")
              .arg(skin.color53, skin.color54);
    pbtnTheme->setStyleSheet(tabStyleSheet);
    pbtnBubble->setStyleSheet(tabStyleSheet);
}

void CSkinChangeWidget::slot_close()
{
    close();
}

void CSkinChangeWidget::slot_MinWidget()
{
    showMinimized();
}

// A click has already toggled the checkable button when this runs, so clicking the open tab would
// uncheck it; setting both states explicitly keeps exactly one tab checked.
void CSkinChangeWidget::slot_ThemeWidgetShow()
{
    pbtnTheme->setChecked(true);
    pbtnBubble->setChecked(false);
    stackedWidget->setCurrentWidget(themePage);
}

void CSkinChangeWidget::slot_BubbleWidgetShow()
{
    pbtnTheme->setChecked(false);
    pbtnBubble->setChecked(true);
    stackedWidget->setCurrentWidget(bubblePage);
}

void CSkinChangeWidget::slot_skinChange(SysUIData skindata)
{
    applyTabStyle(skindata);
    update();
}

void CSkinChangeWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateTexts();
    QWidget::changeEvent(event);
}

// Starts a drag on the title and tab rows, 35 + 35 = 70 high before scaling. The area begins at x
// = 12, and in this frameless window the frame's corner is the widget's corner, so a stored offset
// has an x of at least 12 and cannot equal the null point that stands for no drag.
void CSkinChangeWidget::mousePressEvent(QMouseEvent *event)
{
    const QRect dragArea(12, 0, titleWidget->width(), titleWidget->height() + funWidget->height());
    if (event->button() == Qt::LeftButton && dragArea.contains(event->pos()))
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void CSkinChangeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a pressed button as well; the null offset filters
    // those out. A press at global (500, 300) on a window at (400, 280) stores (100, 20); moving
    // to (510, 305) then puts the window at (410, 285).
    if (!dragOffset.isNull())
        move(event->globalPos() - dragOffset);
    QWidget::mouseMoveEvent(event);
}

void CSkinChangeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so a window asked for meanwhile is not the dying one.
void CSkinChangeWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // An ignored close leaves the window open, so it must stay the one instance() returns.
    if (event->isAccepted() && s_instance == this)
        s_instance = nullptr;
}
