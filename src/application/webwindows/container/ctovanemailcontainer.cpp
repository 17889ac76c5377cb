/*
 * Hosts the service's web pages in a frameless window whose title, size and behaviour depend on
 * the kind of page. The constructor connects the page's signals to the slots, scales the form and
 * places the window; openUrl then loads the address and shows it. The compact calendar is the
 * special case: its width follows the page's expanded state, and it can be neither maximised nor
 * resized by hand. A close from outside takes two passes through closeEvent, controlled by
 * m_closeGuard.
 */
#include "container/ctovanemailcontainer.h"
#include "ui_ctovanemailcontainer.h"

#include "core/commonfun.h"
#include "core/storedbodynetworkmanager.h"
#include "core/shelllauncher.h"
#include "frameless/pagewindowtitlebar.h"
#include "log/clogmanger.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QUrl>

using namespace PageWindowTitleBar;

namespace {

// The container's smallest size at 96 DPI, and the compact calendar's widths.
constexpr int kContainerWidth = 1248;
constexpr int kContainerHeight = 680;
constexpr int kCompactWidth = 532;
constexpr int kCompactExpandedWidth = 1166;
constexpr int kCompactCalendar = 4;

} // namespace

CTovaneMailContainer::CTovaneMailContainer(int kind, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CTovaneMailContainer)
    , m_frame(this, kContainerWidth, kContainerHeight)
    , m_kind(kind)
{
    ui->setupUi(this);
    m_closeGuard = true;
    m_expanded = false;
    // Attachments come as stored: a compressed reply is refused, never saved.
    m_network = new StoredBodyNetworkManager(this);
    // The order matters: initWidget sets unscaled sizes, scaleWidgetByDpi scales them, and
    // placeByKind sets the final size from values it scales itself. Placed any earlier, the window
    // would be scaled twice.
    initWidget(kind);
    CommonFun::scaleWidgetByDpi(this);
    placeByKind(kind);
}

CTovaneMailContainer::~CTovaneMailContainer()
{
    // Must happen here: m_network is a child object and is destroyed only after m_downloads is
    // gone, so a reply still running then would have no valid map behind it.
    abortDownloads();
    delete ui;
}

const char *CTovaneMailContainer::titleKey(int kind)
{
    switch (kind) {
    case 0:
        // QT_TRANSLATE_NOOP only marks the text for translation and returns it unchanged.
        // initWidget translates it with QObject::tr, whose context has to match the "QObject"
        // given here.
        return QT_TRANSLATE_NOOP("QObject", "tovanemail");
    case 1:
    case kCompactCalendar:
        return QT_TRANSLATE_NOOP("QObject", "keCalendar");
    case 2:
        return QT_TRANSLATE_NOOP("QObject", "onlineDoc");
    case 3:
        return QT_TRANSLATE_NOOP("QObject", "mucOnlineDoc");
    default:
        return QT_TRANSLATE_NOOP("QObject", "lumex");
    }
}

