/*
 * Passes requests on as Qt signals with their arguments unchanged and in the same order. No state
 * is kept between calls, so a request with no listener connected is simply lost. Not every slot
 * has an effect outside: the end of the page load and the menu request are dropped here, and an
 * error text goes to the log.
 */
#include "chat/messageobjectchatmsgfavorite.h"

#include "log/clogmanger.h"

MessageObjectChatMsgFavorite::MessageObjectChatMsgFavorite(QObject *parent)
    : QObject(parent)
{ }

MessageObjectChatMsgFavorite::~MessageObjectChatMsgFavorite() = default;

// There is no signal for the end of the load, so a listener cannot learn of it through this
// object.
void MessageObjectChatMsgFavorite::slot_webViewLoadFinished() { }

void MessageObjectChatMsgFavorite::slot_scroll(bool isAtBottom)
{
    emit signal_scroll(isAtBottom);
}

void MessageObjectChatMsgFavorite::slot_scrollOnTop()
{
    emit signal_scrollOnTop();
}

// The dialog takes the menu request from its view.
void MessageObjectChatMsgFavorite::slot_htmlContextMenu(QString, QString, QString) { }

void MessageObjectChatMsgFavorite::slot_selectImage(QString strImageUrl)
{
    emit signal_selectImage(strImageUrl);
}

void MessageObjectChatMsgFavorite::slot_showImage(QString imagePath, QString strMessageId)
{
    emit signal_showImage(imagePath, strMessageId);
}

void MessageObjectChatMsgFavorite::slot_downloadPic(QString strSessionId, QString strSequenceId,
                                                    QString picname, QString fileId)
{
    emit signal_downloadPic(strSessionId, strSequenceId, picname, fileId);
}

void MessageObjectChatMsgFavorite::slot_showFriendDynamic(QString uid, QString nick)
{
    emit signal_showFriendDynamic(uid, nick);
}

// All six arguments are QString, so a swapped pair would still compile; keep the order equal to
// the signal's declaration.
void MessageObjectChatMsgFavorite::slot_onFileOperation(QString strOperationType,
                                                        QString strFileName, QString strFileId,
                                                        QString strFilePath, QString strFileSize,
                                                        QString strSender)
{
    emit signal_onFileOperation(strOperationType, strFileName, strFileId, strFilePath, strFileSize,
                                strSender);
}

void MessageObjectChatMsgFavorite::slot_onFileCanceled(QString strFileId)
{
    emit signal_onFileCanceled(strFileId);
}

// Writes to the debug log and emits nothing.
void MessageObjectChatMsgFavorite::slot_showErrorMsg(QString strError)
{
    IMLOG_DEBUG << "MessageObjectChatMsgFavorite::slot_showErrorMsg strError" << strError;
}
