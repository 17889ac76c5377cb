// The member table of every shared record: each member's offset, size and
// type in declaration order. It feeds the layout snapshot (the plug-ins see
// these layouts) and the generic fill and dump of the record tests.
#include "recordkit_p.h"

#include "records/account/dblogindata.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/concernpeopledata.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/contacts/dbagentunclosesessiondata.h"
#include "records/contacts/dbfrienddata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/groupdata.h"
#include "records/contacts/labeldata.h"
#include "records/contacts/latestcontactdata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/mucmemberdata.h"
#include "records/contacts/mucmembersignaturedata.h"
#include "records/contacts/muctopicinfodata.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/noticedata.h"
#include "records/contacts/presencedata.h"
#include "records/contacts/requestdata.h"
#include "records/contacts/searchoutsidefrienddata.h"
#include "records/feed/appointdata.h"
#include "records/feed/cmultimeeinginfo.h"
#include "records/feed/deskbrowserhistorydata.h"
#include "records/feed/votecreatedata.h"
#include "records/feed/voteinfodata.h"
#include "records/feed/voteoptionselectinfo.h"
#include "records/messages/csessiongroupdata.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/localfiledata.h"
#include "records/messages/messagedata.h"
#include "records/messages/msgrecordrow.h"
#include "records/messages/seqrange.h"
#include "records/messages/sessiondata.h"
#include "records/messages/sessionsettingdata.h"
#include "records/messages/vncrequestdata.h"
#include "records/urgent/creatermsgcount.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"
#include "settings/usersettingdata.h"

#include <cstddef>

