/*
 * Loads favourites page by page, turns each record into a row and reacts to scrolling and presses.
 * A request made by requestNextPage comes back through slot_httpSearchedFavoriteList, which works
 * out the page total and passes the records by signal to slot_showServerSearchedResult; that adds
 * the unknown ones and may ask for a further page at once. Reaching the bottom of the scroll bar
 * asks for the next page by the same path. A reset or a new search runs clearRows before it
 * requests, so that the page counter, the maps and the list generation start afresh together.
 * m_nCurentQuryPage is the page to ask for next.
 */
#include "list/favoritelistview.h"

#include "cmenuex.h"
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "favorite/httpfavorite.h"
#include "list/favoritedelegate.h"
#include "list/favoriterowroles.h"
#include "log/clogmanger.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>

FavoriteListView::FavoriteListView(QWidget *parent)
    : QListView(parent)
{
    setAttribute(Qt::WA_MouseTracking, true);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    setResizeMode(QListView::Adjust);
    // Rows differ in height; scrolling by pixel keeps the bottom reachable
    // exactly once per page.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view filters its own events: eventFilter restyles the scroll bar on Enter and Leave,
    // while enterEvent and leaveEvent see to the rows.
    installEventFilter(this);
    // The handle shows only while the mouse is over the list.
    verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);

    m_rowFiller = [this](FavoriteRowItem *row) { fillRow(row); };
    m_pModel = new QStandardItemModel;
    m_pDelegate = new FavoriteDelegate;
    setItemDelegate(m_pDelegate);
    setModel(m_pModel);

    // Without a primary screen the height is 0 and the page size falls to its minimum of 10.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 0;
    m_nPageCount = pageSizeFor(available, FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT);
    // One below the page size, so a page holding a single already known record does not set off
    // another request in slot_showServerSearchedResult.
    m_nFillCount = m_nPageCount - 1;
    m_nSearchShow = 2;

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FavoriteListView::slot_ScrollBarValueChang);
    connect(this, &FavoriteListView::signal_showSearchServerResult, this,
            &FavoriteListView::slot_showServerSearchedResult);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_notifyDownloadServiceIconResult,
            this, &FavoriteListView::slot_notifyDownloadServiceIconResult);

    initMenu();
}

FavoriteListView::~FavoriteListView()
{
    // The view owns neither the model nor the delegate, and both were created without a parent, so
    // they are detached first and then deleted here.
    setModel(nullptr);
    setItemDelegate(nullptr);
    delete m_pDelegate;
    delete m_pModel;
    if (m_pSearchEdit && !m_pSearchEdit->parent())
        delete m_pSearchEdit;
    // The actions have no parent and QMenu does not take them over, so they are deleted by hand.
    // The share action may be null, which delete accepts.
    delete m_pOpenUrlAction;
    delete m_pTransmitAction;
    delete m_pShareAction;
    delete m_pDeleteAction;
    delete m_pMenu;
}

// A height of 1040 with rows of 80 gives 13 + 5 = 18; a height of 300 gives 3 + 5 = 8, which is
// raised to 10. A row height of 0 or less skips the division and also yields 10.
int FavoriteListView::pageSizeFor(int availableHeight, int rowHeight)
{
    const int fitting = rowHeight > 0 ? availableHeight / rowHeight + 5 : 0;
    return qMax(10, fitting);
}

void FavoriteListView::setSearchEdit(QWidget *edit)
{
    m_pSearchEdit = edit;
    // The string form of connect looks textChanged up at run time, because QWidget itself declares
    // no such signal.
    if (edit)
        connect(edit, SIGNAL(textChanged(const QString &)), this,
                SLOT(slot_searchFavorite(QString)));
}

// Only the value 2 lets scrolling load further pages; a reply that leaves no page to ask for sets
// 3.
void FavoriteListView::setSearchShow(int show)
{
    m_nSearchShow = show;
}

void FavoriteListView::requestFavoriteList(int pageNumber, int pageSize, const QString &searchText)
{
    auto *client = new HttpFavorite(this);
    // A reset or a new search replaces the list: replies to what it replaced
    // are dropped.
    const quint64 generation = m_listGeneration;
    connect(client, &HttpFavorite::signal_getFavoriteListFinished, this,
            [this, generation](bool bSucced, int nPageNumber, int nPageSize, int nTotalCount,
                               QList<FavoriteData> favorites, int nStatusCode) {
                if (generation == m_listGeneration)
                    slot_httpSearchedFavoriteList(bSucced, nPageNumber, nPageSize, nTotalCount,
                                                  favorites, nStatusCode);
            });
    client->getFavoriteList(pageNumber, pageSize, searchText);
}

