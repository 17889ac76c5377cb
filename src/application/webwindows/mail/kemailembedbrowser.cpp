#include "mail/kemailembedbrowser.h"
#include "ui_kemailembedbrowser.h"

#include "core/commonfun.h"
#include "frameless/pagewindowtitlebar.h"
#include "maineventprocess.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>

using namespace PageWindowTitleBar;

KeMailEmbedBrowser *KeMailEmbedBrowser::s_instance = nullptr;

KeMailEmbedBrowser::KeMailEmbedBrowser(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KeMailEmbedBrowser)
    , m_frame(this, kMinimumWidth, kMinimumHeight)
{
    ui->setupUi(this);
    m_closeGuard = true;
    initWidget();
    CommonFun::scaleWidgetByDpi(this);
}

KeMailEmbedBrowser::~KeMailEmbedBrowser()
{
    s_instance = nullptr;
    delete ui;
}

KeMailEmbedBrowser *KeMailEmbedBrowser::instance()
{
    if (!s_instance)
        s_instance = new KeMailEmbedBrowser;
    return s_instance;
}

void KeMailEmbedBrowser::initWidget()
{
    applyWindowKind(this);
    setWindowTitle(QObject::tr("embedBrowser"));
    ui->background->setTitleHeight(kTitleBandHeight);

    ui->btnClose->setIconText(closeGlyph(), 12, 3);
    ui->btnClose->setToolTip(QObject::tr("close"));
    ui->btnMin->setIconText(minGlyph(), 12, 2);
    ui->btnMin->setToolTip(QObject::tr("min"));
    ui->btnMax->setCheckable(true);
    setMaxButtonFace(false);
    ui->macMinMaxWidget->hide();

    ui->webWidget->setTransmitActionVisible(true);
    ui->webWidget->setFavoriteActionVisible(true);
    ui->webWidget->setButtonBarTransparent();
    setFixedHeight(kMinimumHeight);
    setFixedWidth(kMinimumWidth);

    connect(ui->btnMin, &CIconButtonEx::clicked, this, &KeMailEmbedBrowser::slot_min);
    connect(ui->btnMax, &CIconButtonEx::clicked, this, &KeMailEmbedBrowser::slot_max);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &KeMailEmbedBrowser::slot_close);
    connect(this, &KeMailEmbedBrowser::signal_closeWidget, this, &KeMailEmbedBrowser::slot_close,
            Qt::QueuedConnection);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &KeMailEmbedBrowser::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &KeMailEmbedBrowser::slot_min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &KeMailEmbedBrowser::slot_max);
    connect(ui->webWidget, &KeMailInnerBrowner::signal_titleChanged, this,
            &KeMailEmbedBrowser::slot_titleChanged);
    connect(ui->webWidget, &KeMailInnerBrowner::signal_onLineDocShare, this,
            &KeMailEmbedBrowser::slot_onLineDocShare);
}

void KeMailEmbedBrowser::setMaxButtonFace(bool maximised)
{
    const QString glyph = maximised ? restoreGlyph() : maxGlyph();
    ui->btnMax->setIconText(glyph, 12, 2);
    ui->btnMax->setToolTip(maximised ? QObject::tr("restore") : QObject::tr("max"));
    ui->macMinMaxWidget->showButton(glyph, maximised ? 4 : 3);
}

void KeMailEmbedBrowser::showUrl(const QString &url)
{
    ui->webWidget->loadUrl(QUrl(url, QUrl::TolerantMode));
    show();
}

void KeMailEmbedBrowser::openUrl(const QString &chatId, const QString &messageId, const QString &url)
{
    m_chatId = chatId;
    m_messageId = messageId;
    m_url = url;
    if (messageId.isEmpty()) {
        ui->webWidget->setTransmitActionVisible(false);
        ui->webWidget->setFavoriteActionVisible(false);
    }
    ui->webWidget->loadUrl(QUrl(url, QUrl::TolerantMode));
}

int KeMailEmbedBrowser::hitTestEdges(int x, int y) const
{
    return m_frame.hitTestEdges(x, y);
}

void KeMailEmbedBrowser::setEdgeCursor(int mask)
{
    m_frame.setEdgeCursor(mask);
}

void KeMailEmbedBrowser::slot_close()
{
    m_closeGuard = false;
    close();
}

void KeMailEmbedBrowser::slot_min()
{
    showMinimized();
}

void KeMailEmbedBrowser::slot_max()
{
    setMaxButtonFace(m_frame.toggleMaximised());
}

void KeMailEmbedBrowser::slot_titleChanged(QString strTitle)
{
    setWindowTitle(strTitle.isEmpty() ? QObject::tr("embedBrowser") : strTitle);
}

void KeMailEmbedBrowser::slot_onLineDocShare(int nMaxCount)
{
    const QString reply = MainEventProcess::startShareSelect(nMaxCount, false);
    if (reply.isEmpty())
        return;
    QStringList parts = reply.split(QLatin1Char(','));
    if (CommonFun::isGroupChatId(parts.first())) {
        const QString roomId = parts.takeFirst();
        ui->webWidget->runGetShareMember(parts.join(QLatin1Char(',')), roomId);
        return;
    }
    ui->webWidget->runGetShareMember(reply, QString());
}

void KeMailEmbedBrowser::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_frame.press(event);
}

void KeMailEmbedBrowser::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_frame.release(event);
}

void KeMailEmbedBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (m_frame.isTitleDoubleClick(event, ui->titleWidget->height()))
        slot_max();
}

void KeMailEmbedBrowser::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_frame.move(event, m_frame.isMaximised());
}

void KeMailEmbedBrowser::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}
