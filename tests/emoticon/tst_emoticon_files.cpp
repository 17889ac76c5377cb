/*
 * Checks how emoticon group files in XML, and the INI list of groups, are read and written, and
 * which picture and folder names are accepted. Small builders make both the maps handed to the
 * writers and the exact bytes expected on disk, so a write is judged by comparing the whole file.
 * The table-driven slots take their rows from the matching _data slot, which Qt Test runs first.
 * The slots that touch files share one temporary directory and keep apart by using different paths
 * in it.
 */
#include "custom/emoticongroupfile.h"
#include "custom/emoticongrouplist.h"
#include "custom/emoticonpaths.h"
#include "emoticontestkit.h"
#include "testmain.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using EmoticonTestKit::readFile;
using EmoticonTestKit::writeFile;
using NodeMap = EmoticonGroupFile::NodeMap;

namespace {

// Serves as the start of input files and of the output expected from the writers, so a change in
// the writers' declaration, even in its final line break, makes the byte comparisons fail.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Leaving out showImage gives a null QString. Qt compares null and empty strings as equal, so such
// a map also matches an entry read from a file with empty tags.
NodeMap picture(const QString &name, const QString &showImage = QString())
{
    return { { QStringLiteral("explain"), QString() },
             { QStringLiteral("image"), name },
             { QStringLiteral("shortcut"), QString() },
             { QStringLiteral("showimage"), showImage } };
}

// The form of an entry just added from a map: an empty value is written as an opening and closing
// tag. The writers' tests expect this form for new entries, and the form of storedElement for
// entries that were already in the file. The indents count too, since the files are compared byte
// for byte.
QByteArray pictureElement(const QByteArray &name, const QByteArray &showImage = QByteArray())
{
    return "    <emoticon>\n"
           "        <explain></explain>\n"
           "        <image>" + name + "</image>\n"
           "        <shortcut></shortcut>\n"
           "        <showimage>" + showImage + "</showimage>\n"
           "    </emoticon>\n";
}

QByteArray document(const QByteArray &root, const QByteArray &body)
{
    // A root without entries is written as a single empty element, so document("emoticons", "")
    // ends in <emoticons/> and not in an opening and closing pair.
    if (body.isEmpty())
        return kDeclaration + "<" + root + "/>\n";
    // Nothing is put between body and the closing root tag, so a body meant to match written
    // output has to bring its own indents and end in a line break.
    return kDeclaration + "<" + root + ">\n" + body + "</" + root + ">\n";
}

// The same element once the file has been read and written again: an empty
// text does not survive parsing, so the element is written empty.
QByteArray storedElement(const QByteArray &name)
{
    return "    <emoticon>\n"
           "        <explain/>\n"
           "        <image>" + name + "</image>\n"
           "        <shortcut/>\n"
           "        <showimage/>\n"
           "    </emoticon>\n";
}

// Has other tags than picture(), which shows that the writers take the tag names from the map and
// are not tied to one set of them.
NodeMap cloudEntry(const QString &name, const QString &time, const QString &id)
{
    return { { QStringLiteral("imagename"), name },
             { QStringLiteral("imagetime"), time },
             { QStringLiteral("requestId"), id } };
}

// An empty time comes out as <imagetime></imagetime>, the form for a freshly written entry. The
// rows that read such an entry back before writing give all three texts, so no second, stored form
// is needed here.
QByteArray cloudElement(const QByteArray &name, const QByteArray &time, const QByteArray &id)
{
    return "    <emoticon>\n"
           "        <imagename>" + name + "</imagename>\n"
           "        <imagetime>" + time + "</imagetime>\n"
           "        <requestId>" + id + "</requestId>\n"
           "    </emoticon>\n";
}

} // namespace

class TestEmoticonFiles : public QObject
{
    Q_OBJECT

private slots:
    void groupListReadingRules();
    void groupListWritesThroughTheWriter();
    void rootsReadAlike_data();
    void rootsReadAlike();
    void entryTagsByName();
    void writers_data();
    void writers();
    void writeNodeListOnANewFile();
    void hostileNames_data();
    void hostileNames();
    void hostileDocuments_data();
    void hostileDocuments();
    void entriesUpToTheBound();

private:
    // Lives as long as the test object, and is deleted with it. Files of one slot are still there
    // when the next one runs, so a new slot needs a path that no other uses.
    QTemporaryDir m_dir;
};

