// The workbench menu client against the service stand-in: the four requests as
// the service receives them (the argument in its header), what each reply
// gives, and for every kind of reply exactly one result signal, one sample,
// the business errors the monitor gets, and nothing left behind.
#include "appcenter/httpworkbenchrelated.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "log/clogmanger.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

using namespace HttpTestKit;

namespace {

using MenuClient = HttpWorkBenchRelated;

// The data tables store these values in int columns, so the test bodies cast them back with
// MenuOperation(operation).
enum MenuOperation { Favourites, Functions, MenuTrees, MenuRoles };

// Every emission of the client as one line: the signal's short name and its
// arguments. The records are no meta-types, so lambdas take them.
class Emissions
{
public:
    // Attach this before the operation starts, or an early answer would be missed. The lambdas
    // capture this, and m_receiver is their context object, so Qt drops the connections when the
    // collector is destroyed.
    explicit Emissions(MenuClient *client)
    {
        QObject::connect(client, &MenuClient::signal_getWorkBenchFavouriteFinish, &m_receiver,
                         [this](int parentId, const QList<MenuTreeData> &items) {
                             QStringList entries;
                             for (const MenuTreeData &item : items)
                                 entries << QStringList { item.id,
                                                          item.name,
                                                          item.parentId,
                                                          item.url,
                                                          QString::number(item.order),
                                                          item.isLeaf ? "leaf" : "node" }
                                                .join(QLatin1Char(':'));
                             // The chained arg() calls are harmless here because the first value
                             // is an int and cannot bring in a place marker of its own.
                             m_lines << QStringLiteral("favourites %1 [%2]")
                                            .arg(parentId)
                                            .arg(entries.join(QLatin1Char(',')));
                         });
        QObject::connect(client, &MenuClient::signal_getWorkBenchFunctionListFinish, &m_receiver,
                         [this](const QStringList &ids, const QMap<QString, QString> &versions) {
                             QStringList map;
                             // QMap iterates in ascending key order, so the text does not depend
                             // on the order of the reply. With f1, f2, f1 in the reply the ids
                             // keep all three entries, while the map shows f1 once, with its last
                             // version.
                             for (auto it = versions.cbegin(); it != versions.cend(); ++it)
                                 map << it.key() + QLatin1Char('=') + it.value();
                             // Both strings go into one arg() call, so a "%2" inside an id would
                             // stay as it is instead of being replaced by the second value.
                             m_lines << QStringLiteral("functions [%1] {%2}")
                                            .arg(ids.join(QLatin1Char(',')),
                                                 map.join(QLatin1Char(',')));
                         });
        QObject::connect(
            client, &MenuClient::signal_getWorkBenchMyZtreeFinish, &m_receiver,
            [this](bool success, const QList<WorkBenchFuncIdData> &items) {
                QStringList functions;
                for (const WorkBenchFuncIdData &item : items) {
                    QStringList menu;
                    // The entries come out in the order of menuMap, not of the reply, and the
                    // number after the name shows the position in the reply. A reply listing m1
                    // and then m0 is expected as "m0//1,m1/One/0".
                    for (const MenuTreeData &entry : item.menuMap)
                        menu << entry.id + QLatin1Char('/') + entry.name + QLatin1Char('/')
                                + QString::number(entry.order);
                    functions << item.functionId + QLatin1Char('@') + item.versionCode
                            + QLatin1Char('{') + menu.join(QLatin1Char(',')) + QLatin1Char('}');
                }
                m_lines << QStringLiteral("menu trees %1 [%2]")
                               .arg(success ? "true" : "false", functions.join(QLatin1Char(',')));
            });
        QObject::connect(
            client, &MenuClient::signal_getWorkBenchRoleListFinish, &m_receiver,
            [this](const QList<WorkBenchRoleData> &roles) {
                QStringList list;
                for (const WorkBenchRoleData &role : roles)
                    list << QStringList { role.id, role.deskName, role.url, role.butUrl }.join(
                        QLatin1Char(':'));
                m_lines << QStringLiteral("roles [%1]").arg(list.join(QLatin1Char(',')));
            });
    }

