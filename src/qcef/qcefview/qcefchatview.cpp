/*
 * Turns what the chat page reports into Qt signals and sends scripts the other way. The base
 * class's relay reaches the overrides here through queued connections, and they re-emit what they
 * got or pass it to PageViewSupport. Calls made by the page's script arrive in
 * onInvokeMethodNotify, where JsSlotRegistry gives the method name a number and a switch picks the
 * signal and the argument positions that fill it. The class keeps no state of its own, so the
 * numbers in the switch and those in the registry's table have to stay in step.
 */
#include "qcefview/qcefchatview.h"

#include "qcefview/jsslotregistry.h"
#include "qcefview/pageviewsupport.h"

// No page exists after this one; the base makes it in loadUrl, and runJsProc drops scripts until
// then.
QCefChatView::QCefChatView(QWidget *parent)
    : QCefView(parent)
{ }

// Creates the page at once. The base leaves popup notices unconnected on this path, so
// onNotifyBrowserPopup is reached only after a later loadUrl.
QCefChatView::QCefChatView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{ }

QCefChatView::QCefChatView(bool flag, QWidget *parent)
    : QCefView(flag, parent)
{ }

// The base destructor drops the page, and by then calls no longer reach the overrides of this
// class.
QCefChatView::~QCefChatView() = default;

void QCefChatView::runJsProc(const QString &js)
{
    PageViewSupport::runScript(this, "ChatViewEvent", QStringLiteral("ChatView"), js);
}

void QCefChatView::onLoadStart()
{
    emit loadStart();
}

// Listeners get a yes or no; the status code itself goes no further than this method.
void QCefChatView::onLoadEnd(int httpStatusCode)
{
    emit loadFinished(PageViewSupport::loadSucceeded(httpStatusCode));
}

void QCefChatView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

// The address is not looked at: the shared helper is just told that a request came.
void QCefChatView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
    PageViewSupport::noteUrlRequest();
}

void QCefChatView::onQCefQueryRequest(const QCefQuery &query)
{
    PageViewSupport::answerQuery(this, query);
}

void QCefChatView::onNotifyBrowserLifeSpan(bool bResult)
{
    emit notifyBrowserLifeSpan(bResult);
}

void QCefChatView::onNotifyBrowserPopup(const QString &target_url)
{
    emit signal_notifyBrowserPopup(target_url);
}

// The last step of toHtmlImg: image is the caller's own text, unchanged, and content is the page's
// HTML.
void QCefChatView::showHtmlImg(const QString &image, const QString &content)
{
    emit signal_showHtmlImg(image, content);
}

