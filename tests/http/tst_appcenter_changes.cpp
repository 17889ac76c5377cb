// Adding and removing applications and popular applications, and saving the
// popular order, against the service stand-in: the bodies as the service
// receives them (never the role id), what a reply's code decides, the record
// each result carries, and for every kind of reply exactly one result.
#include "appcenterharness.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QUrlQuery>

using AppCenterSignals::plain;

namespace {

// The loops below run from AddApp to Save as int and use the value as an index into kChangeNames.
// A new operation therefore goes between these two, at the same place in both lists.
enum ChangeOperation { AddApp, AddPopular, RemoveApp, RemovePopular, Save };
// Besides naming the rows, these texts are part of the log entries that requests() looks for, so
// they must match what the client writes, letter for letter.
const char *const kChangeNames[]
    = { "addApp", "addPopularApp", "removeApp", "removePopularApp", "savePopularAppList" };

// Built to show up in a body in any form: even when encoded to "role%26rid%3Dsecret" it still
// contains both "rid" and "secret", the two words requests() searches for.
const QString kRole = QStringLiteral("role&rid=secret");

// The record a caller hands to addPopularApp.
CApplicationDataNew searchRecord()
{
    CApplicationDataNew record;
    record.appCode = QStringLiteral("s1");
    record.name = QStringLiteral("Search hit");
    record.pcUrl = QStringLiteral("https://s.test");
    record.level = 4;
    record.version = QStringLiteral("3.1");
    return record;
}

struct ChangeOperationInfo
{
    QString url;
    // One signature per operation; success and failure differ in the first argument, the bool.
    QByteArray signal;
    AppCenterHarness::Start start;
    QVariantList success;
    QVariantList failure;
};

// `code` is the application code, or the order for savePopularAppList.
ChangeOperationInfo changeOperationInfo(ChangeOperation operation,
                                        const QString &code = QStringLiteral("a1"))
{
    // The flattened form of the record, as spies->args() gives it. Both results of addPopularApp
    // expect it, so the caller gets its own record back even when the service refuses.
    const QVariant searched = plain(QVariant::fromValue(searchRecord()));
    switch (operation) {
    case AddApp:
        // The lambda copies the code, because it is returned in the struct and called after this
        // function has ended. The 7 is handed through to the signal untouched and, like the
        // numbers of the other operations, is not part of the request. On failure the record is a
        // default one.
        return { getUrlMdmobileAdminWorkbenchAddApp(),
                 SIGNAL(signal_addAppFinish(bool, QString, CApplicationDataNew, int)),
                 [code](AppCenterClient *c) { c->addApp(kRole, code, 7); },
                 // A reply without "groupInfo" reads as an empty entry of level 1.
                 { true, code, QVariantList { "", "", "", kPublicPortrait, 2, 1, "" }, 7 },
                 { false, code, AppCenterSignals::defaultRecord(), 7 } };
    case AddPopular:
        // The number differs from addApp's 7, so arguments mixed up between the two adds would be
        // noticed.
        return { getUrlMdmobileAdminWorkbenchAddPopularApp(),
                 SIGNAL(signal_addPopularAppFinish(bool, QString, CApplicationDataNew, int)),
                 [code](AppCenterClient *c) { c->addPopularApp(kRole, code, searchRecord(), 8); },
                 { true, code, searched, 8 },
                 { false, code, searched, 8 } };
    case RemoveApp:
        // A negative number comes back as it was given, and so does the 0 in the next case;
        // neither is treated as missing. The removals return no record.
        return { getUrlMdmobileAdminWorkbenchRemoveApp(),
                 SIGNAL(signal_removeAppFinish(bool, QString, int)),
                 [code](AppCenterClient *c) { c->removeApp(kRole, code, -1); },
                 { true, code, -1 },
                 { false, code, -1 } };
    case RemovePopular:
        return { getUrlMdmobileAdminWorkbenchRemovePopularApp(),
                 SIGNAL(signal_removePopularAppFinish(bool, QString, int)),
                 [code](AppCenterClient *c) { c->removePopularApp(kRole, code, 0); },
                 { true, code, 0 },
                 { false, code, 0 } };
    case Save:
        break;
    }
    // Reached for Save. Its signal returns the role id and not the order that was saved, so the
    // code parameter appears in the request but not in the result.
    return { getUrlMdmobileAdminWorkbenchSavePopularAppList(),
             SIGNAL(signal_savePopularAppListFinish(bool, QString)),
             [code](AppCenterClient *c) { c->savePopularAppList(kRole, code); },
             { true, kRole },
             { false, kRole } };
}

} // namespace

