/*
 * Checks the JSON layer from three sides: parsing text into a jsoncpp tree, reading typed values
 * out of that tree, and writing it back as text. The pull reader, which walks the raw bytes
 * without building a tree, is then held against the tree reading of the same body, so the tree
 * side serves as the reference. Most checks are table driven: a slot ending in _data fills rows,
 * and Qt Test runs the slot of the same name once for each row. Failure flags only ever go up, so
 * the tests use a fresh reader or reset the flag by hand wherever one result must be judged alone.
 */
#include "testmain.h"
#include "json/jsonaccess.h"
#include "json/jsonpullreader.h"
#include "json/jsonpullvalue.h"
#include "json/jsonreader.h"

// Every body the program reads goes through this layer, so the table below
// pins down, for each JSON type against each typed read, the value, the
// default and the failure flag.
class TestJsonAccess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with reads() by name alone. Renaming one slot of such a pair without the
    // other leaves the test without its rows, and its QFETCH calls then have nothing to fetch.
    void reads_data();
    void reads();
    void nonObjectRoots_data();
    void nonObjectRoots();
    void parsing_data();
    void parsing();
    void failedParseLeavesRootAlone();
    void nestedValues();
    void flagStaysRaised();
    void strictForms_data();
    void strictForms();
    void missingTextsAreEmptyNotNull();
    void writers();
    void writersRoundTrip();
    void arrayElements_data();
    void arrayElements();
    void pullReader_data();
    void pullReader();
    void pullValues_data();
    void pullValues();
};

namespace {

// The defaults are picked to be recognisable: no row of reads_data() holds one of the text or
// number defaults as its own value, so finding one in a result shows that the read fell back.
const QString kTextDefault = QStringLiteral("dflt");
const int kIntDefault = -7;
// Lies outside the range of int, so a default squeezed through an int on its way would come back
// changed.
const qint64 kInt64Default = -70000000000LL;
const double kDoubleDefault = -7.5;
// With true as the default, a fallback looks like a converted true. Only the rows for 0 and false,
// which expect false, show that a value was really converted.
const bool kBoolDefault = true;

// Reads key "k" of `body` as `kind` with the defaults above; returns the value
// as a variant (objects and arrays as their size) and the flag.
QVariant readAs(const Json::Value &root, const QString &kind, bool *failed, QString *error)
{
    // A new reader for each call, because the flag stays raised once a read has failed. Flag and
    // error are fetched after the read, so they describe this one read. A kind not listed here
    // reads nothing and gives an invalid QVariant.
    JsonReader reader(root);
    QVariant result;
    if (kind == "text")
        result = reader.readText("k", kTextDefault);
    else if (kind == "int")
        result = reader.readInt("k", kIntDefault);
    else if (kind == "int64")
        result = reader.readInt64("k", kInt64Default);
    else if (kind == "double")
        result = reader.readDouble("k", kDoubleDefault);
    else if (kind == "bool")
        result = reader.readBool("k", kBoolDefault);
    else if (kind == "object")
        result = QStringLiteral("object of %1").arg(reader.readObject("k").size());
    else if (kind == "array")
        result = QStringLiteral("array of %1").arg(reader.readArray("k").size());
    *failed = reader.failed();
    *error = reader.error();
    return result;
}

} // namespace

