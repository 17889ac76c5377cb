// The lists of the workbench's first page against the service stand-in: the
// user's applications, the popular, recommended and intelligent ones. The
// bodies as the service receives them, what the replies' records carry, and
// for every kind of reply exactly one result, one sample, the business errors
// and nothing left behind.
#include "appcenterharness.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QUrlQuery>

using AppCenterSignals::records;

namespace {

// Runs four list calls of AppCenterClient against scripted replies and compares the request sent,
// the signal emitted and the records it carries. listOperationInfo() holds what sets the four
// apart, so the tests loop over the operations or take one as a data column. A test scripts a
// reply for the URL, lets the harness run the call, then reads the spies, the requests received or
// the monitor. The enum's values index the name lists in hostile_data() and outcomes_data(), so
// their order must match.
enum ListOperation { Mine, Popular, Recommended, Intelligent };

// One body serves the four lists, which read different members of it. The first three report
// version 12 as the text "12"; the intelligent list reports sysVersion and userVersion, so the
// number 5 comes out as "5".
const QByteArray kSuccessBody = R"({"code":"0","version":12,"sysVersion":"s2","userVersion":5,
    "result":[{"type":"3","appCode":"a1","name":"Mail","pcUrl":"https://m.test","icon":"mail",
    "version":"2"}]})";

struct ListOperationInfo
{
    QString url;
    // The signal that tells of a failure. For three lists it also tells of success, with true as
    // its first argument; the user's own list sends it on failure alone, without arguments.
    QByteArray signal;
    AppCenterHarness::Start start; // role "r 1", version "12"
    QVariantList failure;
    QVariantList success; // of kSuccessBody
};

// Built anew on each call, so the URL is asked for at that moment and a call after
// enterProduction() can give the production one.
ListOperationInfo listOperationInfo(ListOperation operation)
{
    const QString mailIcon = CommonFun::getHeadImagePath("mail");
    // One record as its seven flattened values. Wrapping it as QVariant(mail) below keeps it one
    // nested element; without the wrapper the braces could be taken as a copy of the seven values
    // themselves.
    const QVariantList mail { "a1", "Mail", "https://m.test", mailIcon, 2, 1, "2" };
    switch (operation) {
    case Mine:
        return { getUrlMdmobileAdminWorkbenchMyAppsByGroup(),
                 SIGNAL(signal_getMyApplicationFail()),
                 [](AppCenterClient *c) { c->getMyCommonApplication("r 1", "12"); },
                 {},
                 { "0", QVariantList { QVariant(mail) }, "12" } };
    case Popular:
        return { getUrlMdmobileAdminWorkbenchGetPopularAppList(),
                 SIGNAL(signal_getPopularAppListFinish(bool, QString, QList<CApplicationDataNew>,
                                                       QString)),
                 [](AppCenterClient *c) { c->getPopularAppList("r 1", "12"); },
                 { false, "", QVariantList(), "" },
                 { true, "0", QVariantList { QVariant(mail) }, "12" } };
    case Recommended:
        // The record's last two values are -1 and an empty text here, where the other lists have 1
        // and "2", so the shared mail record doesn't fit.
        return {
            getUrlMdmobileAdminWorkbenchGetRecommendedAppList(),
            SIGNAL(signal_getRecommendedApplicationFinish(bool, QString, QList<CApplicationDataNew>,
                                                          QString)),
            [](AppCenterClient *c) { c->getRecommendedAppList("r 1", "12"); },
            { false, "", QVariantList(), "" },
            { true, "0",
              QVariantList { QVariant(
                  QVariantList { "a1", "Mail", "https://m.test", mailIcon, 2, -1, "" }) },
              "12" }
        };
    case Intelligent:
        break;
    }
    // Two version texts end this signal, sysVersion and then userVersion, so success has five
    // arguments where popular and recommended have four.
    return { getUrlMdmobileAdminWorkbenchGetIntellectRecommendAppList(),
             SIGNAL(signal_getIntelligentAppListFinish(bool, QString, QList<CApplicationDataNew>,
                                                       QString, QString)),
             [](AppCenterClient *c) { c->getIntelligentAppList("r 1", "12", "12"); },
             { false, "", QVariantList(), "", "" },
             { true, "0", QVariantList { QVariant(mail) }, "s2", "5" } };
}

