/*
 * Fills a context with values computed from a seed and a member number, then computes them again
 * to compare, so nothing has to be remembered between the two passes. The helpers turn that pair
 * into addresses, strings and friend records, and the number also names the member in a failure
 * message. A write and its check therefore have to be changed together. The check stops at the
 * first mismatch and also covers a few values that the fill does not write, which are expected at
 * fixed values.
 */
#include "contextvalues.h"

namespace {

// Seeds lie 0x10000 apart and members 0x10 apart: seed 1, member 2 gives 0x10020. The highest
// member number used is 80, an offset of 0x500, so one seed's addresses never reach the next
// seed's. The sum is computed in int before the cast, so the seed must stay below 0x8000.
template<typename T> T *fakePointer(int seed, int member)
{
    // Never dereferenced: only the address travels through the member.
    return reinterpret_cast<T *>(quintptr(0x10000 * seed + 0x10 * member));
}

// Seed 1, member 8 gives "s1m8"; the letters keep pairs such as 1, 12 and 11, 2 apart.
QString text(int seed, int member)
{
    return QStringLiteral("s%1m%2").arg(seed).arg(member);
}

// Only groupid depends on the seed; friendValue is the bare member number, so a check on it relies
// on the map key to tell seeds apart.
FriendData friendOf(int seed, int member)
{
    FriendData data;
    data.groupid = text(seed, member);
    data.friendValue = member;
    return data;
}

} // namespace

// Afterwards the context holds addresses with no object behind them, so nothing may use those
// pointers until real ones are set.
void fillContext(AppContext &context, int seed)
{
    context.setNetworkAccessManager(fakePointer<QNetworkAccessManager>(seed, 1));
    context.setLogFileWriter(fakePointer<LogFileWriter>(seed, 2));
    context.setMonitorLogger(fakePointer<CMonitorLogger>(seed, 5));
    SysUIData skin;
    skin.themeName = text(seed, 8);
    skin.radioDisabledStyle = text(seed, 8);
    skin.skinFlag2 = true;
    context.setCurrentSkin(skin);
    context.setLoginUserInfo(fakePointer<LoginUserInfo>(seed, 9));
    context.setValueA(seed * 100 + 13);
    context.setValueB(seed * 100 + 15);
    context.setObjectA(fakePointer<QObject>(seed, 17));
    context.setTranslators({ fakePointer<QTranslator>(seed, 19) });
    context.setSessionDb(fakePointer<QSqlDatabase>(seed, 22));
    // The same skin goes into the list, which is why check 23 expects the text of number 8.
    context.setSkinList({ skin });
    BubblePackData pack;
    pack.packId = text(seed, 24);
    context.setBubblePackList({ pack });
    context.setFriendMapA({ { text(seed, 25), friendOf(seed, 25) } });
    context.putFriendB(text(seed, 26), friendOf(seed, 26));
    context.putFriendC(text(seed, 27), friendOf(seed, 27));
    context.addHeadImageRequest(text(seed, 28));
    PresenceData presence;
    presence.userId = text(seed, 29);
    presence.padPlatform = 2;
    context.setPresenceMap({ { presence.userId, presence } });
    MucData room;
    room.roomJid = text(seed, 30);
    room.maxUsers = seed;
    context.mergeMucDataMap({ { room.roomJid, room } });
    CServiceNumData service;
    service.servicecode = text(seed, 31);
    context.mergeServiceNumMap({ { service.servicecode, service } });
    MyProfileData profile;
    profile.profileText2 = text(seed, 33);
    context.setMyProfile(profile);
    GIFEMOTICON emoticon;
    emoticon.requestId = text(seed, 35);
    // One record goes into three containers. Its requestId carries 35 in each, while the keys
    // carry 34, 35 and 37, so check 34 looks up one number and expects another.
    context.setEmoticonList({ { text(seed, 34), { emoticon } } });
    context.setCloudEmoticonList({ { text(seed, 35), emoticon } });
    context.setPromotionEmoticonList({ { text(seed, 37), emoticon } });
    context.setTextMapA({ { text(seed, 38), text(seed, 38) } });
    context.setEmoticonGroupMap({ { text(seed, 39), { text(seed, 39) } } });
    context.setEmoticonCodeList({ { text(seed, 40), text(seed, 40) } });
    context.setEmoticonNameMap({ { text(seed, 41), text(seed, 41) } });
    // The seed is the key here and the value in the emoji map below, so the pair covers integers
    // on both sides of a map.
    context.setCodeNameMap({ { seed, text(seed, 42) } });
    context.setEmojiCodeMap({ { text(seed, 43), seed } });
    context.setModifyConfigFile(fakePointer<CModifyConfigFile>(seed, 44));
    // The three flags follow the seed's parity: seed 1 gives connected and limited true and flag C
    // false, seed 2 the reverse. Two seeds of equal parity cannot be told apart by them.
    context.setConnected(seed % 2 == 1);
    context.setFeatureSwitches({ { QStringLiteral("VOIP"), text(seed, 46) } });
    context.setPresenceStatus(seed * 100 + 48);
    context.setAgentDBOperateThread(fakePointer<AgentDBOperateThread>(seed, 53));
    context.setTextMapB({ { text(seed, 54), text(seed, 54) } });
    context.addMessageTable(text(seed, 56));
    context.addAgentTable(text(seed, 57));
    context.setGrayDownloadUrl(text(seed, 58));
    context.setGrayUrl(text(seed, 62));
    // Needs more than 32 bits for a nonzero seed: seed 1 gives 4294967296 + 63 = 4294967359, and a
    // value cut to 32 bits would read back as 63. The pending delay below works the same way.
    context.setGrayVersionSize(Q_INT64_C(0x100000000) * seed + 63);
    context.setAppTaskMap({ { text(seed, 64), text(seed, 64) } });
    context.putTextC(text(seed, 65), text(seed, 65));
    context.setEnvironmentType(seed % 4);
    context.setFlagC(seed % 2 == 0);
    context.setPendingDelay(Q_INT64_C(0x100000000) * seed + 68);
    context.setNetworkLimited(seed % 2 == 1);
    WorkBenchRoleData role;
    role.butUrl = text(seed, 70);
    context.setWorkBenchRoles({ role });
    // The group and its only entry share one text, so findGroupOf is given "s1m71" for seed 1 and
    // must return that same text.
    context.setGroupListMap({ { text(seed, 71), { text(seed, 71) } } });
    context.setScreenPersonSize(seed * 1000 + 72);
    context.setVoiceMicSize(seed * 1000 + 75);
    context.setBigMeetingPersonSize(seed * 1000 + 77);
    MULTIPLEVCARD card;
    card.mobile = text(seed, 79);
    card.activated = true;
    context.setMultipleVcardList({ card });
    context.setStatisticsLog(fakePointer<StatisticsLog>(seed, 80));
    context.setPluginLoaded(text(seed, 81), true);
}

