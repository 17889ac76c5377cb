#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "eventrecords.h"
#include "maineventprocess.h"
#include "outboundtable.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginconfigdata.h"
#include "records/account/sysuidata.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/mucdata.h"
#include "records/feed/appointdata.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamicvotecard.h"
#include "records/messages/messagecontentdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "records/urgent/dingmsgdata.h"
#include "standinbed.h"
#include "standindecode.h"
#include "testmain.h"

#include <QDataStream>
#include <QJsonArray>

#include <functional>

namespace {

// The values every call passes: argument i gets a value of its own, so a
// swapped pair shows.
namespace Sample {

// Position 0 gives "t0", position 3 gives "t3", so two texts passed in the wrong order fail the
// comparison.
QString text(int i)
{
    return QStringLiteral("t%1").arg(i);
}
// Position 1 gives 11 and position 2 gives 12; the offset of 10 keeps a value from being mistaken
// for its position or for a default of zero.
int number(int i)
{
    return 10 + i;
}
// True at even positions and false at odd ones. Neighbouring flags therefore differ, as in
// sendEvent4271, where positions 4 and 5 give true and false.
bool flag(int i)
{
    return i % 2 == 0;
}
// Larger than 32 bits can hold, so a value cut to an int on its way would no longer match.
qint64 wide(int i)
{
    return Q_INT64_C(5000000000) + i;
}
// Two entries per list: position 1 gives a1 and b1, which shows both the order within a list and a
// swap of two lists.
QStringList list(int i)
{
    return { QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i) };
}
// The length 3 is explicit because the first byte is zero and would otherwise end the string. The
// literal is split because a "b" right after \xff would be read as a further hex digit. Position 2
// gives the bytes 00 ff 62 32.
QByteArray bytes(int i)
{
    return QByteArray("\x00\xff" "b", 3) + QByteArray::number(i);
}

// The identifying texts of record argument i.
QJsonObject fields(const QString &type, int i)
{
    // The type name must be one that StandinDecode knows, since the result is used without a
    // check.
    const StandinDecode::RecordKind *kind = StandinDecode::recordKind(type);
    // A blank record is made just to learn its field names from describe(), then destroyed by the
    // same kind, which alone knows the type behind the void pointer.
    void *blank = kind->create({});
    const QJsonObject names = kind->describe(blank);
    kind->destroy(blank);
    QJsonObject filled;
    if (names.isEmpty()) // a map: one entry
        filled.insert(QStringLiteral("k%1").arg(i), QStringLiteral("r%1").arg(i));
    // The value names both the position and the field: a field called jid at position 1 would get
    // "r1-jid". A field copied into the wrong member is thus as visible as a swapped record.
    for (auto it = names.begin(); it != names.end(); ++it)
        filled.insert(it.key(), QStringLiteral("r%1-%2").arg(i).arg(it.key()));
    return filled;
}

// Builds a record of the named type with the texts from fields(), so that the value sent and the
// value expected have one source. The type name and T must denote the same type, because the cast
// from the void pointer is not checked by the compiler.
template<typename T> T record(const char *type, int i)
{
    const StandinDecode::RecordKind *kind = StandinDecode::recordKind(QLatin1String(type));
    void *made = kind->create(fields(QLatin1String(type), i));
    // Copied before the destroy, so the caller gets a value that does not depend on the kind's
    // object.
    const T copy = *static_cast<T *>(made);
    kind->destroy(made);
    return copy;
}

} // namespace Sample

