// Roster, friends, profile cards, labels, the organisation tree and the
// authorisation requests of system messages.
#include "facade/httpmgr.h"

#include "message/httpopenplatform.h"
#include "org/httporgfun.h"
#include "profile/httpprofilefun.h"
#include "roster/httpcontactfun.h"

namespace {

// Sent as the operation source of the outside-friend changes.
const QString kOperationSource = QStringLiteral("pc");

} // namespace

// Starts the roster request for the given version; the outcome arrives as signal_GroupList or
// signal_getGroupFail, so a caller that waits for the list has to listen for both. The connects
// precede the request here and in the methods below, since a result emitted from inside the
// request call would find no listener.
void HttpMgr::getGroupList(int version)
{
    // Roster clients are handed the manager's m_networkManager and so share it, while the profile
    // and organisation clients below are given only this.
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_GroupList, this, &HttpMgr::signal_GroupList);
    connect(client, &HttpContactFun::signal_getGroupFail, this, &HttpMgr::signal_getGroupFail);
    client->getGroupList(version);
}

// bInnerGroup is handed on as it is, and the same signal reports inner and other groups.
// signal_groupCreated is the one outcome relayed.
void HttpMgr::createGroup(QString groupName, bool bInnerGroup)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_groupCreated, this, &HttpMgr::signal_groupCreated);
    client->createGroup(groupName, bInnerGroup);
}

void HttpMgr::deleteGroup(QString groupId, bool bInnerGroup)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_groupDeleted, this, &HttpMgr::signal_groupDeleted);
    client->deleteGroup(groupId, bInnerGroup);
}

// groupId and newGroupName are both strings, so a swapped pair would still compile; the id comes
// first here and in the client call.
void HttpMgr::changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_groupNameChanged, this,
            &HttpMgr::signal_groupNameChanged);
    client->changeGroupName(groupId, newGroupName, bInnerGroup);
}

// The group is given by id and by name, and neither is looked up from the other here, so the
// caller has to pass two values that belong together.
void HttpMgr::addFriend(QString userIdToAdd, QString nickNameToAdd, QString groupId,
                        QString groupName)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_friendAdded, this, &HttpMgr::signal_friendAdded);
    connect(client, &HttpContactFun::signal_addFriendFail, this, &HttpMgr::signal_addFriendFail);
    client->addFriend(userIdToAdd, nickNameToAdd, groupId, groupName);
}

// One client handles the whole list, and the single groupId and groupName apply to every user in
// it. The result comes through signals of its own, so a listener for addFriend hears nothing of a
// batch. An empty list is handed on without a check.
void HttpMgr::batchAddFriend(QStringList userIdToAdd, QString groupId, QString groupName)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_friendBatchAdded, this,
            &HttpMgr::signal_friendBatchAdded);
    connect(client, &HttpContactFun::signal_batchAddFriendFail, this,
            &HttpMgr::signal_batchAddFriendFail);
    client->batchAddFriend(userIdToAdd, groupId, groupName);
}

// Takes only the user id, with no group. Success and failure are relayed separately, so a view
// that removes the entry should wait for signal_friendDeleted.
void HttpMgr::deleteFriend(QString userIdToDel)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_friendDeleted, this, &HttpMgr::signal_friendDeleted);
    connect(client, &HttpContactFun::signal_delFriendFail, this, &HttpMgr::signal_delFriendFail);
    client->deleteFriend(userIdToDel);
}

// Despite the plural, userIdsToMove is one string and goes on as it stands, whereas batchAddFriend
// takes a list; nothing here joins or splits ids. The old group comes before the new one, and
// swapping them would compile.
void HttpMgr::moveFriend(QString userIdsToMove, QString oldGroupId, QString newGroupId,
                         bool bInnerGroup)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_friendMoved, this, &HttpMgr::signal_friendMoved);
    client->moveFriend(userIdsToMove, oldGroupId, newGroupId, bInnerGroup);
}

// The new name sits between two identifiers of the same string type, frdjid first and userIdToEdit
// last, so check the order at each call site.
void HttpMgr::changeRemarkName(QString frdjid, QString newNickName, QString userIdToEdit)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_remarkNameChanged, this,
            &HttpMgr::signal_remarkNameChanged);
    connect(client, &HttpContactFun::signal_changeRemarkNameFail, this,
            &HttpMgr::signal_changeRemarkNameFail);
    client->changeRemarkName(frdjid, newNickName, userIdToEdit);
}

