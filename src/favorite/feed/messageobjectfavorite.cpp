/*
 * Receives the page's requests and either passes them on as signals with the same arguments or
 * carries them out. Viewing, menus, cards and chats go the signal way, to whoever is connected.
 * Saving a picture, videos, votes and web links are handled here through other objects. The object
 * keeps no state of its own, so the slots can be called in any order.
 */
#include "feed/messageobjectfavorite.h"

#include "core/shelllauncher.h"
#include "feed/favoritedynamicdialog.h"
#include "feed/favoritedynamicmanager.h"
#include "log/clogmanger.h"
#include "qcefview/pictureexport.h"
#include "relay/votemanager.h"

#include <QUrl>

MessageObjectFavorite::MessageObjectFavorite(QObject *parent)
    : QObject(parent)
{
}

MessageObjectFavorite::~MessageObjectFavorite() = default;

void MessageObjectFavorite::slot_showFriendDynamic(QString uid, QString nick)
{
    emit signal_showFriendDynamic(uid, nick);
}

void MessageObjectFavorite::slot_showVcard(QString uid)
{
    emit signal_showVcard(uid);
}

void MessageObjectFavorite::slot_showChatDialog(QString uid)
{
    emit signal_showChatDialog(uid);
}

void MessageObjectFavorite::slot_showNoticePage()
{
    emit signal_showNoticePage();
}

void MessageObjectFavorite::slot_viewImage(QString picPath)
{
    emit signal_viewImage(picPath);
}

// Accepts the call and does nothing, like the other slots here with an empty body.
void MessageObjectFavorite::slot_inputOnPaste(QString) { }

void MessageObjectFavorite::slot_showImageMenu(QString picPath)
{
    emit signal_showImageMenu(picPath);
}

void MessageObjectFavorite::slot_showTextMenu(QString selectedText, QString id)
{
    emit signal_showTextMenu(selectedText, id);
}

// The same save as the view's own "slot_saveImage" and the picture menu's.
void MessageObjectFavorite::slot_saveImage(QString strSrc)
{
    PictureExport::saveShownPicture(strSrc);
}

void MessageObjectFavorite::slot_showShareTopic(QString topicId)
{
    emit signal_showShareTopic(topicId);
}

void MessageObjectFavorite::slot_showShareService(QString link)
{
    // The result is not used; the call is there so that the post dialog exists before the link
    // opens.
    FavoriteDynamicDialog::instance();
    // A refused address leaves only a line in the log; the page is not told.
    if (!ShellLauncher::current()->openWebPage(QUrl(link)))
        IMLOG_WARN << "MessageObjectFavorite: a service link that is no web address was refused";
}

void MessageObjectFavorite::slot_hideMaskWidget(int) { }

void MessageObjectFavorite::slot_showTreatMenu(QString) { }

void MessageObjectFavorite::slot_getFocus() { }

void MessageObjectFavorite::slot_refreashPage() { }

void MessageObjectFavorite::slot_showVedio(QString id, QString path, QString rotate)
{
    FavoriteDynamicDialog::instance()->playVideo(id, path, rotate);
}

void MessageObjectFavorite::slot_downloadVedioPhoto(QString vediopid, QString vediopName)
{
    FavoriteDynamicDialog::instance()->downloadVideoPhoto(vediopid, vediopName);
}

void MessageObjectFavorite::slot_showPersonInfo(QString) { }

void MessageObjectFavorite::slot_hidePersonInfo(QString) { }

void MessageObjectFavorite::slot_showVotePage() { }

void MessageObjectFavorite::slot_showVoteMenu(QString, QString, QString, QString, QString) { }

void MessageObjectFavorite::slot_showVoteDetail(QString voteId, QString voteName, QString)
{
    // As with the links, the dialog is brought into being first. The third argument is not used.
    FavoriteDynamicDialog::instance();
    VoteManager::instance()->getVoteInfo(voteId, voteName);
}

void MessageObjectFavorite::slot_showShareLink(QString strLink)
{
    FavoriteDynamicDialog::instance();
    // An empty link ends quietly, without a warning, but only after the dialog has been made.
    // slot_showShareService has no such test and passes an empty link on to the launcher.
    if (strLink.isEmpty())
        return;
    if (!ShellLauncher::current()->openWebPage(QUrl(strLink)))
        IMLOG_WARN << "MessageObjectFavorite: a shared link that is no web address was refused";
}
