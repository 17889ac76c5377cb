#include "qcefview/jsslotregistry.h"

#include <QStringList>

#include <algorithm>

JsSlotRegistry *JsSlotRegistry::instance()
{
    // Built by the first caller; others wait for it.
    static JsSlotRegistry registry;
    return &registry;
}

JsSlotRegistry::JsSlotRegistry()
{
    fill(&m_chatView,
         { QStringLiteral("slot_webViewLoadFinished"),
           QStringLiteral("slot_scroll"),
           QStringLiteral("slot_scrollOnTop"),
           QStringLiteral("slot_htmlContextMenu"),
           QStringLiteral("slot_onCopyComplete"),
           QStringLiteral("slot_serviceMessageMenu"),
           QStringLiteral("slot_selectImage"),
           QStringLiteral("slot_stopVoice"),
           QStringLiteral("slot_playVoice"),
           QStringLiteral("slot_playBiuVoice"),
           QStringLiteral("slot_biuvoice_progress"),
           QStringLiteral("slot_voice_progress"),
           QStringLiteral("slot_stopOther"),
           QStringLiteral("slot_showImage"),
           QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_uploadPic"),
           QStringLiteral("slot_downloadPic"),
           QStringLiteral("slot_startDrag"),
           QStringLiteral("slot_dragPic"),
           QStringLiteral("slot_onPicDbClick"),
           QStringLiteral("slot_ReSendToCloud"),
           QStringLiteral("slot_ReSendCloudFile"),
           QStringLiteral("slot_errorFileOpretion"),
           QStringLiteral("slot_DownLoadCloudFile"),
           QStringLiteral("slot_retrySendMsg"),
           QStringLiteral("slot_chatHeadClicked"),
           QStringLiteral("slot_chatHeadDblClicked"),
           QStringLiteral("slot_invitFriend"),
           QStringLiteral("slot_onFileSaveToCloud"),
           QStringLiteral("slot_FileMessageRecevie"),
           QStringLiteral("slot_FileMessageSaveAs"),
           QStringLiteral("slot_FileMessageSaveToCloud"),
           QStringLiteral("slot_FileMessageSaveToEmail"),
           QStringLiteral("slot_FileMessageSaveMore"),
           QStringLiteral("slot_OpenFile"),
           QStringLiteral("slot_OpenDir"),
           QStringLiteral("slot_RecoverFile"),
           QStringLiteral("slot_TransmitFile"),
           QStringLiteral("slot_ReDownLoadVideo"),
           QStringLiteral("slot_ClickShowBurnMsg"),
           QStringLiteral("slot_openLinkUrl"),
           QStringLiteral("slot_showAtReaders"),
           QStringLiteral("slot_openServiceLinkUrl"),
           QStringLiteral("slot_openServiceVcard"),
           QStringLiteral("slot_showVoteDetail"),
           QStringLiteral("slot_showVoteMenu"),
           QStringLiteral("slot_openTopic"),
           QStringLiteral("slot_replyTopic"),
           QStringLiteral("slot_showMergeMessageInfo"),
           QStringLiteral("slot_passJoinMucValidate"),
           QStringLiteral("slot_recallMessageUIDealFail"),
           QStringLiteral("slot_addFriendRequestInfo"),
           QStringLiteral("slot_passAddFriendRequest"),
           QStringLiteral("slot_agreeOpenServ"),
           QStringLiteral("slot_srvComfirmApply"),
           QStringLiteral("slot_notifyDingVoiceDown"),
           QStringLiteral("slot_inviteAddFriend"),
           QStringLiteral("slot_posMention"),
           QStringLiteral("slot_appendOfflineMsg"),
           QStringLiteral("slot_vedioClick"),
           QStringLiteral("slot_recallP2P"),
           QStringLiteral("slot_onSelectMsg"),
           QStringLiteral("slot_onSelectMoreMsg"),
           QStringLiteral("slot_onMailOpera"),
           QStringLiteral("slot_newMsgLabelClicked"),
           QStringLiteral("slot_closeAnnounceWidget"),
           QStringLiteral("slot_showAnnounceWidget"),
           QStringLiteral("slot_showErrorMsg"),
           QStringLiteral("slot_clearWebEnd"),
           QStringLiteral("slot_showFriendDynamic"),
           QStringLiteral("slot_onFileOperation"),
           QStringLiteral("slot_onFileCanceled"),
           QStringLiteral("slot_openOnlineDocMsg"),
           QStringLiteral("slot_mutualTrust"),
           QStringLiteral("slot_enterLiveShow"),
           QStringLiteral("slot_showDuuDetail"),
           QStringLiteral("slot_deleteDuuRply"),
           QStringLiteral("slot_openMucOnlineDocMsg"),
           QStringLiteral("slot_cardfiledownload"),
           QStringLiteral("slot_cardbtnclicked"),
           QStringLiteral("slot_mucNoticeDetail"),
           QStringLiteral("slot_cardclicked") });
    fill(&m_chatRecord,
         { QStringLiteral("slot_webViewLoadFinished"),
           QStringLiteral("slot_htmlContextMenu"),
           QStringLiteral("slot_serviceMessageMenu"),
           QStringLiteral("slot_selectImage"),
           QStringLiteral("slot_showImage"),
           QStringLiteral("slot_stopVoice"),
           QStringLiteral("slot_playVoice"),
           QStringLiteral("slot_voice_progress"),
           QStringLiteral("slot_stopOther"),
           QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_onPicDbClick"),
           QStringLiteral("slot_FileMessageRecevie"),
           QStringLiteral("slot_FileMessageSaveAs"),
           QStringLiteral("slot_FileMessageSaveToCloud"),
           QStringLiteral("slot_FileMessageSaveToEmail"),
           QStringLiteral("slot_FileMessageSaveMore"),
           QStringLiteral("slot_OpenFile"),
           QStringLiteral("slot_OpenDir"),
           QStringLiteral("slot_RecoverFile"),
           QStringLiteral("slot_downloadPic"),
           QStringLiteral("slot_showMenu"),
           QStringLiteral("slot_locateMsg"),
           QStringLiteral("slot_debug"),
           QStringLiteral("slot_onFileSaveToCloud"),
           QStringLiteral("slot_TransmitFile"),
           QStringLiteral("slot_ReDownLoadVideo"),
           QStringLiteral("slot_ClickShowBurnMsg"),
           QStringLiteral("slot_openLinkUrl"),
           QStringLiteral("slot_openServiceLinkUrl"),
           QStringLiteral("slot_openServiceVcard"),
           QStringLiteral("slot_showVoteDetail"),
           QStringLiteral("slot_showVoteMenu"),
           QStringLiteral("slot_openTopic"),
           QStringLiteral("slot_replyTopic"),
           QStringLiteral("slot_showMergeMessageInfo"),
           QStringLiteral("slot_passJoinMucValidate"),
           QStringLiteral("slot_addFriendRequestInfo"),
           QStringLiteral("slot_passAddFriendRequest"),
           QStringLiteral("slot_vedioClick"),
           QStringLiteral("slot_agreeOpenServ"),
           QStringLiteral("slot_srvComfirmApply"),
           QStringLiteral("slot_recallP2P"),
           QStringLiteral("slot_onMailOpera"),
           QStringLiteral("slot_openOnlineDocMsg"),
           QStringLiteral("slot_mutualTrust"),
           QStringLiteral("slot_enterLiveShow"),
           QStringLiteral("slot_showDuuDetail"),
           QStringLiteral("slot_openMucOnlineDocMsg"),
           QStringLiteral("slot_cardfiledownload"),
           QStringLiteral("slot_cardbtnclicked"),
           QStringLiteral("slot_mucNoticeDetail"),
           QStringLiteral("slot_cardclicked") });
    // The chat sub-pages: one numbering for the four tables.
    fill(&m_announce,
         { QStringLiteral("slot_editContent"), QStringLiteral("slot_deleteContent"),
           QStringLiteral("slot_scrollToBottom"), QStringLiteral("slot_showMenu"),
           QStringLiteral("slot_showReadList") });
    fill(&m_userForm,
         { QStringLiteral("slot_onFileDblClicked"), QStringLiteral("slot_onDownLoadFile"),
           QStringLiteral("slot_onCancelDownLoadFile"), QStringLiteral("slot_onOpenFile") },
         5);
    fill(&m_mergeMsg,
         { QStringLiteral("slot_scrollToBottom"), QStringLiteral("slot_showMenu"),
           QStringLiteral("slot_showImage"), QStringLiteral("slot_chatHeadClicked"),
           QStringLiteral("slot_selectImage"), QStringLiteral("slot_downloadPic") },
         10);
    fill(&m_burnMsg,
         { QStringLiteral("slot_showImage"), QStringLiteral("slot_playVoice"),
           QStringLiteral("slot_showVcard"), QStringLiteral("slot_voice_progress"),
           QStringLiteral("slot_showHeight"), QStringLiteral("slot_stopVoice"),
           QStringLiteral("slot_downloadPic") },
         16);
    fill(&m_forum,
         { QStringLiteral("slot_showFriendDynamic"),
           QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_showChatDialog"),
           QStringLiteral("slot_praise"),
           QStringLiteral("slot_sendComment"),
           QStringLiteral("slot_deleteComment"),
           QStringLiteral("slot_deleteDynamic"),
           QStringLiteral("slot_selectEmotion"),
           QStringLiteral("slot_getCommentContent"),
           QStringLiteral("slot_publish"),
           QStringLiteral("slot_selectFriend"),
           QStringLiteral("slot_scrollToBottom"),
           QStringLiteral("slot_viewImage"),
           QStringLiteral("slot_inputOnPaste"),
           QStringLiteral("slot_showOperateMenu"),
           QStringLiteral("slot_showImageMenu"),
           QStringLiteral("slot_showTextMenu"),
           QStringLiteral("slot_showInputMenu"),
           QStringLiteral("slot_showInputContent"),
           QStringLiteral("slot_showDynamicDetail"),
           QStringLiteral("slot_saveImage"),
           QStringLiteral("slot_showShareTopic"),
           QStringLiteral("slot_showShareService"),
           QStringLiteral("slot_hideMaskWidget"),
           QStringLiteral("slot_showTreatMenu"),
           QStringLiteral("slot_getFocus"),
           QStringLiteral("slot_refreashPage"),
           QStringLiteral("slot_showVedio"),
           QStringLiteral("slot_downloadVedioPhoto"),
           QStringLiteral("slot_showPersonInfo"),
           QStringLiteral("slot_hidePersonInfo"),
           QStringLiteral("slot_showVotePage"),
           QStringLiteral("slot_showVoteMenu"),
           QStringLiteral("slot_showVoteDetail"),
           QStringLiteral("slot_showVedioMenu"),
           QStringLiteral("slot_showNoContent"),
           QStringLiteral("slot_downImage"),
           QStringLiteral("slot_showShareLink"),
           QStringLiteral("slot_showTopicalDetail"),
           QStringLiteral("slot_showPushForumDynamicWidget"),
           QStringLiteral("slot_showCanNotCommentTip"),
           QStringLiteral("slot_closePromptDialog") });
    fill(&m_dynamic,
         { QStringLiteral("slot_showFriendDynamic"),  QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_showChatDialog"),     QStringLiteral("slot_praise"),
           QStringLiteral("slot_sendComment"),        QStringLiteral("slot_deleteComment"),
           QStringLiteral("slot_deleteDynamic"),      QStringLiteral("slot_selectEmotion"),
           QStringLiteral("slot_getCommentContent"),  QStringLiteral("slot_publish"),
           QStringLiteral("slot_showNoticePage"),     QStringLiteral("slot_selectTopic"),
           QStringLiteral("slot_selectFriend"),       QStringLiteral("slot_selectImage"),
           QStringLiteral("slot_scrollToBottom"),     QStringLiteral("slot_viewImage"),
           QStringLiteral("slot_inputOnPaste"),       QStringLiteral("slot_showImageMenu"),
           QStringLiteral("slot_showTextMenu"),       QStringLiteral("slot_showInputMenu"),
           QStringLiteral("slot_showInputContent"),   QStringLiteral("slot_showDynamicDetail"),
           QStringLiteral("slot_saveImage"),          QStringLiteral("slot_showShareTopic"),
           QStringLiteral("slot_showShareService"),   QStringLiteral("slot_hideMaskWidget"),
           QStringLiteral("slot_showTreatMenu"),      QStringLiteral("slot_getFocus"),
           QStringLiteral("slot_refreashPage"),       QStringLiteral("slot_showVedio"),
           QStringLiteral("slot_downloadVedioPhoto"), QStringLiteral("slot_showPersonInfo"),
           QStringLiteral("slot_hidePersonInfo"),     QStringLiteral("slot_showVotePage"),
           QStringLiteral("slot_showVoteMenu"),       QStringLiteral("slot_showVoteDetail"),
           QStringLiteral("slot_showVedioMenu"),      QStringLiteral("slot_showNoContent"),
           QStringLiteral("slot_downImage"),          QStringLiteral("slot_showShareLink") });
    fill(&m_favorDynamic,
         { QStringLiteral("slot_showFriendDynamic"),  QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_showChatDialog"),     QStringLiteral("slot_showNoticePage"),
           QStringLiteral("slot_viewImage"),          QStringLiteral("slot_inputOnPaste"),
           QStringLiteral("slot_showImageMenu"),      QStringLiteral("slot_showTextMenu"),
           QStringLiteral("slot_saveImage"),          QStringLiteral("slot_showShareTopic"),
           QStringLiteral("slot_showShareService"),   QStringLiteral("slot_hideMaskWidget"),
           QStringLiteral("slot_showTreatMenu"),      QStringLiteral("slot_getFocus"),
           QStringLiteral("slot_refreashPage"),       QStringLiteral("slot_showVedio"),
           QStringLiteral("slot_downloadVedioPhoto"), QStringLiteral("slot_showPersonInfo"),
           QStringLiteral("slot_hidePersonInfo"),     QStringLiteral("slot_showVotePage"),
           QStringLiteral("slot_showVoteMenu"),       QStringLiteral("slot_showVoteDetail"),
           QStringLiteral("slot_showShareLink") });
    fill(&m_chatMsgLog,
         { QStringLiteral("slot_scroll"),
           QStringLiteral("slot_scrollOnTop"),
           QStringLiteral("slot_showImage"),
           QStringLiteral("slot_stopVoice"),
           QStringLiteral("slot_playVoice"),
           QStringLiteral("slot_voice_progress"),
           QStringLiteral("slot_stopOther"),
           QStringLiteral("slot_showVcard"),
           QStringLiteral("slot_onPicDbClick"),
           QStringLiteral("slot_downloadPic"),
           QStringLiteral("slot_OpenCloud"),
           QStringLiteral("slot_FileMessageRecevie"),
           QStringLiteral("slot_FileMessageSaveAs"),
           QStringLiteral("slot_FileMessageSaveToCloud"),
           QStringLiteral("slot_OpenFile"),
           QStringLiteral("slot_OpenDir"),
           QStringLiteral("slot_RecoverFile"),
           QStringLiteral("slot_showMenu"),
           QStringLiteral("slot_locateMsg"),
           QStringLiteral("slot_debug"),
           QStringLiteral("slot_onFileSaveToCloud"),
           QStringLiteral("slot_TransmitFile"),
           QStringLiteral("slot_ReDownLoadVideo"),
           QStringLiteral("slot_ClickShowBurnMsg"),
           QStringLiteral("slot_PictureMenu"),
           QStringLiteral("slot_selectImage"),
           QStringLiteral("slot_openLinkUrl"),
           QStringLiteral("slot_openServiceLinkUrl"),
           QStringLiteral("slot_showHistoryRecord"),
           QStringLiteral("slot_htmlContextMenu"),
           QStringLiteral("slot_vedioClick") });
    fill(&m_videoChat,
         { QStringLiteral("slot_loadFinished"), QStringLiteral("slot_scroll"),
           QStringLiteral("slot_scrollOnTop"), QStringLiteral("slot_htmlContextMenu"),
           QStringLiteral("slot_selectImage"), QStringLiteral("slot_debug"),
           QStringLiteral("slot_showAtReaders") });
    fill(&m_nailMsg,
         { QStringLiteral("slot_showPersonInfo"), QStringLiteral("slot_showMenu"),
           QStringLiteral("slot_onFileOperation"), QStringLiteral("slot_onFileCanceled"),
           QStringLiteral("slot_showImageMenu"), QStringLiteral("slot_showImage"),
           QStringLiteral("slot_playVoice"), QStringLiteral("slot_stopVoice"),
           QStringLiteral("slot_showDetail"), QStringLiteral("slot_transfer"),
           QStringLiteral("slot_showErrorMsg") });
    fill(&m_captcha, { QStringLiteral("slot_setToken"), QStringLiteral("slot_cancelToken") });
    fill(&m_nosey,
         { QStringLiteral("slot_startRoomSession"),
           QStringLiteral("slot_startAgentWorkGroupSession"),
           QStringLiteral("slot_openUrlByDefault") });
    fill(&m_liveQa,
         { QStringLiteral("slot_loadFinished"), QStringLiteral("slot_scroll"),
           QStringLiteral("slot_scrollOnTop"), QStringLiteral("slot_htmlContextMenu"),
           QStringLiteral("slot_selectImage"), QStringLiteral("slot_debug"),
           QStringLiteral("slot_reply") });
}

