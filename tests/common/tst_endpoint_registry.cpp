/*
 * Checks the registry of service addresses, in which an entry holds four values, one for each
 * environment kind: production, SIT, PRE and PREXG. Some tests walk the entry and getter tables
 * and compare counts, schemes, hosts and names with fixed expectations. Others set the kind in
 * m_context, which CommonFun passes on to the getters, and check the value that comes back. The
 * context is registered before the hosts are read once into m_hosts. init() then returns to
 * production before each test function and data row, so a test may leave another kind set.
 */
#include "allocationcounter.h"
#include "constants/endpointregistry.h"
#include "constants/endpointregistrytable.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "endpointcatalogue.h"
#include "registrycheck.h"
#include "testmain.h"

#include <QRegularExpression>

#include <climits>
#include <memory>

using namespace RegistryCheck;
using EndpointRegistry::ValueKind;

namespace {

// Compares names exactly, with case, and returns a pointer into the registry's own table, or
// nullptr for an unknown name. Callers that go on to use the result have to check it first.
const EndpointRegistry::Getter *findGetter(const QString &name)
{
    for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
        if (name == QLatin1String(EndpointRegistry::getters[i].name))
            return &EndpointRegistry::getters[i];
    }
    return nullptr;
}

QString schemeOf(const QString &url)
{
    return splitUrl(url).scheme;
}

// The naming rule of the IM centre getters: "getUrl" and the path's segments
// with upper-case first letters, without slashes, query and ".do".
QString ruleName(const QString &rest)
{
    // "/center/user/search.do" gives "getUrlCenterUserSearch". Only the first letter of a segment
    // changes, so capitals inside a segment are kept.
    QString name = QStringLiteral("getUrl");
    const QString path = rest.section(QLatin1Char('?'), 0, 0);
    // Skipping empty parts lets a double slash pass: "/center/roster//batchCreateRosterItem.do"
    // still gives "getUrlCenterRosterBatchCreateRosterItem". It also avoids reading the first
    // letter of an empty segment.
    for (QString segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment.endsWith(QLatin1String(".do")))
            segment.chop(3);
        name += segment.at(0).toUpper() + segment.mid(1);
    }
    return name;
}

} // namespace

class TestEndpointRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void registryShape();
    void gettersSharingAnEntry_data();
    void gettersSharingAnEntry();
    void schemePatterns();
    void hostRoles_data();
    void hostRoles();
    void hostSharing();
    void nestedUrls();
    void getterNaming();
    void placeholdersLeftUnfilled();
    void kindSelection_data();
    void kindSelection();
    void productionWithoutContext();
    void gettersDoNotAllocate();
    void pathsStoredByteForByte();
    void schemesByKind_data();
    void schemesByKind();
    void hostsByKind();
    void valueEntries();
    void roleHostTables();
    void catalogueRows();

private:
    // Shared by all tests. CommonFun gets its address, so cleanupTestCase() takes it back before
    // this object goes away.
    AppContext m_context;
    std::unique_ptr<HostCheck> m_hosts; // the registry read once, by path and host
};

void TestEndpointRegistry::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    // Built once, since hostRoles() runs for many rows and hostSharing() and nestedUrls() need the
    // same result.
    m_hosts = std::make_unique<HostCheck>();
}

void TestEndpointRegistry::init()
{
    // The context is registered again here because productionWithoutContext() removes it. Setting
    // kind 0 undoes whatever kind the test before has left.
    CommonFun::setAppContext(&m_context);
    m_context.setEnvironmentType(0);
}

void TestEndpointRegistry::cleanupTestCase()
{
    CommonFun::setAppContext(nullptr);
}

void TestEndpointRegistry::registryShape()
{
    // The counts hold each other in place: 398 entries with four values each make 1592 strings,
    // and 389 URLs plus 9 other values make 398 again.
    QCOMPARE(EndpointRegistry::entryCount, 398);
    int strings = 0, urls = 0, values = 0, withoutGetter = 0, twoGetters = 0, named = 0;
    for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[i];
        for (const QArrayData *value : entry.values)
            strings += value != nullptr;
        (entry.kind == ValueKind::Url ? urls : values)++;
        // 14 entries have no getter, which leaves 384 with a first one. The 3 second getters bring
        // the names to 387, the size of the getter table. An entry added to one table but not the
        // other breaks this sum.
        withoutGetter += entry.getters[0] == nullptr;
        twoGetters += entry.getters[1] != nullptr;
        named += (entry.getters[0] != nullptr) + (entry.getters[1] != nullptr);
    }
    QCOMPARE(strings, 1592);
    QCOMPARE(urls, 389);
    QCOMPARE(values, 9);
    QCOMPARE(withoutGetter, 14);
    QCOMPARE(twoGetters, 3);
    QCOMPARE(named, 387);
    QCOMPARE(EndpointRegistry::getterCount, 387);
}

