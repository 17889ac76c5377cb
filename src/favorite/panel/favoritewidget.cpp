/*
 * Joins the favourites lists to their detail pages and to the picture downloads. A search or
 * refresh picks the list in use (m_listMode 1 for the full list, 0 for the results), and the lists
 * answer with signals that switch pages, open a favourite or ask for a picture. Opening a
 * favourite records its code in m_currentCode first, then chooses the page by kind; the dialogs
 * are embedded when first needed and deleted with the panel. Downloads are tracked in
 * m_pictureTasks from request to finished report, which goes to the chat page if its favourite is
 * still current, and on success to the full list.
 */
#include "panel/favoritewidget.h"

#include "chat/favoritechatdatamgr.h"
#include "chat/favoritechatmsgdialog.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoritetransfers.h"
#include "feed/favoritedynamicdialog.h"
#include "feed/favoritedynamicmanager.h"
#include "link/favoriteurldialog.h"
#include "list/favoritelistview.h"
#include "log/clogmanger.h"
#include "noticewidget.h"
#include "panel/favoritewindowhost.h"
#include "records/account/sysuidata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/messages/httptransferrequest.h"
#include "records/messages/messagedata.h"
#include "ui_favoritewidget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// These code points lie in Unicode's private use area and have no standard shape, so what a button
// shows depends on the font that draws it.
const QString kGlyphMin = QString(QChar(0xE62A));
const QString kGlyphMax = QString(QChar(0xE62B));
const QString kGlyphRestore = QString(QChar(0xE635));
const QString kGlyphClose = QString(QChar(0xE62C));
const QString kGlyphForward = QString(QChar(0xE6C4));
const QString kGlyphDelete = QString(QChar(0xE622));

// Returns a reference to the pointer itself, so that instance() can fill it and the destructor can
// clear it.
FavoriteWidget *&instanceSlot()
{
    static FavoriteWidget *widget = nullptr;
    return widget;
}

} // namespace

// The slot is filled after the constructor has returned. Nothing the constructor runs may call
// instance(): it would find the slot still null and start building another panel.
FavoriteWidget *FavoriteWidget::instance()
{
    FavoriteWidget *&widget = instanceSlot();
    if (!widget)
        widget = new FavoriteWidget;
    return widget;
}

FavoriteWidget::FavoriteWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::favoriteWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    // Closing the panel deletes it. The destructor then empties the instance slot, so the next
    // instance() builds a new panel; a pointer kept across a close dangles.
    setAttribute(Qt::WA_DeleteOnClose);

    ui->lineEdit->initSearchButton();
    ui->lineEdit->setToolTip(tr("searchFavorite"));
    for (CIconButtonEx *button :
         { ui->btnForward, ui->btnDelete, ui->btnMin, ui->btnMax, ui->btnClose }) {
        button->setCheckable(true);
        button->setAutoDefault(true);
        button->setFlat(true);
        button->setIconSize(QSize(18, 18));
    }
    initStyle();

    ui->btnMin->setIconText(kGlyphMin, 12, 2);
    ui->btnMin->setToolTip(tr("min"));
    // updateMaxButton() flips this flag as it draws, so it is given the opposite of the host's
    // state here. With a window that is not maximised the flag starts true, the button shows "max"
    // and the flag ends false.
    m_maximised = !FavoriteWindowHost::current()->isMaxWindow();
    updateMaxButton();
    ui->btnClose->setIconText(kGlyphClose, 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnForward->setIconText(kGlyphForward, 16, 0);
    ui->btnForward->setToolTip(tr("transmit"));
    ui->btnDelete->setIconText(kGlyphDelete, 16, 0);
    ui->btnDelete->setToolTip(tr("delete"));

    m_searchText.clear();
    initConnect();
    CommonFun::scaleWidgetByDpi(this);
}

