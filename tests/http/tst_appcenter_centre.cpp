// The application centre against the service stand-in: its tree, its list, a
// group expanded, a group's tree from the IM centre host and the search by
// name. The bodies as the service receives them, what the replies' codes
// decide and what their records carry, and for every kind of reply exactly
// one result; the tree, the list and the search never tell the passport
// holder of 302 or 480.
#include "appcenterharness.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QUrlQuery>

namespace {

// The values index kCentreNames, so both lists must keep the same order: kCentreNames[Group] is
// "listGroupApplication". The data functions store them as int in the "operation" column and the
// test functions cast them back.
enum CentreOperation { Tree, Centre, Group, GroupTree, SearchApps };
const char *const kCentreNames[]
    = { "listAppCenterTree", "listAppsInCenterRequest", "listGroupApplication",
        "listGroupTreeApplication", "searchRequest" };

// Four of the five operations take this body, since each of them reads "result" as an array. Its
// version "v3" belongs to the reply and its version "2" to the record; the tree's signal hands out
// both, in different places.
const QByteArray kListBody = R"({"code":"0","version":"v3","result":[{"type":"3","appCode":"a1",
    "name":"Mail","pcUrl":"u","version":"2"}]})";
// The group operation needs a body of its own because it reads "result" as one object. The id
// inside is "g1" while the caller asks for "g 1", which shows which of the two each signal
// argument comes from.
const QByteArray kGroupBody = R"({"code":"0","result":{"type":"1","id":"g1","name":"Office",
    "child":[{"type":"3","appCode":"a1"}]}})";

struct CentreOperationInfo
{
    QString url;
    // Signal signatures as SIGNAL() writes them, used as keys to look up the spies. Except for the
    // tree, success and failure hold the same signature, and the signal's first argument, a bool,
    // tells the two results apart.
    QByteArray success;
    QByteArray failure;
    // The default call for the operation. Its arguments must match the ids in successArgs and
    // failureArgs, because the signals of both group operations hand the caller's id back.
    AppCenterHarness::Start start;
    QByteArray successBody;
    // Expected arguments in flattened form: a record is written as a list of plain values, so that
    // it can be compared with what spies->args() gives. Tests that look into the records
    // themselves use rawArgs() instead.
    QVariantList successArgs;
    QVariantList failureArgs;
};