void TestJsonAccess::reads_data()
{
    QTest::addColumn<QByteArray>("value"); // the JSON text of key "k"; empty: no key
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("failed");

    // Objects and arrays are compared by size only, so a failed or missing read shows up as the
    // empty container.
    const QVariant noObject = QStringLiteral("object of 0");
    const QVariant noArray = QStringLiteral("array of 0");

    // One JSON value with its outcome under all seven reads. The seven variants and the seven
    // characters of fails stand in the same order as kinds below, which pairs them by index.
    struct Row
    {
        const char *name;
        QByteArray value;
        QVariant text, i, i64, d, b, object, array;
        // Which reads fail, in the order text, int, int64, double, bool, object, array.
        const char *fails;
    };
    // Missing and null give the default without a failure; a value of the wrong type gives the
    // default and raises the flag. Numbers convert among each other when they fit: 2147483648 is
    // one above the int range, so its pattern .x...xx fails for int, object and array, while text,
    // int64, double and bool succeed. Reals lose their fraction towards zero, so -2.75 reads as
    // -2. A string is never turned into a number, so "12" read as int gives -7 and a failure.
    const QList<Row> rows = {
        { "missing", "", kTextDefault, kIntDefault, kInt64Default, kDoubleDefault, kBoolDefault,
          noObject, noArray, "......." },
        { "null", "null", kTextDefault, kIntDefault, kInt64Default, kDoubleDefault, kBoolDefault,
          noObject, noArray, "......." },
        { "string", "\"abc\"", "abc", kIntDefault, kInt64Default, kDoubleDefault, kBoolDefault,
          noObject, noArray, ".xxxxxx" },
        { "numeric string", "\"12\"", "12", kIntDefault, kInt64Default, kDoubleDefault,
          kBoolDefault, noObject, noArray, ".xxxxxx" },
        { "empty string", "\"\"", "", kIntDefault, kInt64Default, kDoubleDefault, kBoolDefault,
          noObject, noArray, ".xxxxxx" },
        { "int", "42", "42", 42, qint64(42), 42.0, true, noObject, noArray, ".....xx" },
        { "negative int", "-5", "-5", -5, qint64(-5), -5.0, true, noObject, noArray, ".....xx" },
        { "zero", "0", "0", 0, qint64(0), 0.0, false, noObject, noArray, ".....xx" },
        { "int max", "2147483647", "2147483647", 2147483647, qint64(2147483647), 2147483647.0, true,
          noObject, noArray, ".....xx" },
        { "int min", "-2147483648", "-2147483648", int(-2147483647 - 1), qint64(-2147483648LL),
          -2147483648.0, true, noObject, noArray, ".....xx" },
        { "above int", "2147483648", "2147483648", kIntDefault, qint64(2147483648LL), 2147483648.0,
          true, noObject, noArray, ".x...xx" },
        { "below int", "-2147483649", "-2147483649", kIntDefault, qint64(-2147483649LL),
          -2147483649.0, true, noObject, noArray, ".x...xx" },
        { "uint64 max", "18446744073709551615", "18446744073709551615", kIntDefault, kInt64Default,
          18446744073709551615.0, true, noObject, noArray, ".xx..xx" },
        { "int64 max", "9223372036854775807", "9223372036854775807", kIntDefault,
          qint64(9223372036854775807LL), 9223372036854775807.0, true, noObject, noArray,
          ".x...xx" },
        { "real", "1.5", "1.5", 1, qint64(1), 1.5, true, noObject, noArray, ".....xx" },
        { "negative real", "-2.75", "-2.75", -2, qint64(-2), -2.75, true, noObject, noArray,
          ".....xx" },
        { "huge real", "1e20", "1e+20", kIntDefault, kInt64Default, 1e20, true, noObject, noArray,
          ".xx..xx" },
        { "true", "true", "true", 1, qint64(1), 1.0, true, noObject, noArray, ".....xx" },
        { "false", "false", "false", 0, qint64(0), 0.0, false, noObject, noArray, ".....xx" },
        { "array", "[1,2]", kTextDefault, kIntDefault, kInt64Default, kDoubleDefault, kBoolDefault,
          noObject, QStringLiteral("array of 2"), "xxxxxx." },
        { "empty array", "[]", kTextDefault, kIntDefault, kInt64Default, kDoubleDefault,
          kBoolDefault, noObject, noArray, "xxxxxx." },
        { "object", "{\"x\":1,\"y\":2}", kTextDefault, kIntDefault, kInt64Default, kDoubleDefault,
          kBoolDefault, QStringLiteral("object of 2"), noArray, "xxxxx.x" },
    };
    // The order must match the variants in Row and the characters in fails. Swapping two entries
    // here would check each value against the wrong read.
    const QStringList kinds = { "text", "int", "int64", "double", "bool", "object", "array" };
    // Each row becomes seven test cases with names such as "above int as int64", so 22 rows give
    // 154 cases and a failing one names both the value and the read.
    for (const Row &row : rows) {
        const QList<QVariant> values
            = { row.text, row.i, row.i64, row.d, row.b, row.object, row.array };
        for (int k = 0; k < kinds.size(); ++k) {
            QTest::addRow("%s as %s", row.name, qPrintable(kinds.at(k)))
                << row.value << kinds.at(k) << values.at(k) << (row.fails[k] == 'x');
        }
    }
}

void TestJsonAccess::reads()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, kind);
    QFETCH(QVariant, expected);
    QFETCH(bool, failed);

    // An empty value stands for a missing key, and the body still holds another member, so the key
    // is missing from an object that is not empty. The value 42 gives {"k":42}.
    const QByteArray body
        = value.isEmpty() ? QByteArray("{\"other\":1}") : QByteArray("{\"k\":" + value + "}");
    Json::Value root;
    QString parseError;
    // The body has to parse, so that a failure found further down can only come from the typed
    // read.
    QVERIFY2(JsonAccess::parse(body, &root, &parseError), qPrintable(parseError));

    bool readFailed = false;
    QString error;
    const QVariant result = readAs(root, kind, &readFailed, &error);
    QCOMPARE(result, expected);
    QCOMPARE(readFailed, failed);
    // The flag and the message must agree: a failure names the key in quotes, and a read without
    // failure leaves no message behind.
    if (failed)
        QVERIFY2(error.contains("\"k\""), qPrintable(error));
    else
        QVERIFY(error.isEmpty());
}

// Each body is valid JSON whose root is something other than an object. The array holds an object
// with key k, to show that the reader does not look inside it.
void TestJsonAccess::nonObjectRoots_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("array") << QByteArray("[{\"k\":\"v\"}]");
    QTest::newRow("number") << QByteArray("12");
    QTest::newRow("string") << QByteArray("\"k\"");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("bool") << QByteArray("true");
}

void TestJsonAccess::nonObjectRoots()
{
    QFETCH(QByteArray, body);
    Json::Value root;
    // parse() takes any root type; refusing a root that is not an object is left to parseObject()
    // and to JsonReader.
    QVERIFY(JsonAccess::parse(body, &root));

    // A root that is not an object can be parsed but never read as one.
    QString error;
    QVERIFY(!JsonAccess::parseObject(QString::fromUtf8(body), &root, &error));
    QVERIFY2(error.contains("not an object"), qPrintable(error));

    // The reader is failed from the moment it is built, before any read. Reads on it still return
    // usable values: the given default, a null value, or an empty array whose size can be asked.
    JsonReader reader(root);
    QVERIFY(!reader.isObject());
    QVERIFY(reader.failed());
    QVERIFY(!reader.error().isEmpty());
    QCOMPARE(reader.readText("k", "d"), QString("d"));
    QCOMPARE(reader.readInt("k", 3), 3);
    QVERIFY(!reader.has("k"));
    QVERIFY(reader.value("k").isNull());
    QVERIFY(reader.readArray("k").isArray());
    QCOMPARE(reader.readArray("k").size(), 0u);
}