void TestEmoticonFiles::groupListReadingRules()
{
    // The "list" directory does not exist yet; QSettings makes it when it saves.
    const QString path = m_dir.filePath(QStringLiteral("list/UserAddGroup.ini"));
    {
        // The block ends the life of this object, and its destructor saves the pending values.
        // Without it, the file might not be on disk when read() is called below.
        QSettings settings(path, QSettings::IniFormat);
        // Has to come before any value is set or read. With no codec, QSettings would store the
        // characters of 猫 as escapes in the value instead of as UTF-8 text.
        settings.setIniCodec("UTF-8");
        settings.setValue(QStringLiteral("/GroupList/groupList"),
                          QStringList { QString(), QStringLiteral("a"), QString(),
                                        QStringLiteral("猫") });
        settings.setValue(QStringLiteral("/GroupFolder/a"), QStringLiteral("UserAdd2405031015042"));
        settings.setValue(QStringLiteral("/GroupFolder/猫"), QStringLiteral("UserAdd2405031016001"));
        // Values that would put the group's folder outside the user's folder.
        settings.setValue(QStringLiteral("/GroupFolder/up"), QStringLiteral("../.."));
        // A single dot does not leave the user's folder but names that folder itself, so the group
        // would have no folder of its own.
        settings.setValue(QStringLiteral("/GroupFolder/dot"), QStringLiteral("."));
        settings.setValue(QStringLiteral("/GroupFolder/abs"), QStringLiteral("/etc"));
        // A backslash separates directories on Windows, so this value could stand for two path
        // levels there.
        settings.setValue(QStringLiteral("/GroupFolder/back"), QStringLiteral("a\\b"));
        // Joined to the user's folder, an empty value would again give that folder itself, so it
        // is left out as well.
        settings.setValue(QStringLiteral("/GroupFolder/none"), QString());
    }
    const EmoticonGroupList list = EmoticonGroupList::read(path);
    // Of the stored names "", "a", "", "猫", the empty one at the front is dropped, while the one
    // between the two groups stays in its place.
    QCOMPARE(list.order, (QStringList { QStringLiteral("a"), QString(), QStringLiteral("猫") }));
    const QMap<QString, QString> expected { { QStringLiteral("a"), QStringLiteral("UserAdd2405031015042") },
                                            { QStringLiteral("猫"), QStringLiteral("UserAdd2405031016001") } };
    // Seven folders were stored and two are left: a refused value takes its key out of the map,
    // rather than leaving the group with an empty folder name.
    QCOMPARE(list.folders, expected);

    // A missing file is no error for the reader; it gives a list without groups.
    const EmoticonGroupList missing = EmoticonGroupList::read(m_dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(missing.order.isEmpty());
    QVERIFY(missing.folders.isEmpty());
}

void TestEmoticonFiles::groupListWritesThroughTheWriter()
{
    // No configuration writer runs here, so each write lands at once.
    const QString path = m_dir.filePath(QStringLiteral("written/UserAddGroup.ini"));
    // Makes the parent directory first, so the writes below do not depend on anything else to
    // create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Putting b before a shows that the order is kept as given and not sorted.
    EmoticonGroupList::writeOrder(path, { QStringLiteral("b"), QStringLiteral("a") });
    EmoticonGroupList::writeFolder(path, QStringLiteral("a"), QStringLiteral("UserAdd1"));
    EmoticonGroupList::writeFolder(path, QStringLiteral("b"), QStringLiteral("UserAdd2"));
    // Order and folders are kept apart: after this call b has no folder but is still in the order.
    // Code that drops a group has to update both.
    EmoticonGroupList::removeFolder(path, QStringLiteral("b"));
    const EmoticonGroupList list = EmoticonGroupList::read(path);
    QCOMPARE(list.order, (QStringList { QStringLiteral("b"), QStringLiteral("a") }));
    QCOMPARE(list.folders, (QMap<QString, QString> { { QStringLiteral("a"), QStringLiteral("UserAdd1") } }));
}

// The first two roots are ones the writers produce or keep, and the third is arbitrary. All must
// read the same, so the reader may not pick its behaviour by the root's name.
void TestEmoticonFiles::rootsReadAlike_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::newRow("emoticons") << QByteArray("emoticons");
    QTest::newRow("emotions") << QByteArray("emotions");
    QTest::newRow("anything") << QByteArray("x");
}

