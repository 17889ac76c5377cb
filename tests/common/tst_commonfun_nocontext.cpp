#include "appcontext.h"
#include "commonfun.h"
#include "testmain.h"

// Before start-up has stored the context every wrapper answers its default
// and every setter does nothing. The context pointer is never reset, so this
// runs in a program of its own that never stores one.

using WrapperCall = std::function<QVariant()>;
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

void TestCommonFunNoContext::defaults_data()
{
    QTest::addColumn<WrapperCall>("call");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, WrapperCall call, const QVariant &expected) {
        QTest::newRow(name) << call << expected;
    };
    const QVariant yes(true);
    const QVariant no(false);
    const QVariant empty { QString() };
    const auto isNull = [](const void *pointer) { return QVariant(pointer == nullptr); };

    row("getAppContext", [=] { return isNull(CommonFun::getAppContext()); }, yes);
    row("getEnvironmentType", [] { return QVariant(CommonFun::getEnvironmentType()); }, 0);
    row("isPluginLoaded", [] { return QVariant(CommonFun::isPluginLoaded("{a}")); }, no);
    row("getDefaultFlag", [] { return QVariant(CommonFun::getDefaultFlag()); }, yes);
    row("getDBConnectPool", [=] { return isNull(CommonFun::getDBConnectPool()); }, yes);
    row("getBasicInfoDBOperateThread",
        [=] { return isNull(CommonFun::getBasicInfoDBOperateThread()); }, yes);
    row("getDBMessageOperateThread",
        [=] { return isNull(CommonFun::getDBMessageOperateThread()); }, yes);
    row("getDuuDBOperateThread", [=] { return isNull(CommonFun::getDuuDBOperateThread()); }, yes);
    row("getSessionDBOperateThread",
        [=] { return isNull(CommonFun::getSessionDBOperateThread()); }, yes);
    row("getAgentDBOperateThread", [=] { return isNull(CommonFun::getAgentDBOperateThread()); },
        yes);
    row("getPluginSharedObject", [=] { return isNull(CommonFun::getPluginSharedObject()); }, yes);
    row("getUserSettings", [=] { return isNull(CommonFun::getUserSettings()); }, yes);
    row("getModifyConfigFile", [=] { return isNull(CommonFun::getModifyConfigFile()); }, yes);
    row("isConnected", [] { return QVariant(CommonFun::isConnected()); }, no);
    row("isNetworkLimited", [] { return QVariant(CommonFun::isNetworkLimited()); }, no);
    row("getPresenceStatus", [] { return QVariant(CommonFun::getPresenceStatus()); }, 0);
    row("getAuxFlag", [] { return QVariant(CommonFun::getAuxFlag()); }, no);
    row("getFileTransferMaxSize", [] { return QVariant(CommonFun::getFileTransferMaxSize()); },
        qint64(0));
    row("getServerSettingsFlag", [] { return QVariant(CommonFun::getServerSettingsFlag()); }, no);
    row("getServerSettingsSecondFlag",
        [] { return QVariant(CommonFun::getServerSettingsSecondFlag()); }, no);
    row("getGroupMemberLimit", [] { return QVariant(CommonFun::getGroupMemberLimit("r1")); },
        1500);
    row("isFeatureEnabled", [] { return QVariant(CommonFun::isFeatureEnabled(7)); }, no);
    row("getFeatureSwitchValue", [] { return QVariant(CommonFun::getFeatureSwitchValue(7)); },
        empty);
    row("getFeatureLimitValue", [] { return QVariant(CommonFun::getFeatureLimitValue(1)); },
        empty);
    row("getLiveTestSeconds", [] { return QVariant(CommonFun::getLiveTestSeconds()); },
        qint64(5));
    row("getVoicePersonLimit", [] { return QVariant(CommonFun::getVoicePersonLimit()); },
        qint64(32));
    row("getVoiceMicLimit", [] { return QVariant(CommonFun::getVoiceMicLimit()); }, qint64(16));
    row("getBigMeetingPersonLimit",
        [] { return QVariant(CommonFun::getBigMeetingPersonLimit()); }, qint64(50));
    row("getScreenPersonLimit", [] { return QVariant(CommonFun::getScreenPersonLimit()); },
        qint64(100));
    row("getVideoPersonLimit", [] { return QVariant(CommonFun::getVideoPersonLimit()); },
        qint64(8));
    row("getSkinList", [] { return QVariant(CommonFun::getSkinList().size()); }, 0);
    row("getBubblePackList", [] { return QVariant(CommonFun::getBubblePackList().size()); }, 0);
    row("getCodeName", [] { return QVariant(CommonFun::getCodeName(0x1F600)); }, empty);
    row("getEmojiCodeValue", [] { return QVariant(CommonFun::getEmojiCodeValue("/:eja:")); }, 0);
    row("getFriendDataMap", [] { return QVariant(CommonFun::getFriendDataMap().size()); }, 0);
    row("getFriendDataSubset",
        [] { return QVariant(CommonFun::getFriendDataSubset({ "a" }).size()); }, 0);
    row("getSupplementaryFriendDataMap",
        [] { return QVariant(CommonFun::getSupplementaryFriendDataMap().size()); }, 0);
    row("getThirdFriendDataMap",
        [] { return QVariant(CommonFun::getThirdFriendDataMap().size()); }, 0);
    row("getHeadImageRequestedIds",
        [] { return QVariant(CommonFun::getHeadImageRequestedIds().size()); }, 0);
    row("getMyFriendData",
        [] { return QVariant(CommonFun::getMyFriendData().profileText1.isNull()); }, yes);
    row("getTaggedMapValue", [] { return QVariant(CommonFun::getTaggedMapValue("k")); }, empty);
    row("getTextMap", [] { return QVariant(CommonFun::getTextMap().size()); }, 0);
    row("getMucDataMap", [] { return QVariant(CommonFun::getMucDataMap().size()); }, 0);
    row("getMucDataMapOf", [] { return QVariant(CommonFun::getMucDataMapOf({ "a" }).size()); },
        0);
    row("getServiceNumMap", [] { return QVariant(CommonFun::getServiceNumMap().size()); }, 0);
    row("getServiceNumMapOf",
        [] { return QVariant(CommonFun::getServiceNumMapOf({ "a" }).size()); }, 0);
    row("getPresenceData", [] { return QVariant(CommonFun::getPresenceData("u").userId); },
        empty);
    row("getPresenceDataMapOf",
        [] { return QVariant(CommonFun::getPresenceDataMapOf({ "u" }).size()); }, 0);
    row("getMultipleVcardList", [] { return QVariant(CommonFun::getMultipleVcardList().size()); },
        0);
    row("getWorkBenchRoleList", [] { return QVariant(CommonFun::getWorkBenchRoleList().size()); },
        0);
    row("getCurrentUserId", [] { return QVariant(CommonFun::getCurrentUserId()); }, empty);
    row("getXmppDomain", [] { return QVariant(CommonFun::getXmppDomain()); }, empty);
    row("getCompanyCode", [] { return QVariant(CommonFun::getCompanyCode()); }, empty);
    row("getLoginUserFirstExtraText",
        [] { return QVariant(CommonFun::getLoginUserFirstExtraText()); }, empty);
    row("getLoginUserExtraText", [] { return QVariant(CommonFun::getLoginUserExtraText()); },
        empty);
    row("isEnterpriseManager", [] { return QVariant(CommonFun::isEnterpriseManager()); }, no);
    row("isGroupWatermarkOn", [] { return QVariant(CommonFun::isGroupWatermarkOn()); }, no);
    row("isSingleChatWatermarkOn", [] { return QVariant(CommonFun::isSingleChatWatermarkOn()); },
        no);
    row("getLoginOptionFlag1", [] { return QVariant(CommonFun::getLoginOptionFlag1()); }, no);
    row("getLoginOptionFlag2", [] { return QVariant(CommonFun::getLoginOptionFlag2()); }, no);
    row("getLoginOptionFlag3", [] { return QVariant(CommonFun::getLoginOptionFlag3()); }, no);
    row("getLoginOptionFlag4", [] { return QVariant(CommonFun::getLoginOptionFlag4()); }, no);
    row("getLoginOptionFlag5", [] { return QVariant(CommonFun::getLoginOptionFlag5()); }, no);
    row("getLoginOptionFlag6", [] { return QVariant(CommonFun::getLoginOptionFlag6()); }, no);
    row("getLoginOptionFlag7", [] { return QVariant(CommonFun::getLoginOptionFlag7()); }, no);
    row("getLoginLastFlag", [] { return QVariant(CommonFun::getLoginLastFlag()); }, no);
}