void TestJsonAccess::parsing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("errorPart");

    // 5000 matching brackets are well-formed JSON, so the depth is the only reason for this body
    // to be refused. The 200 nested objects below show that ordinary depth passes.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += '[';
    for (int i = 0; i < 5000; ++i)
        deep += ']';
    QByteArray nested;
    for (int i = 0; i < 200; ++i)
        nested += "{\"a\":";
    nested += "1";
    for (int i = 0; i < 200; ++i)
        nested += '}';

    QTest::newRow("object") << QByteArray("{\"a\":1}") << true << "";
    // Comments are accepted before, inside and after the root, in both the block and the line
    // form.
    QTest::newRow("comments") << QByteArray("/* head */ {\"a\" : 1 // tail\n}\n// end") << true
                              << "";
    // The three bytes e4 b8 ad are the UTF-8 form of U+4E2D, a complete character. The "cut utf-8"
    // row below ends after the first two of them.
    QTest::newRow("utf-8") << QByteArray("{\"a\":\"\xe4\xb8\xad\"}") << true << "";
    QTest::newRow("blanks around") << QByteArray(" \n{}\t\n") << true << "";
    QTest::newRow("nesting within the limit") << nested << true << "";
    QTest::newRow("empty") << QByteArray() << false << "empty";
    // A body of blanks is reported as empty, not as malformed JSON, so the error text tells the
    // two cases apart.
    QTest::newRow("blanks only") << QByteArray(" \r\n\t") << false << "empty";
    QTest::newRow("plain text") << QByteArray("hello") << false << "not JSON";
    QTest::newRow("truncated") << QByteArray("{\"a\":") << false << "not JSON";
    QTest::newRow("trailing garbage") << QByteArray("{\"a\":1} x") << false << "not JSON";
    QTest::newRow("single quotes") << QByteArray("{'a':1}") << false << "not JSON";
    QTest::newRow("invalid utf-8 byte") << QByteArray("{\"a\":\"\xff\"}") << false << "UTF-8";
    // The bytes c0 af spell a slash, 0x2F, in two bytes where one is enough. UTF-8 forbids such
    // longer forms.
    QTest::newRow("overlong utf-8") << QByteArray("{\"a\":\"\xc0\xaf\"}") << false << "UTF-8";
    // The bytes ed a0 80 would decode to U+D800, half of a UTF-16 pair, which UTF-8 does not allow
    // as a character.
    QTest::newRow("utf-8 surrogate") << QByteArray("{\"a\":\"\xed\xa0\x80\"}") << false << "UTF-8";
    QTest::newRow("cut utf-8") << QByteArray("{\"a\":\"\xe4\xb8") << false << "UTF-8";
    // Escapes of UTF-16 surrogates: only a high one directly followed by a low one.
    QTest::newRow("escaped pair") << QByteArray(R"({"a":"\ud83d\ude00"})") << true << "";
    QTest::newRow("escaped pair, capitals") << QByteArray(R"({"a":"x\uD83D\uDE00y"})") << true
                                            << "";
    QTest::newRow("escaped backslash before u") << QByteArray(R"({"a":"\\udc00"})") << true << "";
    // The same letters inside comments are no escapes at all, so the surrogate check has to know
    // where comments begin and end.
    QTest::newRow("surrogate escape in a comment")
        << QByteArray("/* \\udc00 */ {\"a\":1} // \\ud800") << true << "";
    QTest::newRow("lone low escape") << QByteArray(R"({"a":"\udc00"})") << false << "surrogate";
    QTest::newRow("lone low escape in a key") << QByteArray(R"({"\uDC00":1})") << false
                                              << "surrogate";
    QTest::newRow("high before a letter escape") << QByteArray(R"({"a":"\ud83d\u0041"})") << false
                                                 << "surrogate";
    // The second and third escapes would form a valid pair; the first high one is still alone, so
    // the body is refused.
    QTest::newRow("high before a high") << QByteArray(R"({"a":"\ud83d\ud83d\ude00"})") << false
                                        << "surrogate";
    QTest::newRow("high before plain text") << QByteArray(R"({"a":"\ud83dx"})") << false
                                            << "surrogate";
    QTest::newRow("high at the end") << QByteArray(R"({"a":"\ud83d"})") << false << "surrogate";
    QTest::newRow("low before high") << QByteArray(R"({"a":"\ude00\ud83d"})") << false
                                     << "surrogate";
    // jsoncpp reports its nesting limit by throwing; it must come back as an error.
    QTest::newRow("nesting beyond the limit") << deep << false << "not JSON";
}

void TestJsonAccess::parsing()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parses);
    QFETCH(QString, errorPart);

    Json::Value root;
    QString error;
    bool ok = false;
    // jsoncpp reports some errors by throwing. Catching here turns an escaped exception into a
    // failure of this row with a clear message.
    try {
        ok = JsonAccess::parse(body, &root, &error);
    } catch (...) {
        QFAIL("an exception left the JSON layer");
    }
    QCOMPARE(ok, parses);
    // On success there must be no message. On failure the message must contain the row's key word,
    // and root, which started out null, must still be null.
    if (parses) {
        QVERIFY(error.isEmpty());
    } else {
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY(root.isNull());
    }
}