void TestEmoticonFiles::rootsReadAlike()
{
    QFETCH(QByteArray, root);
    const QString path = m_dir.filePath(QStringLiteral("roots/") + QString::fromLatin1(root) + ".xml");
    QVERIFY(writeFile(path, document(root, pictureElement("a.png") + pictureElement("b.gif", "b.png"))));
    QList<NodeMap> entries;
    QCOMPARE(EmoticonGroupFile::readEntries(path, &entries), EmoticonGroupFile::ReadOk);
    // Entries come back in document order, with one map for each. The empty tags of the file match
    // the null strings that picture() puts in.
    QCOMPARE(entries, (QList<NodeMap> { picture(QStringLiteral("a.png")),
                                        picture(QStringLiteral("b.gif"), QStringLiteral("b.png")) }));
}

// Here the entry is not called "emoticon", its children are out of the usual order, one has an
// unknown name and image occurs twice. The reader has to find the values by tag name, and the
// later image wins: first.png is replaced by second.png.
void TestEmoticonFiles::entryTagsByName()
{
    const QString path = m_dir.filePath(QStringLiteral("tags.xml"));
    QVERIFY(writeFile(path, kDeclaration
                                + "<emoticons>\n"
                                  "  <entry><showimage>s.png</showimage><image>first.png</image>"
                                  "<other>o</other><image>second.png</image>"
                                  "<explain>微笑</explain><shortcut>/:wx</shortcut></entry>\n"
                                  "  <!-- a comment is no entry -->\n"
                                  "</emoticons>\n"));
    QList<NodeMap> entries;
    QCOMPARE(EmoticonGroupFile::readEntries(path, &entries), EmoticonGroupFile::ReadOk);
    // The count comes first because QCOMPARE leaves the function on failure, so at(0) is not
    // reached with an empty list. It also shows that the XML comment beside the entry was not
    // counted.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).value(QStringLiteral("image")), QStringLiteral("second.png"));
    QCOMPARE(entries.at(0).value(QStringLiteral("showimage")), QStringLiteral("s.png"));
    QCOMPARE(entries.at(0).value(QStringLiteral("explain")), QStringLiteral("微笑"));
    QCOMPARE(entries.at(0).value(QStringLiteral("shortcut")), QStringLiteral("/:wx"));
}

// An empty "before" means that no file exists. In the replaceNodes row, n1 with id r1 takes out
// 1.png and goes to the end; n2, also r1, finds 3.png as the first match and takes that out, so n1
// survives; n3 with r5 matches nothing and is only added. The result is 2, n1, n2, n3.
void TestEmoticonFiles::writers_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("after");

    // Holds a.png twice, so that removing the first match can be told from removing them all. It
    // uses the stored form because a rewrite leaves that form unchanged.
    const QByteArray filled = document("emoticons", storedElement("a.png") + storedElement("b.png")
                                                        + storedElement("a.png"));
    QTest::newRow("create") << QByteArray() << "create" << document("emoticons", QByteArray());
    // The result mixes both forms: the entry that was parsed has short empty tags, and the two
    // added ones have opening and closing pairs.
    QTest::newRow("appendList") << document("emoticons", storedElement("a.png")) << "appendList"
                                << document("emoticons", storedElement("a.png") + pictureElement("n1.png")
                                                             + pictureElement("n2.png"));
    QTest::newRow("append") << document("emoticons", QByteArray()) << "append"
                            << document("emoticons", pictureElement("n1.png"));
    QTest::newRow("prepend empty") << document("emoticons", QByteArray()) << "prepend"
                                   << document("emoticons", pictureElement("n1.png", "n1.png"));
    QTest::newRow("prepend filled") << document("emoticons", storedElement("a.png")) << "prepend"
                                    << document("emoticons", pictureElement("n1.png", "n1.png")
                                                                 + storedElement("a.png"));
    // The first a.png goes and the second stays behind b.png, so the order of the rest is
    // unchanged.
    QTest::newRow("remove first match") << filled << "remove"
                                        << document("emoticons", storedElement("b.png")
                                                                     + storedElement("a.png"));
    // Finding no match counts as success: the writer returns true and the content stays the same.
    QTest::newRow("remove no match") << filled << "removeMissing" << filled;
    // Unlike removeNode, this takes out each entry whose id is listed: 1.png and 3.png both have
    // r1. The listed r9 matches nothing, which does not make the call fail.
    QTest::newRow("remove all matches") << document("emotions", cloudElement("1.png", "t1", "r1")
                                                                 + cloudElement("2.png", "t2", "r2")
                                                                 + cloudElement("3.png", "t3", "r1"))
                                        << "removeNodes"
                                        << document("emotions", cloudElement("2.png", "t2", "r2"));
    // As removing the first match of each node's id and appending the node,
    // one node after the other.
    QTest::newRow("replaceNodes")
        << document("emotions",
                    cloudElement("1.png", "t1", "r1") + cloudElement("2.png", "t2", "r2")
                        + cloudElement("3.png", "t3", "r1"))
        << "replaceNodes"
        << document("emotions",
                    cloudElement("2.png", "t2", "r2") + cloudElement("n1.png", "t9", "r1")
                        + cloudElement("n2.png", "t8", "r1") + cloudElement("n3.png", "t7", "r5"));
    // An existing root keeps its name, here "emoticons", although the same call gives a new file
    // the root "emotions".
    QTest::newRow("writeNodeList existing") << document("emoticons", QByteArray()) << "writeNodeList"
                                            << document("emoticons", cloudElement("1.png", "t1", "r1"));
}