FavoriteWidget::~FavoriteWidget()
{
    // The embedded pages go with the panel.
    if (m_chatEmbedded && m_chatDialog) {
        m_chatDialog->setParent(nullptr);
        ui->layout_PicMsg->removeWidget(m_chatDialog);
        delete m_chatDialog;
        m_chatDialog = nullptr;
    }
    // Tests the embedding flag alone, unlike the other two pages: the post dialog may have closed
    // itself already, and the provider has to be withdrawn even then.
    if (m_dynamicEmbedded) {
        // The manager's renders and downloads find no page from here on.
        FavoriteDynamicManager::instance()->setPageProvider(nullptr);
        if (m_dynamicDialog) {
            // Detached from the panel and taken out of its layout before the delete, so neither
            // still refers to the dialog. The form must exist up to this point, which is why ui is
            // deleted last.
            m_dynamicDialog->setParent(nullptr);
            ui->layout_dynamic->removeWidget(m_dynamicDialog);
            delete m_dynamicDialog.data();
        }
        m_dynamicDialog = nullptr;
    }
    if (m_urlEmbedded && m_urlDialog) {
        m_urlDialog->setParent(nullptr);
        ui->layout_service->removeWidget(m_urlDialog);
        delete m_urlDialog;
        m_urlDialog = nullptr;
    }
    // Compared first, so that a panel which is not the registered one leaves the slot alone.
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
    delete ui;
}

FavoriteListView *FavoriteWidget::initListView() const
{
    return ui->initListView;
}

FavoriteListView *FavoriteWidget::searchListView() const
{
    return ui->searchListView;
}

// Sets the texts, colours and default picture that do not depend on the window's state. The
// templates with %1 and %2 take a colour triple and an alpha: "130,130,130" and 255 give
// rgba(130,130,130, 255).
void FavoriteWidget::initStyle()
{
    m_initListStyle = QStringLiteral("QWidget#initListView{background-color: transparent;}");
    m_searchListStyle = QStringLiteral("QWidget#searchListView{background-color: transparent;}");
    m_noResultStyle = QStringLiteral("QLabel#label_4{font: 12px '微软雅黑'; color: rgba(%1, %2);}");
    m_noContentStyle = QStringLiteral("QLabel#label_2{font: 14px '微软雅黑'; color: rgba(%1, %2)}");
    m_defaultPictureStyle = QStringLiteral("QLabel#label{font: 20px '微软雅黑';}");
    m_separatorStyle = QStringLiteral("QLabel#favoriteSeparator{background-color: rgba(%1, %2);}");

    setStyleSheet(m_initListStyle + m_searchListStyle);
    applyPaneColours(CommonFun::getCurrentSkin(), false);

    // The path is relative, so it is looked up from the working directory. If the picture cannot
    // be loaded the pixmap is null and the label is left without one.
    const QPixmap picture(QStringLiteral("Resources/image/default.png"));
    if (!picture.isNull())
        ui->label->setPixmap(
            picture.scaled(ui->label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ui->lineEdit->setPlaceholderText(tr("searchFavorite"));
    ui->label_4->setText(tr("nosearchresult"));
    ui->label_2->setText(tr("favorieteNoContent"));
    ui->label->setAlignment(Qt::AlignCenter);
    ui->label_4->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        m_noResultStyle.arg(QStringLiteral("130,130,130")).arg(255)));
    ui->label_2->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        m_noContentStyle.arg(QStringLiteral("130,130,130")).arg(255)));
    ui->label->setStyleSheet(CommonFun::scaleStyleSheetByDpi(m_defaultPictureStyle));
    ui->favoriteSeparator->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        m_separatorStyle.arg(QStringLiteral("224,224,224")).arg(255)));
    ui->lineEdit->initSearchButton();
}

