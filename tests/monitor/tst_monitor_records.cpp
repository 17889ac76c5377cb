// The monitor's records: their line and JSON forms, the custom record of a
// failed request, separators inside values and the masking of secrets.
#include "core/networkinterfaceinfo.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "monitor/sysdatarecord.h"

#include "testmain.h"

#include <QRegularExpression>

namespace {

// Reads the name as the text before the first colon of an entry, so it works even on an entry
// whose value broke the name:value:type form. The order of the entries is kept, which lets the
// tests check layout as well as presence.
QStringList fieldNames(const MonitorRecord &record)
{
    QStringList names;
    for (const QString &entry : record.fields)
        names.append(entry.section(QLatin1Char(':'), 0, 0));
    return names;
}

// Finds the first entry with this name that splits into exactly three parts at its colons, and
// decodes the middle one. An absent entry, or one whose value let a raw colon through, gives
// "<missing>", so a comparison fails with a readable text instead of an empty string that might
// match by chance.
QString fieldValue(const MonitorRecord &record, const QString &name)
{
    for (const QString &entry : record.fields) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // The size check comes first, so at(0) and at(1) stay in range. The conversion to Latin-1
        // loses nothing for a percent-encoded value, which is plain ASCII.
        if (parts.size() == 3 && parts.at(0) == name)
            return QUrl::fromPercentEncoding(parts.at(1).toLatin1());
    }
    return QStringLiteral("<missing>");
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: such a slot fills the
// table, and the slot of the same name without the suffix runs once for each row.
class TestMonitorRecords : public QObject
{
    Q_OBJECT

private slots:
    void freshHttpRecordLine();
    void monitorRecordLine();
    void entryValueIsPercentEncoded();
    void customRecordOfFailedRequest_data();
    void customRecordOfFailedRequest();
    void businessErrorDefaults();
    void separatorsInsideValues_data();
    void separatorsInsideValues();
    void redaction_data();
    void redaction();
    void bodyRedaction_data();
    void bodyRedaction();
    void loggedBodyIsShortAndRedacted();
    void customRecordKeepsLayoutWhenRedacted();
    void lanAdapterAddress_data();
    void lanAdapterAddress();
    void firstAdapterHardwareAddress();
};

void TestMonitorRecords::freshHttpRecordLine()
{
    const HttpMonitorRecord record;
    // The begin time is set by construction alone: 17 digits, of the same shape as the id
    // 20260101120000123 used in the next test.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}$")).match(record.beginTime).hasMatch());
    // Eight bars after the time mean nine columns. The empty ones are still written, so a reader
    // can go by position.
    QCOMPARE(record.toLine(), record.beginTime + QStringLiteral("||||||||"));
    QVERIFY(record.url.isEmpty() && record.requestBody.isEmpty() && record.resultCode.isEmpty());
}

void TestMonitorRecords::monitorRecordLine()
{
    MonitorRecord record;
    record.id = QStringLiteral("20260101120000123");
    record.category = QStringLiteral("biz");
    record.kind = QStringLiteral("DBCheck");
    // Without entries the last bar stays, so the line still has four columns and the fourth is
    // empty.
    QCOMPARE(record.toLine(), QStringLiteral("20260101120000123|biz|DBCheck|"));

    record.addField(QStringLiteral("KE"), QStringLiteral("u1"), QStringLiteral("S"));
    record.addNumberField(QStringLiteral("Length"), 42, QStringLiteral("D"));
    // Entries share the fourth column and are joined by #$#, with no separator after the last one.
    // Each one is name:value:type, and the number 42 is written as decimal text.
    QCOMPARE(record.toLine(),
             QStringLiteral("20260101120000123|biz|DBCheck|KE:u1:S#$#Length:42:D"));
}

// A value may hold the characters that build the line, so they have to be encoded before the entry
// is put together.
void TestMonitorRecords::entryValueIsPercentEncoded()
{
    MonitorRecord record;
    record.addField(QStringLiteral("Url"), QStringLiteral("https://h.test:8080/a b|c"),
                    QStringLiteral("S"));
    const QString entry = record.fields.constFirst();
    // Traced through: each colon becomes %3A, each slash %2F, the space %20 and the bar %7C. The
    // only raw colons left are the two around the value.
    QCOMPARE(entry, QStringLiteral("Url:https%3A%2F%2Fh.test%3A8080%2Fa%20b%7Cc:S"));
    // Three parts is what fieldValue relies on to tell the value from the name and the type.
    QCOMPARE(entry.split(QLatin1Char(':')).size(), 3);
    // UTF-8 bytes, unreserved characters kept.
    record.fields.clear();
    record.addField(QStringLiteral("E"), QStringLiteral("中-._~"), QStringLiteral("S"));
    // The Chinese character is three bytes in UTF-8, E4 B8 AD, and each byte gets its own escape
    // in upper-case hex. The four marks after it pass through as they are.
    QCOMPARE(record.fields.constFirst(), QStringLiteral("E:%E4%B8%AD-._~:S"));
}

// Each row sets the three codes a sample can carry and lists the entries expected after the six
// fixed ones. The kind of failure decides the names of the extra pair, or that there is none.
void TestMonitorRecords::customRecordOfFailedRequest_data()
{
    QTest::addColumn<QString>("statusCode");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("resultCode");
    QTest::addColumn<QStringList>("extraFields");

    QTest::newRow("404 without error code") << "404"
                                            << ""
                                            << "" << QStringList { "ErrorCode", "ErrorInfo" };
    // A request that never got an HTTP answer: the status is 0 and the error code 5 is there,
    // which gives the same pair as an HTTP error.
    QTest::newRow("network error") << "0"
                                   << "5"
                                   << "" << QStringList { "ErrorCode", "ErrorInfo" };
    // HTTP itself succeeded here, so the result code 20001 of the service is what marks the
    // failure, and the pair has other names.
    QTest::newRow("business result") << "200"
                                     << ""
                                     << "20001" << QStringList { "ResCode", "ErrorString" };
    QTest::newRow("nothing failed") << ""
                                    << ""
                                    << "" << QStringList {};
    // A status that can't be read as a number does not count as a failure, so no pair is added.
    QTest::newRow("status not a number") << "abc"
                                         << ""
                                         << "" << QStringList {};
}

void TestMonitorRecords::customRecordOfFailedRequest()
{
    QFETCH(QString, statusCode);
    QFETCH(QString, errorCode);
    QFETCH(QString, resultCode);
    QFETCH(QStringList, extraFields);

    HttpMonitorRecord sample;
    sample.url = QStringLiteral("https://h.test/api");
    sample.statusCode = statusCode;
    sample.errorCode = errorCode;
    sample.resultCode = resultCode;
    // The error text is set for every row, also for those where nothing failed. This shows that
    // the codes, not the text, decide whether the extra pair is written.
    sample.errorText = QStringLiteral("went wrong");
    sample.length = QStringLiteral("17");
    sample.requestBody = QStringLiteral("a=1");

    const MonitorRecord record = makeHttpCustomRecord(sample, QStringLiteral("user7"));
    // The custom record takes over the begin time of the request as its id, which ties the two
    // records together.
    QCOMPARE(record.id, sample.beginTime);
    QCOMPARE(record.category, QStringLiteral("biz"));
    QCOMPARE(record.kind, QStringLiteral("HttpCustom"));
    const QStringList base { "KE", "Url", "BeginTime", "Length", "StatusCode", "RequestBody" };
    // Compares names and order at once: the six base entries come first in every case, and the
    // extra pair may only follow them.
    QCOMPARE(fieldNames(record), base + extraFields);
    QCOMPARE(record.fields.at(0), QStringLiteral("KE:user7:S"));
    // The begin time is digits only, so percent-encoding leaves it unchanged and it can be
    // compared as raw text.
    QCOMPARE(record.fields.at(2), QStringLiteral("BeginTime:") + sample.beginTime + ":T");
    QCOMPARE(record.fields.at(3), QStringLiteral("Length:17:D"));
    // The second name of the pair, ErrorInfo or ErrorString, carries the error text. The guard
    // keeps at(1) in range for the rows with an empty list.
    if (!extraFields.isEmpty())
        QCOMPARE(fieldValue(record, extraFields.at(1)), QStringLiteral("went wrong"));
}

void TestMonitorRecords::businessErrorDefaults()
{
    const BusinessErrorRecord record;
    // The value is const on purpose: reading a missing key from a const Json::Value gives null,
    // while on a non-const one it would add the key and spoil the count of members below.
    const Json::Value json = record.toJson();
    QVERIFY(json["cost"].isInt());
    QCOMPARE(json["cost"].asInt(), 0);
    QVERIFY(json["status"].isInt());
    QCOMPARE(json["status"].asInt(), 3);
    QVERIFY(json["errorType"].isString());
    // The error type looks like a number but is JSON text, unlike cost and status, which must be
    // integers.
    QCOMPARE(QString::fromStdString(json["errorType"].asString()), QStringLiteral("1"));
    // Three members checked above and seven in the loop below make ten, so a member added to the
    // JSON form fails here until the test knows it.
    QCOMPARE(json.size(), 10u);
    for (const char *key : { "logTime", "module", "activityName", "errorInterface", "errorCode",
                             "errorDetail", "kabo_trace_id" })
        QVERIFY2(json[key].isString(), key);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}$"))
                .match(QString::fromStdString(json["logTime"].asString()))
                .hasMatch());
    // The line has ten columns and nine bars. Counted from 0, cost is column 6, status column 7
    // and the error type column 9; the empty ones keep their place.
    QCOMPARE(record.toLine(), record.logTime + QStringLiteral("||||||0|3||1"));
}

