/*
 * Fixes what the CommonFun wrappers answer while no AppContext is stored. A table pairs a call to
 * each listed getter with its expected result, and one test runs the rows. A second test calls the
 * setters with real values and then reads a few getters back to see that nothing was kept. The
 * skin is checked apart, because its result is a record with several fields to look at. No test
 * here may store a context, since the ones after it would then no longer test the defaults.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "testmain.h"

// Before start-up has stored the context every wrapper answers its default
// and every setter does nothing. The context pointer is never reset, so this
// runs in a program of its own that never stores one.

using WrapperCall = std::function<QVariant()>;
// Lets a callable be a column of the test table and be fetched back by type.
Q_DECLARE_METATYPE(WrapperCall)

class TestCommonFunNoContext : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void settersDoNothing();
    void skinWithoutContext();
};

// The rows store the calls, not their results. Each wrapper therefore runs inside defaults(), and
// a failure or crash is reported under the name of its row instead of while the table is being
// built.
void TestCommonFunNoContext::defaults_data()
{
    QTest::addColumn<WrapperCall>("call");
    QTest::addColumn<QVariant>("expected");

    // Takes the call last so that a long lambda can end the row, but streams it first, because the
    // values must follow the order of the addColumn calls.
    const auto row = [](const char *name, const QVariant &expected, WrapperCall call) {
        QTest::newRow(name) << call << expected;
    };
    const QVariant yes(true);
    const QVariant no(false);
    // A QVariant that holds an empty QString, which is not the same as an invalid QVariant(). A
    // null and an empty QString compare equal, so either one passes.
    const QVariant empty { QString() };
    // Turns any object pointer into a yes or no. The many pointer types then need no registration
    // with QVariant, and "yes" in such a row means that the wrapper returned null.
    const auto isNull = [](const void *pointer) { return QVariant(pointer == nullptr); };

    // These lambdas copy isNull, because they run after this function has returned; a capture by
    // reference would dangle.
    row("getAppContext", yes, [=] { return isNull(CommonFun::getAppContext()); });
    row("getEnvironmentType", 0, [] { return QVariant(CommonFun::getEnvironmentType()); });
    row("isPluginLoaded", no, [] { return QVariant(CommonFun::isPluginLoaded("{a}")); });
    // Here "yes" is the flag's own value and not a null check: this flag defaults to true, unlike
    // the other flags in the table.
    row("getDefaultFlag", yes, [] { return QVariant(CommonFun::getDefaultFlag()); });
    row("getDBConnectPool", yes, [=] { return isNull(CommonFun::getDBConnectPool()); });
    row("getBasicInfoDBOperateThread", yes,
        [=] { return isNull(CommonFun::getBasicInfoDBOperateThread()); });
    row("getDBMessageOperateThread", yes,
        [=] { return isNull(CommonFun::getDBMessageOperateThread()); });
    row("getDuuDBOperateThread", yes, [=] { return isNull(CommonFun::getDuuDBOperateThread()); });
    row("getSessionDBOperateThread", yes,
        [=] { return isNull(CommonFun::getSessionDBOperateThread()); });
    row("getAgentDBOperateThread", yes,
        [=] { return isNull(CommonFun::getAgentDBOperateThread()); });
    row("getPluginSharedObject", yes, [=] { return isNull(CommonFun::getPluginSharedObject()); });
    row("getUserSettings", yes, [=] { return isNull(CommonFun::getUserSettings()); });
    row("getModifyConfigFile", yes, [=] { return isNull(CommonFun::getModifyConfigFile()); });
    row("isConnected", no, [] { return QVariant(CommonFun::isConnected()); });
    row("isNetworkLimited", no, [] { return QVariant(CommonFun::isNetworkLimited()); });
    row("getPresenceStatus", 0, [] { return QVariant(CommonFun::getPresenceStatus()); });
    row("getAuxFlag", no, [] { return QVariant(CommonFun::getAuxFlag()); });
    // The cast gives the expected variant a 64-bit integer, the type used for sizes and limits in
    // this table, instead of a plain int.
    row("getFileTransferMaxSize", qint64(0),
        [] { return QVariant(CommonFun::getFileTransferMaxSize()); });
    row("getServerSettingsFlag", no, [] { return QVariant(CommonFun::getServerSettingsFlag()); });
    row("getServerSettingsSecondFlag", no,
        [] { return QVariant(CommonFun::getServerSettingsSecondFlag()); });
    // The group limit falls back to a usable number, not to zero, so code that asks early does not
    // take every group for full.
    row("getGroupMemberLimit", 1500, [] { return QVariant(CommonFun::getGroupMemberLimit("r1")); });
    row("isFeatureEnabled", no, [] { return QVariant(CommonFun::isFeatureEnabled(7)); });
    row("getFeatureSwitchValue", empty,
        [] { return QVariant(CommonFun::getFeatureSwitchValue(7)); });
    row("getFeatureLimitValue", empty, [] { return QVariant(CommonFun::getFeatureLimitValue(1)); });
    // The same holds for the meeting limits up to getVideoPersonLimit: each has its own non-zero
    // default. Changing a default in CommonFun means changing its row here.
    row("getLiveTestSeconds", qint64(5), [] { return QVariant(CommonFun::getLiveTestSeconds()); });
    row("getVoicePersonLimit", qint64(32),
        [] { return QVariant(CommonFun::getVoicePersonLimit()); });
    row("getVoiceMicLimit", qint64(16), [] { return QVariant(CommonFun::getVoiceMicLimit()); });
    row("getBigMeetingPersonLimit", qint64(50),
        [] { return QVariant(CommonFun::getBigMeetingPersonLimit()); });
    row("getScreenPersonLimit", qint64(100),
        [] { return QVariant(CommonFun::getScreenPersonLimit()); });
    row("getVideoPersonLimit", qint64(8),
        [] { return QVariant(CommonFun::getVideoPersonLimit()); });
    // Containers are reduced to their size, so their element types need neither a metatype nor a
    // comparison operator. Zero stands for an empty container.
    row("getSkinList", 0, [] { return QVariant(CommonFun::getSkinList().size()); });
    row("getBubblePackList", 0, [] { return QVariant(CommonFun::getBubblePackList().size()); });
    row("getCodeName", empty, [] { return QVariant(CommonFun::getCodeName(0x1F600)); });
    row("getEmojiCodeValue", 0, [] { return QVariant(CommonFun::getEmojiCodeValue("/:eja:")); });
    row("hasCodeName", no, [] { return QVariant(CommonFun::hasCodeName(0x263A)); });
    row("hasEmojiCode", no, [] { return QVariant(CommonFun::hasEmojiCode("/:eja:")); });
    row("codeToImagePath", empty, [] { return QVariant(CommonFun::codeToImagePath("/:a")); });
    row("imagePathToCode", empty, [] { return QVariant(CommonFun::imagePathToCode("a.png")); });
    // The text converters hand their input back unchanged. An empty result would lose the user's
    // message, so these rows expect the full input.
    row("emoticonCodesToHtml", QString("x/:a"),
        [] { return QVariant(CommonFun::emoticonCodesToHtml("x/:a", false, 0)); });
    row("emoticonCodesToText", QString("x/:a"),
        [] { return QVariant(CommonFun::emoticonCodesToText("x/:a")); });
    row("htmlToEmoticonCodes", QString("<img src=\"/:a\"/>"),
        [] { return QVariant(CommonFun::htmlToEmoticonCodes("<img src=\"/:a\"/>")); });
    row("getFriendDataMap", 0, [] { return QVariant(CommonFun::getFriendDataMap().size()); });
    row("getFriendDataSubset", 0,
        [] { return QVariant(CommonFun::getFriendDataSubset({ "a" }).size()); });
    row("getSupplementaryFriendDataMap", 0,
        [] { return QVariant(CommonFun::getSupplementaryFriendDataMap().size()); });
    row("getThirdFriendDataMap", 0,
        [] { return QVariant(CommonFun::getThirdFriendDataMap().size()); });
    row("getHeadImageRequestedIds", 0,
        [] { return QVariant(CommonFun::getHeadImageRequestedIds().size()); });
    // The record comes back by value, and one of its texts stands for the rest: it must be null,
    // as in a newly made record.
    row("getMyFriendData", yes,
        [] { return QVariant(CommonFun::getMyFriendData().profileText1.isNull()); });
    row("getTaggedMapValue", empty, [] { return QVariant(CommonFun::getTaggedMapValue("k")); });
    row("getTextMap", 0, [] { return QVariant(CommonFun::getTextMap().size()); });
    row("getMucDataMap", 0, [] { return QVariant(CommonFun::getMucDataMap().size()); });
    row("getMucDataMapOf", 0, [] { return QVariant(CommonFun::getMucDataMapOf({ "a" }).size()); });
    row("getServiceNumMap", 0, [] { return QVariant(CommonFun::getServiceNumMap().size()); });
    row("getServiceNumMapOf", 0,
        [] { return QVariant(CommonFun::getServiceNumMapOf({ "a" }).size()); });
    // Reads a field of the returned record, which must be empty even though a user was asked for.
    row("getPresenceData", empty, [] { return QVariant(CommonFun::getPresenceData("u").userId); });
    row("getPresenceDataMapOf", 0,
        [] { return QVariant(CommonFun::getPresenceDataMapOf({ "u" }).size()); });
    row("getMultipleVcardList", 0,
        [] { return QVariant(CommonFun::getMultipleVcardList().size()); });
    row("getWorkBenchRoleList", 0,
        [] { return QVariant(CommonFun::getWorkBenchRoleList().size()); });
    // The empty user id and domain are what the id helpers then work with; a session id built
    // without a context starts with the bare separator, as in _u2.
    row("getCurrentUserId", empty, [] { return QVariant(CommonFun::getCurrentUserId()); });
    row("getXmppDomain", empty, [] { return QVariant(CommonFun::getXmppDomain()); });
    row("getCompanyCode", empty, [] { return QVariant(CommonFun::getCompanyCode()); });
    row("getLoginUserFirstExtraText", empty,
        [] { return QVariant(CommonFun::getLoginUserFirstExtraText()); });
    row("getLoginUserExtraText", empty,
        [] { return QVariant(CommonFun::getLoginUserExtraText()); });
    row("isEnterpriseManager", no, [] { return QVariant(CommonFun::isEnterpriseManager()); });
    row("isGroupWatermarkOn", no, [] { return QVariant(CommonFun::isGroupWatermarkOn()); });
    row("isSingleChatWatermarkOn", no,
        [] { return QVariant(CommonFun::isSingleChatWatermarkOn()); });
    row("getLoginOptionFlag1", no, [] { return QVariant(CommonFun::getLoginOptionFlag1()); });
    row("getLoginOptionFlag2", no, [] { return QVariant(CommonFun::getLoginOptionFlag2()); });
    row("getLoginOptionFlag3", no, [] { return QVariant(CommonFun::getLoginOptionFlag3()); });
    row("getLoginOptionFlag4", no, [] { return QVariant(CommonFun::getLoginOptionFlag4()); });
    row("getLoginOptionFlag5", no, [] { return QVariant(CommonFun::getLoginOptionFlag5()); });
    row("getLoginOptionFlag6", no, [] { return QVariant(CommonFun::getLoginOptionFlag6()); });
    row("getLoginOptionFlag7", no, [] { return QVariant(CommonFun::getLoginOptionFlag7()); });
    row("getLoginLastFlag", no, [] { return QVariant(CommonFun::getLoginLastFlag()); });
}

// Runs the stored call and compares both sides as QVariant, so one comparison serves flags,
// numbers and texts alike.
void TestCommonFunNoContext::defaults()
{
    QFETCH(WrapperCall, call);
    QFETCH(QVariant, expected);
    QCOMPARE(call(), expected);
}

// Most of this test lies in getting through it: a setter that used the missing context would crash
// the program. The checks at the end make sure that the values were dropped and not kept somewhere
// else.
void TestCommonFunNoContext::settersDoNothing()
{
    // None of these may reach for a context that does not exist.
    CommonFun::setUserSettings(nullptr);
    CommonFun::setPluginLoaded("{a}", true);
    // The maps and lists passed here hold an entry, so a setter that walks its argument before
    // looking for the context gets to do so.
    CommonFun::setFeatureSwitches({ { "VOIP", "1" } });
    CommonFun::setCurrentSkin(SysUIData());
    CommonFun::setPresenceStatus(4);
    CommonFun::setConnected(true);
    CommonFun::setNetworkLimited(true);
    CommonFun::setFileTransferMaxSize(10);
    CommonFun::setMultipleVcardList({ MULTIPLEVCARD() });
    CommonFun::setWorkBenchRoleList({ WorkBenchRoleData() });
    CommonFun::setScreenPersonLimit(1);
    CommonFun::setVoicePersonLimit(1);
    CommonFun::setVoiceMicLimit(1);
    CommonFun::setVideoPersonLimit(1);
    CommonFun::setBigMeetingPersonLimit(1);
    CommonFun::setLiveTestSeconds(1);
    CommonFun::setGroupWatermarkOn(true);
    CommonFun::setSingleChatWatermarkOn(true);
    CommonFun::setFriendDataMap({ { "a", FriendData() } });
    CommonFun::setContactFriendData("a", FriendData());
    CommonFun::setSupplementaryFriendDataMap({ { "a", FriendData() } });
    CommonFun::setSupplementaryFriendData("a", FriendData());
    // Also covers an empty id, besides the missing context.
    CommonFun::removeSupplementaryFriendData(QString());
    CommonFun::updateSupplementaryFriendData("a", FriendData());
    CommonFun::updateThirdFriendData("a", FriendData());
    CommonFun::addHeadImageRequestedId("a");
    CommonFun::setMyProfileData(MyProfileData());
    CommonFun::setLoginUserFirstExtraText("x");
    CommonFun::mergeMucDataMap({ { "r", MucData() } });
    CommonFun::resetGroupFlags("r");
    CommonFun::mergeServiceNumMap({ { "s", CServiceNumData() } });
    CommonFun::removeServiceNum("s");
    CommonFun::setPresenceDataMap({ { "u", PresenceData() } });
    CommonFun::clearPresenceDataMap();
    CommonFun::setTaggedMapValue("k", "v");
    CommonFun::setTaggedMap({ { "k", "v" } });
    CommonFun::setTextMap({ { "k", "v" } });
    // Differs from the built-in 1500 on purpose, so that the check below can tell whether it was
    // kept.
    CommonFun::setDefaultGroupMemberLimit(2000);
    CommonFun::setServerSettingsFlag(true);
    CommonFun::setServerSettingsSecondFlag(true);
    CommonFun::setAuxFlag(true);
    // Releasing must also work when nothing was ever created.
    CommonFun::releaseDBConnectPool();
    CommonFun::releasePluginSharedObject();

    // No setter may create a context on demand.
    QCOMPARE(CommonFun::getAppContext(), nullptr);
    // setConnected(true) was called above, so false shows that the value went nowhere.
    QCOMPARE(CommonFun::isConnected(), false);
    // Still 1500 and not the 2000 set above. The empty room id gets the same default as the named
    // room in the table.
    QCOMPARE(CommonFun::getGroupMemberLimit(QString()), 1500);
    // Both setTaggedMapValue and setTaggedMap tried to store this key.
    QCOMPARE(CommonFun::getTaggedMapValue("k"), QString());
}

// Without a context the skin is an empty record returned by value, so callers can read its fields
// without a null check.
void TestCommonFunNoContext::skinWithoutContext()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    QVERIFY(skin.isEmpty());
    // Looks at single fields as well, so the test does not rest on isEmpty() alone; the two flags
    // must be false and not left uninitialised.
    QVERIFY(skin.color4.isEmpty());
    QVERIFY(skin.radioDisabledStyle.isEmpty());
    QVERIFY(!skin.skinFlag1 && !skin.skinFlag2);
}

TOVANE_TEST_MAIN(TestCommonFunNoContext, QCoreApplication)
#include "tst_commonfun_nocontext.moc"
