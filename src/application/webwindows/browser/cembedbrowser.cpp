#include "browser/cembedbrowser.h"
#include "ui_cembedbrowser.h"

#include "core/commonfun.h"
#include "frameless/pagewindowtitlebar.h"
#include "log/clogmanger.h"
#include "messages/dbmessage.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/messagecontentdata.h"

#include <QCloseEvent>
#include <QIcon>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

using namespace PageWindowTitleBar;

CEmbedBrowser *CEmbedBrowser::s_instance = nullptr;

CEmbedBrowser::CEmbedBrowser(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CEmbedBrowser)
    , m_frame(this, kMinimumWidth, kMinimumHeight)
{
    ui->setupUi(this);
    m_closeGuard = true;
    initWidget();
    CommonFun::scaleWidgetByDpi(this);
}

CEmbedBrowser::~CEmbedBrowser()
{
    s_instance = nullptr;
    delete ui;
}

CEmbedBrowser *CEmbedBrowser::instance()
{
    if (!s_instance)
        s_instance = new CEmbedBrowser;
    return s_instance;
}

void CEmbedBrowser::initWidget()
{
    applyWindowKind(this);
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
    ui->webWidget->setMoreButtonVisible(true);
    setFixedHeight(kMinimumHeight);
    setFixedWidth(kMinimumWidth);
    // The more-menu's button stays hidden in this window.
    ui->webWidget->setMoreButtonVisible(false);

    connect(ui->btnMin, &CIconButtonEx::clicked, this, &CEmbedBrowser::slot_min);
    connect(ui->btnMax, &CIconButtonEx::clicked, this, &CEmbedBrowser::slot_max);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CEmbedBrowser::slot_close);
    connect(this, &CEmbedBrowser::signal_closeWidget, this, &CEmbedBrowser::slot_close,
            Qt::QueuedConnection);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CEmbedBrowser::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &CEmbedBrowser::slot_min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &CEmbedBrowser::slot_max);
    connect(ui->webWidget, &CInnerBrowner::signal_titleChanged, this, &CEmbedBrowser::slot_titleChanged);
    connect(ui->webWidget, &CInnerBrowner::signal_Transmit, this, &CEmbedBrowser::slot_Transmit);
    connect(ui->webWidget, &CInnerBrowner::signal_Favorite, this, &CEmbedBrowser::slot_Favorite);
    connect(ui->webWidget, &CInnerBrowner::signal_notifyBrowserPopup, this,
            &CEmbedBrowser::slot_notifyBrowserPopup);
}

void CEmbedBrowser::setMaxButtonFace(bool maximised)
{
    const QString glyph = maximised ? restoreGlyph() : maxGlyph();
    ui->btnMax->setIconText(glyph, 12, 2);
    ui->btnMax->setToolTip(maximised ? QObject::tr("restore") : QObject::tr("max"));
    ui->macMinMaxWidget->showButton(glyph, maximised ? 4 : 3);
}

void CEmbedBrowser::openUrl(const QString &chatId, const QString &messageId, const QString &url)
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

int CEmbedBrowser::hitTestEdges(int x, int y) const
{
    return m_frame.hitTestEdges(x, y);
}

void CEmbedBrowser::setEdgeCursor(int mask)
{
    m_frame.setEdgeCursor(mask);
}

void CEmbedBrowser::setButtonBarVisible(bool visible)
{
    ui->webWidget->setButtonWidgetVisible(visible);
}

void CEmbedBrowser::slot_close()
{
    m_closeGuard = false;
    close();
}

void CEmbedBrowser::slot_min()
{
    showMinimized();
}

void CEmbedBrowser::slot_max()
{
    setMaxButtonFace(m_frame.toggleMaximised());
}

void CEmbedBrowser::slot_titleChanged(QString strTitle)
{
    setWindowTitle(strTitle.isEmpty() ? QObject::tr("embedBrowser") : strTitle);
}

void CEmbedBrowser::slot_Transmit()
{
    if (m_messageId.isEmpty())
        return;
    const DBMessageSave message = DBMessage::getMessageByMessageId(m_chatId, m_messageId);
    MessageContentData content;
    content.parse(message.content);
    for (const NoticeItem &item : qAsConst(content.items)) {
        if (item.hlink.contains(m_url) || item.plink.contains(m_url) || item.mlink.contains(m_url)) {
            IMLOG_DEBUG << QStringLiteral("CEmbedBrowser::slot_Transmit: link item ") + item.title;
            return;
        }
    }
}

void CEmbedBrowser::slot_Favorite()
{
}

void CEmbedBrowser::slot_ShareToFriends()
{
}

void CEmbedBrowser::slot_notifyBrowserPopup(const QString &target_url)
{
    if (target_url.contains(QLatin1String("mailto:")))
        return;
    auto *popup = new CEmbedBrowser;
    const QRect available = FramelessWindowFrame::primaryAvailable();
    const QPoint position((available.width() - instance()->width()) / 2,
                          (available.height() - instance()->height()) / 2);
    popup->openUrl(QString(), QString(), target_url);
    popup->move(position);
    popup->show();
    popup->activateWindow();
}

void CEmbedBrowser::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_frame.press(event);
}

void CEmbedBrowser::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_frame.release(event);
}

void CEmbedBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (m_frame.isTitleDoubleClick(event, ui->titleWidget->height()))
        slot_max();
}

void CEmbedBrowser::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_frame.move(event, m_frame.isMaximised());
}

void CEmbedBrowser::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}
