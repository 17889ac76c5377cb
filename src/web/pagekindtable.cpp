/*
 * Holds the fixed table of page kinds and looks up a row by client name. Small helpers turn
 * literals into rules, name lists and rows; buildRows appends the rows in order and then adjusts a
 * few of them through rows.last(). PageKindTable::rows builds the table on first use and hands out
 * the same constant vector afterwards. Tags and window properties are shared between several rows,
 * so neither identifies a row by itself.
 */
#include "pagekindtable.h"

namespace {

// Leaves the host role empty, so the rule is meant for local pages and the service's own hosts
// rather than for a named role.
PageTestRule keyword(const char *text)
{
    return PageTestRule { QString::fromLatin1(text), QString() };
}

// Takes the role first and the keyword second, the reverse of the field order in PageTestRule.
// Both are plain C strings, so swapping them would still compile.
PageTestRule onRole(const char *role, const char *text)
{
    return PageTestRule { QString::fromLatin1(text), QString::fromLatin1(role) };
}

// Keeps the order of the list, which is the binding order of the functions. An empty list gives an
// empty QStringList, as the row without functions uses.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromLatin1(name);
    return result;
}

// Fills what every row has to state. eventMode and sendingFunctions are not parameters: a new row
// starts with Deliver and an empty sending list, meaning all its functions reach the program, and
// buildRows changes that after appending where needed. The texts are read as Latin-1, so the
// literals should stay plain ASCII.
PageKind kind(const char *client, const char *delegate, QVector<PageTestRule> tests,
              const char *property, const char *callTag, const char *eventTag,
              QStringList functions)
{
    PageKind row;
    row.clientName = QString::fromLatin1(client);
    row.delegateName = QString::fromLatin1(delegate);
    // The vector was taken by value, so moving it into the row avoids a second copy; the parameter
    // is not used again.
    row.tests = std::move(tests);
    row.windowProperty = QString::fromLatin1(property);
    row.callTag = QString::fromLatin1(callTag);
    row.eventTag = QString::fromLatin1(eventTag);
    row.functions = std::move(functions);
    return row;
}

// The workbench portal: its host in every environment, under "/ewpMobile".
QVector<PageTestRule> portalTests()
{
    // Used by two rows, QWorkBenchCefClient and QWebTabInner, so a portal address fits both kinds
    // and an edit here changes both. The role ties the keyword to the portal's hosts: "/ewpMobile"
    // on a local page does not count.
    return { onRole("workbench-portal", "/ewpMobile") };
}

// The mail site, the online-office system and the office services' pages.
QVector<PageTestRule> mailTests()
{
    // The rules are alternatives, and one match is enough. "/mail" counts only on a host of the
    // mail-site role, while "plix" or "schedule" counts on a local page or a host of the service.
    // The bare keywords are short, so a new page whose path happens to contain one, such as
    // "honor", would be taken for a mail page too.
    return { onRole("mail-site", "/mail"),  keyword("plix"),
             onRole("online-office", ""),   keyword("schedule"),
             keyword("copyFromExcel.html"), keyword("officeHtml"),
             keyword("scalendar"),          keyword("roaming-messages"),
             keyword("meeting-web"),        keyword("honor") };
}

