/*
 * Runs a page view behind a button bar and a three-page stack. A load starts in startLoad or a
 * clicked link, which choose a page, restart the load guard and hand the address to the view; the
 * view's signals then come back to the slots, which move the progress line, the title, the buttons
 * and the page. Whichever comes first, the finish or the guard's timeout, decides between the web
 * page and the failure page. The slots and the helpers share m_parts, so setUpChrome has to run
 * before them.
 */
#include "browserchrome.h"

#include "ciconbuttonex.h"
#include "cmenuex.h"
#include "core/commonfun.h"
#include "core/pacedmovie.h"
#include "core/shelllauncher.h"
#include "log/clogmanger.h"
#include "qcefview/pageviewsupport.h"
#include "qcefview/qmailcefview.h"
#include "settings/usersettingdata.h"
#include "json/jsonaccess.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const QString kBackGlyph(QChar(0xE63A));
const QString kForwardGlyph(QChar(0xE639));
// The refresh button shows this glyph until the first load starts, the cancel glyph during a load
// and the reload glyph after it.
const QString kRefreshGlyph(QChar(0xE690));
const QString kReloadGlyph(QChar(0xE631));
const QString kCancelGlyph(QChar(0xE62C));
const QString kMoreGlyph(QChar(0xE633));
const QString kCopyGlyph(QChar(0xE66C));
const QString kOpenGlyph(QChar(0xE728));
const QString kTryAgainStyle
    = QStringLiteral("QPushButton#btnTryAgain{font-family:'微软雅黑'; font-size:12px; "
                     "background:transparent; color:%1;border: none; }"
                     "QPushButton#btnTryAgain::pressed{background:transparent;}");

} // namespace

BrowserChrome::BrowserChrome(int loadTimeoutMs, QWidget *parent)
    : QWidget(parent)
    , m_loadGuard(loadTimeoutMs)
{ }

