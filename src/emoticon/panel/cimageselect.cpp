/*
 * Runs the emoticon panel, a single floating window in which a bar of set buttons chooses the page
 * of a stacked widget and a click in a page's grid sends the picture to a chat. showPanel names
 * that chat and the panel kind, so it has to run before a pick can reach the right place. Pictures
 * come from CEmoticonManager by translated group name, and load flags keep a built-in set from
 * being fetched at each click. m_checkedButton and m_currentGroup record what the bar has chosen.
 * The panel hides after a pick, on a repeated showPanel call, or shortly after it loses
 * activation.
 */
#include "panel/cimageselect.h"
#include "ui_cimageselect.h"

#include "basedialogex.h"
#include "cmenuex.h"
#include "cpushbttonwithmenu.h"
#include "constants/windowconstants.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonlog.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "panel/cimagetable.h"
#include "records/account/sysuidata.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>

#define PANEL_LOG(level) EMOTICON_LOG("CImageSelect", (level))

namespace {

// Pages of "stackedWidget".
enum Page {
    // These values go straight to setCurrentIndex, so they must follow the page order in the form.
    DefaultPage = 0,
    CustomPage = 1,
    EmptyPage = 2,
    ClassicPage = 3,
    LionPage = 4,
    LionArrivePage = 5,
    PelEmojiPage = 6,
    CloudPage = 7,
    PromotionPage = 8,
    PackPage = 9,
};

// Translation keys, not display names. A built-in set missing here would be taken by
// slot_selectEmoticon for a custom group, and its image name would be opened as a file on disk.
const char *const kBuiltInSetKeys[] = { "lumexemotion",      "classicemotion", "smalllionemotion",
                                        "dragonballemotion", "mavroemotion",   "lionarriveemotion",
                                        "pelemojiemotion" };

// Sizes before DPI scaling; the code passes them through CommonFun where it uses them.
const int kSetButtonSize = 40;
const int kSetButtonSpacing = 6;
const int kArrowWidth = 20;
const int kSetBarStep = 320;

QString pictureStyle(const QString &picture)
{
    return CImageSelectConstants::GROUP_TAB_STYLE.arg(picture);
}

// Kinds 2 to 5 get a panel without the custom, cloud, promotion and pack buttons; see showPanel.
bool isReducedKind(int kind)
{
    return kind >= 2 && kind <= 5;
}

} // namespace

CImageSelect *CImageSelect::s_instance = nullptr;

// Creates the panel at the first call. It is a widget, so that call must come from the GUI thread
// once the application object exists.
CImageSelect *CImageSelect::instance()
{
    if (!s_instance)
        s_instance = new CImageSelect;
    return s_instance;
}

