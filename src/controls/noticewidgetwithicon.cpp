/*
 * Shows a glyph and a message in a frameless tool window that can be filled and shown again.
 * setNoticeInfo() comes before showNotice(), because it stores the flag that showNotice(), the
 * time-out and the paint handler all consult. Hiding goes through hideNotice(), which also empties
 * the text, so hasText() tells whether a message is still pending.
 */
#include "noticewidgetwithicon.h"
#include "ui_noticewidgetwithicon.h"

#include "core/commonfun.h"

#include <QTimer>

NoticeWidgetWithIcon::NoticeWidgetWithIcon(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NoticeWidgetWithIcon)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Tool makes this a window of its own even with a parent, which still owns it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    activateWindow();
    createTimer();
    applyStyleSheet();
}

NoticeWidgetWithIcon::~NoticeWidgetWithIcon()
{
    delete ui;
}

void NoticeWidgetWithIcon::createTimer()
{
    m_hideTimer = new QTimer(this);
    connect(m_hideTimer, &QTimer::timeout, this, &NoticeWidgetWithIcon::slot_showTimeout);
}

void NoticeWidgetWithIcon::applyStyleSheet()
{
    ui->backWidget->setStyleSheet(QStringLiteral("QWidget#backWidget{background-color:#F7F7F7;}"));
    ui->IconLabel->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QLabel#IconLabel{background-color:#F7F7F7;color:#F15C5D;font-size:12px;}")));
    ui->noticeLabel->setStyleSheet(CommonFun::scaleStyleSheetByDpi(QStringLiteral(
        "QLabel#noticeLabel{background-color:#F7F7F7;color:#333333;font:12px 'Microsoft YaHei';}")));
}

NoticeWidgetWithIcon *NoticeWidgetWithIcon::setNoticeInfo(const QString &icon, const QString &text,
                                                          int seconds, bool noActivate)
{
    ui->IconLabel->setText(icon);
    ui->noticeLabel->setText(text);
    // Seconds become milliseconds, and a countdown already running starts again from the new
    // value.
    m_hideTimer->start(seconds * 1000);
    m_noActivate = noActivate;
    return this;
}

void NoticeWidgetWithIcon::setFontSize(int iconPx, int textPx)
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(CommonFun::scaleByDpi(iconPx));
    ui->IconLabel->setFont(font);
    // The glyph's column is 15 design pixels wider than the glyph: an iconPx of 20 gives 35 before
    // scaling.
    ui->IconLabel->setFixedWidth(CommonFun::scaleByDpi(iconPx + 15));
    font.setPixelSize(CommonFun::scaleByDpi(textPx));
    ui->noticeLabel->setFont(font);
}

void NoticeWidgetWithIcon::setNoticeSize(int width, int height)
{
    // Design pixels, as every caller gives them.
    const QSize size = CommonFun::scaleSizeByDpi(QSize(width, height));
    setFixedSize(size);
    ui->backWidget->setFixedSize(size);
    // Ten design pixels less than the panel, so a height of 40 leaves 30 for the glyph. The sum is
    // done before scaling, so the gap scales as well.
    ui->IconLabel->setFixedHeight(CommonFun::scaleByDpi(height - 10));
}

void NoticeWidgetWithIcon::showNotice()
{
    if (!m_noActivate)
        activateWindow();
    show();
}

void NoticeWidgetWithIcon::hideNotice()
{
    ui->noticeLabel->clear();
    hide();
}

bool NoticeWidgetWithIcon::hasText() const
{
    return !ui->noticeLabel->text().isEmpty();
}

bool NoticeWidgetWithIcon::isShowingText(const QString &text) const
{
    return ui->noticeLabel->text() == text;
}

void NoticeWidgetWithIcon::slot_showTimeout()
{
    m_hideTimer->stop();
    // With m_noActivate set the time-out only stops the timer, and the notice stays until
    // hideNotice() is called from outside.
    if (!m_noActivate)
        hideNotice();
}

void NoticeWidgetWithIcon::paintEvent(QPaintEvent *)
{
    // A notice that lost the focus to another window goes at its next paint.
    if (!isActiveWindow() && !m_noActivate)
        hideNotice();
}