// The success signal of an operation (the user's list fails on a signal of
// its own).
QByteArray successSignal(ListOperation operation)
{
    // For the other three this is the failure signal too, so its arrival alone doesn't prove
    // success; answer() looks at the first argument as well.
    return operation == Mine ? QByteArray(SIGNAL(
               signal_getMyCommonApplicationFinish(QString, QList<CApplicationDataNew>, QString)))
                             : listOperationInfo(operation).signal;
}

// Each record as its code and its place in the list that numbers it.
QStringList placesOf(ListOperation operation, const QList<CApplicationDataNew> &list)
{
    QStringList places;
    for (const CApplicationDataNew &record : list) {
        QString place = record.appCode + QLatin1Char('@');
        // The user's and the recommended list share commonIndex, the other two have a field of
        // their own. An intelligent record in first place with both flags set gives "i0@0
        // intelligent recommend".
        switch (operation) {
        case Mine:
        case Recommended:
            place += QString::number(record.commonIndex);
            break;
        case Popular:
            place += QString::number(record.popularIndex);
            break;
        case Intelligent:
            place += QString::number(record.intelligentIndex)
                + (record.intelligent ? QStringLiteral(" intelligent") : QString())
                + (record.recommend ? QStringLiteral(" recommend") : QString());
            break;
        }
        places << place;
    }
    return places;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row, and takes a test's rows from the slot with _data added to its name. Rename the
// two together, or the test loses its rows.
class TestAppCenterLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }

    void requests_data();
    void requests();
    void readings_data();
    void readings();
    void hostile_data();
    void hostile();
    void outcomes_data();
    void outcomes();
    void inProduction();

private:
    // Runs `operation` against a 200 reply of `body`; the arguments of its
    // one signal, or empty when it gave another count.
    QList<QVariant> answer(ListOperation operation, const QByteArray &body, bool *succeeded);

    AppCenterHarness m_harness;
};

void TestAppCenterLists::initTestCase()
{
    QString error;
    QVERIFY2(m_harness.start(&error), qPrintable(error));
}

// On the early return *succeeded is not written, so the caller must set it to false first.
QList<QVariant> TestAppCenterLists::answer(ListOperation operation, const QByteArray &body,
                                           bool *succeeded)
{
    const ListOperationInfo info = listOperationInfo(operation);
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(info.start);
    // The QVERIFY and QCOMPARE macros return without a value and can't be used in this function,
    // so a failure inside run() or a wrong number of signals is passed on as an empty list.
    if (QTest::currentTestFailed() || spies->total() != 1)
        return {};
    // An empty list here is taken to mean that the success signal did not come. The lists with a
    // single signal also need true as its first argument. When the user's list fails, the
    // arguments come from a signal without parameters, so the result is empty.
    const QList<QVariant> success = spies->rawArgs(successSignal(operation));
    *succeeded = !success.isEmpty() && (operation == Mine || success.at(0).toBool());
    return success.isEmpty() ? spies->rawArgs(info.signal) : success;
}

