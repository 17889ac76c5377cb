/*
 * Feeds JSON, XML and plain-text bodies to the readers of MessageContentData and compares a text
 * dump of the record with an expected list of member lines. Most tests come in pairs: a _data slot
 * fills a table and the slot of the same name runs once for each row. The composed texts depend on
 * shared state, the company code, employee code and month that initTestCase puts into the
 * application context, so it has to run first. Further tests cover the JSON writers, picking one
 * item out of a notice, repeated reading and the status texts.
 */
#include "recordkit.h"
#include "testmain.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "records/messages/messagecontentdata.h"
#include "settings/usersettingdata.h"

#include <QRegularExpression>
#include <QtTest>

using namespace RecordKit;

// The service and application notice readers: JSON notices with the
// composed virtual-team texts, "<service>" XML notices and their plain-text
// fallback, the service information and the items of a multi-item notice.
// The signed-in account, the own card and the month stamp come from the
// application context and the settings record, as in the program.
class TestNoticeReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test and cleanupTestCase once after the last.
    // If a check in it fails, the other tests are not run, so a broken context does not show up as
    // dozens of wrong texts.
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs a _data slot with its test by name, so renaming one without the other leaves
    // the test without rows.
    void noticeKinds_data();
    void noticeKinds();
    void teamLinksUseWhatTheRecordHeld_data();
    void teamLinksUseWhatTheRecordHeld();
    void serviceXml_data();
    void serviceXml();
    void serviceXmlTitleOnlyWhenEmpty();
    void contentIsShownAsText_data();
    void contentIsShownAsText();
    void serviceInfo_data();
    void serviceInfo();
    void writers();
    void fromNoticeItem_data();
    void fromNoticeItem();
    void readingTwiceAppends();
    void statusText_data();
    void statusText();

private:
    // The context is handed the addresses of m_account and m_settings. They are members, not
    // locals of initTestCase, so that the addresses stay valid while the tests run.
    AppContext m_context;
    LoginUserInfo m_account;
    UserSettingData m_settings;
};

namespace {

const QString kMine = QStringLiteral("MYCO");
// Must stay equal to the "sec" value of the row "35 shared by the user". That row, together with
// the company code, expects the reader to recognise the user and write "我" in place of a name.
const QString kOwnEmployeeCode = QStringLiteral("E100");

// Looks the text up in the translation context of MessageContentData when a row is built, so the
// expected value follows whatever translation is active.
QString unsupported()
{
    return MessageContentData::tr("unsupportedMessage");
}

// Adds one row to the table of noticeKinds_data. The two columns must have been added before the
// first call, and the values have to be streamed in the order of those columns, json and then
// members.
void noticeRow(const char *name, const char *json, const QStringList &members)
{
    QTest::newRow(name) << QString::fromUtf8(json) << members;
}

// Builds one expected line, for example content="abc" from "content" and "abc". Both values go
// into a single arg() call, so a "%1" inside the value would not be taken for a placeholder.
QString text(const char *member, const QString &value)
{
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(member), value);
}

} // namespace

// Sets up the signed-in side of the notices: company MYCO, employee E100, month 202401. Rows that
// speak of the own company rely on MYCO, and the picture notice of kind 7 relies on the month.
void TestNoticeReaders::initTestCase()
{
    m_account.companyCode = kMine;
    m_context.setLoginUserInfo(&m_account);
    MyProfileData own;
    own.card.employeeCode = kOwnEmployeeCode;
    m_context.setMyProfile(own);
    m_settings.strCurrentMonth = QStringLiteral("202401");
    m_context.setUserSettings(&m_settings);
    CommonFun::setAppContext(&m_context);
    // Confirms that the values are reached through CommonFun and not just stored in the context.
    QCOMPARE(CommonFun::getCompanyCode(), kMine);
    QCOMPARE(CommonFun::getMonthStamp(), QStringLiteral("202401"));
}

void TestNoticeReaders::cleanupTestCase()
{
    // The context is a member of this test object, so the pointer is taken back before the object
    // goes away.
    CommonFun::setAppContext(nullptr);
}

