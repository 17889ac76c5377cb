/*
 * Shows a short message for a limited time in a frameless window that stays on top. The
 * constructor builds the form, the timer and the style sheets; setNotice() then sizes the window
 * to its text and starts the countdown. The time-out closes the window, which also deletes it, so
 * a caller must not use its pointer after that.
 */
#include "noticewidget.h"
#include "ui_noticewidget.h"

#include "core/commonfun.h"

#include <QTimer>

NoticeWidget::NoticeWidget(QWidget *)
    : QWidget(nullptr)
    , ui(new Ui::NoticeWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowStaysOnTopHint);
    createTimer();
    applyStyleSheet();
    CommonFun::scaleWidgetByDpi(this);
}

NoticeWidget::~NoticeWidget()
{
    delete ui;
}

void NoticeWidget::createTimer()
{
    m_hideTimer = new QTimer(this);
    connect(m_hideTimer, &QTimer::timeout, this, &NoticeWidget::slot_showTimeout);
}

void NoticeWidget::applyStyleSheet()
{
    setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    ui->noticeLabel->setStyleSheet(
        QStringLiteral("QLabel{background-color:#e0e0e0;border-radius:12px;color:#000000;"
                       "font:12px 'Microsoft YaHei';}"));
}

NoticeWidget *NoticeWidget::setNotice(const QString &text, int seconds)
{
    // The text width plus 50 scaled pixels of room: a 120-pixel text gives 170 where the scale is
    // 1.
    const int width = ui->noticeLabel->fontMetrics().horizontalAdvance(text)
        + CommonFun::scaleByDpi(50);
    ui->noticeLabel->setText(text);
    ui->noticeLabel->setFixedWidth(width);
    setFixedWidth(width);
    // Starting a running timer restarts it, so a second notice gets its full time.
    m_hideTimer->start(seconds * 1000);
    return this;
}

void NoticeWidget::slot_showTimeout()
{
    m_hideTimer->stop();
    close();
}
