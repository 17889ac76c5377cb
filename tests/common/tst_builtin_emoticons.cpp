/*
 * Checks the built-in emoticon tables, which arrive as JSON text, against expected shortcuts,
 * names, file names and codes. parseRows turns a set's JSON into rows, and rowsOf wraps it for
 * tests that need only the rows. Sets are looked up by their translated name, so passing plain
 * keys works only while no translator is installed; the one test that installs a catalogue removes
 * it again before comparing. The other tests go from row counts and order to uniqueness across
 * sets, then to the naming rules and the exceptions from them.
 */
#include "constants/builtinemoticontables.h"
#include "expectedemoticons.h"
#include "json/jsonaccess.h"
#include "testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <json/value.h>

namespace {

// One entry of a set's "emoticons" array, kept as plain text so that tests can compare it
// directly.
struct EmoticonRow
{
    QString shortcut;
    QString image;
    QString showimage;
    QString explain;
    QString shortcode;
    // Tells an absent "explain" from an empty one, which the text alone could not.
    bool hasExplain = false;
};

// Reads the rows in array order, which the tests compare as display order. Unparsable JSON or a
// missing array gives no rows; an entry with a member of the wrong type sets `error` but is still
// added, so callers have to look at `error` and not only at the number of rows.
QVector<EmoticonRow> parseRows(const QString &json, QString *error)
{
    Json::Value root;
    QVector<EmoticonRow> rows;
    if (!JsonAccess::parseObject(json, &root, error))
        return rows;
    const Json::Value &emoticons = root["emoticons"];
    if (!emoticons.isArray()) {
        *error = QStringLiteral("no \"emoticons\" array");
        return rows;
    }
    for (const Json::Value &entry : emoticons) {
        EmoticonRow row;
        // One flag serves all five reads of an entry and is tested after the last, so an entry
        // reports once however many members are wrong.
        bool failed = false;
        row.shortcut = JsonAccess::toTextStrict(entry["shortcut"], QString(), &failed);
        row.image = JsonAccess::toTextStrict(entry["image"], QString(), &failed);
        row.showimage = JsonAccess::toTextStrict(entry["showimage"], QString(), &failed);
        row.hasExplain = entry.isMember("explain");
        row.explain = JsonAccess::toTextStrict(entry["explain"], QString(), &failed);
        row.shortcode = JsonAccess::toTextStrict(entry["shortcode"], QString(), &failed);
        if (failed)
            *error = QStringLiteral("a member that is not a string");
        rows.append(row);
    }
    return rows;
}

// Turns a parse error into a warning and returns the rows read so far. An unknown key can
// therefore give an empty result, which callers rule out by a check on the rows or on their total.
QVector<EmoticonRow> rowsOf(const QString &key)
{
    QString error;
    const QVector<EmoticonRow> rows = parseRows(BuiltinEmoticonTables::setJson(key), &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(key), qPrintable(error));
    return rows;
}

// Cuts at the last dot: "0_weixiao.gif" gives "0_weixiao". Without a dot lastIndexOf() answers -1,
// and left(-1) returns the whole name.
QString stem(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
}

} // namespace

class TestBuiltinEmoticons : public QObject
{
    Q_OBJECT

private slots:
    void everySetHasItsShortcutsInOrder_data();
    void everySetHasItsShortcutsInOrder();
    void noShortcutInTwoSets();
    void tellingRowsAndGivenNames();
    void namingRules_data();
    void namingRules();
    void pelemojiPictureNumbers();
    void emojiShortcuts();
    void lookupByTranslatedName();
    void otherNamesHaveNoTable_data();
    void otherNamesHaveNoTable();
};