void TestNoticeReaders::noticeKinds_data()
{
    // A row's members name the lines expected in the dump after reading. Shared lists such as
    // read20 are joined with the row's own lines in no fixed order, so the order within a list
    // carries no meaning.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("members");

    // A value of "not read" marks a key that this kind must pass over. Here img is given but
    // missing from the expected members, so a reader that took it over would fail the row.
    noticeRow("1", R"({"tp":1,"t":"T","c":"C","img":"not read","at":"@all"})",
        { "tp=\"1\"", "title=\"T\"", "content=\"C\"", "at=\"@all\"" });
    // The list holds an object, a text and another object. The text is dropped without leaving a
    // gap, so the size is 2 and the object with title "z" becomes items.[1], not items.[2].
    noticeRow("2",
        R"({"tp":2,"t":"T","c":"C","img":"i","hlk":"h","plk":"p","mlk":"m","w":640,"h":480,)"
        R"("lb":"L","items":[{"t":"a","c":"b","img":"c","hlk":"d","plk":"e","mlk":"f","w":1,"h":2},)"
        R"("skipped",{"t":"z"}]})",
        { "tp=\"2\"",
          "title=\"T\"",
          "content=\"C\"",
          "img=\"i\"",
          "hlink=\"h\"",
          "plink=\"p\"",
          "mlink=\"m\"",
          "w=640",
          "h=480",
          "label=\"L\"",
          "items=size 2",
          "items.[0].title=\"a\"",
          "items.[0].content=\"b\"",
          "items.[0].img=\"c\"",
          "items.[0].hlink=\"d\"",
          "items.[0].plink=\"e\"",
          "items.[0].mlink=\"f\"",
          "items.[0].w=1",
          "items.[0].h=2",
          "items.[1].title=\"z\"" });
    noticeRow("2 with items not a list", R"({"tp":2,"t":"T","items":{"t":"a"}})",
        { "tp=\"2\"", "title=\"T\"" });
    noticeRow("3", R"({"tp":3,"fn":"a.amr","obj":"o","du":12})",
        { "tp=\"3\"", "fileName=\"a.amr\"", "objectId=\"o\"", "duration=12" });
    // No status is given in the body, yet status=3 is expected: the reader sets it by itself for
    // this kind.
    noticeRow("5", R"({"tp":5,"t":"T","c":"C","reqId":"r","hlk":"h","plk":"p","mlk":"m"})",
        { "tp=\"5\"", "status=3", "title=\"T\"", "content=\"C\"", "reqId=\"r\"", "hlink=\"h\"",
          "plink=\"p\"", "mlink=\"m\"" });
    // The month stamp is not part of the body but comes from the settings filled in initTestCase.
    // The picture's "type" key ends up in its tp member, and "pkid" is not expected anywhere.
    noticeRow("7",
        R"({"tp":7,"t":"T","c":"C","imgs":[{"id":"i","fid":"f","sz":5,"w":6,"h":7,"type":2,"pkid":"x"}]})",
        { "tp=\"7\"", "title=\"T\"", "content=\"C\"", "imgs=size 1", "imgs.[0].id=\"i\"",
          "imgs.[0].fid=\"f\"", "imgs.[0].sz=5", "imgs.[0].w=6", "imgs.[0].h=7", "imgs.[0].tp=2",
          "monthStamp=\"202401\"" });
    noticeRow("11", R"({"tp":11,"s":"S","ak":"A","rId":"R","r":"X"})",
        { "tp=\"11\"", "s=\"S\"", "ak=\"A\"", "rId=\"R\"", "r=\"X\"" });
    // The number 5 is turned into the text "5" for content, while the number 7 for "at" and the
    // list for the title leave those members as in a fresh record.
    noticeRow("wrong types read as empty", R"({"tp":1,"t":[1],"c":5,"at":7})",
        { "tp=\"1\"", "content=\"5\"" });
    // A fraction is not accepted as a kind, so not even tp is set. The record still gets the
    // unsupported text as its content, and the title "x" is dropped.
    noticeRow("kind a fraction keeps none", R"({"tp":1.5,"t":"x"})", { text("content", unsupported()) });

    // Kinds without a row of their own.
    noticeRow("4 unsupported", R"({"tp":4,"vti":"v","vtn":"n","nn":"x","t":"ignored","uid":"u"})",
        { "tp=\"4\"", "vti=\"v\"", "vtn=\"n\"", "nn=\"x\"", text("content", unsupported()) });
    noticeRow("missing kind", R"({"t":"x"})", { text("content", unsupported()) });
    // The kind is compared as text here: "020" is stored as it stands and does not count as 20, so
    // no team text is composed although the team name is kept.
    noticeRow("kind 020", R"({"tp":"020","vtn":"n"})",
        { "tp=\"020\"", "vtn=\"n\"", text("content", unsupported()) });

    // Virtual-team notices, by the company code of the signed-in account.
    const char *team20 = R"("uid":"u1","nn":"Nn","cc":"CC","cn":"Cn","vti":"V1","vtn":"Team",)"
                         R"("cuid":"cu","cr":"Cr","ccn":"Ccn")";
    // Members that the kind 20 rows have in common. vti is left out because the reader replaces
    // the received "V1" with a link made of vti, ccc and uid, for example V1^OTHER^u1, and stores
    // the same link in hlink.
    const QStringList read20 = { "uid=\"u1\"",   "nn=\"Nn\"",   "cc=\"CC\"", "cn=\"Cn\"",
                                 "vtn=\"Team\"", "cuid=\"cu\"", "cr=\"Cr\"", "ccn=\"Ccn\"" };
    // The kind as a number and as a text read alike.
    const QStringList invitation = read20
        + QStringList { "tp=\"20\"",
                        "ccc=\"OTHER\"",
                        "cec=\"E9\"",
                        text("title", "虚拟团队邀请"),
                        text("content", "Ccn的Cr邀请您企业的Nn加入Team。"),
                        "vti=\"V1^OTHER^u1\"",
                        "hlink=\"V1^OTHER^u1\"" };
    // The kind is pasted into the JSON as written, so the first pass gives the number 20 and the
    // second the quoted text "20". Both must lead to the same record, with tp held as text.
    for (const char *kind : { "20", "\"20\"" }) {
        QTest::newRow(qPrintable(QStringLiteral("20 as %1").arg(kind)))
            << QStringLiteral(R"({"tp":%1,%2,"ccc":"OTHER","cec":"E9"})").arg(kind, team20)
            << invitation;
    }
    // With ccc equal to the own company the notice turns from an invitation into a request, in
    // title and content. An empty employee code leaves out the brackets as well, giving "Cr" and
    // not "Cr()"; the next row shows "Cr(E9)".
    QTest::newRow("20 of the own company without employee code")
        << QStringLiteral(R"({"tp":20,%1,"ccc":"MYCO","cec":""})").arg(team20)
        << read20
            + QStringList { "tp=\"20\"",
                            "ccc=\"MYCO\"",
                            "cec=\"\"",
                            text("title", "虚拟团队申请"),
                            text("content", "Cr申请创建Team。"),
                            "vti=\"V1^MYCO^u1\"",
                            "hlink=\"V1^MYCO^u1\"" };
    QTest::newRow("20 of the own company")
        << QStringLiteral(R"({"tp":20,%1,"ccc":"MYCO","cec":"E9"})").arg(team20)
        << read20
            + QStringList { "tp=\"20\"",
                            "ccc=\"MYCO\"",
                            "cec=\"E9\"",
                            text("title", "虚拟团队申请"),
                            text("content", "Cr(E9)申请创建Team。"),
                            "vti=\"V1^MYCO^u1\"",
                            "hlink=\"V1^MYCO^u1\"" };

    // Kinds 21 and 22 expect neither a title nor a link, and the vti and cr values in the body
    // must be ignored.
    const QStringList read21
        = { "uid=\"u1\"", "nn=\"Nn\"", "cc=\"CC\"", "cn=\"Cn\"", "vtn=\"Team\"", "cuid=\"cu\"" };
    const char *team21 = R"("uid":"u1","nn":"Nn","cc":"CC","cn":"Cn","vtn":"Team","cuid":"cu",)"
                         R"("vti":"not read","cr":"not read")";
    QTest::newRow("21 of the own company")
        << QStringLiteral(R"({"tp":21,%1,"ccc":"MYCO"})").arg(team21)
        << read21
            + QStringList { "tp=\"21\"", "ccc=\"MYCO\"",
                            text("content", "您创建Team的申请已经被本企业管理员拒绝。") };
    QTest::newRow("21 of another company")
        << QStringLiteral(R"({"tp":21,%1,"ccc":"X"})").arg(team21)
        << read21
            + QStringList { "tp=\"21\"", "ccc=\"X\"",
                            text("content", "您邀请Cn的Nn加入Team的申请已经被该企业管理员拒绝。") };
    // Unlike kind 21, this kind does not switch its wording for the foreign company X: the text
    // still speaks of the own company's administrator.
    QTest::newRow("22") << QStringLiteral(R"({"tp":22,%1,"ccc":"X"})").arg(team21)
                        << read21
            + QStringList { "tp=\"22\"", "ccc=\"X\"",
                            text("content", "您创建\"Team\"的申请已经被本企业管理员拒绝。") };

    const char *team23 = R"("uid":"u1","nn":"Nn","cn":"Cn","vtn":"Team","cuid":"cu","cr":"Cr",)"
                         R"("ccn":"Ccn","vti":"not read")";
    // The company codes are missing from this list because the rows vary them: cc belongs to the
    // person invited, ccc to the one who invites. Which of them equals MYCO selects the text.
    const QStringList read23 = { "uid=\"u1\"",  "nn=\"Nn\"", "cn=\"Cn\"",  "vtn=\"Team\"",
                                 "cuid=\"cu\"", "cr=\"Cr\"", "ccn=\"Ccn\"" };
    // Kind 23 does not take vti from the body. The link is built from the vti that the record held
    // before, which is empty in a fresh record, so nothing stands before the "^" in ^MYCO.
    QTest::newRow("23 invitee of another company")
        << QStringLiteral(R"({"tp":23,%1,"cc":"X","ccc":"MYCO"})").arg(team23)
        << read23
            + QStringList { "tp=\"23\"",
                            "cc=\"X\"",
                            "ccc=\"MYCO\"",
                            text("title", "虚拟团队通知"),
                            text("content",
                                 "您邀请Cn的Nn加入Team的申请已经被该企业管理员审核通过，快去通讯录-"
                                 "虚拟团队看看吧。"),
                            "vti=\"^MYCO\"",
                            "hlink=\"^MYCO\"" };
    QTest::newRow("23 inviter of another company")
        << QStringLiteral(R"({"tp":23,%1,"cc":"MYCO","ccc":"Y"})").arg(team23)
        << read23
            + QStringList { "tp=\"23\"",
                            "cc=\"MYCO\"",
                            "ccc=\"Y\"",
                            text("title", "虚拟团队通知"),
                            text("content",
                                 "Ccn的Cr邀请您加入Team的申请已经被本企业管理员审核通过，快去通讯录"
                                 "-虚拟团队看看吧。"),
                            "vti=\"^Y\"",
                            "hlink=\"^Y\"" };
    // With both codes equal to MYCO there is no outside party, so the text is a plain approval
    // without title or link.
    QTest::newRow("23 within the own company")
        << QStringLiteral(R"({"tp":23,%1,"cc":"MYCO","ccc":"MYCO"})").arg(team23)
        << read23
            + QStringList { "tp=\"23\"", "cc=\"MYCO\"", "ccc=\"MYCO\"",
                            text("content", "您创建Team的申请已经被本企业管理员审核通过。") };

    const char *team24
        = R"("uid":"u1","nn":"Inviter","cn":"Co","cec":"E7","vti":"V","vtn":"Team","au":"3")";
    // This kind stores some values under other members than kind 20 does: nn goes to cr, cn to ccn
    // and cc to ccc. The count arrives as the text "3" and is expected as a number.
    const QStringList read24 = { "uid=\"u1\"",
                                 "cr=\"Inviter\"",
                                 "ccn=\"Co\"",
                                 "cec=\"E7\"",
                                 "vtn=\"Team\"",
                                 "au=3",
                                 text("title", "虚拟团队邀请") };
    QTest::newRow("24 from another company")
        << QStringLiteral(R"({"tp":24,%1,"cc":"X"})").arg(team24)
        << read24
            + QStringList { "tp=\"24\"", "ccc=\"X\"", text("content", "Co的Inviter邀请您加入Team"),
                            "vti=\"V^X^u1\"", "hlink=\"V^X^u1\"" };
    QTest::newRow("24 from the own company")
        << QStringLiteral(R"({"tp":24,%1,"cc":"MYCO"})").arg(team24)
        << read24
            + QStringList { "tp=\"24\"", "ccc=\"MYCO\"",
                            text("content", "Inviter(E7)邀请您加入Team"), "vti=\"V^MYCO^u1\"",
                            "hlink=\"V^MYCO^u1\"" };
    // The count "x" cannot be converted, so au stays as in a fresh record. The missing vti and uid
    // leave their places in the link empty but keep the separators, giving ^MYCO^.
    noticeRow("24 with a count that is no number", R"({"tp":24,"nn":"I","cc":"MYCO","vtn":"T","au":"x"})",
        { "tp=\"24\"", "cr=\"I\"", "ccc=\"MYCO\"", "vtn=\"T\"", text("title", "虚拟团队邀请"),
          text("content", "I邀请您加入T"), "vti=\"^MYCO^\"", "hlink=\"^MYCO^\"" });

    // The text does not name the company although cc and cn are given. The company name is taken
    // from the record's ccn, which this kind does not read; teamLinksUseWhatTheRecordHeld covers a
    // record that already has one.
    noticeRow("25 on a new record",
        R"({"tp":25,"uid":"u","nn":"Nn","cc":"X","cn":"Cn","vti":"V","vtn":"Team"})",
        { "tp=\"25\"", "uid=\"u\"", "nn=\"Nn\"", "cc=\"X\"", "cn=\"Cn\"", "vti=\"V\"",
          "vtn=\"Team\"", text("content", "您邀请Nn加入Team的申请已经被拒绝。") });
    noticeRow("26", R"({"tp":26,"vti":"V","vtn":"Team"})",
        { "tp=\"26\"", "vti=\"V\"", "vtn=\"Team\"", text("content", "您已被移出Team") });
    noticeRow("27 with a company",
        R"({"tp":27,"uid":"u","nn":"Nn","cc":"X","cn":"Cn","vti":"V","vtn":"Team"})",
        { "tp=\"27\"", "uid=\"u\"", "nn=\"Nn\"", "cc=\"X\"", "cn=\"Cn\"", "vti=\"V\"",
          "vtn=\"Team\"", text("content", "Cn的Nn退出了Team") });
    // The company name goes into the text only if there is a company code. Here cn is stored but
    // the text starts with "Nn", while the row above gives "Cn的Nn".
    noticeRow("27 without a company", R"({"tp":27,"nn":"Nn","cn":"Cn","vtn":"Team"})",
        { "tp=\"27\"", "nn=\"Nn\"", "cn=\"Cn\"", "vtn=\"Team\"", text("content", "Nn退出了Team") });
    noticeRow("28", R"({"tp":28,"vti":"V","vtn":"Team"})",
        { "tp=\"28\"", "vti=\"V\"", "vtn=\"Team\"", text("content", "Team已解散！") });
    // The ccc in the body is passed over and the link takes the one the record held. It is empty
    // in a fresh record, hence "V^" with nothing behind the separator.
    noticeRow("29", R"({"tp":29,"vti":"V","vtn":"Team","nn":"Nn","ccc":"not read"})",
        { "tp=\"29\"", "vtn=\"Team\"", "nn=\"Nn\"", text("title", "虚拟团队通知"),
          text("content", "您已被Nn添加到Team虚拟团队，快去通讯录-虚拟团队看看吧。"), "vti=\"V^\"",
          "hlink=\"V^\"" });
    noticeRow("30", R"({"tp":30,"vti":"V","vtn":"Team","nn":"Nn"})",
        { "tp=\"30\"", "vtn=\"Team\"", "nn=\"Nn\"", text("title", "虚拟团队通知"),
          text("content", "Nn同意加入Team，快去通讯录-虚拟团队看看吧。"), "vti=\"V^\"",
          "hlink=\"V^\"" });
    noticeRow("31", R"({"tp":31,"vti":"V","vtn":"Team","nn":"Nn"})",
        { "tp=\"31\"", "vti=\"V\"", "vtn=\"Team\"", "nn=\"Nn\"",
          text("content", "Nn已将Team管理权限转移给您。") });
    noticeRow("32", R"({"tp":32,"vti":"V","vtn":"Team","nn":"Nn"})",
        { "tp=\"32\"", "vti=\"V\"", "vtn=\"Team\"", "nn=\"Nn\"",
          text("content", "Nn已将您设为Team的管理员，您可以去通讯录—虚拟团队添加或删除成员。") });
    noticeRow("33", R"({"tp":33,"vti":"V","vtn":"Team","nn":"Nn"})",
        { "tp=\"33\"", "vti=\"V\"", "vtn=\"Team\"", "nn=\"Nn\"",
          text("content", "Nn已取消您在Team的管理权限。") });

    const QStringList read34
        = { "uid=\"u\"", "nn=\"Nn\"", "vtn=\"Team\"", "au=2", text("title", "虚拟团队申请") };
    // The link joins seven parts with "^": vti, cc, uid, uuid, the composed content, info and id.
    // The content is one of the parts, so it has to be composed before the link is. For the own
    // company the brackets hold the employee code.
    noticeRow("34 from the own company",
        R"({"tp":34,"vti":"V","vtn":"Team","uid":"u","nn":"Nn","cc":"MYCO","au":"2","uuid":"q",)"
        R"("info":"i","id":"d","ec":"E5","mb":"not read","cn":"not read"})",
        read34
            + QStringList { "tp=\"34\"", "cc=\"MYCO\"", text("content", "Nn(E5)申请加入Team"),
                            "vti=\"V^MYCO^u^q^Nn(E5)申请加入Team^i^d\"",
                            "hlink=\"V^MYCO^u^q^Nn(E5)申请加入Team^i^d\"" });
    // For another company the brackets hold mb instead of the employee code, and the company name
    // is put in front. The longer text then appears inside the link too.
    noticeRow("34 from another company",
        R"({"tp":34,"vti":"V","vtn":"Team","uid":"u","nn":"Nn","cc":"X","au":"2","uuid":"q",)"
        R"("info":"i","id":"d","ec":"not read","mb":"138","cn":"Cn"})",
        read34
            + QStringList { "tp=\"34\"", "cc=\"X\"", "cn=\"Cn\"",
                            text("content", "Cn的Nn(138)申请加入Team"),
                            "vti=\"V^X^u^q^Cn的Nn(138)申请加入Team^i^d\"",
                            "hlink=\"V^X^u^q^Cn的Nn(138)申请加入Team^i^d\"" });
    // Without a company code mb is still used but the company name is not. Missing parts stay as
    // empty places, so the link keeps its six separators and the position of each part does not
    // shift.
    noticeRow("34 without a company",
        R"({"tp":34,"vti":"V","vtn":"Team","uid":"u","nn":"Nn","au":"2","mb":"138","cn":"not read"})",
        read34
            + QStringList { "tp=\"34\"", text("content", "Nn(138)申请加入Team"),
                            "vti=\"V^^u^^Nn(138)申请加入Team^^\"",
                            "hlink=\"V^^u^^Nn(138)申请加入Team^^\"" });

    // Kind 35 describes two people in one sentence: the one who joins, from nn, cc, cn, ec and mb,
    // and the one who shared the code, from snn, scc, scn, sec and smb. The sharer's values appear
    // in the text but are not expected in any member.
    const QStringList read35 = { "vti=\"V\"", "vtn=\"Team\"", "nn=\"Nn\"" };
    // The sharer has both the own company code and the own employee code E100, so the text says
    // "我" and the given name "Me" is not used.
    noticeRow("35 shared by the user",
        R"({"tp":35,"vti":"V","vtn":"Team","cc":"MYCO","nn":"Nn","ec":"E5","scc":"MYCO","snn":"Me","sec":"E100"})",
        read35
            + QStringList { "tp=\"35\"", "cc=\"MYCO\"",
                            text("content", "Nn(E5)通过扫描我分享的二维码加入\"Team\"虚拟团队") });
    // The two people are judged separately. The one who joins comes from company X and is shown
    // with company name and mb, the sharer has the own company code and is shown with the employee
    // code E2.
    noticeRow("35 shared by a colleague",
        R"({"tp":35,"vti":"V","vtn":"Team","cc":"X","cn":"Cn","nn":"Nn","mb":"138","scc":"MYCO","snn":"Sam","sec":"E2"})",
        read35
            + QStringList {
                "tp=\"35\"", "cc=\"X\"", "cn=\"Cn\"",
                text("content",
                     "Cn企业的Nn(138)通过扫描Sam(E2)分享的二维码加入\"Team\"虚拟团队") });
    noticeRow("35 shared from another company",
        R"({"tp":35,"vti":"V","vtn":"Team","nn":"Nn","mb":"138","scc":"Y","scn":"Yc","snn":"Sam","smb":"139"})",
        read35
            + QStringList {
                "tp=\"35\"",
                text("content", "Nn(138)通过扫描Yc企业Sam(139)分享的二维码加入\"Team\"虚拟团队") });
    // Without scc the sharer's company is left out of the text, but smb still stands in the
    // brackets.
    noticeRow("35 shared without a company",
        R"({"tp":35,"vti":"V","vtn":"Team","nn":"Nn","mb":"138","snn":"Sam","smb":"139"})",
        read35
            + QStringList {
                "tp=\"35\"",
                text("content", "Nn(138)通过扫描Sam(139)分享的二维码加入\"Team\"虚拟团队") });
    // The link is the bare vti here, without "^", and vti itself stays unchanged.
    noticeRow("36", R"({"tp":36,"vti":"V","vtn":"Team"})",
        { "tp=\"36\"", "vti=\"V\"", "vtn=\"Team\"", text("title", "虚拟团队通知"),
          text("content",
               "您加入\"Team虚拟团队\"的申请已经审核通过，快去通讯录-虚拟团队去查看吧！"),
          "hlink=\"V\"" });
    noticeRow("37", R"({"tp":37,"vti":"V","vtn":"Team"})",
        { "tp=\"37\"", "vti=\"V\"", "vtn=\"Team\"",
          text("content", "您加入\"Team虚拟团队\"的申请已经被管理员拒绝") });

    // Bodies that are no JSON object.
    noticeRow("not JSON", "{oops  http://a.test", { "tp=\"1\"", "content=\"{oops  http://a.test\"" });
    // A list or a number is valid JSON but no object, and the record stays untouched. The text in
    // the row above, which cannot be parsed at all, is instead kept as the content of a kind 1
    // notice, with its two spaces and its address unchanged.
    noticeRow("an array", "[1]", {});
    noticeRow("a number", "5", {});
}

