/*
 * Runs a frameless dialog around an embedded web view, supplying the moving, minimising and
 * closing that a system title bar would give. Construction sets up the buttons, skin and event
 * filter; a page appears only after loadBlessingPage or loadPage is called. Both sets of window
 * buttons lead to the same slots, and skin changes arrive through MainSignalSender for as long as
 * the window lives.
 */
#include "sendblessings.h"
#include "ui_sendblessings.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "records/account/sysuidata.h"

#include <QInputMethodEvent>
#include <QMouseEvent>

namespace {

// Private-use code points, which have a shape only in a font that defines them.
const QString kBlessingsCloseGlyph(QChar(0xE62C));
const QString kBlessingsMinGlyph(QChar(0xE62A));

} // namespace

SendBlessings::SendBlessings(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SendBlessings)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing destroys the object, so it must be created with new, and an owner must drop its
    // pointer when signal_close arrives.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("sendblessings"));
    ui->webEngineView->installEventFilter(this);

    ui->bgWidget->setTitleHeight(ui->bgWidget->height());
    ui->bgWidget->setSkinData(CommonFun::getCurrentSkin());

    ui->btnClose->setIconText(kBlessingsCloseGlyph, 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnMin->setIconText(kBlessingsMinGlyph, 12, 2);
    ui->btnMin->setToolTip(tr("min"));
    for (CIconButtonEx *button : { ui->btnMin, ui->btnClose }) {
        button->setIconSize(QSize(18, 18));
        button->setCheckable(true);
        button->setFlat(true);
    }
    ui->macMinMaxWidget->hide();

    connect(ui->btnMin, &CIconButtonEx::clicked, this, &SendBlessings::slot_min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &SendBlessings::slot_min);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &SendBlessings::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &SendBlessings::slot_close);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &SendBlessings::slot_skinChange);
    CommonFun::scaleWidgetByDpi(this);
}

SendBlessings::~SendBlessings()
{
    delete ui;
}

void SendBlessings::loadBlessingPage()
{
    ui->webEngineView->loadUrl(true, getUrlResWishIndex());
}

void SendBlessings::loadPage(int height, int width, const QString &url)
{
    // Height comes first in the parameters but QSize takes width first: loadPage(400, 600, url)
    // gives a window 600 wide and 400 high before scaling.
    setFixedSize(CommonFun::scaleSizeByDpi(QSize(width, height)));
    ui->webEngineView->loadUrl(true, url);
}

void SendBlessings::slot_close()
{
    // Goes through closeEvent, so signal_close is sent for the buttons as for any other way of
    // closing.
    close();
}

void SendBlessings::slot_min()
{
    showMinimized();
}

void SendBlessings::slot_skinChange(const SysUIData &skin)
{
    ui->bgWidget->setSkinData(skin);
    update();
}

bool SendBlessings::eventFilter(QObject *watched, QEvent *event)
{
    // An input method's composition stays in its own window until committed.
    if (watched == ui->webEngineView && event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        // An event with only composition text is swallowed. One that commits text passes, and so
        // does one with both strings empty, which lets the view see a composition end.
        if (input->commitString().isEmpty() && !input->preeditString().isEmpty())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SendBlessings::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void SendBlessings::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void SendBlessings::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset.isNull())
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void SendBlessings::closeEvent(QCloseEvent *event)
{
    // Sent while the window still exists, since deletion follows only once the close is accepted.
    emit signal_close();
    QWidget::closeEvent(event);
}
