/*
 * Matches the answer to a launch or details request with what was asked. launchVote makes a new
 * form and getVoteInfo a new HttpVote, and both tag that object with a dynamic property; the
 * answering slot reads the tag back through sender(), so answers may come in a different order
 * than the requests. m_nLaunchKind and m_strRequestedTitle hold only the latest values and serve
 * when a slot runs without a tagged sender. setRoomId has to come before a chat launch, which
 * reads the room while building its form.
 */
#include "relay/votemanager.h"

#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "form/forcevotewidget.h"
#include "log/clogmanger.h"
#include "records/contacts/frienddata.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dynamicvotecard.h"
#include "vote/httpvote.h"
#include "windowplacement.h"
#include "windows/votedetailwidget.h"
#include "windows/votewidget.h"

namespace {

// What a form and a details request carry for their answer: the kind and
// room a form was opened for, the title a request was sent with. A later
// launch or request must not change how an earlier one is answered.
const char kLaunchKindProperty[] = "voteLaunchKind";
const char kRequestedTitleProperty[] = "voteRequestedTitle";

} // namespace

VoteManager *VoteManager::instance()
{
    // Made on first use and kept for the rest of the run, so forms and requests can stay connected
    // to it.
    static VoteManager *relay = new VoteManager;
    return relay;
}

void VoteManager::launchVote(int launchKind, QWidget *parent)
{
    m_nLaunchKind = launchKind;
    auto *form = new ForceVoteWidget(parent);
    form->setProperty(kLaunchKindProperty, launchKind);
    // Only a chat launch belongs to a room: a circle or centre vote is checked
    // against no group's chat ban.
    if (launchKind == LaunchFromChat && !m_strRoomId.isEmpty())
        form->setRoomId(m_strRoomId);
    connect(form, &ForceVoteWidget::signal_launchVoteFinished, this,
            &VoteManager::slot_launchVoteFinished);
    // Without a parent the form blocks the whole application, with one only that window and those
    // above it. Qt applies a changed modality when a window is next shown, so this comes before
    // show().
    form->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    switch (launchKind) {
    case LaunchFromChat:
        form->setFixedSharing(false);
        form->setSharingChoiceVisible(false);
        break;
    case LaunchFromCircle:
        form->setFixedSharing(true);
        form->setSharingChoiceVisible(false);
        break;
    case LaunchFromVoteCentre:
        form->setSharingChoiceVisible(true);
        break;
    // An unlisted kind leaves the form's sharing settings as they were made, and its vote is
    // announced nowhere.
    default:
        break;
    }
    WindowPlacement::centreOnMainWindow(form);
    form->show();
    form->activateWindow();
}

void VoteManager::setRoomId(const QString &roomId)
{
    m_strRoomId = roomId;
}

void VoteManager::getVoteInfo(const QString &voteId, const QString &voteTitle)
{
    // No id names no vote: an empty window would show nothing of it.
    if (voteId.isEmpty()) {
        IMLOG_WARN << "VoteManager::getVoteInfo without a vote id";
        return;
    }
    VoteDetailWidget *detail = VoteDetailWidget::instance();
    // The vote the detail window already holds is shown again without a request, and voteTitle
    // goes unused.
    if (detail->currentVoteId() == voteId) {
        detail->showWindow();
        return;
    }
    m_strRequestedTitle = voteTitle;
    auto *client = new HttpVote;
    client->setProperty(kRequestedTitleProperty, voteTitle);
    connect(client, &HttpVote::signal_getVoteInfoFinished, this,
            &VoteManager::slot_getVoteInfoFinished);
    client->getVoteInfo(voteId);
}

void VoteManager::showVoteCentre()
{
    VoteWidget::instance()->showWindow();
}

void VoteManager::slot_getVoteInfoFinished(bool bSuccess, QString strVoteId,
                                           const VoteInfoData &voteInfoData, int nStatusCode)
{
    const QVariant title = sender() ? sender()->property(kRequestedTitleProperty) : QVariant();
    // If vote A and then vote B are requested, A's answer still finds A's title here, although the
    // member already holds B's.
    const QString requestedTitle = title.isValid() ? title.toString() : m_strRequestedTitle;
    VoteDetailWidget *detail = VoteDetailWidget::instance();
    if (bSuccess) {
        detail->setVoteInfo(voteInfoData);
        detail->showWindow();
    } else if (voteInfoData.voteStatus == 3) {
        // The failed answer brings no title to rely on here, so the one sent with the request is
        // shown. A failure with neither this status nor code 999 opens no window.
        detail->showDeletedVote(strVoteId, requestedTitle);
        detail->showWindow();
    } else if (nStatusCode == 999) {
        detail->showLoadFailed();
        detail->showWindow();
    }
}

void VoteManager::slot_launchVoteFinished(bool bSuccess, const QString &strVoteId,
                                          const VoteCreateData &voteData)
{
    if (!bSuccess)
        return;
    const QVariant boundKind = sender() ? sender()->property(kLaunchKindProperty) : QVariant();
    // isValid is tested, not the number: LaunchFromChat is 0, which toInt would also give for a
    // missing tag.
    const int kind = boundKind.isValid() ? boundKind.toInt() : m_nLaunchKind;
    switch (kind) {
    case LaunchFromChat: {
        ChatVoteCard card;
        card.uid = CommonFun::getCurrentUserId();
        card.n = MainEventProcess::getMyFriendData().getShowName();
        card.t = voteData.voteTitle;
        card.vid = strVoteId;
        card.sm = false;
        // The room comes from the created vote, not from m_strRoomId, which a later setRoomId may
        // have changed.
        MainEventProcess::sendEvent4711(voteData.roomId, card);
        break;
    }
    case LaunchFromCircle: {
        const FriendData me = MainEventProcess::getMyFriendData();
        DynamicVoteCard card;
        card.vid = strVoteId;
        card.t = voteData.voteTitle;
        card.n = me.getShowName();
        card.uid = me.card.userId;
        card.sm = true;
        MainEventProcess::sendEvent4710(card);
        break;
    }
    case LaunchFromVoteCentre: {
        VoteWidget *centre = VoteWidget::instance();
        centre->showWindow();
        centre->showLaunchedVotes();
        centre->expandVoteWhenLoaded(strVoteId);
        break;
    }
    default:
        break;
    }
}