// A separator in a raw column would shift the columns after it or split the record. The second
// column of the table is the value as it must look once written raw.
void TestMonitorRecords::separatorsInsideValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("joined");

    QTest::newRow("field separator") << "a|b"
                                     << "a b";
    QTest::newRow("record separator") << "a#@#b"
                                      << "a b";
    QTest::newRow("list separator") << "a#$#b"
                                    << "a b";
    // Four separators in a row, bar, #@#, bar and #$#, give four spaces: each whole separator
    // becomes one space, whatever its length.
    QTest::newRow("all of them") << "|#@#|#$#"
                                 << "    ";
    // Only the complete separators are replaced. A hash, at sign or dollar on its own is ordinary
    // text.
    QTest::newRow("lone hash kept") << "#1 @2 $3"
                                    << "#1 @2 $3";
}

void TestMonitorRecords::separatorsInsideValues()
{
    QFETCH(QString, value);
    QFETCH(QString, joined);

    HttpMonitorRecord sample;
    sample.beginTime = QStringLiteral("t");
    sample.errorText = value;
    // The error text is column 7 counted from 0, so seven bars stand before it and one after it.
    QCOMPARE(sample.toLine(), QStringLiteral("t|||||||") + joined + QStringLiteral("|"));
    // The count of bars must be the same as for an empty record, whatever the value holds.
    QCOMPARE(sample.toLine().count(QLatin1Char('|')), 8);

    BusinessErrorRecord error;
    error.logTime = QStringLiteral("t");
    error.errorDetail = value;
    // The detail is column 5 counted from 0. QStringList::value returns an empty string when there
    // are too few columns, so a short line fails the comparison rather than an index check.
    QCOMPARE(error.toLine().split(QLatin1Char('|')).value(5), joined);
    QCOMPARE(error.toLine().count(QLatin1Char('|')), 9);

    MonitorRecord record;
    record.id = value;
    record.category = QStringLiteral("biz");
    record.kind = QStringLiteral("k");
    record.addField(QStringLiteral("V"), value, QStringLiteral("S"));
    // The id is a raw field; an entry's value travels percent-encoded, unchanged.
    QCOMPARE(record.toLine().section(QLatin1Char('|'), 0, 0), joined);
    // In contrast to the raw id, the entry gives back the exact original after decoding,
    // separators included.
    QCOMPARE(fieldValue(record, QStringLiteral("V")), value);
    QCOMPARE(record.toLine().count(QLatin1Char('|')), 3);
}