void TestEndpointRegistry::gettersSharingAnEntry_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameEntry");

    // Three getters read another getter's values; four have an equal set of their own.
    QTest::newRow("file list by type") << "getUrlCenterCloudGetFileListByType"
                                       << "getUrlCenterCloudGetFileListByType2" << true;
    QTest::newRow("file list") << "getUrlCenterCloudGetFileList"
                               << "getUrlCenterCloudGetFileList2" << true;
    QTest::newRow("cloud search") << "getUrlCenterCloudSearch"
                                  << "getUrlCenterCloudSearch2" << true;
    QTest::newRow("download url") << "getUrlCenterCloudGetDownloadUrl"
                                  << "getUrlCenterCloudGetDownloadUrl2" << false;
    QTest::newRow("sub app") << "getUrlCenterIappSubApp"
                             << "getUrlCenterIappSubApp2" << false;
    QTest::newRow("unsub app") << "getUrlCenterIappUnsubApp"
                               << "getUrlCenterIappUnsubApp2" << false;
    QTest::newRow("passport login") << "getUrlIdsLogin"
                                    << "getUrlIdsLogin2" << false;
}

void TestEndpointRegistry::gettersSharingAnEntry()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameEntry);

    const EndpointRegistry::Getter *a = findGetter(first);
    const EndpointRegistry::Getter *b = findGetter(second);
    QVERIFY(a && b);
    // The entry is an index into the entry table, so equal indexes mean that both getters read the
    // very same values.
    QCOMPARE(a->entry == b->entry, sameEntry);
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        const QString x = a->text();
        const QString y = b->text();
        QCOMPARE(x, y);
        // Equal text is not enough here. Getters of one entry must return strings over the same
        // character data, while getters with an equal set of their own return the same text from
        // different memory.
        QCOMPARE(x.constData() == y.constData(), sameEntry);
    }
}

void TestEndpointRegistry::schemePatterns()
{
    QMap<QString, int> patterns;
    int https[4] = {}, http[4] = {};
    for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[i];
        // Entries that are no URLs have no scheme and would spoil the counts.
        if (entry.kind != ValueKind::Url)
            continue;
        QStringList schemes;
        for (int kind = 0; kind < 4; ++kind) {
            // The scheme of each kind is kept in order for the pattern and also counted by kind.
            // The count below takes anything but https as http; a different scheme would still
            // show up in the pattern comparison.
            schemes << schemeOf(entry.value(kind));
            (schemes.last() == QLatin1String("https") ? https : http)[kind]++;
        }
        patterns[schemes.join(QLatin1Char(','))]++;
    }
    // The order within a pattern is production, SIT, PRE, PREXG. The six counts add up to the 389
    // URL entries.
    const QMap<QString, int> expected = {
        { "https,https,http,https", 266 }, { "http,http,http,http", 39 },
        { "https,http,http,http", 38 },    { "https,https,https,https", 29 },
        { "https,http,http,https", 11 },   { "https,https,http,http", 6 },
    };
    QCOMPARE(patterns, expected);
    // These follow from the patterns above. For production, all but the 39 entries with http
    // throughout use https, which gives 350; for PRE only the 29 with https throughout do. In each
    // column https and http together make 389.
    const int expectedHttps[4] = { 350, 301, 29, 306 };
    const int expectedHttp[4] = { 39, 88, 360, 83 };
    for (int kind = 0; kind < 4; ++kind) {
        QCOMPARE(https[kind], expectedHttps[kind]);
        QCOMPARE(http[kind], expectedHttp[kind]);
    }
}