    QStringList lines() const { return m_lines; }
    int count() const { return m_lines.size(); }

private:
    // Emissions is no QObject itself, so this member stands in as the context that bounds the
    // lifetime of the connections.
    QObject m_receiver;
    QStringList m_lines;
};

// What the tests need to know of one operation. The argument fixed in start, the text in failure
// and the replies in results_data belong together: parent 12, for example, comes back in
// "favourites 12 []", so a change to one needs the others changed too.
struct MenuOperationInfo
{
    // Used only as the prefix of the row names in outcomes_data, which keeps the rows of the four
    // operations apart.
    QString name;
    QString url;
    QByteArray header;
    std::function<void(MenuClient *)> start;
    QString failure; // the emission of every failure
    QByteArray wrongType; // a 200 reply with code "0" whose values the client cannot take
    // The tests run with halved time-outs. outcomes() takes half of this value and then 90 % of
    // that as the earliest end: 2000 gives 900 ms, 5000 gives 2250 ms and 10000 gives 4500 ms.
    int timeoutMs; // unscaled
};

// Builds a fresh record on each call. The test bodies ask for it again instead of taking it from
// the data tables, so the URL they use is read after init() has set the environment type.
MenuOperationInfo menuOperationInfo(MenuOperation operation)
{
    switch (operation) {
    case Favourites:
        // Here wrongType has the id as a string, where the good replies in results_data carry a
        // number.
        return { "getWorkBenchFavouriteList",
                 getUrlEwpMobileMdFavouriteGetFavourite(),
                 "id",
                 [](MenuClient *c) { c->getWorkBenchFavouriteList(12); },
                 "favourites 12 []",
                 R"({"code":"0","data":[{"id":"12"}]})",
                 2000 };
    case Functions:
        // Here wrongType gives verId as a single object, where the good replies have an array.
        return { "getWorkBenchFunctionList",
                 getUrlEwpMobileAdminMyMenuFunction(),
                 "employeeId",
                 [](MenuClient *c) { c->getWorkBenchFunctionList(QStringLiteral("e 1")); },
                 "functions [] {}",
                 R"({"code":"0","verId":{"funcationId":"f1"}})",
                 10000 };
    case MenuTrees:
        // The order a, b matters: results_data expects the trees in this order whatever the order
        // of the reply. In wrongType the menulist of a is an object instead of an array.
        return { "getMyZtree",
                 getUrlEwpMobileAdminMyMenuMyZtree(),
                 "functionIds",
                 [](MenuClient *c) {
                     c->getMyZtree({ QStringLiteral("a"), QStringLiteral("b") });
                 },
                 "menu trees false []",
                 R"({"code":"0","a":{"menulist":{"menuId":"m"}}})",
                 10000 };
    case MenuRoles:
        // The role list is returned below the switch, so the function has a return value on every
        // path. In its wrongType the list holds a string where the good replies hold objects.
        break;
    }
    return { "getRoleList", getUrlEwpMobileAdminMyMenuRoleList(),
             "employeeId",  [](MenuClient *c) { c->getRoleList(QStringLiteral("e 1")); },
             "roles []",    R"({"code":"0","list":["1"]})",
             5000 };
}

} // namespace

// The tests share one service, one monitor record and one log file. init() empties the first two
// before each row, but the log keeps growing, so log checks compare a count taken before the
// operation with one taken after it. Qt Test pairs a test with its table by the _data suffix.
class TestWorkBenchMenuClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void declaresTheClient();
    void requests_data();
    void requests();
    void results_data();
    void results();
    void outcomes_data();
    void outcomes();
    void secondOperationIsRefused();

private:
    int logCount(const QString &text) const;
    // Replies are keyed by host and path alone; requestsTo() looks requests up by the same key.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    // Starts the operation on a new client and waits for its one answer and
    // its end; `emitted` gets what it emitted.
    void run(const std::function<void(MenuClient *)> &start, QStringList *emitted);

    // Must stay declared before m_monitor, whose initializer calls service() on it. Members are
    // also destroyed in reverse order, so the environment outlives the monitor watch.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
};

