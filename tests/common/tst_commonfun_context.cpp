/*
 * Exercises the CommonFun functions that work on an installed AppContext, checking that values
 * pass between those wrappers and the context, its server settings and its login record. The
 * wrappers take no context argument, so init() has to install a new context through
 * CommonFun::setAppContext before a test body runs. Plain forwarding is covered by a table of
 * lambdas, filled by wrappersForward_data() and run row by row by wrappersForward() against the
 * fixture's context and account. The later tests handle wrappers that decide something themselves:
 * the group size fallback, the default skin, company codes, channel ids and plugin ids.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cserversettings.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"

#include <QPointer>

#include <memory>

// One step through a wrapper, observed on the context (or the reverse).
using ContextStep = std::function<QVariant(AppContext &, LoginUserInfo &)>;
// Qt Test keeps column values by meta type, so addColumn and QFETCH accept this std::function only
// once it is declared here. The macro has to stay at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ContextStep)

using SwitchMap = QMap<QString, QString>;

namespace {

// Turns a small number into a distinct non-null address, for example 18 into 0x12000. Pass a
// positive n: with 0 the result would be null, and a comparison could then succeed on a pointer
// that was never stored.
template<typename T> T *fake(int n)
{
    // Only the address travels; nothing dereferences it.
    return reinterpret_cast<T *>(quintptr(0x1000 * n));
}

// The group id is used purely as a label, so a row can tell which record came back, or whether it
// was replaced, by reading one string.
FriendData markedFriend(const QString &marker)
{
    FriendData data;
    data.groupid = marker;
    return data;
}

// The id given here goes inside the record and is independent of the map key the caller files it
// under. The "blank" entry in groupMemberLimit() relies on that difference.
MucData room(const QString &id, int maxUsers)
{
    MucData data;
    data.roomJid = id;
    data.maxUsers = maxUsers;
    return data;
}

// Compared as a whole string with the generated style, so the tab between the two rules and the
// spacing inside them count. The adjacent literals are joined without anything in between.
const QString kCheckBoxStyle = QStringLiteral(
    "QCheckBox{color:#333333;spacing: 10px;}\tQCheckBox::indicator{width: 16px;height: "
    "16px;}QCheckBox::indicator:unchecked{border-image: "
    "url(Resources/images/icon/btn_checkbox_normal.png);}");

} // namespace

// Each data-driven test is a pair of slots that Qt Test matches by name: the one ending in _data
// fills the table, then the other runs once per row. Renaming one without the other breaks the
// pair.
class TestCommonFunContext : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test recognises this slot name and calls it before each test function, and before each
    // row of a data-driven one. Rows therefore can't see what an earlier row stored in its
    // context.
    void init();
    void wrappersForward_data();
    void wrappersForward();
    void groupMemberLimit_data();
    void groupMemberLimit();
    void defaultSkinStoredOnce();
    void defaultSkinOnlyForAnEmptyTheme();
    void defaultSkinKeepsUnlistedMembers();
    void setCurrentSkin();
    void skinListIsACopy();
    void groupCompanyCodes_data();
    void groupCompanyCodes();
    void channelParts_data();
    void channelParts();
    void pluginLoadedIsCaseSensitive();

private:
    // The context receives raw pointers to the settings and the account, while these members keep
    // ownership of all three objects. The two records must therefore stay alive for as long as the
    // context is used.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<CServerSettings> m_settings;
    std::unique_ptr<LoginUserInfo> m_account;
};

void TestCommonFunContext::init()
{
    // A fresh context per case; the previous one goes only after the pointer
    // has moved on.
    auto context = std::make_unique<AppContext>();
    // From the second call on, these two assignments destroy the previous settings and account
    // while CommonFun still refers to the previous context. No wrapper may be called until
    // setAppContext below has run.
    m_settings = std::make_unique<CServerSettings>();
    m_account = std::make_unique<LoginUserInfo>();
    // The context keeps the pointers rather than copies of the records. That is why a row can
    // change the account after this point and still see the change through a wrapper.
    context->setServerSettings(m_settings.get());
    context->setLoginUserInfo(m_account.get());
    CommonFun::setAppContext(context.get());
    m_context = std::move(context);
}

// In the row names a left arrow marks a reader, where the step writes on the context or account
// and reads through the wrapper, and a right arrow marks a writer, checked the other way round.
// Many steps join several results into one string or number, so that a single comparison also
// covers unknown keys, neighbouring members and repeated calls.
void TestCommonFunContext::wrappersForward_data()
{
    QTest::addColumn<ContextStep>("step");
    QTest::addColumn<QVariant>("expected");

    using C = AppContext;
    using A = LoginUserInfo;
    // The step comes last in the parameter list so that a long lambda can close the call, but the
    // values must be streamed in column order, step first. Taking expected as a QVariant lets rows
    // pass plain numbers and string literals.
    const auto row = [](const char *name, const QVariant &expected, ContextStep step) {
        QTest::newRow(name) << step << expected;
    };
    const QVariant yes(true);
    const QVariant no(false);

    // Readers: a member written on the context comes back through the wrapper.
    row("getEnvironmentType <- 66", 3, [](C &c, A &) {
        c.setEnvironmentType(3);
        return QVariant(CommonFun::getEnvironmentType());
    });
    row("getDBConnectPool <- 18", yes, [](C &c, A &) {
        c.setDBConnectPool(fake<DBConnectPool>(18));
        return QVariant(CommonFun::getDBConnectPool() == fake<DBConnectPool>(18));
    });
    row("getPluginSharedObject <- 17", yes, [](C &c, A &) {
        c.setObjectA(fake<QObject>(17));
        // The result is taken before the member is cleared. The fake address must not stay behind
        // in the context, because object A is something releasePluginSharedObject() deletes and no
        // real QObject lives there.
        const bool same = CommonFun::getPluginSharedObject() == fake<QObject>(17);
        c.setObjectA(nullptr);
        return QVariant(same);
    });
    row("getUserSettings <- 10", yes, [](C &c, A &) {
        c.setUserSettings(fake<UserSettingData>(10));
        return QVariant(CommonFun::getUserSettings() == fake<UserSettingData>(10));
    });
    row("getModifyConfigFile <- 44", yes, [](C &c, A &) {
        c.setModifyConfigFile(fake<CModifyConfigFile>(44));
        return QVariant(CommonFun::getModifyConfigFile() == fake<CModifyConfigFile>(44));
    });
    row("getBasicInfoDBOperateThread <- 49", yes, [](C &c, A &) {
        c.setBasicInfoDBOperateThread(fake<BasicInfoDBOperateThread>(49));
        return QVariant(CommonFun::getBasicInfoDBOperateThread()
                        == fake<BasicInfoDBOperateThread>(49));
    });
    row("getDBMessageOperateThread <- 50", yes, [](C &c, A &) {
        c.setDBMessageOperateThread(fake<DBMessageOperateThread>(50));
        return QVariant(CommonFun::getDBMessageOperateThread() == fake<DBMessageOperateThread>(50));
    });
    row("getDuuDBOperateThread <- 51", yes, [](C &c, A &) {
        c.setDuuDBOperateThread(fake<DuuDBOperateThread>(51));
        return QVariant(CommonFun::getDuuDBOperateThread() == fake<DuuDBOperateThread>(51));
    });
    row("getSessionDBOperateThread <- 52", yes, [](C &c, A &) {
        c.setSessionDBOperateThread(fake<SessionDBOperateThread>(52));
        return QVariant(CommonFun::getSessionDBOperateThread() == fake<SessionDBOperateThread>(52));
    });
    row("getAgentDBOperateThread <- 53", yes, [](C &c, A &) {
        c.setAgentDBOperateThread(fake<AgentDBOperateThread>(53));
        return QVariant(CommonFun::getAgentDBOperateThread() == fake<AgentDBOperateThread>(53));
    });
    row("isConnected <- 45", yes, [](C &c, A &) {
        c.setConnected(true);
        return QVariant(CommonFun::isConnected());
    });
    row("isNetworkLimited <- 69", yes, [](C &c, A &) {
        c.setNetworkLimited(true);
        return QVariant(CommonFun::isNetworkLimited());
    });
    row("getPresenceStatus <- 48", 4, [](C &c, A &) {
        c.setPresenceStatus(4);
        return QVariant(CommonFun::getPresenceStatus());
    });
    row("getAuxFlag <- 67", yes, [](C &c, A &) {
        c.setFlagC(true);
        return QVariant(CommonFun::getAuxFlag());
    });
    // 3000000000 is above 2147483647, the largest 32-bit signed value, so the row would fail if
    // the size were narrowed to int on the way.
    row("getFileTransferMaxSize <- settings", Q_INT64_C(3000000000), [](C &c, A &) {
        c.setFileTransferMaxSize(Q_INT64_C(3000000000));
        return QVariant(CommonFun::getFileTransferMaxSize());
    });
    // Nothing is set here: the row pins the starting value of flag A in newly created settings,
    // which the setServerSettingsFlag row later depends on.
    row("getServerSettingsFlag <- settings flag A, starts true", yes,
        [](C &, A &) { return QVariant(CommonFun::getServerSettingsFlag()); });
    row("getServerSettingsSecondFlag <- settings flag B", yes, [](C &c, A &) {
        c.setServerFlagB(true);
        return QVariant(CommonFun::getServerSettingsSecondFlag());
    });
    // Feature 4 is answered from the key PAN. Feature 7 belongs to VOIP, as the setFeatureSwitches
    // row shows, so it has to stay off while that key is absent.
    row("isFeatureEnabled <- 46, 47", yes, [](C &c, A &) {
        c.setFeatureSwitches({ { "PAN", "" } });
        return QVariant(CommonFun::isFeatureEnabled(4) && !CommonFun::isFeatureEnabled(7));
    });
    row("getFeatureSwitchValue <- 46", "on", [](C &c, A &) {
        c.setFeatureSwitches({ { "IMPORTANT-VIDEO-ORDER", "on" } });
        return QVariant(CommonFun::getFeatureSwitchValue(45));
    });
    // Two answers are joined: id 3 returns the stored "50", and id 1, which has no switch in this
    // map, falls back to a built-in "5". Together they read "505".
    row("getFeatureLimitValue <- 46", "505", [](C &c, A &) {
        c.setFeatureSwitches({ { "PAN_SIZE", "50" } });
        return QVariant(CommonFun::getFeatureLimitValue(3) + CommonFun::getFeatureLimitValue(1));
    });
    row("getLiveTestSeconds <- 76 (0 in a new context)", qint64(0),
        [](C &, A &) { return QVariant(CommonFun::getLiveTestSeconds()); });
    row("getScreenPersonLimit <- 72", qint64(101), [](C &c, A &) {
        c.setScreenPersonSize(101);
        return QVariant(CommonFun::getScreenPersonLimit());
    });
    row("getVoicePersonLimit <- 73", qint64(33), [](C &c, A &) {
        c.setVoicePersonSize(33);
        return QVariant(CommonFun::getVoicePersonLimit());
    });
    row("getVideoPersonLimit <- 74", qint64(9), [](C &c, A &) {
        c.setVideoPersonSize(9);
        return QVariant(CommonFun::getVideoPersonLimit());
    });
    row("getVoiceMicLimit <- 75", qint64(17), [](C &c, A &) {
        c.setVoiceMicSize(17);
        return QVariant(CommonFun::getVoiceMicLimit());
    });
    row("getBigMeetingPersonLimit <- 77", qint64(51), [](C &c, A &) {
        c.setBigMeetingPersonSize(51);
        return QVariant(CommonFun::getBigMeetingPersonLimit());
    });
    // value(0) yields a default-constructed pack when the list is empty, so a broken wrapper shows
    // up as a failed comparison and not as an out-of-range access.
    row("getBubblePackList <- 24", "p1", [](C &c, A &) {
        BubblePackData pack;
        pack.packId = QStringLiteral("p1");
        c.setBubblePackList({ pack });
        return QVariant(CommonFun::getBubblePackList().value(0).packId);
    });
    // The second lookup uses a code that is not in the map. It must add nothing to the string, so
    // an unknown code has to give an empty name.
    row("getCodeName <- 42", "/:ej1f600:", [](C &c, A &) {
        c.setCodeNameMap({ { 0x1F600, "/:ej1f600:" } });
        return QVariant(CommonFun::getCodeName(0x1F600) + CommonFun::getCodeName(1));
    });
    // The results are added, so the sum equals 0x1F600 only if the unknown name "/:ejx:" gives 0.
    row("getEmojiCodeValue <- 43", 0x1F600, [](C &c, A &) {
        c.setEmojiCodeMap({ { "/:ej1f600:", 0x1F600 } });
        return QVariant(CommonFun::getEmojiCodeValue("/:ej1f600:")
                        + CommonFun::getEmojiCodeValue("/:ejx:"));
    });
    row("getFriendDataMap <- 25", "A", [](C &c, A &) {
        c.setFriendMapA({ { "a", markedFriend("A") } });
        return QVariant(CommonFun::getFriendDataMap().value("a").groupid);
    });
    // The subset has one entry per distinct non-empty id asked for: the repeated "a" collapses,
    // the empty id is skipped, and "b" gets an entry although it is not a known friend. Keys "a,b"
    // followed by the marker "A" give "a,bA".
    row("getFriendDataSubset <- 25", "a,bA", [](C &c, A &) {
        c.setFriendMapA({ { "a", markedFriend("A") } });
        const auto subset = CommonFun::getFriendDataSubset({ "a", "a", "", "b" });
        return QVariant(subset.keys().join(',') + subset.value("a").groupid);
    });
    // Both extra friend maps are filled so that reading the wrong one would be noticed. The
    // supplementary map is map C and the third map is map B, which the next row checks from the
    // other side.
    row("getSupplementaryFriendDataMap <- 27", "c", [](C &c, A &) {
        c.putFriendC("c", markedFriend("C"));
        c.putFriendB("b", markedFriend("B"));
        return QVariant(CommonFun::getSupplementaryFriendDataMap().keys().join(','));
    });
    row("getThirdFriendDataMap <- 26", "b", [](C &c, A &) {
        c.putFriendC("c", markedFriend("C"));
        c.putFriendB("b", markedFriend("B"));
        return QVariant(CommonFun::getThirdFriendDataMap().keys().join(','));
    });
    // Requests are kept as a list with repeats: asking twice for "u1" leaves two entries.
    row("getHeadImageRequestedIds <- 28", "u1,u1", [](C &c, A &) {
        c.addHeadImageRequest("u1");
        c.addHeadImageRequest("u1");
        return QVariant(CommonFun::getHeadImageRequestedIds().join(','));
    });
    row("getMyFriendData <- 33", "me@hostonetwo", [](C &c, A &) {
        MyProfileData profile;
        profile.jid = QStringLiteral("me@host");
        profile.profileText1 = QStringLiteral("one");
        profile.profileText2 = QStringLiteral("two");
        c.setMyProfile(profile);
        const MyProfileData copy = CommonFun::getMyFriendData();
        return QVariant(copy.jid + copy.profileText1 + copy.profileText2);
    });
    // A value that is found comes back with "1" in front, and a missing key gives just "2". So "k"
    // yields "1x", "z" yields "2", and the joined text is "1x2".
    row("getTaggedMapValue <- 65", "1x2", [](C &c, A &) {
        c.putTextC("k", "x");
        return QVariant(CommonFun::getTaggedMapValue("k") + CommonFun::getTaggedMapValue("z"));
    });
    // Map B is filled as well, and the size of 1 at the end of "v1" confirms that its entry is not
    // mixed into the result.
    row("getTextMap <- 38", "v1", [](C &c, A &) {
        c.setTextMapA({ { "k", "v" } });
        c.setTextMapB({ { "other", "map" } });
        return QVariant(CommonFun::getTextMap().value("k")
                        + QString::number(CommonFun::getTextMap().size()));
    });
    row("getMucDataMap <- 30", 9, [](C &c, A &) {
        c.mergeMucDataMap({ { "r1", room("r1", 9) } });
        return QVariant(CommonFun::getMucDataMap().value("r1").maxUsers);
    });
    // As with the friend subset, unknown ids still get an entry, but their record has no room id.
    // The keys give "a,b", the record for "a" adds nothing and the one for "b" adds "b", hence
    // "a,bb".
    row("getMucDataMapOf <- 30", "a,bb", [](C &c, A &) {
        c.mergeMucDataMap({ { "b", room("b", 9) } });
        const auto rooms = CommonFun::getMucDataMapOf({ "a", "a", "", "b" });
        return QVariant(rooms.keys().join(',') + rooms.value("a").roomJid
                        + rooms.value("b").roomJid);
    });
    row("getServiceNumMap <- 31", "svc", [](C &c, A &) {
        CServiceNumData service;
        service.name = QStringLiteral("svc");
        c.mergeServiceNumMap({ { "s1", service } });
        return QVariant(CommonFun::getServiceNumMap().value("s1").name);
    });
    // The unknown "s2" appears among the keys while the empty id does not. The name is read only
    // from the stored service, giving "s1,s2" and then "svc".
    row("getServiceNumMapOf <- 31", "s1,s2svc", [](C &c, A &) {
        CServiceNumData service;
        service.name = QStringLiteral("svc");
        c.mergeServiceNumMap({ { "s1", service } });
        const auto services = CommonFun::getServiceNumMapOf({ "s1", "", "s2" });
        return QVariant(services.keys().join(',') + services.value("s1").name);
    });
    // The unknown user is weighted by ten so that the two answers stay apart: 1 + 10 * 0 is 1,
    // while a leak of u1's record into u2's answer would give 11.
    row("getPresenceData <- 29", 1, [](C &c, A &) {
        PresenceData presence;
        presence.userId = QStringLiteral("u1");
        presence.mobilePlatform = 1;
        c.setPresenceMap({ { "u1", presence } });
        return QVariant(CommonFun::getPresenceData("u1").mobilePlatform
                        + 10 * CommonFun::getPresenceData("u2").mobilePlatform);
    });
    row("getPresenceData of an unknown id carries it", "u7",
        [](C &, A &) { return QVariant(CommonFun::getPresenceData("u7").userId); });
    // An unknown id gets a record that already carries that id, so "u2" can be read back from it.
    // An empty request yields an empty map, not the whole one, which supplies the final 0 in
    // "u1,u2u20".
    row("getPresenceDataMapOf <- 29", "u1,u2u20", [](C &c, A &) {
        c.setPresenceMap({ { "u1", PresenceData() } });
        const auto map = CommonFun::getPresenceDataMapOf({ "u2", "u1", "" });
        return QVariant(map.keys().join(',') + map.value("u2").userId
                        + QString::number(CommonFun::getPresenceDataMapOf({}).size()));
    });
    row("getMultipleVcardList <- 79", "kejr", [](C &c, A &) {
        MULTIPLEVCARD card;
        card.companyCode = QStringLiteral("kejr");
        c.setMultipleVcardList({ card });
        return QVariant(CommonFun::getMultipleVcardList().value(0).companyCode);
    });
    row("getWorkBenchRoleList <- 70", "desk", [](C &c, A &) {
        WorkBenchRoleData role;
        role.deskName = QStringLiteral("desk");
        c.setWorkBenchRoles({ role });
        return QVariant(CommonFun::getWorkBenchRoleList().value(0).deskName);
    });

    // The logged-in account, read through the context's record.
    row("getCurrentUserId <- account", "u100", [](C &, A &a) {
        a.userId = QStringLiteral("u100");
        return QVariant(CommonFun::getCurrentUserId());
    });
    row("getXmppDomain <- account", "im.test", [](C &, A &a) {
        a.xmppDomain = QStringLiteral("im.test");
        return QVariant(CommonFun::getXmppDomain());
    });
    row("getCompanyCode <- account", "KEJR", [](C &, A &a) {
        a.companyCode = QStringLiteral("KEJR");
        return QVariant(CommonFun::getCompanyCode());
    });
    // The wrapper with First in its name reads accountText1 and the other reads accountText2.
    // Joining them in this order exposes a swap.
    row("getLoginUserFirstExtraText <- account", "firstsecond", [](C &, A &a) {
        a.accountText1 = QStringLiteral("first");
        a.accountText2 = QStringLiteral("second");
        return QVariant(CommonFun::getLoginUserFirstExtraText()
                        + CommonFun::getLoginUserExtraText());
    });
    // The results are written as digits in the order of the list below. Options 1, 3, 5 and 7 are
    // on and those between them off, so two neighbouring options that read each other's flag would
    // change the string. The last two digits are the administrator flag and the last flag.
    row("option flags 1 to 7, administrator and last flag <- account", "101010111", [](C &, A &a) {
        a.loginFlag4 = a.loginFlag6 = a.loginFlag8 = a.loginFlag10 = a.loginFlag11 = true;
        a.loginFlag16 = true;
        const QList<bool> flags {
            CommonFun::getLoginOptionFlag1(), CommonFun::getLoginOptionFlag2(),
            CommonFun::getLoginOptionFlag3(), CommonFun::getLoginOptionFlag4(),
            CommonFun::getLoginOptionFlag5(), CommonFun::getLoginOptionFlag6(),
            CommonFun::getLoginOptionFlag7(), CommonFun::isEnterpriseManager(),
            CommonFun::getLoginLastFlag()
        };
        QString bits;
        for (bool flag : flags)
            bits += flag ? '1' : '0';
        return QVariant(bits);
    });
    // With no login record the readers must return defaults and the setters must do nothing. The
    // id contributes nothing and the administrator flag 0. The detached record, still owned by the
    // fixture, shows that neither setter reached it: flag 12 adds the other 0 and the text stays
    // empty.
    row("account missing: defaults", "00", [](C &c, A &a) {
        a.userId = QStringLiteral("u100");
        a.loginFlag10 = true;
        c.setLoginUserInfo(nullptr);
        CommonFun::setGroupWatermarkOn(true);
        CommonFun::setLoginUserFirstExtraText("x");
        return QVariant(CommonFun::getCurrentUserId()
                        + QString::number(CommonFun::isEnterpriseManager())
                        + QString::number(a.loginFlag12) + a.accountText1);
    });

    // Writers: a value given to the wrapper lands in the member.
    row("setUserSettings -> 10", yes, [](C &c, A &) {
        CommonFun::setUserSettings(fake<UserSettingData>(3));
        return QVariant(c.getUserSettings() == fake<UserSettingData>(3));
    });
    // Loading is a state, not a count: "{g}" is loaded after two calls, and for "{h}" a single
    // false undoes the earlier true.
    row("setPluginLoaded -> 81", yes, [](C &c, A &) {
        CommonFun::setPluginLoaded("{g}", true);
        CommonFun::setPluginLoaded("{g}", true);
        CommonFun::setPluginLoaded("{h}", true);
        CommonFun::setPluginLoaded("{h}", false);
        return QVariant(c.isPluginLoaded("{g}") && !c.isPluginLoaded("{h}"));
    });
    row("setFeatureSwitches -> 46, 47", yes, [](C &c, A &) {
        CommonFun::setFeatureSwitches({ { "VOIP", "1" } });
        return QVariant(c.isFeatureEnabled(7) && !c.isFeatureEnabled(8));
    });
    row("setPresenceStatus -> 48", 6, [](C &c, A &) {
        CommonFun::setPresenceStatus(6);
        return QVariant(c.getPresenceStatus());
    });
    row("setConnected -> 45", yes, [](C &c, A &) {
        CommonFun::setConnected(true);
        return QVariant(c.isConnected());
    });
    row("setNetworkLimited -> 69", yes, [](C &c, A &) {
        CommonFun::setNetworkLimited(true);
        return QVariant(c.isNetworkLimited());
    });
    row("setFileTransferMaxSize -> settings", qint64(77), [](C &c, A &) {
        CommonFun::setFileTransferMaxSize(77);
        return QVariant(c.getFileTransferMaxSize());
    });
    row("setMultipleVcardList -> 79", 2, [](C &c, A &) {
        CommonFun::setMultipleVcardList({ MULTIPLEVCARD(), MULTIPLEVCARD() });
        return QVariant(c.getMultipleVcardList().size());
    });
    row("setWorkBenchRoleList -> 70", 1, [](C &c, A &) {
        CommonFun::setWorkBenchRoleList({ WorkBenchRoleData() });
        return QVariant(c.getWorkBenchRoles().size());
    });
    row("setScreenPersonLimit -> 72", qint64(200), [](C &c, A &) {
        CommonFun::setScreenPersonLimit(200);
        return QVariant(c.getScreenPersonSize());
    });
    row("setVoicePersonLimit -> 73", qint64(64), [](C &c, A &) {
        CommonFun::setVoicePersonLimit(64);
        return QVariant(c.getVoicePersonSize());
    });
    row("setVideoPersonLimit -> 74", qint64(12), [](C &c, A &) {
        CommonFun::setVideoPersonLimit(12);
        return QVariant(c.getVideoPersonSize());
    });
    row("setVoiceMicLimit -> 75", qint64(20), [](C &c, A &) {
        CommonFun::setVoiceMicLimit(20);
        return QVariant(c.getVoiceMicSize());
    });
    row("setLiveTestSeconds -> 76", qint64(30), [](C &c, A &) {
        CommonFun::setLiveTestSeconds(30);
        return QVariant(c.getLiveTestSecond());
    });
    row("setBigMeetingPersonLimit -> 77", qint64(300), [](C &c, A &) {
        CommonFun::setBigMeetingPersonLimit(300);
        return QVariant(c.getBigMeetingPersonSize());
    });
    // The first check is evaluated before the second setter runs, because it also requires flag 13
    // to be still off. This shows that the group setter changes flag 12 alone of the two.
    row("watermark setters -> account", yes, [](C &, A &a) {
        CommonFun::setGroupWatermarkOn(true);
        const bool group = a.loginFlag12 && !a.loginFlag13 && CommonFun::isGroupWatermarkOn();
        CommonFun::setSingleChatWatermarkOn(true);
        return QVariant(group && a.loginFlag13 && CommonFun::isSingleChatWatermarkOn());
    });
    // The separator shows where the first text ends. With nothing after it, the second text has
    // not been touched.
    row("setLoginUserFirstExtraText -> account", "text|", [](C &, A &a) {
        CommonFun::setLoginUserFirstExtraText("text");
        return QVariant(a.accountText1 + "|" + a.accountText2);
    });
    row("setFriendDataMap -> 25", "A", [](C &c, A &) {
        CommonFun::setFriendDataMap({ { "a", markedFriend("A") } });
        return QVariant(c.getFriendMapA().value("a").groupid);
    });
    // This setter both adds and replaces: "a" goes from "A" to "A2" and the new "b" is inserted,
    // which gives "A2B". The update functions tested below behave differently.
    row("setContactFriendData -> 25", "A2B", [](C &c, A &) {
        c.setFriendMapA({ { "a", markedFriend("A") } });
        CommonFun::setContactFriendData("b", markedFriend("B"));
        CommonFun::setContactFriendData("a", markedFriend("A2"));
        return QVariant(c.getFriendMapA().value("a").groupid
                        + c.getFriendMapA().value("b").groupid);
    });
    // The trailing 0 is the size of map A, which shows that the supplementary data did not land in
    // the main friend map.
    row("setSupplementaryFriendDataMap -> 27", "c0", [](C &c, A &) {
        CommonFun::setSupplementaryFriendDataMap({ { "c", markedFriend("C") } });
        return QVariant(c.getFriendMapC().keys().join(',')
                        + QString::number(c.getFriendMapA().size()));
    });
    row("setSupplementaryFriendData -> 27", "C2", [](C &c, A &) {
        CommonFun::setSupplementaryFriendData("c", markedFriend("C"));
        CommonFun::setSupplementaryFriendData("c", markedFriend("C2"));
        return QVariant(c.getFriendMapC().value("c").groupid);
    });
    // Updating affects only ids that are already present. "c" takes the new record, while "new" is
    // ignored and so is missing from the keys. Use setSupplementaryFriendData when a missing id
    // should be added.
    row("updateSupplementaryFriendData -> 27", "cC3", [](C &c, A &) {
        c.putFriendC("c", markedFriend("C"));
        CommonFun::updateSupplementaryFriendData("c", markedFriend("C3"));
        CommonFun::updateSupplementaryFriendData("new", markedFriend("N"));
        return QVariant(c.getFriendMapC().keys().join(',') + c.getFriendMapC().value("c").groupid);
    });
    // An empty id does not mean "nothing to remove": it clears the whole map. After "c" is removed
    // "d" is left, and the call with the empty id then brings the size to 0, hence "d0".
    row("removeSupplementaryFriendData(\"\") -> 27", "d0", [](C &c, A &) {
        c.putFriendC("c", markedFriend("C"));
        c.putFriendC("d", markedFriend("D"));
        CommonFun::removeSupplementaryFriendData("c");
        const QString left = c.getFriendMapC().keys().join(',');
        CommonFun::removeSupplementaryFriendData(QString());
        return QVariant(left + QString::number(c.getFriendMapC().size()));
    });
    // Map B follows the same rule as the supplementary update: an existing record is replaced and
    // an unknown id is not added.
    row("updateThirdFriendData -> 26", "bB2", [](C &c, A &) {
        c.putFriendB("b", markedFriend("B"));
        CommonFun::updateThirdFriendData("b", markedFriend("B2"));
        CommonFun::updateThirdFriendData("new", markedFriend("N"));
        return QVariant(c.getFriendMapB().keys().join(',') + c.getFriendMapB().value("b").groupid);
    });
    row("addHeadImageRequestedId -> 28", 2, [](C &c, A &) {
        CommonFun::addHeadImageRequestedId("u1");
        CommonFun::addHeadImageRequestedId("u1");
        return QVariant(c.getHeadImageRequests().size());
    });
    row("setMyProfileData -> 33", "p1", [](C &c, A &) {
        MyProfileData profile;
        profile.profileText1 = QStringLiteral("p1");
        CommonFun::setMyProfileData(profile);
        return QVariant(c.getMyFriendData().profileText1);
    });
    // Merging overwrites a room that is already stored and adds new ones. r1 goes from 5 to 6 and
    // r2 arrives with 7, so 6 * 10 + 7 is 67.
    row("mergeMucDataMap -> 30", 67, [](C &c, A &) {
        c.mergeMucDataMap({ { "r1", room("r1", 5) } });
        CommonFun::mergeMucDataMap({ { "r1", room("r1", 6) }, { "r2", room("r2", 7) } });
        return QVariant(c.getMucData("r1").maxUsers * 10 + c.getMucData("r2").maxUsers);
    });
    // The flag is cleared on the stored room, and the map size of 1 proves that the call with an
    // unknown id did not create a record for it.
    row("resetGroupFlags -> 30", yes, [](C &c, A &) {
        MucData data = room("r1", 5);
        data.isExist = true;
        c.mergeMucDataMap({ { "r1", data } });
        CommonFun::resetGroupFlags("r1");
        CommonFun::resetGroupFlags("absent");
        return QVariant(!c.getMucData("r1").isExist && !c.getMucData("r1").isMember
                        && c.getMucDataMap().size() == 1);
    });
    row("mergeServiceNumMap, removeServiceNum -> 31", "s2", [](C &c, A &) {
        CommonFun::mergeServiceNumMap({ { "s1", CServiceNumData() }, { "s2", CServiceNumData() } });
        CommonFun::removeServiceNum("s1");
        return QVariant(c.getServiceNumMap().keys().join(','));
    });
    // The first reading must be taken before the map is cleared. It gives 2, and the cleared map
    // then answers 0 for the same user, so 2 * 10 + 0 is 20.
    row("setPresenceDataMap, clearPresenceDataMap -> 29", 20, [](C &c, A &) {
        PresenceData presence;
        presence.padPlatform = 2;
        CommonFun::setPresenceDataMap({ { "u1", presence } });
        const int before = c.getPresence("u1").padPlatform;
        CommonFun::clearPresenceDataMap();
        return QVariant(before * 10 + c.getPresence("u1").padPlatform);
    });
    // Both setters take the bare value, and the "1" in front appears on lookup. "a" reads as "11"
    // and "b" as "12", which also shows that adding "b" keeps the entry set before it.
    row("setTaggedMapValue, setTaggedMap -> 65", "1112", [](C &c, A &) {
        CommonFun::setTaggedMap({ { "a", "1" } });
        CommonFun::setTaggedMapValue("b", "2");
        return QVariant(c.lookupTextC("a") + c.lookupTextC("b"));
    });
    // Map B is read too and must add nothing, so that writing to both text maps would show as
    // "vv".
    row("setTextMap -> 38", "v", [](C &c, A &) {
        CommonFun::setTextMap({ { "k", "v" } });
        return QVariant(c.getTextMapA().value("k") + c.getTextMapB().value("k"));
    });
    // This is the server default that getGroupMemberLimit() falls back on; the groupMemberLimit
    // test sets it in the same way.
    row("setDefaultGroupMemberLimit -> settings size B", qint64(2000), [](C &c, A &) {
        CommonFun::setDefaultGroupMemberLimit(2000);
        return QVariant(c.getServerSizeB());
    });
    // The flag starts out true, so storing false is a visible change. The result is false only if
    // the context and the wrapper both report the new value.
    row("setServerSettingsFlag -> settings flag A", no, [](C &c, A &) {
        CommonFun::setServerSettingsFlag(false);
        return QVariant(c.getServerFlagA() || CommonFun::getServerSettingsFlag());
    });
    row("setServerSettingsSecondFlag -> settings flag B", yes, [](C &c, A &) {
        CommonFun::setServerSettingsSecondFlag(true);
        return QVariant(c.getServerFlagB() && c.getServerFlagA()); // flag A is another flag
    });
    row("setAuxFlag -> 67", yes, [](C &c, A &) {
        CommonFun::setAuxFlag(true);
        return QVariant(c.getFlagC());
    });
    // This row needs a real object, because the wrapper must delete it and also clear the member.
    // QPointer turns null by itself when its object is destroyed, so the deletion can be checked
    // without touching freed memory.
    row("releasePluginSharedObject -> 17", yes, [](C &c, A &) {
        QPointer<QObject> object = new QObject;
        c.setObjectA(object);
        CommonFun::releasePluginSharedObject();
        return QVariant(object.isNull() && c.getObjectA() == nullptr);
    });
}

// Runs one row. The value returned by the step is all that is compared, so a new row has to fold
// everything it wants checked into that value.
void TestCommonFunContext::wrappersForward()
{
    QFETCH(ContextStep, step);
    QFETCH(QVariant, expected);
    QCOMPARE(step(*m_context, *m_account), expected);
}

// The limit comes from the first source that has one: the room's own maxUsers, then the server
// default, then the built-in 1500. A zero in either of the first two counts as not set.
void TestCommonFunContext::groupMemberLimit_data()
{
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<qint64>("serverDefault");
    QTest::addColumn<int>("limit");

    // Stored: "r500" (500), "r0" (maxUsers 0) and "blank" (a record without
    // its room id, 700).
    QTest::newRow("room's own limit") << "r500" << qint64(0) << 500;
    QTest::newRow("room beats server default") << "r500" << qint64(2000) << 500;
    QTest::newRow("maxUsers 0: server default") << "r0" << qint64(2000) << 2000;
    QTest::newRow("maxUsers 0, no server default") << "r0" << qint64(0) << 1500;
    QTest::newRow("unknown room: server default") << "nope" << qint64(2000) << 2000;
    QTest::newRow("unknown room, no server default") << "nope" << qint64(0) << 1500;
    // The entry is found under its key with 700 users but carries no room id, so it is treated
    // like an unknown room and its 700 is ignored.
    QTest::newRow("record without room id") << "blank" << qint64(0) << 1500;
    QTest::newRow("empty id: server default") << "" << qint64(800) << 800;
    QTest::newRow("empty id: built-in") << "" << qint64(0) << 1500;
    // The 64-bit default is cut to an int: 4294967296 + 300 keeps only its low 32 bits, which are
    // 300.
    QTest::newRow("server default's low 32 bits") << "" << (Q_INT64_C(1) << 32) + 300 << 300;
    // Here the low 32 bits are 0 although the full value is not. The result is 1500, so the test
    // for zero applies to the value after narrowing.
    QTest::newRow("low 32 bits zero") << "" << (Q_INT64_C(1) << 32) << 1500;
}

void TestCommonFunContext::groupMemberLimit()
{
    QFETCH(QString, roomId);
    QFETCH(qint64, serverDefault);
    QFETCH(int, limit);

    // The keys are what roomId is looked up by. Only the third entry has a room id that differs
    // from its key.
    m_context->mergeMucDataMap({ { "r500", room("r500", 500) },
                                 { "r0", room("r0", 0) },
                                 { "blank", room(QString(), 700) } });
    CommonFun::setDefaultGroupMemberLimit(serverDefault);
    QCOMPARE(CommonFun::getGroupMemberLimit(roomId), limit);
}

// The context starts with an empty skin, so the first getCurrentSkin() call builds the green
// default, stores it in the context and returns it. The values below are samples from its groups:
// colours, icon paths, style sheets and chat bubbles.
void TestCommonFunContext::defaultSkinStoredOnce()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    QCOMPARE(skin.themeName, QStringLiteral("ThemeGreen"));
    // The expected title goes through the same translation lookup, so the check doesn't depend on
    // the language in use.
    QCOMPARE(skin.themeTitle, QObject::tr("ThemeGreen"));
    QCOMPARE(skin.color4, QStringLiteral("#34BB9C"));
    QCOMPARE(skin.color8, QStringLiteral("#f7f7f7"));
    QCOMPARE(skin.color46, QStringLiteral("#333333"));
    QCOMPARE(skin.color57, QStringLiteral("#e6513d"));
    QCOMPARE(skin.iconThemeName, QStringLiteral("ThemeGreen"));
    QCOMPARE(skin.iconMessage, QStringLiteral("Resources/NewThemes/ThemeGreen/icon_message.png"));
    QCOMPARE(skin.iconAppNewHover,
             QStringLiteral("Resources/NewThemes/ThemeGreen/icon_appNew_hover.png"));
    QCOMPARE(skin.previewImage, QStringLiteral("Resources/NewThemes/ColorGreen/bg_preview.png"));
    QCOMPARE(skin.checkBoxStyle, kCheckBoxStyle);
    QVERIFY(skin.radioButtonStyle.endsWith(QStringLiteral("btn_radio_normal.png);\t}")));
    QVERIFY(skin.radioButtonStyle.contains(QStringLiteral("color:#333333;")));
    QCOMPARE(skin.radioDisabledStyle,
             QStringLiteral("QRadioButton::indicator:disabled{border-image: "
                            "url(Resources/images/icon/btn_radio_disable.png);color:#333333;}"));
    // The four numbers in the image name are repeated as its border slices and again as the
    // margin, in the order top, right, bottom, left. The right bubble mirrors the left one by
    // swapping the 3 and the 9, so 22 3 3 9 becomes 22 9 3 3.
    QCOMPARE(skin.leftBubbleImage,
             QStringLiteral("url(images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png) 22 3 3 "
                            "9 fill stretch stretch"));
    QCOMPARE(skin.leftBubbleMargin, QStringLiteral("22px 3px 3px 9px"));
    QCOMPARE(skin.rightBubbleImage,
             QStringLiteral("url(images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png) 22 9 "
                            "3 3 fill stretch stretch"));
    QCOMPARE(skin.rightBubbleMargin, QStringLiteral("22px 9px 3px 3px"));
    QVERIFY(skin.skinText22.isEmpty() && skin.leftBubblePadding.isEmpty());

    // Stored once: the second call reads the context instead of rebuilding.
    SysUIData stored = m_context->getCurrentSkin();
    QCOMPARE(stored.checkBoxStyle, kCheckBoxStyle);
    // An altered colour is written straight into the context. If the next call built the default
    // again, it would return #34BB9C instead of this one.
    stored.color4 = QStringLiteral("#123456");
    m_context->setCurrentSkin(stored);
    QCOMPARE(CommonFun::getCurrentSkin().color4, QStringLiteral("#123456"));
}

// A theme name alone is enough to count as a skin. The blank colour and style are returned as they
// are and not filled in from the default.
void TestCommonFunContext::defaultSkinOnlyForAnEmptyTheme()
{
    SysUIData custom;
    custom.themeName = QStringLiteral("Custom");
    m_context->setCurrentSkin(custom);
    const SysUIData skin = CommonFun::getCurrentSkin();
    QCOMPARE(skin.themeName, QStringLiteral("Custom"));
    QVERIFY(skin.color4.isEmpty());
    QVERIFY(skin.checkBoxStyle.isEmpty());
}

// A skin without a theme name gets the default even when other members are set. The default is
// laid over the existing skin member by member, so whatever it doesn't list survives. Both kinds
// are prepared here: color4 and flag 2 are overwritten, the texts, the padding and flag 1 are
// kept.
void TestCommonFunContext::defaultSkinKeepsUnlistedMembers()
{
    SysUIData partial;
    partial.skinFlag1 = true;
    partial.skinFlag2 = true;
    partial.skinText3 = QStringLiteral("keep 3");
    partial.skinText63 = QStringLiteral("keep 63");
    partial.leftBubblePadding = QStringLiteral("1px 2px 3px 4px");
    partial.color4 = QStringLiteral("#000000");
    m_context->setCurrentSkin(partial);

    const SysUIData skin = CommonFun::getCurrentSkin();
    QCOMPARE(skin.themeName, QStringLiteral("ThemeGreen"));
    QCOMPARE(skin.color4, QStringLiteral("#34BB9C")); // listed: overwritten
    QCOMPARE(skin.skinText3, QStringLiteral("keep 3"));
    QCOMPARE(skin.skinText63, QStringLiteral("keep 63"));
    QCOMPARE(skin.leftBubblePadding, QStringLiteral("1px 2px 3px 4px"));
    QCOMPARE(skin.skinFlag1, true); // flag 1 is not part of the default
    QCOMPARE(skin.skinFlag2, false); // flag 2 is
}

// The wrapper changes a skin only once there is one, so getCurrentSkin() has to be called first.
// This differs from the context's own setter, which the tests above use to store a skin while the
// current one is still empty.
void TestCommonFunContext::setCurrentSkin()
{
    SysUIData chosen;
    chosen.themeName = QStringLiteral("ThemeGrey");
    chosen.skinFlag1 = true;
    chosen.skinText63 = QStringLiteral("63");

    // While the current skin is empty the new one is dropped.
    CommonFun::setCurrentSkin(chosen);
    QVERIFY(m_context->getCurrentSkin().isEmpty());

    CommonFun::getCurrentSkin(); // installs the default, as start-up does
    CommonFun::setCurrentSkin(chosen);
    const SysUIData current = m_context->getCurrentSkin();
    QCOMPARE(current.themeName, QStringLiteral("ThemeGrey"));
    QCOMPARE(current.skinFlag1, true);
    QCOMPARE(current.skinText63, QStringLiteral("63"));
    QVERIFY(current.color4.isEmpty()); // every member of the new skin is taken over
}

// The test changes an element and also the length of the returned list, then reads the context
// again to see that neither change reached it.
void TestCommonFunContext::skinListIsACopy()
{
    SysUIData skin;
    skin.themeName = QStringLiteral("ThemeGreen");
    m_context->setSkinList({ skin });
    QList<SysUIData> list = CommonFun::getSkinList();
    QCOMPARE(list.size(), 1);
    list[0].themeName = QStringLiteral("changed");
    list.append(skin);
    QCOMPARE(m_context->getSkinList().size(), 1);
    QCOMPARE(m_context->getSkinList().at(0).themeName, QStringLiteral("ThemeGreen"));
}

// The whole code must match, in any mix of upper and lower case. The last three rows rule out
// trimming, prefix matching and accepting an empty code.
void TestCommonFunContext::groupCompanyCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("group");

    QTest::newRow("ke") << "ke" << true;
    QTest::newRow("KEJT") << "KEJT" << true;
    QTest::newRow("KEJR") << "KEJR" << true;
    QTest::newRow("KeZy") << "KeZy" << true;
    QTest::newRow("trailing space") << "kejr " << false;
    QTest::newRow("prefix only") << "kej" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCommonFunContext::groupCompanyCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, group);
    QCOMPARE(CommonFun::isGroupCompanyCode(code), group);
}

// An id is split at the underscore and must give exactly two parts, of which the one starting with
// KFCNL is the channel, whichever side it is on. If the count is wrong or neither part is a
// channel, both functions return an empty string.
void TestCommonFunContext::channelParts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("other");

    QTest::newRow("channel first") << "KFCNL0042_u17"
                                   << "KFCNL0042"
                                   << "u17";
    QTest::newRow("channel second") << "u17_KFCNL0042"
                                    << "KFCNL0042"
                                    << "u17";
    // When both parts qualify the first one is the channel, and the second is returned as the
    // other part although it has the prefix too.
    QTest::newRow("both channels: the first") << "KFCNL1_KFCNL2"
                                              << "KFCNL1"
                                              << "KFCNL2";
    QTest::newRow("no channel") << "u1_u2"
                                << ""
                                << "";
    QTest::newRow("two underscores") << "KFCNL1_u1_x"
                                     << ""
                                     << "";
    QTest::newRow("no underscore") << "KFCNL1"
                                   << ""
                                   << "";
    QTest::newRow("prefix is case-sensitive") << "kfcnl1_u1"
                                              << ""
                                              << "";
    // A trailing underscore still makes two parts, the second being empty. The channel is
    // therefore found, unlike in the row without an underscore.
    QTest::newRow("empty other part") << "KFCNL1_"
                                      << "KFCNL1"
                                      << "";
}

// Both functions are called on the same id, because an id without a usable channel must give an
// empty other part as well and not the leftover text.
void TestCommonFunContext::channelParts()
{
    QFETCH(QString, id);
    QFETCH(QString, channel);
    QFETCH(QString, other);
    QCOMPARE(CommonFun::getChannelPart(id), channel);
    QCOMPARE(CommonFun::getNonChannelPart(id), other);
}

// The id must contain lower-case letters, here in its middle and last groups. Otherwise toUpper()
// would return the same text and the second check would fail.
void TestCommonFunContext::pluginLoadedIsCaseSensitive()
{
    const QString guid = QStringLiteral("{5A1B2C3D-aaaa-4bbb-8ccc-0123456789ab}");
    CommonFun::setPluginLoaded(guid, true);
    QVERIFY(CommonFun::isPluginLoaded(guid));
    QVERIFY(!CommonFun::isPluginLoaded(guid.toUpper()));
}

// The class uses Q_OBJECT inside a .cpp file, so the code generated by moc is included below,
// after the full class definition. Without it the class's meta-object would be undefined at link
// time.
TOVANE_TEST_MAIN(TestCommonFunContext, QCoreApplication)
#include "tst_commonfun_context.moc"
