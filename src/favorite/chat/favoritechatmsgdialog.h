#pragma once

#include "chat/messageobjectchatmsgfavorite.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class CMenuEx;
class MessageData;
class FavoriteServiceMixData;
class QAction;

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
    // A file message (kinds 21, 22, 23, 25) as a card with its operations.
    void showFileMessage(const MessageData &message);
    // A chat picture the panel fetched for the favourite shown.
    void ReplacePic(const QString &fileName, const QString &fileId, bool success);
    // Appends a fragment, its web links in the link colour.
    void appendMessage(const QString &html);
    void applySkin();
    void setBubbleEnabled(bool enabled);

    static QString textMessageHtml(const QString &text);
    static QString messageTemplate();
    static QString fileTemplate();

    // The file card and its operations.
    QString fileCardHtml(const QString &sender, const QString &fileId, const QString &fileName,
                         qint64 size);
    void updateFavoriteFileStatus(const QString &status, const QString &localPath);
    void updateFavoriteFileProgress(const QString &progress);
    void updateFavoriteFileSpeed(const QString &speed);
    void startFileDownload(const QString &fileName, const QString &fileId,
                           const QString &localPath, const QString &fileSize,
                           const QString &sender);
    QString chooseSavePath(const QString &currentPath, const QString &fileName,
                           const QString &fileSize);
    bool hasDiskSpace(const QString &target, qint64 size);
    bool openFileChecked(const QString &path);
    bool openFolderChecked(const QString &path);
    void transmitFile(const QString &fileName, const QString &fileId, const QString &localPath,
                      const QString &fileSize);
    void copyFileTo(const QString &source, const QString &target);
    // The free name in `folder` for a received file; empty when every name up
    // to the bound is taken.
    static QString freeReceiveName(const QString &folder, const QString &fileName);
    // The folder received files go to, made when missing.
    static QString receiveFolder();
    // "{{@id|name}}" -> "@name".
    static void mentionsToText(QString &text);

    // What tests read.
    bool isPageLoaded() const { return m_loaded; }
    int loadRetries() const { return m_loadRetries; }
    QString linkColour() const { return m_linkColour; }
    QString followedFileId() const { return m_followedFileId; }
    QString pictureUnderMenu() const { return m_picturePath; }
    CMenuEx *contextMenu() const { return m_menu; }
    QAction *copyAction() const { return m_copyAction; }
    QAction *selectAllAction() const { return m_selectAllAction; }
    QAction *saveAsAction() const { return m_saveAsAction; }
    QWidget *view() const;
    // The page's folder in the user's data folder and the page itself.
    static QString pagePath();

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // Embedded in the panel the dialog is a page, not a window: Escape, which
    // the page passes up, closes nothing (closing would delete it under the
    // panel).
    void reject() override;

signals:
    void signal_downloadPicture(QString strFileId, QString strFileName);

private slots:
    void slot_loadFinished(bool _isFinished);
    void slot_scroll(bool isAtbottom);
    void slot_scrollOnTop();
    void slot_selectImage(QString strImageUrl);
    void slot_showImage(QString imagePath, QString strMessageId);
    void slot_downloadPic(QString strSessionId, QString strSequenceId, QString picName,
                          QString fileId, QString strSubDir, QString strSize);
    void WebMenuClick(QAction *action);
    void slot_processClipboard();
    void slot_openLink(QUrl url);
    void slot_onFileOperation(QString strOperationType, QString strFileName, QString strFileId,
                              QString strFilePath, QString strFileSize, QString strSender);
    void slot_onFileCanceled(QString strFileId);
    void slot_openClearFileUI();
    void slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString strErrorCode);
    void slot_favoriteFileDownloadProgress(QString strId, int nProgress, QString strSpeed);
    void showHtmlImg(QString imagePath, QString strResultHtml);
    void slot_htmlContextMenu(QString strSequenceId, QString strImageUrl, QString strSelectHtml,
                              QString strContent, QString strSelectedHtmlStructure,
                              QString strMessageID, int nIsSelfSend);
    void slot_getLinkInfoFinish(int code, QString strRoomId, int nStatus);
    void slot_updateServiceImage(bool bRes, qlonglong favoriteCode, QString &strObjectId,
                                 QString &path);

private:
    explicit FavoriteChatMsgDialog(QWidget *parent = nullptr);

    void loadPage();
    void initContextMenu();
    void connectViewSignals();
    void copyFromWebView();
    void savePictureAs();
    void requestLiveLinkInfo(const QString &roomId);
    void receiveFile(const QString &fileName, const QString &fileId, const QString &fileSize,
                     const QString &sender);
    void saveFileAs(const QString &fileName, const QString &fileId, const QString &pagePath,
                    const QString &fileSize, const QString &sender);
    // The page's path for a file id when it is the one recorded for it, else empty.
    static QString recordedPathFor(const QString &fileId, const QString &pagePath);
    static void showOfflineNotice(const QString &text);
    static void showMessageBox(const QString &title, const QString &text);
    // A local path a link names, accepted only inside the user's own folders.
    static bool isOwnFolderPath(const QString &path);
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
    MessageObjectChatMsgFavorite m_relay;
    CMenuEx *m_menu = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QString m_picturePath;
    QString m_selectedHtml;
    QString m_followedFileId;
    QString m_downloadFileId;
    QString m_downloadPath;
    QString m_downloadSpeed;
    QString m_downloadSender;
    QString m_linkColour;
    QStringList m_waitingCalls;
};