// Each operation of the table called with the sample values.
const QHash<QString, std::function<void()>> &calls()
{
    // Built once and keyed by operation name, which must be spelled as in OutboundTable: everyRow
    // looks up a row and a call by the same string. The index given to each Sample function must
    // equal the argument's position in the payload, because expectedArgs() derives its values from
    // that position. The lambdas capture nothing and send nothing until called.
    static const QHash<QString, std::function<void()>> all = {
        { "sendUpgradeInfoToLogin",
          [] { MainEventProcess::sendUpgradeInfoToLogin(Sample::flag(0)); } },
        { "requestVcard", [] { MainEventProcess::requestVcard(Sample::text(0)); } },
        { "requestVcards",
          [] {
              // The two lists are [a0, b0] and [a1, b1], and the flag at position 2 is true.
              MainEventProcess::requestVcards(Sample::list(0), Sample::list(1), Sample::flag(2));
          } },
        { "sendLoginAction",
          [] {
              MainEventProcess::sendLoginAction(Sample::text(0), Sample::text(1), Sample::flag(2),
                                                Sample::text(3));
          } },
        { "sendEvent4188",
          [] {
              // Two flags side by side at positions 1 and 2, so they are false and true.
              MainEventProcess::sendEvent4188(Sample::text(0), Sample::flag(1), Sample::flag(2));
          } },
        { "sendEvent4197",
          [] { MainEventProcess::sendEvent4197(Sample::text(0), Sample::text(1)); } },
        { "sendEvent4202", [] { MainEventProcess::sendEvent4202(Sample::flag(0)); } },
        { "reloginAfterEnterpriseRegister",
          [] {
              MainEventProcess::reloginAfterEnterpriseRegister(Sample::text(0), Sample::text(1));
          } },
        { "reloginAfterChangeMultiCompany",
          [] {
              MainEventProcess::reloginAfterChangeMultiCompany(Sample::text(0), Sample::text(1),
                                                               Sample::text(2));
          } },
        { "sendEvent4207", [] { MainEventProcess::sendEvent4207(); } },
        { "openHotKeySetUi", [] { MainEventProcess::openHotKeySetUi(); } },
        { "showLoginNew", [] { MainEventProcess::showLoginNew(); } },
        { "quitLoginUi", [] { MainEventProcess::quitLoginUi(); } },
        { "sendEvent4235",
          [] {
              // The last argument is a literal true, not a sample: flag(3) would be false, and
              // with false the order goes to the friends core alone, as edgeRows checks.
              MainEventProcess::sendEvent4235(Sample::text(0), Sample::text(1),
                                              Sample::record<LoginConfigData>("LoginConfigData", 2),
                                              true);
          } },
        { "sendEvent4245",
          [] { MainEventProcess::sendEvent4245(Sample::text(0), Sample::text(1)); } },
        { "sendEvent4247", [] { MainEventProcess::sendEvent4247(); } },
        { "sendEvent4252",
          [] {
              MainEventProcess::sendEvent4252(Sample::text(0), Sample::text(1), Sample::text(2),
                                              Sample::text(3), Sample::flag(4));
          } },
        { "sendEvent4254", [] { MainEventProcess::sendEvent4254(Sample::text(0)); } },
        { "showScreenshot", [] { MainEventProcess::showScreenshot(); } },
        { "sendEvent4271",
          [] {
              // Mixes three types: "t0", then 11, 12 and 13, then true and false.
              MainEventProcess::sendEvent4271(Sample::text(0), Sample::number(1), Sample::number(2),
                                              Sample::number(3), Sample::flag(4), Sample::flag(5));
          } },
        { "sendEvent4272", [] { MainEventProcess::sendEvent4272(); } },
        { "showVcard", [] { MainEventProcess::showVcard(Sample::text(0)); } },
        { "sendEvent4279",
          [] { MainEventProcess::sendEvent4279(Sample::number(0), Sample::number(1)); } },
        { "sendEvent4282", [] { MainEventProcess::sendEvent4282(); } },
        { "sendEvent4292", [] { MainEventProcess::sendEvent4292(Sample::text(0)); } },
        { "sendEvent4299", [] { MainEventProcess::sendEvent4299(Sample::flag(0)); } },
        { "showSysSetting", [] { MainEventProcess::showSysSetting(Sample::number(0)); } },
        { "sendEvent4311",
          [] {
              // The byte array at position 2 holds a zero byte, so the order has to carry its
              // length and can't treat it as a C string.
              MainEventProcess::sendEvent4311(Sample::flag(0), Sample::text(1), Sample::bytes(2),
                                              Sample::number(3));
          } },
        { "sendEvent4315", [] { MainEventProcess::sendEvent4315(Sample::flag(0)); } },
        { "sendEvent4327", [] { MainEventProcess::sendEvent4327(); } },
        { "sendEvent4344", [] { MainEventProcess::sendEvent4344(Sample::wide(0)); } },
        { "sendEvent4348", [] { MainEventProcess::sendEvent4348(Sample::wide(0)); } },
        { "sendEvent4349",
          [] { MainEventProcess::sendEvent4349(Sample::wide(0), Sample::flag(1)); } },
        { "broadcastEvent4356", [] { MainEventProcess::broadcastEvent4356(); } },
        { "sendEvent4365",
          [] { MainEventProcess::sendEvent4365(Sample::text(0), Sample::flag(1)); } },
        { "sendEvent4382",
          [] { MainEventProcess::sendEvent4382(Sample::text(0), Sample::flag(1)); } },
        { "sendEvent4383",
          [] {
              MainEventProcess::sendEvent4383(Sample::record<MucData>("MucData", 0),
                                              Sample::flag(1));
          } },
        { "sendEvent4401", [] { MainEventProcess::sendEvent4401(Sample::number(0)); } },
        { "sendEvent4420",
          [] {
              MainEventProcess::sendEvent4420(Sample::text(0), Sample::text(1), Sample::list(2));
          } },
        { "sendEvent4487",
          [] { MainEventProcess::sendEvent4487(Sample::flag(0), Sample::text(1)); } },
        { "sendEvent4492", [] { MainEventProcess::sendEvent4492(Sample::flag(0)); } },
        { "sendEvent4493", [] { MainEventProcess::sendEvent4493(Sample::text(0)); } },
        { "showHtmlImg", [] { MainEventProcess::showHtmlImg(Sample::text(0), Sample::list(1)); } },
        { "sendEvent4495",
          [] {
              MainEventProcess::sendEvent4495(Sample::text(0), Sample::text(1), Sample::text(2),
                                              Sample::text(3), Sample::text(4));
          } },
        { "sendEvent4502",
          [] {
              MainEventProcess::sendEvent4502(Sample::flag(0), Sample::number(1), Sample::number(2),
                                              Sample::text(3));
          } },
        { "sendEvent4513", [] { MainEventProcess::sendEvent4513(Sample::text(0)); } },
        { "sendFileMsgBoxAction",
          [] {
              // The record sits at position 1 between two texts, so its fields are filled with r1
              // values.
              MainEventProcess::sendFileMsgBoxAction(
                  Sample::text(0), Sample::record<MessageData>("MessageData", 1), Sample::text(2));
          } },
        { "broadcastSkinChange",
          [] {
              MainEventProcess::broadcastSkinChange(Sample::record<SysUIData>("SysUIData", 0));
          } },
        { "openClearFileUI", [] { MainEventProcess::openClearFileUI(); } },
        { "sendEvent4569",
          [] {
              MainEventProcess::sendEvent4569(Sample::record<TrayNoticeData>("TrayNoticeData", 0));
          } },
        { "sendEvent4571",
          [] {
              MainEventProcess::sendEvent4571(Sample::record<TrayNoticeData>("TrayNoticeData", 0));
          } },
        { "sendEvent4572",
          [] {
              MainEventProcess::sendEvent4572(Sample::record<TrayNoticeData>("TrayNoticeData", 0));
          } },
        { "sendEvent4576", [] { MainEventProcess::sendEvent4576(); } },
        { "sendEvent4577",
          [] { MainEventProcess::sendEvent4577(Sample::text(0), Sample::text(1)); } },
        { "broadcastEvent4597", [] { MainEventProcess::broadcastEvent4597(); } },
        { "sendEvent4598", [] { MainEventProcess::sendEvent4598(); } },
        { "sendEvent4600", [] { MainEventProcess::sendEvent4600(); } },
        { "sendEvent4604", [] { MainEventProcess::sendEvent4604(); } },
        { "broadcastEvent4571",
          [] {
              // Has an entry of its own beside sendEvent4571, which works because the hash is
              // keyed by operation name and not by number.
              MainEventProcess::broadcastEvent4571(
                  Sample::record<TrayNoticeData>("TrayNoticeData", 0));
          } },
        { "sendEvent4622",
          [] {
              MainEventProcess::sendEvent4622(
                  Sample::record<CServiceNumData>("CServiceNumData", 0));
          } },
        { "sendEvent4623",
          [] { MainEventProcess::sendEvent4623(Sample::text(0), Sample::text(1)); } },
        { "broadcastEvent4658", [] { MainEventProcess::broadcastEvent4658(); } },
        { "sendEvent4663", [] { MainEventProcess::sendEvent4663(Sample::text(0)); } },
        { "sendEvent4664",
          [] {
              MainEventProcess::sendEvent4664(
                  Sample::text(0), Sample::record<MessageContentData>("MessageContentData", 1));
          } },
        { "sendEvent4665",
          [] {
              MainEventProcess::sendEvent4665(Sample::text(0),
                                              Sample::record<FourTextRecord>("FourTextRecord", 1));
          } },
        { "sendEvent4668",
          [] { MainEventProcess::sendEvent4668(Sample::text(0), Sample::flag(1)); } },
        { "sendEvent4679", [] { MainEventProcess::sendEvent4679(); } },
        { "sendEvent4680", [] { MainEventProcess::sendEvent4680(); } },
        { "sendEvent4681", [] { MainEventProcess::sendEvent4681(); } },
        { "sendEvent4687",
          [] {
              MainEventProcess::sendEvent4687(
                  Sample::record<DynamicServiceCard>("DynamicServiceCard", 0));
          } },
        { "sendEvent4688",
          [] {
              MainEventProcess::sendEvent4688(
                  Sample::record<ThreeTextRecord>("ThreeTextRecord", 0));
          } },
        { "sendEvent4690", [] { MainEventProcess::sendEvent4690(); } },
        { "sendEvent4692", [] { MainEventProcess::sendEvent4692(); } },
        { "sendEvent4693", [] { MainEventProcess::sendEvent4693(Sample::number(0)); } },
        { "sendEvent4710",
          [] { MainEventProcess::sendEvent4710(
              Sample::record<DynamicVoteCard>("DynamicVoteCard", 0)); } },
        { "sendEvent4711",
          [] {
              MainEventProcess::sendEvent4711(Sample::text(0),
                                              Sample::record<ChatVoteCard>("ChatVoteCard", 1));
          } },
        { "sendEvent4714",
          [] { MainEventProcess::sendEvent4714(Sample::record<ChatVoteCard>("ChatVoteCard", 0)); } },
        { "sendEvent4717",
          [] {
              // Five texts and a 64-bit number at position 5, which is 5000000005.
              MainEventProcess::sendEvent4717(Sample::text(0), Sample::text(1), Sample::text(2),
                                              Sample::text(3), Sample::text(4), Sample::wide(5));
          } },
        { "sendEvent4720",
          [] {
              MainEventProcess::sendEvent4720(Sample::number(0), Sample::text(1), Sample::text(2));
          } },
        { "sendEvent4739",
          [] { MainEventProcess::sendEvent4739(Sample::text(0), Sample::number(1)); } },
        { "sendEvent4741", [] { MainEventProcess::sendEvent4741(); } },
        { "sendEvent4746", [] { MainEventProcess::sendEvent4746(Sample::flag(0)); } },
        { "sendEvent4747", [] { MainEventProcess::sendEvent4747(); } },
        { "sendEvent4795", [] { MainEventProcess::sendEvent4795(Sample::text(0)); } },
        { "sendEmoticonSelected",
          [] {
              MainEventProcess::sendEmoticonSelected(Sample::text(0), Sample::text(1),
                                                     Sample::text(2), Sample::number(3));
          } },
        { "sendEmoticonSelected4808",
          [] {
              // Takes the same arguments as sendEmoticonSelected, so what tells the two apart is
              // their rows in the table.
              MainEventProcess::sendEmoticonSelected4808(Sample::text(0), Sample::text(1),
                                                         Sample::text(2), Sample::number(3));
          } },
        { "notifyEmoticonPanelShown",
          [] { MainEventProcess::notifyEmoticonPanelShown(Sample::flag(0), Sample::number(1)); } },
        { "sendEvent4832",
          [] {
              MainEventProcess::sendEvent4832(Sample::record<DingMsgData>("DingMsgData", 0),
                                              Sample::number(1));
          } },
        { "sendEvent4866",
          [] {
              MainEventProcess::sendEvent4866(Sample::text(0), Sample::number(1),
                                              Sample::number(2));
          } },
        { "sendEvent4867", [] { MainEventProcess::sendEvent4867(); } },
        { "sendEvent4871", [] { MainEventProcess::sendEvent4871(Sample::text(0)); } },
        { "sendEvent4872", [] { MainEventProcess::sendEvent4872(Sample::text(0)); } },
        { "sendEvent4895", [] { MainEventProcess::sendEvent4895(); } },
        { "sendEvent4896", [] { MainEventProcess::sendEvent4896(); } },
        { "sendEvent4897", [] { MainEventProcess::sendEvent4897(); } },
        { "sendEvent4903", [] { MainEventProcess::sendEvent4903(); } },
        { "sendEvent4904", [] { MainEventProcess::sendEvent4904(); } },
        { "sendEvent4905", [] { MainEventProcess::sendEvent4905(); } },
        { "refreshOrgWidget", [] { MainEventProcess::refreshOrgWidget(); } },
        { "refreshLoginData",
          [] { MainEventProcess::refreshLoginData(Sample::text(0), Sample::text(1)); } },
        { "sendEvent4923",
          [] {
              MainEventProcess::sendEvent4923(Sample::flag(0), Sample::text(1), Sample::bytes(2),
                                              Sample::number(3));
          } },
        { "sendEvent4947", [] { MainEventProcess::sendEvent4947(Sample::flag(0)); } },
        { "joinMeeting", [] { MainEventProcess::joinMeeting(Sample::text(0), Sample::flag(1)); } },
        { "sendEvent4967",
          [] {
              // Seven arguments: 10, 11, 12, "t3", the lists [a4, b4] and [a5, b5], then "t6".
              // Numbers and lists of the same type are adjacent here, which is where a swap would
              // go unnoticed with equal values.
              MainEventProcess::sendEvent4967(Sample::number(0), Sample::number(1),
                                              Sample::number(2), Sample::text(3), Sample::list(4),
                                              Sample::list(5), Sample::text(6));
          } },
        { "sendEvent4996", [] { MainEventProcess::sendEvent4996(Sample::flag(0)); } },
        { "updateFriendNamePY",
          [] {
              // A blank map describes no fields, so Sample::fields() gives it one entry, k0 with
              // the value r0.
              MainEventProcess::updateFriendNamePY(
                  Sample::record<QMap<QString, QString>>("QMap<QString,QString>", 0));
          } },
        { "sendEvent5040", [] { MainEventProcess::sendEvent5040(Sample::text(0)); } },
        { "sendEvent5053", [] { MainEventProcess::sendEvent5053(); } },
        { "sendEvent5059", [] { MainEventProcess::sendEvent5059(); } },
        { "sendEvent5060",
          [] {
              MainEventProcess::sendEvent5060(
                  Sample::record<MeetingStartRecord>("MeetingStartRecord", 0));
          } },
        { "sendEvent5062",
          [] { MainEventProcess::sendEvent5062(Sample::record<AppointData>("AppointData", 0)); } },
        { "sendEvent5065",
          [] { MainEventProcess::sendEvent5065(Sample::text(0), Sample::number(1)); } },
        { "sendEvent5066", [] { MainEventProcess::sendEvent5066(Sample::text(0)); } },
        { "broadcastEvent5069", [] { MainEventProcess::broadcastEvent5069(); } },
        { "sendEvent5088",
          [] { MainEventProcess::sendEvent5088(Sample::text(0), Sample::flag(1)); } },
        { "sendEvent5110",
          [] {
              MainEventProcess::sendEvent5110(Sample::text(0), Sample::text(1), Sample::text(2));
          } },
        { "sendEvent5113",
          [] {
              MainEventProcess::sendEvent5113(Sample::text(0), Sample::text(1), Sample::text(2),
                                              Sample::text(3));
          } },
        { "sendEvent5116",
          [] {
              MainEventProcess::sendEvent5116(Sample::text(0), Sample::text(1), Sample::text(2));
          } },
        { "requestPluginLoad", [] { MainEventProcess::requestPluginLoad(Sample::text(0)); } },
    };
    return all;
}