CImageSelect::CImageSelect()
    : QWidget(nullptr)
    , ui(new Ui::CImageSelect)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The panel filters its own events, which is how eventFilter gets to see its deactivation.
    installEventFilter(this);

    initStyle();

    // showPanel uses m_checkedButton without a null check at its end, so a button has to be set
    // from the start.
    m_checkedButton = ui->btnDefault;
    ui->btnDefault->setCheckable(true);
    ui->btnDefault->setChecked(true);
    ui->stackedWidget->setCurrentIndex(DefaultPage);

    // The settings menu of the custom section; the last three entries need a
    // shown group.
    m_settingsMenu = new CMenuEx(this);
    m_newGroupAction = m_settingsMenu->addAction(tr("addDiscussion"));
    m_addPictureAction = m_settingsMenu->addAction(tr("addemotion"));
    m_importAction = m_settingsMenu->addAction(tr("inportExpressPacket"));
    m_exportAction = m_settingsMenu->addAction(tr("exportExpressPacket"));
    setCustomActionsEnabled(false);

    ui->btnLion->hide();

    ui->defaultTable->setGroupName(QObject::tr("lumexemotion"));
    ui->defaultTable->setColumnCount(8);
    // classicTable and lionTable carry the names of the sets their bar buttons load, dragon ball
    // and Mavro, although other slots can fill the same grids with a different set.
    ui->classicTable->setGroupName(QObject::tr("dragonballemotion"));
    ui->classicTable->setColumnCount(4);
    ui->lionTable->setGroupName(QObject::tr("mavroemotion"));
    ui->lionTable->setColumnCount(4);
    ui->peloraEmojiTable->setGroupName(QObject::tr("pelemojiemotion"));
    ui->peloraEmojiTable->setColumnCount(8);
    ui->defineTable->setGroupName(QObject::tr("default"));
    ui->defineTable->setPictureOrigin(BoundedImageReader::AddedByUser);
    ui->defineTable->setColumnCount(6);
    ui->cloudImageTable->setGroupName(QObject::tr("cloudImg"));
    ui->cloudImageTable->setColumnCount(6);
    ui->promotionImageTable->setGroupName(QObject::tr("prompImg"));
    ui->promotionImageTable->setColumnCount(4);
    ui->btnLnArrive->hide();

    const QFont glyphFont = [] {
        QFont font = CommonFun::getIconFont();
        font.setPixelSize(CommonFun::scaleByDpi(20));
        return font;
    }();
    ui->btnDefine->setFont(glyphFont);
    ui->btnDefine->setText(QString(QChar(0xE685)));
    ui->btnCloud->setFont(glyphFont);
    ui->btnCloud->setText(QString(QChar(0xE630)));

    ui->btnMavro->hide();
    ui->btnClassic->hide();

    // A grid has to be in this list for its picks to reach slot_selectEmoticon. The cursor goes on
    // the viewport because that is the widget lying under the mouse in a scroll area.
    const QList<CImageTable *> grids = { ui->defaultTable,   ui->defineTable,
                                          ui->classicTable,   ui->lionTable,
                                          ui->lnArriveTable,  ui->peloraEmojiTable,
                                          ui->cloudImageTable, ui->promotionImageTable,
                                          ui->addedEmotionPackageTable };
    for (CImageTable *grid : grids) {
        grid->viewport()->setCursor(Qt::PointingHandCursor);
        connect(grid, &CImageTable::signal_selectEmoticon, this, &CImageSelect::slot_selectEmoticon);
    }
    connect(&m_hideTimer, &QTimer::timeout, this, &CImageSelect::slot_AutoHide);
    connect(ui->btnPrevious, &CIconButtonEx::clicked, this, &CImageSelect::slot_emotionMenuPrevious);
    connect(ui->btnNext, &CIconButtonEx::clicked, this, &CImageSelect::slot_emotionMenuNext);
    connect(ui->scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CImageSelect::slot_emotionScrollChange);
    connect(ui->addButton, &CPushButtonIconEx::clicked, this, &CImageSelect::AddEmotion);
    connect(m_settingsMenu, &QMenu::triggered, this, &CImageSelect::menu_clicked);
    connect(ui->Set_Emo, &CIconButtonEx::clicked, this, &CImageSelect::im_export_menu);
    connect(ui->pageUpBtn, &CIconButtonEx::clicked, this, &CImageSelect::slot_pageUpBtnClicked);
    connect(ui->pageDownBtn, &CIconButtonEx::clicked, this, &CImageSelect::slot_pageDownBtnClicked);
    connect(ui->defineTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CImageSelect::slot_tableViewValueChang);
    connect(ui->defineTable, &CImageTable::signal_deleteAllEmotion, this,
            &CImageSelect::slot_deleteAllEmotion);
    connect(ui->defineTable, &CImageTable::signal_deleteSigleEmo, this,
            &CImageSelect::slot_deleteSigleEmo);
    CEmoticonManager *manager = CEmoticonManager::instance();
    connect(manager, &CEmoticonManager::signal_addemo, this, &CImageSelect::slot_AddEmot);
    connect(manager, &CEmoticonManager::signal_delemo, this, &CImageSelect::slot_delemo);
    connect(manager, &CEmoticonManager::signal_delAllEmo, this, &CImageSelect::slot_delAllEmotion);
    connect(manager, &CEmoticonManager::signal_AddEmoTips, this, &CImageSelect::slot_AddEmoTips);
    connect(manager, &CEmoticonManager::signal_addEmoticonFinished, this,
            &CImageSelect::slot_addEmoticonFinished);
    connect(manager, &CEmoticonManager::signal_delEmoGroupFinished, this,
            &CImageSelect::slot_delEmoGroupFinish);
    connect(manager, &CEmoticonManager::signal_moveToFirst, this, &CImageSelect::slot_moveToFirst);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &CImageSelect::slot_skinChange);
    connectServicePages();

    // The default page is the one shown first, so its grid is filled here instead of waiting for a
    // click on its button.
    setDefaultEmoticonData();
    initGroups();
    initSetBar();

    ui->loadBtn->setText(tr("emoLoadWait"));
    ui->loadBtn->hide();
    ui->retryButton->setText(tr("retry"));
    // Comes after initSetBar, whose updateMenuArrows may just have made the arrows visible; they
    // stay hidden until that method runs again.
    ui->btnPrevious->hide();
    ui->btnNext->hide();
}

