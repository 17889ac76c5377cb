// The organisation, search, presence and message-list readers on hostile
// replies: wrong types at every level, missing members, huge and strange
// texts, pictures that would leave their folder, nesting past the JSON
// layer's limit. Each gives its records or an error, never an exception or a
// crash; a few go through the client to its one result.
#include "attention/concernmessagereader.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "httptestkit.h"
#include "json/jsonaccess.h"
#include "org/contactsearchreader.h"
#include "org/httporgfun.h"
#include "org/orgreplyreader.h"
#include "orgspies.h"
#include "testmain.h"

#include <QPointer>

#include <optional>

using namespace HttpTestKit;

namespace {

// A location whose branch is `levels` departments deep.
QByteArray nestedLocation(int levels)
{
    // Each level opens an object, its "org" array and one department object, so a level adds three
    // nested containers. One level gives {"org":[{"orgId":"d0","children":{}}]}, with the
    // innermost "{}" standing for a branch that holds nothing.
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"org":[{"orgId":"d)" + QByteArray::number(i) + R"(","children":)";
        // Every level closes with the same three brackets, so appending works although closers
        // belong in reverse order.
        close += "}]}";
    }
    // With the reply, the location and the innermost object added, 250 levels nest 3 * 250 + 3 =
    // 753 containers and 400 levels nest 1203. The rows below expect the first to be read and the
    // second to be refused, so the JSON layer's limit has to lie between the two.
    return R"({"code":0,"location":{"orgId":"L","children":)" + open + "{}" + close + "}}";
}

// One reply with its expected outcome. treeAndLocation checks the record count;
// textAndTreeReadAlike takes the same rows again and only asks that the ways of reading agree, so
// a row added here is covered by both tests.
struct TreeRow
{
    const char *name;
    // True sends the body to the location reader, false to the tree reader.
    bool location;
    QByteArray body;
    int elements; // -1: an error
};

// Replies of the tree and location readers that are hostile or unusual.
QList<TreeRow> treeRows()
{
    // The rows mark where leniency ends. A missing or null member reads as absent, and a number is
    // taken for a text such as nickName, but an object or array in its place refuses the whole
    // reply. A location reply gives one record for the location itself even when the member is
    // missing, so "{}" expects 1 there and 0 for the tree, and 250 levels expect 251.
    return {
        { "tree: empty object", false, QByteArray("{}"), 0 },
        { "tree: root a text", false, QByteArray(R"("x")"), -1 },
        { "tree: root null", false, QByteArray("null"), -1 },
        { "tree: code a text", false, QByteArray(R"({"code":"0"})"), -1 },
        { "tree: org an object", false, QByteArray(R"({"org":{}})"), -1 },
        { "tree: org entry a number", false, QByteArray(R"({"org":[1]})"), -1 },
        { "tree: org name an object", false, QByteArray(R"({"org":[{"orgName":{}}]})"), -1 },
        { "tree: emp a text", false, QByteArray(R"({"emp":"u"})"), -1 },
        { "tree: nick name a number", false, QByteArray(R"({"emp":[{"nickName":12}]})"), 1 },
        { "tree: presence an object", false, QByteArray(R"({"emp":[{"presence":{}}]})"), -1 },
        { "tree: presence entry a text", false, QByteArray(R"({"emp":[{"presence":["x"]}]})"), -1 },
        { "tree: av a text", false, QByteArray(R"({"emp":[{"presence":[{"av":"true"}]}]})"), -1 },
        { "tree: rsc an array", false, QByteArray(R"({"emp":[{"presence":[{"rsc":[]}]}]})"), -1 },
        { "tree: nulls", false, QByteArray(R"({"code":null,"org":null,"emp":[{"presence":null,
                                        "userId":null}]})"),
          1 },
        { "location: missing", true, QByteArray("{}"), 1 },
        { "location: an array", true, QByteArray(R"({"location":[]})"), -1 },
        { "location: authType a text", true, QByteArray(R"({"location":{"authType":"1"}})"), -1 },
        { "location: children an array", true, QByteArray(R"({"location":{"children":[1]}})"), -1 },
        { "location: children empty", true, QByteArray(R"({"location":{"children":{}}})"), 1 },
        { "location: nested children a text", true,
          QByteArray(R"({"location":{"children":{"org":[{"children":"x"}]}}})"), -1 },
        { "location: nested employee wrong", true,
          QByteArray(R"({"location":{"children":{"org":[{"children":{"emp":[[]]}}]}}})"), -1 },
        { "location: 250 levels", true, nestedLocation(250), 251 },
        { "location: past the nesting limit", true, nestedLocation(400), -1 },
    };
}

// One search reply and whether it must be accepted. Like the tree rows, these serve both the plain
// outcome test and the comparison of the ways of reading.
struct SearchRow
{
    const char *name;
    QByteArray body;
    bool ok;
};

// Search replies that are hostile or unusual.
QList<SearchRow> searchRows()
{
    // A wrong type refuses the reply even when its code is already a refusal, as in the row with
    // code 5 and data 1. Room flags are more lenient: a number passes where a text does not.
    return {
        { "empty object", QByteArray("{}"), true },
        { "root an array", QByteArray("[]"), false },
        { "code a text", QByteArray(R"({"code":"-1216"})"), false },
        { "data an array", QByteArray(R"({"data":[]})"), false },
        { "data a number, code refused", QByteArray(R"({"code":5,"data":1})"), false },
        { "count a text", QByteArray(R"({"data":{"count":"3"}})"), false },
        { "userList an object", QByteArray(R"({"data":{"userList":{}}})"), false },
        { "user a number", QByteArray(R"({"data":{"userList":[1]}})"), false },
        { "honorLevel a text", QByteArray(R"({"data":{"userList":[{"honorLevel":"1"}]}})"), false },
        { "presenceList a text", QByteArray(R"({"data":{"userList":[{"presenceList":"x"}]}})"),
          false },
        { "available an array",
          QByteArray(R"({"data":{"userList":[{"presenceList":[{"available":[]}]}]}})"), false },
        { "orgList entry wrong", QByteArray(R"({"data":{"orgList":[{"orgName":{}}]}})"), false },
        { "room a text", QByteArray(R"({"data":{"room":"r"}})"), false },
        { "room flag a text", QByteArray(R"({"data":{"room":{"qrEnable":"yes"}}})"), false },
        { "subOwner a text", QByteArray(R"({"data":{"room":{"subOwner":"s"}}})"), false },
        { "subOwner entry a number", QByteArray(R"({"data":{"room":{"subOwner":["s",1]}}})"),
          false },
        { "room null", QByteArray(R"({"data":{"room":null}})"), true },
        { "flags as numbers", QByteArray(R"({"data":{"room":{"dismissed":1}}})"), true },
    };
}

