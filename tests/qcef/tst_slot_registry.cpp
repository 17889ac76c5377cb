/*
 * Asks JsSlotRegistry for the numbers of page function names and compares its answers with fixed
 * values and with the function lists in PageKindTable. A name a table lacks answers 500. The tests
 * in this process share one registry and only read it, because later rows count on the upcoming
 * table still being empty. Whatever fills the registry, or needs one not built yet, runs as a
 * child case through TestSupport::runChild and reports back by exit code.
 */
#include "pagekindtable.h"
#include "qcefview/jsslotregistry.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

// The registry of page function numbers: its edge cases, its build once from
// any thread, and its tables against the page kinds' functions.
class TestSlotRegistry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here and calls the one ending in _data first,
    // to collect the rows for its namesake.
    void lookups_data();
    void lookups();
    void emptyTablesAnswerAbsentForEveryName();
    void upcomingTableIsFilledOnlyByItsFillStep();
    void firstInstanceFromManyThreadsBuildsOne();
    void tablesMatchThePageKinds_data();
    void tablesMatchThePageKinds();
};

namespace {

using Lookup = std::function<int(const JsSlotRegistry *, const QString &)>;

JsSlotRegistry *registry()
{
    return JsSlotRegistry::instance();
}

// An unknown client name gives an empty list instead of an error, so a misspelt name here fails
// against a filled table but would match an empty one.
QStringList registeredFunctions(const QString &clientName)
{
    const QVector<PageKind> &rows = PageKindTable::rows();
    const int row = PageKindTable::indexOf(rows, clientName);
    return row >= 0 ? rows.at(row).functions : QStringList();
}

} // namespace

// Lets QVariant carry a Lookup, which addColumn and QFETCH need. It stands outside the unnamed
// namespace because the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(Lookup)

void TestSlotRegistry::lookups_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    // std::function accepts a pointer to a const member function and takes the object as its first
    // argument, so lookup(registry(), name) calls the right table's method and one column serves
    // them all.
    const Lookup chat = &JsSlotRegistry::chatViewSlotIndex;
    const Lookup favor = &JsSlotRegistry::favorDynamicSlotIndex;
    const Lookup announce = &JsSlotRegistry::announceSlotIndex;
    const Lookup merge = &JsSlotRegistry::mergeMsgSlotIndex;
    const Lookup burn = &JsSlotRegistry::burnMsgSlotIndex;
    const Lookup userForm = &JsSlotRegistry::userFormSlotIndex;
    const Lookup captcha = &JsSlotRegistry::captchaSlotIndex;
    // The chat numbers start at 0. With the 82 entries that the manyThreads case expects, the last
    // one is 81.
    QTest::newRow("chat first") << chat << "slot_webViewLoadFinished" << 0;
    QTest::newRow("chat last") << chat << "slot_cardclicked" << 81;
    QTest::newRow("chat empty name") << chat << "" << 500;
    // Differs from slot_cardclicked only in its capitals, so the 500 shows that names are matched
    // by exact case.
    QTest::newRow("chat other case") << chat << "slot_CardClicked" << 500;
    // The odd spelling is the registered name itself. Correcting it here would ask for a different
    // name.
    QTest::newRow("chat spelling kept") << chat << "slot_FileMessageRecevie" << 29;
    QTest::newRow("favourites last") << favor << "slot_showShareLink" << 22;
    QTest::newRow("favourites lack praise") << favor << "slot_praise" << 500;
    // A number has meaning only within its table: slot_scrollToBottom is 2 for the announcement
    // and 10 for merged messages, and slot_downloadPic is 15 for merged and 22 for burn.
    QTest::newRow("announcement scroll") << announce << "slot_scrollToBottom" << 2;
    QTest::newRow("merged scroll") << merge << "slot_scrollToBottom" << 10;
    QTest::newRow("merged download") << merge << "slot_downloadPic" << 15;
    QTest::newRow("burn download") << burn << "slot_downloadPic" << 22;
    QTest::newRow("burn leaves out load finished") << burn << "slot_webViewLoadFinished" << 500;
    // The user form begins at 5, not 0, so a number is not simply the position in the page's own
    // list.
    QTest::newRow("user form first") << userForm << "slot_onFileDblClicked" << 5;
    QTest::newRow("user form last") << userForm << "slot_onOpenFile" << 8;
    QTest::newRow("captcha token") << captcha << "slot_setToken" << 0;
    QTest::newRow("captcha cancel") << captcha << "slot_cancelToken" << 1;
    // A name without the slot_ prefix gets no number, which agrees with the prefix filter used for
    // this page in tablesMatchThePageKinds_data.
    QTest::newRow("captcha UI name") << captcha << "startSetTicketUI" << 500;
    QTest::newRow("forum refresh spelling")
        << Lookup(&JsSlotRegistry::forumSlotIndex) << "slot_refreashPage" << 26;
    QTest::newRow("live reply") << Lookup(&JsSlotRegistry::liveQaSlotIndex) << "slot_reply" << 6;
    QTest::newRow("ticket last") << Lookup(&JsSlotRegistry::noseySlotIndex)
                                 << "slot_openUrlByDefault" << 2;
}

