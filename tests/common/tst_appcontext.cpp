/*
 * Tests AppContext through its public getters and setters: start values, forwarding to the server
 * settings, feature switches, contact, room and presence maps, table caches, and the release of
 * owned objects. Most cases build a new AppContext, fill it with records marked by a short string,
 * and check which record comes back; the _data slots supply rows to the slot of the same name. A
 * context's contents therefore never pass from one case to the next. The registered database
 * factories and the static counters do, so the order of the slots matters for the last three.
 */
#include "core/appcontext.h"
#include "core/cserversettings.h"
#include "testmain.h"

#include <QNetworkInterface>
#include <QPointer>

// The database module owns these types; the context only stores pointers and
// creates them through the factories that module registers. Stand-ins here.
class BasicInfoDBOperateThread
{
};
class DBMessageOperateThread
{
};
class DuuDBOperateThread
{
};
class SessionDBOperateThread
{
};
class AgentDBOperateThread
{
};
class DBConnectPool
{
public:
    // Number of pools now in existence. It lets releaseConnectPool() tell a real deletion from a
    // pointer that was merely cleared. The stack pool of the earlier case has already been
    // destroyed, so counting starts from 0 there.
    static int alive;
    DBConnectPool() { ++alive; }
    ~DBConnectPool() { --alive; }
};
int DBConnectPool::alive = 0;

using ContextProbe = std::function<QVariant(AppContext &)>;
// Lets a data column hold a function: addColumn and QFETCH need a registered meta-type. Each row
// can then call a different getter.
Q_DECLARE_METATYPE(ContextProbe)

using SwitchMap = QMap<QString, QString>;

namespace {

// Only groupid carries the marker; the other fields keep their defaults. A test reads groupid to
// see which of several records a map returned.
FriendData friendMarked(const QString &marker)
{
    FriendData data;
    data.groupid = marker;
    return data;
}

// The name is derived from the marker, so "r1" gives "r1 room". groupsAndServiceNumbers() uses it
// to see that clearing flags leaves the name alone.
MucData roomMarked(const QString &marker)
{
    MucData room;
    room.roomJid = marker;
    room.roomName = marker + QStringLiteral(" room");
    return room;
}

// The version is left at its default on purpose: selections() expects "-1" from stored and made-up
// records alike.
CServiceNumData serviceMarked(const QString &marker)
{
    CServiceNumData service;
    service.servicecode = marker;
    service.name = marker + QStringLiteral(" service");
    return service;
}

// mobilePlatform is fixed at 2 because an unknown user's record has 0 there, so a 2 proves that
// the stored record came back.
PresenceData presenceMarked(const QString &userId, int show)
{
    PresenceData presence;
    presence.userId = userId;
    presence.pcShow = PresenceData::ePcShowType(show);
    presence.mobilePlatform = 2;
    return presence;
}

} // namespace

class TestAppContext : public QObject
{
    Q_OBJECT

private slots:
    void initialValues_data();
    void initialValues();
    void serverSettingsForwarders();
    void featureEnabled_data();
    void featureEnabled();
    void featureValueUsesTheSwitchNames_data();
    void featureValueUsesTheSwitchNames();
    void featureLimit_data();
    void featureLimit();
    void pluginLoaded();
    void selections_data();
    void selections();
    void presence();
    void contactMapsBAndC();
    void groupsAndServiceNumbers();
    void lookupTextC_data();
    void lookupTextC();
    void findGroupOf_data();
    void findGroupOf();
    void tableCaches();
    void computeMacAddress();
    void releaseObjectA();
    // Factories are process-wide: the cases before registration come first.
    void workersAndPoolBeforeRegistration();
    void workerFactoryCalledOnce();
    void releaseConnectPool();
};