// A text with its null state, which the stores keep apart (NULL or '').
QString shown(const QString &text)
{
    // A text that is not null gets quotes, so an empty text shows as "" and one that really reads
    // (null) keeps its quotes and cannot be mistaken for the null state.
    return text.isNull() ? QStringLiteral("(null)") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Every field of the records, for comparing two readings of one reply.
QStringList fieldsOf(const OrgElement &e)
{
    // The comparisons see only what is listed here. A field added to the record must be added to
    // this list too, or two readings that differ in it would still count as alike.
    return { shown(e.elementId),
             shown(e.name),
             shown(e.fullName),
             shown(e.spelling),
             shown(e.employeeCode),
             shown(e.parentId),
             shown(e.duty),
             shown(e.extraText1),
             shown(e.email),
             shown(e.photoName),
             shown(e.extraText2),
             QString::number(e.pcShowType),
             QString::number(e.mobileType),
             QString::number(e.isEmployee),
             QString::number(e.authType) };
}

QStringList fieldsOf(const OrgElementList &elements)
{
    // One string per record, in list order, so a record that is missing, extra or out of place
    // makes the comparison fail just as a changed field does.
    QStringList out;
    for (const OrgElement &element : elements)
        out << fieldsOf(element).join(QLatin1Char('|'));
    return out;
}

QStringList fieldsOf(const SearchUserData &u)
{
    // The same rule holds as for the organisation records: a field left out here is not compared.
    // Numbers and flags have no null state, so they need no quoting.
    return { shown(u.companyCode),
             shown(u.account),
             shown(u.employeeCode),
             shown(u.jid),
             shown(u.userId),
             shown(u.extraText1),
             shown(u.photoName),
             shown(u.extraText2),
             shown(u.extraText3),
             shown(u.extraText4),
             shown(u.extraText5),
             shown(u.nickName),
             shown(u.spelling),
             shown(u.extraText6),
             QString::number(u.pcShowType),
             shown(u.extraText7),
             shown(u.extraText8),
             shown(u.headImagePath),
             QString::number(u.extraFlag),
             QString::number(u.mobileType),
             shown(u.mobile),
             shown(u.duty),
             shown(u.orgName),
             shown(u.orgId),
             QString::number(u.isLoaded),
             shown(u.otherPhone),
             shown(u.email),
             shown(u.leaderId),
             shown(u.leaderName),
             shown(u.labelObjectId),
             QString::number(u.honorLevel) };
}

QStringList fieldsOf(const MucData &m)
{
    // The plain members come first; the three lists are appended afterwards, each folded into one
    // entry.
    QStringList out { shown(m.roomName),
                      shown(m.namePY),
                      shown(m.roomJid),
                      shown(m.memberCount),
                      shown(m.createTime),
                      shown(m.roomText1),
                      shown(m.ownerJid),
                      QString::number(m.isExist),
                      QString::number(m.roomFlag1),
                      QString::number(m.openGroupCard),
                      shown(m.managerJid),
                      QString::number(m.maxUsers),
                      shown(m.version),
                      shown(m.roomText2),
                      QString::number(m.classify),
                      shown(m.noticesubject),
                      shown(m.noticecontent),
                      QString::number(m.roomFlag2),
                      QString::number(m.isMember),
                      shown(m.headImage),
                      shown(m.noticeId),
                      QString::number(m.isOpenBarCode),
                      QString::number(m.isOpenJoinValidate),
                      QString::number(m.isAutoRelease),
                      QString::number(m.isOpenWaterMark),
                      QString::number(m.isInnerMuc),
                      shown(m.companyCode),
                      shown(m.roomText3),
                      QString::number(m.isChatDisable),
                      QString::number(m.roomFlag3),
                      QString::number(m.isnumsearchable),
                      shown(m.roomnumber),
                      QString::number(m.isOwnerAtAll),
                      QString::number(m.largeRoomType),
                      shown(m.roomRemarks),
                      shown(m.roomRemarksPY) };
    // Each list becomes one bracketed entry with its texts quoted. That keeps ["a","b"] apart from
    // ["a,b"], and an empty list, shown as [], apart from a list with one null text, shown as
    // [(null)].
    for (const QStringList &list : { m.subOwners, m.roomList1, m.roomList2 }) {
        QStringList texts;
        for (const QString &text : list)
            texts << shown(text);
        out << QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return out;
}

// Which reader a row of the comparison is for.
enum ReaderKind { TreeReader, LocationReader, SearchReader };

// The same row with "code":0 first, so the reading from the text takes it
// (it leaves a reply without a code to the tree); nothing when the row has
// a code or is no object.
QByteArray withCode(const QByteArray &body)
{
    // The search for "code" covers the whole text, nested members included. Skipping a body that
    // has it keeps the added member from becoming a duplicate key, which would test something
    // else.
    if (!body.startsWith('{') || body.contains("\"code\""))
        return QByteArray();
    // Dropping the first brace and putting the new start before the rest turns {"org":{}} into
    // {"code":0,"org":{}}. The empty object needs its own case, because the same step would leave
    // a trailing comma: {"code":0,}.
    return body == "{}" ? QByteArray(R"({"code":0})") : R"({"code":0,)" + body.mid(1);
}

ContactSearchReader::Account hostileAccount()
{
    // Every search reading in this file gets this same account, so two results can differ only
    // through the body or the way it was read. Its C1 is also the companyCode of the main sample
    // user; rows with C2 or C9 stand for other companies.
    return { QStringLiteral("C1"), QStringLiteral("/data/u1") };
}

QStringList readingOf(const OrgReplyReader::Result &result)
{
    // The ok flag must stay the first entry: textAndTreeReadAlike looks at first() and expects "0"
    // for a body that is not JSON.
    return QStringList { QString::number(result.ok), QString::number(result.code),
                         shown(result.error) }
    + fieldsOf(result.elements);
}

QStringList readingOf(const ContactSearchReader::Result &result)
{
    // Here too ok comes first. The reply's count and the userCount of the user list are separate
    // members, and both are compared.
    QStringList out { QString::number(result.ok), QString::number(result.code),
                      QString::number(result.count), shown(result.error),
                      QString::number(result.users.userCount) };
    for (const SearchUserData &user : result.users.userList)
        out << fieldsOf(user).join(QLatin1Char('|'));
    // Departments follow the users and the room comes last, as a single entry that is present even
    // when the reply had no room.
    out << fieldsOf(result.departments) << fieldsOf(result.room).join(QLatin1Char('|'));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The readers are called directly on literal bodies; only throughTheClient needs the
// environment. As the class sits in a source file, its moc output has to be included at the end of
// that file.
class TestOrgHostile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test, and a failure here stops the tests from running.
    void initTestCase();

    void treeAndLocation_data();
    void treeAndLocation();
    void search_data();
    void search();
    void textAndTreeReadAlike_data();
    void textAndTreeReadAlike();
    void presences_data();
    void presences();
    void messages_data();
    void messages();
    void textsKeptWhole();
    void photoNamesStayInTheirFolder_data();
    void photoNamesStayInTheirFolder();
    void throughTheClient_data();
    void throughTheClient();

private:
    // Started once and shared by the whole run. Its service holds the prepared replies for the
    // client test.
    Environment m_environment;
};

void TestOrgHostile::initTestCase()
{
    QString error;
    // The error text is written by start() and shown in the failure message, so the cause of a
    // failed start is visible in the log.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

void TestOrgHostile::treeAndLocation_data()
{
    QTest::addColumn<bool>("location");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("elements"); // -1: an error

    for (const TreeRow &row : treeRows())
        QTest::newRow(row.name) << row.location << row.body << row.elements;
}

// Checks three things that must agree: the ok flag, the number of records and the error text. An
// expected -1 means not ok, a non-empty error and, through qMax(-1, 0), no records, so a reader
// may not hand out the part it had read before it met the wrong type.
void TestOrgHostile::treeAndLocation()
{
    QFETCH(bool, location);
    QFETCH(QByteArray, body);
    QFETCH(int, elements);
    const OrgReplyReader::Result result
        = location ? OrgReplyReader::readLocation(body) : OrgReplyReader::readTree(body);
    QCOMPARE(result.ok, elements >= 0);
    QCOMPARE(result.elements.size(), qMax(elements, 0));
    QCOMPARE(result.error.isEmpty(), result.ok);
}

void TestOrgHostile::search_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");

    for (const SearchRow &row : searchRows())
        QTest::newRow(row.name) << row.body << row.ok;
}

// An accepted reply must leave the error empty and a refused one must fill it. What an accepted
// reply holds is compared elsewhere; here only the outcome counts.
void TestOrgHostile::search()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    const ContactSearchReader::Result result = ContactSearchReader::read(body, hostileAccount());
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.error.isEmpty(), ok);
    // A refusal found late must not leave earlier results behind. With a wrong sub-owner in the
    // room, for example, the users and departments must be empty as well.
    if (!ok)
        QVERIFY(result.users.userList.isEmpty() && result.departments.isEmpty()
                && result.room.roomJid.isEmpty());
}

