#pragma once

#include "mail/kemailinnerwebobject.h"
#include "pageloadguard.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QWidget>

class CMenuEx;
class QAction;
class QIODevice;
class QMovie;
class QNetworkReply;

namespace Ui {
class KeMailInnerBrowner;
}

// The browser chrome of the mail popup and the mail, calendar and document
// container: a button bar (back, forward, refresh, title, copy, open, more),
// a progress line and a stack of a loading page, the page and a failure page
// with a retry. A load that does not end within 60 s is stopped. The page's
// requests leave as the chrome's signals; the owner's answers go to the page
// as script calls or JSON results. A page's popup opens a mail popup window.
class KeMailInnerBrowner : public QWidget
{
    Q_OBJECT

public:
    enum Page { LoadingPage = 0, WebViewPage = 1, LoadFailedPage = 2 };

    explicit KeMailInnerBrowner(QWidget *parent = nullptr);
    ~KeMailInnerBrowner() override;

    void loadUrl(QUrl url);
    void setButtonBarVisible(bool visible);
    void setButtonBarTransparent();
    void setButtonBarTinted();
    void setOpenUrlByLocal(bool on);
    void setFavoriteActionVisible(bool visible);
    void setTransmitActionVisible(bool visible);
    void setShareToFriendsActionVisible(bool visible);
    void setShareToForumActionVisible(bool visible);
    void setMenuActionsVisible(bool visible);
    void setMenuButtonVisible(bool visible);
    void setRefreshButtonVisible(bool visible);
    void setTitleVisible(bool visible);
    void showPage(int page);
    void updateNavigationButtons();

    // Page calls. The texts reach the page exactly as given; a text for
    // runSelectUserInfo is the page's argument list and must be JSON values.
    void runSelectUserInfo(QString text);
    void runSelectUserResult(QString text);
    void runGetShareMember(QString memberIds, QString roomId);
    // Selection results: {"code":0,"data":...} for the page.
    void replyShareSelection(QString memberIds, QString roomId);
    void replyScheduleSelection(QString memberIds);
    void replyUserSelection(QString memberIds);

    void enterStarUserMode();
    // A PNG of the page view under the user's "starPic" folder; its path, or
    // an empty text when it could not be written.
    QString saveSnapshot();

signals:
    void signal_titleChanged(QString strTitle);
    void signal_Transmit();
    void signal_Favorite();
    void signal_ShareToFriends();
    void signal_ShareToForum();
    void signal_AttachmentDownLoad(QString strResourceFileName, QString strUrl);
    void signal_OpenUrlByLocal(QString strUrl);
    void signal_mailShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_joinMeeting(int iMeetingType, QString strMeetingID);
    void signal_startMeeting(int iMeetingType, QString strScheduleContent, QString strDefaultUserList);
    void signal_selectUserList(int iPersonsLimited);
    void signal_shareMeetingToChat(int iMeetingType, QString strPreMeetingID);
    void signal_isExpanded(bool bIsExpanded);
    void signal_noticeMessage(QString strMessage);
    void signal_onLineDocShare(int nMaxCount);
    void signal_startMailShareUI(int nMaxCount);
    void signal_startScheduleSelectUI(int nMaxCount);
    void signal_startSelectUserUI(int iPersonsLimited);
    void signal_startOnlineDocShareUI(int nMaxCount);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void slot_loadFinished(bool bSuccess);
    void slot_UrlClicked(QUrl url);
    void slot_UrlChanged(QUrl url);
    void slot_loadProgress(int iProgress);
    void slot_loadStarted();
    void slot_titleChanged(QString strTitle);
    void slot_back();
    void slot_forward();
    void slot_refresh();
    void slot_showMenu();
    void slot_menuClicked(QAction *pAction);
    void slot_WebClickDownload(QNetworkRequest linkRequest);
    void on_readyRead();
    void replyFinished(QNetworkReply *_reply);
    void slot_addObject();
    void slot_tryAgain();
    void slot_loadTimeOut();
    void slot_notifyBrowserPopup(QString target_url);
    void slot_UrlChanged(QString url);
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void slot_openLink(QUrl url);
    void slot_copyUrl();
    void slot_openWidthDefaultBrowser();

private:
    void initWidget();
    void elideTitle();
    void refreshNavigation();
    void connectLinkClicks();
    void disconnectLinkClicks();
    void setActionInMenu(QAction *action, bool inMenu);

    Ui::KeMailInnerBrowner *ui;
    QMovie *m_loadingMovie = nullptr;
    QNetworkReply *m_reply = nullptr;
    QIODevice *m_file = nullptr;
    CMenuEx *m_menu = nullptr;
    QAction *m_openDefaultAction = nullptr;
    QAction *m_copyUrlAction = nullptr;
    QAction *m_transmitAction = nullptr;
    QAction *m_favoriteAction = nullptr;
    QAction *m_shareToFriendsAction = nullptr;
    QAction *m_shareToForumAction = nullptr;
    QString m_title;
    bool m_loading = false;
    bool m_openUrlByLocal = false;
    bool m_fixedPage = false;
    QString m_currentUrl;
    KeMailInnerWebObject m_webObject;
    PageLoadGuard m_loadGuard;
};
