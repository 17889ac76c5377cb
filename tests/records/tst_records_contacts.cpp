/*
 * Checks the contact, room, member, profile and search records: their defaults, how they copy and
 * compare, and how they derive picture paths, shown names and sort keys. In the table-driven tests
 * a _data function fills rows, and Qt Test then calls the slot of the same name once per row,
 * which reads its columns with QFETCH. initTestCase runs before them and sets the design picture
 * folder on the shared UserSettingData instance, on which the expected paths depend. RecordKit
 * supplies filled records, text dumps for comparing whole records, and lists of the fields whose
 * defaults are not null or not zero.
 */
#include "recordkit.h"
#include "testmain.h"

#include "core/commonfun.h"
#include "records/contacts/crosterinfodata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/groupdata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/mucmemberdata.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/orgelement.h"
#include "records/contacts/searchoutsidefrienddata.h"
#include "records/contacts/searchresponsedata.h"
#include "records/contacts/searchuserdata.h"
#include "settings/usersettingdata.h"

#include <functional>

// Qt Test finds the private slots through the meta-object and pairs a test with its table purely
// by the _data suffix, so the two must be renamed together. The name initTestCase is reserved by
// Qt Test for the set-up that runs once before the first test.
class TestRecordsContacts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headImagePath_data();
    void headImagePath();
    void cardPhotoName_data();
    void cardPhotoName();
    void memberPhotoName_data();
    void memberPhotoName();
    void settingsRecordDefaults();
    void cardCopyCleansSignAssignmentDoesNot_data();
    void cardCopyCleansSignAssignmentDoesNot();
    void coreCopyRules();
    void friendFromCore();
    void cardText1_data();
    void cardText1();
    void friendShowName_data();
    void friendShowName();
    void memberShowNameAndSortKey_data();
    void memberShowNameAndSortKey();
    void roomAndMemberDefaults();
    void sameRoomInfo_data();
    void sameRoomInfo();
    void sameRoomInfoTakesTheOwnerForAnEmptyManager();
    void roomEqualityLooksAtTheJidAlone();
    void searchHeadImagePath_data();
    void searchHeadImagePath();
    void orgAndSearchDefaults();
};

namespace {

// Holds neither placeholder, so expand() returns it unchanged and it can serve both as an input
// and as an expected path.
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
const QString kServerPortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
// The closing slash matters because expand() only substitutes text: "@designabc.jpg" becomes
// "/users/u1/designHeadImage/abc.jpg".
const QString kDesignDir = QStringLiteral("/users/u1/designHeadImage/");

// "@design" and "@system" in expected paths stand for the two folders.
QString expand(QString path)
{
    path.replace("@design", kDesignDir);
    // Worked out on each call because applicationDirPath() needs the application object, which
    // does not exist yet when the file-level constants are built.
    path.replace("@system", QCoreApplication::applicationDirPath() + "/Resources/SystemAvatar/");
    return path;
}

} // namespace

void TestRecordsContacts::initTestCase()
{
    // The instance is shared by the whole process, so this one assignment reaches the path code in
    // the later tests. Without it the rows that expect "@design" would fail.
    UserSettingData::instance()->strDesignHeadImageDir = kDesignDir;
}

void TestRecordsContacts::headImagePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("empty") << "" << kDefaultHead;
    QTest::newRow("default picture") << kDefaultHead << kDefaultHead;
    // The list of names shown as the default is searched as text.
    QTest::newRow("listed name") << "05.jpg" << kDefaultHead;
    // "5.jpg" is contained in "05.jpg", so a match does not have to be a whole entry of the list.
    QTest::newRow("part of a listed name") << "5.jpg" << kDefaultHead;
    // A name without a suffix is completed with ".jpg", while the next row shows that an existing
    // suffix is kept.
    QTest::newRow("ordinary name") << "abc"
                                   << "@designabc.jpg";
    QTest::newRow("name with a suffix") << "f00d.png"
                                        << "@designf00d.png";
    // Shipped avatars come from the program's own folder. The next row fixes the order of the
    // steps: "kelion003" is itself part of the text "kelion003.png", so it would match if the
    // lookup came before the suffix was added.
    QTest::newRow("system avatar") << "kelion003.png"
                                   << "@systemkelion003.png";
    // Completed with ".jpg", it is no longer a shipped avatar's name.
    QTest::newRow("system avatar without suffix") << "kelion003"
                                                  << "@designkelion003.jpg";
    // Names come from the service: none may leave the picture folder.
    QTest::newRow("parent") << ".." << kDefaultHead;
    // Neither "." nor ".." contains a separator, so looking for slashes alone would not turn them
    // away.
    QTest::newRow("the folder itself") << "." << kDefaultHead;
    QTest::newRow("path") << "../../etc/passwd" << kDefaultHead;
    // A slash is refused even where the path would stay below the picture folder.
    QTest::newRow("sub-folder") << "a/b.jpg" << kDefaultHead;
    // The backslash separates folders on Windows, so it is tested beside the slash.
    QTest::newRow("backslash") << "..\\b.jpg" << kDefaultHead;
}

