/*
 * Puts the mail page view into the shared browser chrome and carries traffic both ways between
 * page and owner. Requests from the view are re-emitted as this widget's signals. Answers return
 * through the run calls, which execute script in the page, or the reply calls, which hand the view
 * a JSON result. Loading starts on the loading page, and the first real progress switches to the
 * web view. Popups get a window of their own.
 */
#include "mail/kemailinnerbrowner.h"
#include "ui_kemailinnerbrowner.h"

#include "cmenuex.h"
#include "log/clogmanger.h"
#include "mail/kemailembedbrowser.h"
#include "json/jsonaccess.h"
#include "windowplacement.h"

#include <QAction>
#include <QImage>
#include <QNetworkReply>
#include <QPainter>

namespace {

constexpr int kLoadTimeoutMs = 60000;

} // namespace

KeMailInnerBrowner::KeMailInnerBrowner(QWidget *parent)
    : BrowserChrome(kLoadTimeoutMs, parent)
    , ui(new Ui::KeMailInnerBrowner)
{
    // Queued signal connections can only carry argument types that the meta-object system knows,
    // so these are registered before anything is connected.
    qRegisterMetaType<QAction *>();
    qRegisterMetaType<QNetworkRequest>();
    qRegisterMetaType<QNetworkReply *>();
    ui->setupUi(this);
    // The chrome takes its parts from the form, so setupUi must have created them first;
    // moreMenu() is used only after this call.
    setUpChrome(partsOf(ui));

    m_openDefaultAction = new QAction(QIcon(), QObject::tr("openWebUrlDefault"), this);
    m_copyUrlAction = new QAction(QIcon(), QObject::tr("copyWebUrl"), this);
    moreMenu()->addAction(m_openDefaultAction);
    moreMenu()->addAction(m_copyUrlAction);

    QMailCefView *view = ui->webEngineView;
    connect(view, &QCefView::linkClicked, this, &KeMailInnerBrowner::slot_openLink);
    connect(view, &QMailCefView::signal_notifyBrowserPopup, this,
            &KeMailInnerBrowner::slot_notifyBrowserPopup);

    using V = QMailCefView;
    using C = KeMailInnerBrowner;
    // These connections pass signals straight through. Some pairs share one outlet:
    // signal_isExpanded and signal_startScheduleExpandUI both leave as signal_isExpanded, and the
    // two notice signals both leave as signal_noticeMessage, so an owner connects once for each.
    connect(view, &V::signal_mailShare, this, &C::signal_mailShare);
    connect(view, &V::signal_scheduleSelect, this, &C::signal_scheduleSelect);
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

KeMailInnerBrowner::~KeMailInnerBrowner()
{
    delete ui;
}

void KeMailInnerBrowner::loadUrl(QUrl url)
{
    startLoad(url, LoadingPage);
}

// The progress bar is shown whichever value is passed; only the button bar follows the argument.
void KeMailInnerBrowner::setButtonBarVisible(bool visible)
{
    ui->webViewloadProgress->show();
    ui->buttonWidget->setVisible(visible);
}

void KeMailInnerBrowner::setButtonBarTransparent()
{
    // The selector names the bar's object, so the buttons inside it do not inherit this background
    // and border.
    ui->buttonWidget->setStyleSheet(
        QStringLiteral("QWidget#buttonWidget{background:transparent;border-bottom:1px solid #e1e2e1;}"));
}

void KeMailInnerBrowner::setButtonBarTinted()
{
    ui->buttonWidget->setStyleSheet(
        QStringLiteral("QWidget#buttonWidget{background:#F7F9FD;border-bottom:1px solid #e1e2e1;}"));
    // setButtonBarTransparent does not show this widget again, so the two styles are not plain
    // opposites.
    ui->widget_2->hide();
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

void KeMailInnerBrowner::runSelectUserInfo(QString text)
{
    // The text becomes the call's argument list: only JSON values go in, so
    // nothing a page is handed can run as script.
    Json::Value values;
    QString error;
    // The brackets turn an argument list into one JSON array. For example, the text "a",{"b":1} is
    // parsed as ["a",{"b":1}] and ends as the call selectUserInfo ("a",{"b":1}). An empty text
    // gives an empty array and a call without arguments.
    if (!JsonAccess::parse(QStringLiteral("[") + text + QStringLiteral("]"), &values, &error)
        || !values.isArray()) {
        IMLOG_WARN << QStringLiteral("KeMailInnerBrowner::runSelectUserInfo: not a list of JSON values, "
                                     "not passed to the page: ")
                + error;
        return;
    }
    QStringList arguments;
    // The arguments are written anew from the parsed values, so the script holds the JSON writer's
    // output and not the caller's text.
    for (const Json::Value &value : values)
        arguments << JsonAccess::writeCompact(value);
    ui->webEngineView->runJsProc(QStringLiteral("selectUserInfo (%1)").arg(arguments.join(QLatin1Char(','))));
}

void KeMailInnerBrowner::runSelectUserResult(QString text)
{
    BrowserChrome::runSelectUserResult(text);
}

void KeMailInnerBrowner::runGetShareMember(QString memberIds, QString roomId)
{
    BrowserChrome::runGetShareMember(memberIds, roomId);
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
    // With no cards the key is left out altogether and the page receives an empty object, unlike
    // the share and schedule replies, which set "vcards" in every case.
    if (!cards.empty())
        result["vcards"] = cards;
    ui->webEngineView->onStartSelectContactUIResult(0, result);
}

void KeMailInnerBrowner::enterStarUserMode()
{
    setLinkClicksFollowed(false);
    enterFixedPage(QObject::tr("starUser"));
}

QString KeMailInnerBrowner::saveSnapshot()
{
    // An empty path means there is nowhere to write, so the view is not rendered at all.
    const QString path = newStarPicturePath();
    if (path.isEmpty())
        return QString();
    QWidget *view = ui->webEngineView;
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, places the view does not paint
    // would show random content.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, so that all drawing is
        // complete and the image is no longer in use as a paint device.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        view->render(&painter, QPoint(0, 0), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (!image.save(path, "PNG")) {
        IMLOG_WARN << QStringLiteral("KeMailInnerBrowner::saveSnapshot: cannot write ") + path;
        return QString();
    }
    return path;
}

// The web view appears at the first progress above zero, not at the end of the load: 0 leaves the
// current page in place, 10 already switches.
void KeMailInnerBrowner::slot_loadProgress(int iProgress)
{
    BrowserChrome::slot_loadProgress(iProgress);
    // A stopped load still reports its progress: the failure page stays.
    if (iProgress <= 0 || loadGuard().isTimedOut())
        return;
    showPage(WebViewPage);
}

// The two entries added in the constructor are recognised by pointer; any other action belongs to
// the chrome's own menu and is left to the base class.
void KeMailInnerBrowner::slot_menuClicked(QAction *pAction)
{
    if (pAction == m_openDefaultAction)
        slot_openWidthDefaultBrowser();
    else if (pAction == m_copyUrlAction)
        slot_copyUrl();
    else
        BrowserChrome::slot_menuClicked(pAction);
}

// The view's address may arrive as a QUrl, while the base slot takes text. The qualified call
// picks the base version, and the using declaration in the class keeps that overload visible
// beside this one.
void KeMailInnerBrowner::slot_UrlChanged(QUrl url)
{
    BrowserChrome::slot_UrlChanged(url.toString());
}

void KeMailInnerBrowner::slot_notifyBrowserPopup(QString target_url)
{
    IMLOG_DEBUG << QStringLiteral("entry fun KeMailInnerBrowner::slot_notifyBrowserPopup");
    if (target_url.contains(QLatin1String("mailto:")))
        return;
    // Each popup gets a new window rather than the shared instance(), so it does not replace a
    // page that is already open. It is placed before showUrl shows it, which avoids a visible
    // jump.
    auto *popup = new KeMailEmbedBrowser;
    WindowPlacement::centreOnMainWindow(popup);
    popup->showUrl(target_url);
}

// The clicked address is dropped here; this slot opens nothing.
void KeMailInnerBrowner::slot_openLink(QUrl url)
{
    Q_UNUSED(url);
}
