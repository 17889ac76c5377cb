// The workbench menu records: the favourites rule, a function's menu list,
// the ordered children of an entry, copies of the three records, and replies
// whose values have other kinds or hostile contents.
#include "records/feed/menutreedata.h"
#include "records/feed/workbenchfunciddata.h"
#include "records/feed/workbenchroledata.h"
#include "testmain.h"
#include "json/jsonaccess.h"
#include "jsonfixture.h"

#include <QStringList>

#include <json/value.h>

namespace {

// The fields a reader fills, in one comparable line.
QString dump(const MenuTreeData &entry)
{
    return QStringList { entry.id,
                         entry.name,
                         entry.parentId,
                         entry.url,
                         entry.functionId,
                         QString::number(entry.order),
                         entry.isLeaf ? QStringLiteral("leaf") : QStringLiteral("node") }
        .join(QLatin1Char('|'));
}

QStringList dump(const QMap<QString, MenuTreeData> &map)
{
    // QMap iterates in ascending key order, so the lines are sorted by key and not by insertion.
    // Expected lists must be written in that order, for example m, old, x.
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines << it.key() + QLatin1String(" => ") + dump(it.value());
    return lines;
}

MenuTreeData entry(const QString &id, int order)
{
    // Fields not set here keep the record's defaults, so such an entry dumps with empty parentId,
    // url and functionId and as a node.
    MenuTreeData item;
    item.id = id;
    item.name = QStringLiteral("name ") + id;
    item.order = order;
    return item;
}

QStringList ids(const QList<MenuTreeData> &list)
{
    QStringList out;
    for (const MenuTreeData &item : list)
        out << item.id;
    return out;
}

// The dump of the entry that menuList() puts into the map before reading: entry("old", 9) renamed
// to Old. A row whose list must leave the map alone expects exactly this one line.
const QString kEarlier = QStringLiteral("old => old|Old||||9|node");

} // namespace

// Qt Test runs each slot with a _data() partner once per row of that partner; addChild() and
// copies() have none and run once. The rows go through the real JSON parser, so they describe
// replies as text and not as ready-made values.
class TestRecordsWorkBenchMenu : public QObject
{
    Q_OBJECT

private slots:
    void favourites_data();
    void favourites();
    void menuList_data();
    void menuList();
    void addChild();
    void copies();
    void hostile_data();
    void hostile();
};

// Values are streamed in the order of the columns and must have exactly their types. A bare
// literal is stored as a QString, which suits "fields", while "element" needs the explicit
// QByteArray.
void TestRecordsWorkBenchMenu::favourites_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("fields"); // as dump() writes them; unchanged on failure

    QTest::newRow("all keys") << QByteArray(
        R"({"id":12,"resourceName":"Mail","parentId":3,"url":"http://m.test/a",)"
        R"("order":4,"isParent":false})")
                              << true << "12|Mail|3|http://m.test/a||4|leaf";
    // Missing numbers become the text 0 in id and parentId, not an empty text, while a missing
    // name, url or functionId stays empty.
    QTest::newRow("no id, parentId, order or isParent: zeros and a leaf")
        << QByteArray(R"({"resourceName":"Mail"})") << true << "0|Mail|0|||0|leaf";
    // The stored flag is the inverse of the key: isParent true gives isLeaf false. A favourite
    // without the key is a leaf, whereas a menu list entry without its isLeaf key is a node.
    QTest::newRow("isParent true")
        << QByteArray(R"({"id":1,"isParent":true})") << true << "1||0|||0|node";
    QTest::newRow("isParent 1") << QByteArray(R"({"id":1,"isParent":1})") << true
                                << "1||0|||0|node";
    QTest::newRow("null keys read as missing")
        << QByteArray(R"({"id":null,"parentId":null,"resourceName":null,"isParent":null})") << true
        << "0||0|||0|leaf";
    QTest::newRow("a name given as a number")
        << QByteArray(R"({"id":5,"resourceName":42})") << true << "5|42|0|||0|leaf";
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. An id that passed
    // through a double would end in 992, so this row requires integer reading all the way.
    QTest::newRow("large id") << QByteArray(R"({"id":9007199254740993})") << true
                              << "9007199254740993||0|||0|leaf";
    // The strictness has one direction: a number is accepted for a name, but text is refused for a
    // number, even when it holds only digits. On failure the record must still show the id it had
    // before the call and the defaults elsewhere.
    QTest::newRow("id as text fails") << QByteArray(R"({"id":"12"})") << false << "kept|||||0|node";
    // The id in this element is valid, so a reader that stored it before checking parentId would
    // leave 1 in place of kept. Either all fields change or none.
    QTest::newRow("parentId as text fails")
        << QByteArray(R"({"id":1,"parentId":"3"})") << false << "kept|||||0|node";
    QTest::newRow("order as text fails")
        << QByteArray(R"({"order":"2"})") << false << "kept|||||0|node";
    QTest::newRow("isParent as text fails")
        << QByteArray(R"({"isParent":"true"})") << false << "kept|||||0|node";
    QTest::newRow("name as an object fails")
        << QByteArray(R"({"resourceName":{"a":1}})") << false << "kept|||||0|node";
    QTest::newRow("url as an array fails")
        << QByteArray(R"({"url":["x"]})") << false << "kept|||||0|node";
    QTest::newRow("element a text fails") << QByteArray(R"("12")") << false << "kept|||||0|node";
    QTest::newRow("element an array fails") << QByteArray("[1]") << false << "kept|||||0|node";
}

