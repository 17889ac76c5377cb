/*
 * Sets up a frameless window around one page view and, apart from that, runs a download. The
 * constructor fixes the look and wires the buttons once, according to m_withoutButtons; mouse
 * events feed m_drag so the window can be moved. A download starts in startDownload and goes
 * through download, and replyFinished calls download again for a redirect it follows. m_reply and
 * m_redirects always describe the newest request.
 */
#include "innerbrowserwithnobtn.h"
#include "ui_innerbrowserwithnobtn.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/storedbody.h"
#include "records/account/sysuidata.h"

#include <QDebug>
#include <QFile>
#include <QInputMethodEvent>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>

namespace {

// Both code points lie in Unicode's private use area, so they show properly only in a font that
// defines them.
const QString kCloseGlyph(QChar(0xE62C));
const QString kMinGlyph(QChar(0xE62A));

} // namespace

InnerBrowserWithNoBtn::InnerBrowserWithNoBtn(bool withoutButtons, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::InnerBrowserWithNoBtn)
    , m_withoutButtons(withoutButtons)
{
    ui->setupUi(this);
    // On Windows a translucent background works only together with the frameless flag set below.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("sendblessings"));
    // Routes the view's events through eventFilter, which holds back certain input method events.
    ui->webEngineView->installEventFilter(this);

    // The form's own geometry: the background form is all title.
    layout()->activate();
    // The height is copied as a plain number, so the layout has to be activated first; before
    // that, height() would not yet be the laid-out one.
    ui->bgWidget->setTitleHeight(ui->bgWidget->height());
    ui->bgWidget->setSkinData(CommonFun::getCurrentSkin());

    if (m_withoutButtons) {
        ui->titleWidget->hide();
        // With the bar hidden, zero margins let the page reach the edges of the background.
        ui->bgWidget->layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        ui->btnClose->setIconText(kCloseGlyph, 12, 3);
        ui->btnClose->setToolTip(tr("close"));
        ui->btnMin->setIconText(kMinGlyph, 12, 2);
        ui->btnMin->setToolTip(tr("min"));
        for (CIconButtonEx *button : {ui->btnMin, ui->btnClose}) {
            button->setIconSize(QSize(18, 18));
            button->setFlat(true);
            button->setAutoDefault(false);
        }
        // Hidden but still connected below, to the same slots as the other pair, so showing it
        // would need no further wiring.
        ui->macMinMaxWidget->hide();
        connect(ui->btnMin, &CIconButtonEx::clicked, this, &InnerBrowserWithNoBtn::slot_min);
        connect(ui->btnClose, &CIconButtonEx::clicked, this, &InnerBrowserWithNoBtn::slot_close);
        connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &InnerBrowserWithNoBtn::slot_close);
        connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &InnerBrowserWithNoBtn::slot_min);
    }
    connect(ui->webEngineView, &QCommCefView::loadFinished, this, &InnerBrowserWithNoBtn::signal_loadFinished);
    CommonFun::scaleWidgetByDpi(this);
}

InnerBrowserWithNoBtn::~InnerBrowserWithNoBtn()
{
    // The reply belongs to the manager, a child of this window, and so outlives this destructor's
    // body. Disconnecting it keeps its signals from reaching a half-destroyed window.
    if (m_reply)
        m_reply->disconnect(this);
    delete ui;
}

void InnerBrowserWithNoBtn::loadWishPage()
{
    ui->webEngineView->loadUrl(true, getUrlResWishIndex());
}

void InnerBrowserWithNoBtn::openUrl(int width, int height, const QString &url)
{
    // Width and height are given before DPI scaling; the fixed size also keeps the user from
    // resizing the window.
    setFixedSize(CommonFun::scaleSizeByDpi(QSize(width, height)));
    ui->webEngineView->loadUrl(true, url);
}

void InnerBrowserWithNoBtn::setSkin(const SysUIData &skin)
{
    ui->bgWidget->setSkinData(skin);
    update();
}

void InnerBrowserWithNoBtn::slot_close()
{
    close();
}

void InnerBrowserWithNoBtn::slot_min()
{
    showMinimized();
}

// Swallows input method events that only commit text. A commit of "你好" with an empty preedit stops
// here, while a composition still showing "ni" with nothing committed goes on to the view.
bool InnerBrowserWithNoBtn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->webEngineView && event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty() && input->preeditString().isEmpty())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InnerBrowserWithNoBtn::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void InnerBrowserWithNoBtn::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void InnerBrowserWithNoBtn::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void InnerBrowserWithNoBtn::closeEvent(QCloseEvent *event)
{
    // Emitted before the base handles the event and before the delete-on-close takes effect, so
    // listeners can still use the window.
    emit signal_close();
    QWidget::closeEvent(event);
}