void TestAppCenterLists::requests_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("entryLine");

    QTest::newRow("getMyCommonApplication")
        << int(Mine) << QByteArray("rid=r%201&dcType=pc&version=12")
        << "Entry fun getMyCommonApplication roleid=r 1 version = 12";
    QTest::newRow("getPopularAppList, the role id logged only")
        << int(Popular) << QByteArray("dcType=pc&ignoreSub=true&merged=true&version=12")
        << "Entry Fun getPopularAppList roleid = r 1 version = 12";
    QTest::newRow("getRecommendedAppList")
        << int(Recommended) << QByteArray("rid=r%201&dcType=pc&version=12")
        << "Entry Fun getRecommendedAppList roleid = r 1 version = 12";
    // In the role "a&b /%2" the ampersand must become %26, the space %20, the slash %2F and the
    // percent sign %25, which gives a%26b%20%2F%252. A bare ampersand would end the rid field
    // after the a.
    QTest::newRow("getIntelligentAppList, a role that would split the form")
        << int(Intelligent)
        << QByteArray("dcType=pc&rid=a%26b%20%2F%252&sysVersion=s%201&userVersion=%25")
        << "Entry Fun getIntelligentAppList roleid = a&b /%2 version = s 1 version = %";
}

void TestAppCenterLists::requests()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, entryLine);
    // Not const, because the intelligent row puts its own call in place of the usual one.
    ListOperationInfo info = listOperationInfo(ListOperation(operation));
    if (operation == Intelligent)
        info.start = [](AppCenterClient *c) { c->getIntelligentAppList("a&b /%2", "s 1", "%"); };
    m_harness.script(info.url, FakeReply::json(kSuccessBody));
    const auto spies = m_harness.run(info.start);
    QCOMPARE(spies->count(successSignal(ListOperation(operation))), 1);

    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).headerValues("Content-Type"),
             QList<QByteArray> { "application/x-www-form-urlencoded; charset=UTF-8;" });
    QCOMPARE(requests.at(0).headerValues("User-Agent"), QList<QByteArray> { "PcClient" });
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-wb"));
    QCOMPARE(requests.at(0).body, body);
    if (operation == Intelligent) {
        // Each value whole in its own field.
        const QUrlQuery form(QString::fromLatin1(body));
        // FullyDecoded is needed: the default form keeps an encoded percent sign as %25, and the
        // comparison would fail.
        QCOMPARE(form.queryItemValue("rid", QUrl::FullyDecoded), QStringLiteral("a&b /%2"));
        QCOMPARE(form.queryItemValue("sysVersion", QUrl::FullyDecoded), QStringLiteral("s 1"));
        QCOMPARE(form.queryItemValue("userVersion", QUrl::FullyDecoded), QStringLiteral("%"));
    }
    // The line may reach the log after the signal, so the count is polled for up to ten seconds.
    // It is a total, so an earlier test making the same call could upset it; requests() is the
    // first test declared.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.logCount(entryLine), 1, 10000);
}