void FavoriteListView::requestNextPage()
{
    // The counter moves on when the page is requested, not when it arrives, so a second trigger
    // before the reply asks for the following page instead of the same one.
    requestFavoriteList(m_nCurentQuryPage++, m_nPageCount, m_strSearch);
}

void FavoriteListView::clearRows()
{
    ++m_listGeneration;
    // Paging starts over before the rows go: emptying the model moves a
    // scroll bar that stood at the bottom, which must not ask for the next
    // page of the old list under the new one.
    m_nCurentQuryPage = 1;
    m_nTotalPage = 0;
    // This deletes the items, so the pointers in m_itemMap are stale until that map is emptied
    // below; nothing in between may look up a row through it.
    m_pModel->clear();
    m_favoriteMap.clear();
    verticalScrollBar()->setValue(0);
    m_strLastSearch.clear();
    viewport()->update();
    // Zero makes the next scroll change record the new list's maximum instead of comparing it with
    // the old one.
    m_nScrollMax = 0;
    m_favoriteCodes.clear();
    m_knownCodes.clear();
    m_sharedTexts.clear();
    m_checkedHeads.clear();
    m_itemMap.clear();
    m_picMap.clear();
    m_nPressedCode = 0;
}

void FavoriteListView::resetFavoriteList()
{
    clearRows();
    // clearRows leaves the search text alone, so it is dropped here, before the request reads it.
    m_strSearch.clear();
    m_nSearchShow = 2;
    requestNextPage();
}

void FavoriteListView::slot_searchFavorite(QString strSearch)
{
    IMLOG_DEBUG
        << "entry fun FavoriteListView::slot_startSearchingFriend(const QString& strSearched)";
    m_type = 0;
    const QString trimmed = strSearch.trimmed();
    // Case and outer spaces do not count as a change: going from "Foo" to "foo " sends no request.
    if (trimmed.toLower() == m_strSearch.toLower())
        return;
    m_strSearch = trimmed;
    if (m_strSearch == m_strLastSearch)
        return;
    emit signal_switchStackPage(2);
    const QString search = m_strSearch;
    clearRows();
    m_strSearch = search;
    // A new search pages from its start, whatever the last one reached.
    m_nSearchShow = 2;
    requestNextPage();
}

void FavoriteListView::slot_httpSearchedFavoriteList(bool bSucced, int nPageNumber, int nPageSize,
                                                     int nTotalCount, QList<FavoriteData> favorites,
                                                     int nStatusCode)
{
    if (m_type == 1) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList init bSucced:" << bSucced
                    << "nPageNumber:" << nPageNumber << "nPageSize:" << nPageSize
                    << "nTotalCount:" << nTotalCount;
        if (nStatusCode == 999) {
            emit signal_switchStackPage(5);
            return;
        }
        if (favorites.isEmpty() && m_itemMap.isEmpty()) {
            emit signal_switchStackPage(0);
            return;
        }
    } else if (favorites.isEmpty() && m_itemMap.isEmpty()) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList bSucced:" << bSucced
                    << "nPageNumber:" << nPageNumber << "nPageSize:" << nPageSize
                    << "nTotalCount:" << nTotalCount;
        emit signal_switchStackPage(3);
        return;
    }

    // An empty or failed later page leaves the rows already loaded in place.
    if (!bSucced || favorites.isEmpty()) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList fail";
        if (nStatusCode == 999)
            emit signal_switchStackPage(5);
        return;
    }

    IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList m_type" << m_type
                << "nTotalCount" << nTotalCount << "m_nPageCount" << m_nPageCount
                << "m_nCurentQuryPage:" << m_nCurentQuryPage;
    const int pageSize = qMax(1, m_nPageCount);
    // Rounds up: 45 favourites at 18 a page give 2 full pages plus 1 for the remaining 9, so 3.
    m_nTotalPage = nTotalCount / pageSize + (nTotalCount % pageSize ? 1 : 0);
    // The counter is already one past the page last requested: with 3 pages in total it stands at
    // 4 once page 3 was asked for, and nothing is left.
    if (m_nTotalPage < m_nCurentQuryPage) {
        IMLOG_DEBUG
            << "FavoriteListView::slot_httpSearchedFavoriteList m_nTotalPage < m_nCurentQuryPage";
        m_nSearchShow = 3;
    }
    emit signal_showSearchServerResult(favorites);
}

