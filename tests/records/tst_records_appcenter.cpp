// The workbench entry's readers on small JSON fixtures: the list conventions of
// each reader kind, the version reminder, the tree readers' sort keys and
// groups, the icon path, the collectors and what hostile replies do to them.
#include "recordkit.h"
#include "testmain.h"

#include "records/feed/capplicationdatanew.h"
#include "settings/usersettingdata.h"
#include "json/jsonaccess.h"
#include "jsonfixture.h"

#include <QFileInfo>
#include <QTest>

#include <json/value.h>

using namespace RecordKit;

namespace {

// The trailing slash matters: expected icon paths are made by plain concatenation, as in kHeadDir
// + "app7.jpg", and setIcon() compares a folder plus '/' with this text.
const QString kHeadDir = QStringLiteral("/home/u/.tovane/designHeadImage/");
const QString kPublicPortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");
// Expected for icon names that hold a separator, a backslash, a NUL or are just "..", where
// setIcon() must not build a path in the head-picture folder.
const QString kDefaultIcon = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// The applications the caller already knows: k1 at version 1.2 (no update
// pending), kh pending an update, ke without a version.
QMap<QString, CApplicationDataNew> knownApplications(const QString &k1Version = "1.2")
{
    // The three entries cover the three starting points of the version reminder. Their codes also
    // serve as the key list that every descendant is later checked against.
    QMap<QString, CApplicationDataNew> known;
    CApplicationDataNew k1;
    k1.appCode = QStringLiteral("k1");
    k1.name = QStringLiteral("Known");
    // Set through setIcon() instead of by assignment so that the icon path is derived too: "kicon"
    // gives kHeadDir + "kicon.jpg", which the content rows expect on a copied element.
    k1.setIcon(QStringLiteral("kicon"));
    // No reader in these tests would give level 7 by itself, so finding it on a child proves that
    // the child was copied from this entry.
    k1.level = 7;
    k1.description = QStringLiteral("kd");
    k1.pcUrl = QStringLiteral("ku");
    k1.remind = true;
    // Only k1 takes the parameter. Rows that use kh or ke are not affected by the version they
    // pass.
    k1.version = k1Version;
    k1.isAdded = true;
    known.insert(k1.appCode, k1);
    CApplicationDataNew kh;
    kh.appCode = QStringLiteral("kh");
    kh.version = QStringLiteral("1.3");
    // With the update already pending, reading version 1.3 over the known 1.3 must still report an
    // update, although the versions are equal.
    kh.hasUpdate = true;
    known.insert(kh.appCode, kh);
    // The version stays empty here, and an empty known version must not raise an update even when
    // the reply says "9".
    CApplicationDataNew ke;
    ke.appCode = QStringLiteral("ke");
    known.insert(ke.appCode, ke);
    return known;
}

// "path=value" lines; a value in single quotes is a text.
QStringList lines(const QString &compact)
{
    // Turns the compact form of the rows into dump lines: "appCode='a1';level=1" becomes
    // appCode="a1" and level=1, so that rows need no escaped double quotes.
    QStringList out;
    // A semicolon always ends a part, so no expected value may contain one. Empty parts are
    // skipped, which lets rows be glued together from pieces that end in a semicolon.
    for (const QString &part : compact.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first '=' separates path and value; a later one stays in the value.
        const int eq = part.indexOf(QLatin1Char('='));
        QString value = part.mid(eq + 1);
        if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = QLatin1Char('"') + value.mid(1, value.size() - 2) + QLatin1Char('"');
        out << part.left(eq + 1) + value;
    }
    return out;
}

// A record's dump without what every read sets alike (the known map handed
// down, the public portrait of entries without an icon) and, below the
// record, without members that keep their defaults; paths read
// "children[0].appCode".
QStringList significant(const CApplicationDataNew &record)
{
    // Maps each member name of a fresh record to its dumped value. A fresh record has no children,
    // so these names can be looked up for a member at any depth.
    QMap<QString, QString> defaults;
    for (const QString &line : dumpOf(CApplicationDataNew())) {
        const int eq = line.indexOf(QLatin1Char('='));
        defaults.insert(line.left(eq), line.mid(eq + 1));
    }
    QStringList out;
    // Taken by value because the line is rewritten before it is kept.
    for (QString line : dumpOf(record)) {
        // The dump writes "children.[0].appCode". Joining the index to its list keeps the last dot
        // in front of the member name, which the lookup below depends on.
        line.replace(QLatin1String(".["), QLatin1String("["));
        // A portrait path is dropped at every depth, so these dumps cannot show whether an entry
        // without an icon got it; the rows of setIcon_data() check that path.
        if (line.contains(QLatin1String("knownApps"))
            || line.endsWith(QStringLiteral("iconPath=\"") + kPublicPortrait + QLatin1Char('"')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        const QString path = line.left(eq);
        const QString value = line.mid(eq + 1);
        // For "children[1].children[0].appCode" this is "appCode", the key under which the fresh
        // record's value is stored.
        const QString member = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        const QString initial = defaults.value(member);
        // A path without a dot belongs to the record itself. Such lines stay even at their
        // default, because differencesFrom() hands over the fresh record's lines for comparison.
        const bool nested = path.contains(QLatin1Char('.'));
        // Below the record a null text and an empty one count as the same, so rows need not say
        // which of them a child got. At the top the two stay distinct, which is why some tree rows
        // list appCode=''.
        if (nested
            && (value == initial
                || (initial == QLatin1String("<null>") && value == QLatin1String("\"\""))))
            continue;
        out << line;
    }
    return out;
}

QString differencesFrom(const CApplicationDataNew &record, const QString &expected)
{
    // The fresh record goes through the same filter as the one read, so both sides have the same
    // lines removed and a row needs to name only what the read changed.
    return differences(significant(record), significant(CApplicationDataNew()), lines(expected));
}

} // namespace

// Qt Test runs the private slots in order and calls a test once for each row that the slot of the
// same name with _data adds. Each test builds its own record, so rows do not depend on one
// another; the head-picture folder is the one setting they share.
class TestRecordsAppCenter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, so the folder is in place before any
    // record derives an icon path.
    void initTestCase();

    void readAppNode_data();
    void readAppNode();
    void reminder_data();
    void reminder();
    void treeReminder_data();
    void treeReminder();
    void treeReaders_data();
    void treeReaders();
    void setIcon_data();
    void setIcon();
    void collectors();
    void hostile_data();
    void hostile();
    void nestingAtTheParserLimit();
};

void TestRecordsAppCenter::initTestCase()
{
    // The settings object is a shared instance and record code takes the folder from it. Without
    // this line every expected path that starts with kHeadDir would fail to match.
    UserSettingData::instance()->strDesignHeadImageDir = kHeadDir;
}

// Each row gives a reader kind, a reply and the members that should differ from a fresh record.
// The same fixtures are reused across kinds, so a difference between two rows comes from the kind
// alone.
void TestRecordsAppCenter::readAppNode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Holds keys that only some kinds read: isAdded shows up in kind 4 alone, recommend in kind 6
    // alone, and version in each listed kind except 0.
    const QByteArray app = R"({"appCode":"a1","isAdded":true,"recommend":true,"version":"2"})";
    // The group has an isAdded key but no remind key, so a remind=true in an expected result was
    // set by the reader and not taken from the reply.
    const QByteArray group
        = R"({"type":"1","id":"g1","name":"G","isAdded":true,"child":[{"appCode":"a1"},{"appCode":"a2"}]})";
    // c1 is unknown to the caller while k1 is known under another name and icon. The result
    // therefore tells whether an element came from the reply ("Mine") or from knownApps ("Known").
    const QByteArray content
        = R"({"type":"2","name":"C","isAdded":true,"content":[{"appCode":"c1","name":"C1"},{"appCode":"k1","name":"Mine","icon":"mine"}]})";