// Reads the body into a fresh record and compares it with another fresh one, so that the row's
// members explain the whole effect of the reader. The difference serves as the failure message.
void TestNoticeReaders::noticeKinds()
{
    QFETCH(QString, json);
    QFETCH(QStringList, members);

    MessageContentData notice;
    notice.readNoticeJson(json);
    const QString diff = differences(dumpOf(notice), dumpOf(MessageContentData()), members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // parse() sends a body starting with "{" to the same reader.
    if (json.startsWith(QLatin1Char('{'))) {
        // A second fresh record is needed because reading into the first again would append to its
        // lists. The rows "[1]" and "5" do not get here, as they do not start with the brace.
        MessageContentData parsed;
        parsed.parse(json);
        QCOMPARE(dumpOf(parsed), dumpOf(notice));
    }
}

// Covers the parts of a text or link that come from the record and not from the body, which fresh
// records cannot show. An empty link or content in a row means that no such value is compared; for
// kind 23 an empty link also means that hlink must be cleared.
void TestNoticeReaders::teamLinksUseWhatTheRecordHeld_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("content");

    // The record held vti "old", ccc "Z", ccn "Zc" and a link.
    QTest::newRow("23") << R"({"tp":23,"cc":"X","ccc":"C","vtn":"T","vti":"new"})"
                        << "old^C" << QString();
    // A notice within the own company must remove the link left from earlier reading, while vti
    // keeps "old".
    QTest::newRow("23 within the own company has no link")
        << R"({"tp":23,"cc":"MYCO","ccc":"MYCO","vtn":"T"})" << QString()
        << "您创建T的申请已经被本企业管理员审核通过。";
    // The company name "Zc" comes from the record. On a fresh record the same kind gives the text
    // without it.
    QTest::newRow("25 of another company") << R"({"tp":25,"nn":"Nn","vtn":"T","vti":"V"})"
                                           << QString() << "您邀请Zc的Nn加入T的申请已经被拒绝。";
    // The body's ccc is "C", but the link ends in the "Z" that the record held.
    QTest::newRow("29") << R"({"tp":29,"vti":"V","vtn":"T","ccc":"C"})"
                        << "V^Z" << QString();
    QTest::newRow("30") << R"({"tp":30,"vti":"V","vtn":"T"})"
                        << "V^Z" << QString();
}