void TestRecordsContacts::headImagePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(CommonFun::getHeadImagePath(name), expand(path));
}

// Name and path follow different rules. The name is kept as given unless it is empty, while the
// path goes through the picture rules, so "05.jpg" stays as photoName although photoPath becomes
// the default picture.
void TestRecordsContacts::cardPhotoName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photoName");
    QTest::addColumn<QString>("photoPath");

    QTest::newRow("empty") << "" << kDefaultHead << kDefaultHead;
    QTest::newRow("default picture") << kDefaultHead << kDefaultHead << kDefaultHead;
    // The portrait's path contains slashes, which the general rule answers with the default
    // picture. A card therefore has to recognise this value before it applies that rule.
    QTest::newRow("server portrait") << kServerPortrait << kServerPortrait << kServerPortrait;
    QTest::newRow("ordinary name") << "abc"
                                   << "abc"
                                   << "@designabc.jpg";
    QTest::newRow("listed name") << "05.jpg"
                                 << "05.jpg" << kDefaultHead;
    QTest::newRow("system avatar") << "kelion001.png"
                                   << "kelion001.png"
                                   << "@systemkelion001.png";
}

void TestRecordsContacts::cardPhotoName()
{
    QFETCH(QString, name);
    QFETCH(QString, photoName);
    QFETCH(QString, photoPath);

    VcardInfo card;
    card.setPhotoName(name);
    QCOMPARE(card.photoName, photoName);
    QCOMPARE(card.photoPath, expand(photoPath));

    // Setting the path by hand replaces only the path. The name from the earlier call has to
    // survive, so the two may disagree afterwards.
    card.setPhotoPath("elsewhere.png");
    QCOMPARE(card.photoPath, QString("elsewhere.png"));
    QCOMPARE(card.photoName, photoName);
}

void TestRecordsContacts::memberPhotoName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photoName");
    QTest::addColumn<QString>("photoPath");

    QTest::newRow("empty") << "" << kDefaultHead << kDefaultHead;
    QTest::newRow("default picture") << kDefaultHead << kDefaultHead << kDefaultHead;
    // Unlike a card, a member has no rule of its own for the server portrait.
    QTest::newRow("server portrait") << kServerPortrait << kServerPortrait << kDefaultHead;
    QTest::newRow("ordinary name") << "abc"
                                   << "abc"
                                   << "@designabc.jpg";
    QTest::newRow("system avatar") << "kelion007.png"
                                   << "kelion007.png"
                                   << "@systemkelion007.png";
}

void TestRecordsContacts::memberPhotoName()
{
    QFETCH(QString, name);
    QFETCH(QString, photoName);
    QFETCH(QString, photoPath);

    MucMemberData member;
    member.setPhotoName(name);
    QCOMPARE(member.photoName, photoName);
    QCOMPARE(member.photoPath, expand(photoPath));

    // The search hit runs through the same rows as the member, so a change to the photo rule of
    // one has to be made in the other too, or the rows must be split.
    SearchOutsideFriendData hit;
    hit.setPhotoName(name);
    QCOMPARE(hit.photoName, photoName);
    QCOMPARE(hit.photoPath, expand(photoPath));
}

