#include "cinnerbrowner.h"
#include "ui_cinnerbrowner.h"

#include "browserchromesupport.h"

#include "cmenuex.h"
#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"
#include "qcefview/pageviewsupport.h"
#include "settings/usersettingdata.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMovie>
#include <QNetworkReply>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kLoadTimeoutMs = 20000;
const QString kBackGlyph(QChar(0xE63A));
const QString kForwardGlyph(QChar(0xE639));
const QString kRefreshGlyph(QChar(0xE690));
const QString kReloadGlyph(QChar(0xE631));
const QString kMoreGlyph(QChar(0xE633));
const QString kCopyGlyph(QChar(0xE66C));
const QString kOpenGlyph(QChar(0xE728));
const QString kCancelGlyph(QChar(0xE62C));
const QString kTryAgainStyle = QStringLiteral(
    "QPushButton#btnTryAgain{font-family:'微软雅黑'; font-size:12px; background:transparent; color:%1;border: none; }"
    "QPushButton#btnTryAgain::pressed{background:transparent;}");

} // namespace

CInnerBrowner::CInnerBrowner(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CInnerBrowner)
    , m_loadGuard(kLoadTimeoutMs)
{
    ui->setupUi(this);
    IMLOG_DEBUG << QStringLiteral("initWidget");

    const struct
    {
        CIconButtonEx *button;
        const QString &glyph;
        const char *tip;
    } buttons[] = {
        {ui->backbutton, kBackGlyph, QT_TRANSLATE_NOOP("QObject", "back")},
        {ui->forwardbutton, kForwardGlyph, QT_TRANSLATE_NOOP("QObject", "forward")},
        {ui->refreshbutton, kRefreshGlyph, QT_TRANSLATE_NOOP("QObject", "refresh")},
        {ui->menuButton, kMoreGlyph, QT_TRANSLATE_NOOP("QObject", "more")},
        {ui->copyBtn, kCopyGlyph, QT_TRANSLATE_NOOP("QObject", "copyWebUrl")},
        {ui->openBtn, kOpenGlyph, QT_TRANSLATE_NOOP("QObject", "openWebUrlDefault")},
    };
    for (const auto &entry : buttons) {
        entry.button->setIconText(entry.glyph, 16, 0);
        entry.button->setToolTip(QObject::tr(entry.tip));
    }
    ui->menuButton->hide();

    m_loadingMovie = new QMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"), QByteArray(), this);
    ui->lblLoading->setMovie(m_loadingMovie);

    m_moreMenu = new CMenuEx(this);
    m_transmitAction = new QAction(QIcon(), QObject::tr("transmit"), this);
    m_favoriteAction = new QAction(QIcon(), QObject::tr("favorite"), this);
    m_shareToFriendsAction = new QAction(QIcon(), QObject::tr("shareToFriends"), this);
    m_shareToForumAction = new QAction(QIcon(), QObject::tr("sharetofrum"), this);

    ui->webViewTitle->setStyleSheet(QStringLiteral("QLabel#webViewTitle{ font:14px 微软雅黑; }"));
    ui->labelPic->setPixmap(QPixmap(QStringLiteral("Resources/images/FriendDetail/failed.png"))
                                .scaled(ui->labelPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->btnTryAgain->setStyleSheet(kTryAgainStyle.arg(QStringLiteral("#333333")));

    QMailCefView *view = ui->webEngineView;
    connect(view, &QMailCefView::loadFinished, this, &CInnerBrowner::slot_loadFinished);
    connect(view, &QCefView::linkClicked, this, &CInnerBrowner::slot_UrlClicked);
    connect(view, &QMailCefView::loadStart, this, &CInnerBrowner::slot_loadStarted);
    connect(view, &QCefView::loadingProgress, this, &CInnerBrowner::slot_loadProgress);
    connect(view, &QCefView::titleChange, this, &CInnerBrowner::slot_titleChanged);
    connect(view, &QCefView::urlChange, this, &CInnerBrowner::slot_UrlChanged);
    connect(view, &QCefView::loadingStateChanged, this, &CInnerBrowner::onLoadingStateChanged);
    connect(view, &QMailCefView::signal_notifyBrowserPopup, this, &CInnerBrowner::slot_notifyBrowserPopup);
    connect(view, &QMailCefView::signal_openGloryHall, this, &CInnerBrowner::signal_openGloryHall);
    connect(view, &QMailCefView::signal_startGloryHallUI, this, &CInnerBrowner::signal_openGloryHall);
    connect(view, &QMailCefView::signal_joinMeeting, this, &CInnerBrowner::signal_joinMeeting);
    connect(view, &QMailCefView::signal_startJoinMeetingUI, this, &CInnerBrowner::signal_joinMeeting);
    connect(view, &QMailCefView::signal_startMeeting, this, &CInnerBrowner::signal_startMeeting);
    connect(view, &QMailCefView::signal_startCreateMeetingUI, this, &CInnerBrowner::signal_startMeeting);
    connect(view, &QMailCefView::signal_selectUserList, this, &CInnerBrowner::signal_selectUserList);
    connect(view, &QMailCefView::signal_startSelectUserUI, this, &CInnerBrowner::signal_selectUserList);
    connect(view, &QMailCefView::signal_shareMeetingToChat, this, &CInnerBrowner::signal_shareMeetingToChat);
    connect(view, &QMailCefView::signal_startMeetingToChatUI, this, &CInnerBrowner::signal_shareMeetingToChat);

    connect(ui->menuButton, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_showMenu);
    connect(ui->copyBtn, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_copyUrl);
    connect(ui->openBtn, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_openWidthDefaultBrowser);
    connect(ui->backbutton, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_back);
    connect(ui->forwardbutton, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_forward);
    connect(ui->refreshbutton, &CIconButtonEx::clicked, this, &CInnerBrowner::slot_refresh);
    connect(ui->btnTryAgain, &QPushButton::clicked, this, &CInnerBrowner::slot_tryAgain);
    connect(m_moreMenu, &QMenu::triggered, this, &CInnerBrowner::slot_menuClicked);

    connect(&m_webObject, &InnerWebObject::signal_mailShare, this, &CInnerBrowner::signal_mailShare);
    connect(&m_webObject, &InnerWebObject::signal_scheduleSelect, this, &CInnerBrowner::signal_scheduleSelect);
    connect(&m_webObject, &InnerWebObject::signal_onLineDocShare, this, &CInnerBrowner::signal_onLineDocShare);
    connect(&m_loadGuard, &PageLoadGuard::timeout, this, &CInnerBrowner::slot_loadTimeOut);

    showPage(LoadingPage);
    updateNavigationButtons();
}

CInnerBrowner::~CInnerBrowner()
{
    delete ui;
}

void CInnerBrowner::loadUrl(const QUrl &url)
{
    IMLOG_DEBUG << QStringLiteral("load url = ") + BrowserChromeSupport::loggableAddress(url);
    showPage(WebViewPage);
    ui->webViewloadProgress->setValue(0);
    ui->webViewloadProgress->setVisible(true);
    restartLoadTimer();
    if (ui->webEngineView->isbrowserStartInit())
        ui->webEngineView->navigateToUrl(url.toString());
    else
        ui->webEngineView->loadUrl(true, url.toString());
}

void CInnerBrowner::setActionInMenu(QAction *action, bool inMenu)
{
    if (inMenu)
        m_moreMenu->addAction(action);
    else
        m_moreMenu->removeAction(action);
}

void CInnerBrowner::setTransmitActionVisible(bool visible)
{
    setActionInMenu(m_transmitAction, visible);
}

void CInnerBrowner::setFavoriteActionVisible(bool visible)
{
    setActionInMenu(m_favoriteAction, visible);
}

void CInnerBrowner::setShareToFriendsActionVisible(bool visible)
{
    setActionInMenu(m_shareToFriendsAction, visible);
}

void CInnerBrowner::setShareToForumActionVisible(bool visible)
{
    setActionInMenu(m_shareToForumAction, visible);
}

void CInnerBrowner::setMoreButtonVisible(bool visible)
{
    ui->menuButton->setVisible(visible);
}

void CInnerBrowner::updateMenuButton()
{
    ui->menuButton->setVisible(!m_moreMenu->actions().isEmpty());
}

void CInnerBrowner::setButtonWidgetVisible(bool visible)
{
    ui->buttonWidget->setVisible(visible);
    ui->webViewloadProgress->setVisible(visible);
}

void CInnerBrowner::setUrlButtonsVisible(bool visible)
{
    ui->copyBtn->setVisible(visible);
    ui->openBtn->setVisible(visible);
}

void CInnerBrowner::setRefreshButtonVisible(bool visible)
{
    ui->refreshbutton->setVisible(visible);
}

void CInnerBrowner::setTitleVisible(bool visible)
{
    ui->webViewTitle->setVisible(visible);
}

void CInnerBrowner::showPage(int page)
{
    if (BrowserChromeSupport::showStackPage(ui->stackedWidget, m_loadingMovie, page))
        updateNavigationUnlessGloryHall();
}

void CInnerBrowner::updateNavigationButtons()
{
    BrowserChromeSupport::updateNavigation(ui->webEngineView, ui->backbutton, ui->forwardbutton);
}

void CInnerBrowner::updateNavigationUnlessGloryHall()
{
    if (!m_gloryHallMode)
        updateNavigationButtons();
}

void CInnerBrowner::setOpenUrlByLocal(bool byLocal)
{
    m_openByLocal = byLocal;
}

void CInnerBrowner::enterGloryHallMode()
{
    m_gloryHallMode = true;
    ui->forwardbutton->hide();
    m_title = QObject::tr("gloryHall");
    updateTitle();
    emit signal_titleChanged(m_title);
}

void CInnerBrowner::runScript(const QString &script)
{
    ui->webEngineView->runJsProc(script);
}

void CInnerBrowner::setShareMember(const QString &userIds, const QString &groupId)
{
    m_webObject.setShareMember(userIds, groupId);
    runScript(QStringLiteral("getShareMember('%1','%2')")
                  .arg(PageViewSupport::escapeForSingleQuotes(userIds),
                       PageViewSupport::escapeForSingleQuotes(groupId)));
}

void CInnerBrowner::selectUserInfo(const QString &json)
{
    Json::Value value;
    QString error;
    if (!JsonAccess::parse(json, &value, &error)) {
        IMLOG_WARN << QStringLiteral("CInnerBrowner::selectUserInfo: not JSON, not passed to the page: ")
                + error;
        return;
    }
    runScript(QStringLiteral("selectUserInfo (%1)").arg(JsonAccess::writeCompact(value)));
}

void CInnerBrowner::selectUserResult(const QString &json)
{
    runScript(QStringLiteral("selectUserResult('%1')").arg(PageViewSupport::escapeForSingleQuotes(json)));
}

void CInnerBrowner::setSelectContactResult(const QString &ids)
{
    Json::Value cards(Json::arrayValue);
    for (const QString &id : ids.split(QLatin1Char(','))) {
        Json::Value card(Json::objectValue);
        card["uid"] = JsonAccess::fromText(id);
        cards.append(card);
    }
    Json::Value result(Json::objectValue);
    if (!cards.empty())
        result["vcards"] = cards;
    ui->webEngineView->onStartSelectContactUIResult(0, result);
}

void CInnerBrowner::copyUrlToClipboard()
{
    slot_copyUrl();
}

void CInnerBrowner::openUrlInDefaultBrowser()
{
    slot_openWidthDefaultBrowser();
}

QString CInnerBrowner::grabPagePicture()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings)
        return QString();
    const QString folder = settings->getAbsoluteDataPath() + QStringLiteral("/starPic/");
    if (!QDir().mkpath(folder))
        return QString();
    const QPoint origin = mapToGlobal(QPoint(0, 0)) + QPoint(0, CommonFun::scaleByDpi(36));
    QScreen *screen = window()->windowHandle() ? window()->windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QPixmap picture = screen->grabWindow(0, origin.x(), origin.y(), ui->webViewPage->width(),
                                               ui->webEngineView->height());
    const QString path = folder + CommonFun::createShortUuid() + QStringLiteral(".png");
    if (!picture.save(path, "PNG"))
        return QString();
    return path;
}

