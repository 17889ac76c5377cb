/*
 * Describes numbered messages between plug-ins as constant data and looks them up; nothing here
 * sends one. Two tables share the Row type: rows() holds the messages that row() finds by
 * operation name, and queries() holds those that query() finds by code, nearly all with a
 * description of the reply. The two have no code in common, so a lookup sees only the entries of
 * its own table. Each table is built on the first call that needs it and does not change
 * afterwards, which lets the lookups hand out plain pointers into it. A lookup without a match
 * returns null.
 */
#include "outboundtable.h"

#include "pluginids.h"

namespace OutboundTable {

namespace {

using StandinDecode::Arg;
using StandinDecode::ArgSpec;
using StandinDecode::Owner;

// A row's payload column lists these specs in the order of the message's arguments. Code 4179 has
// { kString, kString, kBool, kString }: two strings, a bool and a last string. Swapping two
// entries describes another layout even though the count stays the same, and the compiler does not
// notice. Empty braces, as in 4207, describe a message without arguments.
const ArgSpec kString { Arg::String };
// A kind of its own next to kInt64, and one does not stand in for the other in a payload. Code
// 4720 starts with a kInt, while 4717 ends with a kInt64 after five strings. In queries() this is
// the only integer kind used for arguments.
const ArgSpec kInt { Arg::Int };
// An argument kind, not to be confused with the two bare true/false columns that stand between the
// source and the payload and describe the message itself. Row 4100 reads true, false, { kBool }:
// only the last of the three is an argument.
const ArgSpec kBool { Arg::Bool };
// Used in rows() only. Codes 4327 and 4344 both have the payload { kInt64 }, but the values list
// column is false in the first and true in the second, so the payload alone does not tell the two
// forms apart; read both columns together.
const ArgSpec kInt64 { Arg::Int64 };
// One argument that is a whole list, unlike several kString entries in a row. Code 4159 has three
// arguments, two lists and a bool, however many strings the lists hold. This is also separate from
// the values list column, which is false for 4159.
const ArgSpec kStringList { Arg::StringList };
// Appears in 4311 and 4923 only, both with { kBool, kString, kBytes, kInt } and both for
// FeedPanel. Those two rows differ in nothing but code and operation name, and each spells out its
// own payload, so an edit to one does not reach the other.
const ArgSpec kBytes { Arg::Bytes };

// Makes the spec of a record argument, the one kind here that carries a type name as well. The
// name is plain text to the compiler, so a misspelled one still builds and nothing in this file
// checks it. Every call passes a string literal, which lives as long as the program does; a
// pointer into a temporary string would not offer that.
ArgSpec rec(const char *type)
{
    // The kind alone is the same for every record, so the name has to tell them apart: 4383
    // carries "MucData" and 4710 "VoteRecord". A container counts as a record too, as
    // "QMap<QString,QString>" in 5000 shows.
    return ArgSpec { Arg::Record, type };
}

} // namespace

// The guard belongs to a target within its row, not to the plug-in: FeedPanel is WhenLoaded in
// 4311 but Always in 5069, and PrefPanel is LoadFirst in 4227 but WhenLoaded in 4522. Copying a
// target from another row may therefore bring the wrong guard. The own code is given in 4616 only:
// PeerCore has 4616 there and TalkPanel has 4571, a code that also has a row of its own. A new row
// needs an operation name not yet used in this table, because row() stops at the first match.
const QList<Row> &rows()
{
    // code, operation, targets in order (GUID, stand-in, guard, own code), mode,
    // source, flag, values list, payload, record owner.
    static const QList<Row> all = {
        // clang-format off
        { 4100, "sendUpgradeInfoToLogin", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4158, "requestVcard", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Empty, true, false, { kString }, Owner::Receiver },
        { 4159, "requestVcards", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kStringList, kStringList, kBool }, Owner::Receiver },
        { 4179, "sendLoginAction", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, kBool, kString }, Owner::Receiver },
        { 4188, "sendEvent4188", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kBool, kBool }, Owner::Receiver },
        { 4197, "sendEvent4197", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4202, "sendEvent4202", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4205, "reloginAfterEnterpriseRegister", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4206, "reloginAfterChangeMultiCompany", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString }, Owner::Receiver },
        { 4207, "sendEvent4207", { { PLUGIN_ID_MAIN, "Main", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4227, "openHotKeySetUi", { { PLUGIN_ID_PREFPANEL, "PrefPanel", Guard::LoadFirst } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4230, "showLoginNew", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4231, "quitLoginUi", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4235, "sendEvent4235", { { PLUGIN_ID_SIGNINCORE, "SignInCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, rec("LoginConfigData") }, Owner::Receiver },
        { 4245, "sendEvent4245", { { PLUGIN_ID_SIGNINCORE, "SignInCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4247, "sendEvent4247", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4252, "sendEvent4252", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Empty, true, false, { kString, kString, kString, kString, kBool }, Owner::Receiver },
        { 4254, "sendEvent4254", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4257, "showScreenshot", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4271, "sendEvent4271", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kInt, kInt, kInt, kBool, kBool }, Owner::Receiver },
        { 4272, "sendEvent4272", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Async, Source::Empty, true, false, {  }, Owner::Receiver },
        { 4278, "showVcard", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4279, "sendEvent4279", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always }, { PLUGIN_ID_EXTBRIDGE, "ExtBridge", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt, kInt }, Owner::Receiver },
        { 4282, "sendEvent4282", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4292, "sendEvent4292", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4299, "sendEvent4299", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4306, "showSysSetting", { { PLUGIN_ID_PREFPANEL, "PrefPanel", Guard::LoadFirst } }, Mode::Sync, Source::Main, true, false, { kInt }, Owner::Receiver },
        { 4311, "sendEvent4311", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool, kString, kBytes, kInt }, Owner::Receiver },
        { 4315, "sendEvent4315", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4327, "sendEvent4327", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always }, { PLUGIN_ID_EXTBRIDGE, "ExtBridge", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kInt64 }, Owner::Receiver },
        { 4344, "sendEvent4344", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Main, true, true, { kInt64 }, Owner::Caller },
        { 4348, "sendEvent4348", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, true, { kInt64 }, Owner::Caller },
        { 4349, "sendEvent4349", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, true, { kInt64, kBool }, Owner::Caller },
        { 4356, "broadcastEvent4356", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always }, { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded }, { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always }, { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4365, "sendEvent4365", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kBool }, Owner::Receiver },
        { 4382, "sendEvent4382", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kBool }, Owner::Receiver },
        { 4383, "sendEvent4383", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { rec("MucData"), kBool }, Owner::Receiver },
        { 4401, "sendEvent4401", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt }, Owner::Receiver },
        { 4420, "sendEvent4420", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString, kStringList }, Owner::Receiver },
        { 4487, "sendEvent4487", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kBool, kString }, Owner::Receiver },
        { 4492, "sendEvent4492", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4493, "sendEvent4493", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4494, "showHtmlImg", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kStringList }, Owner::Receiver },
        { 4495, "sendEvent4495", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString, kString, kString }, Owner::Receiver },
        { 4502, "sendEvent4502", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kBool, kInt, kInt, kString }, Owner::Receiver },
        { 4513, "sendEvent4513", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4521, "sendFileMsgBoxAction", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, true, { kString, rec("MessageData"), kString }, Owner::Receiver },
        { 4522, "broadcastSkinChange", { { PLUGIN_ID_MAIN, "Main", Guard::Always }, { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded }, { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded }, { PLUGIN_ID_DOCCORE, "DocCore", Guard::WhenLoaded }, { PLUGIN_ID_PREFPANEL, "PrefPanel", Guard::WhenLoaded }, { PLUGIN_ID_DESKPANEL, "DeskPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { rec("SysUIData") }, Owner::Receiver },
        { 4536, "openClearFileUI", { { PLUGIN_ID_PREFPANEL, "PrefPanel", Guard::LoadFirst } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4569, "sendEvent4569", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("TrayNoticeData") }, Owner::Receiver },
        { 4571, "sendEvent4571", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("TrayNoticeData") }, Owner::Receiver },
        { 4572, "sendEvent4572", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("TrayNoticeData") }, Owner::Receiver },
        { 4576, "sendEvent4576", { { PLUGIN_ID_SIGNINCORE, "SignInCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4577, "sendEvent4577", { { PLUGIN_ID_DOCCORE, "DocCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4597, "broadcastEvent4597", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4598, "sendEvent4598", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4600, "sendEvent4600", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4604, "sendEvent4604", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4616, "broadcastEvent4571", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always, 4616 }, { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always, 4571 } }, Mode::Async, Source::Main, true, false, { rec("TrayNoticeData") }, Owner::Receiver },
        { 4622, "sendEvent4622", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Async, Source::Main, true, true, { rec("CServiceNumData") }, Owner::Receiver },
        { 4623, "sendEvent4623", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4658, "broadcastEvent4658", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded }, { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded }, { PLUGIN_ID_DESKPANEL, "DeskPanel", Guard::WhenLoaded }, { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4663, "sendEvent4663", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4664, "sendEvent4664", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, rec("MessageContentData") }, Owner::Receiver },
        { 4665, "sendEvent4665", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, rec("FourTextRecord") }, Owner::Receiver },
        { 4668, "sendEvent4668", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kBool }, Owner::Receiver },
        { 4679, "sendEvent4679", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4680, "sendEvent4680", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4681, "sendEvent4681", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4687, "sendEvent4687", { { PLUGIN_ID_MAIN, "Main", Guard::Always } }, Mode::Async, Source::Main, false, false, { rec("DynamicServiceCard") }, Owner::Receiver },
        { 4688, "sendEvent4688", { { PLUGIN_ID_MAIN, "Main", Guard::Always } }, Mode::Async, Source::Main, false, false, { rec("ThreeTextRecord") }, Owner::Receiver },
        { 4690, "sendEvent4690", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4692, "sendEvent4692", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4693, "sendEvent4693", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kInt }, Owner::Receiver },
        { 4710, "sendEvent4710", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { rec("VoteRecord") }, Owner::Receiver },
        { 4711, "sendEvent4711", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, rec("VoteRecord") }, Owner::Receiver },
        { 4714, "sendEvent4714", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("VoteRecord") }, Owner::Receiver },
        { 4717, "sendEvent4717", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString, kString, kString, kInt64 }, Owner::Receiver },
        { 4720, "sendEvent4720", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt, kString, kString }, Owner::Receiver },
        { 4739, "sendEvent4739", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kInt }, Owner::Receiver },
        { 4741, "sendEvent4741", { { PLUGIN_ID_AUX, "Aux", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4746, "sendEvent4746", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4747, "sendEvent4747", { { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4795, "sendEvent4795", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4807, "sendEmoticonSelected", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded }, { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded }, { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString, kInt }, Owner::Receiver },
        { 4808, "sendEmoticonSelected4808", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString, kInt }, Owner::Receiver },
        { 4813, "notifyEmoticonPanelShown", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_HELPDESK, "HelpDesk", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kBool, kInt }, Owner::Receiver },
        { 4832, "sendEvent4832", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("DingMsgData"), kInt }, Owner::Receiver },
        { 4866, "sendEvent4866", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kInt, kInt }, Owner::Receiver },
        { 4867, "sendEvent4867", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4871, "sendEvent4871", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4872, "sendEvent4872", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 4895, "sendEvent4895", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4896, "sendEvent4896", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4897, "sendEvent4897", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4903, "sendEvent4903", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4904, "sendEvent4904", { { PLUGIN_ID_DESKPANEL, "DeskPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 4905, "sendEvent4905", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4909, "refreshOrgWidget", { { PLUGIN_ID_PEERPANEL, "PeerPanel", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 4910, "refreshLoginData", { { PLUGIN_ID_SIGNINCORE, "SignInCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        { 4923, "sendEvent4923", { { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool, kString, kBytes, kInt }, Owner::Receiver },
        { 4947, "sendEvent4947", { { PLUGIN_ID_DESKPANEL, "DeskPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 4965, "joinMeeting", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString, kBool }, Owner::Receiver },
        { 4967, "sendEvent4967", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kInt, kInt, kInt, kString, kStringList, kStringList, kString }, Owner::Receiver },
        { 4996, "sendEvent4996", { { PLUGIN_ID_DESKPANEL, "DeskPanel", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kBool }, Owner::Receiver },
        { 5000, "updateFriendNamePY", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { rec("QMap<QString,QString>") }, Owner::Receiver },
        { 5040, "sendEvent5040", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        { 5053, "sendEvent5053", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 5059, "sendEvent5059", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, {  }, Owner::Receiver },
        { 5060, "sendEvent5060", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Sync, Source::Main, true, false, { rec("MeetingStartRecord") }, Owner::Sender },
        { 5062, "sendEvent5062", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { rec("AppointData") }, Owner::Sender },
        { 5065, "sendEvent5065", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kString, kInt }, Owner::Receiver },
        { 5066, "sendEvent5066", { { PLUGIN_ID_AVCORE, "AvCore", Guard::WhenLoaded } }, Mode::Async, Source::Main, true, false, { kString }, Owner::Receiver },
        { 5069, "broadcastEvent5069", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always }, { PLUGIN_ID_FEEDPANEL, "FeedPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver },
        { 5088, "sendEvent5088", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kBool }, Owner::Receiver },
        { 5110, "sendEvent5110", { { PLUGIN_ID_AVCORE, "AvCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString, kString }, Owner::Receiver },
        { 5113, "sendEvent5113", { { PLUGIN_ID_AVCORE, "AvCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString, kString, kString }, Owner::Receiver },
        { 5116, "sendEvent5116", { { PLUGIN_ID_AVCORE, "AvCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString, kString }, Owner::Receiver },
        { 5119, "requestPluginLoad", { { PLUGIN_ID_MAIN, "Main", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver },
        // clang-format on
    };
    // The language runs the list's initialiser once, even if several threads make the first call
    // together, and the reference stays valid as long as the static list does. Some column values
    // are rare and easily lost when a row is copied: the flag is false only in 4687 and 4688, the
    // source is Empty only in 4158, 4252 and 4272, the owner is Caller only in 4344, 4348 and 4349
    // and Sender only in 5060 and 5062, and the values list is true only in 4344, 4348, 4349, 4521
    // and 4622.
    return all;
}

// The reply column gives a kind, for Reply::Record also the type name, and in 4748 alone a further
// true. Codes 4634 and 4635 leave the column out, so it keeps its default; they are also the only
// Async entries here. Both are called "getHeadImage" and differ in payload, five arguments against
// two, so an operation name does not identify an entry of this table and the code has to. A new
// entry therefore needs a code that is not yet in the list.
const QList<Row> &queries()
{
    // As rows(), with the reply each query reads back last.
    static const QList<Row> all = {
        // clang-format off
        { 4157, "getFriendData", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Empty, true, false, { kString }, Owner::Receiver, { Reply::Record, "FriendData" } },
        { 4200, "queryEvent4200", { { PLUGIN_ID_SIGNINPANEL, "SignInPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::Int64 } },
        { 4255, "queryEvent4255", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Empty, true, false, { kString }, Owner::Receiver, { Reply::Int } },
        { 4259, "queryEvent4259", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Empty, true, false, {  }, Owner::Receiver, { Reply::Record, "QMap<QString,QList<MessageData>>" } },
        { 4260, "queryEvent4260", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::String } },
        { 4261, "queryEvent4261", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Empty, true, false, { kString }, Owner::Receiver, { Reply::String } },
        { 4296, "queryEvent4296", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Bool } },
        { 4298, "queryEvent4298", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::Bool } },
        { 4339, "queryEvent4339", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Bool } },
        { 4341, "getLoginUserRecord", { { PLUGIN_ID_SIGNINCORE, "SignInCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::Record, "LoginConfigData" } },
        { 4366, "queryEvent4366", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::String } },
        { 4422, "getMucData", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Record, "MucData" } },
        { 4457, "queryEvent4457", { { PLUGIN_ID_SLABCORE, "SlabCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString, kString, kString }, Owner::Receiver, { Reply::String } },
        { 4602, "queryEvent4602", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Record, "PresenceData" } },
        { 4628, "getServiceNumData", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Record, "CServiceNumData" } },
        { 4748, "queryEvent4748", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Record, "AgentData", true } },
        { 4799, "queryEvent4799", { { PLUGIN_ID_TALKCORE, "TalkCore", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kString }, Owner::Receiver, { Reply::Record, "CSChannelData" } },
        { 4918, "queryEvent4918", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::StringList } },
        { 4933, "getChatLeftWidth", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, {  }, Owner::Receiver, { Reply::Int } },
        { 5002, "startShareSelect", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt, kBool }, Owner::Receiver, { Reply::String } },
        { 5003, "startScheduleSelect", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt }, Owner::Receiver, { Reply::String } },
        { 5004, "startSelectUser", { { PLUGIN_ID_TALKPANEL, "TalkPanel", Guard::Always } }, Mode::Sync, Source::Main, true, false, { kInt }, Owner::Receiver, { Reply::String } },
        { 4634, "getHeadImage", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString, kString, kInt, kString }, Owner::Receiver },
        { 4635, "getHeadImage", { { PLUGIN_ID_PEERCORE, "PeerCore", Guard::Always } }, Mode::Async, Source::Main, true, false, { kString, kString }, Owner::Receiver },
        // clang-format on
    };
    // The list is not sorted: 4634 and 4635 come after 5004, so a binary search over it would miss
    // entries. Every entry has a single target under Guard::Always, and none sets the values list
    // column. The source is Empty in 4157, 4255, 4259 and 4261 and Main in the others. Reply and
    // payload are independent of each other: 4259 and 4298 both take no arguments, yet one answers
    // with a map record and the other with a bool.
    return all;
}

// Searches queries() only. query(4157) returns the "getFriendData" entry, while query(4158)
// returns null although rows() has a message with that code. The result points into the static
// table: the caller must not delete it, and may keep it without copying the Row.
const Row *query(int code)
{
    // The loop variable has to be a reference. Its address is what gets returned, and the address
    // of a copy would dangle as soon as the loop moved on. The list is const, so iterating over it
    // does not detach it, which would move the entries to new storage.
    for (const Row &candidate : queries()) {
        // Codes are unique within this table, so the first match is the only one. For 4634 the 22
        // entries up to 5004 are passed over and the 23rd matches; the scan makes no use of the
        // order of codes.
        if (candidate.code == code)
            return &candidate;
    }
    // Null is the ordinary answer to a code without an entry, including 0 and negative numbers,
    // and nothing is logged or thrown. The caller has to test the pointer before it reads a field.
    return nullptr;
}

// Searches rows() only, so row("getFriendData") returns null although queries() has that
// operation. Take the code from the returned Row and do not derive it from digits in the name:
// "sendEvent4571" has code 4571, but "broadcastEvent4571" has code 4616.
const Row *row(const QString &operation)
{
    // As in query(), the reference matters because its address leaves the function. Two calls with
    // the same name return the same pointer. The scan starts at the top each time, so
    // "requestPluginLoad", the last row, is compared after all the others; a caller that needs one
    // row often can keep the pointer.
    for (const Row &candidate : rows()) {
        // Compares the whole name, and case counts: "showvcard" does not find "showVcard". A
        // common beginning is not enough either, which keeps "sendEmoticonSelected" (4807, four
        // targets) apart from "sendEmoticonSelected4808" (4808, two targets). QLatin1String only
        // wraps the stored text, so no QString is built for each row passed over.
        if (operation == QLatin1String(candidate.operation))
            return &candidate;
    }
    // An empty name ends up here as well, since no row has an empty operation. Names are matched
    // at run time, so after an operation is renamed in the table a caller still using the old text
    // gets null here and no error from the compiler.
    return nullptr;
}

} // namespace OutboundTable