void TestRecordsContacts::settingsRecordDefaults()
{
    // Compares two pointers: both calls have to return the same object, or the folder set in
    // initTestCase would not reach the code that reads it.
    QCOMPARE(UserSettingData::instance(), UserSettingData::instance());

    // Only the users' files root has a value from the start.
    const UserSettingData settings;
    // Looks at a fresh record, not the shared instance, so the design folder set in initTestCase
    // does not appear in the list. A new text field with a preset value has to be added here.
    QCOMPARE(RecordKit::nonNullDefaultTexts("UserSettingData"), QStringList { "strUserFilesRoot" });
    QCOMPARE(settings.strUserFilesRoot, CommonFun::getUserFilesRootDir());
    QVERIFY(RecordKit::nonZeroDefaultNumbers("UserSettingData").isEmpty());
    // A default-built QColor is invalid, which keeps "no colour chosen" apart from black.
    QVERIFY(!settings.clrChatFontColor.isValid());
    QVERIFY(!settings.clrAgentFontColor.isValid());
    QVERIFY(settings.listAutoReply.isEmpty() && settings.listFastReply.isEmpty());

    QVERIFY(CommonFun::isSystemAvatarName("kelion005.png"));
    QVERIFY(CommonFun::isSystemAvatarName("005.png")); // a substring of the list text
    // The suffix takes part in the match, and the next check shows that case does too.
    QVERIFY(!CommonFun::isSystemAvatarName("kelion005.jpg"));
    QVERIFY(!CommonFun::isSystemAvatarName("Kelion005.png"));
}

// In these literals "\\n" is two characters, a backslash and a small n. The copy constructor
// removes the pair without putting anything in its place, so the four characters of "a\\nb" become
// "ab". A real line feed, written "\n", is a single character and is left alone.
void TestRecordsContacts::cardCopyCleansSignAssignmentDoesNot_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("copied");

    QTest::newRow("escape inside") << "a\\nb"
                                   << "ab";
    QTest::newRow("several escapes") << "\\nx\\n\\ny\\n"
                                     << "xy";
    QTest::newRow("upper-case N stays") << "a\\Nb"
                                        << "a\\Nb";
    QTest::newRow("real line feed stays") << "a\nb"
                                          << "a\nb";
    QTest::newRow("lone backslash stays") << "a\\b"
                                          << "a\\b";
    QTest::newRow("no escape") << "plain"
                               << "plain";
}

void TestRecordsContacts::cardCopyCleansSignAssignmentDoesNot()
{
    QFETCH(QString, sign);
    QFETCH(QString, copied);

    // Starting from a filled record gives the dumps below values to compare in fields other than
    // sign.
    VcardInfo source = RecordKit::filled<VcardInfo>(3);
    source.sign = sign;

    const VcardInfo copy(source);
    QCOMPARE(copy.sign, copied);
    // Declared first and assigned on the next line on purpose: "VcardInfo assigned = source;"
    // would call the copy constructor and clean the sign.
    VcardInfo assigned;
    assigned = source;
    QCOMPARE(assigned.sign, sign);

    // Everything else is copied either way.
    VcardInfo expected = source;
    // expected is itself copy-constructed, so its sign has already been cleaned. Setting it from
    // the table keeps the expected value independent of the code under test.
    expected.sign = copied;
    QCOMPARE(RecordKit::dumpOf(copy), RecordKit::dumpOf(expected));
    QCOMPARE(RecordKit::dumpOf(assigned), RecordKit::dumpOf(source));
}