// The third column of the table chooses the function: redactUrl when isUrl is true, redactFormBody
// otherwise. Only the value of a field is masked; its name, the order and the other fields stay.
void TestMonitorRecords::redaction_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("isUrl");
    QTest::addColumn<QString>("expected");

    QTest::newRow("password field")
        << "user=bob&password=s3cret" << false << "user=bob&password=***";
    QTest::newRow("any letter case") << "PassWord=x&A=1" << false << "PassWord=***&A=1";
    // A name counts as secret when a secret word is just a part of it, so newPwd and userPasswd
    // are masked as well.
    QTest::newRow("names containing the words")
        << "newPwd=1&userPasswd=2&smsCode=3&verifyCode=4&captchaText=5" << false
        << "newPwd=***&userPasswd=***&smsCode=***&verifyCode=***&captchaText=***";
    QTest::newRow("keys and tickets")
        << "client_secret=1&access_token=2&st_ticket=3&imAuthId=4&x_signature=5" << false
        << "client_secret=***&access_token=***&st_ticket=***&imAuthId=***&x_signature=***";
    // The key of a meeting room lets anyone holding it in.
    QTest::newRow("room key") << "meetingId=m1&roomKey=k1&version=1" << false
                              << "meetingId=m1&roomKey=***&version=1";
    // %77 is the letter w, so the decoded name is password. The match is made on the decoded name,
    // but the name is written back in its encoded form.
    QTest::newRow("encoded name") << "pass%77ord=x&b=2" << false << "pass%77ord=***&b=2";
    // An empty value gets the mask too, so the output doesn't tell whether there was one.
    QTest::newRow("empty secret value") << "token=&b=2" << false << "token=***&b=2";
    // The word password is a value here, not a name, and values play no part in the decision.
    QTest::newRow("non-secret untouched")
        << "name=alice&page=2&q=password" << false << "name=alice&page=2&q=password";
    // The form function leaves JSON alone. Bodies that may be either go through redactBody, tested
    // further down.
    QTest::newRow("not a form") << "{\"password\":\"x\"}" << false << "{\"password\":\"x\"}";
    QTest::newRow("empty body") << "" << false << "";
    // Path, other parameters and the fragment after the hash must come through unchanged around
    // the masked value.
    QTest::newRow("url query") << "https://h.test/a/b?user=1&Token=abc&page=2#top" << true
                               << "https://h.test/a/b?user=1&Token=***&page=2#top";
    // A secret word in the path is not a parameter and has no value to mask.
    QTest::newRow("url without query")
        << "https://h.test/password/reset" << true << "https://h.test/password/reset";
    QTest::newRow("url non-secret query")
        << "https://h.test/a?id=5" << true << "https://h.test/a?id=5";
}

