/*
 * Tests how bridge messages are read as calls, carried as JSON and filled from events. Except for
 * the JSON round trip, the tests take their cases from the matching _data function, which QtTest
 * runs first. Refusals are tested as closely as successes: a bad call or bad JSON must be turned
 * down whole, not partly read. Types are compared apart from values in several places, because
 * QVariant and text comparisons can hide a changed type.
 */
#include "bridgemessage.h"
#include "qcefview/eventdictionary.h"
#include "qcefview/qcefevent.h"
#include "testmain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// Lets a QVariant hold a message, which the "message" column and its QFETCH need. It has to stand
// at global scope, before the first use.
Q_DECLARE_METATYPE(BridgeMessage)

// The messages between the program and the bridge: reading a page call,
// their JSON form, and events written as dictionaries.
class TestBridgeMessage : public QObject
{
    Q_OBJECT

private slots:
    void invokeMessageIsRead_data();
    void invokeMessageIsRead();
    void jsonKeepsEveryEntryType();
    void malformedJsonIsRefused_data();
    void malformedJsonIsRefused();
    void eventDictionary_data();
    void eventDictionary();
};

namespace {

BridgeMessage invoke(const QVariantList &entries)
{
    // The entries are, in order, frame id, tag, method name and then the arguments. Nothing is
    // checked here, so the rows can build calls of a wrong shape too.
    return BridgeMessage(QString::fromLatin1(BridgeMessage::kInvokeMethodNotify), entries);
}

QVariant dictionary(const BridgeMessage::Dictionary &pairs)
{
    // The pairs are wrapped under their own meta type, which is how a dictionary entry is told
    // from the other entries.
    return QVariant::fromValue(pairs);
}

} // namespace

void TestBridgeMessage::invokeMessageIsRead_data()
{
    QTest::addColumn<BridgeMessage>("message");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("frameId");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    const QString tag = QStringLiteral("CaptchaPlatform");
    // The first three entries become frame, tag and method; the other five are arguments. The
    // empty one arrives as the int 0, while the others keep their value and type.
    QTest::newRow("every type") << invoke({ 5, tag, QStringLiteral("slot_setToken"), QVariant(),
                                            true, 3, 2.5, QStringLiteral("text") })
                                << true << 5 << QStringLiteral("slot_setToken")
                                << QVariantList { 0, true, 3, 2.5, QStringLiteral("text") };
    // Frame and tag are enough for a call; without a third entry the method name is empty.
    QTest::newRow("two entries") << invoke({ 5, tag }) << true << 5 << QString() << QVariantList {};
    // The 9 in the method's place is dropped, not passed on: arguments still begin at the fourth
    // entry, so only `true` is left.
    QTest::newRow("method not a string")
        << invoke({ 5, tag, 9, true }) << true << 5 << QString() << QVariantList { true };
    // A call of the wrong shape is refused whole: nothing moves up a place.
    QTest::newRow("dictionary among the arguments")
        << invoke({ 1, tag, QStringLiteral("m"), 1, dictionary({ { QStringLiteral("k"), 2 } }), 3 })
        << false << 0 << QString() << QVariantList {};
    // The limits are inclusive: a text of exactly this length passes and one more character is
    // refused. The same length limits the method name.
    const QString longest(BridgeMessage::kMaxTextLength, QLatin1Char('x'));
    QVariantList most { 1, tag, QStringLiteral("m") };
    for (int index = 0; index < BridgeMessage::kMaxArguments; ++index)
        most << index;
    // mid(3) cuts off frame, tag and method, leaving the arguments 0 up to kMaxArguments - 1.
    QTest::newRow("most arguments") << invoke(most) << true << 1 << QStringLiteral("m")
                                    << most.mid(3);
    // Adding a list to a list appends its elements, so this is one argument more, not a nested
    // list.
    QTest::newRow("one argument more")
        << invoke(most + QVariantList { 0 }) << false << 0 << QString() << QVariantList {};
    QTest::newRow("longest text") << invoke({ 1, tag, QStringLiteral("m"), longest }) << true << 1
                                  << QStringLiteral("m") << QVariantList { longest };
    QTest::newRow("one character more")
        << invoke({ 1, tag, QStringLiteral("m"), longest + QLatin1Char('x') }) << false << 0
        << QString() << QVariantList {};
    QTest::newRow("method name too long")
        << invoke({ 1, tag, longest + QLatin1Char('x') }) << false << 0 << QString()
        << QVariantList {};
    // Each of the four texts would pass alone, as "longest text" shows; it is their sum that is
    // refused.
    QTest::newRow("texts together too long")
        << invoke({ 1, tag, QStringLiteral("m"), longest, longest, longest, longest })
        << false << 0 << QString() << QVariantList {};
    // Frame and tag are not converted: the string "5" is no frame id, and in the next row the
    // number 6 is no tag.
    QTest::newRow("frame a string") << invoke({ QStringLiteral("5"), tag, QStringLiteral("m") })
                                    << false << 0 << QString() << QVariantList {};
    QTest::newRow("tag not a string")
        << invoke({ 5, 6, QStringLiteral("m") }) << false << 0 << QString() << QVariantList {};
    QTest::newRow("one entry") << invoke({ 5 }) << false << 0 << QString() << QVariantList {};
    // These entries would make a valid call, so only the message name can be the reason for the
    // refusal.
    QTest::newRow("other name") << BridgeMessage(
        QString::fromLatin1(BridgeMessage::kTriggerEventNotify), { 5, tag, QStringLiteral("m") })
                                << false << 0 << QString() << QVariantList {};
}