void JsSlotRegistry::fillMyUpcomingSlots()
{
    fill(&m_myUpcoming,
         { QStringLiteral("slot_onOpenUrlClicked"), QStringLiteral("slot_onAgreeClicked"),
           QStringLiteral("slot_onRefuseClicked"), QStringLiteral("slot_onScroll") });
}

void JsSlotRegistry::fill(Table *table, const QStringList &names, int first)
{
    int number = first;
    for (const QString &name : names)
        table->insert(name, number++);
}

int JsSlotRegistry::indexIn(const Table &table, const QString &name)
{
    const auto found = table.constFind(name);
    return found == table.constEnd() ? kAbsent : found.value();
}

QStringList JsSlotRegistry::namesInOrder(const Table &table)
{
    QList<QPair<int, QString>> numbered;
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        numbered.append({ entry.value(), entry.key() });
    std::sort(numbered.begin(), numbered.end());
    QStringList names;
    for (const auto &entry : numbered)
        names << entry.second;
    return names;
}

int JsSlotRegistry::chatViewSlotIndex(const QString &name) const
{
    return indexIn(m_chatView, name);
}

bool JsSlotRegistry::hasChatViewSlot(const QString &name) const
{
    return m_chatView.contains(name);
}

int JsSlotRegistry::chatRecordSlotIndex(const QString &name) const
{
    return indexIn(m_chatRecord, name);
}

