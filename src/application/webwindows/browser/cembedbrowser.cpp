/*
 * Shows one web address in a browser panel and reacts to what the page asks for. The constructor
 * connects the panel's signals to this window's slots, and openUrl then stores the message's ids
 * and loads the address. A popup request from the page opens another window of this class, centred
 * by the size of the shared hidden instance.
 */
#include "browser/cembedbrowser.h"
#include "ui_cembedbrowser.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "messages/dbmessage.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/messagecontentdata.h"

CEmbedBrowser *CEmbedBrowser::s_instance = nullptr;

CEmbedBrowser::CEmbedBrowser(QWidget *parent)
    : FramelessPageWindow(parent)
    , ui(new Ui::CEmbedBrowser)
{
    // The form's widgets exist only after setupUi, so the title bar, the actions and the
    // connections all have to follow it.
    ui->setupUi(this);
    setUpTitleBar(titleBarOf(ui));

    ui->webWidget->setTransmitActionVisible(true);
    ui->webWidget->setFavoriteActionVisible(true);
    // The more-menu's button stays hidden in this window.
    ui->webWidget->setMoreButtonVisible(false);

    connect(ui->webWidget, &CInnerBrowner::signal_titleChanged, this, &CEmbedBrowser::slot_titleChanged);
    connect(ui->webWidget, &CInnerBrowner::signal_Transmit, this, &CEmbedBrowser::slot_Transmit);
    connect(ui->webWidget, &CInnerBrowner::signal_Favorite, this, &CEmbedBrowser::slot_Favorite);
    connect(ui->webWidget, &CInnerBrowner::signal_notifyBrowserPopup, this,
            &CEmbedBrowser::slot_notifyBrowserPopup);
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

void CEmbedBrowser::openUrl(const QString &chatId, const QString &messageId, const QString &url)
{
    m_chatId = chatId;
    m_messageId = messageId;
    m_url = url;
    // Without a message id there is no stored message to look up, so both message actions are
    // hidden.
    if (messageId.isEmpty()) {
        ui->webWidget->setTransmitActionVisible(false);
        ui->webWidget->setFavoriteActionVisible(false);
    }
    // Tolerant mode repairs small mistakes in an address, such as a bare space, instead of
    // rejecting it.
    ui->webWidget->loadUrl(QUrl(url, QUrl::TolerantMode));
}

void CEmbedBrowser::setButtonBarVisible(bool visible)
{
    ui->webWidget->setButtonWidgetVisible(visible);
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
    // An address with "mailto:" anywhere in it opens no window.
    if (target_url.contains(QLatin1String("mailto:")))
        return;
    // Created without a parent, so it does not go away when the window that opened it is
    // destroyed.
    auto *popup = new CEmbedBrowser;
    const QRect available = FramelessWindowFrame::primaryAvailable();
    // With 1920 by 1040 available and a reference window of 1000 by 700 the popup lands at 460,
    // 170. The first call of instance() creates that reference window without showing it.
    const QPoint position((available.width() - instance()->width()) / 2,
                          (available.height() - instance()->height()) / 2);
    // The empty ids mark a page that belongs to no chat message.
    popup->openUrl(QString(), QString(), target_url);
    popup->move(position);
    popup->show();
    popup->activateWindow();
}