void TestAppCenterLists::readings_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("version"); // the intelligent list: "sys|user"
    QTest::addColumn<QStringList>("places");

    // The icon is there because the recommended list leaves out records without one, as a row
    // below shows.
    const QByteArray one = R"("result":[{"type":"3","appCode":"a1","icon":"i"}])";
    // Puts the members in front of the shared result. They must not be empty, or the text would
    // start with a comma and not be JSON; the recommended row without a code passes "x":0 to fill
    // the place.
    const auto body = [&](const QByteArray &members) { return "{" + members + "," + one + "}"; };
    const QStringList a1 { "a1@0" };

    QTest::newRow("mine, code \"4\" succeeds and is carried")
        << int(Mine) << body(R"("code":"4","version":3)") << "4"
        << "3" << a1;
    QTest::newRow("mine, code 0 as a number") << int(Mine) << body(R"("code":0,"version":3)") << "0"
                                              << "3" << a1;
    // A missing version comes out as "0", not as an empty text. In the intelligent list the two
    // missing versions stay empty, which gives "|".
    QTest::newRow("mine, no version") << int(Mine) << body(R"("code":0)") << "0"
                                      << "0" << a1;
    QTest::newRow("popular, code 0 as a number")
        << int(Popular) << body(R"("code":0,"version":5)") << "0"
        << "5" << QStringList { "a1@0" };
    QTest::newRow("recommended, no version") << int(Recommended) << body(R"("code":"0")") << "0"
                                             << "0" << a1;
    QTest::newRow("intelligent, no versions") << int(Intelligent) << body(R"("code":"0")") << "0"
                                              << "|" << QStringList { "a1@0 intelligent" };
    QTest::newRow("popular, code \"4\"") << int(Popular) << body(R"("code":"4")") << "4"
                                         << "0" << a1;
    // The service may leave the code out: the list goes through, my
    // applications carrying "0", the others an empty code.
    QTest::newRow("mine, no code") << int(Mine) << body(R"("version":3)") << "0"
                                   << "3" << a1;
    QTest::newRow("popular, no code") << int(Popular) << body(R"("version":5)") << ""
                                      << "5" << a1;
    QTest::newRow("recommended, no code") << int(Recommended) << body(R"("x":0)") << ""
                                          << "0" << a1;
    QTest::newRow("intelligent, no code") << int(Intelligent) << body(R"("sysVersion":"s")") << ""
                                          << "s|" << QStringList { "a1@0 intelligent" };
    // Missing, null or empty, the result counts as an empty list and the call still succeeds.
    QTest::newRow("mine, result missing") << int(Mine) << QByteArray(R"({"code":"0"})") << "0"
                                          << "0" << QStringList();
    QTest::newRow("popular, result null")
        << int(Popular) << QByteArray(R"({"code":"0","result":null})") << "0"
        << "0" << QStringList();
    QTest::newRow("intelligent, result empty")
        << int(Intelligent) << QByteArray(R"({"code":"0","result":[],"sysVersion":7})") << "0"
        << "7|" << QStringList();
    // The content group stands at index 2 and hands this place to both its applications, so p3
    // keeps index 3 from the reply and doesn't move to 4. The group with a child stays one record
    // under its id g1, and p1 gets no entry.
    QTest::newRow("popular, a content group in third place gives its two applications there")
        << int(Popular) << QByteArray(R"({"code":"0","version":9,"result":[
            {"type":"3","appCode":"p0"},{"type":"1","id":"g1","child":[{"appCode":"p1"}]},
            {"type":"2","name":"Office","content":[{"appCode":"c1"},{"appCode":"c2"}]},
            {"type":"3","appCode":"p3"}]})")
        << "0"
        << "9" << QStringList { "p0@0", "g1@1", "c1@2", "c2@2", "p3@3" };
    // Places are those in the reply: r1 is dropped, yet r2 stays at 2 and doesn't move up to 1.
    // r3, whose icon is this portrait path, is expected to be left out too.
    QTest::newRow("recommended, the second without an icon is left out")
        << int(Recommended) << QByteArray(R"({"code":"0","result":[
            {"appCode":"r0","icon":"x"},{"appCode":"r1"},
            {"appCode":"r2","icon":"z"},
            {"appCode":"r3","icon":"Resources/images/FriendDetail/ic_portrait_public.png"}]})")
        << "0"
        << "0" << QStringList { "r0@0", "r2@2" };
    // The number 1 sets recommend just as true does, and a record without the member counts as not
    // recommended.
    QTest::newRow("intelligent, each numbered with its own recommend")
        << int(Intelligent) << QByteArray(R"({"code":"4","sysVersion":"s9","userVersion":"u9",
            "result":[{"appCode":"i0","recommend":true},{"appCode":"i1"},
            {"appCode":"i2","recommend":1}]})")
        << "4"
        << "s9|u9"
        << QStringList { "i0@0 intelligent recommend", "i1@1 intelligent",
                         "i2@2 intelligent recommend" };
}