// If the environment does not start, QVERIFY2 leaves at once with the error text, and Qt Test then
// runs none of the tests.
void TestWorkBenchMenuClient::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

// Puts the shared state back before each row. The auth id is set after clear(), since requests()
// expects it in the imAuthId cookie, and the request log is emptied last, so the tests can demand
// exactly one request.
void TestWorkBenchMenuClient::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-menu"));
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestWorkBenchMenuClient::cleanup()
{
    // A stalled row that failed early may have left its reply gated. The gate is opened before
    // waiting for the monitor, so that reports still under way do not count towards the next row.
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// Counts the text in the whole log since the start of the program, not since the last call, so
// only differences mean something. A file that cannot be opened counts as 0.
int TestWorkBenchMenuClient::logCount(const QString &text) const
{
    // Lines still buffered by the logger would be missing from the file read below.
    CLogManger::instance()->flush();
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(file.readAll()).count(text);
}

// The QTRY macros return from this function only, not from the calling test. After a failure here
// emitted stays untouched, so callers check it first and stop on the empty list.
void TestWorkBenchMenuClient::run(const std::function<void(MenuClient *)> &start,
                                  QStringList *emitted)
{
    // Not deleted here on purpose: the client has to end its own life once it has answered, and
    // the wait on allGone() below checks that it does.
    auto *client = new MenuClient;
    Emissions emissions(client);
    const ClientWatch watch(client);
    start(client);
    // The count must be exactly 1, so two signals in a row fail here. The list is copied only
    // after the client and its replies are gone, so a second signal sent in between still shows up
    // in the caller's comparison.
    QTRY_COMPARE_WITH_TIMEOUT(emissions.count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(watch.allGone(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(), 0, 30000);
    *emitted = emissions.lines();
}

void TestWorkBenchMenuClient::declaresTheClient()
{
    // Signals and slots in the order the main window and the plug-ins know.
    const QStringList expected {
        "signal_getWorkBenchMyZtreeFinish(bool,QList<WorkBenchFuncIdData>)",
        "signal_getWorkBenchRoleListFinish(QList<WorkBenchRoleData>)",
        "signal_getWorkBenchFunctionListFinish(QStringList,QMap<QString,QString>)",
        "signal_getWorkBenchFavouriteFinish(int,QList<MenuTreeData>)",
        "slot_getWorkBenchMyZtreeFinish(QNetworkReply*)",
        "slot_getWorkBenchRoleListFinish(QNetworkReply*)",
        "slot_getWorkBenchFunctionListFinish(QNetworkReply*)",
        "slot_getWorkBenchFavouriteFinish(QNetworkReply*)",
        "slot_ReplyTimeOut()",
    };
    // methodOffset() skips what is inherited from the base classes. The comparison covers names,
    // argument types and order, so adding, renaming or moving a signal or slot in the client fails
    // this test.
    const QMetaObject &meta = MenuClient::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(methods, expected);

    // The main window connects the role list by its signature text.
    QPointer<MenuClient> client = new MenuClient;
    QObject receiver;
    // A connection by signature text is matched only at run time and yields an invalid connection
    // when the text does not fit, hence the check of the result. Nothing is emitted here;
    // deleteLater() merely serves as a slot that any QObject has.
    QVERIFY(QObject::connect(client,
                             SIGNAL(signal_getWorkBenchRoleListFinish(QList<WorkBenchRoleData>)),
                             &receiver, SLOT(deleteLater())));
    delete client;
}

void TestWorkBenchMenuClient::requests_data()
{
    QTest::addColumn<int>("operation");
    // Holds an int, a string or a string list, depending on the operation; requests() unpacks it
    // to match.
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    // Searched as a substring of the log, so it may be just the start of the entry. The line break
    // row looks only for the text up to the "e", before the break in the argument.
    QTest::addColumn<QString>("entryLine");

    QTest::newRow("favourites") << int(Favourites) << QVariant(12) << QByteArray("id")
                                << QByteArray("12") << "Entry Fun getWorkBenchFavouriteList";
    QTest::newRow("favourites, a negative parent")
        << int(Favourites) << QVariant(-3) << QByteArray("id") << QByteArray("-3")
        << "Entry Fun getWorkBenchFavouriteList";
    QTest::newRow("functions, a blank")
        << int(Functions) << QVariant("e 1") << QByteArray("employeeId") << QByteArray("e%201")
        << "Entry Fun getWorkBenchFunctionList";
    // The value is the percent-encoded UTF-8 of the name, three bytes for each of the two
    // characters.
    QTest::newRow("functions, Chinese")
        << int(Functions) << QVariant(QString::fromUtf8("张三")) << QByteArray("employeeId")
        << QByteArray("%E5%BC%A0%E4%B8%89") << "Entry Fun getWorkBenchFunctionList";
    // The ids are joined with a comma and the result is encoded as a whole, so the comma itself
    // arrives as %2C. The log line shows the same ids separated by a blank.
    QTest::newRow("menu trees") << int(MenuTrees) << QVariant(QStringList { "a", "b" })
                                << QByteArray("functionIds") << QByteArray("a%2Cb")
                                << "Entry Fun getMyZtree funcid=a b";
    QTest::newRow("roles, a blank") << int(MenuRoles) << QVariant("e 1") << QByteArray("employeeId")
                                    << QByteArray("e%201") << "Entry Fun getRoleList:e 1";
    // A line break never ends the header.
    QTest::newRow("roles, a line break")
        << int(MenuRoles) << QVariant("e\r\nX-Evil: 1") << QByteArray("employeeId")
        << QByteArray("e%0D%0AX-Evil%3A%201") << "Entry Fun getRoleList:e";
}

// Calls the client directly instead of through info.start, because start has its argument fixed
// and the rows here vary it.
void TestWorkBenchMenuClient::requests()
{
    QFETCH(int, operation);
    QFETCH(QVariant, argument);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(QString, entryLine);
    const MenuOperationInfo info = menuOperationInfo(MenuOperation(operation));
    // A bare success code is enough, since this test looks at the request and only counts the
    // answer.
    script(info.url, FakeReply::json(R"({"code":"0"})"));
    const int entries = logCount(entryLine);

    QStringList emitted;
    run(
        [&](MenuClient *client) {
            switch (MenuOperation(operation)) {
            case Favourites:
                client->getWorkBenchFavouriteList(argument.toInt());
                break;
            case Functions:
                client->getWorkBenchFunctionList(argument.toString());
                break;
            case MenuTrees:
                client->getMyZtree(argument.toStringList());
                break;
            case MenuRoles:
                client->getRoleList(argument.toString());
                break;
            }
        },
        &emitted);
    QCOMPARE(emitted.size(), 1);

    const QList<FakeRequest> requests = requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.scheme, QStringLiteral("http"));
    // headerValues() gives a list, so comparing with a one-element list also fails when a header
    // is sent twice.
    QCOMPARE(request.headerValues("Content-Type"), QList<QByteArray> { "application/json;" });
    QCOMPARE(request.headerValues("User-Agent"), QList<QByteArray> { "PcClient" });
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-menu"));
    QCOMPARE(request.headerValues(header), QList<QByteArray> { value });
    // Would be present if the line break in the argument had reached the header unencoded and
    // started a new one.
    QVERIFY(!request.hasHeader("X-Evil"));
    QVERIFY(request.body.isEmpty());
    WAIT_COMPARE(logCount(entryLine), entries + 1);
}

void TestWorkBenchMenuClient::results_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("emitted");

    // The first entry has every field; the number 3 becomes the text "3", and isParent true makes
    // it a node. The second has only an id and shows the defaults: empty name and url, parent "0",
    // order 0, leaf.
    QTest::newRow("favourites")
        << int(Favourites)
        << QByteArray(R"({"code":"0","data":[{"id":3,"resourceName":"Mail","parentId":12,)"
                      R"("url":"http://m.test","order":2,"isParent":true},{"id":4}]})")
        << "favourites 12 [3:Mail:12:http://m.test:2:node,4::0::0:leaf]";
    QTest::newRow("favourites, code 0 as a number, an empty list")
        << int(Favourites) << QByteArray(R"({"code":0,"data":[]})") << "favourites 12 []";
    QTest::newRow("favourites, no data")
        << int(Favourites) << QByteArray(R"({"code":"0"})") << "favourites 12 []";
    // The id list keeps the duplicate f1, while the version map holds its later version 3. The
    // numeric version 7 is taken as text.
    QTest::newRow("functions, a duplicate id")
        << int(Functions)
        << QByteArray(R"({"code":"0","verId":[{"funcationId":"f1","version":"1"},)"
                      R"({"funcationId":"f2","version":7},{"funcationId":"f1","version":"3"}]})")
        << "functions [f1,f2,f1] {f1=3,f2=7}";
    QTest::newRow("functions, an empty list")
        << int(Functions) << QByteArray(R"({"code":0,"verId":[]})") << "functions [] {}";
    // The caller asked for a and b (in that order): the reply's order does
    // not count.
    QTest::newRow("menu trees in the requested order")
        << int(MenuTrees)
        << QByteArray(R"({"code":"0","b":{"versionCode":"v2","menulist":[{"menuId":"m2",)"
                      R"("menuResourceName":"Two"}]},"a":{"versionCode":5,"menulist":[)"
                      R"({"menuId":"m1","menuResourceName":"One"},{"menuId":"m0"}]}})")
        << "menu trees true [a@5{m0//1,m1/One/0},b@v2{m2/Two/0}]";
    // A function the reply does not contain is left out, and the result still counts as a success.
    QTest::newRow("menu trees, a requested function missing")
        << int(MenuTrees) << QByteArray(R"({"code":"0","b":{"versionCode":"v2"}})")
        << "menu trees true [b@v2{}]";
    // A null function is treated like a missing one, but a null menulist keeps its function, with
    // an empty version and no entries.
    QTest::newRow("menu trees, a requested function null")
        << int(MenuTrees) << QByteArray(R"({"code":"0","a":null,"b":{"menulist":null}})")
        << "menu trees true [b@{}]";
    QTest::newRow("menu trees, none")
        << int(MenuTrees) << QByteArray(R"({"code":0})") << "menu trees true []";
    // Each role with id 1 goes to the front as it is met, and the number 1 counts like the text
    // "1". Sales comes first, Home moves ahead of it, the empty role is appended and Main moves
    // ahead of Home: Main, Home, Sales, empty. The empty role is kept.
    QTest::newRow("roles, id 1 first, the later foremost")
        << int(MenuRoles)
        << QByteArray(R"({"code":"0","list":[{"id":"2","deskName":"Sales","url":"http://d/2",)"
                      R"("butUrl":"http://b/2"},{"id":"1","deskName":"Home"},{"id":"",)"
                      R"("deskName":"","url":""},{"id":1,"deskName":"Main"}]})")
        << "roles [1:Main::,1:Home::,2:Sales:http://d/2:http://b/2,:::]";
    QTest::newRow("roles, an empty list")
        << int(MenuRoles) << QByteArray(R"({"code":"0","list":[]})") << "roles []";
}

void TestWorkBenchMenuClient::results()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, emitted);
    const MenuOperationInfo info = menuOperationInfo(MenuOperation(operation));
    script(info.url, FakeReply::json(body));

    QStringList got;
    run(info.start, &got);
    QCOMPARE(got, QStringList { emitted });
    // The sample may arrive after the client is gone, so the monitor has to settle before anything
    // is counted.
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.businessErrors().size(), 0);
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, info.url);
    QCOMPARE(samples.at(0).status, QStringLiteral("200"));
    QVERIFY(samples.at(0).errorCode.isEmpty());
}