void TestEmoticonFiles::writers()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, operation);
    QFETCH(QByteArray, after);
    // The row's name becomes a directory, so rows do not see each other's files. Row names
    // therefore have to be unique and usable in a path.
    const QString path = m_dir.filePath(QStringLiteral("writers/") + QString::fromLatin1(QTest::currentDataTag())
                                        + QStringLiteral("/UserDefine.xml"));
    // For the create row nothing is written here, so not even the directory exists and
    // createXmlFile has to make it.
    if (!before.isEmpty())
        QVERIFY(writeFile(path, before));
    const QString element = QStringLiteral("emoticon");
    // Stays false when no branch below knows the operation, so a misspelt name in a row fails
    // instead of passing unnoticed.
    bool written = false;
    if (operation == QLatin1String("create"))
        written = EmoticonGroupFile::createXmlFile(path, QStringLiteral("emoticons"));
    else if (operation == QLatin1String("appendList"))
        written = EmoticonGroupFile::appendNodeList(path, element, { picture(QStringLiteral("n1.png")),
                                                                     picture(QStringLiteral("n2.png")) });
    else if (operation == QLatin1String("append"))
        written = EmoticonGroupFile::appendNode(path, element, picture(QStringLiteral("n1.png")));
    else if (operation == QLatin1String("prepend"))
        written = EmoticonGroupFile::prependNode(path, element,
                                                 picture(QStringLiteral("n1.png"), QStringLiteral("n1.png")));
    else if (operation == QLatin1String("remove"))
        written = EmoticonGroupFile::removeNode(path, QStringLiteral("image"), QStringLiteral("a.png"));
    else if (operation == QLatin1String("removeMissing"))
        written = EmoticonGroupFile::removeNode(path, QStringLiteral("image"), QStringLiteral("z.png"));
    else if (operation == QLatin1String("removeNodes"))
        written = EmoticonGroupFile::removeNodes(path, QStringLiteral("requestId"),
                                                 { QStringLiteral("r1"), QStringLiteral("r9") });
    else if (operation == QLatin1String("replaceNodes"))
        written = EmoticonGroupFile::replaceNodes(
            path, QStringLiteral("requestId"), element,
            { cloudEntry(QStringLiteral("n1.png"), QStringLiteral("t9"), QStringLiteral("r1")),
              cloudEntry(QStringLiteral("n2.png"), QStringLiteral("t8"), QStringLiteral("r1")),
              cloudEntry(QStringLiteral("n3.png"), QStringLiteral("t7"), QStringLiteral("r5")) });
    else if (operation == QLatin1String("writeNodeList"))
        written = EmoticonGroupFile::writeNodeList(
            path, element, { cloudEntry(QStringLiteral("1.png"), QStringLiteral("t1"), QStringLiteral("r1")) });
    QVERIFY(written);
    // A true result alone is not enough; the bytes also fix the declaration, the indents, the
    // order and the last line break.
    QCOMPARE(readFile(path), after);
}