CImageSelect::~CImageSelect()
{
    delete ui;
    // Lets a later instance() call build a new panel instead of returning a dangling pointer.
    s_instance = nullptr;
}

void CImageSelect::initStyle()
{
    ui->btnPelEmoji->setStyleSheet(pictureStyle(QStringLiteral("Resources/images/icon/01emoji.png")));
    ui->btnDefault->setStyleSheet(pictureStyle(QStringLiteral("Resources/images/icon/05baozi.png")));
    ui->btnClassic->setStyleSheet(pictureStyle(QStringLiteral("Resources/images/icon/04dragon.png")));
    ui->btnMavro->setStyleSheet(pictureStyle(QStringLiteral("Resources/images/icon/03mavro.png")));
    ui->btnPromotion->setStyleSheet(
        pictureStyle(QStringLiteral("Resources/images/icon/promotiondefault.png")));
    // Stays hidden until updatePromotionButton finds promotions enabled.
    ui->btnPromotion->hide();
    // Read once, while the panel is being built; slot_skinChange does not apply it again.
    const QString highlight = CommonFun::getCurrentSkin().color54;
    ui->btnDefine->setStyleSheet(CImageSelectConstants::FLAT_BUTTON_STYLE.arg(highlight));
    ui->btnCloud->setStyleSheet(CImageSelectConstants::FLAT_BUTTON_STYLE.arg(highlight));
    ui->loadTipLab->setStyleSheet(CImageSelectConstants::LABEL_STYLE);
    ui->Set_Emo->setIconText(QString(QChar(0xE605)), 16, 0);
    ui->pageUpBtn->setIconText(QString(QChar(0xE719)), 16, 0);
    ui->pageDownBtn->setIconText(QString(QChar(0xE71A)), 16, 0);
    ui->btnPrevious->setIconText(QString(QChar(0xE719)), 16, 0);
    ui->btnNext->setIconText(QString(QChar(0xE71A)), 16, 0);
    ui->widget->setStyleSheet(CImageSelectConstants::PANEL_STYLE);
    ui->addButton->setIconText(QString(QChar(0xE609)), tr("clickSaveFirstExpress"), 0);
    ui->infoLabel->setStyleSheet(CImageSelectConstants::LABEL_STYLE);
    ui->retryButton->setStyleSheet(CImageSelectConstants::OUTLINED_BUTTON_STYLE);
    CommonFun::scaleWidgetByDpi(this);
}

