/*
 * Shows a feed page in an embedded browser view and drives it with JavaScript calls. Requests from
 * the page arrive as view signals, many of them by way of m_messageObject, and end in the slots
 * here. Calls to the page go through runJs(), which holds them back while the page loads; texts
 * are escaped before they enter a script. m_pageKey names the feed on show, and both the notices
 * and the link handling depend on it. Missing videos are fetched by FavoriteDynamicManager, which
 * answers through slot_videoDownloadEnded().
 */
#include "feed/favoritedynamicdialog.h"

#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "core/shelllauncher.h"
#include "errormessage.h"
#include "cmenuex.h"
#include "feed/favoritedynamicmanager.h"
#include "log/clogmanger.h"
#include "media/cmediaplayer.h"
#include "panel/favoritewindowhost.h"
#include "qcefview/pictureexport.h"
#include "records/account/sysuidata.h"
#include "settings/usersettingdata.h"

#include "ui_favoritedynamicdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <utility>

namespace {

// The QPointer turns null when the dialog is destroyed, so existing() gives null and not a
// dangling pointer.
QPointer<FavoriteDynamicDialog> &dialogSlot()
{
    static QPointer<FavoriteDynamicDialog> dialog;
    return dialog;
}

// A single-quoted argument of a page call.
QString feedJsArg(const QString &text)
{
    return CommonFun::escapeJsString(text);
}

// The HTML page directory: the pages installed beside the program.
QString feedHtmlDirectory()
{
    return QFileInfo(QStringLiteral("Resources/Html")).absoluteFilePath();
}

// Empty when there are no user settings. Callers append parts that begin with "/".
QString feedUserDataDirectory()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    return settings ? QFileInfo(settings->strUserDir).absoluteFilePath() : QString();
}

} // namespace

// Closing deletes the dialog, so the next call builds a new one with a freshly loaded page. Fetch
// the pointer again for each use instead of keeping it.
FavoriteDynamicDialog *FavoriteDynamicDialog::instance()
{
    // The constructor claims the slot first, so nothing it runs can make a
    // second dialog.
    if (!dialogSlot())
        new FavoriteDynamicDialog();
    return dialogSlot();
}

FavoriteDynamicDialog *FavoriteDynamicDialog::existing()
{
    return dialogSlot();
}

