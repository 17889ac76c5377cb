/*
 * Checks how HttpReplyReader sorts a reply into an outcome, reads the result code from its body
 * and keeps the body within a limit. The data tables give status, body and network error as plain
 * values, from which most tests build a reader directly, without a network. In the readings table
 * each row also names a way to read the code, which readingNamed() turns into the method and
 * arguments to use. The limit is tested on finished bodies of an exact size and on a GrowingReply,
 * which only reports lengths and counts how often it is aborted.
 */
#include "core/httpreplyreader.h"
#include "httptestkit.h"
#include "testmain.h"

#include <limits>

namespace {

// How a client reads the code: which key, as text or as an integer, and
// whether a missing code counts as 0.
struct CodeReading
{
    HttpReplyReader::CodeKey key;
    bool asText;
    HttpReplyReader::MissingCode missing;
    // Looked at only when asText is false. It chooses codeAsInt(), which refuses a code outside
    // the int range, over codeInt(), which takes 64 bits.
    bool withinInt = false; // codeAsInt()
};

// Takes a name from the "reading" column apart: a base, and "|missing=0" at its end if a missing
// code counts as 0. So "code int|missing=0" gives the key Code, an integer reading and
// MissingIsZero.
CodeReading readingNamed(const QString &name)
{
    const bool zero = name.endsWith(QLatin1String("|missing=0"));
    const QString base = zero ? name.left(name.indexOf(QLatin1Char('|'))) : name;
    const HttpReplyReader::MissingCode missing
        = zero ? HttpReplyReader::MissingIsZero : HttpReplyReader::MissingFails;
    if (base == QLatin1String("code text"))
        return { HttpReplyReader::Code, true, missing };
    if (base == QLatin1String("code int"))
        return { HttpReplyReader::Code, false, missing };
    if (base == QLatin1String("code as int"))
        return { HttpReplyReader::Code, false, missing, true };
    if (base == QLatin1String("errCode text"))
        return { HttpReplyReader::ErrCode, true, missing };
    // Every base not matched above ends here as the integer reading of errCode, so a new name
    // needs its own branch before this line.
    return { HttpReplyReader::ErrCode, false, missing };
}

// A reply whose head and body the test hands over piece by piece, as the
// network would.
class GrowingReply : public QNetworkReply
{
public:
    // Status 200 lets a reader get as far as judging the body, and the device has to be open
    // before anything can be read from it.
    GrowingReply()
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly);
    }
    // The header is set before the signal, so whoever listens to metaDataChanged() already finds
    // the length there.
    void announce(qint64 length)
    {
        setHeader(QNetworkRequest::ContentLengthHeader, length);
        emit metaDataChanged();
    }
    // Only the count is reported; no bytes are stored. The total of -1 is Qt's way of saying that
    // the length is unknown.
    void grow(qint64 received) { emit downloadProgress(received, -1); }
    // Error and finished state are set before finished() goes out, so a slot sees the reply as it
    // ends. Each call is counted, which lets a test tell one abort from two.
    void abort() override
    {
        ++aborts;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        emit finished();
    }
    int aborts = 0;

protected:
    // QIODevice requires this method. It has no data to give, so a reader finds an empty body
    // whatever grow() has reported.
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void resultCodes_data();
    void resultCodes();
    void bodyBound_data();
    void bodyBound();
    void replyCutOff_data();
    void replyCutOff();
};

