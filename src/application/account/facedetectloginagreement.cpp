/*
 * Shows the face-login agreement in a frameless, application-modal window and reports when the
 * user leaves it. The return and close controls all lead to slot_return, which emits signal_return
 * and then closes the window. The text box's hover events come in through eventFilter, which
 * restyles the box and its scroll bar. The mouse handlers pass presses, moves and releases to
 * m_drag so the window can be dragged without a system title bar.
 */
#include "facedetectloginagreement.h"
#include "ui_facedetectloginagreement.h"

#include "agreementtexts.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"

#include <QIcon>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

const int kFaceAgreementTitleBand = 38;
const int kFaceAgreementCloseGlyphPx = 12;
const int kFaceAgreementCloseStyle = 3;

} // namespace

FaceDetectLoginAgreement::FaceDetectLoginAgreement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FaceDetectLoginAgreement)
{
    ui->setupUi(this);
    setWindowTitle(tr("personalRegister"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Closing also destroys the object, so a caller must not use its pointer after signal_return
    // has been handled and control is back in the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    ui->backWidget->setTitleHeight(kFaceAgreementTitleBand);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), kFaceAgreementCloseGlyphPx,
                              kFaceAgreementCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->lblTitle->setText(tr("userUseAgreement"));
    ui->btnBack->setText(tr("return"));
    ui->agreementTextEdit->installEventFilter(this);

    ui->agreementTextEdit->setStyleSheet(
        QStringLiteral("QTextEdit#agreementTextEdit{border: 0px;}"));
    ui->lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color:%1;}")
            .arg(PALETTE_TEXT));

    // The form closes the window on Back first; the signal still follows.
    connect(ui->btnBack, &PushButtonEx::clicked, this, &FaceDetectLoginAgreement::slot_return);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &FaceDetectLoginAgreement::slot_return);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &FaceDetectLoginAgreement::slot_return);
    CommonFun::scaleWidgetByDpi(this);

    // The agreement's HTML goes through the style-sheet scaler on its own before it is set.
    ui->agreementTextEdit->setHtml(
        CommonFun::scaleStyleSheetByDpi(AgreementTexts::faceLoginAgreementHtml()));
}

FaceDetectLoginAgreement::~FaceDetectLoginAgreement()
{
    delete ui;
}

void FaceDetectLoginAgreement::slot_return()
{
    // Emitted first, so directly connected receivers run while the window is still open. The
    // deletion that close() triggers waits for the event loop, so the object outlives this slot.
    emit signal_return();
    close();
}

bool FaceDetectLoginAgreement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->agreementTextEdit) {
        if (event->type() == QEvent::Enter) {
            ui->agreementTextEdit->setStyleSheet(AgreementTexts::viewSheetHandleShown());
            ui->agreementTextEdit->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
        } else if (event->type() == QEvent::Leave) {
            ui->agreementTextEdit->setStyleSheet(AgreementTexts::viewSheetHandleHidden());
            ui->agreementTextEdit->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
        }
    }
    // The event is passed on whether or not it changed the style, so the text box still gets its
    // own Enter and Leave handling.
    return QWidget::eventFilter(watched, event);
}

void FaceDetectLoginAgreement::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The drag area is in window coordinates from the top left corner. Its size is read at each
    // press, so it follows the scaled layout.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void FaceDetectLoginAgreement::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void FaceDetectLoginAgreement::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
