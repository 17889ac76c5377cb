/*
 * Pushes difficult text values through the contact, group, session, room and file operations and
 * checks that they are treated as plain data. init plants one decoy row in each table;
 * hostileValues records those rows and the schema, writes, reads, searches and deletes with the
 * hostile value, and finally compares both records again. A value that broke out of its statement
 * or acted as a wildcard would show as a changed decoy, an extra search hit or a different schema.
 * The steps of hostileValues build on each other, so their order matters.
 */
#include "basicinfo/contacts/dbgroup.h"
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfo/files/dblocalfileinfo.h"
#include "basicinfocase.h"
#include "testmain.h"

namespace {

// A row per table that no operation on the hostile value may touch; its
// texts are what a wildcard or a broken quote would wrongly match.
const char *const kDecoys =
    "INSERT INTO localfriendNew (jid, nickname, mysetname, namePY, accountno, groupid, "
    "ismyfriend, isoutsidefriend, isemployee) VALUES ('decoy', 'decoy axb 50x xy', 'decoy', "
    "'decoy', 'decoy', 'g', 1, 0, '1');"
    "INSERT INTO grouptable VALUES ('decoy', 'decoy');"
    "INSERT INTO groupfriendversionNew VALUES ('decoy', 'decoy');"
    "INSERT INTO latestfriendnew (jid, time, lastcontent, issystemnotice) VALUES ('decoy', "
    "'2000', 'decoy', 0);"
    "INSERT INTO unclosesession (Jid, AttachGroupID) VALUES ('decoy', 'decoy');"
    "INSERT INTO unclosesessionorder VALUES ('decoy', 'decoy');"
    "INSERT INTO mucrecord (jid, roomJid, roomName, namePY, localExist, isExist) VALUES "
    "('decoy', 'decoy', 'decoy axb 50x xy', 'decoy', 'T', 'T');"
    "INSERT INTO mucmembers VALUES ('decoy', 'decoy', 'decoy axb 50x xy', 'decoy');"
    "INSERT INTO mucroomidversion VALUES ('decoy', 'decoy');"
    "INSERT INTO filedisplayinfo VALUES ('decoy', 'decoy');"
    "INSERT INTO filestatuslocalinfo VALUES ('decoy', '1', '1', '1');"
    "INSERT INTO videoinfo VALUES ('decoy', 'd', 'd', 'd', 'd', 'd');"
    "INSERT INTO filereceviestatus VALUES ('decoy', 'decoy');"
    "INSERT INTO cloudfilelocalinfo VALUES ('decoy', 'decoy');"
    "INSERT INTO sharefilelocalinfo VALUES ('decoy', 'decoy');"
    "INSERT INTO localfileinfonew (filepath, filetime, sendType) VALUES ('decoy', 'decoy', 1);"
    "INSERT INTO resumefile VALUES ('decoy', 'decoy');";

// One query per table, seventeen in all. The leading letter is different in each and names the
// table in the output, so a changed row can be traced and rows from two tables cannot be mistaken
// for each other. A new table needs an entry here, an insert in kDecoys and a higher count in
// hostileValues.
const char *const kDecoySelects[] = {
    "SELECT 'f', * FROM localfriendNew WHERE jid = 'decoy'",
    "SELECT 'g', * FROM grouptable WHERE groupId = 'decoy'",
    "SELECT 'v', * FROM groupfriendversionNew WHERE myjid = 'decoy'",
    "SELECT 'l', jid, time, lastcontent FROM latestfriendnew WHERE jid = 'decoy'",
    "SELECT 's', Jid, AttachGroupID, IsTop FROM unclosesession WHERE Jid = 'decoy'",
    "SELECT 'o', * FROM unclosesessionorder WHERE UserID = 'decoy'",
    "SELECT 'r', roomJid, roomName, isExist FROM mucrecord WHERE roomJid = 'decoy'",
    "SELECT 'm', * FROM mucmembers WHERE roomJid = 'decoy'",
    "SELECT 'x', * FROM mucroomidversion WHERE versiontype = 'decoy'",
    "SELECT 'd', * FROM filedisplayinfo WHERE msgid = 'decoy'",
    "SELECT 't', * FROM filestatuslocalinfo WHERE fileid = 'decoy'",
    "SELECT 'i', msgId, videoUrl FROM videoinfo WHERE msgId = 'decoy'",
    "SELECT 'e', * FROM filereceviestatus WHERE fileid = 'decoy'",
    "SELECT 'c', * FROM cloudfilelocalinfo WHERE cloudfileid = 'decoy'",
    "SELECT 'h', * FROM sharefilelocalinfo WHERE sharefileid = 'decoy'",
    "SELECT 'n', filepath, filetime FROM localfileinfonew WHERE filepath = 'decoy'",
    "SELECT 'u', * FROM resumefile WHERE fileID = 'decoy'",
};

// The decoy rows, one query per table, all read by one run of sqlite3.
QStringList decoyRows(const QString &path)
{
    // The result keeps the order of kDecoySelects, so two calls can be compared as whole lists.
    QStringList selects;
    for (const char *select : kDecoySelects)
        selects += QString::fromLatin1(select);
    return DBTestKit::rows(path, selects.join(QLatin1String(";\n")));
}

} // namespace