void TestEndpointRegistry::hostRoles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("entries");

    // The counts of these rows add up to 389. Moving an entry to another host role therefore
    // changes two rows, and a new URL entry also changes the total in hostRoles().
    const QList<QPair<const char *, int>> roles = {
        { "imcenter", 308 },       { "passport", 26 },
        { "workbench-api", 19 },   { "monitor-upload", 5 },
        { "workbench-portal", 4 }, { "log-submission", 3 },
        { "workbench-menu", 3 },   { "sso", 3 },
        { "client-download", 4 },  { "face-recognition", 2 },
        { "calendar", 2 },         { "online-office", 2 },
        { "object-storage", 2 },   { "office-automation", 2 },
        { "enterprise-admin", 1 }, { "verification-code", 1 },
        { "mobile-passport", 1 },  { "search-engine", 1 },
    };
    for (const auto &role : roles)
        QTest::newRow(role.first) << QString::fromLatin1(role.first) << role.second;
}

void TestEndpointRegistry::hostRoles()
{
    QFETCH(QString, role);
    QFETCH(int, entries);

    const HostCheck &check = *m_hosts;
    // A role that is not in the map gives 0, so a misspelt or vanished role fails here.
    QCOMPARE(check.entriesPerRole().value(role), entries);
    int total = 0;
    for (int count : check.entriesPerRole())
        total += count;
    // Since the rows also add up to 389, this total leaves no room for entries under a role that
    // has no row.
    QCOMPARE(total, 389);
}

void TestEndpointRegistry::hostSharing()
{
    const HostCheck &check = *m_hosts;
    // The collected errors are printed one to a line, so a single run shows all of them.
    QVERIFY2(check.sharingErrors().isEmpty(), qPrintable(check.sharingErrors().join('\n')));
    // Every role of the matrix showed its hosts.
    for (const char *role : { "imcenter", "passport", "sso", "customer-service", "honour-pages",
                              "ticket-pages", "mail-site", "screen-share", "bare-server",
                              "bare-server/second", "map-service", "map-service-second" })
        QVERIFY2(!check.host(QString::fromLatin1(role), PRD).isEmpty(), role);
    // Only PRE and PREXG are asked for a separate sampling host; hostsByKind() shows that
    // production and SIT send samples to the same host as crash reports.
    for (int kind : { PRE, PREXG })
        QVERIFY(!check.host(QStringLiteral("monitor-upload/sampling"), kind).isEmpty());
}

void TestEndpointRegistry::nestedUrls()
{
    const HostCheck &check = *m_hosts;
    // The errors were gathered when m_hosts was built, so this only reports them.
    QVERIFY2(check.nestedErrors().isEmpty(), qPrintable(check.nestedErrors().join('\n')));
}

void TestEndpointRegistry::getterNaming()
{
    int checked = 0;
    for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
        const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[getter.entry];
        const QString name = QString::fromLatin1(getter.name);
        const UrlParts url = splitUrl(entry.value(PRD));
        // The naming rule covers the paths under "/center/" only. The production value is used for
        // the test, so each getter is judged by one path.
        if (entry.kind != ValueKind::Url || !url.rest.startsWith(QLatin1String("/center/")))
            continue;
        // The second getters of an endpoint carry "2" after their namesake's name.
        if (name.endsWith(QLatin1Char('2')) && findGetter(name.chopped(1)))
            continue;
        QCOMPARE(name, ruleName(url.rest));
        ++checked;
    }
    // 291 names must have been compared. Without this count the test would still pass if the
    // conditions above skipped every getter. The 6 agrees with the six pairs in
    // gettersSharingAnEntry_data() whose names begin with "getUrlCenter".
    QCOMPARE(checked, 163 + 134 - 6);
}