void InnerBrowserWithNoBtn::startDownload(const QUrl &url)
{
    // A new download starts its redirect count at 0.
    download(url, 0);
}

void InnerBrowserWithNoBtn::download(const QUrl &url, int redirects)
{
    if (url.isEmpty())
        return;
    m_redirects = redirects;
    m_downloadUrl = url;
    m_downloadUrl.setQuery(url.query(QUrl::FullyDecoded));
    // The default configuration: the peer's certificate is verified.
    QNetworkRequest request(m_downloadUrl);
    // Qt then reports a redirect instead of following it, which lets replyFinished count the hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The file as stored: inflated, a small answer could fill the disk.
    askForStoredBody(&request);

    if (m_reply) {
        // Detaches the earlier reply, so its late data or errors are not taken for those of the
        // new request.
        disconnect(m_reply, &QNetworkReply::readyRead, this, &InnerBrowserWithNoBtn::slot_readyRead);
        disconnect(m_reply, &QNetworkReply::finished, this, &InnerBrowserWithNoBtn::slot_downlaodFinished);
        disconnect(m_reply, &QNetworkReply::errorOccurred, this, &InnerBrowserWithNoBtn::slot_downloadError);
    }
    if (m_manager) {
        // The manager is reused, so its connection is dropped here and made again below; otherwise
        // a second download would run replyFinished twice for one reply.
        disconnect(m_manager, &QNetworkAccessManager::finished, this, &InnerBrowserWithNoBtn::replyFinished);
    } else {
        m_manager = new QNetworkAccessManager(this);
        if (m_cookieJar)
            m_manager->setCookieJar(m_cookieJar);
    }
    m_reply = m_manager->get(request);
    // The file waits for the disk instead of piling up in memory.
    m_reply->setReadBufferSize(1024 * 1024);
    connect(m_manager, &QNetworkAccessManager::finished, this, &InnerBrowserWithNoBtn::replyFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &InnerBrowserWithNoBtn::slot_readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &InnerBrowserWithNoBtn::slot_downlaodFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &InnerBrowserWithNoBtn::slot_downloadError);
}

void InnerBrowserWithNoBtn::slot_readyRead()
{
    qDebug() << "enter func InnerBrowserWithNoBtn::slot_readyRead";
    if (!m_reply || m_reply->error() != QNetworkReply::NoError)
        return;
    // Reading empties the reply's buffer of 1024 * 1024 = 1048576 bytes. Left unread, a full
    // buffer would hold up the transfer.
    const QByteArray data = m_reply->readAll();
    if (m_file)
        m_file->write(data);
    else
        qDebug() << "InnerBrowserWithNoBtn::slot_readyRead download file error ";
    qDebug() << "exit func InnerBrowserWithNoBtn::slot_readyRead";
}

// Does nothing itself; the end of a request is handled in replyFinished, through the manager's
// signal.
void InnerBrowserWithNoBtn::slot_downlaodFinished()
{
}

// Only logs, because Qt still emits finished after an error and the reply is released there.
void InnerBrowserWithNoBtn::slot_downloadError(QNetworkReply::NetworkError error)
{
    qDebug() << "down load error " << error;
}

void InnerBrowserWithNoBtn::replyFinished(QNetworkReply *reply)
{
    qDebug() << "enter func InnerBrowserWithNoBtn::replyFinished ";
    // Deferred deletion, since the reply's attributes and URL are still read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status == 302) {
        qDebug() << "InnerBrowserWithNoBtn::replyFinished url redirection";
        // The first request carries 0 and each followed redirect adds 1. With a limit of 10, ten
        // redirects are followed and an eleventh ends the download.
        if (m_redirects >= kMaxRedirects) {
            qDebug() << "InnerBrowserWithNoBtn::replyFinished too many redirections, download ended";
        } else if (!target.isEmpty()) {
            // The target may be relative, so it is resolved against the reply's own URL: "b"
            // received from "/files/a" becomes "/files/b".
            download(reply->url().resolved(target), m_redirects + 1);
        }
    } else if (m_file) {
        m_file->close();
    }
    qDebug() << "exit func InnerBrowserWithNoBtn::replyFinished ";
}
