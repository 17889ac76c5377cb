/*
 * Checks that contacts and groups written through DBLocalFriend and DBGroup land in the right
 * SQLite columns with the right types, and read back with the same meaning. The tests write
 * through those classes and then look into the database file itself with DBTestKit::rows, so a
 * mistake made alike in writing and reading still shows. They share m_env and m_path, which init
 * fills before a test runs, and several compare whole-table results, so they rely on starting
 * without contacts or groups. The helpers at the top fix the sample contact and the column order
 * on which the expected strings are built.
 */
#include "basicinfo/contacts/dbgroup.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "basicinfocase.h"
#include "testmain.h"

namespace {

// The sample contact behind most tests. Its literals reappear in the expected strings of
// saveStoresEveryColumn and readers, so changing a value here means changing it there too. The
// nickname carries the jid ("Nick c1" for "c1"), which gives the searches in readers something to
// tell contacts apart by.
FriendData contact(const QString &jid, bool admin = false)
{
    FriendData data;
    data.jid = jid;
    data.mysetname = QStringLiteral("remark");
    data.extension2 = QStringLiteral("remarkpy");
    data.groupid = QStringLiteral("g1");
    data.ismyfriend = true;
    data.isoutsidefriend = false;
    // Empty but not null: saveStoresEveryColumn expects typeof to report text for this column, not
    // null.
    data.extension1 = QStringLiteral("");
    VcardInfo &card = data.card;
    card.nickName = QStringLiteral("Nick ") + jid;
    card.userId = QStringLiteral("uid");
    card.employeeCode = QStringLiteral("E01");
    card.sign = QStringLiteral("sign");
    // The two versions differ so that a swap shows: 5 is expected in samllversion and 6 in
    // fullversion.
    card.version = 5;
    card.fullVersion = 6;
    card.sex = QStringLiteral("m");
    card.photoName = QStringLiteral("p.png");
    card.department = QStringLiteral("dep");
    card.fulldepartment = QStringLiteral("a/dep");
    card.duty = QStringLiteral("dev");
    card.mobile = QStringLiteral("138");
    card.otherPhone = QStringLiteral("021");
    card.extension = QStringLiteral("88");
    card.email = QStringLiteral("a@b");
    card.leaderName = QStringLiteral("boss");
    card.leaderUserId = QStringLiteral("bossid");
    card.location = QStringLiteral("sh");
    card.isemployee = true;
    card.isadmin = admin;
    card.companyCode = QStringLiteral("C1");
    card.namePY = QStringLiteral("nick");
    card.authType = 2;
    card.shopName = QStringLiteral("shop");
    card.lableObjectID = QStringLiteral("lab");
    card.firstNameLatterPY = QStringLiteral("n");
    card.gloryLevel = 3;
    card.userMedalId = QStringLiteral("m1");
    return data;
}

CRosterInfoData group(const QString &id, const QString &name)
{
    CRosterInfoData data;
    data.groupId = id;
    data.groupName = name;
    return data;
}

// The order here is the order of the values and type names expected in saveStoresEveryColumn, so a
// column added or moved must be added or moved there as well. typesOf splits this text on a comma
// followed by a space, so that separator must also be kept where one literal ends and the next
// begins.
const char *const kAllColumns
    = "jid, mysetname, nickname, accountuid, accountno, issys, signature, samllversion, birthday, "
      "sex, photoname, groupid, department, fulldepartment, profession, systemmobile, otherphone, "
      "extensionnum, mail, leadername, leaderuid, worklocation, isemployee, isadmin, iscooperate, "
      "companycode, ismyfriend, fullversion, isoutsidefriend, extension1, extension2, namePY, "
      "authType, shopName, lableObjectID, firstNameLatterPY, gloryLevel, userMedalId";

// Returns the SQLite storage classes of one contact's columns, joined by '|', by wrapping each
// name of kAllColumns in typeof(). This tells NULL from empty text, which look the same in a plain
// row. The jid is pasted between single quotes, so it must not contain one itself.
QString typesOf(const QString &path, const QString &jid)
{
    QStringList columns = QString::fromLatin1(kAllColumns).split(QStringLiteral(", "));
    for (QString &column : columns)
        column = QStringLiteral("typeof(%1)").arg(column);
    // With no matching row, value(0) gives an empty string, so the caller's comparison fails with
    // a readable difference instead of an out-of-range access.
    return DBTestKit::rows(path, QStringLiteral("SELECT ") + columns.join(QLatin1Char(','))
                                     + QStringLiteral(" FROM localfriendNew WHERE jid = '")
                                     + jid + QLatin1Char('\''))
        .value(0);
}

} // namespace

