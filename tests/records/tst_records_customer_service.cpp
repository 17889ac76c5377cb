/*
 * These data-driven Qt tests feed JSON fixtures to CServiceNumData and compare the result with a
 * default-constructed record, so a row names just the members that reading is expected to change.
 * Other tests call the channel and menu readers directly on a record that already holds data, to
 * fix what is replaced, what is appended and what is left alone. One test binds texts that were
 * read into an in-memory SQLite table to tell empty strings from NULL. The last ones pin down icon
 * paths, comparison operators and default values, on which the expected lists of the JSON rows
 * also depend.
 */
#include "recordkit.h"
#include "testmain.h"

#include "core/commonfun.h"
#include "json/jsonaccess.h"
#include "pinyin/cchcharactertopp.h"
#include "records/services/agentdata.h"
#include "records/services/cservicenumdata.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace RecordKit;

// The service-number, channel and menu readers and the customer-service
// records' icon and equality rules.
class TestRecordsCustomerService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs the test once per
    // row, so the two must be renamed together. A test fetches columns by the names given to
    // addColumn, with matching types.
    void readJson_data();
    void readJson();
    void missingTextsBindAsEmpty();
    void channelReplacesTheOneHeld();
    void menuText_data();
    void menuText();
    void deepMenu();
    void icons_data();
    void icons();
    void equality();
};

namespace {

// Parses a fixture and ends the program through qFatal if it is malformed, so a typo in a test
// string can't pass for a reader that ignores its input.
Json::Value json(const QString &text)
{
    Json::Value value;
    if (!JsonAccess::parse(text, &value))
        qFatal("fixture is not JSON: %s", qPrintable(text));
    return value;
}

// The picture a service gets when its icon is empty. Both the JSON rows and the icon rows expect
// it.
const char *const kServicePicture = "Resources/images/FriendDetail/ic_portrait_server_90.png";

} // namespace