void TestAppCenterLists::readings()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, version);
    QFETCH(QStringList, places);
    bool succeeded = false;
    const QList<QVariant> args = answer(ListOperation(operation), body, &succeeded);
    QVERIFY(succeeded);
    QCOMPARE(m_harness.monitor().businessErrors().size(), 0);
    // The signal of the user's list has no leading flag, so code, records and version are at 0, 1
    // and 2; the others have them one place later.
    if (operation == Mine) {
        QCOMPARE(args.at(0).toString(), code);
        QCOMPARE(placesOf(Mine, records(args.at(1))), places);
        QCOMPARE(args.at(2).toString(), version);
        return;
    }
    QCOMPARE(args.at(1).toString(), code);
    QCOMPARE(placesOf(ListOperation(operation), records(args.at(2))), places);
    if (operation == Intelligent)
        QCOMPARE(args.at(3).toString() + QLatin1Char('|') + args.at(4).toString(), version);
    else
        QCOMPARE(args.at(3).toString(), version);
}

void TestAppCenterLists::hostile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("name"); // of the first record, as sent

    const QByteArray huge(1 << 20, 'n');
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const ListOperation operation : { Mine, Popular, Recommended, Intelligent }) {
        // The enum value picks the name, and the prefix keeps the row names of the four lists
        // apart.
        const QString prefix
            = QStringList { "mine", "popular", "recommended", "intelligent" }.at(operation)
            + QStringLiteral(", ");
        // A refused body leaves first at its default, since hostile() returns before it looks at
        // the name.
        const auto row = [&](const char *name, const QByteArray &body, bool success,
                             const QString &first = QString()) {
            QTest::newRow(qPrintable(prefix + QLatin1String(name)))
                << int(operation) << body << success << first;
        };
        row("a name of 1 MB kept",
            R"({"code":"0","result":[{"appCode":"a","icon":"i","name":")" + huge + R"("}]})", true,
            QString::fromLatin1(huge));
        row("a NUL kept", R"({"code":"0","result":[{"appCode":"a","icon":"i","name":"a\u0000b"}]})",
            true, nul);
        row("quotes and dots kept",
            R"({"code":"0","result":[{"appCode":"../x","icon":"i","name":"'; DROP TABLE t;--/.."}]})",
            true, "'; DROP TABLE t;--/..");
        row("a JSON array", R"([{"code":"0"}])", false);
        row("code an object", R"({"code":{"v":"0"},"result":[]})", false);
        row("code an array", R"({"code":["0"],"result":[]})", false);
        // One member of the wrong type fails the whole reply, even with the code "0"; no partial
        // list is expected.
        row("result an object", R"({"code":"0","result":{"appCode":"a"}})", false);
        row("result a text", R"({"code":"0","result":"a"})", false);
        row("an element a text", R"({"code":"0","result":["a"]})", false);
        row("a name an object", R"({"code":"0","result":[{"appCode":"a","name":{}}]})", false);
        row("a flag a text",
            R"({"code":"0","result":[{"appCode":"a","icon":"i","defaultNavigator":"yes"}]})",
            false);
        // The intelligent list is tested on sysVersion, the others on version. There "12" as a
        // text is refused, though the signal carries the version as a text.
        if (operation == Intelligent) {
            row("sysVersion an array", R"({"code":"0","sysVersion":[1],"result":[]})", false);
        } else {
            row("version a text", R"({"code":"0","version":"12","result":[]})", false);
            row("version an object", R"({"code":"0","version":{},"result":[]})", false);
        }
    }
}

void TestAppCenterLists::hostile()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, name);
    bool succeeded = false;
    const QList<QVariant> args = answer(ListOperation(operation), body, &succeeded);
    // Outside the user's list an empty result means that there wasn't exactly one signal. For the
    // user's list it is the normal result of a failure.
    QVERIFY(!args.isEmpty() || operation == Mine);
    QCOMPARE(succeeded, success);
    QCOMPARE(m_harness.monitor().businessErrors().size(), success ? 0 : 1);
    if (!success)
        return;
    const QList<CApplicationDataNew> list = records(args.at(operation == Mine ? 1 : 2));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).name, name);
}