// Call it once: the connections below are mostly plain ones, so a second call would run the slots
// twice for one signal and build a second menu.
void BrowserChrome::setUpChrome(const Parts &parts)
{
    // Stored before anything else, because setLinkClicksFollowed and showPage below work through
    // m_parts, whose pointers are null until now.
    m_parts = parts;
    IMLOG_DEBUG << QStringLiteral("initWidget");
    const struct
    {
        CIconButtonEx *button;
        const QString &glyph;
        // The table holds the untranslated key, marked for the translation tools; the lookup
        // happens in the loop with the same "QObject" context, which must match for a translation
        // to be found.
        const char *tip;
    } buttons[] = {
        { parts.backButton, kBackGlyph, QT_TRANSLATE_NOOP("QObject", "back") },
        { parts.forwardButton, kForwardGlyph, QT_TRANSLATE_NOOP("QObject", "forward") },
        { parts.refreshButton, kRefreshGlyph, QT_TRANSLATE_NOOP("QObject", "refresh") },
        { parts.menuButton, kMoreGlyph, QT_TRANSLATE_NOOP("QObject", "more") },
        { parts.copyButton, kCopyGlyph, QT_TRANSLATE_NOOP("QObject", "copyWebUrl") },
        { parts.openButton, kOpenGlyph, QT_TRANSLATE_NOOP("QObject", "openWebUrlDefault") },
    };
    for (const auto &entry : buttons) {
        entry.button->setIconText(entry.glyph, 16, 0);
        entry.button->setToolTip(QObject::tr(entry.tip));
    }
    parts.menuButton->hide();

    m_loadingMovie = new PacedMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"),
                                    QByteArray(), this);
    parts.loadingLabel->setMovie(m_loadingMovie);

    m_moreMenu = new CMenuEx(this);
    // The actions belong to the chrome and start outside the menu; setActionInMenu puts them in.
    // Taking one out does not delete it, so it can be added again.
    m_transmitAction = new QAction(QIcon(), QObject::tr("transmit"), this);
    m_favoriteAction = new QAction(QIcon(), QObject::tr("favorite"), this);
    m_shareToFriendsAction = new QAction(QIcon(), QObject::tr("shareToFriends"), this);
    m_shareToForumAction = new QAction(QIcon(), QObject::tr("sharetofrum"), this);

    parts.title->setStyleSheet(QStringLiteral("QLabel#webViewTitle{ font:14px 微软雅黑; }"));
    parts.failurePicture->setPixmap(
        QPixmap(QStringLiteral("Resources/images/FriendDetail/failed.png"))
            .scaled(parts.failurePicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    parts.tryAgainButton->setStyleSheet(kTryAgainStyle.arg(QStringLiteral("#333333")));

    QMailCefView *view = parts.view;
    connect(view, &QMailCefView::loadFinished, this, &BrowserChrome::slot_loadFinished);
    // Goes through the setter rather than a plain connect, so that a later call with true finds
    // this connection and adds no second one.
    setLinkClicksFollowed(true);
    connect(view, &QMailCefView::loadStart, this, &BrowserChrome::slot_loadStarted);
    connect(view, &QCefView::loadingProgress, this, &BrowserChrome::slot_loadProgress);
    connect(view, &QCefView::titleChange, this, &BrowserChrome::slot_titleChanged);
    connect(view, &QCefView::urlChange, this, &BrowserChrome::slot_UrlChanged);
    connect(view, &QCefView::loadingStateChanged, this, &BrowserChrome::onLoadingStateChanged);
    // The meeting calls: the page's older names and its "...UI" names alike.
    connect(view, &QMailCefView::signal_joinMeeting, this, &BrowserChrome::signal_joinMeeting);
    connect(view, &QMailCefView::signal_startJoinMeetingUI, this,
            &BrowserChrome::signal_joinMeeting);
    connect(view, &QMailCefView::signal_startMeeting, this, &BrowserChrome::signal_startMeeting);
    connect(view, &QMailCefView::signal_startCreateMeetingUI, this,
            &BrowserChrome::signal_startMeeting);
    connect(view, &QMailCefView::signal_selectUserList, this,
            &BrowserChrome::signal_selectUserList);
    connect(view, &QMailCefView::signal_shareMeetingToChat, this,
            &BrowserChrome::signal_shareMeetingToChat);
    connect(view, &QMailCefView::signal_startMeetingToChatUI, this,
            &BrowserChrome::signal_shareMeetingToChat);

    connect(parts.menuButton, &CIconButtonEx::clicked, this, &BrowserChrome::slot_showMenu);
    connect(parts.copyButton, &CIconButtonEx::clicked, this, &BrowserChrome::slot_copyUrl);
    connect(parts.openButton, &CIconButtonEx::clicked, this,
            &BrowserChrome::slot_openWidthDefaultBrowser);
    connect(parts.backButton, &CIconButtonEx::clicked, this, &BrowserChrome::slot_back);
    connect(parts.forwardButton, &CIconButtonEx::clicked, this, &BrowserChrome::slot_forward);
    connect(parts.refreshButton, &CIconButtonEx::clicked, this, &BrowserChrome::slot_refresh);
    connect(parts.tryAgainButton, &QPushButton::clicked, this, &BrowserChrome::slot_tryAgain);
    connect(m_moreMenu, &QMenu::triggered, this, &BrowserChrome::slot_menuClicked);
    connect(&m_loadGuard, &PageLoadGuard::timeout, this, &BrowserChrome::slot_loadTimeOut);

    showPage(LoadingPage);
}

void BrowserChrome::startLoad(const QUrl &url, int firstPage)
{
    IMLOG_DEBUG << QStringLiteral("load url = ") + loggableAddress(url);
    showPage(firstPage);
    // The time limit starts before the view gets the address, so a view that never answers still
    // ends on the failure page.
    m_loadGuard.restart();
    m_parts.progress->setValue(0);
    m_parts.progress->show();
    if (m_parts.view->isbrowserStartInit())
        m_parts.view->navigateToUrl(url.toString());
    else
        m_parts.view->loadUrl(true, url.toString());
}

// Sets the flag that keeps showPage from touching the navigation buttons and keeps back and
// forward from switching to the loading page.
void BrowserChrome::enterFixedPage(const QString &title)
{
    m_fixedPage = true;
    m_parts.forwardButton->hide();
    m_title = title;
    elideTitle();
    emit signal_titleChanged(m_title);
}

void BrowserChrome::setLinkClicksFollowed(bool followed)
{
    if (followed)
        connect(m_parts.view, &QCefView::linkClicked, this, &BrowserChrome::slot_UrlClicked,
                Qt::UniqueConnection);
    else
        disconnect(m_parts.view, &QCefView::linkClicked, this, &BrowserChrome::slot_UrlClicked);
}

void BrowserChrome::setActionInMenu(QAction *action, bool inMenu)
{
    if (inMenu)
        m_moreMenu->addAction(action);
    else
        m_moreMenu->removeAction(action);
}

void BrowserChrome::setTransmitActionVisible(bool visible)
{
    setActionInMenu(m_transmitAction, visible);
}

void BrowserChrome::setFavoriteActionVisible(bool visible)
{
    setActionInMenu(m_favoriteAction, visible);
}

void BrowserChrome::setShareToFriendsActionVisible(bool visible)
{
    setActionInMenu(m_shareToFriendsAction, visible);
}

void BrowserChrome::setShareToForumActionVisible(bool visible)
{
    setActionInMenu(m_shareToForumAction, visible);
}

void BrowserChrome::setRefreshButtonVisible(bool visible)
{
    m_parts.refreshButton->setVisible(visible);
}

void BrowserChrome::setTitleVisible(bool visible)
{
    m_parts.title->setVisible(visible);
}

void BrowserChrome::showPage(int page)
{
    // A number outside 0 to 2 is ignored and the current page stays. The numbers are used as stack
    // indexes, so the form's pages must keep the order of the Page enum.
    if (page < LoadingPage || page > LoadFailedPage)
        return;
    m_parts.stack->setCurrentIndex(page);
    // The animation runs only while its page is in front.
    if (page == LoadingPage)
        m_loadingMovie->start();
    else
        m_loadingMovie->stop();
    if (!m_fixedPage)
        updateNavigationButtons();
}

void BrowserChrome::updateNavigationButtons()
{
    m_parts.backButton->setEnabled(m_parts.view->browserCanGoBack());
    m_parts.forwardButton->setEnabled(m_parts.view->browserCanGoForward());
}

void BrowserChrome::runGetShareMember(const QString &memberIds, const QString &roomId)
{
    // Both values land inside single-quoted script strings, so a raw quote in them would end the
    // string early. Passing them to one arg call fills both places in a single pass: a "%2" within
    // the member ids stays text.
    m_parts.view->runJsProc(QStringLiteral("getShareMember('%1','%2')")
                                .arg(PageViewSupport::escapeForSingleQuotes(memberIds),
                                     PageViewSupport::escapeForSingleQuotes(roomId)));
}

void BrowserChrome::runSelectUserResult(const QString &text)
{
    m_parts.view->runJsProc(
        QStringLiteral("selectUserResult('%1')").arg(PageViewSupport::escapeForSingleQuotes(text)));
}

Json::Value BrowserChrome::vcardsOf(const QString &memberIds)
{
    Json::Value cards(Json::arrayValue);
    // "a,,b" gives three cards, the middle one with an empty uid, and an empty text gives one
    // card, not none.
    for (const QString &id : memberIds.split(QLatin1Char(','))) {
        Json::Value card(Json::objectValue);
        card["uid"] = JsonAccess::fromText(id);
        cards.append(card);
    }
    return cards;
}

QString BrowserChrome::newStarPicturePath()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings)
        return QString();
    const QString folder = settings->getAbsoluteDataPath() + QStringLiteral("/starPic/");
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder)) {
        IMLOG_WARN << QStringLiteral("BrowserChrome: cannot make ") + folder;
        return QString();
    }
    // A fresh id in the name keeps each picture from overwriting an earlier one. Only the path is
    // made; the file is left to the caller.
    return folder + CommonFun::createShortUuid() + QStringLiteral(".png");
}