    // Applications: where the parent goes, and the keys some kinds read.
    QTest::newRow("app, kind 0") << 0 << app << "appCode='a1'";
    // Kind 1 marks the entry frequentlyUsed without such a key in the reply. With an empty parent
    // passed in, the entry's own code becomes its popularParentId.
    QTest::newRow("app, kind 1")
        << 1 << app << "appCode='a1';level=1;popularParentId='a1';frequentlyUsed=true;version='2'";
    QTest::newRow("app, kind 2") << 2 << app
                                 << "appCode='a1';level=1;commonParentId='a1';version='2'";
    QTest::newRow("app, kind 3") << 3 << app << "appCode='a1';level=1;parentId='a1';version='2'";
    // The one kind here that takes isAdded; kind 3 reads the same object without it.
    QTest::newRow("app, kind 4") << 4 << app
                                 << "appCode='a1';level=1;parentId='a1';version='2';isAdded=true";
    QTest::newRow("app, kind 5") << 5 << app
                                 << "appCode='a1';level=1;commonParentId='a1';version='2'";
    QTest::newRow("app, kind 6") << 6 << app
                                 << "appCode='a1';level=1;parentId='a1';version='2';recommend=true";
    QTest::newRow("app, kind 9") << 9 << app << "appCode='a1';level=1;parentId='a1';version='2'";
    // A type of 3, given as a number, is neither group nor content and reads as an application.
    // The flag frequentlyUsed is given as 1 and counts as true.
    QTest::newRow("app, type as a number")
        << 2 << QByteArray(R"({"type":3,"appCode":"a1","frequentlyUsed":1,"remind":false})")
        << "appCode='a1';level=1;commonParentId='a1';frequentlyUsed=true";

    // Groups: the parent of the group and its children, the children's
    // positions, the group reminder of kinds 1, 2 and 5.
    QTest::newRow("group, kind 0 read plain") << 0 << group << "name='G'";
    // The group uses its own id as parent, and that id is handed down to both children.
    // popularIndex is the position in the child array, and its 0 is listed because it differs from
    // the member's default.
    QTest::newRow("group, kind 1")
        << 1 << group
        << "appCode='g1';name='G';level=1;nodeType=1;popularParentId='g1';frequentlyUsed=true;"
           "remind=true;children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].popularParentId='g1';"
           "children[0].frequentlyUsed=true;children[0].popularIndex=0;"
           "children[1].appCode='a2';children[1].level=2;children[1].popularParentId='g1';"
           "children[1].frequentlyUsed=true;children[1].popularIndex=1";
    QTest::newRow("group, kind 2")
        << 2 << group
        << "appCode='g1';name='G';level=1;nodeType=1;commonParentId='g1';remind=true;"
           "children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].commonParentId='g1';"
           "children[0].commonIndex=0;"
           "children[1].appCode='a2';children[1].level=2;children[1].commonParentId='g1';"
           "children[1].commonIndex=1";
    // Kinds without a reminder leave remind alone. listIndex appears only for the second child,
    // since the first one's 0 equals the default and significant() drops it.
    QTest::newRow("group, kind 3")
        << 3 << group
        << "appCode='g1';name='G';level=1;nodeType=1;parentId='g1';children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].parentId='g1';"
           "children[1].appCode='a2';children[1].level=2;children[1].parentId='g1';"
           "children[1].listIndex=1";
    QTest::newRow("group, kind 4")
        << 4 << group
        << "appCode='g1';name='G';level=1;nodeType=1;parentId='g1';isAdded=true;children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].parentId='g1';"
           "children[1].appCode='a2';children[1].level=2;children[1].parentId='g1';"
           "children[1].listIndex=1";
    // Kind 5 takes a single object under child where the other kinds take an array. The child gets
    // no commonIndex, unlike in kind 2.
    QTest::newRow("group, kind 5, one child object")
        << 5 << QByteArray(R"({"type":"1","id":"g1","child":{"appCode":"a1","version":"3"}})")
        << "appCode='g1';level=1;nodeType=1;commonParentId='g1';remind=true;children=size 1;"
           "children[0].appCode='a1';children[0].level=2;children[0].commonParentId='g1';"
           "children[0].version='3'";
    QTest::newRow("group, kind 6")
        << 6
        << QByteArray(
               R"({"type":"1","id":"g1","child":[{"appCode":"a1","recommend":true},{"appCode":"a2"}]})")
        << "appCode='g1';level=1;nodeType=1;parentId='g1';children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].parentId='g1';"
           "children[0].recommend=true;"
           "children[1].appCode='a2';children[1].level=2;children[1].parentId='g1';"
           "children[1].listIndex=1";
    QTest::newRow("group, kind 9")
        << 9 << group
        << "appCode='g1';name='G';level=1;nodeType=1;parentId='g1';children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].parentId='g1';"
           "children[1].appCode='a2';children[1].level=2;children[1].parentId='g1';"
           "children[1].listIndex=1";
    // An empty child array is valid: the group is still read, keeps its own parent id and gets the
    // reminder, with a children list of size 0.
    QTest::newRow("group without children")
        << 2 << QByteArray(R"({"type":"1","id":"g2","child":[]})")
        << "appCode='g2';level=1;nodeType=1;commonParentId='g2';remind=true;children=size 0";