// All operations share one signal shape per call, so most tests build a ChangeOperationInfo,
// script its url, run its start and compare the arguments. The harness is started once, and its
// init() and cleanup() run around every row.
class TestAppCenterChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }

    void requests_data();
    void requests();
    void codes_data();
    void codes();
    void addedGroup();
    void hostile_data();
    void hostile();
    void outcomes_data();
    void outcomes();
    void inProduction();

private:
    AppCenterHarness m_harness;
};

void TestAppCenterChanges::initTestCase()
{
    QString error;
    // A failure here keeps Qt Test from running the test functions, and the message carries the
    // harness's own reason.
    QVERIFY2(m_harness.start(&error), qPrintable(error));
}

// The bodies are compared as bytes. The adds and the save send dcType first, the removals send it
// last, and the popular pair names its field appCode where the plain pair says code.
void TestAppCenterChanges::requests_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("addApp") << int(AddApp) << "a b/c" << QByteArray("dcType=pc&code=a%20b%2Fc");
    // Each of the two characters is three bytes in UTF-8, so six escapes are expected.
    QTest::newRow("addApp, a Chinese code as UTF-8")
        << int(AddApp) << QString::fromUtf8("邮件")
        << QByteArray("dcType=pc&code=%E9%82%AE%E4%BB%B6");
    // Without encoding, "a&b=c" would be read as the code "a" and a second field "b".
    QTest::newRow("addPopularApp")
        << int(AddPopular) << "a&b=c" << QByteArray("dcType=pc&appCode=a%26b%3Dc");
    QTest::newRow("removeApp") << int(RemoveApp) << "a b/c"
                               << QByteArray("code=a%20b%2Fc&dcType=pc");
    QTest::newRow("removePopularApp")
        << int(RemovePopular) << "../x" << QByteArray("appCode=..%2Fx&dcType=pc");
    // The separators are escaped but neither changed nor sorted. The percent sign is escaped
    // itself, so "%41" goes out as "%2541" and reaches the service as "%41", not as "A".
    QTest::newRow("savePopularAppList, the order as the caller wrote it")
        << int(Save) << "a1,a2;a 3|%41" << QByteArray("dcType=pc&sortList=a1%2Ca2%3Ba%203%7C%2541");
}

void TestAppCenterChanges::requests()
{
    QFETCH(int, operation);
    QFETCH(QString, code);
    QFETCH(QByteArray, body);
    const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation), code);
    // The shortest success reply. It has no "groupInfo", so addApp is expected to give the empty
    // entry that changeOperationInfo() describes.
    m_harness.script(info.url, FakeReply::json(R"({"code":"0"})"));
    const auto spies = m_harness.run(info.start);
    QCOMPARE(spies->total(), 1);
    // Also shows that the code comes back to the caller unencoded, as the row gave it.
    QCOMPARE(spies->args(info.signal), info.success);

    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).headerValues("User-Agent"), QList<QByteArray> { "PcClient" });
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-wb"));
    QCOMPARE(requests.at(0).body, body);
    // The role id is written to the log, never sent.
    QVERIFY(!requests.at(0).body.contains("rid"));
    QVERIFY(!requests.at(0).body.contains("secret"));
    // The role follows the code without a space: "Entry Fun addApp appcode=a b/croleId=
    // role&rid=secret". arg() is applied to the fixed text before the code is added, so a percent
    // sign in a code is not taken for a placeholder.
    const QString entry = operation == Save
        ? QStringLiteral("Entry Fun savePopularAppList roleid = ") + kRole
            + QStringLiteral(" popularList: ") + code
        : QStringLiteral("Entry Fun %1 appcode=").arg(QLatin1String(kChangeNames[operation])) + code
            + QStringLiteral("roleId= ") + kRole;
    // Waits up to 10 seconds, as the entry may be written after the signal.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness.logCount(entry), 1, 10000);
}

void TestAppCenterChanges::codes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("resCode");

    // All five operations get the same rows, so one rule for the code holds for each of them: 0 as
    // a number or exactly "0" as text succeeds.
    for (int operation = AddApp; operation <= Save; ++operation) {
        const auto row = [&](const char *name, const QByteArray &body, bool success,
                             const QString &resCode = QString()) {
            QTest::newRow(qPrintable(QString::fromLatin1(kChangeNames[operation])
                                     + QLatin1String(", ") + QLatin1String(name)))
                << operation << body << success << resCode;
        };
        row("\"0\"", R"({"code":"0","desc":"done"})", true);
        row("0 as a number", R"({"code":0})", true);
        // A missing code is a refusal here, with no ResCode to record; for the tree or the centre
        // list it would read as 0.
        row("desc without code", R"({"desc":"who knows"})", false);
        // A code that is no text is reported in its JSON spelling: true as "true", and the array
        // further down as "[0]".
        row("code true", R"({"code":true})", false, "true");
        row("code \"5\"", R"({"code":"5","desc":"full"})", false, "5");
        // The text is neither trimmed nor read as a number, so " 0" and "-0" are refused although
        // both would convert to zero.
        row("code \" 0\"", R"({"code":" 0"})", false, " 0");
        row("code \"-0\"", R"({"code":"-0"})", false, "-0");
        row("not JSON", "done", false);
        row("an empty body", "", false);
        row("a JSON array", R"([{"code":"0"}])", false);
        row("code an array", R"({"code":[0]})", false, "[0]");
        // The two popular operations get no such row. The code is "0" here, so it is the type of
        // desc alone that fails the reply.
        if (operation == AddApp || operation == RemoveApp || operation == Save)
            row("desc an object", R"({"code":"0","desc":{}})", false);
    }
}