void TestEndpointRegistry::placeholdersLeftUnfilled()
{
    // Matches %1 or %2 unless a hexadecimal digit follows, so percent-encoded characters are left
    // out. In "%3d%1%26" only the middle "%1" matches: "%26" is an encoded ampersand.
    static const QRegularExpression placeholder(QStringLiteral("%[12](?![0-9A-Fa-f])"));
    QStringList carrying;
    for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
        const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
        for (int kind = 0; kind < 4; ++kind) {
            if (EndpointRegistry::entries[getter.entry].value(kind).contains(placeholder)) {
                carrying << QString::fromLatin1(getter.name);
                // One kind with a placeholder is enough, and stopping here lists a getter once.
                // The comparison below also depends on the order of the getter table.
                break;
            }
        }
    }
    QCOMPARE(carrying,
             (QStringList { "getUrlCenterLivev2UploadReplay", "getUrlIdsOauth20AuthorizeAppClient",
                            "getUrlResRoamingMessages", "getUrlCalendarExecuteNewCalendarForPC" }));

    // The getters hand the placeholders on in each kind, and filling them is left to the caller.
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        QVERIFY(
            getUrlCenterLivev2UploadReplay().endsWith(QLatin1String("/uploadReplay.do?roomId=%1")));
        QVERIFY(getUrlResRoamingMessages().endsWith(QLatin1String("/?sessionId=%1")));
        QVERIFY(getUrlIdsOauth20AuthorizeAppClient().contains(QLatin1String("imUserIds%3d%1%26")));
        const QString calendar = getUrlCalendarExecuteNewCalendarForPC();
        QVERIFY(calendar.endsWith(QLatin1String("?roomName=%1&imUserIds=%2")));
        // Both values go into one arg() call, which replaces the marks in a single pass. With two
        // calls in a row, a room name containing "%2" would itself be taken for a mark.
        QVERIFY(calendar.arg(QStringLiteral("room7"), QStringLiteral("u1,u2"))
                    .endsWith(QLatin1String("?roomName=room7&imUserIds=u1,u2")));
    }
}

void TestEndpointRegistry::kindSelection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("valueIndex");

    QTest::newRow("production") << 0 << 0;
    QTest::newRow("SIT") << 1 << 1;
    QTest::newRow("PRE") << 2 << 2;
    QTest::newRow("PREXG") << 3 << 3;
    // Values outside 0 to 3 must fall back to production. The rows take the nearest ones on both
    // sides and the two ends of the int range, where index arithmetic could go wrong.
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("INT_MIN") << INT_MIN << 0;
    QTest::newRow("INT_MAX") << INT_MAX << 0;
}

void TestEndpointRegistry::kindSelection()
{
    QFETCH(int, kind);
    QFETCH(int, valueIndex);

    m_context.setEnvironmentType(kind);
    for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
        const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
        const QString expected = EndpointRegistry::entries[getter.entry].value(valueIndex);
        // A getter has either a text function or a number function. For a number, the stored text
        // is converted before the comparison.
        if (getter.text)
            QCOMPARE(getter.text(), expected);
        else
            QCOMPARE(getter.number(), expected.toLongLong());
    }
    // The four values of an IM centre entry differ, so the right one was read.
    const EndpointRegistry::Getter *search = findGetter(QStringLiteral("getUrlCenterUserSearch"));
    QVERIFY(search);
    // If the four values were equal, the loop above would pass for any kind. Four different
    // strings show that at least this entry can tell the kinds apart.
    QSet<QString> distinct;
    for (int k = 0; k < 4; ++k)
        distinct.insert(EndpointRegistry::entries[search->entry].value(k));
    QCOMPARE(distinct.size(), 4);
}

void TestEndpointRegistry::productionWithoutContext()
{
    // Starting in PRE makes a remembered kind visible: without a context the getter must return
    // the production value and not the PRE one read just before.
    m_context.setEnvironmentType(2);
    const QString pre = getUrlCenterUserSearch();
    CommonFun::setAppContext(nullptr);
    QCOMPARE(CommonFun::getEnvironmentType(), 0);
    QCOMPARE(getUrlCenterUserSearch(),
             EndpointRegistry::entries[findGetter(QStringLiteral("getUrlCenterUserSearch"))->entry]
                 .value(PRD));
    // Confirms that the two values differ, so the comparison above says something.
    QVERIFY(getUrlCenterUserSearch() != pre);
}