void TestReplyReader::readings_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Held as an int and turned back into a NetworkError in readings(); 0 is no error.
    QTest::addColumn<int>("networkError");
    QTest::addColumn<bool>("loginExpired");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<HttpReplyReader::Outcome>("outcome");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("error"); // the start of the error text

    // For replies that arrive whole with status 200. The outcome is Answered even where the code
    // cannot be read: the outcome speaks for the reply and its body, while ok and error speak for
    // the code.
    const auto row = [](const char *tag, const QByteArray &body, const char *reading, bool ok,
                        const QString &text, qint64 number, const QString &error) {
        QTest::newRow(tag) << 200 << body << 0 << false << QString::fromLatin1(reading)
                           << HttpReplyReader::Answered << ok << text << number << error;
    };

    // The code in its forms, read each way.
    row("0 as text", "{\"code\":0}", "code text", true, "0", 0, "");
    row("0 as int", "{\"code\":0}", "code int", true, "0", 0, "");
    row("\"0\" as text", "{\"code\":\"0\"}", "code text", true, "0", 0, "");
    // An integer reading does not convert text, not even "0".
    row("\"0\" as int", "{\"code\":\"0\"}", "code int", false, "", 0,
        "\"code\" is a string, not an integer");
    row("absent as text", "{\"data\":{}}", "code text", false, "", 0, "\"code\" is missing");
    row("absent as int", "{\"data\":{}}", "code int", false, "", 0, "\"code\" is missing");
    row("absent as text, missing is 0", "{\"data\":{}}", "code text|missing=0", true, "0", 0, "");
    row("absent as int, missing is 0", "{\"data\":{}}", "code int|missing=0", true, "0", 0, "");
    row("null as text", "{\"code\":null}", "code text", false, "", 0, "\"code\" is missing");
    // A null code is treated like an absent one, so it too becomes 0 where a missing code may.
    row("null as int, missing is 0", "{\"code\":null}", "code int|missing=0", true, "0", 0, "");
    row("\"1000\" as text", "{\"code\":\"1000\"}", "code text", true, "1000", 0, "");
    row("\"1000\" as int", "{\"code\":\"1000\"}", "code int", false, "", 0,
        "\"code\" is a string, not an integer");
    // The text reading leaves number at 0 even for a numeric code; only the integer reading of the
    // next row fills it with 1000.
    row("1000 as text", "{\"code\":1000}", "code text", true, "1000", 0, "");
    row("1000 as int", "{\"code\":1000}", "code int", true, "1000", 1000, "");
    row("-4 as int", "{\"code\":-4}", "code int", true, "-4", -4, "");
    row("true as text", "{\"code\":true}", "code text", false, "", 0,
        "\"code\" is a bool, not an integer or text");
    row("true as int", "{\"code\":true}", "code int", false, "", 0,
        "\"code\" is a bool, not an integer");
    row("1.5 as int", "{\"code\":1.5}", "code int", false, "", 0,
        "\"code\" is a number, not an integer");
    // jsoncpp calls whole-valued reals integers; a real is never a code.
    for (const char *real : { "0.0", "-0.0", "0e5", "1e-400", "1000.0", "1e3" }) {
        // Several of these equal 0 by value, and 1e-400 is too small for a double and becomes 0,
        // so a test of the value alone would take them for success.
        const QByteArray body = "{\"code\":" + QByteArray(real) + "}";
        QTest::addRow("%s as text", real) << 200 << body << 0 << false << "code text"
                                          << HttpReplyReader::Answered << false << "" << qint64(0)
                                          << "\"code\" is a number, not an integer or text";
        // Read with a missing code as 0, to show that this leniency does not extend to a code that
        // is present but of the wrong kind.
        QTest::addRow("%s as int", real) << 200 << body << 0 << false << "code int|missing=0"
                                         << HttpReplyReader::Answered << false << "" << qint64(0)
                                         << "\"code\" is a number, not an integer";
    }
    row("object as text", "{\"code\":{}}", "code text", false, "", 0,
        "\"code\" is an object, not an integer or text");
    // This is 2^64-1, which fits an unsigned 64-bit number but not the signed one that holds the
    // code.
    row("beyond 64 bits as int", "{\"code\":18446744073709551615}", "code int", false, "", 0,
        "\"code\" is out of range");
    // The clients' signals carry an int: a code it cannot hold is no code.
    row("2^32 as int", "{\"code\":4294967296}", "code int", true, "4294967296", 4294967296LL, "");
    // The same code as in the row before, which codeInt() accepts. Cut down to 32 bits it would be
    // 0, hence the refusal here.
    row("2^32 within an int", "{\"code\":4294967296}", "code as int", false, "", 0,
        "\"code\" is out of range");
    row("-2^31-1 within an int", "{\"code\":-2147483649}", "code as int", false, "", 0,
        "\"code\" is out of range");
    // The two ends of the int range are still accepted; the rows before test a value past each
    // end.
    row("2^31-1 within an int", "{\"code\":2147483647}", "code as int", true, "2147483647",
        2147483647, "");
    row("-2^31 within an int", "{\"code\":-2147483648}", "code as int", true, "-2147483648",
        -2147483648LL, "");
    row("absent within an int, missing is 0", "{}", "code as int|missing=0", true, "0", 0, "");

    // "errCode" in place of "code".
    row("errCode text", "{\"errCode\":\"1001\",\"restNum\":\"4\"}", "errCode text", true, "1001", 0,
        "");
    row("errCode number as text", "{\"errCode\":1001}", "errCode text", true, "1001", 0, "");
    row("errCode number as int", "{\"errCode\":1001}", "errCode int", true, "1001", 1001, "");
    // The keys do not stand in for each other: a reader asked for one reports it missing even if
    // the other is there.
    row("errCode asked, only code given", "{\"code\":0}", "errCode text", false, "", 0,
        "\"errCode\" is missing");
    row("code asked, only errCode given", "{\"errCode\":\"1001\"}", "code text", false, "", 0,
        "\"code\" is missing");

    // Bodies that are no answer.
    QTest::newRow("JSON array") << 200 << QByteArray("[{\"code\":0}]") << 0 << false << "code text"
                                << HttpReplyReader::BodyFailure << false << "" << qint64(0)
                                << "body: the root is an array, not an object";
    // Valid JSON is not enough; the root has to be an object, since the code is looked up by key.
    QTest::newRow("JSON text") << 200 << QByteArray("\"0\"") << 0 << false << "code text"
                               << HttpReplyReader::BodyFailure << false << "" << qint64(0)
                               << "body: the root is a string, not an object";
    QTest::newRow("non-JSON") << 200 << QByteArray("<html>busy</html>") << 0 << false << "code text"
                              << HttpReplyReader::BodyFailure << false << "" << qint64(0)
                              << "body: not JSON: ";
    // A valid object followed by more text is refused as a whole, so its code 0 is never read.
    QTest::newRow("JSON with trailing text")
        << 200 << QByteArray("{\"code\":0} trailing") << 0 << false << "code text"
        << HttpReplyReader::BodyFailure << false << "" << qint64(0) << "body: not JSON: ";
    // Counting a missing code as 0 does not rescue an empty body: the rule needs an object in
    // which the code could be missing.
    QTest::newRow("empty body") << 200 << QByteArray() << 0 << false << "code int|missing=0"
                                << HttpReplyReader::BodyFailure << false << "" << qint64(0)
                                << "body: empty body";

    // Statuses: only 200 is read, whatever the body says.
    const QByteArray success("{\"code\":0}");
    // The 500 row also carries the network error Qt sets for that status, and must still come out
    // as an HTTP failure, not as a failed transfer.
    for (int status : { 302, 480, 500 }) {
        QTest::addRow("status %d", status)
            << status << success << (status == 500 ? int(QNetworkReply::InternalServerError) : 0)
            << false << "code text" << HttpReplyReader::HttpFailure << false << "" << qint64(0)
            << QStringLiteral("HTTP status %1").arg(status);
    }
    QTest::newRow("no status") << 0 << success << 0 << false << "code text"
                               << HttpReplyReader::HttpFailure << false << "" << qint64(0)
                               << "no HTTP status";
    QTest::newRow("time-out") << 0 << QByteArray() << int(QNetworkReply::OperationCanceledError)
                              << false << "code text" << HttpReplyReader::TransferFailure << false
                              << "" << qint64(0) << "transfer failed: Operation canceled";
    // The head came with status 200, but the network error decides: half a body is a failed
    // transfer, not a parse error.
    QTest::newRow("cut short") << 200 << QByteArray("{\"code\":0")
                               << int(QNetworkReply::RemoteHostClosedError) << false << "code text"
                               << HttpReplyReader::TransferFailure << false << "" << qint64(0)
                               << "transfer failed: Connection closed";
    // Expiry overrides a reply that would otherwise be a plain success.
    QTest::newRow("login expired")
        << 200 << success << 0 << true << "code int|missing=0" << HttpReplyReader::TransferFailure
        << false << "" << qint64(0) << "login expired";
}