CentreOperationInfo centreOperationInfo(CentreOperation operation)
{
    // The record the group tree and the search make of kListBody. It has -1 and an empty version
    // where the tree and the centre list give 1 and "2" for the very same element.
    const QVariantList mail { "a1", "Mail", "u", kPublicPortrait, 2, -1, "" };
    // A named empty list, because {} inside the braces of a QVariantList would become an invalid
    // QVariant instead of a QVariant that holds an empty list.
    const QVariantList none;
    // There is no default, so a compiler can warn when a new enumerator is not handled. SearchApps
    // leaves the switch and is served by the return at the end, which gives every path a value.
    switch (operation) {
    case Tree:
        // The tree is the one operation with a separate failure signal, and that signal has no
        // arguments. Its success signal has three: the reply's code, the records and the reply's
        // version, here "0", one record and "v3". The explicit QVariant around the inner list
        // keeps the record one nested element, so that the braces are not taken as a copy of the
        // list itself.
        return {
            getUrlMdmobileAdminWorkbenchListAppCenterTree(),
            SIGNAL(signal_listAppCenterTreeFinish(QString, QList<CApplicationDataNew>, QString)),
            SIGNAL(signal_listAppCenterTreeFail()),
            [](AppCenterClient *c) { c->listAppCenterTree("r1", "12"); },
            kListBody,
            { "0",
              QVariantList {
                  QVariant(QVariantList { "a1", "Mail", "u", kPublicPortrait, 2, 1, "2" }) },
              "v3" },
            {}
        };
    case Centre: {
        // One signature fills both the success and the failure field. On failure the list argument
        // is still there, but empty.
        const QByteArray signal
            = SIGNAL(signal_listAppsInCenterFinish(bool, QList<CApplicationDataNew>));
        return { getUrlMdmobileAdminWorkbenchListAppsInCenter(),
                 signal,
                 signal,
                 [](AppCenterClient *c) { c->listAppsInCenterRequest("r 1"); },
                 kListBody,
                 { true,
                   QVariantList { QVariant(
                       QVariantList { "a1", "Mail", "u", kPublicPortrait, 2, 1, "2" }) } },
                 { false, none } };
    }
    case Group: {
        const QByteArray signal
            = SIGNAL(signal_listGroupApplicationFinish(bool, QString, CApplicationDataNew));
        // Both results carry the caller's "g 1", not the "g1" of the reply, which turns up only
        // inside the record. The number 4 shows up neither in these arguments nor in the form body
        // that requests_data() expects. On failure the record is a default one.
        return { getUrlMdmobileAdminWorkbenchExpandGroup(),
                 signal,
                 signal,
                 [](AppCenterClient *c) { c->listGroupApplication("r1", "g 1", 4); },
                 kGroupBody,
                 { true, "g 1", QVariantList { "g1", "Office", "", kPublicPortrait, 1, 1, "" } },
                 { false, "g 1", AppCenterSignals::defaultRecord() } };
    }
    case GroupTree: {
        const QByteArray signal = SIGNAL(
            signal_listGroupTreeApplicationFinish(bool, QString, QList<CApplicationDataNew>));
        // The id "g/1" comes back in the signal as the caller wrote it, although the request
        // carries it percent-encoded. The records follow as the third argument, after the bool and
        // the id.
        return { getUrlCenterWorkbenchListGroupTree(),
                 signal,
                 signal,
                 [](AppCenterClient *c) { c->listGroupTreeApplication("g/1"); },
                 kListBody,
                 { true, "g/1", QVariantList { QVariant(mail) } },
                 { false, "g/1", none } };
    }
    case SearchApps:
        break;
    }
    // Reached for SearchApps. Neither the key nor the role comes back in the signal, so a caller
    // gets just the bool and the hits.
    const QByteArray signal
        = SIGNAL(signal_applicationSearchFinish(bool, QList<CApplicationDataNew>));
    return { getUrlMdmobileAdminWorkbenchSearchAppByName(),
             signal,
             signal,
             [](AppCenterClient *c) { c->searchRequest("r1", "Mail Box"); },
             kListBody,
             { true, QVariantList { QVariant(mail) } },
             { false, none } };
}

} // namespace

// Qt Test runs initTestCase() once, then each test function once per row of its _data() partner,
// with init() and cleanup() around every row. addedGroup-like single cases do without a partner;
// here that is inProduction(), which walks through the operations itself.
class TestAppCenterCentre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Rows reuse the same urls and yet expect exactly one request and a fixed number of monitor
    // errors, so nothing recorded for an earlier row may still be counted in the next one.
    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }

    void requests_data();
    void requests();
    void codes_data();
    void codes();
    void records_data();
    void records();
    void hostile_data();
    void hostile();
    void outcomes_data();
    void outcomes();
    void inProduction();

private:
    // The raw arguments of the one signal `operation` gives to `body`.
    QList<QVariant> answer(CentreOperation operation, const QByteArray &body,
                           const AppCenterHarness::Start &start = {});

    // Started once in initTestCase() and shared by all tests; init() and cleanup() separate the
    // rows from each other.
    AppCenterHarness m_harness;
};

void TestAppCenterCentre::initTestCase()
{
    QString error;
    // When this fails, Qt Test runs none of the test functions, so a harness that cannot start
    // gives one error with its reason instead of a failure per row.
    QVERIFY2(m_harness.start(&error), qPrintable(error));
}

// Scripts one reply, makes one call and returns the arguments of the signal that came. An empty
// list means the tree's failure signal, as that one has no arguments. A caller passes its own
// start when the arguments of the call matter; otherwise the default from centreOperationInfo() is
// used.
QList<QVariant> TestAppCenterCentre::answer(CentreOperation operation, const QByteArray &body,
                                            const AppCenterHarness::Start &start)
{
    const CentreOperationInfo info = centreOperationInfo(operation);
    // The reply has to be scripted before run(), because run() makes the call that asks for it.
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(start ? start : info.start);
    // For none or several signals the list holds a single text such as "0 signals". That keeps it
    // distinct from the empty list of a tree failure.
    if (spies->total() != 1)
        return { QStringLiteral("%1 signals").arg(spies->total()) };
    // The success signature is looked up first. For the four operations with one shared signal
    // this already finds a failure too; the second lookup matters for the tree alone.
    const QList<QVariant> success = spies->rawArgs(info.success);
    return success.isEmpty() ? spies->rawArgs(info.failure) : success;
}