// What a row's payload decodes to with the sample values.
QJsonArray expectedArgs(const OutboundTable::Row &row)
{
    QJsonArray args;
    // The position in the row's argument list selects the sample value, so a row must list its
    // arguments in the order in which they are written to the payload.
    for (int i = 0; i < row.args.size(); ++i) {
        const StandinDecode::ArgSpec &spec = row.args.at(i);
        // Builds the form used for the plain kinds, a type name and a value; records have a form
        // of their own below.
        auto typed = [](const char *type, const QJsonValue &value) {
            return QJsonObject { { "type", type }, { "value", value } };
        };
        switch (spec.kind) {
        case StandinDecode::Arg::String:
            args.append(typed("QString", Sample::text(i)));
            break;
        case StandinDecode::Arg::Int:
            args.append(typed("int", Sample::number(i)));
            break;
        case StandinDecode::Arg::Bool:
            args.append(typed("bool", Sample::flag(i)));
            break;
        // Compared as decimal text, so position 1 gives "5000000001".
        case StandinDecode::Arg::Int64:
            // 4327 carries a zero of its own, not an argument.
            args.append(
                typed("qint64",
                      row.code == 4327 ? QStringLiteral("0") : QString::number(Sample::wide(i))));
            break;
        case StandinDecode::Arg::StringList:
            args.append(typed("QStringList", QJsonArray::fromStringList(Sample::list(i))));
            break;
        case StandinDecode::Arg::Bytes:
            // Compared as hexadecimal text, which keeps the zero byte and the byte 0xff readable:
            // position 2 gives "00ff6232".
            args.append(typed("QByteArray", QString::fromLatin1(Sample::bytes(i).toHex())));
            break;
        case StandinDecode::Arg::Record:
            // Has no address entry, since the address can't be known in advance;
            // withoutAddresses() removes it from the recorded side to match.
            args.append(QJsonObject { { "type", "record" },
                                      { "record", spec.record },
                                      { "fields", Sample::fields(spec.record, i) } });
            break;
        case StandinDecode::Arg::StringMap:
            // Stops the program at once, so a row that starts to use this kind can't pass without
            // an expected value.
            qFatal("no order carries a serialised map");
        }
    }
    return args;
}