void CTovaneMailContainer::initWidget(int kind)
{
    applyWindowKind(this);
    ui->webViewTitle->setStyleSheet(QStringLiteral("QLabel#webViewTitle{ font:14px 微软雅黑; }"));
    ui->webWidget->setButtonBarVisible(false);
    ui->webWidget->setOpenUrlByLocal(false);
    ui->titleWidget->setStyleSheet(QStringLiteral("QWidget#titleWidget{background:#F7F9FD;}"));

    ui->btnClose->setIconText(closeGlyph(), 12, 3);
    ui->btnClose->setToolTip(QObject::tr("close"));
    ui->btnMin->setIconText(minGlyph(), 12, 2);
    ui->btnMin->setToolTip(QObject::tr("min"));
    ui->btnMax->setCheckable(true);
    setMaxButtonFace(false);
    // Hidden, though its signals are connected below to the same slots as the three visible
    // buttons.
    ui->macMinMaxWidget->hide();

    setMinimumHeight(kContainerHeight);
    setMinimumWidth(kContainerWidth);
    setFixedHeight(kContainerHeight);
    setFixedWidth(kContainerWidth);

    connect(ui->btnMin, &CIconButtonEx::clicked, this, &CTovaneMailContainer::slot_min);
    connect(ui->btnMax, &CIconButtonEx::clicked, this, &CTovaneMailContainer::slot_max);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CTovaneMailContainer::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CTovaneMailContainer::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &CTovaneMailContainer::slot_min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &CTovaneMailContainer::slot_max);
    // Queued because closeEvent emits this signal while close() is still running. slot_close can
    // then call close() afresh once the ignored attempt has returned, instead of nesting inside
    // it.
    connect(this, &CTovaneMailContainer::signal_closeMail, this, &CTovaneMailContainer::slot_close,
            Qt::QueuedConnection);

    using B = KeMailInnerBrowner;
    using C = CTovaneMailContainer;
    KeMailInnerBrowner *chrome = ui->webWidget;
    connect(chrome, &B::signal_OpenUrlByLocal, this, &C::slot_OpenUrlByLocal);
    connect(chrome, &B::signal_AttachmentDownLoad, this, &C::slot_AttachmentDownLoad);
    connect(chrome, &B::signal_mailShare, this, &C::slot_mailShare);
    connect(chrome, &B::signal_scheduleSelect, this, &C::slot_scheduleSelect);
    connect(chrome, &B::signal_joinMeeting, this, &C::slot_joinMeeting);
    connect(chrome, &B::signal_startMeeting, this, &C::slot_startMeeting);
    connect(chrome, &B::signal_selectUserList, this, &C::slot_selectUserList);
    connect(chrome, &B::signal_shareMeetingToChat, this, &C::slot_shareMeetingToChat);
    connect(chrome, &B::signal_isExpanded, this, &C::slot_isExpanded);
    connect(chrome, &B::signal_noticeMessage, this, &C::slot_noticeMessage);
    connect(chrome, &B::signal_onLineDocShare, this, &C::slot_onLineDocShare);
    connect(chrome, &B::signal_titleChanged, this, &C::slot_titleChanged);
    connect(chrome, &B::signal_startMailShareUI, this, &C::slot_startMailShareUI);
    connect(chrome, &B::signal_startScheduleSelectUI, this, &C::slot_startScheduleSelectUI);
    connect(chrome, &B::signal_startSelectUserUI, this, &C::slot_startSelectUserUI);
    connect(chrome, &B::signal_startOnlineDocShareUI, this, &C::slot_startOnlineDocShareUI);

    const QString title = QObject::tr(titleKey(kind));
    setWindowTitle(title);
    // Only the two document kinds show the button bar that was switched off above, and only they
    // write the title into the label; the others set just the window title.
    if (kind == 2 || kind == 3) {
        ui->webWidget->setButtonBarVisible(true);
        ui->webWidget->setButtonBarTinted();
        ui->webViewTitle->setText(title);
    }
}

// Sets a fixed size and centres the window. With a scale factor of 1.5 and a work area of 1920 by
// 1040, a normal kind becomes 1872 by 1020 at 24, 10. With a factor of 2 the width would be 2496
// and is cut to 1920. The compact calendar is not limited this way.
void CTovaneMailContainer::placeByKind(int kind)
{
    const QRect available = FramelessWindowFrame::primaryAvailable();
    int width = 0;
    int height = 0;
    if (kind == kCompactCalendar) {
        width = CommonFun::scaleByDpi(kCompactWidth);
        height = CommonFun::scaleByDpi(kContainerHeight);
    } else {
        // The form's size after scaling, no larger than the work area.
        width = qMin(CommonFun::scaleByDpi(kContainerWidth), available.width());
        height = qMin(CommonFun::scaleByDpi(kContainerHeight), available.height());
    }
    // Replaces the fixed size set earlier, whose minimum and maximum would otherwise override the
    // size passed to setGeometry.
    setFixedSize(width, height);
    setGeometry((available.width() - width) / 2, (available.height() - height) / 2, width, height);
}

void CTovaneMailContainer::setMaxButtonFace(bool maximised)
{
    // The face shows what a click will do, not the current state: a maximised window offers
    // "restore".
    ui->btnMax->setIconText(maximised ? restoreGlyph() : maxGlyph(), 12, 2);
    ui->btnMax->setToolTip(maximised ? QObject::tr("restore") : QObject::tr("max"));
}