void TestJsonAccess::failedParseLeavesRootAlone()
{
    // The tree is filled beforehand, so that a parser writing into the caller's value before it is
    // sure of success would be noticed.
    Json::Value root(Json::objectValue);
    root["kept"] = 1;
    // The two calls fail at different stages: the first text is not JSON at all, the second parses
    // as an array and is refused only because the root must be an object. Neither may touch root.
    QVERIFY(!JsonAccess::parse(QStringLiteral("{broken"), &root));
    QVERIFY(!JsonAccess::parseObject(QStringLiteral("[1]"), &root));
    QCOMPARE(root["kept"].asInt(), 1);

    // The QString form parses the text's UTF-8.
    QVERIFY(JsonAccess::parseObject(QStringLiteral("{\"n\":\"中文\"}"), &root));
    QCOMPARE(JsonReader(root).readText("n"), QStringLiteral("中文"));
}

void TestJsonAccess::nestedValues()
{
    Json::Value root;
    QVERIFY(JsonAccess::parse(
        QStringLiteral("{\"o\":{\"t\":\"a\\u0000b\",\"n\":null},\"l\":[{\"x\":1},2]}"), &root));
    JsonReader reader(root);
    QVERIFY(reader.has("o"));
    QVERIFY(!reader.has("missing"));

    JsonReader inner(reader.readObject("o"));
    QVERIFY(inner.isObject());
    QCOMPARE(inner.readText("t"), QString::fromUtf16(u"a\u0000b", 3)); // NUL kept
    // has() is false for a key that is present with null, the same as for a missing one, and
    // reading it gives the default without a failure.
    QVERIFY(!inner.has("n"));
    QCOMPARE(inner.readText("n", "d"), QString("d"));
    QVERIFY(!inner.failed());

    const Json::Value &list = reader.readArray("l");
    QCOMPARE(list.size(), 2u);
    QCOMPARE(JsonReader(list[0]).readInt("x"), 1);
    // The second element is the number 2, so a reader built on it has failed from the start. The
    // outer reader keeps its own flag, which stays down.
    JsonReader second(list[1]);
    QVERIFY(second.failed()); // an element that is not an object
    QVERIFY(!reader.failed());
}

void TestJsonAccess::flagStaysRaised()
{
    // One text, one number and one array, so that reading "a" as int and "c" as text both fail,
    // with a good read of "b" between them.
    Json::Value root;
    QVERIFY(JsonAccess::parse(QStringLiteral("{\"a\":\"x\",\"b\":2,\"c\":[]}"), &root));
    JsonReader reader(root);
    QCOMPARE(reader.readInt("a", 9), 9);
    QVERIFY(reader.failed());
    QCOMPARE(reader.readInt("b"), 2); // a good read after a bad one
    QVERIFY(reader.failed());
    // This second failure must not replace the message of the first, so the error checked next
    // still names "a".
    reader.readText("c");
    // The first failure is the one described.
    QVERIFY2(reader.error().contains("\"a\""), qPrintable(reader.error()));

    // The static conversions take a flag from the caller and only ever raise it. One flag can
    // therefore collect the outcome of several conversions, as long as the caller sets it to false
    // first.
    bool failed = false;
    QCOMPARE(JsonAccess::toInt(Json::Value("x"), 4, &failed), 4);
    QVERIFY(failed);
    QCOMPARE(JsonAccess::toInt(Json::Value(5), 4, &failed), 5);
    QVERIFY(failed); // never reset by a later success
    // Any number other than zero counts as true, fractions included. In the other direction, false
    // gives 0.0 and not the default 3.0, because it is a real value.
    QCOMPARE(JsonAccess::toBool(Json::Value(2.5)), true);
    QCOMPARE(JsonAccess::toDouble(Json::Value(false), 3.0), 0.0);
}

// The strict forms convert less: text is taken from strings only and a number from numbers only,
// so true fails for both, while the ordinary reads give "true" and 1. Null remains no failure and
// gives the default.
void TestJsonAccess::strictForms_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("textFailed");
    QTest::addColumn<bool>("numberFailed");

    QTest::newRow("string") << QByteArray("\"7\"") << "7" << qint64(-1) << false << true;
    QTest::newRow("number") << QByteArray("7") << "" << qint64(7) << true << false;
    // Strict is about the type, not the precision: 7.9 still gives 7, with its fraction cut off
    // and no failure.
    QTest::newRow("real") << QByteArray("7.9") << "" << qint64(7) << true << false;
    QTest::newRow("bool") << QByteArray("true") << "" << qint64(-1) << true << true;
    QTest::newRow("null") << QByteArray("null") << "" << qint64(-1) << false << false;
    QTest::newRow("object") << QByteArray("{}") << "" << qint64(-1) << true << true;
    // 1e30 is a number but does not fit in 64 bits, so the result is the default -1 and the flag
    // goes up.
    QTest::newRow("too big") << QByteArray("1e30") << "" << qint64(-1) << true << true;
}

void TestJsonAccess::strictForms()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QFETCH(bool, textFailed);
    QFETCH(bool, numberFailed);

    Json::Value parsed;
    QVERIFY(JsonAccess::parse(value, &parsed));
    bool failed = false;
    QCOMPARE(JsonAccess::toTextStrict(parsed, QString(), &failed), text);
    QCOMPARE(failed, textFailed);
    // The flag has to be lowered by hand, or a failure of the text conversion would be carried
    // over into the check of the number.
    failed = false;
    QCOMPARE(JsonAccess::toInt64Strict(parsed, -1, &failed), number);
    QCOMPARE(failed, numberFailed);
}