bool JsSlotRegistry::hasChatRecordSlot(const QString &name) const
{
    return m_chatRecord.contains(name);
}

int JsSlotRegistry::announceSlotIndex(const QString &name) const
{
    return indexIn(m_announce, name);
}

int JsSlotRegistry::userFormSlotIndex(const QString &name) const
{
    return indexIn(m_userForm, name);
}

int JsSlotRegistry::mergeMsgSlotIndex(const QString &name) const
{
    return indexIn(m_mergeMsg, name);
}

int JsSlotRegistry::burnMsgSlotIndex(const QString &name) const
{
    return indexIn(m_burnMsg, name);
}

int JsSlotRegistry::chatSubSpareSlotIndex(const QString &name) const
{
    return indexIn(m_chatSubSpare, name);
}

bool JsSlotRegistry::hasChatSubSpareSlot(const QString &name) const
{
    return m_chatSubSpare.contains(name);
}

int JsSlotRegistry::forumSlotIndex(const QString &name) const
{
    return indexIn(m_forum, name);
}

bool JsSlotRegistry::hasForumSlot(const QString &name) const
{
    return m_forum.contains(name);
}

int JsSlotRegistry::dynamicSlotIndex(const QString &name) const
{
    return indexIn(m_dynamic, name);
}

bool JsSlotRegistry::hasDynamicSlot(const QString &name) const
{
    return m_dynamic.contains(name);
}