void TestAppContext::initialValues_data()
{
    QTest::addColumn<ContextProbe>("probe");
    QTest::addColumn<QVariant>("expected");

    // Puts the probe last so that the row's lambda can close the call. The probe only runs later,
    // in initialValues(), on that row's own context.
    const auto row = [](const char *name, const QVariant &expected, ContextProbe probe) {
        QTest::newRow(name) << probe << expected;
    };
    row("72 screen persons", qint64(100),
        [](AppContext &c) { return QVariant(c.getScreenPersonSize()); });
    row("73 voice persons", qint64(32),
        [](AppContext &c) { return QVariant(c.getVoicePersonSize()); });
    row("74 video persons", qint64(8),
        [](AppContext &c) { return QVariant(c.getVideoPersonSize()); });
    row("75 voice mics", qint64(16), [](AppContext &c) { return QVariant(c.getVoiceMicSize()); });
    row("76 live test second", qint64(0),
        [](AppContext &c) { return QVariant(c.getLiveTestSecond()); });
    row("77 big meeting", qint64(50),
        [](AppContext &c) { return QVariant(c.getBigMeetingPersonSize()); });
    row("66 environment", 0, [](AppContext &c) { return QVariant(c.getEnvironmentType()); });
    row("45 connected", false, [](AppContext &c) { return QVariant(c.isConnected()); });
    row("48 presence status", 0, [](AppContext &c) { return QVariant(c.getPresenceStatus()); });
    row("63 gray size", qint64(0), [](AppContext &c) { return QVariant(c.getGrayVersionSize()); });
    row("58 gray url empty", QString(),
        [](AppContext &c) { return QVariant(c.getGrayDownloadUrl()); });
    row("32 mac empty", QString(), [](AppContext &c) { return QVariant(c.getMacAddress()); });
    row("8 skin empty", true, [](AppContext &c) { return QVariant(c.getCurrentSkin().isEmpty()); });
    row("9 account null", true,
        [](AppContext &c) { return QVariant(c.getLoginUserInfo() == nullptr); });
    row("18 pool null", true,
        [](AppContext &c) { return QVariant(c.getDBConnectPool() == nullptr); });
    row("17 object null", true, [](AppContext &c) { return QVariant(c.getObjectA() == nullptr); });
    // Until a switch map has been set, a feature counts as on. featureEnabled_data() has more
    // numbers for this state and for the one after a reply.
    row("feature before reply", true,
        [](AppContext &c) { return QVariant(c.isFeatureEnabled(7)); });
    row("81 no plug-ins", false, [](AppContext &c) { return QVariant(c.isPluginLoaded("{x}")); });
}

void TestAppContext::initialValues()
{
    QFETCH(ContextProbe, probe);
    QFETCH(QVariant, expected);

    // A new context for each row, so no getter sees what an earlier row may have changed.
    AppContext context;
    QCOMPARE(probe(context), expected);
}

void TestAppContext::serverSettingsForwarders()
{
    AppContext context;
    // Without a settings object: false and 0, and the setters change nothing.
    context.setServerFlagA(true);
    context.setServerFlagB(true);
    context.setFileTransferMaxSize(7);
    context.setServerSizeB(9);
    QCOMPARE(context.getServerFlagA(), false);
    QCOMPARE(context.getServerFlagB(), false);
    QCOMPARE(context.getFileTransferMaxSize(), qint64(0));
    QCOMPARE(context.getServerSizeB(), qint64(0));

    CServerSettings settings;
    // What was set before this call is dropped, not held back for the settings object: flag B was
    // set to true and reads false, and the sizes read 0 instead of 7 and 9. The true of flag A is
    // the settings object's own default.
    context.setServerSettings(&settings);
    QCOMPARE(context.getServerFlagA(), true);
    QCOMPARE(context.getServerFlagB(), false);
    QCOMPARE(context.getFileTransferMaxSize(), qint64(0));
    QCOMPARE(context.getServerSizeB(), qint64(0));

    // Both flags get the opposite of their present value, so a setter that did nothing would be
    // caught.
    context.setServerFlagA(false);
    context.setServerFlagB(true);
    // Needs more than 32 bits: cut to 32 it would come back as 705032704.
    context.setFileTransferMaxSize(Q_INT64_C(5000000000));
    context.setServerSizeB(2000);
    // Reads the settings object directly, which shows that the setters write through to it and do
    // not keep a copy in the context.
    QCOMPARE(settings.getFlagA(), false);
    QCOMPARE(settings.getFlagB(), true);
    QCOMPARE(settings.getFileTransferMaxSize(), Q_INT64_C(5000000000));
    QCOMPARE(settings.getSizeB(), qint64(2000));
}