void TestAppCenterChanges::codes()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, resCode);
    const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation));
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(info.start);
    QCOMPARE(spies->total(), 1);
    QCOMPARE(spies->args(info.signal), success ? info.success : info.failure);
    const QList<QJsonObject> errors = m_harness.monitor().businessErrors();
    QCOMPARE(errors.size(), success ? 0 : 1);
    // The error keeps the whole reply as received, also when it is not JSON or is empty, so the
    // refused text can be read there.
    if (!success)
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    const QList<QMap<QString, QString>> failed = m_harness.monitor().failedSamples();
    // Without a failed sample the code counts as empty, which is what the success rows and the
    // replies without a readable code expect.
    QCOMPARE(failed.isEmpty() ? QString() : failed.first().value("ResCode"), resCode);
}

// Here "child" is a single object and not an array. The group's signal argument is read raw, since
// the flattened form would not show the children.
void TestAppCenterChanges::addedGroup()
{
    // The group the added application now belongs to, read as one child each.
    const QByteArray body = R"({"code":0,"groupInfo":{"type":"1","id":"g1","name":"Office",
        "child":{"type":"3","appCode":"a1","name":"Mail","remind":true,"version":"2"}}})";
    const ChangeOperationInfo info = changeOperationInfo(AddApp);
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(info.start);
    const QList<QVariant> args = spies->rawArgs(info.signal);
    QCOMPARE(args.size(), 4);
    QCOMPARE(args.at(0).toBool(), true);
    const CApplicationDataNew group = args.at(2).value<CApplicationDataNew>();
    QCOMPARE(group.appCode, QStringLiteral("g1"));
    QCOMPARE(group.nodeType, 1);
    // The group is its own common parent, and the child shares it, so both carry "g1".
    QCOMPARE(group.commonParentId, QStringLiteral("g1"));
    // The body sets "remind" on the child only; the group takes it over from there.
    QCOMPARE(group.remind, true);
    QCOMPARE(group.children.size(), 1);
    QCOMPARE(group.children.at(0).appCode, QStringLiteral("a1"));
    QCOMPARE(group.children.at(0).commonParentId, QStringLiteral("g1"));
    // The child is placed at level 2, one below the level 1 that an entry read from the top of
    // "groupInfo" has.
    QCOMPARE(group.children.at(0).level, 2);
}

void TestAppCenterChanges::hostile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");

    // 1 << 20 characters, used as a code, as an order and as a name inside the reply.
    const QString huge(1 << 20, QLatin1Char('c'));
    // Joined from pieces, since a C string would stop at the NUL in the middle and lose the last
    // part.
    const QString odd
        = QStringLiteral("../'; DROP TABLE apps;--") + QChar(0) + QStringLiteral("/..");
    QTest::newRow("addApp, a code of 1 MB kept")
        << int(AddApp) << huge << QByteArray(R"({"code":"0"})") << true;
    QTest::newRow("removeApp, quotes, NUL and dots kept")
        << int(RemoveApp) << odd << QByteArray(R"({"code":"0"})") << true;
    QTest::newRow("savePopularAppList, an order of 1 MB kept")
        << int(Save) << huge << QByteArray(R"({"code":0})") << true;
    // The code is "0", yet a groupInfo of the wrong type makes the whole call a failure. The
    // caller must not take that for proof that the service did not add the application.
    QTest::newRow("addApp, groupInfo an array")
        << int(AddApp) << "a1" << QByteArray(R"({"code":"0","groupInfo":[{"id":"g"}]})") << false;
    QTest::newRow("addApp, groupInfo a text")
        << int(AddApp) << "a1" << QByteArray(R"({"code":"0","groupInfo":"g"})") << false;
    // The same place where addedGroup() reads an object; an array there fails the reply.
    QTest::newRow("addApp, a group's child an array")
        << int(AddApp) << "a1"
        << QByteArray(R"({"code":"0","groupInfo":{"type":"1","child":[{"appCode":"x"}]}})")
        << false;
    QTest::newRow("addApp, a name of 1 MB in the group kept")
        << int(AddApp) << "a1"
        << QByteArray(R"({"code":"0","groupInfo":{"name":")" + huge.toLatin1() + R"("}})") << true;
}

