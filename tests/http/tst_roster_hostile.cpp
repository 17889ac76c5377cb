// Hostile replies to the contact client: wrong types at every level, missing
// members, huge and odd texts, deep nesting and garbage. Every reply ends in
// one result, a failure or a success that keeps what it was sent, and nothing
// escapes. Most rows hand a reply straight to a reply slot; a few go through
// the service stand-in.
#include "constants/endpointregistry.h"
#include "contactclientkit.h"
#include "core/commonfun.h"
#include "core/httpreplyreader.h"
#include "monitor/cmonitorloggeraccess.h"
#include "roster/rostergroupreader.h"
#include "testmain.h"

#include <QNetworkReply>
#include <QUrl>

#include <cstring>

using namespace HttpTestKit;

namespace {

// A finished status-200 reply holding `body`, as the session hands it over.
class BufferReply : public QNetworkReply
{
public:
    // Sets the status, opens the device and marks the reply finished before anyone sees it.
    // Without open() a read would give nothing. No signal is emitted, so this suits slots that are
    // called directly and not code waiting for finished().
    explicit BufferReply(const QByteArray &body, int status = 200)
        : m_body(body)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    // Pure virtual in QNetworkReply, so it needs a body; there is no transfer to stop.
    void abort() override { }
    // Adds what QIODevice has already taken into its own buffer to what is left of the body.
    // Without that part, bytes read ahead but not yet handed out would be missing from the count.
    qint64 bytesAvailable() const override
    {
        return m_body.size() - m_position + QNetworkReply::bytesAvailable();
    }

protected:
    // Clamps the count to the rest of the body, so the copy cannot run past its end. With 10 bytes
    // and room for 16384 the first call copies 10 and the next returns 0.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - m_position);
        std::memcpy(data, m_body.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_position = 0;
};

using ReplySlot = void (HttpContactFun::*)(QNetworkReply *);

// Hands `body` to a reply slot of a fresh client and waits for its end.
void runSlot(ReplySlot slot, const QByteArray &body, ContactResult *result)
{
    // The slot is called without the operation having been started, so the client has no ids from
    // a request. That is why label() expects an empty user id in the signal.
    runContact([&](HttpContactFun *client) { (client->*slot)(new BufferReply(body)); }, result);
}

// Bytes that are neither UTF-8 nor JSON, the same every run.
QByteArray garbage(int size)
{
    // May start uninitialised because the loop below writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed start value is what makes the bytes the same in each run, so a failure can be
    // repeated.
    quint32 state = 2627;
    for (char &byte : bytes) {
        // The product is meant to wrap: quint32 arithmetic is modulo 2^32. The byte is taken from
        // the top because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

QByteArray oddName()
{
    // A NUL, SQL quotes and a comment opener: kept as they are.
    return QByteArray("a\\u0000b'; DROP TABLE x; --\\\"");
}

QString oddNameText()
{
    // The length comes from the array size, less the closing NUL. Measured as a C string the text
    // would end after the "a".
    static const char text[] = "a\0b'; DROP TABLE x; --\"";
    return QString::fromUtf8(text, sizeof(text) - 1);
}

// A text with its null state: a null text binds as NULL where a read one must
// bind as an empty text.
QString shown(const QString &text)
{
    // A null text gives <null> and an empty one gives "". Comparing the QStrings themselves would
    // not do, as Qt treats null and empty as equal.
    return text.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Everything a reading gives, one line per record, for comparing two readings.
QStringList readingOf(const RosterGroupReader &reader)
{
    // The error goes in last, so that a percent sign in its text cannot be taken for a marker by a
    // later arg().
    QStringList lines { QStringLiteral("outcome %1 code %2 version %3 error %4")
                            .arg(reader.outcome())
                            .arg(reader.code())
                            .arg(reader.version())
                            .arg(shown(reader.error())) };
    // Groups and members are listed in the order they were read, so two readings that differ in
    // order alone do not compare equal.
    for (const CRosterInfoData &group : reader.groups()) {
        lines << QStringLiteral("group %1 %2 %3")
                     .arg(shown(group.groupId), shown(group.groupName))
                     .arg(group.itemCount);
        for (const RosterMemberItem &item : group.items)
            lines << QStringLiteral("  member %1 %2").arg(shown(item.nickName), shown(item.userId));
    }
    return lines;
}

} // namespace

class TestRosterHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void groupLists_data();
    void groupLists();
    void groupListKeepsTexts();
    void textAndTreeReadAlike_data();
    void textAndTreeReadAlike();
    void searchUsers_data();
    void searchUsers();
    void requestStates_data();
    void requestStates();
    void label_data();
    void label();
    void writeCode_data();
    void writeCode();
    void throughTheService_data();
    void throughTheService();

private:
    // Not reset between rows. Only throughTheService() sets replies in it, and it does so anew for
    // its URL in each row.
    Environment m_environment;
};

void TestRosterHostile::initTestCase()
{
    // The samples and business errors stay home: no upload to wait for.
    CMonitorLoggerAccess::instance()->setEnabled(false);
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Makes each row twice, for the roster and for the friend shape of the reply.
// textAndTreeReadAlike_data() calls this function as well and takes over its columns, so a column
// added or moved here has to be matched there.
void TestRosterHostile::groupLists_data()
{
    QTest::addColumn<bool>("friends");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("members");

    // A reading is all or nothing. Missing data, groups or member fields read as empty, but one
    // value of the wrong type makes the whole reply unreadable, even after good members. The code
    // is the exception: it must be there. When it is a whole number other than 0 the reply is
    // refused, whatever its data is.
    const int unreadable = RosterGroupReader::Unreadable;
    const int read = RosterGroupReader::Read;
    // Some codes below are chosen to pass for success when converted carelessly: 4294967296 is
    // 2^32 and becomes 0 when cut to 32 bits, and 0.5 becomes 0 when its fraction is dropped.
    for (const bool friends : { false, true }) {
        const QByteArray groups = friends ? "friendGroups" : "rosterGroups";
        const QByteArray count = friends ? "friendCount" : "itemCount";
        const QByteArray items = friends ? "friendItems" : "rosterItems";
        // Wraps the text of a group in a reply with code 0 and version 2: for the roster shape,
        // list("1") gives {"code":0,"data":{"version":2,"rosterGroups":[1]}}.
        const auto list = [&](const QByteArray &group) {
            return R"({"code":0,"data":{"version":2,")" + groups + R"(":[)" + group + "]}}";
        };
        // The count is 1 whatever the members are. "a member without fields" has two members under
        // that count and must still be read, so the count is not checked against the list.
        const auto group = [&](const QByteArray &members, const QByteArray &extra = {}) {
            return R"({"groupId":"g","groupName":"n",")" + count + R"(":1,")" + items + R"(":[)"
                + members + "]" + extra + "}";
        };
        const char *shape = friends ? "friends" : "roster";
        // Returns a pointer because a lambda without a stated return type would drop the reference
        // addRow() gives and try to return a copy. The row belongs to the table, so the pointer
        // stays valid while the values are streamed in.
        const auto row = [&](const char *what) { return &QTest::addRow("%s: %s", shape, what); };

        *row("fine") << friends << list(group(R"({"nickName":"a","userId":"u"})")) << read << 1
                     << 1;
        *row("no code") << friends << QByteArray(R"({"data":{}})") << unreadable << 0 << 0;
        *row("code as text") << friends << QByteArray(R"({"code":"0"})") << unreadable << 0 << 0;
        *row("code as flag") << friends << QByteArray(R"({"code":false})") << unreadable << 0 << 0;
        *row("code as fraction") << friends << QByteArray(R"({"code":0.5})") << unreadable << 0
                                 << 0;
        *row("code 1e300") << friends << QByteArray(R"({"code":1e300})") << unreadable << 0 << 0;
        *row("code too big") << friends << QByteArray(R"({"code":4294967296})") << unreadable << 0
                             << 0;
        *row("code 2") << friends << QByteArray(R"({"code":2,"data":7})")
                       << int(RosterGroupReader::Refused) << 0 << 0;
        *row("root an array") << friends << QByteArray(R"([{"code":0}])") << unreadable << 0 << 0;
        *row("data missing") << friends << QByteArray(R"({"code":0})") << read << 0 << 0;
        *row("data an array") << friends << QByteArray(R"({"code":0,"data":[]})") << unreadable << 0
                              << 0;
        *row("data a text") << friends << QByteArray(R"({"code":0,"data":"x"})") << unreadable << 0
                            << 0;
        *row("groups an object") << friends
                                 << QByteArray(R"({"code":0,"data":{")" + groups + R"(":{}}})")
                                 << unreadable << 0 << 0;
        *row("the other shape's groups")
            << friends
            << QByteArray(R"({"code":0,"data":{")"
                          + QByteArray(friends ? "rosterGroups" : "friendGroups") + R"(":[{}]}})")
            << read << 0 << 0;
        *row("version as text") << friends << QByteArray(R"({"code":0,"data":{"version":"2"}})")
                                << unreadable << 0 << 0;
        *row("a group that is a number") << friends << list("1") << unreadable << 0 << 0;
        *row("a group that is an array") << friends << list("[]") << unreadable << 0 << 0;
        *row("a group without members") << friends << list("{}") << read << 1 << 0;
        *row("count as text") << friends << list(R"({")" + count + R"(":"3"})") << unreadable << 0
                              << 0;
        *row("count 1e300") << friends << list(R"({")" + count + R"(":1e300})") << unreadable << 0
                            << 0;
        *row("group id an object") << friends << list(R"({"groupId":{}})") << unreadable << 0 << 0;
        *row("members an object") << friends << list(R"({")" + items + R"(":{}})") << unreadable
                                  << 0 << 0;
        *row("a member that is a text")
            << friends << list(group(R"("u1")")) << unreadable << 0 << 0;
        *row("a nickname that is an array")
            << friends << list(group(R"({"nickName":[],"userId":"u"})")) << unreadable << 0 << 0;
        *row("a member without fields") << friends << list(group("{},{}")) << read << 1 << 2;
        *row("a bad member after good ones")
            << friends << list(group(R"({"userId":"u1"},{"userId":"u2"},{"userId":{"x":1}})"))
            << unreadable << 0 << 0;
        *row("nesting past the limit")
            << friends << list(nestedArrays(5000)) << unreadable << 0 << 0;
        *row("only nesting") << friends << nestedArrays(100000) << unreadable << 0 << 0;
        *row("8 MB of garbage") << friends << garbage(8 << 20) << unreadable << 0 << 0;
        *row("a cut reply") << friends << list(group("{}")).left(40) << unreadable << 0 << 0;
        *row("empty") << friends << QByteArray() << unreadable << 0 << 0;
    }
}

void TestRosterHostile::groupLists()
{
    QFETCH(bool, friends);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(int, groups);
    QFETCH(int, members);

    RosterGroupReader reader(friends ? RosterGroupReader::friendKeys()
                                     : RosterGroupReader::rosterKeys());
    QCOMPARE(int(reader.read(body)), outcome);
    QCOMPARE(reader.outcome(), RosterGroupReader::Outcome(outcome));
    QCOMPARE(reader.groups().size(), groups);
    // members is the number in the first group alone; the rows with no group have nothing to look
    // at.
    if (groups > 0)
        QCOMPARE(reader.groups().at(0).items.size(), members);
    // An error text goes with an unreadable reply only; a refused one leaves it empty, as its code
    // says enough.
    QCOMPARE(reader.error().isEmpty(), outcome != RosterGroupReader::Unreadable);
    // list() sends version 2 ahead of the groups, so a version read before the bad value must be
    // taken back.
    if (outcome == RosterGroupReader::Unreadable)
        QCOMPARE(reader.version(), 0);
}

// Texts come back as the service wrote them, however long or odd.
void TestRosterHostile::groupListKeepsTexts()
{
    // 1048576 characters of three UTF-8 bytes each, so this nickname alone takes 3 MB of the
    // reply.
    const QString huge(1 << 20, QChar(0x4E2D));
    // The version is the largest int and the item count is negative. Both must come back
    // unchanged, which also shows that a count is not clamped at 0.
    const QByteArray body = R"({"code":0,"data":{"version":2147483647,"rosterGroups":[
        {"groupId":")"
        + oddName() + R"(","groupName":"组","itemCount":-5,"rosterItems":[
            {"nickName":")"
        + huge.toUtf8() + R"(","userId":")" + oddName() + R"("}]}]}})";
    RosterGroupReader reader(RosterGroupReader::rosterKeys());
    QCOMPARE(reader.read(body), RosterGroupReader::Read);
    QCOMPARE(reader.version(), 2147483647);
    QCOMPARE(reader.groups().size(), 1);
    const CRosterInfoData &group = reader.groups().at(0);
    QCOMPARE(group.groupId, oddNameText());
    QCOMPARE(group.itemCount, -5);
    QCOMPARE(group.items.size(), 1);
    QCOMPARE(group.items.at(0).nickName, huge);
    QCOMPARE(group.items.at(0).userId, oddNameText());
}

