// How the main window takes on a skin: the saved one after login, every later
// change, the skin picker and the first-run tips that point at it.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "basemainformex.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "innerbrowserwithnobtn.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"
#include "settings/userconfig.h"
#include "skinchange/cskinchangewidget.h"
#include "tiplabel.h"
#include "widgets/activitywidget.h"

#include <QLabel>
#include <QTimer>

namespace {

// Feature switch "SEND_BLESSINGS": the first-run tips show only with it.
constexpr int kTipsFeature = 14;

// Gives the name that fills the placeholder in m_strStatusIcon. Skins with skinFlag2 set borrow
// the ThemeGreen pictures; the others use pictures under their own name.
QString presencePictureSkinOf(const SysUIData &skin)
{
    return skin.skinFlag2 ? QStringLiteral("ThemeGreen") : skin.themeName;
}

} // namespace

// Both sheets are replaced whole on each call, so nothing of the previous skin remains. The #name
// selectors keep the rules from reaching child widgets.
void CMainWindowNew::setLeftAreaStyles(const SysUIData &skin)
{
    // The gradient runs from color6 at the top to color7 at the bottom. skinText21 lands directly
    // before background-color, so a non-empty value has to end with a semicolon.
    ui->transWidget->setStyleSheet(
        QStringLiteral("QWidget#transWidget{%1 background-color: qlineargradient(spread:pad, x1:0, "
                       "y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);}")
            .arg(skin.skinText21, skin.color6, skin.color7));
    ui->bgWidget->setStyleSheet(QStringLiteral("QWidget#bgWidget{%1}").arg(skin.skinText20));
}

// Works in a fixed order: find the theme, lay the saved chat bubble over it, publish the result as
// the current skin, then style the widgets from it.
void CMainWindowNew::applySavedSkin()
{
    QString name = UserConfig::getSkinSkinName();
    if (name.isEmpty())
        name = QStringLiteral("ThemeGreen");

    SysUIData skin;
    const QList<SysUIData> themes = CommonFun::getSkinList();
    for (const SysUIData &theme : themes) {
        if (theme.themeName == name) {
            skin = theme;
            break;
        }
    }
    // An empty theme name means that no theme in the list matched. The current skin steps in, and
    // its name is saved so that the configuration names the skin really used.
    if (skin.themeName.isEmpty()) {
        skin = CommonFun::getCurrentSkin();
        UserConfig::setSkinSkinName(skin.themeName);
    }

    // A matching pack replaces the bubble images, their paddings and iconThemeName in this local
    // copy only. With an unknown or empty id the theme keeps its own bubbles.
    const QString bubble = UserConfig::getSkinChatBubble();
    const QList<BubblePackData> packs = CommonFun::getBubblePackList();
    for (const BubblePackData &pack : packs) {
        if (pack.packId == bubble) {
            skin.setRightBubbleImage(pack.rightImage);
            skin.setRightBubblePadding(pack.rightPadding);
            skin.setLeftBubbleImage(pack.leftImage);
            skin.setLeftBubblePadding(pack.leftPadding);
            skin.iconThemeName = pack.packId;
            break;
        }
    }
    // Comes after the bubble step; published earlier, the current skin would lack the user's
    // chosen bubbles.
    CommonFun::setCurrentSkin(skin);

    setLeftAreaStyles(skin);
    ui->newYearWidget->hide();
    m_presencePictureSkin = presencePictureSkinOf(skin);
    // A dot drawn before the saved skin was known (the connection comes
    // first on a login) takes the skin's picture.
    ui->lblStatus->setPixmap(loadStatusPixmap(m_strStatusIcon.arg(m_presencePictureSkin)));
    ui->widget_MacButton->hide();

    if (EventManager::instance()->isFeatureEnabled(kTipsFeature))
        createTips();
}