// Each row gives the whole expected form body. It is compared byte for byte, so the order of the
// fields counts, and that order differs between the operations.
void TestAppCenterCentre::requests_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("value"); // version, group or key
    QTest::addColumn<QByteArray>("body");

    // Without a role the "rid=r1" pair drops out but its separator stays, hence the leading "&" in
    // the expected body.
    QTest::newRow("tree without a role") << int(Tree) << ""
                                         << "12" << QByteArray("&dcType=pc&version=12");
    QTest::newRow("tree") << int(Tree) << "r1"
                          << "12" << QByteArray("rid=r1&dcType=pc&version=12");
    // The "&" in the role becomes %26, or the service would read "r" as the role and "1" as
    // another field. A space is sent as %20, not as a plus sign.
    QTest::newRow("tree, values encoded")
        << int(Tree) << "r&1"
        << "1 2" << QByteArray("rid=r%261&dcType=pc&version=1%202");
    // The centre list sends dcType ahead of rid, the other way round than the tree.
    QTest::newRow("centre list") << int(Centre) << "r 1"
                                 << "" << QByteArray("dcType=pc&rid=r%201");
    QTest::newRow("group") << int(Group) << "r/1"
                           << "g 1" << QByteArray("id=g%201&rid=r%2F1&dcType=pc");
    // The group tree takes no role, so the column stays empty, and groupId is its whole body:
    // neither rid nor dcType is sent.
    QTest::newRow("group tree") << int(GroupTree) << ""
                                << "g&1" << QByteArray("groupId=g%261");
    // The key is lowered first and then encoded: "Mail Box" becomes "mail box" and then
    // "mail%20box". The role "r1" has no field in the body.
    QTest::newRow("search, the key in lower case")
        << int(SearchApps) << "r1"
        << "Mail Box" << QByteArray("dcType=pc&name=mail%20box");
    // An empty key leaves out the name field altogether; it does not send "name=" without a value.
    QTest::newRow("search, an empty key") << int(SearchApps) << "r1"
                                          << "" << QByteArray("dcType=pc");
    // Lowering reaches beyond ASCII: the capital letter turns into its small form, whose two UTF-8
    // bytes are sent as %C3%A4.
    QTest::newRow("search, the role logged only")
        << int(SearchApps) << "secret-role" << QString::fromUtf8("ÄB")
        << QByteArray("dcType=pc&name=%C3%A4b");
}

void TestAppCenterCentre::requests()
{
    QFETCH(int, operation);
    QFETCH(QString, role);
    QFETCH(QString, value);
    QFETCH(QByteArray, body);
    const CentreOperationInfo info = centreOperationInfo(CentreOperation(operation));
    // Calls the operation with the row's own arguments instead of the defaults. The captures are
    // references to locals of this function, which outlive the answer() call below.
    const AppCenterHarness::Start start = [&](AppCenterClient *c) {
        switch (operation) {
        case Tree:
            c->listAppCenterTree(role, value);
            break;
        case Centre:
            c->listAppsInCenterRequest(role);
            break;
        case Group:
            c->listGroupApplication(role, value, 4);
            break;
        case GroupTree:
            c->listGroupTreeApplication(value);
            break;
        // The operation is a plain int here, so SearchApps takes the default branch, and so would
        // an enumerator added later.
        default:
            c->searchRequest(role, value);
        }
    };
    // The group operation needs an object as "result" and the others an array, so the body is
    // chosen to make each call succeed. For the tree, the check that follows rules out the failure
    // signal, which would leave the list empty.
    const QList<QVariant> args
        = answer(CentreOperation(operation), operation == Group ? kGroupBody : kListBody, start);
    QVERIFY(!args.isEmpty());
    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    // The comparison is with a list of one, so a second Content-Type header fails as well as a
    // different text, the final semicolon included.
    QCOMPARE(requests.at(0).headerValues("Content-Type"),
             QList<QByteArray> { "application/x-www-form-urlencoded; charset=UTF-8;" });
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-wb"));
    QCOMPARE(requests.at(0).body, body);
    // The log keeps the key as the caller typed it, before lowering, and there is no space ahead
    // of "roleId". For "Mail Box" and "r1" the entry reads "Entry fun searchRequest SearchKey=Mail
    // BoxroleId: r1".
    if (operation == SearchApps) {
        const QString entry = QStringLiteral("Entry fun searchRequest SearchKey=") + value
            + QStringLiteral("roleId: ") + role;
        // Polls for up to 10 seconds, so the entry need not be in the log yet when the signal
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(m_harness.logCount(entry), 1, 10000);
    }
}

