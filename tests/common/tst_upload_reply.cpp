/*
 * Tests how HttpResponseData::parseUploadReply() fills a record from the text of a reply. Both
 * tests start from a record full of distinct markers, turn it into a map from position to text
 * before and after the parse, and compare the two, so a member that was overwritten, emptied or
 * left alone can be told apart. jsonReplies() checks the positions its table lists plus the
 * untouched ones, while notJson() compares the whole map. The position numbers are shared by
 * markedRecord(), members() and the tables, so a member added or moved in one has to be changed in
 * the others.
 */
#include "records/messages/httpresponsedata.h"
#include "testmain.h"

namespace {

// A record whose every text holds its own marker, so a test sees which
// members a reading touched.
HttpResponseData markedRecord()
{
    HttpResponseData record;
    record.code = QStringLiteral("m1");
    record.errorMsg = QStringLiteral("m2");
    record.needUpload = QStringLiteral("m3");
    record.uploadUrl = QStringLiteral("m4");
    record.userId = QStringLiteral("m5");
    record.fileId = QStringLiteral("m6");
    record.folderId = QStringLiteral("m7");
    record.requestId = QStringLiteral("m8");
    // Numbers can't hold an "m" marker, so they repeat their position instead: 9009 is position 9,
    // 1414 is 14 and 1717 is 17. None is 0, so a reset shows.
    record.requestKind = 9009;
    record.fileUrl = QStringLiteral("m10");
    record.url = QStringLiteral("m11");
    record.filePath = QStringLiteral("m12");
    record.spareText = QStringLiteral("m13");
    record.spareNumber = 1414;
    record.transferId = QStringLiteral("m15");
    record.fileSize = QStringLiteral("m16");
    record.resultCode = 1717;
    // Position 18. It starts as true so that a reading of false is visible.
    record.isVessa = true;
    // The order must match members() from position 19 on: the 15 pointers take m19 for storageUrl
    // up to m33 for context1, and context2 then gets m34.
    QString *texts[] = { &record.storageUrl, &record.storageRequestId, &record.storageAccessKeyId,
                         &record.callbackUri, &record.authorization, &record.date,
                         &record.range, &record.needUploadAgain, &record.uploadIp,
                         &record.dataRequestId, &record.dataAccessKeyId, &record.dataCallbackUri,
                         &record.bucketName, &record.shareFileId, &record.context1 };
    int position = 19;
    for (QString *text : texts)
        *text = QStringLiteral("m%1").arg(position++);
    record.context2 = QStringLiteral("m34");
    return record;
}

// Every member by its position, as text.
QMap<int, QString> members(const HttpResponseData &r)
{
    // A value's index plus one is its position, so inserting an entry in the middle shifts the
    // numbers used in every table below.
    const QStringList values = { r.code,
                                 r.errorMsg,
                                 r.needUpload,
                                 r.uploadUrl,
                                 r.userId,
                                 r.fileId,
                                 r.folderId,
                                 r.requestId,
                                 QString::number(r.requestKind),
                                 r.fileUrl,
                                 r.url,
                                 r.filePath,
                                 r.spareText,
                                 QString::number(r.spareNumber),
                                 r.transferId,
                                 r.fileSize,
                                 QString::number(r.resultCode),
                                 r.isVessa ? QStringLiteral("true") : QStringLiteral("false"),
                                 r.storageUrl,
                                 r.storageRequestId,
                                 r.storageAccessKeyId,
                                 r.callbackUri,
                                 r.authorization,
                                 r.date,
                                 r.range,
                                 r.needUploadAgain,
                                 r.uploadIp,
                                 r.dataRequestId,
                                 r.dataAccessKeyId,
                                 r.dataCallbackUri,
                                 r.bucketName,
                                 r.shareFileId,
                                 r.context1,
                                 r.context2 };
    QMap<int, QString> map;
    for (int i = 0; i < values.size(); ++i)
        map.insert(i + 1, values.at(i));
    return map;
}

// The positions a reading never touches, whatever the reply.
const QList<int> kUntouched = { 1, 2, 8, 9, 12, 13, 14, 15, 16, 32, 33, 34 };

// Keys that occur both at the top and inside "data" carry different values, such as "U" and "DU"
// for url, so a mix-up of the two levels fails. The callback key is spelt callbackuri at the top
// and callbackUri inside "data". %1 takes the flag as a bare JSON literal.
const char kFullReply[]
    = "{\"code\": 0, \"isVessa\": %1, \"url\": \"U\", \"requestId\": \"R\","
      " \"zavAccessKeyId\": \"KEY\", \"callbackuri\": \"CB\", \"authorization\": \"AUTH\","
      " \"date\": \"DATE\", \"data\": {\"needUpload\": \"1\","
      " \"uploadUrl\": \"https://up.test/x\", \"userId\": \"u7\", \"fileId\": \"f8\","
      " \"folderId\": \"d9\", \"fileUrl\": \"FU\", \"url\": \"DU\", \"range\": \"0-99\","
      " \"uploadIp\": \"10.0.0.1\", \"requestId\": \"DR\", \"zavAccessKeyId\": \"DKEY\","
      " \"callbackUri\": \"DCB\", \"bucketName\": \"bkt\"}}";

using Positions = QMap<int, QString>;

} // namespace

