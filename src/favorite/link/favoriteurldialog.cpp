#include "link/favoriteurldialog.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "panel/favoritewindowhost.h"
#include "ui_favoriteurldialog.h"

#include <QEvent>

namespace {

constexpr int kLoadTimeoutMs = 15000;

FavoriteUrlDialog *&urlDialogSlot()
{
    static FavoriteUrlDialog *dialog = nullptr;
    return dialog;
}

bool startsWithWebScheme(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

FavoriteUrlDialog *FavoriteUrlDialog::instance()
{
    FavoriteUrlDialog *&dialog = urlDialogSlot();
    if (!dialog)
        dialog = new FavoriteUrlDialog;
    return dialog;
}

FavoriteUrlDialog::FavoriteUrlDialog(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::favoiteUrlDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    for (QLabel *label : { ui->label, ui->label_2 }) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            CommonFun::scaleStyleSheetByDpi(m_labelStyle.arg(QStringLiteral("35,35,35")).arg(255)));
    }
    m_loadPending = false;
    installEventFilter(this);
    initConnect();

    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &FavoriteUrlDialog::slot_timeoutLoad);
    // No start-up page: the view makes its browser with the first address, so
    // no load of ours can end a requested one.
}

FavoriteUrlDialog::~FavoriteUrlDialog()
{
    m_loadTimer->stop();
    if (urlDialogSlot() == this)
        urlDialogSlot() = nullptr;
    delete ui;
}

void FavoriteUrlDialog::initConnect()
{
    connect(ui->webEngineView, &QCommCefView::loadFinished, this,
            &FavoriteUrlDialog::slot_loadFinished, Qt::UniqueConnection);
    connect(ui->webEngineView, &QCefView::linkClicked, this, &FavoriteUrlDialog::slot_openLink,
            Qt::UniqueConnection);
    connect(ui->webEngineView, &QCommCefView::signal_notifyBrowserPopup, this,
            &FavoriteUrlDialog::slot_notifyBrowserPopup, Qt::UniqueConnection);
    connect(
        ui->webEngineView, &QCommCefView::notifyBrowserLifeSpan, this,
        [this](bool alive) { m_browserReady = alive; }, Qt::UniqueConnection);
    // The engine reports a page it could not reach as an error, not as a
    // finished load: it ends the load as a failure at once.
    connect(
        ui->webEngineView, &QCommCefView::loadError, this,
        [this](int, const QString &, const QString &) { slot_loadFinished(false); },
        Qt::UniqueConnection);
}

int FavoriteUrlDialog::shownPage() const
{
    return ui->stackedWidget->currentIndex();
}

QWidget *FavoriteUrlDialog::view() const
{
    return ui->webEngineView;
}

void FavoriteUrlDialog::loadUrl(QString url)
{
    m_url = url;
    ui->stackedWidget->setCurrentWidget(ui->page_3);
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::loadUrl m_url:" << m_url;
    if (!startsWithWebScheme(m_url))
        m_url.prepend(QLatin1String("http://"));
    m_loadPending = true;
    m_loadTimer->stop();
    m_loadTimer->start(TimeoutScale::scaled(kLoadTimeoutMs));
    // The browser takes navigations once it reported its page; a request
    // before that loads anew instead of being dropped.
    if (ui->webEngineView->isbrowserStartInit() && m_browserReady)
        ui->webEngineView->navigateToUrl(m_url);
    else
        ui->webEngineView->loadUrl(true, m_url);
}

void FavoriteUrlDialog::slot_loadFinished(bool res)
{
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::slot_loadFinished(bool res) " << res;
    m_loadTimer->stop();
    if (m_loadPending && res) {
        ui->stackedWidget->setCurrentWidget(ui->page_2);
        return;
    }
    m_loadPending = false;
    ui->stackedWidget->setCurrentWidget(ui->page);
}

void FavoriteUrlDialog::slot_timeoutLoad()
{
    m_loadTimer->stop();
    ui->stackedWidget->setCurrentWidget(ui->page);
    m_loadPending = false;
}

void FavoriteUrlDialog::slot_loadProgress(int progress)
{
    QString text = QStringLiteral("%1%2%").arg(tr("favoriteUrlLoading")).arg(progress);
    text.remove(QLatin1Char('"'));
    ui->label_2->setText(text);
}

void FavoriteUrlDialog::slot_openLink(QUrl url)
{
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::slot_openLink(const QUrl &url)";
    // The view hands over what it does not load itself (data:, blob:, a
    // program's scheme): only a web address is loaded here, anything else
    // leaves the page as it is.
    if (isWebUrl(url))
        ui->webEngineView->loadUrl(true, url.toString());
    else
        IMLOG_DEBUG << "FavoriteUrlDialog: link not loaded, scheme " << url.scheme();
    IMLOG_DEBUG << "exit fun FavoriteUrlDialog::slot_openLink(const QUrl &url)";
}

void FavoriteUrlDialog::slot_notifyBrowserPopup(QString target_url)
{
    // Only a web address becomes a browser window: a page's popup of a
    // program's scheme, data: or an empty page would open an empty one.
    if (target_url.contains(QLatin1String("mailto:")) || !isWebUrl(QUrl(target_url))) {
        IMLOG_DEBUG << "FavoriteUrlDialog: popup not opened, scheme " << QUrl(target_url).scheme();
        return;
    }
    FavoriteWindowHost::current()->openBrowserWindow(target_url);
}

bool FavoriteUrlDialog::isInnerUrl(const QString &url)
{
    QString rest = url;
    if (url.size() > 7 && url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        rest = url.mid(7);
    else if (url.size() > 8 && url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        rest = url.mid(8);
    for (const char *prefix : { "10.", "localhost", "172.", "192.168.", "127.0.0.1" }) {
        if (rest.startsWith(QLatin1String(prefix)))
            return true;
    }
    return rest.contains(QStringLiteral(TOVANE_INTERNAL_DOMAIN_SUFFIX));
}

void FavoriteUrlDialog::retranslateTexts()
{
    ui->label->setText(tr("favoriteUrlLoadFail"));
    ui->label_2->setText(tr("favoriteUrlLoading"));
}

bool FavoriteUrlDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            setStyleSheet(SCROLLBAR_STYLE_ENTER);
        else if (event->type() == QEvent::Leave)
            setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    }
    return QWidget::eventFilter(watched, event);
}

void FavoriteUrlDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateTexts();
    }
}
