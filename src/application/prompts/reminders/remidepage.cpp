/*
 * Shows birthday, hire and event reminders as pages of one frameless window. showReminders clears
 * the old pages, builds new ones and starts downloads for event pictures not yet on disk;
 * slot_downloadFinished adds those pages later. Pages sit in the stacked widget in the order they
 * were made, while m_pageOrder holds their stack indexes in the order they are shown, and
 * m_nCurrentPos is a position in m_pageOrder. Each page gets one marker. A click on a page opens
 * its link at once, whereas the hire button first has its link resolved, with a time limit.
 */
#include "remidepage.h"
#include "ui_remidepage.h"

#include "appcenter/chttpgetthirdpartyreallink.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "reminderlinks.h"
#include "remindhirepage.h"
#include "settings/userconfig.h"
#include "transfer/chttpfunnew.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const int kReminderWidth = 880;
const int kReminderHeight = 610;
// The hire text's side margins, wider than the page arrows.
const int kHireSideMargin = 80;
const int kHireLinkWaitMs = 5000;
// How much of the window a drag leaves on the desktop.
const int kDragKeepVisible = 10;
const char kBirthdayPageName[] = "birthWidget";
const char kHirePageName[] = "hireWidget";
const char kHireButtonStyle[]
    = "QPushButton{background-color:#efa186; color:#ffffff;border-radius:24px;"
      "font-family:microsoft yahei;font-size:14px;}";

// The content goes in as markup, so outside text has to be escaped before it gets here. arg() runs
// on the opening tag alone, which leaves a "%1" inside the content untouched.
QString paragraph(int lineHeight, const QString &content)
{
    return QStringLiteral("<p style='line-height:%1px'>").arg(CommonFun::scaleByDpi(lineHeight))
        + content + QStringLiteral("</p>");
}

// The two parts are joined as they are, so the relative path has to begin with a slash.
QString resourcePath(const QString &relative)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + relative).absoluteFilePath();
}

QSize scaledWindowSize()
{
    return QSize(CommonFun::scaleByDpi(kReminderWidth), CommonFun::scaleByDpi(kReminderHeight));
}

// The primary screen's area without task bars and docks; a fixed 1024x768 stands in when there is
// no screen, so callers need no null check.
QRect availableDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A text label of a page: the service's texts are escaped by the caller, so
// the label shows them as written and never follows a link.
QLabel *pageLabel(QWidget *page, const QString &style)
{
    auto *label = new QLabel(page);
    label->setStyleSheet(style);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

RemidePage *RemidePage::instance()
{
    static RemidePage *page = new RemidePage;
    return page;
}

RemidePage::RemidePage()
    : QWidget(nullptr)
    , ui(new Ui::RemidePage)
{
    ui->setupUi(this);
    m_textStyle = CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QLabel{font-family:Microsoft Yahei;font-size:16px;color: rgba(%1, %2);"
                       "text-align:center;}")
            .arg(QStringLiteral("35,35,35"))
            .arg(255));
    m_markerStyle = QStringLiteral("QLabel{background-color:rgba(%1, %2)}")
                        .arg(QStringLiteral("0,0,0"))
                        .arg(77);
    m_currentMarkerStyle
        = QStringLiteral("QLabel{border-width:1px;border-style:solid;border-color:rgba(%1, %2)}")
              .arg(QStringLiteral("0,0,0"))
              .arg(77);

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowTitle(tr("linkpage"));
    setMouseTracking(true);
    // The window filters its own events, so eventFilter sees key releases before the normal
    // handlers do.
    installEventFilter(this);

    ui->btnCloseMac->hide();
    ui->prePageBtn->hide();
    ui->pushButton->hide();
    ui->closeBtn->setToolTip(tr("close"));
    connect(ui->btnCloseMac, &QPushButton::clicked, this, &RemidePage::slot_closeButtonClick);
    connect(ui->closeBtn, &QPushButton::clicked, this, &RemidePage::slot_closeButtonClick);
    connect(ui->prePageBtn, &QPushButton::clicked, this, &RemidePage::slot_prePageClick);
    // Despite its name this slot closes nothing: it moves on to the next page.
    connect(ui->nextPageBtn, &QPushButton::clicked, this,
            &RemidePage::slot_closeContinueButtonClick);
    connect(ui->pushButton, &QPushButton::clicked, this, &RemidePage::slot_openHireLink);

    CommonFun::scaleWidgetByDpi(this);
    // The pages and the controls over them fill the window at every scale.
    const QRect whole(QPoint(0, 0), scaledWindowSize());
    ui->stackedWidget->setGeometry(whole);
    ui->widget->setGeometry(whole);
    centreOnDesktop();
}

