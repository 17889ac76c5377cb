/*
 * Declares the bridge between the post page and the program. A request enters as a slot call, with
 * ids, paths and links as strings, and mostly leaves as a signal of matching name, so the receiver
 * decides what happens. The slots return nothing, so the page learns no result from a call.
 */
#pragma once

#include <QObject>
#include <QString>

// The post page's object: its slots are what the page may ask for, its
// signals tell the post dialog. A few slots act themselves (save a picture,
// play or fetch a video, a vote's detail, links); they work on the post
// dialog and make it when there is none.
class MessageObjectFavorite : public QObject
{
    Q_OBJECT

public:
    // The parent, if given, owns the object and deletes it, as usual in Qt.
    explicit MessageObjectFavorite(QObject *parent = nullptr);
    ~MessageObjectFavorite() override;

signals:
    void signal_showFriendDynamic(QString uid, QString nick);
    void signal_showVcard(QString uid);
    void signal_showChatDialog(QString uid);
    void signal_praise(QString id, QString statusId, QString uid, QString nick);
    void signal_sendComment(QString id, QString statusId, QString statusUid, QString bereplyuid,
                            QString bereplynick, QString cmtid, QString commentHtml,
                            QString strRemove);
    void signal_deleteComment(QString id, QString statusId, QString statusUid, QString cmtId,
                              QString xlength, QString ylength);
    void signal_deleteDynamic(QString statusId);
    void signal_selectEmotion(QString id);
    void signal_getCommentContent(QString id, QString statusId, QString dynamicOwnerUid,
                                  QString count);
    void signal_publish(QString content, bool bMoment, QString shareType);
    void signal_showNoticePage();
    void signal_selectTopic(QString id);
    void signal_selectFriend(QString id);
    void signal_selectImage();
    void signal_scrollToBottom(bool bBottom);
    void signal_showImageMenu(QString picPath);
    void signal_showTextMenu(QString selectedText, QString id);
    void signal_showInputMenu(QString selectedText, QString id, QString content);
    void signal_showInputContent(QString selectedText, QString id, bool isTopicDivShow,
                                 QString xlength, QString ylength);
    void signal_viewImage(QString strPicPath);
    void signal_inputTextChanged(QString strText);
    void signal_showDynamicDetail(QString statusid, QString statusuid);
    void signal_showShareTopic(QString id);

public slots:
    // This slot and the next four raise the signal of the same name with unchanged arguments.
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_showVcard(QString uid);
    void slot_showChatDialog(QString uid);
    void slot_showNoticePage();
    void slot_viewImage(QString picPath);
    // Has an empty body, so a call has no effect. The same holds for the mask, treat menu, focus,
    // refresh, person info, vote page and vote menu slots below.
    void slot_inputOnPaste(QString id);
    void slot_showImageMenu(QString picPath);
    void slot_showTextMenu(QString selectedText, QString id);
    // Saves directly and raises no signal.
    void slot_saveImage(QString strSrc);
    void slot_showShareTopic(QString topicId);
    // Opens the link through the launcher; an address it refuses is only logged.
    void slot_showShareService(QString link);
    void slot_hideMaskWidget(int bshow);
    void slot_showTreatMenu(QString);
    void slot_getFocus();
    void slot_refreashPage();
    // All three values reach the dialog's playVideo as they came, the rotation still as text.
    void slot_showVedio(QString id, QString path, QString rotate);
    // Takes the id of the preview first and its name second, and hands both to the dialog's
    // downloadVideoPhoto.
    void slot_downloadVedioPhoto(QString vediopid, QString vediopName);
    void slot_showPersonInfo(QString uid);
    void slot_hidePersonInfo(QString uid);
    void slot_showVotePage();
    void slot_showVoteMenu(QString voteId, QString voteName, QString voteDes, QString strVoteUid,
                           QString strVoteShareMode);
    // Only the id and the name are used to fetch the vote; the description is ignored.
    void slot_showVoteDetail(QString voteId, QString voteName, QString voteDes);
    // Unlike slot_showShareService, ignores an empty link without logging it.
    void slot_showShareLink(QString strLink);
};