// Builds the button bar: creates the pack button, puts it in front of the form's own buttons and
// connects them all. It must run only once, as a second run would add another pack button and
// connect the others twice.
void CImageSelect::initSetBar()
{
    // Has no parent yet; inserting it into the layout gives it one, which then owns and deletes
    // it.
    m_addPackButton = new CPushBttonWithMenu(nullptr);
    m_addPackButton->setObjectName(QStringLiteral("addPackButton"));
    m_addPackButton->setFixedSize(CommonFun::scaleSizeByDpi(QSize(kSetButtonSize, kSetButtonSize)));
    m_addPackButton->setStyleSheet(
        pictureStyle(QStringLiteral("Resources/images/Emotion/addImage.png")));
    m_addPackButton->setCursor(Qt::PointingHandCursor);
    ui->emotionMenuLayout->insertWidget(0, m_addPackButton);

    m_setButtons = { m_addPackButton, ui->btnDefault, ui->btnClassic, ui->btnMavro,
                     ui->btnPelEmoji, ui->btnCloud,   ui->btnPromotion, ui->btnDefine };
    for (QWidget *widget : qAsConst(m_setButtons)) {
        // The list holds plain QWidget pointers and the cast is unchecked, so whatever is put into
        // m_setButtons must really be a CPushBttonWithMenu.
        auto *button = static_cast<CPushBttonWithMenu *>(widget);
        // The custom section has its own slot and skips the rest of the loop, so
        // slot_groupBtnClicked never has it as sender through this connection. Its right-click
        // menu is switched off after the loop for the same reason.
        if (button == ui->btnDefine) {
            connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_selfDefineEmo);
            continue;
        }
        button->setRightClickMenu(false);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
    }
    showGroupButtons(0);
    updateMenuArrows();
    ui->btnDefine->setRightClickMenu(false);
    ui->btnCloud->setRightClickMenu(false);
    ui->btnPromotion->setRightClickMenu(false);
}

// Covers the entries that act on a shown custom group. The new-group entry is left out, since it
// needs no group and stays usable.
void CImageSelect::setCustomActionsEnabled(bool enabled)
{
    m_importAction->setEnabled(enabled);
    m_exportAction->setEnabled(enabled);
    m_addPictureAction->setEnabled(enabled);
}

void CImageSelect::updatePromotionButton()
{
    if (m_promotionEnabled)
        ui->btnPromotion->show();
    else if (ui->btnPromotion->isVisible())
        ui->btnPromotion->hide();
}

// Toggles the panel when the kind is the same as last time, and otherwise reopens it on the
// default page with the buttons that suit the new kind. For example, with kind 0 on screen, a call
// with 0 hides it and reports false, while a call with 1 keeps it open, rearranges the bar and
// reports true. The chat and owner key are replaced in both cases.
void CImageSelect::showPanel(const QString &jid, int panelKind)
{
    m_jid = jid;
    CEmoticonManager::instance()->setOwnerKey(jid);
    // An auto-hide still due from an earlier deactivation would close the
    // panel the user has just asked for.
    m_hideTimer.stop();
    if (panelKind == m_panelKind) {
        if (isVisible()) {
            hidePanel();
            MainEventProcess::notifyEmoticonPanelShown(false, panelKind);
        } else {
            show();
            activateWindow();
            if (panelKind == 0 || panelKind == 1)
                updatePromotionButton();
            MainEventProcess::notifyEmoticonPanelShown(true, panelKind);
        }
    } else {
        if (m_checkedButton)
            m_checkedButton->setChecked(false);
        // The custom and cloud buttons show their state by their glyph as well as by the check
        // mark, so both have to be put back.
        ui->btnDefine->setChecked(false);
        ui->btnDefine->setText(QString(QChar(0xE685)));
        ui->btnCloud->setChecked(false);
        ui->btnCloud->setText(QString(QChar(0xE630)));
        m_checkedButton = ui->btnDefault;
        ui->stackedWidget->setCurrentIndex(DefaultPage);

        const bool reduced = isReducedKind(panelKind);
        if (reduced) {
            ui->Set_Emo->hide();
            ui->btnDefine->hide();
            ui->btnCloud->hide();
            ui->btnPromotion->hide();
            m_addPackButton->hide();
            // Among the reduced kinds, 2 and 3 keep the emoji set, while 4 and 5 lose it too.
            ui->btnPelEmoji->setVisible(panelKind == 2 || panelKind == 3);
        } else {
            ui->Set_Emo->show();
            ui->btnDefine->show();
            ui->btnCloud->show();
            ui->btnPelEmoji->show();
            m_addPackButton->show();
            updatePromotionButton();
        }
        show();
        activateWindow();
        MainEventProcess::notifyEmoticonPanelShown(true, panelKind);
    }
    // Stored last because the comparison above needs the kind of the previous call.
    m_panelKind = panelKind;
    // When the kind is unchanged this is still the button chosen earlier, so a reopened panel
    // keeps its page and its mark; after a change it is the default button.
    m_checkedButton->setChecked(true);
}