QString BrowserChrome::loggableAddress(const QUrl &url)
{
    // The scheme, host, port and path remain, enough to recognise the page in the log.
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

void BrowserChrome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The room for the title depends on the bar's width, so the cut is worked out again from the
    // full title.
    elideTitle();
}

void BrowserChrome::elideTitle()
{
    // Also covers a resize that comes before setUpChrome, when the parts are still null: the title
    // is empty until a page or enterFixedPage sets it.
    if (m_title.isEmpty())
        return;
    // What the two button groups and a gap of 30 design pixels leave free. At scale 1 a bar of 600
    // with groups of 100 and 120 leaves 350, so a title 400 wide is cut to 350 with an ellipsis.
    // m_title keeps the whole text for the next resize.
    const int room = m_parts.buttonWidget->width() - m_parts.leftButtons->width()
        - m_parts.rightButtons->width() - CommonFun::scaleByDpi(30);
    const QFontMetrics metrics = m_parts.title->fontMetrics();
    if (metrics.horizontalAdvance(m_title) > room)
        m_parts.title->setText(metrics.elidedText(m_title, Qt::ElideRight, room));
    else
        m_parts.title->setText(m_title);
}

void BrowserChrome::slot_loadFinished(bool ok)
{
    m_loadGuard.stop();
    IMLOG_DEBUG << QStringLiteral("loadresult = %1").arg(ok ? 1 : 0);
    m_parts.progress->hide();
    m_parts.progress->setValue(0);
    m_loading = false;
    m_parts.refreshButton->setIconText(kReloadGlyph, 16, 0);
    m_parts.refreshButton->setToolTip(QObject::tr("refresh"));
    // The guard's mark picks the page, while ok is only logged. A finish that arrives after
    // slot_loadTimeOut therefore keeps the failure page in front.
    showPage(m_loadGuard.isTimedOut() ? LoadFailedPage : WebViewPage);
}

