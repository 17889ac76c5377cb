#pragma once

#include "innerwebobject.h"
#include "pageloadguard.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWidget>

class CMenuEx;
class QAction;
class QIODevice;
class QMovie;
class QNetworkReply;

namespace Ui {
class CInnerBrowner;
}

// The in-app browser panel: a tool bar (back, forward, refresh, title, copy,
// open, more menu) over a mail-kind page view, with a progress line, a
// loading page and a failure page offering a retry. A load that does not end
// within 20 s is stopped; only web addresses go to the desktop's browser. The page's requests reach the owner as signals; the
// owner's answers go to the page as scripts.
class CInnerBrowner : public QWidget
{
    Q_OBJECT

public:
    enum Page { LoadingPage = 0, WebViewPage = 1, LoadFailedPage = 2 };

    explicit CInnerBrowner(QWidget *parent = nullptr);
    ~CInnerBrowner() override;

    void loadUrl(const QUrl &url);

    void setTransmitActionVisible(bool visible);
    void setFavoriteActionVisible(bool visible);
    void setShareToFriendsActionVisible(bool visible);
    void setShareToForumActionVisible(bool visible);
    void setMoreButtonVisible(bool visible);
    void updateMenuButton();
    void setButtonWidgetVisible(bool visible);
    void setUrlButtonsVisible(bool visible);
    void setRefreshButtonVisible(bool visible);
    void setTitleVisible(bool visible);
    void showPage(int page);
    void updateNavigationButtons();
    void setOpenUrlByLocal(bool byLocal);
    void enterGloryHallMode();

    void setShareMember(const QString &userIds, const QString &groupId);
    // The text must be JSON; anything else is refused.
    void selectUserInfo(const QString &json);
    void selectUserResult(const QString &json);
    void setSelectContactResult(const QString &ids);

    void copyUrlToClipboard();
    void openUrlInDefaultBrowser();
    // The page area as a PNG under the user's "starPic" folder; its path, or
    // an empty text when it could not be written.
    QString grabPagePicture();

signals:
    void signal_titleChanged(QString title);
    void signal_Transmit();
    void signal_Favorite();
    void signal_ShareToFriends();
    void signal_ShareToForum();
    void signal_AttachmentDownLoad(QString url, QString fileName);
    void signal_OpenUrlByLocal(QString url);
    void signal_mailShare(int maxCount);
    void signal_scheduleSelect(int maxCount);
    void signal_onLineDocShare(int maxCount);
    void signal_notifyBrowserPopup(QString url);
    void signal_loadFinished(bool ok);
    void signal_openGloryHall(QString url);
    void signal_joinMeeting(int meetingType, QString meetingId);
    void signal_startMeeting(int meetingType, QString scheduleContent, QString defaultUserList);
    void signal_selectUserList(int personsLimited);
    void signal_shareMeetingToChat(int meetingType, QString preMeetingId);

public slots:
    void slot_loadFinished(bool ok);
    void slot_UrlClicked(QUrl url);
    void slot_UrlChanged(QString url);
    void slot_loadProgress(int progress);
    void slot_loadStarted();
    void slot_titleChanged(QString title);
    void slot_back();
    void slot_forward();
    void slot_refresh();
    void slot_showMenu();
    void slot_menuClicked(QAction *action);
    void slot_WebClickDownload(QNetworkRequest request);
    void on_readyRead();
    void replyFinished(QNetworkReply *reply);
    void slot_addObject();
    void slot_tryAgain();
    void slot_loadTimeOut();
    void slot_copyUrl();
    void slot_openWidthDefaultBrowser();
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void slot_notifyBrowserPopup(QString url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setActionInMenu(QAction *action, bool inMenu);
    void updateTitle();
    void restartLoadTimer();
    void updateNavigationUnlessGloryHall();
    void runScript(const QString &script);

    Ui::CInnerBrowner *ui;
    QMovie *m_loadingMovie = nullptr;
    QNetworkReply *m_reply = nullptr;
    QIODevice *m_file = nullptr;
    CMenuEx *m_moreMenu = nullptr;
    QAction *m_transmitAction = nullptr;
    QAction *m_favoriteAction = nullptr;
    QAction *m_shareToFriendsAction = nullptr;
    QAction *m_shareToForumAction = nullptr;
    QString m_title;
    bool m_loading = false;
    bool m_openByLocal = false;
    bool m_gloryHallMode = false;
    QString m_currentUrl;
    InnerWebObject m_webObject;
    PageLoadGuard m_loadGuard;
};
