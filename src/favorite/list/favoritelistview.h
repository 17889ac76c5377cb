#pragma once

#include "downloads/mediafiletype.h"
#include "list/favoriterowitem.h"
#include "records/feed/favoritedata.h"
#include "records/messages/httpresponsedata.h"

#include <QHash>
#include <QList>
#include <QListView>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>

class CMenuEx;
class FavoriteDelegate;
struct DynamicResponseData;
class QAction;
class QStandardItem;
class QStandardItemModel;
struct MessageData;

// One list of favourites: all of them page by page (the list page's view,
// m_type 1) or those matching a search text (the search page's view,
// m_type 0). Pages come from the favourites service; each favourite becomes
// one row of the model, with its data in the roles of FavoriteRowRoles, and
// FavoriteDelegate paints it. Scrolling to the bottom loads the next page;
// a left press on a supported row asks the window to open that favourite.
//
// Rows: favoritelistview_rows.cpp; the row menu and the delete and forward
// actions: favoritelistview_menu.cpp. Favourite codes are 64-bit throughout.
class FavoriteListView : public QListView
{
    Q_OBJECT

public:
    explicit FavoriteListView(QWidget *parent = nullptr);
    ~FavoriteListView() override;

    // The page size for an available screen height and a scaled row height:
    // the rows that fit plus 5, at least 10.
    static int pageSizeFor(int availableHeight, int rowHeight);

    void resetFavoriteList();
    void setSearchEdit(QWidget *edit);
    void setSearchShow(int show);

    // Rows (favoritelistview_rows.cpp).
    void addServiceItem(const FavoriteData &favorite);
    void addServiceMixItem(const FavoriteData &favorite);
    void addChatItem(const FavoriteData &favorite);
    void addDynamicItem(const FavoriteData &favorite);
    void addWebItem(const FavoriteData &favorite);
    void addUnsupportedItem(const FavoriteData &favorite);
    QString getTimeStr(qint64 msecs) const;
    int countTextLines(const QString &text) const;
    QString convertDynamicText(const QString &text) const;
    static bool findPicDownloadKey(const MessageData &message, QString *key);
    static bool getDynamicPicPath(const QString &pictureId, QString &path);
    void downloadDynamicFirstPic(const QString &pictureId, bool thumbnail);
    void downloadServicePic(qint64 favoriteCode, const QString &pictureId);
    void updateChatPicture(const QString &favoriteCode, const QString &key, const QString &path);
    void updateServiceIcon(const QString &favoriteCode, const QString &path);

    // Menu and actions (favoritelistview_menu.cpp).
    void initMenu();
    void forwardFavoriteFile(const QString &fileName, const QString &fileId,
                             const QString &filePath, const QString &fileSize);

    // What tests and the window read.
    QStandardItemModel *rowModel() const { return m_pModel; }
    QStandardItem *itemOf(qint64 favoriteCode) const { return m_itemMap.value(favoriteCode); }
    int pageCount() const { return m_nPageCount; }
    int totalPages() const { return m_nTotalPage; }
    qint64 pressedCode() const { return m_nPressedCode; }
    CMenuEx *menu() const { return m_pMenu; }
    // Before the menu runs: what contextMenuEvent prepares for a row.
    void prepareMenu(const QModelIndex &index);