void FavoriteListView::slot_showServerSearchedResult(QList<FavoriteData> favorites)
{
    int added = 0;
    for (const FavoriteData &favorite : qAsConst(favorites)) {
        const qint64 code = favorite.favoriteCode;
        // Pages can overlap, for instance when page 1 is asked for again after a deletion; a
        // favourite that already has a row is not added twice.
        if (m_knownCodes.contains(code))
            continue;
        const QString &kind = favorite.favoriteType;
        if (kind == QLatin1String("serviceMessage"))
            addServiceItem(favorite);
        else if (kind == QLatin1String("serviceMixMessage"))
            addServiceMixItem(favorite);
        else if (kind == QLatin1String("chatMessage"))
            addChatItem(favorite);
        else if (kind == QLatin1String("dynamicMessage"))
            addDynamicItem(favorite);
        else if (kind == QLatin1String("webMessage"))
            addWebItem(favorite);
        else
            addUnsupportedItem(favorite);
        m_favoriteMap.insert(code, favorite);
        m_favoriteCodes.append(code);
        m_knownCodes.insert(code);
        ++added;
    }
    if (m_pModel->rowCount() > 0)
        show();
    // A page that brought few new rows may not make the list scroll, and then no scroll change
    // would ask for more. With a page size of 18, fewer than 17 new rows lead straight to the next
    // page, until the total is reached.
    if (m_nTotalPage >= m_nCurentQuryPage && added < m_nFillCount)
        requestNextPage();
}

void FavoriteListView::slot_ScrollBarValueChang(int value)
{
    QScrollBar *bar = verticalScrollBar();
    const int max = bar->maximum();
    if (m_nScrollMax == 0) {
        m_nScrollMax = max;
    } else if (m_nScrollMax < max) {
        // The range grew since the last change, so the bar goes back to the old end, where the new
        // rows begin: from a maximum of 500 grown to 900, a move to 520 returns to 500. This calls
        // the slot again, but the nested setValue changes nothing and so emits nothing, which ends
        // the recursion.
        bar->setValue(m_nScrollMax);
        m_nScrollMax = max;
    }
    if (value != bar->maximum())
        return;
    IMLOG_DEBUG << "FavoriteListView::slot_ScrollBarValueChang m_nSearchShow:" << m_nSearchShow
                << "m_nTotalPage:" << m_nTotalPage << "m_nCurentQuryPage:" << m_nCurentQuryPage;
    if (m_nSearchShow != 2 || m_nTotalPage < m_nCurentQuryPage)
        return;
    // While offline the page counter stays put, so reaching the bottom again after reconnecting
    // asks for the same page.
    if (MainEventProcess::isConnected())
        requestNextPage();
}

void FavoriteListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        // Remembered for any mouse button, because slot_deleteFavorite and slot_forwardFavorite
        // act on this code. A press beside the rows keeps the previous one.
        m_nPressedCode = index.data(FavoriteRowRoles::Code).toLongLong();
        if (event->button() == Qt::LeftButton
            && index.data(FavoriteRowRoles::Kind).toString()
                != QLatin1String(FavoriteRowRoles::kInvalidKind)) {
            // The signal takes a non-const reference, so it gets a local copy and a receiver
            // cannot alter the stored record.
            FavoriteData favorite = m_favoriteMap.value(m_nPressedCode);
            emit signal_openFavoriteDiag(favorite);
        }
    }
    QListView::mousePressEvent(event);
}

void FavoriteListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
}

void FavoriteListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
}

void FavoriteListView::enterEvent(QEvent *event)
{
    // The flag must be set before the repaint, which reads it through the delegate.
    m_pDelegate->setMouseInside(true);
    viewport()->update();
    QListView::enterEvent(event);
}

void FavoriteListView::leaveEvent(QEvent *event)
{
    m_pDelegate->setMouseInside(false);
    viewport()->update();
    QListView::leaveEvent(event);
}

bool FavoriteListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Leave)
            verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
        else if (event->type() == QEvent::Enter)
            verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
    }
    return QListView::eventFilter(watched, event);
}