void TestCommonFunNoContext::defaults()
{
    QFETCH(WrapperCall, call);
    QFETCH(QVariant, expected);
    QCOMPARE(call(), expected);
}

void TestCommonFunNoContext::settersDoNothing()
{
    // None of these may reach for a context that does not exist.
    CommonFun::setUserSettings(nullptr);
    CommonFun::setPluginLoaded("{a}", true);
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
    CommonFun::setDefaultGroupMemberLimit(2000);
    CommonFun::setServerSettingsFlag(true);
    CommonFun::setServerSettingsSecondFlag(true);
    CommonFun::setAuxFlag(true);
    CommonFun::releaseDBConnectPool();
    CommonFun::releasePluginSharedObject();

    QCOMPARE(CommonFun::getAppContext(), nullptr);
    QCOMPARE(CommonFun::isConnected(), false);
    QCOMPARE(CommonFun::getGroupMemberLimit(QString()), 1500);
    QCOMPARE(CommonFun::getTaggedMapValue("k"), QString());
}

void TestCommonFunNoContext::skinWithoutContext()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    QVERIFY(skin.isEmpty());
    QVERIFY(skin.color4.isEmpty());
    QVERIFY(skin.radioDisabledStyle.isEmpty());
    QVERIFY(!skin.skinFlag1 && !skin.skinFlag2);
}

TOVANE_TEST_MAIN(TestCommonFunNoContext, QCoreApplication)
#include "tst_commonfun_nocontext.moc"