void TestRecordsWorkBenchMenu::favourites()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, ok);
    QFETCH(QString, fields);

    MenuTreeData item;
    // The preset id tells an untouched record from one that was reset. A successful read must
    // replace it even when the element has no id, which then gives 0.
    item.id = QStringLiteral("kept");
    QCOMPARE(item.readFavourite(RecordKit::parsedJson(element)), ok);
    QCOMPARE(dump(item), fields);
    // These three hold for success and failure alike: a favourite carries no functionId and
    // reading one adds no children.
    QVERIFY(item.functionId.isEmpty());
    QVERIFY(item.children.isEmpty());
    QVERIFY(item.childrenByOrder.isEmpty());
}

// The count is the number of elements read, not of map entries, and the order of each entry is its
// position in the array, starting at 0. A list with one bad element counts as failed, with a count
// of 0.
void TestRecordsWorkBenchMenu::menuList_data()
{
    QTest::addColumn<QByteArray>("list"); // the "menulist" value; empty: missing
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("map"); // after it, the earlier entry "old" included

    QTest::newRow("missing") << QByteArray() << 0 << false << QStringList { kEarlier };
    QTest::newRow("null") << QByteArray("null") << 0 << false << QStringList { kEarlier };
    QTest::newRow("empty") << QByteArray("[]") << 0 << false << QStringList { kEarlier };
    QTest::newRow("all keys, added beside the earlier entry")
        << QByteArray(
               R"([{"menuId":"m1","menuResourceName":"Inbox","parentId":"p","menuResourceUrl")"
               R"(:"http://m.test/in","functionId":"f1","isLeaf":"1"}])")
        << 1 << false << QStringList { "m1 => m1|Inbox|p|http://m.test/in|f1|0|leaf", kEarlier };
    // Three elements give a count of 3 but only two new keys. The entry for m comes from the third
    // element, so it has position 2 and the name third, while x keeps position 1.
    QTest::newRow("same menuId twice: the later with its own position")
        << QByteArray(R"([{"menuId":"m","menuResourceName":"first"},{"menuId":"x"},)"
                      R"({"menuId":"m","menuResourceName":"third"}])")
        << 3 << false << QStringList { "m => m|third||||2|node", kEarlier, "x => x|||||1|node" };
    // The replacement takes over nothing from the earlier entry: the order goes from 9 to 0, the
    // new element's position.
    QTest::newRow("an entry under the earlier id replaces it")
        << QByteArray(R"([{"menuId":"old","menuResourceName":"New"}])") << 1 << false
        << QStringList { "old => old|New||||0|node" };
    QTest::newRow("numbers as their decimal text")
        << QByteArray(R"([{"menuId":5,"parentId":7,"functionId":12}])") << 1 << false
        << QStringList { "5 => 5||7||12|0|node", kEarlier };
    // 1, "1", true and "true" make a leaf; other values, or no key, make a node. Even an object as
    // the flag is only a node here and does not fail the list, unlike an object given as a name.
    QTest::newRow("the leaf flag")
        << QByteArray(R"([{"menuId":"a","isLeaf":1},{"menuId":"b","isLeaf":"1"},)"
                      R"({"menuId":"c","isLeaf":true},{"menuId":"d","isLeaf":0},{"menuId":"e"},)"
                      R"({"menuId":"f","isLeaf":"true"},{"menuId":"g","isLeaf":"0"},)"
                      R"({"menuId":"h","isLeaf":false},{"menuId":"i","isLeaf":"yes"},)"
                      R"({"menuId":"j","isLeaf":{}}])")
        << 10 << false
        << QStringList { "a => a|||||0|leaf",
                         "b => b|||||1|leaf",
                         "c => c|||||2|leaf",
                         "d => d|||||3|node",
                         "e => e|||||4|node",
                         "f => f|||||5|leaf",
                         "g => g|||||6|node",
                         "h => h|||||7|node",
                         "i => i|||||8|node",
                         "j => j|||||9|node",
                         kEarlier };
    // An empty key sorts before the others, and its line starts with the separator because nothing
    // stands in front of it.
    QTest::newRow("no menuId: the empty key")
        << QByteArray(R"([{"menuResourceName":"anon"}])") << 1 << false
        << QStringList { " => |anon||||0|node", kEarlier };
    const QStringList unchanged { kEarlier };
    QTest::newRow("a list that is an object")
        << QByteArray(R"({"menuId":"m"})") << 0 << true << unchanged;
    QTest::newRow("a list that is a text") << QByteArray(R"("m1")") << 0 << true << unchanged;
    // m1 is a good element, yet it must not appear in the map: a later failure discards what the
    // same list gave before it.
    QTest::newRow("an element that is a text, after a good one")
        << QByteArray(R"([{"menuId":"m1"},"m2"])") << 0 << true << unchanged;
    QTest::newRow("a name that is an object")
        << QByteArray(R"([{"menuId":"m1"},{"menuId":"m2","menuResourceName":{}}])") << 0 << true
        << unchanged;
    QTest::newRow("an id that is an array")
        << QByteArray(R"([{"menuId":["m1"]}])") << 0 << true << unchanged;
}

void TestRecordsWorkBenchMenu::menuList()
{
    QFETCH(QByteArray, list);
    QFETCH(int, count);
    QFETCH(bool, failed);
    QFETCH(QStringList, map);

    WorkBenchFuncIdData function;
    MenuTreeData earlier = entry(QStringLiteral("old"), 9);
    earlier.name = QStringLiteral("Old");
    function.menuMap.insert(earlier.id, earlier);

    // For an empty "list" the reply has no menulist key. The const operator[] then returns a null
    // value without adding the key, so the missing and null rows hand the reader the same kind of
    // value.
    const Json::Value reply
        = RecordKit::parsedJson(list.isEmpty() ? QByteArray("{}") : "{\"menulist\":" + list + "}");
    bool wrong = false;
    QCOMPARE(function.readMenuList(reply["menulist"], &wrong), count);
    QCOMPARE(wrong, failed);
    QCOMPARE(dump(function.menuMap), map);
}

void TestRecordsWorkBenchMenu::addChild()
{
    // Ascending order whatever the order of adding.
    MenuTreeData parent = entry(QStringLiteral("p"), 0);
    // Added as 3, 1, 2, the children must be listed as c1, c2, c3, and the keys of childrenByOrder
    // must agree with that list.
    for (int order : { 3, 1, 2 })
        parent.addChild(entry(QStringLiteral("c%1").arg(order), order));
    QCOMPARE(ids(parent.children), QStringList({ "c1", "c2", "c3" }));
    QCOMPARE(parent.childrenByOrder.keys(), QList<int>({ 1, 2, 3 }));

    // A second child with one order replaces the first.
    MenuTreeData replacement = entry(QStringLiteral("r2"), 2);
    replacement.name = QStringLiteral("replacement");
    parent.addChild(replacement);
    QCOMPARE(ids(parent.children), QStringList({ "c1", "r2", "c3" }));
    QCOMPARE(parent.children.at(1).name, QStringLiteral("replacement"));

    // A record stored in a list or a map keeps its children when it gets
    // another: the copy carried the children by order too.
    QList<MenuTreeData> list { parent };
    list[0].addChild(entry(QStringLiteral("c4"), 4));
    QCOMPARE(ids(list.at(0).children), QStringList({ "c1", "r2", "c3", "c4" }));
    QMap<QString, MenuTreeData> map;
    map.insert(parent.id, parent);
    // operator[] gives a reference to the stored record, so the child lands in the map. value()
    // would return a copy and the added child would be lost with it.
    map[parent.id].addChild(entry(QStringLiteral("c0"), 0));
    QCOMPARE(ids(map.value(parent.id).children), QStringList({ "c0", "c1", "r2", "c3" }));
    // The original is untouched by the copies' children.
    QCOMPARE(ids(parent.children), QStringList({ "c1", "r2", "c3" }));

    // Children of children stay with their parent.
    MenuTreeData root = entry(QStringLiteral("root"), 0);
    root.addChild(parent);
    QCOMPARE(ids(root.children.at(0).children), QStringList({ "c1", "r2", "c3" }));
}

void TestRecordsWorkBenchMenu::copies()
{
    MenuTreeData item = entry(QStringLiteral("i"), 5);
    item.parentId = QStringLiteral("p");
    item.functionId = QStringLiteral("f");
    item.url = QStringLiteral("http://m.test/i");
    item.isLeaf = true;
    item.reservedText = QStringLiteral("r");
    item.addChild(entry(QStringLiteral("c"), 1));

    // dump() covers the plain fields only, so reservedText, the child ids and the keys of
    // childrenByOrder are compared beside it. A copy that dropped one of the two child containers
    // would fail here.
    const auto sameEntry = [](const MenuTreeData &a, const MenuTreeData &b) {
        return dump(a) == dump(b) && a.reservedText == b.reservedText
            && ids(a.children) == ids(b.children)
            && a.childrenByOrder.keys() == b.childrenByOrder.keys();
    };
    // Construction and assignment are checked separately, as a record can define one and get the
    // other wrong.
    const MenuTreeData constructed(item);
    QVERIFY(sameEntry(constructed, item));
    MenuTreeData assigned;
    assigned = item;
    QVERIFY(sameEntry(assigned, item));

    WorkBenchFuncIdData function;
    function.functionId = QStringLiteral("f");
    function.versionCode = QStringLiteral("v3");
    function.menuMap.insert(item.id, item);
    function.reservedText = QStringLiteral("r");
    const WorkBenchFuncIdData functionCopy(function);
    QCOMPARE(functionCopy.functionId, function.functionId);
    QCOMPARE(functionCopy.versionCode, function.versionCode);
    QCOMPARE(functionCopy.reservedText, function.reservedText);
    QCOMPARE(dump(functionCopy.menuMap), dump(function.menuMap));
    QVERIFY(sameEntry(functionCopy.menuMap.value(item.id), item));

    // Four different texts, so that two fields swapped in a copy would show.
    const WorkBenchRoleData role { QStringLiteral("1"), QStringLiteral("Desk"),
                                   QStringLiteral("http://d.test"),
                                   QStringLiteral("http://b.test") };
    WorkBenchRoleData roleCopy;
    // One line uses both operations: a temporary is copied from role and then assigned.
    roleCopy = WorkBenchRoleData(role);
    QCOMPARE(QStringList({ roleCopy.id, roleCopy.deskName, roleCopy.url, roleCopy.butUrl }),
             QStringList({ role.id, role.deskName, role.url, role.butUrl }));
}

void TestRecordsWorkBenchMenu::hostile_data()
{
    QTest::addColumn<QByteArray>("favourite"); // one favourites element
    QTest::addColumn<QByteArray>("menuList"); // one "menulist" array
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name"); // the name read when ok

    // 1 << 20 is 1048576 characters; the whole name must come back, not a shortened one.
    const QByteArray huge(1 << 20, 'n');
    QTest::newRow("1 MB names") << QByteArray(R"({"resourceName":")" + huge + R"("})")
                                << QByteArray(R"([{"menuResourceName":")" + huge + R"("}])") << true
                                << QString::fromLatin1(huge);
    QTest::newRow("NUL in a name") << QByteArray(R"({"resourceName":"a\u0000b"})")
                                   << QByteArray(R"([{"menuResourceName":"a\u0000b"}])") << true
                                   << QString::fromUtf8("a\0b", 3);
    QTest::newRow("quotes and SQL")
        << QByteArray(R"({"resourceName":"x'; DROP TABLE menu; --\""})")
        << QByteArray(R"([{"menuResourceName":"x'; DROP TABLE menu; --\""}])") << true
        << QStringLiteral("x'; DROP TABLE menu; --\"");
    QTest::newRow("path pieces in ids")
        << QByteArray(R"({"resourceName":"../../etc/passwd","url":"/.."})")
        << QByteArray(
               R"([{"menuId":"../..","parentId":"/","menuResourceName":"../../etc/passwd"}])")
        << true << QStringLiteral("../../etc/passwd");
    // Here the favourite is the bad value and the empty list reads well; the next loop turns this
    // round, pairing a favourite without keys with a bad list.
    for (const char *key : { "id", "parentId", "order" }) {
        QTest::newRow(qPrintable(QStringLiteral("favourite %1 as an object").arg(key)))
            << QByteArray("{\"") + key + "\":{}}" << QByteArray("[]") << false << QString();
    }
    for (const char *key :
         { "menuId", "menuResourceName", "parentId", "menuResourceUrl", "functionId" }) {
        QTest::newRow(qPrintable(QStringLiteral("menu %1 as an array").arg(key)))
            << QByteArray("{}") << QByteArray("[{\"") + key + "\":[1]}]" << false << QString();
    }
    QTest::newRow("elements that are texts")
        << QByteArray(R"("x")") << QByteArray(R"(["x"])") << false << QString();
    // 3000000000 is above 2147483647, the largest 32-bit int.
    QTest::newRow("an order beyond an int, an id that is an object")
        << QByteArray(R"({"order":3000000000})") << QByteArray(R"([{"menuId":{}}])") << false
        << QString();
}

void TestRecordsWorkBenchMenu::hostile()
{
    QFETCH(QByteArray, favourite);
    QFETCH(QByteArray, menuList);
    QFETCH(bool, ok);
    QFETCH(QString, name);

    MenuTreeData item;
    const bool favouriteRead = item.readFavourite(RecordKit::parsedJson(favourite));
    const Json::Value listValue = RecordKit::parsedJson(menuList);
    WorkBenchFuncIdData function;
    bool failed = false;
    const int count = function.readMenuList(listValue, &failed);
    if (ok) {
        QVERIFY(favouriteRead);
        QCOMPARE(item.name, name);
        QVERIFY(!failed);
        QCOMPARE(count, 1);
        // The count check above comes first because first() needs a map that is not empty; a
        // failed QCOMPARE leaves the function.
        QCOMPARE(function.menuMap.first().name, name);
    } else {
        // Each row gives one reader a value it cannot take; it fails cleanly.
        QVERIFY(!favouriteRead || failed);
        // Holds whether the favourite failed or was read from {}, which has no resourceName.
        QVERIFY(item.name.isEmpty());
        // A count of 0 alone does not mean failure: the [] rows return 0 with failed still false.
        QCOMPARE(failed, count == 0 && menuList != "[]");
        QVERIFY(function.menuMap.isEmpty());
    }
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
TOVANE_TEST_MAIN(TestRecordsWorkBenchMenu, QCoreApplication)
#include "tst_records_workbench_menu.moc"