void TestRosterHostile::textAndTreeReadAlike_data()
{
    // Every row above, and replies that take the reading from the text down
    // its less common ways; -1 leaves the outcome to the comparison.
    groupLists_data();
    const int read = RosterGroupReader::Read;
    const int refused = RosterGroupReader::Refused;
    const int unreadable = RosterGroupReader::Unreadable;
    // The rows made here have the roster shape. The last two values fill the columns for groups
    // and members, which textAndTreeReadAlike() does not fetch.
    const auto row = [](const char *what, const QByteArray &body, int outcome) {
        QTest::addRow("%s", what) << false << body << outcome << -1 << -1;
    };
    // Mixes the escapes of JSON: quote, backslash, slash, newline, tab, a NUL, and a character
    // beyond U+FFFF written as a pair of surrogates.
    row("escapes",
        R"({"code":0,"data":{"version":1,"rosterGroups":[{"groupId":"g\"1\\",)"
        R"("groupName":"\u7ec4\ud83d\ude00\n\/","itemCount":1,"rosterItems":[)"
        R"({"nickName":"a\u0000b\t","userId":"\u00e9"}]}]}})",
        read);
    // A null counts as a missing member and not as one of the wrong type, for the version, the
    // texts, the count and the member list alike.
    row("nulls",
        R"({"code":0,"data":{"version":null,"rosterGroups":[{"groupId":null,)"
        R"("groupName":"n","itemCount":null,"rosterItems":null},{"rosterItems":[)"
        R"({"nickName":null,"userId":null},{}]}]}})",
        read);
    // The counterpart to the nulls above: shown() keeps the two apart, so the text and the tree
    // reading must agree on null against empty.
    row("empty texts",
        R"({"code":0,"data":{"rosterGroups":[{"groupId":"","groupName":"",)"
        R"("rosterItems":[{"nickName":"","userId":""}]}]}})",
        read);
    // The code and the version come after the groups, so a reader going through the text once
    // cannot count on knowing the code when it meets the data.
    row("keys in another order",
        "\n{ \"data\" : { \"rosterGroups\" : [ { \"rosterItems\" : [ { \"userId\" : \"u\" ,"
        " \"nickName\" : \"a\" } ] , \"itemCount\" : 3 , \"groupId\" : \"g\" } ] ,\r\n"
        " \"version\" : 9 } ,\t\"code\" : 0 }\n",
        read);
    // Unknown members must be skipped at each level, along with whatever is nested in them,
    // without losing the known ones that follow.
    row("members it does not know",
        R"({"code":0,"extra":[1,{"a":[true,false,null]},"x",-2.5],"data":{"more":{"b":1},)"
        R"("rosterGroups":[{"groupId":"g","flag":true,"rosterItems":[{"userId":"u",)"
        R"("photo":{"p":[1,2]},"nickName":"n","score":0.5}]}]}})",
        read);
    row("negative code", R"({"code":-3,"data":{"rosterGroups":[{"groupId":"g"}]}})", refused);
    // A code other than 0 outweighs data of the wrong type even when the data comes first. In the
    // next row the same data with code 0 is unreadable.
    row("refused with data of another type", R"({"data":{"rosterGroups":7},"code":1})", refused);
    row("code after data of another type", R"({"data":{"rosterGroups":7},"code":0})", unreadable);
    // What matters is not which of the two codes counts but that both ways of reading choose the
    // same one.
    row("code given twice", R"({"code":0,"code":1,"data":{}})", -1);
    row("a group id given twice",
        R"({"code":0,"data":{"rosterGroups":[{"groupId":"a",)"
        R"("groupId":"b"}]}})",
        -1);
    // Written with a fraction but whole in value. The comparison decides, as the two ways see
    // different things: the characters 2.0 or a number already parsed.
    row("a count as a whole fraction",
        R"({"code":0,"data":{"rosterGroups":[{"groupId":"g","itemCount":2.0}]}})", -1);
    row("a nickname that is a number",
        R"({"code":0,"data":{"rosterGroups":[{"rosterItems":[{"nickName":12}]}]}})", -1);
    // One more than the largest int, 2147483647.
    row("a count past int", R"({"code":0,"data":{"rosterGroups":[{"itemCount":2147483648}]}})",
        unreadable);
    // Too long even for a 64-bit integer, so adding up the digits without a limit would overflow
    // before any range check.
    row("code past 18 digits", R"({"code":1000000000000000000000,"data":{}})", unreadable);
    // Comments and trailing commas are not JSON. Whether they are put up with is left open here,
    // but both ways of reading must answer alike.
    row("comments",
        "/* c */ {\"code\":0, // d\n \"data\":{\"rosterGroups\":[{\"groupId\":\"g\"}]}}", -1);
    row("trailing commas", R"({"code":0,"data":{"rosterGroups":[{"groupId":"g",},],},})", -1);
    // U+DC00 is the second half of a surrogate pair; with no first half before it there is no
    // character to read.
    row("a lone surrogate escape", R"({"code":0,"data":{"rosterGroups":[{"groupId":"\udc00"}]}})",
        unreadable);
    // The byte 0xFF does not occur anywhere in valid UTF-8.
    row("not UTF-8", "{\"code\":0,\"data\":{\"rosterGroups\":[{\"groupId\":\"\xff\"}]}}",
        unreadable);
    row("byte-order mark", "\xEF\xBB\xBF{\"code\":0,\"data\":{}}", -1);
    row("garbage after the reply", R"({"code":0,"data":{}} {})", unreadable);
    // The group id alone is as long as the limit, so the text around it takes the reply past it.
    row("longer than a reply may be",
        R"({"code":0,"data":{"rosterGroups":[{"groupId":")"
            + QByteArray(int(HttpReplyReader::kMaxBodyBytes), 'g') + R"("}]}})",
        unreadable);
}