void TestRecordsContacts::coreCopyRules()
{
    FriendData source = RecordKit::filled<FriendData>(5);
    // The core fields get other values than the card's, so the checks can tell whether the copy
    // took its value from the source's core field or from the source's card.
    source.coreSign = "old sign";
    source.coreText = "core text";
    source.coreUserId = "old user";
    source.card.sign = "s\\n1";
    source.card.userId = "u1";

    // A copy takes coreSign (uncleaned) and coreUserId from the card and drops
    // coreText; the card itself is cleaned.
    const FriendData copy(source);
    // The sign still has its escape although copy.card.sign is cleaned, so coreSign has to be
    // taken from the source's card and not from the copy's own card.
    QCOMPARE(copy.coreSign, QString("s\\n1"));
    QCOMPARE(copy.coreUserId, QString("u1"));
    QVERIFY(copy.coreText.isEmpty());
    QCOMPARE(copy.card.sign, QString("s1"));
    QCOMPARE(copy.jid, source.jid);
    QCOMPARE(copy.friendValue, source.friendValue);
    QCOMPARE(copy.friendGroupName, source.friendGroupName);
    QCOMPARE(copy.friendFlag3, source.friendFlag3);

    // An assignment keeps them all.
    FriendData assigned;
    // A separate statement, so that operator= runs and not the copy constructor with its rules.
    assigned = source;
    QCOMPARE(RecordKit::dumpOf(assigned), RecordKit::dumpOf(source));
    QCOMPARE(assigned.coreText, QString("core text"));
    QCOMPARE(assigned.card.sign, QString("s\\n1"));

    // Records put into a list are copy-constructed too.
    const QList<FriendData> list { source };
    // A record that needs its coreText later cannot be carried through a list like this one.
    QVERIFY(list.first().coreText.isEmpty());
}

void TestRecordsContacts::friendFromCore()
{
    ContactCoreData core;
    core.jid = "j@x";
    core.coreText = "dropped";
    core.card.sign = "a\\nb";

    // Building a friend from the core data marks it as a friend and applies the copy rules as
    // well: coreText is dropped and the card's sign "a\\nb" arrives as "ab".
    const FriendData contact(core);
    QVERIFY(contact.ismyfriend);
    QVERIFY(contact.friendFlag3);
    QVERIFY(!contact.isoutsidefriend);
    QCOMPARE(contact.jid, QString("j@x"));
    QVERIFY(contact.coreText.isEmpty());
    QCOMPARE(contact.card.sign, QString("ab"));

    // A friend built from a bare jid is not marked as a friend. friendFlag3 is set on both routes,
    // so it cannot be used to tell them apart.
    const FriendData byJid(QStringLiteral("k@x"));
    QCOMPARE(byJid.jid, QString("k@x"));
    QVERIFY(!byJid.ismyfriend);
    QVERIFY(byJid.friendFlag3);
    QCOMPARE(byJid.friendValue, 0);

    // The profile takes the jid from the core data, drops coreText like the friend does, and
    // leaves its own two texts empty.
    const MyProfileData profile(core);
    QCOMPARE(profile.jid, QString("j@x"));
    QVERIFY(profile.profileText1.isEmpty());
    QVERIFY(profile.profileText2.isEmpty());
    QVERIFY(profile.coreText.isEmpty());
}

// The text is split at blanks, and a word is dropped when the text before it already contains it.
// For "x y x y z", x and y are kept, the second x and y are found in "x y" and dropped, and z is
// added, giving "x y z". The kept words are joined with single blanks.
void TestRecordsContacts::cardText1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("repeated word") << "a b a"
                                   << "a b";
    QTest::newRow("word inside an earlier one") << "ab a"
                                                << "ab";
    // Only earlier text is searched: "b" does not contain "ab", so both words stay, whereas "ab a"
    // loses its second word.
    QTest::newRow("earlier word inside a later one") << "b ab"
                                                     << "b ab";
    // Extra blanks, whether leading, doubled or trailing, produce empty pieces that must not leave
    // a blank in the result.
    QTest::newRow("leading blank") << " x"
                                   << "x";
    QTest::newRow("double blank") << "a  b"
                                  << "a b";
    QTest::newRow("trailing blank") << "a b "
                                    << "a b";
    // With only blanks as separators the words are "a\tb" and "a", and the second is contained in
    // the first. Splitting at the tab as well would give "a b".
    QTest::newRow("tab is not a separator") << "a\tb a"
                                            << "a\tb";
    QTest::newRow("several repeats") << "x y x y z"
                                     << "x y z";
    QTest::newRow("case counts") << "A a"
                                 << "A a";
    QTest::newRow("one word") << "solo"
                              << "solo";
}

void TestRecordsContacts::cardText1()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    VcardInfo card;
    card.setCardText1(text);
    QCOMPARE(card.cardText1, expected);

    // An empty text is taken as it is, null included.
    card.setCardText1(QString());
    // isNull() is stricter than isEmpty(): the null text must arrive as null, and nothing of the
    // earlier text may remain.
    QVERIFY(card.cardText1.isNull());
}