void TestJsonAccess::missingTextsAreEmptyNotNull()
{
    // A null QString binds to SQL as NULL; a missing text is an empty one.
    Json::Value root;
    // The loop below covers four ways to have no text: a key that is absent, a null, a value of
    // the wrong type, and a string that is really empty. Each must give a QString that is empty
    // but not null.
    QVERIFY(JsonAccess::parse(QByteArray(R"({"n":null,"o":{},"e":""})"), &root));
    JsonReader reader(root);
    for (const char *key : { "absent", "n", "o", "e" }) {
        const QString text = reader.readText(key);
        QVERIFY2(text.isEmpty() && !text.isNull(), key);
    }
    QVERIFY(reader.failed()); // "o" is no text
    // The reader has already failed on "o", yet later reads still work and an explicit default
    // comes back as given.
    QCOMPARE(reader.readText("absent", QStringLiteral("-1")), QStringLiteral("-1"));
    QVERIFY(!JsonAccess::toText(Json::Value()).isNull());
    QVERIFY(!JsonAccess::toText(Json::Value(Json::arrayValue)).isNull());
    QVERIFY(!JsonAccess::toTextStrict(Json::Value()).isNull());
    QVERIFY(!JsonAccess::toTextStrict(Json::Value(7)).isNull());
    // The value of "e" is a string, so this reader has no object beneath it; even then the text
    // must not be null.
    JsonReader notAnObject(root["e"]);
    QVERIFY(!notAnObject.readText("k").isNull());
}

void TestJsonAccess::writers()
{
    // The members are added out of order on purpose. By byte value B (0x42) comes before a (0x61),
    // and a comes before aa because it is a prefix of it, so the written order differs from the
    // order of insertion.
    Json::Value root(Json::objectValue);
    root["b"] = 1;
    root["a"] = JsonAccess::fromText(QStringLiteral("x y"));
    root["B"] = true;
    root["aa"] = Json::Value(Json::arrayValue);
    root["aa"].append(1);
    root["aa"].append("t");
    root["n"] = Json::Value();
    root["z"] = Json::Value(Json::objectValue);

    // Keys in ascending byte order, no blanks, no final line feed.
    const QString compact = JsonAccess::writeCompact(root);
    QCOMPARE(compact,
             QStringLiteral("{\"B\":true,\"a\":\"x y\",\"aa\":[1,\"t\"],\"b\":1,\"n\":null,"
                            "\"z\":{}}"));
    // The fast form is the compact one plus a line feed, so code that compares or hashes the text
    // must not mix the two.
    QCOMPARE(JsonAccess::writeFast(root), compact + "\n");
    // The styled form indents by three blanks, puts blanks around the colon, keeps a short array
    // on one line and ends with a line feed.
    QCOMPARE(JsonAccess::writeStyled(root),
             QStringLiteral("{\n"
                            "   \"B\" : true,\n"
                            "   \"a\" : \"x y\",\n"
                            "   \"aa\" : [ 1, \"t\" ],\n"
                            "   \"b\" : 1,\n"
                            "   \"n\" : null,\n"
                            "   \"z\" : {}\n"
                            "}\n"));

    // Text leaves jsoncpp's writers as escaped ASCII, quotes and controls included.
    Json::Value text(Json::objectValue);
    text["t"] = JsonAccess::fromText(QStringLiteral("中\"\n"));
    QCOMPARE(JsonAccess::writeCompact(text), QStringLiteral("{\"t\":\"\\u4e2d\\\"\\n\"}"));
    QCOMPARE(JsonAccess::writeCompact(Json::Value(Json::arrayValue)), QStringLiteral("[]"));
    QCOMPARE(JsonAccess::writeCompact(Json::Value()), QStringLiteral("null"));
}

void TestJsonAccess::writersRoundTrip()
{
    Json::Value root(Json::objectValue);
    root["t"] = JsonAccess::fromText(QStringLiteral("中文 \\ / \t"));
    // This is -(2^53 + 1), which a double cannot hold exactly. A writer or parser passing it
    // through a double would return a neighbouring number.
    root["i"] = Json::Int64(-9007199254740993LL);
    // 0.25 is a power of two and exact in binary, so comparing the trees with == below is not
    // upset by rounding.
    root["d"] = 0.25;
    for (const QString &written : { JsonAccess::writeCompact(root), JsonAccess::writeFast(root),
                                    JsonAccess::writeStyled(root) }) {
        Json::Value back;
        QVERIFY(JsonAccess::parse(written, &back));
        QVERIFY(back == root);
        JsonReader reader(back);
        QCOMPARE(reader.readText("t"), QStringLiteral("中文 \\ / \t"));
        QCOMPARE(reader.readInt64("i"), -9007199254740993LL);
    }
}