void CInnerBrowner::restartLoadTimer()
{
    m_loadGuard.restart();
}

void CInnerBrowner::slot_loadFinished(bool ok)
{
    m_loadGuard.stop();
    IMLOG_DEBUG << QStringLiteral("loadresult = %1").arg(ok);
    ui->webViewloadProgress->hide();
    ui->webViewloadProgress->setValue(0);
    ui->refreshbutton->setIconText(kReloadGlyph, 16, 0);
    ui->refreshbutton->setToolTip(QObject::tr("refresh"));
    m_loading = false;
    showPage(m_loadGuard.isTimedOut() ? LoadFailedPage : WebViewPage);
    emit signal_loadFinished(ok);
}

void CInnerBrowner::slot_UrlClicked(QUrl url)
{
    if (m_openByLocal) {
        emit signal_OpenUrlByLocal(url.toString());
        return;
    }
    showPage(LoadingPage);
    restartLoadTimer();
    ui->webEngineView->loadUrl(true, url.toString());
}

void CInnerBrowner::slot_UrlChanged(QString url)
{
    m_currentUrl = url;
    updateNavigationButtons();
}

void CInnerBrowner::slot_loadProgress(int progress)
{
    if (!ui->buttonWidget->isVisibleTo(this))
        return;
    ui->webViewloadProgress->setValue(progress);
    if (progress >= 100) {
        ui->webViewloadProgress->hide();
        ui->webViewloadProgress->setValue(0);
    }
}