// A reply read straight from its text reads as one whose body was parsed
// first, to the last text, count, null state and error.
void TestRosterHostile::textAndTreeReadAlike()
{
    QFETCH(bool, friends);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);

    const RosterGroupReader::Keys &keys
        = friends ? RosterGroupReader::friendKeys() : RosterGroupReader::rosterKeys();
    RosterGroupReader fromText(keys);
    fromText.read(body);

    const HttpReplyReader parsed(200, body);
    parsed.outcome(); // the body is parsed now: the group reader takes the tree
    // Guards the setup: if the body were still unparsed, both readers would go through the text
    // and the comparison would show nothing.
    QVERIFY(!parsed.isBodyUnparsed());
    RosterGroupReader fromTree(keys);
    fromTree.read(parsed);

    QCOMPARE(readingOf(fromText), readingOf(fromTree));
    // Rows with -1 are done after the comparison.
    if (outcome >= 0)
        QCOMPARE(int(fromText.outcome()), outcome);

    // The client's own way: the reply reader leaves the body to the group reader.
    const HttpReplyReader unparsed(200, body);
    RosterGroupReader fromReply(keys);
    fromReply.read(unparsed);
    QCOMPARE(readingOf(fromReply), readingOf(fromTree));
}

void TestRosterHostile::searchUsers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("hits");
    // Empty means that the name is not checked; the rows with a hit give one.
    QTest::addColumn<QString>("photoName");
    QTest::addColumn<QString>("photoPath");

    // Puts the fields after a user id into a single hit: hit(R"("open":{})") gives a data list of
    // [{"userId":"x","open":{}}] under code 0.
    const auto hit = [](const QByteArray &fields) {
        return R"({"code":0,"data":{"dataList":[{"userId":"x",)" + fields + "}]}}";
    };
    QTest::newRow("data an array")
        << QByteArray(R"({"code":0,"data":[1]})") << false << -1 << 0 << QString() << QString();
    QTest::newRow("data a text") << QByteArray(R"({"code":0,"data":"x"})") << false << -1 << 0
                                 << QString() << QString();
    QTest::newRow("dataList an object") << QByteArray(R"({"code":0,"data":{"dataList":{}}})")
                                        << false << -1 << 0 << QString() << QString();
    QTest::newRow("a hit that is a text") << QByteArray(R"({"code":0,"data":{"dataList":["x"]}})")
                                          << false << -1 << 0 << QString() << QString();
    // The code in the body is 0, yet the signal must carry -1 and no hits: one field of the wrong
    // type discards the whole answer.
    QTest::newRow("flag as text") << hit(R"("hasSendAddRequest":"yes")") << false << -1 << 0
                                  << QString() << QString();
    QTest::newRow("auth type as text")
        << hit(R"("authType":"3")") << false << -1 << 0 << QString() << QString();
    QTest::newRow("open as object")
        << hit(R"("open":{})") << false << -1 << 0 << QString() << QString();
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","data":{"x":1}})") << false << -1
                                  << 0 << QString() << QString();
    QTest::newRow("code as flag") << QByteArray(R"({"code":true})") << false << -1 << 0 << QString()
                                  << QString();
    QTest::newRow("nesting past the limit") << hit(R"("photoName":)" + nestedArrays(5000)) << false
                                            << -1 << 0 << QString() << QString();
    QTest::newRow("8 MB of garbage")
        << garbage(8 << 20) << false << -1 << 0 << QString() << QString();
    // The photo name is missing altogether, and the default picture stands in for both the name
    // and the path, as it does for an empty one.
    QTest::newRow("missing fields")
        << hit(R"("nickName":null)") << true << 0 << 1 << kDefaultHead << kDefaultHead;
    // Names with a separator, a drive, a NUL, or just "..". The left side is the JSON spelling,
    // the right side the text it stands for. The hit keeps that text, but the path must be the
    // default picture, so such a name does not find its way into a file path.
    const QList<QPair<QByteArray, QString>> unusable {
        { "../x", QStringLiteral("../x") },     { "a/b", QStringLiteral("a/b") },
        { "C:\\\\x", QStringLiteral("C:\\x") }, { "a\\u0000b", QString::fromUtf8("a\0b", 3) },
        { "..", QStringLiteral("..") },
    };
    for (const auto &photo : unusable)
        QTest::addRow("photo %s", photo.first.constData())
            << hit(R"("photoName":")" + photo.first + R"(")") << true << 0 << 1 << photo.second
            << kDefaultHead;
    QTest::newRow("a plain photo")
        << hit(R"("photoName":"p.jpg")") << true << 0 << 1 << QStringLiteral("p.jpg")
        << CommonFun::getHeadImagePath(QStringLiteral("p.jpg"));
}

