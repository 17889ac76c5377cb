// The member tables of the feed, favourite, workbench and customer-service
// records and of the message bodies, as recordtables.cpp has them for the
// records before them.
#include "recordkit_p.h"

#include "bodies/agentsessionmessagecontent.h"
#include "bodies/appointmessagecontent.h"
#include "bodies/cardcasemessagecontent.h"
#include "bodies/cloudfilemessagecontent.h"
#include "bodies/doclinkmessagecontent.h"
#include "bodies/doctextmessagecontent.h"
#include "bodies/errormessagecontent.h"
#include "bodies/filereceivedmessagecontent.h"
#include "bodies/fonttextmessagecontent.h"
#include "bodies/iddescmessagecontent.h"
#include "bodies/idnamemessagecontent.h"
#include "bodies/linkmessagecontent.h"
#include "bodies/locationmessagecontent.h"
#include "bodies/mailmessagecontent.h"
#include "bodies/noticemessagecontent.h"
#include "bodies/offlinefilemessagecontent.h"
#include "bodies/plainmessagecontent.h"
#include "bodies/rawmessagecontent.h"
#include "bodies/requestmessagecontent.h"
#include "bodies/requestnoticemessagecontent.h"
#include "bodies/servicevcardmessagecontent.h"
#include "bodies/sharefilemessagecontent.h"
#include "bodies/textmessagecontent.h"
#include "bodies/videomessagecontent.h"
#include "bodies/voicemessagecontent.h"
#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/dbmenutreedata.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/services/agentdata.h"
#include "records/services/chatsummarydata.h"
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"
#include "records/services/cstsrvqukrplydata.h"
#include "records/services/dbservicedata.h"
#include "records/services/csworkgroupdata.h"
#include "records/services/servicemenuitem.h"
#include "records/services/signworkgroupstatusdata.h"
#include "records/services/userresourcedata.h"

#include <cstddef>

