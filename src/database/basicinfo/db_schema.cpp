// The schema pass of "basicInfo.db". Every statement is fixed text; a step
// creates its missing table, or adds the missing columns, fixes rows and
// creates missing indexes of an existing one. Statement results are not
// tested unless a step says so, and no step stops the pass.
//
// The whole pass is one transaction on the main connection: a fresh file is
// made with one commit instead of one per statement. The rows some steps seed
// through the thread's own connection join that transaction (see
// DB::getBasicInfoThreadDB). A pass that cannot commit is rolled back whole,
// so the file never holds half a pass; as every step makes only what is
// missing, the next opening runs it again.

#include "core/db.h"

#include "basicinfo/contacts/dbconcernjidlist.h"
#include "basicinfo/dbcloudimg.h"
#include "basicinfo/ding/dbdinglasttime.h"
#include "core/commonfun.h"
#include "core/dblasttime.h"
#include "core/dbschematransaction.h"
#include "core/dbsql.h"
#include "sessions/dbsession.h"

#include <QSqlQuery>

namespace {

// One column that older files may lack, with the statement that adds it. `column` serves only the
// existence check and `alterSql` runs as written, so both must name the same column; if they
// differ, the check keeps failing and the ALTER is repeated at each pass.
struct ColumnUpgrade
{
    const char *column;
    const char *alterSql;
};

// Describes one table for createOrUpgrade. It holds plain pointers and owns nothing, so the texts
// and the upgrade array must live as long as the definition; here they are literals and
// namespace-level arrays.
struct TableDef
{
    const char *name;
    const char *createSql;
    const ColumnUpgrade *upgrades = nullptr;
    // createOrUpgrade walks the array by this count and does not test the pointer, so a null
    // `upgrades` goes with a count of 0.
    int upgradeCount = 0;
};

// N is deduced from the array, so the count cannot drift from the list: kLocalFriendUpgrades has
// eight entries and gives an upgradeCount of 8.
template<int N>
constexpr TableDef table(const char *name, const char *createSql,
                         const ColumnUpgrade (&upgrades)[N])
{
    return TableDef { name, createSql, upgrades, N };
}

// For tables without an upgrade list. An existing table of this kind is left as it is by
// createOrUpgrade, so a column added to its CREATE text reaches new files only.
constexpr TableDef table(const char *name, const char *createSql)
{
    return TableDef { name, createSql, nullptr, 0 };
}

// Runs on the main connection, the one createTable opens its transaction on, so the statement
// becomes part of the pass. The result is dropped; a step that depends on success calls DBSql::run
// itself.
void execute(const char *sql)
{
    DBSql::run(DB::getBasicInfoDB(), QString::fromUtf8(sql));
}

// Creates the table when it is missing (true), else adds each missing column
// of its upgrade list in order (false).
bool createOrUpgrade(const TableDef &def)
{
    const QString name = QString::fromUtf8(def.name);
    if (!DB::isTableExist(name)) {
        // A new table gets no ALTER statements, because its CREATE text already holds the upgrade
        // columns. A new column therefore has to be written in both places: the CREATE text for
        // new files and the upgrade list for existing ones.
        execute(def.createSql);
        return true;
    }
    // Each column is checked on its own, so a table may be at any stage of its history. A
    // mucrecord that has just namePY and maxUsers of its eleven upgrade columns gets the other
    // nine.
    for (int i = 0; i < def.upgradeCount; ++i) {
        const ColumnUpgrade &upgrade = def.upgrades[i];
        if (!DB::isColumnExist(name, QString::fromUtf8(upgrade.column)))
            execute(upgrade.alterSql);
    }
    return false;
}

// --- Contacts, recent chats, rooms and groups -------------------------------

const ColumnUpgrade kLoginInfoUpgrades[] = {
    { "DeviceNo", "ALTER TABLE loginInfo ADD DeviceNo VARCHAR(100)" },
};
// One row per account, as trueAccount is the primary key.
const TableDef kLoginInfo
    = table("loginInfo",
            "CREATE TABLE loginInfo (trueAccount VARCHAR(100) primary key, password VARCHAR(1000), "
            "showType INTEGER, isSavePassword INTEGER, isAutoLogin INTEGER, photoUrl VARCHAR(100), "
            "loginTime VARCHAR(100), password2 VARCHAR(1000), displayname VARCHAR(100), "
            "signature VARCHAR(100), empphonenum VARCHAR(100), RemCookie VARCHAR(100), "
            "PasswordLength VARCHAR(100), DeviceNo VARCHAR(100))",
            kLoginInfoUpgrades);

// Has no upgrade list, so a change to the columns here would not alter a table that already
// exists.
const TableDef kLatestFriendNew = table(
    "latestfriendnew",
    "CREATE TABLE latestfriendnew (jid VARCHAR(100) primary key, displayname VARCHAR(100), "
    "accountNo VARCHAR(100), icon VARCHAR(100), signature VARCHAR(100), time VARCHAR(100), "
    "lastcontent VARCHAR(1000), onjob VARCHAR(100), issystemnotice INT, appkey VARCHAR(100), "
    "isTop INT, isLocalSession INT)");

// The key is the sole column: a row's presence is all the information it holds.
const TableDef kDeletedFriendNew
    = table("deletedfriendnew", "CREATE TABLE deletedfriendnew (jid VARCHAR(100) primary key)");

// One time mark per sessionId, kept as text. When step 4 creates this table, it may also seed the
// first mark into the session file.
const TableDef kLastTime
    = table("last_time",
            "CREATE TABLE last_time (sessionId VARCHAR(40) primary key, lastTime VARCHAR(20))");

// ALTER TABLE appends a column at the end. In an upgraded table isoutsidefriend therefore comes
// after extension2, while a new table has it before extension1, so rows of this table must be read
// by column name or through an explicit column list.
const ColumnUpgrade kLocalFriendUpgrades[] = {
    { "isoutsidefriend", "ALTER TABLE localfriendNew ADD isoutsidefriend INT" },
    { "namePY", "ALTER TABLE localfriendNew ADD namePY VARCHAR(100)" },
    { "authType", "ALTER TABLE localfriendNew ADD authType INT" },
    { "shopName", "ALTER TABLE localfriendNew ADD shopName VARCHAR(100)" },
    { "lableObjectID", "ALTER TABLE localfriendNew ADD lableObjectID VARCHAR(100)" },
    { "firstNameLatterPY", "ALTER TABLE localfriendNew ADD firstNameLatterPY VARCHAR(100)" },
    { "gloryLevel", "ALTER TABLE localfriendNew ADD gloryLevel INT" },
    { "userMedalId", "ALTER TABLE localfriendNew ADD userMedalId VARCHAR(100)" },
};
// isemployee is a text column although ismyfriend and isoutsidefriend are integers. SQLite
// compares it as text in a test such as `isemployee = 1`, so a stored '1' matches.
const TableDef kLocalFriendNew = table(
    "localfriendNew",
    "CREATE TABLE localfriendNew (jid VARCHAR(100) primary key, mysetname VARCHAR(100), "
    "nickname VARCHAR(100), accountuid VARCHAR(100), accountno VARCHAR(100), "
    "issys VARCHAR(100), signature VARCHAR(100), samllversion INT, birthday VARCHAR(100), "
    "sex VARCHAR(100), photoname VARCHAR(100), groupid VARCHAR(100), department VARCHAR(100), "
    "fulldepartment VARCHAR(100), profession VARCHAR(100), systemmobile VARCHAR(100), "
    "otherphone VARCHAR(100), extensionnum VARCHAR(100), mail VARCHAR(100), "
    "leadername VARCHAR(100), leaderuid VARCHAR(100), worklocation VARCHAR(100), "
    "isemployee VARCHAR(100), isadmin VARCHAR(10), iscooperate INT, companycode VARCHAR(100), "
    "ismyfriend INT, fullversion INT, isoutsidefriend INT, extension1 VARCHAR(100), "
    "extension2 VARCHAR(100), namePY VARCHAR(100), authType INT, shopName VARCHAR(100), "
    "lableObjectID VARCHAR(100), firstNameLatterPY VARCHAR(100), gloryLevel INT, "
    "userMedalId VARCHAR(100))",
    kLocalFriendUpgrades);

// Rows already stored get NULL in the columns added without a default, 0 in largeRoomType and an
// empty text in the two remark columns. Code that reads the other columns has to cope with NULL.
const ColumnUpgrade kMucRecordUpgrades[] = {
    { "namePY", "ALTER TABLE mucrecord ADD namePY VARCHAR(100)" },
    { "maxUsers", "ALTER TABLE mucrecord ADD maxUsers INT" },
    { "isChatDisable", "ALTER TABLE mucrecord ADD isChatDisable INT" },
    { "subOwners", "ALTER TABLE mucrecord ADD subOwners VARCHAR(1000)" },
    { "isLargeRoom", "ALTER TABLE mucrecord ADD isLargeRoom INT" },
    { "roomnumber", "ALTER TABLE mucrecord ADD roomnumber VARCHAR(100)" },
    { "isnumsearchable", "ALTER TABLE mucrecord ADD isnumsearchable INT" },
    { "isOwnerAtAll", "ALTER TABLE mucrecord ADD isOwnerAtAll INT" },
    { "largeRoomType", "ALTER TABLE mucrecord ADD largeRoomType INT default 0" },
    { "roomRemarks", "ALTER TABLE mucrecord ADD roomRemarks VARCHAR(100) default ''" },
    { "roomRemarksPY", "ALTER TABLE mucrecord ADD roomRemarksPY VARCHAR(100) default ''" },
};
// There is no primary key, so one roomJid can have several rows; the readers of DBMuc take the
// last one, drop repeats or collect into a map. localExist and isExist hold one letter, and those
// readers compare them with 'T' and 'F'.
const TableDef kMucRecord = table(
    "mucrecord",
    "CREATE TABLE mucrecord (jid VARCHAR(100), roomJid VARCHAR(100), roomName VARCHAR(100), "
    "ownerJid VARCHAR(100), managerJid VARCHAR(100), memberCount VARCHAR(100), "
    "createTime VARCHAR(100), version VARCHAR(100), topsigntype INT, topsigndate VARCHAR(100), "
    "classify VARCHAR(20), noticesubject VARCHAR(100), noticecontent VARCHAR(1000), "
    "localExist VARCHAR(1), isExist VARCHAR(1), headImage VARCHAR(256), isOpenBarCode INT, "
    "isOpenJoinValidate INT, isAutoRelease INT, isOpenWaterMark INT, isInnerMuc INT, "
    "companyCode VARCHAR(100), namePY VARCHAR(100), maxUsers INT, isChatDisable INT, "
    "subOwners VARCHAR(1000), isLargeRoom INT, roomnumber VARCHAR(100), isnumsearchable INT, "
    "isOwnerAtAll INT, largeRoomType INT, roomRemarks VARCHAR(100), roomRemarksPY VARCHAR(100))",
    kMucRecordUpgrades);

const ColumnUpgrade kMucMembersUpgrades[] = {
    { "mucsignaturePY", "ALTER TABLE mucmembers ADD mucsignaturePY VARCHAR(100)" },
};
// Nothing here makes a room and member pair unique. DBMuc looks for the pair before it inserts,
// and the index added in step 7 is not a unique one.
const TableDef kMucMembers
    = table("mucmembers",
            "CREATE TABLE mucmembers (roomJid VARCHAR(100), memberJid VARCHAR(100), "
            "mucsignature VARCHAR(100), mucsignaturePY VARCHAR(100))",
            kMucMembersUpgrades);

const TableDef kGroupTable
    = table("grouptable",
            "CREATE TABLE grouptable (groupId VARCHAR(100) PRIMARY KEY, groupName VARCHAR(100))");
// One version text per jid. Several version tables below have the same two columns but are
// separate tables, so one list's version can change without touching another's.
const TableDef kGroupFriendVersionNew = table(
    "groupfriendversionNew",
    "CREATE TABLE groupfriendversionNew (myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
const TableDef kFriendGroupTable = table(
    "friendGrouptable",
    "CREATE TABLE friendGrouptable (groupId VARCHAR(100) PRIMARY KEY, groupName VARCHAR(100))");
const TableDef kOutsideGroupFriendVersionNew
    = table("outsidegroupfriendversionNew",
            "CREATE TABLE outsidegroupfriendversionNew (myjid VARCHAR(20) PRIMARY KEY, "
            "version VARCHAR(20))");

// --- Files -------------------------------------------------------------------

const TableDef kFileReceiveStatus
    = table("filereceviestatus",
            "CREATE TABLE filereceviestatus (fileid VARCHAR(20) PRIMARY KEY, status VARCHAR(100))");
// Maps a file id to one local path; the primary key allows a single path per file.
const TableDef kCloudFileLocalInfo
    = table("cloudfilelocalinfo",
            "CREATE TABLE cloudfilelocalinfo (cloudfileid VARCHAR(20) PRIMARY KEY, "
            "localpath VARCHAR(256))");
const TableDef kShareFileLocalInfo
    = table("sharefilelocalinfo",
            "CREATE TABLE sharefilelocalinfo (sharefileid VARCHAR(20) PRIMARY KEY, "
            "localpath VARCHAR(256))");
const TableDef kFileStatusLocalInfo
    = table("filestatuslocalinfo",
            "CREATE TABLE filestatuslocalinfo (fileid VARCHAR(20) PRIMARY KEY, "
            "downloadstatus VARCHAR(256), savetocloud VARCHAR(256), transmit VARCHAR(256))");
// A video stored before this column existed has a NULL duration after the upgrade.
const ColumnUpgrade kVideoInfoUpgrades[] = {
    { "videoDuration", "ALTER TABLE videoinfo ADD videoDuration VARCHAR(256)" },
};
const TableDef kVideoInfo
    = table("videoinfo",
            "CREATE TABLE videoinfo (msgId VARCHAR(20) PRIMARY KEY, videoUrl VARCHAR(256), "
            "picUrl VARCHAR(256), videoName VARCHAR(256), videoPicName VARCHAR(256), "
            "videoDuration VARCHAR(256))",
            kVideoInfoUpgrades);
const TableDef kFileDisplayInfo = table(
    "filedisplayinfo",
    "CREATE TABLE filedisplayinfo (msgid VARCHAR(20) PRIMARY KEY, displaystatus VARCHAR(256))");

// --- Service numbers and the application centre ---------------------------------

const ColumnUpgrade kServiceNumberUpgrades[] = {
    { "namePY", "ALTER TABLE servicenumber ADD namePY VARCHAR(100)" },
    { "isOpenWaterMark", "ALTER TABLE servicenumber ADD isOpenWaterMark INT" },
    { "companyCode", "ALTER TABLE servicenumber ADD companyCode VARCHAR(100) default ''" },
};
// Has the same columns as localservicenumber below. The table name is part of each SQL text, so a
// new column needs both CREATE texts and both upgrade lists changed.
const TableDef kServiceNumber
    = table("servicenumber",
            "CREATE TABLE servicenumber (servicecode VARCHAR(100) primary key, name VARCHAR(100), "
            "description VARCHAR(100), serviceicon VARCHAR(100), subtype INT, issub INT, "
            "isInteractive CHAR(1), menu TEXT, subject VARCHAR(100), contactWay VARCHAR(100), "
            "isFold INT, channelId VARCHAR(20), version VARCHAR(100), namePY VARCHAR(100), "
            "isOpenWaterMark INT, companyCode VARCHAR(100))",
            kServiceNumberUpgrades);
// Repeats the list above for the other table. The default gives companyCode an empty text in rows
// already stored, while the other two added columns are NULL there.
const ColumnUpgrade kLocalServiceNumberUpgrades[] = {
    { "namePY", "ALTER TABLE localservicenumber ADD namePY VARCHAR(100)" },
    { "isOpenWaterMark", "ALTER TABLE localservicenumber ADD isOpenWaterMark INT" },
    { "companyCode", "ALTER TABLE localservicenumber ADD companyCode VARCHAR(100) default ''" },
};
const TableDef kLocalServiceNumber = table(
    "localservicenumber",
    "CREATE TABLE localservicenumber (servicecode VARCHAR(100) primary key, name VARCHAR(100), "
    "description VARCHAR(100), serviceicon VARCHAR(100), subtype INT, issub INT, "
    "isInteractive CHAR(1), menu TEXT, subject VARCHAR(100), contactWay VARCHAR(100), "
    "isFold INT, channelId VARCHAR(20), version VARCHAR(100), namePY VARCHAR(100), "
    "isOpenWaterMark INT, companyCode VARCHAR(100))",
    kLocalServiceNumberUpgrades);
const TableDef kServiceNumberVersion = table(
    "servicenumberversion",
    "CREATE TABLE servicenumberversion (myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
const TableDef kMucRoomIdVersion = table(
    "mucroomidversion",
    "CREATE TABLE mucroomidversion (versiontype VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
// Shares its column list with appnumberrecomend; keep the two in step if code is to treat their
// rows alike.
const TableDef kAppNumberCommon = table(
    "appnumbercommon",
    "CREATE TABLE appnumbercommon (appcode VARCHAR(100) primary key, name VARCHAR(100), "
    "description VARCHAR(100), appmenuname VARCHAR(100), appsubject VARCHAR(100), "
    "appcontactway VARCHAR(100), pcappurl VARCHAR(100), appicon VARCHAR(100), isimutable INT, "
    "isshowname INT, isbindservice INT, parentid VARCHAR(100), grouptype INT, level INT, "
    "sortid VARCHAR(100), remindversion INT, istip INT, isdelete INT)");
// The table name must keep this spelling. With another one, step 22 would not find the existing
// table and would create an empty one beside it.
const TableDef kAppNumberRecomend = table(
    "appnumberrecomend",
    "CREATE TABLE appnumberrecomend (appcode VARCHAR(100) primary key, name VARCHAR(100), "
    "description VARCHAR(100), appmenuname VARCHAR(100), appsubject VARCHAR(100), "
    "appcontactway VARCHAR(100), pcappurl VARCHAR(100), appicon VARCHAR(100), isimutable INT, "
    "isshowname INT, isbindservice INT, parentid VARCHAR(100), grouptype INT, level INT, "
    "sortid VARCHAR(100), remindversion INT, istip INT, isdelete INT)");
const TableDef kAppNumberInfoVersion = table(
    "appnumberinfoversion",
    "CREATE TABLE appnumberinfoversion (myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
const TableDef kFavoriteFileLocalInfo
    = table("favoriteFileLocalInfo",
            "CREATE TABLE favoriteFileLocalInfo (fileId VARCHAR(100) primary key, "
            "filePath VARCHAR(256))");

// --- Open chats and room notices -------------------------------------------------

const TableDef kUncloseSession
    = table("unclosesession",
            "CREATE TABLE unclosesession (Jid VARCHAR(100) primary key, "
            "Displayname VARCHAR(100) default '', Icon VARCHAR(100) default '', "
            "Time VARCHAR(100) default '', Lastcontent VARCHAR(1000) default '', "
            "Issystemnotice INT default 0, Appkey VARCHAR(100) default '', IsTop INT default 0, "
            "isFold INT default 0, DisplayTime VARCHAR(100) default '', "
            "AttachGroupID VARCHAR(100) default '', IsGroup INT default 0)");
// One row per user, with the whole order packed into a single string, so changing one session's
// place means rewriting the row.
const TableDef kUncloseSessionOrder
    = table("unclosesessionorder",
            "CREATE TABLE unclosesessionorder (UserID VARCHAR(100) primary key, "
            "SessionOrderString VARCHAR(200))");
const ColumnUpgrade kRoomNoticeUpgrades[] = {
    { "modifier", "ALTER TABLE roomnotice ADD modifier VARCHAR(100)" },
};
// With roomjid as primary key a room has at most one notice, which DBRoomNotice relies on when it
// chooses between UPDATE and INSERT. updatetime is text and holds the number in decimal form.
const TableDef kRoomNotice
    = table("roomnotice",
            "CREATE TABLE roomnotice (roomjid VARCHAR(100) primary key, noticeid VARCHAR(100), "
            "noticetitle VARCHAR(100), noticecontent VARCHAR(1000), readstatus INT, "
            "userid VARCHAR(100), updatetime VARCHAR(100), modifier VARCHAR(100))",
            kRoomNoticeUpgrades);

// --- Customer-service desk -------------------------------------------------------

const TableDef kCsAgentInfo
    = table("cs_agentInfo",
            "CREATE TABLE cs_agentInfo (agentJid VARCHAR(20) primary key, name VARCHAR(20), "
            "userName VARCHAR(20), workGroupId VARCHAR(20), channelId VARCHAR(20), "
            "iconName VARCHAR(50), status INT, maxChats INT, version INT64)");
// SQLite refuses to add a NOT NULL column without a non-null default, so the default of the two
// robot columns is required. Rows already stored get an empty text there.
const ColumnUpgrade kCsChannelUpgrades[] = {
    { "isAgentFormExist", "ALTER TABLE cs_channel ADD isAgentFormExist INT" },
    { "isEnableRobot", "ALTER TABLE cs_channel ADD isEnableRobot INT" },
    { "namePY", "ALTER TABLE cs_channel ADD namePY VARCHAR(100)" },
    { "robotNickName",
      "ALTER TABLE cs_channel ADD robotNickName VARCHAR(100) NOT NULL Default '' " },
    { "robotICon", "ALTER TABLE cs_channel ADD robotICon VARCHAR(100) NOT NULL Default '' " },
};
const TableDef kCsChannel
    = table("cs_channel",
            "CREATE TABLE cs_channel (channelId VARCHAR(20) primary key, channelName VARCHAR(20), "
            "photoName VARCHAR(100), welcome TEXT, status INT, allowClose INT, version INT64, "
            "allowOpen INT, isAgentFormExist INT, isEnableRobot INT, namePY VARCHAR(100), "
            "robotNickName VARCHAR(100), robotICon VARCHAR(100))",
            kCsChannelUpgrades);
// Workgroups stored earlier get a NULL welcome text.
const ColumnUpgrade kCsWorkgroupUpgrades[] = {
    { "welcome", "ALTER TABLE cs_workgroup ADD welcome VARCHAR(1000)" },
};
const TableDef kCsWorkgroup
    = table("cs_workgroup",
            "CREATE TABLE cs_workgroup (workgroupId VARCHAR(40) primary key, "
            "workgroupName VARCHAR(20), channelId VARCHAR(20), welcome VARCHAR(1000))",
            kCsWorkgroupUpgrades);
// Has the same columns as cs_channelquikrply below, but its own key space, so an id may occur in
// both tables.
const TableDef kCsQuikRply
    = table("cs_quikrply",
            "CREATE TABLE cs_quikrply (quikrplyId VARCHAR(40) primary key, quikrplyIsGrp INT, "
            "quikrplyName VARCHAR(20), quikrplyCont VARCHAR(20), quikrplyPId VARCHAR(20))");
const TableDef kCsAgentSession
    = table("cs_agent_session",
            "CREATE TABLE cs_agent_session (sessionId VARCHAR(40) primary key, "
            "agentSessionId VARCHAR(50))");
// Like deletedfriendnew, it has a key and nothing else: a session is either listed or not.
const TableDef kCsComment
    = table("cs_comment", "CREATE TABLE cs_comment (agentSessionId VARCHAR(40) primary key)");
const TableDef kCsChatSummary
    = table("cs_chatsummary",
            "CREATE TABLE cs_chatsummary (chatsumId VARCHAR(40) primary key, chatsumIsGrp INT, "
            "chatsumName VARCHAR(20), chatsumCont VARCHAR(20), chatsumPId VARCHAR(20))");
const TableDef kCsChannelQuikRply = table(
    "cs_channelquikrply",
    "CREATE TABLE cs_channelquikrply (quikrplyId VARCHAR(40) primary key, quikrplyIsGrp INT, "
    "quikrplyName VARCHAR(20), quikrplyCont VARCHAR(20), quikrplyPId VARCHAR(20))");
// The whole channel list of a user sits in one text value, so it is read and written as a unit.
const TableDef kCsTopChannelIdList
    = table("cs_topchannelIdlist",
            "CREATE TABLE cs_topchannelIdlist (UserID VARCHAR(100) primary key, "
            "TopChannelList VARCHAR(200))");
const TableDef kCsChatSum
    = table("cs_chatsum", "CREATE TABLE cs_chatsum (agentSessionId VARCHAR(40) primary key)");
// Keeps three versions side by side in one row per jid. A writer that knows just one of them
// should update that column and leave the others.
const TableDef kCsChatAndQuickVersion
    = table("cs_chatandquickversion",
            "CREATE TABLE cs_chatandquickversion (jid VARCHAR(40) primary key, "
            "ChatSumVersion VARCHAR(20), QuickRplyVersion VARCHAR(20), "
            "ChnelQuickRplyVersion VARCHAR(20))");

// --- DING messages and local files -------------------------------------------------

const TableDef kDingMsgInfo = table(
    "dingmsginfo",
    "CREATE TABLE dingmsginfo (sessionId VARCHAR(100) primary key, createrJid VARCHAR(100), "
    "createrNickName VARCHAR(100), type INT, msgContent TEXT, fileList TEXT, picList TEXT, "
    "audioName VARCHAR(150), readSeq INT, maxSeq INT, time VARCHAR(100), ackUserIdList TEXT, "
    "unAckUserIdList TEXT, isRecv VARCHAR(10), newReplyTime VARCHAR(100), "
    "isMyAckFlag VARCHAR(10), pcLink VARCHAR(512), operatorIds TEXT, isAtMyFlag VARCHAR(10), "
    "category VARCHAR(10), replied VARCHAR(10), updateTime VARCHAR(100))");
// Same shape as last_time. Step 39 fills it from the sessions' mark when it creates the table.
const TableDef kDingLastTime = table(
    "dingmsglasttime",
    "CREATE TABLE dingmsglasttime (sessionId VARCHAR(40) primary key, lastTime VARCHAR(20))");
// The number and order of these columns must go on matching the older localfileinfo table, because
// step 40 copies the rows with `select *`, which pairs columns by position. There is no primary
// key, so the table itself does not refuse repeated files.
const TableDef kLocalFileInfoNew = table(
    "localfileinfonew",
    "CREATE TABLE localfileinfonew (filepath VARCHAR(100), fromJid VARCHAR(100), "
    "filetime VARCHAR(100), fileId VARCHAR(100), fileSize VARCHAR(100), type INT default 0, "
    "sendType INT default 0)");
const TableDef kResumeFile
    = table("resumefile",
            "CREATE TABLE resumefile (fileID VARCHAR(100) primary key, filePath VARCHAR(300))");

// --- Workbench ----------------------------------------------------------------------

const TableDef kApplicationTaskListNew
    = table("applicationtasklistnew",
            "CREATE TABLE applicationtasklistnew (appCode VARCHAR(100) PRIMARY KEY, "
            "menuName VARCHAR(100))");
// The default writes 0 into applications already stored; a newly created table has no such
// default, so an INSERT there should name the column.
const ColumnUpgrade kApplicationInfoNewUpgrades[] = {
    { "innerbrower", "ALTER TABLE applicationinfonew ADD innerbrower INT default 0" },
};
const TableDef kApplicationInfoNew
    = table("applicationinfonew",
            "CREATE TABLE applicationinfonew (appcode VARCHAR(100) PRIMARY KEY, name VARCHAR(100), "
            "description VARCHAR(100), pcappurl VARCHAR(100), appicon VARCHAR(100), grouptype INT, "
            "innerbrower INT)",
            kApplicationInfoNewUpgrades);
// The key is the pair of role and application: an application may appear under several roles, but
// once in each.
const TableDef kMyDeskRoleRelation = table(
    "mydeskrolerelation",
    "CREATE TABLE mydeskrolerelation (roleid VARCHAR(100), appcode VARCHAR(100), "
    "inpopular INT, commonparentid VARCHAR(100), popularparentid VARCHAR(100), "
    "commonindex INT, popularindex INT, version VARCHAR(100), remind INT, istip INT, "
    "infolder INT, foldername VARCHAR(100), folderindex INT, primary key (roleid, appcode))");
const TableDef kMyDeskRoleVersion = table(
    "mydeskroleversion",
    "CREATE TABLE mydeskroleversion (roleid VARCHAR(100) PRIMARY KEY, "
    "popularversion VARCHAR(100), commonversion VARCHAR(100), recommendversion VARCHAR(100), "
    "centerversion VARCHAR(100))");
const ColumnUpgrade kMyDeskRecommendUpgrades[] = {
    { "innerbrower", "ALTER TABLE mydeskrecommend ADD innerbrower INT default 0" },
};
// Also keyed by role and application. Its upgrade list adds innerbrower with 0 for rows already
// stored.
const TableDef kMyDeskRecommend
    = table("mydeskrecommend",
            "CREATE TABLE mydeskrecommend (roleid VARCHAR(100), appcode VARCHAR(100), "
            "name VARCHAR(100), appicon VARCHAR(100), pcappurl VARCHAR(100), orderindex INT, "
            "innerbrower INT, primary key (roleid, appcode))",
            kMyDeskRecommendUpgrades);
// Unlike mydeskrolerelation, this is keyed by appcode alone, so an application has one popular
// entry shared by all roles.
const TableDef kMyDeskPopular = table(
    "mydeskpopular",
    "CREATE TABLE mydeskpopular (appcode VARCHAR(100), popularindex INT, version VARCHAR(100), "
    "remind INT, istip INT, infolder INT, foldername VARCHAR(100), folderindex INT, "
    "primary key (appcode))");
// No key and no owner column: the table itself does not limit the number of rows, so its writer
// has to keep it to a single version.
const TableDef kMyDeskPopularVersion = table(
    "mydeskpopularversion", "CREATE TABLE mydeskpopularversion (popularversion VARCHAR(100))");
const TableDef kMyDeskCenter
    = table("mydeskcenter",
            "CREATE TABLE mydeskcenter (appcode VARCHAR(100), orderindex INT, "
            "parentappcode VARCHAR(100), primary key (appcode))");
const TableDef kMyDeskCenterVersion
    = table("mydeskcenterversion", "CREATE TABLE mydeskcenterversion (centerversion VARCHAR(100))");
const TableDef kMyDeskIntelligent = table(
    "mydeskintelligent",
    "CREATE TABLE mydeskintelligent (roleid VARCHAR(100), appcode VARCHAR(100), "
    "inintellect INT, forcerecommend INT, intellectindex INT, primary key (roleid, appcode))");
// roleid is declared without a type, which SQLite accepts; values are then stored as bound, with
// no conversion to text.
const TableDef kMyDeskIntelligentVersion
    = table("mydeskintelligentversion",
            "CREATE TABLE mydeskintelligentversion (roleid, sysVersion VARCHAR(100), "
            "userVersion VARCHAR(100), primary key (roleid))");
// A menu id is unique only within one functionId, so a lookup by id alone can return several rows.
const TableDef kWorkbenchMenuTree
    = table("workbenchmenutree",
            "CREATE TABLE workbenchmenutree (id VARCHAR(100), name VARCHAR(100), "
            "parentid VARCHAR(100), url VARCHAR(100), isleaf INT, orderindex INT, "
            "functionId VARCHAR(100), primary key (id, functionId))");
const TableDef kWorkbenchFunctionVersion
    = table("workbenchfunctionversion",
            "CREATE TABLE workbenchfunctionversion (functionid VARCHAR(100) PRIMARY KEY, "
            "version VARCHAR(100))");
const TableDef kCloudImgVersion
    = table("cloudimgversion",
            "CREATE TABLE cloudimgversion (myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
const TableDef kPromotionImgVersion = table(
    "promotionimgversion",
    "CREATE TABLE promotionimgversion (myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20))");
// The address is the key, so a page visited again has one row whose title and date can be
// replaced, not a second entry.
const TableDef kMyDeskBrowerHistory
    = table("mydeskbrowerhistory",
            "CREATE TABLE mydeskbrowerhistory (browerUrl VARCHAR(100) PRIMARY KEY, "
            "browerTitle VARCHAR(100), browerDate VARCHAR(100))");
const TableDef kFriendsBlackList = table(
    "friendsblacklist",
    "CREATE TABLE friendsblacklist (uid VARCHAR(100) PRIMARY KEY, nickname VARCHAR(100), "
    "accountno VARCHAR(100), signature VARCHAR(100), samllversion INT, photoname VARCHAR(100), "
    "companycode VARCHAR(100), lid VARCHAR(100))");
// One row per user, with the jids held together in one text. Step 59 seeds the first row.
const TableDef kMyConcernJidList
    = table("myconcernjidlist",
            "CREATE TABLE myconcernjidlist (uid VARCHAR(100) PRIMARY KEY, version VARCHAR(100), "
            "concernjids VARCHAR(1000))");

// --- Defined, never created by the pass -------------------------------------------------

const TableDef kApplicationRecommendNew
    = table("applicationrecommendnew",
            "CREATE TABLE applicationrecommendnew (roleid VARCHAR(100), appcode VARCHAR(100), "
            "name VARCHAR(100), appicon VARCHAR(100), pcappurl VARCHAR(100), orderindex INT, "
            "primary key (roleid, appcode))");
// Reached only through DB::createApplicationRoleRelationNewTable. Its key is the same pair as in
// mydeskrolerelation.
const TableDef kApplicationRoleRelationNew
    = table("applicationrolerelationnew",
            "CREATE TABLE applicationrolerelationnew (roleid VARCHAR(100), appcode VARCHAR(100), "
            "inpopular INT, commonparentid VARCHAR(100), popularparentid VARCHAR(100), "
            "commonindex INT, popularindex INT, version VARCHAR(100), remind INT, istip INT, "
            "primary key (roleid, appcode))");
const TableDef kApplicationRoleVersionNew
    = table("applicationroleversionnew",
            "CREATE TABLE applicationroleversionnew (roleid VARCHAR(100) PRIMARY KEY, "
            "popularversion VARCHAR(100), commonversion VARCHAR(100), "
            "recommendversion VARCHAR(100))");

// --- Steps with more than create-or-upgrade --------------------------------------------

// Step 4: the sessions' first time mark, "all_session", is seeded into the
// session file. The login opens this file before the session file, whose own
// opener seeds the row then: writing it from here found that file not open
// (an ERROR at every new user's login), so it is written only into an open
// session file that lacks it.
void stepLastTime()
{
    // The order of the tests matters. The table is created or checked in any case; the session
    // file is looked at only when the table is new, and it is queried only once it is known to be
    // open.
    if (createOrUpgrade(kLastTime) && DBSession::getDB().isOpen()
        && !DBLastTime::isExistAllSession())
        DBLastTime::saveLastTime(QStringLiteral(""));
}

// Steps 6 and 7: the room index, whether the table was created or upgraded.
void stepMucRecord()
{
    // The return value is ignored so that the index check below runs for old and new tables alike.
    createOrUpgrade(kMucRecord);
    // The check takes the table name and the rest of the index name separately, while the
    // statement spells out the whole name, mucrecord_index_roomJid. Change the two together, or
    // the check will look for an index that is never made.
    if (!DB::isIndexExist(QStringLiteral("mucrecord"), QStringLiteral("_index_roomJid")))
        execute("CREATE INDEX mucrecord_index_roomJid on mucrecord(roomJid)");
}

void stepMucMembers()
{
    createOrUpgrade(kMucMembers);
    // With roomJid as its first column the index serves lookups by room alone as well as by room
    // and member, so the member queries of DBMuc can use it in both forms.
    if (!DB::isIndexExist(QStringLiteral("mucmembers"), QStringLiteral("_index_roomJid_memberJid")))
        execute("CREATE INDEX mucmembers_index_roomJid_memberJid on mucmembers(roomJid,memberJid)");
}

void stepServiceNumbers()
{
    // Both tables belong to step 18, so running that step through createSchemaStep brings both up
    // to date.
    createOrUpgrade(kServiceNumber);
    createOrUpgrade(kLocalServiceNumber);
}

// Step 25: NULL flags of older open chats get their defaults.
void stepUncloseSession()
{
    // False means that the table was there already. A new one has no rows to correct.
    if (!createOrUpgrade(kUncloseSession)) {
        // SQLite ignores case in column names, so IsFold is the column isFold. The condition
        // spares rows that already have a value, which makes the statement harmless to repeat at
        // each pass.
        execute("update unclosesession set IsFold = 0  where IsFold is null");
        execute("update unclosesession set AttachGroupID = ''  where AttachGroupID is null");
    }
    // Stands outside the condition, as the order table is needed whether the session table is old
    // or new.
    createOrUpgrade(kUncloseSessionOrder);
}

// Step 38: the attachment table and both indexes come with a new message
// table; an existing one only gets its NULL flags set to 0.
void stepDingMsgInfo()
{
    // True means the message table was made just now, so its companions are made along with it.
    if (createOrUpgrade(kDingMsgInfo)) {
        execute("CREATE TABLE dingsmsgfileoinfo (fileId VARCHAR(100) primary key, "
                "filePath VARCHAR(512))");
        execute("CREATE INDEX dingmsginfo_index1 on dingmsginfo(sessionId)");
        execute("CREATE INDEX dingmsginfo_index2 on dingmsginfo(time)");
        // A new table has no rows, so the corrections below have nothing to do.
        return;
    }
    const QString dingTable = QStringLiteral("dingmsginfo");
    // dingmsginfo has no upgrade list, so an older table may lack any of these three columns, and
    // an UPDATE naming a missing column would fail. The columns are text, so SQLite stores the 0
    // as '0'.
    if (DB::isColumnExist(dingTable, QStringLiteral("category")))
        execute("update dingmsginfo set category = 0 where category is null");
    if (DB::isColumnExist(dingTable, QStringLiteral("replied")))
        execute("update dingmsginfo set replied = 0 where replied is null");
    if (DB::isColumnExist(dingTable, QStringLiteral("isMyAckFlag")))
        execute("update dingmsginfo set isMyAckFlag = 0 where isMyAckFlag is null");
}

// Step 39: the DING list starts from the sessions' time mark ("-1" without).
void stepDingLastTime()
{
    // The mark is copied only when the table is created. At later passes the DING list keeps its
    // own mark, which would otherwise be set back to the sessions' one.
    if (createOrUpgrade(kDingLastTime))
        DBDingLastTime::saveLastTime(DBLastTime::getAllSessionLastTime());
}

// Step 40: the rows of the older file table move to the new one; the old
// table goes only when the copy succeeded.
void stepLocalFileInfoNew()
{
    // The copy belongs to the run that creates the new table; once that table exists the step does
    // nothing.
    if (DB::isTableExist(QStringLiteral("localfileinfonew")))
        return;
    const QSqlDatabase db = DB::getBasicInfoDB();
    // Uses DBSql::run instead of execute() because the next steps need the result: without the new
    // table there is nowhere to copy to.
    if (!DBSql::run(db, QString::fromUtf8(kLocalFileInfoNew.createSql)).ok)
        return;
    // A file that never had the older table needs no copy.
    if (!DB::isTableExist(QStringLiteral("localfileinfo")))
        return;
    // Rows are paired by column position, so both tables need the same number of columns in the
    // same order. The drop sits inside the condition because it would destroy the only copy of the
    // rows if the INSERT had failed.
    if (DBSql::run(db, QStringLiteral("INSERT INTO localfileinfonew select * from localfileinfo"))
            .ok)
        DBSql::run(db, QStringLiteral("Drop table localfileinfo"));
}

void stepCloudImgVersion()
{
    // The empty version is written only with a new table; doing it at each pass would wipe the
    // version saved since.
    if (createOrUpgrade(kCloudImgVersion))
        DBCloudImg::saveCloudImgVersion(QStringLiteral(""));
}

void stepPromotionImgVersion()
{
    // The same rule as for the cloud image version: seed once, at creation.
    if (createOrUpgrade(kPromotionImgVersion))
        DBCloudImg::savePromotionImgVersion(QStringLiteral(""));
}

void stepMyConcernJidList()
{
    // Seeds version "0" and an empty list for the user who is current at this moment, so the user
    // id must be known before the pass runs. A user who comes to an existing table gets no row
    // here.
    if (createOrUpgrade(kMyConcernJidList))
        DBConcernJidList::saveTimeAndJids(CommonFun::getCurrentUserId(), QStringLiteral("0"),
                                          QStringLiteral(""));
}

using Step = void (*)();

// Taking the definition as a reference parameter of the template gives each table its own function
// without arguments, which is what a Step pointer needs. The result of createOrUpgrade is dropped,
// so a table that needs seeding or an index gets a step of its own.
template<const TableDef &Def> void plainStep()
{
    createOrUpgrade(Def);
}

// The pass, in its order: step N is kSteps[N - 1].
const Step kSteps[] = {
    plainStep<kLoginInfo>, // 1
    plainStep<kLatestFriendNew>, // 2
    plainStep<kDeletedFriendNew>, // 3
    stepLastTime, // 4
    plainStep<kLocalFriendNew>, // 5
    stepMucRecord, // 6
    stepMucMembers, // 7
    plainStep<kGroupTable>, // 8
    plainStep<kGroupFriendVersionNew>, // 9
    plainStep<kFriendGroupTable>, // 10
    plainStep<kOutsideGroupFriendVersionNew>, // 11
    plainStep<kFileReceiveStatus>, // 12
    plainStep<kCloudFileLocalInfo>, // 13
    plainStep<kShareFileLocalInfo>, // 14
    plainStep<kFileStatusLocalInfo>, // 15
    plainStep<kVideoInfo>, // 16
    plainStep<kFileDisplayInfo>, // 17
    stepServiceNumbers, // 18
    plainStep<kServiceNumberVersion>, // 19
    plainStep<kMucRoomIdVersion>, // 20
    plainStep<kAppNumberCommon>, // 21
    plainStep<kAppNumberRecomend>, // 22
    plainStep<kAppNumberInfoVersion>, // 23
    plainStep<kFavoriteFileLocalInfo>, // 24
    stepUncloseSession, // 25
    plainStep<kRoomNotice>, // 26
    plainStep<kCsAgentInfo>, // 27
    plainStep<kCsChannel>, // 28
    plainStep<kCsWorkgroup>, // 29
    plainStep<kCsQuikRply>, // 30
    plainStep<kCsAgentSession>, // 31
    plainStep<kCsComment>, // 32
    plainStep<kCsChatSummary>, // 33
    plainStep<kCsChannelQuikRply>, // 34
    plainStep<kCsTopChannelIdList>, // 35
    plainStep<kCsChatSum>, // 36
    plainStep<kCsChatAndQuickVersion>, // 37
    stepDingMsgInfo, // 38
    stepDingLastTime, // 39
    stepLocalFileInfoNew, // 40
    plainStep<kResumeFile>, // 41
    plainStep<kApplicationTaskListNew>, // 42
    plainStep<kApplicationInfoNew>, // 43
    plainStep<kMyDeskRoleRelation>, // 44
    plainStep<kMyDeskRoleVersion>, // 45
    plainStep<kMyDeskRecommend>, // 46
    plainStep<kMyDeskPopular>, // 47
    plainStep<kMyDeskPopularVersion>, // 48
    plainStep<kMyDeskCenter>, // 49
    plainStep<kMyDeskCenterVersion>, // 50
    plainStep<kMyDeskIntelligent>, // 51
    plainStep<kMyDeskIntelligentVersion>, // 52
    plainStep<kWorkbenchMenuTree>, // 53
    plainStep<kWorkbenchFunctionVersion>, // 54
    stepCloudImgVersion, // 55
    stepPromotionImgVersion, // 56
    plainStep<kMyDeskBrowerHistory>, // 57
    plainStep<kFriendsBlackList>, // 58
    stepMyConcernJidList, // 59
};
// Taken from the array itself, so the bounds test in createSchemaStep follows the list.
constexpr int kStepCount = int(sizeof(kSteps) / sizeof(kSteps[0]));
// Stops the build when a step is added or lost without this number being changed. It does not
// notice two steps that have swapped places, which would alter what a step number means.
static_assert(kStepCount == 59, "the schema pass has 59 steps");

} // namespace

// Runs all steps in order inside one transaction, then refreshes the cached table texts. The order
// counts: step 39 reads the sessions' time mark, whose table step 4 has prepared.
void DB::createTable()
{
    // Set before the first step, so that rows seeded through the thread's own connection find the
    // pass running and join its transaction.
    schemaPassRunningHere() = true;
    {
        // The inner braces fix the moment at which `pass` is destroyed: after the last step, but
        // before the flag is cleared and the cache is reloaded. No commit is called here, so the
        // transaction ends with that object's lifetime.
        const DBSchemaTransaction pass(getBasicInfoDB(), "DB::createTable");
        for (const Step step : kSteps)
            step();
    }
    // Cleared only after the transaction is over, since the steps' own writes depend on it until
    // then.
    schemaPassRunningHere() = false;
    // The pass changed the file: the cache describes it as it is now.
    loadTableSql();
}

// Runs a single step by its number, counted from 1: 26 runs kSteps[25], the room notices, while 0
// and 60 return false. True means that the step was run, not that its statements succeeded. Unlike
// createTable, it opens no transaction and does not reload the cache itself.
bool DB::createSchemaStep(int step)
{
    if (step < 1 || step > kStepCount)
        return false;
    kSteps[step - 1]();
    return true;
}

// Creates the table on demand, outside the list of steps. The definition has no upgrade list, so
// the call changes nothing when the table exists.
void DB::createApplicationRecommendNewTable()
{
    createOrUpgrade(kApplicationRecommendNew);
}

void DB::createApplicationRoleRelationNewTable()
{
    createOrUpgrade(kApplicationRoleRelationNew);
}

void DB::createApplicationRoleVersionNewTable()
{
    createOrUpgrade(kApplicationRoleVersionNew);
}