void TestRosterHostile::searchUsers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(int, hits);
    QFETCH(QString, photoName);
    QFETCH(QString, photoPath);

    ContactResult result;
    runSlot(&HttpContactFun::slot_searchOutsideFriend, body, &result);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.arguments.value(1).toBool(), success);
    QCOMPARE(result.arguments.value(2).toInt(), code);
    const QVariantList list = result.arguments.value(0).toList();
    QCOMPARE(list.size(), hits);
    // A row without hits has no first entry to look into.
    if (hits == 0)
        return;
    const QVariantList first = list.at(0).toList();
    // The name stays as sent; an unusable one gives the default picture.
    if (!photoName.isEmpty())
        QCOMPARE(first.value(0).toString(), photoName);
    // Place 3 of a hit is the picture path, place 0 the photo name.
    QCOMPARE(first.value(3).toString(), photoPath);
}

void TestRosterHostile::requestStates_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("states");

    // An empty object is still the wrong type: the states come as an array.
    QTest::newRow("data an object")
        << QByteArray(R"({"code":0,"data":{}})") << false << QVariantMap();
    QTest::newRow("an entry that is a number")
        << QByteArray(R"({"code":0,"data":[1]})") << false << QVariantMap();
    QTest::newRow("status as text")
        << QByteArray(R"({"code":0,"data":[{"requestId":"r","status":"2"}]})") << false
        << QVariantMap();
    QTest::newRow("id as array") << QByteArray(R"({"code":0,"data":[{"requestId":[],"status":2}]})")
                                 << false << QVariantMap();
    // A missing status reads as 0 and a missing id as an empty key. Neither entry is dropped, so
    // the map has two.
    QTest::newRow("missing status")
        << QByteArray(R"({"code":0,"data":[{"requestId":"r"},{"status":3}]})") << true
        << QVariantMap { { "r", 0 }, { "", 3 } };
    QTest::newRow("odd ids kept") << QByteArray(R"({"code":0,"data":[{"requestId":")" + oddName()
                                                + R"(","status":1}]})")
                                  << true << QVariantMap { { oddNameText(), 1 } };
    QTest::newRow("nesting past the limit")
        << QByteArray(R"({"code":0,"data":)" + nestedArrays(5000) + "}") << false << QVariantMap();
    QTest::newRow("8 MB of garbage") << garbage(8 << 20) << false << QVariantMap();
}

