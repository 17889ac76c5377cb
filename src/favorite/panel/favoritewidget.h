#pragma once

#include "records/feed/favoritedata.h"
#include "records/messages/httpresponsedata.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class FavoriteListView;
class FavoriteUrlDialog;
class FavoriteChatMsgDialog;
class FavoriteDynamicDialog;
#include "records/account/sysuidata.h"

#include <QPointer>

namespace Ui {
class favoriteWidget;
}

// The favourites panel of the main window: a search box above the list
// pages (all favourites, search results, the empty, no-result and failure
// notices) on the left; on the right the forward and delete buttons, the
// window's title buttons and the detail pages, which show the default
// picture until a favourite's page opens. It also fetches the pictures of
// favourited chat messages into the favourites picture folder and hands them
// to the list. One per process (instance).
class FavoriteWidget : public QWidget
{
    Q_OBJECT

public:
    static FavoriteWidget *instance();
    ~FavoriteWidget() override;

    // Each press of the main window's favourites button: the current search
    // again when the box holds one, else the whole list from its first page.
    void refreshFavorite();
    void updateMaxButton();
    void retranslateTexts();
    // The rendered post (the arguments of FavoriteDynamicDialog's
    // showDynamicResult) and a fetched picture (its file URL and file name)
    // for the post page; nothing until that page has been embedded.
    void showDynamicMessages(const QString &html, const QString &postId, bool ok,
                             const QString &lastId, bool noAccess);
    void updateDynamicPhoto(const QString &url, const QString &name);
    // The embedded pages follow the current skin.
    void changeDialogSkin();

    // What tests and the gallery read.
    FavoriteListView *initListView() const;
    FavoriteListView *searchListView() const;
    int listMode() const { return m_listMode; }
    QString searchText() const { return m_searchText; }
    QMap<QString, QStringList> pictureTasks() const { return m_pictureTasks; }
    QString currentFavoriteCode() const { return m_currentCode; }
    // The embedded link page; null until a link was opened.
    FavoriteUrlDialog *urlDialog() const { return m_urlDialog; }
    // The embedded chat-message page; null until a message was opened.
    FavoriteChatMsgDialog *chatDialog() const { return m_chatDialog; }
    // The embedded post page; null until a post was opened.
    FavoriteDynamicDialog *dynamicDialog() const;
    // 0 the default picture, 1 the link page, 2 the post page, 3 the chat page.
    int detailPage() const;

public slots:
    void slot_openFavoriteDiag(FavoriteData &favoriteData);
    void slot_searchFavorite(QString text);
    void slot_min();
    void slot_max();
    void slot_close();
    void slot_switchStackPage(int page);
    void slot_syncDelInitPageItem(qlonglong favoriteCode);
    void slot_notifyWindowsSize();
    void slot_deleteFavorite();
    void slot_forwardFavorite();
    void slot_downloadChatPicture(QString strFileId, QString strFileName);
    void slot_downloadChatPictureFinished(HttpResponseData responseData);
    void slot_downMessageDataPic(qlonglong nFavoriteCode, QString &strFileId, QString &strFileName);
    void slot_skinChange(SysUIData skindata);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit FavoriteWidget(QWidget *parent = nullptr);

    void initStyle();
    void initConnect();
    void applyPaneColours(const SysUIData &skin, bool rounded);
    void downloadChatPicture(const QString &taskId, const QString &code, const QString &fileId,
                             const QString &fileName);
    void notifyChatPictureResult(bool success, const QString &taskId, const QString &code,
                                 const QString &fileId, const QString &fileName,
                                 const QString &path);
    // The link page, its dialog embedded on first use; loads the address.
    void showUrlPage(const QString &url);
    // The chat-message page, its dialog embedded on first use.
    void showChatMsgPage();
    void showChatMessage(const FavoriteData &favorite);
    // The post page, its dialog embedded on first use; from then on the feed
    // post manager's renders and downloads reach it.
    void showDynamicPage();
    void embedDialog(QWidget *dialog, QLayout *layout);
    void maximiseHost();

    Ui::favoriteWidget *ui;
    bool m_maximised = false;
    QString m_searchText;
    int m_listMode = 1;
    QString m_currentCode;
    QMap<QString, QStringList> m_pictureTasks;
    QString m_initListStyle;
    QString m_searchListStyle;
    QString m_noResultStyle;
    QString m_noContentStyle;
    QString m_defaultPictureStyle;
    QString m_separatorStyle;
    FavoriteChatMsgDialog *m_chatDialog = nullptr;
    bool m_chatEmbedded = false;
    // Guarded: the post dialog closes itself (delete-on-close).
    QPointer<FavoriteDynamicDialog> m_dynamicDialog;
    bool m_dynamicEmbedded = false;
    FavoriteUrlDialog *m_urlDialog = nullptr;
    bool m_urlEmbedded = false;
};