// The decoded arguments without the record addresses, which differ per copy.
QJsonArray withoutAddresses(QJsonArray args)
{
    for (int i = 0; i < args.size(); ++i) {
        // toObject() returns a copy, so the shortened object is written back into the array below.
        QJsonObject arg = args.at(i).toObject();
        arg.remove("address");
        args[i] = arg;
    }
    return args;
}

// Collects the addresses of the record arguments in payload order, and is empty for an event
// without records. The tests use them to see who freed a copy and whether two targets were given
// the same one.
QStringList recordAddresses(const QJsonObject &event)
{
    QStringList addresses;
    for (const QJsonValue &arg : event.value("args").toArray()) {
        if (arg.toObject().value("type") == "record")
            addresses.append(arg.toObject().value("address").toString());
    }
    return addresses;
}

// The plug-in states that load() can set up. everyRow runs each operation in all four, because the
// guards and the ownership of record copies behave differently in each.
enum class Loaded {
    All, // every stand-in loaded
    // Every stand-in loaded, the context's loaded flags cleared: a guard that
    // reads the flag skips its target, an unguarded send still reaches it.
    FlagsClear,
    // The on-demand files have to be on disk although they are not loaded, so that an order which
    // first asks for its target to be loaded can succeed.
    Core, // the core stand-ins loaded; the on-demand files present
    Nothing, // an empty plug-ins directory
};

