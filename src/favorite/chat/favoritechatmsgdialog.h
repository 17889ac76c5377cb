#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class MessageData;
class FavoriteServiceMixData;

namespace Ui {
class FavoriteChatMsgDialog;
}

// The favourites panel's chat-message page: a stored chat message or a mixed
// service message shown in the embedded chat page ("/index/index.html" in the
// user's data folder), filled by page-script calls. Pictures missing on disk
// show a placeholder until the panel (chat pictures) or the dialog (service
// pictures) fetched them. One per process (instance), put into the panel's
// chat-message page.
class FavoriteChatMsgDialog : public QDialog
{
    Q_OBJECT

public:
    static FavoriteChatMsgDialog *instance();
    ~FavoriteChatMsgDialog() override;

    // Empties the page (only once it loaded).
    void clearWeb();
    // A text, rich-text, picture or mixed chat message (kinds 1 to 4), its body
    // already rendered to HTML.
    void showTextMessage(const MessageData &message);
    void showServiceMixMessage(const FavoriteServiceMixData &message);
    // A chat picture the panel fetched for the favourite shown.
    void ReplacePic(const QString &fileName, const QString &fileId, bool success);
    // Appends a fragment, its web links in the link colour.
    void appendMessage(const QString &html);
    void applySkin();
    void setBubbleEnabled(bool enabled);

    static QString textMessageHtml(const QString &text);
    static QString messageTemplate();
    // "{{@id|name}}" -> "@name".
    static void mentionsToText(QString &text);

    // What tests read.
    bool isPageLoaded() const { return m_loaded; }
    int loadRetries() const { return m_loadRetries; }
    QString linkColour() const { return m_linkColour; }
    QWidget *view() const;
    // The page's folder in the user's data folder and the page itself.
    static QString pagePath();

signals:
    void signal_downloadPicture(QString strFileId, QString strFileName);

private slots:
    void slot_loadFinished(bool _isFinished);
    void slot_downloadPic(QString strSessionId, QString strSequenceId, QString picName,
                          QString fileId, QString strSubDir, QString strSize);
    void slot_openLink(QUrl url);
    void slot_updateServiceImage(bool bRes, qlonglong favoriteCode, QString &strObjectId,
                                 QString &path);

private:
    explicit FavoriteChatMsgDialog(QWidget *parent = nullptr);

    void loadPage();
    void onPageReady();
    void runPageCall(const QString &call);
    static QString computeLinkColour();
    // The program's page, copied beside the user's pictures when missing or changed.
    static bool installPage();

    Ui::FavoriteChatMsgDialog *ui;
    bool m_loaded = false;
    bool m_bubble = false;
    int m_loadRetries = 0;
    bool m_viewConnected = false;
    QString m_linkColour;
    QStringList m_waitingCalls;
};
