/*
 * Shows a frameless window whose bar is stepped by a timer until the finish slot stops the timer
 * and closes the window. The timer's slot rearms it after each step, so the steps end by
 * themselves if the export takes longer. As the window has no system title bar, the mouse handlers
 * pass presses and moves to a drag helper. The texts are set in one method, run at construction
 * and again on a language change.
 */
#include "custom/imageexportdialog.h"
#include "ui_imageexportdialog.h"

#include "core/commonfun.h"

#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kExportTickMs = 1000;
constexpr int kExportTitleBand = 130;
constexpr int kExportStep = 10;
constexpr int kExportHold = 99;

} // namespace

ImageExportDialog::ImageExportDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ImageExportDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the object, so it has to be created with new and not used after the finish
    // slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    ui->backWidget->setTitleHeight(kExportTitleBand);
    ui->backWidget->setNoBackgroundPicture(true);
    ui->macMinMaxWidget->hide();
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->progressBar->setTextVisible(false);
    retranslate();
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &QDialog::close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &QDialog::close);
    CommonFun::scaleWidgetByDpi(this);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ImageExportDialog::slot_timeOut);
    m_timer->start(kExportTickMs);
}

ImageExportDialog::~ImageExportDialog()
{
    if (m_timer)
        m_timer->stop();
    delete ui;
}

void ImageExportDialog::retranslate()
{
    setWindowTitle(tr("exportExpressPacket"));
    ui->label->setText(tr("exportExpressPacket"));
    ui->label_2->setText(tr("deriveMsgRecordTip"));
    ui->btnClose->setToolTip(tr("close"));
}

void ImageExportDialog::slot_SkinChange(SysUIData)
{
    repaint();
}

// The timer is stopped first and started again only below 100. Ticks one to ten show 0 to 90; the
// eleventh finds m_progress at 100, shows 99 and leaves the timer stopped.
void ImageExportDialog::slot_timeOut()
{
    if (!m_timer)
        return;
    m_timer->stop();
    if (m_progress < 100) {
        ui->progressBar->setValue(m_progress);
        m_progress += kExportStep;
        m_timer->start(kExportTickMs);
    } else {
        ui->progressBar->setValue(kExportHold);
    }
}

void ImageExportDialog::slot_imageExportFinished()
{
    if (m_timer && m_timer->isActive()) {
        m_timer->stop();
        // The timer is a child of the dialog and is deleted with it; the null pointer makes a late
        // tick and the destructor skip it.
        m_timer = nullptr;
    }
    done(0);
    // Ending a dialog that is not modal hides it; the window goes as if
    // closed by hand.
    close();
}

void ImageExportDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ImageExportDialog::mousePressEvent(QMouseEvent *event)
{
    const QRect band(0, 0, width(), ui->backWidget->height());
    // Remembered until release, so a move that began outside the band does not drag the window.
    m_dragging = band.contains(event->pos());
    if (m_dragging)
        m_drag.press(this, event);
    QDialog::mousePressEvent(event);
}

void ImageExportDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void ImageExportDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
