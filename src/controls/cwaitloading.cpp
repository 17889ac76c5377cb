/*
 * Runs a frameless busy window whose animation starts with construction, not with the first show.
 * The close controls and Escape all end in slot_close(), the one place that reports the cancel.
 * Since the window has no title bar, the mouse handlers move it; they share the grab offset, where
 * a null point means no drag.
 */
#include "cwaitloading.h"
#include "ui_cwaitloading.h"

#include "core/commonfun.h"
#include "core/pacedmovie.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QIcon>
#include <QMovie>

CWaitLoading::CWaitLoading(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CWaitLoading)
{
    ui->setupUi(this);
    // The form's size is in 96-dpi pixels: the window keeps room for its text
    // at every scale.
    const QSize formSize = size();
    setWindowTitle(tr("waitWindow"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);

    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();

    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CWaitLoading::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CWaitLoading::slot_close);
    connect(ui->btnCancel, &PushButtonEx::clicked, this, &CWaitLoading::slot_close);

    m_movie = new PacedMovie(QStringLiteral("Resources/images/CommonCtrls/keim_repair_loading.gif"));
    ui->lblLoading->setMovie(m_movie);
    m_movie->start();

    ui->mainWidget->setTitleHeight(80);
    CommonFun::scaleWidgetByDpi(this);
    resize(CommonFun::scaleSizeByDpi(formSize));
}

CWaitLoading::~CWaitLoading()
{
    // QLabel does not take ownership of a movie set on it, so the movie is deleted here.
    m_movie->stop();
    delete m_movie;
    delete ui;
}

void CWaitLoading::setText(const QString &text)
{
    ui->lblText->setText(text);
}

void CWaitLoading::setTitle(const QString &title)
{
    ui->lblTitle->setText(title);
}

void CWaitLoading::setWindowTitleText(const QString &title)
{
    setWindowTitle(title);
}

void CWaitLoading::setCloseEnabled(bool enabled)
{
    // Disables just the close glyph; Cancel and Escape still close the window.
    ui->btnClose->setEnabled(enabled);
}

void CWaitLoading::slot_close()
{
    // The signal goes out last, so its receivers find the window already hidden.
    m_movie->stop();
    hide();
    emit signal_cancel();
}

void CWaitLoading::keyPressEvent(QKeyEvent *event)
{
    // Other keys are swallowed.
    if (event->key() == Qt::Key_Escape)
        slot_close();
}

void CWaitLoading::mousePressEvent(QMouseEvent *event)
{
    // Drags start within the height of mainWidget. With the window at (100,50) and a press at
    // (130,60) the offset is (30,10); a move to (200,100) then puts the window at (170,90).
    if (event->button() == Qt::LeftButton
        && QRect(0, 0, width(), ui->mainWidget->height()).contains(event->pos()))
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void CWaitLoading::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset.isNull()) {
        const QPoint target = event->globalPos() - m_dragOffset;
        if (!target.isNull())
            move(target);
    }
}

void CWaitLoading::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
}