// Returns from the enclosing function on failure, so it only fits functions returning QString. The
// condition's source text goes into the message; a comma in it must stand inside parentheses, or
// the preprocessor takes it as a further argument. The do-while makes each use a single statement.
#define EXPECT(condition, member)                                                                  \
    do {                                                                                           \
        if (!(condition))                                                                          \
            return QStringLiteral("member %1: %2").arg(member).arg(QLatin1String(#condition));     \
    } while (false)

// The seed must be the one last used to fill the context, on whichever side that was done.
QString checkContext(AppContext &context, int seed)
{
    EXPECT(context.getNetworkAccessManager() == fakePointer<QNetworkAccessManager>(seed, 1), 1);
    EXPECT(context.getLogFileWriter() == fakePointer<LogFileWriter>(seed, 2), 2);
    EXPECT(context.getMonitorLogger() == fakePointer<CMonitorLogger>(seed, 5), 5);
    const SysUIData skin = context.getCurrentSkin();
    // skinFlag1 is never assigned by the fill, so finding it set means that the neighbouring
    // flag's value landed in the wrong place.
    EXPECT(skin.themeName == text(seed, 8) && skin.radioDisabledStyle == text(seed, 8)
               && skin.skinFlag2 && !skin.skinFlag1,
           8);
    EXPECT(context.getLoginUserInfo() == fakePointer<LoginUserInfo>(seed, 9), 9);
    EXPECT(context.getValueA() == seed * 100 + 13, 13);
    EXPECT(context.getValueB() == seed * 100 + 15, 15);
    EXPECT(context.getObjectA() == fakePointer<QObject>(seed, 17), 17);
    EXPECT(context.getTranslators() == QList<QTranslator *>({ fakePointer<QTranslator>(seed, 19) }),
           19);
    EXPECT(context.getSessionDb() == fakePointer<QSqlDatabase>(seed, 22), 22);
    // value(0) gives a default-constructed element for an empty list, so a missing entry shows up
    // as a failed comparison and not as an access out of range.
    EXPECT(context.getSkinList().value(0).radioDisabledStyle == text(seed, 8), 23);
    EXPECT(context.getBubblePackList().value(0).packId == text(seed, 24), 24);
    EXPECT(context.getFriendMapA().value(text(seed, 25)).groupid == text(seed, 25), 25);
    EXPECT(context.getFriendMapB().value(text(seed, 26)).friendValue == 26, 26);
    EXPECT(context.getFriendMapC().value(text(seed, 27)).groupid == text(seed, 27), 27);
    EXPECT(context.getHeadImageRequests().contains(text(seed, 28)), 28);
    EXPECT(context.getPresence(text(seed, 29)).padPlatform == 2, 29);
    EXPECT(context.getMucData(text(seed, 30)).maxUsers == seed, 30);
    EXPECT(context.getServiceNumMap().contains(text(seed, 31)), 31);
    EXPECT(context.getMyFriendData().profileText2 == text(seed, 33), 33);
    EXPECT(context.getEmoticonList().value(text(seed, 34)).value(0).requestId == text(seed, 35),
           34);
    EXPECT(context.getCloudEmoticonList().value(text(seed, 35)).requestId == text(seed, 35), 35);
    EXPECT(context.getPromotionEmoticonList().contains(text(seed, 37)), 37);
    EXPECT(context.getTextMapA().value(text(seed, 38)) == text(seed, 38), 38);
    EXPECT(context.getEmoticonGroupMap().value(text(seed, 39)) == QStringList(text(seed, 39)), 39);
    EXPECT(context.getEmoticonCodeList().value(text(seed, 40)) == text(seed, 40), 40);
    EXPECT(context.getEmoticonNameMap().value(text(seed, 41)) == text(seed, 41), 41);
    EXPECT(context.getCodeNameMap().value(seed) == text(seed, 42), 42);
    EXPECT(context.getEmojiCodeMap().value(text(seed, 43)) == seed, 43);
    EXPECT(context.getModifyConfigFile() == fakePointer<CModifyConfigFile>(seed, 44), 44);
    EXPECT(context.isConnected() == (seed % 2 == 1), 45);
    EXPECT(context.getFeatureValue(7) == text(seed, 46), 46);
    // Number 47 has no write of its own: it rests on the one switch stored for 46, with which 7
    // must count as enabled and 11 must not.
    EXPECT(!context.isFeatureEnabled(11) && context.isFeatureEnabled(7), 47);
    EXPECT(context.getPresenceStatus() == seed * 100 + 48, 48);
    EXPECT(context.getAgentDBOperateThread() == fakePointer<AgentDBOperateThread>(seed, 53), 53);
    EXPECT(context.getTextMapB().value(text(seed, 54)) == text(seed, 54), 54);
    EXPECT(context.hasMessageTable(text(seed, 56)), 56);
    // The second half looks for the message table's name among the agent tables, which would
    // expose the two sets being mixed up.
    EXPECT(context.hasAgentTable(text(seed, 57)) && !context.hasAgentTable(text(seed, 56)), 57);
    EXPECT(context.getGrayDownloadUrl() == text(seed, 58), 58);
    EXPECT(context.getGrayUrl() == text(seed, 62), 62);
    EXPECT(context.getGrayVersionSize() == Q_INT64_C(0x100000000) * seed + 63, 63);
    EXPECT(context.getAppTaskMap().value(text(seed, 64)) == text(seed, 64), 64);
    // The lookup must return the stored text behind a "1": "s1m65" comes back as "1s1m65".
    EXPECT(context.lookupTextC(text(seed, 65)) == QStringLiteral("1") + text(seed, 65), 65);
    EXPECT(context.getEnvironmentType() == seed % 4, 66);
    EXPECT(context.getFlagC() == (seed % 2 == 0), 67);
    EXPECT(context.getPendingDelay() == Q_INT64_C(0x100000000) * seed + 68, 68);
    EXPECT(context.isNetworkLimited() == (seed % 2 == 1), 69);
    EXPECT(context.getWorkBenchRoles().value(0).butUrl == text(seed, 70), 70);
    EXPECT(context.findGroupOf(text(seed, 71)) == text(seed, 71), 71);
    EXPECT(context.getScreenPersonSize() == seed * 1000 + 72, 72);
    // Not written by fillContext: 32 and 8 are expected whatever the seed, so the context passed
    // in must still hold them. The zero expected for 76 is of the same kind.
    EXPECT(context.getVoicePersonSize() == 32 && context.getVideoPersonSize() == 8, 73);
    EXPECT(context.getVoiceMicSize() == seed * 1000 + 75, 75);
    EXPECT(context.getLiveTestSecond() == 0, 76);
    EXPECT(context.getBigMeetingPersonSize() == seed * 1000 + 77, 77);
    EXPECT(context.getMultipleVcardList().value(0).mobile == text(seed, 79)
               && context.getMultipleVcardList().value(0).activated,
           79);
    EXPECT(context.getStatisticsLog() == fakePointer<StatisticsLog>(seed, 80), 80);
    EXPECT(context.isPluginLoaded(text(seed, 81)), 81);
    return QString();
}