// With no file to read, writeNodeList makes the directories and the file itself, and chooses the
// root "emotions". The entries keep the order given, r2 before r1, and the empty time is still
// written as a tag.
void TestEmoticonFiles::writeNodeListOnANewFile()
{
    const QString path = m_dir.filePath(QStringLiteral("cloud/new/UserDefine.xml"));
    QVERIFY(EmoticonGroupFile::writeNodeList(
        path, QStringLiteral("emoticon"),
        { cloudEntry(QStringLiteral("b.png"), QStringLiteral("20240503"), QStringLiteral("r2")),
          cloudEntry(QStringLiteral("a.png"), QString(), QStringLiteral("r1")) }));
    QCOMPARE(readFile(path), document("emotions", cloudElement("b.png", "20240503", "r2")
                                                      + cloudElement("a.png", "", "r1")));
    // Removing from a file that is not there makes none.
    const QString absent = m_dir.filePath(QStringLiteral("cloud/absent/UserDefine.xml"));
    // A missing file gives false, unlike a readable file without a match, for which removeNode
    // gives true.
    QVERIFY(!EmoticonGroupFile::removeNode(absent, QStringLiteral("requestId"), QStringLiteral("r1")));
    QVERIFY(!EmoticonGroupFile::removeNodes(absent, QStringLiteral("requestId"), { QStringLiteral("r1") }));
    QVERIFY(!QFileInfo::exists(absent));
}

// A name must be a single path component. Letters outside ASCII are fine; separators, the two dot
// names, a zero character, excessive length and an empty name are not.
void TestEmoticonFiles::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << QStringLiteral("0A1B.png") << true;
    QTest::newRow("chinese") << QStringLiteral("猫.gif") << true;
    QTest::newRow("parent") << QStringLiteral("../x.png") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/x.png") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b.png") << false;
    // QString can hold a zero character, but system calls that take C strings stop at it, so this
    // name could end up meaning just "x".
    QTest::newRow("nul") << (QStringLiteral("x") + QChar(0) + QStringLiteral(".png")) << false;
    // 1024 * 1024 gives 1,048,576 characters, far beyond the 255 or so that common file systems
    // allow for one name. The characters themselves are harmless, so only the length can be the
    // cause of refusal.
    QTest::newRow("1 MB") << QString(1024 * 1024, QLatin1Char('a')) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestEmoticonFiles::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    // Pictures and folders are judged by two functions, but each row expects the same answer from
    // both.
    QCOMPARE(EmoticonPaths::isSafePictureName(name), safe);
    QCOMPARE(EmoticonPaths::isSafeFolderName(name), safe);
}

void TestEmoticonFiles::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    // Each of b, c and d repeats the one before it 16 times, so the single &d; stands for 16 * 16
    // * 16 = 4096 copies of a. A few hundred bytes of input would grow that much if the entities
    // were expanded.
    const QByteArray entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
                                "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                                "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                                "]>\n<r><e><image>&d;</image></e></r>\n";
    QTest::newRow("nested entities") << entities << int(EmoticonGroupFile::ParseFailed);
    // An entity in UTF-16: no "<!ENTITY" among its bytes.
    const QString entityText = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!DOCTYPE r [\n<!ENTITY a \"x.png\">\n]>\n"
        "<r><e><image>&a;</image></e></r>\n");
    // The mark for little-endian UTF-16. The text below is copied in the byte order of the
    // machine, so the two agree on little-endian hosts.
    QByteArray wide = "\xff\xfe";
    // The length is in bytes, two for each UTF-16 unit of the string.
    wide.append(reinterpret_cast<const char *>(entityText.utf16()), entityText.size() * 2);
    QTest::newRow("entity, UTF-16") << wide << int(EmoticonGroupFile::ParseFailed);
    // Declares no entity at all, so the document type alone must be enough for refusal.
    QTest::newRow("document type") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>\n")
                                   << int(EmoticonGroupFile::ParseFailed);
    // Deeper than the parser's stack: a crash at every start, were it parsed.
    const int depth = 30000;
    // Well-formed, with as many closing tags as opening ones, and only 30000 * (3 + 4) = 210,000
    // bytes long.
    const QByteArray nested
        = QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth);
    // The root has just one child here, so the limit on entries does not catch this document; its
    // depth has to.
    QTest::newRow("nested 30000 levels") << kDeclaration + "<r>" + nested + "</r>\n"
                                         << int(EmoticonGroupFile::ParseFailed);
    QTest::newRow("truncated") << document("emoticons", pictureElement("a.png")).left(90)
                               << int(EmoticonGroupFile::ParseFailed);
    // The opening bytes of a PNG picture, standing in a file with an XML name.
    QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n", 8) << int(EmoticonGroupFile::ParseFailed);
    // Small in bytes, yet it would take its reader seconds at every start.
    QTest::newRow("one entry past the bound")
        << document("emoticons", QByteArray("<e/>").repeated(EmoticonGroupFile::kMaxEntries + 1))
        << int(EmoticonGroupFile::ParseFailed);
}