bool CTovaneMailContainer::resizingOff() const
{
    // The compact calendar's width belongs to slot_isExpanded, so dragging an edge must not change
    // it.
    return m_frame.isMaximised() || m_kind == kCompactCalendar;
}

// Replaces the kind given to the constructor for all later checks, but does not redo the title or
// size. Both calls should therefore name the same kind.
void CTovaneMailContainer::openUrl(const QString &url, int kind)
{
    ui->webWidget->loadUrl(QUrl(url, QUrl::TolerantMode));
    // Kept because slot_noticeMessage loads the same address again.
    m_url = url;
    m_kind = kind;
    if (kind == kCompactCalendar)
        ui->btnMax->hide();
    // Also brings back a window that was minimised.
    showNormal();
    activateWindow();
}

void CTovaneMailContainer::bringToFront()
{
    showNormal();
    activateWindow();
}

int CTovaneMailContainer::hitTestEdges(int x, int y) const
{
    return m_frame.hitTestEdges(x, y);
}

void CTovaneMailContainer::setEdgeCursor(int mask)
{
    m_frame.setEdgeCursor(mask);
}

void CTovaneMailContainer::slot_close()
{
    // Lowered before close(); otherwise closeEvent would refuse again and post another
    // signal_closeMail, over and over.
    m_closeGuard = false;
    close();
}

void CTovaneMailContainer::slot_min()
{
    showMinimized();
}

void CTovaneMailContainer::slot_max()
{
    // The state returned by the toggle selects the button's face, so the two cannot drift apart
    // here.
    setMaxButtonFace(m_frame.toggleMaximised());
}

void CTovaneMailContainer::slot_titleChanged(QString strTitle)
{
    setWindowTitle(strTitle);
}

void CTovaneMailContainer::slot_OpenUrlByLocal(QString strUrl)
{
    if (strUrl.isEmpty())
        return;
    // Only a web page goes to the system browser: a page must not start a
    // program's scheme or open a local file.
    const QUrl url(strUrl, QUrl::TolerantMode);
    if (!ShellLauncher::current()->openWebPage(url))
        IMLOG_WARN << QStringLiteral("CTovaneMailContainer::slot_OpenUrlByLocal: refused, scheme: ")
                + url.scheme();
}

void CTovaneMailContainer::slot_isExpanded(bool bIsExpanded)
{
    // Repeated reports of the same state are dropped, and kinds other than the compact calendar
    // ignore the signal.
    if (m_kind != kCompactCalendar || bIsExpanded == m_expanded)
        return;
    m_expanded = bIsExpanded;
    // Unscaled, the width switches between 532 and 1166. The height and the left edge stay put, so
    // the window grows to the right.
    setFixedWidth(CommonFun::scaleByDpi(m_expanded ? kCompactExpandedWidth : kCompactWidth));
}

void CTovaneMailContainer::slot_noticeMessage(QString strMessage)
{
    // Only the compact calendar reacts, and only to a message containing this word, by loading its
    // address again.
    if (m_kind != kCompactCalendar || !strMessage.contains(QLatin1String("MODIFIEDDATA")))
        return;
    setFixedWidth(CommonFun::scaleByDpi(kCompactWidth));
    ui->webWidget->loadUrl(QUrl(m_url, QUrl::TolerantMode));
}

void CTovaneMailContainer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_frame.press(event);
}

void CTovaneMailContainer::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_frame.release(event);
}

void CTovaneMailContainer::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    // The compact calendar is excluded here as well, since hiding its maximise button does not
    // stop a double click on the title.
    if (m_kind != kCompactCalendar && m_frame.isTitleDoubleClick(event, ui->titleWidget->height()))
        slot_max();
}

void CTovaneMailContainer::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_frame.move(event, resizingOff());
}

void CTovaneMailContainer::closeEvent(QCloseEvent *event)
{
    // With the guard up, a close from outside such as Alt+F4 is refused and slot_close is queued,
    // which lowers the guard and closes again. The window's own close button calls slot_close
    // directly and needs only one pass.
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeMail();
        return;
    }
    // Sent before the base class handles the event, with the kind last given to openUrl, or the
    // constructor's if openUrl was not called.
    emit signal_close(m_kind);
    QWidget::closeEvent(event);
}