void TestReplyReader::readings()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, networkError);
    QFETCH(bool, loginExpired);
    QFETCH(QString, reading);
    QFETCH(HttpReplyReader::Outcome, outcome);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QFETCH(QString, error);

    const auto code = QNetworkReply::NetworkError(networkError);
    QString errorString;
    // The texts are supplied here so that the expected errors do not depend on Qt's own wording.
    // Other codes keep an empty text.
    if (code == QNetworkReply::OperationCanceledError)
        errorString = QStringLiteral("Operation canceled");
    else if (code == QNetworkReply::RemoteHostClosedError)
        errorString = QStringLiteral("Connection closed");
    const HttpReplyReader reader(status, body, code, errorString, loginExpired);

    QCOMPARE(reader.outcome(), outcome);
    QCOMPARE(reader.isAnswered(), outcome == HttpReplyReader::Answered);
    // The root is an object exactly when the reply counts as answered.
    QCOMPARE(reader.root().isObject(), reader.isAnswered());
    // In an answered row the expected error belongs to the code and is checked further down, so
    // the reader's own must be empty.
    if (reader.isAnswered())
        QVERIFY(reader.error().isEmpty());
    else
        QVERIFY2(reader.error().startsWith(error), qPrintable(reader.error()));

    const CodeReading how = readingNamed(reading);
    // The code is asked for even when the reply failed. The reading must then fail with the
    // reader's error, so for status 500 both texts start with "HTTP status 500".
    const HttpReplyReader::ResultCode result
        = how.asText  ? reader.codeText(how.key, how.missing)
        : how.withinInt ? reader.codeAsInt(how.key, how.missing)
                        : reader.codeInt(how.key, how.missing);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.text, text);
    QCOMPARE(result.number, number);
    // Every string starts with an empty one, so a failing row whose error was left out would pass
    // if that were not ruled out here.
    if (ok)
        QVERIFY(result.error.isEmpty());
    else
        QVERIFY2(!error.isEmpty() && result.error.startsWith(error), qPrintable(result.error));

    // The success tests agree with the readings: only a code of 0 succeeds.
    const bool zero = ok && text == QLatin1String("0");
    // Rows read with codeAsInt() are checked through isCodeZeroInt() as well: 2^32 is refused by
    // the first and must not be zero to the second.
    QCOMPARE(how.asText ? reader.isCodeZeroText(how.key, how.missing)
                        : reader.isCodeZeroInt(how.key, how.missing),
             zero);
}

