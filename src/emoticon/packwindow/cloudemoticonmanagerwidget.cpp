/*
 * Turns clicks in the two pack lists into requests to EmojiPlatform and turns its signals into row
 * states and page changes. The pages sit in two nested stacks: the outer one holds the manager
 * page and the detail page, the inner one the add list, the own packs and the empty page. Opening
 * a detail leaves the inner stack alone, and slot_back relies on that to find the list the user
 * came from. A download runs through the add list's rows: downloading, then added or retry.
 */
#include "packwindow/cloudemoticonmanagerwidget.h"
#include "ui_cloudemoticonmanagerwidget.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "emojipack/emojiplatform.h"

#include <QIcon>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Dialog, frameless, system menu and minimise button.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::FramelessWindowHint
    | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;

} // namespace

// The order counts: the form is built before anything touches ui, and the platform's signals are
// connected before the listing is requested, so an answer cannot slip past unheard.
CloudEmoticonManagerWidget::CloudEmoticonManagerWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CloudEmoticonManagerWidget)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Closing destroys the object, so the window must be created with new, and a pointer kept
    // elsewhere dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Dialog makes this a window of its own even when it has a parent. Changing the flags
    // hides a widget that is already visible, which does no harm this early.
    setWindowFlags(kWindowFlags);
    // With tracking on, move events arrive without a pressed button too; m_dragging is what keeps
    // those from moving the window.
    setMouseTracking(true);
    ui->managerWidget->installEventFilter(this);
    ui->addListView->installEventFilter(this);
    ui->removeListView->installEventFilter(this);
    // Both lists are the same view class and differ by this mode. initConnect listens to the first
    // for adding and to the second for removing.
    ui->addListView->setRemoveMode(0);
    ui->removeListView->setRemoveMode(1);
    initStyle();
    retranslateTexts();
    initConnect();
    EmojiPlatform::instance()->getAllEmojiPacket();
    showPage(AddListPage);
}

// Frees the struct of pointers only; the widgets they point to are children and go with the
// QWidget base.
CloudEmoticonManagerWidget::~CloudEmoticonManagerWidget()
{
    delete ui;
}

// Sets the looks that do not depend on the language. The constructor runs it before
// retranslateTexts, which fits the empty page's picture to its label as it stands after the
// scaling at the end here.
void CloudEmoticonManagerWidget::initStyle()
{
    ui->backWidget->setTitleHeight(36);
    ui->lbltitle->setStyleSheet(
        QStringLiteral("QLabel#lbltitle{font: 14px '微软雅黑';color:#333333;}"));
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    ui->lblManager->setStyleSheet(
        QStringLiteral("QLabel#lblManager{font: 11px '微软雅黑';color:#333333;}"));
    ui->btnManager->setStyleSheet(QStringLiteral(
        "QPushButton#btnManager{color:#333333; background-color:transparent; border:none;}"));
    // The window opens on the add list, from which there is nowhere to go back to; showPage shows
    // the button again for the other pages.
    ui->btnBack->hide();
    ui->widgetMacBtutton->hide();
    ui->widget_4->hide();
    CommonFun::scaleWidgetByDpi(this);
}