RemidePage::~RemidePage()
{
    releaseLinkResolver();
    delete ui;
}

// Pages, markers and the maps that refer to them are dropped together, since stack indexes from
// the old list would point at wrong pages in the new one. Emptying m_pendingIds also makes
// slot_downloadFinished ignore a picture that only the old list asked for.
void RemidePage::clearPages()
{
    m_pageOrder.clear();
    m_pendingLinks.clear();
    m_pageLinks.clear();
    m_markers.clear();
    m_shownEvents.clear();
    m_pendingIds.clear();
    m_nCurrentPos = 0;
    m_hasBirthdayPage = false;
    // A new list brings its own hire page, or none.
    m_hireLink.clear();
    ui->pushButton->hide();

    while (ui->stackedWidget->count() > 0) {
        QWidget *page = ui->stackedWidget->widget(0);
        // removeWidget only takes the page out of the stack and does not destroy it, hence the
        // delete.
        ui->stackedWidget->removeWidget(page);
        delete page;
    }
    // takeAt hands over the layout item, which does not own its label, so both are deleted.
    while (QLayoutItem *item = ui->labLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Replaces whatever the window holds with the given list. Birthday and hire reminders whose id is
// stored are skipped, as are stored events and unknown types. If no page is ready the window
// closes, but a download started here can still bring it up later.
void RemidePage::showReminders(const QList<ReminderData> &reminders)
{
    IMLOG_DEBUG << "entry fun RemidePage::showReminders, " << reminders.size() << " reminders";
    clearPages();
    const QString storedBirthday = UserConfig::getReminderBirthday();
    const QString storedHire = UserConfig::getReminderHire();
    const QStringList storedEvents = UserConfig::getReminderEvremindList();

    for (const ReminderData &reminder : reminders) {
        const bool birthday = reminder.type == QLatin1String("birthday");
        const bool hire = reminder.type == QLatin1String("hire");
        if ((birthday || hire) && (reminder.id == storedBirthday || reminder.id == storedHire))
            continue;
        if (birthday) {
            addBirthdayPage(reminder);
        } else if (hire) {
            addHirePage(reminder);
        } else if (reminder.type == QLatin1String("event")) {
            if (storedEvents.contains(reminder.id)) {
                // An event seen before gets no page, but its id stays in the list that
                // showAndStoreEvents writes; left out, it would be forgotten and shown again.
                m_shownEvents.append(reminder.id);
                continue;
            }
            // False also covers a picture still being fetched; its page and marker are then added
            // together in slot_downloadFinished.
            if (!addEventPage(reminder))
                continue;
        } else {
            continue;
        }
        addMarker();
    }

    ui->nextPageBtn->setVisible(m_pageOrder.size() > 1);
    ui->prePageBtn->hide();
    if (m_pageOrder.isEmpty()) {
        close();
        return;
    }
    // The position is 0 here, yet the stack index may differ. With an event, a hire and a birthday
    // reminder in that order, the pages get indexes 0, 1 and 2, m_pageOrder grows from [0] to [1,
    // 0] to [2, 1, 0], and index 2, the birthday, comes first.
    ui->stackedWidget->setCurrentIndex(m_pageOrder.at(m_nCurrentPos));
    updateCursor();
    showAndStoreEvents();
}

void RemidePage::addBirthdayPage(const ReminderData &reminder)
{
    auto *page = new QWidget(this);
    page->setObjectName(QLatin1String(kBirthdayPageName));
    page->setStyleSheet(QStringLiteral("QWidget#birthWidget{border-image:url(%1)}")
                            .arg(resourcePath(QStringLiteral("/Resources/images/Reminder/birthPage.jpg"))));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(CommonFun::scaleByDpi(200), CommonFun::scaleByDpi(180),
                               CommonFun::scaleByDpi(200), CommonFun::scaleByDpi(180));
    QLabel *label = pageLabel(page, m_textStyle);
    const QString greeting = tr("dearLittleTova") + reminder.userName.toHtmlEscaped()
        + QLatin1Char(':');
    label->setText(paragraph(18, QStringLiteral("<b>") + greeting + QStringLiteral("</b>"))
                   + paragraph(12, QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")
                                   + tr("remindeBirthFirstLine"))
                   + paragraph(12, tr("remindeBirthSecondLine"))
                   + paragraph(12, tr("remindeBirthLastLine")));
    layout->addWidget(label);
    const int index = ui->stackedWidget->addWidget(page);
    // The birthday page goes to the front, whatever was added before it.
    m_pageOrder.prepend(index);
    m_hasBirthdayPage = true;
    // Stored as soon as the page is built, so a later list with the same id skips it.
    UserConfig::setReminderBirthday(reminder.id);
}

// Builds the hire page and, when the reminder has a link, sets up the form's shared button for it.
// The link is kept as received and is checked only when the button is clicked.
void RemidePage::addHirePage(const ReminderData &reminder)
{
    auto *page = new RemindHirePage(this);
    page->setObjectName(QLatin1String(kHirePageName));
    auto *layout = new QVBoxLayout(page);
    // The sides keep clear of the page arrows (each about 60 px from its edge).
    const int side = CommonFun::scaleByDpi(kHireSideMargin);
    layout->setContentsMargins(side, CommonFun::scaleByDpi(210), side, CommonFun::scaleByDpi(230));
    QLabel *label = pageLabel(page, m_textStyle);
    if (!reminder.url.isEmpty()) {
        ui->pushButton->setStyleSheet(
            CommonFun::scaleStyleSheetByDpi(QLatin1String(kHireButtonStyle)));
        ui->pushButton->setText(tr("clickToEnter"));
        ui->pushButton->setCursor(Qt::PointingHandCursor);
        m_hireLink = reminder.url;
        ui->pushButton->show();
    }
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The first line becomes the bold heading and the rest are joined with nothing between them:
    // "Hello\nab\ncd" gives the heading "Hello" and the body "abcd".
    const QStringList lines = reminder.content.split(QLatin1Char('\n'));
    const QString heading = lines.value(0);
    const QString body = lines.mid(1).join(QString());
    label->setText(paragraph(18, QStringLiteral("<b>") + heading.toHtmlEscaped()
                                     + QStringLiteral("</b>"))
                   + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") + body.toHtmlEscaped());
    layout->addWidget(label);
    const int index = ui->stackedWidget->addWidget(page);
    // The hire page comes right after a birthday page, or first without one; event pages are
    // appended, so they stay behind both.
    m_pageOrder.insert(m_hasBirthdayPage ? 1 : 0, index);
    UserConfig::setReminderHire(reminder.id);
}

// Returns true only if a page was added now, so that the caller adds a marker for it. A picture
// already on disk is used at once; otherwise its download starts and the result is false.
bool RemidePage::addEventPage(const ReminderData &reminder)
{
    const QString &objectId = reminder.objectId;
    // The picture's file name is the object id: one that is not a plain name
    // could reach outside the picture folder.
    if (objectId.isEmpty() || objectId == QLatin1String(".") || !isPlainFileName(objectId)) {
        IMLOG_WARN << "RemidePage::showReminders event " << reminder.id
                   << " skipped: its object id is no plain file name";
        return false;
    }
    const QString picDir = CommonFun::getChatPicDir(QString());
    if (picDir.isEmpty()) {
        IMLOG_WARN << "RemidePage::showReminders event " << reminder.id
                   << " skipped: no user folder";
        return false;
    }
    // An id without a dot gets an ending: "abc" becomes "abc.png", while "abc.jpg" stays as it is.
    const QString name = objectId.contains(QLatin1Char('.')) ? objectId
                                                             : objectId + QStringLiteral(".png");
    const QString path = picDir + name;
    if (!QFileInfo(path).isFile()) {
        startPictureDownload(reminder, path);
        return false;
    }
    addPicturePage(path, reminder.url);
    m_shownEvents.append(reminder.id);
    return true;
}

void RemidePage::startPictureDownload(const ReminderData &reminder, const QString &path)
{
    // Downloads are keyed by target path, so two events with the same object id in one list fetch
    // the picture once, and the page belongs to the first of them.
    if (m_pendingIds.contains(path)) {
        IMLOG_INFO << "RemidePage::showReminders picture of event " << reminder.id
                   << " is already on its way";
        return;
    }
    // The download lands beside its target; the folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto *transfer = new CHttpFunNew;
    connect(transfer, &CHttpFunNew::signal_httpRequestFinished, this,
            &RemidePage::slot_downloadFinished);
    HttpTransferRequest request;
    request.setType(5);
    request.localPath = path;
    request.objectId = reminder.objectId;
    // Link and id are noted before the request starts, because slot_downloadFinished ignores a
    // path it does not find here.
    m_pendingLinks.insert(path, reminder.url);
    m_pendingIds.insert(path, reminder.id);
    transfer->startRequest(request);
}

QWidget *RemidePage::addPicturePage(const QString &path, const QString &link)
{
    auto *page = new QWidget(this);
    // A picture from the service: a style sheet decodes it whole with Qt's own
    // detection, so only one the picture reader lets through is shown.
    if (BoundedImageReader::fitsBounds(path))
        page->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}")
                                .arg(QFileInfo(path).absoluteFilePath()));
    // Links are keyed by stack index, not by shown position. The index stays valid because pages
    // leave the stack only all at once, in clearPages.
    const int index = ui->stackedWidget->addWidget(page);
    m_pageOrder.append(index);
    if (!link.isEmpty())
        m_pageLinks.insert(index, link);
    return page;
}

void RemidePage::addMarker()
{
    auto *marker = new QLabel(this);
    marker->setFixedSize(CommonFun::scaleByDpi(15), CommonFun::scaleByDpi(4));
    // The first marker gets the current style, as a new list opens at position 0.
    marker->setStyleSheet(m_markers.isEmpty() ? m_currentMarkerStyle : m_markerStyle);
    ui->labLayout->addWidget(marker);
    m_markers.append(marker);
}

void RemidePage::updateCursor()
{
    const int index = ui->stackedWidget->currentIndex();
    // A page without a link yields an empty string from value() and so gets the plain arrow.
    setCursor(m_pageLinks.value(index).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Shows an arrow only where there is a page to go to. With three pages lastPosition is 2: position
// 0 shows next, 1 shows both, 2 shows previous. With no pages it is -1 and both are hidden.
void RemidePage::updateArrows(int lastPosition)
{
    ui->nextPageBtn->setVisible(m_nCurrentPos < lastPosition);
    ui->prePageBtn->setVisible(m_nCurrentPos > 0);
}

void RemidePage::centreOnDesktop()
{
    const QSize size = scaledWindowSize();
    const QRect desktop = availableDesktop();
    // At 100% scale on a free area of 1920x1040 the 880x610 window goes to (520, 215). Adding the
    // area's own corner keeps it clear of a task bar at the left or top.
    move(desktop.x() + (desktop.width() - size.width()) / 2,
         desktop.y() + (desktop.height() - size.height()) / 2);
}

void RemidePage::showAndStoreEvents()
{
    centreOnDesktop();
    show();
    raise();
    UserConfig::setReminderEvremindList(m_shownEvents);
}

void RemidePage::refreshPage()
{
    if (m_pageOrder.isEmpty()) {
        close();
        return;
    }
    // The button lies over all pages, so it is hidden on every page turn and brought back only for
    // a hire page that has a link.
    ui->pushButton->hide();
    ui->stackedWidget->setCurrentIndex(m_pageOrder.value(m_nCurrentPos));
    if (ui->stackedWidget->currentWidget()->objectName() == QLatin1String(kHirePageName)
        && !m_hireLink.isEmpty())
        ui->pushButton->show();
    updateCursor();
    for (int i = 0; i < m_markers.size(); ++i)
        m_markers.at(i)->setStyleSheet(i == m_nCurrentPos ? m_currentMarkerStyle : m_markerStyle);
}

void RemidePage::slot_closeButtonClick()
{
    close();
}

void RemidePage::slot_closeContinueButtonClick()
{
    if (m_nCurrentPos + 1 >= m_pageOrder.size())
        return;
    ++m_nCurrentPos;
    refreshPage();
    // The position has already moved on: with three markers, next stays visible at position 1 (1 <
    // 2) and goes at position 2.
    ui->nextPageBtn->setVisible(m_nCurrentPos < m_markers.size() - 1);
    ui->prePageBtn->show();
}

void RemidePage::slot_prePageClick()
{
    if (m_nCurrentPos <= 0)
        return;
    --m_nCurrentPos;
    // refreshPage reads m_nCurrentPos, so the position has to change first.
    refreshPage();
    ui->prePageBtn->setVisible(m_nCurrentPos > 0);
    ui->nextPageBtn->show();
}

void RemidePage::slot_downloadFinished(const HttpResponseData &data)
{
    const QString path = data.filePath;
    // A picture of an earlier list: that list's pages are gone.
    if (!m_pendingIds.contains(path)) {
        IMLOG_INFO << "RemidePage::slot_downloadFinished picture of an earlier list ignored";
        return;
    }
    // take() removes both entries, so a second finish for the same path is ignored above.
    const QString link = m_pendingLinks.take(path);
    const QString id = m_pendingIds.take(path);
    if (data.errorMsg.isEmpty()) {
        QWidget *page = addPicturePage(path, link);
        addMarker();
        // Only the very first page is brought to the front; when others exist the user stays on
        // the current one and the new page waits at the end.
        if (m_markers.size() == 1) {
            ui->stackedWidget->setCurrentWidget(page);
            updateCursor();
        }
        // Only a picture that arrived counts as shown. After a failure the id stays out of the
        // stored list, so a later list can try the event again.
        m_shownEvents.append(id);
    } else {
        IMLOG_WARN << "RemidePage::slot_downloadFinished picture of event " << id
                   << " not downloaded: " << data.errorMsg;
    }
    updateArrows(m_pageOrder.size() - 1);
    if (m_pageOrder.isEmpty()) {
        close();
        return;
    }
    showAndStoreEvents();
}

void RemidePage::openCurrentPageLink()
{
    const QString link = m_pageLinks.value(ui->stackedWidget->currentIndex());
    if (link.isEmpty())
        return;
    const QString target = ReminderLinks::pageLink(link);
    // The check is made on the address that pageLink returned, the one that will be opened, not on
    // the raw link.
    if (!ReminderLinks::isWebAddress(target)) {
        IMLOG_WARN << "RemidePage: a page link that is no web address is not opened";
        return;
    }
    QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}

void RemidePage::slot_openLink()
{
    openCurrentPageLink();
}

// Asks a resolver for the real address behind the hire link and gives it a limited time. Either
// the answer or the timeout, whichever comes first, leads to openHireTarget and opens the page.
void RemidePage::slot_openHireLink()
{
    if (m_hireLink.isEmpty())
        return;
    if (!ReminderLinks::isWebAddress(m_hireLink)) {
        IMLOG_WARN << "RemidePage::slot_openHireLink the hire link is no web address";
        return;
    }
    if (!m_linkTimer) {
        m_linkTimer = new QTimer(this);
        m_linkTimer->setSingleShot(true);
        connect(m_linkTimer, &QTimer::timeout, this, &RemidePage::slot_timeoutLoad);
    }
    // A second click replaces the first: one click, one page.
    releaseLinkResolver();
    // Set before the request, so an answer arriving during the call already counts. The timer
    // started after it would then find nothing pending.
    m_hireLinkPending = true;
    auto *resolver = new CHttpGetThirdPartyRealLink;
    m_linkResolver = resolver;
    connect(resolver,
            QOverload<bool, QString>::of(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
            this, &RemidePage::slot_GetThirdPartyRealLinkFinish);
    resolver->GetThirdPartyRealLink(m_hireLink, false);
    m_linkTimer->start(TimeoutScale::scaled(kHireLinkWaitMs));
}

void RemidePage::releaseLinkResolver()
{
    // The resolver still answers and goes by itself; it only no longer
    // reaches this window.
    if (m_linkResolver)
        m_linkResolver->disconnect(this);
    m_linkResolver.clear();
}

void RemidePage::slot_timeoutLoad()
{
    if (m_linkTimer)
        m_linkTimer->stop();
    releaseLinkResolver();
    // No answer came in time, so hireTarget gets an empty address and has only m_hireLink to work
    // from.
    openHireTarget(QString());
}

void RemidePage::slot_GetThirdPartyRealLinkFinish(bool, const QString &strRealLink)
{
    // An answer from a resolver that a later click has replaced is dropped; otherwise it would
    // stop the new click's timer and use up its pending flag.
    if (sender() && sender() != m_linkResolver.data())
        return;
    if (m_linkTimer)
        m_linkTimer->stop();
    releaseLinkResolver();
    openHireTarget(strRealLink);
}

void RemidePage::openHireTarget(const QString &resolved)
{
    // The click's first outcome opens the page; a second one finds nothing pending.
    if (!m_hireLinkPending)
        return;
    m_hireLinkPending = false;
    const QString target = ReminderLinks::hireTarget(resolved, m_hireLink);
    if (target.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}

bool RemidePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // isVisibleTo asks whether the arrow is hidden within this window, so a key turns the page
        // only where the arrow could be clicked, and click() runs the same slot.
        if (key == Qt::Key_Left && ui->prePageBtn->isVisibleTo(this))
            ui->prePageBtn->click();
        else if (key == Qt::Key_Right && ui->nextPageBtn->isVisibleTo(this))
            ui->nextPageBtn->click();
    }
    return QWidget::eventFilter(watched, event);
}

void RemidePage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        m_dragMoved = false;
    }
    QWidget::mousePressEvent(event);
}

void RemidePage::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive without a button held too; only those with the left
    // button down and a stored offset drag the window.
    if ((event->buttons() & Qt::LeftButton) && !m_dragOffset.isNull()) {
        const QRect desktop = availableDesktop();
        const int keep = CommonFun::scaleByDpi(kDragKeepVisible);
        QPoint target = event->globalPos() - m_dragOffset;
        // On a 1920x1040 area with an 880x610 window and keep = 10, y stays within -600 to 1030
        // and x within -870 to 1910, so a strip of 10 px can still be grabbed.
        target.setY(qBound(desktop.top() + keep - height(), target.y(),
                           desktop.top() + desktop.height() - keep));
        target.setX(qBound(desktop.left() + keep - width(), target.x(),
                           desktop.left() + desktop.width() - keep));
        // A move that leaves the window where it is does not count as a drag, so the release still
        // opens the page's link.
        if (target != pos()) {
            move(target);
            m_dragMoved = true;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void RemidePage::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the block below resets the flag, which would make every drag look like a click.
    const bool dragged = m_dragMoved;
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = QPoint();
        m_dragMoved = false;
    }
    // A release that ends a drag of the window is no click on the page.
    if (!dragged)
        openCurrentPageLink();
    QWidget::mouseReleaseEvent(event);
}