// Each row empties one more source, which fixes the order of preference: remark, nickname,
// employee code, jid.
void TestRecordsContacts::friendShowName_data()
{
    QTest::addColumn<QString>("mysetname");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("employeeCode");
    QTest::addColumn<QString>("shown");

    QTest::newRow("remark first") << "remark"
                                  << "nick"
                                  << "E1"
                                  << "remark";
    QTest::newRow("then nickname") << ""
                                   << "nick"
                                   << "E1"
                                   << "nick";
    QTest::newRow("then employee code") << ""
                                        << ""
                                        << "E1"
                                        << "E1";
    QTest::newRow("then the jid") << ""
                                  << ""
                                  << ""
                                  << "j@x";
}

void TestRecordsContacts::friendShowName()
{
    QFETCH(QString, mysetname);
    QFETCH(QString, nickName);
    QFETCH(QString, employeeCode);
    QFETCH(QString, shown);

    FriendData contact(QStringLiteral("j@x"));
    contact.setMySetName(mysetname);
    VcardInfo card;
    card.nickName = nickName;
    card.employeeCode = employeeCode;
    contact.setVcardInfo(card);
    QCOMPARE(contact.getShowName(), shown);
}

// The shown name is the first filled one of remark, room name, nickname and account number;
// without the room, the room name is passed over. The sort key walks the matching pinyin fields
// and ends at the account number. The two walks are independent, so a member can be sorted by
// another source than the one shown.
void TestRecordsContacts::memberShowNameAndSortKey_data()
{
    QTest::addColumn<QStringList>("fields"); // mysetname extension2 mucsignature
                                             // mucsignaturePY nickname namePY accountno
    QTest::addColumn<QString>("showWithRoom");
    QTest::addColumn<QString>("showWithoutRoom");
    QTest::addColumn<QString>("sortWithRoom");
    QTest::addColumn<QString>("sortWithoutRoom");

    QTest::newRow("all set") << QStringList { "remark", "remarkpy", "sig", "sigpy",
                                              "nick",   "nickpy",   "A1" }
                             << "remark"
                             << "remark"
                             << "remarkpy"
                             << "remarkpy";
    // The remark is shown but has no pinyin, so the key moves on to the next source: "sigpy" with
    // the room, "nickpy" without it.
    QTest::newRow("remark without pinyin")
        << QStringList { "remark", "", "sig", "sigpy", "nick", "nickpy", "A1" } << "remark"
        << "remark"
        << "sigpy"
        << "nickpy";
    QTest::newRow("room name") << QStringList { "", "", "sig", "sigpy", "nick", "nickpy", "A1" }
                               << "sig"
                               << "nick"
                               << "sigpy"
                               << "nickpy";
    QTest::newRow("room name without pinyin")
        << QStringList { "", "", "sig", "", "nick", "nickpy", "A1" } << "sig"
        << "nick"
        << "nickpy"
        << "nickpy";
    // A nickname without pinyin is never used as the key itself; the key falls through to the
    // account number "A1".
    QTest::newRow("nickname without pinyin")
        << QStringList { "", "", "", "", "nick", "", "A1" } << "nick"
        << "nick"
        << "A1"
        << "A1";
    QTest::newRow("employee number only") << QStringList { "", "", "", "", "", "", "A1" } << "A1"
                                          << "A1"
                                          << "A1"
                                          << "A1";
    // namePY counts only while there is a nickname. Here nickname and account number are both
    // empty, so the key stays empty although namePY is "nickpy".
    QTest::newRow("pinyin without nickname")
        << QStringList { "", "", "", "", "", "nickpy", "" } << ""
        << ""
        << ""
        << "";
    QTest::newRow("nothing") << QStringList { "", "", "", "", "", "", "" } << ""
                             << ""
                             << ""
                             << "";
}