// Runs once from the constructor and again on a language change, so it may hold only steps that
// can be repeated.
void CloudEmoticonManagerWidget::retranslateTexts()
{
    // While a detail is shown the title is the pack's name, which has no translation and must not
    // be overwritten.
    if (ui->stackedWidget->currentWidget() == ui->managerPage)
        setTitle(ui->stackedWidget_2->currentWidget() == ui->addPage ? tr("addemotion")
                                                                     : tr("manageEmojisAdded"));
    ui->btnMin->setToolTip(tr("min"));
    ui->btnClose->setToolTip(tr("close"));
    ui->btnBack->setToolTip(tr("return"));
    ui->btnBack->setIconText(QString(QChar(0xE63A)), tr("return"), 2);
    // U+E605 lies in Unicode's private use area and has a shape only in a font that defines it, so
    // the button needs the icon font and not the window's.
    QFont glyphFont = CommonFun::getIconFont();
    glyphFont.setPixelSize(CommonFun::scaleByDpi(14));
    ui->btnManager->setFont(glyphFont);
    ui->btnManager->setText(QString(QChar(0xE605)));
    ui->lblManager->setText(tr("manager"));
    ui->managerWidget->setToolTip(tr("manager"));
    // When the picture cannot be loaded the label keeps what it had.
    const QPixmap empty(QStringLiteral("Resources/images/FriendDetail/nocontent.png"));
    if (!empty.isNull())
        ui->noEmojiPacketImg->setPixmap(empty.scaled(
            ui->noEmojiPacketImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// To be called once: a second call would connect everything again and run each slot twice per
// signal.
void CloudEmoticonManagerWidget::initConnect()
{
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &CloudEmoticonManagerWidget::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this,
            &CloudEmoticonManagerWidget::slot_mini);
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &CloudEmoticonManagerWidget::slot_mini);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &CloudEmoticonManagerWidget::slot_close);
    connect(ui->btnBack, &CPushButtonIconEx::clicked, this, &CloudEmoticonManagerWidget::slot_back);
    connect(ui->btnManager, &QPushButton::clicked, this,
            &CloudEmoticonManagerWidget::slot_openRemovePage);
    connect(ui->addListView, &CloudEmoticonManagerListView::signal_addEmoticonPacket, this,
            &CloudEmoticonManagerWidget::slot_addEmoticonPacket);
    connect(ui->addListView, &CloudEmoticonManagerListView::signal_detailEmotionPacket, this,
            &CloudEmoticonManagerWidget::slot_detailEmotionPacket);
    connect(ui->removeListView, &CloudEmoticonManagerListView::signal_removeEmotionPacket, this,
            &CloudEmoticonManagerWidget::slot_removeEmotionPacket);
    connect(ui->removeListView, &CloudEmoticonManagerListView::signal_detailEmotionPacket, this,
            &CloudEmoticonManagerWidget::slot_detailEmotionPacket);

    // The platform's signals are not addressed to this window. EmotionDetail listens to several of
    // the same ones, and the slots tell packs apart by id. Qt drops the connections when the
    // window is destroyed, so an answer that comes after closing is not delivered here.
    EmojiPlatform *platform = EmojiPlatform::instance();
    connect(platform, &EmojiPlatform::signal_GetAllEmojiPacket, this,
            &CloudEmoticonManagerWidget::slot_getAllEmojiPacket);
    connect(platform, &EmojiPlatform::signal_GetSelfEmojiPacket, this,
            &CloudEmoticonManagerWidget::slot_getSelfEmojiPacket);
    connect(platform, &EmojiPlatform::signal_AddEmojiPacket, this,
            &CloudEmoticonManagerWidget::slot_addEmojiPacket);
    connect(platform, &EmojiPlatform::signal_PacketDetail, this,
            &CloudEmoticonManagerWidget::slot_packetDetail);
    connect(platform, &EmojiPlatform::signal_downloadPackageProgress, this,
            &CloudEmoticonManagerWidget::slot_downloadPackageProgress);
    connect(platform, &EmojiPlatform::signal_downloadPackageFinish, this,
            &CloudEmoticonManagerWidget::slot_downloadPackageFinish);
    connect(platform, &EmojiPlatform::signal_downloadPackageCoverFinish, this,
            &CloudEmoticonManagerWidget::slot_downloadPackageCoverFinish);
    connect(platform, &EmojiPlatform::signal_downloadPackageBackgroundFinish, this,
            &CloudEmoticonManagerWidget::slot_downloadPackageBackgroundFinish);
    connect(platform, &EmojiPlatform::signal_DeleteEmojiPacket, this,
            &CloudEmoticonManagerWidget::slot_deleteEmojiPacket);
}

// The window has no frame of its own, so the title is needed twice: in the label the user sees,
// and as the window title the system shows, for instance in the taskbar.
void CloudEmoticonManagerWidget::setTitle(const QString &title)
{
    setWindowTitle(title);
    ui->lbltitle->setText(title);
}

// Asked before an answer from the platform may bring up the empty page, so that a late listing
// does not pull the user out of a detail.
bool CloudEmoticonManagerWidget::isDetailShown() const
{
    return ui->stackedWidget->currentWidget() == ui->showDetailPage;
}

// Switches both stacks together with the back button, the manager entry and the title. The title
// argument is used by DetailPage alone, and a number outside the enum changes nothing.
void CloudEmoticonManagerWidget::showPage(int page, const QString &title)
{
    switch (page) {
    case AddListPage:
        ui->stackedWidget->setCurrentWidget(ui->managerPage);
        ui->stackedWidget_2->setCurrentWidget(ui->addPage);
        ui->btnBack->hide();
        ui->managerWidget->show();
        setTitle(tr("addemotion"));
        break;
    case OwnPacksPage:
        ui->stackedWidget->setCurrentWidget(ui->managerPage);
        ui->stackedWidget_2->setCurrentWidget(ui->removePage);
        ui->btnBack->show();
        ui->managerWidget->hide();
        setTitle(tr("manageEmojisAdded"));
        break;
    case DetailPage:
        // The inner stack is deliberately not touched: slot_back reads from it which list to
        // return to.
        ui->stackedWidget->setCurrentWidget(ui->showDetailPage);
        ui->btnBack->show();
        ui->managerWidget->hide();
        setTitle(title);
        break;
    // Leaves the title and both buttons as the covered page set them, so that page has to be
    // selected first. The inner stack must also be read before it is switched below. If the empty
    // page is already current, neither branch runs and the tip and the flag keep their values.
    case EmptyPage:
        // The tip names the list the empty page covers.
        if (ui->stackedWidget_2->currentWidget() == ui->addPage) {
            ui->noEmojiPacketTip->setText(tr("noEmojiPacket"));
            m_emptyCoversOwnPacks = false;
        } else if (ui->stackedWidget_2->currentWidget() == ui->removePage) {
            ui->noEmojiPacketTip->setText(tr("noEmojiPacketAdded"));
            m_emptyCoversOwnPacks = true;
        }
        ui->stackedWidget->setCurrentWidget(ui->managerPage);
        ui->stackedWidget_2->setCurrentWidget(ui->noEmojiePacketPage);
        break;
    default:
        break;
    }
}