// The "code" column is read in two ways. For the tree it is the signal's first argument in every
// row; for the others it is checked only when the row fails and the text is not empty, so their
// success rows leave it empty.
void TestAppCenterCentre::codes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("code"); // the tree's signal code; the sample's on failure

    // One record, so that codes() can tell by the count whether the list was let through.
    const QByteArray result = R"("result":[{"appCode":"a1"}])";
    // Puts a fragment ahead of the result: "code":"4" gives
    // {"code":"4","result":[{"appCode":"a1"}]}. The fragment must not be empty, or the comma would
    // make the body invalid JSON; rows without a code therefore pass the filler "x":0.
    const auto with = [&](const QByteArray &code) { return "{" + code + "," + result + "}"; };
    QTest::newRow("tree, \"4\"") << int(Tree) << with(R"("code":"4")") << true << "4";
    // Only 0 (and "4" for the tree) lets a list through, whatever type it is written in.
    QTest::newRow("tree, 1 as a number")
        << int(Tree) << with(R"("code":1,"desc":"off")") << false << "1";
    // The service may leave the code out: the tree, the centre and the groups
    // read it as 0, the search as an empty code, which refuses.
    QTest::newRow("tree, no code") << int(Tree) << with(R"("x":0,"desc":"off")") << true << "0";
    QTest::newRow("centre, no code") << int(Centre) << with(R"("x":0)") << true << "";
    QTest::newRow("tree, \"7\"") << int(Tree) << with(R"("code":"7","desc":"off")") << false << "7";
    QTest::newRow("centre, 1 as a number") << int(Centre) << with(R"("code":1)") << false << "1";
    // The same "4" that the tree accepts is a refusal here.
    QTest::newRow("centre, \"4\"") << int(Centre) << with(R"("code":"4")") << false << "4";
    QTest::newRow("search, \"0\"") << int(SearchApps) << with(R"("code":"0")") << true << "";
    QTest::newRow("search, 0 as a number") << int(SearchApps) << with(R"("code":0)") << true << "";
    QTest::newRow("search, 1 as a number")
        << int(SearchApps) << with(R"("code":1)") << false << "1";
    // The row fails with an empty code, so codes() checks the business error but looks for no
    // ResCode.
    QTest::newRow("search, no code") << int(SearchApps) << with(R"("x":0)") << false << "";
    // The group rows spell out their bodies, because the array that the helper adds would be
    // refused for its type before the code could decide. An empty object is enough for success.
    QTest::newRow("group, \"0\"") << int(Group) << QByteArray(R"({"code":"0","result":{}})") << true
                                  << "";
    QTest::newRow("group, no code") << int(Group) << QByteArray(R"({"result":{}})") << true << "";
    QTest::newRow("group, 5 as a number")
        << int(Group) << QByteArray(R"({"code":5,"result":{}})") << false << "5";
    QTest::newRow("group, \"5\"") << int(Group) << QByteArray(R"({"code":"5","result":{}})")
                                  << false << "5";
    // Text and number are both tried, as the refusal must not depend on the type the code is
    // written in.
    QTest::newRow("group tree, \"1\" as text")
        << int(GroupTree) << with(R"("code":"1")") << false << "1";
    QTest::newRow("group tree, 1 as a number")
        << int(GroupTree) << with(R"("code":1)") << false << "1";
    QTest::newRow("group tree, 0") << int(GroupTree) << with(R"("code":0)") << true << "";
    QTest::newRow("group tree, no code") << int(GroupTree) << with(R"("x":0)") << true << "";
}