// Replaces the whole style sheet of both panes, so any other rule set on them is lost at each
// call. The left pane takes color9 and the right one color10; `rounded` affects the left pane
// alone.
void FavoriteWidget::applyPaneColours(const SysUIData &skin, bool rounded)
{
    ui->leftWidget->setStyleSheet(
        (rounded ? QStringLiteral("QWidget#leftWidget{border-radius:2px;background-color: %1;}")
                 : QStringLiteral("QWidget#leftWidget{background-color:%1;}"))
            .arg(skin.color9));
    ui->rightWidget->setStyleSheet(
        QStringLiteral("QWidget#rightWidget{background-color: %1;}").arg(skin.color10));
}

// Called once, from the constructor; a second call would double the connections and run each slot
// twice per signal. The picture and open signals feed slots that take non-const references, which
// Qt cannot queue, so these must stay direct connections within one thread.
void FavoriteWidget::initConnect()
{
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_min);
    connect(ui->btnMax, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_max);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_close);
    connect(ui->btnDelete, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_deleteFavorite);
    connect(ui->btnForward, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_forwardFavorite);
    for (FavoriteListView *view : { ui->initListView, ui->searchListView })
        connect(view, &FavoriteListView::signal_downMessageDataPic, this,
                &FavoriteWidget::slot_downMessageDataPic);
    for (FavoriteListView *view : { ui->initListView, ui->searchListView })
        connect(view, &FavoriteListView::signal_openFavoriteDiag, this,
                &FavoriteWidget::slot_openFavoriteDiag);
    connect(ui->lineEdit, &CSearchLineEditEx::textChanged, this,
            &FavoriteWidget::slot_searchFavorite);
    for (FavoriteListView *view : { ui->initListView, ui->searchListView })
        connect(view, &FavoriteListView::signal_switchStackPage, this,
                &FavoriteWidget::slot_switchStackPage);
    // One way on purpose of the two lists' roles: a row deleted among the results must also leave
    // the full list, which is not reloaded when the search box is emptied.
    connect(ui->searchListView, &FavoriteListView::signal_syncDelInitPageItem, this,
            &FavoriteWidget::slot_syncDelInitPageItem);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &FavoriteWidget::slot_skinChange);
}

// Goes back to the default picture and hides both buttons, since no favourite is open after a
// reload. m_type of the list is kept equal to m_listMode. The full list's page is raised here,
// while the results page comes up through slot_switchStackPage.
void FavoriteWidget::refreshFavorite()
{
    ui->stackedWidget_2->setCurrentWidget(ui->page);
    ui->btnForward->hide();
    ui->btnDelete->hide();
    if (!m_searchText.isEmpty()) {
        m_listMode = 0;
        ui->searchListView->m_type = 0;
        ui->searchListView->slot_searchFavorite(m_searchText);
    } else {
        m_listMode = 1;
        ui->stackedWidget->setCurrentWidget(ui->favoriteInitPage);
        ui->initListView->m_type = 1;
        ui->initListView->resetFavoriteList();
    }
}

// Runs at each change of the search box. The mode is decided on the trimmed text, so a box holding
// just spaces counts as empty. Emptying it brings the full list's page back with the rows it has;
// refreshFavorite() is what resets that list.
void FavoriteWidget::slot_searchFavorite(QString text)
{
    m_searchText = text.trimmed();
    if (!m_searchText.isEmpty()) {
        m_listMode = 0;
        ui->searchListView->m_type = 0;
        ui->searchListView->slot_searchFavorite(text);
    } else {
        m_listMode = 1;
        ui->stackedWidget->setCurrentWidget(ui->favoriteInitPage);
        ui->initListView->m_type = 1;
    }
}