void TestAppContext::featureEnabled_data()
{
    QTest::addColumn<bool>("replied");
    QTest::addColumn<SwitchMap>("switches");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("enabled");

    // Before a reply even 1 and 3, which are off after one, and 99 and -1, which name no switch,
    // count as on.
    for (int number : { 1, 3, 7, 99, -1 })
        QTest::addRow("before reply: %d", number) << false << SwitchMap() << number << true;

    // The presence of the name decides, not its value. VOIP with "0", PAN with an empty value and
    // WEIBO_TOPIC with "false" are all on, tested below by the numbers 7, 4 and 0.
    const SwitchMap reply { { "VOIP", "0" },
                            { "PAN", "" },
                            { "WEIBO_TOPIC", "false" },
                            { "Zo-VIDEO-MEETING-BIG-ORDER", "1" },
                            { "MUC_FILE_SIZE", "9" } };
    QTest::newRow("present with 0 counts") << true << reply << 7 << true;
    QTest::newRow("present with empty value") << true << reply << 4 << true;
    QTest::newRow("present with false") << true << reply << 0 << true;
    QTest::newRow("hyphenated 46") << true << reply << 46 << true;
    QTest::newRow("absent switch") << true << reply << 11 << false;
    // The reply does hold MUC_FILE_SIZE, the key from which getFeatureLimit() reads number 1, and
    // yet the number is not an enabled feature.
    QTest::newRow("1 is a limit, not a switch") << true << reply << 1 << false;
    QTest::newRow("3 is a limit, not a switch") << true << reply << 3 << false;
    QTest::newRow("99 outside the table") << true << reply << 99 << false;
    // An empty map is still a reply: it ends the state in which everything is on, so 7 turns from
    // enabled to disabled.
    QTest::newRow("empty reply") << true << SwitchMap() << 7 << false;
}

void TestAppContext::featureEnabled()
{
    QFETCH(bool, replied);
    QFETCH(SwitchMap, switches);
    QFETCH(int, number);
    QFETCH(bool, enabled);

    AppContext context;
    // The call itself marks the reply as received, so the "before reply" rows must leave it out;
    // passing their empty map would turn the result to false.
    if (replied)
        context.setFeatureSwitches(switches);
    QCOMPARE(context.isFeatureEnabled(number), enabled);
}

void TestAppContext::featureValueUsesTheSwitchNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // Whether the value is the one stored under the switch's name; else it
    // is the one stored under the empty name.
    QTest::addColumn<bool>("valueNamed");

    // Here the name is known, but getFeatureValue() does not look under it: with "v41" stored
    // under DUU_MSG the value still comes from the empty name. The rows 48 to 52 behave the same
    // way.
    QTest::newRow("41") << 41 << "DUU_MSG" << false;
    QTest::newRow("42") << 42 << "Zo-VOICE-CONFERENCE-ORDER" << true;
    QTest::newRow("43") << 43 << "IMPORTANT-VOICE-ORDER" << true;
    QTest::newRow("44") << 44 << "Zo-VIDEO-CONFERENCE-ORDER" << true;
    QTest::newRow("45") << 45 << "IMPORTANT-VIDEO-ORDER" << true;
    QTest::newRow("46") << 46 << "Zo-VIDEO-MEETING-BIG-ORDER" << true;
    QTest::newRow("47") << 47 << "FEEDBACK_NEW" << true;
    QTest::newRow("48") << 48 << "REBROADCAST" << false;
    QTest::newRow("49") << 49 << "KEDOC" << false;
    QTest::newRow("50") << 50 << "MEDAL" << false;
    QTest::newRow("51") << 51 << "CALENDAR-FUSE" << false;
    QTest::newRow("52") << 52 << "CALENDAR" << false;
    QTest::newRow("53") << 53 << "ZoTV-SCREEN-CREATE" << true;
    // Has no hyphen, so the underscored spelling equals the name and the test adds no "wrong"
    // entry for it.
    QTest::newRow("34 keeps underscores") << 34 << "Zo_VIDEO_MEETING_BIG_CREATE" << true;
    QTest::newRow("0") << 0 << "WEIBO_TOPIC" << true;
    QTest::newRow("54") << 54 << "ZoTV-SCREEN-JOIN" << true;
    // Past the table's last name: the empty name, as any unknown number.
    QTest::newRow("55, one past the end") << 55 << "" << false;
}

