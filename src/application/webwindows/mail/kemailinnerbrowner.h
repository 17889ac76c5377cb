#pragma once

#include "browserchrome.h"
#include "mail/kemailinnerwebobject.h"

#include <QString>
#include <QUrl>

namespace Ui {
class KeMailInnerBrowner;
}

// The browser chrome of the mail popup and the mail, calendar and document
// container. A load that does not end within 60 s is stopped. The page's
// requests leave as the chrome's signals; the owner's answers go to the page
// as script calls or JSON results. A page's popup opens a mail popup window.
class KeMailInnerBrowner : public BrowserChrome
{
    Q_OBJECT

public:
    explicit KeMailInnerBrowner(QWidget *parent = nullptr);
    ~KeMailInnerBrowner() override;

    void loadUrl(QUrl url);
    void setButtonBarVisible(bool visible);
    void setButtonBarTransparent();
    void setButtonBarTinted();
    void setMenuActionsVisible(bool visible);
    void setMenuButtonVisible(bool visible);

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
    void signal_AttachmentDownLoad(QString strResourceFileName, QString strUrl);
    void signal_isExpanded(bool bIsExpanded);
    void signal_noticeMessage(QString strMessage);
    void signal_startMailShareUI(int nMaxCount);
    void signal_startScheduleSelectUI(int nMaxCount);
    void signal_startSelectUserUI(int iPersonsLimited);
    void signal_startOnlineDocShareUI(int nMaxCount);

private slots:
    void slot_loadProgress(int iProgress) override;
    void slot_menuClicked(QAction *pAction) override;
    void slot_UrlChanged(QUrl url);
    void slot_notifyBrowserPopup(QString target_url);
    void slot_openLink(QUrl url);

private:
    using BrowserChrome::slot_UrlChanged;

    Ui::KeMailInnerBrowner *ui;
    QAction *m_openDefaultAction = nullptr;
    QAction *m_copyUrlAction = nullptr;
    KeMailInnerWebObject m_webObject;
};
