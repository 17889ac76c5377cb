// The five monitor bodies byte for byte, their signs, and the masking of
// mobile numbers. Expected signs are computed here from the rule (MD5 of the
// report text's Latin-1 bytes followed by the salt), not by the program.
#include "monitor/monitorbodies.h"

#include "testmain.h"

#include <QCryptographicHash>

#include <json/writer.h>

namespace {

// The body builders take the salt as an argument, so these tests need no settings file. A fixed
// text is enough, as the expected signs are computed from the same constant.
const QString kSalt = QStringLiteral("Tst0Salt9");

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Takes the text before percent-encoding. The tests pass lines with plain "|" and "#@#", while the
// body carries "%7C" and "%23%40%23", so a sign computed over the encoded form would not match.
QString expectedSign(const QString &text)
{
    return md5(text.toLatin1() + kSalt.toLatin1());
}

// pipes(2, false) gives "||" and pipes(2, true) gives "%7C%7C". Both forms are needed because the
// sign covers the plain text and the body holds the encoded one.
QString pipes(int count, bool encoded)
{
    return encoded ? QStringLiteral("%7C").repeated(count) : QString(count, QLatin1Char('|'));
}

// appId "A", userId "u", the 21 others empty.
SysDataRecord smallSysData()
{
    SysDataRecord sys;
    sys.appId = QStringLiteral("A");
    sys.userId = QStringLiteral("u");
    return sys;
}

// 23 fields take 22 separators. Twelve of them put "u" at index 12 behind appId at index 0, and
// ten more close the line for the ten empty fields after it. A field added to or moved in
// SysDataRecord changes these counts.
const QString kSysLine = QStringLiteral("A") + pipes(12, false) + "u" + pipes(10, false);
// Ends in "&" because it is a prefix for the next form part. The test of the system data body
// spells the part out itself, since there only the sign follows.
const QString kSysPart
    = QStringLiteral("sys_data=A") + pipes(12, true) + "u" + pipes(10, true) + "&";

// jsoncpp marks StyledWriter as deprecated, so the warning is switched off for these two
// statements only and restored after them. The writer sorts members by key, indents by three
// spaces and ends the text with a line feed, and the expected document below is built on exactly
// that layout.
std::string styled(const Json::Value &value)
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    Json::StyledWriter writer;
    return writer.write(value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test of its own but supplies the rows for the slot of the same name. No state is shared, as
// each test builds its own records.
class TestMonitorBodies : public QObject
{
    Q_OBJECT

private slots:
    void performanceBody();
    void emptyRunPartSignsSaltAlone();
    void customBody();
    void crashBody();
    void crashLineOfEmptyTexts();
    void sysDataBody();
    void businessErrorBody();
    void businessErrorLines();
    void signOfNonLatin1Text();
    void mobileNumberMasking_data();
    void mobileNumberMasking();
    void encodedLineSize();
};

void TestMonitorBodies::performanceBody()
{
    PerfBatch batch;
    RunRecord run;
    run.sampleTime = QStringLiteral("s");
    run.startTime = QStringLiteral("b");
    run.cpuUsage = QStringLiteral("3");
    batch.runs.append(run);
    HttpMonitorRecord sample;
    sample.beginTime = QStringLiteral("t");
    sample.url = QStringLiteral("https://h.test/a?b=1");
    sample.statusCode = QStringLiteral("200");
    batch.http.append(sample);
    batch.http.append(sample);
    PerfRecord perf;
    // Indexes 0 and 5 show that the position in texts is the position in the line: "p", five
    // separators, then "q".
    perf.texts[0] = QStringLiteral("p");
    perf.texts[5] = QStringLiteral("q");
    batch.perf.append(perf);

    // Seven fields with six separators. The three values set above land at indexes 0, 1 and 4, and
    // the fields left empty keep their place.
    const QString runLine = QStringLiteral("s|b|||3||");
    // This is the sample's line without its begin time, encoded once as part of the whole line. It
    // is used twice below, because the batch holds the same sample twice and equal samples are not
    // merged.
    const QString httpLine
        = QStringLiteral("https%3A%2F%2Fh.test%2Fa%3Fb%3D1%7C%7C200") + pipes(5, true);
    const QString expected = kSysPart + "run_data=s%7Cb%7C%7C%7C3%7C%7C" + "&http_data=t%7C"
        + httpLine + "%23%40%23t%7C" + httpLine + "&perf_data=p%7C%7C%7C%7C%7Cq"
        + "&sign=" + expectedSign(runLine);
    QCOMPARE(MonitorBodies::perfBody(smallSysData(), batch, kSalt), expected);
    // The http and perf parts are not signed.
    PerfBatch other = batch;
    other.http.clear();
    other.perf.clear();
    QCOMPARE(MonitorBodies::signOfBody(MonitorBodies::perfBody(smallSysData(), other, kSalt)),
             expectedSign(runLine));
}

void TestMonitorBodies::emptyRunPartSignsSaltAlone()
{
    // A batch without records still yields all of its part names with empty values. The signed
    // text is then empty, so the digest input is the salt alone. The logger does post such bodies,
    // so this form has to stay stable.
    const QString body = MonitorBodies::perfBody(smallSysData(), PerfBatch(), kSalt);
    QCOMPARE(body, kSysPart + "run_data=&http_data=&perf_data=&sign=" + md5(kSalt.toLatin1()));
}

void TestMonitorBodies::customBody()
{
    CustomBatch batch;
    MonitorRecord first;
    first.id = QStringLiteral("t");
    first.category = QStringLiteral("biz");
    first.kind = QStringLiteral("HttpCustom");
    batch.records.append(first);
    MonitorRecord second = first;
    // The value holds a ":", which also separates a field's name, value and type, so it is encoded
    // before the field is joined. The line, and with it the sign, has "x%3Ay". Encoding the whole
    // line for the body then turns this into "x%253Ay".
    second.addField(QStringLiteral("Url"), QStringLiteral("x:y"), QStringLiteral("S"));
    batch.records.append(second);

    const QString custom = QStringLiteral("t|biz|HttpCustom|#@#t|biz|HttpCustom|Url:x%3Ay:S");
    const QString expected = kSysPart
        + "custom_data=t%7Cbiz%7CHttpCustom%7C%23%40%23t%7Cbiz%7CHttpCustom%7CUrl%3Ax%253Ay%3AS"
        + "&sign=" + expectedSign(custom);
    QCOMPARE(MonitorBodies::customBody(smallSysData(), batch, kSalt), expected);
}

void TestMonitorBodies::crashBody()
{
    CrashRecord crash;
    crash.head = QStringLiteral("boom");
    crash.detail = QStringLiteral("ab?");
    // The number is set, yet the expected line has no 7 in it: this member does not reach the
    // body.
    crash.number = 7;
    // Standard Base64 of "ab?" is "YWI/" ("/" is then percent-encoded).
    const QString line = QStringLiteral("boom|YWI/|") + pipes(15, false);
    const QString expected = kSysPart + "crash_data=boom%7CYWI%2F%7C" + pipes(15, true)
        + "&sign=" + expectedSign(line);
    QCOMPARE(MonitorBodies::crashBody(smallSysData(), crash, kSalt), expected);
}

void TestMonitorBodies::crashLineOfEmptyTexts()
{
    // Eighteen empty fields leave 17 separators. buildCrashData returns only the crash part and
    // its sign, without the system data that crashBody puts in front.
    QCOMPARE(MonitorBodies::buildCrashData(CrashRecord(), kSalt),
             QStringLiteral("crash_data=") + pipes(17, true)
                 + "&sign=" + expectedSign(pipes(17, false)));
}

void TestMonitorBodies::sysDataBody()
{
    // Here the system data line is itself the signed text. In the performance, custom and crash
    // bodies it travels along unsigned.
    QCOMPARE(MonitorBodies::sysDataBody(smallSysData(), kSalt),
             QStringLiteral("sys_data=A") + pipes(12, true) + "u" + pipes(10, true)
                 + "&sign=" + expectedSign(kSysLine));
}

void TestMonitorBodies::businessErrorBody()
{
    BusinessErrorBatch batch;
    BusinessErrorRecord record;
    record.logTime = QStringLiteral("20260102030405006");
    record.module = QStringLiteral("version");
    record.activityName = QStringLiteral("Clientversioninterface");
    record.errorInterface = QStringLiteral("https://h.test/v");
    record.errorCode = QStringLiteral("lumex-version-20001");
    record.errorDetail = QStringLiteral("bad [x]??");
    record.cost = 12;
    batch.records.append(record);

    // Members stand in key order. The record above does not set errorType, kabo_trace_id or
    // status, so "1", the empty text and 3 are its defaults. cost is written as a number, not as a
    // text. The last line feed belongs to the encoded bytes.
    const QByteArray array = "[\n"
                             "   {\n"
                             "      \"activityName\" : \"Clientversioninterface\",\n"
                             "      \"cost\" : 12,\n"
                             "      \"errorCode\" : \"lumex-version-20001\",\n"
                             "      \"errorDetail\" : \"bad [x]??\",\n"
                             "      \"errorInterface\" : \"https://h.test/v\",\n"
                             "      \"errorType\" : \"1\",\n"
                             "      \"kabo_trace_id\" : \"\",\n"
                             "      \"logTime\" : \"20260102030405006\",\n"
                             "      \"module\" : \"version\",\n"
                             "      \"status\" : 3\n"
                             "   }\n"
                             "]\n";
    // The checks after this line test the sample data itself. Without padding and a character that
    // differs between the two alphabets, the final comparison could not tell URL-safe Base64 from
    // the standard kind.
    const QByteArray base64 = array.toBase64(QByteArray::Base64UrlEncoding);
    // Padding kept, URL-safe alphabet ("?" bytes give "_" and "-").
    QVERIFY(base64.endsWith('='));
    QVERIFY(base64.contains('_') || base64.contains('-'));
    QVERIFY(!base64.contains('+') && !base64.contains('/'));

    Json::Value sys(Json::objectValue);
    const SysDataRecord sysData = smallSysData();
    const QStringList keys = SysDataRecord::keys();
    const QStringList values = sysData.values();
    // keys() and values() are parallel lists, so the same index must mean the same field in both.
    for (int i = 0; i < keys.size(); ++i)
        sys[keys.at(i).toStdString()] = values.at(i).toStdString();
    // The object was written as a document of its own. To nest it, its final line feed is trimmed
    // and each further line is moved in by three spaces.
    const QString sysText = QString::fromStdString(styled(sys));
    // The document: the list first (key order), each member on its own line.
    const QString document = QStringLiteral("{\n   \"businessDataList\" : \"")
        + QString::fromLatin1(base64) + "\",\n   \"sysData\" : "
        + sysText.trimmed().replace(QLatin1String("\n"), QLatin1String("\n   ")) + "\n}\n";

    // Unlike the "|" lines of the other bodies, the document goes into the body without
    // percent-encoding, so the posted text and the signed text are the same.
    QCOMPARE(MonitorBodies::businessErrorBody(sysData, batch, kSalt),
             QStringLiteral("businessError_json_data=") + document
                 + "&sign=" + expectedSign(document));
}

void TestMonitorBodies::businessErrorLines()
{
    BusinessErrorBatch batch;
    BusinessErrorRecord record;
    record.logTime = QStringLiteral("t");
    batch.records << record << record;
    // Ten fields for each record. Only logTime is set; the 0, the 3 and the 1 are the defaults of
    // cost, status and errorType. The same record added twice gives two lines.
    const QString lines = QStringLiteral("t||||||0|3||1#@#t||||||0|3||1");
    QCOMPARE(MonitorBodies::buildBusinessErrorLines(batch, kSalt),
             QStringLiteral("businessError_data=") + QUrl::toPercentEncoding(lines)
                 + "&sign=" + expectedSign(lines));
}

void TestMonitorBodies::signOfNonLatin1Text()
{
    // "中" counts as "?" in the sign input, as it does in the posted bytes.
    QCOMPARE(MonitorBodies::sign(QStringLiteral("a中é"), kSalt),
             md5(QByteArray("a?\xe9") + kSalt.toLatin1()));

    BusinessErrorBatch batch;
    BusinessErrorRecord record;
    record.errorDetail = QStringLiteral("服务错误");
    batch.records.append(record);
    SysDataRecord sys = smallSysData();
    sys.producerName = QStringLiteral("厂商");
    const QString body = MonitorBodies::businessErrorBody(sys, batch, kSalt);
    const QByteArray posted = body.toLatin1();
    // Checks the sign as a receiver would: cut the document out of the posted bytes, add the salt
    // and compare the digests. The last "&sign=" is searched because the document is not encoded.
    // The 6 below is the length of that marker.
    const int signAt = posted.lastIndexOf("&sign=");
    const QByteArray document = posted.mid(int(strlen("businessError_json_data=")),
                                           signAt - int(strlen("businessError_json_data=")));
    QCOMPARE(QString::fromLatin1(posted.mid(signAt + 6)), md5(document + kSalt.toLatin1()));
}

void TestMonitorBodies::mobileNumberMasking_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("userId");
    // True where eleven stars must replace the number. In the other rows the digits have to arrive
    // unchanged: a run of twelve, or eleven that begin with 12, is not taken for a mobile number.
    QTest::addColumn<bool>("masked");

    QTest::newRow("eleven digits in a url") << "https://h.test/a?phone=13812345678&x=1"
                                            << "u" << true;
    QTest::newRow("twelve digits left alone") << "https://h.test/a?n=138123456789"
                                              << "u" << false;
    QTest::newRow("second digit 2 left alone") << "https://h.test/a?n=12812345678"
                                               << "u" << false;
    QTest::newRow("user id of that shape") << "https://h.test/a"
                                           << "15912345678" << true;
}

void TestMonitorBodies::mobileNumberMasking()
{
    QFETCH(QString, url);
    QFETCH(QString, userId);
    QFETCH(bool, masked);

    CustomBatch batch;
    batch.records.append(makeHttpCustomRecord(
        [&] {
            HttpMonitorRecord sample;
            sample.url = url;
            sample.statusCode = QStringLiteral("500");
            return sample;
        }(),
        userId));
    // The user id goes into both the system data and the custom record, so the last row puts the
    // number into two parts of the body, and both must be masked.
    SysDataRecord sys = smallSysData();
    sys.userId = userId;
    const QString body = MonitorBodies::customBody(sys, batch, kSalt);

    QVERIFY(!MonitorBodies::holdsMobileNumber(body));
    // Takes the text between the first "=" and the next "&", for example "138123456789". The row
    // without a query gives an empty text, but that row is masked and does not use it.
    const QString number = url.section(QLatin1Char('='), 1, 1).section(QLatin1Char('&'), 0, 0);
    if (masked) {
        QVERIFY(!body.contains(QLatin1String("13812345678")));
        QVERIFY(!body.contains(QLatin1String("15912345678")));
        // The stars are encoded once here. A mask put on before the field values are encoded would
        // show up as "%252A", so it must go onto the finished line.
        QVERIFY(body.contains(QStringLiteral("%2A").repeated(11)));
    } else {
        QVERIFY(body.contains(number));
    }
    // The sign covers the masked lines, so the service can check it.
    const QString custom = QUrl::fromPercentEncoding(
        body.section(QLatin1String("custom_data="), 1).section(QLatin1Char('&'), 0, 0).toLatin1());
    // One round of decoding gives the signed line. The field values inside it stay encoded, as
    // they were when the sign was made.
    QCOMPARE(MonitorBodies::signOfBody(body), expectedSign(custom));
    // The service's own test matches an unmasked number of that shape.
    QCOMPARE(MonitorBodies::holdsMobileNumber(QStringLiteral("a=13812345678&")), true);
    QCOMPARE(MonitorBodies::holdsMobileNumber(QStringLiteral("a=138123456789&")), false);
    // A sign is a digest: digits between its letters are no number.
    QCOMPARE(MonitorBodies::holdsMobileNumber(
                 QStringLiteral("a=1&sign=0a5c8f13705658659b3ef79fa5793411")),
             false);
    // The digest used here holds 13705658659 between "f" and "b", eleven digits of just the shape
    // looked for. Leaving out the sign must not hide a number that stands before it.
    QCOMPARE(MonitorBodies::holdsMobileNumber(
                 QStringLiteral("a=13812345678&sign=0a5c8f13705658659b3ef79fa5793411")),
             true);
}

// Adds up to 1 + 3 + 1 for the line and 9 for the separator. The separator is counted for each
// line, so the sum over a batch is 9 more than its joined text needs.
void TestMonitorBodies::encodedLineSize()
{
    // The line and "#@#", percent-encoded: "a%7Cb%23%40%23".
    QCOMPARE(MonitorBodies::encodedLineSize(QStringLiteral("a|b")), 14);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it. Without that include the meta-object code is not compiled in and linking fails.
TOVANE_TEST_MAIN(TestMonitorBodies, QCoreApplication)
#include "tst_monitor_bodies.moc"
