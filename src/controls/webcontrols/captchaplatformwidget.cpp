/*
 * Drives one captcha round. getVerifyCodeTicket posts a fresh UUID, the finish handler keeps the
 * returned ticket and loads the captcha page, and slot_loadFinished hands the ticket to that page
 * by script before showing it. The page's token or cancellation then leaves as a signal. m_uuid,
 * m_ticket and m_index describe the latest request, and m_reply tells its reply from replaced
 * ones. Failures lead to the error page, whose retry button starts a new round.
 */
#include "captchaplatformwidget.h"
#include "ui_captchaplatformwidget.h"

#include "core/commonfun.h"
#include "core/pacedmovie.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "log/clogmanger.h"
#include "records/account/sysuidata.h"
#include "constants/endpointregistry.h"
#include "qcefview/pageviewsupport.h"

#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QUuid>

namespace {

constexpr int kTicketTimeoutMs = 10000;
const QString kRetryStyle = QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;");

} // namespace

CaptchaPlatformWidget::CaptchaPlatformWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CaptchaPlatformWidget)
    , m_manager(new QNetworkAccessManager(this))
{
    ui->setupUi(this);
    // The window deletes itself once closed, so it must live on the heap and owners must not keep
    // using a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);

    m_loadingMovie = new PacedMovie(QStringLiteral("Resources/images/FileTransfer/pcloading.gif"), QByteArray(), this);
    m_loadingMovie->setScaledSize(CommonFun::scaleSizeByDpi(ui->lblLoading->size()));
    ui->lblLoading->setMovie(m_loadingMovie);
    const QSize errorSize = CommonFun::scaleSizeByDpi(ui->lblError->size());
    ui->lblError->setPixmap(QPixmap(QStringLiteral("Resources/images/FriendDetail/faliednobackground.png"))
                                .scaled(errorSize, Qt::IgnoreAspectRatio));

    ui->btnRetry->setStyleSheet(kRetryStyle.arg(CommonFun::getCurrentSkin().color44));
    ui->btnRetry->setText(tr("loadfail"));

    // The timer repeats by default, so the finish and timeout handlers both stop it themselves.
    m_timer.setInterval(TimeoutScale::scaled(kTicketTimeoutMs));

    connect(ui->btnRetry, &QPushButton::clicked, this, &CaptchaPlatformWidget::slot_retryGetTicket);
    QCaptchaPlatformCefView *view = ui->webEngineView;
    connect(view, &QCaptchaPlatformCefView::loadFinished, this, &CaptchaPlatformWidget::slot_loadFinished);
    // The page can deliver a token through either of two signals, and a cancellation likewise;
    // each pair ends in one slot.
    connect(view, &QCaptchaPlatformCefView::signal_setToken, this, &CaptchaPlatformWidget::slot_setToken);
    connect(view, &QCaptchaPlatformCefView::signal_startSetCaptchaTokenUI, this,
            &CaptchaPlatformWidget::slot_setToken);
    connect(view, &QCaptchaPlatformCefView::signal_cancelToken, this, &CaptchaPlatformWidget::slot_cancelToken);
    connect(view, &QCaptchaPlatformCefView::signal_startCancelCaptchaTokenUI, this,
            &CaptchaPlatformWidget::slot_cancelToken);
    // A page that cannot be reached at all ends in an error without a load
    // end; it must not leave the loading page turning.
    connect(view, &QCaptchaPlatformCefView::loadError, this, [this] { slot_loadFinished(false); });
    // Connected on the manager, so it also reports aborted replies; the slot sorts those out by
    // comparing with m_reply.
    connect(m_manager, &QNetworkAccessManager::finished, this,
            &CaptchaPlatformWidget::slot_getVerifyCodeTicketFinish);
    connect(&m_timer, &QTimer::timeout, this, &CaptchaPlatformWidget::slot_getVerifyCodeTicketTimeOut);
}

// abort() emits finished at once, while the slot is still connected. Clearing m_reply first makes
// the slot treat the reply as replaced and return, instead of showing an error page in a window
// being destroyed. The ui is deleted last for the same reason.
CaptchaPlatformWidget::~CaptchaPlatformWidget()
{
    m_timer.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
    }
    delete ui;
}