// Hostile texts are values everywhere: they come back exactly, match only
// literally and touch only their own rows.
class TestDbContactsHostile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
        // Goes through the sqlite3 shell and not through the classes under test, so the decoys do
        // not depend on the code they are meant to check.
        QVERIFY(BasicInfoCase::shell(m_path, QString::fromLatin1(kDecoys)));
    }

    void cleanup() { m_env.reset(); }

    void loneSurrogates_data() { DBTestKit::addLoneSurrogateRows(); }

    void loneSurrogates()
    {
        // value is what gets written and stored is what must come back. The lookup uses value
        // again, so writing and searching have to convert the text in the same way, or the contact
        // would not be found.
        QFETCH(QString, value);
        QFETCH(QString, stored);
        FriendData contact(value);
        contact.card.nickName = value;
        contact.ismyfriend = true;
        DBLocalFriend::batchSaveFriendInfoList({ contact });
        const FriendData read = DBLocalFriend::getFriendInfoByJid(QString(), value);
        QCOMPARE(read.jid, stored);
        QCOMPARE(read.card.nickName, stored);
    }

    void hostileValues_data()
    {
        BasicInfoCase::addHostileValueRows("localfriendNew");
    }

    void hostileValues()
    {
        QFETCH(QString, value);
        // SQLite's LIKE stops a pattern at NUL and refuses patterns over
        // 50,000 bytes: those searches only have to run.
        const bool literalSearch = !value.contains(QChar(0)) && value.size() < 50000;
        // Taken before the first write, so that a value which ran as a statement of its own, for
        // example to drop a table, is noticed at the end.
        const QString schema = DBTestKit::schemaOf(m_path);
        const QStringList decoys = decoyRows(m_path);
        // Makes sure that every decoy is really there; otherwise the final comparison could pass
        // on two empty lists.
        QCOMPARE(decoys.size(), 17);

        // Contacts and groups.
        FriendData contact(value);
        contact.mysetname = value;
        contact.card.nickName = value;
        contact.card.employeeCode = value;
        contact.card.photoName = value;
        contact.groupid = value;
        contact.ismyfriend = true;
        DBLocalFriend::batchSaveFriendInfoList({ contact });
        CRosterInfoData group;
        group.groupId = value;
        group.groupName = value;
        QVERIFY(DBGroup::saveGroup(group));
        FriendData read = DBLocalFriend::getFriendInfoByJid(value, value);
        QCOMPARE(read.jid, value);
        QCOMPARE(read.card.nickName, value);
        QCOMPARE(read.mysetname, value);
        QCOMPARE(read.groupName, value);
        QCOMPARE(read.card.photoName, value);
        QCOMPARE(DBLocalFriend::getFriendInfoByJids({ value }).size(), 1);
        QVERIFY(DBLocalFriend::isFriendExist(value));
        // The search is called outside the condition, so it runs for the values LIKE cannot match
        // as well; only its result is checked conditionally.
        const QMap<QString, FriendData> patternFound = DBLocalFriend::searchFriendInfo(value);
        if (literalSearch)
            QVERIFY(patternFound.contains(value));
        // The endings 1, 2 and 3 differ, so a text written into the wrong field or table would not
        // match what is read back.
        QVERIFY(DBLocalFriend::updateFriendMysetName(value, value + "1", value));
        QVERIFY(DBLocalFriend::updateFriendPhotoName(value, value + "2"));
        DBLocalFriend::updateFriendFirstNamePY({ { value, value } });
        read = DBLocalFriend::getFriendInfoByJid(QString(), value);
        QCOMPARE(read.mysetname, value + "1");
        QCOMPARE(read.card.photoName, value + "2");
        QCOMPARE(read.card.firstNameLatterPY, value);
        QVERIFY(DBGroup::updateGroup(value, value + "3"));
        DBGroup::saveGroupFriendVersion(value, value);
        QCOMPARE(DBGroup::getGroupFriendVersion(value), value);
        // The decoy group is in the list too, so the loop looks for the one entry with both the
        // right id and the new name.
        bool listed = false;
        for (const GroupData &data : DBGroup::getGroupList())
            listed = listed || (data.groupId == value && data.groupName == value + "3");
        QVERIFY(listed);

        // Recent contacts and open sessions.
        DBFriendData recent;
        recent.jid = value;
        recent.time = value;
        recent.lastcontent = value;
        recent.appkey = value;
        recent.attachGroupId = value;
        DBLatestFriend::batchSaveLatestFriend({ recent });
        DBLatestFriend::batchSaveUnCloseSession({ recent });
        QCOMPARE(DBLatestFriend::getLatestFriendByJid(value).appkey, value);
        DBLatestFriend::updateLatestMsg(value, value + "c", "9999");
        QCOMPARE(DBLatestFriend::getLatestMessage(value).content, value + "c");
        const QMap<QString, FriendData> recentFound
            = DBLatestFriend::searchLatestFriend(value, false);
        // Exactly one hit: the content of the decoy must not match, even if the value contains %
        // or _.
        if (literalSearch)
            QCOMPARE(recentFound.keys(), QStringList { value });
        QVector<QString> keys;
        // The second argument lists jids to leave out. The call below shows this by passing the
        // value itself and expecting nothing.
        for (const DBFriendData &data : DBLatestFriend::searchLatestContacts(value, { "decoy" }))
            keys << data.jid;
        if (literalSearch)
            QCOMPARE(keys, QVector<QString> { value });
        QVERIFY(DBLatestFriend::searchLatestContacts(value, { value }).isEmpty());
        // With the value left out, only the decoy remains, so the exclusion removes just the jid
        // that it names.
        QCOMPARE(DBLatestFriend::getLatestFriendJidPage(10, 0, { value }),
                 QVector<QString> { "decoy" });
        // Attaches the session to a group whose id is the hostile value, which the next queries
        // must return and use as a key. The decoy session has a group of its own, so leaving out
        // both jids has to give an empty list.
        QVERIFY(DBLatestFriend::updateSessionAttachGroup(value, value));
        QVERIFY(DBLatestFriend::updateUnCloseSessionInfo({ recent }, false));
        QCOMPARE(DBLatestFriend::getAttachGroupSessionList({ "decoy" }).value(0).attachGroupId,
                 value);
        QVERIFY(DBLatestFriend::getAttachGroupSessionList({ value, "decoy" }).isEmpty());
        QCOMPARE(DBLatestFriend::getAttachGroupLatestSession({ "decoy" }).value(value).jid, value);
        // An empty group id detaches the session again. This has to come before the two queries
        // below, which return sessions without a group; the decoy is still attached and so does
        // not turn up in them.
        QVERIFY(DBLatestFriend::updateSessionAttachGroup(value, ""));
        QCOMPARE(DBLatestFriend::getNoMetionSessionList({ value }).value(0).jid, value);
        QCOMPARE(DBLatestFriend::getNormalUnCloseSessionList({}).value(0).jid, value);
        QVERIFY(DBLatestFriend::getNormalUnCloseSessionList({ value }).isEmpty());
        QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder(value, value));
        // The second save must replace the first order, not add to it or fail on the existing row.
        QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder(value, value + "o"));
        QCOMPARE(DBLatestFriend::getUnCloseSessionListOrder(value), value + "o");
        QVERIFY(DBLatestFriend::UpdateServiceNumSessionIsFold(value, true));
        QVERIFY(DBLatestFriend::updateSessionTopStatus(value, true, false));
        // The decoy session was inserted without a top mark, so the value has to be the only
        // result.
        QCOMPARE(DBLatestFriend::getTopSessionJids(), QStringList { value });

        // Rooms and members.
        MucData room(value);
        room.roomName = value;
        room.namePY = value;
        // A list field: the value has to come back as one entry, even if it contains characters
        // that might serve as separators.
        room.subOwners = QStringList { value };
        QVERIFY(DBMuc::updateMuc(value, room));
        QCOMPARE(DBMuc::getMucDataByRoomJid(value).roomName, value);
        QCOMPARE(DBMuc::getMucDataByRoomJids({ value }).value(value).subOwners,
                 QStringList { value });
        if (literalSearch)
            QCOMPARE(DBMuc::searchLocalMucData(value).value(0).roomJid, value);
        if (literalSearch)
            QCOMPARE(DBMuc::searchLocalMucData(value).size(), 1);
        QVERIFY(DBMuc::updateMucNotice(value, value, value));
        QVERIFY(DBMuc::updateRoomRemarks(value, value, value));
        DBMuc::updateMucVersion(value, value);
        QCOMPARE(DBMuc::getMucVersion(value), value);
        MucMemberData member(value);
        member.mucsignature = value;
        member.mucsignaturePY = value;
        DBMuc::saveMucMember(value, { member });
        // The new signature still contains the value, so the member searches below can find it.
        DBMuc::updateMuSignature(value, value, value + "s", value);
        QCOMPARE(DBMuc::getMuSignature(value, value), value + "s");
        QCOMPARE(DBMuc::getRoomMemberByJid(value, false).keys(), QStringList { value });
        if (literalSearch) {
            QCOMPARE(DBMuc::searchRoomMember(value, value).keys(), QStringList { value });
            // Room and search text are both taken into account: the member found above must not
            // appear when one of the two arguments is the decoy's.
            QVERIFY(DBMuc::searchRoomMember("decoy", value).isEmpty());
            QCOMPARE(DBMuc::searchLocalMucDataByMember(value, false).size(), 1);
        } else {
            // For these values the calls only have to return without trouble; their results are
            // not checked.
            DBMuc::searchRoomMember(value, value);
            DBMuc::searchLocalMucDataByMember(value, false);
        }
        QVERIFY(DBMuc::isExistRoom(value));
        QVERIFY(DBMuc::isExistMember(value, value));
        // The value is the only member of its room, so nobody is left once it is not counted.
        QCOMPARE(DBMuc::getOtherMemberCount(value, value), 0);
        DBMuc::saveRoomIdVersion(value, value);
        QCOMPARE(DBMuc::getRoomIdVersion(value), value);
        // From here on the room counts as left. The decoy room keeps its T, so the lists below may
        // contain only the value.
        DBMuc::updateMucIsExit(value, "F");
        QCOMPARE(DBMuc::getExitRoomJidList(value), QStringList { value });
        QCOMPARE(DBMuc::getExitMucDataMap(value).keys(), QStringList { value });
        QVERIFY(DBMuc::isExitedRoom(value));

        // Local files.
        QString first, second;
        QVERIFY(DBLocalFileInfo::SaveFileDisplayStatusInfo(value, value));
        QCOMPARE(DBLocalFileInfo::getFileDisplayStatusInfo(value), value);
        QVERIFY(DBLocalFileInfo::SaveFileStatus(value, 2, 4));
        QCOMPARE(DBLocalFileInfo::getFileStatus(value, 2), 4);
        QVERIFY(DBLocalFileInfo::SaveVideoMessageInfo(value, value, value, value, value, value));
        // The two strings receive the output of the call; only the first one is compared.
        QVERIFY(DBLocalFileInfo::getVideoMessageUrl(value, first, second));
        QCOMPARE(first, value);
        QVERIFY(DBLocalFileInfo::saveFileRecevieStatus(value, value));
        QVERIFY(DBLocalFileInfo::isFileRecevieStatusExist(value, value));
        QVERIFY(DBLocalFileInfo::saveCloudFileLocalPath(value, value));
        QCOMPARE(DBLocalFileInfo::getCloudFileLocalPath(value), value);
        QVERIFY(DBLocalFileInfo::saveShareFileLocalPath(value, value));
        QCOMPARE(DBLocalFileInfo::getShareFileLocalPath(value), value);
        LocalFileData file;
        file.filePath = value;
        file.fileTime = value;
        file.fromJid = value;
        file.sendType = 1;
        QVERIFY(DBLocalFileInfo::saveLocalFileInfo(file));
        DBLocalFileInfo::saveResumeFileInfo(value, value);
        DBLocalFileInfo::saveResumeFileInfo(value, value + "r");
        QCOMPARE(DBLocalFileInfo::getResumeFilePath(value), value + "r");
        bool fileListed = false;
        // The key is expected to be the value twice in a row, which no decoy has. The list is
        // scanned instead of compared as a whole, because it may hold other files.
        for (const LocalFileData &data : DBLocalFileInfo::getLocalFileInfoList(true))
            fileListed = fileListed || data.uniqueKey == value + value;
        QVERIFY(fileListed);

        // The deletes remove the value's rows only.
        QVERIFY(DBLocalFriend::delFriendInfoByJid(value, value, true));
        QVERIFY(DBGroup::delGroupById(value));
        QVERIFY(DBLatestFriend::deleteLocalSession(value));
        QVERIFY(DBLatestFriend::delLatestFriend(value, value));
        // The decoy's jid is named here on purpose, but with the value as the room. The decoy
        // member belongs to the decoy room and must survive.
        DBMuc::batchDeleteMucMember(value, { value, "decoy" });
        DBMuc::deleteMucMember(value, value);
        DBMuc::deleteMuc(value);
        QVERIFY(DBLocalFileInfo::DeleteCloudFileLocalPath(value));
        QVERIFY(DBLocalFileInfo::DeleteShareFileLocalPath(value));
        QVERIFY(DBLocalFileInfo::deleteLocalFileInfo(value, value));
        DBLocalFileInfo::deleteResumeFileInfo(value);
        // Seven counts glued together, one digit for each table. Each table should be down to its
        // decoy, so a leftover row would show as a 2 and a lost decoy as a 0 in that table's
        // place.
        QCOMPARE(DBTestKit::rows(m_path,
                                 "SELECT (SELECT count(*) FROM grouptable) || (SELECT count(*) "
                                 "FROM latestfriendnew) || (SELECT count(*) FROM unclosesession) "
                                 "|| (SELECT count(*) FROM mucmembers) || (SELECT count(*) FROM "
                                 "cloudfilelocalinfo) || (SELECT count(*) FROM localfileinfonew) "
                                 "|| (SELECT count(*) FROM resumefile)"),
                 QStringList { "1111111" });

        // Compared last, so that the decoys and the schema have been through all the writes,
        // searches and deletes above.
        QCOMPARE(decoyRows(m_path), decoys);
        QCOMPARE(DBTestKit::schemaOf(m_path), schema);
    }
};

TOVANE_TEST_MAIN(TestDbContactsHostile, QCoreApplication)
#include "tst_db_contacts_hostile.moc"
