/*
 * Moves one window between a place right of the desktop and a place inside it by animating its
 * geometry. slot_showWindow slides it in, sets m_bShown and starts the timer; the timeout or a
 * reply clears m_bShown and jumps it out again. The notice is hidden by its position alone, so
 * isShown() reports m_bShown and not the widget's visibility. setData belongs before
 * slot_showWindow, which does not touch the texts.
 */
#include "cquickmsgnoticewidget.h"
#include "ui_cquickmsgnoticewidget.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "corner/cornerpopupframe.h"
#include "quicknoticetexts.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QPropertyAnimation>

namespace {

const int kQuickAutoHideMs = 5000;
const int kQuickSlideInMs = 500;
const int kQuickJumpMs = 10;
const int kQuickTop = 100;
const int kQuickRightGap = 50;

int desktopWidth()
{
    return QApplication::desktop()->width();
}

} // namespace

CQuickMsgNoticeWidget::CQuickMsgNoticeWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QuickMsgNoticeWidget)
{
    ui->setupUi(this);
    // Sized with the screen's DPI, as its text is.
    CommonFun::scaleWidgetByDpi(this);
    ui->widget_bak->setNoBackgroundPicture(true);
    ui->widget_bak->setTitleHeight(height());
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowStaysOnTopHint);
    connect(ui->btnReply, &PushButtonEx::clicked, this, &CQuickMsgNoticeWidget::slot_replay);
    // The text is looked up in the form's context, "QuickMsgNoticeWidget"; tr() would search under
    // this class's own name.
    ui->btnReply->setText(QCoreApplication::translate("QuickMsgNoticeWidget", "回复"));
    m_pAnimation = new QPropertyAnimation(this, "geometry");
    connect(&m_pAutoHideTimer, &QTimer::timeout, this, &CQuickMsgNoticeWidget::slot_hideWindow);
    // Both rectangles start at the desktop's right edge, so the show() below brings up a window
    // that lies outside the desktop.
    m_rectOut = m_rectIn = QRect(desktopWidth(), 1, width(), height());
    animateGeometry(kQuickJumpMs, m_rectOut, m_rectIn);
    show();
}

CQuickMsgNoticeWidget::~CQuickMsgNoticeWidget()
{
    m_pAnimation->stop();
    delete m_pAnimation;
    delete ui;
}

void CQuickMsgNoticeWidget::setData(const QString &jid, const MessageData &message)
{
    m_strJid = jid;
    m_msg = message;
    const QuickNoticeTexts texts = QuickNoticeTexts::of(jid, message);
    ui->label_sender->setText(texts.sender);
    ui->label_icon->setHeadImage(texts.avatarPath);
    // The line is cut to the label's width less 10 px; the tooltip carries the uncut text.
    ui->label_content->setText(CornerPopupFrame::elideRight(
        texts.message, ui->label_content->font(), ui->label_content->width() - 10));
    ui->label_content->setToolTip(CornerPopupFrame::plainToolTip(texts.message));
}

void CQuickMsgNoticeWidget::animateGeometry(int duration, const QRect &from, const QRect &to)
{
    m_pAnimation->setDuration(duration);
    m_pAnimation->setStartValue(from);
    m_pAnimation->setEndValue(to);
    m_pAnimation->start(QAbstractAnimation::KeepWhenStopped);
}

void CQuickMsgNoticeWidget::slot_showWindow()
{
    m_rectOut = QRect(desktopWidth(), kQuickTop, width(), height());
    // On a desktop 1920 px wide a notice of 300 px slides from x = 1920 to x = 1920 - 300 - 50 =
    // 1570, at y = 100 throughout.
    m_rectIn = QRect(desktopWidth() - width() - kQuickRightGap, kQuickTop, width(), height());
    animateGeometry(kQuickSlideInMs, m_rectOut, m_rectIn);
    m_bShown = true;
    m_pAutoHideTimer.start(TimeoutScale::scaled(kQuickAutoHideMs));
}

void CQuickMsgNoticeWidget::slot_hideWindow()
{
    // A timeout after a reply ends here, since slot_replay has already cleared the flag and moved
    // the notice out.
    if (!m_bShown)
        return;
    m_bShown = false;
    m_pAutoHideTimer.stop();
    animateGeometry(kQuickJumpMs, m_rectIn, QRect(desktopWidth(), kQuickTop, width(), height()));
}

void CQuickMsgNoticeWidget::slot_replay()
{
    SystemTrayManager::instance()->mainWindow()->openChatWindow(m_strJid, m_msg.hasAttachmentName(),
                                                                true);
    m_bShown = false;
    animateGeometry(kQuickJumpMs, m_rectIn, m_rectOut);
}

void CQuickMsgNoticeWidget::retranslateReply()
{
    ui->btnReply->setText(tr("response"));
}

void CQuickMsgNoticeWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    ui->btnReply->setText(QCoreApplication::translate("QuickMsgNoticeWidget", "回复"));
    retranslateReply();
}