void TestRecordsContacts::memberShowNameAndSortKey()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, showWithRoom);
    QFETCH(QString, showWithoutRoom);
    QFETCH(QString, sortWithRoom);
    QFETCH(QString, sortWithoutRoom);

    MucMemberData member(QStringLiteral("m@x"));
    // The indexes follow the order noted at the "fields" column, so a row needs all seven entries;
    // a shorter list would be read past its end.
    member.mysetname = fields.at(0);
    member.extension2 = fields.at(1);
    member.mucsignature = fields.at(2);
    member.mucsignaturePY = fields.at(3);
    member.nickname = fields.at(4);
    member.namePY = fields.at(5);
    member.accountno = fields.at(6);
    QCOMPARE(member.showName(true), showWithRoom);
    QCOMPARE(member.showName(false), showWithoutRoom);
    QCOMPARE(member.sortKey(true), sortWithRoom);
    QCOMPARE(member.sortKey(false), sortWithoutRoom);
}

void TestRecordsContacts::roomAndMemberDefaults()
{
    const MucData room;
    QCOMPARE(room.maxUsers, 1500);
    // A room keeps its version as text, so its starting value is the string "-1", while members
    // and cards use the number -1.
    QCOMPARE(room.version, QString("-1"));
    QCOMPARE(room.headImage, QString("Resources/images/CommonCtrls/keim_muchead_max.png"));
    QCOMPARE(room.classify, MucData::Ordinary);
    QVERIFY(room.openGroupCard && room.roomFlag2 && room.isMember && room.isInnerMuc);
    QVERIFY(!room.isExist && !room.roomFlag1 && !room.roomFlag3 && !room.isOpenBarCode
            && !room.isOpenJoinValidate && !room.isAutoRelease && !room.isOpenWaterMark
            && !room.isChatDisable && !room.isnumsearchable && !room.isOwnerAtAll);
    QCOMPARE(room.largeRoomType, 0);
    QVERIFY(room.subOwners.isEmpty() && room.roomList1.isEmpty() && room.roomList2.isEmpty());
    // Names each text field of a room that does not start null. A new preset text has to be added
    // to this list.
    QCOMPARE(RecordKit::nonNullDefaultTexts("MucData"), (QStringList { "version", "headImage" }));
    // Fixes the width of the enum, so giving it a smaller or larger underlying type fails here.
    QCOMPARE(sizeof(MucData::MucClassify), size_t(4));

    const MucData byJid(QStringLiteral("r@x"));
    // The constructor that takes a jid must leave the other defaults in place, with maxUsers
    // standing as the sample.
    QCOMPARE(byJid.roomJid, QString("r@x"));
    QCOMPARE(byJid.maxUsers, 1500);

    const MucMemberData member;
    QCOMPARE(member.version, -1);
    QVERIFY(member.isemployee);
    QVERIFY(!member.ismyfriend && !member.isoutsidefriend && !member.memberFlag);
    QCOMPARE(member.memberValue, 0);
    QVERIFY(RecordKit::nonNullDefaultTexts("MucMemberData").isEmpty());
    QCOMPARE(MucMemberData(QStringLiteral("m@x")).memberJid, QString("m@x"));

    const VcardInfo card;
    QCOMPARE(card.fullVersion, -1);
    QCOMPARE(card.version, -1);
    QVERIFY(card.isemployee && !card.isadmin);
    QCOMPARE(card.gloryLevel, short(0));

    const FriendData contact;
    // friendFlag3 is the one flag here that starts out true, which also explains why it is set in
    // a friend built from a jid.
    QVERIFY(!contact.friendFlag1 && !contact.ismyfriend && !contact.friendFlag2
            && !contact.isoutsidefriend && contact.friendFlag3);
    QCOMPARE(contact.friendValue, 0);
    // The record name doubles as the failure message; without it a failure inside the loop would
    // not show which record caused it.
    for (const char *record : { "VcardInfo", "FriendData", "MyProfileData", "DBFriendData",
                                "SearchOutsideFriendData", "LabelData", "CRosterInfoData",
                                "RosterMemberItem", "GroupData", "MucMemberSignatureData" })
        QVERIFY2(RecordKit::nonNullDefaultTexts(record).isEmpty(), record);
    QCOMPARE(CRosterInfoData().itemCount, 0);
    QCOMPARE(GroupData().groupValue, 0);
}