    // Content groups: elements of kind 4 are read in full, the others built
    // from their keys, a known application giving its own values.
    QTest::newRow("content, kind 0 read plain") << 0 << content << "name='C'";
    // Expected lines of the known element, shared by kinds 1, 2 and 3. Name, icon and level 7 come
    // from knownApps and override "Mine" and "mine"; only the content group members are set by the
    // reader. It ends in a semicolon so that each row can append the parent id of its kind.
    const QString knownElement = "children[1].appCode='k1';children[1].name='Known';"
                                 "children[1].icon='kicon';children[1].iconPath='"
        + kHeadDir
        + "kicon.jpg';children[1].level=7;children[1].description='kd';children[1].pcUrl='ku';"
          "children[1].remind=true;children[1].version='1.2';children[1].isAdded=true;"
          "children[1].inContentGroup=true;children[1].contentGroupName='C';"
          "children[1].contentIndex=1;";
    // Content elements have their own code as parent, c1 and k1, because the group has no id to
    // hand down. c1 gets no level: it is built from its keys and not read as a node.
    QTest::newRow("content, kind 1")
        << 1 << content
        << "name='C';level=1;nodeType=0;frequentlyUsed=true;contentGroupName='C';children=size 2;"
           "children[0].appCode='c1';children[0].name='C1';children[0].popularParentId='c1';"
           "children[0].frequentlyUsed=true;children[0].inContentGroup=true;"
           "children[0].contentGroupName='C';children[0].contentIndex=0;"
            + knownElement + "children[1].popularParentId='k1';children[1].frequentlyUsed=true";
    QTest::newRow("content, kind 2, known element taken from knownApps")
        << 2 << content
        << "name='C';level=1;nodeType=0;contentGroupName='C';children=size 2;"
           "children[0].appCode='c1';children[0].name='C1';children[0].commonParentId='c1';"
           "children[0].inContentGroup=true;children[0].contentGroupName='C';"
           "children[0].contentIndex=0;"
            + knownElement + "children[1].commonParentId='k1'";
    QTest::newRow("content, kind 3")
        << 3 << content
        << "name='C';level=1;nodeType=0;contentGroupName='C';children=size 2;"
           "children[0].appCode='c1';children[0].name='C1';children[0].parentId='c1';"
           "children[0].inContentGroup=true;children[0].contentGroupName='C';"
           "children[0].contentIndex=0;"
            + knownElement + "children[1].parentId='k1'";
    // Reading in full means that the reply wins over knownApps: k1 keeps the name "Mine" and its
    // own icon, and gets level 2 instead of 7. The group itself takes isAdded.
    QTest::newRow("content, kind 4, elements read in full")
        << 4 << content
        << "name='C';level=1;nodeType=0;contentGroupName='C';isAdded=true;children=size 2;"
           "children[0].appCode='c1';children[0].name='C1';children[0].level=2;"
           "children[0].parentId='c1';children[0].inContentGroup=true;"
           "children[0].contentGroupName='C';children[0].contentIndex=0;"
           "children[1].appCode='k1';children[1].name='Mine';children[1].icon='mine';"
           "children[1].iconPath='"
            + kHeadDir
            + "mine.jpg';children[1].level=2;children[1].parentId='k1';"
              "children[1].listIndex=1;children[1].inContentGroup=true;"
              "children[1].contentGroupName='C';children[1].contentIndex=1";
    // The single object is read in full, hence level 2, but it gets none of the content group
    // members that elements of an array get.
    QTest::newRow("content, kind 5, one content object")
        << 5 << QByteArray(R"({"type":"2","name":"C","content":{"appCode":"c1"}})")
        << "name='C';level=1;nodeType=0;contentGroupName='C';children=size 1;"
           "children[0].appCode='c1';children[0].level=2;children[0].commonParentId='c1'";
    // The element's recommend flag is missing from the result: elements built from their keys do
    // not take it, although an application or group child of kind 6 does.
    QTest::newRow("content, kind 6")
        << 6
        << QByteArray(R"({"type":"2","name":"C","content":[{"appCode":"c1","recommend":true}]})")
        << "name='C';level=1;nodeType=0;contentGroupName='C';children=size 1;"
           "children[0].appCode='c1';children[0].parentId='c1';children[0].inContentGroup=true;"
           "children[0].contentGroupName='C';children[0].contentIndex=0";

