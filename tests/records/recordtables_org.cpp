// The member tables of the organisation, search and attention records.
#include "recordkit_p.h"

#include "records/contacts/orgelement.h"
#include "records/contacts/searchresponsedata.h"
#include "records/contacts/searchuserdata.h"
#include "records/messages/clouduserinfo.h"
#include "records/messages/concernmessagedata.h"
#include "records/contacts/medainfodata.h"
#include "records/feed/reminderdata.h"

namespace RecordKit {

// clang-format off
void addOrgAndAttentionRecords(QVector<Record> *records)
{
    // The tables are appended behind whatever the vector already holds, so a second call on the
    // same vector would add all seven again. The pointer is used without a check and must not be
    // null.
    records->append(describe<OrgElement>({
        M(OrgElement, elementId),
        M(OrgElement, name),
        M(OrgElement, fullName),
        M(OrgElement, spelling),
        M(OrgElement, employeeCode),
        M(OrgElement, parentId),
        M(OrgElement, duty),
        M(OrgElement, extraText1),
        M(OrgElement, email),
        M(OrgElement, photoName),
        M(OrgElement, extraText2),
        M(OrgElement, pcShowType),
        M(OrgElement, mobileType),
        M(OrgElement, isEmployee),
        M(OrgElement, authType)
    }));
    // The list is written out by hand, so a member added to the struct is not described until it
    // gets a line here. The extraText members are numbered per type: extraText1 here and
    // extraText1 of OrgElement are separate members, told apart by the type given to M.
    records->append(describe<SearchUserData>({
        M(SearchUserData, companyCode),
        M(SearchUserData, account),
        M(SearchUserData, employeeCode),
        M(SearchUserData, jid),
        M(SearchUserData, userId),
        M(SearchUserData, extraText1),
        M(SearchUserData, photoName),
        M(SearchUserData, extraText2),
        M(SearchUserData, extraText3),
        M(SearchUserData, extraText4),
        M(SearchUserData, extraText5),
        M(SearchUserData, nickName),
        M(SearchUserData, spelling),
        M(SearchUserData, extraText6),
        M(SearchUserData, pcShowType),
        M(SearchUserData, extraText7),
        M(SearchUserData, extraText8),
        M(SearchUserData, headImagePath),
        M(SearchUserData, extraFlag),
        M(SearchUserData, mobileType),
        M(SearchUserData, mobile),
        M(SearchUserData, duty),
        M(SearchUserData, orgName),
        M(SearchUserData, orgId),
        M(SearchUserData, isLoaded),
        M(SearchUserData, otherPhone),
        M(SearchUserData, email),
        M(SearchUserData, leaderId),
        M(SearchUserData, leaderName),
        M(SearchUserData, labelObjectId),
        M(SearchUserData, honorLevel)
    }));
    // The count and the list are described as two independent members; nothing in this table ties
    // one to the other.
    records->append(describe<SearchResponseData>({
        M(SearchResponseData, userCount),
        M(SearchResponseData, userList)
    }));
    // Members with reserved names get a line like the rest, so they are part of the described
    // record too.
    records->append(describe<ConcernMessageData>({
        M(ConcernMessageData, reservedText1),
        M(ConcernMessageData, userId),
        M(ConcernMessageData, sessionId),
        M(ConcernMessageData, seq),
        M(ConcernMessageData, timeStamp),
        M(ConcernMessageData, reservedText2),
        M(ConcernMessageData, body),
        M(ConcernMessageData, read),
        M(ConcernMessageData, top),
        M(ConcernMessageData, subType),
        M(ConcernMessageData, burnAfterRead)
    }));
    // reservedText1 and reservedText2 also occur in ConcernMessageData. They belong to this type
    // here, which is why M takes the type as well as the member.
    records->append(describe<CloudUserInfo>({
        M(CloudUserInfo, reservedText1),
        M(CloudUserInfo, reservedText2),
        M(CloudUserInfo, imFolderId),
        M(CloudUserInfo, rootId),
        M(CloudUserInfo, userId)
    }));
    records->append(describe<ReminderData>({
        M(ReminderData, id),
        M(ReminderData, type),
        M(ReminderData, objectId),
        M(ReminderData, url),
        M(ReminderData, hireYears),
        M(ReminderData, currentTime),
        M(ReminderData, userName),
        M(ReminderData, content)
    }));
    // The type stands in describe and again in each M, so a block copied to start another table
    // needs both changed.
    records->append(describe<MedaInfoData>({
        M(MedaInfoData, userMedalId),
        M(MedaInfoData, medalSubName),
        M(MedaInfoData, medalObjectId),
        M(MedaInfoData, headObjectId),
        M(MedaInfoData, wear)
    }));
}
// clang-format on

} // namespace RecordKit
