/*
 * Drives the room half of basicInfo.db through DBMuc: room records, room list versions, members,
 * the searches and the left-room state. A test writes through DBMuc, or plants values by raw SQL
 * that DBMuc itself would not write, then compares either DBMuc's readers or the raw rows of the
 * file. The raw rows matter because they show stored text, column types and row counts that the
 * readers hide. The database is opened anew for each test function and data row, so tests share no
 * rows and may run in any order.
 */
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfocase.h"
#include "testmain.h"

using DBTestKit::LogCapture;

namespace {

// Fills a record whose flags are mostly on and whose texts are not empty, so that a test only has
// to change the fields it is about. managerJid is set here, so a test of the empty-manager rule
// has to clear it first.
MucData room(const QString &roomJid, const QString &name = QStringLiteral("Room"))
{
    MucData data(roomJid);
    data.roomName = name;
    // Follows the name, so "Alpha" gets "alpha" and a room with a new name gets a matching namePY.
    data.namePY = name.toLower();
    data.ownerJid = QStringLiteral("owner");
    data.managerJid = QStringLiteral("manager");
    data.memberCount = QStringLiteral("3");
    data.createTime = QStringLiteral("2024-01-01");
    data.version = QStringLiteral("v1");
    data.classify = MucData::RoomType2;
    data.noticesubject = QStringLiteral("subject");
    data.noticecontent = QStringLiteral("content");
    data.headImage = QStringLiteral("head.png");
    data.isOpenBarCode = true;
    data.isOpenJoinValidate = true;
    data.isOpenWaterMark = true;
    data.isInnerMuc = false;
    data.companyCode = QStringLiteral("C1");
    data.maxUsers = 500;
    data.isChatDisable = true;
    data.subOwners = QStringList { "s1", "s2", "s3" };
    data.roomnumber = QStringLiteral("1001");
    data.isnumsearchable = true;
    data.isOwnerAtAll = true;
    data.largeRoomType = 2;
    data.roomRemarks = QStringLiteral("remark");
    data.roomRemarksPY = QStringLiteral("remarkpy");
    return data;
}

// The second signature field is built from the first, so an empty sign still gives "py" there.
// Search texts have to be chosen so that they do not hit that remainder by accident.
MucMemberData member(const QString &jid, const QString &sign)
{
    MucMemberData data(jid);
    data.mucsignature = sign;
    data.mucsignaturePY = sign + QStringLiteral("py");
    return data;
}

// Keeps the order of the list, so comparing its result checks sorting as well as content.
QStringList roomJidsOf(const QList<MucData> &rooms)
{
    QStringList jids;
    for (const MucData &data : rooms)
        jids << data.roomJid;
    return jids;
}

// The order of these 33 names fixes the position of every value in the expected text of
// saveRoom(). A column added here needs its value at the same place there. Naming the columns also
// keeps the result independent of the order in which the table declares them.
// singleColumnUpdates() uses the same list as a snapshot of the record.
const char *const kRoomColumns
    = "jid, roomJid, roomName, ownerJid, managerJid, memberCount, createTime, version, "
      "topsigntype, topsigndate, classify, noticesubject, noticecontent, localExist, isExist, "
      "headImage, isOpenBarCode, isOpenJoinValidate, isAutoRelease, isOpenWaterMark, isInnerMuc, "
      "companyCode, namePY, maxUsers, isChatDisable, subOwners, isLargeRoom, roomnumber, "
      "isnumsearchable, isOwnerAtAll, largeRoomType, roomRemarks, roomRemarksPY";

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot with the same name without that ending.
class TestDbRooms : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup() can destroy it between two tests and init() can build the
    // next one.
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Valid for the current test only, since init() takes it from the new environment. Raw SQL
    // goes to this file without passing through DBMuc.
    QString m_path;