void HttpMgr::searchOutsideFriend(QString searchText)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_searchOutsideFriend, this,
            &HttpMgr::signal_searchOutsideFriend);
    client->searchOutsideFriend(searchText);
}

// Hands on no operation source; kOperationSource goes only with the confirm and delete calls
// below.
void HttpMgr::addOutsideFriend(QString friendUserId, QString reason, QString groupId,
                               QString nickName)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_addOutsideFriend, this,
            &HttpMgr::signal_addOutsideFriend);
    client->addOutsideFriend(friendUserId, reason, groupId, nickName);
}

// Answers an invitation, so it is addressed by the request's id and not by a user id. status is
// handed on without a check, and both accepting and any other answer come back through the same
// signal.
void HttpMgr::confirmOutsideFriend(QString inviteRequestId, int status, QString groupId,
                                   QString nickName)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_confirmOutsideFriend, this,
            &HttpMgr::signal_confirmOutsideFriend);
    // The source is added here and is no parameter of the method, so a caller cannot choose it:
    // every confirmation carries "pc".
    client->confirmOutsideFriend(inviteRequestId, status, groupId, nickName, kOperationSource);
}

void HttpMgr::deleteOutsideFriend(QString friendUserId)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_deleteOutsideFriend, this,
            &HttpMgr::signal_deleteOutsideFriend);
    client->deleteOutsideFriend(friendUserId, kOperationSource);
}

// The second int is unnamed and ignored; it only keeps the signature. Calls with (7, 0) and (7, 1)
// both end in getOutsideFriendList(7).
void HttpMgr::getOutsideFriendList(int version, int)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_getOutsideFriendList, this,
            &HttpMgr::signal_getOutsideFriendList);
    client->getOutsideFriendList(version);
}

// The ids go to the client as one list in a single call, and the answer comes through one signal
// type, without a client for each id.
void HttpMgr::getRequestStatus(QStringList requestIdList)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_getRequestStatus, this,
            &HttpMgr::signal_getRequestStatus);
    client->getRequestStatus(requestIdList);
}

void HttpMgr::getUserLabel(QString userId)
{
    auto *client = new HttpContactFun(this, m_networkManager);
    connect(client, &HttpContactFun::signal_getUserLabel, this, &HttpMgr::signal_getUserLabel);
    client->getUserLabel(userId);
}

// Three signals are relayed, and signal_getVcardInfoSuccess is separate from signal_getVcardInfo,
// so a listener should not take one for the other. fullVersion is handed on without being
// interpreted.
void HttpMgr::getVcardInfo(QString userId, int fullVersion)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_getVcardInfo, this, &HttpMgr::signal_getVcardInfo);
    connect(client, &HttpProfileFun::signal_getVcardInfoFail, this,
            &HttpMgr::signal_getVcardInfoFail);
    connect(client, &HttpProfileFun::signal_getVcardInfoSuccess, this,
            &HttpMgr::signal_getVcardInfoSuccess);
    client->getVcard(userId, fullVersion);
}

// The card is handed on as ready-made JSON text; it is not parsed or validated here, so building
// it correctly is up to the caller.
void HttpMgr::updateVcard(QString vCardJson)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_updateVcard, this, &HttpMgr::signal_updateVcard);
    connect(client, &HttpProfileFun::signal_updateVcardFail, this,
            &HttpMgr::signal_updateVcardFail);
    client->updateVcard(vCardJson);
}

// isRoom tells the client how to read id. Both kinds come back through signal_getEmailResult.
void HttpMgr::getEmail(QString id, bool isRoom)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_getEmailResult, this, &HttpMgr::signal_getEmailResult);
    client->getEmails(id, isRoom);
}

// All four arguments are strings, so the compiler cannot catch a wrong order: flag, label text,
// user id, then friendjid.
void HttpMgr::addUserLabels(QString labelflag, QString label, QString userId, QString friendjid)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_addUserLabels, this, &HttpMgr::signal_addUserLabels);
    connect(client, &HttpProfileFun::signal_addUserLabelsFail, this,
            &HttpMgr::signal_addUserLabelsFail);
    client->addUserLabels(labelflag, label, userId, friendjid);
}