// Delete is offered for whichever kind is opened, while forward starts hidden and is shown by the
// kinds that allow it. An unknown kind leaves the detail page as it was.
void FavoriteWidget::slot_openFavoriteDiag(FavoriteData &favoriteData)
{
    // Set before any page is filled: the chat branch builds its download ids from it, and the post
    // branch passes it on as the status id.
    m_currentCode = QString::number(favoriteData.favoriteCode);
    ui->btnDelete->show();
    ui->btnForward->hide();
    const QString &kind = favoriteData.favoriteType;
    if (kind == QLatin1String("serviceMessage")) {
        ui->btnForward->show();
        if (const FavoriteServiceData *card = favoriteData.getServiceData()) {
            // The card's flag withdraws the forward button that was shown just above.
            if (card->se)
                ui->btnForward->hide();
            // The first non-empty address wins, in the order hlink, plink, mlink. A card with an
            // empty hlink and both others set opens plink.
            QString url = card->hlink;
            if (url.isEmpty())
                url = card->plink;
            if (url.isEmpty())
                url = card->mlink;
            showUrlPage(url);
        }
    } else if (kind == QLatin1String("serviceMixMessage")) {
        showChatMsgPage();
        m_chatDialog->clearWeb();
        if (const FavoriteServiceMixData *mix = favoriteData.getServiceMixData())
            m_chatDialog->showServiceMixMessage(*mix);
    } else if (kind == QLatin1String("chatMessage")) {
        ui->btnForward->show();
        if (favoriteData.getChatData())
            showChatMessage(favoriteData);
    } else if (kind == QLatin1String("dynamicMessage")) {
        if (DynamicResponseData *post = favoriteData.getDynamicResponse()) {
            // The page comes first because it registers the provider through which the manager
            // finds the dialog to render into. statusId is replaced by the favourite's code before
            // the post is handed over.
            showDynamicPage();
            post->statusId = m_currentCode;
            FavoriteDynamicManager::instance()->showDynamic(*post, false, false);
        }
    } else if (kind == QLatin1String("webMessage")) {
        ui->btnForward->show();
        if (const FavoriteWebData *web = favoriteData.getWebData())
            showUrlPage(web->hlk);
    }
}

// This is the page's index in stackedWidget_2, so the numbers promised in the header hold as long
// as the form keeps its page order.
int FavoriteWidget::detailPage() const
{
    return ui->stackedWidget_2->currentIndex();
}

// Adding the dialog to the layout makes it a child in the panel's widget tree, and activate() lays
// it out at once. The focus proxy is replaced at each call, so focus given to the panel goes to
// the dialog embedded last.
void FavoriteWidget::embedDialog(QWidget *dialog, QLayout *layout)
{
    layout->addWidget(dialog);
    layout->activate();
    dialog->setMouseTracking(true);
    setFocusProxy(dialog);
}

// The dialog is fetched and embedded at the first link; later links reuse it and just load their
// address.
void FavoriteWidget::showUrlPage(const QString &url)
{
    ui->stackedWidget_2->setCurrentWidget(ui->servicePage);
    if (!m_urlEmbedded) {
        m_urlDialog = FavoriteUrlDialog::instance();
        m_urlEmbedded = true;
        embedDialog(m_urlDialog, ui->layout_service);
    }
    m_urlDialog->loadUrl(url);
}

// The caller must have checked that the favourite has chat data, as the pointer is used without a
// test here. The favourite is copied into a message, parsed, and then shown according to its
// subtype.
void FavoriteWidget::showChatMessage(const FavoriteData &favorite)
{
    const FavoriteChatData *chat = favorite.getChatData();
    MessageData message;
    message.subtp = chat->subType;
    message.senderJid = chat->creater;
    message.body = chat->body;
    FavoriteChatDataMgr::instance()->parseChatMessage(message);
    // The map's keys are file ids and its values file names. With favourite code 57 and file id
    // "a1" the task id is "57a1", so the same file in two favourites gives two tasks.
    for (auto it = message.picDownloads.cbegin(); it != message.picDownloads.cend(); ++it)
        downloadChatPicture(m_currentCode + it.key(), m_currentCode, it.key(), it.value());
    showChatMsgPage();
    m_chatDialog->clearWeb();
    // Subtypes 1 to 4 are shown as text, and 21, 22, 23 and 25 as files. Any other, 24 for one,
    // matches neither test and leaves the page as clearWeb() left it.
    if (message.subtp >= 1 && message.subtp <= 4)
        m_chatDialog->showTextMessage(message);
    else if (message.subtp == 21 || message.subtp == 22 || message.subtp == 23
             || message.subtp == 25)
        m_chatDialog->showFileMessage(message);
}