void TestBuiltinEmoticons::everySetHasItsShortcutsInOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("shortcuts");
    // The counts stand apart from the expected shortcut lists, so a row missing from both table
    // and list still shows. A set without an entry here gets 0 from value() and fails unless it is
    // empty.
    const QMap<QString, int> counts = { { "lumexemotion", 83 },      { "classicemotion", 140 },
                                        { "dragonballemotion", 27 }, { "smalllionemotion", 43 },
                                        { "mavroemotion", 28 },      { "lionarriveemotion", 16 },
                                        { "pelemojiemotion", 65 },   { "emoji", 84 } };
    for (const ExpectedEmoticonSet &set : kExpectedEmoticonSets)
        QTest::newRow(set.key) << QString::fromLatin1(set.key) << counts.value(set.key)
                               << set.shortcuts;
}

void TestBuiltinEmoticons::everySetHasItsShortcutsInOrder()
{
    QFETCH(QString, key);
    QFETCH(int, rowCount);
    QFETCH(QStringList, shortcuts);

    QString error;
    const QVector<EmoticonRow> rows = parseRows(BuiltinEmoticonTables::setJson(key), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Compared before the contents, so a missing row is reported as a wrong count and not as a
    // shifted list.
    QCOMPARE(rows.size(), rowCount);
    QStringList actual;
    for (const EmoticonRow &row : rows) {
        actual.append(row.shortcut);
        QVERIFY2(!row.image.isEmpty() && !row.showimage.isEmpty(), qPrintable(row.shortcut));
        // Every set but the emoji set names its emoticons; the emoji set has codes.
        QCOMPARE(row.hasExplain, key != QLatin1String("emoji"));
        QCOMPARE(row.shortcode.isEmpty(), key != QLatin1String("emoji"));
        if (key != QLatin1String("emoji"))
            QVERIFY2(!row.explain.isEmpty(), qPrintable(row.shortcut));
    }
    // Compares the lists as a whole, so a swap of two rows fails even though the count and the
    // members are right.
    QCOMPARE(actual, shortcuts);
    QCOMPARE(BuiltinEmoticonTables::setFolder(key).isEmpty(), false);
}

void TestBuiltinEmoticons::noShortcutInTwoSets()
{
    // Maps each shortcut to the set that first used it. A repeat within one set is found as well,
    // and the message then names that set twice.
    QHash<QString, QString> owner;
    int total = 0;
    for (const QString &key : BuiltinEmoticonTables::setKeys()) {
        for (const EmoticonRow &row : rowsOf(key)) {
            ++total;
            QVERIFY2(!owner.contains(row.shortcut),
                     qPrintable(row.shortcut + " in " + key + " and " + owner.value(row.shortcut)));
            owner.insert(row.shortcut, key);
        }
    }
    // The sum is 486; it also catches a set that came back empty, which the uniqueness check alone
    // would let pass.
    QCOMPARE(total, 83 + 140 + 27 + 43 + 28 + 16 + 65 + 84);
    // Both emoticons have the same name in their sets; only the q in the second shortcut keeps
    // them apart.
    QVERIFY(owner.contains("/:wx") && owner.contains("/:qwx"));
}

void TestBuiltinEmoticons::tellingRowsAndGivenNames()
{
    // Spot checks, mainly of first and last rows, with texts in UTF-8. A null showimage means that
    // the picture is not compared.
    const struct
    {
        const char *key;
        int position; // from 0; -1 the last row
        const char *shortcut;
        const char *explain;
        const char *image;
        const char *showimage;
    } telling[] = {
        { "lumexemotion", 0, "/:wx", "微笑", "keim_small_a001_smile.webp", "keim_small_a001_smile.png" },
        { "lumexemotion", -1, "/:lw", "礼物", "keim_small_C016_gift.webp", nullptr },
        { "classicemotion", 0, "/:qwx", "微笑", "0_weixiao.gif", "0_weixiao.png" },
        { "classicemotion", -1, "/:qingw", "青蛙", "139_qingwa.gif", nullptr },
        { "smalllionemotion", 0, "/:kesmile", "微笑示好", "1kesmile.gif", nullptr },
        { "smalllionemotion", -1, "/:kefade", "枯萎", "43kefade.gif", nullptr },
        { "pelemojiemotion", 0, "/:emdaxiao", "大笑", "01peloraemoji_daxiao.gif", nullptr },
        { "pelemojiemotion", -1, "/:embaituo", "拜托", "60peloraemoji_baituo.gif", nullptr },
        { "dragonballemotion", 0, "/:lzwasai", "哇塞", "1woow.gif", nullptr },
        { "mavroemotion", 0, "/:mavroaini", "爱你", "mavro_aini.gif", nullptr },
        { "lionarriveemotion", 0, "/:szhongbao", "发红包", "01xszjd_hongbao.gif", nullptr },
    };
    for (const auto &row : telling) {
        const QVector<EmoticonRow> rows = rowsOf(row.key);
        QVERIFY(!rows.isEmpty());
        // Only a negative position selects the last row; the others index from the front.
        const EmoticonRow &actual = row.position < 0 ? rows.last() : rows.at(row.position);
        QCOMPARE(actual.shortcut, QString::fromUtf8(row.shortcut));
        QCOMPARE(actual.explain, QString::fromUtf8(row.explain));
        QCOMPARE(actual.image, QString::fromUtf8(row.image));
        if (row.showimage)
            QCOMPARE(actual.showimage, QString::fromUtf8(row.showimage));
    }
    const QVector<EmoticonRow> emoji = rowsOf("emoji");
    QCOMPARE(emoji.first().shortcode, QStringLiteral("1F620"));
    QCOMPARE(emoji.first().image, QStringLiteral("Angry-Face.png"));
    // The code is compared with its exact mixed case, while the shortcut of the same row is all
    // lower case.
    QCOMPARE(emoji.last().shortcode, QStringLiteral("1F44d"));
    QCOMPARE(emoji.last().shortcut, QStringLiteral("/:ej1f44d:"));
    QCOMPARE(emoji.last().image, QStringLiteral("Thumbs-Up-Sign.png"));

    // Gathers the names of all sets in one table, which works because no shortcut occurs twice. A
    // given shortcut that no set has yields an empty name and fails against a non-empty one.
    QHash<QString, QString> names;
    for (const QString &key : BuiltinEmoticonTables::setKeys()) {
        for (const EmoticonRow &row : rowsOf(key))
            names.insert(row.shortcut, row.explain);
    }
    for (const ExpectedEmoticonName &given : kExpectedEmoticonNames)
        QCOMPARE(names.value(QString::fromUtf8(given.shortcut)), QString::fromUtf8(given.name));
}

void TestBuiltinEmoticons::namingRules_data()
{
    // %1 the position from the set's first number, %2 the shortcut's word.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shortcutPrefix");
    QTest::addColumn<QString>("imagePattern");
    QTest::addColumn<QString>("stillSuffix");

    QTest::newRow("lumex") << "lumexemotion" << "/:" << "keim_small_[abC]\\d{3}_[a-z]+\\.webp"
                           << ".png";
    // The number is part of the rule here: the first row, position 0, must be "0_" and a word, as
    // in "0_weixiao.gif".
    QTest::newRow("classic") << "classicemotion" << "/:q" << "%1_[a-z]+\\.gif" << ".png";
    QTest::newRow("dragonball") << "dragonballemotion" << "/:lz" << "%1[a-z]+\\.gif" << ".png";
    QTest::newRow("small lion") << "smalllionemotion" << "/:" << "%1%2\\.gif" << ".png";
    QTest::newRow("mavro") << "mavroemotion" << "/:mavro" << "mavro_%2\\.gif" << ".png";
    QTest::newRow("lion arrive") << "lionarriveemotion" << "/:sz" << "%1xszjd_%2\\.gif" << ".png";
    // Accepts any two digits instead of %1, since these pictures are not numbered in display
    // order; pelemojiPictureNumbers checks the numbers themselves.
    QTest::newRow("pelemoji") << "pelemojiemotion" << "/:em" << "\\d\\dpeloraemoji_%2\\.gif"
                              << ".png";
    // Capitalised words joined by hyphens, such as "Thumbs-Up-Sign.png", with neither the position
    // nor the shortcut in the name.
    QTest::newRow("emoji") << "emoji" << "/:ej" << "[A-Z][A-Za-z0-9]*(-[A-Z0-9][A-Za-z0-9]*)*\\.png"
                           << ".png";
}

void TestBuiltinEmoticons::namingRules()
{
    QFETCH(QString, key);
    QFETCH(QString, shortcutPrefix);
    QFETCH(QString, imagePattern);
    QFETCH(QString, stillSuffix);

    const QVector<EmoticonRow> rows = rowsOf(key);
    QVERIFY(!rows.isEmpty());
    // The classic set numbers its pictures from 0, so its 140 rows end at 139; the others count
    // from 1.
    const int first = key == QLatin1String("classicemotion") ? 0 : 1;
    for (int i = 0; i < rows.size(); ++i) {
        const EmoticonRow &row = rows.at(i);
        QVERIFY2(row.shortcut.startsWith(shortcutPrefix), qPrintable(row.shortcut));
        const int position = first + i;
        // What follows the prefix is the word in the file name: "/:szhongbao" without "/:sz"
        // leaves "hongbao".
        QString word = row.shortcut.mid(shortcutPrefix.size());
        // The pictures at positions 35 and 36 are named by a word of their own and not by the
        // shortcut's, so the derived word is replaced before the pattern is built.
        if (key == QLatin1String("smalllionemotion") && position == 35)
            word = QStringLiteral("OK");
        if (key == QLatin1String("smalllionemotion") && position == 36)
            word = QStringLiteral("Yeah");
        // This set pads to two digits, so position 1 becomes "01", as in "01xszjd_hongbao.gif".
        const QString number = key == QLatin1String("lionarriveemotion")
            ? QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'))
            : QString::number(position);
        // The number goes in first and consists of digits, so it cannot bring in a new "%2". The
        // word is escaped to match literally. For "/:kesmile" at position 1 the result is
        // "1kesmile\.gif".
        const QString pattern = QString(imagePattern)
                                    .replace(QStringLiteral("%1"), number)
                                    .replace(QStringLiteral("%2"), QRegularExpression::escape(word));
        // Anchored so that the whole name has to match; otherwise "11kesmile.gif" would pass for
        // position 1.
        const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
        QVERIFY2(expression.match(row.image).hasMatch(), qPrintable(row.image + " / " + pattern));
        // Emoji use one picture for both purposes. In the other sets the still picture keeps the
        // stem and changes the ending: "1kesmile.gif" needs "1kesmile.png".
        if (key == QLatin1String("emoji"))
            QCOMPARE(row.showimage, row.image);
        else
            QCOMPARE(row.showimage, stem(row.image) + stillSuffix);
        // Index 11 is the letter after "keim_small_". It has to be 'a' for the first 43 rows and
        // must not be 'a' afterwards.
        if (key == QLatin1String("lumexemotion"))
            QVERIFY2((position <= 43) == (row.image.at(11) == QLatin1Char('a')),
                     qPrintable(row.image));
    }
}

// Checks the two leading digits of the names: rows 1 to 40 follow the display order, and the
// remaining 25 hold 41 to 65 in another order.
void TestBuiltinEmoticons::pelemojiPictureNumbers()
{
    const QVector<EmoticonRow> rows = rowsOf("pelemojiemotion");
    QCOMPARE(rows.size(), 65);
    QList<int> tail;
    for (int i = 0; i < rows.size(); ++i) {
        const int number = rows.at(i).image.left(2).toInt();
        if (i < 40)
            QCOMPARE(number, i + 1);
        else
            tail.append(number);
    }
    // The last row shows picture 60, although it is the 65th in the set.
    QCOMPARE(tail.last(), 60);
    // Sorting a copy shows that each number from 41 to 65 occurs once; the unsorted list is still
    // needed for the order check below.
    QList<int> sorted = tail;
    std::sort(sorted.begin(), sorted.end());
    QList<int> expected;
    for (int n = 41; n <= 65; ++n)
        expected.append(n);
    QCOMPARE(sorted, expected);
    QVERIFY(tail != expected); // not in display order
}

void TestBuiltinEmoticons::emojiShortcuts()
{
    const QRegularExpression code(QStringLiteral("^/:ej[a-zA-Z0-9]+:$"));
    QSet<QString> shortcuts;
    for (const EmoticonRow &row : rowsOf("emoji")) {
        shortcuts.insert(row.shortcut);
        bool ok = false;
        // The code has to be a single hexadecimal number; a sequence joined by a separator would
        // not convert.
        row.shortcode.toUInt(&ok, 16);
        QVERIFY2(ok, qPrintable(row.shortcode));
        // This one shortcut has no closing colon, so it is compared literally and skips the
        // general rule.
        if (row.shortcode.compare(QLatin1String("1F64F"), Qt::CaseInsensitive) == 0) {
            QCOMPARE(row.shortcut, QStringLiteral("/:ej1f64f"));
            continue;
        }
        QVERIFY2(code.match(row.shortcut).hasMatch(), qPrintable(row.shortcut));
        // Letter case may differ between code and shortcut, so both are lowered first: "1F44d"
        // belongs to "/:ej1f44d:".
        QCOMPARE(row.shortcut.toLower(), QStringLiteral("/:ej%1:").arg(row.shortcode.toLower()));
    }
    // The set compares case, so these lines fix the exact spelling that the lowered comparison
    // above leaves open.
    QVERIFY(shortcuts.contains(QStringLiteral("/:ej1F627:")));
    QVERIFY(!shortcuts.contains(QStringLiteral("/:ej1f627:")));
    QVERIFY(!shortcuts.contains(QStringLiteral("/:ej1f64f:")));
}

void TestBuiltinEmoticons::lookupByTranslatedName()
{
    // Without a catalogue the translation of a key is the key itself.
    const QString json = BuiltinEmoticonTables::setJson(QObject::tr("lumexemotion"));
    QVERIFY(json.startsWith(QStringLiteral("{\"emoticons\":[{")));
    // The folder is expected as an absolute path, resolved against the current working directory.
    QCOMPARE(BuiltinEmoticonTables::setFolder(QObject::tr("lumexemotion")),
             QDir(QStringLiteral("Resources/Emotion")).absolutePath());

    QTranslator catalogue;
    QVERIFY(catalogue.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&catalogue);
    const QString translated = QObject::tr("lumexemotion");
    // The lookups have to run while the catalogue is installed, but their results are compared
    // after its removal, so a failed comparison does not leave later tests with translated names.
    const QString withCatalogue = BuiltinEmoticonTables::setJson(translated);
    const QString rawKey = BuiltinEmoticonTables::setJson(QStringLiteral("lumexemotion"));
    const QString emojiSet = BuiltinEmoticonTables::setJson(QObject::tr("emoji"));
    QCoreApplication::removeTranslator(&catalogue);

    QVERIFY(translated != QLatin1String("lumexemotion"));
    // The translated name has to find the very table that the plain key found before the catalogue
    // was installed.
    QCOMPARE(withCatalogue, json);
    QVERIFY(rawKey.isEmpty()); // names are compared in their translated form
    QVERIFY(emojiSet.contains(QStringLiteral("\"shortcode\"")));
}

// Names that a caller may hold without a built-in table behind them, among them a user's own group
// and a null string. Each has to give an empty text for both the JSON and the folder.
void TestBuiltinEmoticons::otherNamesHaveNoTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << QObject::tr("default");
    QTest::newRow("custom group") << QStringLiteral("我的表情");
    QTest::newRow("cloud set") << QObject::tr("cloudImg");
    QTest::newRow("empty") << QString();
    QTest::newRow("unused set name") << QStringLiteral("vededaremotion");
}

void TestBuiltinEmoticons::otherNamesHaveNoTable()
{
    QFETCH(QString, name);
    QVERIFY(BuiltinEmoticonTables::setJson(name).isEmpty());
    QVERIFY(BuiltinEmoticonTables::setFolder(name).isEmpty());
}

TOVANE_TEST_MAIN(TestBuiltinEmoticons, QCoreApplication)
#include "tst_builtin_emoticons.moc"