void TestBridgeMessage::invokeMessageIsRead()
{
    QFETCH(BridgeMessage, message);
    QFETCH(bool, read);
    QFETCH(int, frameId);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    BridgeMessage::InvokeCall call;
    QCOMPARE(message.readInvokeCall(&call), read);
    // For refused rows the remaining columns are mere fillers and are not compared.
    if (!read)
        return;
    QCOMPARE(call.frameId, frameId);
    QCOMPARE(call.method, method);
    QCOMPARE(call.arguments, arguments);
    // QVariants of different types can compare equal after conversion, such as an int and a double
    // of the same value, so the types are checked separately.
    for (int index = 0; index < arguments.size(); ++index)
        QCOMPARE(call.arguments.at(index).userType(), arguments.at(index).userType());
}

void TestBridgeMessage::jsonKeepsEveryEntryType()
{
    // The keys are deliberately out of alphabetical order, and the number is the largest a 32-bit
    // int holds.
    const BridgeMessage::Dictionary pairs { { QStringLiteral("name"), QStringLiteral("E") },
                                            { QStringLiteral("b"), false },
                                            { QStringLiteral("a"), 2147483647 } };
    // The entries are frame, tag and dictionary, which explains the long path in the last check:
    // entry 2 is a pair of type and content, element 1 of that holds the pairs, and pair 1 starts
    // with its key, "b".
    const BridgeMessage message = BridgeMessage::triggerEvent(0, QStringLiteral("Tag"), pairs);
    // Values that JSON text easily loses: an empty entry, a whole number one above the int range
    // that has to stay a double, an infinity, for which JSON has no number, and quotes that need
    // escaping.
    BridgeMessage withScalars
        = invoke({ QVariant(), true, -7, 2147483648.0, std::numeric_limits<double>::infinity(),
                   QStringLiteral("\"quoted\"") });
    for (const BridgeMessage &original : { message, withScalars }) {
        // Through JSON text, as the channel carries it.
        const QByteArray text = QJsonDocument(original.toJson().toObject()).toJson();
        BridgeMessage decoded;
        QVERIFY(BridgeMessage::fromJson(QJsonDocument::fromJson(text).object(), &decoded));
        QCOMPARE(decoded.name(), original.name());
        QCOMPARE(decoded.entries().size(), original.entries().size());
        for (int index = 0; index < original.entries().size(); ++index) {
            const QVariant &expected = original.entries().at(index);
            const QVariant &actual = decoded.entries().at(index);
            // The type comes first, since a double read back as an int could still equal the
            // original in the value comparison.
            QCOMPARE(actual.userType(), expected.userType());
            // Comparing two QVariants of a custom type need not look at their content, so
            // dictionaries are unpacked and compared as values.
            if (expected.userType() == qMetaTypeId<BridgeMessage::Dictionary>())
                QCOMPARE(actual.value<BridgeMessage::Dictionary>(),
                         expected.value<BridgeMessage::Dictionary>());
            else
                QCOMPARE(actual, expected);
        }
    }
    // The dictionary keeps its order; it is no sorted map.
    QCOMPARE(message.toJson()
                 .toObject()
                 .value(QStringLiteral("entries"))
                 .toArray()
                 .at(2)
                 .toArray()
                 .at(1)
                 .toArray()
                 .at(1)
                 .toArray()
                 .at(0)
                 .toString(),
             QStringLiteral("b"));
}