void TestReplyReader::resultCodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("textForm");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("error"); // the start of the error text

    const auto row
        = [](const QByteArray &code, bool textForm, bool ok, int number, const char *error) {
              // An empty code stands for a body without the key, here {"data":1}; any other is
              // pasted in as raw JSON, so text codes bring their own quotes.
              QTest::addRow("%s, %s", code.constData(), textForm ? "text form" : "integer form")
                  << (code.isEmpty() ? QByteArray("{\"data\":1}") : "{\"code\":" + code + "}")
                  << textForm << ok << number << QString::fromLatin1(error);
          };
    // These codes give the same verdict in both forms. The errors are compared by their start,
    // because the full wording may differ between the forms.
    for (bool textForm : { false, true }) {
        row("0", textForm, true, 0, "");
        row("1", textForm, true, 1, "");
        row("-2147483648", textForm, true, std::numeric_limits<int>::min(), "");
        row("2147483647", textForm, true, std::numeric_limits<int>::max(), "");
        // An int would read 2^32 as 0: out of range, never success.
        row("4294967296", textForm, false, 0, "\"code\" is out of range");
        row("-2147483649", textForm, false, 0, "\"code\" is out of range");
        row("18446744073709551615", textForm, false, 0, "\"code\" is out of range");
        row("", textForm, false, 0, "\"code\" is missing");
        row("null", textForm, false, 0, "\"code\" is missing");
        row("0.0", textForm, false, 0, "\"code\" is a number");
        row("0.5", textForm, false, 0, "\"code\" is a number");
        row("1e3", textForm, false, 0, "\"code\" is a number");
        row("{\"v\":0}", textForm, false, 0, "\"code\" is an object");
        row("[0]", textForm, false, 0, "\"code\" is an array");
        row("false", textForm, false, 0, "\"code\" is a bool");
    }
    // Quoted codes are where the forms part: the integer form refuses "0", while the text form
    // reads it as 0 and "-4" as -4.
    row("\"0\"", false, false, 0, "\"code\" is a string, not an integer");
    row("\"0\"", true, true, 0, "");
    row("\"-4\"", true, true, -4, "");
    // Decimal text allows no blanks, plus sign, hexadecimal prefix or empty string. A value too
    // big for an int, such as "4294967296", is refused with this same message, not as out of
    // range.
    for (const char *text :
         { "\" 0\"", "\"+0\"", "\"0 \"", "\"0x0\"", "\"\"", "\"4294967296\"", "\"abc\"" })
        row(text, true, false, 0, "\"code\" is no decimal integer");
}