void TestAppContext::featureValueUsesTheSwitchNames()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(bool, valueNamed);

    // The name lookup is static and needs no context or reply. The value does: it is empty until
    // switches are set, although the feature already counts as enabled then.
    QCOMPARE(AppContext::featureSwitchName(number), name);
    AppContext context;
    QCOMPARE(context.getFeatureValue(number), QString());
    // The underscore spellings are never what the switch map holds.
    SwitchMap switches { { name, QStringLiteral("v%1").arg(number) } };
    // A decoy for names with hyphens. For 42 the map also holds "Zo_VOICE_CONFERENCE_ORDER" with
    // the value "wrong", and a lookup by that spelling would return it instead of "v42".
    const QString underscored = QString(name).replace('-', '_');
    if (underscored != name)
        switches.insert(underscored, QStringLiteral("wrong"));
    context.setFeatureSwitches(switches);
    // Nothing is stored under the empty name yet, so rows with valueNamed false get an empty
    // string. Row 55 is the exception: its own name is empty, so "v55" was stored exactly where
    // the lookup goes.
    QCOMPARE(context.getFeatureValue(number),
             valueNamed || name.isEmpty() ? QStringLiteral("v%1").arg(number) : QString());
    // Now the empty name has a value, which the rows with valueNamed false must return. For row 55
    // this replaces "v55" in the map.
    switches.insert(QString(), QStringLiteral("unnamed"));
    context.setFeatureSwitches(switches);
    QCOMPARE(context.getFeatureValue(number),
             valueNamed ? QStringLiteral("v%1").arg(number) : QStringLiteral("unnamed"));
    // The switch test goes by the name all the same.
    QVERIFY(context.isFeatureEnabled(number));
}

void TestAppContext::featureLimit_data()
{
    QTest::addColumn<SwitchMap>("switches");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("limit");

    // The defaults "5" and "20" belong to 1 and 3 alone; another number without a stored value
    // gives an empty string.
    QTest::newRow("1 default") << SwitchMap() << 1 << "5";
    QTest::newRow("3 default") << SwitchMap() << 3 << "20";
    QTest::newRow("other number") << SwitchMap() << 2 << "";
    QTest::newRow("3 stored") << SwitchMap { { "PAN_SIZE", "50" } } << 3 << "50";
    // Each limit has its own key: the 8 stored for number 1 must not serve as the limit of number
    // 3, which keeps its default of 20.
    QTest::newRow("3 without its key") << SwitchMap { { "MUC_FILE_SIZE", "8" } } << 3 << "20";
    QTest::newRow("1 stored") << SwitchMap { { "MUC_FILE_SIZE", "8" } } << 1 << "8";
    // The default depends on the key being absent, not on the value being empty, so a stored empty
    // string is returned as it is.
    QTest::newRow("1 stored empty") << SwitchMap { { "MUC_FILE_SIZE", "" } } << 1 << "";
    QTest::newRow("other number reads the empty name") << SwitchMap { { "", "x" } } << 99 << "x";
}

void TestAppContext::featureLimit()
{
    QFETCH(SwitchMap, switches);
    QFETCH(int, number);
    QFETCH(QString, limit);

    AppContext context;
    // The default rows pass an empty map here, so the defaults hold after a reply too, unlike the
    // enabled state of the switches.
    context.setFeatureSwitches(switches);
    QCOMPARE(context.getFeatureLimit(number), limit);
}

void TestAppContext::pluginLoaded()
{
    AppContext context;
    // The lower-case "core" is needed: toUpper() must give a different string, "{8F1A-CORE}", for
    // the case check below to test anything.
    const QString guid = QStringLiteral("{8F1A-core}");
    context.setPluginLoaded(guid, true);
    // Added a second time so that the single removal at the end can show that no count is kept.
    context.setPluginLoaded(guid, true);
    QVERIFY(context.isPluginLoaded(guid));
    QVERIFY(!context.isPluginLoaded(guid.toUpper()));

    context.setPluginLoaded(QStringLiteral("{other}"), false); // absent: nothing changes
    QVERIFY(context.isPluginLoaded(guid));

    context.setPluginLoaded(guid, false);
    QVERIFY(!context.isPluginLoaded(guid)); // added twice, yet held once
}