// Builds the rows for comparing the ways of reading. The hostile rows from above come first, as
// they are and again with a code added; after them come replies chosen to sit on either side of
// what the text reading takes.
void TestOrgHostile::textAndTreeReadAlike_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fromText"); // whether the text reading takes it; -1 either

    // Shortens a row to one call and turns the enum into the int its column expects.
    const auto row = [](const char *name, ReaderKind reader, const QByteArray &body, int fromText) {
        QTest::newRow(name) << int(reader) << body << fromText;
    };
    // These rows pass -1: which way is taken does not matter for them, only that the results
    // agree.
    for (const TreeRow &tree : treeRows()) {
        const ReaderKind reader = tree.location ? LocationReader : TreeReader;
        row(tree.name, reader, tree.body, -1);
        // Without a code the text reading leaves the reply to the tree, so the plain row alone
        // would hardly try it. The second row puts the same hostile content behind a leading code;
        // rows that already have one, or are no object, are skipped.
        if (!withCode(tree.body).isEmpty())
            QTest::addRow("%s, with a code", tree.name) << int(reader) << withCode(tree.body) << -1;
    }
    for (const SearchRow &search : searchRows()) {
        row(search.name, SearchReader, search.body, -1);
        if (!withCode(search.body).isEmpty())
            QTest::addRow("%s, with a code", search.name)
                << int(SearchReader) << withCode(search.body) << -1;
    }

    // Organisation replies down the text reading's common and less common ways.
    const QByteArray employee
        = R"({"userId":"u1","nickName":"张三","empChSpell":"zs","orgId":"d1","email":"a@b.test",)"
          R"("photoName":"p.jpg","employeeCode":"E1","duty":"dev","presence":[{"av":true,)"
          R"("show":"AWAY","pt":"Windows","rsc":"PC"},{"av":true,"pt":"ios","rsc":"mobile"},)"
          R"({"av":false,"rsc":"pc"},{"av":true,"pt":"android","rsc":"padvirtual"}]})";
    // Puts the code first and wraps the given members, so a row shows only what it is about.
    const auto tree = [&](const QByteArray &members) { return R"({"code":0,)" + members + "}"; };
    // The employee already has a userId, so a row can test one further member of it.
    const auto inEmployee = [&](const QByteArray &members) {
        return tree(R"("emp":[{"userId":"u",)" + members + "}]");
    };
    row("tree: plain", TreeReader,
        tree(R"("org":[{"orgId":"d1","orgName":"研发部","parentId":"root","spelling":""},)"
             R"({"orgId":"d2","orgName":"Sales","spelling":"xs"}],"emp":[)"
             + employee + "]"),
        1);
    // The lists come in the opposite order here. The comparison is by position, so the text
    // reading must give its records in the same order as the tree does, not simply as it meets
    // them.
    row("tree: employees before departments", TreeReader,
        tree(R"("emp":[)" + employee + R"(],"org":[{"orgId":"d1"}])"), 1);
    row("tree: escapes", TreeReader,
        tree(R"("org":[{"orgId":"d\"1\\","orgName":"\u7ec4\ud83d\ude00\n\/",)"
             R"("parentId":"a\u0000b\t"}],"emp":[{"userId":"\u00e9","nickName":"\"q\""}])"),
        1);
    // Null is expected on the text way too, and shown() makes sure it leaves each field in the
    // same null or empty state as the tree does.
    row("tree: nulls everywhere", TreeReader,
        tree(R"("org":[{"orgId":null,"orgName":null,"parentId":null,"spelling":null}],)"
             R"("emp":[{"userId":null,"nickName":null,"presence":[{"av":null,"show":null,)"
             R"("pt":null,"rsc":null}]}])"),
        1);
    row("tree: empty lists", TreeReader, tree(R"("org":[],"emp":[{"presence":[]},{}],"more":[])"),
        1);
    // Unknown members of any shape have to be skipped over in full, nested lists and objects
    // included, without giving up the text way.
    row("tree: members it does not know", TreeReader,
        tree(R"("extra":[1,{"a":[true,false,null]},"x",-2.5],"org":[{"orgId":"d",)"
             R"("children":"x","flag":true,"n":0.5}],"emp":[{"photo":{"p":[1]}}])"),
        1);
    // Blanks, line breaks and the code in the middle are all valid JSON, so they are no reason to
    // fall back to the tree.
    row("tree: keys in another order, blanks", TreeReader,
        "\n{ \"emp\" : [ { \"presence\" : [ { \"rsc\" : \"pc\" , \"av\" : true } ] ,"
        " \"userId\" : \"u\" } ] ,\r\n \"code\" : 0 ,\t\"org\" : [ ] }\n",
        1);
    row("tree: av false", TreeReader, inEmployee(R"("presence":[{"av":false,"show":"dnd"}])"), 1);
    row("tree: av a number", TreeReader, inEmployee(R"("presence":[{"av":1,"show":"dnd"}])"), 0);
    row("tree: av a text", TreeReader, inEmployee(R"("presence":[{"av":"true"}])"), 0);
    row("tree: av an object", TreeReader, inEmployee(R"("presence":[{"av":{}}])"), 0);
    // Expecting 0 does not mean the reply is refused. The text reading declines it and the tree
    // decides; for this very case the tree and location rows expect one record.
    row("tree: nick name a number", TreeReader, inEmployee(R"("nickName":12)"), 0);
    row("tree: duty a fraction", TreeReader, inEmployee(R"("duty":1.5)"), 0);
    row("tree: email a flag", TreeReader, inEmployee(R"("email":true)"), 0);
    row("tree: employee code an array", TreeReader, inEmployee(R"("employeeCode":[])"), 0);
    row("tree: show a number", TreeReader, inEmployee(R"("presence":[{"av":true,"show":4}])"), 0);
    row("tree: a presence entry null", TreeReader, inEmployee(R"("presence":[null])"), 0);
    row("tree: an employee null", TreeReader, tree(R"("emp":[null])"), 0);
    // For a key given twice the text reading steps aside, so what happens to the repeated member
    // is settled in one place, the parsed tree.
    row("tree: a department id given twice", TreeReader,
        tree(R"("org":[{"orgId":"a","orgId":"b"}])"), 0);
    row("tree: av given twice", TreeReader,
        inEmployee(R"("presence":[{"av":true,"show":"dnd","av":false}])"), 0);
    row("tree: org given twice", TreeReader, tree(R"("org":[{"orgId":"a"}],"org":[])"), 0);
    row("tree: code given twice", TreeReader, R"({"code":0,"code":1,"org":[]})", 0);
    row("tree: no code", TreeReader, R"({"org":[{"orgId":"a"}]})", 0);
    row("tree: code a whole fraction", TreeReader, R"({"code":0.0,"org":[{"orgId":"a"}]})", 0);
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0 and look like
    // success, so the text reading must not take it.
    row("tree: code past int", TreeReader, R"({"code":4294967296,"org":[{"orgId":"a"}]})", 0);
    // A refusing code is still a well-formed reply: the text reading takes it and must give the
    // same code, error and records as the tree.
    row("tree: code refused", TreeReader, R"({"code":10006,"org":[{"orgId":"a"}]})", 1);
    row("tree: a key with an escape", TreeReader, tree(R"("org":[{"org\u0049d":"a"}])"), 0);
    // From here to the lone surrogate the rows hold input on the edge of JSON. Whether the JSON
    // layer accepts it is not asserted; the test follows the parser's answer, but in either case
    // the text reading must decline.
    row("tree: comments", TreeReader, "/* c */ {\"code\":0, // d\n \"org\":[{\"orgId\":\"g\"}]}",
        0);
    row("tree: trailing commas", TreeReader, R"({"code":0,"org":[{"orgId":"g",},],})", 0);
    row("tree: byte-order mark", TreeReader, "\xEF\xBB\xBF{\"code\":0,\"org\":[]}", 0);
    row("tree: garbage after the reply", TreeReader, R"({"code":0,"org":[]} {})", 0);
    row("tree: not UTF-8", TreeReader, "{\"code\":0,\"org\":[{\"orgId\":\"\xff\"}]}", 0);
    row("tree: a lone surrogate escape", TreeReader, tree(R"("org":[{"orgId":"\udc00"}])"), 0);

    // Gives the location an id and a name already, so the rows add only authType or children.
    const auto location = [&](const QByteArray &members) {
        return R"({"code":0,"location":{"orgId":"L","orgName":"总部",)" + members + "}}";
    };
    row("location: plain branch", LocationReader,
        location(R"("authType":2,"children":{"org":[{"orgId":"A","orgName":"研发部",)"
                 R"("children":{"org":[{"orgId":"B","spelling":"b"}],"emp":[)"
                 + employee + R"(]}}],"emp":[{"userId":"e1","nickName":"李四"}]})"),
        1);
    // Every "children" stands before the orgId of its owner, and the code comes last. The reader
    // meets the nested records before it knows their parent, yet the parent ids and the order of
    // the records must match the tree's.
    row("location: children before the fields", LocationReader,
        R"({"location":{"children":{"emp":[{"userId":"e1"}],"org":[{"children":)"
        R"({"emp":[{"userId":"e2"}],"org":[{"orgId":"B"}]},"orgId":"A"}]},"orgId":"L",)"
        R"("authType":1},"code":0})",
        1);
    // A null or missing location next to a refusing code is an ordinary answer, so the text
    // reading is expected to take it.
    row("location: null", LocationReader, R"({"code":20001,"location":null})", 1);
    row("location: missing, code refused", LocationReader, R"({"code":20001})", 1);
    row("location: authType null", LocationReader, location(R"("authType":null)"), 1);
    row("location: authType a text", LocationReader, location(R"("authType":"1")"), 0);
    row("location: authType a flag", LocationReader, location(R"("authType":true)"), 0);
    row("location: authType a fraction", LocationReader, location(R"("authType":1.5)"), 0);
    // 2147483648 is one more than the largest 32-bit signed int, so it does not fit and is left to
    // the tree.
    row("location: authType past int", LocationReader, location(R"("authType":2147483648)"), 0);
    row("location: children null", LocationReader, location(R"("children":null)"), 1);
    // Null and {} for children stay on the text way, but an array does not, even an empty one: it
    // is another type, and the tree has to judge it.
    row("location: children an empty array", LocationReader, location(R"("children":[])"), 0);
    row("location: nested children empty", LocationReader,
        location(R"("children":{"org":[{"orgId":"A","children":{}}]})"), 1);
    row("location: nested children null", LocationReader,
        location(R"("children":{"org":[{"orgId":"A","children":null}]})"), 1);
    row("location: nested children an empty array", LocationReader,
        location(R"("children":{"org":[{"orgId":"A","children":[]}]})"), 0);
    row("location: nested children a text", LocationReader,
        location(R"("children":{"org":[{"orgId":"A","children":"x"}]})"), 0);
    row("location: nested children empty lists", LocationReader,
        location(R"("children":{"org":[{"orgId":"A","children":{"org":[],"emp":[]}}],"emp":[]})"),
        1);
    row("location: given twice", LocationReader,
        R"({"code":0,"location":{"orgId":"a"},"location":{"orgId":"b"}})", 0);
    row("location: children given twice", LocationReader,
        location(R"("children":{"org":[]},"children":{"emp":[]})"), 0);
    row("location: a branch's org given twice", LocationReader,
        location(R"("children":{"org":[{"orgId":"A"}],"org":[]})"), 0);
    row("location: an employee id a number", LocationReader,
        location(R"("children":{"emp":[{"userId":7}]})"), 0);
    // Ordinary depth must not push the reader off the text way: 100 levels nest 303 containers and
    // have to be read from the text. The deeper 250 and 400 levels above leave the way open.
    row("location: 100 levels", LocationReader, nestedLocation(100), 1);

    // Search replies.
    const QByteArray user
        = R"({"companyCode":"C1","userId":"u1","employeeCode":"E1","photoName":"p.jpg",)"
          R"("nickName":"李四","spelling":"ls","duty":"dev","orgName":"研发部",)"
          R"("companyName":"Corp","mobile":"139","otherPhone":"010","email":"u@c.test",)"
          R"("orgId":"d1","leaderId":"l1","leaderName":"王五","labelObjectId":"x",)"
          R"("honorLevel":3,"presenceList":[{"available":"true","show":"dnd",)"
          R"("platform":"windows","resource":"pc"},{"available":"true","platform":"android",)"
          R"("resource":"mobile"},{"available":"true","resource":"web","show":"chat"}]})";
    // A full room with both true and false flags. The wrong-type rows further down change one
    // member at a time in a much smaller room.
    const QByteArray room
        = R"({"roomId":"r1","subject":"项目群","notes":"备注","createDate":"2024-01-01",)"
          R"("owner":"o","creator":"c","userCount":120,"maxUsers":500,"noticeId":"n1",)"
          R"("chatDisable":true,"subOwner":["s1","s2"],"roomNo":"88","roomNoEnable":true,)"
          R"("img":"r1.png","qrEnable":true,"validate":false,"autoDismissed":false,)"
          R"("openWatermark":true,"isInnerGroup":false,"companyCode":"C1",)"
          R"("atAllDisable":true,"dismissed":false,"roomType":2,"isMember":false,)"
          R"("openGroupCard":false})";
    // The code can be replaced, so that the same data can be tried with a refusal.
    const auto search = [&](const QByteArray &data, const QByteArray &code = "0") {
        return R"({"code":)" + code + R"(,"data":{)" + data + "}}";
    };
    const auto inUser = [&](const QByteArray &members) {
        return search(R"("userList":[{"userId":"u",)" + members + "}]");
    };
    const auto inRoom = [&](const QByteArray &members) {
        return search(R"("room":{"roomId":"r",)" + members + "}");
    };
    row("search: plain", SearchReader,
        search(R"("count":2,"userList":[)" + user
               + R"(,{"employeeCode":"E2","companyCode":"C2",)"
                 R"("orgName":"x","companyName":"Other"}],"orgList":[{"orgId":"d1",)"
                 R"("orgName":"研发部","fullName":"总部/研发部","parentOrgId":"root"}],"room":)"
               + room),
        1);
    // The code follows the data, so the reader has to work through all results before it knows
    // whether the reply was refused.
    row("search: code and data in another order", SearchReader,
        R"({"data":{"room":)" + room + R"(,"userList":[)" + user + R"(],"count":1},"code":0})", 1);
    row("search: escapes", SearchReader,
        inUser(R"("nickName":"a\u0000b\"\\\/\n","duty":"\ud83d\ude00","photoName":"..\/x")"), 1);
    row("search: nulls everywhere", SearchReader,
        search(R"("count":null,"userList":[{"userId":null,"nickName":null,"honorLevel":null,)"
               R"("presenceList":[{"available":null,"show":null}]}],"orgList":[{"orgId":null}],)"
               R"("room":{"roomId":null,"maxUsers":null,"chatDisable":null,"subOwner":null,)"
               R"("img":null,"openGroupCard":null,"userCount":null,"roomType":null})"),
        1);
    row("search: empty lists", SearchReader,
        search(R"("count":0,"userList":[],"orgList":[],"room":{"subOwner":[]})"), 1);
    row("search: data null", SearchReader, R"({"code":0,"data":null})", 1);
    row("search: data missing", SearchReader, R"({"code":-1216})", 1);
    // A refusal that still carries users and a room: both ways must treat those results alike,
    // whatever they keep of them.
    row("search: refused with results", SearchReader,
        search(R"("count":4,"userList":[)" + user + R"(],"room":)" + room, "-1216"), 1);
    // Even though the code refuses the reply, the user of a wrong type is not passed over; the
    // text reading leaves it to the tree.
    row("search: refused with a user of another type", SearchReader,
        search(R"("count":4,"userList":[1])", "5"), 0);
    row("search: orgName of the other company of another type", SearchReader,
        inUser(R"("companyCode":"C1","orgName":"研发部","companyName":{})"), 0);
    row("search: a user of another company", SearchReader,
        inUser(R"("companyCode":"C9","orgName":"研发部","companyName":"Other")"), 1);
    // The text reading knows "available" only as a text. A real flag or a number there goes to the
    // tree, while the text TRUE in the row after next stays on the text way and must be judged the
    // same by both.
    row("search: available a flag", SearchReader,
        inUser(R"("presenceList":[{"available":true,"show":"away"}])"), 0);
    row("search: available a number", SearchReader,
        inUser(R"("presenceList":[{"available":1,"show":"away"}])"), 0);
    row("search: available not true", SearchReader,
        inUser(R"("presenceList":[{"available":"true","show":"away"},{"available":"TRUE"}])"), 1);
    row("search: user id a number", SearchReader, inUser(R"("userId":12)"), 0);
    row("search: mobile a fraction", SearchReader, inUser(R"("mobile":1.5)"), 0);
    row("search: honorLevel a text", SearchReader, inUser(R"("honorLevel":"2")"), 0);
    row("search: honorLevel a fraction", SearchReader, inUser(R"("honorLevel":2.5)"), 0);
    row("search: honorLevel a flag", SearchReader, inUser(R"("honorLevel":true)"), 0);
    row("search: honorLevel past int", SearchReader, inUser(R"("honorLevel":2147483648)"), 0);
    row("search: count a fraction", SearchReader, search(R"("count":1.0)"), 0);
    // inUser has already given the userId "u", so this adds a second one.
    row("search: a user id given twice", SearchReader, inUser(R"("userId":"v")"), 0);
    row("search: userList given twice", SearchReader, search(R"("userList":[],"userList":[])"), 0);
    row("search: data given twice", SearchReader, R"({"code":0,"data":{},"data":null})", 0);
    row("search: room given twice", SearchReader, search(R"("room":{},"room":null)"), 0);
    row("search: a department name a number", SearchReader, search(R"("orgList":[{"orgName":5}])"),
        0);
    row("search: a department null", SearchReader, search(R"("orgList":[null])"), 0);
    row("search: room flags false", SearchReader,
        inRoom(R"("chatDisable":false,"isInnerGroup":false,"openGroupCard":false,)"
               R"("isMember":false,"autoDismissed":false,"dismissed":true)"),
        1);
    // The tree accepts numbers for room flags, as the search rows show with dismissed 1; the text
    // reading declines them and lets the tree convert.
    row("search: room flags as numbers", SearchReader, inRoom(R"("qrEnable":1)"), 0);
    row("search: room flag a text", SearchReader, inRoom(R"("validate":"true")"), 0);
    row("search: room flag given twice", SearchReader,
        inRoom(R"("qrEnable":true,"qrEnable":false)"), 0);
    row("search: room type 7", SearchReader, inRoom(R"("roomType":7,"autoDismissed":true)"), 1);
    row("search: room user count a text", SearchReader, inRoom(R"("userCount":"3")"), 0);
    // The name climbs out of the picture folder, written with an escaped slash. The text reading
    // takes it, and must arrive at the same headImage as the tree.
    row("search: room picture outside its folder", SearchReader, inRoom(R"("img":"..\/x.png")"), 1);
    row("search: a sub-owner null", SearchReader, inRoom(R"("subOwner":["a",null])"), 0);
    row("search: a sub-owner a number", SearchReader, inRoom(R"("subOwner":[1])"), 0);
    row("search: room an array", SearchReader, search(R"("room":[])"), 0);
    row("search: not JSON", SearchReader, "{\"code\":0,", 0);
    row("search: empty", SearchReader, QByteArray(), 0);
}