// The download signal is connected inside the first-use branch; connecting it at each showing
// would start several downloads for one request.
void FavoriteWidget::showChatMsgPage()
{
    ui->stackedWidget_2->setCurrentWidget(ui->PicMsgPage);
    if (!m_chatEmbedded) {
        m_chatDialog = FavoriteChatMsgDialog::instance();
        m_chatEmbedded = true;
        embedDialog(m_chatDialog, ui->layout_PicMsg);
        connect(m_chatDialog, &FavoriteChatMsgDialog::signal_downloadPicture, this,
                &FavoriteWidget::slot_downloadChatPicture);
    }
}

FavoriteDynamicDialog *FavoriteWidget::dynamicDialog() const
{
    return m_dynamicDialog;
}

void FavoriteWidget::showDynamicPage()
{
    ui->stackedWidget_2->setCurrentWidget(ui->dynamicPage);
    // Embedded once; again only when the dialog has closed itself meanwhile.
    if (m_dynamicEmbedded && m_dynamicDialog)
        return;
    m_dynamicDialog = FavoriteDynamicDialog::instance();
    m_dynamicEmbedded = true;
    embedDialog(m_dynamicDialog, ui->layout_dynamic);
    // A render goes to the page only while it is embedded here; fetched
    // pictures, comments and the authority notice make the dialog when
    // there is none.
    FavoriteDynamicManager::instance()->setPageProvider(
        [](FavoriteDynamicPage::Reach reach) -> FavoriteDynamicPage * {
            // The provider captures nothing and looks the panel up at each call, so it holds no
            // pointer to a panel that may be gone. Without CreateIfMissing it can return null: no
            // panel, no embedded page, or a dialog that has closed itself.
            if (reach == FavoriteDynamicPage::Reach::CreateIfMissing)
                return FavoriteDynamicDialog::instance();
            const FavoriteWidget *panel = instanceSlot();
            return panel && panel->m_dynamicEmbedded ? panel->m_dynamicDialog.data() : nullptr;
        });
}

void FavoriteWidget::showDynamicMessages(const QString &html, const QString &postId, bool ok,
                                         const QString &lastId, bool noAccess)
{
    if (m_dynamicEmbedded && m_dynamicDialog)
        m_dynamicDialog->showDynamicResult(html, postId, ok, lastId, noAccess);
}

void FavoriteWidget::updateDynamicPhoto(const QString &url, const QString &name)
{
    if (m_dynamicEmbedded && m_dynamicDialog)
        m_dynamicDialog->updatePhoto(url, name);
}

void FavoriteWidget::changeDialogSkin()
{
    if (m_chatEmbedded && m_chatDialog)
        m_chatDialog->applySkin();
    if (m_dynamicEmbedded && m_dynamicDialog)
        m_dynamicDialog->changSkin();
}

// The chat page names no favourite, so the picture is taken to belong to the current one.
void FavoriteWidget::slot_downloadChatPicture(QString strFileId, QString strFileName)
{
    downloadChatPicture(m_currentCode + strFileId, m_currentCode, strFileId, strFileName);
}

void FavoriteWidget::slot_downMessageDataPic(qlonglong nFavoriteCode, QString &strFileId,
                                             QString &strFileName)
{
    const QString code = QString::number(nFavoriteCode);
    downloadChatPicture(code + strFileId, code, strFileId, strFileName);
}