void BrowserChrome::slot_loadProgress(int progress)
{
    m_parts.progress->setValue(progress);
    // The line is emptied as it hides, so the next load does not open with a full one.
    if (progress >= 100) {
        m_parts.progress->hide();
        m_parts.progress->setValue(0);
    }
}

void BrowserChrome::slot_loadTimeOut()
{
    IMLOG_DEBUG << QString::fromLatin1(metaObject()->className())
            + QStringLiteral("::slot_loadTimeOut");
    // Marked before the view is told to stop: if stopping makes the view report a finished load,
    // slot_loadFinished must already see the timeout.
    m_loadGuard.markTimedOut();
    m_parts.view->browserStopLoad();
    showPage(LoadFailedPage);
}

void BrowserChrome::slot_menuClicked(QAction *action)
{
    // Actions are matched by pointer, so an entry that a subclass adds through moreMenu() passes
    // without a signal here; the subclass handles it in its override.
    if (action == m_transmitAction)
        emit signal_Transmit();
    else if (action == m_favoriteAction)
        emit signal_Favorite();
    else if (action == m_shareToFriendsAction)
        emit signal_ShareToFriends();
    else if (action == m_shareToForumAction)
        emit signal_ShareToForum();
}

void BrowserChrome::slot_UrlClicked(QUrl url)
{
    // Checked first, so the owner receives the address whatever its scheme; the web-only rule
    // below concerns loads in this pane.
    if (m_openUrlByLocal) {
        emit signal_OpenUrlByLocal(url.toString());
        return;
    }
    // The view hands over what it does not load itself (data:, blob:, a
    // program's scheme): only a web address is loaded in the pane, anything
    // else leaves the page as it is.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        IMLOG_DEBUG << "BrowserChrome: link not loaded, scheme " << scheme;
        return;
    }
    showPage(LoadingPage);
    m_loadGuard.restart();
    m_parts.view->loadUrl(true, url.toString());
}

void BrowserChrome::slot_UrlChanged(QString url)
{
    m_currentUrl = url;
    updateNavigationButtons();
}