// A reply read straight from its text reads as one whose body was parsed
// first, to the last field, null state, count, code and error.
void TestOrgHostile::textAndTreeReadAlike()
{
    // Reads one body in three ways: from its text alone, which may decline; through the normal
    // entry that takes the body; and from a tree parsed beforehand. The tree reading is the
    // reference for the other two.
    QFETCH(int, reader);
    QFETCH(QByteArray, body);
    QFETCH(int, fromText);

    Json::Value root;
    const bool parsed = JsonAccess::parse(body, &root);
    QStringList fromBody;
    QStringList fromPlain;
    QStringList fromTree;
    bool plainRead = false;
    // An empty optional means the text reading declined, which is different from a result that
    // holds an error. Only a result is compared further down.
    if (reader == SearchReader) {
        const std::optional<ContactSearchReader::Result> plain
            = ContactSearchReader::readPlain(body, hostileAccount());
        plainRead = plain.has_value();
        if (plain)
            fromPlain = readingOf(*plain);
        fromBody = readingOf(ContactSearchReader::read(body, hostileAccount()));
        if (parsed)
            fromTree = readingOf(ContactSearchReader::read(root, hostileAccount()));
    } else {
        const bool location = reader == LocationReader;
        const std::optional<OrgReplyReader::Result> plain = location
            ? OrgReplyReader::readLocationPlain(body)
            : OrgReplyReader::readTreePlain(body);
        plainRead = plain.has_value();
        if (plain)
            fromPlain = readingOf(*plain);
        fromBody = readingOf(location ? OrgReplyReader::readLocation(body)
                                      : OrgReplyReader::readTree(body));
        if (parsed)
            fromTree = readingOf(location ? OrgReplyReader::readLocation(root)
                                          : OrgReplyReader::readTree(root));
    }
    // Without this check a text reading that declined every reply would pass, since there would be
    // nothing to compare. The rows with 0 or 1 pin down which way is taken.
    if (fromText >= 0)
        QCOMPARE(plainRead, fromText == 1);
    if (!parsed) {
        // Not JSON for the tree: never read from the text either.
        QVERIFY(!plainRead);
        // With no tree there is no reference, so all that can be asked of the normal entry is that
        // it reports failure in its first entry, the ok flag.
        QCOMPARE(fromBody.first(), QStringLiteral("0"));
        return;
    }
    // This must hold whichever way the normal entry chose inside, so callers cannot tell from the
    // result how the reply was read.
    QCOMPARE(fromBody, fromTree);
    if (plainRead)
        QCOMPARE(fromPlain, fromTree);
}