    // A row comes back as one string with its columns joined by "|", so the columns "u1" and "8"
    // read "u1|8". An empty text prints as nothing and 2 prints like '2', which is why some
    // queries also select typeof().
    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    // Runs before every test function and every data row. The check of m_env has to come before
    // its first use, and a failure here keeps QtTest from running the test body.
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        m_path = m_env->basicInfoPath();
    }

    // QtTest calls this after a failed test too, so the next test does not inherit an open
    // environment.
    void cleanup() { m_env.reset(); }

    // Saves the same room twice: the first save pins what an insert stores in each column, the
    // second which columns an update replaces and which it leaves alone.
    void saveRoom()
    {
        MucData data = room("room1");
        // With no manager given, the save stores the owner in managerJid. That is why "owner"
        // appears twice in the expected row.
        data.managerJid.clear();
        QVERIFY(DBMuc::updateMuc("me", data));
        // Read it against kRoomColumns. After "v1" come topsigntype 0 and an empty topsigndate;
        // the gap in "1|1||1" is isAutoRelease, for which MucData supplies nothing here. The
        // sub-owners are stored as one text joined by commas.
        const QString inserted = QStringLiteral(
            "me|room1|Room|owner|owner|3|2024-01-01|v1|0||2|subject|content|T|T|head.png|1|1||1|"
            "0|C1|room|500|1|s1,s2,s3|0|1001|1|1|2|remark|remarkpy");
        QCOMPARE(rows(QStringLiteral("SELECT %1 FROM mucrecord").arg(kRoomColumns)),
                 QStringList { inserted });
        // The printed row cannot tell the number 2 from the text '2', so the types are checked
        // separately: classify is kept as text, maxUsers as an integer.
        QCOMPARE(rows("SELECT typeof(classify), typeof(topsigndate), typeof(isLargeRoom), "
                      "typeof(maxUsers) FROM mucrecord"),
                 QStringList { "text|text|integer|integer" });

        // A later save keeps jid, owner and version, and marks the room again.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE mucrecord SET localExist = 'F', isExist = "
                                             "'F', isLargeRoom = 1, isAutoRelease = 1;"));
        // The raw update above moved four columns away from what the first save left. Whatever the
        // second save writes can thus be told from what it leaves as it was.
        MucData again = room("room1", "Renamed");
        again.ownerJid = "other-owner";
        // The fallback takes the owner of the record being saved, not the stored one. The row
        // therefore ends with ownerJid "owner" but managerJid "other-owner".
        again.managerJid.clear();
        again.version = "v9";
        // An empty list has to be stored as empty text, not as NULL; typeof(subOwners) below shows
        // the difference.
        again.subOwners.clear();
        again.classify = MucData::Ordinary;
        QVERIFY(DBMuc::updateMuc("someone", again));
        // isLargeRoom is set back to 0 by the save, while isAutoRelease keeps the 1 planted by
        // hand, so an update does not touch that column.
        QCOMPARE(rows("SELECT jid, ownerJid, managerJid, version, localExist, isExist, "
                      "isLargeRoom, isAutoRelease, subOwners, typeof(subOwners), classify, "
                      "roomName FROM mucrecord"),
                 QStringList { "me|owner|other-owner|v1|T|T|0|1||text|0|Renamed" });
        // The second save came from another user, "someone", and still updated the existing row:
        // the room alone decides whether a record is new.
        QCOMPARE(rows("SELECT count(*) FROM mucrecord"), QStringList { "1" });
    }

    // The number selects the case in the switch of singleColumnUpdates(), so both lists have to be
    // changed together. "column" is any SQL expression, and "stored" is the text it must give
    // afterwards. Each expected value differs from what room() stores, so a setter that does
    // nothing fails its row.
    void singleColumnUpdates_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("classify") << 0 << "classify" << "1";
        QTest::newRow("head image") << 1 << "headImage" << "new.png";
        QTest::newRow("chat disable") << 2 << "isChatDisable" << "0";
        QTest::newRow("exit") << 3 << "isExist" << "F";
        QTest::newRow("bar code") << 4 << "isOpenBarCode" << "0";
        QTest::newRow("join validate") << 5 << "isOpenJoinValidate" << "0";
        QTest::newRow("water mark") << 6 << "isOpenWaterMark" << "0";
        QTest::newRow("manager") << 7 << "managerJid" << "m2";
        // One setter writes both columns, so they are joined into one value, here "s2/c2". The
        // remarks and large room rows do the same.
        QTest::newRow("notice") << 8 << "noticesubject || '/' || noticecontent" << "s2/c2";
        QTest::newRow("version") << 9 << "version" << "v2";
        QTest::newRow("number search") << 10 << "isnumsearchable" << "0";
        QTest::newRow("owner at all") << 11 << "isOwnerAtAll" << "0";
        QTest::newRow("remarks") << 12 << "roomRemarks || '/' || roomRemarksPY" << "r2/p2";
        QTest::newRow("sub-owners") << 13 << "subOwners" << "a";
        QTest::newRow("large room") << 14 << "largeRoomType || '/' || maxUsers" << "3/2000";
    }

    // Runs one setter for a room that does not exist and then for the stored one. It checks that
    // the first call changes no column and that the second changes the column named by the data
    // row.
    void singleColumnUpdates()
    {
        QFETCH(int, operation);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QVERIFY(DBMuc::updateMuc("me", room("room1")));
        // A copy of every listed column, taken before any setter runs, so a stray write to an
        // unrelated column is noticed as well.
        const QString before = rows(QStringLiteral("SELECT %1 FROM mucrecord").arg(kRoomColumns))
                                   .join('\n');
        // The unknown room has to come first. After the call for "room1" the record no longer
        // equals the snapshot, and the comparison would fail for a correct setter.
        for (const QString &roomJid : { QStringLiteral("unknown"), QStringLiteral("room1") }) {
            // Starts as true because cases 3, 9 and 14 assign no result; those setters are judged
            // by the stored rows alone.
            bool result = true;
            switch (operation) {
            case 0: result = DBMuc::updateMucClassify(roomJid, MucData::RoomType1); break;
            case 1: result = DBMuc::updateMucHeadImage(roomJid, "new.png"); break;
            case 2: result = DBMuc::updateMucIsChatDisable(roomJid, false); break;
            case 3: DBMuc::updateMucIsExit(roomJid, "F"); break;
            case 4: result = DBMuc::updateMucIsOpenBarCode(roomJid, false); break;
            case 5: result = DBMuc::updateMucIsOpenJoinValidate(roomJid, false); break;
            case 6: result = DBMuc::updateMucIsOpenWaterMark(roomJid, false); break;
            case 7: result = DBMuc::updateMucManager(roomJid, "m2"); break;
            case 8: result = DBMuc::updateMucNotice(roomJid, "s2", "c2"); break;
            case 9: DBMuc::updateMucVersion(roomJid, "v2"); break;
            case 10: result = DBMuc::updateRoomNumberEnableSearch(roomJid, false); break;
            case 11: result = DBMuc::updateRoomOwnerAtAll(roomJid, false); break;
            case 12: result = DBMuc::updateRoomRemarks(roomJid, "r2", "p2"); break;
            case 13: result = DBMuc::updateSubOwners(roomJid, { "a" }); break;
            case 14: DBMuc::updateLargRoomType(roomJid, 3, 2000); break;
            }
            // This holds for the unknown room too: a setter reports true even when no row matches,
            // so a caller cannot use the result to learn whether the room exists.
            QVERIFY(result);
            // An unknown room changes nothing.
            if (roomJid == QLatin1String("unknown"))
                QCOMPARE(rows(QStringLiteral("SELECT %1 FROM mucrecord").arg(kRoomColumns))
                             .join('\n'),
                         before);
        }
        // There is no WHERE, so a setter that inserted a row for the unknown room would give two
        // strings here and fail.
        QCOMPARE(rows("SELECT " + column + " FROM mucrecord"), QStringList { stored });
    }

    // Tells a user without a stored version, who reads as "0", from one whose stored version is
    // empty, which is returned as it is.
    void roomListVersion()
    {
        QCOMPARE(DBMuc::getRoomIdVersion("u1"), QStringLiteral("0"));
        DBMuc::saveRoomIdVersion("u1", "");
        // QString comparison treats null and empty as equal, so this accepts either. What it rules
        // out is a return to the default "0".
        QCOMPARE(DBMuc::getRoomIdVersion("u1"), QString());
        DBMuc::saveRoomIdVersion("u1", "7");
        QCOMPARE(DBMuc::getRoomIdVersion("u1"), QStringLiteral("7"));
        DBMuc::saveRoomIdVersion("u1", "8");
        DBMuc::saveRoomIdVersion("u2", "1");
        // Saving "8" replaced "7" for u1 and left u2 alone, so there is one row per user.
        QCOMPARE(rows("SELECT * FROM mucroomidversion ORDER BY versiontype"),
                 (QStringList { "u1|8", "u2|1" }));
    }

    // Follows one room's members through bulk save, single changes, reading with contact data, and
    // deletion. The steps build on each other: the counts 20, 22, 19 and 0 depend on their order.
    void members()
    {
        QVERIFY(DBMuc::updateMuc("me", room("room1")));
        // m1 gets a full contact row with the stored version -5, which the reader below must
        // return as -1.
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO localfriendNew (jid, nickname, mysetname, accountno, photoname, "
                    "samllversion, ismyfriend, isemployee, companycode, isoutsidefriend, namePY, "
                    "extension2, systemmobile) VALUES ('m1', 'Mike', 'Boss', 'E1', 'm.png', -5, "
                    "1, '1', 'C1', 0, 'mike', 'boss', '139');"));
        // Only a stored 1 makes a friend; any other value of the column does not.
        QVERIFY(BasicInfoCase::shell(
            m_path,
            "INSERT INTO localfriendNew (jid, nickname, ismyfriend, isemployee, "
            "isoutsidefriend) VALUES ('m4', 'Tess', 2, '2', 2);"));
        QList<MucMemberData> list;
        for (int i = 1; i <= 20; ++i)
            list << member(QStringLiteral("m%1").arg(i), QStringLiteral("sig%1").arg(i));
        // The counter has to rise by exactly one for a list of 20 members. A version that saves
        // them one by one would fail here.
        quint32 before = BasicInfoCase::changeCounter(m_path);
        DBMuc::saveMucMember("room1", list);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        // Changing every signature gives the second save something to write in each of the 20
        // rows; "sig2" becomes "sig2b".
        for (MucMemberData &data : list)
            data.mucsignature += "b";
        before = BasicInfoCase::changeCounter(m_path);
        DBMuc::saveMucMember("room1", list);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        // Still 20 rows after two saves, so saving a known member replaces its row and adds none.
        QCOMPARE(rows("SELECT count(*), count(DISTINCT memberJid) FROM mucmembers"),
                 QStringList { "20|20" });
        QCOMPARE(DBMuc::getMuSignature("room1", "m2"), QStringLiteral("sig2b"));

        DBMuc::updateMuSignature("room1", "m2", "solo", "solopy");
        // m21 is not a member yet. The setter adds the missing row, and the list version below
        // does the same for m22, which brings the room to 22 members.
        DBMuc::updateMuSignature("room1", "m21", "new", "newpy");
        DBMuc::updateMuSignatureList("room1", { { "m3", { "m3", "s3", "s3py" } },
                                                { "m22", { "m22", "s22", "s22py" } } });
        // memberJid is sorted as text, so "m22" comes before "m3".
        QCOMPARE(rows("SELECT memberJid, mucsignature, mucsignaturePY FROM mucmembers WHERE "
                      "memberJid IN ('m2', 'm3', 'm21', 'm22') ORDER BY memberJid"),
                 (QStringList { "m2|solo|solopy", "m21|new|newpy", "m22|s22|s22py",
                                "m3|s3|s3py" }));
        // 22 members less m1 itself. A room without members gives 0, not -1.
        QCOMPARE(DBMuc::getOtherMemberCount("room1", "m1"), 21);
        QCOMPARE(DBMuc::getOtherMemberCount("nothing", "m1"), 0);
        QVERIFY(DBMuc::isExistRoom("room1"));
        QVERIFY(!DBMuc::isExistRoom("room2"));
        QVERIFY(DBMuc::isExistMember("room1", "m22"));
        QVERIFY(!DBMuc::isExistMember("room1", "m99"));
        QCOMPARE(DBMuc::getRoomMemberJids("room1").size(), 22);

        const QMap<QString, MucMemberData> map = DBMuc::getRoomMemberByJid("room1", false);
        // All 22 members have to appear, although only m1 and m4 have a contact row.
        QCOMPARE(map.size(), 22);
        const MucMemberData known = map.value("m1");
        QCOMPARE(known.nickname, QStringLiteral("Mike"));
        QCOMPARE(known.mysetname, QStringLiteral("Boss"));
        QCOMPARE(known.accountno, QStringLiteral("E1"));
        QCOMPARE(known.version, -1);
        QVERIFY(known.ismyfriend && known.isemployee && !known.isoutsidefriend);
        QCOMPARE(known.namePY, QStringLiteral("mike"));
        QCOMPARE(known.extension2, QStringLiteral("boss"));
        QCOMPARE(known.mucsignaturePY, QStringLiteral("sig1py"));
        // The flags do not follow one rule: a stored 2 counts as false for ismyfriend and
        // isoutsidefriend, but as true for isemployee.
        const MucMemberData flaggedTwo = map.value("m4");
        QCOMPARE(flaggedTwo.nickname, QStringLiteral("Tess"));
        QVERIFY(!flaggedTwo.ismyfriend && flaggedTwo.isemployee && !flaggedTwo.isoutsidefriend);
        // A member without a contact row.
        const MucMemberData unknown = map.value("m5");
        // A missing contact row leaves the version at 0, while the negative version of m1 was read
        // as -1, so the two cases stay distinct.
        QCOMPARE(unknown.nickname, QString());
        QCOMPARE(unknown.version, 0);
        QVERIFY(!unknown.isemployee && !unknown.ismyfriend && !unknown.isoutsidefriend);
        QCOMPARE(unknown.photoPath,
                 QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        // The flag makes no difference to which members are returned here. QMap keeps its keys
        // sorted, so the comparison does not depend on row order.
        QCOMPARE(DBMuc::getRoomMemberByJid("room1", true).keys(), map.keys());

        // An empty list must delete nothing, rather than the whole room.
        DBMuc::batchDeleteMucMember("room1", {});
        QCOMPARE(rows("SELECT count(*) FROM mucmembers"), QStringList { "22" });
        // m99 does not exist and is passed over: 22 less m1 and m2 is 20, and removing m3 leaves
        // 19.
        DBMuc::batchDeleteMucMember("room1", { "m1", "m2", "m99" });
        DBMuc::deleteMucMember("room1", "m3");
        QCOMPARE(rows("SELECT count(*) FROM mucmembers"), QStringList { "19" });
        // This removes the members but keeps the record in mucrecord, as the last check shows.
        DBMuc::deleteMuc("room1");
        QCOMPARE(rows("SELECT count(*) FROM mucmembers"), QStringList { "0" });
        QCOMPARE(rows("SELECT roomJid FROM mucrecord"), QStringList { "room1" });
    }

    // Each text is meant for one field of the data set up in searchRoomMember(). "found" lists the
    // member ids in key order.
    void searchRoomMember_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("remark") << "Boss" << QStringList { "m1" };
        QTest::newRow("remark pinyin") << "bos" << QStringList { "m1" };
        QTest::newRow("nickname") << "Mik" << QStringList { "m1" };
        // Taken from the middle of "mikepy", so a match does not have to start at the beginning of
        // the field.
        QTest::newRow("pinyin") << "ikep" << QStringList { "m1" };
        QTest::newRow("account") << "E0" << QStringList { "m1" };
        QTest::newRow("signature") << "in the" << QStringList { "m2" };
        QTest::newRow("signature pinyin") << "sgpy" << QStringList { "m2" };
        QTest::newRow("mobile") << "1390" << QStringList { "m1" };
        QTest::newRow("percent is literal") << "50%" << QStringList { "m3" };
        // The signature of m3 contains "axb", which an unescaped "_" would match. The empty result
        // shows that it is searched for as a plain character.
        QTest::newRow("underscore is literal") << "a_b" << QStringList {};
        // "Other" is the nickname of m9, who is a member of room2 only.
        QTest::newRow("other room") << "Other" << QStringList {};
    }

    void searchRoomMember()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO localfriendNew (jid, nickname, mysetname, accountno, namePY, "
                    "extension2, systemmobile) VALUES ('m1', 'Mike', 'Boss', 'E01', 'mikepy', "
                    "'boss', '13900'), ('m9', 'Other', '', '', '', '', '');"));
        // m2 and m3 have no contact row, so they can be found through their signatures alone; the
        // signature of m1 is empty, so its hits come from the contact row.
        DBMuc::saveMucMember("room1", { member("m1", ""), member("m2", "Man in the middle"),
                                        member("m3", "50% axb") });
        // member() would have derived the second text from the signature. Replacing it with
        // "sgpy", which the signature does not contain, makes the "signature pinyin" row depend on
        // that column.
        DBMuc::updateMuSignature("room1", "m2", "Man in the middle", "sgpy");
        DBMuc::saveMucMember("room2", { member("m9", "") });
        QCOMPARE(DBMuc::searchRoomMember("room1", text).keys(), found);
    }

    // Removing the table makes the query fail. isExistRoom() must then answer false and log one
    // line, while the other calls tried here fail silently.
    void isExistRoomLogsAFailure()
    {
        QVERIFY(BasicInfoCase::shell(m_path, "DROP TABLE mucmembers;"));
        // Starts as true so that the false checked below has to come from the call.
        bool exists = true;
        const QStringList log
            = LogCapture::capture([&exists]() { exists = DBMuc::isExistRoom("r'1"); });
        QVERIFY(!exists);
        QCOMPARE(log.size(), 1);
        // The quote in the room id appears unchanged in the message, and the error is the missing
        // table, not the syntax, so the id did not break the statement. Only the start is
        // compared, leaving the rest of SQLite's text open.
        QVERIFY2(log.first().startsWith(QStringLiteral("DBMuc::isExistRoom,ERROR:失败.roomJid=r'1，"
                                                       "数据库错误:no such table")),
                 qPrintable(log.first()));
        // Nothing else logs.
        QVERIFY(LogCapture::capture([]() {
                    DBMuc::getRoomMemberJids("r1");
                    DBMuc::isExistMember("r1", "m1");
                    DBMuc::saveMucMember("r1", { member("m1", "") });
                }).isEmpty());
    }

    // Uses two joined rooms and one left room to compare the readers: which rooms each returns, in
    // what order, and how it turns stored values into fields.
    void readers()
    {
        MucData first = room("room1", "Beta");
        MucData second = room("room2", "Alpha");
        // This image and the flags below are the opposite of those in room1. A reader that carried
        // values from one row to the next would show up in either direction.
        second.headImage.clear();
        second.isOpenBarCode = false;
        second.isOpenJoinValidate = false;
        second.isOpenWaterMark = false;
        second.isChatDisable = false;
        second.isnumsearchable = false;
        second.isOwnerAtAll = false;
        second.roomRemarks = "50% off";
        MucData left = room("room3", "Gamma");
        QVERIFY(DBMuc::updateMuc("me", first));
        QVERIFY(DBMuc::updateMuc("me", second));
        QVERIFY(DBMuc::updateMuc("me", left));
        DBMuc::updateMucIsExit("room3", "F");

        // Alpha comes before Beta although room1 was saved first, and room3 is absent because it
        // has been left.
        const QList<MucData> sorted = DBMuc::getAllMyLocalMucData(false, true);
        QCOMPARE(roomJidsOf(sorted), (QStringList { "room2", "room1" }));
        const MucData &alpha = sorted.first();
        // Nothing leaks from one row to the next, whichever comes first.
        QCOMPARE(alpha.headImage, MucData().headImage);
        QVERIFY(!alpha.isOpenBarCode && !alpha.isOpenJoinValidate && !alpha.isOpenWaterMark);
        QVERIFY(!alpha.isChatDisable && !alpha.isnumsearchable && !alpha.isOwnerAtAll);
        const MucData &beta = sorted.at(1);
        QCOMPARE(beta.headImage, QStringLiteral("head.png"));
        QVERIFY(beta.isOpenBarCode && beta.isChatDisable && beta.isnumsearchable);
        QVERIFY(beta.isInnerMuc); // stored 0, read true
        QCOMPARE(beta.classify, MucData::RoomType2);
        QCOMPARE(beta.subOwners, (QStringList { "s1", "s2", "s3" }));
        QCOMPARE(beta.maxUsers, 500);
        QCOMPARE(beta.largeRoomType, 2);
        QCOMPARE(beta.roomnumber, QStringLiteral("1001"));
        QCOMPARE(beta.version, QStringLiteral("v1"));
        // Only the number of rooms is compared, so this call promises no order.
        QCOMPARE(roomJidsOf(DBMuc::getAllMyLocalMucData(true, false)).size(), 2);

        // The text search: names and remarks, "%" literal.
        QCOMPARE(roomJidsOf(DBMuc::searchLocalMucData("50%")), QStringList { "room2" });
        // "Gamma" contains an "a" too, but room3 has been left, so the result is 2 and not 3.
        QCOMPARE(roomJidsOf(DBMuc::searchLocalMucData("a")).size(), 2);
        QVERIFY(DBMuc::searchLocalMucData("Gamma").isEmpty());

        // Left rooms: missing from the user's lists, found by the others.
        QCOMPARE(DBMuc::getMucDataByRoomJid("room3").roomJid, QString());
        // This reader returns left rooms as well. An unknown id such as "zz" gets no entry instead
        // of an empty record.
        QCOMPARE(DBMuc::getMucDataByRoomJids({ "room3", "room1", "zz" }).keys(),
                 (QStringList { "room1", "room3" }));
        QVERIFY(DBMuc::getMucDataByRoomJids({}).isEmpty());
        // The argument is the user the rooms were saved for, so "other" gets nothing.
        QCOMPARE(DBMuc::getExitMucDataMap("me").keys(), QStringList { "room3" });
        QCOMPARE(DBMuc::getExitMucDataMap("me").value("room3").headImage,
                 QStringLiteral("head.png"));
        QVERIFY(DBMuc::getExitMucDataMap("other").isEmpty());
        QCOMPARE(DBMuc::getExitRoomJidList("me"), QStringList { "room3" });
        QVERIFY(DBMuc::isExitedRoom("room3"));
        QVERIFY(!DBMuc::isExitedRoom("room1"));
        // Storing "T" undoes the exit: the room can be read by its id again, and the full list
        // grows to three.
        DBMuc::updateMucIsExit("room3", "T");
        QCOMPARE(DBMuc::getMucDataByRoomJid("room3").roomJid, QStringLiteral("room3"));
        QCOMPARE(DBMuc::getAllMyLocalMucData(false, false).size(), 3);

        // getMucDataByRoomJid: isChatDisable for any non-zero value.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE mucrecord SET isChatDisable = 2, "
                                             "subOwners = 'a,,b' WHERE roomJid = 'room1';"));
        const MucData byJid = DBMuc::getMucDataByRoomJid("room1");
        QVERIFY(byJid.isChatDisable);
        QVERIFY(byJid.isOwnerAtAll);
        // The empty part between the two commas is kept, so "a,,b" gives three entries.
        QCOMPARE(byJid.subOwners, (QStringList { "a", "", "b" }));
        // The same stored 2 is false in this reader, which differs from getMucDataByRoomJid().
        // Changing one of the two rules fails one of these checks.
        QVERIFY(!DBMuc::getAllMyLocalMucData(false, true).at(1).isChatDisable);
        QCOMPARE(DBMuc::getSubOwners("room1"), (QStringList { "a", "", "b" }));
        QCOMPARE(DBMuc::getSubOwners("room2"), (QStringList { "s1", "s2", "s3" }));
        QCOMPARE(DBMuc::getSubOwners("none"), QStringList());
        QCOMPARE(DBMuc::getMucVersion("room1"), QStringLiteral("v1"));
        // An unknown room reads as "-1", unlike the room list version, whose default is "0".
        QCOMPARE(DBMuc::getMucVersion("none"), QStringLiteral("-1"));
    }

    // Finds rooms through the names of their members. Left rooms and members who are not employees
    // must not bring a room into the result.
    void searchByMember()
    {
        QVERIFY(DBMuc::updateMuc("me", room("room1", "One")));
        QVERIFY(DBMuc::updateMuc("me", room("room2", "Two")));
        QVERIFY(DBMuc::updateMuc("me", room("room3", "Three")));
        // Anna is a member of room3 too, so the room would be found if the exit state were
        // ignored.
        DBMuc::updateMucIsExit("room3", "F");
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO localfriendNew (jid, nickname, mysetname, extension2, namePY, "
                    "firstNameLatterPY, isemployee) VALUES ('e1', 'Anna', '', '', 'anna', 'a', "
                    "'1'), ('e2', 'Hannah', '', '', 'hannah', 'h', '1'), ('x1', 'Annabel', '', "
                    "'', '', '', '0');"));
        DBMuc::saveMucMember("room1", { member("e1", ""), member("e2", ""), member("x1", "") });
        // Annabel matches "ann" but is stored with isemployee '0', and "nobody" has no contact
        // row, so room2 must not be found.
        DBMuc::saveMucMember("room2", { member("x1", ""), member("nobody", "") });
        DBMuc::saveMucMember("room3", { member("e1", "") });
        // Anna and Hannah both match in room1, yet the room is returned once.
        const QList<MucData> found = DBMuc::searchLocalMucDataByMember("ann", false);
        QCOMPARE(roomJidsOf(found), QStringList { "room1" });
        // roomText1 holds the name of a matching member. Which of the two is left open.
        QVERIFY(found.first().roomText1 == "Anna" || found.first().roomText1 == "Hannah");
        // room() stored "1001" and true for these two fields, but this search returns them empty
        // and false. Code using its records cannot rely on them.
        QCOMPARE(found.first().roomnumber, QString());
        QVERIFY(!found.first().isnumsearchable);
        QVERIFY(found.first().isChatDisable);
        QCOMPARE(roomJidsOf(DBMuc::searchLocalMucDataByMember("hannah", true)),
                 QStringList { "room1" });
        QVERIFY(DBMuc::searchLocalMucDataByMember("Annabel", false).isEmpty());
    }
};

TOVANE_TEST_MAIN(TestDbRooms, QCoreApplication)
#include "tst_db_rooms.moc"