// The rows give bodies only, without an outcome. arrayElements() works out the expected result
// from the whole-body reader, so a new row needs no judgement here.
void TestJsonAccess::arrayElements_data()
{
    QTest::addColumn<QByteArray>("body");

    // With the bracket added around them these make 951 and 1101 levels, on either side of
    // jsoncpp's default limit of 1000. Elements read one at a time must meet the same limit as the
    // whole body.
    const QByteArray deep = QByteArray(950, '[') + QByteArray(950, ']');
    const QByteArray tooDeep = QByteArray(1100, '[') + QByteArray(1100, ']');
    // The bracket inside the text "]" must not be counted when the end of the element is looked
    // for; the comma and bracket in "x,]" below test the same for a scalar.
    QTest::newRow("objects") << QByteArray(R"([{"a":1},{"b":[2,{"c":"]"}]}])");
    QTest::newRow("empty") << QByteArray(" [ ] ");
    QTest::newRow("scalars") << QByteArray(R"([1, "x,]", true, null, -2.5e3])");
    // The escaped quote does not end the text, so the bracket, comma and brace after it still
    // belong to the string.
    QTest::newRow("escaped quotes") << QByteArray(R"([{"a":"q\"],{"}])");
    QTest::newRow("blank lines") << QByteArray("\n[\r\n {\"a\":1}\t,\n {}\n]\n");
    QTest::newRow("comments") << QByteArray("[/* one */ {\"a\":1}, // two\n {\"b\":2}]");
    QTest::newRow("trailing comma") << QByteArray(R"([{"a":1},])");
    QTest::newRow("empty element") << QByteArray(R"([{"a":1},,{}])");
    QTest::newRow("deep element") << QByteArray("[") + deep + "]";
    QTest::newRow("too deep") << QByteArray("[") + tooDeep + "]";
    QTest::newRow("garbage after") << QByteArray(R"([{"a":1}] x)");
    // The first element is complete and the body breaks off in the second, so the error comes to
    // light after an element that could already have been handed over.
    QTest::newRow("unterminated") << QByteArray(R"([{"a":1},{"b":)");
    QTest::newRow("bad element") << QByteArray(R"([{"a":1},{"b"}])");
    QTest::newRow("object root") << QByteArray(R"({"a":[1]})");
    QTest::newRow("scalar root") << QByteArray("12");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[1]");
    QTest::newRow("not UTF-8") << QByteArray("[\"\xFF\"]");
}

void TestJsonAccess::arrayElements()
{
    // Element by element reads exactly what the whole-body reader reads.
    QFETCH(QByteArray, body);
    Json::Value root;
    // Reading by elements should succeed exactly when the body parses and its root is an array. A
    // valid object or scalar root therefore counts as a failure here.
    const bool whole = JsonAccess::parse(body, &root) && root.isArray();
    QStringList expected;
    if (whole) {
        for (const Json::Value &element : root)
            expected << JsonAccess::writeCompact(element);
    }
    QStringList taken;
    QString error;
    const bool parsed = JsonAccess::parseArrayElements(
        body, [&taken](const Json::Value &element) { taken << JsonAccess::writeCompact(element); },
        &error);
    QCOMPARE(parsed, whole);
    QCOMPARE(error.isEmpty(), whole);
    // The elements are compared only on success. After a failure the callback may already have
    // received the leading ones, so a caller must not rely on them until the return value is
    // known.
    if (whole)
        QCOMPARE(taken, expected);
}

