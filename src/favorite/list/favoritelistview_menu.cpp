/*
 * Builds the row menu and carries out what it offers: open a link, forward, share and delete.
 * contextMenuEvent has prepareMenu enable the entries that suit the row and store its index, then
 * menuClick acts on that index. Forwarding and sharing hand the record to the main program through
 * MainEventProcess events, while deletion goes to the favourites service and changes the list only
 * when slot_deleteFavoriteResult reports success. The slots for deleting and forwarding work on
 * m_nPressedCode instead of the menu's row, so menuClick sets that code for the time of a chat
 * forward.
 */
#include "list/favoritelistview.h"

#include "basedialogex.h"
#include "bodies/linkmessagecontent.h"
#include "chat/favoritechatdatamgr.h"
#include "cmenuex.h"
#include "core/eventrecords.h"
#include "core/maineventprocess.h"
#include "core/shelllauncher.h"
#include "favorite/httpfavorite.h"
#include "list/favoriterowroles.h"
#include "log/clogmanger.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/messages/messagecontentdata.h"
#include "records/messages/messagedata.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QUrl>

using namespace FavoriteRowRoles;

namespace {

// Switch 0 is the colleague circle, 13 the forum.
constexpr int kColleagueCircleSwitch = 0;
constexpr int kForumSwitch = 13;

} // namespace

// The switches are read once, when the view is built. With both off m_pShareAction stays null, so
// code that uses it has to check first. The actions get no parent and are deleted in the view's
// destructor.
void FavoriteListView::initMenu()
{
    m_pMenu = new CMenuEx(this);
    m_pMenu->setMenuStyle(2);
    m_pOpenUrlAction = new QAction(tr("favorite_openurl"), nullptr);
    m_pTransmitAction = new QAction(tr("transmit"), nullptr);
    m_pDeleteAction = new QAction(tr("delete"), nullptr);
    m_pMenu->addAction(m_pOpenUrlAction);
    m_pMenu->addAction(m_pTransmitAction);
    // One share entry: the main program hands a shared card to the colleague
    // circle whenever its switch is on, else to the forum.
    if (MainEventProcess::isFeatureEnabled(kColleagueCircleSwitch))
        m_pShareAction = new QAction(tr("shareToFriends"), nullptr);
    else if (MainEventProcess::isFeatureEnabled(kForumSwitch))
        m_pShareAction = new QAction(tr("sharetofrum"), nullptr);
    if (m_pShareAction)
        m_pMenu->addAction(m_pShareAction);
    m_pMenu->addAction(m_pDeleteAction);
    connect(m_pMenu, &QMenu::triggered, this, &FavoriteListView::menuClick);
}

// Entries start out disabled and are enabled by kind, so while offline the whole menu is greyed. A
// service row marked NoShare can be opened and deleted but not forwarded or shared, a chat row can
// be forwarded and deleted, and a kind not named here, such as a dynamic message, can only be
// deleted.
void FavoriteListView::prepareMenu(const QModelIndex &index)
{
    bool open = false;
    bool forward = false;
    bool share = false;
    bool remove = false;
    if (MainEventProcess::isConnected()) {
        const QString kind = index.data(Kind).toString();
        const bool noShare = index.data(NoShare).toBool();
        remove = true;
        if (kind == QLatin1String("serviceMessage")) {
            open = true;
            forward = share = !noShare;
        } else if (kind == QLatin1String("webMessage")) {
            open = forward = share = true;
        } else if (kind == QLatin1String("chatMessage")) {
            forward = true;
        }
    }
    m_pOpenUrlAction->setEnabled(open);
    m_pTransmitAction->setEnabled(forward);
    if (m_pShareAction)
        m_pShareAction->setEnabled(share);
    m_pDeleteAction->setEnabled(remove);
    // menuClick reads this index, so it has to be set before the menu runs.
    m_menuIndex = index;
}

void FavoriteListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // An index beside the rows has no item, so no menu appears there.
    if (!m_pModel->itemFromIndex(index))
        return;
    prepareMenu(index);
    m_pMenu->exec(event->globalPos());
}

