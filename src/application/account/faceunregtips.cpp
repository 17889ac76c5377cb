/*
 * Shows a small frameless notice about face login that stays on top until the user confirms or
 * closes it. The constructor works in a fixed order: form, then initDialog for window flags,
 * styles and texts, then connections, DPI scaling and finally the picture. Each way of closing
 * goes through QWidget::close, which also deletes the object. Dragging is left to m_drag, fed by
 * the three mouse handlers.
 */
#include "faceunregtips.h"
#include "ui_faceunregtips.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"

#include <QIcon>
#include <QMouseEvent>

namespace {

const int kFaceTipTitleBand = 35;
const int kFaceTipGlyphPx = 12;
const int kFaceTipCloseStyle = 3;
const int kFaceTipMinStyle = 2;
// A relative path, resolved against the process's working directory. If the file can't be loaded
// the pixmap is null and the label shows no picture.
const QString kFaceTipPicture = QStringLiteral("Resources/images/MainWindow/faceunregtip.png");

} // namespace

FaceUnregTips::FaceUnregTips(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FaceUnregTips)
{
    ui->setupUi(this);
    initDialog();
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &QWidget::close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &FaceUnregTips::slot_min);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &QWidget::close);
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &FaceUnregTips::slot_min);
    connect(ui->btnOk, &QPushButton::clicked, this, &QWidget::close);
    // Has to run before the picture is made, because the size of label_6 is read right after it.
    // Scaling afterwards would leave a pixmap cut for the old size.
    CommonFun::scaleWidgetByDpi(this);

    // The picture fills its label at the scaled size.
    ui->label_6->setPixmap(QPixmap(kFaceTipPicture)
                               .scaled(ui->label_6->width(), ui->label_6->height(),
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

FaceUnregTips::~FaceUnregTips()
{
    delete ui;
}

void FaceUnregTips::initDialog()
{
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Dialog makes this a separate window even when a parent is given. No modality is set, so
    // the rest of the application stays usable.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window paints no background of its own, so whatever the child widgets leave uncovered is
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(tr("openFaceLoginTips"));
    ui->backWidget->setTitleHeight(kFaceTipTitleBand);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), kFaceTipGlyphPx, kFaceTipCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnMin->setIconText(QString(QChar(0xE62A)), kFaceTipGlyphPx, kFaceTipMinStyle);
    ui->btnMin->setToolTip(tr("min"));
    ui->macMinMaxWidget->hide();

    ui->label->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:16px; color:%1;").arg(PALETTE_TEXT));
    const QString hint
        = QStringLiteral("font-family:'微软雅黑'; font-size:12px; color:%1;").arg(PALETTE_GREY);
    ui->label_2->setStyleSheet(hint);
    ui->label_4->setStyleSheet(hint);
    ui->label_5->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:14px; font-weight:bold; color:%1;")
            .arg(PALETTE_TEXT));
    // Both places marked %1 are replaced by the first argument, so border and background share
    // PALETTE_GREEN, while %2 gives the text PALETTE_WHITE.
    ui->btnOk->setStyleSheet(
        QStringLiteral("QPushButton#btnOk{font-family:'微软雅黑'; font-size:14px; "
                       "background-color:%1; color:%2; border:2px solid %1; "
                       "border-radius:4px; }")
            .arg(PALETTE_GREEN, PALETTE_WHITE));

    ui->label_5->setText(tr("openFaceLoginTips"));
    ui->label->setText(tr("turnOnFaceLoginNextTimeLogin"));
    ui->label_2->setText(tr("pleaseGoToMobileToCompleteFaceInfo"));
    ui->label_4->setText(tr("iSetAccountAndSecurityFaceinfo"));
    ui->btnOk->setText(tr("know"));
}

void FaceUnregTips::slot_min()
{
    showMinimized();
}

void FaceUnregTips::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The area that starts a drag spans the full window width and the current height of
    // backWidget.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void FaceUnregTips::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void FaceUnregTips::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