void TestReplyReader::resultCodes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, textForm);
    QFETCH(bool, ok);
    QFETCH(int, number);
    QFETCH(QString, error);

    const HttpReplyReader reader(200, body);
    // The body is a readable object in every row, so a failure below can only come from the code.
    QVERIFY(reader.isAnswered());
    const HttpReplyReader::CodeForm form
        = textForm ? HttpReplyReader::IntegerOrDecimalText : HttpReplyReader::IntegerCode;
    // The reply's judgement and that of a root a client parsed itself agree.
    for (const HttpReplyReader::ResultCode &code :
         { reader.resultCode(HttpReplyReader::Code, form),
           HttpReplyReader::judgeCode(reader.root(), HttpReplyReader::Code, form) }) {
        QCOMPARE(code.ok, ok);
        // Rows that fail expect 0 as the number, so a refused code does not leave its value
        // behind.
        QCOMPARE(code.number, qint64(number));
        QCOMPARE(code.text, ok ? QString::number(number) : QString());
        if (ok)
            QVERIFY(code.error.isEmpty());
        else
            QVERIFY2(code.error.startsWith(error), qPrintable(code.error));
    }
    // Where the service may leave the code out, a missing or null one reads
    // as 0; every other code is judged as before.
    const bool missing = error.startsWith(QLatin1String("\"code\" is missing"));
    // The second pass needs no column of its own, since rows with a missing code are known by
    // their expected error. They already carry the number 0, which is now expected as the text "0"
    // with ok set.
    for (const HttpReplyReader::ResultCode &code :
         { reader.resultCode(HttpReplyReader::Code, form, HttpReplyReader::MissingIsZero),
           HttpReplyReader::judgeCode(reader.root(), HttpReplyReader::Code, form,
                                      HttpReplyReader::MissingIsZero) }) {
        QCOMPARE(code.ok, ok || missing);
        QCOMPARE(code.number, qint64(number));
        QCOMPARE(code.text, ok || missing ? QString::number(number) : QString());
        QCOMPARE(code.error.isEmpty(), ok || missing);
    }
}