// Works on an existing label by its id, unlike addUserLabels, which takes the text. Confirming and
// deleting have separate signal pairs, so a failure can be matched to its operation.
void HttpMgr::confirmLabel(QString labelId, QString userId)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_confirmLabel, this, &HttpMgr::signal_confirmLabel);
    connect(client, &HttpProfileFun::signal_confirmLabelFail, this,
            &HttpMgr::signal_confirmLabelFail);
    client->confirmLabel(labelId, userId);
}

void HttpMgr::deleteLabel(QString labelId, QString userId)
{
    auto *client = new HttpProfileFun(this);
    connect(client, &HttpProfileFun::signal_deleteLabel, this, &HttpMgr::signal_deleteLabel);
    connect(client, &HttpProfileFun::signal_deleteLabelFail, this,
            &HttpMgr::signal_deleteLabelFail);
    client->deleteLabel(labelId, userId);
}

void HttpMgr::searchOrgElements(QString orgId, QString companyCode)
{
    auto *client = new HttpOrgFun(this);
    connect(client, &HttpOrgFun::signal_searchOrgElements, this,
            &HttpMgr::signal_searchOrgElements);
    // Both ends of this connection lack the signal_ prefix used by the others, so a search for
    // that prefix misses it.
    connect(client, &HttpOrgFun::searchOrgFail, this, &HttpMgr::searchOrgFail);
    client->searchOrg(orgId, companyCode);
}

// Three outcomes are relayed apart: the located elements, signal_noLocate and
// signal_locateOrgFail. A caller that shows a waiting state has to end it on each of them.
void HttpMgr::locateOrgElements(QString strFrdJid, bool isOrg)
{
    auto *client = new HttpOrgFun(this);
    connect(client, &HttpOrgFun::signal_locateOrgElements, this,
            &HttpMgr::signal_locateOrgElements);
    connect(client, &HttpOrgFun::signal_noLocate, this, &HttpMgr::signal_noLocate);
    connect(client, &HttpOrgFun::signal_locateOrgFail, this, &HttpMgr::signal_locateOrgFail);
    client->locateOrg(strFrdJid, isOrg);
}

// The result arrives under the general name signal_searchFinished, not one that mentions the fuzzy
// search. Page number and size are handed on unchanged, so the caller has to count pages the way
// the client expects.
void HttpMgr::fuzzySearch(QString searchText, bool containOrg, int pageNo, int pageSize)
{
    auto *client = new HttpOrgFun(this);
    connect(client, &HttpOrgFun::signal_searchFinished, this, &HttpMgr::signal_searchFinished);
    connect(client, &HttpOrgFun::signal_fuzzySearchFail, this, &HttpMgr::signal_fuzzySearchFail);
    client->fuzzySearchOrg(searchText, containOrg, pageNo, pageSize);
}

// signal_operateFailed is also what updateAuthRequestStatus relays, so the signal's name alone
// does not tell a listener whether the query or the update failed.
void HttpMgr::getAuthRequestStatus(QStringList requestIdList, QString type)
{
    auto *client = new HttpOpenPlatForm(this, m_networkManager);
    connect(client, &HttpOpenPlatForm::signal_getAuthRequestStatus, this,
            &HttpMgr::signal_getAuthRequestStatus);
    connect(client, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
    client->querySysMsgStatus(requestIdList, type);
}

// Besides success and the shared failure, the client can emit signal_regetAuthRequestStatus, which
// is relayed as an outcome of its own. The four string arguments keep their order into
// comfirmApply, where a swap would compile unnoticed.
void HttpMgr::updateAuthRequestStatus(QString reqId, QString seqId, QString type, QString status)
{
    auto *client = new HttpOpenPlatForm(this, m_networkManager);
    connect(client, &HttpOpenPlatForm::signal_updateAuthRequestStatus, this,
            &HttpMgr::signal_updateAuthRequestStatus);
    connect(client, &HttpOpenPlatForm::signal_regetAuthRequestStatus, this,
            &HttpMgr::signal_regetAuthRequestStatus);
    connect(client, &HttpOpenPlatForm::signal_operateFailed, this, &HttpMgr::signal_operateFailed);
    client->comfirmApply(reqId, seqId, type, status);
}