// Emits at most one signal for a call. Arguments are matched by position alone, so a page that
// passes too few still raises most signals with default values, and extra ones are ignored. Cases
// 13, 14, 15 and 19 look at the arguments before they choose or emit.
void QCefChatView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                        const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    // A position the page did not pass reads as an empty text, 0 or false.
    const auto text = [&arguments](int position) { return arguments.value(position).toString(); };
    // Text that is not a number also gives 0, so a receiver cannot tell it from a real 0.
    const auto number = [&arguments](int position) { return arguments.value(position).toInt(); };
    // A string counts as false when it is empty, "0" or "false", and as true otherwise.
    const auto flag = [&arguments](int position) { return arguments.value(position).toBool(); };
    // 0 ("slot_webViewLoadFinished"), 9, 55, 67 and absent names do nothing.
    switch (JsSlotRegistry::instance()->chatViewSlotIndex(method)) {
    // One argument picks the overload without a message id. Two or more pick the other, and so
    // does an empty list, which then carries two empty texts.
    case 13:
        if (arguments.size() == 1)
            emit signal_showImage(text(0));
        else
            emit signal_showImage(text(0), text(1));
        break;
    // An empty first argument raises nothing, so receivers of this call can count on some text.
    case 14:
        if (!text(0).isEmpty())
            emit signal_showVcard(text(0));
        break;
    case 15:
        if (text(1) == QLatin1String("video") || text(1) == QLatin1String("voice"))
            emit signal_downVideoResource(text(0).remove(QStringLiteral("downagain://urlLink//")));
        else
            emit signal_uploadPic(text(0));
        break;
    case 19:
        if (!text(0).isEmpty())
            emit signal_onPicDbClick(text(0));
        break;
    case 1:
        emit signal_scroll(flag(0));
        break;
    case 2:
        emit signal_scrollOnTop();
        break;
    case 3:
        emit signal_htmlContextMenu(text(0), text(1), text(2), text(3), text(4), text(5),
                                    number(6));
        break;
    case 4:
        emit signal_onCopyComplete();
        break;
    case 5:
        emit signal_serviceMessageMenu(text(0), text(1), text(2), text(3));
        break;
    case 6:
        emit signal_selectImage(text(0));
        break;
    case 7:
        emit signal_stopVoice();
        break;
    case 8:
        emit signal_playVoice(text(0), text(1), text(2), text(3));
        break;
    // Position 0 is passed over here and in the next two cases: the values start at position 1.
    case 10:
        emit signal_biuvoice_progress(text(1), text(2));
        break;
    case 11:
        emit signal_voice_progress(text(1), text(2));
        break;
    case 12:
        emit signal_stopOther(text(1));
        break;
    case 16:
        emit signal_downloadPic(text(0), text(1), text(2), text(3), text(4), text(5));
        break;
    case 17:
        emit signal_startDrag(text(0), text(1));
        break;
    case 18:
        emit signal_dragPic(text(0), number(1), number(2));
        break;
    case 20:
        emit signal_ReSendToCloud(text(0));
        break;
    case 21:
        emit signal_ReSendCloudFile(text(0), text(1), text(2));
        break;
    case 22:
        emit signal_errorFileOpretion(text(0), text(1));
        break;
    case 23:
        emit signal_DownLoadCloudFile(text(0), text(1), text(2), text(3));
        break;
    case 24:
        emit signal_retrySendMsg(text(0));
        break;
    case 25:
        emit signal_chatHeadClicked(text(0), text(1), text(2));
        break;
    case 26:
        emit signal_chatHeadDblClicked(text(0), text(1));
        break;
    case 27:
        emit signal_invitFriend(text(0), text(1));
        break;
    case 28:
        emit signal_onFileSaveToCloud(text(0), text(1), text(2));
        break;
    // Ten texts, as in case 30, but the tail differs: position 8 is the message type and 9 the
    // sender here, while case 30 has the sender at 8 and the local path at 9.
    case 29:
        emit signal_FileMessageRecevie(text(0), text(1), text(2), text(3), text(4), text(5),
                                       text(6), text(7), text(8), text(9));
        break;
    case 30:
        emit signal_FileMessageSaveAs(text(0), text(1), text(2), text(3), text(4), text(5), text(6),
                                      text(7), text(8), text(9));
        break;
    // No session or sequence id here: position 0 is already the message id.
    case 31:
        emit signal_FileMessageSaveToCloud(text(0), text(1), text(2), text(3), text(4), text(5),
                                           text(6), text(7));
        break;
    case 32:
        emit signal_FileMessageSaveToEmail(text(0), text(1), text(2), text(3), text(4), text(5),
                                           text(6), text(7), text(8));
        break;
    // Same nine positions as case 32; the two differ in the signal alone.
    case 33:
        emit signal_FileMessageSaveMore(text(0), text(1), text(2), text(3), text(4), text(5),
                                        text(6), text(7), text(8));
        break;
    case 34:
        emit signal_OpenFile(text(0), text(1));
        break;
    case 35:
        emit signal_OpenDir(text(0), text(1));
        break;
    case 36:
        emit signal_RecoverFile(text(0), text(1));
        break;
    case 37:
        emit signal_TransmitFile(text(0), text(1), text(2), text(3), text(4), text(5), text(6),
                                 text(7), text(8));
        break;
    case 38:
        emit signal_ReDownLoadVideo(text(0));
        break;
    case 39:
        emit signal_ClickShowBurnMsg(text(0), text(1), text(2), text(3));
        break;
    case 40:
        emit signal_openLinkUrl(text(0));
        break;
    case 41:
        emit signal_showAtReaders(text(0));
        break;
    case 42:
        emit signal_openServiceLinkUrl(text(0), text(1), text(2));
        break;
    case 43:
        emit signal_openServiceVcard(text(0));
        break;
    case 44:
        emit signal_showVoteDetail(text(0), text(1));
        break;
    case 45:
        emit signal_showVoteMenu(text(0), text(1), text(2));
        break;
    case 46:
        emit signal_openTopic(text(0));
        break;
    case 47:
        emit signal_replyTopic(text(0), text(1));
        break;
    case 48:
        emit signal_showMergeMessageInfo(text(0), text(1));
        break;
    case 49:
        emit signal_passJoinMucValidate(text(0), text(1), text(2), number(3), number(4), text(5));
        break;
    case 50:
        emit signal_recallMessageUIDealFail(text(0), text(1));
        break;
    case 51:
        emit signal_addFriendRequestInfo(text(0), text(1), text(2), text(3), text(4), text(5),
                                         text(6), number(7));
        break;
    case 52:
        emit signal_passAddFriendRequest(text(0), text(1), text(2));
        break;
    case 53:
        emit signal_agreeOrCancelOpenServ(text(0), text(1), text(2), text(3));
        break;
    case 54:
        emit signal_srvComfirmApply(text(0), text(1), text(2), text(3));
        break;
    case 56:
        emit signal_inviteAddFriend(text(0));
        break;
    case 57:
        emit signal_posMention(number(0));
        break;
    case 58:
        emit signal_appendOfflineMsg(flag(0));
        break;
    case 59:
        emit signal_vedioClick(text(0));
        break;
    case 60:
        emit signal_ReCallP2P(text(0));
        break;
    case 61:
        emit signal_onSelectMsg(text(0), flag(1));
        break;
    case 62:
        emit signal_onSelectMoreMsg(number(0));
        break;
    case 63:
        emit signal_onMailOpera(text(0), text(1), text(2));
        break;
    case 64:
        emit signal_newMsgLabelClicked();
        break;
    case 65:
        emit signal_closeAnnounceWidget();
        break;
    case 66:
        emit signal_showAnnounceWidget();
        break;
    case 68:
        emit signal_clearWebEnd();
        break;
    case 69:
        emit signal_showFriendDynamic(text(0), text(1));
        break;
    case 70:
        emit signal_onFileOperation(text(0), text(1), text(2), text(3), text(4), text(5));
        break;
    case 71:
        emit signal_onFileCanceled(text(0));
        break;
    case 72:
        emit signal_openOnlineDocMsg(text(0));
        break;
    case 73:
        emit signal_mutualTrust(text(0), text(1), text(2));
        break;
    // Four numbers follow the room id, each 0 when missing or not numeric.
    case 74:
        emit signal_enterLiveShow(text(0), number(1), number(2), number(3), number(4));
        break;
    case 75:
        emit signal_showDuuDetail(text(0));
        break;
    case 76:
        emit signal_deleteDuuRply(text(0));
        break;
    case 77:
        emit signal_openMucOnlineDocMsg(text(0));
        break;
    case 78:
        emit signal_cardfiledownload(text(0), text(1), text(2), text(3));
        break;
    case 79:
        emit signal_cardbtnclicked(text(0));
        break;
    // The number comes first here and the text second.
    case 80:
        emit signal_mucNoticeDetail(number(0), text(1));
        break;
    case 81:
        emit signal_cardclicked(text(0), text(1), text(2));
        break;
    default:
        break;
    }
}