namespace RecordKit {

// One member per line, in declaration order.
// clang-format off
void addGeneratedRecords(QVector<Record> *records)
{
    // Each M() row expands to one Member. The userId row, for instance, becomes the text "userId",
    // offsetof(VcardInfo, userId), the sizeof of its declared type and that type's name. Offsets
    // therefore come from the real struct, not from a row's place in the list, so a misplaced row
    // keeps its right offset but is listed in the wrong order. Names must match the declaration
    // letter for letter, as lableObjectID and firstNameLatterPY do, or the row does not compile.
    // describe() does not compare the list with the struct, so a new member needs its row added
    // here by hand.
    records->append(describe<VcardInfo>({
        M(VcardInfo, userId),
        M(VcardInfo, nickName),
        M(VcardInfo, sex),
        M(VcardInfo, sign),
        M(VcardInfo, otherPhone),
        M(VcardInfo, photoName),
        M(VcardInfo, photoPath),
        M(VcardInfo, location),
        M(VcardInfo, fullVersion),
        M(VcardInfo, version),
        M(VcardInfo, department),
        M(VcardInfo, fulldepartment),
        M(VcardInfo, duty),
        M(VcardInfo, cardText1),
        M(VcardInfo, mobile),
        M(VcardInfo, extension),
        M(VcardInfo, email),
        M(VcardInfo, leaderName),
        M(VcardInfo, leaderUserId),
        M(VcardInfo, isemployee),
        M(VcardInfo, employeeCode),
        M(VcardInfo, isadmin),
        M(VcardInfo, namePY),
        M(VcardInfo, companyCode),
        M(VcardInfo, authType),
        M(VcardInfo, shopName),
        M(VcardInfo, lableObjectID),
        M(VcardInfo, firstNameLatterPY),
        M(VcardInfo, gloryLevel),
        M(VcardInfo, userMedalId)
    }));
    // These seven names, in this order, also open the FriendData and MyProfileData tables. When
    // one is added, renamed or moved here, check the head of those two lists as well, because each
    // table is written out in full and takes nothing from this one.
    records->append(describe<ContactCoreData>({
        M(ContactCoreData, coreSign),
        M(ContactCoreData, card),
        M(ContactCoreData, jid),
        M(ContactCoreData, coreText),
        M(ContactCoreData, coreUserId),
        M(ContactCoreData, mysetname),
        M(ContactCoreData, extension2)
    }));
    // The first seven rows repeat ContactCoreData's names, followed by twelve more. They are named
    // through FriendData, so offsetof and decltype resolve them inside FriendData even where a
    // member is inherited, and the offset counts from the start of the whole object. Two pairs are
    // easy to mix up: groupName and friendGroupName are separate members, and groupid has a
    // lower-case i, unlike groupId in GroupData. The three friendFlag rows are spread among other
    // members and must not be gathered together.
    records->append(describe<FriendData>({
        M(FriendData, coreSign),
        M(FriendData, card),
        M(FriendData, jid),
        M(FriendData, coreText),
        M(FriendData, coreUserId),
        M(FriendData, mysetname),
        M(FriendData, extension2),
        M(FriendData, groupName),
        M(FriendData, groupid),
        M(FriendData, friendValue),
        M(FriendData, friendText1),
        M(FriendData, friendText2),
        M(FriendData, friendFlag1),
        M(FriendData, ismyfriend),
        M(FriendData, friendFlag2),
        M(FriendData, isoutsidefriend),
        M(FriendData, friendGroupName),
        M(FriendData, extension1),
        M(FriendData, friendFlag3)
    }));
    // ContactCoreData's seven names come first and two profile texts follow, which makes nine
    // rows. Because sizeof(MyProfileData) is taken separately, the recorded size covers the whole
    // object, including any padding after profileText2, and not just the sum of the row sizes.
    records->append(describe<MyProfileData>({
        M(MyProfileData, coreSign),
        M(MyProfileData, card),
        M(MyProfileData, jid),
        M(MyProfileData, coreText),
        M(MyProfileData, coreUserId),
        M(MyProfileData, mysetname),
        M(MyProfileData, extension2),
        M(MyProfileData, profileText1),
        M(MyProfileData, profileText2)
    }));
    // endTime stands before startTime here, against the order one would expect. Putting them in
    // time order would make the listing disagree with the offsets, which would then go down from
    // one row to the next.
    records->append(describe<DBAgentLatestFriendData>({
        M(DBAgentLatestFriendData, uid),
        M(DBAgentLatestFriendData, name),
        M(DBAgentLatestFriendData, employeeNumber),
        M(DBAgentLatestFriendData, icon),
        M(DBAgentLatestFriendData, endTime),
        M(DBAgentLatestFriendData, startTime),
        M(DBAgentLatestFriendData, msgTime),
        M(DBAgentLatestFriendData, content)
    }));
    // Similar to DBAgentLatestFriendData but not interchangeable with it: sessionId comes first,
    // workgroupId last, and there is no endTime or employeeNumber. An object of one type must not
    // be read through the other's table, since rows with the same name, such as uid, may sit at
    // different offsets.
    records->append(describe<DBAgentUncloseSessionData>({
        M(DBAgentUncloseSessionData, sessionId),
        M(DBAgentUncloseSessionData, uid),
        M(DBAgentUncloseSessionData, name),
        M(DBAgentUncloseSessionData, icon),
        M(DBAgentUncloseSessionData, startTime),
        M(DBAgentUncloseSessionData, msgTime),
        M(DBAgentUncloseSessionData, content),
        M(DBAgentUncloseSessionData, workgroupId)
    }));
    // The numbered extraText rows are interleaved with jid and time, so the numbers do not mean
    // that the members are neighbours. Only extraText3 and extraText4 follow each other directly.
    records->append(describe<DBFriendData>({
        M(DBFriendData, extraText1),
        M(DBFriendData, jid),
        M(DBFriendData, extraText2),
        M(DBFriendData, time),
        M(DBFriendData, extraText3),
        M(DBFriendData, extraText4),
        M(DBFriendData, lastcontent),
        M(DBFriendData, displayTime),
        M(DBFriendData, issystemnotice),
        M(DBFriendData, appkey),
        M(DBFriendData, isTop),
        M(DBFriendData, isFold),
        M(DBFriendData, attachGroupId),
        M(DBFriendData, isCustomerService),
        M(DBFriendData, customerServiceJid),
        M(DBFriendData, isGroup)
    }));
    // photoName and photoPath are apart, with userId, nickName and searchText1 between them. The
    // member called open is safe from a clash with a global function of that name, because M()
    // reaches it only as SearchOutsideFriendData::open or through offsetof.
    records->append(describe<SearchOutsideFriendData>({
        M(SearchOutsideFriendData, photoName),
        M(SearchOutsideFriendData, userId),
        M(SearchOutsideFriendData, nickName),
        M(SearchOutsideFriendData, searchText1),
        M(SearchOutsideFriendData, photoPath),
        M(SearchOutsideFriendData, companyName),
        M(SearchOutsideFriendData, searchText2),
        M(SearchOutsideFriendData, hasSendAddRequest),
        M(SearchOutsideFriendData, authType),
        M(SearchOutsideFriendData, companyCode),
        M(SearchOutsideFriendData, open)
    }));
    // For a container member, sizeof measures the container object itself and not the elements it
    // keeps on the heap. The size of such a row is thus the same for an empty and a full
    // container, and only a change of the declared type can alter it. Note that labelText4 comes
    // after labelFlag, away from the first three texts.
    records->append(describe<LabelData>({
        M(LabelData, labelId),
        M(LabelData, jid),
        M(LabelData, label),
        M(LabelData, labelFrom),
        M(LabelData, labelText1),
        M(LabelData, labelText2),
        M(LabelData, labelText3),
        M(LabelData, labelList),
        M(LabelData, labelMap),
        M(LabelData, labelFlag),
        M(LabelData, labelText4)
    }));
    // nickName precedes userId here, while VcardInfo has them the other way round. If both members
    // have the same type, swapping the two rows would leave sizes and types alike and show only in
    // the order of names and offsets.
    records->append(describe<RosterMemberItem>({
        M(RosterMemberItem, nickName),
        M(RosterMemberItem, userId)
    }));
    // describe() also stores a callback that declares a plain local `ConcernPeopleData value;` and
    // passes its address on. This requires a default constructor, and the pointer is valid only
    // while the callback runs, so a user must copy or dump what it needs before returning.
    records->append(describe<ConcernPeopleData>({
        M(ConcernPeopleData, userId),
        M(ConcernPeopleData, version),
        M(ConcernPeopleData, concernedIds)
    }));
    // itemCount is a member in its own right, placed between groupId and groupName. Nothing in
    // this table ties it to the number of elements in items, so code working from the rows must
    // treat the two as independent values.
    records->append(describe<CRosterInfoData>({
        M(CRosterInfoData, groupId),
        M(CRosterInfoData, itemCount),
        M(CRosterInfoData, groupName),
        M(CRosterInfoData, items)
    }));
    // groupId and groupName are neighbours here, whereas CRosterInfoData has itemCount between
    // them. The default object is declared without braces, so a number such as a plain int only
    // has a defined default if the record initializes it itself.
    records->append(describe<GroupData>({
        M(GroupData, groupId),
        M(GroupData, groupName),
        M(GroupData, groupValue)
    }));
    // The 39 rows follow the declaration, not the subject: roomFlag1, roomFlag2 and roomFlag3 are
    // far apart, and so are the roomText members. This matters for reading offsets, because a
    // small member before a wider one leaves padding. A one-byte member at offset 8 followed by
    // one aligned to 8 bytes puts the next offset at 16, and the seven bytes between belong to no
    // row. Moving a flag in the struct can therefore shift many later offsets.
    records->append(describe<MucData>({
        M(MucData, roomName),
        M(MucData, namePY),
        M(MucData, roomJid),
        M(MucData, memberCount),
        M(MucData, createTime),
        M(MucData, roomText1),
        M(MucData, ownerJid),
        M(MucData, isExist),
        M(MucData, roomFlag1),
        M(MucData, openGroupCard),
        M(MucData, managerJid),
        M(MucData, maxUsers),
        M(MucData, version),
        M(MucData, roomText2),
        M(MucData, classify),
        M(MucData, noticesubject),
        M(MucData, noticecontent),
        M(MucData, roomFlag2),
        M(MucData, isMember),
        M(MucData, headImage),
        M(MucData, noticeId),
        M(MucData, isOpenBarCode),
        M(MucData, isOpenJoinValidate),
        M(MucData, isAutoRelease),
        M(MucData, isOpenWaterMark),
        M(MucData, isInnerMuc),
        M(MucData, companyCode),
        M(MucData, roomText3),
        M(MucData, isChatDisable),
        M(MucData, subOwners),
        M(MucData, roomList1),
        M(MucData, roomList2),
        M(MucData, roomFlag3),
        M(MucData, isnumsearchable),
        M(MucData, roomnumber),
        M(MucData, isOwnerAtAll),
        M(MucData, largeRoomType),
        M(MucData, roomRemarks),
        M(MucData, roomRemarksPY)
    }));
    // Several names differ from their like in other tables only by case: companycode here is
    // companyCode in MucData and VcardInfo. Since M() turns the token into the row's text, the
    // spelling also ends up in whatever is printed from the table, and changing it changes that
    // text even when the layout stays the same.
    records->append(describe<MucMemberData>({
        M(MucMemberData, nickname),
        M(MucMemberData, mucsignature),
        M(MucMemberData, mucsignaturePY),
        M(MucMemberData, memberJid),
        M(MucMemberData, mysetname),
        M(MucMemberData, extension2),
        M(MucMemberData, accountno),
        M(MucMemberData, photoName),
        M(MucMemberData, version),
        M(MucMemberData, ismyfriend),
        M(MucMemberData, isemployee),
        M(MucMemberData, photoPath),
        M(MucMemberData, companycode),
        M(MucMemberData, isoutsidefriend),
        M(MucMemberData, memberFlag),
        M(MucMemberData, namePY),
        M(MucMemberData, memberValue)
    }));
    // These three names also occur in MucMemberData, but there memberJid follows the two signature
    // members, while here it leads. Copying the rows from one table to the other would give the
    // wrong order.
    records->append(describe<MucMemberSignatureData>({
        M(MucMemberSignatureData, memberJid),
        M(MucMemberSignatureData, mucsignature),
        M(MucMemberSignatureData, mucsignaturePY)
    }));
    // M() builds the name with the # operator, which keeps the token exactly as written, while
    // offsetof and decltype see it after macro replacement. With names as short as w and h, a
    // header that defined a macro of the same name would break the row or make it describe
    // something other than its text says.
    records->append(describe<PicMessageContent>({
        M(PicMessageContent, id),
        M(PicMessageContent, fid),
        M(PicMessageContent, sz),
        M(PicMessageContent, w),
        M(PicMessageContent, h),
        M(PicMessageContent, tp),
        M(PicMessageContent, pkid)
    }));
    // All eight names come back in MessageContentData, but with other members between them. A
    // shared name says nothing about a shared offset, as each row is computed against the type
    // given as the first argument of M().
    records->append(describe<NoticeItem>({
        M(NoticeItem, title),
        M(NoticeItem, content),
        M(NoticeItem, img),
        M(NoticeItem, hlink),
        M(NoticeItem, plink),
        M(NoticeItem, mlink),
        M(NoticeItem, w),
        M(NoticeItem, h)
    }));
    // Of NoticeItem's names, content follows tp here, label stands between img and hlink, and
    // reqId between mlink and w, so that table cannot serve as a prefix of this one. The first
    // argument must be MessageContentData in each of the 41 rows: a row naming another record that
    // has the same member would still compile and give that record's offset.
    records->append(describe<MessageContentData>({
        M(MessageContentData, sc),
        M(MessageContentData, title),
        M(MessageContentData, tp),
        M(MessageContentData, content),
        M(MessageContentData, img),
        M(MessageContentData, label),
        M(MessageContentData, hlink),
        M(MessageContentData, plink),
        M(MessageContentData, mlink),
        M(MessageContentData, reqId),
        M(MessageContentData, w),
        M(MessageContentData, h),
        M(MessageContentData, srvType),
        M(MessageContentData, businessCode),
        M(MessageContentData, status),
        M(MessageContentData, fd),
        M(MessageContentData, se),
        M(MessageContentData, reservedInt),
        M(MessageContentData, at),
        M(MessageContentData, fileName),
        M(MessageContentData, objectId),
        M(MessageContentData, duration),
        M(MessageContentData, rId),
        M(MessageContentData, ak),
        M(MessageContentData, s),
        M(MessageContentData, r),
        M(MessageContentData, items),
        M(MessageContentData, imgs),
        M(MessageContentData, uid),
        M(MessageContentData, nn),
        M(MessageContentData, cc),
        M(MessageContentData, cn),
        M(MessageContentData, vti),
        M(MessageContentData, vtn),
        M(MessageContentData, cuid),
        M(MessageContentData, cec),
        M(MessageContentData, cr),
        M(MessageContentData, ccc),
        M(MessageContentData, ccn),
        M(MessageContentData, au),
        M(MessageContentData, monthStamp)
    }));
    // The reserved members have rows like the others. A row left out would not move its
    // neighbours, since their offsets come from the compiler, but the gap would look like padding
    // and the member would escape whatever works from the table.
    records->append(describe<GroupNoticeMember>({
        M(GroupNoticeMember, id),
        M(GroupNoticeMember, n),
        M(GroupNoticeMember, p),
        M(GroupNoticeMember, reservedText1),
        M(GroupNoticeMember, s),
        M(GroupNoticeMember, reservedNumber),
        M(GroupNoticeMember, reservedText2)
    }));
    // The reserved members sit in the middle of the record: reservedFlag between wm and in,
    // reservedList between soOp and cht, and three more before atAll. They take up space and
    // affect the offsets behind them, so removing one from the struct shifts later members even if
    // no code reads it.
    records->append(describe<GroupNoticeData>({
        M(GroupNoticeData, type),
        M(GroupNoticeData, sys),
        M(GroupNoticeData, members),
        M(GroupNoticeData, quitId),
        M(GroupNoticeData, quitNick),
        M(GroupNoticeData, subject),
        M(GroupNoticeData, trId),
        M(GroupNoticeData, trNick),
        M(GroupNoticeData, qr),
        M(GroupNoticeData, shareId),
        M(GroupNoticeData, shareNick),
        M(GroupNoticeData, vld),
        M(GroupNoticeData, wm),
        M(GroupNoticeData, reservedFlag),
        M(GroupNoticeData, in),
        M(GroupNoticeData, chd),
        M(GroupNoticeData, soOp),
        M(GroupNoticeData, reservedList),
        M(GroupNoticeData, cht),
        M(GroupNoticeData, chsOp),
        M(GroupNoticeData, es),
        M(GroupNoticeData, reservedText),
        M(GroupNoticeData, reservedNumber1),
        M(GroupNoticeData, reservedNumber2),
        M(GroupNoticeData, atAll)
    }));
    // Identifiers and names alternate in pairs, uvId with uvN and avId with avN. When paired
    // members have the same type, a mix-up between rows is visible only in name and offset, not in
    // size or type.
    records->append(describe<AgentNoticeData>({
        M(AgentNoticeData, agtId),
        M(AgentNoticeData, wgN),
        M(AgentNoticeData, agentText1),
        M(AgentNoticeData, uvId),
        M(AgentNoticeData, uvN),
        M(AgentNoticeData, avId),
        M(AgentNoticeData, avN),
        M(AgentNoticeData, clt),
        M(AgentNoticeData, kind),
        M(AgentNoticeData, agentText2),
        M(AgentNoticeData, cdown),
        M(AgentNoticeData, idle),
        M(AgentNoticeData, agentValue1)
    }));
    // vid comes fourth, after uid, n and t. The row's type is taken from the declaration through
    // decltype, so changing a member's type in the record needs no edit here, but it does change
    // the recorded size or type text.
    records->append(describe<VoteMessageContent>({
        M(VoteMessageContent, uid),
        M(VoteMessageContent, n),
        M(VoteMessageContent, t),
        M(VoteMessageContent, vid),
        M(VoteMessageContent, sm)
    }));
    // ctrNn directly follows ctr here, while in ServerMessageData it comes much later, after ats.
    // The spare row is kept for the same reason as any other: it occupies a place in the record.
    records->append(describe<ForwardSubMessage>({
        M(ForwardSubMessage, ctr),
        M(ForwardSubMessage, ctrNn),
        M(ForwardSubMessage, subtp),
        M(ForwardSubMessage, ct),
        M(ForwardSubMessage, bd),
        M(ForwardSubMessage, digest),
        M(ForwardSubMessage, spare)
    }));
    // A container row identifies the container and its element type through typeid, but none of
    // the element's members. A change inside an element record therefore shows up in that record's
    // own table, and this row stays as it was.
    records->append(describe<ForwardMessageContent>({
        M(ForwardMessageContent, tt),
        M(ForwardMessageContent, subMsgs),
        M(ForwardMessageContent, picFileIds)
    }));
    // Small records used inside others need their own entry, because describe() goes only one
    // level deep: it lists the members it is given and does not look into their types.
    records->append(describe<ApprovalUser>({
        M(ApprovalUser, id),
        M(ApprovalUser, n)
    }));
    // us, usNames and usIds are three separate members, and st and hsy stand between the second
    // and the third. auName precedes auid, the reverse of the rid style of pairing with rn, where
    // rn also comes first. sc closes this record but opens MessageContentData.
    records->append(describe<ApprovalMessageContent>({
        M(ApprovalMessageContent, s),
        M(ApprovalMessageContent, sid),
        M(ApprovalMessageContent, rs),
        M(ApprovalMessageContent, rn),
        M(ApprovalMessageContent, rid),
        M(ApprovalMessageContent, info),
        M(ApprovalMessageContent, us),
        M(ApprovalMessageContent, usNames),
        M(ApprovalMessageContent, st),
        M(ApprovalMessageContent, hsy),
        M(ApprovalMessageContent, usIds),
        M(ApprovalMessageContent, reqid),
        M(ApprovalMessageContent, auName),
        M(ApprovalMessageContent, auid),
        M(ApprovalMessageContent, sc)
    }));
    // typeid looks through typedefs, so replacing a member's type with an alias of the same type
    // leaves its row unchanged. Replacing an integer with an enumeration of the same size keeps
    // offset and size but changes the type, which is why the type is recorded besides the other
    // two.
    records->append(describe<DocFileMessageContent>({
        M(DocFileMessageContent, id),
        M(DocFileMessageContent, n),
        M(DocFileMessageContent, did),
        M(DocFileMessageContent, sz),
        M(DocFileMessageContent, mt)
    }));
    // hasEvent lies between two other members, so if it is narrower than type, the bytes between
    // them are padding. Such bytes have no row, and their content is unspecified, so records
    // should be compared member by member and not as raw memory.
    records->append(describe<RobotItem>({
        M(RobotItem, text),
        M(RobotItem, hasEvent),
        M(RobotItem, type),
        M(RobotItem, url),
        M(RobotItem, sendText)
    }));
    // The reserved text comes first, so src does not start at offset 0 as long as this member is
    // in the record.
    records->append(describe<RobotListEntry>({
        M(RobotListEntry, reservedText),
        M(RobotListEntry, src),
        M(RobotListEntry, alt)
    }));
    // linkedList and rList are two distinct members next to each other, and both need their row.
    // Merging them because they look alike would drop one from the table without a compile error.
    records->append(describe<RobotMessageContent>({
        M(RobotMessageContent, tp),
        M(RobotMessageContent, content),
        M(RobotMessageContent, hint),
        M(RobotMessageContent, linkedList),
        M(RobotMessageContent, rList)
    }));
    // The member called size is unrelated to Record::size and Member::size. The row holds the
    // place and width of CardTextPart::size, while sizeof(CardTextPart) goes into the record's own
    // size field.
    records->append(describe<CardTextPart>({
        M(CardTextPart, text),
        M(CardTextPart, color),
        M(CardTextPart, bold),
        M(CardTextPart, size)
    }));
    // With only two rows, the layout is easy to check by hand: text is at its own offset, uri at
    // the next suitably aligned one, and the record's size is rounded up to a multiple of its
    // alignment. For two pointer-sized members on a 64-bit build that gives 0, 8 and 16.
    records->append(describe<CardButtonPart>({
        M(CardButtonPart, text),
        M(CardButtonPart, uri)
    }));
    // Four reserved members come before id, so the offset of id depends on the types of all four.
    // Changing one of them can move id, reservedText and style together.
    records->append(describe<CardImagePart>({
        M(CardImagePart, reserved1),
        M(CardImagePart, reserved2),
        M(CardImagePart, reserved3),
        M(CardImagePart, reserved4),
        M(CardImagePart, id),
        M(CardImagePart, reservedText),
        M(CardImagePart, style)
    }));
    // ts leads and remarks follows. If ts is narrower than the alignment of remarks, the compiler
    // pads between them, and the second offset is then larger than the first row's size.
    records->append(describe<CardTimePart>({
        M(CardTimePart, ts),
        M(CardTimePart, remarks)
    }));
    // The member is called size here, while PicMessageContent and DocFileMessageContent have sz.
    // The table uses each record's own name, so a search for one spelling does not find the other.
    records->append(describe<CardFilePart>({
        M(CardFilePart, id),
        M(CardFilePart, name),
        M(CardFilePart, size),
        M(CardFilePart, docId)
    }));
    // The prefixes l_, r_ and c_ are part of the member names and must stay. image, l_img and
    // r_img are separate rows, and so are text and c_text. The size of a member held by value
    // includes everything inside it, so a part that grows would enlarge its row here and push
    // later members back.
    records->append(describe<CardMessageItem>({
        M(CardMessageItem, tp),
        M(CardMessageItem, text),
        M(CardMessageItem, button),
        M(CardMessageItem, image),
        M(CardMessageItem, l_img),
        M(CardMessageItem, r_img),
        M(CardMessageItem, c_text),
        M(CardMessageItem, time),
        M(CardMessageItem, file),
        M(CardMessageItem, json)
    }));
    // The name bg_color keeps its underscore, because the same token serves as the member to look
    // up and as the printed name. A more regular spelling in this table alone would not compile.
    records->append(describe<CardMessageContent>({
        M(CardMessageContent, title),
        M(CardMessageContent, bg_color),
        M(CardMessageContent, uri),
        M(CardMessageContent, pc),
        M(CardMessageContent, mobile),
        M(CardMessageContent, body)
    }));
    // groupNotice and noticeContent are followed directly by agentNotice here, but in MessageData
    // voteContent stands between them. extraFlag also has its row although its name says little,
    // because it takes its place between fw and tid. The single-purpose names at the end, fm, rtp
    // and his, come after sc and are the ones to look at first when a member is appended to the
    // record.
    records->append(describe<ServerMessageData>({
        M(ServerMessageData, sid),
        M(ServerMessageData, ctr),
        M(ServerMessageData, ctrRsc),
        M(ServerMessageData, ct),
        M(ServerMessageData, seq),
        M(ServerMessageData, mid),
        M(ServerMessageData, bar),
        M(ServerMessageData, bd),
        M(ServerMessageData, ats),
        M(ServerMessageData, ctrNn),
        M(ServerMessageData, subtp),
        M(ServerMessageData, arc),
        M(ServerMessageData, type),
        M(ServerMessageData, groupNotice),
        M(ServerMessageData, noticeContent),
        M(ServerMessageData, agentNotice),
        M(ServerMessageData, fw),
        M(ServerMessageData, extraFlag),
        M(ServerMessageData, tid),
        M(ServerMessageData, tn),
        M(ServerMessageData, sc),
        M(ServerMessageData, fm),
        M(ServerMessageData, rtp),
        M(ServerMessageData, his)
    }));
    // The names text1 to text6 and value1 to value4 number members of the same sort, not
    // positions: value1 is the third row and text3 the sixth. Sorting the eleven rows by name
    // would break the declaration order.
    records->append(describe<MessageCarriedSlots>({
        M(MessageCarriedSlots, text1),
        M(MessageCarriedSlots, text2),
        M(MessageCarriedSlots, value1),
        M(MessageCarriedSlots, value2),
        M(MessageCarriedSlots, dateTime),
        M(MessageCarriedSlots, text3),
        M(MessageCarriedSlots, text4),
        M(MessageCarriedSlots, value3),
        M(MessageCarriedSlots, value4),
        M(MessageCarriedSlots, text5),
        M(MessageCarriedSlots, text6)
    }));
    // This record also has eleven members and shares names such as text1 and value1 with
    // MessageCarriedSlots, yet its third row is text3 where the other has value1. The bare member
    // name is thus ambiguous between the two, and only the record's type name tells which one is
    // meant.
    records->append(describe<MessageCarriedMixed>({
        M(MessageCarriedMixed, text1),
        M(MessageCarriedMixed, text2),
        M(MessageCarriedMixed, text3),
        M(MessageCarriedMixed, text4),
        M(MessageCarriedMixed, value1),
        M(MessageCarriedMixed, value2),
        M(MessageCarriedMixed, value3),
        M(MessageCarriedMixed, text5),
        M(MessageCarriedMixed, text6),
        M(MessageCarriedMixed, text7),
        M(MessageCarriedMixed, text8)
    }));
    // The 112 rows are in declaration order, and the numbers in the names are no guide to it.
    // msgText17 is followed much later by msgText26, msgTexts9 comes before msgTexts7, and
    // msgTexts2 comes after both. Do not sort, renumber or fill the gaps. A new member belongs at
    // the same place here as in the struct. One inserted in the middle can move the offsets of the
    // members behind it, and these layouts matter to the plug-ins, so expect many changed lines in
    // the layout text from a single insertion.
    records->append(describe<MessageData>({
        M(MessageData, msgText1),
        M(MessageData, senderJid),
        M(MessageData, body),
        M(MessageData, time),
        M(MessageData, chatType),
        M(MessageData, msgFlag1),
        M(MessageData, chatJid),
        M(MessageData, senderName),
        M(MessageData, msgFlag2),
        M(MessageData, targetId),
        M(MessageData, nameColor),
        M(MessageData, displayName),
        M(MessageData, msgFlag3),
        M(MessageData, mediaDuration),
        M(MessageData, msgFlag4),
        M(MessageData, mediaName),
        M(MessageData, mediaSizeText),
        M(MessageData, mediaLocalPath),
        M(MessageData, mediaId),
        M(MessageData, posterId),
        M(MessageData, posterLocalPath),
        M(MessageData, posterName),
        M(MessageData, videoRotation),
        M(MessageData, msgText16),
        M(MessageData, msgText17),
        M(MessageData, msgFlag5),
        M(MessageData, msgFlag6),
        M(MessageData, msgFlag7),
        M(MessageData, msgFlag8),
        M(MessageData, displayKind),
        M(MessageData, latitudeText),
        M(MessageData, longitudeText),
        M(MessageData, address),
        M(MessageData, locationLink),
        M(MessageData, cardPicture),
        M(MessageData, cardSystemAvatar),
        M(MessageData, cardEnterpriseCode),
        M(MessageData, cardId),
        M(MessageData, cardName),
        M(MessageData, msgText26),
        M(MessageData, msgText27),
        M(MessageData, fileName),
        M(MessageData, fileSizeText),
        M(MessageData, fileOwnerId),
        M(MessageData, fileId),
        M(MessageData, msgFlag10),
        M(MessageData, cloudFileId),
        M(MessageData, msgText32),
        M(MessageData, msgSlots),
        M(MessageData, mentionsMe),
        M(MessageData, msgValue1),
        M(MessageData, content),
        M(MessageData, summary),
        M(MessageData, fileStatus),
        M(MessageData, msgText35),
        M(MessageData, picDownloads),
        M(MessageData, altHtml),
        M(MessageData, burnAfterRead),
        M(MessageData, picNames),
        M(MessageData, sequence),
        M(MessageData, msgText39),
        M(MessageData, groupNotice),
        M(MessageData, noticeContent),
        M(MessageData, voteContent),
        M(MessageData, agentNotice),
        M(MessageData, msgValue2),
        M(MessageData, msgList),
        M(MessageData, msgText40),
        M(MessageData, msgFlag13),
        M(MessageData, msgFlag14),
        M(MessageData, msgText41),
        M(MessageData, msgText42),
        M(MessageData, subtp),
        M(MessageData, msgText43),
        M(MessageData, msgFlag15),
        M(MessageData, msgText44),
        M(MessageData, msgText45),
        M(MessageData, msgText46),
        M(MessageData, msgText47),
        M(MessageData, forwardContent),
        M(MessageData, msgText48),
        M(MessageData, approvalContent),
        M(MessageData, msgMixed),
        M(MessageData, recallType),
        M(MessageData, msgValue4),
        M(MessageData, msgTexts6),
        M(MessageData, msgValue5),
        M(MessageData, msgValue6),
        M(MessageData, msgText49),
        M(MessageData, msgText50),
        M(MessageData, msgValue7),
        M(MessageData, msgText51),
        M(MessageData, msgValue8),
        M(MessageData, msgText52),
        M(MessageData, msgText53),
        M(MessageData, msgText54),
        M(MessageData, msgText55),
        M(MessageData, msgText56),
        M(MessageData, msgText57),
        M(MessageData, msgText58),
        M(MessageData, msgText59),
        M(MessageData, msgValue9),
        M(MessageData, msgTexts9),
        M(MessageData, msgTexts7),
        M(MessageData, docFileContent),
        M(MessageData, robotContent),
        M(MessageData, msgTexts2),
        M(MessageData, msgValue10),
        M(MessageData, cardContent),
        M(MessageData, msgText60),
        M(MessageData, msgText61),
        M(MessageData, msgText62)
    }));
    // The numbered typeText and typeValue rows are interleaved with plain columns: atlistAlt
    // splits typeText4 from typeText5, and messageid and receivetime split 12 from 13. atlist and
    // atlistAlt are two members at distant places, as are sender and senderJid. With 48 rows, add
    // a member by finding its neighbours in the struct rather than by following the numbers.
    records->append(describe<DBMessageSave>({
        M(DBMessageSave, message_flag),
        M(DBMessageSave, jid),
        M(DBMessageSave, unique_jid),
        M(DBMessageSave, content),
        M(DBMessageSave, true_content),
        M(DBMessageSave, sender),
        M(DBMessageSave, time),
        M(DBMessageSave, ztime),
        M(DBMessageSave, title_color),
        M(DBMessageSave, id),
        M(DBMessageSave, message_type),
        M(DBMessageSave, typeText1),
        M(DBMessageSave, typeText2),
        M(DBMessageSave, typeText3),
        M(DBMessageSave, typeText4),
        M(DBMessageSave, atlistAlt),
        M(DBMessageSave, typeText5),
        M(DBMessageSave, typeText6),
        M(DBMessageSave, typeText7),
        M(DBMessageSave, typeText8),
        M(DBMessageSave, typeText9),
        M(DBMessageSave, typeText10),
        M(DBMessageSave, typeText11),
        M(DBMessageSave, typeText12),
        M(DBMessageSave, messageid),
        M(DBMessageSave, receivetime),
        M(DBMessageSave, typeText13),
        M(DBMessageSave, typeText14),
        M(DBMessageSave, readed),
        M(DBMessageSave, videoRotate),
        M(DBMessageSave, senderJid),
        M(DBMessageSave, typeText15),
        M(DBMessageSave, msgStatus),
        M(DBMessageSave, burnFlag),
        M(DBMessageSave, atlist),
        M(DBMessageSave, sequenceId),
        M(DBMessageSave, typeValue1),
        M(DBMessageSave, typeText16),
        M(DBMessageSave, typeValue2),
        M(DBMessageSave, typeText17),
        M(DBMessageSave, typeText18),
        M(DBMessageSave, typeText19),
        M(DBMessageSave, typeText20),
        M(DBMessageSave, typeValue3),
        M(DBMessageSave, typeValue4),
        M(DBMessageSave, picSubDir),
        M(DBMessageSave, bIsSecurity),
        M(DBMessageSave, rowText)
    }));
    // 21 of the 24 names also occur in DBMessageSave, all but extension1 to extension3, though in
    // another order. There message_flag comes first and id tenth, here id is first and
    // message_flag eighth. Values must therefore be carried between the two by name, not by
    // position or by copying memory.
    records->append(describe<MsgRecordRow>({
        M(MsgRecordRow, id),
        M(MsgRecordRow, jid),
        M(MsgRecordRow, unique_jid),
        M(MsgRecordRow, sender),
        M(MsgRecordRow, time),
        M(MsgRecordRow, content),
        M(MsgRecordRow, true_content),
        M(MsgRecordRow, message_flag),
        M(MsgRecordRow, title_color),
        M(MsgRecordRow, message_type),
        M(MsgRecordRow, extension1),
        M(MsgRecordRow, extension2),
        M(MsgRecordRow, extension3),
        M(MsgRecordRow, videoRotate),
        M(MsgRecordRow, messageid),
        M(MsgRecordRow, receivetime),
        M(MsgRecordRow, readed),
        M(MsgRecordRow, senderJid),
        M(MsgRecordRow, ztime),
        M(MsgRecordRow, msgStatus),
        M(MsgRecordRow, burnFlag),
        M(MsgRecordRow, atlist),
        M(MsgRecordRow, sequenceId),
        M(MsgRecordRow, bIsSecurity)
    }));
    // IconType starts with a capital, unlike its neighbours, and is listed that way. isTop also
    // appears in DBFriendData and SessionSettingData, where its offset is computed separately.
    records->append(describe<CSessionGroupData>({
        M(CSessionGroupData, sessionGroupId),
        M(CSessionGroupData, sessionGroupName),
        M(CSessionGroupData, sessionJidList),
        M(CSessionGroupData, isTop),
        M(CSessionGroupData, IconType)
    }));
    // The orderText numbers jump from 4 to 10 and later skip 12 and 15, since other members hold
    // places of their own in between. fileSize is followed by orderValue1, and resume by
    // resumeOffset, which are separate rows even where they seem to belong together. context1 and
    // context2 are not adjacent: orderText22 stands between them, so they cannot be treated as an
    // array of two.
    records->append(describe<HttpTransferRequest>({
        M(HttpTransferRequest, type),
        M(HttpTransferRequest, localPath),
        M(HttpTransferRequest, fileName),
        M(HttpTransferRequest, fileSha1),
        M(HttpTransferRequest, orderText4),
        M(HttpTransferRequest, fileSize),
        M(HttpTransferRequest, orderValue1),
        M(HttpTransferRequest, transferId),
        M(HttpTransferRequest, url),
        M(HttpTransferRequest, requestKind),
        M(HttpTransferRequest, sender),
        M(HttpTransferRequest, receiver),
        M(HttpTransferRequest, objectId),
        M(HttpTransferRequest, isThumbnail),
        M(HttpTransferRequest, orderText10),
        M(HttpTransferRequest, resume),
        M(HttpTransferRequest, resumeOffset),
        M(HttpTransferRequest, orderText11),
        M(HttpTransferRequest, folderId),
        M(HttpTransferRequest, orderText13),
        M(HttpTransferRequest, orderText14),
        M(HttpTransferRequest, cloudUserId),
        M(HttpTransferRequest, orderText16),
        M(HttpTransferRequest, orderText17),
        M(HttpTransferRequest, userId),
        M(HttpTransferRequest, sessionId),
        M(HttpTransferRequest, sequence),
        M(HttpTransferRequest, context1),
        M(HttpTransferRequest, orderText22),
        M(HttpTransferRequest, context2)
    }));
    // Unlike in HttpTransferRequest, context1 and context2 are neighbours here and end the record.
    // Two families look alike: storageRequestId and storageAccessKeyId, and further down
    // dataRequestId and dataAccessKeyId. Likewise url, fileUrl, uploadUrl and storageUrl are four
    // members. Taking the wrong one of a family compiles, because each name exists, and would list
    // one member twice while omitting another.
    records->append(describe<HttpResponseData>({
        M(HttpResponseData, code),
        M(HttpResponseData, errorMsg),
        M(HttpResponseData, needUpload),
        M(HttpResponseData, uploadUrl),
        M(HttpResponseData, userId),
        M(HttpResponseData, fileId),
        M(HttpResponseData, folderId),
        M(HttpResponseData, requestId),
        M(HttpResponseData, requestKind),
        M(HttpResponseData, fileUrl),
        M(HttpResponseData, url),
        M(HttpResponseData, filePath),
        M(HttpResponseData, spareText),
        M(HttpResponseData, spareNumber),
        M(HttpResponseData, transferId),
        M(HttpResponseData, fileSize),
        M(HttpResponseData, resultCode),
        M(HttpResponseData, isVessa),
        M(HttpResponseData, storageUrl),
        M(HttpResponseData, storageRequestId),
        M(HttpResponseData, storageAccessKeyId),
        M(HttpResponseData, callbackUri),
        M(HttpResponseData, authorization),
        M(HttpResponseData, date),
        M(HttpResponseData, range),
        M(HttpResponseData, needUploadAgain),
        M(HttpResponseData, uploadIp),
        M(HttpResponseData, dataRequestId),
        M(HttpResponseData, dataAccessKeyId),
        M(HttpResponseData, dataCallbackUri),
        M(HttpResponseData, bucketName),
        M(HttpResponseData, shareFileId),
        M(HttpResponseData, context1),
        M(HttpResponseData, context2)
    }));
    // The table holds names, offsets, sizes and types but no values: offsetof and decltype do not
    // read an object. password, password2 and PasswordLength are three members, the last one far
    // from the others, and the capitals in RemCookie, PasswordLength and DeviceNo belong to the
    // names.
    records->append(describe<DBLoginData>({
        M(DBLoginData, loginKey),
        M(DBLoginData, trueAccount),
        M(DBLoginData, loginText),
        M(DBLoginData, password),
        M(DBLoginData, password2),
        M(DBLoginData, showType),
        M(DBLoginData, isSavePassword),
        M(DBLoginData, isAutoLogin),
        M(DBLoginData, photoUrl),
        M(DBLoginData, loginTime),
        M(DBLoginData, displayname),
        M(DBLoginData, signature),
        M(DBLoginData, empphonenum),
        M(DBLoginData, RemCookie),
        M(DBLoginData, PasswordLength),
        M(DBLoginData, DeviceNo)
    }));
    // The 42 rows mix numbered members with named ones, for example xmppDomain between loginText5
    // and loginText6, and proxy between loginFlag2 and loginText8. loginFlag5 to loginFlag11 form
    // a run of seven; if they are one-byte flags, they lie at consecutive offsets, and an eighth
    // one could fit into the padding before loginText16 without moving it. A flag inserted
    // elsewhere may shift all that follows.
    records->append(describe<LoginUserInfo>({
        M(LoginUserInfo, loginValue1),
        M(LoginUserInfo, loginText1),
        M(LoginUserInfo, loginText2),
        M(LoginUserInfo, loginValue2),
        M(LoginUserInfo, loginText3),
        M(LoginUserInfo, loginText4),
        M(LoginUserInfo, loginValue3),
        M(LoginUserInfo, loginText5),
        M(LoginUserInfo, xmppDomain),
        M(LoginUserInfo, loginText6),
        M(LoginUserInfo, loginText7),
        M(LoginUserInfo, loginValue4),
        M(LoginUserInfo, loginFlag1),
        M(LoginUserInfo, loginFlag2),
        M(LoginUserInfo, proxy),
        M(LoginUserInfo, loginText8),
        M(LoginUserInfo, loginText9),
        M(LoginUserInfo, loginText10),
        M(LoginUserInfo, loginText11),
        M(LoginUserInfo, loginText12),
        M(LoginUserInfo, loginText13),
        M(LoginUserInfo, userId),
        M(LoginUserInfo, loginText14),
        M(LoginUserInfo, loginText15),
        M(LoginUserInfo, loginFlag3),
        M(LoginUserInfo, companyCode),
        M(LoginUserInfo, loginFlag4),
        M(LoginUserInfo, accountText1),
        M(LoginUserInfo, accountText2),
        M(LoginUserInfo, loginFlag5),
        M(LoginUserInfo, loginFlag6),
        M(LoginUserInfo, loginFlag7),
        M(LoginUserInfo, loginFlag8),
        M(LoginUserInfo, loginFlag9),
        M(LoginUserInfo, loginFlag10),
        M(LoginUserInfo, loginFlag11),
        M(LoginUserInfo, loginText16),
        M(LoginUserInfo, loginFlag12),
        M(LoginUserInfo, loginFlag13),
        M(LoginUserInfo, loginFlag14),
        M(LoginUserInfo, loginFlag15),
        M(LoginUserInfo, loginFlag16)
    }));
    // latestValue1 and latestValue2 are separated from latestValue3 by message, and the value rows
    // later alternate with texts. If message is held by value, its size is that of the entire
    // nested object, so growth there moves the sixteen-odd members behind it while their own types
    // stay the same.
    records->append(describe<LatestContactData>({
        M(LatestContactData, latestText1),
        M(LatestContactData, latestText2),
        M(LatestContactData, latestValue1),
        M(LatestContactData, latestValue2),
        M(LatestContactData, message),
        M(LatestContactData, latestValue3),
        M(LatestContactData, latestValue4),
        M(LatestContactData, latestValue5),
        M(LatestContactData, latestValue6),
        M(LatestContactData, latestText3),
        M(LatestContactData, latestText4),
        M(LatestContactData, latestText5),
        M(LatestContactData, latestValue7),
        M(LatestContactData, latestValue8),
        M(LatestContactData, latestValue9),
        M(LatestContactData, latestValue10),
        M(LatestContactData, latestText6),
        M(LatestContactData, latestValue11),
        M(LatestContactData, latestText7),
        M(LatestContactData, latestValue12)
    }));
    // text1 to text3 reuse names from the MessageCarried records. That is harmless, because the
    // first argument of M() selects the struct, but it makes a row pasted under the wrong type
    // hard to notice.
    records->append(describe<LaterMsgItem>({
        M(LaterMsgItem, text1),
        M(LaterMsgItem, text2),
        M(LaterMsgItem, text3)
    }));
    // laterItems lies between laterValue2 and laterText7. The texts and values are numbered
    // separately, so laterText6 is the seventh row and laterValue2 the eighth.
    records->append(describe<LaterMsgData>({
        M(LaterMsgData, laterText1),
        M(LaterMsgData, laterText2),
        M(LaterMsgData, laterText3),
        M(LaterMsgData, laterText4),
        M(LaterMsgData, laterText5),
        M(LaterMsgData, laterValue1),
        M(LaterMsgData, laterText6),
        M(LaterMsgData, laterValue2),
        M(LaterMsgData, laterItems),
        M(LaterMsgData, laterText7),
        M(LaterMsgData, laterText8),
        M(LaterMsgData, laterText9),
        M(LaterMsgData, laterValue3),
        M(LaterMsgData, laterText10)
    }));
    // Three numbering series, for values, texts and flags, run through each other. vncFlag1 and
    // vncFlag2 are neighbours, as are vncFlag3 and vncFlag4, with four other rows between the
    // pairs. If the flags are single bytes, each pair is likely to be followed by padding before a
    // wider member.
    records->append(describe<VncRequestData>({
        M(VncRequestData, vncValue1),
        M(VncRequestData, vncValue2),
        M(VncRequestData, vncText1),
        M(VncRequestData, vncFlag1),
        M(VncRequestData, vncFlag2),
        M(VncRequestData, vncText2),
        M(VncRequestData, vncText3),
        M(VncRequestData, vncText4),
        M(VncRequestData, vncValue3),
        M(VncRequestData, vncFlag3),
        M(VncRequestData, vncFlag4),
        M(VncRequestData, vncText5),
        M(VncRequestData, vncText6),
        M(VncRequestData, vncValue4),
        M(VncRequestData, vncText7),
        M(VncRequestData, vncText8),
        M(VncRequestData, vncValue5),
        M(VncRequestData, vncValue6)
    }));
    // selectNum, totalPercentage and optionSelect are stored members, each with its own row. The
    // table knows no relation between them, so filled test values need not agree with each other
    // as real ones would.
    records->append(describe<VoteOptionItem>({
        M(VoteOptionItem, title),
        M(VoteOptionItem, objectId),
        M(VoteOptionItem, optionId),
        M(VoteOptionItem, selectNum),
        M(VoteOptionItem, totalPercentage),
        M(VoteOptionItem, optionSelect)
    }));
    // voteResType directly follows voteType here, while in VoteInfoData it comes after
    // voteSubType. options closes both records, but at different offsets, because the members
    // before it differ.
    records->append(describe<VoteCreateData>({
        M(VoteCreateData, endTime),
        M(VoteCreateData, voteType),
        M(VoteCreateData, voteResType),
        M(VoteCreateData, sharingMode),
        M(VoteCreateData, anonYmous),
        M(VoteCreateData, voteTitle),
        M(VoteCreateData, roomId),
        M(VoteCreateData, voteSubType),
        M(VoteCreateData, options)
    }));
    // The numbered members begin with voteValue2, and there is no voteValue1 row; the number is
    // only part of the name. anonYmous keeps its inner capital, as in VoteCreateData.
    // userSubStatus and voteStatus are different members, and so are partakeNum and voteNum.
    records->append(describe<VoteInfoData>({
        M(VoteInfoData, endTime),
        M(VoteInfoData, createTime),
        M(VoteInfoData, voteType),
        M(VoteInfoData, sharingMode),
        M(VoteInfoData, partakeNum),
        M(VoteInfoData, voteTitle),
        M(VoteInfoData, voteId),
        M(VoteInfoData, userId),
        M(VoteInfoData, userName),
        M(VoteInfoData, voteSubType),
        M(VoteInfoData, voteResType),
        M(VoteInfoData, voteStatus),
        M(VoteInfoData, code),
        M(VoteInfoData, voteValue2),
        M(VoteInfoData, voteValue3),
        M(VoteInfoData, voteFlag1),
        M(VoteInfoData, userSubStatus),
        M(VoteInfoData, companyCode),
        M(VoteInfoData, voteNum),
        M(VoteInfoData, anonYmous),
        M(VoteInfoData, options)
    }));
    // userId and userName are separated by objectId, so rows written from memory as a pair would
    // be out of order.
    records->append(describe<VoteOptionSelectInfo>({
        M(VoteOptionSelectInfo, userId),
        M(VoteOptionSelectInfo, objectId),
        M(VoteOptionSelectInfo, userName),
        M(VoteOptionSelectInfo, employeeCode),
        M(VoteOptionSelectInfo, subTime)
    }));
    // type and sendType stand next to each other at the end. If both have the same type, swapped
    // names in the struct would show only as two exchanged offsets in the table.
    records->append(describe<LocalFileData>({
        M(LocalFileData, uniqueKey),
        M(LocalFileData, filePath),
        M(LocalFileData, fileTime),
        M(LocalFileData, fromJid),
        M(LocalFileData, fileId),
        M(LocalFileData, fileSize),
        M(LocalFileData, type),
        M(LocalFileData, sendType)
    }));
    records->append(describe<NoticeData>({
        M(NoticeData, roomJid),
        M(NoticeData, noticeId),
        M(NoticeData, title),
        M(NoticeData, content),
        M(NoticeData, userId),
        M(NoticeData, updateTime),
        M(NoticeData, readStatus),
        M(NoticeData, modifier),
        M(NoticeData, noticeText1),
        M(NoticeData, noticeValue1)
    }));
    // roomJid is the second member here but the first in NoticeData, although title and content
    // follow as neighbours in both.
    records->append(describe<MucTopicInfoData>({
        M(MucTopicInfoData, topicId),
        M(MucTopicInfoData, roomJid),
        M(MucTopicInfoData, title),
        M(MucTopicInfoData, content),
        M(MucTopicInfoData, topicValue1),
        M(MucTopicInfoData, topicValue2)
    }));
    // The default object is a local variable of exactly this type: the lambda in describe()
    // captures nothing and gets its type from the template argument. A wrong type between the
    // angle brackets would therefore give the wrong name, size and default, even if the rows were
    // right.
    records->append(describe<DingMsgAudioInfo>({
        M(DingMsgAudioInfo, id),
        M(DingMsgAudioInfo, name),
        M(DingMsgAudioInfo, size),
        M(DingMsgAudioInfo, duration)
    }));
    // The four names equal those of DingMsgAudioInfo, yet this needs an entry of its own, since
    // record.name comes from typeid and differs for the two structs. Matching rows do not make the
    // types exchangeable.
    records->append(describe<DingMsgFileInfo>({
        M(DingMsgFileInfo, id),
        M(DingMsgFileInfo, name),
        M(DingMsgFileInfo, size),
        M(DingMsgFileInfo, duration)
    }));
    // time follows userId. If userId is pointer-sized and time a 4-byte number, a 64-bit build
    // gives offsets 0 and 8 and a size of 16, of which the last four bytes are tail padding
    // without a row.
    records->append(describe<DingMsgAckUser>({
        M(DingMsgAckUser, userId),
        M(DingMsgAckUser, time)
    }));
    // These 28 names open DuuMsgData in the same order, so a change here usually calls for a look
    // at that table too. ackUserIds and ackUserList are separate members, as are newReplyTimeText
    // and newReplyTime. reservedNumber and reservedNumbers differ by one letter and stand far
    // apart.
    records->append(describe<DingMsgData>({
        M(DingMsgData, reservedText),
        M(DingMsgData, sessionId),
        M(DingMsgData, createrJid),
        M(DingMsgData, type),
        M(DingMsgData, maxSeq),
        M(DingMsgData, readSeq),
        M(DingMsgData, msgContent),
        M(DingMsgData, createrNickName),
        M(DingMsgData, createrShowName),
        M(DingMsgData, time),
        M(DingMsgData, updateTime),
        M(DingMsgData, reservedNumber),
        M(DingMsgData, isRecv),
        M(DingMsgData, isMyAckFlag),
        M(DingMsgData, ackUserIds),
        M(DingMsgData, unAckUserIds),
        M(DingMsgData, newReplyTimeText),
        M(DingMsgData, newReplyTime),
        M(DingMsgData, audio),
        M(DingMsgData, fileList),
        M(DingMsgData, picList),
        M(DingMsgData, ackUserList),
        M(DingMsgData, operatorIds),
        M(DingMsgData, pcLink),
        M(DingMsgData, reservedNumbers),
        M(DingMsgData, isAtMyFlag),
        M(DingMsgData, category),
        M(DingMsgData, replied)
    }));
    // number comes after first and second, so the record is no plain pair, and code that handles
    // only the first two would lose the third member in a copy.
    records->append(describe<DuuButtonItem>({
        M(DuuButtonItem, first),
        M(DuuButtonItem, second),
        M(DuuButtonItem, number)
    }));
    // items is described only as a member of this record. What its elements consist of has to come
    // from the table of their own type.
    records->append(describe<DuuButtonRequest>({
        M(DuuButtonRequest, requestId),
        M(DuuButtonRequest, items)
    }));
    // DingMsgData's 28 names are repeated here, followed by nine more from level to deleteSeqs, 37
    // in all. They are written out with DuuMsgData as the type, so each offset is measured in this
    // struct and would show it if the common part ever came to differ. buttonRequest, buttons and
    // buttonAcked are three members, as are methodValues and methods, and a row for one does not
    // cover the others.
    records->append(describe<DuuMsgData>({
        M(DuuMsgData, reservedText),
        M(DuuMsgData, sessionId),
        M(DuuMsgData, createrJid),
        M(DuuMsgData, type),
        M(DuuMsgData, maxSeq),
        M(DuuMsgData, readSeq),
        M(DuuMsgData, msgContent),
        M(DuuMsgData, createrNickName),
        M(DuuMsgData, createrShowName),
        M(DuuMsgData, time),
        M(DuuMsgData, updateTime),
        M(DuuMsgData, reservedNumber),
        M(DuuMsgData, isRecv),
        M(DuuMsgData, isMyAckFlag),
        M(DuuMsgData, ackUserIds),
        M(DuuMsgData, unAckUserIds),
        M(DuuMsgData, newReplyTimeText),
        M(DuuMsgData, newReplyTime),
        M(DuuMsgData, audio),
        M(DuuMsgData, fileList),
        M(DuuMsgData, picList),
        M(DuuMsgData, ackUserList),
        M(DuuMsgData, operatorIds),
        M(DuuMsgData, pcLink),
        M(DuuMsgData, reservedNumbers),
        M(DuuMsgData, isAtMyFlag),
        M(DuuMsgData, category),
        M(DuuMsgData, replied),
        M(DuuMsgData, level),
        M(DuuMsgData, reservedCount),
        M(DuuMsgData, buttonRequest),
        M(DuuMsgData, methodValues),
        M(DuuMsgData, methods),
        M(DuuMsgData, buttons),
        M(DuuMsgData, memberlist),
        M(DuuMsgData, buttonAcked),
        M(DuuMsgData, deleteSeqs)
    }));
    // total comes before createrJid. If total is narrower than the alignment of createrJid,
    // padding lies between them, so comparing the raw bytes of two equal records could report a
    // difference.
    records->append(describe<CreaterMsgCount>({
        M(CreaterMsgCount, total),
        M(CreaterMsgCount, createrJid)
    }));
    // The second reserved text is called reservedText2 while the first has no number, and six rows
    // lie between them. Both names must stay as they are in the struct. picList and idList end the
    // record.
    records->append(describe<DingReplyData>({
        M(DingReplyData, reservedText),
        M(DingReplyData, sessionId),
        M(DingReplyData, replierJid),
        M(DingReplyData, type),
        M(DingReplyData, openValue),
        M(DingReplyData, content),
        M(DingReplyData, replierName),
        M(DingReplyData, reservedText2),
        M(DingReplyData, audio),
        M(DingReplyData, picList),
        M(DingReplyData, idList)
    }));
    // Local and server members alternate: localDelete with serverDelete, localRead with
    // serverRead, and localReadStatus with serverReadStatus. A row that took the wrong half of a
    // pair would compile and probably have the same size and type, so check the names and the
    // rising offsets after an edit.
    records->append(describe<SessionData>({
        M(SessionData, sessionId),
        M(SessionData, localDelete),
        M(SessionData, serverDelete),
        M(SessionData, localRead),
        M(SessionData, serverRead),
        M(SessionData, localReadStatus),
        M(SessionData, serverReadStatus),
        M(SessionData, archSeq),
        M(SessionData, startSeq),
        M(SessionData, endSeq),
        M(SessionData, maxSeq),
        M(SessionData, atList),
        M(SessionData, recall),
        M(SessionData, noticeid),
        M(SessionData, noticestatus),
        M(SessionData, sessionFlag)
    }));
    // isTop and isNotHint end the record. If they are one-byte flags after a pointer-sized member
    // on a 64-bit build, they sit at offsets 8 and 9, and the size is still rounded up to 16. A
    // further flag could then be added without changing the record's size, and only its new row
    // would reveal it.
    records->append(describe<SessionSettingData>({
        M(SessionSettingData, sessionJid),
        M(SessionSettingData, isTop),
        M(SessionSettingData, isNotHint)
    }));
    // Reserved members of several kinds are spread over the record: reservedInt1 comes third, and
    // reservedFlag1 to reservedFlag2 close it with an integer and a list between them. pcShow,
    // mobilePlatform and padPlatform are independent rows with reservedInt1 after the first.
    records->append(describe<PresenceData>({
        M(PresenceData, userId),
        M(PresenceData, pcShow),
        M(PresenceData, reservedInt1),
        M(PresenceData, mobilePlatform),
        M(PresenceData, padPlatform),
        M(PresenceData, reservedText),
        M(PresenceData, reservedFlag1),
        M(PresenceData, reservedInt2),
        M(PresenceData, reservedList),
        M(PresenceData, reservedFlag2)
    }));
    // roomId, roomNumber and roomType are separate members, and so are guestList, delGuestList and
    // guestCount; the table implies no link between the count and the lists. locked to
    // reservedFlag1 form a run of five neighbours, while reservedFlag2 comes near the end.
    // Inserting into such a run moves the rest of it, but may leave guestCount in place if padding
    // absorbs the addition.
    records->append(describe<AppointData>({
        M(AppointData, preId),
        M(AppointData, status),
        M(AppointData, subject),
        M(AppointData, beginDate),
        M(AppointData, endDate),
        M(AppointData, roomId),
        M(AppointData, roomNumber),
        M(AppointData, remindTime),
        M(AppointData, detail),
        M(AppointData, guestList),
        M(AppointData, delGuestList),
        M(AppointData, creator),
        M(AppointData, creatorName),
        M(AppointData, locked),
        M(AppointData, sendMsgEnable),
        M(AppointData, videoRecord),
        M(AppointData, rewardEnable),
        M(AppointData, reservedFlag1),
        M(AppointData, guestCount),
        M(AppointData, meetingNumber),
        M(AppointData, password),
        M(AppointData, watermark),
        M(AppointData, type),
        M(AppointData, roomType),
        M(AppointData, mode),
        M(AppointData, freeTalk),
        M(AppointData, reservedFlag2),
        M(AppointData, source)
    }));
    // The order type, reservedText, mode, roomType differs from AppointData, where roomType comes
    // before mode. members, memberIds, speakers, talkers, hosts and applyingSpeakUsers are each
    // listed on their own, and none is derived from another by this table. password is the last
    // member here but lies in the middle of AppointData.
    records->append(describe<CMultiMeeingInfo>({
        M(CMultiMeeingInfo, meetingId),
        M(CMultiMeeingInfo, meetingNumber),
        M(CMultiMeeingInfo, roomKey),
        M(CMultiMeeingInfo, creator),
        M(CMultiMeeingInfo, subject),
        M(CMultiMeeingInfo, createDate),
        M(CMultiMeeingInfo, lastModifyDate),
        M(CMultiMeeingInfo, dismissed),
        M(CMultiMeeingInfo, owner),
        M(CMultiMeeingInfo, members),
        M(CMultiMeeingInfo, timestamp),
        M(CMultiMeeingInfo, locked),
        M(CMultiMeeingInfo, type),
        M(CMultiMeeingInfo, reservedText),
        M(CMultiMeeingInfo, mode),
        M(CMultiMeeingInfo, roomType),
        M(CMultiMeeingInfo, applyingSpeakUsers),
        M(CMultiMeeingInfo, speakers),
        M(CMultiMeeingInfo, memberIds),
        M(CMultiMeeingInfo, hosts),
        M(CMultiMeeingInfo, watermark),
        M(CMultiMeeingInfo, freeTalk),
        M(CMultiMeeingInfo, talkers),
        M(CMultiMeeingInfo, password)
    }));
    // The three names begin with brower, as declared, and the table has to follow that spelling to
    // compile. Renaming them in the struct means changing both the rows and any stored layout text
    // that prints the names.
    records->append(describe<DeskBrowserHistoryData>({
        M(DeskBrowserHistoryData, browerUrl),
        M(DeskBrowserHistoryData, browerTitle),
        M(DeskBrowserHistoryData, browerDate)
    }));

    // The 82 rows follow the struct, not the theme: strExtra1 and strExtra2 are far from strExtra3
    // and strExtra4, and bExtra is another member again. strAutoReply and listAutoReply are a text
    // and a separate list, as are strFastReply and listFastReply. The chat and agent fonts each
    // have six rows in matching order, family, bold, italic, size, underline and colour, so
    // copying one group for the other needs every name changed. Adding a setting means adding its
    // row at the same position; otherwise the table still compiles but omits it.
    records->append(describe<UserSettingData>({
        M(UserSettingData, strAutoLogin),
        M(UserSettingData, strAutoLunch),
        M(UserSettingData, strAutoLoginStatu),
        M(UserSettingData, strMainWindowWarn),
        M(UserSettingData, strHideMainWindow),
        M(UserSettingData, strCloseMainWindow),
        M(UserSettingData, strCloseVoice),
        M(UserSettingData, strOpenUnclosedDialog),
        M(UserSettingData, strSaveToRoot),
        M(UserSettingData, strSaveToMyDoc),
        M(UserSettingData, strSaveToMyChosen),
        M(UserSettingData, strMsgFilePath),
        M(UserSettingData, strTransFilePath),
        M(UserSettingData, strExtra1),
        M(UserSettingData, strExtra2),
        M(UserSettingData, strAllowShaked),
        M(UserSettingData, strChangeToAway),
        M(UserSettingData, strAwayMinute),
        M(UserSettingData, strChangeToBusy),
        M(UserSettingData, strIsAutoReply),
        M(UserSettingData, strAutoReply),
        M(UserSettingData, listAutoReply),
        M(UserSettingData, strFastReply),
        M(UserSettingData, listFastReply),
        M(UserSettingData, strCatchMsgHotkey),
        M(UserSettingData, strCutPictureHotKey),
        M(UserSettingData, strSendMsgFastkey),
        M(UserSettingData, strSnapHide),
        M(UserSettingData, strNailSnapHide),
        M(UserSettingData, strAllAllowed),
        M(UserSettingData, strSomeAllowed),
        M(UserSettingData, strAllForbidden),
        M(UserSettingData, strAlwaysCloseAllDialog),
        M(UserSettingData, strNotAllIMUser),
        M(UserSettingData, strHaveExistFriend),
        M(UserSettingData, strChatFontFamily),
        M(UserSettingData, bChatFontBold),
        M(UserSettingData, bChatFontItalic),
        M(UserSettingData, dChatFontSize),
        M(UserSettingData, bChatFontUnderline),
        M(UserSettingData, clrChatFontColor),
        M(UserSettingData, strAgentFontFamily),
        M(UserSettingData, bAgentFontBold),
        M(UserSettingData, bAgentFontItalic),
        M(UserSettingData, dAgentFontSize),
        M(UserSettingData, bAgentFontUnderline),
        M(UserSettingData, clrAgentFontColor),
        M(UserSettingData, nNeedHide),
        M(UserSettingData, strExtra3),
        M(UserSettingData, strExtra4),
        M(UserSettingData, strDefaultFileRecDir),
        M(UserSettingData, strUserFilesRoot),
        M(UserSettingData, strClientVersion),
        M(UserSettingData, strNewestVersion),
        M(UserSettingData, strMsgSync),
        M(UserSettingData, bAirBubbleMode),
        M(UserSettingData, bNoAutoBusy),
        M(UserSettingData, bShowAllRoom),
        M(UserSettingData, bFirstOpenBurn),
        M(UserSettingData, bFirstReadBurnMsg),
        M(UserSettingData, bAutoSort),
        M(UserSettingData, bFirstRecallMsg),
        M(UserSettingData, bExtra),
        M(UserSettingData, bEnableSessionGroup),
        M(UserSettingData, strRemoteAllow),
        M(UserSettingData, strUserId),
        M(UserSettingData, strUserDir),
        M(UserSettingData, strAppDataDir),
        M(UserSettingData, strNewConfigIni),
        M(UserSettingData, strUsersInfoIni),
        M(UserSettingData, strNewIMInfoIni),
        M(UserSettingData, strLocalDataDb),
        M(UserSettingData, strBasicInfoDb),
        M(UserSettingData, strSessionManagerDb),
        M(UserSettingData, strDuuInfoDb),
        M(UserSettingData, strAgentDataDb),
        M(UserSettingData, strCanSearch),
        M(UserSettingData, strCanViewCompanyInfo),
        M(UserSettingData, strCanViewMobile),
        M(UserSettingData, strDesignHeadImageDir),
        M(UserSettingData, strCurrentMonth),
        M(UserSettingData, strPasterType)
    }));
}
// clang-format on

} // namespace RecordKit
