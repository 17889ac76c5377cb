/*
 * Gives receivers a signal interface to a page: load and life-span reports, popups and the page's
 * own calls leave the view as signals, and scripts go the other way through runJsProc. The
 * protected overrides are the link between the two, taking the base view's queued reports and
 * raising the matching signal. Part of the signals has no such source in the class and is there
 * for plug-ins to raise.
 */
#pragma once

#include "qcefview/qcefview.h"

// The view of the favourites and colleague-circle page: the page's calls
// become its signals (numbered by JsSlotRegistry's favourites table), and
// "slot_saveImage" saves the shown picture to a file the user picks.
// Exported for the plug-ins, which connect to and raise its signals.
class QCEFVIEW_EXPORT QFavorDynamicCefView : public QCefView
{
    Q_OBJECT

public:
    // No page exists after this constructor; loadUrl has to follow before scripts or events can
    // reach one.
    explicit QFavorDynamicCefView(QWidget *parent = nullptr);
    // Creates the page at once, yet its reports come queued, so receivers can still connect after
    // construction.
    QFavorDynamicCefView(bool flag, const QString &url, QWidget *parent = nullptr);
    QFavorDynamicCefView(bool flag, QWidget *parent = nullptr);
    ~QFavorDynamicCefView() override;

    // Runs the script in the page; dropped before the page exists.
    void runJsProc(const QString &js);

signals:
    void loadStart();
    // True or false is worked out from the HTTP status code of the load end; the code itself is
    // not passed on.
    void loadFinished(bool);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_mailShare(int nMaxCount);
    void signal_notifyBrowserPopup(const QString &target_url);
    void signal_showFriendDynamic(const QString &uid, const QString &nick);
    void signal_showVcard(const QString &uid);
    void signal_showChatDialog(const QString &uid);
    // From here to signal_publish, the view's own call handling raises none of the signals.
    void signal_praise(const QString &id, const QString &statusId, const QString &uid,
                       const QString &nick);
    void signal_sendComment(const QString &id, const QString &statusId, const QString &statusUid,
                            const QString &bereplyuid, const QString &bereplynick,
                            const QString &cmtid, const QString &commentHtml,
                            const QString &strRemove);
    void signal_deleteComment(const QString &id, const QString &statusId, const QString &statusUid,
                              const QString &cmtId, const QString &xlength, const QString &ylength);
    void signal_deleteDynamic(const QString &statusId);
    void signal_selectEmotion(const QString &id);
    void signal_getCommentContent(const QString &id, const QString &statusId,
                                  const QString &dynamicOwnerUid, const QString &count);
    void signal_publish(const QString &content, bool bMoment, const QString &shareType);
    // Carries no data: arguments the page passes with this call are dropped.
    void signal_showNoticePage();
    void signal_selectTopic(const QString &id);
    void signal_selectFriend(const QString &id);
    void signal_selectImage();
    void signal_scrollToBottom(bool bBottom);
    void signal_showImageMenu(const QString &picPath);
    // The page must pass the selected text first and the id second, as the arguments are matched
    // by position alone.
    void signal_showTextMenu(const QString &selectedText, const QString &id);
    void signal_showInputMenu(const QString &selectedText, const QString &id,
                              const QString &content);
    void signal_showInputContent(const QString &selectedText, const QString &id,
                                 const bool &isTopicDivShow, const QString &xlength,
                                 const QString &ylength);
    void signal_viewImage(const QString &strPicPath);
    void signal_inputTextChanged(const QString &strText);
    void signal_showDynamicDetail(const QString &statusid, const QString &statusuid);
    void signal_showShareTopic(const QString &id);
    void signal_showShareLink(const QString &strLink);
    void signal_showVoteDetail(const QString &voteId, const QString &voteName,
                               const QString &voteDes);
    void signal_downloadVedioPhoto(const QString &vediopid, const QString &vediopName);
    // All three values are text exactly as the page gave them, the rotation included, so a
    // receiver must convert it and allow for an empty one.
    void signal_showVedio(const QString &id, const QString &path, const QString &rotate);
    void signal_showShareService(const QString &link);
    // Follows a call of toHtmlImg; image is the text given to that call, so a receiver can match
    // the answer to its request.
    void signal_showHtmlImg(const QString &image, const QString &content);

protected:
    // Overrides of the base's slots, reached through its meta-object: the
    // class adds no slots of its own.
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    // A subclass that overrides this must call it for the names it does not handle, or the page's
    // signals and the picture saving stop.
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString &target_url) override;
    void showHtmlImg(const QString &image, const QString &content) override;
};