void TestRecordsCustomerService::readJson_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("members");

    // Reading a service that has no icon still sets photoPath to the service picture, which a
    // default record doesn't have. The entry is therefore put in front of the expected members of
    // most rows.
    const QStringList icon = { QStringLiteral("photoPath=\"%1\"").arg(kServicePicture) };
    // Pass false for readsIcon when the default picture is not expected: either the row supplies
    // its own icon or nothing is read at all.
    const auto row = [&icon](const char *name, const char *text, const QStringList &members,
                             bool readsIcon = true) {
        QTest::newRow(name) << QString::fromUtf8(text)
                            << (readsIcon ? icon : QStringList()) + members;
    };
    // The number 1 for isInteractive is expected as true. namePY has no JSON field of its own: it
    // is derived from the name, "News" giving "news".
    row("service without channel",
        R"({"iServiceCode":"S1","name":"News","description":"d","subType":2,"isSub":true,)"
        R"("isInteractive":1,"subject":"sub","contactWay":"cw","fold":true,"status":3,)"
        R"("version":"7","openWatermark":true,"companyCode":"C"})",
        { "servicecode=\"S1\"", "name=\"News\"", "namePY=\"news\"", "description=\"d\"",
          "subtype=2", "issub=true", "isInteractive=true", "subject=\"sub\"", "contactWay=\"cw\"",
          "isFold=true", "status=3", "version=\"7\"", "isOpenWaterMark=true",
          "companyCode=\"C\"" });
    // The absent version is expected as an empty text. It has to be listed because a default
    // record holds "-1", so reading does change it. The null channel adds no channel member to the
    // list.
    row("a null channel", R"({"name":"张三服务","channel":null})",
        { "name=\"张三服务\"", "namePY=\"zhangsanfuwu\"", "version=\"\"" });
    row("a channel that is no object", R"({"channel":[1]})", { "version=\"\"" });
    // The channel's status 0 is expected as 1, and its version 9000000000 needs more than 32 bits.
    // In workgroupList the bare 7 is skipped, so W2 lands at index 1 of a list of size 2. Both
    // groups take channelId "CH1" from the enclosing channel, and the status 5 given for W1 is
    // ignored: it keeps the default -2.
    row("channel",
        R"({"channel":{"id":"CH1","name":"客服","welcome":"hi","photoName":"p.jpg","status":0,)"
        R"("version":9000000000,"agentCloseSession":true,"agentOpenSession":1,"agentForm":true,)"
        R"("enableRobot":true,"robotNickName":"bot","robotIcon":"r.png",)"
        R"("workgroupList":[{"id":"W1","name":"Sales","welcome":"w","status":5},7,{"id":"W2"}]}})",
        { "version=\"\"",
          "channel.channelId=\"CH1\"",
          "channel.channelName=\"客服\"",
          "channel.namePY=\"kefu\"",
          "channel.welcome=\"hi\"",
          "channel.photoName=\"p.jpg\"",
          "channel.status=1",
          "channel.version=9000000000",
          "channel.allowClose=true",
          "channel.allowOpen=true",
          "channel.isAgentFormExist=true",
          "channel.isEnableRobot=true",
          "channel.robotNickName=\"bot\"",
          "channel.robotICon=\"r.png\"",
          "channel.workGroups=size 2",
          "channel.workGroups.[0].workgroupId=\"W1\"",
          "channel.workGroups.[0].channelId=\"CH1\"",
          "channel.workGroups.[0].workgroupName=\"Sales\"",
          "channel.workGroups.[0].welcome=\"w\"",
          "channel.workGroups.[0].status=-2",
          "channel.workGroups.[1].workgroupId=\"W2\"",
          "channel.workGroups.[1].channelId=\"CH1\"",
          "channel.workGroups.[1].status=-2" });
    // Four entries go in and three come out, because the second has no name. "Home" is a leaf, so
    // its child is not read; "More" is not a leaf, so its type and value are not read but its
    // children are, minus the one with an empty name. "Empty" shows that a name alone is enough.
    // The menu text, in contrast, is the whole list in styled form, including the entries and
    // fields that were passed over.
    row("menu",
        R"({"menuList":[{"name":"Home","leaf":true,"type":1,"value":"v","pcLink":"pc","moLink":"mo",)"
        R"("child":[{"name":"not read"}]},{"leaf":true,"type":2},{"name":"More","leaf":false,)"
        R"("type":3,"value":"not read","child":[{"name":"A","leaf":true},{"name":""}]},)"
        R"({"name":"Empty"}]})",
        { "version=\"\"", "menuItems=size 3", "menuItems.[0].name=\"Home\"",
          "menuItems.[0].leaf=true", "menuItems.[0].type=1", "menuItems.[0].value=\"v\"",
          "menuItems.[0].pcLink=\"pc\"", "menuItems.[0].moLink=\"mo\"",
          "menuItems.[1].name=\"More\"", "menuItems.[1].children=size 1",
          "menuItems.[1].children.[0].name=\"A\"", "menuItems.[1].children.[0].leaf=true",
          "menuItems.[2].name=\"Empty\"",
          "menu=\""
              + JsonAccess::writeStyled(json(
                  R"([{"name":"Home","leaf":true,"type":1,"value":"v","pcLink":"pc","moLink":"mo",)"
                  R"("child":[{"name":"not read"}]},{"leaf":true,"type":2},{"name":"More","leaf":false,)"
                  R"("type":3,"value":"not read","child":[{"name":"A","leaf":true},{"name":""}]},)"
                  R"({"name":"Empty"}])"))
              + "\"" });
    // With no named entry in the list, neither menuItems nor the menu text is expected to change.
    row("menu entries without names", R"({"menuList":[{"leaf":true},{"name":""},"x",3]})",
        { "version=\"\"" });
    // A text for a number, a text for a flag, and an array for a name leave those members at their
    // defaults. The number 7 as icon is the exception: it is taken as the text "7" and resolved
    // like any other photo name.
    row("wrong types read as empty",
        R"({"name":[1],"subType":"2","isSub":"yes","version":{},"menuList":"m","icon":7})",
        { "version=\"\"", "serviceicon=\"7\"",
          "photoPath=\"" + CommonFun::getHeadImagePath("7") + "\"" },
        false);
    // An array at the top level changes nothing, so even version keeps its default "-1" and
    // photoPath stays unset.
    row("not an object", "[1]", {}, false);
}