void TestBridgeMessage::malformedJsonIsRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    // Every text here is well-formed JSON. One that did not parse would give an empty object and
    // be refused for another reason than the row names. An entry is written as a pair of type and
    // value, and each later row breaks one rule of it.
    QTest::newRow("no entries") << QByteArray(R"({"name":"n"})");
    QTest::newRow("unknown tag") << QByteArray(R"({"name":"n","entries":[["date",1]]})");
    // One above the largest int: it is refused, neither wrapped round nor turned into a double.
    QTest::newRow("int too large") << QByteArray(R"({"name":"n","entries":[["int",2147483648]]})");
    QTest::newRow("int with fraction") << QByteArray(R"({"name":"n","entries":[["int",1.5]]})");
    QTest::newRow("string not text") << QByteArray(R"({"name":"n","entries":[["string",1]]})");
    // A dictionary may hold plain values only; here the value of "k" is itself a dictionary.
    QTest::newRow("nested dictionary")
        << QByteArray(R"({"name":"n","entries":[["dictionary",[["k",["dictionary",[]]]]]]})");
    QTest::newRow("double word") << QByteArray(R"({"name":"n","entries":[["double","many"]]})");
}

void TestBridgeMessage::malformedJsonIsRefused()
{
    QFETCH(QByteArray, json);
    // The target starts with a name of its own, so the last check shows that a refused text leaves
    // that name alone.
    BridgeMessage message(QStringLiteral("kept"));
    QVERIFY(!BridgeMessage::fromJson(QJsonDocument::fromJson(json).object(), &message));
    QCOMPARE(message.name(), QStringLiteral("kept"));
}

void TestBridgeMessage::eventDictionary_data()
{
    // The only column is the expected result. The event itself is chosen in the test by the start
    // of the row's name, so renaming a row can silently switch it to the last branch.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name first, replaced value keeps its place")
        << QStringList { "name=CommonJsEvent", "jsContents=code", "count=2.5", "flag=true" };
    QTest::newRow("empty string, list and date left out") << QStringList { "name=E", "kept=1" };
    QTest::newRow("a name property overwrites the name")
        << QStringList { "name=renamed", "other=3" };
}

void TestBridgeMessage::eventDictionary()
{
    QFETCH(QStringList, expected);
    QCefEvent event;
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    if (row.startsWith(QLatin1String("name first"))) {
        event.setEventName("CommonJsEvent");
        event.setStringProperty("jsContents", QStringLiteral("code"));
        event.setIntProperty("count", 1);
        event.setBoolProperty("flag", true);
        // Setting "count" again replaces 1 by 2.5 and changes its type, yet it stays ahead of
        // "flag", which was set in between.
        event.setDoubleProperty("count", 2.5);
    } else if (row.startsWith(QLatin1String("empty"))) {
        event.setEventName("E");
        // The empty string, the list and the date must all vanish without leaving a gap, so "kept"
        // directly follows the name.
        event.setStringProperty("empty", QString());
        event.setProperty("list", QVariantList { 1 });
        event.setProperty("date", QDateTime::currentDateTime());
        event.setProperty("kept", 1u);
    } else {
        event.setEventName("E");
        // The event name and a property called "name" share one key: the later value wins and
        // keeps the first place.
        event.setStringProperty("name", QStringLiteral("renamed"));
        event.setIntProperty("other", 3);
    }
    QStringList written;
    for (const auto &pair : EventDictionary::fromEvent(event)) {
        const QString value = pair.second.userType() == QMetaType::Bool
            ? QString::fromLatin1(pair.second.toBool() ? "true" : "false")
            : pair.second.toString();
        written << pair.first + QLatin1Char('=') + value;
    }
    QCOMPARE(written, expected);
    // The joined text cannot tell an int 1 from an unsigned or a string "1", so the types are
    // checked on the pairs. Index 2 is "count", which must be a double after its replacement;
    // index 1 is "kept", set as unsigned and expected as int.
    const auto pairs = EventDictionary::fromEvent(event);
    if (row.startsWith(QLatin1String("name first")))
        QCOMPARE(pairs.at(2).second.userType(), int(QMetaType::Double));
    if (row.startsWith(QLatin1String("empty")))
        QCOMPARE(pairs.at(1).second.userType(), int(QMetaType::Int));
}

TOVANE_TEST_MAIN(TestBridgeMessage, QCoreApplication)

#include "tst_bridge_message.moc"