    // A child pointing out an update raises its group's flag in kinds 1, 2
    // and 5, never in a centre list.
    const QByteArray updated
        = R"({"type":"1","id":"g1","child":[{"appCode":"a1"},{"appCode":"k1","remind":true,"version":"1.3"}]})";
    // Version 1.3 against the known 1.2, with remind set, makes hasUpdate true on the child in
    // both list styles. The index is fixed at 1, so only rows using the two-element array can
    // share these lines.
    const QString updatedChild = "children[1].appCode='k1';children[1].level=2;"
                                 "children[1].remind=true;children[1].version='1.3';"
                                 "children[1].hasUpdate=true;";
    // One updated child is enough, although a1 before it has no update. The flag then appears on
    // both the child and the group.
    QTest::newRow("update rises, kind 1")
        << 1 << updated
        << "appCode='g1';level=1;nodeType=1;popularParentId='g1';frequentlyUsed=true;remind=true;"
           "hasUpdate=true;children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].popularParentId='g1';"
           "children[0].frequentlyUsed=true;children[0].popularIndex=0;"
            + updatedChild
            + "children[1].popularParentId='g1';children[1].frequentlyUsed=true;"
              "children[1].popularIndex=1";
    QTest::newRow("update rises, kind 2")
        << 2 << updated
        << "appCode='g1';level=1;nodeType=1;commonParentId='g1';remind=true;hasUpdate=true;"
           "children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].commonParentId='g1';"
           "children[0].commonIndex=0;"
            + updatedChild + "children[1].commonParentId='g1';children[1].commonIndex=1";
    QTest::newRow("update rises, kind 5")
        << 5
        << QByteArray(
               R"({"type":"1","id":"g1","child":{"appCode":"k1","remind":true,"version":"1.3"}})")
        << "appCode='g1';level=1;nodeType=1;commonParentId='g1';remind=true;hasUpdate=true;"
           "children=size 1;children[0].appCode='k1';children[0].level=2;"
           "children[0].commonParentId='g1';children[0].remind=true;children[0].version='1.3';"
           "children[0].hasUpdate=true";
    // The child still carries hasUpdate; only the group's own lines lack it, together with remind.
    QTest::newRow("update stays below, kind 4")
        << 4 << updated
        << "appCode='g1';level=1;nodeType=1;parentId='g1';children=size 2;"
           "children[0].appCode='a1';children[0].level=2;children[0].parentId='g1';"
            + updatedChild + "children[1].parentId='g1';children[1].listIndex=1";
}

void TestRecordsAppCenter::readAppNode()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    CApplicationDataNew record;
    // Has to be set before the read, because version comparison, content elements and the map
    // handed to children all draw on it during that call.
    record.knownApps = knownApplications();
    // Level 1 and an empty parent stand for a top entry. The rows therefore expect level=1 and the
    // entry's own code as parent, except in kind 0, which sets neither.
    QVERIFY(record.readAppNode(1, QString(), RecordKit::parsedJson(json), kind));
    const QString diff = differencesFrom(record, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Every entry read below carries the caller's known applications.
    for (const CApplicationDataNew &entry : record.allDescendants())
        QCOMPARE(entry.knownApps.keys(), record.knownApps.keys());
}

// Each row compares one known version with one new version. Together they fix the order: part by
// part, digits by numeric value and other parts as text.
void TestRecordsAppCenter::reminder_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("knownVersion");
    QTest::addColumn<bool>("hasUpdate");

    // The version is put in as a JSON text, so "1.10" arrives as written; as a number it would
    // turn into 1.1.
    const auto row = [](const char *name, const QByteArray &code, bool remind,
                        const QString &knownVersion, const QByteArray &version, bool expected) {
        QTest::newRow(name) << QByteArray(R"({"appCode":")" + code + R"(","remind":)"
                                          + (remind ? "true" : "false") + R"(,"version":")"
                                          + version + R"("})")
                            << knownVersion << expected;
    };
    // The version is newer, yet nothing is raised without the reply's own remind flag.
    row("remind false", "k1", false, "1.2", "1.3", false);
    row("known version empty", "ke", true, "1.2", "9", false);
    row("known update pending", "kh", true, "1.2", "1.3", true);
    row("1.2 to 1.3", "k1", true, "1.2", "1.3", true);
    // 10 is above 2 as a number although "1.10" sorts before "1.2" as text, so a plain text
    // comparison would miss this update.
    row("1.2 to 1.10", "k1", true, "1.2", "1.10", true);
    row("9 to 10", "k1", true, "9", "10", true);
    // With equal leading parts, an extra non-zero part makes the version newer.
    row("1.2 to 1.2.1", "k1", true, "1.2", "1.2.1", true);
    row("1.9 to 1.10.0", "k1", true, "1.9", "1.10.0", true);
    row("1.3 to 1.2", "k1", true, "1.3", "1.2", false);
    row("10 to 9", "k1", true, "10", "9", false);
    row("1.2 to 1.2", "k1", true, "1.2", "1.2", false);
    // A missing part counts as zero, so 1.2 and 1.2.0 are equal.
    row("1.2 to 1.2.0", "k1", true, "1.2", "1.2.0", false);
    // Leading zeros do not count either: 02 and 2 are the same number.
    row("1.02 to 1.2", "k1", true, "1.02", "1.2", false);
    // The second parts have 20 and 21 digits, more than a 64-bit integer can hold, so a conversion
    // to such an integer could not order them.
    row("long numbers", "k1", true, "1.99999999999999999999", "1.100000000000000000000", true);
    row("texts as text, b after a", "k1", true, "1.2a", "1.2b", true);
    // As text, "V10" comes before "V9" because '1' is below '9'. This is the reverse of the row "9
    // to 10".
    row("texts as text, V10 before V9", "k1", true, "V9", "V10", false);
    row("number against text", "k1", true, "2", "1.x", false);
    row("empty new version", "k1", true, "1.2", "", false);
    // A code outside knownApps has no version to compare with, so even 9.9 raises nothing in this
    // reader.
    row("unknown code", "u1", true, "1.2", "9.9", false);
}

void TestRecordsAppCenter::reminder()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, knownVersion);
    QFETCH(bool, hasUpdate);
    CApplicationDataNew record;
    // The row's version goes to k1 only; kh and ke keep theirs, whatever the column says.
    record.knownApps = knownApplications(knownVersion);
    QVERIFY(record.readAppNode(1, QString(), RecordKit::parsedJson(json), 2));
    QCOMPARE(record.hasUpdate, hasUpdate);
    // Expected in every row, also where hasUpdate is true: an update to a known application does
    // not make the entry new.
    QCOMPARE(record.isNew, false);
}