// The presence reader gives one record per entry of "data", even for an entry without any members:
// [{},{"userId":"b"}] expects 2. One wrong type anywhere refuses the whole list.
void TestOrgHostile::presences_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("users"); // -1: an error

    QTest::newRow("empty object") << QByteArray("{}") << 0;
    QTest::newRow("data an object") << QByteArray(R"({"data":{}})") << -1;
    QTest::newRow("entry a text") << QByteArray(R"({"data":["a"]})") << -1;
    QTest::newRow("userId an array") << QByteArray(R"({"data":[{"userId":[]}]})") << -1;
    QTest::newRow("presenceList a number") << QByteArray(R"({"data":[{"presenceList":1}]})") << -1;
    QTest::newRow("entry of the list a text")
        << QByteArray(R"({"data":[{"userId":"a","presenceList":["x"]}]})") << -1;
    QTest::newRow("missing members") << QByteArray(R"({"data":[{},{"userId":"b"}]})") << 2;
}

void TestOrgHostile::presences()
{
    // As in the tree test, -1 means not ok and no records at all.
    QFETCH(QByteArray, body);
    QFETCH(int, users);
    const OrgReplyReader::PresenceResult result = OrgReplyReader::readPresences(body);
    QCOMPARE(result.ok, users >= 0);
    QCOMPARE(result.presences.size(), qMax(users, 0));
}