void TestSlotRegistry::lookups()
{
    QFETCH(Lookup, lookup);
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(lookup(registry(), name), number);
}

void TestSlotRegistry::emptyTablesAnswerAbsentForEveryName()
{
    // A null name, plus two names that get numbers once fillMyUpcomingSlots has run. In this
    // process they must still be absent.
    QStringList names { QString(), QStringLiteral("slot_onScroll"),
                        QStringLiteral("slot_onOpenUrlClicked") };
    // Adds names that do have numbers in the chat table, to show that the two empty tables do not
    // answer from a neighbour.
    names += registeredFunctions(QStringLiteral("QChatView"));
    for (const QString &name : qAsConst(names)) {
        QCOMPARE(registry()->chatSubSpareSlotIndex(name), 500);
        QVERIFY(!registry()->hasChatSubSpareSlot(name));
        QCOMPARE(registry()->myUpcomingSlotIndex(name), 500);
        QVERIFY(!registry()->hasMyUpcomingSlot(name));
    }
    // Number 9 of the chat sub-page numbering belongs to no name.
    for (const auto *table : { &registry()->announceTable(), &registry()->userFormTable(),
                               &registry()->mergeMsgTable(), &registry()->burnMsgTable() })
        QVERIFY(!table->values().contains(9));
}

// The exit code names the step that failed: 1 if the table held slot_onScroll before the fill, 2
// if a name has the wrong number, 3 if the whole table differs from the QMyUpcoming functions.
TOVANE_CHILD_CASE(fillUpcoming)
{
    Q_UNUSED(args);
    JsSlotRegistry *numbers = JsSlotRegistry::instance();
    if (numbers->hasMyUpcomingSlot(QStringLiteral("slot_onScroll")))
        return 1;
    numbers->fillMyUpcomingSlots();
    const QStringList names { "slot_onOpenUrlClicked", "slot_onAgreeClicked",
                              "slot_onRefuseClicked", "slot_onScroll" };
    // The position in the list is the number expected: slot_onOpenUrlClicked must get 0 and
    // slot_onScroll 3.
    for (int number = 0; number < names.size(); ++number) {
        if (numbers->myUpcomingSlotIndex(names.at(number)) != number
            || !numbers->hasMyUpcomingSlot(names.at(number)))
            return 2;
    }
    // The loop above would not notice a surplus name; comparing the full ordered list does.
    return JsSlotRegistry::namesInOrder(numbers->myUpcomingTable())
            == registeredFunctions("QMyUpcoming")
        ? 0
        : 3;
}

void TestSlotRegistry::upcomingTableIsFilledOnlyByItsFillStep()
{
    // In a child: the fill changes the one registry of its process.
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("fillUpcoming"));
    // The crash is checked before the exit code so that a failure prints the child's standard
    // error and not just a number.
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
    // The child's fill must not show here, or the row "upcoming before its fill" would fail later
    // on.
    QCOMPARE(registry()->myUpcomingSlotIndex(QStringLiteral("slot_onScroll")), 500);
}

void TestSlotRegistry::firstInstanceFromManyThreadsBuildsOne()
{
    // In a child, so no earlier test has built the registry yet.
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("manyThreads"));
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