// The tree reader works the other way round from the list reader: an application is flagged when
// it is not known and its remindVersion is above zero, and only in kind 3. Versions are not
// compared.
void TestRecordsAppCenter::treeReminder_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasUpdate");
    QTest::addColumn<bool>("isNew");

    QTest::newRow("unknown with a reminder, kind 3")
        << QByteArray(R"({"appCode":"u1","remindVersion":2})") << 3 << true << true;
    QTest::newRow("unknown without a reminder, kind 3")
        << QByteArray(R"({"appCode":"u1","remindVersion":0})") << 3 << false << false;
    // Being known is enough to suppress both flags, even with a remindVersion of 5.
    QTest::newRow("known, kind 3")
        << QByteArray(R"({"appCode":"k1","remindVersion":5})") << 3 << false << false;
    QTest::newRow("unknown with a reminder, kind 0")
        << QByteArray(R"({"appCode":"u1","remindVersion":2})") << 0 << false << false;
    // The new entry stands between two known ones, so the group must gather its flags from all
    // children. Taking them from the first or last child alone would give false.
    QTest::newRow("group of a new entry, kind 3") << QByteArray(
        R"({"groupId":"g1","groupType":1,"child":[{"appCode":"k1"},{"appCode":"u1","remindVersion":1},{"appCode":"k1"}]})")
                                                  << 3 << true << true;
    QTest::newRow("group of known entries, kind 3") << QByteArray(
        R"({"groupId":"g1","groupType":1,"child":[{"appCode":"k1","remindVersion":1}]})")
                                                    << 3 << false << false;
    // The same kind of child as in the kind 3 group, but kind 4 raises nothing on the group.
    QTest::newRow("group of a new entry, kind 4") << QByteArray(
        R"({"groupId":"g1","groupType":1,"child":[{"appCode":"u1","remindVersion":1}]})")
                                                  << 4 << false << false;
}

void TestRecordsAppCenter::treeReminder()
{
    QFETCH(QByteArray, json);
    QFETCH(int, kind);
    QFETCH(bool, hasUpdate);
    QFETCH(bool, isNew);
    CApplicationDataNew record;
    record.knownApps = knownApplications();
    QVERIFY(record.readWorkbenchNode(QString(), RecordKit::parsedJson(json), kind));
    QCOMPARE(record.hasUpdate, hasUpdate);
    QCOMPARE(record.isNew, isNew);
    // readAppNode leaves an unknown application as it was.
    CApplicationDataNew listed;
    QVERIFY(listed.readAppNode(1, QString(), RecordKit::parsedJson(R"({"appCode":"u1","remind":true})"), 2));
    QCOMPARE(listed.hasUpdate, false);
}

// Sort keys are the parent's key, then 1 for a global entry or 2 for others, then pcSort padded to
// four digits. With the prefix 10005, a pcSort of 3 gives 10005 2 0003, that is 1000520003.
void TestRecordsAppCenter::treeReaders_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    const QByteArray group = R"({"groupId":"g1","groupType":1,"pcSort":3,"pclevel":4,"name":"G"})";
    QTest::newRow("group, not global") << "workbench" << group
                                       << "appCode='g1';name='G';sortKey='1000520003';level=4;"
                                          "nodeType=1";
    // A groupType of 0 still makes a group, unlike -1 further down. The global flag changes the
    // digit after the prefix from 2 to 1, giving 1000510003.
    QTest::newRow("group, global")
        << "workbench" << QByteArray(R"({"groupId":"g1","groupType":0,"pcSort":3,"global":true})")
        << "appCode='g1';sortKey='1000510003';level=0;nodeType=1;global=true";
    // Four digits are a minimum width. A longer number is kept whole, so this key has eleven
    // characters instead of ten.
    QTest::newRow("sort 12345 unpadded")
        << "workbench" << QByteArray(R"({"groupId":"g1","groupType":1,"pcSort":12345})")
        << "appCode='g1';sortKey='10005212345';level=0;nodeType=1";
    // The three readers differ on a null or missing groupType: here it means a group that takes
    // groupId as its code. The two rows that follow read an application and ignore groupId.
    QTest::newRow("null groupType, workbench: a group")
        << "workbench" << QByteArray(R"({"groupId":"g1","groupType":null,"name":"N"})")
        << "appCode='g1';name='N';sortKey='1000520000';level=0;nodeType=1";
    QTest::newRow("null groupType, group tree: an application")
        << "groupTree" << QByteArray(R"({"groupId":"g1","groupType":null,"name":"N"})")
        << "appCode='';name='N';sortKey='1000520000'";
    // Neither name nor menuName is taken for an application in this reader, so both are absent
    // from the result.
    QTest::newRow("null groupType, at level: an application")
        << "atLevel" << QByteArray(R"({"groupId":"g1","name":"N","menuName":"M"})")
        << "appCode='';sortKey='1000520000'";
    QTest::newRow("groupType -1: an application")
        << "workbench" << QByteArray(R"({"groupId":"g1","groupType":-1,"name":"N"})")
        << "appCode='';name='N';sortKey='1000520000'";
    // A non-empty appCode outweighs a groupType that would otherwise mean a group.
    QTest::newRow("application code: an application")
        << "groupTree" << QByteArray(R"({"groupType":1,"appCode":"a1"})")
        << "appCode='a1';sortKey='1000520000'";
    // The reply's count of 7 is kept although there is one child. The child's key continues the
    // group's: 1000520000 followed by 2 and 0000.
    QTest::newRow("count read")
        << "workbench"
        << QByteArray(R"({"groupId":"g1","groupType":1,"count":7,"child":[{"appCode":"a1"}]})")
        << "appCode='g1';sortKey='1000520000';level=0;nodeType=1;count=7;children=size 1;"
           "children[0].appCode='a1';children[0].parentId='g1';"
           "children[0].sortKey='100052000020000'";
    // Without a count key, the number of children is used.
    QTest::newRow("count counted")
        << "workbench"
        << QByteArray(
               R"({"groupId":"g1","groupType":1,"child":[{"appCode":"a1"},{"appCode":"a2"}]})")
        << "appCode='g1';sortKey='1000520000';level=0;nodeType=1;count=2;children=size 2;"
           "children[0].appCode='a1';children[0].parentId='g1';"
           "children[0].sortKey='100052000020000';"
           "children[1].appCode='a2';children[1].parentId='g1';"
           "children[1].sortKey='100052000020000'";
    QTest::newRow("count not read in the group tree")
        << "groupTree"
        << QByteArray(R"({"groupId":"g1","groupType":1,"count":7,"child":[{"appCode":"a1"}]})")
        << "appCode='g1';sortKey='1000520000';level=0;nodeType=1;children=size 1;"
           "children[0].appCode='a1';children[0].parentId='g1';"
           "children[0].sortKey='100052000020000'";
    // The level passed in, 4, wins over the reply's pclevel of 9, and the nested group gets 5.
    // Keys grow by five digits per step; the global grandchild appends 10000 to its parent's
    // 100052000020000.
    QTest::newRow("children at level plus 1")
        << "atLevel"
        << QByteArray(
               R"({"groupId":"g1","groupType":1,"pclevel":9,"child":[{"appCode":"a1"},{"groupId":"g2","groupType":1,"child":[{"appCode":"a2","global":true}]}]})")
        << "appCode='g1';sortKey='1000520000';level=4;nodeType=1;count=2;children=size 2;"
           "children[0].appCode='a1';children[0].parentId='g1';"
           "children[0].sortKey='100052000020000';"
           "children[1].appCode='g2';children[1].parentId='g1';children[1].level=5;"
           "children[1].nodeType=1;children[1].count=1;children[1].children=size 1;"
           "children[1].sortKey='100052000020000';"
           "children[1].children[0].appCode='a2';children[1].children[0].parentId='g2';"
           "children[1].children[0].global=true;"
           "children[1].children[0].sortKey='10005200002000010000'";
    // bindService is given here as the text "true". remindVersion is only stored, because kind 0
    // raises no flags from it.
    QTest::newRow("application fields")
        << "workbench"
        << QByteArray(
               R"({"appCode":"a1","name":"A","description":"D","icon":"ic","pcUrl":"u","remindVersion":3,"menuName":"M","subject":"S","contactWay":"C","isAdd":true,"subType":4,"pcSort":12,"bindService":"true","defaultNavigator":1})")
        << "appCode='a1';name='A';description='D';icon='ic';iconPath='" + kHeadDir
            + "ic.jpg';pcUrl='u';remindVersion=3;menuName='M';subject='S';contactWay='C';"
              "isAdd=true;subType=4;sortKey='1000520012';bindService=true;defaultNavigator=true";
    // Only the exact lower-case text counts as true. Other texts, as in the next row too, read as
    // false and do not make the read fail.
    QTest::newRow("bindService TRUE")
        << "workbench" << QByteArray(R"({"appCode":"a1","bindService":"TRUE"})")
        << "appCode='a1';sortKey='1000520000'";
    QTest::newRow("bindService yes")
        << "workbench" << QByteArray(R"({"appCode":"a1","bindService":"yes"})")
        << "appCode='a1';sortKey='1000520000'";
    QTest::newRow("bindService as a flag")
        << "groupTree" << QByteArray(R"({"appCode":"a1","bindService":true})")
        << "appCode='a1';sortKey='1000520000';bindService=true";
}