// Callers pass a text that is already translated, despite the parameter's name. The dialog has no
// parent and show does not wait for it, so the caller goes on at once.
void FavoriteListView::showNotice(const QString &key)
{
    auto *notice = new BaseDialogEx(nullptr, tr("tip"), key, 180, 6, 0);
    notice->setDeleteOnAccept(true);
    notice->show();
    notice->activateWindow();
}

// Only sends the request; the row stays until the service confirms. While offline the user gets a
// notice and nothing is sent.
void FavoriteListView::deleteFavorite(qint64 favoriteCode)
{
    if (!MainEventProcess::isConnected()) {
        showNotice(tr("notdelete"));
        return;
    }
    auto *client = new HttpFavorite(this);
    connect(client, &HttpFavorite::signal_deleteFavoriteFinished, this,
            &FavoriteListView::slot_deleteFavoriteResult);
    client->deleteFavorite(favoriteCode);
}

void FavoriteListView::menuClick(QAction *action)
{
    const QStandardItem *item = m_pModel->itemFromIndex(m_menuIndex);
    // Without an item the code is 0, and the branches below test the item before they use it.
    const qint64 code = item ? item->data(Code).toString().toLongLong() : 0;
    if (action == m_pDeleteAction) {
        IMLOG_DEBUG << tr("点删除菜单");
        // The menu acts on its own row, whichever row was pressed last.
        if (item)
            deleteFavorite(code);
    } else if (action == m_pTransmitAction) {
        if (!item || !m_favoriteMap.contains(code))
            return;
        const FavoriteData favorite = m_favoriteMap.value(code);
        const QString kind = item->data(Kind).toString();
        if (kind == QLatin1String("serviceMessage")) {
            if (!item->data(NoShare).toBool())
                MainEventProcess::sendEvent4664(QString(),
                                                FavoriteData::toServiceCardContent(favorite));
        } else if (kind == QLatin1String("chatMessage")) {
            const qint64 pressed = m_nPressedCode;
            // slot_forwardFavorite takes its favourite from m_nPressedCode, so the menu's row is
            // lent to it for the call and the pressed row is put back afterwards.
            m_nPressedCode = code;
            slot_forwardFavorite();
            m_nPressedCode = pressed;
        } else if (kind == QLatin1String("webMessage")) {
            const LinkMessageContent link = FavoriteData::toLinkRecord(favorite);
            MainEventProcess::sendEvent4665(
                QString(), FourTextRecord { link.t, link.img, link.hlk, link.desc });
        }
    } else if (action == m_pOpenUrlAction) {
        if (!item)
            return;
        // fromUserInput completes a link typed without a scheme, so a bare host name becomes an
        // http address; whatever isWebAddress then rejects is logged and not opened.
        const QUrl url = QUrl::fromUserInput(item->data(Link).toString());
        if (!ShellLauncher::isWebAddress(url)) {
            IMLOG_WARN << "FavoriteListView::menuClick refused to open a link that is not a web "
                          "address";
            return;
        }
        ShellLauncher::current()->openUrl(url);
    } else if (action == m_pShareAction && m_pShareAction) {
        if (!item || !m_favoriteMap.contains(code))
            return;
        const FavoriteData favorite = m_favoriteMap.value(code);
        if (item->data(NoShare).toBool())
            return;
        // Only service and web favourites have a form for sharing; for other types nothing is
        // sent.
        if (favorite.favoriteType == QLatin1String("serviceMessage")) {
            MainEventProcess::sendEvent4687(DynamicServiceCard::fromMessageContent(
                FavoriteData::toServiceCardContent(favorite)));
        } else if (favorite.favoriteType == QLatin1String("webMessage")) {
            const LinkMessageContent link = FavoriteData::toLinkRecord(favorite);
            MainEventProcess::sendEvent4688(ThreeTextRecord { link.t, link.img, link.hlk });
        }
    }
}