void TestOrgHostile::messages_data()
{
    QTest::addColumn<bool>("mention");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("messages"); // -1: an error

    // Both kinds of message list go through the same reader, so the shared rows run once for each;
    // the tag keeps the row names apart.
    for (const bool mention : { false, true }) {
        const QByteArray tag = mention ? "mention: " : "attention: ";
        QTest::newRow(tag + "null") << mention << QByteArray("null") << 0;
        QTest::newRow(tag + "an object") << mention << QByteArray("{}") << -1;
        QTest::newRow(tag + "element a number") << mention << QByteArray("[1]") << -1;
        QTest::newRow(tag + "seq a text") << mention << QByteArray(R"([{"seq":"1"}])") << -1;
        QTest::newRow(tag + "read a text") << mention << QByteArray(R"([{"read":"1"}])") << -1;
        QTest::newRow(tag + "body an array") << mention << QByteArray(R"([{"body":[]}])") << -1;
        // 18446744073709551615 is the largest unsigned 64-bit number, about twice what a signed
        // one can hold. It must end in an error and not wrap round to -1.
        QTest::newRow(tag + "seq beyond 64 bits")
            << mention << QByteArray(R"([{"seq":18446744073709551615}])") << -1;
        QTest::newRow(tag + "missing members") << mention << QByteArray("[{},{}]") << 2;
    }
    // The next two rows show where the kinds differ: the same wrong type is an error for an
    // attention message, while for a mention the member is not looked at and the message is read.
    QTest::newRow("attention: burnAfterRead a text")
        << false << QByteArray(R"([{"burnAfterRead":"yes"}])") << -1;
    QTest::newRow("mention: burnAfterRead not read")
        << true << QByteArray(R"([{"burnAfterRead":"yes"}])") << 1;
}