FavoriteDynamicDialog::FavoriteDynamicDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FavoriteDynamicDialog)
{
    // A dialog built while another holds the slot leaves it alone; the destructor likewise clears
    // the slot only when it is its own.
    if (!dialogSlot())
        dialogSlot() = this;
    m_ui->setupUi(this);
    m_styleTemplate = QStringLiteral("background-color:rgba(%1, %2);");
    setWindowTitle(tr("topic"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);

    m_dimmingOverlay = new QWidget(m_ui->backWidget);
    // Gives "background-color:rgba(0,0,0, 102);", black at 102 of 255, which is 40 percent opaque.
    m_dimmingOverlay->setStyleSheet(
        m_styleTemplate.arg(QStringLiteral("0,0,0")).arg(102));
    m_dimmingOverlay->hide();

    m_timer = new QTimer(this);
    CommonFun::scaleWidgetByDpi(this);
    // The connections are made before the load starts, so that the page's first requests already
    // find their handlers.
    initConnections();
    loadPage();
}

FavoriteDynamicDialog::~FavoriteDynamicDialog()
{
    // The player is stopped by this member's address, so it has to happen here, while the member
    // still exists.
    CMediaPlayer::instance()->stop(&m_messageObject);
    FavoriteWindowHost::current()->stopVideo();
    // The menus were created without a parent and must be deleted by hand. Their actions are
    // children of the dialog and go with it.
    delete m_picMenu;
    delete m_textMenu;
    delete m_ui;
    if (dialogSlot() == this)
        dialogSlot() = nullptr;
}

// Connects in two stages: the view's signals to the bridge's slots, and the bridge's signals to
// this dialog's slots. A new page request that should end here needs a connection on each side of
// the bridge.
void FavoriteDynamicDialog::initConnections()
{
    // Turns off the view's own context menu; the picture and text menus open at the page's request
    // instead.
    m_ui->webEngineView->setContextMenuPolicy(Qt::NoContextMenu);
    m_ui->webEngineView->installEventFilter(this);
    createMenus();

    connect(FavoriteDynamicManager::instance(), &FavoriteDynamicManager::signal_videoDownloadEnded,
            this, &FavoriteDynamicDialog::slot_videoDownloadEnded);
    MessageObjectFavorite *bridge = &m_messageObject;
    connect(bridge, &MessageObjectFavorite::signal_showFriendDynamic, this,
            &FavoriteDynamicDialog::slot_showFriendDynamic);
    connect(bridge, &MessageObjectFavorite::signal_showVcard, this,
            &FavoriteDynamicDialog::slot_showVcard);
    connect(bridge, &MessageObjectFavorite::signal_showChatDialog, this,
            &FavoriteDynamicDialog::slot_showChatDialog);
    connect(bridge, &MessageObjectFavorite::signal_showImageMenu, this,
            &FavoriteDynamicDialog::slot_showImageMenu);
    connect(bridge, &MessageObjectFavorite::signal_showTextMenu, this,
            &FavoriteDynamicDialog::slot_showTextMenu);
    connect(bridge, &MessageObjectFavorite::signal_viewImage, this,
            &FavoriteDynamicDialog::slot_viewImage);
    connect(bridge, &MessageObjectFavorite::signal_showShareTopic, this,
            &FavoriteDynamicDialog::slot_showShareTopic);

    // The page's calls, as the view raises them, reach the bridge's slots of
    // the same meaning; the page's other calls have nothing to do here.
    QFavorDynamicCefView *view = m_ui->webEngineView;
    connect(view, &QFavorDynamicCefView::signal_showImageMenu, bridge,
            &MessageObjectFavorite::slot_showImageMenu);
    connect(view, &QFavorDynamicCefView::signal_showTextMenu, bridge,
            &MessageObjectFavorite::slot_showTextMenu);
    connect(view, &QFavorDynamicCefView::signal_viewImage, bridge,
            &MessageObjectFavorite::slot_viewImage);
    connect(view, &QFavorDynamicCefView::signal_showVedio, bridge,
            &MessageObjectFavorite::slot_showVedio);
    connect(view, &QFavorDynamicCefView::signal_downloadVedioPhoto, bridge,
            &MessageObjectFavorite::slot_downloadVedioPhoto);
    connect(view, &QFavorDynamicCefView::signal_showVoteDetail, bridge,
            &MessageObjectFavorite::slot_showVoteDetail);
    connect(view, &QFavorDynamicCefView::signal_showShareTopic, bridge,
            &MessageObjectFavorite::slot_showShareTopic);
    connect(view, &QFavorDynamicCefView::signal_showShareLink, bridge,
            &MessageObjectFavorite::slot_showShareLink);
    connect(view, &QFavorDynamicCefView::signal_showShareService, bridge,
            &MessageObjectFavorite::slot_showShareService);
    connect(view, &QFavorDynamicCefView::signal_showFriendDynamic, bridge,
            &MessageObjectFavorite::slot_showFriendDynamic);
    connect(view, &QFavorDynamicCefView::signal_showVcard, bridge,
            &MessageObjectFavorite::slot_showVcard);
    connect(view, &QFavorDynamicCefView::signal_showChatDialog, bridge,
            &MessageObjectFavorite::slot_showChatDialog);

    connect(m_timer, &QTimer::timeout, this, &FavoriteDynamicDialog::slot_timeout);
    // The dialog filters its own events, so eventFilter() sees Escape before QDialog's key
    // handling does.
    installEventFilter(this);
}

void FavoriteDynamicDialog::createMenus()
{
    m_picMenu = new CMenuEx();
    m_picMenu->setMenuStyle(2);
    m_lookupAction = new QAction(tr("lookupOriginalPic"), this);
    m_saveAction = new QAction(tr("saveas"), this);
    m_picMenu->addAction(m_lookupAction);
    m_picMenu->addAction(m_saveAction);
    // One connection serves the whole menu; the slot tells the entries apart by comparing the
    // action pointer.
    connect(m_picMenu, &QMenu::triggered, this, &FavoriteDynamicDialog::slot_picMenuClick);

    m_textMenu = new CMenuEx();
    m_textMenu->setMenuStyle(2);
    m_copyAction = new QAction(tr("copy"), this);
    m_selectAllAction = new QAction(tr("selectAll"), this);
    m_textMenu->addAction(m_copyAction);
    m_textMenu->addAction(m_selectAllAction);
    connect(m_textMenu, &QMenu::triggered, this, &FavoriteDynamicDialog::slot_textMenuClick);
}

// Requested once; the page loads behind the dialog and reports its end.
void FavoriteDynamicDialog::loadPage()
{
    if (m_pageRequested)
        return;
    m_pageRequested = true;
    // From here until slot_loadFinished(), runJs() queues its scripts.
    m_loadPending = true;
    QFavorDynamicCefView *view = m_ui->webEngineView;
    // Connected before loadUrl(), so the end of even a very quick load is not missed; without it
    // the queued scripts would never be released.
    connect(view, &QFavorDynamicCefView::loadFinished, this,
            &FavoriteDynamicDialog::slot_loadFinished);
    connect(view, &QFavorDynamicCefView::signal_showHtmlImg, this,
            &FavoriteDynamicDialog::showHtmlImg);
    connect(view, &QCefView::linkClicked, this, &FavoriteDynamicDialog::slot_openLink);
    const QString page = feedHtmlDirectory() + QLatin1String("/index/favoriteDynamicIndex.html");
    view->loadUrl(true, CommonFun::toFileUrl(QFileInfo(page).absoluteFilePath()));
}

// Until the page has loaded, its functions may not exist yet: the calls wait
// here and go in order once it reports the end of its load.
void FavoriteDynamicDialog::runJs(const QString &script)
{
    // Scripts wait only while a load is pending. Once it has ended, with success or not, they go
    // straight to the view.
    if (!m_pageLoaded && m_loadPending) {
        m_waitingScripts << script;
        return;
    }
    m_ui->webEngineView->runJsProc(script);
}

// resultScripts() decides what the page is told and touches no page itself; this method supplies
// the page key and the user's own id, then runs the scripts in the order given.
void FavoriteDynamicDialog::showDynamicResult(const QString &html, const QString &postId, bool ok,
                                              QString lastId, bool noAccess)
{
    const QString myId = MainEventProcess::getMyFriendData().card.userId;
    const QStringList scripts
        = resultScripts(m_pageKey, myId, html, postId, ok, lastId, noAccess);
    for (const QString &script : scripts)
        runJs(script);
}

// Builds the page calls for one result: the loading mark is taken down first, then come the posts,
// one notice, or nothing more. Example: ok, empty html, empty lastId, pageKey "UID@7" and myId "7"
// give showLoading('0') and a showInfo call with the "youout" text; with myId "8" the text is
// "yourfriendout".
QStringList FavoriteDynamicDialog::resultScripts(const QString &pageKey, const QString &myId,
                                                 const QString &html, const QString &postId,
                                                 bool ok, const QString &lastId, bool noAccess)
{
    QStringList scripts { QStringLiteral("showLoading('0')") };
    if (ok && !html.isEmpty()) {
        // arg() applies to the last literal alone, so a "%1" inside postId or html is left as it
        // is.
        scripts << QStringLiteral("appendMessage(\"") + CommonFun::escapeJsString(postId)
                + QStringLiteral("\",\"%1\")").arg(CommonFun::escapeJsString(html));
        return scripts;
    }
    const QString myUidKey = QStringLiteral("UID@") + myId;
    QString text;
    if (ok) {
        // An empty result is announced only without a lastId; with one, taking down the loading
        // mark is all that happens.
        if (!lastId.isEmpty())
            return scripts;
        if (pageKey == QLatin1String("NOTICE"))
            text = tr("nonotification");
        else if (pageKey.contains(QLatin1String("TOPIC@")))
            text = tr("sharenew");
        else if (pageKey == myUidKey)
            text = tr("youout");
        else if (pageKey == QLatin1String("MOMENTS"))
            text = tr("nomoments");
        else if (pageKey == QLatin1String("HOTSQUARE"))
            text = tr("nohotdynamic");
        else
            text = tr("yourfriendout");
    } else {
        // Checked before lastId, so a refusal is shown even when a lastId is given.
        if (noAccess) {
            scripts << QStringLiteral("showInfo('1','%1')").arg(feedJsArg(tr("noAccessOfDynamic")));
            return scripts;
        }
        if (!lastId.isEmpty())
            return scripts;
        // The failure texts differ from those for an empty result: "NOTICE" stays silent, a
        // "DYNAMICDETAIL" key reports the post as deleted, and "SQUARE" has a text of its own. The
        // remaining keys use the same texts as an empty result.
        if (pageKey == QLatin1String("HOTSQUARE"))
            text = QStringLiteral("热门动态加载失败");
        else if (pageKey == QLatin1String("SQUARE"))
            text = QStringLiteral("广场动态加载失败");
        else if (pageKey == QLatin1String("NOTICE"))
            return scripts;
        else if (pageKey.contains(QLatin1String("TOPIC@")))
            text = tr("sharenew");
        else if (pageKey.contains(QLatin1String("DYNAMICDETAIL")))
            text = tr("newIsDeleted");
        else if (pageKey == myUidKey)
            text = tr("youout");
        else if (pageKey == QLatin1String("MOMENTS"))
            text = tr("nomoments");
        else
            text = tr("yourfriendout");
    }
    scripts << QStringLiteral("showInfo('1','%1')").arg(feedJsArg(text));
    return scripts;
}

void FavoriteDynamicDialog::prependMessage(const QString &html)
{
    runJs(QStringLiteral("prependMessage(\"%1\")").arg(CommonFun::escapeJsString(html)));
}

// The flag is passed as text. Key "a", true, element "b" and html "c" give
// appendComment("a","1","b","c").
void FavoriteDynamicDialog::appendComment(const QString &key, const QString &html,
                                          const QString &elementId, bool flag)
{
    runJs(QStringLiteral("appendComment(\"") + CommonFun::escapeJsString(key)
          + QStringLiteral("\",\"") + (flag ? QLatin1String("1") : QLatin1String("0"))
          + QStringLiteral("\",\"") + CommonFun::escapeJsString(elementId)
          + QStringLiteral("\",\"%1\")").arg(CommonFun::escapeJsString(html)));
}

void FavoriteDynamicDialog::refreshPic(const QString &name, const QString &url)
{
    runJs(QStringLiteral("refreshPic('") + feedJsArg(name) + QStringLiteral("', '")
          + feedJsArg(url) + QStringLiteral("')"));
}

// The page function takes the address first and the name second, the reverse of refreshPic().
void FavoriteDynamicDialog::updatePhoto(const QString &url, const QString &name)
{
    runJs(QStringLiteral("updatePhoto('") + feedJsArg(url) + QStringLiteral("', '")
          + feedJsArg(name) + QStringLiteral("')"));
}

void FavoriteDynamicDialog::setTopicPhoto(const QString &, const QString &) { }

void FavoriteDynamicDialog::updateVedioImg(const QString &fileId, const QString &path)
{
    // The local path is turned into a file URL first and escaped afterwards, so the escaping
    // covers the finished text.
    runJs(QStringLiteral("updateVedioImg('") + feedJsArg(fileId) + QStringLiteral("', '")
          + feedJsArg(CommonFun::toFileUrl(path)) + QStringLiteral("')"));
}

void FavoriteDynamicDialog::changSkin()
{
    // Before the page has loaded, a skin change is dropped and not queued as other calls are.
    if (!m_pageLoaded)
        return;
    const SysUIData skin = CommonFun::getCurrentSkin();
    // These two themes get a fixed colour; any other theme supplies its own color4.
    const bool greenish = skin.themeTitle == QLatin1String("ThemeGreen")
        || skin.themeTitle == QLatin1String("ThemeGrey");
    const QString colour = greenish ? QStringLiteral("#34BB9C") : skin.color4;
    runJs(QStringLiteral("changSkin('") + feedJsArg(colour) + QStringLiteral("')"));
}

void FavoriteDynamicDialog::showUserAuthorityError(QString code)
{
    // Calls that arrive while a notice is open are dropped, so notices do not pile up.
    if (m_authorityPromptOpen)
        return;
    m_authorityPromptOpen = true;
    QPointer<FavoriteDynamicDialog> self(this);
    // For any other code nothing is shown, and the flag is simply set and cleared again.
    if (code == QLatin1String("490")) {
        ErrorMessage notice(QString(), QStringLiteral("确定"));
        notice.showMessage(tr("tip"), tr("noauthority"));
    }
    // If the dialog was destroyed while the notice was open, the member is gone and must not be
    // written.
    if (self)
        m_authorityPromptOpen = false;
}

// True means offline, with the user already told; callers then return at once and do nothing else.
bool FavoriteDynamicDialog::promptIfOffline()
{
    if (CommonFun::isConnected())
        return false;
    ErrorMessage notice(QString(), QStringLiteral("确定"));
    notice.showMessage(tr("offline"), tr("yourImIsOffline"));
    return true;
}

// Whole quarter turns, with the rest cut off: "90" gives 1, "270" gives 3, "100" gives 1 and "-90"
// gives -1. Empty or non-numeric text gives 0.
int FavoriteDynamicDialog::quarterTurns(const QString &rotate)
{
    bool isNumber = false;
    const int degrees = rotate.toInt(&isNumber, 10);
    return isNumber ? degrees / 90 : 0;
}

// Plays the file at once when it is there. Otherwise it asks the user, starts a download and
// leaves; slot_videoDownloadEnded() calls this method again when the file has arrived.
void FavoriteDynamicDialog::playVideo(const QString &id, const QString &path,
                                      const QString &rotate)
{
    if (QFileInfo::exists(path)) {
        // The shared media player is dealt with first, before the host window starts the video.
        CMediaPlayer::instance()->slot_PlayFinish();
        CMediaPlayer::instance()->clearPaused();
        FavoriteWindowHost::current()->playVideo(id, path, quarterTurns(rotate));
        return;
    }
    ErrorMessage confirm(QString(), QStringLiteral("确定"));
    confirm.setButtonText(tr("sure"), tr("cancel"));
    confirm.showConfirmMessage(tr("tips"), tr("fileDownFail") + tr("videoMsgReDownload"));
    if (!confirm.m_bAccepted)
        return;
    // The page says the video is on its way, and it plays once it is here.
    m_pendingVideo = { id, path, rotate };
    runJs(QStringLiteral("showInfo('1', '") + feedJsArg(tr("videoDownloading"))
          + QStringLiteral("')"));
    // m_pendingVideo is set before this call, so a download that ends at once is still recognised.
    // A later request replaces it; the earlier video's end is then ignored and it does not start
    // playing.
    FavoriteDynamicManager::instance()->downloadVideoPhoto(id, path);
}

void FavoriteDynamicDialog::slot_videoDownloadEnded(QString path, bool present)
{
    // An end for another path, or with no video awaited, is ignored.
    if (m_pendingVideo.path.isEmpty() || path != m_pendingVideo.path)
        return;
    // Copied and cleared before playVideo(), which may set m_pendingVideo again if the file is
    // missing after all. Its parameters are references, and they must not point into a member
    // being overwritten.
    const PendingVideo video = m_pendingVideo;
    m_pendingVideo = PendingVideo();
    if (!present) {
        runJs(QStringLiteral("showInfo('1', '") + feedJsArg(tr("videoDownloadFailed"))
              + QStringLiteral("')"));
        return;
    }
    // Takes down the notice that playVideo() put up with '1'.
    runJs(QStringLiteral("showInfo('0', '')"));
    playVideo(video.id, video.path, video.rotate);
}

void FavoriteDynamicDialog::initPage()
{
    if (!m_pageLoaded)
        loadPage();
    // Cleared before the page starts over, so that its new content is not served from entries of
    // the previous round.
    FavoriteDynamicManager::instance()->clearCache();
    runJs(QStringLiteral("init()"));
    // The loading mark stays until showDynamicResult() sends showLoading('0').
    runJs(QStringLiteral("showLoading('1')"));
}

void FavoriteDynamicDialog::refreshPage()
{
    if (!m_pageLoaded)
        loadPage();
    FavoriteDynamicManager::instance()->clearCache();
    // The spelling is the name of the function called in the page; changing it here alone would
    // break the call.
    runJs(QStringLiteral("refreash()"));
    runJs(QStringLiteral("showLoading('1')"));
}

void FavoriteDynamicDialog::addTopic(const QString &first, const QString &second)
{
    runJs(QStringLiteral("addTopic('") + feedJsArg(first) + QStringLiteral("', '")
          + feedJsArg(second) + QStringLiteral("')"));
}

void FavoriteDynamicDialog::closeCommentComment(const QString &id)
{
    runJs(QStringLiteral("closeCommentComment('") + feedJsArg(id) + QStringLiteral("')"));
}

// The first and last arguments are not used. The translated "launch" is joined to the third text
// before escaping, so an apostrophe in a translation cannot end the script's string.
void FavoriteDynamicDialog::showVoteInfo(const QString &, const QString &second,
                                         const QString &third, const QString &)
{
    runJs(QStringLiteral("showMomentInput('4')"));
    runJs(QStringLiteral("showVoteInfo('") + feedJsArg(second) + QStringLiteral("', '")
          + feedJsArg(third + tr("launch")) + QStringLiteral("')"));
}

// Only the plain name from fileName is used, so a path inside it does not choose the folder. The
// folder is created first because it may not exist yet.
void FavoriteDynamicDialog::downloadVideoPhoto(const QString &id, const QString &fileName)
{
    const QString folder = feedUserDataDirectory() + QLatin1String("/VideoMsgRec/");
    QDir().mkpath(folder);
    FavoriteDynamicManager::instance()->downloadVideoPhoto(
        id, folder + safeBaseName(fileName));
}

void FavoriteDynamicDialog::slot_loadFinished(bool isFinished)
{
    // Both flags are set before the queue is replayed, so a runJs() call from now on goes directly
    // to the view.
    m_pageLoaded = isFinished;
    m_loadPending = false;
    // Emptying the member at once keeps the replay on its own list and makes sure no script is run
    // twice.
    const QStringList waiting = std::exchange(m_waitingScripts, {});
    if (!isFinished) {
        if (!waiting.isEmpty())
            IMLOG_WARN << "FavoriteDynamicDialog: the post page did not load, "
                       << waiting.size() << " page calls dropped";
        return;
    }
    for (const QString &script : waiting)
        m_ui->webEngineView->runJsProc(script);
}

void FavoriteDynamicDialog::slot_clickMainHeadLabel()
{
    promptIfOffline();
}

void FavoriteDynamicDialog::slot_topicListViewClicked(QString topicId)
{
    if (promptIfOffline())
        return;
    openTopic(topicId);
}

// The nickname is ignored; the user id alone selects the feed.
void FavoriteDynamicDialog::slot_showFriendDynamic(QString uid, QString)
{
    if (promptIfOffline())
        return;
    openUserPosts(uid);
}

void FavoriteDynamicDialog::slot_showVcard(QString) { }

void FavoriteDynamicDialog::slot_showChatDialog(QString) { }

// "7|Ann" gives "7"; a text without "|" comes back whole.
QString FavoriteDynamicDialog::firstField(const QString &rest)
{
    return rest.section(QLatin1Char('|'), 0, 0);
}

// Does nothing for an empty id or when that user's posts are already on show: with m_pageKey
// "UID@7", a click on user "7" opens nothing.
void FavoriteDynamicDialog::openUserPosts(const QString &userId)
{
    if (!userId.isEmpty() && m_pageKey != QLatin1String("UID@") + userId)
        FavoriteWindowHost::current()->showDynamicPanel(userId);
}

void FavoriteDynamicDialog::openTopic(const QString &topicId)
{
    if (!topicId.isEmpty() && m_pageKey != QLatin1String("TOPIC@") + topicId)
        FavoriteWindowHost::current()->showDynamicTopic(topicId);
}

void FavoriteDynamicDialog::openOutsideLink(const QString &link)
{
    if (!ShellLauncher::current()->openWebPage(QUrl(link)))
        IMLOG_WARN << "FavoriteDynamicDialog: a link that is no web address was refused";
}

void FavoriteDynamicDialog::slot_openLink(QUrl url)
{
    QString text = url.toString();
    // The URL's text can still hold the separator in encoded form, while the fields below are
    // split at "|".
    text.replace(QLatin1String("%7C"), QLatin1String("|"));
    const QLatin1String topicLink("dynamic://topiclink//");
    const QLatin1String friendLink("dynamic://firendlink//");
    const QLatin1String moreComment("dynamic://morecomment//");
    const QLatin1String webLink("dynamic://web//");
    const QLatin1String detailLink("dynamic://dynamicdetail//");
    if (text.contains(topicLink)) {
        if (promptIfOffline())
            return;
        openTopic(firstField(text.remove(topicLink)));
    } else if (text.contains(friendLink)) {
        const QString userId = firstField(text.remove(friendLink));
        // Ids containing "tx" are left without any action. That test comes first, so they do not
        // raise the offline notice either.
        if (userId.contains(QLatin1String("tx")) || promptIfOffline())
            return;
        openUserPosts(userId);
    } else if (text.contains(moreComment)) {
        // Such a link has no effect beyond the offline notice.
        promptIfOffline();
    } else if (text.contains(webLink)) {
        openOutsideLink(text.remove(webLink));
    } else if (text.contains(detailLink)) {
        if (promptIfOffline())
            return;
        const QStringList fields = text.remove(detailLink).split(QLatin1Char('|'));
        // Fields "a|b|c" give the key "DYNAMICDETAILb&c", which resultScripts() later recognises
        // by its beginning. value() returns an empty text for a missing field, so a short link
        // does not read past the list.
        m_pageKey = QLatin1String("DYNAMICDETAIL") + fields.value(1) + QLatin1Char('&')
            + fields.value(2);
    } else {
        // Links without a known prefix, ordinary web addresses among them, are opened outside the
        // dialog.
        openOutsideLink(text);
    }
}

// Refreshes picture and name in two separate page calls, both with the manager's current values
// for this id.
void FavoriteDynamicDialog::slot_updateFriendInfo(QString jid)
{
    FavoriteDynamicManager *manager = FavoriteDynamicManager::instance();
    runJs(QStringLiteral("refreshHead('") + feedJsArg(jid) + QStringLiteral("','")
          + feedJsArg(manager->getHeadUrl(jid)) + QStringLiteral("')"));
    runJs(QStringLiteral("refreshFriendName('") + feedJsArg(jid) + QStringLiteral("','")
          + feedJsArg(manager->getNickName(jid)) + QStringLiteral("')"));
}

void FavoriteDynamicDialog::slot_picMenuClick(QAction *action)
{
    if (action == m_lookupAction)
        m_ui->webEngineView->toHtmlImg(m_picturePath);
    else if (action == m_saveAction)
        PictureExport::saveShownPicture(m_picturePath);
}

void FavoriteDynamicDialog::slot_textMenuClick(QAction *action)
{
    if (action == m_copyAction) {
        QClipboard *clipboard = QApplication::clipboard();
        // Content placed there by another program is not cleared here; it is simply replaced by
        // setMimeData().
        if (clipboard->ownsClipboard())
            clipboard->clear();
        auto *data = new QMimeData;
        data->setText(m_selectedText);
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        clipboard->setMimeData(data);
    } else if (action == m_selectAllAction) {
        runJs(QStringLiteral("selectAll('") + feedJsArg(m_textElementId) + QStringLiteral("')"));
    }
}

void FavoriteDynamicDialog::slot_showImageMenu(QString picPath)
{
    if (picPath.isEmpty())
        return;
    // popup() returns before anything is chosen, so the path is kept for slot_picMenuClick().
    m_picturePath = picPath;
    m_picMenu->popup(QCursor::pos());
}

void FavoriteDynamicDialog::slot_showTextMenu(QString selectedText, QString id)
{
    m_textElementId = id;
    m_copyAction->setEnabled(!selectedText.isEmpty());
    // With nothing selected the previous text stays stored, but the disabled copy entry keeps it
    // from being copied. Select-all needs only the element id and remains available.
    if (!selectedText.isEmpty())
        m_selectedText = selectedText;
    m_textMenu->popup(QCursor::pos());
}

void FavoriteDynamicDialog::slot_reportMenuClick(QAction *) { }

void FavoriteDynamicDialog::slot_SkinChange(SysUIData)
{
    update();
}

void FavoriteDynamicDialog::slot_viewImage(QString strPicPath)
{
    m_ui->webEngineView->toHtmlImg(strPicPath);
}

void FavoriteDynamicDialog::slot_timeout()
{
    m_timer->stop();
}

// Unlike slot_updateFriendInfo(), this takes the picture from the given path, turned into an
// absolute file URL, and leaves the name alone.
void FavoriteDynamicDialog::slot_updateFrdHead(QString uid, QString path)
{
    runJs(QStringLiteral("refreshHead('") + feedJsArg(uid) + QStringLiteral("','")
          + feedJsArg(CommonFun::toFileUrl(QFileInfo(path).absoluteFilePath()))
          + QStringLiteral("')"));
}

void FavoriteDynamicDialog::slot_notifyWindowsSize() { }

// Goes straight to the host window, without the offline check or the already-shown check that
// links pass through.
void FavoriteDynamicDialog::slot_showShareTopic(QString topicId)
{
    FavoriteWindowHost::current()->showDynamicTopic(topicId);
}

void FavoriteDynamicDialog::slot_refreashMenuClick(QAction *) { }

// The vote menus are never built, so no action reaches here.
void FavoriteDynamicDialog::slot_voteMenuClick(QAction *) { }

void FavoriteDynamicDialog::slot_PlayAudioError() { }

void FavoriteDynamicDialog::slot_getVoteStatusFinished(int nStatus, QString strVoteId)
{
    // Answers about a vote other than the current one are ignored. Of the rest, only status 2 and
    // 3 leave a trace, in the log.
    if (strVoteId != m_voteId)
        return;
    if (nStatus == 2)
        IMLOG_INFO << "FavoriteDynamicDialog: " << tr("voteCannotShare");
    else if (nStatus == 3)
        IMLOG_INFO << "FavoriteDynamicDialog: " << tr("voteIsDeleted");
}

void FavoriteDynamicDialog::slot_hideDynamicScroll()
{
    runJs(QStringLiteral("hideScrollBar()"));
}

void FavoriteDynamicDialog::slot_showMoments() { }

void FavoriteDynamicDialog::showHtmlImg(QString strPicPath, QString strResultHtml)
{
    // The chosen picture is shown along with the list of the page's other pictures, so the list is
    // read from the HTML delivered with this request.
    MainEventProcess::showHtmlImg(strPicPath, getHtmlPictures(strResultHtml));
}

void FavoriteDynamicDialog::slot_showShareLink(QString strLink)
{
    if (!strLink.isEmpty())
        openOutsideLink(strLink);
}

// Lists the local files behind the page's viewable pictures, in page order. Each img tag in the
// body is checked for the marker text, its address is mapped to a local path, and paths with no
// file are left out. Example: "x/y/7.png" becomes "7.png" in the user's "dynamic" folder. A
// picture used twice is listed twice.
QStringList FavoriteDynamicDialog::getHtmlPictures(const QString &html)
{
    // The dot has to match line breaks too, since a body normally spans many lines.
    static const QRegularExpression body(QStringLiteral("<body(.*)*</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression imgTag(
        QStringLiteral("<img[^>]+src\\s*=\\s*['\"]([^'\"]+)['\"][^>]*>"));
    static const QRegularExpression doubleQuotedSrc(QStringLiteral("src\\s*=\\s*\"([^\"]+)\""));
    const QString imageFolder = feedHtmlDirectory() + QLatin1String("/index/images/");
    const QString dynamicFolder = feedUserDataDirectory() + QLatin1String("/dynamic/");
    QStringList pictures;
    auto bodies = body.globalMatch(html);
    while (bodies.hasNext()) {
        const QString bodyText = bodies.next().captured(0);
        auto tags = imgTag.globalMatch(bodyText);
        while (tags.hasNext()) {
            const QRegularExpressionMatch tag = tags.next();
            const QString tagText = tag.captured(0);
            if (!tagText.contains(QStringLiteral("双击查看原图")))
                continue;
            // The general pattern stops at either kind of quote, so src="a'b.png" would yield "a";
            // the double-quoted pattern yields "a'b.png" and is preferred when it matches.
            const QRegularExpressionMatch quoted = doubleQuotedSrc.match(tagText);
            const QString address = quoted.hasMatch() ? quoted.captured(1) : tag.captured(1);
            const QString fileName = QFileInfo(address).fileName();
            QString path;
            // Emotion pictures keep their address, the failure picture comes from the installed
            // pages, and any other is looked up by file name in the user's folder.
            if (address.contains(QLatin1String("Emotion")))
                path = address;
            else if (address.contains(QLatin1String("failed.png")))
                path = imageFolder + fileName;
            else
                path = dynamicFolder + fileName;
            if (QFileInfo::exists(path))
                pictures << path;
        }
    }
    return pictures;
}

bool FavoriteDynamicDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows Escape, which QDialog would otherwise take as a reject and close the dialog. Other
    // keys and events of other watched objects pass on as usual.
    if (watched == this && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}

void FavoriteDynamicDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
}

void FavoriteDynamicDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
}

void FavoriteDynamicDialog::closeEvent(QCloseEvent *event)
{
    // QDialog's own handling, which goes through reject(), is bypassed. Accepting the event lets
    // WA_DeleteOnClose destroy the dialog.
    event->accept();
}

void FavoriteDynamicDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (isVisible())
        update();
}

void FavoriteDynamicDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
}