void TestMonitorRecords::redaction()
{
    QFETCH(QString, input);
    QFETCH(bool, isUrl);
    QFETCH(QString, expected);
    QCOMPARE(isUrl ? MonitorPrivacy::redactUrl(input) : MonitorPrivacy::redactFormBody(input),
             expected);
}

// redactBody takes JSON as well as forms. The expected JSON is compact with its members sorted by
// name, since masking parses and rewrites the text.
void TestMonitorRecords::bodyRedaction_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // The search goes down through objects and arrays. The number 7 turns into the string "***",
    // so the type of a masked member may change, and list comes before operationCode after the
    // rewrite.
    QTest::newRow("JSON members at any depth")
        << R"({"a":1,"encryptPassword":"x","inner":{"operationCode":7,"list":[{"regFileData":"p"}]}})"
        << R"({"a":1,"encryptPassword":"***","inner":{"list":[{"regFileData":"***"}],"operationCode":"***"}})";
    QTest::newRow("JSON array at the top") << R"([{"verifyCode":"1"}])" << R"([{"verifyCode":"***"}])";
    // With nothing to mask, the original text is returned rather than the rewritten one, so its
    // spaces and line ends survive.
    QTest::newRow("JSON without secrets stays as written")
        << "{\n   \"b\" : 1\n}\n" << "{\n   \"b\" : 1\n}\n";
    QTest::newRow("not JSON after all") << "{password=1" << "{password=1";
    QTest::newRow("form with the account words")
        << "operationCode=1&regFileData=2&userId=3" << "operationCode=***&regFileData=***&userId=3";
    // "key" is a secret by itself; words that merely hold it are not.
    QTest::newRow("JSON keys")
        << R"({"key":"k","appKey":"a","apiKey":"p","keyword":"w","monkey":1,"Cookie":"c"})"
        << R"({"Cookie":"***","apiKey":"***","appKey":"***","key":"***","keyword":"w","monkey":1})";
    // A form keeps its own field order, unlike rewritten JSON, as this row shows with AppKey
    // between the others.
    QTest::newRow("form keys") << "key=1&keyword=2&AppKey=3&accessKey=4"
                               << "key=***&keyword=2&AppKey=***&accessKey=***";
}