void CImageSelect::setCustomEntryVisible(bool visible)
{
    ui->btnDefine->setVisible(visible);
    ui->groupWidget->setVisible(visible);
}

// Stops running animations before hiding. It tells nobody that the panel closed: showPanel and
// slot_AutoHide send that notice themselves, and a new caller must decide whether to do the same.
void CImageSelect::hidePanel()
{
    for (CImageTable *grid : { ui->defaultTable, ui->defineTable, ui->classicTable, ui->lionTable,
                               ui->lnArriveTable, ui->peloraEmojiTable })
        grid->stopAnimation();
    hide();
}

void CImageSelect::setPromotionButtonHidden(bool hidden)
{
    ui->btnPromotion->setHidden(hidden);
}

void CImageSelect::clickDefaultSet()
{
    // Emits the signal instead of calling slot_groupBtnClicked, because that slot finds its button
    // through sender() and returns at once without one.
    emit ui->btnDefault->clicked();
}

// Hides the panel 100 ms after deactivation instead of immediately. If the click that took the
// focus away also leads to showPanel, that call stops the timer, finds the panel still visible and
// toggles it shut; with immediate hiding it would find the panel hidden and open it again.
bool CImageSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        m_hideTimer.start(100);
    // The event is only observed, and the base class lets it pass on to the panel.
    return QObject::eventFilter(watched, event);
}

// Draws nothing, so with the translucent background only the child widgets are seen.
void CImageSelect::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
}

void CImageSelect::slot_AutoHide()
{
    // A QTimer repeats unless told otherwise, so without this stop the panel would be hidden and
    // reported closed every 100 ms.
    m_hideTimer.stop();
    MainEventProcess::notifyEmoticonPanelShown(false, m_panelKind);
    hidePanel();
}

// Takes the untranslated key and translates it here, because the manager is asked for groups by
// their displayed name.
void CImageSelect::fillGrid(CImageTable *grid, const char *setKey)
{
    grid->setData(CEmoticonManager::getEmoticonByGroup(QObject::tr(setKey)));
}

void CImageSelect::setDefaultEmoticonData()
{
    fillGrid(ui->defaultTable, "lumexemotion");
}

void CImageSelect::setClassicEmoticonData()
{
    PANEL_LOG(3) << "entry fun CImageSelect::setClassicEmoticonData()";
    fillGrid(ui->classicTable, "classicemotion");
    PANEL_LOG(3) << "exit fun CImageSelect::setClassicEmoticonData()";
}

void CImageSelect::setDragonBallEmoticonData()
{
    PANEL_LOG(3) << "entry fun CImageSelect::setDragonBallEmoticonData()";
    fillGrid(ui->classicTable, "dragonballemotion");
    PANEL_LOG(3) << "exit fun CImageSelect::setDragonBallEmoticonData()";
}