void TestReplyReader::bodyBound_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<HttpReplyReader::Outcome>("outcome");

    const qint64 bound = HttpReplyReader::kMaxBodyBytes;
    // The limit is inclusive: a body of exactly this size is still read.
    QTest::newRow("at the bound") << 200 << bound << HttpReplyReader::Answered;
    QTest::newRow("a byte beyond") << 200 << bound + 1 << HttpReplyReader::BodyFailure;
    // The status is judged before the size, so this is an HTTP failure although the body is also
    // marked as too large.
    QTest::newRow("beyond, status 500") << 500 << bound + 1 << HttpReplyReader::HttpFailure;
}

void TestReplyReader::bodyBound()
{
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(HttpReplyReader::Outcome, outcome);

    // A JSON object of exactly `size` bytes.
    const QByteArray head("{\"code\":0,\"pad\":\"");
    const QByteArray tail("\"}");
    // Head and tail take 17 and 2 bytes, so the padding is size - 19 and the whole comes to size
    // exactly. The comparison below guards that sum, as one byte either way would change which
    // side of the limit is tested.
    QByteArray body = head;
    body.append(QByteArray(int(size - head.size() - tail.size()), 'x'));
    body.append(tail);
    QCOMPARE(qint64(body.size()), size);

    const HttpReplyReader reader(status, body);
    QCOMPARE(reader.outcome(), outcome);
    const bool refused = size > HttpReplyReader::kMaxBodyBytes;
    QCOMPARE(reader.isBodyTooLarge(), refused);
    // A refused body is not kept, so nothing of it can reach a log or a copy.
    QCOMPARE(reader.body().isEmpty(), refused);
    // Only the row that fails because of its size has to name it in the error; the status 500 row
    // is left out.
    if (outcome == HttpReplyReader::BodyFailure)
        QVERIFY2(reader.error().startsWith(QLatin1String("body: longer than")),
                 qPrintable(reader.error()));
    if (outcome == HttpReplyReader::Answered)
        QVERIFY(reader.resultCode().ok);
}

void TestReplyReader::replyCutOff_data()
{
    QTest::addColumn<qint64>("announced"); // -1: no length in the head
    QTest::addColumn<qint64>("received");
    QTest::addColumn<bool>("cut");

    const qint64 bound = HttpReplyReader::kMaxBodyBytes;
    QTest::newRow("announced at the bound") << bound << qint64(0) << false;
    // The announced length is enough: the reply is cut before any of its body has come.
    QTest::newRow("announced beyond") << bound + 1 << qint64(0) << true;
    QTest::newRow("grown to the bound") << qint64(-1) << bound << false;
    // Without a length in the head, the limit has to be noticed from the received count.
    QTest::newRow("grown beyond, unannounced") << qint64(-1) << bound + 1 << true;
}

void TestReplyReader::replyCutOff()
{
    QFETCH(qint64, announced);
    QFETCH(qint64, received);
    QFETCH(bool, cut);

    GrowingReply reply;
    // Attached before the first signal, since GrowingReply does not repeat what it has announced.
    HttpReplyReader::limitBody(&reply);
    if (announced >= 0)
        reply.announce(announced);
    if (received > 0) {
        // Half of the limit, or of one byte more, is still within it, so the cut has to come with
        // the second piece.
        reply.grow(received / 2);
        reply.grow(received);
        reply.grow(received); // once cut, a later piece changes nothing
    }
    // A count of exactly 1 shows that the repeated piece did not abort the reply again.
    QCOMPARE(reply.aborts, cut ? 1 : 0);
    QCOMPARE(reply.property(HttpReplyReader::kBodyTooLargeProperty).toBool(), cut);

    if (cut) {
        // The reply now carries the error of a cancelled operation, as a time-out does, and has no
        // bytes to measure. The reader must still call the body too large instead of reporting a
        // failed transfer.
        const HttpReplyReader reader(&reply);
        QCOMPARE(reader.outcome(), HttpReplyReader::BodyFailure);
        QVERIFY(reader.isBodyTooLarge());
        QVERIFY2(reader.error().startsWith(QLatin1String("body: longer than")),
                 qPrintable(reader.error()));
    }
}

TOVANE_TEST_MAIN(TestReplyReader, QCoreApplication)

#include "tst_reply_reader.moc"