// The alias is needed here because the comma in QMap<int, QString> would split the macro's
// argument in two. The declaration lets the map travel through a test data column.
Q_DECLARE_METATYPE(Positions)

class TestUploadReply : public QObject
{
    Q_OBJECT

private slots:
    void jsonReplies_data();
    void jsonReplies();
    void notJson_data();
    void notJson();
};

void TestUploadReply::jsonReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<Positions>("expected");

    // What the full reply gives whichever value the flag has. The single needUpload text lands in
    // two members, positions 3 and 26.
    const Positions common = { { 3, "1" },         { 4, "https://up.test/x" },
                               { 5, "u7" },        { 6, "f8" },
                               { 7, "d9" },        { 10, "FU" },
                               { 11, "DU" },       { 17, "0" },
                               { 19, "U" },        { 20, "R" },
                               { 25, "0-99" },     { 26, "1" },
                               { 27, "10.0.0.1" }, { 28, "DR" },
                               { 29, "DKEY" },     { 30, "DCB" },
                               { 31, "bkt" } };
    // The flag decides which top-level pair is read. When true, authorization and date are taken
    // and positions 21 and 22 keep their markers; when false, the access key and callback are
    // taken and 23 and 24 keep theirs.
    Positions vessa = common;
    vessa.insert(18, "true");
    vessa.insert(21, "m21");
    vessa.insert(22, "m22");
    vessa.insert(23, "AUTH");
    vessa.insert(24, "DATE");
    Positions other = common;
    other.insert(18, "false");
    other.insert(21, "KEY");
    other.insert(22, "CB");
    other.insert(23, "m23");
    other.insert(24, "m24");
    QTest::newRow("isVessa true") << QString::fromLatin1(kFullReply).arg("true") << vessa;
    QTest::newRow("isVessa false") << QString::fromLatin1(kFullReply).arg("false") << other;

    // Data members stay when "data" is missing, null or not an object.
    const Positions dataKept = { { 3, "m3" }, { 25, "m25" }, { 31, "m31" }, { 17, "5" } };
    QTest::newRow("data missing") << "{\"code\": 5}" << dataKept;
    QTest::newRow("data null") << "{\"code\": 5, \"data\": null}" << dataKept;
    QTest::newRow("data array") << "{\"code\": 5, \"data\": [\"x\"]}" << dataKept;
    // Both comment styles are accepted within a reply. As there is no "data" object, position 3
    // keeps its marker.
    QTest::newRow("comments") << "// ticket\n{\"code\": 7, /* note */ \"url\": \"U\"}"
                              << Positions { { 17, "7" }, { 19, "U" }, { 3, "m3" } };
    // A code that is present but isn't a whole number in range reads as -1. The large one,
    // 99999999999, is beyond the 2147483647 of a 32-bit int. A missing code reads as 0 instead, so
    // the two cases stay distinct.
    QTest::newRow("code as text") << "{\"code\": \"0\"}" << Positions { { 17, "-1" } };
    QTest::newRow("code as real") << "{\"code\": 0.5}" << Positions { { 17, "-1" } };
    QTest::newRow("code too large") << "{\"code\": 99999999999}" << Positions { { 17, "-1" } };
    QTest::newRow("code missing") << "{}" << Positions { { 17, "0" }, { 18, "false" } };
    // Plain JSON values are turned into text, so 42 becomes "42" and true becomes "true". Here
    // "data" is an object that lacks uploadUrl, which empties position 4; without such an object
    // it would have kept m4.
    QTest::newRow("numbers in texts")
        << "{\"requestId\": 42, \"data\": {\"needUpload\": true, \"range\": 1.5}}"
        << Positions { { 20, "42" }, { 3, "true" }, { 26, "true" }, { 25, "1.5" }, { 4, "" } };
    // Arrays and objects have no text form here and give an empty text.
    QTest::newRow("array in a text") << "{\"url\": [1], \"data\": {\"fileId\": {\"a\": 1}}}"
                                     << Positions { { 19, "" }, { 6, "" } };
    // The number 1 counts as true, so the date is read and position 21 is left alone. In the next
    // row the text "true" counts as false: the date is ignored, and position 21 is emptied because
    // the reply has no key for it.
    QTest::newRow("isVessa as number") << "{\"isVessa\": 1, \"date\": \"D\"}"
                                       << Positions { { 18, "true" }, { 24, "D" }, { 21, "m21" } };
    QTest::newRow("isVessa as text") << "{\"isVessa\": \"true\", \"date\": \"D\"}"
                                     << Positions { { 18, "false" }, { 24, "m24" }, { 21, "" } };
}

