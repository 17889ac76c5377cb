#include "mail/kemailinnerbrowner.h"
#include "ui_kemailinnerbrowner.h"

#include "browserchromesupport.h"

#include "cmenuex.h"
#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"
#include "mail/kemailembedbrowser.h"
#include "qcefview/pageviewsupport.h"
#include "settings/usersettingdata.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMovie>
#include <QNetworkReply>
#include <QPainter>

namespace {

constexpr int kLoadTimeoutMs = 60000;
const QString kBackGlyph(QChar(0xE63A));
const QString kForwardGlyph(QChar(0xE639));
const QString kRefreshGlyph(QChar(0xE690));
const QString kReloadGlyph(QChar(0xE631));
const QString kCancelGlyph(QChar(0xE62C));
const QString kMoreGlyph(QChar(0xE633));
const QString kCopyGlyph(QChar(0xE66C));
const QString kOpenGlyph(QChar(0xE728));
const QString kTryAgainStyle = QStringLiteral(
    "QPushButton#btnTryAgain{font-family:'微软雅黑'; font-size:12px; background:transparent; color:%1;border: none; }"
    "QPushButton#btnTryAgain::pressed{background:transparent;}");

// {"uid": id} for every part of the comma-separated ids, empty parts included.
Json::Value vcardsOf(const QString &memberIds)
{
    Json::Value cards(Json::arrayValue);
    for (const QString &id : memberIds.split(QLatin1Char(','))) {
        Json::Value card(Json::objectValue);
        card["uid"] = JsonAccess::fromText(id);
        cards.append(card);
    }
    return cards;
}

} // namespace

KeMailInnerBrowner::KeMailInnerBrowner(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KeMailInnerBrowner)
    , m_loadGuard(kLoadTimeoutMs)
{
    qRegisterMetaType<QAction *>();
    qRegisterMetaType<QNetworkRequest>();
    qRegisterMetaType<QNetworkReply *>();
    ui->setupUi(this);
    initWidget();
    showPage(LoadingPage);
}

KeMailInnerBrowner::~KeMailInnerBrowner()
{
    delete ui;
}