void TestAppCenterCentre::codes()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, code);
    const QList<QVariant> args = answer(CentreOperation(operation), body);
    // Guards args.at(0) further down for the operations whose signal has arguments. The tree may
    // pass here with an empty list, but its own check for three arguments follows.
    QVERIFY(!args.isEmpty() || operation == Tree);
    // Every refusal is reported once, also for the tree, whose signal looks the same as for a
    // success apart from the code and the empty list.
    QCOMPARE(m_harness.monitor().businessErrors().size(), success ? 0 : 1);
    const QList<QMap<QString, QString>> failed = m_harness.monitor().failedSamples();
    if (operation == Tree) {
        // A refusing code still comes with the tree's own signal, without records.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0).toString(), code);
        QCOMPARE(AppCenterSignals::records(args.at(1)).size(), success ? 1 : 0);
        // The refusing tree rows all carry "desc":"off", which must arrive as the ErrorString of
        // the failed sample. value(0) gives an empty map when there is no sample, so the
        // comparison fails and nothing is read out of range.
        if (!success && !code.isEmpty()) {
            QCOMPARE(failed.value(0).value("ResCode"), code);
            QCOMPARE(failed.value(0).value("ErrorString"), QStringLiteral("off"));
        }
        return;
    }
    QCOMPARE(args.at(0).toBool(), success);
    if (!success && !code.isEmpty())
        QCOMPARE(failed.value(0).value("ResCode"), code);
}

// Each expected line is code, parent and listIndex joined by single spaces, with the flags after
// them. An empty code or parent still leaves its space, so a record with neither starts with two.
void TestAppCenterCentre::records_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("records"); // code, parent, listIndex, flags

    // A top node is its own parent: "a0 a0" and "g1 g1", the group's id standing in for its code.
    // The child "c" is not among the top records. The third element has no code, so its line is
    // two spaces, its place 2 and the content flag.
    QTest::newRow("tree, places from 0")
        << int(Tree) << QByteArray(R"({"code":"0","result":[
        {"type":"3","appCode":"a0","isAdded":true},{"type":"1","id":"g1","child":[{"appCode":"c"}]},
        {"type":"2","name":"Docs","content":[{"appCode":"d0"}]}]})")
        << QStringList { "a0 a0 0 added", "g1 g1 1", "  2 content" };
    QTest::newRow("centre list, places from 0")
        << int(Centre) << QByteArray(R"({"code":"0","result":[{"appCode":"a0"},{"appCode":"a1"}]})")
        << QStringList { "a0 a0 0", "a1 a1 1" };
    // Five elements go in and two records come out; no code, an empty code and null are each
    // passed over. The listIndex stays 0 for both hits, unlike the places the tree and the centre
    // list give, and the parent is empty.
    QTest::newRow("search, elements without a code left out")
        << int(SearchApps)
        << QByteArray(R"({"code":"0","result":[{"name":"none"},{"appCode":"a1","isAdded":true,
            "defaultNavigator":1},{"appCode":"","name":"empty"},null,{"appCode":"a2"}]})")
        << QStringList { "a1  0 added navigator", "a2  0" };
    // The parent is the id asked for, "g/1", and not anything in the reply. A nested group takes
    // its groupId as code, and listIndex is 0 for both nodes.
    QTest::newRow("group tree, each top node under the group")
        << int(GroupTree)
        << QByteArray(R"({"code":0,"result":[{"appCode":"a1"},{"groupId":"s1","groupType":1,
            "child":[{"appCode":"a2"}]}]})")
        << QStringList { "a1 g/1 0", "s1 g/1 0" };
}

void TestAppCenterCentre::records()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, records);
    const QList<QVariant> args = answer(CentreOperation(operation), body);
    QVERIFY(!args.isEmpty());
    // The tree's records are its second argument, with the version after them; in the other
    // operations tested here the list comes last.
    const QList<CApplicationDataNew> list
        = AppCenterSignals::records(operation == Tree ? args.at(1) : args.last());
    QStringList got;
    for (const CApplicationDataNew &record : list) {
        QString line = record.appCode + QLatin1Char(' ') + record.parentId + QLatin1Char(' ')
            + QString::number(record.listIndex);
        if (record.isAdded)
            line += QStringLiteral(" added");
        if (record.defaultNavigator)
            line += QStringLiteral(" navigator");
        // Node type 0 marks a content entry, which the tree makes of the element with a "content"
        // list.
        if (record.nodeType == 0)
            line += QStringLiteral(" content");
        got << line;
        if (operation == SearchApps)
            QCOMPARE(record.nodeType, 2);
    }
    // Compares number, order and text at once. A failed comparison leaves the function, so the
    // access to list.at(1) below is reached only with both records there.
    QCOMPARE(got, records);
    // A level further down the parent is the nested group, not the group asked for. value(0) falls
    // back to a default record if the child is missing, and the comparison then fails.
    if (operation == GroupTree)
        QCOMPARE(list.at(1).children.value(0).parentId, QStringLiteral("s1"));
}