void TestMonitorRecords::bodyRedaction()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(MonitorPrivacy::redactBody(input), expected);
}

void TestMonitorRecords::loggedBodyIsShortAndRedacted()
{
    // Short: redacted, otherwise as it is.
    const QString shortBody = QString::fromLatin1(R"({"code":1,"ticket":"ST-1"})");
    const QString shortLogged = QString::fromLatin1(R"({"code":1,"ticket":"***"})");
    QCOMPARE(MonitorPrivacy::loggedBody(shortBody), shortLogged);
    // Long: redacted first (a secret beyond the prefix is gone too), then cut.
    const QString padding(100000, QLatin1Char('x'));
    // The secret sits behind 100000 filler characters. Cutting first would leave broken JSON that
    // could no longer be parsed for masking.
    const QString body = QString::fromLatin1(R"({"a":"%1","password":"pw-late"})").arg(padding);
    const QString head = QString::fromLatin1(R"({"a":"xxx)");
    const QString logged = MonitorPrivacy::loggedBody(body);
    QVERIFY(logged.startsWith(head));
    // The 64 extra characters leave room for the note appended after the cut.
    QVERIFY(logged.size() < MonitorPrivacy::kLoggedBodyChars + 64);
    // The note counts the redacted text: pw-late has 7 characters and its mask 3, so the total is
    // 4 less than the size of the body.
    QVERIFY(logged.endsWith(QStringLiteral("(%1 characters in all)").arg(body.size() - 4)));
    QVERIFY(!logged.contains(QLatin1String("pw-late")));
    // A character of two units across the cut goes whole, never half of it.
    const QString filler(MonitorPrivacy::kLoggedBodyChars - 1, QLatin1Char('x'));
    const QString faceAcross
        = MonitorPrivacy::loggedBody(filler + QStringLiteral("\U0001F600") + QStringLiteral("yy"));
    QVERIFY2(faceAcross.startsWith(filler + QStringLiteral("...(")),
             qPrintable(faceAcross.mid(filler.size() - 2, 8).toHtmlEscaped()));
    // The overload for raw bytes masks in the same way, here with a form instead of JSON.
    QCOMPARE(MonitorPrivacy::loggedBody(QByteArray("token=t&x=1")),
             QStringLiteral("token=***&x=1"));
}