// The plug-ins whose loaded flag is cleared, both for FlagsClear and after each test. A plug-in
// added to the table with a guard needs its id here too, or FlagsClear would leave its flag set.
const QStringList kGuids
    = { PLUGIN_ID_SIGNINPANEL, PLUGIN_ID_SIGNINCORE, PLUGIN_ID_TALKCORE,  PLUGIN_ID_PEERCORE,
        PLUGIN_ID_PEERPANEL,   PLUGIN_ID_SLABCORE,   PLUGIN_ID_PREFPANEL, PLUGIN_ID_AVCORE,
        PLUGIN_ID_FEEDPANEL,   PLUGIN_ID_DOCCORE,    PLUGIN_ID_HELPDESK,  PLUGIN_ID_DESKPANEL,
        PLUGIN_ID_EXTBRIDGE,   PLUGIN_ID_TALKPANEL,  PLUGIN_ID_AUX };

} // namespace

// Lets the test data columns store the state. It specialises a Qt template, so it stands outside
// the unnamed namespace and before the first use in a column or QFETCH.
Q_DECLARE_METATYPE(Loaded)

class TestOutboundEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyRow_data();
    void everyRow();
    void skinBroadcastCopies_data();
    void skinBroadcastCopies();
    void edgeRows();
    void noContextSendsNoGuardedOrder();