namespace {

// Rebuilds the value at the reading position from the pull reader's steps:
// texts through readText, numbers through readInteger. False when the reader
// stops.
bool pullValue(JsonPullReader &json, Json::Value *value)
{
    // peek() tells the type without a read of its own, and the matching call then takes the value.
    // Containers call pullValue() again for each member or element, so the recursion goes as deep
    // as the body is nested.
    switch (json.peek()) {
    case JsonPullReader::Object: {
        *value = Json::Value(Json::objectValue);
        if (!json.enterObject())
            return false;
        // QLatin1String does not own its characters, and the key is used only after the nested
        // pullValue() has returned. The bytes it points to must therefore outlive the reading of
        // the member.
        QLatin1String key;
        while (json.nextMember(&key)) {
            // The member is stored under its key once it is complete, so a key given twice keeps
            // its last value: {"a":1,"a":2} ends up with a as 2.
            Json::Value member;
            if (!pullValue(json, &member))
                return false;
            (*value)[std::string(key.data(), size_t(key.size()))] = member;
        }
        // nextMember() returns false at the closing brace and also on an error, so only the flag
        // tells a finished object from a broken one.
        return !json.failed();
    }
    case JsonPullReader::Array: {
        *value = Json::Value(Json::arrayValue);
        if (!json.enterArray())
            return false;
        while (json.nextElement()) {
            Json::Value element;
            if (!pullValue(json, &element))
                return false;
            value->append(element);
        }
        // As with objects, the end of the loop alone does not prove that the closing bracket was
        // reached.
        return !json.failed();
    }
    case JsonPullReader::String: {
        QString text;
        if (!json.readText(&text))
            return false;
        *value = JsonAccess::fromText(text);
        return true;
    }
    case JsonPullReader::Number: {
        // Only integers get through: a fraction such as 1.5 makes readInteger() fail, and with it
        // the whole rebuild.
        qint64 number = 0;
        if (!json.readInteger(&number))
            return false;
        *value = Json::Value(Json::Int64(number));
        return true;
    }
    case JsonPullReader::Null:
        *value = Json::Value();
        return json.skip();
    case JsonPullReader::Bool: // the reader has no reading of flags: only skip() takes them
        return false;
    case JsonPullReader::Invalid:
        break;
    }
    // Reached for Invalid, which leaves the switch without a value; the result is then whatever
    // skip() reports.
    return json.skip();
}

// Joins the part to itself the given number of times; zero or a negative count gives an empty
// array.
QByteArray repeated(const char *part, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

} // namespace

// The two outcomes differ where a value is well formed but pullValue() cannot read it: [true] is
// refused when rebuilt and accepted when skipped. No row has the reverse, since skipping asks for
// less than reading does.
void TestJsonAccess::pullReader_data()
{
    QTest::addColumn<QByteArray>("body");
    // Whether the pull reader reads it, and whether it skips it whole; where
    // it does not, JsonAccess judges.
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<bool>("skipped");

    QTest::newRow("object") << QByteArray(R"({"a":1,"b":[2,-3,{"c":"d"}],"e":{}})") << true << true;
    QTest::newRow("blanks everywhere")
        << QByteArray(" \r\n{ \"a\" :\t[ 1 , 2 ] ,\n\"b\" : \"x\" }\n ") << true << true;
    QTest::newRow("texts") << QByteArray("{\"a\":\"\xe4\xb8\xad \xf0\x9f\x98\x80 x\",\"b\":\"\"}")
                           << true << true;
    QTest::newRow("escapes") << QByteArray(
        R"({"a":"q\"b\\s\/\b\f\n\r\t\u00e9\u4E2D\u0000z\ud83d\ude00"})")
                             << true << true;
    QTest::newRow("escaped backslash before u") << QByteArray(R"({"a":"\\udc00"})") << true << true;
    QTest::newRow("a key given twice") << QByteArray(R"({"a":1,"a":2})") << true << true;
    // Values of up to 18 digits are taken. The row "19 digits" holds 10^18, which would fit in 64
    // bits and is refused all the same, so the limit goes by the number of digits and not by the
    // range.
    QTest::newRow("integers") << QByteArray(
        R"([0,-0,7,-12,999999999999999999,-999999999999999999])")
                              << true << true;
    // 500 levels pass and 600 do not, so the limit of the pull reader lies between them, below
    // jsoncpp's default of 1000. Bodies in that gap are left to the whole-body reader.
    QTest::newRow("nesting within its limit")
        << repeated("[", 500) + repeated("]", 500) << true << true;
    QTest::newRow("root array") << QByteArray("[]") << true << true;
    QTest::newRow("literals") << QByteArray(R"([true,false,null,{"a":null}])") << false << true;
    QTest::newRow("fractions") << QByteArray(R"([0.5,-1.25,3.0])") << false << true;
    // What it leaves to the whole-body reader.
    QTest::newRow("a fraction") << QByteArray(R"({"a":1.5})") << false << true;
    // Unlike 1.5, which can at least be skipped, an exponent stops the reader in both modes.
    QTest::newRow("an exponent") << QByteArray(R"({"a":1e5})") << false << false;
    QTest::newRow("19 digits") << QByteArray(R"({"a":1000000000000000000})") << false << false;
    QTest::newRow("comments") << QByteArray("{\"a\":1 /* c */}") << false << false;
    QTest::newRow("trailing comma in an array") << QByteArray("[1,2,]") << false << false;
    QTest::newRow("trailing comma in an object") << QByteArray(R"({"a":1,})") << false << false;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false << false;
    QTest::newRow("escape in a key") << QByteArray(R"({"\u0061":1})") << false << false;
    QTest::newRow("nesting past its limit")
        << repeated("[", 600) + repeated("]", 600) << false << false;
    QTest::newRow("nesting past jsoncpp's limit")
        << repeated("[", 5000) + repeated("]", 5000) << false << false;
    QTest::newRow("leading zero") << QByteArray("[01]") << false << false;
    QTest::newRow("bare minus") << QByteArray("[-]") << false << false;
    QTest::newRow("point without digits") << QByteArray("[1.]") << false << false;
    QTest::newRow("raw control character") << QByteArray("[\"a\tb\"]") << false << false;
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])") << false << false;
    QTest::newRow("lone low escape") << QByteArray(R"(["\udc00"])") << false << false;
    QTest::newRow("high before a letter") << QByteArray(R"(["\ud83d\u0041"])") << false << false;
    QTest::newRow("high at the end") << QByteArray(R"(["\ud83d"])") << false << false;
    QTest::newRow("invalid utf-8") << QByteArray("[\"\xff\"]") << false << false;
    QTest::newRow("overlong utf-8") << QByteArray("[\"\xc0\xaf\"]") << false << false;
    QTest::newRow("utf-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << false << false;
    QTest::newRow("cut utf-8") << QByteArray("[\"\xe4\xb8") << false << false;
    QTest::newRow("unterminated text") << QByteArray(R"({"a":"b)") << false << false;
    QTest::newRow("unterminated object") << QByteArray(R"({"a":1)") << false << false;
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})") << false << false;
    QTest::newRow("missing comma") << QByteArray("[1 2]") << false << false;
    QTest::newRow("empty element") << QByteArray("[1,,2]") << false << false;
    QTest::newRow("leading comma") << QByteArray("[,1]") << false << false;
    QTest::newRow("mismatched brackets") << QByteArray(R"({"a":[1}])") << false << false;
    QTest::newRow("garbage after") << QByteArray("{} x") << false << false;
    QTest::newRow("two roots") << QByteArray("{}{}") << false << false;
    QTest::newRow("cut literal") << QByteArray("[tru]") << false << false;
    QTest::newRow("single quotes") << QByteArray("{'a':1}") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("blanks only") << QByteArray(" \n ") << false << false;
}

