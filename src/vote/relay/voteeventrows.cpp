/*
 * Ties four inbound event numbers to VoteManager calls, taking the room or vote out of the payload
 * where a row needs one.
 */
#include "relay/voteeventrows.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "inboundpayload.h"
#include "relay/votemanager.h"

namespace {

void rowLaunchCircleVote(BaseEvent *)
{
    VoteManager::instance()->launchVote(LaunchFromCircle, nullptr);
}

void rowLaunchChatVote(BaseEvent *event)
{
    QString roomId;
    InboundPayload::read(event->payload, roomId);
    // The room goes first, because launchVote reads the stored room while it builds the form.
    VoteManager::instance()->setRoomId(roomId);
    VoteManager::instance()->launchVote(LaunchFromChat, nullptr);
}

void rowOpenVote(BaseEvent *event)
{
    QString voteId;
    QString voteTitle;
    InboundPayload::read(event->payload, voteId, voteTitle);
    VoteManager::instance()->getVoteInfo(voteId, voteTitle);
}

void rowShowVoteCentre(BaseEvent *)
{
    VoteManager::instance()->showVoteCentre();
}

} // namespace

bool VoteEventRows::add()
{
    EventManager *bus = EventManager::instance();
    bool added = bus->addMainEventRow(4708, &rowLaunchCircleVote);
    // &= does not short-circuit, so a refused row does not keep the later ones from being added.
    added &= bus->addMainEventRow(4709, &rowLaunchChatVote);
    added &= bus->addMainEventRow(4712, &rowOpenVote);
    added &= bus->addMainEventRow(4713, &rowShowVoteCentre);
    return added;
}