void TestRecordsAppCenter::treeReaders()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    CApplicationDataNew record;
    record.knownApps = knownApplications();
    const Json::Value node = RecordKit::parsedJson(json);
    // Every expected sort key in the rows begins with these five digits.
    const QString prefix = QStringLiteral("10005");
    bool ok = false;
    // The row names the reader, and any name other than the first two means the reader at a level.
    // Kind 0 keeps reminder flags out of the expected results.
    if (reader == QLatin1String("workbench"))
        ok = record.readWorkbenchNode(prefix, node, 0);
    else if (reader == QLatin1String("groupTree"))
        ok = record.readGroupTreeNode(prefix, node, 4);
    else
        ok = record.readWorkbenchNodeAtLevel(4, prefix, node, 0);
    QVERIFY(ok);
    const QString diff = differencesFrom(record, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    for (const CApplicationDataNew &entry : record.allDescendants())
        QCOMPARE(entry.knownApps.keys(), record.knownApps.keys());
}

// Covers the whole mapping from an icon name to a path: no name, the portrait itself, names inside
// the folder and names that could lead out of it.
void TestRecordsAppCenter::setIcon_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("iconPath");

    QTest::newRow("empty") << QString() << kPublicPortrait;
    QTest::newRow("public portrait") << kPublicPortrait << kPublicPortrait;
    // A name without a suffix gets ".jpg"; the next row shows that an existing suffix is kept.
    QTest::newRow("plain name") << "app7" << kHeadDir + "app7.jpg";
    QTest::newRow("name with a suffix") << "app7.png" << kHeadDir + "app7.png";
    QTest::newRow("separator") << "../../etc/passwd" << kDefaultIcon;
    QTest::newRow("folder") << "sub/app7" << kDefaultIcon;
    QTest::newRow("backslash") << "..\\app7" << kDefaultIcon;
    QTest::newRow("parent") << ".." << kDefaultIcon;
    // The length of 8 is needed because the text holds a NUL after three characters; without it
    // the literal would end there and the row would test just "app".
    QTest::newRow("NUL") << QString::fromLatin1("app\0.png", 8) << kDefaultIcon;
    // 1 << 20 is 1048576 characters. The name must come through uncut, with the suffix added
    // behind it.
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('x'))
                          << kHeadDir + QString(1 << 20, 'x') + ".jpg";
}

void TestRecordsAppCenter::setIcon()
{
    QFETCH(QString, icon);
    QFETCH(QString, iconPath);
    CApplicationDataNew record;
    record.setIcon(icon);
    // The given name is stored unchanged even when the path falls back to the default head; only
    // the path is restricted.
    QCOMPARE(record.icon, icon);
    QCOMPARE(record.getIconPath(), iconPath);
    // Never anywhere but the head-picture folder, the default head or the portrait.
    QVERIFY(iconPath == kPublicPortrait || iconPath == kDefaultIcon
            || QFileInfo(iconPath).absolutePath() + '/' == kHeadDir);
}