void TestEndpointRegistry::gettersDoNotAllocate()
{
    if (!TestSupport::AllocationCounter::isAvailable())
        QSKIP("allocations are counted in sanitizer builds only");
    // The results are added up so that each call has a use, and the sums show afterwards that the
    // getters returned something.
    qint64 sum = 0;
    int length = 0;
    TestSupport::AllocationCounter counter;
    // Besides the four kinds, 4 and -1 take the path that falls back to production, which must not
    // allocate either.
    for (int kind : { 0, 1, 2, 3, 4, -1 }) {
        m_context.setEnvironmentType(kind);
        for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
            const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
            if (getter.text)
                length += getter.text().size();
            else
                sum += getter.number();
        }
    }
    // The count is read into a variable first, so that nothing done by the check macros is
    // counted.
    const quint64 allocations = counter.count();
    QCOMPARE(allocations, quint64(0));
    QVERIFY(length > 0 && sum > 0);

    // The counter does see allocations.
    counter.reset();
    // Building a number string and joining it to another needs heap memory. If the counter still
    // stood at zero, the check above would prove nothing.
    const QString text = QString::number(sum) + getUrlCenterUserSearch();
    QVERIFY(counter.count() > 0);
    QVERIFY(!text.isEmpty());
}

void TestEndpointRegistry::pathsStoredByteForByte()
{
    // An entry no getter reads keeps the question mark it ends with.
    int pubMsgInfo = -1;
    // The entry has no getter to look it up by, so it is found by its path. The index stays -1 if
    // the path is missing, which the check after the loop catches before it is used.
    for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
        if (EndpointRegistry::entries[i].value(PRD).contains(QLatin1String("/getPubMsgInfo.do")))
            pubMsgInfo = i;
    }
    QVERIFY(pubMsgInfo >= 0);
    QVERIFY(!EndpointRegistry::entries[pubMsgInfo].getters[0]);
    for (int kind = 0; kind < 4; ++kind)
        QCOMPARE(splitUrl(EndpointRegistry::entries[pubMsgInfo].value(kind)).rest,
                 QStringLiteral("/center/pampClient/getPubMsgInfo.do?"));

    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        // The double slash is part of the stored path and must not be tidied away. The three paths
        // after it have no ".do" ending, and none may be added.
        QCOMPARE(splitUrl(getUrlCenterRosterBatchCreateRosterItem()).rest,
                 QStringLiteral("/center/roster//batchCreateRosterItem.do"));
        QCOMPARE(splitUrl(getUrlCenterAuth()).rest, QStringLiteral("/center/auth"));
        QCOMPARE(splitUrl(getUrlCenterLiveJoin()).rest, QStringLiteral("/center/live/join"));
        QCOMPARE(splitUrl(getUrlCenterMeetingJoin()).rest, QStringLiteral("/center/meeting/join"));
        QCOMPARE(splitUrl(getUrlCenterHandshake()).rest, QStringLiteral("/center/handshake.do"));
        // Only the SIT value has the double slash after "/calendar". The query is cut off first,
        // since placeholdersLeftUnfilled() checks it.
        QCOMPARE(splitUrl(getUrlCalendarExecuteNewCalendarForPC()).rest.section('?', 0, 0),
                 kind == SIT ? QStringLiteral("/calendar//execute/newCalendarForPC.htm")
                             : QStringLiteral("/calendar/execute/newCalendarForPC.htm"));
    }
}

void TestEndpointRegistry::schemesByKind_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("schemes");

    QTest::newRow("user search") << "getUrlCenterUserSearch"
                                 << "https,https,http,https";
    QTest::newRow("to-do") << "getUrlCenterTodoCreateRoomToDo"
                           << "https,https,https,https";
    QTest::newRow("later") << "getUrlCenterLaterCreate"
                           << "http,http,http,http";
    QTest::newRow("medal") << "getUrlCenterMedalGetAllMedalsByPage"
                           << "https,https,https,https";
    QTest::newRow("emoji pack") << "getUrlCenterEmojiPacketGetEmojiPacketList"
                                << "http,http,http,http";
    QTest::newRow("user source") << "getUrlCenterAgentGetUserSource"
                                 << "https,http,http,http";
    QTest::newRow("agent reply") << "getUrlCenterAgentAddAgentQuickReply"
                                 << "https,https,http,https";
    QTest::newRow("live join") << "getUrlCenterLiveJoin"
                               << "https,https,http,https";
    QTest::newRow("live push") << "getUrlCenterLiveChangePush"
                               << "https,http,http,http";
    QTest::newRow("workbench api") << "getUrlMdmobileAdminWorkbenchAddApp"
                                   << "https,https,https,https";
    QTest::newRow("sms code") << "getUrlIdsCheckSmsVerifyCode"
                              << "https,http,http,https";
    QTest::newRow("eadmin sign-in") << "getUrlIdsLoginEadmin"
                                    << "https,https,http,https";
}