// Unlike the other readers, this one starts from a parsed value, so a body that fails to parse is
// a mistake in the row and fails the test at once. The list and the error are filled through
// pointers and must agree with the returned flag.
void TestOrgHostile::messages()
{
    QFETCH(bool, mention);
    QFETCH(QByteArray, data);
    QFETCH(int, messages);
    Json::Value value;
    QVERIFY(JsonAccess::parse(data, &value));
    QList<ConcernMessageData> read;
    QString error;
    const bool ok = ConcernMessageReader::read(
        value, mention ? ConcernMessageReader::kMention : ConcernMessageReader::kAttention, &read,
        &error);
    QCOMPARE(ok, messages >= 0);
    QCOMPARE(read.size(), qMax(messages, 0));
    QCOMPARE(error.isEmpty(), ok);
}

void TestOrgHostile::textsKeptWhole()
{
    // 1 << 20 is 1048576 characters. Each takes three bytes as plain UTF-8, so a limit counted in
    // bytes would be met well before the last character.
    const QString huge(1 << 20, QChar(0x7814)); // 1 MB of 研, twice that in UTF-8 and more
    // The text holds a NUL, both kinds of quotes, SQL and a backslash. QStringLiteral keeps its
    // full length, where a conversion from a plain C string would stop at the NUL.
    const QString strange = QStringLiteral("a\u0000b'; DROP TABLE org; --\"\\");
    // The JSON writer adds the quotes and escapes, so the result can be put into a body as a
    // complete value; the raw text would break the JSON around it.
    const QByteArray hugeJson = JsonAccess::writeCompact(JsonAccess::fromText(huge)).toUtf8();
    const QByteArray strangeJson = JsonAccess::writeCompact(JsonAccess::fromText(strange)).toUtf8();

    const OrgReplyReader::Result tree = OrgReplyReader::readTree(
        R"({"org":[{"orgId":)" + strangeJson + R"(,"orgName":)" + hugeJson
        + R"(,"spelling":"s"}],"emp":[{"nickName":)" + strangeJson + "}]}");
    QVERIFY2(tree.ok, qPrintable(tree.error));
    // The department comes first and the employee second, as in the body, so index 0 holds the
    // huge name and index 1 the strange one.
    QCOMPARE(tree.elements.at(0).name, huge);
    QCOMPARE(tree.elements.at(0).elementId, strange);
    QCOMPARE(tree.elements.at(1).name, strange);

    // The strange text is placed in a user and in the room, whose "subject" arrives as roomName,
    // so both parts of the search reply are covered.
    const ContactSearchReader::Result found = ContactSearchReader::read(
        R"({"data":{"userList":[{"userId":)" + strangeJson + R"(,"nickName":)" + hugeJson
            + R"(}],"room":{"subject":)" + strangeJson + "}}}",
        hostileAccount());
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.users.userList.at(0).nickName, huge);
    QCOMPARE(found.users.userList.at(0).userId, strange);
    QCOMPARE(found.room.roomName, strange);

    Json::Value data;
    QVERIFY(JsonAccess::parse(R"([{"body":)" + hugeJson + R"(,"sessionId":)" + strangeJson + "}]",
                              &data));
    QList<ConcernMessageData> messages;
    QString error;
    // A message body and a session id go through the third reader, which has to keep them
    // unchanged as well.
    QVERIFY(ConcernMessageReader::read(data, ConcernMessageReader::kAttention, &messages, &error));
    QCOMPARE(messages.at(0).body, huge);
    QCOMPARE(messages.at(0).sessionId, strange);
}