void CloudEmoticonManagerWidget::slot_mini()
{
    showMinimized();
}

// Because of WA_DeleteOnClose this also schedules the object's deletion.
void CloudEmoticonManagerWidget::slot_close()
{
    close();
}

// Works on two levels: from the detail page to the list behind it, and from the own packs, filled
// or empty, to the add list.
void CloudEmoticonManagerWidget::slot_back()
{
    if (ui->stackedWidget->currentWidget() == ui->managerPage) {
        // Needed even when the empty page follows at once: it makes the add page current, from
        // which EmptyPage picks the add list's tip and sets m_emptyCoversOwnPacks to false.
        showPage(AddListPage);
        if (m_noPackets)
            showPage(EmptyPage);
        return;
    }
    // With the id cleared, an answer for the pack just left no longer matches in
    // slot_packetDetail.
    m_strDetailPacketId.clear();
    ui->detailWidget->resetPage();
    showPage(ui->stackedWidget_2->currentWidget() == ui->addPage ? AddListPage : OwnPacksPage);
}

// Reached from the button and, through eventFilter, from the area around it. The own packs page
// has to be current before the answer slot is called by hand, because an empty result takes its
// tip from the page it covers.
void CloudEmoticonManagerWidget::slot_openRemovePage()
{
    showPage(OwnPacksPage);
    // The packs the user holds show at once, or the empty page says there are
    // none: the refresh below answers only when the service lists a new pack.
    EmojiPlatform *platform = EmojiPlatform::instance();
    // Code 0 stands for success, so the packs already known take the same path as an answer from
    // the service.
    slot_getSelfEmojiPacket(0, platform->getAddedEmojiPackets());
    platform->getSelfEmojiPacket();
}

// The row changes to an empty bar without waiting for the first progress signal. In that state the
// delegate stores no hit rectangle. The state is left through slot_downloadPackageFinish, or
// through slot_addEmojiPacket on a refusal.
void CloudEmoticonManagerWidget::slot_addEmoticonPacket(QString strPacketId)
{
    EmojiPlatform::instance()->addEmojiPacket(strPacketId);
    ui->addListView->updatePacketState(strPacketId, CloudEmoticonManagerListView::StateDownloading,
                                       0.0);
}

void CloudEmoticonManagerWidget::slot_removeEmotionPacket(QString strPacketId)
{
    // The row stays until the platform confirms.
    EmojiPlatform::instance()->deleteEmojiPacket(strPacketId);
}

// The id is stored before the request goes out, so even an answer given during the call finds its
// match. Until it comes, the page shows the name the list passed along as the title.
void CloudEmoticonManagerWidget::slot_detailEmotionPacket(QString strPacketId, QString strPackName)
{
    showPage(DetailPage, strPackName);
    m_strDetailPacketId = strPacketId;
    EmojiPlatform::instance()->getPacketDetail(strPacketId);
}

// A failed request and an empty listing are treated alike. The flag is set even while a detail is
// shown and the page cannot change; slot_back consults it when it returns to the add list.
void CloudEmoticonManagerWidget::slot_getAllEmojiPacket(int iCode,
                                                        QList<EmojiPacketDetail> listEmojiPacket)
{
    if (iCode == 0 && !listEmojiPacket.isEmpty()) {
        m_noPackets = false;
        ui->addListView->setPacketList(listEmojiPacket);
        return;
    }
    m_noPackets = true;
    if (!isDetailShown())
        showPage(EmptyPage);
}

// Serves the platform's signal as well as the direct call in slot_openRemovePage. A filled list
// replaces the rows whichever page is current; switching away from the empty page touches the
// inner stack alone, so an open detail stays in front.
void CloudEmoticonManagerWidget::slot_getSelfEmojiPacket(int iCode,
                                                         QList<EmojiPacketDetail> listEmojiPacket)
{
    if (iCode == 0 && !listEmojiPacket.isEmpty()) {
        ui->removeListView->setPacketList(listEmojiPacket);
        // Packs that arrive while the own packs read as empty take its place.
        if (m_emptyCoversOwnPacks && ui->stackedWidget_2->currentWidget() == ui->noEmojiePacketPage)
            ui->stackedWidget_2->setCurrentWidget(ui->removePage);
        return;
    }
    if (!isDetailShown())
        showPage(EmptyPage);
}