void CInnerBrowner::slot_loadStarted()
{
    m_loading = true;
    ui->refreshbutton->setIconText(kCancelGlyph, 16, 0);
    ui->refreshbutton->setToolTip(QObject::tr("cancel"));
    ui->forwardbutton->setEnabled(false);
    if (ui->buttonWidget->isVisibleTo(this))
        ui->webViewloadProgress->show();
}

void CInnerBrowner::slot_titleChanged(QString title)
{
    m_title = title;
    if (ui->buttonWidget->isVisibleTo(this)) {
        ui->webViewTitle->setToolTip(title);
        updateTitle();
    }
    emit signal_titleChanged(title);
}

void CInnerBrowner::updateTitle()
{
    if (m_title.isEmpty())
        return;
    const int available = ui->buttonWidget->width() - ui->widget_2->width() - ui->widget_3->width()
        - CommonFun::scaleByDpi(30);
    BrowserChromeSupport::showTitle(ui->webViewTitle, m_title, available);
}

void CInnerBrowner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTitle();
}

void CInnerBrowner::slot_back()
{
    if (!m_gloryHallMode)
        showPage(LoadingPage);
    ui->webEngineView->triggerPageAction(QCefView::Back);
}

void CInnerBrowner::slot_forward()
{
    if (!m_gloryHallMode)
        showPage(LoadingPage);
    ui->webEngineView->triggerPageAction(QCefView::Forward);
}