void TestRosterHostile::requestStates()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QVariantMap, states);

    ContactResult result;
    runSlot(&HttpContactFun::slot_getRequestStatus, body, &result);
    QCOMPARE(result.signalCount, 1);
    // The inner parentheses are needed: the preprocessor does not heed braces and would split the
    // macro's arguments at the comma.
    QCOMPARE(result.arguments, (QVariantList { success, states }));
}

void TestRosterHostile::label_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("exist");

    // The count of 3 is valid but is given up together with the bad flag, so the signal says 0 and
    // false.
    QTest::newRow("exist as text")
        << QByteArray(R"({"code":0,"data":{"count":3,"exist":"true"}})") << 0 << false;
    QTest::newRow("count as text")
        << QByteArray(R"({"code":0,"data":{"count":"3","exist":true}})") << 0 << false;
    QTest::newRow("count 1e300") << QByteArray(R"({"code":0,"data":{"count":1e300}})") << 0
                                 << false;
    QTest::newRow("data an array") << QByteArray(R"({"code":0,"data":[]})") << 0 << false;
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << 0 << false;
    // A number is accepted as a flag here, with 1 as true, while the text "true" above is not.
    QTest::newRow("exist as number")
        << QByteArray(R"({"code":0,"data":{"count":2,"exist":1}})") << 2 << true;
    // Equal to 0 in value but written as a fraction, so it is not taken as the code 0, and the
    // count of 2 is not delivered.
    QTest::newRow("code as fraction")
        << QByteArray(R"({"code":0.0,"data":{"count":2}})") << 0 << false;
    QTest::newRow("8 MB of garbage") << garbage(8 << 20) << 0 << false;
}

