#pragma once

#include "pageloadguard.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <json/value.h>

class CIconButtonEx;
class CMenuEx;
class QAction;
class QIODevice;
class QLabel;
class QMailCefView;
class QMovie;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// What the in-app browser panel and the mail chrome share: a button bar
// (back, forward, refresh, title, copy, open, more menu) over a mail-kind page
// view, a progress line, and a stack of a loading page, the page and a failure
// page with a retry. A load that does not end in its time is stopped and shows
// the failure page; only web addresses go to the desktop's browser.
class BrowserChrome : public QWidget
{
    Q_OBJECT

public:
    enum Page { LoadingPage = 0, WebViewPage = 1, LoadFailedPage = 2 };

    void setTransmitActionVisible(bool visible);
    void setFavoriteActionVisible(bool visible);
    void setShareToFriendsActionVisible(bool visible);
    void setShareToForumActionVisible(bool visible);
    void setRefreshButtonVisible(bool visible);
    void setTitleVisible(bool visible);
    // With it set a clicked link goes to the owner instead of loading here.
    void setOpenUrlByLocal(bool byLocal) { m_openUrlByLocal = byLocal; }
    void showPage(int page);
    void updateNavigationButtons();

signals:
    void signal_titleChanged(QString title);
    void signal_Transmit();
    void signal_Favorite();
    void signal_ShareToFriends();
    void signal_ShareToForum();
    void signal_OpenUrlByLocal(QString url);
    void signal_mailShare(int maxCount);
    void signal_scheduleSelect(int maxCount);
    void signal_onLineDocShare(int maxCount);
    void signal_joinMeeting(int meetingType, QString meetingId);
    void signal_startMeeting(int meetingType, QString scheduleContent, QString defaultUserList);
    void signal_selectUserList(int personsLimited);
    void signal_shareMeetingToChat(int meetingType, QString preMeetingId);

public slots:
    virtual void slot_loadFinished(bool ok);
    virtual void slot_loadProgress(int progress);
    virtual void slot_loadTimeOut();
    virtual void slot_menuClicked(QAction *action);
    void slot_UrlClicked(QUrl url);
    void slot_UrlChanged(QString url);
    void slot_loadStarted();
    void slot_titleChanged(QString title);
    void slot_back();
    void slot_forward();
    void slot_refresh();
    void slot_showMenu();
    void slot_WebClickDownload(QNetworkRequest request);
    void on_readyRead();
    void replyFinished(QNetworkReply *reply);
    void slot_addObject();
    void slot_tryAgain();
    void slot_copyUrl();
    void slot_openWidthDefaultBrowser();
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);

protected:
    // The chrome's widgets, as both forms name them.
    struct Parts
    {
        QWidget *buttonWidget;
        QWidget *leftButtons;
        QWidget *rightButtons;
        CIconButtonEx *backButton;
        CIconButtonEx *forwardButton;
        CIconButtonEx *refreshButton;
        CIconButtonEx *menuButton;
        CIconButtonEx *copyButton;
        CIconButtonEx *openButton;
        QLabel *title;
        QLabel *loadingLabel;
        QLabel *failurePicture;
        QPushButton *tryAgainButton;
        QProgressBar *progress;
        QStackedWidget *stack;
        QMailCefView *view;
    };
    template<class Form> static Parts partsOf(Form *form)
    {
        return { form->buttonWidget,  form->widget_2,
                 form->widget_3,      form->backbutton,
                 form->forwardbutton, form->refreshbutton,
                 form->menuButton,    form->copyBtn,
                 form->openBtn,       form->webViewTitle,
                 form->lblLoading,    form->labelPic,
                 form->btnTryAgain,   form->webViewloadProgress,
                 form->stackedWidget, form->webEngineView };
    }

    BrowserChrome(int loadTimeoutMs, QWidget *parent);

    // Dresses the buttons and pages, wires the view and shows the loading page.
    void setUpChrome(const Parts &parts);
    // Loads the address, showing `firstPage` until the page answers.
    void startLoad(const QUrl &url, int firstPage);
    // A page that stays: the forward button goes and the title is fixed.
    void enterFixedPage(const QString &title);
    // Whether a clicked link is followed here at all (one connection either way).
    void setLinkClicksFollowed(bool followed);
    bool isFixedPage() const { return m_fixedPage; }

    void runGetShareMember(const QString &memberIds, const QString &roomId);
    void runSelectUserResult(const QString &text);
    // {"uid": id} for every part of the comma-separated ids, empty parts included.
    static Json::Value vcardsOf(const QString &memberIds);
    // A new PNG's path under the user's "starPic" folder, the folder made;
    // empty when there is no user or the folder cannot be made.
    static QString newStarPicturePath();
    // An address for the log: without its query, fragment and user part,
    // which may carry tickets.
    static QString loggableAddress(const QUrl &url);

    void resizeEvent(QResizeEvent *event) override;

    const Parts &parts() const { return m_parts; }
    QMailCefView *view() const { return m_parts.view; }
    CMenuEx *moreMenu() const { return m_moreMenu; }
    PageLoadGuard &loadGuard() { return m_loadGuard; }

private:
    void setActionInMenu(QAction *action, bool inMenu);
    void elideTitle();

    Parts m_parts {};
    QMovie *m_loadingMovie = nullptr;
    QNetworkReply *m_reply = nullptr;
    QIODevice *m_file = nullptr;
    CMenuEx *m_moreMenu = nullptr;
    QAction *m_transmitAction = nullptr;
    QAction *m_favoriteAction = nullptr;
    QAction *m_shareToFriendsAction = nullptr;
    QAction *m_shareToForumAction = nullptr;
    QString m_title;
    QString m_currentUrl;
    bool m_loading = false;
    bool m_openUrlByLocal = false;
    bool m_fixedPage = false;
    PageLoadGuard m_loadGuard;
};
