/*
 * Tests the CommonFun helpers that build, split and classify chat ids, hand out unique ids, and
 * pick the IP and MAC address that stand for the machine. Every test starts from a new context
 * whose account is u1 at im.example.test, which is why u1 counts as "me" in the expected values.
 * Most tests read their cases from a _data table, while those for unique ids and caching loop,
 * count or use threads. The address tests swap in a list of interfaces through
 * setNetworkInterfaceSource, so their results do not depend on the host, except for the cached MAC
 * address, which is checked against the real interfaces.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/networkinterfaceinfo.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"

#include <QNetworkInterface>
#include <QSet>
#include <QThread>

#include <atomic>
#include <memory>

using Interfaces = QList<NetworkInterfaceInfo>;
// Makes the list storable in a QVariant-like test column; addColumn<Interfaces> and
// QFETCH(Interfaces, ...) do not compile without it.
Q_DECLARE_METATYPE(Interfaces)

namespace {

// An interface as the builders of the tables below describe it.
NetworkInterfaceInfo adapter(const QString &name, const QString &mac, const QStringList &ipv4,
                             bool up = true)
{
    // Starts as a usable interface, so a row has to spell out only what disqualifies it. The up
    // argument also drives running, because no row needs the two to differ.
    NetworkInterfaceInfo info;
    info.name = name;
    info.hardwareAddress = mac;
    info.valid = true;
    info.up = up;
    info.running = up;
    info.canBroadcast = true;
    info.canMulticast = true;
    info.ipv4Addresses = ipv4;
    return info;
}

// Reuses adapter() and then turns off broadcast and sets the loopback flag. It stays up, running
// and able to multicast, so those flags alone do not tell it from a usable adapter.
NetworkInterfaceInfo loopback()
{
    NetworkInterfaceInfo info = adapter(QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"),
                                        { QStringLiteral("127.0.0.1") });
    info.canBroadcast = false;
    info.loopback = true;
    return info;
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a _data slot once before the
// test of the same name. init() and cleanup() surround every row, not just every function, so no
// row sees an account or context changed by another.
class TestCommonFunIds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fullJid_data();
    void fullJid();
    void peerOfSession_data();
    void peerOfSession();
    void pairAndChatIds_data();
    void pairAndChatIds();
    void idKinds_data();
    void idKinds();
    void customerServiceSessions_data();
    void customerServiceSessions();
    void withoutAccount();
    void localMessageIdsAreDistinctAcrossThreads();
    void shortUuids();
    void localIpAddress_data();
    void localIpAddress();
    void interfaceMacAddress_data();
    void interfaceMacAddress();
    void macAddressIsComputedOnce();
    void machineNames();

private:
    // Owns the context that CommonFun reaches through the raw pointer given to setAppContext.
    std::unique_ptr<AppContext> m_context;
    // The context is given the address of this member, so init() resets it in place instead of
    // making a new one.
    LoginUserInfo m_account;
};

// Order matters here: the account is filled before the context gets its address, and the context
// is complete before CommonFun learns of it.
void TestCommonFunIds::init()
{
    m_account = LoginUserInfo();
    m_account.userId = QStringLiteral("u1");
    m_account.xmppDomain = QStringLiteral("im.example.test");
    auto context = std::make_unique<AppContext>();
    context->setLoginUserInfo(&m_account);
    CommonFun::setAppContext(context.get());
    // Assigned last, because this destroys the previous test's context. By now CommonFun already
    // points to the new one, so it is not left with a dangling pointer.
    m_context = std::move(context);
}

void TestCommonFunIds::cleanup()
{
    // Drops the source a test installed. One of them captures a local variable by reference and
    // must not outlive its test; cleanup() also runs when a check has ended the test early.
    CommonFun::setNetworkInterfaceSource({});
}

// The prefixes "room" and "of" put the id on the "c." subdomain, and other ids go to the plain
// domain. The prefix test is case-sensitive, so Room1 is treated as a user. An id that already
// holds an @ comes back unchanged.
void TestCommonFunIds::fullJid_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("jid");
    QTest::newRow("user") << "u2"
                          << "u2@im.example.test";
    QTest::newRow("room") << "room123"
                          << "room123@c.im.example.test";
    QTest::newRow("of room") << "of42"
                             << "of42@c.im.example.test";
    QTest::newRow("has @ already") << "room1@x"
                                   << "room1@x";
    QTest::newRow("Room is a user") << "Room1"
                                    << "Room1@im.example.test";
}

void TestCommonFunIds::fullJid()
{
    QFETCH(QString, id);
    QFETCH(QString, jid);
    QCOMPARE(CommonFun::toFullJid(id), jid);
}

// With u1 logged in, a two-part session gives the part that is not u1. If neither part is u1, the
// first one wins, so a_b gives a. Any other number of parts gives an empty string.
void TestCommonFunIds::peerOfSession_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("peer");
    QTest::newRow("me first") << "u1_u2"
                              << "u2";
    QTest::newRow("me second") << "u0_u1"
                               << "u0";
    QTest::newRow("not me") << "a_b"
                            << "a";
    QTest::newRow("three parts") << "a_b_c"
                                 << "";
    QTest::newRow("no separator") << "u2"
                                  << "";
    // A group session is returned whole. The group check has to come before the split, or these
    // three parts would give an empty string like a_b_c.
    QTest::newRow("group") << "room_7_x"
                           << "room_7_x";
}

void TestCommonFunIds::peerOfSession()
{
    QFETCH(QString, session);
    QFETCH(QString, peer);
    QCOMPARE(CommonFun::getPeerIdFromSessionId(session), peer);
}

// The smaller id goes first, compared by character code and not by alphabet or number: Z (0x5A)
// sorts before a (0x61), and u10 before u2 because 1 is less than 2. Changing this order would
// give existing chats a different id.
void TestCommonFunIds::pairAndChatIds_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("pair");
    QTest::newRow("ordered") << "a"
                             << "b"
                             << "a_b";
    QTest::newRow("reversed") << "b"
                              << "a"
                              << "a_b";
    QTest::newRow("upper case first") << "a"
                                      << "Z"
                                      << "Z_a";
    QTest::newRow("equal") << "x"
                           << "x"
                           << "x_x";
    QTest::newRow("digits before letters") << "u10"
                                           << "u2"
                                           << "u10_u2";
}

void TestCommonFunIds::pairAndChatIds()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, pair);
    // Both argument orders must give the same id, since either side of a chat may build it.
    QCOMPARE(CommonFun::makePairId(a, b), pair);
    QCOMPARE(CommonFun::makePairId(b, a), pair);
    QCOMPARE(CommonFun::makeSessionIdWithMe(a), CommonFun::makePairId(QStringLiteral("u1"), a));

    // A room keeps its own id as chat id, whereas a user is paired with the logged-in account. So
    // u2@x/res loses domain and resource and becomes u1_u2, and u0, which has no domain, sorts
    // before u1 and becomes u0_u1.
    QCOMPARE(CommonFun::makeChatIdFromJid(QStringLiteral("room123@c.x")),
             QStringLiteral("room123"));
    QCOMPARE(CommonFun::makeChatIdFromJid(QStringLiteral("u2@x/res")), QStringLiteral("u1_u2"));
    QCOMPARE(CommonFun::makeChatIdFromJid(QStringLiteral("u0")), QStringLiteral("u0_u1"));
    QCOMPARE(CommonFun::getJidUserPart(QStringLiteral("plain")), QStringLiteral("plain"));
    // The user part ends at the first @, not the last.
    QCOMPARE(CommonFun::getJidUserPart(QStringLiteral("a@b@c")), QStringLiteral("a"));
}

// The kinds differ in how they treat case: group ids match in lower case only, agents in upper
// case only, virtual rooms in both spellings listed, and robots in mixed case too.
void TestCommonFunIds::idKinds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("virtualRoom");
    QTest::addColumn<bool>("customerService");
    QTest::addColumn<bool>("robot");
    QTest::addColumn<bool>("digits");
    QTest::newRow("room") << "room1" << true << false << false << false << false;
    QTest::newRow("Room") << "Room1" << false << false << false << false << false;
    QTest::newRow("of") << "of9" << true << false << false << false << false;
    QTest::newRow("VROOM") << "VROOM1" << false << true << false << false << false;
    // This id contains "room" yet is no group, so the group prefix has to stand at the very start.
    QTest::newRow("vroom") << "vroom1" << false << true << false << false << false;
    QTest::newRow("agent") << "KFCNL2" << false << false << true << false << false;
    QTest::newRow("agent lower case") << "kfcnl2" << false << false << false << false << false;
    QTest::newRow("robot any case") << "ImRoBoT7" << false << false << false << true << false;
    QTest::newRow("digits") << "0123" << false << false << false << false << true;
    // An empty id counts as all digits, as no character in it fails the test. Callers that need a
    // number must check for emptiness themselves.
    QTest::newRow("empty") << "" << false << false << false << false << true;
    QTest::newRow("digits and letter") << "12a" << false << false << false << false << false;
    // Only ASCII digits count. QChar::isDigit() would accept the full-width two, so it cannot
    // replace the check.
    QTest::newRow("full-width digit") << "1２" << false << false << false << false << false;
}

void TestCommonFunIds::idKinds()
{
    QFETCH(QString, id);
    QFETCH(bool, group);
    QFETCH(bool, virtualRoom);
    QFETCH(bool, customerService);
    QFETCH(bool, robot);
    QFETCH(bool, digits);
    QCOMPARE(CommonFun::isGroupChatId(id), group);
    // The paired variants must agree on every row, the empty id included.
    QCOMPARE(CommonFun::isGroupChatIdOf(id), group);
    QCOMPARE(CommonFun::isVirtualRoomId(id), virtualRoom);
    QCOMPARE(CommonFun::isCustomerServiceJid(id), customerService);
    QCOMPARE(CommonFun::isCustomerServiceJidNonEmpty(id), customerService);
    QCOMPARE(CommonFun::isRobotJid(id), robot);
    QCOMPARE(CommonFun::isAllDigits(id), digits);
}

// A customer service session has exactly two parts, one of them an agent id. It is a session "with
// other" when the remaining part is not the logged-in u1, so KFCNL2_u3 qualifies and KFCNL2_u1
// does not.
void TestCommonFunIds::customerServiceSessions_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("customerService");
    QTest::addColumn<bool>("withOther");
    QTest::newRow("three pieces") << "a_b_KFCNL1" << false << false;
    QTest::newRow("agent second") << "u1_KFCNL2" << true << false;
    QTest::newRow("agent first, me") << "KFCNL2_u1" << true << false;
    QTest::newRow("agent first, other") << "KFCNL2_u3" << true << true;
    QTest::newRow("agent second, other") << "u3_KFCNL2" << true << true;
    QTest::newRow("no agent") << "u1_u3" << false << false;
    // Splits into two parts with an agent id second, but the group prefix rules it out.
    QTest::newRow("group") << "room_KFCNL1" << false << false;
}

void TestCommonFunIds::customerServiceSessions()
{
    QFETCH(QString, session);
    QFETCH(bool, customerService);
    QFETCH(bool, withOther);
    QCOMPARE(CommonFun::isCustomerServiceSession(session), customerService);
    QCOMPARE(CommonFun::isCustomerServicePeerSession(session), withOther);
}

void TestCommonFunIds::withoutAccount()
{
    // With no account, the own id and the domain count as empty. The empty id sorts first, giving
    // _u2, and splitting _u2 again takes the empty part as "me" and yields u2.
    m_context->setLoginUserInfo(nullptr);
    QCOMPARE(CommonFun::makeChatIdFromJid(QStringLiteral("u2@x")), QStringLiteral("_u2"));
    QCOMPARE(CommonFun::toFullJid(QStringLiteral("u2")), QStringLiteral("u2@"));
    QCOMPARE(CommonFun::toFullJid(QStringLiteral("room2")), QStringLiteral("room2@c."));
    QCOMPARE(CommonFun::getPeerIdFromSessionId(QStringLiteral("_u2")), QStringLiteral("u2"));
    // One step further: no context at all. The next init() stores a new one.
    CommonFun::setAppContext(nullptr);
    QCOMPARE(CommonFun::getMacAddress(), QString());
    QCOMPARE(CommonFun::makeSessionIdWithMe(QStringLiteral("u2")), QStringLiteral("_u2"));
}

// Eight threads take 5000 ids each at the same time, and the 40000 ids must all differ. A counter
// that is not atomic, or an id built from the clock alone, could repeat under this load.
void TestCommonFunIds::localMessageIdsAreDistinctAcrossThreads()
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    QVector<QStringList> taken(kThreads);
    std::atomic<int> ready { 0 };
    QList<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads << QThread::create([&taken, &ready, t] {
            ++ready;
            // Without this spin the first thread could finish its ids before the last one starts,
            // and the calls would hardly overlap.
            while (ready.load() < kThreads) { } // start together
            for (int i = 0; i < kPerThread; ++i)
                taken[t] << CommonFun::nextLocalMessageId();
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        // QThread::create() leaves the thread to the caller, and a QThread may be deleted only
        // once it has finished, hence the wait before it.
        delete thread;
    }
    QSet<QString> all;
    for (const QStringList &ids : taken) {
        for (const QString &id : ids) {
            QVERIFY(id.startsWith(QLatin1String("impc")));
            all.insert(id);
        }
    }
    // The set drops repeats, so a single duplicate makes the size fall short of 40000.
    QCOMPARE(all.size(), kThreads * kPerThread);
}

void TestCommonFunIds::shortUuids()
{
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString id = CommonFun::createShortUuid();
        // A UUID has 16 bytes, or 128 bits. At 6 bits per base64 character that takes 22
        // characters, once the two padding signs are left off.
        QCOMPARE(id.size(), 22);
        QVERIFY(!id.contains('+') && !id.contains('/') && !id.contains('='));
        // Decoding proves that the text still carries the whole UUID, in RFC 4122 byte order, with
        // its version bits marking it as random.
        const QByteArray bytes
            = QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(bytes.size(), 16);
        QCOMPARE(QUuid::fromRfc4122(bytes).version(), QUuid::Random);
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 500);
}

// An interface is used only if it is up, able to multicast, not the loopback, and has an IPv4
// address. With no such interface the answer is an empty string.
void TestCommonFunIds::localIpAddress_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("address");
    NetworkInterfaceInfo down = adapter("eth0", "AA:BB:CC:00:00:01", { "10.0.0.5" }, false);
    NetworkInterfaceInfo noMulticast = adapter("tun0", "", { "10.8.0.2" });
    noMulticast.canMulticast = false;
    QTest::newRow("loopback and a down adapter") << Interfaces { loopback(), down } << "";
    QTest::newRow("no interfaces") << Interfaces {} << "";
    // The loopback, the down eth0 and tun0 without multicast are passed over. wlan0 is the first
    // to qualify, and its first address is taken; eth1 is not considered.
    QTest::newRow("first usable one")
        << Interfaces { loopback(), down, noMulticast,
                        adapter("wlan0", "AA:BB:CC:00:00:02", { "192.168.1.9", "192.168.1.10" }),
                        adapter("eth1", "AA:BB:CC:00:00:03", { "172.16.0.1" }) }
        << "192.168.1.9";
    // An otherwise usable adapter with no IPv4 address must not end the search with an empty
    // result.
    QTest::newRow("without IPv4 passed over")
        << Interfaces { adapter("eth0", "AA", {}), adapter("eth1", "BB", { "10.1.1.1" }) }
        << "10.1.1.1";
}

void TestCommonFunIds::localIpAddress()
{
    QFETCH(Interfaces, interfaces);
    QFETCH(QString, address);
    // Checks the choice on a plain list first, then the same list through the installed source,
    // which is the path getLocalIpAddress() takes.
    QCOMPARE(CommonFun::chooseLocalIpAddress(interfaces), address);
    CommonFun::setNetworkInterfaceSource([interfaces] { return interfaces; });
    QCOMPARE(CommonFun::getLocalIpAddress(), address);
}

// The first valid interface with both a name and a non-zero address wins, loopback excluded. If
// none has both, the choice falls back to the last valid one.
void TestCommonFunIds::interfaceMacAddress_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("mac");
    NetworkInterfaceInfo invalid = adapter("eth9", "99:99:99:99:99:99", {});
    invalid.valid = false;
    QTest::newRow("none") << Interfaces {} << "";
    QTest::newRow("only invalid") << Interfaces { invalid } << "";
    QTest::newRow("first with name and address")
        << Interfaces { invalid, adapter("", "11:11:11:11:11:11", {}),
                        adapter("eth0", "22:22:22:22:22:22", {}),
                        adapter("eth1", "33:33:33:33:33:33", {}) }
        << "22:22:22:22:22:22";
    // The first has no address and the second no name, so neither qualifies and the fallback takes
    // the second.
    QTest::newRow("last valid when none qualifies")
        << Interfaces { adapter("a", "", {}), adapter("", "44:44:44:44:44:44", {}) }
        << "44:44:44:44:44:44";

    // Linux lists the loopback first, up and named, with a zero address.
    const NetworkInterfaceInfo down = adapter("eth2", "02:AA:BB:CC:DD:01", {}, false);
    const NetworkInterfaceInfo virtualZeros = adapter("veth0", "00:00:00:00:00:00", {});
    const NetworkInterfaceInfo real1 = adapter("eth0", "02:FC:00:00:00:01", { "10.0.0.2" });
    const NetworkInterfaceInfo real2 = adapter("wlan0", "3C:22:FB:10:20:30", { "10.0.1.2" });
    // Eight groups joined by dashes: the zero test has to look at the digits and not compare with
    // one fixed string.
    const NetworkInterfaceInfo dashedZeros = adapter("tun0", "00-00-00-00-00-00-00-00", {});
    QTest::newRow("only loopback") << Interfaces { loopback() } << "";
    QTest::newRow("loopback and zeros only") << Interfaces { loopback(), virtualZeros, dashedZeros }
                                             << "";
    QTest::newRow("loopback, zeros, two real")
        << Interfaces { loopback(), virtualZeros, real1, real2 } << "02:FC:00:00:00:01";
    // A down adapter still names the machine: unplugging a cable must not change it.
    QTest::newRow("loopback, down, zeros, two real")
        << Interfaces { loopback(), down, virtualZeros, real1, real2 } << "02:AA:BB:CC:DD:01";
    // The loopback flag alone excludes it, even with a real-looking address.
    NetworkInterfaceInfo loopbackWithAddress = loopback();
    loopbackWithAddress.hardwareAddress = QStringLiteral("02:00:00:00:00:07");
    QTest::newRow("loopback with an address") << Interfaces { loopbackWithAddress, real2 }
                                              << "3C:22:FB:10:20:30";
    // The fallback must skip the zero address as well, or this later adapter would replace the
    // unnamed real one.
    QTest::newRow("zeros last after unnamed real")
        << Interfaces { adapter("", "44:44:44:44:44:44", {}), virtualZeros }
        << "44:44:44:44:44:44";
}

void TestCommonFunIds::interfaceMacAddress()
{
    QFETCH(Interfaces, interfaces);
    QFETCH(QString, mac);
    QCOMPARE(CommonFun::chooseInterfaceMacAddress(interfaces), mac);
    CommonFun::setNetworkInterfaceSource([interfaces] { return interfaces; });
    QCOMPARE(CommonFun::findInterfaceMacAddress(), mac);
}

void TestCommonFunIds::macAddressIsComputedOnce()
{
    // An address that is not one of this machine's is never cached.
    CommonFun::setNetworkInterfaceSource(
        [] { return Interfaces { adapter("eth0", "FE:ED:FA:CE:00:01", {}) }; });
    // If this call had cached anything, the next one would not ask the source and walks would stay
    // at 0 below.
    QCOMPARE(CommonFun::getMacAddress(), QString());

    int walks = 0;
    // Counts how often the list is fetched while still passing on the host's real interfaces.
    CommonFun::setNetworkInterfaceSource([&walks] {
        ++walks;
        return CommonFun::describeNetworkInterfaces();
    });
    // On the real machine the identity is never the zero address, and it is the
    // address of one of its own interfaces other than the loopback.
    const QString mac = CommonFun::getMacAddress();
    QCOMPARE(walks, 1);
    QVERIFY2(mac != QLatin1String("00:00:00:00:00:00"), qPrintable(mac));
    QStringList ownAddresses;
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
        const QString address = networkInterface.hardwareAddress();
        QString digits = address;
        digits.remove(QLatin1Char(':'));
        // Keeps addresses with at least one non-zero digit. An empty address drops out too, since
        // zero is not less than zero.
        if (!networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack)
            && digits.count(QLatin1Char('0')) < digits.size())
            ownAddresses << address;
    }
    // A host such as a bare container may have no usable address, and then the answer must be
    // empty.
    if (ownAddresses.isEmpty()) {
        QCOMPARE(mac, QString());
        return;
    }
    QVERIFY2(ownAddresses.contains(mac), qPrintable(mac));
    QCOMPARE(CommonFun::getMacAddress(), mac);
    QCOMPARE(CommonFun::getMacAddress(), mac);
    // The two repeated calls were answered from the stored value, so the source was still asked
    // only once.
    QCOMPARE(walks, 1);
}

// Both answers are expected as constants, whichever host runs the test.
void TestCommonFunIds::machineNames()
{
    QVERIFY(!CommonFun::isWindowsServer());
    QVERIFY(CommonFun::isVistaOrLater());
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// its meta-object code would otherwise be missing at link time.
TOVANE_TEST_MAIN(TestCommonFunIds, QCoreApplication)
#include "tst_commonfun_ids.moc"