private:
    // Called by the test functions themselves and not by an init slot, as each chooses its own
    // state.
    void load(Loaded loaded);
    void drain();

    // Handed to CommonFun by address, so it is a member and lives as long as the test object.
    AppContext m_context;
    // Created by load() and deleted by cleanup(); null between tests.
    BusRecorder *m_recorder = nullptr;
};

void TestOutboundEvents::initTestCase()
{
    CommonFun::setAppContext(&m_context);
}

// Prepares one state in a fixed order: choose the directory, load the plug-ins, clear flags if
// asked, and only then create the recorder. Each test needs one call, matched by the cleanup that
// follows it.
void TestOutboundEvents::load(Loaded loaded)
{
    // One plug-ins directory per state for the whole program: the stand-ins
    // are large.
    static QMap<Loaded, QString> dirs;
    // The directory is made the first time a state is used and found again by its state
    // afterwards. For Nothing the file list is empty, while the other three states get the core
    // and on-demand files together.
    if (!dirs.contains(loaded)) {
        const QStringList files = loaded == Loaded::Nothing
            ? QStringList()
            : StandinBed::coreFiles() + StandinBed::onDemandFiles();
        dirs.insert(loaded,
                    StandinBed::makePluginsDir(QStringLiteral("state%1").arg(int(loaded)), files));
    }
    // Set before loadPlugin(), which would otherwise look in the directory of the previous state.
    PluginManager::setPluginsDirectory(dirs.value(loaded));
    if (loaded != Loaded::Nothing)
        PluginManager::instance()->loadPlugin();
    if (loaded == Loaded::All || loaded == Loaded::FlagsClear) {
        for (const QString &file : StandinBed::onDemandFiles())
            PluginManager::instance()->loadPluginDllInst(file);
    }
    if (loaded == Loaded::FlagsClear) {
        for (const QString &guid : kGuids)
            CommonFun::setPluginLoaded(guid, false);
    }
    m_recorder = new BusRecorder;
    // Covers the plug-ins loaded so far. A test that loads more afterwards has to call it again,
    // as skinBroadcastCopies does.
    m_recorder->watchPlugins();
    // 5119 is the order that everyRow expects ahead of a target that must be loaded first. The
    // recorder answers it in place of the main program, which does not run here.
    m_recorder->standInForMain({ 5119 });
}

// Delivers queued orders without a running event loop. A test calls it after sending an
// asynchronous order, since the recorder would otherwise still lack the event.
void TestOutboundEvents::drain()
{
    // The bus's queue, then the receivers'.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

void TestOutboundEvents::cleanup()
{
    drain();
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
    for (const QString &guid : kGuids)
        CommonFun::setPluginLoaded(guid, false);
    // Puts the context back for the next test, as noContextSendsNoGuardedOrder leaves it null.
    CommonFun::setAppContext(&m_context);
}

void TestOutboundEvents::everyRow_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Loaded>("loaded");
    const QList<QPair<const char *, Loaded>> states
        = { { "all loaded", Loaded::All },
            { "all loaded, flags clear", Loaded::FlagsClear },
            { "core loaded", Loaded::Core },
            { "nothing loaded", Loaded::Nothing } };
    for (const OutboundTable::Row &row : OutboundTable::rows()) {
        // Each table row gives four data rows, one per state. The tag joins code, operation and
        // state, so operations that share a code still have different tags.
        for (const auto &state : states) {
            QTest::addRow("%d %s, %s", row.code, row.operation, state.first)
                << QString::fromLatin1(row.operation) << state.second;
        }
    }
}