void TestAppCenterLists::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AppCenterOutcome>("outcome");

    for (const ListOperation operation : { Mine, Popular, Recommended, Intelligent }) {
        const ListOperationInfo info = listOperationInfo(operation);
        const QString prefix
            = QStringList { "mine", "popular", "recommended", "intelligent" }.at(operation)
            + QStringLiteral(", ");
        // The outcomes build on one another: notJson is a copy of success and refused a copy of
        // notJson, so a field set in one holds in the later ones unless set again.
        AppCenterOutcome success;
        success.reply = QStringLiteral("json");
        success.body = kSuccessBody;
        success.signal = successSignal(operation);
        success.args = info.success;
        QTest::newRow(qPrintable(prefix + "success")) << int(operation) << success;

        AppCenterOutcome notJson = success;
        notJson.body = "<html>busy</html>";
        notJson.signal = info.signal;
        notJson.args = info.failure;
        notJson.businessError = true;
        QTest::newRow(qPrintable(prefix + "not JSON")) << int(operation) << notJson;

        // The body has a good record, yet the failure arguments are expected: a refused code must
        // not let records through.
        AppCenterOutcome refused = notJson;
        refused.body = R"({"code":"7","result":[{"appCode":"a1","icon":"i"}]})";
        refused.resCode = QStringLiteral("7");
        QTest::newRow(qPrintable(prefix + "a business code")) << int(operation) << refused;

        // No code of 0 or 4, whatever the service wrote, lets a list through
        // (a missing one does: see the readings).
        for (const char *code : { "1", "9", "4294967296", "-2147483649", "0.5", "0.0", R"({"v":0})",
                                  R"(" 0")", R"("04")", R"("-0")", "true" }) {
            // Some of these codes would pass after a conversion: 4294967296 is 2 to the power of
            // 32 and becomes 0 when cut to 32 bits, 0.5 becomes 0 as a whole number, and "04"
            // reads as 4. They are expected to fail as written.
            AppCenterOutcome noSuccess = refused;
            const QByteArray given(code);
            noSuccess.body = R"({"code":)" + given + R"(,"result":[]})";
            // The code is expected without its quotes: "04" is four characters with them, and
            // mid(1, 2) leaves 04. Codes that are no text stay as written, even 0.0 and the
            // object.
            noSuccess.resCode = given.startsWith('"') ? given.mid(1, given.size() - 2) : given;
            QTest::newRow(qPrintable(prefix + "code " + code)) << int(operation) << noSuccess;
        }

        for (const auto &row : AppCenterOutcomes::statusRows(info.signal, info.failure, false))
            QTest::newRow(qPrintable(prefix + row.first)) << int(operation) << row.second;
    }
}

void TestAppCenterLists::outcomes()
{
    QFETCH(int, operation);
    QFETCH(AppCenterOutcome, outcome);
    const ListOperationInfo info = listOperationInfo(ListOperation(operation));
    m_harness.checkOutcome(info.url, info.start, outcome);
}

void TestAppCenterLists::inProduction()
{
    // One production request of each: https to the production host.
    m_harness.enterProduction();
    for (const ListOperation operation : { Mine, Popular, Recommended, Intelligent }) {
        // Taken after the switch to production, so that the URL, the scripted reply and the
        // request looked up below belong together.
        const ListOperationInfo info = listOperationInfo(operation);
        QVERIFY(info.url.startsWith(QLatin1String("https://")));
        m_harness.script(info.url, FakeReply::json(kSuccessBody));
        const auto spies = m_harness.run(info.start);
        QCOMPARE(spies->count(successSignal(operation)), 1);
        const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    }
}

// The moc include below has to stay: a Q_OBJECT class defined in a source file gets its
// meta-object code from there, and without it the program wouldn't link.
TOVANE_TEST_MAIN(TestAppCenterLists, QCoreApplication)
#include "tst_appcenter_lists.moc"
