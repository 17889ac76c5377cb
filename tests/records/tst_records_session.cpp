/*
 * Checks how the session-side records turn text into values and back: range lists are parsed and
 * written again, a range is expanded into its numbers up to a cap, and a presence and an
 * appointment are reduced to a platform number and a JSON text. Apart from writingRanges and
 * defaults, the cases are rows of a _data slot that Qt Test feeds to the slot of the matching
 * name. The tests share the process time zone, which initTestCase sets before the other slots run,
 * because the expected appointment timestamps depend on it.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/contacts/presencedata.h"
#include "records/feed/appointdata.h"
#include "records/feed/deskbrowserhistorydata.h"
#include "records/messages/sessiondata.h"
#include "records/messages/sessionsettingdata.h"

#include <ctime>
#include <limits>

class TestRecordsSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ranges_data();
    void ranges();
    void writingRanges();
    void numbersOfARange_data();
    void numbersOfARange();
    void rangeBeyondTheCapIsRefused_data();
    void rangeBeyondTheCapIsRefused();
    void emptyRanges_data();
    void emptyRanges();
    void mobileType_data();
    void mobileType();
    void appointmentJson_data();
    void appointmentJson();
    void defaults();
};

namespace {

// Builds a list from number pairs in the given order, without sorting or merging, so a row can
// expect 0-0 or a reversed range such as 9-7.
QList<SeqRange> rangeList(std::initializer_list<std::pair<qint64, qint64>> pairs)
{
    QList<SeqRange> list;
    for (const auto &pair : pairs)
        list << SeqRange(pair.first, pair.second);
    return list;
}

} // namespace

// In a TZ text the offset is what must be added to local time to reach UTC, so "CST-8" lies eight
// hours ahead of UTC. In another zone the fixed millisecond values in appointmentJson_data would
// not match.
void TestRecordsSession::initTestCase()
{
    // Booking times are local times; pin the zone (UTC+8, no daylight saving).
    qputenv("TZ", "CST-8");
    // Makes the C library take over the changed variable; qputenv by itself only alters the
    // environment.
    tzset();
}

void TestRecordsSession::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<SeqRange>>("parsed");
    QTest::addColumn<QString>("written");

    QTest::newRow("empty") << "" << QList<SeqRange>() << QString();
    QTest::newRow("one number") << "5" << rangeList({ { 5, 5 } }) << "5";
    QTest::newRow("blanks around numbers")
        << " 3 - 8 ,10" << rangeList({ { 3, 8 }, { 10, 10 } }) << "3-8,10";
    // A part that does not read becomes 0-0 in its place instead of being dropped, so "1,,2" still
    // has three entries; just the wholly empty text gives an empty list. Written again, 0-0 has
    // equal ends and shrinks to "0".
    QTest::newRow("three pieces") << "1-2-3" << rangeList({ { 0, 0 } }) << "0";
    QTest::newRow("not a number") << "a,4" << rangeList({ { 0, 0 }, { 4, 4 } }) << "0,4";
    QTest::newRow("empty part") << "1,,2" << rangeList({ { 1, 1 }, { 0, 0 }, { 2, 2 } }) << "1,0,2";
    QTest::newRow("half range") << "5-" << rangeList({ { 0, 0 } }) << "0";
    QTest::newRow("leading minus") << "-5" << rangeList({ { 0, 0 } }) << "0";
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits, so this row holds both parsing and
    // writing to full 64-bit numbers.
    QTest::newRow("above 2^32") << "4294967296-8589934592,4294967297"
                                << rangeList({ { 4294967296LL, 8589934592LL },
                                               { 4294967297LL, 4294967297LL } })
                                << "4294967296-8589934592,4294967297";
    QTest::newRow("largest") << "9223372036854775807"
                             << rangeList({ { std::numeric_limits<qint64>::max(),
                                              std::numeric_limits<qint64>::max() } })
                             << "9223372036854775807";
    QTest::newRow("beyond qint64") << "9223372036854775808" << rangeList({ { 0, 0 } }) << "0";
    QTest::newRow("reversed range kept") << "9-7" << rangeList({ { 9, 7 } }) << "9-7";
}

void TestRecordsSession::ranges()
{
    QFETCH(QString, text);
    QFETCH(QList<SeqRange>, parsed);
    QFETCH(QString, written);

    const QList<SeqRange> result = SessionData::parseRanges(text);
    QCOMPARE(result, parsed);
    // Writes the parsed list, not the input, so the column holds a normalized text: " 3 - 8 ,10"
    // comes back as "3-8,10" and "a,4" as "0,4".
    QCOMPARE(SessionData::rangesToString(result), written);
}

void TestRecordsSession::writingRanges()
{
    QCOMPARE(SessionData::rangesToString(rangeList({ { 1, 5 }, { 7, 7 }, { 9, 12 } })),
             QString("1-5,7,9-12"));
    // An empty list is written as a null text: the column is stored as NULL.
    QVERIFY(SessionData::rangesToString({}).isNull());

    QVERIFY(rangeList({ { 1, 2 }, { 3, 3 } }) == rangeList({ { 1, 2 }, { 3, 3 } }));
    QVERIFY(rangeList({ { 1, 2 }, { 3, 3 } }) != rangeList({ { 3, 3 }, { 1, 2 } }));
    QVERIFY(rangeList({ { 1, 2 } }) != rangeList({ { 1, 2 }, { 3, 3 } }));
    QVERIFY(SeqRange(1, 2) != SeqRange(1, 3));
}

void TestRecordsSession::numbersOfARange_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("7 to 9") << qint64(7) << qint64(9) << QStringList { "7", "8", "9" };
    QTest::newRow("9 to 7") << qint64(9) << qint64(7) << QStringList {};
    QTest::newRow("single") << qint64(4) << qint64(4) << QStringList { "4" };
    QTest::newRow("across zero") << qint64(-2) << qint64(1) << QStringList { "-2", "-1", "0", "1" };
    // The last number is the largest qint64, so a counter that steps past the end would overflow;
    // the expansion has to stop at the end itself.
    QTest::newRow("near the top") << std::numeric_limits<qint64>::max() - 1
                                  << std::numeric_limits<qint64>::max()
                                  << QStringList { "9223372036854775806", "9223372036854775807" };
}

void TestRecordsSession::numbersOfARange()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QStringList, numbers);
    QCOMPARE(SeqRange(start, end).toStringList(), numbers);
}

void TestRecordsSession::rangeBeyondTheCapIsRefused_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<int>("count"); // -1: refused

    // Both ends count: 1 to 100000 is 100000 - 1 + 1 = 100000 numbers and still allowed, while 1
    // to 100001 is one too many.
    QTest::newRow("exactly the cap") << qint64(1) << qint64(100000) << 100000;
    QTest::newRow("one beyond") << qint64(1) << qint64(100001) << -1;
    QTest::newRow("server range") << qint64(1) << qint64(9999999999LL) << -1;
    // End minus start does not fit in a qint64 here, and the range must still be refused rather
    // than pass with a wrapped, small or negative size.
    QTest::newRow("whole qint64") << std::numeric_limits<qint64>::min()
                                  << std::numeric_limits<qint64>::max() << -1;
}

void TestRecordsSession::rangeBeyondTheCapIsRefused()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(int, count);

    // Has to be registered before the call that warns. Qt Test fails the row if the message never
    // comes, so a refusal must be logged as well as return an empty list.
    if (count < 0)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("SeqRange::toStringList: range .* refused"));
    const QStringList numbers = SeqRange(start, end).toStringList();
    if (count < 0) {
        QVERIFY(numbers.isEmpty());
    } else {
        QCOMPARE(numbers.size(), count);
        QCOMPARE(numbers.first(), QString::number(start));
        QCOMPARE(numbers.last(), QString::number(end));
    }
}

void TestRecordsSession::emptyRanges_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("empty");
    // 0-0 counts as empty although its ends are equal: it is also the value of a default range and
    // of a list part that does not read. 3-3 is a real single number. Otherwise an end before the
    // start makes a range empty, as 9-7 and 5-0 show.
    QTest::newRow("0-0") << qint64(0) << qint64(0) << true;
    QTest::newRow("9-7") << qint64(9) << qint64(7) << true;
    QTest::newRow("5-0") << qint64(5) << qint64(0) << true;
    QTest::newRow("0-5") << qint64(0) << qint64(5) << false;
    QTest::newRow("3-3") << qint64(3) << qint64(3) << false;
    QTest::newRow("-3--1") << qint64(-3) << qint64(-1) << false;
}

void TestRecordsSession::emptyRanges()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, empty);
    SeqRange range;
    range.setStart(start);
    range.setEnd(end);
    QCOMPARE(range.start(), start);
    QCOMPARE(range.end(), end);
    QCOMPARE(range.isEmpty(), empty);
}

void TestRecordsSession::mobileType_data()
{
    QTest::addColumn<int>("mobile");
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("type");

    QTest::newRow("android phone") << 1 << 0 << 1;
    // A phone value other than 0 decides alone: 1 and 2 pass through, while 3 and -1 give 0 even
    // with a known tablet. The tablet value counts when the phone value is 0.
    QTest::newRow("ios phone beats a tablet") << 2 << 1 << 2;
    QTest::newRow("unknown phone hides the tablet") << 3 << 1 << 0;
    QTest::newRow("negative phone") << -1 << 2 << 0;
    QTest::newRow("android tablet") << 0 << 1 << 1;
    QTest::newRow("ios tablet") << 0 << 2 << 2;
    QTest::newRow("unknown tablet") << 0 << 3 << 0;
    QTest::newRow("nothing") << 0 << 0 << 0;
}

void TestRecordsSession::mobileType()
{
    QFETCH(int, mobile);
    QFETCH(int, pad);
    QFETCH(int, type);
    PresenceData presence;
    presence.mobilePlatform = mobile;
    presence.padPlatform = pad;
    QCOMPARE(presence.mobileType(), type);
}

// The JSON is compared as text, so key order counts: keys are sorted with capitals before small
// letters, as in mId, mN, md. Type 2 writes the room as rId and rN, types 3 and 5 write mId and mN
// instead, and type 3 is written with tp 2.
void TestRecordsSession::appointmentJson_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("beginDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("json");

    QTest::newRow("default live broadcast") << 2 << ""
                                            << ""
                                            << "{\"ctr\":\"\",\"ctrN\":\"\",\"md\":0,\"r\":\"\","
                                               "\"rId\":\"\",\"rN\":\"\",\"rt\":0,\"s\":\"\","
                                               "\"tp\":2}";
    // 05:06:07.089 at UTC+8 is 21:06:07.089 UTC on the day before, which is 1614805567089 ms since
    // 1970. The times are written as JSON strings, not as numbers.
    QTest::newRow("live broadcast with dates")
        << 2 << "2021-03-04 05:06:07.089"
        << "2021-03-04 06:00:00.000"
        << "{\"ctr\":\"c1\",\"ctrN\":\"\\u5f20\",\"et\":\"1614808800000\",\"md\":1,\"r\":\"\","
           "\"rId\":\"room1\",\"rN\":\"88\",\"rt\":4,\"s\":\"p1\",\"st\":\"1614805567089\",\"tp\":"
           "2}";
    QTest::newRow("meeting type 3")
        << 3 << "2021-03-04 05:06:07.089"
        << "-1"
        << "{\"ctr\":\"c1\",\"ctrN\":\"\\u5f20\",\"mId\":\"room1\",\"mN\":\"m-77\",\"md\":1,"
           "\"r\":\"\",\"rt\":4,\"s\":\"p1\",\"st\":\"1614805567089\",\"tp\":2}";
    QTest::newRow("meeting type 3 without dates")
        << 3 << ""
        << ""
        << "{\"ctr\":\"c1\",\"ctrN\":\"\\u5f20\",\"mId\":\"room1\",\"mN\":\"m-77\",\"md\":1,"
           "\"r\":\"\",\"rt\":4,\"s\":\"p1\",\"tp\":2}";
    // 08:00 on 1 January 1970 at UTC+8 is exactly 0 ms. It is written as "0", so a real zero is
    // not taken for a missing date, while an empty text or "-1" leaves the key out.
    QTest::newRow("other meeting type")
        << 5 << ""
        << "1970-01-01 08:00:00.000"
        << "{\"ctr\":\"c1\",\"ctrN\":\"\\u5f20\",\"et\":\"0\",\"mId\":\"room1\",\"mN\":\"m-77\","
           "\"md\":1,\"r\":\"\",\"rt\":4,\"s\":\"p1\",\"tp\":5}";
    // A date that does not read is left out, not written as a meaningless number.
    QTest::newRow("unreadable dates")
        << 2 << "yesterday"
        << "2021-13-01 00:00:00.000"
        << "{\"ctr\":\"c1\",\"ctrN\":\"\\u5f20\",\"md\":1,\"r\":\"\",\"rId\":\"room1\","
           "\"rN\":\"88\",\"rt\":4,\"s\":\"p1\",\"tp\":2}";
}

void TestRecordsSession::appointmentJson()
{
    QFETCH(int, type);
    QFETCH(QString, beginDate);
    QFETCH(QString, endDate);
    QFETCH(QString, json);

    AppointData appoint;
    // The default row leaves these members alone, which shows that null texts are written as ""
    // and keep their keys.
    if (QTest::currentDataTag() != QLatin1String("default live broadcast")) {
        appoint.preId = "p1";
        appoint.roomId = "room1";
        appoint.roomNumber = "88";
        appoint.meetingNumber = "m-77";
        appoint.creator = "c1";
        appoint.creatorName = QStringLiteral("张");
        appoint.roomType = 4;
        appoint.mode = 1;
        // Neither subject nor password has a key in the expected texts, so a toJson that began to
        // write one of them would fail here.
        appoint.subject = "not written";
        appoint.password = "not written";
    }
    appoint.type = type;
    appoint.beginDate = beginDate;
    appoint.endDate = endDate;
    QCOMPARE(appoint.toJson(), json);
}

void TestRecordsSession::defaults()
{
    const SessionSettingData setting;
    // Empty but not null, unlike the default texts of SessionData below, so a check with isNull
    // would not find this one unset.
    QVERIFY(setting.sessionJid.isEmpty() && !setting.sessionJid.isNull());
    QVERIFY(!setting.isTop && !setting.isNotHint);

    const SessionData session;
    QVERIFY(session.localDelete.isEmpty() && session.recall.isEmpty());
    QVERIFY(RecordKit::nonNullDefaultTexts("SessionData").isEmpty());
    QVERIFY(RecordKit::nonZeroDefaultNumbers("SessionData").isEmpty());

    const PresenceData presence;
    QCOMPARE(presence.pcShow, PresenceData::PcShowNone);
    // RecordKit returns the names of the members whose default is not 0, so a record with such
    // defaults must list them here, and a newly added one makes the comparison fail.
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("PresenceData"), QStringList { "reservedFlag1" });
    QVERIFY(RecordKit::nonNullDefaultTexts("PresenceData").isEmpty());
    QCOMPARE(sizeof(PresenceData::ePcShowType), size_t(4));

    const AppointData appoint;
    QCOMPARE(appoint.type, 2);
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("AppointData"),
             (QStringList { "sendMsgEnable", "videoRecord", "rewardEnable", "watermark", "type",
                            "reservedFlag2" }));
    QVERIFY(RecordKit::nonNullDefaultTexts("AppointData").isEmpty());
    QVERIFY(RecordKit::nonNullDefaultTexts("DeskBrowserHistoryData").isEmpty());

    const SeqRange range;
    QCOMPARE(range.start(), qint64(0));
    QCOMPARE(range.end(), qint64(0));
}

TOVANE_TEST_MAIN(TestRecordsSession, QCoreApplication)
#include "tst_records_session.moc"