void TestRosterHostile::label()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(bool, exist);

    ContactResult result;
    runSlot(&HttpContactFun::slot_getUserLabel, body, &result);
    QCOMPARE(result.signalCount, 1);
    // A failed reply and one without data look the same in this signal: an empty id, 0 and false.
    QCOMPARE(result.arguments, (QVariantList { QString(), count, exist }));
}

void TestRosterHostile::writeCode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");

    // Only a plain whole 0 may count as done. A delete must not be reported as carried out on a
    // missing, null or converted code.
    QTest::newRow("code 0") << QByteArray(R"({"code":0})") << true;
    QTest::newRow("code missing") << QByteArray(R"({})") << false;
    QTest::newRow("code null") << QByteArray(R"({"code":null})") << false;
    QTest::newRow("code as text") << QByteArray(R"({"code":"0"})") << false;
    QTest::newRow("code as flag") << QByteArray(R"({"code":false})") << false;
    QTest::newRow("code as fraction") << QByteArray(R"({"code":0.0})") << false;
    QTest::newRow("code as array") << QByteArray(R"({"code":[0]})") << false;
    QTest::newRow("code 1e300") << QByteArray(R"({"code":1e300})") << false;
    // One below the smallest int, so cutting it to 32 bits would turn it into a large positive
    // number.
    QTest::newRow("code past int") << QByteArray(R"({"code":-2147483649})") << false;
    // The object at the start is complete and says 0, but the text after it makes the reply as a
    // whole invalid.
    QTest::newRow("trailing bytes") << QByteArray(R"({"code":0} x)") << false;
    QTest::newRow("nesting past the limit")
        << QByteArray(R"({"code":0,"x":)" + nestedArrays(5000) + "}") << false;
    QTest::newRow("8 MB of garbage") << garbage(8 << 20) << false;
}