void TestAppContext::selections_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("keys");

    // The source holds "b" and "c"; "a" and "z" are unknown.
    QTest::newRow("empty list") << QStringList() << QStringList();
    // Empty ids are skipped and do not produce a record with an empty key.
    QTest::newRow("only empty ids") << QStringList { "", "" } << QStringList();
    QTest::newRow("repeated unknown") << QStringList { "a", "a" } << QStringList { "a" };
    QTest::newRow("stored") << QStringList { "b" } << QStringList { "b" };
    // Six ids become three keys: the empty one is dropped and the repeats of "z" and "b" collapse.
    // The result is a QMap, so its keys are sorted whatever the order of the request.
    QTest::newRow("mixed") << QStringList { "", "z", "b", "z", "a", "b" }
                           << QStringList { "a", "b", "z" };
}

void TestAppContext::selections()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, keys);

    AppContext context;
    context.setFriendMapA({ { "b", friendMarked("B") }, { "c", friendMarked("C") } });
    context.mergeMucDataMap({ { "b", roomMarked("B") }, { "c", roomMarked("C") } });
    context.mergeServiceNumMap({ { "b", serviceMarked("B") }, { "c", serviceMarked("C") } });

    // All three selections follow the same rule: each distinct, non-empty id gets an entry, with
    // the stored record or a default one. Callers can thus look up any id they asked for, but must
    // not take an entry as proof that the id is known.
    const QMap<QString, FriendData> friends = context.selectFriendsA(ids);
    const QMap<QString, MucData> rooms = context.selectMucData(ids);
    const QMap<QString, CServiceNumData> services = context.selectServiceNums(ids);
    QCOMPARE(friends.keys(), keys);
    QCOMPARE(rooms.keys(), keys);
    QCOMPARE(services.keys(), keys);
    for (const QString &key : keys) {
        // Of the ids requested in the rows only "b" is stored. "c" is stored but never requested,
        // so the comparison of the keys would catch it if it slipped in.
        const bool stored = key == QLatin1String("b");
        QCOMPARE(friends.value(key).groupid, stored ? QStringLiteral("B") : QString());
        QCOMPARE(rooms.value(key).roomJid, stored ? QStringLiteral("B") : QString());
        QCOMPARE(rooms.value(key).maxUsers, 1500); // a default record otherwise
        QCOMPARE(services.value(key).servicecode, stored ? QStringLiteral("B") : QString());
        QCOMPARE(services.value(key).version, QStringLiteral("-1"));
    }
}

void TestAppContext::presence()
{
    AppContext context;
    // A user without a stored presence gets a default record that carries the requested id, so the
    // caller can still tell whose it is.
    const PresenceData unknown = context.getPresence(QStringLiteral("u9"));
    QCOMPARE(unknown.userId, QStringLiteral("u9"));
    QCOMPARE(int(unknown.pcShow), 0);
    QCOMPARE(unknown.mobilePlatform, 0);
    QCOMPARE(unknown.padPlatform, 0);

    context.setPresenceMap({ { "u1", presenceMarked("u1", 4) } });
    QCOMPARE(int(context.getPresence(QStringLiteral("u1")).pcShow), 4);

    // An empty request selects nothing; it does not mean all users.
    QVERIFY(context.selectPresences(QStringList()).isEmpty());
    // The empty id is dropped and the repeated "u2" gives a single entry.
    const QMap<QString, PresenceData> selected = context.selectPresences({ "", "u1", "u2", "u2" });
    QCOMPARE(selected.keys(), QStringList({ "u1", "u2" }));
    QCOMPARE(selected.value("u1").mobilePlatform, 2);
    QCOMPARE(selected.value("u2").userId, QStringLiteral("u2")); // unknown: carries the id
    QCOMPARE(int(selected.value("u2").pcShow), 0);

    // After clearing, "u1" is treated like any unknown user: its show value falls from 4 back to
    // 0.
    context.clearPresences();
    QCOMPARE(int(context.getPresence(QStringLiteral("u1")).pcShow), 0);
}