void TestNoticeReaders::teamLinksUseWhatTheRecordHeld()
{
    QFETCH(QString, json);
    QFETCH(QString, link);
    QFETCH(QString, content);

    // The four members are filled with values that differ from those in the rows, so the outcome
    // tells whether a value was kept, replaced or cleared.
    MessageContentData notice;
    notice.vti = QStringLiteral("old");
    notice.ccc = QStringLiteral("Z");
    notice.ccn = QStringLiteral("Zc");
    notice.hlink = QStringLiteral("old link");
    notice.readNoticeJson(json);
    if (!link.isEmpty()) {
        QCOMPARE(notice.hlink, link);
        QCOMPARE(notice.vti, link);
    } else if (json.contains(QLatin1String("\"tp\":23"))) {
        // Reached for the kind 23 row with an empty link. The kind is found by searching the raw
        // JSON, so that row must write "tp":23 without a space.
        QVERIFY(notice.hlink.isEmpty());
        QCOMPARE(notice.vti, QStringLiteral("old"));
    }
    if (!content.isEmpty())
        QCOMPARE(notice.content, content);
}

void TestNoticeReaders::serviceXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("members");

    // Items are collected from inside the sub element. The element named other between them is
    // skipped without taking up an index, so the second item is items.[1].
    QTest::newRow("kind 2 with items")
        << "<service><type>2</type><title>T</title><content>C</content><img>i</img>"
           "<label>L</label><hlink>h</hlink><plink>p</plink><mlink>m</mlink>"
           "<sub><item><title>a</title><content>b</content><img>c</img><hlink>d</hlink>"
           "<plink>e</plink><mlink>f</mlink></item><other/><item><title>z</title></item></sub>"
           "</service>"
        << QStringList { "tp=\"2\"",
                         "title=\"T\"",
                         "content=\"C\"",
                         "img=\"i\"",
                         "label=\"L\"",
                         "hlink=\"h\"",
                         "plink=\"p\"",
                         "mlink=\"m\"",
                         "items=size 2",
                         "items.[0].title=\"a\"",
                         "items.[0].content=\"b\"",
                         "items.[0].img=\"c\"",
                         "items.[0].hlink=\"d\"",
                         "items.[0].plink=\"e\"",
                         "items.[0].mlink=\"f\"",
                         "items.[1].title=\"z\"" };
    // An item placed directly under the root is not picked up, because the sub element around it
    // is missing.
    QTest::newRow("kind 2 without items")
        << "<service><type>2</type><content>C</content><item><title>x</title></item></service>"
        << QStringList { "tp=\"2\"", "content=\"C\"" };
    QTest::newRow("kind 3")
        << "<service><type>3</type><fileName>a.amr</fileName><objectId>o</objectId>"
           "<duration>12</duration><img>not read</img></service>"
        << QStringList { "tp=\"3\"", "fileName=\"a.amr\"", "objectId=\"o\"", "duration=12" };
    QTest::newRow("kind 3 with a duration that is no number")
        << "<service><type>3</type><duration>long</duration></service>"
        << QStringList { "tp=\"3\"" };
    // Title and content are read whatever the kind; img belongs to the kinds that ask for it, and
    // 9 is not one of them.
    QTest::newRow("other kind reads no more")
        << "<service><type>9</type><title>T</title><img>i</img></service>"
        << QStringList { "tp=\"9\"", "title=\"T\"" };
    // An empty but complete root element counts as a service notice with nothing in it, so not
    // even the kind changes. The short form in the next row is treated as plain text instead and
    // becomes the content of a kind 1 notice.
    QTest::newRow("missing elements") << "<service></service>" << QStringList();
    QTest::newRow("empty root element")
        << "<service/>" << QStringList { "tp=\"1\"", "content=\"&lt;service/&gt;\"" };
    QTest::newRow("first type counts")
        << "<service><type>3</type><type>2</type><content>x</content></service>"
        << QStringList { "tp=\"3\"", "content=\"x\"" };
    // A body that is not well-formed is not read in part: the type 2 seen before the error has no
    // effect, and the whole body is shown as escaped text of kind 1.
    QTest::newRow("unclosed tags") << "<service><type>2<content>x"
                                   << QStringList { "tp=\"1\"",
                                                    "content=\"&lt;service&gt;&lt;type&gt;2&lt;"
                                                    "content&gt;x\"" };
    QTest::newRow("other root") << "<notice><type>2</type></notice>"
                                << QStringList { "tp=\"1\"",
                                                 "content=\"&lt;notice&gt;&lt;type&gt;2&lt;/"
                                                 "type&gt;&lt;/notice&gt;\"" };
    // A document type declaration sends the body to the plain-text path. The entity is therefore
    // not expanded, and its reference appears in the content as written.
    QTest::newRow("document type before the root")
        << "<!DOCTYPE service [<!ENTITY a \"aaaa\">]><service><content>&a;</content></service>"
        << QStringList { "tp=\"1\"",
                         "content=\"&lt;!DOCTYPE service [&lt;!ENTITY a &quot;aaaa&quot;&gt;]&gt;"
                         "&lt;service&gt;&lt;content&gt;&amp;a;&lt;/content&gt;&lt;/"
                         "service&gt;\"" };
    // Forty elements inside the root make 41 levels, which is beyond what the reader accepts as
    // XML. The row does not fix the exact limit. The built body holds no spaces or addresses, so
    // escaping it gives the full expected content.
    const QString deep = QStringLiteral("<service>") + QStringLiteral("<a>").repeated(40)
        + QStringLiteral("</a>").repeated(40) + QStringLiteral("</service>");
    QTest::newRow("nested deeper than notices go")
        << deep << QStringList { "tp=\"1\"", "content=\"" + deep.toHtmlEscaped() + "\"" };
    // Two spaces in a row become two non-breaking ones, since HTML would draw them as one. The
    // single spaces in the next row stay as they are.
    QTest::newRow("plain text") << "hello  world"
                                << QStringList { "tp=\"1\"", "content=\"hello&nbsp;&nbsp;world\"" };
    QTest::newRow("plain text with a link")
        << "see www.a.test now"
        << QStringList { "tp=\"1\"",
                         "content=\"see <a onfocus='this.blur()' "
                         "href='web://urllink//www.a.test' >www.a.test</a> now\"" };
    // Even an empty body is treated as a plain-text notice: the kind becomes 1 and the content an
    // empty text.
    QTest::newRow("empty") << "" << QStringList { "tp=\"1\"", "content=\"\"" };
}

