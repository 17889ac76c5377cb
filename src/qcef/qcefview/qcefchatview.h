/*
 * Presents the chat page to the program as a set of signals, with a thin layer of overrides behind
 * them. A report from the page enters through one of the protected overrides, called by QCefView's
 * relay, and leaves as a signal; runJsProc is the way back into the page. Script calls fill a
 * signal's parameters by argument position, so the parameter order follows the order in which the
 * page passes its values. As so many parameters are strings, swapping two of them still compiles
 * and silently mixes up the values.
 */
#pragma once

#include "qcefview/qcefview.h"

#include <QStringList>

// The view of a chat's message page: the page's calls become its signals
// (numbered by JsSlotRegistry's chat-view table), and scripts go into the
// page. Exported for the plug-ins, which connect to and raise its signals.
class QCEFVIEW_EXPORT QCefChatView : public QCefView
{
    Q_OBJECT

public:
    // Leaves the view without a page until loadUrl is called.
    explicit QCefChatView(QWidget *parent = nullptr);
    // Makes the page within the constructor. The reports behind the signals are queued, so a
    // caller that connects right after construction, before the event loop runs again, misses none
    // of them.
    QCefChatView(bool flag, const QString &url, QWidget *parent = nullptr);
    // Starts on about:blank, ready for navigateToUrl or navigateToString.
    QCefChatView(bool flag, QWidget *parent = nullptr);
    ~QCefChatView() override;

