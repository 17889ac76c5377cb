/*
 * Covers four smaller groups of tables in basicInfo.db: service numbers with their version, room
 * notices, the blacklist and deleted friends. DBServiceNumber, DBRoomNotice, DBBlackList and
 * DBDeletedFriend write inside onWriterThread(), while their readers are called directly from the
 * test. Results leave the writer through captured local variables that are read as soon as the
 * call returns, so the tests depend on it waiting for its function to finish. Values these classes
 * would not store themselves are planted by raw SQL.
 */
#include "basicinfo/contacts/dbblacklist.h"
#include "basicinfo/contacts/dbdeletedfriend.h"
#include "basicinfo/contacts/dbroomnotice.h"
#include "basicinfo/services/dbservicenumber.h"
#include "basicinfocase.h"
#include "testmain.h"

using BasicInfoCase::onWriterThread;
using DBTestKit::LogCapture;

namespace {

// The name is built from the code, so "s1" becomes "Service s1". The subscribed flag is a
// parameter because the two save functions treat it differently.
DBServiceData service(const QString &code, bool subscribed)
{
    DBServiceData data;
    data.servicecode = code;
    data.name = QStringLiteral("Service ") + code;
    data.description = QStringLiteral("desc");
    data.serviceicon = QStringLiteral("s.png");
    data.subtype = 4;
    data.issub = subscribed;
    data.isInteractive = true;
    data.subject = QStringLiteral("subject");
    data.contactWay = QStringLiteral("call");
    data.menu = QStringLiteral("[]");
    data.isFold = true;
    data.channelId = QStringLiteral("ch1");
    data.version = QStringLiteral("v1");
    data.namePY = QStringLiteral("service");
    data.isOpenWaterMark = true;
    data.companyCode = QStringLiteral("C1");
    return data;
}

// The id is built from the time, so a notice with time 5 gets the id "n-5" and two notices with
// different times never share one.
NoticeData notice(const QString &roomJid, qint64 time, int read)
{
    NoticeData data;
    data.roomJid = roomJid;
    data.noticeId = QStringLiteral("n-") + QString::number(time);
    data.title = QStringLiteral("title");
    data.content = QStringLiteral("content");
    data.userId = QStringLiteral("u");
    data.updateTime = time;
    data.readStatus = read;
    data.modifier = QStringLiteral("m");
    return data;
}

// The name is repeated in the code and the signature, so a row that mixes two entries can be
// recognised. An empty jid is allowed and makes an entry that must not be saved.
FriendData blocked(const QString &jid, const QString &name)
{
    FriendData data(jid);
    data.card.nickName = name;
    data.card.employeeCode = QStringLiteral("E-") + name;
    data.card.sign = QStringLiteral("sign ") + name;
    data.card.version = 3;
    data.card.photoName = QStringLiteral("p.png");
    data.card.companyCode = QStringLiteral("C");
    return data;
}

} // namespace