void CImageSelect::setKELionEmoticonData()
{
    PANEL_LOG(3) << "entry fun CImageSelect::setKELionEmoticonData()";
    fillGrid(ui->lionTable, "smalllionemotion");
    PANEL_LOG(3) << "exit fun CImageSelect::setKELionEmoticonData()";
}

void CImageSelect::setMavroEmoticonData()
{
    fillGrid(ui->lionTable, "mavroemotion");
}

void CImageSelect::setLionArriveEmoticonData()
{
    fillGrid(ui->lnArriveTable, "lionarriveemotion");
}

void CImageSelect::setPelEmojiEmoticonData()
{
    fillGrid(ui->peloraEmojiTable, "pelemojiemotion");
}

// Handles clicks on the set, pack and custom group buttons. It moves the check mark from the old
// button to the sender, clears the custom section's mark where needed, then shows the sender's
// page and loads its pictures if they are not there yet. The pack button is the exception: it
// opens the pack manager, hides the panel and leaves the current choice alone.
void CImageSelect::slot_groupBtnClicked()
{
    PANEL_LOG(2) << "entry fun CImageSelect::slot_groupBtnClicked()";
    auto *sender = qobject_cast<CPushBttonWithMenu *>(QObject::sender());
    if (!sender) {
        PANEL_LOG(2) << "exit fun CImageSelect::slot_groupBtnClicked()";
        return;
    }
    if (sender == m_addPackButton) {
        openPackManager();
        hidePanel();
        return;
    }
    if (sender == m_checkedButton) {
        // Qt has already toggled the checkable button by the time the slot runs, so a click on the
        // current one would leave it unmarked without this line.
        sender->setChecked(true);
        return;
    }
    if (m_checkedButton) {
        m_checkedButton->setChecked(false);
        // Puts back the plain cloud glyph; the cloud branch below sets the selected one.
        if (m_checkedButton == ui->btnCloud)
            ui->btnCloud->setText(QString(QChar(0xE630)));
    }
    m_checkedButton = sender;
    sender->setChecked(true);

    // An added pack's button has to be both in the bar and in m_packButtons, the map from pack to
    // button.
    const bool packButton = m_setButtons.contains(sender)
        && std::find(m_packButtons.cbegin(), m_packButtons.cend(), sender) != m_packButtons.cend();
    const bool setButton = sender == ui->btnPelEmoji || sender == ui->btnDefault
        || sender == ui->btnClassic || sender == ui->btnMavro || sender == ui->btnCloud
        || sender == ui->btnPromotion || packButton;
    // The custom section's mark is cleared here because that button has its own slot and is not a
    // sender in this one.
    if (ui->btnDefine->isChecked() && setButton) {
        ui->btnDefine->setChecked(false);
        ui->btnDefine->setText(QString(QChar(0xE685)));
    }

    if (sender == ui->btnPelEmoji) {
        m_currentGroup = QObject::tr("pelemojiemotion");
        setCustomActionsEnabled(false);
        ui->stackedWidget->setCurrentIndex(PelEmojiPage);
        // Only the first click fetches the pictures; later ones just switch the page.
        if (!m_pelEmojiLoaded)
            setPelEmojiEmoticonData();
        m_pelEmojiLoaded = true;
    } else if (sender == ui->btnDefault) {
        m_currentGroup = QObject::tr("lumexemotion");
        ui->stackedWidget->setCurrentIndex(DefaultPage);
        setCustomActionsEnabled(false);
        if (!m_defaultLoaded)
            setDefaultEmoticonData();
        m_defaultLoaded = true;
    } else if (sender == ui->btnClassic) {
        m_currentGroup = QObject::tr("dragonballemotion");
        setCustomActionsEnabled(false);
        ui->stackedWidget->setCurrentIndex(ClassicPage);
        if (!m_dragonBallLoaded)
            setDragonBallEmoticonData();
        m_dragonBallLoaded = true;
    } else if (sender == ui->btnMavro) {
        m_currentGroup = QObject::tr("mavroemotion");
        setCustomActionsEnabled(false);
        ui->stackedWidget->setCurrentIndex(LionPage);
        if (!m_lionLoaded)
            setMavroEmoticonData();
        m_lionLoaded = true;
    } else if (sender == ui->btnCloud) {
        m_currentGroup = QObject::tr("cloudImg");
        ui->btnCloud->setText(QString(QChar(0xF630)));
        showCloudPage();
    } else if (sender == ui->btnPromotion) {
        m_currentGroup = QObject::tr("prompImg");
        showPromotionPage();
    } else if (packButton) {
        // Looks the pack up backwards, from button to key, so m_currentGroup then holds the pack's
        // key and not a displayed name.
        m_currentGroup = m_packButtons.key(sender);
        showAddedEmotionPackage(m_currentGroup);
        return;
    } else {
        // A custom group's button.
        const QString name = sender->text();
        if (m_currentGroup == name)
            return;
        m_currentGroup = name;
        setCustomActionsEnabled(true);
        showEmoticonByGroup(name);
    }
    PANEL_LOG(2) << "exit fun CImageSelect::slot_groupBtnClicked()";
}