// Follows secrets from the sample through makeHttpCustomRecord to the finished line: masking must
// change values only, never the names or number of entries.
void TestMonitorRecords::customRecordKeepsLayoutWhenRedacted()
{
    HttpMonitorRecord sample;
    sample.url = QStringLiteral("https://h.test/login?ticket=ST-1&lang=zh");
    sample.statusCode = QStringLiteral("500");
    sample.requestBody = QStringLiteral("account=bob&password=hunter2&smsCode=123456");
    const MonitorRecord record = makeHttpCustomRecord(sample, QStringLiteral("u"));

    QCOMPARE(fieldNames(record),
             (QStringList { "KE", "Url", "BeginTime", "Length", "StatusCode", "RequestBody",
                            "ErrorCode", "ErrorInfo" }));
    QCOMPARE(fieldValue(record, QStringLiteral("Url")),
             QStringLiteral("https://h.test/login?ticket=***&lang=zh"));
    QCOMPARE(fieldValue(record, QStringLiteral("RequestBody")),
             QStringLiteral("account=bob&password=***&smsCode=***"));
    const QString line = record.toLine();
    // Searching the encoded line is enough, since letters, digits and the hyphen are not changed
    // by percent-encoding: a leaked value would appear literally.
    QVERIFY(!line.contains(QLatin1String("hunter2")));
    QVERIFY(!line.contains(QLatin1String("123456")));
    QVERIFY(!line.contains(QLatin1String("ST-1")));
    // The caller's own copy keeps its values.
    QVERIFY(sample.requestBody.contains(QLatin1String("hunter2")));
}

// The names decide whether there is an answer at all; the address is then taken from the whole
// list, not from the adapter that matched.
void TestMonitorRecords::lanAdapterAddress_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");

    const QStringList host { "127.0.0.1", "fe80::1", "192.168.7.9", "10.0.0.2" };
    QTest::newRow("linux names") << QStringList { "lo", "eth0", "wlan0" } << host << "";
    QTest::newRow("english adapter")
        << QStringList { "lo", "Local Area Connection" } << host << "192.168.7.9";
    QTest::newRow("chinese adapter") << QStringList { "本地连接" } << host << "192.168.7.9";
    // A number added to the known name makes it another adapter, so even the usable addresses in
    // the list give an empty result.
    QTest::newRow("name must match exactly")
        << QStringList { "Local Area Connection 2" } << host << "";
    QTest::newRow("only loopback and IPv6")
        << QStringList { "Local Area Connection" } << QStringList { "127.0.0.1", "::1" } << "";
}

void TestMonitorRecords::lanAdapterAddress()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, addresses);
    QList<QHostAddress> hostAddresses;
    for (const QString &address : addresses)
        hostAddresses.append(QHostAddress(address));
    QTEST(lanAdapterIp(names, hostAddresses), "expected");
}

void TestMonitorRecords::firstAdapterHardwareAddress()
{
    // This entry has a hardware address but is never marked valid. It comes first in the list so
    // that a search looking only at the address would pick it.
    NetworkInterfaceInfo invalid;
    invalid.name = QStringLiteral("x");
    invalid.hardwareAddress = QStringLiteral("00:00:00:00:00:01");
    // Valid but without a hardware address, as for the loopback adapter.
    NetworkInterfaceInfo noAddress;
    noAddress.valid = true;
    noAddress.name = QStringLiteral("lo");
    NetworkInterfaceInfo eth;
    eth.valid = true;
    eth.name = QStringLiteral("eth0");
    eth.hardwareAddress = QStringLiteral("52:54:00:12:34:56");
    // Both conditions must hold, so the search passes over two entries and stops at the third.
    QCOMPARE(firstAdapterMac({ invalid, noAddress, eth }), eth.hardwareAddress);
    // With no suitable adapter the result is an empty string.
    QCOMPARE(firstAdapterMac({ invalid, noAddress }), QString());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
TOVANE_TEST_MAIN(TestMonitorRecords, QCoreApplication)
#include "tst_monitor_records.moc"