class TestDbServiceTables : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Taken from the new environment by init(), so it is valid for one test only.
    QString m_path;

    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        LogCapture::start(m_env->context());
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    // Follows service numbers through both tables: saving, reading odd stored values, lookup by
    // code, text search and deletion. The later counts include the two rows planted halfway
    // through.
    void serviceNumbers()
    {
        // All four start as false, so a save that never ran fails the check below.
        bool results[4] = {};
        onWriterThread([&]() {
            // The record says it is not subscribed, yet the row is stored with issub 1.
            // saveServiceNumber() marks the service as subscribed, while saveLocalServiceNumber()
            // keeps the flag it is given.
            results[0] = DBServiceNumber::saveServiceNumber(service("s1", false));
            DBServiceData changed = service("s1", false);
            changed.name = "Changed";
            changed.isInteractive = false;
            results[1] = DBServiceNumber::saveServiceNumber(changed);
            results[2] = DBServiceNumber::saveLocalServiceNumber(service("l1", false));
            results[3] = DBServiceNumber::saveLocalServiceNumber(service("l1", true));
        });
        QVERIFY(results[0] && results[1] && results[2] && results[3]);
        // One row after two saves, with the new name. isInteractive is stored as the letter F,
        // while issub, isFold and the water mark flag are stored as 1.
        QCOMPARE(rows("SELECT * FROM servicenumber"),
                 QStringList { "s1|Changed|desc|s.png|4|1|F|[]|subject|call|1|ch1|v1|service|1|C1" });
        QCOMPARE(rows("SELECT servicecode, issub FROM localservicenumber"),
                 QStringList { "l1|1" });
        // The same code again with the flag off, to show that an update can also take the
        // subscription back.
        onWriterThread([]() { DBServiceNumber::saveLocalServiceNumber(service("l1", false)); });
        QCOMPARE(rows("SELECT issub FROM localservicenumber"), QStringList { "0" });

        const QList<CServiceNumData> all = DBServiceNumber::getAllServiceNumbers();
        // l1 exists only in localservicenumber, so this list does not include it.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().name, QStringLiteral("Changed"));
        QVERIFY(all.first().issub && !all.first().isInteractive && all.first().isFold);
        QCOMPARE(all.first().channel.channelId, QStringLiteral("ch1"));
        QCOMPARE(all.first().companyCode, QStringLiteral("C1"));

        // An empty or NULL version reads "-1" everywhere; "t" and 2 are false.
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO servicenumber (servicecode, name, issub, isInteractive, "
                    "version) VALUES ('s2', 'Service two', 2, 't', NULL), ('s''3', 'Three', 1, "
                    "'T', '');"));
        DBServiceData out;
        // s2 has a NULL version and s'3 an empty one; both must read alike.
        for (const QString &code : { QStringLiteral("s2"), QStringLiteral("s'3") }) {
            QVERIFY(DBServiceNumber::getServiceNumberData(code, out));
            QCOMPARE(out.version, QStringLiteral("-1"));
        }
        QVERIFY(DBServiceNumber::getServiceNumberData("s2", out));
        QVERIFY(!out.issub && !out.isInteractive);
        // The third text must be treated as one unknown code and match nothing, although it
        // contains quotes and SQL words. The quote sorts before the digit, so "s'3" is the first
        // key.
        const QMap<QString, CServiceNumData> byCodes
            = DBServiceNumber::getServiceNumbersByCodes({ "s2", "s'3", "x') OR ('1'='1" });
        QCOMPARE(byCodes.keys(), (QStringList { "s'3", "s2" }));
        QCOMPARE(byCodes.value("s2").version, QStringLiteral("-1"));
        QCOMPARE(byCodes.value("s'3").version, QStringLiteral("-1"));
        QVERIFY(DBServiceNumber::getServiceNumbersByCodes({}).isEmpty());
        // Counts over the whole list: s1 has "v1", the two planted rows read as "-1".
        int unknownVersions = 0;
        for (const CServiceNumData &data : DBServiceNumber::getAllServiceNumbers())
            unknownVersions += data.version == QLatin1String("-1");
        QCOMPARE(unknownVersions, 2);
        // The match ignores case: "service t" finds "Service two". "Three" lacks the first word,
        // and s1 is now called "Changed".
        const QVector<DBServiceData> found = DBServiceNumber::searchServiceNumbers("service t");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().version, QStringLiteral("-1"));
        // An empty search text returns all three rows rather than none.
        QCOMPARE(DBServiceNumber::searchServiceNumbers("").size(), 3);
        // "%" is a wildcard: every row with a name.
        QCOMPARE(DBServiceNumber::searchServiceNumbers("%").size(), 3);

        // Both tables are read; a miss leaves the record untouched.
        QVERIFY(DBServiceNumber::getServiceNumberData("l1", out));
        QCOMPARE(out.servicecode, QStringLiteral("l1"));
        QVERIFY(!out.issub);
        // Puts a mark into the record, so that a lookup without a result would be noticed if it
        // cleared or partly filled it.
        out.name = "untouched";
        QVERIFY(!DBServiceNumber::getServiceNumberData("none", out));
        QCOMPARE(out.name, QStringLiteral("untouched"));

        onWriterThread([]() {
            // An empty list must delete nothing. In the next call l1 is named but survives,
            // because the deletion works on servicenumber only.
            DBServiceNumber::deleteServiceNumbers({});
            DBServiceNumber::deleteServiceNumbers({ "s2", "l1" });
        });
        QCOMPARE(rows("SELECT servicecode FROM servicenumber ORDER BY 1"),
                 (QStringList { "s'3", "s1" }));
        QCOMPARE(rows("SELECT servicecode FROM localservicenumber"), QStringList { "l1" });
    }

    // A user without a stored version reads as "-1", but a stored empty one is returned empty.
    // This differs from the version of a single service, where empty also reads as "-1".
    void serviceVersion()
    {
        QCOMPARE(DBServiceNumber::getServiceNumberVersion("me"), QStringLiteral("-1"));
        onWriterThread([]() { DBServiceNumber::saveServiceNumberVersion("me", ""); });
        QCOMPARE(DBServiceNumber::getServiceNumberVersion("me"), QString());
        onWriterThread([]() {
            DBServiceNumber::saveServiceNumberVersion("me", "5");
            DBServiceNumber::saveServiceNumberVersion("me", "6");
        });
        // Three saves for one user leave one row holding the last value.
        QCOMPARE(rows("SELECT * FROM servicenumberversion"), QStringList { "me|6" });
    }

    // Saves two notices for one room, then checks how the readers handle the stored read status
    // and a room that has no notice.
    void roomNotices()
    {
        // 8589934603 does not fit into 32 bits. If it were cut down anywhere between saving and
        // reading, 11 would be left.
        const qint64 late = (qint64(1) << 33) + 11;
        bool saved[2] = {};
        onWriterThread([&]() {
            // The record names "other-room", but the first argument decides the room. Otherwise
            // two rows would remain below instead of one.
            saved[0] = DBRoomNotice::saveRoomNotice("r1", notice("other-room", 5, 0));
            NoticeData second = notice("r1", late, 1);
            second.title = "title2";
            second.content = "content2";
            second.userId = "u2";
            second.modifier = "m2";
            saved[1] = DBRoomNotice::saveRoomNotice("r1", second);
        });
        QVERIFY(saved[0] && saved[1]);
        // There is one row per room, holding the values of the second save. %1 stands for the time
        // twice, in the id and in updatetime, and that column is stored as text.
        QCOMPARE(rows("SELECT *, typeof(updatetime) FROM roomnotice"),
                 QStringList { QStringLiteral("r1|n-%1|title2|content2|1|u2|%1|m2|text").arg(late) });
        NoticeData read = DBRoomNotice::getRoomNotice("r1");
        QCOMPARE(read.roomJid, QStringLiteral("r1"));
        QCOMPARE(read.updateTime, late);
        QCOMPARE(read.readStatus, 1);
        QCOMPARE(DBRoomNotice::getNoticeId("r1"), QStringLiteral("n-%1").arg(late));
        QCOMPARE(DBRoomNotice::getAllRoomNotices().value("r1").updateTime, late);
        QVERIFY(DBRoomNotice::getReadStatus("r1"));

        // Any non-zero status counts as read, and getRoomNotice() returns it as 1, not as the
        // stored 2.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE roomnotice SET readstatus = 2;"));
        QVERIFY(DBRoomNotice::getReadStatus("r1"));
        QCOMPARE(DBRoomNotice::getRoomNotice("r1").readStatus, 1);
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE roomnotice SET readstatus = 0;"));
        QVERIFY(!DBRoomNotice::getReadStatus("r1"));

        // A room without a notice.
        read = DBRoomNotice::getRoomNotice("none");
        // The variable still held the notice of r1, so these checks also show that the reader
        // returns a fresh record.
        QVERIFY(read.roomJid.isEmpty() && read.noticeId.isEmpty());
        QCOMPARE(read.updateTime, qint64(0));
        QCOMPARE(read.readStatus, 0);
        QVERIFY(!DBRoomNotice::getReadStatus("none"));
        QCOMPARE(DBRoomNotice::getNoticeId("none"), QString());
        QVERIFY(BasicInfoCase::shell(m_path, "DELETE FROM roomnotice;"));
        QVERIFY(DBRoomNotice::getAllRoomNotices().isEmpty());
    }

    // Checks saving over an existing entry, paging and deletion. The counts run from 2 to 45 and
    // then to 42.
    void blacklist()
    {
        // The last column, 'lid', is not part of FriendData as filled by blocked(). The save below
        // has to leave it as it is.
        QVERIFY(BasicInfoCase::shell(m_path,
                                     "INSERT INTO friendsblacklist VALUES ('b2', 'old', 'E', 's', "
                                     "1, 'o.png', 'C0', 'lid');"));
        FriendData changed = blocked("b2", "New");
        // The empty name has to replace the stored 'o.png', and the reader then falls back to the
        // default picture.
        changed.card.photoName = "";
        // The entry with an empty jid is dropped without a log line, and the other two entries of
        // the list are still saved.
        const QStringList log = LogCapture::capture([&]() {
            onWriterThread([&]() {
                DBBlackList::saveBatchBlackList({ blocked("b1", "One"), changed,
                                                  blocked("", "nobody") });
            });
        });
        QVERIFY(log.isEmpty());
        QCOMPARE(rows("SELECT * FROM friendsblacklist ORDER BY uid"),
                 (QStringList { "b1|One|E-One|sign One|3|p.png|C|", "b2|New|E-New|sign New|3||C|lid" }));
        const QList<FriendData> page = DBBlackList::getBlackListPage(20, 0);
        QCOMPARE(page.size(), 2);
        // The page is not assumed to have an order, so b2 is looked up by its jid.
        const FriendData &second = page.at(1).jid == "b2" ? page.at(1) : page.at(0);
        QCOMPARE(second.card.photoPath,
                 QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        QCOMPARE(second.card.sign, QStringLiteral("sign New"));
        QCOMPARE(second.card.version, 3);
        QCOMPARE(DBBlackList::getAllBlackListUids(), (QSet<QString> { "b1", "b2" }));

        // Paging through 45 rows.
        QVERIFY(BasicInfoCase::shell(
            m_path, "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "45) INSERT INTO friendsblacklist (uid, nickname) SELECT 'b' || i, 'n' FROM n;"));
        // The raw insert added b3 to b45, which is 43 rows, so 45 are stored in all. The arguments
        // are the page size and the offset.
        const QList<FriendData> first20 = DBBlackList::getBlackListPage(20, 0);
        const QList<FriendData> next20 = DBBlackList::getBlackListPage(20, 20);
        QCOMPARE(first20.size(), 20);
        QCOMPARE(next20.size(), 20);
        QSet<QString> seen;
        for (const FriendData &data : first20 + next20)
            seen.insert(data.jid);
        // 40 different ids in two pages of 20 mean that the pages do not overlap.
        QCOMPARE(seen.size(), 40);
        QCOMPARE(DBBlackList::getBlackListPage(20, 40).size(), 5);
        // A size of 0 gives an empty page. A negative one means no limit, as in SQLite's LIMIT: 45
        // rows less the 10 skipped leaves 35.
        QVERIFY(DBBlackList::getBlackListPage(0, 0).isEmpty());
        QCOMPARE(DBBlackList::getBlackListPage(-1, 10).size(), 35);

        bool deleted = false, none = false;
        onWriterThread([&]() {
            deleted = DBBlackList::deleteBlackListById({ "b1", "b2", "b3" });
            // An empty list deletes nothing and still reports true.
            none = DBBlackList::deleteBlackListById({});
        });
        QVERIFY(deleted && none);
        QCOMPARE(DBBlackList::getAllBlackListUids().size(), 42);
        QVERIFY(!DBBlackList::getAllBlackListUids().contains("b2"));
    }

    // A deleted friend is saved by id alone; name, codes and flags are taken from the contact
    // table when the list is read.
    void deletedFriends()
    {
        QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 0);
        QVERIFY(DBDeletedFriend::getDeletedFriends().isEmpty());
        QVERIFY(BasicInfoCase::shell(
            m_path, "INSERT INTO localfriendNew (jid, nickname, accountuid, accountno, photoname, "
                    "isemployee, companycode, mysetname, extension2, namePY, firstNameLatterPY) "
                    "VALUES ('d1', 'Dora', 'uid1', 'E1', 'd.png', '1', 'C', 'Boss', 'boss', "
                    "'dora', 'd');"));
        bool results[3] = {};
        onWriterThread([&]() {
            results[0] = DBDeletedFriend::saveDeletedFriend("d1");
            results[1] = DBDeletedFriend::saveDeletedFriend("d2");
            // A second save of the same id reports false and adds no row, so the count below stays
            // at 2.
            results[2] = DBDeletedFriend::saveDeletedFriend("d1");
        });
        QVERIFY(results[0] && results[1] && !results[2]);
        QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 2);
        const QMap<QString, FriendData> friends = DBDeletedFriend::getDeletedFriends();
        QCOMPARE(friends.keys(), (QStringList { "d1", "d2" }));
        const FriendData &known = friends.value("d1");
        QCOMPARE(known.card.nickName, QStringLiteral("Dora"));
        QCOMPARE(known.card.userId, QStringLiteral("uid1"));
        QCOMPARE(known.card.employeeCode, QStringLiteral("E1"));
        QVERIFY(known.card.isemployee);
        QCOMPARE(known.mysetname, QStringLiteral("Boss"));
        QCOMPARE(known.extension2, QStringLiteral("boss"));
        QCOMPARE(known.card.firstNameLatterPY, QStringLiteral("d"));
        // d2 has no contact row. It still has to appear, with an empty name and the employee flag
        // off, instead of being left out.
        const FriendData &unknown = friends.value("d2");
        QCOMPARE(unknown.card.nickName, QString());
        QVERIFY(!unknown.card.isemployee);
        bool removed = false;
        onWriterThread([&]() { removed = DBDeletedFriend::deleteDeletedFriend("d1"); });
        QVERIFY(removed);
        QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 1);
    }
};

TOVANE_TEST_MAIN(TestDbServiceTables, QCoreApplication)
#include "tst_db_service_tables.moc"