void TestJsonAccess::pullReader()
{
    // Whatever the pull reader takes, the whole-body reader takes as the same
    // values; the reader never gets ahead of the layer's judgement.
    QFETCH(QByteArray, body);
    QFETCH(bool, pulled);
    QFETCH(bool, skipped);

    Json::Value whole;
    // The result is not checked for each row, because a body refused by the pull reader may still
    // be valid: {"a":1.5} parses although pullValue() gives up on it. Only the other direction
    // must hold.
    const bool parsed = JsonAccess::parse(body, &whole);

    JsonPullReader json(body);
    Json::Value rebuilt;
    // atEnd() is needed as well, since {} x has a complete object at its start and only the rest
    // shows that the body is bad.
    const bool taken = pullValue(json, &rebuilt) && json.atEnd();
    QCOMPARE(taken, pulled);
    if (taken) {
        QVERIFY(parsed);
        // Booleans and null were skipped: compare what was rebuilt.
        QCOMPARE(JsonAccess::writeCompact(rebuilt), JsonAccess::writeCompact(whole));
    }

    // Skipping checks as much as reading does.
    JsonPullReader skipping(body);
    const bool skippedWhole = skipping.skip() && skipping.atEnd();
    QCOMPARE(skippedWhole, skipped);
    // The flag must also be up when the error lies behind the root, so failed() can be trusted to
    // tell the whole outcome once atEnd() has been asked.
    QCOMPARE(skipping.failed(), !skipped);
    if (skippedWhole)
        QVERIFY(parsed);
}

void TestJsonAccess::pullValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");

    // Which reads take each value from the text: text, integer, int, flag.
    const struct
    {
        const char *value;
        const char *taken;
    } rows[] = {
        { "null", "TTTT" },
        { R"("")", "TFFF" },
        { R"("x\u00e9\n")", "TFFF" },
        { R"("7")", "TFFF" },
        { "0", "TTTT" },
        { "-0", "TTTT" },
        { "7", "TTTT" },
        { "-12", "TTTT" },
        { "2147483647", "TTTT" },
        { "2147483648", "TTFT" },
        { "-2147483649", "TTFT" },
        { "-999999999999999999", "TTFT" },
        { "1000000000000000000", "FFFF" },
        { "true", "FFFT" },
        { "false", "FFFT" },
        { "1.5", "FFFF" },
        { "2.0", "FFFF" },
        { "1e2", "FFFF" },
        { "{}", "FFFF" },
        { "[]", "FFFF" },
    };
    // The order is tied to the patterns above; 20 values under four kinds give 80 cases.
    const QString kinds[] = { "text", "integer", "int", "flag" };
    for (const auto &row : rows) {
        for (int k = 0; k < 4; ++k)
            QTest::addRow("%s as %s", row.value, qPrintable(kinds[k]))
                << QByteArray(row.value) << kinds[k] << (row.taken[k] == 'T');
    }
}

void TestJsonAccess::pullValues()
{
    // What a pull read takes is what the tree read gives, without failure;
    // and it leaves the reader at the next member.
    QFETCH(QByteArray, value);
    QFETCH(QString, kind);
    QFETCH(bool, taken);

    // The blanks, the line feed and the tab around the value check that the reads step over them.
    // The second member z is there to show where the reader stands after a read.
    const QByteArray body = "{ \"k\" \n:\t " + value + " , \"z\" : 1 }";
    Json::Value root;
    // Every value in the table is valid JSON, so a refusal by the pull read is a matter of what it
    // supports and not of a broken body.
    QVERIFY(JsonAccess::parse(body, &root));
    JsonReader tree(root);

    JsonPullReader json(body);
    QLatin1String key;
    // The value reads expect the reader to stand right after a key, so the object is entered and k
    // is consumed first.
    QVERIFY(json.enterObject() && json.nextMember(&key));
    QVariant pulled;
    QVariant expected;
    bool read = false;
    if (kind == "text") {
        // The start value differs from any expected text. For null the tree gives an empty text,
        // so a read that reported success without writing would leave "before" and be found out.
        QString text = QStringLiteral("before");
        read = JsonPullValue::readText(json, &text);
        pulled = text;
        expected = tree.readText("k");
        // An empty and a null QString compare as equal, so the comparison further down would not
        // notice a null one. It needs this check of its own.
        if (read)
            QVERIFY(!text.isNull());
    } else if (kind == "integer") {
        // Starts at -1, which is the value of no row, so a number left unwritten cannot pass for
        // one that was read.
        qint64 number = -1;
        read = JsonPullValue::readInteger(json, &number);
        pulled = number;
        expected = tree.readInt64("k");
    } else if (kind == "int") {
        int number = -1;
        read = JsonPullValue::readInt(json, &number);
        pulled = number;
        expected = tree.readInt("k");
    } else {
        bool flag = false;
        read = JsonPullValue::readFlag(json, &flag);
        pulled = flag;
        expected = tree.readBool("k");
    }
    QCOMPARE(read, taken);
    // After a refusal neither the value nor the position is checked, so a caller should count on
    // neither. For true as text the tree would give "true", but the pull read is allowed to
    // decline.
    if (!read)
        return;
    // A value taken by the pull read must also be one the tree reads without failure; otherwise
    // the two would agree only on a default.
    QVERIFY2(!tree.failed(), qPrintable(tree.error()));
    QCOMPARE(pulled, expected);
    // A read that stopped short of the end of the value, or ran past the comma, would not find z
    // as the next member.
    QVERIFY(json.nextMember(&key));
    QCOMPARE(key, QLatin1String("z"));
}

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header. Without it the meta-object code would be missing when linking. It has to come after
// the class definition.
TOVANE_TEST_MAIN(TestJsonAccess, QCoreApplication)
#include "tst_json_access.moc"