namespace {

// One edit to a room, together with the answer sameRoomInfo() must give afterwards. The name
// becomes the row name in the test output.
struct RoomChange
{
    const char *name;
    std::function<void(MucData &)> change;
    bool stillSame;
};

// The list is built on the first call and shared from then on, so an index stored by the _data
// function names the same change when the test reads it.
const QList<RoomChange> &roomChanges()
{
    static const QList<RoomChange> changes = {
        { "roomName", [](MucData &r) { r.roomName = "other"; }, false },
        { "managerJid", [](MucData &r) { r.managerJid = "other"; }, false },
        { "classify",
          [](MucData &r) {
              // Always ends on a different type, whatever value the filled record starts with:
              // RoomType2 becomes RoomType1, and anything else becomes RoomType2.
              r.classify
                  = r.classify == MucData::RoomType2 ? MucData::RoomType1 : MucData::RoomType2;
          },
          false },
        { "memberCount", [](MucData &r) { r.memberCount = "9"; }, false },
        { "headImage", [](MucData &r) { r.headImage = "other.png"; }, false },
        { "createTime", [](MucData &r) { r.createTime = "other"; }, false },
        { "ownerJid", [](MucData &r) { r.ownerJid = "other"; }, false },
        { "noticeId", [](MucData &r) { r.noticeId = "other"; }, false },
        { "isOpenBarCode", [](MucData &r) { r.isOpenBarCode = !r.isOpenBarCode; }, false },
        { "isOpenJoinValidate", [](MucData &r) { r.isOpenJoinValidate = !r.isOpenJoinValidate; },
          false },
        { "isAutoRelease", [](MucData &r) { r.isAutoRelease = !r.isAutoRelease; }, false },
        { "isOpenWaterMark", [](MucData &r) { r.isOpenWaterMark = !r.isOpenWaterMark; }, false },
        { "isInnerMuc", [](MucData &r) { r.isInnerMuc = !r.isInnerMuc; }, false },
        { "maxUsers", [](MucData &r) { r.maxUsers += 1; }, false },
        { "isChatDisable", [](MucData &r) { r.isChatDisable = !r.isChatDisable; }, false },
        { "subOwners added", [](MucData &r) { r.subOwners << "c"; }, false },
        { "subOwners reordered", [](MucData &r) { std::swap(r.subOwners[0], r.subOwners[1]); },
          false },
        { "isnumsearchable", [](MucData &r) { r.isnumsearchable = !r.isnumsearchable; }, false },
        { "roomnumber", [](MucData &r) { r.roomnumber = "other"; }, false },
        { "isOwnerAtAll", [](MucData &r) { r.isOwnerAtAll = !r.isOwnerAtAll; }, false },
        { "largeRoomType", [](MucData &r) { r.largeRoomType += 1; }, false },
        { "roomRemarks", [](MucData &r) { r.roomRemarks = "other"; }, false },
        // Not part of what the room card shows.
        { "roomJid", [](MucData &r) { r.roomJid = "other@x"; }, true },
        { "namePY", [](MucData &r) { r.namePY = "other"; }, true },
        { "version", [](MucData &r) { r.version = "7"; }, true },
        { "roomRemarksPY", [](MucData &r) { r.roomRemarksPY = "other"; }, true },
        { "noticecontent", [](MucData &r) { r.noticecontent = "other"; }, true },
        { "carried members",
          [](MucData &r) {
              // Three fields share one row because none of them may affect the answer; a failure
              // here does not tell which one did.
              r.roomText1 = "x";
              r.roomFlag1 = !r.roomFlag1;
              r.roomList1 << "y";
          },
          true },
        // An empty managerJid falls back to ownerJid, which equals it here.
        { "empty manager", [](MucData &r) { r.managerJid.clear(); }, true },
    };
    return changes;
}

} // namespace

void TestRecordsContacts::sameRoomInfo_data()
{
    // The table carries an index because a RoomChange column would first have to be declared to
    // Qt's meta-type system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < roomChanges().size(); ++i)
        QTest::newRow(roomChanges().at(i).name) << i;
}