void TestWorkBenchMenuClient::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("reply"); // json, status, drop, stall
    // 0 stands for no HTTP status at all; outcomes() then expects an empty status in the sample.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("businessError");
    // An empty value means the failed samples are not looked at, not that an empty code is
    // expected.
    QTest::addColumn<QString>("resCode");
    QTest::addColumn<QString>("errorCode");

    for (const MenuOperation operation : { Favourites, Functions, MenuTrees, MenuRoles }) {
        const MenuOperationInfo info = menuOperationInfo(operation);
        // The defaults leave both codes empty, so a row names only the codes it expects.
        const auto row
            = [&](const QString &name, const QString &reply, int status, const QByteArray &body,
                  bool businessError, const QString &resCode = QString(),
                  const QString &errorCode = QString()) {
                  QTest::newRow(qPrintable(info.name + QLatin1String(", ") + name))
                      << int(operation) << reply << status << body << businessError << resCode
                      << errorCode;
              };
        // The service's refusals: the role list alone reports them.
        const bool roles = operation == MenuRoles;
        row("a refusing code", "json", 200, R"({"code":"3","data":[]})", roles, "3");
        // Only "0" itself is "0".
        row("code \"00\"", "json", 200, R"({"code":"00","data":[]})", roles, "00");
        row("code \"-0\"", "json", 200, R"({"code":"-0","data":[]})", roles, "-0");
        // Without a code even a readable list is a failure. No resCode is given for this row or
        // the next, so only the emission, the sample and the business error are checked.
        row("code missing", "json", 200, R"({"list":[]})", roles);
        row("not JSON", "json", 200, "<html>busy</html>", roles);
        // What the client cannot read is a failure with the business error.
        row("a JSON array", "json", 200, R"([{"code":"0"}])", true);
        row("a code that is an object", "json", 200, R"({"code":{"v":0}})", true);
        row("a wrong type", "json", 200, info.wrongType, true);
        row("302 without Location", "status", 302, "moved", true);
        // Qt reports a 4xx status it has no error of its own for as UnknownContentError, and 480
        // is such a status.
        const QString unknownContent = QString::number(int(QNetworkReply::UnknownContentError));
        // The one HTTP error status here without a business error. outcomes() expects one
        // UserOverdue line in the log instead.
        row("480", "status", 480, "expired", false, QString(), unknownContent);
        row("500", "status", 500, "busy", true, QString(),
            QString::number(int(QNetworkReply::InternalServerError)));
        row("dropped", "drop", 0, QByteArray(), true, QString(),
            QString::number(int(QNetworkReply::RemoteHostClosedError)));
        // Giving up a running request ends it with OperationCanceledError, so this is the code
        // expected after a time-out.
        row("stalled past the time-out", "stall", 0, QByteArray(), true, QString(),
            QString::number(int(QNetworkReply::OperationCanceledError)));
    }
}