void TestEndpointRegistry::schemesByKind()
{
    QFETCH(QString, getter);
    QFETCH(QString, schemes);

    const EndpointRegistry::Getter *g = findGetter(getter);
    // Stops at a name that is not in the table before the pointer is used in the loop.
    QVERIFY(g);
    QStringList actual;
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        // The value is read through the getter and not from the entry, so the choice by
        // environment kind is checked along with the scheme.
        actual << schemeOf(g->text());
    }
    QCOMPARE(actual.join(','), schemes);
}

void TestEndpointRegistry::hostsByKind()
{
    // Sets the kind and then calls the getter, so two kinds can be compared in one line. The kind
    // of the last call stays set, which is why each check goes through this helper. The text is
    // returned by value and does not change when the kind does.
    auto at = [this](int kind, QString (*getter)()) {
        m_context.setEnvironmentType(kind);
        return getter();
    };
    auto hostAt = [&](int kind, QString (*getter)()) { return splitUrl(at(kind, getter)).host; };

    // SIT signs on at PRE's single-sign-on host, over https.
    QCOMPARE(hostAt(SIT, getUrlIdsNeedVerifyCode), hostAt(PRE, getUrlIdsNeedVerifyCode));
    QCOMPARE(schemeOf(at(SIT, getUrlIdsNeedVerifyCode)), QStringLiteral("https"));
    // Within SIT the single-sign-on host is a different one from the host of the passport login.
    QVERIFY(hostAt(SIT, getUrlIdsNeedVerifyCode) != hostAt(SIT, getUrlIdsLogin));

    // SIT's send-to entry is the online-office page itself.
    const QString sendTo = at(SIT, getUrlIdsOauth20AuthorizeIm03Sendto);
    // The host is taken from another getter of the same kind, so the check holds the two addresses
    // together without naming the host.
    QCOMPARE(sendTo, QStringLiteral("http://%1/#/im/sendto").arg(hostAt(SIT, getUrlWdImCopyto)));

    // PRE returns PREXG's honour pages sign-in unchanged.
    QCOMPARE(at(PRE, getUrlIdsToolAuthorizeEncoded), at(PREXG, getUrlIdsToolAuthorizeEncoded));
    // SIT has a value of its own, so the equality above is not simply one address for all kinds.
    QVERIFY(at(SIT, getUrlIdsToolAuthorizeEncoded) != at(PREXG, getUrlIdsToolAuthorizeEncoded));

    // The workbench portal pages of PREXG are PRE's.
    for (auto getter : { getUrlEwpMobileIndexPortal, getUrlEwpMobileMdFavouriteGetFavourite,
                         getUrlEwpMobileMenuIndexPortal, getUrlEwpMobileMenuIndexSearch })
        QCOMPARE(at(PREXG, getter), at(PRE, getter));

    // SIT reports to PREXG's SDK host; samples go to a second pair in PRE and PREXG.
    for (auto beacon : { getUrlBusinessErrorSDK4Json, getUrlCrashSDK, getUrlCustomSDK,
                         getUrlPerfSDK, getUrlHttpSampling })
        QCOMPARE(hostAt(SIT, beacon), hostAt(PREXG, getUrlCrashSDK));
    for (int kind : { PRE, PREXG }) {
        QVERIFY(hostAt(kind, getUrlHttpSampling) != hostAt(kind, getUrlCrashSDK));
        // Performance reports stay on the crash host in both kinds; only the samples are sent
        // elsewhere.
        QCOMPARE(hostAt(kind, getUrlPerfSDK), hostAt(kind, getUrlCrashSDK));
    }
    QVERIFY(hostAt(PRE, getUrlHttpSampling) != hostAt(PREXG, getUrlHttpSampling));
    // Production has no separate sampling host.
    QCOMPARE(hostAt(PRD, getUrlHttpSampling), hostAt(PRD, getUrlCrashSDK));
}