// Prepares the tips but leaves them hidden. The null checks allow a second call without making
// duplicates.
void CMainWindowNew::createTips()
{
    if (!UserConfig::getSkinSkinWidgetOpen()) {
        // Lets the next opening of the skin picker run its first-time step, which saves the
        // setting and removes both tips.
        m_bSkinWidgetOpened = false;
        if (!m_pSkinTipDot) {
            m_pSkinTipDot = new QLabel(ui->centralWidget);
            m_pSkinTipDot->setObjectName(QStringLiteral("skinTipDot"));
            m_pSkinTipDot->setFixedSize(CommonFun::scaleSizeByDpi(QSize(8, 8)));
            m_pSkinTipDot->setStyleSheet(
                CommonFun::scaleStyleSheetByDpi(m_badgeStyleTemplate.arg(4)));
            m_pSkinTipDot->setAlignment(Qt::AlignCenter);
            // Clicks pass through the dot to whatever lies beneath it.
            m_pSkinTipDot->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_pSkinTipDot->hide();
        }
        if (!m_pSkinTipLabel) {
            m_pSkinTipLabel = new TipLabel(ui->centralWidget);
            m_pSkinTipLabel->setObjectName(QStringLiteral("skinTipLabel"));
            m_pSkinTipLabel->setTipSize(QSize(120, 35));
            m_pSkinTipLabel->setTipText(tr("clickchangeskin"));
            m_pSkinTipLabel->hide();
        }
    }
    if (UserConfig::getActivityActivityWidgetOpen()) {
        if (m_pActivityWidget) {
            // Keeps the widget near the lower right corner, 20 scaled pixels from the right edge
            // and 60 from the bottom. In a 300 wide window at scale 1, an 80 wide widget gets x =
            // 200.
            m_pActivityWidget->move(
                width() - m_pActivityWidget->width() - CommonFun::scaleByDpi(20),
                height() - m_pActivityWidget->height() - CommonFun::scaleByDpi(60));
        }
    } else if (!m_pActivityTipLabel) {
        m_pActivityTipLabel = new TipLabel(ui->centralWidget);
        m_pActivityTipLabel->setObjectName(QStringLiteral("activityTipLabel"));
        m_pActivityTipLabel->setTipSize(QSize(140, 60));
        m_pActivityTipLabel->setTipText(tr("clickopenactivity"));
        m_pActivityTipLabel->hide();
    }
}

void CMainWindowNew::slot_skinChange(const SysUIData &skindata)
{
    MAINWINDOW_LOG(3) << " entry CMainWindowNew::slot_skinChange()";
    // Has to be set before the next line, which builds the picture's path from it. Later status
    // changes can then use the same skin name.
    m_presencePictureSkin = presencePictureSkinOf(skindata);
    ui->lblStatus->setPixmap(loadStatusPixmap(m_strStatusIcon.arg(m_presencePictureSkin)));
    setLeftAreaStyles(skindata);
    ui->newYearWidget->hide();
    ui->centralWidget->setSkinData(skindata);
    MAINWINDOW_LOG(3) << " exit CMainWindowNew::slot_skinChange()";
    if (m_pInnerBrowser)
        m_pInnerBrowser->setSkin(skindata);
}

void CMainWindowNew::slot_SkinBGChange(QString)
{
}

void CMainWindowNew::slot_skinChangeWidgetShow()
{
    CSkinChangeWidget *picker = CSkinChangeWidget::instance();
    // Read before the window is activated. A minimised picker is restored where it was, while any
    // other is centred on the screen with the cursor.
    const bool minimised = picker->isMinimized();
    picker->activateWindow();
    if (minimised) {
        picker->showNormal();
    } else {
        CommonFun::centerWidgetOnCursorScreen(picker);
        picker->show();
    }
    // Runs once, on the first opening. The tips are deleted and their pointers cleared, so that
    // later null checks do not meet freed labels; deleting a tip that was never made does nothing.
    if (!m_bSkinWidgetOpened) {
        UserConfig::setSkinSkinWidgetOpen(true);
        m_bSkinWidgetOpened = true;
        delete m_pSkinTipDot;
        m_pSkinTipDot = nullptr;
        delete m_pSkinTipLabel;
        m_pSkinTipLabel = nullptr;
    }
}

void CMainWindowNew::slot_signShow()
{
    // Stopped so that it does not fire again after the event below, which uses the stored cursor
    // position and not the present one.
    if (m_pSignTimer)
        m_pSignTimer->stop();
    MainEventProcess::sendEvent4271(CommonFun::getCurrentUserId(), m_signCursorPos.x(),
                                    m_signCursorPos.y(), 0, 1, 0);
}