void TestWorkBenchMenuClient::outcomes()
{
    QFETCH(int, operation);
    QFETCH(QString, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, businessError);
    QFETCH(QString, resCode);
    QFETCH(QString, errorCode);
    const MenuOperationInfo info = menuOperationInfo(MenuOperation(operation));
    FakeService &service = m_environment.service();
    // The last branch is the stall: a good reply held back at the gate. Were it to reach the
    // client after the time-out, it would count as a success and not as the failure expected here.
    if (reply == QLatin1String("json"))
        script(info.url, FakeReply::json(body));
    else if (reply == QLatin1String("status"))
        script(info.url, FakeReply().setStatus(status).setBody(body));
    else if (reply == QLatin1String("drop"))
        script(info.url, FakeReply::drop());
    else
        script(info.url, FakeReply::json(R"({"code":"0"})").setGated());

    // Counted before the start because earlier rows have left the same lines in the log.
    const int refreshes = logCount("CPassportLoginServer::ManualRefreshAuthID return direct.");
    const int overdues = logCount("CPassportLoginServer::UserOverdue return direct.");
    const QString timeOutLine = QStringLiteral("enter fun slot_ReplyTimeOut operateType = ");
    const int timeOuts = logCount(timeOutLine);

    QElapsedTimer clock;
    clock.start();
    QStringList emitted;
    run(info.start, &emitted);
    // For three of the operations this text is the same as for an empty success; only the menu
    // trees carry a success flag. The checks on the monitor below tell the cases apart.
    QCOMPARE(emitted, QStringList { info.failure });
    QTest::qWait(50);

    if (reply == QLatin1String("stall")) {
        // Not before the operation's own scaled time-out (Qt's coarse timers
        // may fire 5 % early); the service saw the request given up, and the
        // answer released now reaches nobody.
        QVERIFY2(clock.elapsed() >= info.timeoutMs / 2 * 9 / 10,
                 qPrintable(QString::number(clock.elapsed())));
        // value(0) gives a default request while the list is empty, so the repeated check cannot
        // run out of range.
        WAIT_VERIFY(requestsTo(info.url).value(0).clientAborted);
        service.releaseGate();
        QTest::qWait(100);
        // Still one request: the client does not try again after a time-out.
        QCOMPARE(requestsTo(info.url).size(), 1);
        QCOMPARE(liveReplies(), 0);
        // The two shorter bounds are the client's own.
        if (info.timeoutMs < 10000)
            WAIT_COMPARE(logCount(timeOutLine), timeOuts + 1);
    }

    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(),
                 QStringLiteral("lumex-workBench-20001"));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("workBench"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Newworkbenchinterface"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), info.url);
        // The detail is the raw body of the reply, and so empty for the dropped and the stalled
        // rows.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    }
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, info.url);
    QCOMPARE(samples.at(0).status, status ? QString::number(status) : QString());
    QCOMPARE(samples.at(0).errorCode, errorCode);
    // The refused code is recorded with the sample for all four operations, even for those that
    // send no business error.
    if (!resCode.isEmpty()) {
        const QList<QMap<QString, QString>> failed = m_monitor.failedSamples();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).value("ResCode"), resCode);
    }

    // A 302 is expected to ask for a new auth id exactly once, and a 480 to report the overdue
    // user exactly once; the other rows must add neither line.
    WAIT_COMPARE(logCount("CPassportLoginServer::ManualRefreshAuthID return direct."),
                 refreshes + (status == 302 ? 1 : 0));
    WAIT_COMPARE(logCount("CPassportLoginServer::UserOverdue return direct."),
                 overdues + (status == 480 ? 1 : 0));
}

