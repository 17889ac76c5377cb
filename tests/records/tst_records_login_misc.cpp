/*
 * Pins the default values of the login, request, vote and related records, the equality and
 * copying of some of them, and the exact text that writeVoteOptions() produces. Defaults are
 * checked partly member by member and partly through RecordKit helpers that take a record name and
 * return the members with unusual defaults. The equality and vote tests are driven by rows from
 * their data functions.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/account/dblogindata.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/requestdata.h"
#include "records/feed/votecreatedata.h"
#include "records/feed/voteinfodata.h"
#include "records/feed/voteoptionitem.h"

class TestRecordsLoginMisc : public QObject
{
    Q_OBJECT

private slots:
    void loginUserInfoDefaults();
    void otherDefaults();
    void requestDataDefaults();
    void requestDataEquality_data();
    void requestDataEquality();
    void requestDataAccessors();
    void savedLoginCopiesKeepCarriedTexts();
    void voteOptions_data();
    void voteOptions();
};

void TestRecordsLoginMisc::loginUserInfoDefaults()
{
    const LoginUserInfo account;
    // Members 38 to 41 start false, false, false, true; 42 false.
    QCOMPARE(account.loginFlag12, false);
    QCOMPARE(account.loginFlag13, false);
    QCOMPARE(account.loginFlag14, false);
    QCOMPARE(account.loginFlag15, true);
    QCOMPARE(account.loginFlag16, false);
    // The list has to match exactly, so a second number reported with a non-zero default fails
    // here even though no line above names it.
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("LoginUserInfo"), QStringList { "loginFlag15" });
    QVERIFY(RecordKit::nonNullDefaultTexts("LoginUserInfo").isEmpty());
    QCOMPARE(account.proxy.type(), QNetworkProxy::DefaultProxy);
    QVERIFY(account.userId.isNull() && account.companyCode.isNull() && account.xmppDomain.isNull());
}

void TestRecordsLoginMisc::otherDefaults()
{
    for (const char *record :
         { "DBLoginData", "LatestContactData", "LaterMsgData", "LaterMsgItem", "VncRequestData",
           "VoteCreateData", "VoteOptionItem", "VoteInfoData", "LocalFileData", "NoticeData",
           "MucTopicInfoData" }) {
        // The record name doubles as the failure message, since the loop would otherwise not show
        // which record failed.
        QVERIFY2(RecordKit::nonNullDefaultTexts(record).isEmpty(), record);
        QVERIFY2(RecordKit::nonZeroDefaultNumbers(record).isEmpty(), record);
    }
    // The server message inside a latest-contact entry keeps its own default.
    QCOMPARE(RecordKit::nonZeroDefaultNumbers("ServerMessageData"), QStringList { "his" });
    QVERIFY(VoteCreateData().options.isEmpty());
    QVERIFY(VoteInfoData().options.isEmpty());
}

void TestRecordsLoginMisc::requestDataDefaults()
{
    const RequestData request;
    QVERIFY(request.text5().isEmpty());
    // A null QString and an empty one compare equal, so only isNull() can tell text5, which starts
    // empty but not null, from the other seven texts.
    QVERIFY(!request.text5().isNull());
    for (const QString &text : { request.text1(), request.text2(), request.text3(), request.text4(),
                                 request.text6(), request.text7(), request.text8() })
        QVERIFY(text.isNull());
    QCOMPARE(RecordKit::nonNullDefaultTexts("RequestData"), QStringList { "m_text5" });
}

void TestRecordsLoginMisc::requestDataEquality_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("equal");
    // Equality is expected to depend on texts 2 and 5 alone. Member 3 gives true, so a changed
    // text3 still compares equal; member 5 gives false.
    for (int member = 1; member <= 8; ++member)
        QTest::addRow("member %d differs", member) << member << (member != 2 && member != 5);
}

void TestRecordsLoginMisc::requestDataEquality()
{
    QFETCH(int, member);
    QFETCH(bool, equal);

    const RequestData a = RecordKit::filled<RequestData>(1);
    RequestData b = a;
    // Both start out equal, so the result below comes from the one setter that the row selects.
    QVERIFY(a == b);
    const QString other = QStringLiteral("other");
    switch (member) {
    case 1:
        b.setText1(other);
        break;
    case 2:
        b.setText2(other);
        break;
    case 3:
        b.setText3(other);
        break;
    case 4:
        b.setText4(other);
        break;
    case 5:
        b.setText5(other);
        break;
    case 6:
        b.setText6(other);
        break;
    case 7:
        b.setText7(other);
        break;
    case 8:
        b.setText8(other);
        break;
    }
    QCOMPARE(a == b, equal);
    // The comparison has to give the same answer with the operands swapped.
    QCOMPARE(b == a, equal);

    // The texts compare case-sensitively.
    RequestData upper = a;
    // This needs a lower-case letter in the text2 that filled() supplies; without one, toUpper()
    // would change nothing and the check would fail.
    upper.setText2(a.text2().toUpper());
    QVERIFY(!(a == upper));
}

void TestRecordsLoginMisc::requestDataAccessors()
{
    RequestData request;
    request.setText1("1");
    request.setText4("4");
    request.setText8("8");
    QCOMPARE(request.text1(), QString("1"));
    QCOMPARE(request.text4(), QString("4"));
    QCOMPARE(request.text8(), QString("8"));

    // Lists of requests copy their eight texts in order.
    const QList<RequestData> list { request, RecordKit::filled<RequestData>(2) };
    const QList<RequestData> copy = list;
    QCOMPARE(RecordKit::dumpAny(copy), RecordKit::dumpAny(list));
}

void TestRecordsLoginMisc::savedLoginCopiesKeepCarriedTexts()
{
    DBLoginData login = RecordKit::filled<DBLoginData>(3);
    // Known literals replace the filled values, so the two texts can be checked by name and not
    // only through the dump.
    login.loginKey = "key";
    login.loginText = "text";
    const DBLoginData copy(login);
    QCOMPARE(copy.loginKey, QString("key"));
    QCOMPARE(copy.loginText, QString("text"));
    QCOMPARE(RecordKit::dumpOf(copy), RecordKit::dumpOf(login));
    DBLoginData assigned;
    assigned = login;
    QCOMPARE(assigned.loginKey, QString("key"));
    QCOMPARE(assigned.loginText, QString("text"));
}

void TestRecordsLoginMisc::voteOptions_data()
{
    QTest::addColumn<QList<VoteOptionItem>>("options");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << QList<VoteOptionItem>() << QString("[]\n");

    VoteOptionItem yes;
    yes.title = "Yes";
    yes.objectId = "obj1";
    // optionId and selectNum are set here but do not appear in the expected text, which pins that
    // neither is written out.
    yes.optionId = "not written";
    yes.selectNum = 5;
    VoteOptionItem no;
    no.title = QStringLiteral("不");
    QTest::newRow("two") << QList<VoteOptionItem> { yes, no }
                         << QString("[\n"
                                    "   {\n"
                                    "      \"objectId\" : \"obj1\",\n"
                                    "      \"title\" : \"Yes\"\n"
                                    "   },\n"
                                    "   {\n"
                                    "      \"objectId\" : \"\",\n"
                                    "      \"title\" : \"\\u4e0d\"\n"
                                    "   }\n"
                                    "]\n");
}

void TestRecordsLoginMisc::voteOptions()
{
    QFETCH(QList<VoteOptionItem>, options);
    QFETCH(QString, text);
    QCOMPARE(writeVoteOptions(options), text);
}

TOVANE_TEST_MAIN(TestRecordsLoginMisc, QCoreApplication)
#include "tst_records_login_misc.moc"
