#pragma once

#include "feed/favoritedynamicpage.h"
#include "feed/messageobjectfavorite.h"
#include "records/account/sysuidata.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class CMenuEx;
class QAction;
class QTimer;


namespace Ui {
class FavoriteDynamicDialog;
}

// The favourited colleague-circle post, shown in the favourites panel's post
// page: one browser view on "index/favoriteDynamicIndex.html". The feed post
// manager's renders and downloads become calls of the page's script; the
// page's links, picture viewer requests and menus come back here. One dialog
// per process: instance() makes it, the panel embeds it.
class FavoriteDynamicDialog : public QDialog, public FavoriteDynamicPage
{
    Q_OBJECT

public:
    // The dialog, made (without a parent) when there is none. Returns at once:
    // the page loads behind it, and calls made meanwhile wait in the view.
    static FavoriteDynamicDialog *instance();
    // The dialog when it exists; never makes one.
    static FavoriteDynamicDialog *existing();

    explicit FavoriteDynamicDialog(QWidget *parent = nullptr);
    ~FavoriteDynamicDialog() override;

    // FavoriteDynamicPage
    void showDynamicResult(const QString &html, const QString &postId, bool ok, QString lastId,
                           bool noAccess) override;
    void prependMessage(const QString &html) override;
    void appendComment(const QString &key, const QString &html, const QString &elementId,
                       bool flag) override;
    void refreshPic(const QString &name, const QString &url) override;
    void updatePhoto(const QString &url, const QString &name) override;
    void updateVedioImg(const QString &fileId, const QString &path) override;
    void showUserAuthorityError(QString code) override;

    void setTopicPhoto(const QString &topicId, const QString &avatarPath);
    void changSkin();
    void playVideo(const QString &id, const QString &path, const QString &rotate);
    // False when connected; otherwise shows the offline notice and returns true.
    bool promptIfOffline();

    void initPage();
    void refreshPage();
    void addTopic(const QString &first, const QString &second);
    void closeCommentComment(const QString &id);
    void showVoteInfo(const QString &first, const QString &second, const QString &third,
                      const QString &fourth);
    QString currentPageKey() const { return m_pageKey; }
    void downloadVideoPhoto(const QString &id, const QString &fileName);

    bool isPageLoaded() const { return m_pageLoaded; }
    MessageObjectFavorite *messageObject() { return &m_messageObject; }
    QString picturePath() const { return m_picturePath; }
    QString selectedText() const { return m_selectedText; }
    CMenuEx *pictureMenu() const { return m_picMenu; }
    CMenuEx *textMenu() const { return m_textMenu; }

    // The viewer's list: the double-click pictures of the page's HTML whose
    // local files exist, in document order, duplicates kept.
    static QStringList getHtmlPictures(const QString &html);
    // The page calls that show a result for the page key: showLoading('0'),
    // then the post, or the text of an empty or failed page, or nothing more.
    static QStringList resultScripts(const QString &pageKey, const QString &myId,
                                     const QString &html, const QString &postId, bool ok,
                                     const QString &lastId, bool noAccess);
    // The rotation text as quarter turns: 270 is 3, 45 is 0, no number is 0.
    static int quarterTurns(const QString &rotate);

signals:
    void slot_webviewScroll();

private slots:
    void slot_loadFinished(bool isFinished);
    void slot_clickMainHeadLabel();
    void slot_topicListViewClicked(QString topicId);
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_showVcard(QString uid);
    void slot_showChatDialog(QString uid);
    void slot_openLink(QUrl url);
    void slot_updateFriendInfo(QString jid);
    void slot_picMenuClick(QAction *action);
    void slot_textMenuClick(QAction *action);
    void slot_showImageMenu(QString picPath);
    void slot_showTextMenu(QString selectedText, QString id);
    void slot_reportMenuClick(QAction *action);
    void slot_SkinChange(SysUIData skindata);
    void slot_viewImage(QString strPicPath);
    void slot_timeout();
    void slot_updateFrdHead(QString uid, QString path);
    void slot_notifyWindowsSize();
    void slot_showShareTopic(QString topicId);
    void slot_refreashMenuClick(QAction *action);
    void slot_voteMenuClick(QAction *action);
    void slot_PlayAudioError();
    void slot_getVoteStatusFinished(int nStatus, QString strVoteId);
    void slot_hideDynamicScroll();
    void slot_videoDownloadEnded(QString path, bool present);

public slots:
    void slot_showMoments();
    void showHtmlImg(QString strPicPath, QString strResultHtml);
    void slot_showShareLink(QString strLink);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initConnections();
    void createMenus();
    void loadPage();
    void runJs(const QString &script);
    // Opens a link from the page in the desktop's browser: web addresses only.
    void openOutsideLink(const QString &link);
    // The topic or user the link names: the text before the first "|".
    static QString firstField(const QString &rest);
    void openUserPosts(const QString &userId);
    void openTopic(const QString &topicId);

    Ui::FavoriteDynamicDialog *m_ui;
    CMenuEx *m_picMenu = nullptr;
    CMenuEx *m_textMenu = nullptr;
    QAction *m_lookupAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    int m_chosenVoteAction = 0;
    bool m_pageLoaded = false;
    // The video the user asked to fetch again, played when it arrives.
    struct PendingVideo
    {
        QString id;
        QString path;
        QString rotate;
    };
    PendingVideo m_pendingVideo;
    QString m_pageKey;
    QString m_picturePath;
    QString m_selectedText;
    QString m_textElementId;
    QTimer *m_timer = nullptr;
    bool m_authorityPromptOpen = false;
    QWidget *m_dimmingOverlay = nullptr;
    QString m_voteId;
    QString m_voteName;
    QString m_voteDescription;
    QString m_voteCreatorId;
    bool m_voteShareMode = false;
    bool m_pageRequested = false;
    bool m_loadPending = false;
    QStringList m_waitingScripts;
    QString m_styleTemplate;
    MessageObjectFavorite m_messageObject;
};
