/*
 * Keeps one running count of waiting messages and lets it decide what the reminder says. The first
 * message is shown as itself with its time; later ones, and bulk additions, replace that with a
 * total. Both forms write the line through showText() and bring a hidden window up through
 * showAtCorner(). The closing slots zero the count before they close, so the next message is again
 * shown in full.
 */
#include "latermsgbox.h"
#include "ui_latermsgbox.h"

#include "core/commonfun.h"
#include "cornerpopupframe.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const int kLaterTitleBand = 100;
const int kLaterTextWidth = 250;

LaterMsgBox *s_laterInstance = nullptr;

} // namespace

LaterMsgBox *LaterMsgBox::instance()
{
    // Closing hides this window, so the same object, with its count, serves the next message.
    if (!s_laterInstance)
        s_laterInstance = new LaterMsgBox;
    return s_laterInstance;
}

LaterMsgBox::LaterMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::LaterMsgBox)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui->lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{color:#333333;font:14px 'microsoft yahei';}"));
    ui->lbl_text->setStyleSheet(
        QStringLiteral("QLabel#lbl_text{color:#333333;font:12px 'microsoft yahei';}"));
    ui->lblTime->setStyleSheet(
        QStringLiteral("QLabel#lblTime{color:#333333;font:12px 'microsoft yahei';}"));
    connect(ui->btnOprate, &PushButtonEx::clicked, this, &LaterMsgBox::slot_lookup);
    connect(ui->btnLaterDo, &PushButtonEx::clicked, this, &LaterMsgBox::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &LaterMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &LaterMsgBox::slot_close);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kLaterTitleBand, closeTip);
    retranslate();
    CommonFun::scaleWidgetByDpi(this);
}

LaterMsgBox::~LaterMsgBox()
{
    if (s_laterInstance == this)
        s_laterInstance = nullptr;
    delete ui;
}

void LaterMsgBox::addMessage(const QString &, const QString &text, const QString &time)
{
    // With one message waiting, a second call raises the count to 2 and shows the total; the new
    // text and time are dropped.
    if (m_count >= 1) {
        ui->lblTime->hide();
        ++m_count;
        showCount();
        return;
    }
    ++m_count;
    // The label shows plain text: the message reads exactly as it was typed.
    showText(text);
    // A blank time would leave an empty label, so it is hidden. A real time must show the label
    // again, as an earlier total may have hidden it.
    const QString when = time.trimmed().isEmpty() ? QString() : CommonFun::formatChatTime(time);
    ui->lblTime->setText(when);
    ui->lblTime->setVisible(!when.isEmpty());
    showAtCorner();
}

void LaterMsgBox::addMessageCount(int n)
{
    ui->lblTime->hide();
    // One message shown and n = 3 gives a total of 4.
    m_count += n;
    showCount();
}

void LaterMsgBox::showCount()
{
    showText(tr("youHaveUnfinishMsg").arg(m_count));
    // A reminder already on screen changes its words but is not placed again.
    if (!isVisible())
        showAtCorner();
}

void LaterMsgBox::showText(const QString &text)
{
    // Polishing applies the style sheet's font before the first show; without it the text could be
    // measured in another font than it is drawn in.
    ui->lbl_text->ensurePolished();
    ui->lbl_text->setText(CornerPopupFrame::elideRight(text, ui->lbl_text->font(),
                                                       CommonFun::scaleByDpi(kLaterTextWidth)));
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(text));
}

void LaterMsgBox::showAtCorner()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The offset is the back panel's size, not the window's. With an area ending at x = 1919
        // and a panel 300 wide, the window starts at 1619.
        move(area.right() - ui->backWidget->width(), area.bottom() - ui->backWidget->height());
    }
    show();
}

void LaterMsgBox::slot_close()
{
    m_count = 0;
    close();
}

void LaterMsgBox::slot_lookup()
{
    m_count = 0;
    SystemTrayManager::instance()->mainWindow()->openLaterMessages();
    close();
}

void LaterMsgBox::retranslate()
{
    ui->lblTitle->setText(tr("remind"));
    ui->btnOprate->setText(tr("imedateDo"));
    ui->btnLaterDo->setText(tr("LaterView"));
}

void LaterMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // This writes the form's own texts back, so retranslate() has to follow it.
    ui->retranslateUi(this);
    retranslate();
}