// This slot and the similar ones up to slot_PelEmojiEmotion show a built-in page and load it on
// first use, but leave m_checkedButton and m_currentGroup untouched. The bar's mark therefore does
// not follow them as it does in slot_groupBtnClicked.
void CImageSelect::slot_defaultEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(DefaultPage);
    if (!m_defaultLoaded)
        setDefaultEmoticonData();
    m_defaultLoaded = true;
}

void CImageSelect::slot_classicEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(ClassicPage);
    if (!m_classicLoaded)
        setClassicEmoticonData();
    m_classicLoaded = true;
}

void CImageSelect::slot_dragonBallEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(ClassicPage);
    if (!m_dragonBallLoaded)
        setDragonBallEmoticonData();
    m_dragonBallLoaded = true;
}

void CImageSelect::slot_LionEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(LionPage);
    if (!m_lionLoaded)
        setKELionEmoticonData();
    m_lionLoaded = true;
}

void CImageSelect::slot_MavroEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(LionPage);
    if (!m_lionLoaded)
        setMavroEmoticonData();
    m_lionLoaded = true;
}

void CImageSelect::slot_LnArriveEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(LionArrivePage);
    if (!m_lionArriveLoaded)
        setLionArriveEmoticonData();
    m_lionArriveLoaded = true;
}

void CImageSelect::slot_PelEmojiEmotion()
{
    setCustomActionsEnabled(false);
    ui->stackedWidget->setCurrentIndex(PelEmojiPage);
    if (!m_pelEmojiLoaded)
        setPelEmojiEmoticonData();
    m_pelEmojiLoaded = true;
}

// Compares with the translation in force now, so a name obtained under another interface language
// may not match.
bool CImageSelect::isBuiltInSet(const QString &group) const
{
    for (const char *key : kBuiltInSetKeys) {
        if (group == QObject::tr(key))
            return true;
    }
    return false;
}