// Success needs no step here, since the row has shown the bar since the click and the download
// signals carry it on.
void CloudEmoticonManagerWidget::slot_addEmojiPacket(int iCode, EmojiPacketDetail emojiPacket)
{
    // A refused add starts no download; the row would keep its empty bar.
    if (iCode != 0)
        ui->addListView->updatePacketState(emojiPacket.packetId,
                                           CloudEmoticonManagerListView::StateRetry, 0.0);
}

// A failed request leaves the page as it stands.
void CloudEmoticonManagerWidget::slot_packetDetail(int iCode, EmojiPacketDetail emojiPacket)
{
    if (iCode == 0 && emojiPacket.packetId == m_strDetailPacketId)
        ui->detailWidget->setPacketDetail(emojiPacket);
}

void CloudEmoticonManagerWidget::slot_downloadPackageProgress(QString strPackageID,
                                                              qlonglong iComplete, qlonglong iTotal)
{
    // A pack without emojis reports (0, 0): the bar is full.
    const double fraction = iTotal <= 0 ? 1.0 : double(iComplete) / double(iTotal);
    ui->addListView->updatePacketState(strPackageID, CloudEmoticonManagerListView::StateDownloading,
                                       fraction);
}

// The 0.0 resets the stored progress; the delegate reads it only in the downloading state, so it
// does not show here. The own packs list is not touched: slot_openRemovePage fills it from the
// platform when the user goes there.
void CloudEmoticonManagerWidget::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    ui->addListView->updatePacketState(strPackageID,
                                       bResult ? CloudEmoticonManagerListView::StateAdded
                                               : CloudEmoticonManagerListView::StateRetry,
                                       0.0);
}

// The same pack can have a row in both lists, so both get the new path. After a failure the rows
// keep their old path.
void CloudEmoticonManagerWidget::slot_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                                                 QString strPicturePath)
{
    if (!bResult)
        return;
    ui->addListView->updatePacketCover(strPackageID, strPicturePath);
    ui->removeListView->updatePacketCover(strPackageID, strPicturePath);
}

void CloudEmoticonManagerWidget::slot_downloadPackageBackgroundFinish(QString strPackageID,
                                                                      bool bResult,
                                                                      QString strPicturePath)
{
    // No comparison of ids here: the detail page drops a picture that belongs to another pack.
    if (bResult)
        ui->detailWidget->slot_updateBackGroudImage(strPackageID, strPicturePath);
}

// Any code but 0 leaves both lists as they were. On success the pack leaves the own packs and its
// row in the add list offers "add" again.
void CloudEmoticonManagerWidget::slot_deleteEmojiPacket(int iCode, QString id)
{
    if (iCode != 0)
        return;
    ui->removeListView->removePacket(id);
    ui->addListView->updatePacketState(id, CloudEmoticonManagerListView::StateAdd, 0.0);
    // Counted after the removal: deleting the last of one row gives 0 and brings up the empty
    // page.
    if (ui->removeListView->itemModel()->rowCount() == 0)
        showPage(EmptyPage);
}

// Watches without consuming: the base class returns false, so the widgets still handle these
// events themselves.
bool CloudEmoticonManagerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->managerWidget) {
        // The manager entry is a plain widget without a clicked signal, so the release stands in
        // for it, whichever mouse button it was.
        if (event->type() == QEvent::MouseButtonRelease)
            slot_openRemovePage();
    } else if (watched == ui->addListView || watched == ui->removeListView) {
        // The cast is sound because the branch has just established that the object is one of the
        // two list views.
        auto *list = static_cast<QListView *>(watched);
        if (event->type() == QEvent::Enter)
            list->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
        else if (event->type() == QEvent::Leave)
            list->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    }
    return QWidget::eventFilter(watched, event);
}

// Starts a drag on a left press anywhere in the window that no child has consumed. The flag is set
// anew on each press, so pressing the right button in the middle of a drag ends the moving.
void CloudEmoticonManagerWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_dragging = event->button() == Qt::LeftButton && rect().contains(event->pos());
    if (m_dragging)
        m_drag.press(this, event);
}

void CloudEmoticonManagerWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (m_dragging)
        m_drag.move(this, event);
}

// Releasing another button leaves a running drag alone.
void CloudEmoticonManagerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_drag.release(event);
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void CloudEmoticonManagerWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The order matters: retranslateUi puts the form's own texts back, and retranslateTexts
        // then lays the window's titles, tips and glyphs over them.
        ui->retranslateUi(this);
        retranslateTexts();
    }
    QWidget::changeEvent(event);
}