void KeMailInnerBrowner::initWidget()
{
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

    if (!m_loadingMovie) {
        m_loadingMovie = new QMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"), QByteArray(), this);
        ui->lblLoading->setMovie(m_loadingMovie);
    }

    m_menu = new CMenuEx(this);
    auto action = [this](const char *key) { return new QAction(QIcon(), QObject::tr(key), this); };
    m_openDefaultAction = action(QT_TRANSLATE_NOOP("QObject", "openWebUrlDefault"));
    m_copyUrlAction = action(QT_TRANSLATE_NOOP("QObject", "copyWebUrl"));
    m_transmitAction = action(QT_TRANSLATE_NOOP("QObject", "transmit"));
    m_favoriteAction = action(QT_TRANSLATE_NOOP("QObject", "favorite"));
    m_shareToFriendsAction = action(QT_TRANSLATE_NOOP("QObject", "shareToFriends"));
    m_shareToForumAction = action(QT_TRANSLATE_NOOP("QObject", "sharetofrum"));
    m_menu->addAction(m_openDefaultAction);
    m_menu->addAction(m_copyUrlAction);

    ui->webViewTitle->setStyleSheet(QStringLiteral("QLabel#webViewTitle{ font:14px 微软雅黑; }"));
    ui->labelPic->setPixmap(QPixmap(QStringLiteral("Resources/images/FriendDetail/failed.png"))
                                .scaled(ui->labelPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->btnTryAgain->setStyleSheet(kTryAgainStyle.arg(QStringLiteral("#333333")));

    QMailCefView *view = ui->webEngineView;
    connect(view, &QMailCefView::loadFinished, this, &KeMailInnerBrowner::slot_loadFinished);
    connectLinkClicks();
    connect(view, &QCefView::linkClicked, this, &KeMailInnerBrowner::slot_openLink);
    connect(view, &QCefView::loadingProgress, this, &KeMailInnerBrowner::slot_loadProgress);
    connect(view, &QCefView::urlChange, this, qOverload<QString>(&KeMailInnerBrowner::slot_UrlChanged));
    // The view's names for the start of a load and the page title.
    connect(view, &QMailCefView::loadStart, this, &KeMailInnerBrowner::slot_loadStarted);
    connect(view, &QCefView::titleChange, this, &KeMailInnerBrowner::slot_titleChanged);

    connect(ui->menuButton, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_showMenu);
    connect(ui->copyBtn, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_copyUrl);
    connect(ui->openBtn, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_openWidthDefaultBrowser);
    connect(ui->backbutton, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_back);
    connect(ui->forwardbutton, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_forward);
    connect(ui->refreshbutton, &CIconButtonEx::clicked, this, &KeMailInnerBrowner::slot_refresh);
    connect(ui->btnTryAgain, &QPushButton::clicked, this, &KeMailInnerBrowner::slot_tryAgain);
    connect(m_menu, &QMenu::triggered, this, &KeMailInnerBrowner::slot_menuClicked);
    connect(view, &QCefView::loadingStateChanged, this, &KeMailInnerBrowner::onLoadingStateChanged);
    connect(view, &QMailCefView::signal_notifyBrowserPopup, this, &KeMailInnerBrowner::slot_notifyBrowserPopup);
    connect(&m_loadGuard, &PageLoadGuard::timeout, this, &KeMailInnerBrowner::slot_loadTimeOut);

    using V = QMailCefView;
    using C = KeMailInnerBrowner;
    connect(view, &V::signal_mailShare, this, &C::signal_mailShare);
    connect(view, &V::signal_scheduleSelect, this, &C::signal_scheduleSelect);
    connect(view, &V::signal_joinMeeting, this, &C::signal_joinMeeting);
    connect(view, &V::signal_startJoinMeetingUI, this, &C::signal_joinMeeting);
    connect(view, &V::signal_startMeeting, this, &C::signal_startMeeting);
    connect(view, &V::signal_startCreateMeetingUI, this, &C::signal_startMeeting);
    connect(view, &V::signal_selectUserList, this, &C::signal_selectUserList);
    connect(view, &V::signal_shareMeetingToChat, this, &C::signal_shareMeetingToChat);
    connect(view, &V::signal_startMeetingToChatUI, this, &C::signal_shareMeetingToChat);
    connect(view, &V::signal_isExpanded, this, &C::signal_isExpanded);
    connect(view, &V::signal_startScheduleExpandUI, this, &C::signal_isExpanded);
    connect(view, &V::signal_noticeMessage, this, &C::signal_noticeMessage);
    connect(view, &V::signal_startNoticeMessageUI, this, &C::signal_noticeMessage);
    connect(view, &V::signal_onLineDocShare, this, &C::signal_onLineDocShare);
    connect(view, &V::signal_startMailShareUI, this, &C::signal_startMailShareUI);
    connect(view, &V::signal_startScheduleSelectUI, this, &C::signal_startScheduleSelectUI);
    connect(view, &V::signal_startSelectUserUI, this, &C::signal_startSelectUserUI);
    connect(view, &V::signal_startOnlineDocShareUI, this, &C::signal_startOnlineDocShareUI);
}

void KeMailInnerBrowner::connectLinkClicks()
{
    connect(ui->webEngineView, &QCefView::linkClicked, this, &KeMailInnerBrowner::slot_UrlClicked,
            Qt::UniqueConnection);
}

void KeMailInnerBrowner::disconnectLinkClicks()
{
    disconnect(ui->webEngineView, &QCefView::linkClicked, this, &KeMailInnerBrowner::slot_UrlClicked);
}

void KeMailInnerBrowner::refreshNavigation()
{
    if (!m_fixedPage)
        updateNavigationButtons();
}

void KeMailInnerBrowner::loadUrl(QUrl url)
{
    IMLOG_DEBUG << QStringLiteral("load url = ") + BrowserChromeSupport::loggableAddress(url);
    showPage(LoadingPage);
    m_loadGuard.restart();
    ui->webViewloadProgress->setValue(0);
    ui->webViewloadProgress->show();
    if (ui->webEngineView->isbrowserStartInit())
        ui->webEngineView->navigateToUrl(url.toString());
    else
        ui->webEngineView->loadUrl(true, url.toString());
}

void KeMailInnerBrowner::setButtonBarVisible(bool visible)
{
    ui->webViewloadProgress->show();
    ui->buttonWidget->setVisible(visible);
}

void KeMailInnerBrowner::setButtonBarTransparent()
{
    ui->buttonWidget->setStyleSheet(
        QStringLiteral("QWidget#buttonWidget{background:transparent;border-bottom:1px solid #e1e2e1;}"));
}

void KeMailInnerBrowner::setButtonBarTinted()
{
    ui->buttonWidget->setStyleSheet(
        QStringLiteral("QWidget#buttonWidget{background:#F7F9FD;border-bottom:1px solid #e1e2e1;}"));
    ui->widget_2->hide();
}

void KeMailInnerBrowner::setOpenUrlByLocal(bool on)
{
    // One connection either way: with the flag set a clicked link is handed
    // to the owner instead of being loaded here.
    m_openUrlByLocal = on;
    if (!m_fixedPage)
        connectLinkClicks();
}

void KeMailInnerBrowner::setActionInMenu(QAction *action, bool inMenu)
{
    if (inMenu)
        m_menu->addAction(action);
    else
        m_menu->removeAction(action);
}

void KeMailInnerBrowner::setFavoriteActionVisible(bool visible)
{
    setActionInMenu(m_favoriteAction, visible);
}

void KeMailInnerBrowner::setTransmitActionVisible(bool visible)
{
    setActionInMenu(m_transmitAction, visible);
}

void KeMailInnerBrowner::setShareToFriendsActionVisible(bool visible)
{
    setActionInMenu(m_shareToFriendsAction, visible);
}

void KeMailInnerBrowner::setShareToForumActionVisible(bool visible)
{
    setActionInMenu(m_shareToForumAction, visible);
}

void KeMailInnerBrowner::setMenuActionsVisible(bool visible)
{
    m_openDefaultAction->setVisible(visible);
    m_copyUrlAction->setVisible(visible);
}

void KeMailInnerBrowner::setMenuButtonVisible(bool visible)
{
    ui->menuButton->setVisible(visible);
}

void KeMailInnerBrowner::setRefreshButtonVisible(bool visible)
{
    ui->refreshbutton->setVisible(visible);
}

void KeMailInnerBrowner::setTitleVisible(bool visible)
{
    ui->webViewTitle->setVisible(visible);
}

void KeMailInnerBrowner::showPage(int page)
{
    if (BrowserChromeSupport::showStackPage(ui->stackedWidget, m_loadingMovie, page))
        refreshNavigation();
}

void KeMailInnerBrowner::updateNavigationButtons()
{
    BrowserChromeSupport::updateNavigation(ui->webEngineView, ui->backbutton, ui->forwardbutton);
}

void KeMailInnerBrowner::runSelectUserInfo(QString text)
{
    // The text becomes the call's argument list: only JSON values go in, so
    // nothing a page is handed can run as script.
    Json::Value values;
    QString error;
    if (!JsonAccess::parse(QStringLiteral("[") + text + QStringLiteral("]"), &values, &error)
        || !values.isArray()) {
        IMLOG_WARN << QStringLiteral("KeMailInnerBrowner::runSelectUserInfo: not a list of JSON values, "
                                     "not passed to the page: ")
                + error;
        return;
    }
    QStringList arguments;
    for (const Json::Value &value : values)
        arguments << JsonAccess::writeCompact(value);
    ui->webEngineView->runJsProc(QStringLiteral("selectUserInfo (%1)").arg(arguments.join(QLatin1Char(','))));
}

void KeMailInnerBrowner::runSelectUserResult(QString text)
{
    ui->webEngineView->runJsProc(
        QStringLiteral("selectUserResult('%1')").arg(PageViewSupport::escapeForSingleQuotes(text)));
}

void KeMailInnerBrowner::runGetShareMember(QString memberIds, QString roomId)
{
    ui->webEngineView->runJsProc(QStringLiteral("getShareMember('%1','%2')")
                                     .arg(PageViewSupport::escapeForSingleQuotes(memberIds),
                                          PageViewSupport::escapeForSingleQuotes(roomId)));
}

void KeMailInnerBrowner::replyShareSelection(QString memberIds, QString roomId)
{
    Json::Value result(Json::objectValue);
    result["roomId"] = JsonAccess::fromText(roomId);
    result["vcards"] = vcardsOf(memberIds);
    ui->webEngineView->onStartSelectContactUIResult(0, result);
}

void KeMailInnerBrowner::replyScheduleSelection(QString memberIds)
{
    Json::Value result(Json::objectValue);
    result["vcards"] = vcardsOf(memberIds);
    ui->webEngineView->onStartSelectContactUIResult(0, result);
}

void KeMailInnerBrowner::replyUserSelection(QString memberIds)
{
    const Json::Value cards = vcardsOf(memberIds);
    Json::Value result(Json::objectValue);
    if (!cards.empty())
        result["vcards"] = cards;
    ui->webEngineView->onStartSelectContactUIResult(0, result);
}

void KeMailInnerBrowner::enterStarUserMode()
{
    disconnectLinkClicks();
    m_fixedPage = true;
    ui->forwardbutton->hide();
    m_title = QObject::tr("starUser");
    elideTitle();
    emit signal_titleChanged(m_title);
}

QString KeMailInnerBrowner::saveSnapshot()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings)
        return QString();
    const QString folder = settings->getAbsoluteDataPath() + QStringLiteral("/starPic/");
    if (!QDir().mkpath(folder)) {
        IMLOG_WARN << QStringLiteral("KeMailInnerBrowner::saveSnapshot: cannot make ") + folder;
        return QString();
    }
    QWidget *view = ui->webEngineView;
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        view->render(&painter, QPoint(0, 0), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const QString path = folder + CommonFun::createShortUuid() + QStringLiteral(".png");
    if (!image.save(path, "PNG")) {
        IMLOG_WARN << QStringLiteral("KeMailInnerBrowner::saveSnapshot: cannot write ") + path;
        return QString();
    }
    return path;
}

void KeMailInnerBrowner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void KeMailInnerBrowner::elideTitle()
{
    if (m_title.isEmpty())
        return;
    const int room = ui->buttonWidget->width() - ui->widget_2->width() - ui->widget_3->width()
        - CommonFun::scaleByDpi(30);
    BrowserChromeSupport::showTitle(ui->webViewTitle, m_title, room);
}

void KeMailInnerBrowner::slot_loadFinished(bool bSuccess)
{
    m_loadGuard.stop();
    IMLOG_DEBUG << QStringLiteral("loadresult = %1").arg(bSuccess ? 1 : 0);
    ui->webViewloadProgress->hide();
    ui->webViewloadProgress->setValue(0);
    m_loading = false;
    ui->refreshbutton->setIconText(kReloadGlyph, 16, 0);
    ui->refreshbutton->setToolTip(QObject::tr("refresh"));
    showPage(m_loadGuard.isTimedOut() ? LoadFailedPage : WebViewPage);
}

void KeMailInnerBrowner::slot_UrlClicked(QUrl url)
{
    if (m_openUrlByLocal) {
        emit signal_OpenUrlByLocal(url.toString());
        return;
    }
    showPage(LoadingPage);
    m_loadGuard.restart();
    ui->webEngineView->loadUrl(true, url.toString());
}

void KeMailInnerBrowner::slot_UrlChanged(QUrl url)
{
    slot_UrlChanged(url.toString());
}

void KeMailInnerBrowner::slot_loadProgress(int iProgress)
{
    ui->webViewloadProgress->setValue(iProgress);
    if (iProgress >= 100) {
        ui->webViewloadProgress->hide();
        ui->webViewloadProgress->setValue(0);
    }
    // A stopped load still reports its progress: the failure page stays.
    if (iProgress <= 0 || m_loadGuard.isTimedOut())
        return;
    showPage(WebViewPage);
}

void KeMailInnerBrowner::slot_loadStarted()
{
    m_loading = true;
    ui->refreshbutton->setIconText(kCancelGlyph, 16, 0);
    ui->refreshbutton->setToolTip(QObject::tr("cancel"));
    ui->forwardbutton->setEnabled(false);
    if (ui->buttonWidget->isVisibleTo(this))
        ui->webViewloadProgress->show();
}

void KeMailInnerBrowner::slot_titleChanged(QString strTitle)
{
    m_title = strTitle;
    if (ui->buttonWidget->isVisibleTo(this)) {
        ui->webViewTitle->setToolTip(strTitle);
        elideTitle();
    }
    emit signal_titleChanged(strTitle);
}

void KeMailInnerBrowner::slot_back()
{
    if (!m_fixedPage)
        showPage(LoadingPage);
    ui->webEngineView->triggerPageAction(QCefView::Back);
}

void KeMailInnerBrowner::slot_forward()
{
    if (!m_fixedPage)
        showPage(LoadingPage);
    ui->webEngineView->triggerPageAction(QCefView::Forward);
}

void KeMailInnerBrowner::slot_refresh()
{
    if (m_loading) {
        ui->webEngineView->triggerPageAction(QCefView::Stop);
        return;
    }
    m_loadGuard.restart();
    ui->webEngineView->triggerPageAction(QCefView::Reload);
}

void KeMailInnerBrowner::slot_showMenu()
{
    QPoint point = ui->buttonWidget->pos();
    point = ui->widget_3->mapToParent(point);
    point = ui->menuButton->mapToParent(point);
    point = mapToGlobal(point);
    m_menu->exec(point + QPoint(0, 30));
}

void KeMailInnerBrowner::slot_menuClicked(QAction *pAction)
{
    if (pAction == m_openDefaultAction)
        slot_openWidthDefaultBrowser();
    else if (pAction == m_copyUrlAction)
        slot_copyUrl();
    else if (pAction == m_transmitAction)
        emit signal_Transmit();
    else if (pAction == m_favoriteAction)
        emit signal_Favorite();
    else if (pAction == m_shareToFriendsAction)
        emit signal_ShareToFriends();
    else if (pAction == m_shareToForumAction)
        emit signal_ShareToForum();
}

void KeMailInnerBrowner::slot_WebClickDownload(QNetworkRequest linkRequest)
{
    IMLOG_DEBUG << QStringLiteral("download url = ") + BrowserChromeSupport::loggableAddress(linkRequest.url());
}

void KeMailInnerBrowner::on_readyRead()
{
    if (m_reply && m_file)
        m_file->write(m_reply->readAll());
}

void KeMailInnerBrowner::replyFinished(QNetworkReply *_reply)
{
    if (!_reply || _reply->error() != QNetworkReply::NoError)
        return;
    if (m_file) {
        m_file->close();
        m_file = nullptr;
    }
}

void KeMailInnerBrowner::slot_addObject()
{
}

void KeMailInnerBrowner::slot_tryAgain()
{
    showPage(LoadingPage);
    m_loadGuard.restart();
    ui->webEngineView->triggerPageAction(QCefView::Reload);
}

void KeMailInnerBrowner::slot_loadTimeOut()
{
    m_loadGuard.markTimedOut();
    ui->webEngineView->browserStopLoad();
    showPage(LoadFailedPage);
}

void KeMailInnerBrowner::slot_notifyBrowserPopup(QString target_url)
{
    IMLOG_DEBUG << QStringLiteral("entry fun KeMailInnerBrowner::slot_notifyBrowserPopup");
    if (target_url.contains(QLatin1String("mailto:")))
        return;
    auto *popup = new KeMailEmbedBrowser;
    popup->showUrl(target_url);
}

void KeMailInnerBrowner::slot_UrlChanged(QString url)
{
    m_currentUrl = url;
    updateNavigationButtons();
}

void KeMailInnerBrowner::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    Q_UNUSED(canGoBack);
    Q_UNUSED(canGoForward);
    if (!isLoading)
        updateNavigationButtons();
}

void KeMailInnerBrowner::slot_openLink(QUrl url)
{
    Q_UNUSED(url);
}

void KeMailInnerBrowner::slot_copyUrl()
{
    BrowserChromeSupport::copyAddress(ui->webEngineView);
}

void KeMailInnerBrowner::slot_openWidthDefaultBrowser()
{
    BrowserChromeSupport::openAddressInBrowser(ui->webEngineView, QStringLiteral("KeMailInnerBrowner"));
}