void TestEndpointRegistry::valueEntries()
{
    const QString argument = QStringLiteral("mailto:someone@example.test");
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        QCOMPARE(getOauthClientIdIm01(), QStringLiteral("im_01"));
        // The service has no address for clearing notices in any environment.
        QVERIFY(getUrlClearNotice().isEmpty());
        // With the kinds numbered 0 to 3, "kind >= PRE" takes in PRE and PREXG, which use 9998.
        // Production and SIT use 80.
        QCOMPARE(getScreenSharePort(), kind >= PRE ? qint64(9998) : qint64(80));
        QCOMPARE(getUpgradeServerPort(), 80);
        // An argument and an empty one give the same address, so the argument has no influence on
        // the result.
        QCOMPARE(getUrlOaRoot(argument), getUrlOaRoot(QString()));
        // The value is a bare host: no scheme, path or port may be in it, and the port comes from
        // getScreenSharePort().
        QVERIFY(!getScreenShareHost().contains(QLatin1Char('/')));
        QVERIFY(!getScreenShareHost().contains(QLatin1Char(':')));

        // Only the pre-signed object URL names a port: ":80", over https too.
        for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
            const EndpointRegistry::Entry &entry = EndpointRegistry::entries[i];
            if (entry.kind != ValueKind::Url)
                continue;
            // An entry may have no getter, so the first name is tested for null before qstrcmp()
            // compares it.
            const bool presigned
                = entry.getters[0] && qstrcmp(entry.getters[0], "getUrlLumexImsrvVessaObject") == 0;
            QCOMPARE(splitUrl(entry.value(kind)).port,
                     presigned ? QStringLiteral("80") : QString());
        }
        const UrlParts presigned = splitUrl(getUrlLumexImsrvVessaObject());
        QCOMPARE(presigned.scheme, kind == PRE ? QStringLiteral("http") : QStringLiteral("https"));
        // Checks the shape of the path and query and not their values: a 64-character file name,
        // then the parameters in this fixed order. The anchors at both ends leave no room for
        // anything extra.
        QVERIFY(QRegularExpression(
                    QStringLiteral(
                        "^/lumex/imsrvVessa/[A-Za-z0-9]{64}\\.txt\\?VESSAAccessKeyId=[A-Z0-9]{16}"
                        "&Expires=[0-9]+&Signature=[A-Za-z0-9%]+&zavAccessKeyId=0$"))
                    .match(presigned.rest)
                    .hasMatch());
    }
    // SIT and PREXG share one object URL, character for character.
    m_context.setEnvironmentType(SIT);
    const QString sit = getUrlLumexImsrvVessaObject();
    m_context.setEnvironmentType(PREXG);
    QCOMPARE(getUrlLumexImsrvVessaObject(), sit);
}

void TestEndpointRegistry::catalogueRows()
{
    // Each URL entry once, by its getters, or by its path where none reads it.
    QMultiMap<QString, int> byKey;
    // Builds an index of the URL entries that the rows below use up one by one. It is a multimap
    // because entries without a getter are filed under their path, and two of them may have the
    // same one.
    for (int i = 0; i < EndpointRegistry::entryCount; ++i) {
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[i];
        if (entry.kind != ValueKind::Url)
            continue;
        // With two getters the key is "first,second", in the order of the entry, and the catalogue
        // row has to list them the same way.
        QString key = QString::fromLatin1(entry.getters[0] ? entry.getters[0] : "");
        if (entry.getters[1])
            key += QLatin1Char(',') + QLatin1String(entry.getters[1]);
        if (key.isEmpty())
            key = splitUrl(entry.value(PRD)).rest.section(QLatin1Char('?'), 0, 0);
        byKey.insert(key, i);
    }
    const auto pathOf
        = [](const QString &url) { return splitUrl(url).rest.section(QLatin1Char('?'), 0, 0); };
    for (const EndpointCatalogue::Row &row : EndpointCatalogue::rows) {
        const QString getters = QString::fromLatin1(row.getters);
        const QString key = getters.isEmpty() ? QString::fromLatin1(row.path) : getters;
        // This check must come before take(), which returns 0 for a missing key, and 0 is the
        // index of a real entry.
        QVERIFY2(byKey.contains(key), qPrintable(key));
        // take() also removes the entry, so a second row with the same key needs a second entry.
        // Among equal keys it returns the one inserted last, so entries sharing a path are matched
        // to their rows in reverse order.
        const EndpointRegistry::Entry &entry = EndpointRegistry::entries[byKey.take(key)];
        QStringList schemes;
        for (int kind = 0; kind < 4; ++kind) {
            const QString url = entry.value(kind);
            schemes << schemeOf(url);
            // A row may give SIT a path of its own; the other three kinds are compared with the
            // common path.
            QString expected
                = QString::fromLatin1(kind == SIT && row.sitPath ? row.sitPath : row.path);
            QString actual = pathOf(url);
            // A path ending in "*" fixes only its beginning. The star is dropped and the actual
            // path is cut to the same length, so a row "/a/b*" accepts "/a/bcd".
            if (expected.endsWith(QLatin1Char('*'))) {
                expected.chop(1);
                actual.truncate(expected.size());
            }
            QVERIFY2(
                actual == expected,
                qPrintable(QStringLiteral("%1 in kind %2: %3").arg(key).arg(kind).arg(actual)));
        }
        QVERIFY2(schemes.join(QLatin1Char(',')) == QLatin1String(row.schemes),
                 qPrintable(key + QLatin1String(": ") + schemes.join(QLatin1Char(','))));
    }
    // Anything left over is a URL entry without a catalogue row. Together with the check for
    // missing keys, this makes rows and entries match one to one.
    QVERIFY2(byKey.isEmpty(), qPrintable(QStringList(byKey.keys()).join(QLatin1Char(' '))));
}