// Appends one row per kind. The changes through rows.last() depend on position, so each must
// directly follow the row it belongs to.
QVector<PageKind> buildRows()
{
    QVector<PageKind> rows;
    // The function names are the very strings bound in the page and compared by PageKind::sends,
    // so they must be kept letter for letter, "slot_FileMessageRecevie" included. Correcting a
    // spelling here would leave a page that calls the old name without its function.
    rows << kind("QChatView", "QChatViewRD", { keyword("index/index.html") }, "messageObject",
                 "ChatView", "ChatView",
                 names({ "slot_webViewLoadFinished",
                         "slot_scroll",
                         "slot_scrollOnTop",
                         "slot_htmlContextMenu",
                         "slot_onCopyComplete",
                         "slot_serviceMessageMenu",
                         "slot_selectImage",
                         "slot_stopVoice",
                         "slot_playVoice",
                         "slot_playBiuVoice",
                         "slot_biuvoice_progress",
                         "slot_voice_progress",
                         "slot_stopOther",
                         "slot_showImage",
                         "slot_showVcard",
                         "slot_uploadPic",
                         "slot_downloadPic",
                         "slot_startDrag",
                         "slot_dragPic",
                         "slot_onPicDbClick",
                         "slot_ReSendToCloud",
                         "slot_ReSendCloudFile",
                         "slot_errorFileOpretion",
                         "slot_DownLoadCloudFile",
                         "slot_retrySendMsg",
                         "slot_chatHeadClicked",
                         "slot_chatHeadDblClicked",
                         "slot_invitFriend",
                         "slot_onFileSaveToCloud",
                         "slot_FileMessageRecevie",
                         "slot_FileMessageSaveAs",
                         "slot_FileMessageSaveToCloud",
                         "slot_FileMessageSaveToEmail",
                         "slot_FileMessageSaveMore",
                         "slot_OpenFile",
                         "slot_OpenDir",
                         "slot_RecoverFile",
                         "slot_TransmitFile",
                         "slot_ReDownLoadVideo",
                         "slot_ClickShowBurnMsg",
                         "slot_openLinkUrl",
                         "slot_showAtReaders",
                         "slot_openServiceLinkUrl",
                         "slot_openServiceVcard",
                         "slot_showVoteDetail",
                         "slot_showVoteMenu",
                         "slot_openTopic",
                         "slot_replyTopic",
                         "slot_showMergeMessageInfo",
                         "slot_passJoinMucValidate",
                         "slot_recallMessageUIDealFail",
                         "slot_addFriendRequestInfo",
                         "slot_passAddFriendRequest",
                         "slot_agreeOpenServ",
                         "slot_srvComfirmApply",
                         "slot_notifyDingVoiceDown",
                         "slot_inviteAddFriend",
                         "slot_posMention",
                         "slot_appendOfflineMsg",
                         "slot_vedioClick",
                         "slot_recallP2P",
                         "slot_onSelectMsg",
                         "slot_onSelectMoreMsg",
                         "slot_onMailOpera",
                         "slot_newMsgLabelClicked",
                         "slot_closeAnnounceWidget",
                         "slot_showAnnounceWidget",
                         "slot_showErrorMsg",
                         "slot_clearWebEnd",
                         "slot_showFriendDynamic",
                         "slot_onFileOperation",
                         "slot_onFileCanceled",
                         "slot_openOnlineDocMsg",
                         "slot_mutualTrust",
                         "slot_enterLiveShow",
                         "slot_showDuuDetail",
                         "slot_deleteDuuRply",
                         "slot_openMucOnlineDocMsg",
                         "slot_cardfiledownload",
                         "slot_cardbtnclicked",
                         "slot_mucNoticeDetail",
                         "slot_cardclicked" }));
    // Shares many functions with QChatView but has its own list, so a function added to one is not
    // added to the other. "slot_showMenu", "slot_locateMsg" and "slot_debug" are bound here and
    // not there. The call tag tells the two apart: "slot_showImage" arrives with "ChatRecord" from
    // this kind and with "ChatView" from the other.
    rows << kind("QChatRecord", "QChatRecordRD", { keyword("msgRecordIndex.html") },
                 "messageObject", "ChatRecord", "ChatRecord",
                 names({ "slot_webViewLoadFinished",
                         "slot_htmlContextMenu",
                         "slot_serviceMessageMenu",
                         "slot_selectImage",
                         "slot_showImage",
                         "slot_stopVoice",
                         "slot_playVoice",
                         "slot_voice_progress",
                         "slot_stopOther",
                         "slot_showVcard",
                         "slot_onPicDbClick",
                         "slot_FileMessageRecevie",
                         "slot_FileMessageSaveAs",
                         "slot_FileMessageSaveToCloud",
                         "slot_FileMessageSaveToEmail",
                         "slot_FileMessageSaveMore",
                         "slot_OpenFile",
                         "slot_OpenDir",
                         "slot_RecoverFile",
                         "slot_downloadPic",
                         "slot_showMenu",
                         "slot_locateMsg",
                         "slot_debug",
                         "slot_onFileSaveToCloud",
                         "slot_TransmitFile",
                         "slot_ReDownLoadVideo",
                         "slot_ClickShowBurnMsg",
                         "slot_openLinkUrl",
                         "slot_openServiceLinkUrl",
                         "slot_openServiceVcard",
                         "slot_showVoteDetail",
                         "slot_showVoteMenu",
                         "slot_openTopic",
                         "slot_replyTopic",
                         "slot_showMergeMessageInfo",
                         "slot_passJoinMucValidate",
                         "slot_addFriendRequestInfo",
                         "slot_passAddFriendRequest",
                         "slot_vedioClick",
                         "slot_agreeOpenServ",
                         "slot_srvComfirmApply",
                         "slot_recallP2P",
                         "slot_onMailOpera",
                         "slot_openOnlineDocMsg",
                         "slot_mutualTrust",
                         "slot_enterLiveShow",
                         "slot_showDuuDetail",
                         "slot_openMucOnlineDocMsg",
                         "slot_cardfiledownload",
                         "slot_cardbtnclicked",
                         "slot_mucNoticeDetail",
                         "slot_cardclicked" }));
    // The first of five kinds with the tag "ChatSub" for calls and events; the others are
    // QChatUiBurnMsg, QChatUiAnnounce, QChatUiChkUsrForm and QChatUiComplaint. The tag alone
    // therefore does not say which of them a call came from, and "slot_showMenu" is bound by three
    // of them.
    rows << kind("QChatUiMergeMsg", "QChatUiMergeMsgRD", { keyword("MergeMsgIndex.html") },
                 "messageObject", "ChatSub", "ChatSub",
                 names({ "slot_scrollToBottom", "slot_showMenu", "slot_showImage",
                         "slot_chatHeadClicked", "slot_selectImage", "slot_downloadPic" }));
    // The keyword needs its leading part. "MsgIndex.html" alone would also be found in the
    // addresses of the merge, nail and complaint pages.
    rows << kind("QChatUiBurnMsg", "QChatUiBurnMsgRD", { keyword("burnMsgIndex.html") },
                 "messageObject", "ChatSub", "ChatSub",
                 names({ "slot_showImage", "slot_playVoice", "slot_showVcard",
                         "slot_voice_progress", "slot_showHeight", "slot_stopVoice",
                         "slot_downloadPic", "slot_webViewLoadFinished" }));
    // Has a tag of its own, unlike the ChatSub kinds around it, so its "slot_showImage" and
    // "slot_showMenu" can be told from theirs by tag.
    rows << kind(
        "QNailMsg", "QNailMsgRD", { keyword("NailMsgIndex.html") }, "messageObject", "NailMsg",
        "NailMsg",
        names({ "slot_showPersonInfo", "slot_showMenu", "slot_onFileOperation",
                "slot_onFileCanceled", "slot_showImageMenu", "slot_showImage", "slot_playVoice",
                "slot_stopVoice", "slot_showDetail", "slot_transfer", "slot_showErrorMsg" }));
    // Events for this kind carry "ChatSub" as well, so they cannot be addressed to it by tag
    // alone.
    rows << kind("QChatUiAnnounce", "QChatUiAnnounceRD", { keyword("NoticeIndex.html") },
                 "messageObject", "ChatSub", "ChatSub",
                 names({ "slot_editContent", "slot_deleteContent", "slot_scrollToBottom",
                         "slot_showMenu", "slot_showReadList" }));
    // None of these four functions occurs in another ChatSub row, so here the function name does
    // settle which kind called.
    rows << kind("QChatUiChkUsrForm", "QChatUiChkUsrFormRD", { keyword("userForm.html") },
                 "messageObject", "ChatSub", "ChatSub",
                 names({ "slot_onFileDblClicked", "slot_onDownLoadFile",
                         "slot_onCancelDownLoadFile", "slot_onOpenFile" }));
    // Binds a single function, so sends() is true for "slot_showMenu" and false for every other
    // name.
    rows << kind("QChatUiComplaint", "QChatUiComplaintRD", { keyword("ComplaintsMsgIndex.html") },
                 "messageObject", "ChatSub", "ChatSub", names({ "slot_showMenu" }));
    // Each function here is also bound by the QDynamic row. The kinds still differ in tag and in
    // events: this row keeps the default Deliver, while QDynamic swallows them.
    rows << kind("QFavorDynamic", "QFavorDynamicRD", { keyword("favoriteDynamicIndex.html") },
                 "messageObject", "FavorDynamic", "FavorDynamic",
                 names({ "slot_showFriendDynamic", "slot_showVcard",          "slot_showChatDialog",
                         "slot_showNoticePage",    "slot_viewImage",          "slot_inputOnPaste",
                         "slot_showImageMenu",     "slot_showTextMenu",       "slot_saveImage",
                         "slot_showShareTopic",    "slot_showShareService",   "slot_hideMaskWidget",
                         "slot_showTreatMenu",     "slot_getFocus",           "slot_refreashPage",
                         "slot_showVedio",         "slot_downloadVedioPhoto", "slot_showPersonInfo",
                         "slot_hidePersonInfo",    "slot_showVotePage",       "slot_showVoteMenu",
                         "slot_showVoteDetail",    "slot_showShareLink" }));
    // Close to QChatRecord, with a tag of its own. "slot_OpenCloud", "slot_PictureMenu" and
    // "slot_showHistoryRecord" appear in no other row.
    rows << kind("QChatMsgLog", "QChatMsgLogRD", { keyword("CustomerChatMsgLogIndex.html") },
                 "messageObject", "ChatMsgLog", "ChatMsgLog",
                 names({ "slot_scroll",
                         "slot_scrollOnTop",
                         "slot_showImage",
                         "slot_stopVoice",
                         "slot_playVoice",
                         "slot_voice_progress",
                         "slot_stopOther",
                         "slot_showVcard",
                         "slot_onPicDbClick",
                         "slot_downloadPic",
                         "slot_OpenCloud",
                         "slot_FileMessageRecevie",
                         "slot_FileMessageSaveAs",
                         "slot_FileMessageSaveToCloud",
                         "slot_OpenFile",
                         "slot_OpenDir",
                         "slot_RecoverFile",
                         "slot_showMenu",
                         "slot_locateMsg",
                         "slot_debug",
                         "slot_onFileSaveToCloud",
                         "slot_TransmitFile",
                         "slot_ReDownLoadVideo",
                         "slot_ClickShowBurnMsg",
                         "slot_PictureMenu",
                         "slot_selectImage",
                         "slot_openLinkUrl",
                         "slot_openServiceLinkUrl",
                         "slot_showHistoryRecord",
                         "slot_htmlContextMenu",
                         "slot_vedioClick" }));
    // The only row whose object is called "MsgObject"; the other message pages use
    // "messageObject". Changing it to match them would move the object away from the name given
    // here for the forum page.
    rows << kind("QForum", "QForumRD", { keyword("forumIndex.html") }, "MsgObject", "Forum",
                 "Forum",
                 names({ "slot_showFriendDynamic",
                         "slot_showVcard",
                         "slot_showChatDialog",
                         "slot_praise",
                         "slot_sendComment",
                         "slot_deleteComment",
                         "slot_deleteDynamic",
                         "slot_selectEmotion",
                         "slot_getCommentContent",
                         "slot_publish",
                         "slot_selectFriend",
                         "slot_scrollToBottom",
                         "slot_viewImage",
                         "slot_inputOnPaste",
                         "slot_showOperateMenu",
                         "slot_showImageMenu",
                         "slot_showTextMenu",
                         "slot_showInputMenu",
                         "slot_showInputContent",
                         "slot_showDynamicDetail",
                         "slot_saveImage",
                         "slot_showShareTopic",
                         "slot_showShareService",
                         "slot_hideMaskWidget",
                         "slot_showTreatMenu",
                         "slot_getFocus",
                         "slot_refreashPage",
                         "slot_showVedio",
                         "slot_downloadVedioPhoto",
                         "slot_showPersonInfo",
                         "slot_hidePersonInfo",
                         "slot_showVotePage",
                         "slot_showVoteMenu",
                         "slot_showVoteDetail",
                         "slot_showVedioMenu",
                         "slot_showNoContent",
                         "slot_downImage",
                         "slot_showShareLink",
                         "slot_showTopicalDetail",
                         "slot_showPushForumDynamicWidget",
                         "slot_showCanNotCommentTip",
                         "slot_closePromptDialog" }));
    // The keyword differs from the end of "favoriteDynamicIndex.html" only in the case of the "d".
    // The two kinds stay apart only as long as keywords are compared with case; ignoring case
    // would make a favourites page fit this row too.
    rows << kind("QDynamic", "QDynamicRD", { keyword("dynamicIndex.html") }, "messageObject",
                 "Dynamic", "Dynamic", names({ "slot_showFriendDynamic",  "slot_showVcard",
                                               "slot_showChatDialog",     "slot_praise",
                                               "slot_sendComment",        "slot_deleteComment",
                                               "slot_deleteDynamic",      "slot_selectEmotion",
                                               "slot_getCommentContent",  "slot_publish",
                                               "slot_showNoticePage",     "slot_selectTopic",
                                               "slot_selectFriend",       "slot_selectImage",
                                               "slot_scrollToBottom",     "slot_viewImage",
                                               "slot_inputOnPaste",       "slot_showImageMenu",
                                               "slot_showTextMenu",       "slot_showInputMenu",
                                               "slot_showInputContent",   "slot_showDynamicDetail",
                                               "slot_saveImage",          "slot_showShareTopic",
                                               "slot_showShareService",   "slot_hideMaskWidget",
                                               "slot_showTreatMenu",      "slot_getFocus",
                                               "slot_refreashPage",       "slot_showVedio",
                                               "slot_downloadVedioPhoto", "slot_showPersonInfo",
                                               "slot_hidePersonInfo",     "slot_showVotePage",
                                               "slot_showVoteMenu",       "slot_showVoteDetail",
                                               "slot_showVedioMenu",      "slot_showNoContent",
                                               "slot_downImage",          "slot_showShareLink" }));
    // Applies to QDynamic, the row just appended. A row inserted between the two statements would
    // take the mode instead, and QDynamic would fall back to Deliver.
    rows.last().eventMode = PageKind::EventMode::Swallow;
    // Binds seven functions, but the sending list set below lets only three of them through to the
    // program.
    rows << kind("QWorkBenchCefClient", "QWorkBenchRenderDelegate", portalTests(), "imJsInterface",
                 "WorkBench", "WorkBench",
                 names({ "openWorkBench", "openUrlSlot", "openAppDetail", "getAuthList",
                         "startWorkBenchUI", "startWorkBenchUrlUI", "startWorkBenchAppUI" }));
    // The only row in this mode, in which an event sets values on the kind's object instead of
    // running its script.
    rows.last().eventMode = PageKind::EventMode::Workbench;
    // Narrows what sends() accepts for this row: "openUrlSlot" is true, "getAuthList" is false
    // although it is bound, and "settingLayout" is false because the row does not bind it. A name
    // listed here but missing from the functions would have no effect, since sends() asks for
    // both.
    rows.last().sendingFunctions = names({ "openWorkBench", "openUrlSlot", "openAppDetail" });
    // No sending list is set, so "getAuthList" and the "start...UI" functions are passed on to the
    // program here, unlike in the row above.
    rows << kind("QMailCefClient", "QMailRenderDelegate", mailTests(), "messageObject", "Mail",
                 "Mail",
                 names({ "slot_mailShare",
                         "slot_onLineDocShare",
                         "slot_scheduleSelect",
                         "slot_retImage",
                         "slot_roamingRecordSelect",
                         "slot_getLoginUID",
                         "callbackToMoblieMethod",
                         "closeBrowser",
                         "slot_openGloryHall",
                         "joinMeeting",
                         "startMeeting",
                         "selectUserList",
                         "shareMeetingToChats",
                         "setExpand",
                         "noticeMessage",
                         "getAuthList",
                         "startMailShareUI",
                         "startOnlineDocShareUI",
                         "startScheduleSelectUI",
                         "startSelectUserUI",
                         "getCurrentUserInfo",
                         "close",
                         "startGloryHallUI",
                         "startJoinMeetingUI",
                         "startCreateMeetingUI",
                         "startMeetingToChatUI",
                         "startScheduleExpandUI",
                         "startNoticeMessageUI" }));
    // The keyword is a piece of a path with its directories and no file name ending, so it also
    // fits longer addresses that contain it. "callbackToMoblieMethod" is bound by the mail and
    // campaign rows too; the tag separates the calls.
    rows << kind(
        "QLoginTray", "QLoginTrayRD", { keyword("ids/bind/loginSuccess") }, "imJsInterface",
        "LoginTray", "LoginTray",
        names({ "callbackToMoblieMethod", "loginSuccess", "getAuthList", "startLoginSuccessUI" }));
    // Differs from the QLiveQAMsg list only in its last function, "slot_showAtReaders" against
    // "slot_reply". Both report loading through "slot_loadFinished", not the
    // "slot_webViewLoadFinished" that QChatView binds.
    rows << kind(
        "QVideoChatMsg", "QVideoChatMsgRD", { keyword("VideomsgIndex.html") }, "messageObject",
        "VideoChat", "VideoChat",
        names({ "slot_loadFinished", "slot_scroll", "slot_scrollOnTop", "slot_htmlContextMenu",
                "slot_selectImage", "slot_debug", "slot_showAtReaders" }));
    // Fits the same addresses and names the same window property as QWorkBenchCefClient, and its
    // list contains all seven functions of that row plus four more. With the sending list left
    // empty, sends("getAuthList") is true here and false there. The tags "WebTab" and "WorkBench"
    // keep the calls apart.
    rows << kind(
        "QWebTabInner", "QWebTabInnerRD", portalTests(), "imJsInterface", "WebTab", "WebTab",
        names({ "settingLayout", "openUrlSlot", "positionById", "openAppDetail", "openWorkBench",
                "getAuthList", "startWorkBenchUI", "startWorkBenchUrlUI", "startWorkBenchAppUI",
                "startV3SettingLayoutUI", "startV3PositionByIdUI" }));
    // Must follow the QWebTabInner row directly. Events with the "WebTab" tag then do nothing in a
    // frame, while the workbench row for the same pages acts on its own.
    rows.last().eventMode = PageKind::EventMode::Swallow;
    // Like the other rows with "start...UI" functions, it binds "getAuthList" beside them and
    // leaves the sending list empty, so all six functions are passed on.
    rows << kind(
        "QCaptchaPlatform", "QCaptchaPlatformRD", { keyword("CaptchaPlatformIndex.html") },
        "imJsInterface", "CaptchaPlatform", "CaptchaPlatform",
        names({ "slot_setToken", "slot_cancelToken", "getAuthList", "startSetCaptchaTokenUI",
                "startCancelCaptchaTokenUI", "startSetTicketUI" }));
    // Each keyword holds a "#", so it is compared with path, "#" and fragment together. That is
    // what separates "#/chooseType" and "#/addProblem", which share one path; without the
    // fragment, every view of that page would fit. The tag is lower case and has to be written
    // that way.
    rows << kind("QNosey", "QNoseyRD",
                 { keyword("lumex-work-pc/index.html#/chooseType"),
                   keyword("lumex-work-pc/index.html#/addProblem"),
                   keyword("admin/index.html#/resolve-detail") },
                 "imJsInterface", "nosey", "nosey",
                 names({ "slot_startRoomSession", "slot_startAgentWorkGroupSession",
                         "slot_openUrlByDefault", "getAuthList", "startRoomChatSessionUI",
                         "startAgentWorkGroupChatSessionUI", "startOpenUrlByDefaultUI" }));
    // The delegate name is not the client name with "RD" added, as in most rows: "Msg" is dropped.
    // This is why kind() takes both names instead of deriving one from the other.
    rows << kind("QLiveQAMsg", "QLiveQARD", { keyword("LiveQAmsgIndex.html") }, "messageObject",
                 "LiveQA", "LiveQA",
                 names({ "slot_loadFinished", "slot_scroll", "slot_scrollOnTop",
                         "slot_htmlContextMenu", "slot_selectImage", "slot_debug", "slot_reply" }));
    // Call tag and event tag differ here: calls carry "imJsInterface", the same text as the window
    // property, and events need "nosey", the tag the QNosey row uses for both. Code that handles
    // tags must therefore read callTag and eventTag separately.
    rows << kind("QMyUpcoming", "QMyUpcomingRD", { keyword("index/MyUpcomingIndex.html") },
                 "imJsInterface", "imJsInterface", "nosey",
                 names({ "slot_onOpenUrlClicked", "slot_onAgreeClicked", "slot_onRefuseClicked",
                         "slot_onScroll" }));
    // With no tests and no functions this row binds nothing in a page, and sends() is false for
    // every name. It still takes a place in the table, so row numbers after it count it.
    rows << kind("", "QOpenInterfaceRD", {}, "", "", "openInterface", names({}));
    // The campaign page: a face check and leaving it.
    rows << kind("QProgrammersDay", "QProgrammersDayRD", { keyword("programmersDay") },
                 "imJsInterface", "ProgrammersDay", "ProgrammersDay",
                 names({ "startFaceCompare", "callbackToMoblieMethod" }));
    return rows;
}

} // namespace

// The table is built on the first call, and C++ makes that initialisation happen once even when
// threads call together. The reference stays valid until the static is destroyed at program exit,
// and being const it keeps callers from changing the shared rows.
const QVector<PageKind> &PageKindTable::rows()
{
    static const QVector<PageKind> table = buildRows();
    return table;
}

// Searches the rows it is given, not the built-in table, so the result is an index into that same
// vector. Returns -1 when no row fits, which callers must check before using it with at().
int PageKindTable::indexOf(const QVector<PageKind> &rows, const QString &clientName)
{
    // Refuses an empty name before the search; otherwise it would match the first row that has no
    // client name and return it as a real kind.
    if (clientName.isEmpty())
        return -1;
    // A plain scan from the front with exact, case-sensitive comparison. If two rows had the same
    // client name, the earlier one would be returned and the later one never found.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).clientName == clientName)
            return row;
    }
    return -1;
}