void TestUploadReply::notJson_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("empty") << QString();
    QTest::newRow("html") << QStringLiteral("<html>302 Found</html>");
    QTest::newRow("cut short") << QStringLiteral("{\"code\": 0, \"data\": {");
    // Well-formed JSON, but its root is not an object, so it is reported as not JSON too.
    QTest::newRow("array") << QStringLiteral("[1, 2]");
}

// A storage redirect's body is empty or not JSON: the code reads 0, the flag
// false, the four top-level texts empty; the data members stay.
void TestUploadReply::notJson()
{
    QFETCH(QString, reply);

    HttpResponseData record = markedRecord();
    const Positions before = members(record);
    // Starts at the opposite of the expected answer, so a parse that never sets it fails the
    // check. jsonReplies() does the same with false.
    bool isJson = true;
    record.parseUploadReply(reply, &isJson);
    QVERIFY(!isJson);
    Positions expected = before;
    expected[17] = "0";
    expected[18] = "false";
    expected[19] = "";
    expected[20] = "";
    // Positions 21 and 22 are emptied as for a false flag, while 23 and 24 must still hold m23 and
    // m24. Comparing the whole map covers those as well.
    expected[21] = "";
    expected[22] = "";
    QCOMPARE(members(record), expected);
}

void TestUploadReply::jsonReplies()
{
    QFETCH(QString, reply);
    QFETCH(Positions, expected);

    HttpResponseData record = markedRecord();
    const Positions before = members(record);
    bool isJson = false;
    const HttpResponseData copy = record.parseUploadReply(reply, &isJson);
    QVERIFY(isJson);
    const Positions after = members(record);
    for (int position : kUntouched)
        QCOMPARE(after.value(position), before.value(position));
    // Pairing each text with its position lets a failure tell which member differed. Positions in
    // neither the row nor kUntouched are not checked.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), after.value(it.key())), qMakePair(it.key(), it.value()));
    // The returned record must match the one that was filled in place, so callers may use either.
    QCOMPARE(members(copy), after);
}

TOVANE_TEST_MAIN(TestUploadReply, QCoreApplication)

#include "tst_upload_reply.moc"