void TestAppContext::contactMapsBAndC()
{
    AppContext context;
    context.updateFriendB("x", friendMarked("ignored"));
    QVERIFY(context.getFriendMapB().isEmpty()); // update never adds
    // put adds or replaces and update only replaces, so the value goes from "1" to "2" to "3"
    // under a single key.
    context.putFriendB("x", friendMarked("1"));
    context.putFriendB("x", friendMarked("2"));
    context.updateFriendB("x", friendMarked("3"));
    QCOMPARE(context.getFriendMapB().value("x").groupid, QStringLiteral("3"));

    context.updateFriendC("y", friendMarked("ignored"));
    QVERIFY(context.getFriendMapC().isEmpty());
    context.putFriendC("y", friendMarked("1"));
    context.putFriendC("z", friendMarked("2"));
    context.updateFriendC("y", friendMarked("4"));
    QCOMPARE(context.getFriendMapC().value("y").groupid, QStringLiteral("4"));
    context.removeFriendC("y");
    QCOMPARE(context.getFriendMapC().keys(), QStringList({ "z" }));
    // An unknown id removes nothing, in contrast to the empty id below.
    context.removeFriendC("absent");
    QCOMPARE(context.getFriendMapC().size(), 1);
    // With "w" the map holds two entries, "z" and "w", so an empty map afterwards shows a full
    // clear and not the removal of a single entry.
    context.putFriendC("w", friendMarked("5"));
    context.removeFriendC(QString());
    QVERIFY(context.getFriendMapC().isEmpty()); // an empty id clears the map
    QCOMPARE(context.getFriendMapB().size(), 1); // the other map is untouched

    // Requests are kept as a list: a repeated id stays in it twice.
    context.addHeadImageRequest("h");
    context.addHeadImageRequest("h");
    QCOMPARE(context.getHeadImageRequests(), QList<QString>({ "h", "h" }));
}

void TestAppContext::groupsAndServiceNumbers()
{
    AppContext context;
    MucData room = roomMarked("r1");
    // All four flags start as true, so the checks after the clear show exactly which two were
    // reset.
    room.isExist = true;
    room.roomFlag1 = true;
    room.isMember = true;
    room.roomFlag2 = true;
    context.mergeMucDataMap({ { "r1", room }, { "r2", roomMarked("r2") } });

    context.clearMucFlags("r1");
    const MucData cleared = context.getMucData("r1");
    QCOMPARE(cleared.isExist, false);
    QCOMPARE(cleared.isMember, false);
    QCOMPARE(cleared.roomFlag1, true); // only the two flags change
    QCOMPARE(cleared.roomFlag2, true);
    QCOMPARE(cleared.roomName, QStringLiteral("r1 room"));

    // Clearing the flags of an unknown room must not create it, as writing through the map's
    // operator[] would.
    context.clearMucFlags("absent");
    QVERIFY(!context.getMucDataMap().contains("absent"));
    // Reading an unknown room gives a default record with an empty roomJid; unlike getPresence(),
    // it does not carry the requested id.
    QVERIFY(context.getMucData("absent").roomJid.isEmpty());

    MucData renamed = roomMarked("r2");
    renamed.roomName = QStringLiteral("new name");
    // A merge keeps "r1", which the new map lacks, replaces the whole "r2" record and adds "r3".
    // Replacing the map outright would lose "r1".
    context.mergeMucDataMap({ { "r2", renamed }, { "r3", roomMarked("r3") } });
    QCOMPARE(context.getMucDataMap().keys(), QStringList({ "r1", "r2", "r3" }));
    QCOMPARE(context.getMucData("r2").roomName, QStringLiteral("new name"));

    context.mergeServiceNumMap({ { "s1", serviceMarked("s1") }, { "s2", serviceMarked("s2") } });
    context.removeServiceNum("s1");
    context.removeServiceNum("absent");
    QCOMPARE(context.getServiceNumMap().keys(), QStringList({ "s2" }));
}