void TestRosterHostile::writeCode()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);

    ContactResult result;
    runSlot(&HttpContactFun::slot_deleteFriend, body, &result);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal,
             success ? QStringLiteral("signal_friendDeleted")
                     : QStringLiteral("signal_delFriendFail"));
    // On failure the last argument is 200, the status the BufferReply was given, and not a code
    // from the body; on success it is an empty text.
    QCOMPARE(result.arguments.last(), success ? QVariant(QString()) : QVariant(200));
}

void TestRosterHostile::throughTheService_data()
{
    QTest::addColumn<ContactStart>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    // Members of the first group. 0 marks a row that must deliver no groups.
    QTest::addColumn<int>("members");

    const QString huge(1 << 20, QLatin1Char('n'));
    // The lambda is wrapped because a row stores a value under its own type, and that has to be
    // the ContactStart of the column.
    QTest::newRow("roster with a 1 MB nickname")
        << ContactStart([](HttpContactFun *c) { c->getGroupList(0); })
        << getUrlCenterRosterGetRoster()
        << QByteArray(R"({"code":0,"data":{"rosterGroups":[{"rosterItems":[{"nickName":")"
                      + huge.toUtf8() + R"("}]}]}})")
        << "signal_GroupList" << 1;
    QTest::newRow("roster of garbage")
        << ContactStart([](HttpContactFun *c) { c->getGroupList(0); })
        << getUrlCenterRosterGetRoster() << garbage(8 << 20) << "signal_getGroupFail" << 0;
    // This operation reports a failure through its usual signal with no groups, while the roster
    // above has a signal of its own for it.
    QTest::newRow("friend list of garbage")
        << ContactStart([](HttpContactFun *c) { c->getOutsideFriendList(0); })
        << getUrlCenterFriendGetFriendList() << garbage(8 << 20) << "signal_getOutsideFriendList"
        << 0;
}

void TestRosterHostile::throughTheService()
{
    QFETCH(ContactStart, start);
    QFETCH(QString, url);
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    QFETCH(int, members);
    // Replaces the reply for this host and path, so it has to happen before runContact() sends the
    // request.
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), FakeReply::json(body));

    ContactResult result;
    runContact(start, &result);
    QCOMPARE(result.signalCount, 1);
    QCOMPARE(result.signal, signal);
    const QVariantList groups = result.arguments.value(0).toList();
    if (members == 0) {
        QVERIFY(groups.isEmpty());
        return;
    }
    // Place 3 of a group is its member list. value() gives an empty result when a level is
    // missing, so a wrong shape fails the size check below instead of running past the end of a
    // list.
    const QVariantList items = groups.value(0).toList().value(3).toList();
    QCOMPARE(items.size(), members);
    // The full length must arrive, so a nickname cut short on its way through the session would
    // fail here.
    QCOMPARE(items.at(0).toList().value(0).toString().size(), 1 << 20);
}

TOVANE_TEST_MAIN(TestRosterHostile, QCoreApplication)
#include "tst_roster_hostile.moc"
