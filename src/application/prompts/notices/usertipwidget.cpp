/*
 * Builds a frameless modal tip whose text is chosen after construction. The creator calls
 * setTipType to pick the line and the mode that tipMode() reports; both buttons end in close(),
 * which also destroys the widget. Having no system title bar, the window is dragged by its own
 * mouse handlers, which share m_dragOffset.
 */
#include "usertipwidget.h"
#include "ui_usertipwidget.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"

#include <QIcon>
#include <QMouseEvent>

namespace {

const int kUserTipTitleBand = 105;
const int kUserTipCloseGlyphPx = 12;
const int kUserTipCloseStyle = 3;

} // namespace

UserTipWidget::UserTipWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserTipWidget)
{
    ui->setupUi(this);
    setWindowTitle(tr("lumexTip"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowModality(Qt::ApplicationModal);
    // close() destroys the object, so it has to be made with new, and its pointer is not to be
    // used after the tip has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->backWidget->setTitleHeight(kUserTipTitleBand);

    ui->btnClose->setIconText(QString(QChar(0xE62C)), kUserTipCloseGlyphPx, kUserTipCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->lblTitle->setText(tr("lumexTip"));
    ui->lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color:%1;}")
            .arg(PALETTE_TEXT));

    connect(ui->btnAffirm, &PushButtonEx::clicked, this, &UserTipWidget::slot_btnAffirmClicked);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &UserTipWidget::slot_btnCloseClicked);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &UserTipWidget::slot_btnCloseClicked);
    CommonFun::scaleWidgetByDpi(this);
}

UserTipWidget::~UserTipWidget()
{
    delete ui;
}

void UserTipWidget::setTipType(int type)
{
    switch (type) {
    case 0:
        ui->lblTip->setText(tr("currentNetCannotUsed"));
        m_tipMode = 0;
        break;
    case 1:
        ui->lblTip->setText(tr("enterpriseNameHasRegistered"));
        m_tipMode = 1;
        break;
    case 2:
        ui->lblTip->setText(tr("enterpriseForShortHasRegistered"));
        m_tipMode = 1;
        break;
    // An unknown type leaves before the affirm button is labelled, so the text, the mode and the
    // button all stay as they were.
    default:
        return;
    }
    ui->btnAffirm->setText(tr("sure"));
}

void UserTipWidget::slot_btnAffirmClicked()
{
    close();
}

// The close glyph closes the tip as the affirm button does.
void UserTipWidget::slot_btnCloseClicked()
{
    close();
}

void UserTipWidget::mousePressEvent(QMouseEvent *event)
{
    // The offset is the pointer's distance from the window's corner: a press at (500, 300) on a
    // window at (400, 250) stores (100, 50), and a move to (520, 310) then puts the window at
    // (420, 260).
    const QRect dragBand(0, 0, width(), ui->backWidget->height());
    if (event->button() == Qt::LeftButton && dragBand.contains(event->pos()))
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void UserTipWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void UserTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    // A null offset means that no drag is running; the release of the left button sets it back.
    if (!m_dragOffset.isNull())
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