// Eight threads ask for the instance together. Exit code 1 means that some thread got null or
// another object, 2 that the chat table does not hold its 82 entries.
TOVANE_CHILD_CASE(manyThreads)
{
    Q_UNUSED(args);
    constexpr int kThreads = 8;
    std::atomic<int> waiting { kThreads };
    // Sized in full before any thread starts and not resized later, so each thread can write its
    // own element without a lock.
    std::vector<JsSlotRegistry *> seen(kThreads, nullptr);
    std::vector<QThread *> threads;
    for (int index = 0; index < kThreads; ++index) {
        // The index is captured by value because the loop variable has moved on by the time the
        // thread runs. The other captures are references, which stay valid because this function
        // waits for every thread before it returns.
        threads.push_back(QThread::create([&, index] {
            // A barrier: every thread asks at the same moment.
            --waiting;
            while (waiting.load() > 0)
                QThread::yieldCurrentThread();
            seen[size_t(index)] = JsSlotRegistry::instance();
        }));
    }
    // All threads start before the first wait. Waiting inside this loop would hang, since the
    // first thread cannot pass the barrier until the eighth has counted it down to 0.
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // The wait makes the thread's write to seen visible here, and a QThread must have finished
        // before it is deleted.
        thread->wait();
        delete thread;
    }
    for (JsSlotRegistry *registry : seen) {
        if (!registry || registry != seen.front())
            return 1;
    }
    // Built once: every table full, none twice.
    return seen.front()->chatViewTable().size() == 82 ? 0 : 2;
}

void TestSlotRegistry::tablesMatchThePageKinds_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("functions");
    const auto names
        = [](const JsSlotRegistry::Table &table) { return JsSlotRegistry::namesInOrder(table); };
    // Keeps just the names that begin with slot_. The captcha and ticket tables are compared on
    // those alone.
    const auto slotNames = [](QStringList list) {
        return list.filter(QRegularExpression(QStringLiteral("^slot_")));
    };
    const JsSlotRegistry *numbers = registry();
    QTest::newRow("chat") << names(numbers->chatViewTable()) << registeredFunctions("QChatView");
    QTest::newRow("record") << names(numbers->chatRecordTable())
                            << registeredFunctions("QChatRecord");
    QTest::newRow("announcement") << names(numbers->announceTable())
                                  << registeredFunctions("QChatUiAnnounce");
    QTest::newRow("user form") << names(numbers->userFormTable())
                               << registeredFunctions("QChatUiChkUsrForm");
    QTest::newRow("merged") << names(numbers->mergeMsgTable())
                            << registeredFunctions("QChatUiMergeMsg");
    QStringList burn = registeredFunctions("QChatUiBurnMsg");
    // takeLast checks the name and also removes it, so the row below compares the remaining
    // functions. The burn table leaves this name out, as the 500 in lookups_data shows. A failure
    // here returns at once and the rows after it are not added.
    QCOMPARE(burn.takeLast(), QStringLiteral("slot_webViewLoadFinished"));
    QTest::newRow("burn without its last") << names(numbers->burnMsgTable()) << burn;
    QTest::newRow("forum") << names(numbers->forumTable()) << registeredFunctions("QForum");
    QTest::newRow("feed") << names(numbers->dynamicTable()) << registeredFunctions("QDynamic");
    QTest::newRow("favourites") << names(numbers->favorDynamicTable())
                                << registeredFunctions("QFavorDynamic");
    QTest::newRow("message log") << names(numbers->chatMsgLogTable())
                                 << registeredFunctions("QChatMsgLog");
    QTest::newRow("video") << names(numbers->videoChatTable())
                           << registeredFunctions("QVideoChatMsg");
    QTest::newRow("nail") << names(numbers->nailMsgTable()) << registeredFunctions("QNailMsg");
    QTest::newRow("captcha slot names")
        << names(numbers->captchaTable()) << slotNames(registeredFunctions("QCaptchaPlatform"));
    QTest::newRow("ticket slot names")
        << names(numbers->noseyTable()) << slotNames(registeredFunctions("QNosey"));
    QTest::newRow("live Q&A") << names(numbers->liveQaTable()) << registeredFunctions("QLiveQAMsg");
    QTest::newRow("spare") << names(numbers->chatSubSpareTable()) << QStringList();
    // Holds only while fillMyUpcomingSlots is called in child processes and not in this one.
    QTest::newRow("upcoming before its fill") << names(numbers->myUpcomingTable()) << QStringList();
}

void TestSlotRegistry::tablesMatchThePageKinds()
{
    QFETCH(QStringList, table);
    QFETCH(QStringList, functions);
    // Compares the order as well as the names, so two functions with swapped numbers fail.
    QCOMPARE(table, functions);
}

TOVANE_TEST_MAIN(TestSlotRegistry, QCoreApplication)

#include "tst_slot_registry.moc"