void TestEmoticonFiles::hostileDocuments()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    const QString path = m_dir.filePath(QStringLiteral("hostile/") + QString::fromLatin1(QTest::currentDataTag())
                                        + QStringLiteral(".xml"));
    QVERIFY(writeFile(path, content));
    QList<NodeMap> entries;
    // The status travels as an int because a table column of the enum type would need that type
    // registered with Qt's meta-type system.
    QCOMPARE(int(EmoticonGroupFile::readEntries(path, &entries)), status);
    // A failed read hands out no partial result, even where complete entries come before the
    // fault, as in the row past the bound.
    QVERIFY(entries.isEmpty());
    // No writer touches a file it cannot read.
    QVERIFY(!EmoticonGroupFile::appendNode(path, QStringLiteral("emoticon"), picture(QStringLiteral("n.png"))));
    QVERIFY(!EmoticonGroupFile::prependNode(path, QStringLiteral("emoticon"), picture(QStringLiteral("n.png"))));
    QVERIFY(!EmoticonGroupFile::removeNode(path, QStringLiteral("image"), QStringLiteral("a.png")));
    QVERIFY(!EmoticonGroupFile::writeNodeList(path, QStringLiteral("emoticon"), { picture(QStringLiteral("n.png")) }));
    // Returning false is not enough: a writer that had cleared or rewritten the file before giving
    // up would show here.
    QCOMPARE(readFile(path), content);
}

// A file at the bound reads whole; no writer takes it past the bound, where
// it would no longer read, while one that shortens it still works.
void TestEmoticonFiles::entriesUpToTheBound()
{
    const QString path = m_dir.filePath(QStringLiteral("bound/UserDefine.xml"));
    // Exactly kMaxEntries entries: all but one are empty elements, which count too, and the last
    // has an image so that removeNode can find it below.
    const QByteArray full
        = document("emoticons", QByteArray("<e/>").repeated(EmoticonGroupFile::kMaxEntries - 1)
                       + "<e><image>a.png</image></e>");
    QVERIFY(writeFile(path, full));
    QList<NodeMap> entries;
    QCOMPARE(EmoticonGroupFile::readEntries(path, &entries), EmoticonGroupFile::ReadOk);
    QCOMPARE(entries.size(), EmoticonGroupFile::kMaxEntries);

    const NodeMap added = picture(QStringLiteral("n.png"));
    QVERIFY(!EmoticonGroupFile::appendNode(path, QStringLiteral("emoticon"), added));
    QVERIFY(!EmoticonGroupFile::prependNode(path, QStringLiteral("emoticon"), added));
    QVERIFY(!EmoticonGroupFile::writeNodeList(path, QStringLiteral("emoticon"), { added }));
    // No entry has the image n.png, so nothing would be removed to make room, and this replacement
    // would amount to adding one entry.
    QVERIFY(!EmoticonGroupFile::replaceNodes(path, QStringLiteral("image"),
                                             QStringLiteral("emoticon"), { added }));
    // The entries stand without line breaks or indents, unlike the writers' layout, so even a
    // rewrite with the same entries would be noticed.
    QCOMPARE(readFile(path), full);

    QVERIFY(EmoticonGroupFile::removeNode(path, QStringLiteral("image"), QStringLiteral("a.png")));
    // Emptied so that the count below comes from the second read alone.
    entries.clear();
    QCOMPARE(EmoticonGroupFile::readEntries(path, &entries), EmoticonGroupFile::ReadOk);
    QCOMPARE(entries.size(), EmoticonGroupFile::kMaxEntries - 1);
}

// The class is declared in a source file, so the moc output has to be included here, after its
// definition, for the Q_OBJECT code to be compiled.
TOVANE_TEST_MAIN(TestEmoticonFiles, QCoreApplication)
#include "tst_emoticon_files.moc"