// Resets the state of the previous round before asking for a new ticket. The retry button stays
// disabled until the reply or the timeout, so a click cannot start a second request meanwhile.
void CaptchaPlatformWidget::getVerifyCodeTicket(int index)
{
    m_index = index;
    m_uuid.clear();
    m_ticket.clear();
    ui->btnRetry->setEnabled(false);
    ui->stackedWidget->setCurrentWidget(ui->loadingPage);
    m_loadingMovie->start();

    // Only the newest request counts; the reply of the one it replaces would
    // carry a ticket issued for another UUID.
    if (m_reply) {
        // m_reply is cleared before abort() because finished arrives synchronously. The slot then
        // returns early and leaves the loading page and the disabled retry button as set above.
        QNetworkReply *earlier = m_reply;
        m_reply = nullptr;
        earlier->abort();
    }

    // toString() gives the form with braces, 38 characters in all. The same text goes into the
    // request and later out with the token, so the two can be matched.
    m_uuid = QUuid::createUuid().toString();
    const QByteArray body = QStringLiteral("uuid=%1").arg(m_uuid).toUtf8();
    QNetworkRequest request{QUrl(getUrlIdsGetVerifyCodeTicket())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    askForStoredBody(&request);
    m_reply = m_manager->post(request, body);
    ReplyBodyLimit::apply(m_reply, ReplyBodyLimit::kJsonReplyBytes);
    m_timer.start();
}

void CaptchaPlatformWidget::slot_getVerifyCodeTicketFinish(QNetworkReply *reply)
{
    // Replaced replies are released here too, so this must stand before the early return. Deletion
    // is deferred because the reply is still in use below.
    reply->deleteLater();
    if (reply != m_reply)
        return; // replaced by a newer request
    m_reply = nullptr;
    m_timer.stop();
    ui->btnRetry->setEnabled(true);
    const QString httpCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    const QString body = QTextCodec::codecForName("UTF8")->toUnicode(reply->readAll());
    IMLOG_DEBUG << QStringLiteral("enter slot_getVerifyCodeTicketFinish::strHttpCode:") + httpCode;

    // Stays -1 for a status other than 200, a network error, a body that does not parse or a
    // missing "code". So {"code":0,"verifyCodeTicket":"abc"} goes on to the page, while
    // {"verifyCodeTicket":"abc"} ends in the error page.
    int code = -1;
    Json::Value root;
    // A body cut short (or off at its bound) is no ticket, whatever it begins with.
    if (httpCode == QLatin1String("200") && reply->error() == QNetworkReply::NoError
        && JsonAccess::parseObject(body, &root)) {
        JsonReader reader(root);
        code = reader.has("code") ? reader.readInt("code", -1) : -1;
        m_ticket = reader.readText("verifyCodeTicket");
        // Checked after both reads, so a reader failure overrides a 0 already read.
        if (reader.failed())
            code = -1;
    }
    if (code != 0 || m_ticket.isEmpty()) {
        showErrorPage();
        return;
    }
    const QString pageUrl = getUrlPcloginCaptchaPlatformIndex();
    // loadUrl serves only until the view reports that its browser has started; a later ticket,
    // such as one after a retry, navigates the existing browser.
    if (!ui->webEngineView->isbrowserStartInit())
        ui->webEngineView->loadUrl(false, pageUrl);
    else
        ui->webEngineView->navigateToUrl(pageUrl);
}

void CaptchaPlatformWidget::slot_getVerifyCodeTicketTimeOut()
{
    // Without the stop the repeating timer would raise the error page again after each interval.
    m_timer.stop();
    ui->btnRetry->setEnabled(true);
    showErrorPage();
}

void CaptchaPlatformWidget::slot_retryGetTicket()
{
    getVerifyCodeTicket(0);
}

// Also called with false from the loadError connection, so one failed load may arrive here twice;
// showing the error page again changes nothing.
void CaptchaPlatformWidget::slot_loadFinished(bool ok)
{
    IMLOG_DEBUG << QStringLiteral("enter slot_loadFinished::%1").arg(int(ok));
    m_loadingMovie->stop();
    if (!ok) {
        showErrorPage();
        return;
    }
    // Runs only after a successful load, since the script calls a function of the page. The ticket
    // sits inside a single-quoted literal, so an unescaped quote in it would end the literal
    // early.
    ui->webEngineView->runJsProc(
        QStringLiteral("setTicket('%1')").arg(PageViewSupport::escapeForSingleQuotes(m_ticket)));
    ui->stackedWidget->setCurrentWidget(ui->picPage);
}

void CaptchaPlatformWidget::slot_setToken(QString token)
{
    emit signal_captchaPlatformToken(m_uuid, token, m_index);
}

void CaptchaPlatformWidget::slot_cancelToken()
{
    emit signal_cancelToken(m_index);
}

void CaptchaPlatformWidget::showErrorPage()
{
    m_loadingMovie->stop();
    ui->stackedWidget->setCurrentWidget(ui->errorPage);
}

// The three mouse handlers let m_drag see the event first and then pass it to the base class, so
// normal handling still takes place.
void CaptchaPlatformWidget::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void CaptchaPlatformWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void CaptchaPlatformWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