void TestRecordsContacts::sameRoomInfo()
{
    QFETCH(int, index);
    MucData a = RecordKit::filled<MucData>(8);
    // Owner and manager start out equal, which the "empty manager" row relies on. It also isolates
    // the "ownerJid" row: the manager stays filled there, so the difference can only come from the
    // owner.
    a.ownerJid = "owner@x";
    a.managerJid = "owner@x";
    // The "reordered" row swaps entries 0 and 1, so there have to be two, and they have to differ.
    a.subOwners = QStringList { "a", "b" };
    const MucData b = a;
    // The leading :: is required, since inside the class the plain name would find the test slot.
    // An untouched copy has to match first, so that a later mismatch can only come from the
    // change.
    QVERIFY(::sameRoomInfo(a, b));

    MucData changed = b;
    roomChanges().at(index).change(changed);
    QCOMPARE(::sameRoomInfo(a, changed), roomChanges().at(index).stillSame);
    // Asked in both directions, because the fallback from manager to owner must work whichever
    // side has the empty field.
    QCOMPARE(::sameRoomInfo(changed, a), roomChanges().at(index).stillSame);
}

void TestRecordsContacts::sameRoomInfoTakesTheOwnerForAnEmptyManager()
{
    MucData a;
    a.ownerJid = "o@x";
    // Copied after the owner is set, so both rooms have owner "o@x" and only the managers vary
    // below.
    MucData b = a;
    b.managerJid = "o@x";
    QVERIFY(::sameRoomInfo(a, b));
    // Now a still counts as managed by "o@x" through the fallback while b names "m@x", so they
    // differ until a names "m@x" too.
    b.managerJid = "m@x";
    QVERIFY(!::sameRoomInfo(a, b));
    a.managerJid = "m@x";
    QVERIFY(::sameRoomInfo(a, b));
}

// Equality is the opposite of sameRoomInfo(): == looks at the jid and ignores the content, while
// sameRoomInfo() compares the content and ignores the jid. One cannot stand in for the other.
// Lookups such as QList::contains() use ==, so they find a record by its jid.
void TestRecordsContacts::roomEqualityLooksAtTheJidAlone()
{
    MucData a = RecordKit::filled<MucData>(1);
    MucData b = RecordKit::filled<MucData>(2);
    QVERIFY(!(a == b));
    // Only the jid is aligned; the other fields keep the values from the two different fillings.
    b.roomJid = a.roomJid;
    QVERIFY(a == b);

    FriendData f = RecordKit::filled<FriendData>(1);
    FriendData g = RecordKit::filled<FriendData>(2);
    QVERIFY(!(f == g));
    g.jid = f.jid;
    QVERIFY(f == g);
}

// Repeats the main cases of the general picture rules, since a found user stores the finished path
// straight away.
void TestRecordsContacts::searchHeadImagePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("empty") << "" << kDefaultHead;
    QTest::newRow("default picture") << kDefaultHead << kDefaultHead;
    QTest::newRow("ordinary name") << "abc"
                                   << "@designabc.jpg";
    QTest::newRow("separator") << "../x" << kDefaultHead;
    QTest::newRow("parent folder") << ".." << kDefaultHead;
}

void TestRecordsContacts::searchHeadImagePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    SearchUserData user;
    user.setHeadImagePath(name);
    QCOMPARE(user.headImagePath, expand(path));
    QVERIFY(user.photoName.isNull()); // only the path is set
}

void TestRecordsContacts::orgAndSearchDefaults()
{
    // The list shows which number differs from zero, and the next check fixes its value.
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("OrgElement"), QStringList { "authType" });
    QCOMPARE(OrgElement().authType, -1);
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("SearchUserData"), QStringList { "extraFlag" });
    QVERIFY(RecordKit::nonZeroDefaultNumbers("SearchResponseData").isEmpty());
    for (const char *record : { "OrgElement", "SearchUserData" })
        QVERIFY2(RecordKit::nonNullDefaultTexts(record).isEmpty(), record);

    // The facade's signals carry them by name across threads.
    for (const char *name : { "OrgElementList", "SearchResponseData", "SearchUserData" })
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    const SearchResponseData found = RecordKit::filled<SearchResponseData>(5);
    // Sends the record into a QVariant and back out, then compares dumps, so a field lost on the
    // way would show.
    QCOMPARE(RecordKit::dumpOf(QVariant::fromValue(found).value<SearchResponseData>()),
             RecordKit::dumpOf(found));
}

// Runs on a QCoreApplication, so nothing tested here may need a GUI application. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
TOVANE_TEST_MAIN(TestRecordsContacts, QCoreApplication)
#include "tst_records_contacts.moc"