// Common path of the chat page's, the list's and an opened message's pictures. The reply comes
// back by transfer id, and the task entry is what turns that id into a favourite and a file again.
void FavoriteWidget::downloadChatPicture(const QString &taskId, const QString &code,
                                         const QString &fileId, const QString &fileName)
{
    // Stored before the fetch starts, so that the finished report can find it. The order code,
    // file id, file name is relied on by index there. Asking again under the same id overwrites
    // the entry.
    m_pictureTasks.insert(taskId, { code, fileId, fileName });
    HttpTransferRequest request;
    request.setType(6);
    // The local path is built from the base name, so that a name containing directories does not
    // steer the file out of the picture folder; the request itself keeps the full name.
    request.localPath = FavoriteDownloadPaths::pictureDir() + safeBaseName(fileName);
    request.fileName = fileName;
    request.transferId = taskId;
    request.objectId = fileId;
    FavoriteTransfers::instance()->fetch(request, this, [this](const HttpResponseData &result) {
        slot_downloadChatPictureFinished(result);
    });
}

void FavoriteWidget::slot_downloadChatPictureFinished(HttpResponseData responseData)
{
    const QString taskId = responseData.transferId;
    // value() gives an empty list for an unknown id, so a report that was not asked for, or a
    // second one for the same id, ends here. The list is a copy, which keeps the references below
    // valid after the entry is removed.
    const QStringList task = m_pictureTasks.value(taskId);
    if (task.size() < 3)
        return;
    m_pictureTasks.remove(taskId);
    const QString &code = task.at(0);
    const QString &fileId = task.at(1);
    const QString &fileName = task.at(2);
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "FavoriteWidget::slot_downloadChatPictureFinished,error,msg="
                    << responseData.errorMsg << ",fileId=" << fileId;
        notifyChatPictureResult(false, taskId, code, fileId, fileName, QString());
        return;
    }
    // The path passed on is the one finishedPath() derives from the reported file, and the
    // download is completed before anyone is told, so that receivers do not open the file too
    // early.
    const QString path = FavoriteDownloadPaths::finishedPath(responseData.filePath);
    FavoriteDownloadPaths::completeDownload(path);
    notifyChatPictureResult(true, taskId, code, fileId, fileName, path);
}

void FavoriteWidget::notifyChatPictureResult(bool success, const QString &, const QString &code,
                                             const QString &fileId, const QString &fileName,
                                             const QString &path)
{
    // The user may have opened another favourite during the download; the code comparison keeps a
    // late picture out of the wrong message. The page hears of failures too, the list of successes
    // alone.
    if (code == m_currentCode && m_chatEmbedded && m_chatDialog)
        m_chatDialog->ReplacePic(fileName, fileId, success);
    // A failed picture keeps the row's placeholder: nothing to hand over.
    if (success && m_listMode == 1)
        ui->initListView->updateChatPicture(code, fileId, path);
}

void FavoriteWidget::slot_min()
{
    FavoriteWindowHost::current()->minimizeMainWindow();
}

// Shared by the button and the double click. The max button is not redrawn here; that happens when
// slot_notifyWindowsSize() is called.
void FavoriteWidget::maximiseHost()
{
    FavoriteWindowHost::current()->maxMainWindow();
    MainEventProcess::broadcastEvent4658();
}

void FavoriteWidget::slot_max()
{
    maximiseHost();
}

void FavoriteWidget::slot_close()
{
    FavoriteWindowHost::current()->closeMainWindow();
}