// Names that would not stay a single file name inside a folder. The backslash counts as a
// separator on some platforms. The NUL row needs QStringLiteral, since the plain C strings used
// for the others would lose what follows the NUL.
void TestOrgHostile::photoNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("photoName");
    QTest::newRow("parent folder") << "..";
    QTest::newRow("separator") << "a/b.jpg";
    QTest::newRow("climbing") << "../../etc/passwd";
    QTest::newRow("backslash") << "a\\b.jpg";
    QTest::newRow("NUL") << QStringLiteral("a\u0000b");
}

// Puts the same name into a user and a room and expects the reply to be accepted: a bad picture
// name costs only the picture. For "../../etc/passwd" the user keeps that photoName, but the path
// made from it falls back to the default head.
void TestOrgHostile::photoNamesStayInTheirFolder()
{
    QFETCH(QString, photoName);
    const QByteArray name = JsonAccess::writeCompact(JsonAccess::fromText(photoName)).toUtf8();
    const ContactSearchReader::Result found = ContactSearchReader::read(
        R"({"data":{"userList":[{"photoName":)" + name + R"(}],"room":{"img":)" + name + "}}}",
        hostileAccount());
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.users.userList.at(0).photoName, photoName); // kept as sent
    QCOMPARE(found.users.userList.at(0).headImagePath, kDefaultHead);
    // A room built without any reply shows what the default is, so this line stays right if that
    // default changes.
    QCOMPARE(found.room.headImage, MucData().headImage);
}

// Each row names the one signal the client must send. Past the nesting limit or with a wrong type
// deep down that is the failure signal; the rest show how the client judges the code.
void TestOrgHostile::throughTheClient_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    QTest::newRow("past the nesting limit") << nestedLocation(400) << "signal_locateOrgFail";
    QTest::newRow("wrong type deep down")
        << QByteArray(R"({"location":{"children":{"org":[{"children":{"org":[{"orgId":[]}]}}]}}})")
        << "signal_locateOrgFail";
    QTest::newRow("250 levels") << nestedLocation(250) << "signal_locateOrgElements";
    QTest::newRow("read from the text") << QByteArray(
        R"({"location":{"orgId":"L","children":{"emp":[{"userId":"e1",)"
        R"("presence":[{"av":true,"show":"dnd","rsc":"pc"}]}],"org":[{"orgId":"A"}]}},)"
        R"("code":0})") << "signal_locateOrgElements";
    // The last of the two codes counts: 0 comes first, but 20001 refuses the reply.
    QTest::newRow("a code given twice, the last refused")
        << QByteArray(R"({"code":0,"location":{"orgId":"L"},"code":20001})")
        << "signal_locateOrgFail";
    QTest::newRow("a code as a whole fraction")
        << QByteArray(R"({"code":0.0,"location":{"orgId":"L"}})") << "signal_locateOrgFail";
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << QByteArray(R"({"location":{"orgId":"L"}})")
                             << "signal_locateOrgElements";
}

// Runs a whole request against the local service: the reply is stored under the host and path the
// client will ask for, then the client's signals, its end and its network replies are watched.
void TestOrgHostile::throughTheClient()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    const QUrl route(getUrlCenterOrganizationGetPCLocation());
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(body));
    // The test never deletes the client; it waits for it to go away by itself. The QPointer turns
    // null at that moment instead of dangling.
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    // The spies and the watch must be in place before the request starts, or an early signal could
    // be missed.
    OrgSpies spies(client);
    const ClientWatch watch(client);
    client->locateOrg(QStringLiteral("u"), false);
    WAIT_COMPARE(spies.total(), 1);
    // Waits until the client is gone before counting again, so a second signal sent during its
    // clean-up would show in the check that follows.
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.name(), signal);
    // Only the success signal carries records, so the arguments are not read for a failure.
    if (signal == QLatin1String("signal_locateOrgElements")) {
        // The client's reading is the parsed reply's, however it read it.
        Json::Value root;
        QVERIFY(JsonAccess::parse(body, &root));
        QCOMPARE(fieldsOf(spies.arguments().at(0).value<OrgElementList>()),
                 fieldsOf(OrgReplyReader::readLocation(root).elements));
    }
}

// A core application is enough, as nothing here draws a window; the client test needs its event
// loop for signals and network replies.
TOVANE_TEST_MAIN(TestOrgHostile, QCoreApplication)
#include "tst_org_hostile.moc"
