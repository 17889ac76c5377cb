#pragma once

#include <QObject>
#include <QString>

// The chat-message page's object as the page sees it: each slot passes the
// page's request on as the signal of the same name. The dialog owns one and
// listens to its view's signals of the same names instead.
class MessageObjectChatMsgFavorite : public QObject
{
    Q_OBJECT

public:
    explicit MessageObjectChatMsgFavorite(QObject *parent = nullptr);
    ~MessageObjectChatMsgFavorite() override;

signals:
    void signal_scroll(bool isAtBottom);
    void signal_scrollOnTop();
    void signal_htmlContextMenu(QString strSequenceId, QString strImageUrl, QString strSelectHtml);
    void signal_selectImage(QString strImageUrl);
    void signal_showImage(QString imagePath, QString strMessageId);
    void signal_downloadPic(QString strSessionId, QString strSequenceId, QString picname,
                            QString fileId);
    void signal_showFriendDynamic(QString uid, QString nick);
    void signal_onFileOperation(QString strOperationType, QString strFileName, QString strFileId,
                                QString strFilePath, QString strFileSize, QString strSender);
    void signal_onFileCanceled(QString strFileId);

public slots:
    void slot_webViewLoadFinished();
    void slot_scroll(bool isAtBottom);
    void slot_scrollOnTop();
    void slot_htmlContextMenu(QString strSequenceId, QString strImageUrl, QString strSelectHtml);
    void slot_selectImage(QString strImageUrl);
    void slot_showImage(QString imagePath, QString strMessageId);
    void slot_downloadPic(QString strSessionId, QString strSequenceId, QString picname,
                          QString fileId);
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_onFileOperation(QString strOperationType, QString strFileName, QString strFileId,
                              QString strFilePath, QString strFileSize, QString strSender);
    void slot_onFileCanceled(QString strFileId);
    void slot_showErrorMsg(QString strError);
};