// Each row against the stand-ins: the events in target order with code,
// source, flag, mode, values and payload, and who freed each record copy.
// A copy sent to a target that is not loaded is freed by the sender; the
// sanitizers report a copy freed twice or never.
void TestOutboundEvents::everyRow()
{
    QFETCH(QString, operation);
    QFETCH(Loaded, loaded);
    const OutboundTable::Row *row = OutboundTable::row(operation);
    QVERIFY(row);
    // A row added to the table without an entry in calls() fails here with a clear message, before
    // an empty function could be called.
    QVERIFY2(calls().contains(operation), "no call for this row");
    // The state has to be complete before the call, because the guards are evaluated while the
    // operation runs.
    load(loaded);

    calls().value(operation)();
    drain();

    // Says whether a target can receive in the chosen state. The main program is tested first
    // because it is present even when no plug-in is loaded, and PLUGIN_ID_AUX counts as absent in
    // all four states. In the Core state the answer depends on the file name: for TalkPanel it
    // looks for TalkPanel.dll among the core files.
    auto isLoaded = [loaded](const OutboundTable::Target &target) {
        if (target.guid == QLatin1String(PLUGIN_ID_MAIN))
            return true;
        if (target.guid == QLatin1String(PLUGIN_ID_AUX) || loaded == Loaded::Nothing)
            return false;
        return loaded == Loaded::All || loaded == Loaded::FlagsClear
            || StandinBed::coreFiles().contains(QLatin1String(target.name) + ".dll");
    };
    QStringList expectedReceivers;
    QList<int> expectedCodes;
    // Works out the expected events target by target. With FlagsClear, a WhenLoaded target is
    // skipped, a LoadFirst target gives 5119 to Main and then its own order, and an unguarded
    // target simply gets its order. An absent target without a guard adds nothing to the list, as
    // no one is there to record it.
    for (const OutboundTable::Target &target : row->targets) {
        bool present = isLoaded(target);
        // The guards read the context's flag, not the plug-in manager.
        const bool flagged = present
            && (loaded != Loaded::FlagsClear || target.guid == QLatin1String(PLUGIN_ID_MAIN));
        if (target.guard == OutboundTable::Guard::WhenLoaded && !flagged)
            continue;
        // With Nothing, the load request is still expected but the order after it is not, because
        // the directory holds no file to load.
        if (target.guard == OutboundTable::Guard::LoadFirst && !flagged) {
            expectedReceivers << "Main";
            expectedCodes << 5119;
            present = loaded != Loaded::Nothing; // the file is there to load
        }
        if (present) {
            expectedReceivers << target.name;
            // A target may have a code of its own; zero means that the row's code applies.
            expectedCodes << (target.code ? target.code : row->code);
        }
    }
    // Compared before the loop, since equal lists guarantee that expectedCodes has an entry for
    // each recorded event.
    QCOMPARE(m_recorder->receivers(), expectedReceivers);

    const QJsonArray args = expectedArgs(*row);
    QStringList addresses;
    for (int i = 0; i < m_recorder->events().size(); ++i) {
        const QJsonObject event = m_recorder->events().at(i);
        QCOMPARE(event.value("code").toInt(), expectedCodes.at(i));
        // A load request sent ahead of the real order does not carry the row's payload, so just
        // its code and mode are checked. It must be synchronous: the plug-in has to be there
        // before the next order goes out. The row whose own code is 5119 takes the full checks
        // below.
        if (event.value("code").toInt() == 5119 && row->code != 5119) {
            QCOMPARE(event.value("async").toBool(), false);
            continue;
        }
        QCOMPARE(event.value("async").toBool(), row->mode == OutboundTable::Mode::Async);
        // A row whose source is not Main must arrive with an empty source.
        QCOMPARE(event.value("source").toString(),
                 row->source == OutboundTable::Source::Main ? QString(PLUGIN_ID_MAIN) : QString());
        QCOMPARE(event.value("flag").toBool(), row->flag);
        QVERIFY(!event.value("truncated").toBool());
        QCOMPARE(withoutAddresses(event.value("args").toArray()), args);

        const QStringList carried = recordAddresses(event);
        QJsonArray values;
        // A row with this mark also passes one argument as a direct value: the second when there
        // are three arguments, otherwise the first. If the event carries a record, the value is
        // the record's address and not its contents.
        if (row->values)
            values.append(event.value("args")
                              .toArray()
                              .at(row->args.size() == 3 ? 1 : 0)
                              .toObject()
                              .value(carried.isEmpty() ? "value" : "address"));
        QCOMPARE(event.value("values").toArray(), values);
        // With Owner::Receiver the receiver must have freed exactly the copies it was sent, in
        // payload order; with another owner it must have freed none.
        const QJsonArray freed = event.value("freed").toArray();
        if (row->owner == StandinDecode::Owner::Receiver)
            QCOMPARE(freed, QJsonArray::fromStringList(carried));
        else
            QVERIFY(freed.isEmpty());
        // Gathered over all targets, so the check after the loop can find an address that was sent
        // twice.
        addresses += carried;
    }
    // Each target gets a record copy of its own.
    QCOMPARE(QSet<QString>(addresses.begin(), addresses.end()).size(), addresses.size());
}