void TestRecordsAppCenter::collectors()
{
    // Fields are assigned directly, without a reader, so that a tree can hold the same code at
    // several levels.
    const auto entry = [](const QString &code, const QString &name,
                          const QList<CApplicationDataNew> &children = {}) {
        CApplicationDataNew record;
        record.appCode = code;
        record.name = name;
        record.children = children;
        return record;
    };
    // The code a1 occurs three times, twice on the first level and once under g2. The differing
    // names show which occurrence a collector kept.
    const CApplicationDataNew root = entry(
        "root", "R",
        { entry("a1", "first"),
          entry("g2", "G2", { entry("a2", "A2"), entry("a1", "inner", { entry("a3", "A3") }) }),
          entry("a1", "later") });

    QStringList names;
    for (const CApplicationDataNew &record : root.allDescendants())
        names << record.name;
    // The order is depth first, each entry before its own children. The root "R" is not part of
    // the list.
    QCOMPARE(names, (QStringList { "first", "G2", "A2", "inner", "A3", "later" }));
    // Codes come in the same order, with repeated ones kept.
    QCOMPARE(root.descendantCodes(), (QStringList { "a1", "g2", "a2", "a1", "a3", "a1" }));

    // a1 of the first level once (the later child replacing the first), and
    // again as g2's descendant.
    const QMap<QString, CApplicationDataNew> map = root.descendantMap();
    // A plain insert would have replaced one a1 by the other, so the two equal keys show that the
    // deeper level is merged in with duplicates kept.
    QCOMPARE(map.keys(), (QStringList { "a1", "a1", "a2", "a3", "g2" }));
    QStringList a1Names;
    for (auto it = map.constFind("a1"); it != map.constEnd() && it.key() == "a1"; ++it)
        a1Names << it.value().name;
    // Sorted so that the check does not depend on the order in which the map returns entries with
    // equal keys.
    a1Names.sort();
    QCOMPARE(a1Names, (QStringList { "inner", "later" }));

    // Siblings with the same code collapse into one entry, and the last one wins.
    const CApplicationDataNew twice = entry("g", "G", { entry("x", "one"), entry("x", "two") });
    QCOMPARE(twice.descendantMap().size(), 1);
    QCOMPARE(twice.descendantMap().value("x").name, QStringLiteral("two"));
    QCOMPARE(CApplicationDataNew().allDescendants().size(), 0);
    QCOMPARE(CApplicationDataNew().descendantMap().size(), 0);
}

// Each row says only whether the read succeeds. A value of the wrong JSON type fails the whole
// read, while null nodes and simple values that convert plainly are accepted.
void TestRecordsAppCenter::hostile_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    const auto list = [](const char *name, int kind, const QByteArray &json, bool ok) {
        QTest::newRow(name) << "list" << kind << json << ok;
    };
    // Tree rows run with kind 0, so no reminder logic takes part in them.
    const auto tree = [](const char *name, const QByteArray &json, bool ok) {
        QTest::newRow(name) << "tree" << 0 << json << ok;
    };
    list("name an object", 2, R"({"name":{}})", false);
    list("icon an array", 2, R"({"icon":["a"]})", false);
    list("type an object", 2, R"({"type":{"a":1}})", false);
    list("id an array", 2, R"({"type":"1","id":[1]})", false);
    list("appCode an object", 2, R"({"appCode":{}})", false);
    list("appCode an object, kind 0", 0, R"({"appCode":{}})", false);
    list("pcUrl an array, kind 0", 0, R"({"pcUrl":[]})", false);
    // Flags accept booleans and numbers but no texts, not even "true" or "1" as in the rows below.
    list("defaultNavigator a text", 2, R"({"defaultNavigator":"yes"})", false);
    list("frequentlyUsed a text", 2, R"({"frequentlyUsed":"true"})", false);
    list("remind a text", 2, R"({"remind":"1"})", false);
    list("version an object", 2, R"({"version":{}})", false);
    list("description an array", 2, R"({"description":[]})", false);
    list("isAdded a text, kind 4", 4, R"({"isAdded":"true"})", false);
    list("isAdded of a group a text, kind 4", 4, R"({"type":"1","isAdded":"x"})", false);
    list("recommend a text, kind 6", 6, R"({"recommend":"x"})", false);
    // The accepted shape of child depends on the kind: kind 2 wants an array, kind 5 a single
    // object. This row and the next swap the two.
    list("child an object, kind 2", 2, R"({"type":"1","child":{"appCode":"a"}})", false);
    list("child an array, kind 5", 5, R"({"type":"1","child":[{"appCode":"a"}]})", false);
    list("content a number", 2, R"({"type":"2","content":5})", false);
    list("content an array, kind 5", 5, R"({"type":"2","content":[]})", false);
    list("child element a text", 2, R"({"type":"1","child":["a"]})", false);
    // A fault inside an element makes the outer call fail too; the element is not just skipped.
    list("child element's name an object", 1, R"({"type":"1","child":[{"name":{}}]})", false);
    list("content element's icon an object", 2, R"({"type":"2","content":[{"icon":{}}]})", false);
    list("content element's name an array, kind 4", 4, R"({"type":"2","content":[{"name":[]}]})",
         false);
    list("node an array", 2, R"([{"appCode":"a"}])", false);
    list("node a text", 0, R"("a")", false);
    list("node null", 2, "null", true);
    // A null element is accepted, unlike the text element a few rows above.
    list("child element null", 2, R"({"type":"1","child":[null]})", true);
    // Numbers and booleans are accepted where a text is expected, and 1 and 0 where a flag is.
    list("numbers and flags as texts", 2,
         R"({"appCode":12,"name":true,"version":1.5,"remind":1,"frequentlyUsed":0})", true);
    list("SQL quotes kept", 2, R"({"appCode":"a'); DROP TABLE x;--","name":"O'Brien \"q\""})",
         true);
    tree("groupId an object", R"({"groupId":{},"groupType":1})", false);
    // The tree reader wants groupType as a number, whereas the list reader takes its type as the
    // text "1".
    tree("groupType a text", R"({"groupType":"1"})", false);
    // 1e20 is a valid JSON number but beyond the range of a 64-bit integer, so it must be refused
    // and not wrapped or cut.
    tree("groupType 1e20", R"({"groupType":1e20})", false);
    tree("pcSort 1e20", R"({"appCode":"a","pcSort":1e20})", false);
    tree("pcSort a text", R"({"appCode":"a","pcSort":"3"})", false);
    tree("pclevel a text", R"({"groupId":"g","groupType":1,"pclevel":"1"})", false);
    // The three numeric count rows mark a signed 16-bit range: 70000 and -40000 lie outside and
    // fail, 32767 is the largest value and passes.
    tree("count 70000", R"({"groupId":"g","groupType":1,"count":70000})", false);
    tree("count -40000", R"({"groupId":"g","groupType":1,"count":-40000})", false);
    tree("count 32767", R"({"groupId":"g","groupType":1,"count":32767})", true);
    tree("count a text", R"({"groupId":"g","groupType":1,"count":"2"})", false);
    tree("remindVersion an object", R"({"appCode":"a","remindVersion":{}})", false);
    tree("subType an array", R"({"appCode":"a","subType":[]})", false);
    tree("bindService an object", R"({"appCode":"a","bindService":{}})", false);
    tree("global a text", R"({"appCode":"a","global":"true"})", false);
    tree("showName a text", R"({"groupId":"g","groupType":1,"showName":"no"})", false);
    tree("child an object", R"({"groupId":"g","groupType":1,"child":{}})", false);
    tree("child element a number", R"({"groupId":"g","groupType":1,"child":[1]})", false);
    // The wrong value sits two levels down, so the failure has to travel through both groups to
    // the top call.
    tree(
        "grandchild wrong",
        R"({"groupId":"g","groupType":1,"child":[{"groupId":"h","groupType":1,"child":[{"appCode":"x","subject":[]}]}]})",
        false);
    tree("node a number", "7", false);
}

