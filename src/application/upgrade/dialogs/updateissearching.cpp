/*
 * A frameless popup that animates while a version query runs. showPopup starts the loading movie
 * and a timer that redraws the dots; the close button, the cancel button and closePopup all end in
 * slot_clostUi, which stops both and closes the window. The widget is kept and can be shown again.
 */
#include "updateissearching.h"
#include "ui_updateissearching.h"

#include "core/commonfun.h"
#include "core/pacedmovie.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QMovie>
#include <QTimer>

namespace {

const int kSearchingTitleBand = 252;
const int kSearchingGlyphPx = 12;
const int kSearchingCloseStyle = 3;
const int kMostDots = 6;

} // namespace

UpdateIsSearching::UpdateIsSearching(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UpdateIsSearching)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(tr("versionupdate"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Blocks input to the application's other windows, but show() returns at once, so the reply
    // can still arrive.
    setWindowModality(Qt::ApplicationModal);

    ui->btnClose->setIconText(QString(QChar(0xE62C)), kSearchingGlyphPx, kSearchingCloseStyle);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->widget->setTitleHeight(kSearchingTitleBand);
    ui->CancelBtn->setStyleType(1);
    ui->CancelBtn->setText(QCoreApplication::translate("UpdateIsSearching", "取消"));

    m_dotTimer = new QTimer(this);
    connect(m_dotTimer, &QTimer::timeout, this, &UpdateIsSearching::slot_changeLineWord);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &UpdateIsSearching::slot_clostUi);
    connect(ui->CancelBtn, &PushButtonEx::clicked, this, &UpdateIsSearching::slot_clostUi);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &UpdateIsSearching::slot_clostUi);

    m_dots = 1;
    // Runs last, once the fixed sizes above have been applied.
    CommonFun::scaleWidgetByDpi(this);
}

UpdateIsSearching::~UpdateIsSearching()
{
    delete ui;
}

void UpdateIsSearching::showPopup()
{
    // Loaded on the first showing only; the popup owns it and later showings restart it.
    if (!m_movie)
        m_movie = new PacedMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"),
                                 QByteArray(), this);
    ui->labelgif->setMovie(m_movie);
    m_dotTimer->start(kTickMs);
    m_movie->start();
    show();
    showNormal();
}

void UpdateIsSearching::closePopup()
{
    slot_clostUi();
}

// Does not cancel the query: its reply is still handled and calls closePopup again, which is
// harmless on stopped timers and movies.
void UpdateIsSearching::slot_clostUi()
{
    m_dotTimer->stop();
    if (m_movie)
        m_movie->stop();
    close();
}

void UpdateIsSearching::slot_changeLineWord()
{
    ui->label_word->setText(tr("querying") + QString(m_dots, QLatin1Char('.')));
    // Cycles from 1 to 6: after 6 dots, 6 % 6 + 1 gives 1, so the text never loses its last dot.
    m_dots = m_dots % kMostDots + 1;
}

void UpdateIsSearching::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->label_2->setText(tr("update"));
        // While the timer runs, its next tick replaces this text with the translated "querying"
        // line.
        ui->label_word->setText(tr("updateChecking"));
        ui->CancelBtn->setText(tr("cancel"));
    }
    QWidget::changeEvent(event);
}

void UpdateIsSearching::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The drag area spans the full width, down to the height of ui->widget.
    m_drag.press(this, event, QRect(0, 0, width(), ui->widget->height()));
}

void UpdateIsSearching::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void UpdateIsSearching::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}