void BrowserChrome::slot_loadStarted()
{
    // Turns the refresh button into a cancel button: slot_refresh reads this flag to choose
    // between stopping and reloading.
    m_loading = true;
    m_parts.refreshButton->setIconText(kCancelGlyph, 16, 0);
    m_parts.refreshButton->setToolTip(QObject::tr("cancel"));
    // Stays off until updateNavigationButtons asks the view again, on an address change or when
    // loading ends.
    m_parts.forwardButton->setEnabled(false);
    // isVisibleTo asks whether the bar itself is hidden, not whether it is on screen, so the line
    // is also prepared while the chrome's window is not yet shown.
    if (m_parts.buttonWidget->isVisibleTo(this))
        m_parts.progress->show();
}

void BrowserChrome::slot_titleChanged(QString title)
{
    // Kept and announced even with the bar hidden, since an owner may show the title elsewhere;
    // only the label work depends on the bar.
    m_title = title;
    if (m_parts.buttonWidget->isVisibleTo(this)) {
        m_parts.title->setToolTip(title);
        elideTitle();
    }
    emit signal_titleChanged(title);
}

void BrowserChrome::slot_back()
{
    // A fixed page stays in front while the view moves through its history.
    if (!m_fixedPage)
        showPage(LoadingPage);
    m_parts.view->triggerPageAction(QCefView::Back);
}

void BrowserChrome::slot_forward()
{
    if (!m_fixedPage)
        showPage(LoadingPage);
    m_parts.view->triggerPageAction(QCefView::Forward);
}

void BrowserChrome::slot_refresh()
{
    // During a load the same button means cancel. The guard is left running here;
    // slot_loadFinished stops it.
    if (m_loading) {
        m_parts.view->triggerPageAction(QCefView::Stop);
        return;
    }
    m_loadGuard.restart();
    m_parts.view->triggerPageAction(QCefView::Reload);
}

void BrowserChrome::slot_showMenu()
{
    // Each pos() is relative to its parent, so the sum is the button's corner within the chrome,
    // provided the button sits in the right group and that group in the bar. With (0, 0), (500, 0)
    // and (40, 5) the corner is (540, 5) and the menu opens at (540, 35). The choice arrives
    // through the triggered signal, so exec's result is not needed.
    const QPoint corner
        = m_parts.buttonWidget->pos() + m_parts.rightButtons->pos() + m_parts.menuButton->pos();
    m_moreMenu->exec(mapToGlobal(corner) + QPoint(0, 30));
}

void BrowserChrome::slot_WebClickDownload(QNetworkRequest request)
{
    IMLOG_DEBUG << QStringLiteral("download url = ") + loggableAddress(request.url());
}

void BrowserChrome::on_readyRead()
{
    if (m_reply && m_file)
        m_file->write(m_reply->readAll());
}

void BrowserChrome::replyFinished(QNetworkReply *reply)
{
    if (reply && reply->error() == QNetworkReply::NoError && m_file) {
        m_file->close();
        m_file = nullptr;
    }
}

void BrowserChrome::slot_addObject() { }

void BrowserChrome::slot_tryAgain()
{
    showPage(LoadingPage);
    // A retry gets its own time limit, as a first load does.
    m_loadGuard.restart();
    m_parts.view->triggerPageAction(QCefView::Reload);
}

void BrowserChrome::slot_copyUrl()
{
    QClipboard *clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    auto *data = new QMimeData;
    data->setText(QUrl(m_parts.view->url()).toString());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    clipboard->setMimeData(data);
}

void BrowserChrome::slot_openWidthDefaultBrowser()
{
    const QUrl url(m_parts.view->url());
    const QString scheme = url.scheme().toLower();
    // The system picks a program by the scheme, so anything but http and https could start
    // something other than a browser. An empty address is refused too, and the log gets the
    // shortened form.
    if (url.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        IMLOG_WARN << QString::fromLatin1(metaObject()->className())
                + QStringLiteral(": not opened in the browser, not a web address: ")
                + loggableAddress(url);
        return;
    }
    ShellLauncher::current()->openUrl(url);
}

void BrowserChrome::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    // The flags are left aside because updateNavigationButtons asks the view directly, the same
    // source that showPage and slot_UrlChanged use.
    Q_UNUSED(canGoBack);
    Q_UNUSED(canGoForward);
    if (!isLoading)
        updateNavigationButtons();
}