// Checks the reader on its own and then parse() on a second fresh record. Both must give the same
// record, which shows that parse() sends these bodies to this reader.
void TestNoticeReaders::serviceXml()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, members);

    MessageContentData notice;
    notice.readServiceXml(xml);
    const QString diff = differences(dumpOf(notice), dumpOf(MessageContentData()), members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    MessageContentData parsed;
    parsed.parse(xml);
    QCOMPARE(dumpOf(parsed), dumpOf(notice));
}

// An XML title fills a gap but does not replace a title the record already has, so here "T" is
// dropped and "kept" stays.
void TestNoticeReaders::serviceXmlTitleOnlyWhenEmpty()
{
    MessageContentData notice;
    notice.title = QStringLiteral("kept");
    notice.readServiceXml(QStringLiteral("<service><title>T</title></service>"));
    QCOMPARE(notice.title, QStringLiteral("kept"));
}

void TestNoticeReaders::contentIsShownAsText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("links");

    // The XML parser turns the entities into real angle brackets, and the reader escapes them
    // again. The shown text therefore looks the same as the source although it was decoded in
    // between.
    QTest::newRow("markup in XML")
        << "<service><type>1</type><content>&lt;b&gt;x&lt;/b&gt;</content></service>"
        << "&lt;b&gt;x&lt;/b&gt;" << QStringList();
    QTest::newRow("markup in plain text") << "<b>x</b> <img src=x onerror=alert(1)>"
                                          << "&lt;b&gt;x&lt;/b&gt; &lt;img src=x "
                                             "onerror=alert(1)&gt;"
                                          << QStringList();
    // The address is decoded to a plain "&" by the XML parser and written as an entity again in
    // both the target and the visible text. The links column holds the decoded form.
    QTest::newRow("link holding &")
        << "<service><content>go http://a.test/p?x=1&amp;y=2 now</content></service>"
        << "go <a onfocus='this.blur()' href='web://urllink//http://a.test/p?x=1&amp;y=2' "
           ">http://a.test/p?x=1&amp;y=2</a> now"
        << QStringList { "http://a.test/p?x=1&y=2" };
    // The target is written in single quotes, so a quote inside an address would end the attribute
    // early. The address stops before the quote, and the rest follows the anchor as ordinary text.
    QTest::newRow("quote cannot leave the link")
        << "http://a.test/x'onmouseover=alert(1)"
        << "<a onfocus='this.blur()' href='web://urllink//http://a.test/x' >http://a.test/x</a>"
           "'onmouseover=alert(1)"
        << QStringList { "http://a.test/x" };
}

