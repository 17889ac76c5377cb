/*
 * Joins the shared browser chrome to this panel's own form and mail view. The constructor hands
 * the form's widgets to the base class, then relays requests from the view and from m_webObject as
 * the panel's signals. Answers travel back through the view, mostly as script calls. The load
 * handlers extend the base versions rather than replace them, so each must keep calling its base.
 */
#include "cinnerbrowner.h"
#include "ui_cinnerbrowner.h"

#include "cmenuex.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kLoadTimeoutMs = 20000;

} // namespace

CInnerBrowner::CInnerBrowner(QWidget *parent)
    : BrowserChrome(kLoadTimeoutMs, parent)
    , ui(new Ui::CInnerBrowner)
{
    ui->setupUi(this);
    // Needs the widgets that setupUi creates, so it cannot come earlier.
    setUpChrome(partsOf(ui));

    QMailCefView *view = ui->webEngineView;
    connect(view, &QMailCefView::signal_notifyBrowserPopup, this,
            &CInnerBrowner::slot_notifyBrowserPopup);
    // Two view signals are relayed as the same request, so the owner connects once.
    connect(view, &QMailCefView::signal_openGloryHall, this, &CInnerBrowner::signal_openGloryHall);
    connect(view, &QMailCefView::signal_startGloryHallUI, this,
            &CInnerBrowner::signal_openGloryHall);
    connect(view, &QMailCefView::signal_startSelectUserUI, this,
            &CInnerBrowner::signal_selectUserList);

    connect(&m_webObject, &InnerWebObject::signal_mailShare, this, &CInnerBrowner::signal_mailShare);
    connect(&m_webObject, &InnerWebObject::signal_scheduleSelect, this,
            &CInnerBrowner::signal_scheduleSelect);
    connect(&m_webObject, &InnerWebObject::signal_onLineDocShare, this,
            &CInnerBrowner::signal_onLineDocShare);
}

CInnerBrowner::~CInnerBrowner()
{
    delete ui;
}

void CInnerBrowner::loadUrl(const QUrl &url)
{
    startLoad(url, WebViewPage);
}

void CInnerBrowner::setMoreButtonVisible(bool visible)
{
    ui->menuButton->setVisible(visible);
}

// Ties the button to the menu's contents and overrides an earlier setMoreButtonVisible; call it
// after the menu's actions change.
void CInnerBrowner::updateMenuButton()
{
    ui->menuButton->setVisible(!moreMenu()->actions().isEmpty());
}

void CInnerBrowner::setButtonWidgetVisible(bool visible)
{
    // Hiding the bar also silences later progress, because slot_loadProgress looks at this
    // widget's visibility.
    ui->buttonWidget->setVisible(visible);
    ui->webViewloadProgress->setVisible(visible);
}

void CInnerBrowner::setUrlButtonsVisible(bool visible)
{
    ui->copyBtn->setVisible(visible);
    ui->openBtn->setVisible(visible);
}

void CInnerBrowner::enterGloryHallMode()
{
    enterFixedPage(QObject::tr("gloryHall"));
}

void CInnerBrowner::setShareMember(const QString &userIds, const QString &groupId)
{
    // The values are kept in m_webObject, where they can be read as properties, and also pushed
    // through runGetShareMember.
    m_webObject.setShareMember(userIds, groupId);
    runGetShareMember(userIds, groupId);
}

void CInnerBrowner::selectUserInfo(const QString &json)
{
    Json::Value value;
    QString error;
    // The text becomes part of a script, so it is parsed and written anew rather than pasted in.
    // {"id": 1} reaches the page as selectUserInfo ({"id":1}), while text with anything after the
    // JSON value that breaks the syntax is meant for the refusal branch.
    if (!JsonAccess::parse(json, &value, &error)) {
        IMLOG_WARN << QStringLiteral("CInnerBrowner::selectUserInfo: not JSON, not passed to the page: ")
                + error;
        return;
    }
    ui->webEngineView->runJsProc(
        QStringLiteral("selectUserInfo (%1)").arg(JsonAccess::writeCompact(value)));
}

void CInnerBrowner::selectUserResult(const QString &json)
{
    runSelectUserResult(json);
}

void CInnerBrowner::setSelectContactResult(const QString &ids)
{
    const Json::Value cards = vcardsOf(ids);
    Json::Value result(Json::objectValue);
    // With no cards the page gets an empty object, without a "vcards" key, rather than an empty
    // list.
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
    const QString path = newStarPicturePath();
    if (path.isEmpty())
        return QString();
    // The picture starts 36 DPI-scaled pixels below the panel's top left corner, in global
    // coordinates.
    const QPoint origin = mapToGlobal(QPoint(0, 0)) + QPoint(0, CommonFun::scaleByDpi(36));
    // windowHandle() is null until the window has a native handle; the primary screen then stands
    // in, and with no screen at all the result is empty.
    QScreen *screen = window()->windowHandle() ? window()->windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    // This copies pixels from the screen, so the panel must be showing, and a window lying over it
    // appears in the picture.
    const QPixmap picture = screen->grabWindow(0, origin.x(), origin.y(), ui->webViewPage->width(),
                                               ui->webEngineView->height());
    if (!picture.save(path, "PNG"))
        return QString();
    return path;
}

void CInnerBrowner::slot_loadFinished(bool ok)
{
    // The base goes first, so the chrome is already up to date when the owner's slots run.
    BrowserChrome::slot_loadFinished(ok);
    emit signal_loadFinished(ok);
}

// isVisibleTo asks about the bar relative to this panel, so progress still counts while the panel
// itself is hidden.
void CInnerBrowner::slot_loadProgress(int progress)
{
    // Without its button bar the panel shows no progress line.
    if (!ui->buttonWidget->isVisibleTo(this))
        return;
    BrowserChrome::slot_loadProgress(progress);
}

void CInnerBrowner::slot_loadTimeOut()
{
    ui->webViewloadProgress->hide();
    BrowserChrome::slot_loadTimeOut();
}

void CInnerBrowner::slot_notifyBrowserPopup(QString url)
{
    emit signal_notifyBrowserPopup(url);
}