void TestAppContext::lookupTextC_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answer");

    // The first character tells whether the key was found: "2" alone means absent, "1" is followed
    // by the stored text. So an empty text gives "1" and a stored "2" gives "12", and neither can
    // be taken for a missing key.
    QTest::newRow("absent") << "nokey"
                            << "2";
    QTest::newRow("stored x") << "k"
                              << "1x";
    QTest::newRow("stored empty") << "empty"
                                  << "1";
    QTest::newRow("stored 2") << "two"
                              << "12";
}

void TestAppContext::lookupTextC()
{
    QFETCH(QString, key);
    QFETCH(QString, answer);

    AppContext context;
    context.setTextMapC({ { "k", "old" }, { "two", "2" } });
    // Overwrites the "old" set just before, so the row "stored x" expects "1x".
    context.putTextC("k", "x");
    context.putTextC("empty", "");
    QCOMPARE(context.lookupTextC(key), answer);
}

void TestAppContext::findGroupOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");

    // Both groups contain "shared". The map is searched in key order, so "alpha" wins although
    // "beta" is written first in the test's map.
    QTest::newRow("first key in key order") << "shared"
                                            << "alpha";
    QTest::newRow("only in one") << "solo"
                                 << "beta";
    QTest::newRow("case-sensitive") << "Solo"
                                    << "";
    QTest::newRow("nowhere") << "none"
                             << "";
}

void TestAppContext::findGroupOf()
{
    QFETCH(QString, name);
    QFETCH(QString, group);

    AppContext context;
    context.setGroupListMap({ { "beta", { "shared", "solo" } }, { "alpha", { "x", "shared" } } });
    QCOMPARE(context.findGroupOf(name), group);
}

void TestAppContext::tableCaches()
{
    AppContext context;
    QVERIFY(!context.hasMessageTable("msg_a"));
    // Adding the same table twice is allowed and changes nothing; names are compared with their
    // case, so "MSG_A" stays unknown.
    context.addMessageTable("msg_a");
    context.addMessageTable("msg_a");
    QVERIFY(context.hasMessageTable("msg_a"));
    QVERIFY(!context.hasMessageTable("MSG_A"));
    QVERIFY(!context.hasAgentTable("msg_a")); // two separate caches

    context.addAgentTable("agent_1");
    QVERIFY(context.hasAgentTable("agent_1"));
    QVERIFY(!context.hasMessageTable("agent_1"));
}

void TestAppContext::computeMacAddress()
{
    QString real;
    QStringList loopbackAddresses;
    // Finds the first interface, other than a loopback, whose address is neither empty nor all
    // zeros, as one that computeMacAddress() must accept. The loopback addresses are gathered to
    // be refused.
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
        const QString address = networkInterface.hardwareAddress();
        if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            loopbackAddresses << address;
        else if (real.isEmpty() && !address.isEmpty()
                 && address != QLatin1String("00:00:00:00:00:00"))
            real = address;
    }

    // The loopback's address, or zeros, is the same on every machine: never cached.
    AppContext context;
    for (const QString &address : loopbackAddresses) {
        context.computeMacAddress(address);
        QCOMPARE(context.getMacAddress(), QString());
    }
    context.computeMacAddress(QStringLiteral("00:00:00:00:00:00"));
    QCOMPARE(context.getMacAddress(), QString());
    // Skips only here, so the checks on loopback and zero addresses above still run on a machine
    // without a usable interface.
    if (real.isEmpty())
        QSKIP("this machine reports no interface with a hardware address");

    // The trailing "x" makes it longer than a real address, so it cannot match an interface by
    // chance.
    context.computeMacAddress(QStringLiteral("02:00:5E:10:FF:01x")); // no interface has it
    QCOMPARE(context.getMacAddress(), QString());
    context.computeMacAddress(real);
    QCOMPARE(context.getMacAddress(), real);
    context.computeMacAddress(QStringLiteral("02:00:5E:10:FF:01x"));
    QCOMPARE(context.getMacAddress(), real); // a foreign address leaves it unchanged
    // An empty argument does not reset the cached address either.
    context.computeMacAddress(QString());
    QCOMPARE(context.getMacAddress(), real);
}