// Checks two things: odd but valid text must arrive unchanged, and a field of the wrong JSON type
// must fail the whole reply, even when its code is "0".
void TestAppCenterCentre::hostile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("name"); // of the first record, as sent

    // 1 << 20 is 1,048,576 bytes, so that a limit or a cut anywhere on the way to the record would
    // show.
    const QByteArray huge(1 << 20, 'n');
    // Three characters, put together in pieces because a plain C string would end at the NUL.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // Group is missing from this loop because its result is an object, not an array; its rows
    // stand after the loop.
    for (const CentreOperation operation : { Tree, Centre, GroupTree, SearchApps }) {
        const auto row = [&](const char *name, const QByteArray &body, bool success,
                             const QString &first = QString()) {
            QTest::newRow(qPrintable(QString::fromLatin1(kCentreNames[operation])
                                     + QLatin1String(", ") + QLatin1String(name)))
                << int(operation) << body << success << first;
        };
        row("a name of 1 MB kept",
            R"({"code":"0","result":[{"appCode":"a","name":")" + huge + R"("}]})", true,
            QString::fromLatin1(huge));
        row("a NUL kept", R"({"code":"0","result":[{"appCode":"a","name":"a\u0000b"}]})", true,
            nul);
        row("quotes and dots kept",
            R"({"code":"0","result":[{"appCode":"../'x","name":"'; DROP TABLE t;--/.."}]})", true,
            "'; DROP TABLE t;--/..");
        row("not JSON", "{result:[]}", false);
        row("a JSON array", R"([{"code":"0"}])", false);
        // The result is a valid empty list, so nothing but the type of "code" can cause the
        // refusal. The rows for version and desc are built the same way.
        row("code an object", R"({"code":{},"result":[]})", false);
        row("result an object", R"({"code":"0","result":{"appCode":"a"}})", false);
        row("an element a text", R"({"code":"0","result":["a"]})", false);
        row("a name an array", R"({"code":"0","result":[{"appCode":"a","name":[]}]})", false);
        // Only the tree's signal passes the reply's version on, and only the tree has a row for
        // its type.
        if (operation == Tree)
            row("version an array", R"({"code":"0","version":[3],"result":[]})", false);
        if (operation != GroupTree)
            row("desc an object", R"({"code":"0","desc":{},"result":[]})", false);
        // A text is not taken as a flag: "y" fails the whole search instead of reading as true or
        // being skipped.
        if (operation == SearchApps)
            row("isAdded a text", R"({"code":"0","result":[{"appCode":"a","isAdded":"y"}]})",
                false);
    }
    QTest::newRow("listGroupApplication, result an array")
        << int(Group) << QByteArray(R"({"code":"0","result":[{"id":"g"}]})") << false << "";
    QTest::newRow("listGroupApplication, not JSON")
        << int(Group) << QByteArray("<html/>") << false << "";
    QTest::newRow("listGroupApplication, a name of 1 MB kept")
        << int(Group) << QByteArray(R"({"code":"0","result":{"name":")" + huge + R"("}})") << true
        << QString::fromLatin1(huge);
}