    // Runs the script in the page; dropped before the page exists.
    void runJsProc(const QString &js);

signals:
    void loadStart();
    // True when PageViewSupport::loadSucceeded accepts the HTTP status; the status itself is not
    // passed on.
    void loadFinished(bool);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_mailShare(int nMaxCount);
    // Raised for pages made by loadUrl; the base does not connect popup reports for a page made in
    // a constructor.
    void signal_notifyBrowserPopup(const QString &target_url);
    // The reply to toHtmlImg: image is the text given to that call, content the HTML of the page.
    // It comes later, through the event loop.
    void signal_showHtmlImg(const QString &image, const QString &content);
    // False also when the page passes no argument.
    void signal_scroll(bool isAtBottom);
    void signal_scrollOnTop();
    // Seven values in the order the page passes them, with nIsSelfSend 0 when it is left out or
    // not a number.
    void signal_htmlContextMenu(const QString &strSequenceId, const QString &strImageUrl,
                                const QString &strSelectHtml, const QString &strContent,
                                const QString &strSelectedHtmlStructure,
                                const QString &strMessageID, int nIsSelfSend);
    void signal_onCopyComplete();
    void signal_serviceMessageMenu(const QString &strMessageId, const QString &strUrl,
                                   const QString &strSubIndex, const QString &strServiceType);
    void signal_selectImage(const QString &strImageUrl);
    // Filled from argument positions 1 and 2, as signal_biuvoice_progress is; the page's position
    // 0 is not passed on.
    void signal_voice_progress(const QString &voicePath, const QString &strProgress);
    // Taken from position 1 of the page's call, not from 0.
    void signal_stopOther(const QString &id);
    void signal_PlayAudioError();
    // Overloaded, so a connect by member pointer has to name the argument types. This form is
    // raised when the page passes exactly one argument.
    void signal_showImage(const QString &imagePath);
    // Raised for every other argument count, so strMessageId, and even imagePath, can be empty.
    void signal_showImage(const QString &imagePath, const QString &strMessageId);
    void signal_stopVoice();
    // The page's call does not raise it when its text is empty.
    void signal_showVcard(const QString &);
    // Raised by the same page call as signal_downVideoResource, when the second argument is
    // neither "video" nor "voice".
    void signal_uploadPic(const QString &strHref);
    void signal_downloadPic(const QString &strSessionId, const QString &strSequenceId,
                            const QString &picname, const QString &fileId, const QString &strSubDir,
                            const QString &strSize);
    void signal_downVideoResource(const QString &strResUrl);
    void signal_startDrag(const QString &iconPath, const QString &filepath);
    // A width or height the page omits is 0.
    void signal_dragPic(const QString &strPicPath, int nWidth, int nHeight);
    // Guarded like signal_showVcard: an empty path from the page raises nothing.
    void signal_onPicDbClick(const QString &filePath);
    void signal_ReSendToCloud(const QString &filePath);
    void signal_ReSendCloudFile(const QString &fileName, const QString &fileSize,
                                const QString &fileID);
    void signal_errorFileOpretion(const QString &fileOpr, const QString &strFileSavePath);
    void signal_DownLoadCloudFile(const QString &url, const QString &filename,
                                  const QString &filesize, const QString &fileId);
    void signal_retrySendMsg(const QString &strMsgId);
    void signal_chatHeadClicked(const QString &strJid, const QString &strMsgID,
                                const QString &strName);
    void signal_chatHeadDblClicked(const QString &strJid, const QString &strMsgID);
    void signal_invitFriend(const QString &strId, const QString &strJidList);
    void signal_onFileSaveToCloud(const QString &strFileType, const QString &strFileID,
                                  const QString &strFilePath);
    // The last two are the message type and the sender. signal_FileMessageSaveAs has the sender
    // where this one has the type, so the two lists are not interchangeable although both are ten
    // strings.
    void signal_FileMessageRecevie(const QString &strSessionId, const QString &strSequenceId,
                                   const QString &strMsgID, const QString &strFileName,
                                   const QString &strFileType, const QString &strFileID,
                                   const QString &strFileSize, const QString &strTime,
                                   const QString &strMsgType, const QString &strSenderJID);
    // Ends with the sender and the local path; there is no message type in it.
    void signal_FileMessageSaveAs(const QString &strSessionId, const QString &strSequenceId,
                                  const QString &strMsgID, const QString &strFileName,
                                  const QString &strFileType, const QString &strFileID,
                                  const QString &strFileSize, const QString &strTime,
                                  const QString &strSenderJID, const QString &strFileLocalPath);
    // Begins with the message id, without the session id that signal_FileMessageSaveToEmail puts
    // before it.
    void signal_FileMessageSaveToCloud(const QString &strMsgID, const QString &strFileName,
                                       const QString &strFileType, const QString &strFileID,
                                       const QString &strFileSize, const QString &strTime,
                                       const QString &strMsgType, const QString &strSenderJID);
    // Has a session id but no sequence id, so the message id is second.
    void signal_FileMessageSaveToEmail(const QString &strSessionId, const QString &strMsgID,
                                       const QString &strFileName, const QString &strFileType,
                                       const QString &strFileID, const QString &strFileSize,
                                       const QString &strTime, const QString &strMsgType,
                                       const QString &strSenderJID);
    // Same parameter list as signal_FileMessageSaveToEmail.
    void signal_FileMessageSaveMore(const QString &strSessionId, const QString &strMsgID,
                                    const QString &strFileName, const QString &strFileType,
                                    const QString &strFileID, const QString &strFileSize,
                                    const QString &strTime, const QString &strMsgType,
                                    const QString &strSenderJID);
    void signal_OpenFile(const QString &strMsgID, const QString &strFilePath);
    void signal_OpenDir(const QString &strMsgID, const QString &strFilePath);
    void signal_RecoverFile(const QString &strFileType, const QString &strFileID);
    void signal_debug(const QString &strText);
    // Agrees with signal_FileMessageRecevie up to strFileSize; the message type then follows with
    // no time before it, and the file path ends the list.
    void signal_TransmitFile(const QString &strSessionId, const QString &strSequenceId,
                             const QString &strMsgID, const QString &strFileName,
                             const QString &strFileType, const QString &strFileID,
                             const QString &strFileSize, const QString &strMsgType,
                             const QString &strFilePath);
    void signal_ReDownLoadVideo(const QString &strMsgID);
    void signal_ClickShowBurnMsg(const QString &strMsgID, const QString &strContent,
                                 const QString &strSendJid, const QString &strSequence);
    void signal_openLinkUrl(const QString &strLinkUrl);
    void signal_showAtReaders(const QString &strSquenceId);
    void signal_openServiceLinkUrl(const QString &strMsgId, const QString &strLinkUrl,
                                   const QString &strType);
    void signal_openServiceVcard(const QString &strServiceCode);
    void signal_showVoteDetail(const QString &strMsgId, const QString &strVoteId);
    void signal_showVoteMenu(const QString &strMsgId, const QString &strVoteId,
                             const QString &strSeqId);
    void signal_openTopic(const QString &strTopicId);
    void signal_replyTopic(const QString &strTopicId, const QString &strTopicName);
    void signal_showMergeMessageInfo(const QString &strMsgId, const QString &strSequenceId);
    // The two types are numbers at positions 3 and 4, 0 when missing; strUIdList is one text and
    // is not split here.
    void signal_passJoinMucValidate(const QString &strRoomId, const QString &strSequenceId,
                                    const QString &strUIdList, int nValidateType, int nSourceType,
                                    const QString &strReqId);
    void signal_recallMessageUIDealFail(const QString &strMsgId, const QString &strRecallContent);
    // strStatus stays text, while nAuthType is converted to a number.
    void signal_addFriendRequestInfo(const QString &strInviteRequestId, const QString &strUserId,
                                     const QString &strNickName, const QString &strHeadImagePath,
                                     const QString &strCompanyName,
                                     const QString &strRequestReasion, const QString &strStatus,
                                     int nAuthType);
    void signal_passAddFriendRequest(const QString &strInviteRequestId,
                                     const QString &strInviteUserId,
                                     const QString &strInviteUserName);
    // strIsAgree is the page's text, not a bool, so its meaning is left to the receiver.
    void signal_agreeOrCancelOpenServ(const QString &strRequestId, const QString &strServiceCode,
                                      const QString &strServiceType, const QString &strIsAgree);
    // Service code and request id stand in the opposite order to signal_agreeOrCancelOpenServ.
    void signal_srvComfirmApply(const QString &strServiceCode, const QString &strRequestId,
                                const QString &strSequence, const QString &strIsAgree);
    void signal_PlayBiuAudiu(const QString &strMessageId);
    void signal_biuvoice_progress(const QString &strId, const QString &time);
    void signal_inviteAddFriend(const QString &strId);
    // 0 when the page passes nothing or something that is not a number.
    void signal_posMention(int);
    void signal_appendHistoryMsg(bool);
    void signal_appendOfflineMsg(bool);
    void signal_vedioClick(const QString &strHref);
    void signal_playVoice(const QString &strMessageId, const QString &strSequence,
                          const QString &strPath, const QString &strTime);
    void signal_ReCallP2P(const QString &strCallType);
    // bIsAdd is false when the page leaves out the second argument.
    void signal_onSelectMsg(const QString &strMsgId, bool bIsAdd);
    void signal_onSelectMoreMsg(int nMaxCount);
    void signal_onMailOpera(const QString &strMailId, const QString &strOperaLnk,
                            const QString &strOperaType);
    void signal_newMsgLabelClicked();
    void signal_closeAnnounceWidget();
    void signal_showAnnounceWidget();
    // A non-const reference: a directly connected slot can change the sender's own list. Qt cannot
    // queue an argument of this type, so a queued connection does not deliver it.
    void signal_playvoiceList(QStringList &strMsgIdList);
    void signal_clearWebEnd();
    void signal_webViewLoadFinished();
    void signal_showFriendDynamic(const QString &uid, const QString &nick);
    void signal_onFileOperation(const QString &strOperationType, const QString &strFileName,
                                const QString &strFileId, const QString &strFilePath,
                                const QString &strFileSize, const QString &strSender);
    void signal_onFileCanceled(const QString &strFileId);
    void signal_openOnlineDocMsg(const QString &strUrl);
    void signal_mutualTrust(const QString &strReqId, const QString &strCompanyCode,
                            const QString &strMsgId);
    // Four numbers after the room id, each 0 when not passed; a receiver cannot tell that from a 0
    // the page did pass.
    void signal_enterLiveShow(const QString &strRoomId, int nType, int nMeetingType,
                              int nMeetingRoomType, int nMeetingMode);
    void signal_showDuuDetail(const QString &strSessionId);
    void signal_deleteDuuRply(const QString &strSeqId);
    void signal_openMucOnlineDocMsg(const QString &strId);
    void signal_cardfiledownload(const QString &strFileId, const QString &strFileName,
                                 const QString &strFileSize, const QString &strDocId);
    void signal_cardbtnclicked(const QString &strMsgId);
    void signal_mucNoticeDetail(int nDataType, const QString &strUrl);
    void signal_cardclicked(const QString &strUrl, const QString &strPcUrl,
                            const QString &strMobUrl);

protected:
    // Overrides of the base's slots, reached through its meta-object: the
    // class adds no slots of its own.
    void onLoadStart() override;
    // The base has already connected the slots that these override. Connecting them again in this
    // class would run them twice for one report.
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    // Neither this nor the signals it raises return a value to the page; a reply has to go in as a
    // script through runJsProc.
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString &target_url) override;
    void showHtmlImg(const QString &image, const QString &content) override;
};
