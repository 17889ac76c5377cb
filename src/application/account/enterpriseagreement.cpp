/*
 * Presents the service agreement in a frameless, application-modal window and hands the user's
 * answer to the opener. The agree button leads to slot_agreement, the back and close buttons to
 * slot_return; both slots emit signal_return first and then close the window, which deletes it. An
 * event filter on the text view restyles it and its scroll bar as the pointer enters and leaves.
 * The mouse handlers pass their events to m_drag, since a frameless window has no system title bar
 * to drag it by.
 */
#include "enterpriseagreement.h"
#include "ui_enterpriseagreement.h"

#include "agreementtexts.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"

#include <QIcon>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

const int kAgreementTitleBand = 38;
const int kAgreementCloseGlyphPx = 12;
const int kAgreementCloseStyle = 3;

} // namespace

EnterpriseAgreement::EnterpriseAgreement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::EnterpriseAgreement)
{
    ui->setupUi(this);
    setWindowTitle(tr("enterpriseRegister"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Closing deletes the object, so it has to be created with new, and the opener must not use
    // its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    ui->backWidget->setTitleHeight(kAgreementTitleBand);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), kAgreementCloseGlyphPx,
                              kAgreementCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->lblTitle->setText(tr("lumexTermsOfService"));
    ui->btnAgree->setText(tr("agree"));
    ui->btnBack->setText(tr("disagreed"));
    ui->agreementTextEdit->installEventFilter(this);

    ui->agreementTextEdit->setStyleSheet(
        QStringLiteral("QTextEdit#agreementTextEdit{border: 0px;}"));
    ui->lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color:%1;}")
            .arg(PALETTE_TEXT));

    // The form closes the window on Back first; the answer still follows.
    connect(ui->btnBack, &PushButtonEx::clicked, this, &EnterpriseAgreement::slot_return);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &EnterpriseAgreement::slot_return);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &EnterpriseAgreement::slot_return);
    connect(ui->btnAgree, &PushButtonEx::clicked, this, &EnterpriseAgreement::slot_agreement);
    CommonFun::scaleWidgetByDpi(this);

    // The HTML brings its own sizes, which are scaled as text here, apart from the widget pass
    // above.
    ui->agreementTextEdit->setHtml(
        CommonFun::scaleStyleSheetByDpi(AgreementTexts::enterpriseAgreementHtml()));
}

EnterpriseAgreement::~EnterpriseAgreement()
{
    delete ui;
}

void EnterpriseAgreement::slot_agreement()
{
    // The answer goes out before close(), so the registration form is showing again before this
    // window goes.
    emit signal_return(true);
    close();
}

void EnterpriseAgreement::slot_return()
{
    emit signal_return(false);
    close();
}

bool EnterpriseAgreement::eventFilter(QObject *watched, QEvent *event)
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
    // The filter restyles but does not consume: Enter and Leave still reach the text view.
    return QWidget::eventFilter(watched, event);
}

void EnterpriseAgreement::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The drag area spans the window's width and the height of backWidget, in the window's own
    // coordinates.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void EnterpriseAgreement::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void EnterpriseAgreement::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