// One client takes one operation. The second call, made while the first is still running, must
// only leave a line in the log: no request, no signal, and no harm to the first answer.
void TestWorkBenchMenuClient::secondOperationIsRefused()
{
    const MenuOperationInfo roles = menuOperationInfo(MenuRoles);
    const MenuOperationInfo trees = menuOperationInfo(MenuTrees);
    script(roles.url, FakeReply::json(R"({"code":"0","list":[{"id":"1","deskName":"D"}]})"));
    // The refused operation gets a good reply too, so if it were sent by mistake it would show as
    // a request and a second emission.
    script(trees.url, FakeReply::json(R"({"code":"0"})"));
    const int refusals = logCount("HttpWorkBenchRelated::getMyZtree refused");

    QStringList emitted;
    run(
        [](MenuClient *client) {
            client->getRoleList(QStringLiteral("e1"));
            client->getMyZtree({ QStringLiteral("a") });
        },
        &emitted);
    // Leaves time for a stray second request to arrive before the count of 0 is checked.
    QTest::qWait(100);
    QCOMPARE(emitted, QStringList { "roles [1:D::]" });
    QCOMPARE(requestsTo(roles.url).size(), 1);
    QCOMPARE(requestsTo(trees.url).size(), 0);
    WAIT_COMPARE(logCount("HttpWorkBenchRelated::getMyZtree refused"), refusals + 1);
}

TOVANE_TEST_MAIN(TestWorkBenchMenuClient, QCoreApplication)
#include "tst_workbench_menu_client.moc"