void TestAppCenterCentre::hostile()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, name);
    const QList<QVariant> args = answer(CentreOperation(operation), body);
    QCOMPARE(m_harness.monitor().businessErrors().size(), success ? 0 : 1);
    // A body that cannot be read gives the tree's failure signal, hence no arguments. A readable
    // body with a refusing code is different: there codes() expects the three arguments of the
    // success signal.
    if (operation == Tree) {
        QCOMPARE(args.size(), success ? 3 : 0);
    } else {
        QVERIFY(!args.isEmpty());
        QCOMPARE(args.at(0).toBool(), success);
    }
    if (!success)
        return;
    // The group's signal has a single record as its third argument, after the bool and the id, so
    // it is read directly and not as a list.
    if (operation == Group) {
        QCOMPARE(args.at(2).value<CApplicationDataNew>().name, name);
        return;
    }
    const QList<CApplicationDataNew> list
        = AppCenterSignals::records(operation == Tree ? args.at(1) : args.last());
    // The successful rows of the list operations each send one element, so anything but one record
    // means that something was dropped or added.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).name, name);
}

void TestAppCenterCentre::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AppCenterOutcome>("outcome");

    for (const CentreOperation operation : { Tree, Centre, Group, GroupTree, SearchApps }) {
        const CentreOperationInfo info = centreOperationInfo(operation);
        const QString prefix = QString::fromLatin1(kCentreNames[operation]) + QStringLiteral(", ");
        // The base of the cases below. Each is a copy with some fields changed, so a field set
        // here carries over unless it is overwritten.
        AppCenterOutcome success;
        success.reply = QStringLiteral("json");
        success.body = info.successBody;
        success.signal = info.success;
        success.args = info.successArgs;
        QTest::newRow(qPrintable(prefix + "success")) << int(operation) << success;

        // The reply still goes out as "json"; it is the text in the body that does not parse.
        AppCenterOutcome notJson = success;
        notJson.body = "<html>busy</html>";
        notJson.signal = info.failure;
        notJson.args = info.failureArgs;
        notJson.businessError = true;
        QTest::newRow(qPrintable(prefix + "not JSON")) << int(operation) << notJson;

        AppCenterOutcome empty = notJson;
        empty.body = "";
        QTest::newRow(qPrintable(prefix + "an empty body")) << int(operation) << empty;

        // The code is sent as a number to the group tree and as text to the others; either way the
        // monitor must record "7".
        AppCenterOutcome refused = notJson;
        refused.body = operation == GroupTree ? R"({"code":7})" : R"({"code":"7"})";
        refused.resCode = QStringLiteral("7");
        // For the tree a refusal arrives by the success signal, with the code, no records and an
        // empty version, so the failure signal copied from notJson is replaced.
        if (operation == Tree) {
            refused.signal = info.success;
            refused.args = { "7", QVariantList(), "" };
        }
        QTest::newRow(qPrintable(prefix + "a business code")) << int(operation) << refused;

        // The tree, the list and the search fail every status alike.
        const bool ownRules = operation == Tree || operation == Centre || operation == SearchApps;
        for (const auto &row : AppCenterOutcomes::statusRows(info.failure, info.failureArgs,
                                                             operation != GroupTree, !ownRules))
            QTest::newRow(qPrintable(prefix + row.first)) << int(operation) << row.second;
    }
}

void TestAppCenterCentre::outcomes()
{
    QFETCH(int, operation);
    QFETCH(AppCenterOutcome, outcome);
    const CentreOperationInfo info = centreOperationInfo(CentreOperation(operation));
    // Uses the default start, because the expected arguments of the rows were written for its ids.
    m_harness.checkOutcome(info.url, info.start, outcome);
}

void TestAppCenterCentre::inProduction()
{
    // Comes before centreOperationInfo(), which asks for the urls each time it is called, so the
    // entries below are built with production in force.
    m_harness.enterProduction();
    for (const CentreOperation operation : { Tree, Centre, Group, GroupTree, SearchApps }) {
        const CentreOperationInfo info = centreOperationInfo(operation);
        QVERIFY(info.url.startsWith(QLatin1String("https://")));
        m_harness.script(info.url, FakeReply::json(info.successBody));
        const auto spies = m_harness.run(info.start);
        QCOMPARE(spies->args(info.success), info.successArgs);
        const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
        QCOMPARE(requests.size(), 1);
        // Checked on the request that arrived as well as on the url above, so a change of scheme
        // on the way would be noticed.
        QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    }
}

// The class is declared in this .cpp, so the moc output is included below it, where the full
// definition is known. A QCoreApplication gives the event loop without needing a display.
TOVANE_TEST_MAIN(TestAppCenterCentre, QCoreApplication)
#include "tst_appcenter_centre.moc"