    int m_type = 1;

signals:
    void signal_remove(QModelIndex index, bool bRemove);
    void signal_openFavoriteDiag(FavoriteData &favoriteData);
    void signal_getHttpFavoriteError();
    void signal_closeDialog(qlonglong);
    void signal_showSearchServerResult(QList<FavoriteData>);
    void signal_switchStackPage(int);
    void signal_downMessageDataPic(qlonglong nFavoriteCode, QString &strFile, QString &strFileName);
    void signal_syncDelInitPageItem(qlonglong);

public slots:
    void slot_searchFavorite(QString strSearch);
    void slot_showServerSearchedResult(QList<FavoriteData> favorites);
    void slot_ScrollBarValueChang(int value);
    void slot_httpSearchedFavoriteList(bool bSucced, int nPageNumber, int nPageSize,
                                       int nTotalCount, QList<FavoriteData> favorites,
                                       int nStatusCode);
    void slot_deleteFavoriteResult(bool bSucced, qlonglong nFavoriteCode, int nStatusCode);
    void slot_updateServiceImage(bool bRes, qlonglong nFavoriteCode, QString &strObjectId,
                                 QString &strPath);
    void slot_deleteFavorite();
    void slot_forwardFavorite();
    void slot_downDynamicVedioImgFinished(bool bSuccess, QString strSessionId,
                                          QString strSequenceId, MediaFileType eType,
                                          QString strFilePath, QString strFileId);
    void slot_downDynamicFirstPicDone(HttpResponseData repData);
    void menuClick(QAction *action);
    void slot_notifyDownloadServiceIconResult(QString strServiceCode, QString strIconPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void requestFavoriteList(int pageNumber, int pageSize, const QString &searchText);
    void requestNextPage();
    void clearRows();
    FavoriteRowItem *newRow(const FavoriteData &favorite, const QString &kind, int height);
    void appendRow(QStandardItem *item, qint64 favoriteCode);
    // What a row shows, filled the first time it is read (FavoriteRowItem).
    void fillRow(FavoriteRowItem *row);
    void fillRow(FavoriteRowItem *row, const FavoriteData &favorite);
    void fillServiceRow(FavoriteRowItem *row, const FavoriteData &favorite);
    void fillServiceMixRow(FavoriteRowItem *row, const FavoriteData &favorite);
    void fillChatRow(FavoriteRowItem *row, const FavoriteData &favorite);
    void fillDynamicRow(FavoriteRowItem *row, const FavoriteData &favorite);
    void fillWebRow(FavoriteRowItem *row, const FavoriteData &favorite);
    // Sets a picture role with its file's time, unless a report set it first.
    static void fillPicture(FavoriteRowItem *row, int pathRole, const QString &path);
    QString personHead(qint64 favoriteCode, const QString &photoName) const;
    // A chat row's head with its suffix fixed, checked once per file version.
    QString checkedHead(const QString &path);
    QString postText(const DynamicResponseData &post) const;
    // A local day: from its first millisecond up to the next day's, and its date.
    struct LocalDay
    {
        qint64 start = 0;
        qint64 end = 0;
        QString text;
        bool contains(qint64 msecs) const { return msecs >= start && msecs < end; }
    };
    static LocalDay localDayOf(qint64 msecs);
    // One copy of a text many rows hold (a person's head path and name, a date).
    QString sharedText(const QString &text);
    QString servicePicture(qint64 favoriteCode, const QString &pictureId);
    void chatPicture(FavoriteRowItem *row, qint64 favoriteCode, const MessageData &message,
                     int subType, const QString &storedBody);
    void setRowPicture(qint64 favoriteCode, const QString &path);
    void deleteFavorite(qint64 favoriteCode);
    void showNotice(const QString &key);

    QStandardItemModel *m_pModel = nullptr;
    int m_nScrollMax = 0;
    int m_nCurentQuryPage = 1;
    int m_nTotalPage = 0;
    int m_nPageCount = 10;
    int m_nFillCount = 9;
    QString m_strLastSearch;
    QString m_strSearch;
    // Deleted with the view only when nothing else owns it: a parent that
    // goes first takes the edit with it.
    QPointer<QWidget> m_pSearchEdit;
    QList<qint64> m_favoriteCodes;
    QSet<qint64> m_knownCodes; // m_favoriteCodes for lookups: a long list stays fast
    QSet<QString> m_sharedTexts;
    QHash<QString, QString> m_checkedHeads; // head path and file time -> checked path
    FavoriteRowItem::Filler m_rowFiller;
    mutable LocalDay m_today;
    mutable LocalDay m_lastDay;
    QMap<qint64, FavoriteData> m_favoriteMap;
    QMap<qint64, QStandardItem *> m_itemMap;
    QMap<qint64, QString> m_picMap;
    // Counts resets and searches: a list reply applies only to the one it was
    // asked for.
    quint64 m_listGeneration = 0;
    FavoriteDelegate *m_pDelegate = nullptr;
    int m_nSearchShow = 2;
    QAction *m_pOpenUrlAction = nullptr;
    QAction *m_pTransmitAction = nullptr;
    QAction *m_pShareAction = nullptr;
    QAction *m_pDeleteAction = nullptr;
    CMenuEx *m_pMenu = nullptr;
    QModelIndex m_menuIndex;
    qint64 m_nPressedCode = 0;
};