void TestAppCenterChanges::hostile()
{
    QFETCH(int, operation);
    QFETCH(QString, code);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation), code);
    m_harness.script(info.url, FakeReply::json(body));
    const auto spies = m_harness.run(info.start);
    QCOMPARE(spies->total(), 1);
    const QList<QVariant> args = spies->rawArgs(info.signal);
    QCOMPARE(args.value(0).toBool(), success);
    // The value comes back at full length and with its NUL; for the save it is the role that comes
    // back.
    QCOMPARE(args.value(1).toString(), operation == Save ? kRole : code);
    QCOMPARE(m_harness.monitor().businessErrors().size(), success ? 0 : 1);
    // The value reaches the service whole.
    const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
    QCOMPARE(requests.size(), 1);
    // Enough for the operations that have rows here, addApp, removeApp and the save. The popular
    // pair sends appCode and would need a key of its own.
    const QByteArray key = operation == Save ? "sortList" : "code";
    const QUrlQuery form(QString::fromLatin1(requests.at(0).body));
    // FullyDecoded turns every escape back, the NUL's included, so the comparison is with the
    // value as the caller gave it.
    QCOMPARE(form.queryItemValue(key, QUrl::FullyDecoded), code);
    // Picks the row with the huge name by the size of its reply: the JSON around the name makes it
    // longer than 1 << 20 bytes, while the row with the huge code gets a short reply.
    if (operation == AddApp && success && body.size() > (1 << 20))
        QCOMPARE(args.at(2).value<CApplicationDataNew>().name.size(), 1 << 20);
}

void TestAppCenterChanges::outcomes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AppCenterOutcome>("outcome");

    for (int operation = AddApp; operation <= Save; ++operation) {
        const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation));
        const QString prefix = QString::fromLatin1(kChangeNames[operation]) + QStringLiteral(", ");
        // The base for the copies below; the success reply has no groupInfo, as in requests().
        AppCenterOutcome success;
        success.reply = QStringLiteral("json");
        success.body = R"({"code":"0"})";
        success.signal = info.signal;
        success.args = info.success;
        QTest::newRow(qPrintable(prefix + "success")) << operation << success;

        // The adds answer their caller before telling the monitor, the
        // others tell the monitor first.
        const bool signalFirst = operation == AddApp || operation == AddPopular;
        // Sets the order of signal and monitor as well, and the refused case copies it, so both
        // check who is told first.
        AppCenterOutcome notJson = success;
        notJson.body = "<html>busy</html>";
        notJson.args = info.failure;
        notJson.businessError = true;
        notJson.signalBeforeError = signalFirst;
        QTest::newRow(qPrintable(prefix + "not JSON")) << operation << notJson;

        // Differs from notJson in that the body can be read, so there is a code to record: "3"
        // must appear as resCode.
        AppCenterOutcome refused = notJson;
        refused.body = R"({"code":"3","desc":"no"})";
        refused.resCode = QStringLiteral("3");
        QTest::newRow(qPrintable(prefix + "a business code")) << operation << refused;

        // A time-out gives the operation's own signal, the popular ones too,
        // and the business error of a reply without status.
        for (const auto &row : AppCenterOutcomes::statusRows(info.signal, info.failure, true, true,
                                                             true, signalFirst))
            QTest::newRow(qPrintable(prefix + row.first)) << operation << row.second;
    }
}

void TestAppCenterChanges::outcomes()
{
    QFETCH(int, operation);
    QFETCH(AppCenterOutcome, outcome);
    const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation));
    // The default start is used, as the rows expect its code "a1" and its numbers.
    m_harness.checkOutcome(info.url, info.start, outcome);
}

void TestAppCenterChanges::inProduction()
{
    // Must precede changeOperationInfo(), which asks for the url on each call.
    m_harness.enterProduction();
    for (int operation = AddApp; operation <= Save; ++operation) {
        const ChangeOperationInfo info = changeOperationInfo(ChangeOperation(operation));
        QVERIFY(info.url.startsWith(QLatin1String("https://")));
        m_harness.script(info.url, FakeReply::json(R"({"code":"0"})"));
        const auto spies = m_harness.run(info.start);
        QCOMPARE(spies->args(info.signal), info.success);
        const QList<FakeRequest> requests = m_harness.requestsTo(info.url);
        QCOMPARE(requests.size(), 1);
        // The url and the request that arrived are checked separately, so both must be https.
        QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    }
}

// The moc output is included after the class because Q_OBJECT is used in a .cpp file and the
// generated code needs the full definition.
TOVANE_TEST_MAIN(TestAppCenterChanges, QCoreApplication)
#include "tst_appcenter_changes.moc"
