#include "grayupdatemsgbox.h"
#include "ui_grayupdatemsgbox.h"

#include "constants/shareddefinitions.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "corner/cornerpopupframe.h"

#include <QTimerEvent>

namespace {

const int kGrayTitleBand = 36;
const int kGrayCloseGlyphPx = 12;
const int kGrayCloseStyle = 3;

GrayUpdateMsgBox *s_grayInstance = nullptr;

} // namespace

GrayUpdateMsgBox *GrayUpdateMsgBox::instance()
{
    if (!s_grayInstance)
        s_grayInstance = new GrayUpdateMsgBox;
    return s_grayInstance;
}

bool GrayUpdateMsgBox::isShowing()
{
    return s_grayInstance && s_grayInstance->isVisible();
}

GrayUpdateMsgBox::GrayUpdateMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::GrayUpdateMsgBox)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    connect(ui->Accept_btn, &PushButtonEx::clicked, this, &GrayUpdateMsgBox::slot_accept);
    connect(ui->Refuse_btn, &PushButtonEx::clicked, this, &GrayUpdateMsgBox::slot_refuse);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &GrayUpdateMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &GrayUpdateMsgBox::slot_close);
    retranslate();

    ui->Accept_btn->setAutoDefault(false);
    ui->Refuse_btn->setAutoDefault(false);
    ui->btnClose->setAutoDefault(false);
    ui->Accept_btn->setFocus(Qt::OtherFocusReason);
    ui->Accept_btn->setDefault(true);
    ui->Accept_btn->setStyleType(0);

    ui->backWidget->setTitleHeight(kGrayTitleBand);
    ui->backWidget->setSemiTransparent(true);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), kGrayCloseGlyphPx, kGrayCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->updateTipLab->setStyleSheet(
        QStringLiteral("font-family:Microsoft YaHei; font-size:12px; color:%1;").arg(PALETTE_TEXT));
    ui->titleLab->setStyleSheet(
        QStringLiteral("QLabel#titleLab{font:14px '微软雅黑'; font-weight:bold}"));
    ui->textBrowserTip->setStyleSheet(
        QStringLiteral("QTextEdit#textBrowserTip{font-size: 12px;color:%1;"
                       "background: transparent;border-width: 0px;}")
            .arg(PALETTE_TEXT));
    CommonFun::scaleWidgetByDpi(this);
}

GrayUpdateMsgBox::~GrayUpdateMsgBox()
{
    if (s_grayInstance == this)
        s_grayInstance = nullptr;
    delete ui;
}

void GrayUpdateMsgBox::showAtCorner()
{
    CornerPopupFrame::placeAtCorner(this);
    show();
}

void GrayUpdateMsgBox::setChangeLog()
{
    const AppContext *context = CommonFun::getAppContext();
    ui->textBrowserTip->setText(context ? context->getGrayChangeLog() : QString());
}

void GrayUpdateMsgBox::stopTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void GrayUpdateMsgBox::slot_accept()
{
    stopTimer();
    emit signal_updateNewestGrayVersion();
}

void GrayUpdateMsgBox::slot_refuse()
{
    stopTimer();
    emit signal_noMoreRemind();
}

void GrayUpdateMsgBox::slot_close()
{
    if (!isVisible())
        return;
    stopTimer();
    close();
}

void GrayUpdateMsgBox::timerEvent(QTimerEvent *event)
{
    if (m_timerId != 0 && event->timerId() == m_timerId) {
        close();
        return;
    }
    QWidget::timerEvent(event);
}

void GrayUpdateMsgBox::retranslate()
{
    ui->Accept_btn->setText(tr("experenceNow"));
    ui->Refuse_btn->setText(tr("neverUpdate"));
    ui->titleLab->setText(tr("lumexHasPublishGrayVersion"));
    ui->updateTipLab->setText(tr("updateContent"));
}

void GrayUpdateMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslate();
}