void TestAppContext::releaseObjectA()
{
    AppContext context;
    context.releaseObjectA(); // nothing stored: nothing happens
    // QPointer becomes null when its object is destroyed, which shows that releaseObjectA()
    // deletes the object and does not just forget it.
    QPointer<QObject> object = new QObject;
    context.setObjectA(object);
    QCOMPARE(context.getObjectA(), object.data());
    context.releaseObjectA();
    QVERIFY(object.isNull());
    QCOMPARE(context.getObjectA(), nullptr);
}

void TestAppContext::workersAndPoolBeforeRegistration()
{
    AppContext context;
    // No factory has been registered in this process yet, so the getters have nothing to create a
    // worker with and return null.
    QCOMPARE(context.getBasicInfoDBOperateThread(), nullptr);
    QCOMPARE(context.getDBMessageOperateThread(), nullptr);
    QCOMPARE(context.getDuuDBOperateThread(), nullptr);
    QCOMPARE(context.getSessionDBOperateThread(), nullptr);
    QCOMPARE(context.getAgentDBOperateThread(), nullptr);

    // Without the database module's deleter the pool is neither freed nor lost.
    DBConnectPool pool;
    // The pool lives on the stack and must not be deleted by the context. The context has to keep
    // the pointer, so that a later release could still free a pool.
    context.setDBConnectPool(&pool);
    // Must come before the call that logs. It also makes the case fail if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no deleter registered"));
    context.releaseDBConnectPool();
    QCOMPARE(context.getDBConnectPool(), &pool);
}

void TestAppContext::workerFactoryCalledOnce()
{
    // Static because the factories stay registered after this function returns, and lambdas
    // without captures can reach only static locals.
    static int created = 0;
    static BasicInfoDBOperateThread basicInfo;
    static SessionDBOperateThread session;
    static SessionDBOperateThread storedSession;
    AppContext::DatabaseFactories factories;
    factories.basicInfoWorker = [] {
        ++created;
        return &basicInfo;
    };
    factories.sessionWorker = [] {
        ++created;
        return &session;
    };
    AppContext::registerDatabaseFactories(factories);

    AppContext context;
    // The first call runs the factory and stores the worker, the second returns the stored one, so
    // the counter stays at 1.
    QCOMPARE(context.getBasicInfoDBOperateThread(), &basicInfo);
    QCOMPARE(context.getBasicInfoDBOperateThread(), &basicInfo);
    QCOMPARE(created, 1);
    QCOMPARE(context.getDuuDBOperateThread(), nullptr); // no factory for it

    // A worker the database layer stored itself is kept; nothing is created.
    context.setSessionDBOperateThread(&storedSession);
    // A session factory is registered, so a getter that ignored the stored worker would return
    // &session and raise the counter to 2.
    QCOMPARE(context.getSessionDBOperateThread(), &storedSession);
    QCOMPARE(created, 1);
}

void TestAppContext::releaseConnectPool()
{
    static int deleted = 0;
    AppContext::DatabaseFactories factories;
    // Counts its calls as well as deleting, so the case can check both that the deleter ran once
    // and that the pool is gone.
    factories.deleteConnectPool = [](DBConnectPool *pool) {
        ++deleted;
        delete pool;
    };
    AppContext::registerDatabaseFactories(factories);

    AppContext context;
    // With no pool stored the deleter is not called at all, not even with null.
    context.releaseDBConnectPool(); // nothing stored
    QCOMPARE(deleted, 0);
    // Allocated with new, since the registered deleter uses delete. Ownership passes to the
    // context, and releasing it must run the deleter once and then clear the pointer.
    context.setDBConnectPool(new DBConnectPool);
    QCOMPARE(DBConnectPool::alive, 1);
    context.releaseDBConnectPool();
    QCOMPARE(deleted, 1);
    QCOMPARE(DBConnectPool::alive, 0);
    QCOMPARE(context.getDBConnectPool(), nullptr);
}

TOVANE_TEST_MAIN(TestAppContext, QCoreApplication)
#include "tst_appcontext.moc"