void TestNoticeReaders::contentIsShownAsText()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    QFETCH(QStringList, links);

    MessageContentData notice;
    notice.parse(body);
    QCOMPARE(notice.content, shown);
    // Only the program's own anchors are markup; their targets, decoded as
    // an HTML attribute is, are the addresses the sender wrote.
    QStringList targets;
    // Captures the target up to its closing single quote. Undoing the one entity for "&" is enough
    // for these rows, since it is the only one their targets contain.
    const QRegularExpression anchor(QStringLiteral("<a [^>]*href='web://urllink//([^']*)'"));
    for (auto it = anchor.globalMatch(notice.content); it.hasNext();)
        targets << it.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&"));
    QCOMPARE(targets, links);
    // With complete anchors cut out, any "<" that is left would be markup that came from the body.
    QString outsideAnchors = notice.content;
    outsideAnchors.remove(QRegularExpression(QStringLiteral("<a [^>]*>[^<]*</a>")));
    QVERIFY2(!outsideAnchors.contains(QLatin1Char('<')), qPrintable(outsideAnchors));
}

void TestNoticeReaders::serviceInfo_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("members");

    // For service type 0 the business code and status in the body are ignored; the next row has
    // the same body with type 2 and expects both.
    QTest::newRow("service type 0 reads no business code")
        << R"({"srvType":0,"sc":"S","businessCode":"B","status":2})"
        << QStringList { "srvType=0", "sc=\"S\"" };
    QTest::newRow("service type 2")
        << R"({"srvType":2,"sc":"S","businessCode":"B","status":2})"
        << QStringList { "srvType=2", "sc=\"S\"", "businessCode=\"B\"", "status=2" };
    // A null leaves the old sc in place, whereas the number 7 in the next row is converted and
    // replaces it.
    QTest::newRow("null code kept")
        << R"({"srvType":1,"sc":null})" << QStringList { "srvType=1", "sc=\"old\"" };
    // The service type is given as text and so read as 0, not 2. This in turn means that the
    // business code is not read.
    QTest::newRow("wrong types read as empty") << R"({"srvType":"2","sc":7,"businessCode":"B"})"
                                               << QStringList { "srvType=0", "sc=\"7\"" };
    // Empty text resets the service type to 0 and keeps sc. Text that is no JSON and a list, in
    // the two rows below, leave both as they were.
    QTest::newRow("empty text") << "" << QStringList { "srvType=0", "sc=\"old\"" };
    QTest::newRow("not JSON") << "srvType=2" << QStringList { "srvType=5", "sc=\"old\"" };
    QTest::newRow("an array") << "[1]" << QStringList { "srvType=5", "sc=\"old\"" };
}