void TestRecordsCustomerService::readJson()
{
    QFETCH(QString, service);
    QFETCH(QStringList, members);

    // Starting from a fresh record matters: the expected lists are written as differences from a
    // default one, and menu entries would pile up on a reused record.
    CServiceNumData number;
    number.readJson(json(service));
    const QString diff = differences(dumpOf(number), dumpOf(CServiceNumData()), members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Qt binds a null QString as SQL NULL but an empty one as ''. Fields absent from the JSON must
// therefore come out empty and not null, or the IS NULL columns below would yield 1.
void TestRecordsCustomerService::missingTextsBindAsEmpty()
{
    CServiceNumData number;
    number.readJson(json(R"({"iServiceCode":"S1","channel":{"id":"CH1"}})"));
    {
        // The inner block destroys the query and the handle before removeDatabase is called. Qt
        // warns that a connection is still in use if either outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("bound"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE service (code TEXT, version TEXT, company TEXT, welcome TEXT, robot TEXT)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO service VALUES (?, ?, ?, ?, ?)")));
        // addBindValue fills the placeholders by position, so this order must match the columns of
        // the table.
        for (const QString &text : { number.servicecode, number.version, number.companyCode,
                                     number.channel.welcome, number.channel.robotNickName })
            query.addBindValue(text);
        QVERIFY(query.exec());
        // In SQL, || yields NULL as soon as one operand is NULL, so the joined column depends on
        // all four texts being present.
        QVERIFY(query.exec(QStringLiteral(
            "SELECT code, version IS NULL, company IS NULL, welcome IS NULL, robot IS NULL, "
            "version || company || welcome || robot FROM service")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("S1"));
        for (int column = 1; column <= 4; ++column)
            QCOMPARE(query.value(column).toInt(), 0);
        QCOMPARE(query.value(5).toString(), QString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bound"));
}

void TestRecordsCustomerService::channelReplacesTheOneHeld()
{
    CServiceNumData number;
    number.readChannelJson(json(R"({"id":"A","workgroupList":[{"id":"1"},{"id":"2"}]})"));
    number.readChannelJson(json(R"({"id":"B","workgroupList":[{"id":"3"}]})"));
    // The second channel brings one group against the two held before; a size of 1 shows that the
    // groups were replaced and not added to.
    QCOMPARE(number.channel.channelId, QStringLiteral("B"));
    QCOMPARE(number.channel.workGroups.size(), 1);
    QCOMPARE(number.channel.workGroups.first().channelId, QStringLiteral("B"));
    // Something that is no channel object changes nothing.
    number.readChannelJson(json(R"("C")"));
    QCOMPARE(number.channel.channelId, QStringLiteral("B"));
    // Reading a service twice appends its menu entries.
    const Json::Value service = json(R"({"menuList":[{"name":"a"}]})");
    // Unlike the work groups, menu entries accumulate: one entry read twice gives two. A caller
    // that wants a fresh menu has to start with an empty record.
    number.readJson(service);
    number.readJson(service);
    QCOMPARE(number.menuItems.size(), 2);
}

void TestRecordsCustomerService::menuText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    // This count includes the "old" entry that the test puts in before parsing, so two entries
    // read give 3 and none read give 1.
    QTest::addColumn<int>("entries");

    QTest::newRow("menu") << R"([{"name":"a","leaf":true},{"name":"b","child":[]}])" << true << 3;
    QTest::newRow("not JSON") << "[{\"name\":" << false << 1;
    QTest::newRow("empty") << "" << false << 1;
    // Valid JSON replaces the stored menu text even when it is not a list, though it adds no
    // entries.
    QTest::newRow("JSON but no list") << R"({"name":"a"})" << true << 1;
}

void TestRecordsCustomerService::menuText()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(int, entries);

    CServiceNumData number;
    number.menu = QStringLiteral("old");
    number.menuItems << ServiceMenuItem();
    number.menuItems.first().name = QStringLiteral("old");
    // Text that fails to parse must leave both the stored menu text and the entries as they were,
    // which is why both are filled with "old" first.
    number.parseMenu(text);
    QCOMPARE(number.menu, read ? text : QStringLiteral("old"));
    QCOMPARE(number.menuItems.size(), entries);
    QCOMPARE(number.menuItems.first().name, QStringLiteral("old"));
}

void TestRecordsCustomerService::deepMenu()
{
    // As deep as the JSON goes; the parser's own nesting limit bounds it.
    QString text = QStringLiteral(R"({"name":"leaf","leaf":true})");
    // Each round wraps the text so far in one object and one array. With the innermost object and
    // the outer brackets added below, the parser meets 1 + 2 * 400 + 1 = 802 nested values.
    for (int level = 0; level < 400; ++level)
        text = QStringLiteral(R"({"name":"n%1","child":[%2]})").arg(level).arg(text);
    CServiceNumData number;
    number.parseMenu(QLatin1Char('[') + text + QLatin1Char(']'));
    QCOMPARE(number.menuItems.size(), 1);
    // Walks down by pointer, following the first child until there is none. The outermost item is
    // level 0, so 400 wraps must give 400 steps before "leaf" is reached.
    const ServiceMenuItem *item = &number.menuItems.first();
    int depth = 0;
    while (!item->children.isEmpty()) {
        item = &item->children.first();
        ++depth;
    }
    QCOMPARE(depth, 400);
    QCOMPARE(item->name, QStringLiteral("leaf"));
    QVERIFY(item->leaf);
}

void TestRecordsCustomerService::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("servicePath");
    QTest::addColumn<QString>("agentPath");

    // A service and an agent have different default pictures, and each uses just its own path
    // unchanged. The other's default goes through getHeadImagePath like an ordinary photo name, as
    // the second and third rows show.
    const QString customer = QStringLiteral("Resources/images/CommonCtrls/keim_customer.png");
    QTest::newRow("empty") << QString() << kServicePicture << customer;
    QTest::newRow("the service picture")
        << kServicePicture << kServicePicture << CommonFun::getHeadImagePath(kServicePicture);
    QTest::newRow("the customer picture")
        << customer << CommonFun::getHeadImagePath(customer) << customer;
    QTest::newRow("a photo") << "p.jpg" << CommonFun::getHeadImagePath("p.jpg")
                             << CommonFun::getHeadImagePath("p.jpg");
}

void TestRecordsCustomerService::icons()
{
    QFETCH(QString, name);
    QFETCH(QString, servicePath);
    QFETCH(QString, agentPath);

    CServiceNumData number;
    number.setServiceIcon(name);
    QCOMPARE(number.serviceicon, name);
    QCOMPARE(number.photoPath, servicePath);

    AgentData agent;
    agent.setIconName(name);
    QCOMPARE(agent.iconName, name);
    QCOMPARE(agent.photoPath, agentPath);
    // The static channel function must give the same path as the agent's setter, including the
    // default for an empty name.
    QCOMPARE(CSChannelData::photoPathOf(name), agentPath);

    CSChannelData channel;
    channel.setPhotoName(name);
    QCOMPARE(channel.photoName, name);
}

void TestRecordsCustomerService::equality()
{
    // Channels by version alone.
    CSChannelData a = filled<CSChannelData>(1);
    CSChannelData b = filled<CSChannelData>(2);
    QVERIFY(a != b);
    // Only the version is aligned; the other members keep the values of seeds 1 and 2, yet the
    // channels must now compare equal.
    b.version = a.version;
    QVERIFY(a == b);
    QVERIFY(!(a != b));

    // Work groups by id, name and channel.
    const CSWorkGroupData group = filled<CSWorkGroupData>(3);
    CSWorkGroupData other = group;
    other.welcome = QStringLiteral("other");
    other.status = 7;
    QVERIFY(group == other);
    // Changes one key member at a time through a pointer to member, so that each is shown to break
    // equality by itself.
    for (QString CSWorkGroupData::*member :
         { &CSWorkGroupData::workgroupId, &CSWorkGroupData::workgroupName,
           &CSWorkGroupData::channelId }) {
        CSWorkGroupData changed = group;
        changed.*member += QLatin1Char('x');
        QVERIFY(!(group == changed));
    }

    // Agents by their JID.
    AgentData agent;
    agent.agentJid = QStringLiteral("KFCNL1@x");
    QVERIFY(agent == QStringLiteral("KFCNL1@x"));
    // The comparison is case-sensitive: the same letters in lower case are another agent.
    QVERIFY(!(agent == QStringLiteral("kfcnl1@x")));
    // The JSON rows rely on these defaults: -2 is the group status they expect, and "-1" is why an
    // empty version counts as a change there.
    QCOMPARE(AgentData().version, -1);
    QCOMPARE(CSWorkGroupData().status, -2);
    QCOMPARE(CServiceNumData().version, QStringLiteral("-1"));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it; without that, its meta-object code would not be linked.
TOVANE_TEST_MAIN(TestRecordsCustomerService, QCoreApplication)
#include "tst_records_customer_service.moc"