void CInnerBrowner::slot_refresh()
{
    if (m_loading) {
        ui->webEngineView->triggerPageAction(QCefView::Stop);
        return;
    }
    restartLoadTimer();
    ui->webEngineView->triggerPageAction(QCefView::Reload);
}

void CInnerBrowner::slot_showMenu()
{
    const QPoint corner = ui->buttonWidget->pos() + ui->widget_3->pos() + ui->menuButton->pos();
    m_moreMenu->exec(mapToGlobal(corner) + QPoint(0, 30));
}

void CInnerBrowner::slot_menuClicked(QAction *action)
{
    if (action == m_transmitAction)
        emit signal_Transmit();
    else if (action == m_favoriteAction)
        emit signal_Favorite();
    else if (action == m_shareToFriendsAction)
        emit signal_ShareToFriends();
    else if (action == m_shareToForumAction)
        emit signal_ShareToForum();
}

void CInnerBrowner::slot_WebClickDownload(QNetworkRequest request)
{
    IMLOG_DEBUG << QStringLiteral("download url = ") + BrowserChromeSupport::loggableAddress(request.url());
}

void CInnerBrowner::on_readyRead()
{
    if (m_reply && m_file)
        m_file->write(m_reply->readAll());
}

void CInnerBrowner::replyFinished(QNetworkReply *reply)
{
    if (reply && reply->error() == QNetworkReply::NoError && m_file) {
        m_file->close();
        m_file = nullptr;
    }
}

void CInnerBrowner::slot_addObject()
{
}

void CInnerBrowner::slot_tryAgain()
{
    showPage(LoadingPage);
    restartLoadTimer();
    ui->webEngineView->triggerPageAction(QCefView::Reload);
}

void CInnerBrowner::slot_loadTimeOut()
{
    IMLOG_DEBUG << QStringLiteral("CInnerBrowner::slot_loadTimeOut");
    m_loadGuard.markTimedOut();
    ui->webViewloadProgress->hide();
    ui->webEngineView->browserStopLoad();
    showPage(LoadFailedPage);
}

void CInnerBrowner::slot_copyUrl()
{
    BrowserChromeSupport::copyAddress(ui->webEngineView);
}

void CInnerBrowner::slot_openWidthDefaultBrowser()
{
    BrowserChromeSupport::openAddressInBrowser(ui->webEngineView, QStringLiteral("CInnerBrowner"));
}

void CInnerBrowner::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    Q_UNUSED(canGoBack);
    Q_UNUSED(canGoForward);
    if (!isLoading)
        updateNavigationButtons();
}

void CInnerBrowner::slot_notifyBrowserPopup(QString url)
{
    emit signal_notifyBrowserPopup(url);
}
