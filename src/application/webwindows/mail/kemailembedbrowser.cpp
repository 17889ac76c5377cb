/*
 * Wraps the mail browser widget in a frameless window and passes share requests on to the contact
 * picker. An address comes in through showUrl, which also shows the window, or through openUrl,
 * which only loads it. When the page asks for share recipients, the picker's answer is split into
 * room and members and goes back to the page as a script call.
 */
#include "mail/kemailembedbrowser.h"
#include "ui_kemailembedbrowser.h"

#include "core/commonfun.h"
#include "maineventprocess.h"

KeMailEmbedBrowser *KeMailEmbedBrowser::s_instance = nullptr;

KeMailEmbedBrowser::KeMailEmbedBrowser(QWidget *parent)
    : FramelessPageWindow(parent)
    , ui(new Ui::KeMailEmbedBrowser)
{
    ui->setupUi(this);
    setUpTitleBar(titleBarOf(ui));
    setWindowTitle(QObject::tr("embedBrowser"));

    ui->webWidget->setTransmitActionVisible(true);
    ui->webWidget->setFavoriteActionVisible(true);
    ui->webWidget->setButtonBarTransparent();

    connect(ui->webWidget, &KeMailInnerBrowner::signal_titleChanged, this,
            &KeMailEmbedBrowser::slot_titleChanged);
    connect(ui->webWidget, &KeMailInnerBrowner::signal_onLineDocShare, this,
            &KeMailEmbedBrowser::slot_onLineDocShare);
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

// TolerantMode lets QUrl repair small mistakes in the address, such as an unescaped space.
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

void KeMailEmbedBrowser::slot_onLineDocShare(int nMaxCount)
{
    const QString reply = MainEventProcess::startShareSelect(nMaxCount, false);
    if (reply.isEmpty())
        return;
    // The reply is a comma-separated list that may start with a group chat id: with group "g1",
    // "g1,u1,u2" becomes members "u1,u2" and room "g1". Without a leading group the whole reply is
    // the member list and the room is empty.
    QStringList parts = reply.split(QLatin1Char(','));
    if (CommonFun::isGroupChatId(parts.first())) {
        const QString roomId = parts.takeFirst();
        ui->webWidget->runGetShareMember(parts.join(QLatin1Char(',')), roomId);
        return;
    }
    ui->webWidget->runGetShareMember(reply, QString());
}