void FavoriteListView::slot_deleteFavorite()
{
    deleteFavorite(m_nPressedCode);
}

void FavoriteListView::slot_deleteFavoriteResult(bool bSucced, qlonglong nFavoriteCode,
                                                 int nStatusCode)
{
    if (!bSucced) {
        if (nStatusCode == 999)
            emit signal_switchStackPage(6);
        return;
    }
    // The row may be gone by the time the reply comes, for instance after a new search, and then
    // there is nothing to update.
    QStandardItem *item = m_itemMap.value(nFavoriteCode);
    if (!item)
        return;
    // The row number is read first because removeRow deletes the item, and the map entry goes
    // before it so that no stale pointer stays behind.
    const int row = item->row();
    m_itemMap.remove(nFavoriteCode);
    m_pModel->removeRow(row);
    m_favoriteMap.remove(nFavoriteCode);

    // The service's list has moved up by one, so the next page would miss a favourite: with pages
    // of 18 and two of them loaded, the 37th becomes the 36th and now belongs to page 2. Loading
    // therefore restarts at page 1, with 2 as the page to follow, and the codes already known are
    // skipped on the way. With no pages left to load this is not needed.
    if (m_nSearchShow == 2 && m_nTotalPage >= m_nCurentQuryPage) {
        m_nCurentQuryPage = 2;
        requestFavoriteList(1, m_nPageCount, m_strSearch);
    }
    // Only a view that is in search mode announces the deletion.
    if (m_type == 0)
        emit signal_syncDelInitPageItem(nFavoriteCode);
    emit signal_switchStackPage(m_itemMap.isEmpty() ? 0 : 4);
}

void FavoriteListView::slot_forwardFavorite()
{
    const FavoriteData favorite = m_favoriteMap.value(m_nPressedCode);
    if (favorite.favoriteType == QLatin1String("chatMessage")) {
        const FavoriteChatData *chat = favorite.getChatData();
        if (!chat)
            return;
        MessageData message;
        message.subtp = chat->subType;
        message.body = chat->body;
        message.senderJid = chat->creater;
        // Copied before the parse, because the event below carries both the stored body and the
        // body as it stands afterwards.
        const QString stored = message.body;
        FavoriteChatDataMgr::instance()->parseTransmitMessage(message);
        // Subtypes 1 to 4 are sent on by their body, 21, 22, 23 and 25 as files; any other subtype
        // is ignored without a notice.
        switch (chat->subType) {
        case 1:
        case 2:
        case 3:
        case 4:
            if (MainEventProcess::isConnected())
                MainEventProcess::sendEvent4720(chat->subType, stored, message.body);
            else
                showNotice(tr("notforwardoffline"));
            break;
        case 21:
        case 22:
        case 23:
        case 25:
            // The name sent is the last part of the path, so "a/b/report.doc" goes out as
            // "report.doc". The offline check for files is made in forwardFavoriteFile.
            forwardFavoriteFile(QFileInfo(message.fileName).fileName(), message.fileId,
                                message.fileName, message.fileSizeText);
            break;
        default:
            break;
        }
    } else if (favorite.favoriteType == QLatin1String("serviceMessage")) {
        const FavoriteServiceData *card = favorite.getServiceData();
        if (card && card->se)
            return;
        if (!MainEventProcess::isConnected()) {
            showNotice(tr("notforwardoffline"));
            return;
        }
        MainEventProcess::sendEvent4664(QString(), FavoriteData::toServiceCardContent(favorite));
    }
}

// The receiver is given the file's id, name and size text; the file itself is not read here.
void FavoriteListView::forwardFavoriteFile(const QString &fileName, const QString &fileId,
                                           const QString &, const QString &fileSize)
{
    if (MainEventProcess::isConnected())
        MainEventProcess::sendEvent4495(QString(), fileId, fileName, fileSize,
                                        QStringLiteral("favoriteFile"));
    else
        showNotice(tr("cannotTransmitFileForSelfOffLine"));
}