// QtTest runs the private slots as tests and takes the rows for a slot from the slot of the same
// name with _data added. init and cleanup run around every such row, not just once per function.
class TestDbContacts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    // Gives the first result row with its columns joined by '|', or an empty string if there is
    // none. NULL prints as nothing, so a row of NULL, NULL and 0 reads "||0". Further rows are
    // dropped, so queries without a WHERE clause rely on the table holding a single contact.
    QString row(const QString &select) { return DBTestKit::rows(m_path, select).value(0); }

private slots:
    void init()
    {
        // The tests count rows of the whole table and expect exact totals, so they cannot share a
        // database with an earlier data row.
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    // Without this, the assignment in init would open the next environment while the previous one
    // was still alive, since a unique_ptr releases its old object only after the new one has been
    // made.
    void cleanup() { m_env.reset(); }

    // Insert and update store what the statements always stored, with the
    // same types; the update keeps the three columns it never names.
    void saveStoresEveryColumn_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("types");
        // One type for each name in kAllColumns, in that order. The two %1 places are issys and
        // birthday, which are null after an insert and text when the row already held them.
        // isemployee and isadmin are kept as text, while ismyfriend and isoutsidefriend are
        // integers.
        const QString types = QStringLiteral(
            "text|text|text|text|text|%1|text|integer|%1|text|text|text|text|text|text|text|text|"
            "text|text|text|text|text|text|text|integer|text|integer|integer|integer|text|text|"
            "text|integer|text|text|text|integer|text");
        QTest::newRow("new, admin") << false << true << "||0" << types.arg("null");
        QTest::newRow("new, no admin") << false << false << "||0" << types.arg("null");
        QTest::newRow("known, admin") << true << true << "S|B|7" << types.arg("text");
        QTest::newRow("known, no admin") << true << false << "S|B|7" << types.arg("text");
    }

    void saveStoresEveryColumn()
    {
        QFETCH(bool, known);
        QFETCH(bool, admin);
        QFETCH(QString, kept);
        QFETCH(QString, types);
        // Plants a row by hand, bypassing the save code, with values in the three columns a save
        // leaves alone. The nickname "old" must be gone afterwards, which shows that the save did
        // update this row.
        if (known)
            QVERIFY(BasicInfoCase::shell(m_path,
                                         "INSERT INTO localfriendNew (jid, nickname, issys, "
                                         "birthday, iscooperate) VALUES ('c1', 'old', 'S', 'B', "
                                         "7);"));
        DBLocalFriend::batchSaveFriendInfoList({ contact("c1", admin) });
        QCOMPARE(row("SELECT issys, birthday, iscooperate FROM localfriendNew"), kept);
        // isadmin is stored as the words true and false, whereas isemployee, in the long
        // comparison below, is stored as 1.
        QCOMPARE(row("SELECT isadmin FROM localfriendNew"),
                 admin ? QStringLiteral("true") : QStringLiteral("false"));
        // The whole row, with the placeholders standing for issys, birthday, isadmin and
        // iscooperate. For a known admin, for example, the row holds S, B, true and 7 in those
        // places; for a new contact without admin rights it holds nothing, nothing, false and 0.
        QCOMPARE(row(QStringLiteral("SELECT %1 FROM localfriendNew").arg(kAllColumns)),
                 QStringLiteral("c1|remark|Nick c1|uid|E01|%1|sign|5|%2|m|p.png|g1|dep|a/dep|dev|"
                                "138|021|88|a@b|boss|bossid|sh|1|%3|%4|C1|1|6|0||remarkpy|nick|2|"
                                "shop|lab|n|3|m1")
                     .arg(known ? "S" : "", known ? "B" : "", admin ? "true" : "false",
                          known ? "7" : "0"));
        QCOMPARE(typesOf(m_path, "c1"), types);
        // Still one row: a save for a jid that exists must update it and not add a second one.
        QCOMPARE(row("SELECT count(*) FROM localfriendNew"), QStringLiteral("1"));
    }

    // A batch is one transaction: one step of the file's change counter,
    // whatever its size.
    void batchIsOneTransaction()
    {
        QList<FriendData> batch;
        for (int i = 0; i < 50; ++i)
            batch.append(contact(QStringLiteral("b%1").arg(i)));
        // SQLite raises the counter once per committed write transaction here, so saving the 50
        // contacts one by one would move it by 50 instead of 1.
        quint32 before = BasicInfoCase::changeCounter(m_path);
        DBLocalFriend::batchSaveFriendInfoList(batch);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        QCOMPARE(row("SELECT count(*) FROM localfriendNew"), QStringLiteral("50"));

        // The same 50 again: updates, still one step.
        for (FriendData &data : batch)
            data.card.nickName = QStringLiteral("renamed");
        before = BasicInfoCase::changeCounter(m_path);
        DBLocalFriend::batchSaveFriendInfoList(batch);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        QCOMPARE(row("SELECT count(*) FROM localfriendNew WHERE nickname = 'renamed'"),
                 QStringLiteral("50"));

        // The pinyin update is one transaction too; an empty map changes
        // nothing.
        QMap<QString, QString> initials;
        // Pairs b0 with x0 up to b49 with x49. Each contact gets its own initials, so the check on
        // b7 would notice a value bound to the wrong jid.
        for (int i = 0; i < 50; ++i)
            initials.insert(QStringLiteral("b%1").arg(i), QStringLiteral("x%1").arg(i));
        before = BasicInfoCase::changeCounter(m_path);
        DBLocalFriend::updateFriendFirstNamePY(initials);
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before + 1);
        QCOMPARE(row("SELECT firstNameLatterPY FROM localfriendNew WHERE jid = 'b7'"),
                 QStringLiteral("x7"));
        before = BasicInfoCase::changeCounter(m_path);
        DBLocalFriend::updateFriendFirstNamePY({});
        // An unchanged counter shows that nothing at all was committed, not even an empty write;
        // the count below shows that the initials set before are still in place.
        QCOMPARE(BasicInfoCase::changeCounter(m_path), before);
        QCOMPARE(row("SELECT count(*) FROM localfriendNew WHERE firstNameLatterPY LIKE 'x%'"),
                 QStringLiteral("50"));
    }

    void singleUpdates()
    {
        DBLocalFriend::batchSaveFriendInfoList({ contact("c1") });
        // Clearing the remark must store empty text and not NULL, which is why typeof is selected
        // next to the value. The third argument goes to extension2 in the same call.
        QVERIFY(DBLocalFriend::updateFriendMysetName("c1", "", "py"));
        QCOMPARE(row("SELECT mysetname, typeof(mysetname), extension2 FROM localfriendNew"),
                 QStringLiteral("|text|py"));
        QVERIFY(DBLocalFriend::updateFriendPhotoName("c1", "new.png"));
        QCOMPARE(row("SELECT photoname FROM localfriendNew"), QStringLiteral("new.png"));
        // An unknown jid changes nothing and still succeeds.
        QVERIFY(DBLocalFriend::updateFriendPhotoName("nobody", "x.png"));
        QCOMPARE(row("SELECT count(*) FROM localfriendNew"), QStringLiteral("1"));
        // The sample contact has the initials "n", so the answer is no at first. Setting them to
        // empty text turns it to yes, so empty text counts as missing.
        QVERIFY(!DBLocalFriend::hasFriendWithoutFirstNamePY());
        DBLocalFriend::updateFriendFirstNamePY({ { "c1", "" } });
        QVERIFY(DBLocalFriend::hasFriendWithoutFirstNamePY());
    }

    // Each flag goes to its own column and comes back into its own field, on
    // insert and on update: one flag set at a time shows a value written from
    // another flag.
    void flagsKeepTheirColumns_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("stored");
        // The expected text lists isemployee, ismyfriend, isoutsidefriend and isadmin in the order
        // the test selects them, the last one as a word. The row "none" shows that all four can be
        // off together.
        const QList<QPair<const char *, const char *>> flags
            = { { "employee", "1|0|0|false" },
                { "friend", "0|1|0|false" },
                { "outside", "0|0|1|false" },
                { "admin", "0|0|0|true" },
                { "none", "0|0|0|false" } };
        // Runs the five flag sets once as an insert and once as an update, which gives ten rows.
        for (bool known : { false, true }) {
            for (const auto &flag : flags)
                QTest::addRow("%s, %s", known ? "update" : "insert", flag.first)
                    << known << QString::fromLatin1(flag.first) << QString::fromLatin1(flag.second);
        }
    }

    void flagsKeepTheirColumns()
    {
        QFETCH(bool, known);
        QFETCH(QString, flag);
        QFETCH(QString, stored);
        // The first save sets isemployee and ismyfriend. In most of the update rows the second
        // save therefore has to clear a flag as well as set one, and a save that could only switch
        // flags on would fail.
        if (known)
            DBLocalFriend::batchSaveFriendInfoList({ contact("c1") });
        FriendData data = contact("c1");
        data.card.isemployee = flag == QLatin1String("employee");
        data.ismyfriend = flag == QLatin1String("friend");
        data.isoutsidefriend = flag == QLatin1String("outside");
        data.card.isadmin = flag == QLatin1String("admin");
        DBLocalFriend::batchSaveFriendInfoList({ data });
        QCOMPARE(row("SELECT isemployee, ismyfriend, isoutsidefriend, isadmin FROM localfriendNew"),
                 stored);
        // The stored text alone would not show two fields swapped on the way back, so the flags
        // are also compared after a read.
        const FriendData read = DBLocalFriend::getFriendInfoByJid("me", "c1");
        QCOMPARE(read.card.isemployee, data.card.isemployee);
        QCOMPARE(read.card.isadmin, data.card.isadmin);
        QCOMPARE(read.ismyfriend, data.ismyfriend);
        QCOMPARE(read.isoutsidefriend, data.isoutsidefriend);
    }

    void friendFlagClears_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::addColumn<QString>("flags");
        // Both flags start as 1. With inner true only ismyfriend is cleared, giving "0|1"; with
        // inner false only isoutsidefriend is, giving "1|0".
        QTest::newRow("inner") << true << "0|1";
        QTest::newRow("outside") << false << "1|0";
    }

    void friendFlagClears()
    {
        QFETCH(bool, inner);
        QFETCH(QString, flags);
        FriendData data = contact("c1");
        data.isoutsidefriend = true;
        DBLocalFriend::batchSaveFriendInfoList({ data });
        QVERIFY(DBLocalFriend::delFriendInfoByJid("me", "c1", inner));
        // The contact must still be there with its other flag intact: despite its name, the delete
        // call only ends one kind of friendship and keeps the row.
        QCOMPARE(row("SELECT ismyfriend, isoutsidefriend FROM localfriendNew WHERE jid = 'c1'"),
                 flags);
    }

    void readers()
    {
        // Five contacts, each for one rule. c1 is a plain friend in group g1. c2 points to a group
        // that does not exist but belongs to the outside group o1. The official account is also in
        // g1. c4 sits in group -1, and c5 has neither friend flag, so the last two must stay out
        // of the lists.
        QVERIFY(DBGroup::saveGroup(group("g1", "Team")));
        QVERIFY(DBGroup::saveOutsideFriendGroup(group("o1", "Partners")));
        FriendData inGroup = contact("c1", true);
        FriendData noGroup = contact("c2");
        noGroup.groupid = "g-none";
        // For outside friends the group id is looked up through extension1, which is how c2 gets
        // the name "Partners" below.
        noGroup.extension1 = "o1";
        noGroup.ismyfriend = false;
        noGroup.isoutsidefriend = true;
        noGroup.card.photoName = "";
        FriendData official = contact(DBLocalFriend::kOfficialAccountJid);
        FriendData hidden = contact("c4");
        hidden.groupid = "-1";
        FriendData stranger = contact("c5");
        stranger.ismyfriend = false;
        DBLocalFriend::batchSaveFriendInfoList({ inGroup, noGroup, official, hidden, stranger });

        const FriendData one = DBLocalFriend::getFriendInfoByJid("me", "c1");
        QCOMPARE(one.jid, QStringLiteral("c1"));
        QCOMPARE(one.mysetname, QStringLiteral("remark"));
        QCOMPARE(one.extension2, QStringLiteral("remarkpy"));
        QCOMPARE(one.groupName, QStringLiteral("Team"));
        // QString compares null and empty as equal, so this accepts either as "no outside group".
        QCOMPARE(one.friendGroupName, QString());
        QCOMPARE(one.card.nickName, QStringLiteral("Nick c1"));
        QCOMPARE(one.card.employeeCode, QStringLiteral("E01"));
        QCOMPARE(one.card.version, 5);
        QCOMPARE(one.card.fullVersion, 6);
        QCOMPARE(one.card.gloryLevel, short(3));
        QVERIFY(one.card.isadmin);
        QVERIFY(one.card.isemployee);
        QVERIFY(one.ismyfriend);
        QVERIFY(!one.isoutsidefriend);
        QCOMPARE(one.card.photoName, QStringLiteral("p.png"));

        const FriendData two = DBLocalFriend::getFriendInfoByJid("me", "c2");
        // The group id without a matching group must not lose the contact: it is still returned,
        // just with no group name.
        QCOMPARE(two.groupName, QString());
        QCOMPARE(two.friendGroupName, QStringLiteral("Partners"));
        // The photo name was saved empty, so the path falls back to the default picture.
        QCOMPARE(two.card.photoPath,
                 QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        QVERIFY(!two.card.isadmin);

        // The official account: the "service" group in lists, its own by jid.
        QCOMPARE(DBLocalFriend::getFriendInfoByJid("me", DBLocalFriend::kOfficialAccountJid)
                     .groupName,
                 QStringLiteral("Team"));
        QStringList listed;
        for (const FriendData &data : DBLocalFriend::getAllFriendInfo()) {
            listed << data.jid;
            if (data.jid == QLatin1String(DBLocalFriend::kOfficialAccountJid))
                QCOMPARE(data.groupName, QStringLiteral("service"));
        }
        // The listing order is not part of the check. The expected list is not sorted, though, so
        // it relies on the official jid sorting after "c2".
        listed.sort();
        QCOMPARE(listed, (QStringList { "c1", "c2", DBLocalFriend::kOfficialAccountJid }));

        // An empty request must give nothing, not every contact.
        QCOMPARE(DBLocalFriend::getFriendInfoByJids({}).size(), 0);
        const QList<FriendData> some = DBLocalFriend::getFriendInfoByJids({ "c5", "c4", "zz" });
        // c5 and c4 are found here although the lists leave them out, because a lookup by jid does
        // not look at friend flags or group -1. The unknown "zz" is simply absent.
        QCOMPARE(some.size(), 2);
        // A miss comes back as a contact with an empty jid, so callers have to test the jid.
        QCOMPARE(DBLocalFriend::getFriendInfoByJid("me", "zz").jid, QString());

        // The caller's pattern is bound as given.
        QCOMPARE(DBLocalFriend::searchFriendInfo("%c2%").keys(), QStringList { "c2" });
        // The underscore stands for any one character, so the nicknames of c4 and c5 would fit
        // too. They are missing because the search follows the same rules as the list.
        QCOMPARE(DBLocalFriend::searchFriendInfo("Nick c_").keys(),
                 (QStringList { "c1", "c2" }));
        // Without a wildcard, LIKE has to match the whole text, so "Nic" does not find "Nick c1".
        QCOMPARE(DBLocalFriend::searchFriendInfo("Nic").size(), 0);

        QVERIFY(DBLocalFriend::isFriendExist("c4"));
        QVERIFY(!DBLocalFriend::isFriendExist("zz"));
        // -1 means that the contact has no row, while 0, checked after the update below, means
        // that the row exists with a NULL version.
        QCOMPARE(DBLocalFriend::getFriendFullVersion("zz"), -1);
        QCOMPARE(DBLocalFriend::getFriendSmallVersion("zz"), -1);
        QCOMPARE(DBLocalFriend::getFriendFullVersion("c1"), 6);
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE localfriendNew SET fullversion = NULL, "
                                             "samllversion = NULL WHERE jid = 'c1';"));
        QCOMPARE(DBLocalFriend::getFriendFullVersion("c1"), 0);
        QCOMPARE(DBLocalFriend::getFriendSmallVersion("c1"), 0);
    }

    // Flags stored as text read back by the text rule.
    void textFlags_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        // The stored values bring their own quotes, so that the NULL row can go into the statement
        // as the keyword and not as a text.
        QTest::newRow("1") << "'1'" << true;
        QTest::newRow("true") << "'true'" << true;
        QTest::newRow("TRUE") << "'TRUE'" << true;
        QTest::newRow("empty") << "''" << false;
        QTest::newRow("0") << "'0'" << false;
        QTest::newRow("false") << "'false'" << false;
        QTest::newRow("NULL") << "NULL" << false;
    }

    void textFlags()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        // Both columns get the same value, because arg() replaces every %1 in the text. The row is
        // written with plain SQL, since the save code could not produce spellings such as TRUE.
        QVERIFY(BasicInfoCase::shell(
            m_path, QStringLiteral("INSERT INTO localfriendNew (jid, isemployee, isadmin) "
                                   "VALUES ('f', %1, %1);")
                        .arg(stored)));
        const FriendData data = DBLocalFriend::getFriendInfoByJid("", "f");
        QCOMPARE(data.card.isemployee, expected);
        QCOMPARE(data.card.isadmin, expected);
    }

    void groupTwins_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::newRow("inner") << true;
        QTest::newRow("outside") << false;
    }

    void groupTwins()
    {
        QFETCH(bool, inner);
        // Picks the inner or the outside function of each pair, so one body tests both. This
        // compiles only while the two functions of a pair have the same signature.
        const auto save = inner ? &DBGroup::saveGroup : &DBGroup::saveOutsideFriendGroup;
        const auto list = inner ? &DBGroup::getGroupList : &DBGroup::getOutsideFriendGroupList;
        const auto rename = inner ? &DBGroup::updateGroup : &DBGroup::updateOutsideFriendGroup;
        const auto remove = inner ? &DBGroup::delGroupById : &DBGroup::delOutsideFriendGroupById;
        const auto saveVersion
            = inner ? &DBGroup::saveGroupFriendVersion : &DBGroup::saveOutsideGroupFriendVersion;
        const auto version
            = inner ? &DBGroup::getGroupFriendVersion : &DBGroup::getOutsideGroupFriendVersion;
        const QString table = inner ? "grouptable" : "friendGrouptable";
        const QString versions = inner ? "groupfriendversionNew" : "outsidegroupfriendversionNew";

        QVERIFY(save(group("g1", "One")));
        // Saving the same id again must rename the row; the table check below expects "Uno" and no
        // second g1.
        QVERIFY(save(group("g1", "Uno")));
        QVERIFY(save(group("-1", "Hidden")));
        QCOMPARE(DBTestKit::rows(m_path, "SELECT * FROM " + table + " ORDER BY groupId"),
                 (QStringList { "-1|Hidden", "g1|Uno" }));
        QStringList ids;
        for (const GroupData &data : list())
            ids << data.groupId + "=" + data.groupName;
        ids.sort();
        // Only the inner list leaves out group -1.
        const QStringList expected
            = inner ? QStringList { "g1=Uno" } : QStringList { "-1=Hidden", "g1=Uno" };
        QCOMPARE(ids, expected);
        QVERIFY(rename("g1", "Eins"));
        // Removing an id that has no row still counts as success and leaves the others alone.
        QVERIFY(remove("unknown"));
        QVERIFY(remove("-1"));
        QCOMPARE(DBTestKit::rows(m_path, "SELECT * FROM " + table), QStringList { "g1|Eins" });
        // A group stored with an empty id is still a row: saved again, it is
        // renamed, not inserted a second time on the key.
        QVERIFY(save(group("", "Nameless")));
        QVERIFY(save(group("", "Renamed")));
        QCOMPARE(DBTestKit::rows(m_path, "SELECT * FROM " + table + " WHERE groupId = ''"),
                 QStringList { "|Renamed" });
        QVERIFY(remove(""));

        // Versions: "-1" without a row, an empty stored version replaced.
        QCOMPARE(version("u1"), QStringLiteral("-1"));
        // An empty version is stored as a row and reads back as empty text, not as "-1". The next
        // save must therefore look for the row itself and not for a non-empty version.
        saveVersion("u1", "");
        QCOMPARE(version("u1"), QString());
        saveVersion("u1", "12");
        QCOMPARE(version("u1"), QStringLiteral("12"));
        saveVersion("u1", "13");
        // Three saves for u1 have to leave a single row holding the last version.
        QCOMPARE(DBTestKit::rows(m_path, "SELECT * FROM " + versions), QStringList { "u1|13" });
        // A NULL version reads as the empty text, which the worker turns
        // into 0.
        QVERIFY(BasicInfoCase::shell(m_path, "UPDATE " + versions + " SET version = NULL;"));
        QCOMPARE(version("u1").toInt(), 0);
        saveVersion("u1", "14");
        QCOMPARE(version("u1"), QStringLiteral("14"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the code that moc generates has to be
// included below, after the class.
TOVANE_TEST_MAIN(TestDbContacts, QCoreApplication)
#include "tst_db_contacts.moc"