// Pages 0 to 3 and 5 switch the left side. Page 0, the empty list, also resets the right side; 4
// does that reset alone and leaves the list in view; 6 shows a passing notice and changes no page.
// Other numbers do nothing.
void FavoriteWidget::slot_switchStackPage(int page)
{
    switch (page) {
    case 0:
        ui->btnForward->hide();
        ui->btnDelete->hide();
        ui->stackedWidget->setCurrentWidget(ui->emptyPage);
        ui->stackedWidget_2->setCurrentWidget(ui->page);
        break;
    case 1:
        ui->stackedWidget->setCurrentWidget(ui->favoriteInitPage);
        break;
    case 2:
        ui->stackedWidget->setCurrentWidget(ui->favoriteSearchPage);
        break;
    case 3:
        ui->stackedWidget->setCurrentWidget(ui->noSearchPage);
        break;
    case 4:
        ui->btnForward->hide();
        ui->btnDelete->hide();
        ui->stackedWidget_2->setCurrentWidget(ui->page);
        break;
    case 5:
        ui->stackedWidget->setCurrentWidget(ui->failPage);
        break;
    case 6: {
        QPointer<NoticeWidget> notice = new NoticeWidget;
        notice->setNotice(tr("serviceUnavailableTryAgainLater"), 2);
        const QWidget *pane = ui->right_boottom_widget;
        const QPoint at(pane->width() / 2 + pane->x() - notice->width() / 2,
                        pane->height() / 2 + pane->y() - notice->height() / 2
                            - CommonFun::scaleByDpi(30));
        notice->move(pane->mapToGlobal(at));
        notice->show();
        // The notice is the timer's context object, so if it is destroyed before the scaled 2000
        // ms are over the callback is dropped with it.
        QTimer::singleShot(TimeoutScale::scaled(2000), notice, [notice] {
            if (notice)
                notice->slot_showTimeout();
        });
        break;
    }
    default:
        break;
    }
}

// Hands the full list a successful delete result for a row that was removed through the search
// list, so it takes the same path as a delete of its own.
void FavoriteWidget::slot_syncDelInitPageItem(qlonglong favoriteCode)
{
    ui->initListView->slot_deleteFavoriteResult(true, favoriteCode, 200);
}

void FavoriteWidget::slot_notifyWindowsSize()
{
    updateMaxButton();
}

// Swaps the button to its other face and flips m_maximised without asking the host; afterwards the
// flag is true while "restore" is shown. It must therefore run once per change of the window's
// state: two calls for one change bring the old icon back.
void FavoriteWidget::updateMaxButton()
{
    if (m_maximised) {
        ui->btnMax->setToolTip(tr("max"));
        ui->btnMax->setIconText(kGlyphMax, 12, 2);
        m_maximised = false;
    } else {
        ui->btnMax->setToolTip(tr("restore"));
        ui->btnMax->setIconText(kGlyphRestore, 12, 2);
        m_maximised = true;
    }
}

// The current mode decides which list deletes, since the buttons are shared by both.
void FavoriteWidget::slot_deleteFavorite()
{
    if (m_listMode == 1)
        ui->initListView->slot_deleteFavorite();
    else if (m_listMode == 0)
        ui->searchListView->slot_deleteFavorite();
}

void FavoriteWidget::slot_forwardFavorite()
{
    if (m_listMode == 1)
        ui->initListView->slot_forwardFavorite();
}

void FavoriteWidget::slot_skinChange(SysUIData skindata)
{
    applyPaneColours(skindata, true);
}

void FavoriteWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton) {
        // Covers the right pane in the panel's coordinates. With a left pane 300 wide and a right
        // one 600 wide, x from 300 to 899 counts; a double click over the list is accepted but
        // does nothing.
        const QRect titleArea(ui->leftWidget->width(), 0, ui->rightWidget->width(),
                              ui->rightWidget->height());
        if (titleArea.contains(event->pos()))
            maximiseHost();
    }
    event->accept();
}

void FavoriteWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->label_2->setText(QCoreApplication::translate("favoriteWidget", "暂无收藏内容"));
    ui->label_3->setText(QCoreApplication::translate("favoriteWidget", "系统繁忙，该功能临时关闭"));
    ui->label->setText(QString());
    retranslateTexts();
}

void FavoriteWidget::retranslateTexts()
{
    ui->lineEdit->setToolTip(tr("searchFavorite"));
    ui->lineEdit->setPlaceholderText(tr("searchFavorite"));
    ui->label_4->setText(tr("nosearchresult"));
    ui->label_3->setText(tr("serviceUnavailableTryAgainLater"));
}