// roleHostTables() may be defined after this line, since the class has already declared it.
TOVANE_TEST_MAIN(TestEndpointRegistry, QCoreApplication)
void TestEndpointRegistry::roleHostTables()
{
    // Each role's hosts by kind, as the registry's own getters resolve them.
    QMap<QString, QStringList> roles;
    for (int row = 0; row < EndpointRegistry::roleHostCount; ++row) {
        const EndpointRegistry::RoleHosts &entry = EndpointRegistry::roleHosts[row];
        QStringList hosts;
        for (const char *host : entry.hosts)
            hosts << QString::fromLatin1(host);
        // insert() would silently replace the hosts of a role listed twice, so a repeated role has
        // to fail first.
        QVERIFY2(!roles.contains(QLatin1String(entry.role)), entry.role);
        roles.insert(QString::fromLatin1(entry.role), hosts);
    }
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        // The table and the getters must agree in each kind. The passport host is cut out of the
        // login URL, while the map service getter returns its host directly.
        QCOMPARE(roles.value("passport").value(kind), QUrl(getUrlIdsLogin()).host());
        QCOMPARE(roles.value("map-service").value(kind), getMapServiceHost());
    }
    m_context.setEnvironmentType(0);
    // The popup roles: PRE takes PREXG's host of the first, SIT's of the second.
    const QStringList popup = roles.value("popup-window");
    // at() needs a valid index, so the size is checked before single hosts are read. The positions
    // are the kinds: 0 production, 1 SIT, 2 PRE, 3 PREXG.
    QCOMPARE(popup.size(), 4);
    QCOMPARE(popup.at(2), popup.at(3));
    QVERIFY(popup.at(0) != popup.at(1) && popup.at(1) != popup.at(3));
    const QStringList second = roles.value("popup-window-second");
    QCOMPARE(second.size(), 4);
    QCOMPARE(second.at(2), second.at(1));
    // For the second popup role, SIT, PRE and PREXG all use one host.
    QCOMPARE(second.at(3), second.at(1));

    // The service's own hosts: every role's but the outside search engine's
    // and map services', each once and sorted.
    QStringList own;
    for (int index = 0; index < EndpointRegistry::ownHostCount; ++index)
        own << QString::fromLatin1(EndpointRegistry::ownHosts[index]);
    QStringList sorted = own;
    sorted.sort();
    sorted.removeDuplicates();
    // The sorted copy without duplicates equals the list only if the list was already in order and
    // had no repeats.
    QCOMPARE(own, sorted);
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        // Cuts a role such as "bare-server/second" down to "bare-server", so a variant is judged
        // by its main role.
        const QString base = it.key().section(QLatin1Char('/'), 0, 0);
        const bool outside = base == QLatin1String("search-engine")
                || base == QLatin1String("map-service") || base == QLatin1String("map-service-second");
        // The comparison works both ways: the host of an outside role must be missing from the
        // list, and the host of any other role must be in it. A host used by both sorts of role
        // would therefore fail.
        for (const QString &host : it.value())
            QVERIFY2(own.contains(host) != outside, qPrintable(it.key() + ' ' + host));
    }
}

#include "tst_endpoint_registry.moc"