int JsSlotRegistry::favorDynamicSlotIndex(const QString &name) const
{
    return indexIn(m_favorDynamic, name);
}

bool JsSlotRegistry::hasFavorDynamicSlot(const QString &name) const
{
    return m_favorDynamic.contains(name);
}

int JsSlotRegistry::chatMsgLogSlotIndex(const QString &name) const
{
    return indexIn(m_chatMsgLog, name);
}

bool JsSlotRegistry::hasChatMsgLogSlot(const QString &name) const
{
    return m_chatMsgLog.contains(name);
}

int JsSlotRegistry::videoChatSlotIndex(const QString &name) const
{
    return indexIn(m_videoChat, name);
}

bool JsSlotRegistry::hasVideoChatSlot(const QString &name) const
{
    return m_videoChat.contains(name);
}

int JsSlotRegistry::nailMsgSlotIndex(const QString &name) const
{
    return indexIn(m_nailMsg, name);
}

bool JsSlotRegistry::hasNailMsgSlot(const QString &name) const
{
    return m_nailMsg.contains(name);
}

int JsSlotRegistry::myUpcomingSlotIndex(const QString &name) const
{
    return indexIn(m_myUpcoming, name);
}

bool JsSlotRegistry::hasMyUpcomingSlot(const QString &name) const
{
    return m_myUpcoming.contains(name);
}

int JsSlotRegistry::captchaSlotIndex(const QString &name) const
{
    return indexIn(m_captcha, name);
}

bool JsSlotRegistry::hasCaptchaSlot(const QString &name) const
{
    return m_captcha.contains(name);
}

int JsSlotRegistry::noseySlotIndex(const QString &name) const
{
    return indexIn(m_nosey, name);
}

bool JsSlotRegistry::hasNoseySlot(const QString &name) const
{
    return m_nosey.contains(name);
}

int JsSlotRegistry::liveQaSlotIndex(const QString &name) const
{
    return indexIn(m_liveQa, name);
}
