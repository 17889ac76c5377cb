/*
 * Checks a process-wide registry that keeps, for a plug-in name and a numeric code, an ordered
 * list of subscriber names. Cases register a name, add or remove subscribers, and read the list
 * back through subscribers(), so the returned flag and the stored state are checked apart. The
 * flag tells whether the plug-in name is registered, not whether the list changed.
 */
#include "core/plugindata.h"
#include "testmain.h"

// The registry is process-wide and never cleared, so the cases run in order
// and each uses plug-in names of its own.
class TestPluginData : public QObject
{
    Q_OBJECT

private slots:
    void unregisteredNamesAreRefused();
    void addingKeepsOneEntryAndOtherCodes();
    void removing();
    void namesAreCaseSensitive();
};

void TestPluginData::unregisteredNamesAreRefused()
{
    QVERIFY(!PLuginData::isRegistered("TalkCore"));
    QVERIFY(!PLuginData::addSubscription("TalkCore", 7, "PeerCore"));
    QVERIFY(!PLuginData::removeSubscription("TalkCore", 7, "PeerCore"));
    // Shows that the refused add above left nothing behind.
    QVERIFY(PLuginData::subscribers("TalkCore", 7).isEmpty());
}

void TestPluginData::addingKeepsOneEntryAndOtherCodes()
{
    PLuginData::registerPlugin("A");
    // A second registration of the same name must do no harm.
    PLuginData::registerPlugin("A");
    QVERIFY(PLuginData::isRegistered("A"));

    QVERIFY(PLuginData::addSubscription("A", 1, "s1"));
    // A repeated add succeeds but stores nothing: s1, s1, s2 leaves s1, s2, in the order first
    // added.
    QVERIFY(PLuginData::addSubscription("A", 1, "s1"));
    QVERIFY(PLuginData::addSubscription("A", 1, "s2"));
    QCOMPARE(PLuginData::subscribers("A", 1), QStringList({"s1", "s2"}));

    QVERIFY(PLuginData::addSubscription("A", 2, "s3"));
    QCOMPARE(PLuginData::subscribers("A", 1), QStringList({"s1", "s2"}));
    QCOMPARE(PLuginData::subscribers("A", 2), QStringList({"s3"}));
    QVERIFY(PLuginData::subscribers("A", 3).isEmpty());
}

void TestPluginData::removing()
{
    PLuginData::registerPlugin("B");
    // Nothing there yet: still true, nothing changes.
    QVERIFY(PLuginData::removeSubscription("B", 1, "never"));
    QVERIFY(PLuginData::subscribers("B", 1).isEmpty());

    QVERIFY(PLuginData::addSubscription("B", 1, "s1"));
    QVERIFY(PLuginData::addSubscription("B", 1, "s2"));
    // With other subscribers present, removing an unknown one must not disturb them.
    QVERIFY(PLuginData::removeSubscription("B", 1, "never"));
    QCOMPARE(PLuginData::subscribers("B", 1), QStringList({"s1", "s2"}));
    QVERIFY(PLuginData::removeSubscription("B", 1, "s1"));
    QCOMPARE(PLuginData::subscribers("B", 1), QStringList({"s2"}));
    QVERIFY(PLuginData::removeSubscription("B", 1, "s2"));
    QVERIFY(PLuginData::subscribers("B", 1).isEmpty());
    QVERIFY(PLuginData::removeSubscription("B", 9, "s1")); // absent code
}

void TestPluginData::namesAreCaseSensitive()
{
    PLuginData::registerPlugin("Case");
    QVERIFY(!PLuginData::isRegistered("case"));
    QVERIFY(!PLuginData::addSubscription("case", 1, "s"));
    // Subscriber names differ by case too, so S and s are two entries.
    QVERIFY(PLuginData::addSubscription("Case", 1, "S"));
    QVERIFY(PLuginData::addSubscription("Case", 1, "s"));
    QCOMPARE(PLuginData::subscribers("Case", 1), QStringList({"S", "s"}));
    QVERIFY(PLuginData::subscribers("case", 1).isEmpty());
}

TOVANE_TEST_MAIN(TestPluginData, QCoreApplication)
#include "tst_plugindata.moc"