// Sends the picked picture to the chat by one of two routes. Built-in sets go out by shortcut and
// image name without a file check, while other pictures must first prove to be readable files. The
// cloud page's add tile sends nothing and starts adding pictures instead. A pick that arrives
// while the panel is hidden is dropped.
void CImageSelect::slot_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName)
{
    PANEL_LOG(2) << "entry fun CImageSelect::slot_selectEmoticon()";
    if (isVisible()) {
        if (isBuiltInSet(strGroup)) {
            // The panel kind goes along with the chat so that the receiver knows which kind of
            // panel the pick came from.
            MainEventProcess::sendEmoticonSelected(m_jid, strShortCut, strImageName, m_panelKind);
        } else if (strGroup == QObject::tr("cloudImg")
                   && strImageName.contains(QLatin1String("/Resources/images/icon/addImage.png"))) {
            if (MainEventProcess::isConnected()) {
                addCloudPictures();
            } else {
                BaseDialogEx message(nullptr, tr("tip"), tr("yourImIsOffline"), 180, 6, 0);
                message.execDialog();
            }
            // Returns before hidePanel, so choosing the add tile does not itself close the panel.
            return;
        } else {
            // A picture that vanished, is empty or is not what its name says
            // is refused: the chat would get a picture the user did not see.
            QFile file(strImageName);
            const bool readable = file.open(QIODevice::ReadOnly) && file.size() > 0;
            file.close();
            QString repaired = strImageName;
            // A true result counts as a name that does not fit the content and refuses the
            // picture. The call works on a copy, which leaves strImageName as it came.
            if (!readable || CommonFun::fixImageFileSuffix(repaired)) {
                BaseDialogEx message(nullptr, tr("tip"), tr("cloudImgBeDeleted"), 180, 6, 0);
                message.execDialog();
                return;
            }
            reportPackUsage(strShortCut);
            MainEventProcess::sendEmoticonSelected4808(m_jid, strShortCut, repaired, m_panelKind);
        }
    }
    hidePanel();
    PANEL_LOG(2) << "exit fun CImageSelect::slot_selectEmoticon()";
}

// Moves the bar by 320 units before scaling, just under seven buttons of 40 with gaps of 6. The
// scroll bar limits the value itself: with a maximum of 500 at scale 1, two clicks go from 0 to
// 320 and then to 500.
void CImageSelect::slot_emotionMenuNext()
{
    QScrollBar *bar = ui->scrollArea->horizontalScrollBar();
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + CommonFun::scaleByDpi(kSetBarStep));
}

void CImageSelect::slot_emotionMenuPrevious()
{
    QScrollBar *bar = ui->scrollArea->horizontalScrollBar();
    if (bar->value() > 0)
        bar->setValue(bar->value() - CommonFun::scaleByDpi(kSetBarStep));
}

// Enables the arrows by position. With a maximum of 500, value 0 disables the left arrow, 320
// enables both and 500 disables the right one.
void CImageSelect::slot_emotionScrollChange(int value)
{
    if (value == 0) {
        ui->btnPrevious->setEnabled(false);
        ui->btnNext->setEnabled(true);
    } else {
        ui->btnPrevious->setEnabled(true);
        ui->btnNext->setEnabled(value != ui->scrollArea->horizontalScrollBar()->maximum());
    }
}

// Shows the arrows only when the buttons need more room than the bar has. For the eight buttons of
// initSetBar at scale 1 that is 7 * 6 + 8 * 40 + 20 = 382, so a width of 381 shows them and 382
// does not. Call it again whenever m_setButtons changes.
void CImageSelect::updateMenuArrows()
{
    const int count = m_setButtons.size();
    const int needed = CommonFun::scaleByDpi(kSetButtonSpacing) * (count - 1)
        + CommonFun::scaleByDpi(kSetButtonSize) * count + CommonFun::scaleByDpi(kArrowWidth);
    const bool overflow = ui->bottomWidget->width() < needed;
    ui->btnNext->setVisible(overflow);
    ui->btnPrevious->setVisible(overflow);
    ui->scrollArea->update();
}

void CImageSelect::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi writes the form's texts again, so texts set in code can be lost; the
        // default group button and the settings glyph are therefore restored after it.
        ui->retranslateUi(this);
        retranslateDefaultGroupButton();
        ui->Set_Emo->setIconText(QString(QChar(0xE605)), 16, 0);
    }
}

void CImageSelect::slot_skinChange(const SysUIData &skin)
{
    // The colours read at construction stay until the program restarts.
    Q_UNUSED(skin);
}