void TestRecordsAppCenter::hostile()
{
    QFETCH(QString, reader);
    QFETCH(int, kind);
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    // knownApps stays empty here, so the results rest on the reply alone.
    CApplicationDataNew record;
    const Json::Value node = RecordKit::parsedJson(json);
    const bool read = reader == QLatin1String("list")
        ? record.readAppNode(1, QString(), node, kind)
        : record.readWorkbenchNode(QString(), node, kind);
    // Only the return value is checked for most rows; nothing is expected of the contents of a
    // record whose read failed.
    QCOMPARE(read, ok);
    // Picks out the row with quotes in its texts, where the values must arrive unescaped and
    // unchanged.
    if (json.contains("DROP")) {
        QCOMPARE(record.appCode, QStringLiteral("a'); DROP TABLE x;--"));
        QCOMPARE(record.name, QStringLiteral("O'Brien \"q\""));
    }
}

void TestRecordsAppCenter::nestingAtTheParserLimit()
{
    // Texts of 1 MB are kept whole.
    const QString big(1 << 20, QChar(0x4e2d));
    CApplicationDataNew large;
    // Each text has 1048576 characters that take three bytes each in UTF-8, so the JSON exceeds 6
    // MB and any limit counted in bytes or characters would show.
    QVERIFY(large.readAppNode(
        1, QString(),
        RecordKit::parsedJson(R"({"appCode":")" + big.toUtf8() + R"(","description":")" + big.toUtf8() + R"("})"),
        2));
    QCOMPARE(large.appCode, big);
    QCOMPARE(large.description, big);

    // Each group adds an object and an array: the deepest the parser takes,
    // and one more, which it refuses.
    const auto nested = [](int groups) {
        // nested(2) gives a group holding a group holding the leaf: two objects with their arrays,
        // and the leaf object innermost.
        QByteArray json;
        for (int i = 0; i < groups; ++i)
            json += R"({"type":"1","id":"g","child":[)";
        json += R"({"appCode":"leaf"})";
        for (int i = 0; i < groups; ++i)
            json += "]}";
        return json;
    };
    // Counts upwards until the parser refuses, so the test follows the parser's limit without
    // naming it. Afterwards nested(deepest) parses and nested(deepest + 1) does not.
    int deepest = 0;
    Json::Value root;
    while (JsonAccess::parse(nested(deepest + 1), &root))
        ++deepest;
    // Guards against a parser that stops early: with a small depth the recursion checks below
    // would pass without proving much.
    QVERIFY2(deepest > 400, qPrintable(QString::number(deepest)));
    // Parsed once more because the last call in the loop was the one that failed, so root cannot
    // be relied on to hold the deepest tree.
    QVERIFY(JsonAccess::parse(nested(deepest), &root));

    CApplicationDataNew tree;
    QVERIFY(tree.readAppNode(1, QString(), root, 2));
    const QList<CApplicationDataNew> all = tree.allDescendants();
    // The outermost group is the record itself and is not listed. That leaves deepest - 1 inner
    // groups plus the leaf.
    QCOMPARE(all.size(), deepest);
    QCOMPARE(all.last().appCode, QStringLiteral("leaf"));
    // The outermost group is read at level 1 and each step adds one: with three groups at levels 1
    // to 3 the leaf would be at 4.
    QCOMPARE(all.last().level, deepest + 1);

    // The tree reader takes the same depth: every level a group, the leaf an
    // application.
    CApplicationDataNew workbench;
    // The same JSON works here although it has no groupType: this reader takes a missing one as a
    // group, and the leaf is an application because it has an appCode.
    QVERIFY(workbench.readWorkbenchNode(QString(), root, 3));
    const QList<CApplicationDataNew> nodes = workbench.allDescendants();
    QCOMPARE(nodes.size(), deepest);
    QCOMPARE(nodes.last().nodeType, 2);
    // The first descendant is the second group from the outside, since the outermost one is the
    // record itself.
    QCOMPARE(nodes.first().nodeType, 1);
}

// The test class is declared in this source file, so its moc output is included below it, where
// the full class is visible.
TOVANE_TEST_MAIN(TestRecordsAppCenter, QCoreApplication)
#include "tst_records_appcenter.moc"