void TestOutboundEvents::skinBroadcastCopies_data()
{
    QTest::addColumn<QStringList>("onDemand");
    QTest::addColumn<QStringList>("receivers");
    QTest::newRow("core only") << QStringList() << QStringList { "Main", "PeerPanel" };
    QTest::newRow("chat and workbench")
        << QStringList { "TalkPanel.dll", "DeskPanel.dll" }
        << QStringList { "Main", "PeerPanel", "TalkPanel", "DeskPanel" };
    // The files are loaded as PrefPanel, DocCore, FeedPanel but expected as FeedPanel, DocCore,
    // PrefPanel, which shows that the sending order does not follow the loading order.
    QTest::newRow("feed, documents and settings")
        << QStringList { "PrefPanel.dll", "DocCore.dll", "FeedPanel.dll" }
        << QStringList { "Main", "PeerPanel", "FeedPanel", "DocCore", "PrefPanel" };
}

// The main program first, then the loaded panels in the table's order, each
// with a skin copy of its own; the chat panel is sent to even when absent.
void TestOutboundEvents::skinBroadcastCopies()
{
    QFETCH(QStringList, onDemand);
    QFETCH(QStringList, receivers);
    load(Loaded::Core);
    for (const QString &file : onDemand)
        PluginManager::instance()->loadPluginDllInst(file);
    m_recorder->watchPlugins();

    SysUIData skin;
    skin.themeName = QStringLiteral("dark");
    MainEventProcess::broadcastSkinChange(skin);
    drain();
    QCOMPARE(m_recorder->receivers(), receivers);
    QSet<QString> copies;
    for (const QJsonObject &event : m_recorder->events()) {
        const QStringList carried = recordAddresses(event);
        // One record per event, and the line below requires the receiver to have freed that same
        // record.
        QCOMPARE(carried.size(), 1);
        QCOMPARE(event.value("freed").toArray(), QJsonArray { carried.first() });
        copies.insert(carried.first());
    }
    // Addresses are collected in a set, so a copy shared by two receivers would make it smaller:
    // four receivers need four different addresses.
    QCOMPARE(copies.size(), receivers.size());
}

void TestOutboundEvents::edgeRows()
{
    // One load serves all the cases here; the recorder is cleared after those that leave events
    // behind, so that first() and receivers() refer to the latest order.
    load(Loaded::All);

    // 4235 with false goes to the friends core only.
    MainEventProcess::sendEvent4235("a", "b", LoginConfigData(), false);
    QCOMPARE(m_recorder->receivers(), QStringList { "PeerCore" });
    QCOMPARE(m_recorder->events().first().value("code").toInt(), 4235);
    m_recorder->clear();

    // 4327: exactly eight zero bytes, to the friends core and the bridge.
    MainEventProcess::sendEvent4327();
    QCOMPARE(m_recorder->receivers(), (QStringList { "PeerCore", "ExtBridge" }));
    // The payload is recorded as hexadecimal text, two digits per byte, so eight bytes are sixteen
    // zeros.
    for (const QJsonObject &event : m_recorder->events())
        QCOMPARE(event.value("payload").toString(), QString(16, QLatin1Char('0')));
    m_recorder->clear();

    // The SIP-phone operations send nothing.
    MainEventProcess::sipPhoneAccept("a", "b");
    MainEventProcess::sipPhoneRefuse("a", "b");
    MainEventProcess::sipPhoneLookup("a", "b");
    // Drained before the check, so that an order sent asynchronously would be found as well.
    drain();
    QVERIFY(m_recorder->events().isEmpty());

    // The login action writes the action first.
    MainEventProcess::sendLoginAction("newlogin", QString(), true, QString());
    const QJsonArray args = m_recorder->events().first().value("args").toArray();
    // The action is argument 0 and the flag argument 2; the empty texts lie at positions 1 and 3,
    // so a change in the order of writing would move both checked values.
    QCOMPARE(args.at(0).toObject().value("value").toString(), QString("newlogin"));
    QCOMPARE(args.at(2).toObject().value("value").toBool(), true);
}

// Without a context no plug-in counts as loaded: guarded orders send nothing,
// unguarded ones still go out.
void TestOutboundEvents::noContextSendsNoGuardedOrder()
{
    // All the plug-ins are loaded before the context is taken away, so an order that does not
    // arrive was held back by its guard and not by a missing target.
    load(Loaded::All);
    CommonFun::setAppContext(nullptr);
    MainEventProcess::sendEvent4202(true);
    MainEventProcess::sendEvent5060(MeetingStartRecord());
    MainEventProcess::broadcastEvent4658();
    drain();
    // Three orders were sent and a single event is expected, so the list also proves that the
    // guarded ones reached no other plug-in.
    QCOMPARE(m_recorder->receivers(), QStringList { "TalkPanel" });
}

// No test here waits on a running event loop, because drain() sends the posted events itself.
TOVANE_TEST_MAIN(TestOutboundEvents, QCoreApplication)
#include "tst_outboundevents.moc"
