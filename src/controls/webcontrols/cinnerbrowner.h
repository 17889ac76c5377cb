#pragma once

#include "browserchrome.h"
#include "innerwebobject.h"

#include <QUrl>

namespace Ui {
class CInnerBrowner;
}

// The in-app browser panel: the browser chrome over a mail-kind page view. A
// load that does not end within 20 s is stopped. The page's requests reach the
// owner as signals; the owner's answers go to the page as scripts.
class CInnerBrowner : public BrowserChrome
{
    Q_OBJECT

public:
    explicit CInnerBrowner(QWidget *parent = nullptr);
    ~CInnerBrowner() override;

    void loadUrl(const QUrl &url);

    void setMoreButtonVisible(bool visible);
    void updateMenuButton();
    void setButtonWidgetVisible(bool visible);
    void setUrlButtonsVisible(bool visible);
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
    void signal_AttachmentDownLoad(QString url, QString fileName);
    void signal_notifyBrowserPopup(QString url);
    void signal_loadFinished(bool ok);
    void signal_openGloryHall(QString url);

public slots:
    void slot_loadFinished(bool ok) override;
    void slot_loadProgress(int progress) override;
    void slot_loadTimeOut() override;
    void slot_notifyBrowserPopup(QString url);

private:
    Ui::CInnerBrowner *ui;
    InnerWebObject m_webObject;
};