void TestNoticeReaders::serviceInfo()
{
    QFETCH(QString, json);
    QFETCH(QStringList, members);

    MessageContentData info;
    // Starts from 5 and "old" so that a reset can be told from a value left alone. The dump to
    // compare with is taken after this, so it includes both.
    info.srvType = 5;
    info.sc = QStringLiteral("old");
    const QStringList before = dumpOf(info);
    info.readServiceInfo(json);
    const QString diff = differences(dumpOf(info), before, members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestNoticeReaders::writers()
{
    // With service type 0 the output has two keys. Type 2 adds the business code and the status,
    // matching what readServiceInfo reads. The comparison is by exact text, so key order, the
    // indent of three spaces and the final line break count too.
    MessageContentData info;
    info.sc = QStringLiteral("S");
    QCOMPARE(info.serviceInfoToJson(),
             QStringLiteral("{\n   \"sc\" : \"S\",\n   \"srvType\" : 0\n}\n"));
    info.srvType = 2;
    info.businessCode = QStringLiteral("B");
    info.status = 3;
    QCOMPARE(info.serviceInfoToJson(),
             QStringLiteral("{\n   \"businessCode\" : \"B\",\n   \"sc\" : \"S\",\n   \"srvType\" : "
                            "2,\n   \"status\" : 3\n}\n"));

    // The notice is written on one line with the kind as a number. Empty members are written as
    // empty texts, while the label is left out even though it is set.
    MessageContentData notice;
    notice.tp = QStringLiteral("2");
    notice.title = QStringLiteral("T");
    notice.content = QStringLiteral("C");
    notice.hlink = QStringLiteral("h");
    notice.label = QStringLiteral("not written");
    QCOMPARE(notice.noticeToJson(),
             QStringLiteral(R"({"c":"C","hlk":"h","img":"","mlk":"","plk":"","t":"T","tp":2})"
                            "\n"));
    // A kind that is no number is written as 0.
    notice.tp = QStringLiteral("kind");
    QVERIFY(notice.noticeToJson().contains(QLatin1String("\"tp\":0")));
    // What is written reads back.
    MessageContentData back;
    // The kind is set back to 1 before the round trip, because the word "kind" would have been
    // written as 0 and title and content are to be read as those of a plain notice.
    notice.tp = QStringLiteral("1");
    back.readNoticeJson(notice.noticeToJson());
    QCOMPARE(back.title, notice.title);
    QCOMPARE(back.content, notice.content);
}

// Index 0 stands for the notice itself and index n for items[n-1], so the two items are reached
// with 1 and 2.
void TestNoticeReaders::fromNoticeItem_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("members");

    // These two values are carried over for any index in the table, even one outside the range.
    // The kind and se are expected for valid indexes only.
    const QStringList always = { "sc=\"S\"", "reservedInt=7" };
    QTest::newRow("the notice itself")
        << 0 << always + QStringList { "tp=\"2\"",    "title=\"T\"", "content=\"C\"", "img=\"i\"",
                                       "hlink=\"h\"", "plink=\"p\"", "mlink=\"m\"",   "se=true" };
    QTest::newRow("first item") << 1 << always + QStringList { "tp=\"2\"",    "se=true",
                                                               "title=\"a\"", "content=\"b\"",
                                                               "img=\"c\"",   "hlink=\"d\"",
                                                               "plink=\"e\"", "mlink=\"f\"" };
    // The second item has just a title. Content, picture and links are not filled in from the
    // notice around it.
    QTest::newRow("last item") << 2
                               << always + QStringList { "tp=\"2\"", "se=true", "title=\"z\"" };
    QTest::newRow("beyond the items") << 3 << always;
    QTest::newRow("below 0") << -1 << always;
}

void TestNoticeReaders::fromNoticeItem()
{
    QFETCH(int, index);
    QFETCH(QStringList, members);

    MessageContentData notice;
    notice.readNoticeJson(QStringLiteral(
        R"({"tp":2,"t":"T","c":"C","img":"i","hlk":"h","plk":"p","mlk":"m","w":9,"h":9,"lb":"L",)"
        R"("items":[{"t":"a","c":"b","img":"c","hlk":"d","plk":"e","mlk":"f","w":1,"h":2},{"t":"z"}]})"));
    // The JSON reader is not used for these four values, so they are set by hand. srvType appears
    // in none of the rows, which means that it must not be carried over, and the same holds for
    // the sizes and the label.
    notice.sc = QStringLiteral("S");
    notice.se = true;
    notice.reservedInt = 7;
    notice.srvType = 4;

    const MessageContentData item = MessageContentData::fromNoticeItem(notice, index);
    const QString diff = differences(dumpOf(item), dumpOf(MessageContentData()), members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The readers add to the lists and do not clear them first: two items read twice make 4, one more
// from XML makes 5, and one picture read twice makes 2. Whoever wants just the new content has to
// start with a fresh record.
void TestNoticeReaders::readingTwiceAppends()
{
    const QString items = QStringLiteral(R"({"tp":2,"items":[{"t":"a"},{"t":"b"}]})");
    const QString pictures = QStringLiteral(R"({"tp":7,"imgs":[{"id":"i"}]})");
    const QString xml = QStringLiteral(
        "<service><type>2</type><sub><item><title>x</title></item></sub></service>");
    MessageContentData notice;
    notice.readNoticeJson(items);
    notice.readNoticeJson(items);
    QCOMPARE(notice.items.size(), 4);
    notice.readServiceXml(xml);
    QCOMPARE(notice.items.size(), 5);
    notice.readNoticeJson(pictures);
    notice.readNoticeJson(pictures);
    QCOMPARE(notice.imgs.size(), 2);
}

// Texts exist for 1 to 4. The values 0 and 5 test both edges of that range, and the word "agreed"
// shows that the status is matched by its number, not by its meaning.
void TestNoticeReaders::statusText_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("1") << "1" << MessageContentData::tr("agreed");
    QTest::newRow("2") << "2" << MessageContentData::tr("disagreed");
    QTest::newRow("3") << "3" << MessageContentData::tr("rejected");
    QTest::newRow("4") << "4" << MessageContentData::tr("approved");
    QTest::newRow("0") << "0" << QString();
    QTest::newRow("5") << "5" << QString();
    QTest::newRow("word") << "agreed" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestNoticeReaders::statusText()
{
    QFETCH(QString, status);
    QFETCH(QString, text);
    QCOMPARE(noticeStatusText(status), text);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc file has
// to be included after it for the meta-object code to be built.
TOVANE_TEST_MAIN(TestNoticeReaders, QCoreApplication)
#include "tst_notice_readers.moc"