namespace RecordKit {

// One member per line, in declaration order.
// clang-format off
void addSharedRecordsII(QVector<Record> *records)
{
    // Each append adds one record behind whatever the caller's list already holds, so the order of
    // these statements is the order of the records. The pointer is used without a test and must
    // point to a live list. Calling the function twice on one list adds the whole run a second
    // time, since nothing here looks for a record that is already present.
    records->append(describe<DynamicTopicCard>({
        M(DynamicTopicCard, topicId),
        M(DynamicTopicCard, name),
        M(DynamicTopicCard, desc),
        M(DynamicTopicCard, photoId),
        M(DynamicTopicCard, partakeNum)
    }));
    // These seven names all come back in FavoriteServiceData, which puts serviceName and
    // serviceIcon after iServiceCode and se at the end, making ten rows. The two types are still
    // described apart, because each row names the type that owns the member.
    records->append(describe<DynamicServiceCard>({
        M(DynamicServiceCard, iServiceCode),
        M(DynamicServiceCard, title),
        M(DynamicServiceCard, content),
        M(DynamicServiceCard, img),
        M(DynamicServiceCard, hlink),
        M(DynamicServiceCard, plink),
        M(DynamicServiceCard, mlink)
    }));
    // VideoMessageContent has these eight names as well, but with fo between ro and pid. So pid is
    // the sixth row here and the seventh there, and a block copied from one table to the other
    // would be one row out from that point on.
    records->append(describe<DynamicVideoInfo>({
        M(DynamicVideoInfo, id),
        M(DynamicVideoInfo, n),
        M(DynamicVideoInfo, sz),
        M(DynamicVideoInfo, du),
        M(DynamicVideoInfo, ro),
        M(DynamicVideoInfo, pid),
        M(DynamicVideoInfo, pn),
        M(DynamicVideoInfo, psz)
    }));
    // ChatVoteCard has the same five names in another order: vid is first and uid fourth here, the
    // other way round there. Only sm, the fifth, holds its place in both, so keep the two tables
    // apart when editing.
    records->append(describe<DynamicVoteCard>({
        M(DynamicVoteCard, vid),
        M(DynamicVoteCard, t),
        M(DynamicVoteCard, n),
        M(DynamicVoteCard, uid),
        M(DynamicVoteCard, sm)
    }));
    // The order is uid, n, t, vid, sm, against vid, t, n, uid, sm in DynamicVoteCard. Changing
    // only the type name in a copy of that table would give rows that name real members in the
    // wrong sequence.
    records->append(describe<ChatVoteCard>({
        M(ChatVoteCard, uid),
        M(ChatVoteCard, n),
        M(ChatVoteCard, t),
        M(ChatVoteCard, vid),
        M(ChatVoteCard, sm)
    }));
    // The same three names open FavoriteWebData and LinkMessageContent, in the same order. Those
    // two go on with further rows, so a change to this card does not carry over to them.
    records->append(describe<DynamicLinkCard>({
        M(DynamicLinkCard, t),
        M(DynamicLinkCard, img),
        M(DynamicLinkCard, hlk)
    }));
    // The reserved members need rows like the others. With reservedNumber listed, uid is the
    // second row; leaving it out would move uid to first place and break the match with the
    // declaration.
    records->append(describe<DynamicPraiseData>({
        M(DynamicPraiseData, reservedNumber),
        M(DynamicPraiseData, uid),
        M(DynamicPraiseData, nick),
        M(DynamicPraiseData, reservedText)
    }));
    // The names cmtId, uid and nick have counterparts in replyCMTId, replyUid and replyNick, with
    // reservedText standing between the two groups. The capitals in replyCMTId differ from those
    // in cmtId and have to be kept, as C++ names are case-sensitive.
    records->append(describe<DynamicCommentData>({
        M(DynamicCommentData, cmtId),
        M(DynamicCommentData, uid),
        M(DynamicCommentData, nick),
        M(DynamicCommentData, reservedText),
        M(DynamicCommentData, replyCMTId),
        M(DynamicCommentData, replyUid),
        M(DynamicCommentData, replyNick),
        M(DynamicCommentData, photoName),
        M(DynamicCommentData, comment),
        M(DynamicCommentData, create)
    }));
    // LocationMessageContent shares none of these names: it has la, lo, ad and mapType. A search
    // for lat or address will therefore not lead to that table.
    records->append(describe<DynamicLocationData>({
        M(DynamicLocationData, lat),
        M(DynamicLocationData, lng),
        M(DynamicLocationData, address)
    }));
    // The table has 45 rows, several with names that are easy to confuse: comment is row 13 and
    // comments row 18, photoName is row 7 and createrPhotoName row 34. The five card and video
    // members, rows 24 to 28, have records of their own above; here each takes a single row, and
    // its inner members are not repeated. Spellings such as essense and creater belong to the
    // member names, so a rename has to be made in the struct and here together.
    records->append(describe<DynamicResponseData>({
        M(DynamicResponseData, statusId),
        M(DynamicResponseData, reservedText1),
        M(DynamicResponseData, reservedText2),
        M(DynamicResponseData, commentId),
        M(DynamicResponseData, uid),
        M(DynamicResponseData, nick),
        M(DynamicResponseData, photoName),
        M(DynamicResponseData, content),
        M(DynamicResponseData, create),
        M(DynamicResponseData, latestStatusId),
        M(DynamicResponseData, countComment),
        M(DynamicResponseData, readCount),
        M(DynamicResponseData, comment),
        M(DynamicResponseData, pictures),
        M(DynamicResponseData, location),
        M(DynamicResponseData, region),
        M(DynamicResponseData, praises),
        M(DynamicResponseData, comments),
        M(DynamicResponseData, reservedText3),
        M(DynamicResponseData, praiseFlag),
        M(DynamicResponseData, countPraise),
        M(DynamicResponseData, pictureSizes),
        M(DynamicResponseData, pictureDimensions),
        M(DynamicResponseData, topicCard),
        M(DynamicResponseData, serviceCard),
        M(DynamicResponseData, videoInfo),
        M(DynamicResponseData, voteCard),
        M(DynamicResponseData, linkCard),
        M(DynamicResponseData, replyCMTId),
        M(DynamicResponseData, replyUid),
        M(DynamicResponseData, replyNick),
        M(DynamicResponseData, reservedText4),
        M(DynamicResponseData, type),
        M(DynamicResponseData, createrPhotoName),
        M(DynamicResponseData, employeeCode),
        M(DynamicResponseData, replies),
        M(DynamicResponseData, sticky),
        M(DynamicResponseData, reservedFlag),
        M(DynamicResponseData, title),
        M(DynamicResponseData, isForum),
        M(DynamicResponseData, essense),
        M(DynamicResponseData, topics),
        M(DynamicResponseData, pinned),
        M(DynamicResponseData, audited),
        M(DynamicResponseData, topicName)
    }));
    // The five members from topicCard to linkCard stand in the same order as in
    // DynamicResponseData, but at rows 8 to 12 instead of 24 to 28. Other names differ between the
    // two: this one has cmtId where that one has commentId, and it holds uid with userNick next to
    // statusUid with statusNick. The numbered reserved members are scattered through the 33 rows
    // and are not a block that can be moved as one.
    records->append(describe<DynamicRequestData>({
        M(DynamicRequestData, reservedText1),
        M(DynamicRequestData, nick),
        M(DynamicRequestData, content),
        M(DynamicRequestData, picUrls),
        M(DynamicRequestData, picSizes),
        M(DynamicRequestData, picRects),
        M(DynamicRequestData, topicId),
        M(DynamicRequestData, topicCard),
        M(DynamicRequestData, serviceCard),
        M(DynamicRequestData, videoInfo),
        M(DynamicRequestData, voteCard),
        M(DynamicRequestData, linkCard),
        M(DynamicRequestData, statusId),
        M(DynamicRequestData, cmtId),
        M(DynamicRequestData, reservedText2),
        M(DynamicRequestData, reqType),
        M(DynamicRequestData, statusUid),
        M(DynamicRequestData, statusNick),
        M(DynamicRequestData, uid),
        M(DynamicRequestData, userNick),
        M(DynamicRequestData, count),
        M(DynamicRequestData, page),
        M(DynamicRequestData, reservedText3),
        M(DynamicRequestData, requestKey),
        M(DynamicRequestData, lastId),
        M(DynamicRequestData, reservedText4),
        M(DynamicRequestData, type),
        M(DynamicRequestData, offset),
        M(DynamicRequestData, reservedReal1),
        M(DynamicRequestData, reservedReal2),
        M(DynamicRequestData, reservedText5),
        M(DynamicRequestData, title),
        M(DynamicRequestData, reservedFlag)
    }));
    // The names here are userId and nickName, not the uid and nick of the praise and comment
    // records, so rows cannot be carried over from those. TopicData, described next, has an admins
    // row.
    records->append(describe<TopicAdmin>({
        M(TopicAdmin, userId),
        M(TopicAdmin, nickName),
        M(TopicAdmin, reservedText)
    }));
    // The fifth row is photoid with a small i, while DynamicTopicCard has photoId and this same
    // table has avatarPhotoId further down. Making the spelling uniform here alone would leave a
    // row that no longer matches its member. topicPic is a separate member just before it.
    records->append(describe<TopicData>({
        M(TopicData, topicId),
        M(TopicData, name),
        M(TopicData, desc),
        M(TopicData, topicPic),
        M(TopicData, photoid),
        M(TopicData, partakeNum),
        M(TopicData, classifyId),
        M(TopicData, avatarPhotoId),
        M(TopicData, recommended),
        M(TopicData, admins),
        M(TopicData, property)
    }));
    // Both names also occur in TopicData, where classifyId is the seventh row and name the second.
    // In that table name sits beside topicId, so the two name rows belong to different things.
    records->append(describe<TopicClassData>({
        M(TopicClassData, classifyId),
        M(TopicClassData, name)
    }));
    // Here se is the last of ten rows, after img, hlink, plink and mlink. In
    // FavoriteServiceMixData it is the sixth, straight after content.
    records->append(describe<FavoriteServiceData>({
        M(FavoriteServiceData, iServiceCode),
        M(FavoriteServiceData, serviceName),
        M(FavoriteServiceData, serviceIcon),
        M(FavoriteServiceData, title),
        M(FavoriteServiceData, content),
        M(FavoriteServiceData, img),
        M(FavoriteServiceData, hlink),
        M(FavoriteServiceData, plink),
        M(FavoriteServiceData, mlink),
        M(FavoriteServiceData, se)
    }));
    // The first five rows match FavoriteServiceData. After them the four members img, hlink, plink
    // and mlink are absent, and type, at and imgs follow se, which gives nine rows instead of ten.
    records->append(describe<FavoriteServiceMixData>({
        M(FavoriteServiceMixData, iServiceCode),
        M(FavoriteServiceMixData, serviceName),
        M(FavoriteServiceMixData, serviceIcon),
        M(FavoriteServiceMixData, title),
        M(FavoriteServiceMixData, content),
        M(FavoriteServiceMixData, se),
        M(FavoriteServiceMixData, type),
        M(FavoriteServiceMixData, at),
        M(FavoriteServiceMixData, imgs)
    }));
    // The last four rows, creater to photoName, are the same four that end FavoriteWebData. Both
    // tables have seven rows, with three of their own in front, so a member added to that shared
    // tail in both structs needs a row in each table.
    records->append(describe<FavoriteChatData>({
        M(FavoriteChatData, subType),
        M(FavoriteChatData, body),
        M(FavoriteChatData, requestId),
        M(FavoriteChatData, creater),
        M(FavoriteChatData, employeeCode),
        M(FavoriteChatData, nickName),
        M(FavoriteChatData, photoName)
    }));
    // Rows one to three are those of DynamicLinkCard and rows four to seven those of
    // FavoriteChatData. No shared list stands behind either group: each row is written out for
    // this type.
    records->append(describe<FavoriteWebData>({
        M(FavoriteWebData, t),
        M(FavoriteWebData, img),
        M(FavoriteWebData, hlk),
        M(FavoriteWebData, creater),
        M(FavoriteWebData, employeeCode),
        M(FavoriteWebData, nickName),
        M(FavoriteWebData, photoName)
    }));
    // Six rows from serviceMessage to webMessage follow the four general ones. All six are listed
    // whatever favoriteType may hold, since a table describes the type and not one object of it.
    // Note that dynamicRequest and dynamicMessage are two members, next to each other.
    records->append(describe<FavoriteData>({
        M(FavoriteData, favoriteCode),
        M(FavoriteData, createTime),
        M(FavoriteData, favoriteType),
        M(FavoriteData, content),
        M(FavoriteData, serviceMessage),
        M(FavoriteData, serviceMixMessage),
        M(FavoriteData, chatMessage),
        M(FavoriteData, dynamicRequest),
        M(FavoriteData, dynamicMessage),
        M(FavoriteData, webMessage)
    }));
    // Among these 45 rows isAdd is the sixteenth and isAdded the twenty-ninth, and both are
    // needed. The popular and common members interleave: popularParentId, commonParentId,
    // popularIndex, commonIndex. Grouping them by prefix would look tidier but would leave the
    // declaration order. The children member takes one row, however many entries an object holds
    // in it.
    records->append(describe<CApplicationDataNew>({
        M(CApplicationDataNew, appCode),
        M(CApplicationDataNew, parentId),
        M(CApplicationDataNew, name),
        M(CApplicationDataNew, description),
        M(CApplicationDataNew, pcUrl),
        M(CApplicationDataNew, icon),
        M(CApplicationDataNew, iconPath),
        M(CApplicationDataNew, defaultNavigator),
        M(CApplicationDataNew, menuName),
        M(CApplicationDataNew, contactWay),
        M(CApplicationDataNew, contactUser),
        M(CApplicationDataNew, groupName),
        M(CApplicationDataNew, subject),
        M(CApplicationDataNew, subType),
        M(CApplicationDataNew, bindService),
        M(CApplicationDataNew, isAdd),
        M(CApplicationDataNew, children),
        M(CApplicationDataNew, sortKey),
        M(CApplicationDataNew, level),
        M(CApplicationDataNew, remindVersion),
        M(CApplicationDataNew, nodeType),
        M(CApplicationDataNew, knownApps),
        M(CApplicationDataNew, hasUpdate),
        M(CApplicationDataNew, isNew),
        M(CApplicationDataNew, reserved),
        M(CApplicationDataNew, global),
        M(CApplicationDataNew, immutable),
        M(CApplicationDataNew, showName),
        M(CApplicationDataNew, isAdded),
        M(CApplicationDataNew, count),
        M(CApplicationDataNew, version),
        M(CApplicationDataNew, listIndex),
        M(CApplicationDataNew, frequentlyUsed),
        M(CApplicationDataNew, popularParentId),
        M(CApplicationDataNew, commonParentId),
        M(CApplicationDataNew, popularIndex),
        M(CApplicationDataNew, commonIndex),
        M(CApplicationDataNew, remind),
        M(CApplicationDataNew, pictureList),
        M(CApplicationDataNew, inContentGroup),
        M(CApplicationDataNew, contentGroupName),
        M(CApplicationDataNew, contentIndex),
        M(CApplicationDataNew, intelligent),
        M(CApplicationDataNew, recommend),
        M(CApplicationDataNew, intelligentIndex)
    }));
    // userName and name are separate members, at rows two and five. agentValue1 and agentValue2
    // stand between photoPath and maxChats, so a member added beside them in the struct needs its
    // row at that same spot.
    records->append(describe<AgentData>({
        M(AgentData, agentJid),
        M(AgentData, userName),
        M(AgentData, workGroupIds),
        M(AgentData, channelId),
        M(AgentData, name),
        M(AgentData, iconName),
        M(AgentData, photoPath),
        M(AgentData, agentValue1),
        M(AgentData, agentValue2),
        M(AgentData, maxChats),
        M(AgentData, status),
        M(AgentData, version)
    }));
    // Fifteen of these sixteen names also occur in CServiceNumData; channelId is the exception, as
    // that type has channel instead. companyCode comes last here but eleventh there, so the two
    // lists cannot be lined up row by row.
    records->append(describe<DBServiceData>({
        M(DBServiceData, servicecode),
        M(DBServiceData, name),
        M(DBServiceData, description),
        M(DBServiceData, serviceicon),
        M(DBServiceData, subtype),
        M(DBServiceData, issub),
        M(DBServiceData, isInteractive),
        M(DBServiceData, subject),
        M(DBServiceData, contactWay),
        M(DBServiceData, menu),
        M(DBServiceData, isFold),
        M(DBServiceData, channelId),
        M(DBServiceData, version),
        M(DBServiceData, namePY),
        M(DBServiceData, isOpenWaterMark),
        M(DBServiceData, companyCode)
    }));
    // CstSrvQukRplyData has the same five-row shape with another prefix: chatsumId answers to
    // quikrplyId, and so on down to chatsumPId and quikrplyPId. A member added to one struct calls
    // for no change in the other table.
    records->append(describe<ChatSummaryData>({
        M(ChatSummaryData, chatsumId),
        M(ChatSummaryData, chatsumIsGrp),
        M(ChatSummaryData, chatsumName),
        M(ChatSummaryData, chatsumCont),
        M(ChatSummaryData, chatsumPId)
    }));
    // The prefix is quikrply in the members, while the type name has QukRply. The two spellings
    // differ and both are needed as they stand.
    records->append(describe<CstSrvQukRplyData>({
        M(CstSrvQukRplyData, quikrplyId),
        M(CstSrvQukRplyData, quikrplyIsGrp),
        M(CstSrvQukRplyData, quikrplyName),
        M(CstSrvQukRplyData, quikrplyCont),
        M(CstSrvQukRplyData, quikrplyPId)
    }));
    // The second row is workGroupStatus, whereas CSWorkGroupData and CSChannelData call theirs
    // status. channelId is common to all three.
    records->append(describe<SignWorkGroupStatusData>({
        M(SignWorkGroupStatusData, channelId),
        M(SignWorkGroupStatusData, workGroupStatus)
    }));
    // agentSessionId is also the one member of AgentSessionMessageContent. A rename in one of the
    // two structs leaves the other's row as it is.
    records->append(describe<UserResourceData>({
        M(UserResourceData, agentSessionId),
        M(UserResourceData, userIp),
        M(UserResourceData, userAddress),
        M(UserResourceData, systemName),
        M(UserResourceData, fromUrl),
        M(UserResourceData, workGroupName)
    }));
    // Skins and service numbers
    records->append(describe<SysUIData>({
        M(SysUIData, skinFlag1),
        M(SysUIData, skinFlag2),
        M(SysUIData, themeName),
        M(SysUIData, themeTitle),
        M(SysUIData, skinText3),
        M(SysUIData, color4),
        M(SysUIData, skinText5),
        M(SysUIData, color6),
        M(SysUIData, color7),
        M(SysUIData, color8),
        M(SysUIData, color9),
        M(SysUIData, color10),
        M(SysUIData, color11),
        M(SysUIData, color12),
        M(SysUIData, color13),
        M(SysUIData, skinText14),
        M(SysUIData, color15),
        M(SysUIData, color16),
        M(SysUIData, color17),
        M(SysUIData, color18),
        M(SysUIData, color19),
        M(SysUIData, skinText20),
        M(SysUIData, skinText21),
        M(SysUIData, skinText22),
        M(SysUIData, skinText23),
        M(SysUIData, previewImage),
        M(SysUIData, leftBubbleImage),
        M(SysUIData, leftBubbleMargin),
        M(SysUIData, leftBubblePadding),
        M(SysUIData, rightBubbleImage),
        M(SysUIData, rightBubbleMargin),
        M(SysUIData, rightBubblePadding),
        M(SysUIData, iconThemeName),
        M(SysUIData, iconMessage),
        M(SysUIData, iconMessageHover),
        M(SysUIData, iconContact),
        M(SysUIData, iconContactHover),
        M(SysUIData, iconAppManage),
        M(SysUIData, iconAppManageHover),
        M(SysUIData, iconDynamic),
        M(SysUIData, iconDynamicHover),
        M(SysUIData, iconAppNew),
        M(SysUIData, iconAppNewHover),
        M(SysUIData, color42),
        M(SysUIData, color43),
        M(SysUIData, color44),
        M(SysUIData, color45),
        M(SysUIData, color46),
        M(SysUIData, color47),
        M(SysUIData, color48),
        M(SysUIData, color49),
        M(SysUIData, color50),
        M(SysUIData, color51),
        M(SysUIData, color52),
        M(SysUIData, color53),
        M(SysUIData, color54),
        M(SysUIData, color55),
        M(SysUIData, color56),
        M(SysUIData, color57),
        M(SysUIData, color58),
        M(SysUIData, color59),
        M(SysUIData, color60),
        M(SysUIData, color61),
        M(SysUIData, color62),
        M(SysUIData, skinText63),
        M(SysUIData, checkBoxStyle),
        M(SysUIData, checkBoxUncheckedHoverStyle),
        M(SysUIData, checkBoxCheckedStyle),
        M(SysUIData, checkBoxCheckedHoverStyle),
        M(SysUIData, checkBoxDisabledStyle),
        M(SysUIData, radioButtonStyle),
        M(SysUIData, radioUncheckedHoverStyle),
        M(SysUIData, radioCheckedStyle),
        M(SysUIData, radioCheckedHoverStyle),
        M(SysUIData, radioDisabledStyle)
    }));
    // Each side has an image and a padding here and no margin, while SysUIData also has
    // leftBubbleMargin and rightBubbleMargin. Seven rows are the full table, with packId at the
    // end and not at the front.
    records->append(describe<BubblePackData>({
        M(BubblePackData, leftImage),
        M(BubblePackData, leftPadding),
        M(BubblePackData, rightImage),
        M(BubblePackData, rightPadding),
        M(BubblePackData, packText1),
        M(BubblePackData, packText2),
        M(BubblePackData, packId)
    }));
    // The spelling is workgroupId and workgroupName with a small g, against workGroups in
    // CSChannelData and workGroupName in UserResourceData. The case has to follow each struct.
    records->append(describe<CSWorkGroupData>({
        M(CSWorkGroupData, workgroupId),
        M(CSWorkGroupData, channelId),
        M(CSWorkGroupData, workgroupName),
        M(CSWorkGroupData, welcome),
        M(CSWorkGroupData, status)
    }));
    // allowClose and allowOpen are not neighbours: version lies between them, as rows seven, eight
    // and nine. Likewise isEnableRobot is parted from robotNickName by namePY. Bringing the pairs
    // together here would put version or namePY out of its declared place. The capital C in
    // robotICon is part of the name.
    records->append(describe<CSChannelData>({
        M(CSChannelData, channelId),
        M(CSChannelData, channelName),
        M(CSChannelData, photoName),
        M(CSChannelData, welcome),
        M(CSChannelData, workGroups),
        M(CSChannelData, status),
        M(CSChannelData, allowClose),
        M(CSChannelData, version),
        M(CSChannelData, allowOpen),
        M(CSChannelData, isAgentFormExist),
        M(CSChannelData, isEnableRobot),
        M(CSChannelData, namePY),
        M(CSChannelData, robotNickName),
        M(CSChannelData, robotICon)
    }));
    // One record covers the type however deep a menu goes, because the table is built from the
    // type and no menu object is visited. children gets a single row like any other member.
    records->append(describe<ServiceMenuItem>({
        M(ServiceMenuItem, name),
        M(ServiceMenuItem, leaf),
        M(ServiceMenuItem, type),
        M(ServiceMenuItem, value),
        M(ServiceMenuItem, pcLink),
        M(ServiceMenuItem, moLink),
        M(ServiceMenuItem, children)
    }));
    // Twenty rows: fifteen names shared with DBServiceData plus photoPath, menuItems, serviceFlag,
    // status and channel. menuItems and menu are both members and stand side by side, so neither
    // is a duplicate of the other.
    records->append(describe<CServiceNumData>({
        M(CServiceNumData, servicecode),
        M(CServiceNumData, name),
        M(CServiceNumData, description),
        M(CServiceNumData, serviceicon),
        M(CServiceNumData, photoPath),
        M(CServiceNumData, subtype),
        M(CServiceNumData, issub),
        M(CServiceNumData, isInteractive),
        M(CServiceNumData, subject),
        M(CServiceNumData, contactWay),
        M(CServiceNumData, companyCode),
        M(CServiceNumData, menuItems),
        M(CServiceNumData, menu),
        M(CServiceNumData, isFold),
        M(CServiceNumData, serviceFlag),
        M(CServiceNumData, status),
        M(CServiceNumData, channel),
        M(CServiceNumData, version),
        M(CServiceNumData, namePY),
        M(CServiceNumData, isOpenWaterMark)
    }));
    // Message bodies
    records->append(describe<PlainMessageContent>({
        M(PlainMessageContent, text)
    }));
    // TextMessageContent starts with these same seven rows and adds img and reservedList. A member
    // added to both structs has to be entered in both tables.
    records->append(describe<FontTextMessageContent>({
        M(FontTextMessageContent, t),
        M(FontTextMessageContent, ff),
        M(FontTextMessageContent, fs),
        M(FontTextMessageContent, cl),
        M(FontTextMessageContent, fw),
        M(FontTextMessageContent, st),
        M(FontTextMessageContent, td)
    }));
    // mapType is the one long name among short ones and comes last.
    records->append(describe<LocationMessageContent>({
        M(LocationMessageContent, la),
        M(LocationMessageContent, lo),
        M(LocationMessageContent, ad),
        M(LocationMessageContent, mapType)
    }));
    // This is the DynamicVideoInfo list with one more member, fo, in sixth place, so nine rows
    // against eight. Everything from pid on stands one row later than it does there.
    records->append(describe<VideoMessageContent>({
        M(VideoMessageContent, id),
        M(VideoMessageContent, n),
        M(VideoMessageContent, sz),
        M(VideoMessageContent, du),
        M(VideoMessageContent, ro),
        M(VideoMessageContent, fo),
        M(VideoMessageContent, pid),
        M(VideoMessageContent, pn),
        M(VideoMessageContent, psz)
    }));
    // These four rows are the first four of VideoMessageContent, in the same order.
    records->append(describe<VoiceMessageContent>({
        M(VoiceMessageContent, id),
        M(VoiceMessageContent, n),
        M(VoiceMessageContent, sz),
        M(VoiceMessageContent, du)
    }));
    // CloudFileMessageContent has exactly these three names. Both need a record, since the
    // template argument picks the type and equal member names do not make two types one.
    records->append(describe<ShareFileMessageContent>({
        M(ShareFileMessageContent, id),
        M(ShareFileMessageContent, n),
        M(ShareFileMessageContent, sz)
    }));
    // The first three rows are those of ShareFileMessageContent; src is the addition and goes
    // last.
    records->append(describe<OfflineFileMessageContent>({
        M(OfflineFileMessageContent, id),
        M(OfflineFileMessageContent, n),
        M(OfflineFileMessageContent, sz),
        M(OfflineFileMessageContent, src)
    }));
    // The first member is fid here, not the id of the share, offline and cloud file bodies.
    // Copying one of those tables means changing that row too.
    records->append(describe<FileReceivedMessageContent>({
        M(FileReceivedMessageContent, fid),
        M(FileReceivedMessageContent, n),
        M(FileReceivedMessageContent, sz)
    }));
    // fid leads here as well, but sys comes next, and uid and n only follow as rows three and
    // four.
    records->append(describe<CardcaseMessageContent>({
        M(CardcaseMessageContent, fid),
        M(CardcaseMessageContent, sys),
        M(CardcaseMessageContent, uid),
        M(CardcaseMessageContent, n),
        M(CardcaseMessageContent, ec)
    }));
    records->append(describe<ServiceVcardMessageContent>({
        M(ServiceVcardMessageContent, fid),
        M(ServiceVcardMessageContent, sc),
        M(ServiceVcardMessageContent, t)
    }));
    // The last four names, plk, prlk, pralk and ptlk, differ by a letter or two, so a repeated or
    // dropped row is easy to overlook. There should be nine rows, one for each name.
    records->append(describe<MailMessageContent>({
        M(MailMessageContent, s),
        M(MailMessageContent, a),
        M(MailMessageContent, n),
        M(MailMessageContent, sd),
        M(MailMessageContent, eid),
        M(MailMessageContent, plk),
        M(MailMessageContent, prlk),
        M(MailMessageContent, pralk),
        M(MailMessageContent, ptlk)
    }));
    // st and status are two members, at rows ten and twelve of thirteen, with et between them. ctr
    // and ctrN are a similar near pair, told apart only by the final capital.
    records->append(describe<AppointMessageContent>({
        M(AppointMessageContent, id),
        M(AppointMessageContent, name),
        M(AppointMessageContent, s),
        M(AppointMessageContent, r),
        M(AppointMessageContent, tp),
        M(AppointMessageContent, md),
        M(AppointMessageContent, rt),
        M(AppointMessageContent, ctr),
        M(AppointMessageContent, ctrN),
        M(AppointMessageContent, st),
        M(AppointMessageContent, et),
        M(AppointMessageContent, status),
        M(AppointMessageContent, cd)
    }));
    // The three rows of DynamicLinkCard come first, then desc. FavoriteWebData shares the same
    // start but continues with creater instead.
    records->append(describe<LinkMessageContent>({
        M(LinkMessageContent, t),
        M(LinkMessageContent, img),
        M(LinkMessageContent, hlk),
        M(LinkMessageContent, desc)
    }));
    // The first row is reqid, all in small letters, where RequestNoticeMessageContent has reqId.
    // reservedNumber is seventh, so au is the eighth row and not the seventh.
    records->append(describe<RequestMessageContent>({
        M(RequestMessageContent, reqid),
        M(RequestMessageContent, p),
        M(RequestMessageContent, uid),
        M(RequestMessageContent, n),
        M(RequestMessageContent, cpn),
        M(RequestMessageContent, rs),
        M(RequestMessageContent, reservedNumber),
        M(RequestMessageContent, au)
    }));
    // tp is the first row and type the ninth: two members, not one written twice. The name
    // requestContent is likewise apart from c, which is the third row. p, uid and n also occur in
    // RequestMessageContent, but in the order p, uid, n there and uid, n, p here.
    records->append(describe<RequestNoticeMessageContent>({
        M(RequestNoticeMessageContent, tp),
        M(RequestNoticeMessageContent, t),
        M(RequestNoticeMessageContent, c),
        M(RequestNoticeMessageContent, uid),
        M(RequestNoticeMessageContent, n),
        M(RequestNoticeMessageContent, requestContent),
        M(RequestNoticeMessageContent, p),
        M(RequestNoticeMessageContent, reqId),
        M(RequestNoticeMessageContent, type),
        M(RequestNoticeMessageContent, state)
    }));
    // did opens this table but is the fifth of seven rows in DocLinkMessageContent, next to cid.
    records->append(describe<DocTextMessageContent>({
        M(DocTextMessageContent, did),
        M(DocTextMessageContent, t)
    }));
    records->append(describe<DocLinkMessageContent>({
        M(DocLinkMessageContent, n),
        M(DocLinkMessageContent, sz),
        M(DocLinkMessageContent, lk),
        M(DocLinkMessageContent, info),
        M(DocLinkMessageContent, did),
        M(DocLinkMessageContent, cid),
        M(DocLinkMessageContent, mt)
    }));
    // Only the second row sets this type apart from IdDescMessageContent, which has desc where
    // this has n.
    records->append(describe<IdNameMessageContent>({
        M(IdNameMessageContent, id),
        M(IdNameMessageContent, n)
    }));
    records->append(describe<IdDescMessageContent>({
        M(IdDescMessageContent, id),
        M(IdDescMessageContent, desc)
    }));
    // A type with one member still passes a braced list, so a second member needs no more than a
    // comma and another row.
    records->append(describe<AgentSessionMessageContent>({
        M(AgentSessionMessageContent, agentSessionId)
    }));
    // t, c and n also occur in RequestNoticeMessageContent, at rows two, three and five, with uid
    // between c and n there.
    records->append(describe<NoticeMessageContent>({
        M(NoticeMessageContent, t),
        M(NoticeMessageContent, c),
        M(NoticeMessageContent, n)
    }));
    records->append(describe<ErrorMessageContent>({
        M(ErrorMessageContent, errCode),
        M(ErrorMessageContent, message)
    }));
    // PlainMessageContent also has text as its one member. The two stay separate records because
    // they are separate types.
    records->append(describe<RawMessageContent>({
        M(RawMessageContent, text)
    }));
    // Seven rows as in FontTextMessageContent, then img and reservedList, nine in all. The
    // reserved member is listed although it is the last one, so that the table runs to the end of
    // the members.
    records->append(describe<TextMessageContent>({
        M(TextMessageContent, t),
        M(TextMessageContent, ff),
        M(TextMessageContent, fs),
        M(TextMessageContent, cl),
        M(TextMessageContent, fw),
        M(TextMessageContent, st),
        M(TextMessageContent, td),
        M(TextMessageContent, img),
        M(TextMessageContent, reservedList)
    }));
    records->append(describe<CloudFileMessageContent>({
        M(CloudFileMessageContent, id),
        M(CloudFileMessageContent, n),
        M(CloudFileMessageContent, sz)
    }));
    // Of these 37 names only name, description, level, version and remind are spelt exactly as in
    // CApplicationDataNew; parentid, for one, is parentId there. The carriedText members are
    // numbered but not adjacent: they stand at rows 10, 13, 14, 26 and 27. Spellings such as
    // innerbrower and isimutable have to agree with the struct.
    records->append(describe<DBApplicationDataNew>({
        M(DBApplicationDataNew, appcode),
        M(DBApplicationDataNew, name),
        M(DBApplicationDataNew, description),
        M(DBApplicationDataNew, pcappurl),
        M(DBApplicationDataNew, appicon),
        M(DBApplicationDataNew, innerbrower),
        M(DBApplicationDataNew, carriedInt),
        M(DBApplicationDataNew, isbindservice),
        M(DBApplicationDataNew, carriedFlag),
        M(DBApplicationDataNew, carriedText1),
        M(DBApplicationDataNew, sortid),
        M(DBApplicationDataNew, level),
        M(DBApplicationDataNew, carriedText2),
        M(DBApplicationDataNew, carriedText3),
        M(DBApplicationDataNew, parentid),
        M(DBApplicationDataNew, grouptype),
        M(DBApplicationDataNew, remindversion),
        M(DBApplicationDataNew, istip),
        M(DBApplicationDataNew, isdelete),
        M(DBApplicationDataNew, isshowname),
        M(DBApplicationDataNew, isimutable),
        M(DBApplicationDataNew, appmenuname),
        M(DBApplicationDataNew, appsubject),
        M(DBApplicationDataNew, appcontactway),
        M(DBApplicationDataNew, inpopular),
        M(DBApplicationDataNew, carriedText4),
        M(DBApplicationDataNew, carriedText5),
        M(DBApplicationDataNew, popularindex),
        M(DBApplicationDataNew, orderindex),
        M(DBApplicationDataNew, version),
        M(DBApplicationDataNew, remind),
        M(DBApplicationDataNew, infolder),
        M(DBApplicationDataNew, foldername),
        M(DBApplicationDataNew, folderindex),
        M(DBApplicationDataNew, inintellect),
        M(DBApplicationDataNew, forcerecommend),
        M(DBApplicationDataNew, intellectindex)
    }));
    // This type has parentid and orderindex and no children member, unlike ServiceMenuItem, so its
    // table is flat. It is the last record added by this function; one appended below it would
    // leave the positions of those above unchanged.
    records->append(describe<DBMenuTreeData>({
        M(DBMenuTreeData, id),
        M(DBMenuTreeData, name),
        M(DBMenuTreeData, parentid),
        M(DBMenuTreeData, url),
        M(DBMenuTreeData, isleaf),
        M(DBMenuTreeData, orderindex)
    }));
}
// clang-format on

} // namespace RecordKit
