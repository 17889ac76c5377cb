#include "cmobiledownurl.h"
#include "ui_cmobiledownurl.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "records/account/sysuidata.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace {

const QString kMobileTipStyle = QStringLiteral(
    "QLabel#lblTip{font-size: 14px;font-family:'微软雅黑';font-weight:bold;color: %1;}");
const QString kMobileDownTipStyle
    = QStringLiteral("QLabel#lblDownTip{font-size: 12px;font-family:'微软雅黑';color: %1;}");
const QString kMobileUrlStyle
    = QStringLiteral("QLabel#lblDownUrl{font-size: 12px;font-family:'微软雅黑';color: %1;}");
const QString kMobileInstallStyle
    = QStringLiteral("QLabel#lblInstall{font-size: 12px;font-family:'微软雅黑';color: %1;}");
const QString kMobileTextColour = QStringLiteral("#333333");

CMobileDownUrl *s_mobileInstance = nullptr;

} // namespace

CMobileDownUrl *CMobileDownUrl::instance()
{
    if (!s_mobileInstance)
        s_mobileInstance = new CMobileDownUrl;
    return s_mobileInstance;
}

CMobileDownUrl::CMobileDownUrl(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CMobileDownUrl)
{
    if (!s_mobileInstance)
        s_mobileInstance = this;
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    setWindowTitle(tr("mobilelumex"));
    ui->lblTip->setText(tr("scanToDownloadLumexAppMobileClient"));
    ui->lblDownTip->setText(tr("alsoAccessibleViaMobileBrowser"));
    ui->lblInstall->setText(tr("downloadAndInstall"));
    // The host of the download page the registry names: what a phone's
    // browser is pointed at, fixed for the run.
    ui->lblDownUrl->setText(QUrl(getUrlMobileDownload()).host());

    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    applyThemeColour(CommonFun::getCurrentSkin().color44);
    ui->lblDownTip->setStyleSheet(kMobileDownTipStyle.arg(kMobileTextColour));
    ui->lblInstall->setStyleSheet(kMobileInstallStyle.arg(kMobileTextColour));
    ui->lblPicture->setStyleSheet(QStringLiteral(
        "QLabel#lblPicture{border-image: url(Resources/images/MainWindow/keim_ic_about_code.png); }"));

    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &CMobileDownUrl::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CMobileDownUrl::slot_close);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &CMobileDownUrl::slot_SkinChange);
    CommonFun::scaleWidgetByDpi(this);
}

CMobileDownUrl::~CMobileDownUrl()
{
    if (s_mobileInstance == this)
        s_mobileInstance = nullptr;
    delete ui;
}

void CMobileDownUrl::applyThemeColour(const QString &colour)
{
    ui->lblTip->setStyleSheet(kMobileTipStyle.arg(colour));
    ui->lblDownUrl->setStyleSheet(kMobileUrlStyle.arg(colour));
}

void CMobileDownUrl::slot_SkinChange(const SysUIData &skin)
{
    ui->lblTip->setStyleSheet(CommonFun::scaleStyleSheetByDpi(kMobileTipStyle.arg(skin.color44)));
    ui->lblDownUrl->setStyleSheet(
        CommonFun::scaleStyleSheetByDpi(kMobileUrlStyle.arg(skin.color44)));
    update();
}

void CMobileDownUrl::slot_close()
{
    close();
}

void CMobileDownUrl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMobileDownUrl::mousePressEvent(QMouseEvent *event)
{
    // The frame's band: as wide as the window, as high as the painted frame.
    if (QRect(0, 0, width(), ui->mainWidget->height()).contains(event->pos()))
        m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void CMobileDownUrl::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void CMobileDownUrl::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so what comes meanwhile is not shown on the dying window.
void CMobileDownUrl::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && s_mobileInstance == this)
        s_mobileInstance = nullptr;
}
