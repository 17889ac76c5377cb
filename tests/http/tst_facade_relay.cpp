// Every operation of the API facade against the service stand-in: the real
// client it makes is the facade's child while its request runs, the request
// reaches the service with the caller's values (and the ones the facade adds
// or drops), and the client's result comes out of the facade once, under the
// same signal name; afterwards nothing of the call is left.
#include "clienttestbench.h"
#include "constants/endpointregistry.h"
#include "facade/httpmgr.h"
#include "signalrecorder.h"
#include "testmain.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>

using namespace HttpTestKit;

namespace {

// The group shared-file addresses come from "allurl.ini" in the working folder.
const QString kShareHost = QStringLiteral("files.tovane.test");
// The three shared-file routes have one host in common and differ in path alone. initTestCase
// writes them to the ini file, and the shared-file rows of relay_data expect requests at the same
// addresses.
const QString kShareDown = QStringLiteral("/share/down.do");
const QString kShareUp = QStringLiteral("/share/up.do");
const QString kShareDele = QStringLiteral("/share/dele.do");

QString shareUrl(const QString &path)
{
    return QStringLiteral("http://") + kShareHost + path;
}

// A zero code and no data, for rows whose expected values come from the caller or from the bare
// outcome. With it, deleteGroup("g1", false) is expected as true, "g1", false.
FakeReply code0()
{
    return FakeReply::json(R"({"code":0})");
}

// Sets the fields that identify a post and leaves the rest at their defaults, which is why
// expected bodies hold parts such as "nick=" or "cmtId=0". The count of 10 shows up in a body
// where the operation sends it, as in getDynamicById, and is absent from deleteDynamic's.
DynamicRequestData post(const QString &statusId, const QString &statusUid)
{
    DynamicRequestData request;
    request.statusId = statusId;
    request.statusUid = statusUid;
    request.count = QStringLiteral("10");
    return request;
}

// A plain value compares as it is; a record without a comparator only by type.
bool sameArgument(const QVariant &left, const QVariant &right)
{
    // Comparing two QVariants may convert one type to the other, so the number 1 and the text "1"
    // could pass as equal. Checking the type first makes a relay that changes a value's type fail.
    if (left.userType() != right.userType())
        return false;
    // Without registered comparators QVariant compares such values by address, not by content, so
    // two equal copies would count as different. The matching type is then the most that can be
    // checked.
    if (left.userType() >= QMetaType::User && !QMetaType::hasRegisteredComparators(left.userType()))
        return true;
    // Reached by built-in types and by user types with registered comparators, where equality
    // looks at the content.
    return left == right;
}

// Emits `signal` of `sender` once with default values; false when a value
// of its types cannot be made.
bool emitWithDefaults(QObject *sender, const QMetaMethod &signal)
{
    // Owns the values for the whole emission; the arguments built below merely point into it, so
    // it must neither grow nor go away before invoke returns.
    QVector<QVariant> values;
    for (QByteArray typeName : signal.parameterTypes()) {
        // A parameter taken by non-const reference keeps its "&" in the type name, and the lookup
        // below needs the bare type. typeName is a copy, so cutting it leaves the signal's own
        // data alone.
        if (typeName.endsWith('&'))
            typeName.chop(1);
        // The lookup by name finds registered types and no others, which is why initTestCase
        // registers two list types by hand.
        const int type = QMetaType::type(typeName);
        if (type == QMetaType::UnknownType)
            return false;
        // A null source pointer makes QVariant construct the type's default value: 0 for an int,
        // false for a bool, an empty QString.
        values.append(QVariant(type, nullptr));
    }
    // QMetaMethod::invoke takes at most ten arguments, so a signal passed in here must not have
    // more. Entries left untouched stay empty and count as absent.
    QGenericArgument arguments[10];
    // A non-empty name marks the argument as present; a direct call does not use it to find the
    // type, so one fixed word does for every value.
    for (int i = 0; i < values.size(); ++i)
        arguments[i] = QGenericArgument("value", values[i].data());
    // The direct connection runs the receivers before invoke returns. The caller can read its
    // recorder at once, and the pointers into values are still good while the receivers use them.
    return signal.invoke(sender, Qt::DirectConnection, arguments[0], arguments[1], arguments[2],
                         arguments[3], arguments[4], arguments[5], arguments[6], arguments[7],
                         arguments[8], arguments[9]);
}

} // namespace

// One HttpMgr serves the whole run, so each case has to leave it with its network manager and
// nothing else. relay sends a real request per operation and compares what goes in with what comes
// out; relayedSignals emits the client's signals by hand to see which ones the facade passes on;
// the remaining tests keep several calls in flight at once. Replies are held at the service's gate
// wherever a test must look at a running call or decide the order of the answers.
class TestFacadeRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void relay_data();
    void relay();
    void relayedSignals_data();
    void relayedSignals();

    void overlappingCallsAnswerInReplyOrder_data();
    void overlappingCallsAnswerInReplyOrder();
    void cloudAndPromotionListsAnswerApart();
    void sharedNoticesReachEveryListener();

private:
    bool onlyManagerLeft() const;
    // Script `reply` on the route of `url`, held at the gate.
    void scriptGated(const QString &url, const FakeReply &reply);

    ClientTestBench m_bench;
    // Refers to the service inside m_bench, so m_bench has to be declared above it: members are
    // initialised in the order of their declaration.
    FakeService &m_service = m_bench.environment().service();
    // Holds the folder that "allurl.ini" is written to and that is the working folder during the
    // run. The folder is removed when this object is destroyed.
    std::unique_ptr<QTemporaryDir> m_workDir;
    QString m_previousDir;
    // Made in initTestCase and shared by the tests, so a client left over from one case would show
    // up among the children in the next.
    std::unique_ptr<HttpMgr> m_facade;
};

void TestFacadeRelay::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
    m_workDir = std::make_unique<QTemporaryDir>();
    // Must be read before the change of folder below; cleanupTestCase uses it to go back.
    m_previousDir = QDir::currentPath();
    // The ini file is looked up in the working folder, so the test moves to an empty temporary
    // one. An "allurl.ini" that already lies where the test was started is neither read nor
    // overwritten.
    QVERIFY(QDir::setCurrent(m_workDir->path()));
    QSettings ini(QDir::current().absoluteFilePath(QStringLiteral("allurl.ini")),
                  QSettings::IniFormat);
    // QSettings takes the part before the slash as the section, so this becomes the key "theurl"
    // under [sharefiledown]. The three entries differ in their section alone.
    ini.setValue(QStringLiteral("sharefiledown/theurl"), shareUrl(kShareDown));
    ini.setValue(QStringLiteral("sharefileup/theurl"), shareUrl(kShareUp));
    ini.setValue(QStringLiteral("sharefiledele/theurl"), shareUrl(kShareDele));
    // QSettings holds changes back and writes them later. Writing now puts the addresses on disk
    // before the facade exists, so they are there whenever they are read.
    ini.sync();
    m_facade = std::make_unique<HttpMgr>();
    // Signal values made by type name (relayedSignals) of types nothing else registers.
    qRegisterMetaType<QList<SearchOutsideFriendData>>("QList<SearchOutsideFriendData>");
    // Types are looked up by their spelled name, so the string has to match the parameter type as
    // the signal declares it. Without this entry emitWithDefaults would return false for a signal
    // that carries such a list.
    qRegisterMetaType<QList<FavoriteData>>("QList<FavoriteData>");
}

void TestFacadeRelay::cleanupTestCase()
{
    // The facade goes first, while the bench and its service are still there for anything it has
    // left to close.
    m_facade.reset();
    // Leaves the temporary folder before m_workDir removes it, as some platforms refuse to delete
    // a folder that is in use as the working folder.
    QDir::setCurrent(m_previousDir);
}

void TestFacadeRelay::init()
{
    m_bench.beginCase();
}

void TestFacadeRelay::cleanup()
{
    // Ends what init began with beginCase. If this check fails, the function returns here and the
    // wait below is skipped.
    QVERIFY(m_bench.endCase());
    // relayedSignals returns without waiting for its client, so this is where that client has to
    // go away. The wait keeps events running, which lets a deletion that was put off take place.
    QTRY_VERIFY_WITH_TIMEOUT(onlyManagerLeft(), 30000);
}

// Looks at the kind of the remaining child as well as at the count, so a facade left with one
// client in place of its manager would not pass. The size is tested first, which keeps first() off
// an empty list.
bool TestFacadeRelay::onlyManagerLeft() const
{
    const QObjectList children = m_facade->children();
    return children.size() == 1 && qobject_cast<QNetworkAccessManager *>(children.first());
}

void TestFacadeRelay::scriptGated(const QString &url, const FakeReply &reply)
{
    // The service finds a scripted reply by host and path, so the address is split here in the
    // same way as where the requests are looked up.
    const QUrl address(url);
    // The gate is set on a copy, because the reply passed in is const and belongs to the data row.
    m_service.setReply(address.host(), address.path(), FakeReply(reply).setGated());
}

// Each row gives a call, the route and body it must produce, a scripted answer and the signal
// expected from it. Some operations have two rows, either because a flag picks another route, as
// with createGroup, or because an argument must make no difference. Bodies are compared byte for
// byte, so the order of the fields and the percent escapes are part of what is expected.
void TestFacadeRelay::relay_data()
{
    QTest::addColumn<FacadeCall>("call");
    QTest::addColumn<QString>("url"); // empty: the request never reaches the service
    QTest::addColumn<QByteArray>("body"); // null: not compared
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("signal"); // empty: the facade says nothing
    QTest::addColumn<QVariantList>("arguments"); // its leading values; invalid: any

    // An invalid value holds a place without being compared. In { true, "G 1", any, true } the
    // third value is passed over while the fourth is still checked.
    const QVariant any;

    // Roster, groups and friends.
    QTest::newRow("getGroupList") << FacadeCall([](HttpMgr *f) { f->getGroupList(25); })
                                  << getUrlCenterRosterGetRoster() << QByteArray("version=25")
                                  << FakeReply::json(R"({"code":1})") << "signal_getGroupFail"
                                  << QVariantList { 200 };
    // The flag true picks the roster route and comes back as the fourth value; the next row sends
    // the same body to the friend route with false. The space in the name must go out as %20.
    QTest::newRow("createGroup, roster")
        << FacadeCall([](HttpMgr *f) { f->createGroup("G 1", true); })
        << getUrlCenterRosterCreateRosterGroup() << QByteArray("groupName=G%201")
        << FakeReply::json(R"({"code":0,"groupId":"g7"})") << "signal_groupCreated"
        << QVariantList { true, "G 1", any, true };
    QTest::newRow("createGroup, friends")
        << FacadeCall([](HttpMgr *f) { f->createGroup("G 1", false); })
        << getUrlCenterFriendCreateFriendGroup() << QByteArray("groupName=G%201")
        << FakeReply::json(R"({"code":0,"groupId":"g7"})") << "signal_groupCreated"
        << QVariantList { true, "G 1", any, false };
    // With false the friend group route is used. The id and the flag in the result are the
    // caller's, since the reply carries nothing but its code.
    QTest::newRow("deleteGroup") << FacadeCall([](HttpMgr *f) { f->deleteGroup("g1", false); })
                                 << getUrlCenterFriendRemoveFriendGroup()
                                 << QByteArray("groupId=g1") << code0() << "signal_groupDeleted"
                                 << QVariantList { true, "g1", false };
    // With true the rename goes to the roster route, and the result repeats both the id and the
    // new name.
    QTest::newRow("changeGroupName")
        << FacadeCall([](HttpMgr *f) { f->changeGroupName("g1", "New", true); })
        << getUrlCenterRosterRenameRosterGroup() << QByteArray("groupId=g1&newGroupName=New")
        << code0() << "signal_groupNameChanged" << QVariantList { true, "g1", "New", true };
    // The body has the group before the user, whereas the call and the signal have the user first.
    // A swap of two of these strings would therefore show up on one side or the other.
    QTest::newRow("addFriend")
        << FacadeCall([](HttpMgr *f) { f->addFriend("u1", "Tom", "g1", "G"); })
        << getUrlCenterRosterCreateRosterItem()
        << QByteArray("groupId=g1&groupName=G&userIdToAdd=u1&nickNameToAdd=Tom&opResource=pc")
        << code0() << "signal_friendAdded" << QVariantList { "u1", "Tom", "g1", "G" };
    // The ids are joined with an underscore for the request, "a_b", but come out of the signal as
    // the list { "a", "b" }.
    QTest::newRow("batchAddFriend")
        << FacadeCall([](HttpMgr *f) {
               f->batchAddFriend({ "a", "b" }, "g1", "G");
           })
        << getUrlCenterRosterBatchCreateRosterItem()
        << QByteArray("groupId=g1&groupName=G&userIdToAdd=a_b&opResource=pc") << code0()
        << "signal_friendBatchAdded" << QVariantList { QStringList { "a", "b" }, "g1", "G" };
    QTest::newRow("deleteFriend") << FacadeCall([](HttpMgr *f) { f->deleteFriend("u1"); })
                                  << getUrlCenterRosterRemoveRosterItem()
                                  << QByteArray("userIdToDel=u1") << code0()
                                  << "signal_friendDeleted" << QVariantList { "u1" };
    // False selects the friend route here. Old and new group must keep their order both in the
    // body and in the signal, as nothing but position tells them apart in the result.
    QTest::newRow("moveFriend") << FacadeCall([](HttpMgr *f) {
        f->moveFriend("u1", "g1", "g2", false);
    }) << getUrlCenterFriendMoveFriendItem()
                                << QByteArray("userIdsToMove=u1&oldGroupId=g1&newGroupId=g2")
                                << code0() << "signal_friendMoved"
                                << QVariantList { true, "u1", "g1", "g2", false };
    QTest::newRow("changeRemarkName, the jid only in the result")
        << FacadeCall([](HttpMgr *f) { f->changeRemarkName("u1@im", "Tom", "u1"); })
        << getUrlCenterRosterUpdateRosterItem() << QByteArray("userIdToEdit=u1&newNickName=Tom")
        << code0() << "signal_remarkNameChanged" << QVariantList { "u1@im", "Tom" };
    // An empty list of people is a successful search: the outcome is true and the number after it
    // 0. The list itself is not compared.
    QTest::newRow("searchOutsideFriend")
        << FacadeCall([](HttpMgr *f) { f->searchOutsideFriend("tom"); })
        << getUrlCenterFriendSearchUser() << QByteArray("searchText=tom")
        << FakeReply::json(R"({"code":0,"data":{"dataList":[]}})") << "signal_searchOutsideFriend"
        << QVariantList { any, true, 0 };
    QTest::newRow("addOutsideFriend")
        << FacadeCall([](HttpMgr *f) { f->addOutsideFriend("f1", "hi", "g1", "N"); })
        << getUrlCenterFriendAddFriendRequest()
        << QByteArray("friendUserId=f1&reason=hi&groupId=g1&nickName=N") << code0()
        << "signal_addOutsideFriend" << QVariantList { "f1", true, 0 };
    // The request carries status=1 while the signal is expected with 2 in second place, so that
    // value is not the caller's argument handed straight back.
    QTest::newRow("confirmOutsideFriend, opResource pc added")
        << FacadeCall([](HttpMgr *f) { f->confirmOutsideFriend("r1", 1, "g1", "N"); })
        << getUrlCenterFriendConfirmAddFriend()
        << QByteArray("inviteRequestId=r1&status=1&opResource=pc&groupId=g1&nickName=N") << code0()
        << "signal_confirmOutsideFriend" << QVariantList { "r1", 2, true, 0 };
    QTest::newRow("deleteOutsideFriend, opResource pc added")
        << FacadeCall([](HttpMgr *f) { f->deleteOutsideFriend("f1"); })
        << getUrlCenterFriendRemoveFriend() << QByteArray("friendUserId=f1&opResource=pc")
        << code0() << "signal_deleteOutsideFriend" << QVariantList { "f1", true };
    // Two different second arguments must lead to the same body, "version=7". The lambda captures
    // the number by value because it runs in relay, long after this loop has ended.
    for (const int unused : { 0, 99 })
        QTest::addRow("getOutsideFriendList, second value %d dropped", unused)
            << FacadeCall([unused](HttpMgr *f) { f->getOutsideFriendList(7, unused); })
            << getUrlCenterFriendGetFriendList() << QByteArray("version=7")
            << FakeReply::json(R"({"code":1})") << "signal_getOutsideFriendList"
            << QVariantList { any, any, false };
    // The ids are joined with a comma, which is escaped, so "1,2" goes out as 1%2C2. The code 1
    // turns the outcome to false.
    QTest::newRow("getRequestStatus")
        << FacadeCall([](HttpMgr *f) {
               f->getRequestStatus({ "1", "2" });
           })
        << getUrlCenterFriendGetRequestStatus() << QByteArray("requestIdList=1%2C2")
        << FakeReply::json(R"({"code":1})") << "signal_getRequestStatus" << QVariantList { false };
    // The count and the flag are taken from the reply's data, while the user id in front of them
    // is the caller's.
    QTest::newRow("getUserLabel") << FacadeCall([](HttpMgr *f) { f->getUserLabel("u1"); })
                                  << getUrlCenterLabelGetUserLabel() << QByteArray("userId=u1")
                                  << FakeReply::json(
                                         R"({"code":0,"data":{"count":3,"exist":true}})")
                                  << "signal_getUserLabel" << QVariantList { "u1", 3, true };

    // Profile cards, e-mails and labels.
    QTest::newRow("getVcardInfo") << FacadeCall([](HttpMgr *f) { f->getVcardInfo("u9", 4); })
                                  << getUrlCenterUserGetVCard()
                                  << QByteArray("userId=u9&fullVersion=4")
                                  << FakeReply::json(R"({"code":0})")
                                  << "signal_getVcardInfoSuccess" << QVariantList { "u9" };
    // The card is JSON text sent as one form value, so its braces, quotes and colon are escaped:
    // %7B stands for the opening brace and %22 for a quote.
    QTest::newRow("updateVcard") << FacadeCall([](HttpMgr *f) {
        f->updateVcard(R"({"sign":"s"})");
    }) << getUrlCenterUserEditVCard()
                                 << QByteArray("vCardJson=%7B%22sign%22%3A%22s%22%7D") << code0()
                                 << "signal_updateVcard" << QVariantList {};
    // With true the id is sent under the name roomId. The signal is expected without any checked
    // values.
    QTest::newRow("getEmail") << FacadeCall([](HttpMgr *f) { f->getEmail("room1", true); })
                              << getUrlCenterUserGetEmails() << QByteArray("roomId=room1")
                              << code0() << "signal_getEmailResult" << QVariantList {};
    // The third argument, "u1", does not appear in the body; "f1" goes out as friendjid. The code
    // 7 leads to the failure signal although the HTTP request itself succeeds.
    QTest::newRow("addUserLabels")
        << FacadeCall([](HttpMgr *f) { f->addUserLabels("0", "good", "u1", "f1"); })
        << getUrlCenterUserInfoAddUserLabel() << QByteArray("labelflag=0&label=good&friendjid=f1")
        << FakeReply::json(R"({"code":7})") << "signal_addUserLabelsFail" << QVariantList {};
    // The call takes the label first and the user second, while the body has them the other way
    // round.
    QTest::newRow("confirmLabel") << FacadeCall([](HttpMgr *f) { f->confirmLabel("L1", "u1"); })
                                  << getUrlCenterUserInfoConfirmUserLabel()
                                  << QByteArray("userId=u1&labelId=L1") << code0()
                                  << "signal_confirmLabel" << QVariantList {};
    // The same order of arguments as confirmLabel, here with a non-zero code so that the failure
    // signal is the one relayed.
    QTest::newRow("deleteLabel") << FacadeCall([](HttpMgr *f) { f->deleteLabel("L1", "u1"); })
                                 << getUrlCenterUserInfoDeleteUserLabel()
                                 << QByteArray("userId=u1&labelId=L1")
                                 << FakeReply::json(R"({"code":5})") << "signal_deleteLabelFail"
                                 << QVariantList {};

    // Organisation tree and search.
    QTest::newRow("searchOrgElements")
        << FacadeCall([](HttpMgr *f) { f->searchOrgElements("o1", "C1"); })
        << getUrlCenterOrganizationGetOrgAndEmp() << QByteArray("orgId=o1")
        << FakeReply::json(R"({"code":0,"org":[],"emp":[]})") << "signal_searchOrgElements"
        << QVariantList { any, "C1" };
    // A 204 answer has no body to read, and the signal carries the HTTP status itself. The flag
    // false is sent as type=EMP.
    QTest::newRow("locateOrgElements")
        << FacadeCall([](HttpMgr *f) { f->locateOrgElements("u1", false); })
        << getUrlCenterOrganizationGetPCLocation() << QByteArray("empId=u1&type=EMP")
        << FakeReply().setStatus(204) << "signal_noLocate" << QVariantList { 204 };
    // The search text returns as the fifth value, behind four that are not compared, so a listener
    // can tell which search an answer belongs to.
    QTest::newRow("fuzzySearch")
        << FacadeCall([](HttpMgr *f) { f->fuzzySearch("tom", true, 1, 20); })
        << getUrlCenterUserSearch()
        << QByteArray("searchText=tom&containOrg=true&pageNo=1&pageSize=20")
        << FakeReply::json(R"({"code":0,"data":{}})") << "signal_searchFinished"
        << QVariantList { any, any, any, any, "tom" };

    // Authorisation requests of system messages.
    QTest::newRow("getAuthRequestStatus") << FacadeCall([](HttpMgr *f) {
        // Only the ids reach the service, joined by an escaped comma. The second argument, "t",
        // leaves no trace in the body.
        f->getAuthRequestStatus({ "q1", "q2" }, "t");
    }) << getUrlCenterSysmsgQuerySysMsgStatus()
                                          << QByteArray("requestIdList=q1%2Cq2")
                                          << FakeReply::json(R"({"code":0,"data":{"q1":1}})")
                                          << "signal_getAuthRequestStatus" << QVariantList { true };
    // The first two and the last argument go into the body, and "t" is left out. The sequence id
    // "s1" is sent but is not among the values expected back.
    QTest::newRow("updateAuthRequestStatus")
        << FacadeCall([](HttpMgr *f) { f->updateAuthRequestStatus("q1", "s1", "t", "2"); })
        << getUrlCenterSysmsgComfirmApply() << QByteArray("reqId=q1&seqId=s1&status=2") << code0()
        << "signal_updateAuthRequestStatus" << QVariantList { true, "q1", "2" };

    // Colleague circle and forum.
    QTest::newRow("publishDynamic, 490 as the shared authority error")
        << FacadeCall([](HttpMgr *f) { f->publishDynamic(DynamicRequestData(), 1); })
        << getUrlCenterStatusUpdate() << QByteArray("nick=") << FakeReply().setStatus(490)
        << "signal_UserAuthorityError" << QVariantList { "490" };
    // Of the three fields that post() sets, the two ids are sent and the count is not. The request
    // type 1 comes back as the third value.
    QTest::newRow("deleteDynamic")
        << FacadeCall([](HttpMgr *f) { f->deleteDynamic(post("s1", "u1"), 1); })
        << getUrlCenterStatusDestroy() << QByteArray("statusUid=u1&statusId=s1") << code0()
        << "signal_deleteDynamicDone" << QVariantList { true, any, 1 };
    // The request type 1 gives isForum=true. The code 3 makes the outcome false, yet the request
    // type must still arrive in fourth place.
    QTest::newRow("getDynamic") << FacadeCall([](HttpMgr *f) {
        f->getDynamic(DynamicRequestData(), 1);
    }) << getUrlCenterStatusUserTimeline()
                                << QByteArray("nickNum=20&withComments=true&isForum=true")
                                << FakeReply::json(R"({"code":3})") << "signal_getDynamicDone"
                                << QVariantList { false, any, any, 1 };
    // A request without ids still goes out, with an empty statusIds field. The failure keeps its
    // request type in third place.
    QTest::newRow("updateDynamic")
        << FacadeCall([](HttpMgr *f) { f->updateDynamic(DynamicRequestData(), 1); })
        << getUrlCenterStatusLatestBatch() << QByteArray("statusIds=&nickNum=20")
        << FakeReply::json(R"({"code":3})") << "signal_updateDynamicDone"
        << QVariantList { false, any, 1 };
    // The counterpart of the rows with type 1: the request type 0 gives isForum=false. Here
    // post()'s count does go out, as count=10.
    QTest::newRow("getDynamicById")
        << FacadeCall([](HttpMgr *f) { f->getDynamicById(post("s1", "u1"), 0); })
        << getUrlCenterStatusShowById()
        << QByteArray("statusId=s1&statusUid=u1&count=10&isForum=false")
        << FakeReply::json(R"({"code":3})") << "signal_getDynamicByIdDone"
        << QVariantList { false, 0 };
    // An HTTP error of 500 is expected as the number 10001 in the signal, not as 500. The fields
    // that post() leaves unset are sent empty, and the id of the comment answered as 0.
    QTest::newRow("commentDynamic")
        << FacadeCall([](HttpMgr *f) { f->commentDynamic(post("s1", "u1"), 1); })
        << getUrlCenterStatusAddComment()
        << QByteArray("statusId=s1&statusUid=u1&uid=&nick=&replyCMTId=0&replyNick=&comment=")
        << FakeReply().setStatus(500) << "signal_commentDynamicDone"
        << QVariantList { false, 10001, 1 };
    // The comment id is the default of the request record, so it is sent as cmtId=0. The post's id
    // comes back in third place and the request type in fifth.
    QTest::newRow("deleteComment")
        << FacadeCall([](HttpMgr *f) { f->deleteComment(post("s1", "u1"), 1); })
        << getUrlCenterStatusRemoveComment() << QByteArray("statusUid=u1&statusId=s1&cmtId=0")
        << code0() << "signal_deleteCommentDone" << QVariantList { true, 0, "s1", any, 1 };
    // Same two ids as the row before, now with the count, because this operation asks for a
    // limited list.
    QTest::newRow("getCommentContent")
        << FacadeCall([](HttpMgr *f) { f->getCommentContent(post("s1", "u1"), 1); })
        << getUrlCenterStatusGetComments() << QByteArray("statusUid=u1&statusId=s1&count=10")
        << FakeReply::json(R"({"code":3})") << "signal_getCommentContentDone"
        << QVariantList { false, any, any, 1 };
    // The id is the number 57 in the reply but the text "57" in the signal, while the praise count
    // stays a number. Both are expected at the end, behind the request type.
    QTest::newRow("praiseDynamic")
        << FacadeCall([](HttpMgr *f) { f->praiseDynamic(post("s1", "u1"), 1); })
        << getUrlCenterStatusAddPraise()
        << QByteArray("statusId=s1&praiseNick=&bePraiseUid=u1&bePraiseNick=")
        << FakeReply::json(R"({"code":0,"id":57,"countPraise":3})") << "signal_praiseDynamicDone"
        << QVariantList { true, 0, any, any, 1, "57", 3 };
    // Unlike praiseDynamic no id is expected, so the praise count follows the request type
    // directly, as the sixth value.
    QTest::newRow("cancelPraise") << FacadeCall([](HttpMgr *f) {
        f->cancelPraise(post("s1", "u1"), 1);
    }) << getUrlCenterStatusCancelPraise()
                                  << QByteArray("statusId=s1&statusUid=u1")
                                  << FakeReply::json(R"({"code":0,"countPraise":2})")
                                  << "signal_cancelPraiseDone"
                                  << QVariantList { true, 0, any, any, 1, 2 };
    // QByteArray("") is empty but not null, so relay does compare it and the body must really be
    // empty. A null QByteArray would switch the comparison off.
    QTest::newRow("getNoticeCount")
        << FacadeCall([](HttpMgr *f) { f->getNoticeCount(1); }) << getUrlCenterNoticeGetCount()
        << QByteArray("") << FakeReply::json(R"({"code":0,"data":{"countNotice":7,"imgId":"i9"}})")
        << "signal_getNoticeCountDone" << QVariantList { true, 7, 1, "i9" };
    // The leading "&" belongs to the expected body: with a default request nothing is written in
    // front of isForum, and the comparison is byte for byte.
    QTest::newRow("getNoticeContent")
        << FacadeCall([](HttpMgr *f) { f->getNoticeContent(DynamicRequestData(), 1); })
        << getUrlCenterNoticeGetList() << QByteArray("&isForum=true")
        << FakeReply::json(R"({"code":3})") << "signal_getNoticeContentDone"
        << QVariantList { false, 1 };
    // With an empty address relay scripts nothing, does not wait at the gate and looks for no
    // request. The null body and the default reply merely fill their columns, and the failure must
    // come from the client alone.
    QTest::newRow("clearNotice, no address")
        << FacadeCall([](HttpMgr *f) { f->clearNotice(DynamicRequestData(), 1); }) << QString()
        << QByteArray() << FakeReply() << "signal_clearNoticeDone" << QVariantList { false, 1 };
    // The code 1024 replaces the operation's own result with the shared black-list signal, whose
    // value is the request type. The flag true goes out as autoFresh=true.
    QTest::newRow("getHomeTimeline, black list")
        << FacadeCall([](HttpMgr *f) { f->getHomeTimeline(DynamicRequestData(), true, 1); })
        << getUrlCenterStatusHomeTimeline()
        << QByteArray("withComments=true&autoFresh=true&isForum=true")
        << FakeReply::json(R"({"code":1024})") << "signal_inblack" << QVariantList { 1 };
    // The flag false is not written into the body, whereas the timeline row sends its flag as
    // autoFresh. The fields of the default request appear here with an empty count.
    QTest::newRow("getSquareList")
        << FacadeCall([](HttpMgr *f) { f->getSquareList(DynamicRequestData(), false, 1); })
        << getUrlCenterStatusGetSquareStatus()
        << QByteArray("withComments=true&count=&isForum=true") << FakeReply::json(R"({"code":3})")
        << "signal_getSquareListFinished" << QVariantList { false, 1 };
    // Offset and count are sent even when the request leaves them empty, followed by two fixed
    // flags.
    QTest::newRow("getHotStatus") << FacadeCall([](HttpMgr *f) {
        f->getHotStatus(DynamicRequestData(), 1);
    }) << getUrlCenterStatusGetHotStatus()
                                  << QByteArray("offset=&count=&withComments=true&isForum=true")
                                  << FakeReply::json(R"({"code":3})") << "signal_getHotStatusDone"
                                  << QVariantList { false, 1 };
    // Nothing is sent in the body, not even isForum, although the request type is 1; the type is
    // still expected in the signal.
    QTest::newRow("getHotTopics") << FacadeCall([](HttpMgr *f) {
        f->getHotTopics(DynamicRequestData(), 1);
    }) << getUrlCenterTopicGetHotTopics()
                                  << QByteArray("") << FakeReply::json(R"({"code":3})")
                                  << "signal_getHotTopicsDone" << QVariantList { false, 1 };
    // The id from the reply sits in a record behind the two values listed, so the row stops before
    // it; relay still compares that argument with the client's.
    QTest::newRow("getLatestStatusId")
        << FacadeCall([](HttpMgr *f) { f->getLatestStatusId(true, 1); })
        << getUrlCenterStatusGetSquareLatestStatusId() << QByteArray("isForum=true")
        << FakeReply::json(R"({"code":0,"data":{"statusId":42}})") << "signal_getLatestStatusIdDone"
        << QVariantList { true, 1 };
    // The call takes no request type, yet the signal has a place for one, which must be 0. The
    // body starts with "&" as nothing precedes isForum.
    QTest::newRow("getLatestTopic, nSendReqType 0")
        << FacadeCall([](HttpMgr *f) { f->getLatestTopic(true); })
        << getUrlCenterTopicPartakeTopicList() << QByteArray("&isForum=true")
        << FakeReply::json(R"({"code":3})") << "signal_getLatestTopicDone"
        << QVariantList { false, 0 };
    // The first argument is sent as needTopic. The request type 1 does not show in the body and is
    // checked in the signal alone.
    QTest::newRow("getTopicClass")
        << FacadeCall([](HttpMgr *f) { f->getTopicClass(true, 1); })
        << getUrlCenterTopicClassifyClassifyList() << QByteArray("needTopic=true")
        << FakeReply::json(R"({"code":3})") << "signal_getTopicClassDone"
        << QVariantList { false, 1 };
    // The class id is repeated in the signal in front of the request type, so an answer can be
    // matched to its class even when it failed.
    QTest::newRow("getTopicListById")
        << FacadeCall([](HttpMgr *f) { f->getTopicListById(DynamicRequestData(), "c1", 1); })
        << getUrlCenterTopicListByClassify() << QByteArray("classifyId=c1")
        << FakeReply::json(R"({"code":3})") << "signal_getTopicListByIdDone"
        << QVariantList { false, "c1", 1 };
    QTest::newRow("searchTopic") << FacadeCall([](HttpMgr *f) {
        f->searchTopic(DynamicRequestData(), "k", 1);
    }) << getUrlCenterTopicSearchTopic()
                                 << QByteArray("keys=k&isForum=true")
                                 << FakeReply::json(R"({"code":3})") << "signal_searchTopicDone"
                                 << QVariantList { false, 1 };
    // This operation has no request type, so the outcome is the one value to check.
    QTest::newRow("getForumEssenseStatus")
        << FacadeCall([](HttpMgr *f) { f->getForumEssenseStatus(DynamicRequestData()); })
        << getUrlCenterStatusGetEssenseStatus() << QByteArray("offset=&count=")
        << FakeReply::json(R"({"code":3})") << "signal_getForumEssenseStatusFinished"
        << QVariantList { false };
    // The post's id and the new setting are the caller's, handed back because the reply holds
    // nothing but a code.
    QTest::newRow("setForumEssense")
        << FacadeCall([](HttpMgr *f) { f->setForumEssense("s1", 1); })
        << getUrlCenterStatusDoEssense() << QByteArray("statusId=s1&essense=1") << code0()
        << "signal_setForumEssenseFinished" << QVariantList { true, "s1", 1 };
    // The signal has the top flag before the post's id, the reverse of setForumEssense. Topic "t9"
    // and the limit 24 are sent but not expected among the leading values.
    QTest::newRow("setForumTop, top and time limit each in its field")
        << FacadeCall([](HttpMgr *f) { f->setForumTop("s1", 1, "t9", 24); })
        << getUrlCenterStatusTop() << QByteArray("statusId=s1&top=1&topicId=t9&timeLimit=24")
        << code0() << "signal_setForumTopFinished" << QVariantList { true, 1, "s1" };
    // Post id and time limit go out, but the result is reduced to the outcome, so a listener
    // cannot tell from the checked value which post was meant.
    QTest::newRow("addForumBlackList")
        << FacadeCall([](HttpMgr *f) { f->addForumBlackList("s1", 24); })
        << getUrlCenterStatusAddBlackList() << QByteArray("statusId=s1&timeLimit=24") << code0()
        << "signal_addForumBlackListFinished" << QVariantList { true };
    // The JSON array of topics becomes a QStringList in the same order. The empty body is
    // compared, as it is not null.
    QTest::newRow("queryForumAdmin")
        << FacadeCall([](HttpMgr *f) { f->queryForumAdmin(); }) << getUrlCenterTopicQueryAdmin()
        << QByteArray("") << FakeReply::json(R"({"code":0,"data":{"topics":["t1","t2"]}})")
        << "signal_queryForumAdminFinished" << QVariantList { true, QStringList { "t1", "t2" } };

    // Cloud and promotion emoticons.
    QTest::newRow("getCloudEmotionList")
        << FacadeCall([](HttpMgr *f) { f->getCloudEmotionList("5"); })
        << getUrlCenterEmojiOperateDownloadAllEmoji() << QByteArray("userId=&version=5")
        << FakeReply::json(R"({"code":0,"data":{"version":6,)"
                           R"("datalist":[{"fileName":"a.gif","requestId":"c1"}]}})")
        << "signal_getCloudEmotionListFinished" << QVariantList { true, 0, any, "6" };
    // Every emoticon of the list is handed on, in its order.
    CloudEmotionData emoticon;
    // Nothing but the id is set, so the body shows the defaults of the other fields: height and
    // width as the text "0" and an empty file name.
    emoticon.requestId = QStringLiteral("r1");
    CloudEmotionData second;
    second.requestId = QStringLiteral("r2");
    // Both versions must yield the same body, with r1 before r2. The lambda copies the two
    // emoticons and the version pointer, as it runs after this function has returned.
    for (const char *version : { "3", "anything" })
        QTest::addRow("addCloudEmotion, version %s dropped", version)
            << FacadeCall([=](HttpMgr *f) { f->addCloudEmotion({ emoticon, second }, version); })
            << getUrlCenterEmojiOperateAddEmoji()
            << QByteArray("userId=&emojiJsons=%5B%7B%22requestId%22%3A%22r1%22%2C%22height%22%3A"
                          "%220%22%2C%22width%22%3A%220%22%2C%22fileName%22%3A%22%22%7D%2C"
                          "%7B%22requestId%22%3A%22r2%22%2C%22height%22%3A"
                          "%220%22%2C%22width%22%3A%220%22%2C%22fileName%22%3A%22%22%7D%5D"
                          "&source=pc")
            << FakeReply::json(R"({"code":2})") << "signal_addCloudEmotionFinished"
            << QVariantList { false, 2 };
    // The ids are wrapped into a JSON array of objects before escaping: { "r1" } becomes
    // [{"requestId":"r1"}]. The code 2 is expected as the second value.
    QTest::newRow("deleteCloudEmotion")
        << FacadeCall([](HttpMgr *f) { f->deleteCloudEmotion({ "r1" }); })
        << getUrlCenterEmojiOperateDeleteEmoji()
        << QByteArray("userId=&reqIds=%5B%7B%22requestId%22%3A%22r1%22%7D%5D&source=pc")
        << FakeReply::json(R"({"code":2})") << "signal_deleteCloudEmotionFinished"
        << QVariantList { false, 2 };
    // The order of the ids is the message itself here, so r2 has to stay in front of r1 in the
    // body; sorting the list on the way would break the operation.
    QTest::newRow("moveCloudEmotion")
        << FacadeCall([](HttpMgr *f) {
               f->moveCloudEmotion({ "r2", "r1" });
           })
        << getUrlCenterEmojiOperateChangeEmojiOrder()
        << QByteArray("userId=&reqIds=%5B%7B%22requestId%22%3A%22r2%22%7D%2C%7B%22requestId%22%3A%"
                      "22r1%22%7D%5D&source=pc")
        << FakeReply::json(R"({"code":2})") << "signal_moveCloudEmotionFinished"
        << QVariantList { false, 2 };
    // Takes the same arguments as the cloud list but has a route and a signal of its own, which
    // cloudAndPromotionListsAnswerApart relies on.
    QTest::newRow("getCloudPromotionEmotionList")
        << FacadeCall([](HttpMgr *f) { f->getCloudPromotionEmotionList("1"); })
        << getUrlCenterEmojiOperateDownloadAllPromotionEmoji() << QByteArray("userId=&version=1")
        << FakeReply::json(R"({"code":2})") << "signal_getCloudPromotionEmotionListFinished"
        << QVariantList { false, 2 };
    // The outcome, the code, the switch and the request id are compared; the file name from the
    // reply is beyond the values listed here.
    QTest::newRow("getCloudPromotionEnable")
        << FacadeCall([](HttpMgr *f) { f->getCloudPromotionEnable(); })
        << getUrlCenterEmojiOperateObtainPromotionEnable() << QByteArray("userId=")
        << FakeReply::json(
               R"({"code":0,"data":{"enable":true,"requestId":"p1","fileName":"p.gif"}})")
        << "signal_getCloudPromotionEnableFinished" << QVariantList { true, 0, true, "p1" };

    // Favorites: the delete's HTTP status is not passed on.
    QTest::newRow("getFavoriteList")
        << FacadeCall([](HttpMgr *f) { f->getFavoriteList(3, 50, "a b"); })
        << getUrlCenterFavoritesGetFavoriteList()
        << QByteArray("pageNo=3&pageSize=50&version=20160930&searchText=a%20b")
        << FakeReply::json(R"({"code":0,"totalCount":42,"favoriteList":[]})")
        << "signal_getFavoriteListFinished" << QVariantList { true, 3, 50, 42, any, 200 };
    // 5000000000 does not fit into 32 bits, so a narrower type on the way would change it in the
    // body or in the signal. The cast gives the expected value the type qlonglong, so QVariant
    // compares like with like.
    QTest::newRow("deleteFavorite, two values")
        << FacadeCall([](HttpMgr *f) { f->deleteFavorite(5000000000); })
        << getUrlCenterFavoritesRemoveFavorite() << QByteArray("favoriteCode=5000000000") << code0()
        << "signal_deleteFavoriteFinished" << QVariantList { true, qlonglong(5000000000) };

    // Medals.
    QTest::newRow("getAllMedalsByPage")
        << FacadeCall([](HttpMgr *f) { f->getAllMedalsByPage("u1", 2, 30); })
        << getUrlCenterMedalGetAllMedalsByPage()
        << QByteArray("userId=u1&pageNo=2&resourceType=1&pageSize=30")
        << FakeReply::json(R"({"code":0,"data":{"content":[{"userMedalId":"m1"}]}})")
        << "signal_getAllMedalsByPageFinished" << QVariantList { true, "u1" };
    // The code 3 fails the call, and the user id must still arrive so that the listener knows
    // whose medals are missing.
    QTest::newRow("getConfigShowMedals")
        << FacadeCall([](HttpMgr *f) { f->getConfigShowMedals("u1"); })
        << getUrlCenterMedalGetConfigShowMedals() << QByteArray("userId=u1")
        << FakeReply::json(R"({"code":3})") << "signal_getConfigShowMedalsFinished"
        << QVariantList { false, "u1" };

    // A group chat's shared files: the first two strings go nowhere.
    QTest::newRow("getMucPageFileInfo")
        << FacadeCall([](HttpMgr *f) { f->getMucPageFileInfo("x", "y", "room", "0", "20"); })
        << shareUrl(kShareDown) << QByteArray("groupid=room&index=0&page=20&value=")
        << FakeReply::json(R"({"code":0,"data":[]})") << "signal_mucpageFileInfoRecved"
        << QVariantList { "room" };
    // Uses the same path as getMucPageFileInfo and differs by the last argument, sent as
    // value=rep. The failure signal names the group chat.
    QTest::newRow("searchFileInfo")
        << FacadeCall([](HttpMgr *f) { f->searchFileInfo("x", "y", "room", "1", "10", "rep"); })
        << shareUrl(kShareDown) << QByteArray("groupid=room&index=1&page=10&value=rep")
        << FakeReply::json(R"({"code":3})") << "signal_searchfileInfosFailed"
        << QVariantList { "room" };
    // The id "S1" in the reply is not among the expected values; the success signal is checked for
    // the group chat it belongs to.
    QTest::newRow("uploadMucShareFile") << FacadeCall([](HttpMgr *f) {
        f->uploadMucShareFile("x", "y", "D1", "a.txt", "room", "12");
    }) << shareUrl(kShareUp) << QByteArray("filedownid=D1&filename=a.txt&filesize=12&groupid=room")
                                        << FakeReply::json(R"({"code":0,"fileid":"S1"})")
                                        << "signal_mucShareFileUploadSuccess"
                                        << QVariantList { "room" };
    // Just the file id is sent. The group chat "room" in the signal must therefore be carried
    // along by the caller's side, as the service never hears of it.
    QTest::newRow("deleteMucShareFile")
        << FacadeCall([](HttpMgr *f) { f->deleteMucShareFile("x", "y", "room", "F1"); })
        << shareUrl(kShareDele) << QByteArray("fileid=F1") << code0() << "signal_deleteSuccess"
        << QVariantList { "room", "F1" };

    // Server message history: the deletions say nothing, whatever the answer.
    QTest::newRow("getServerMessage")
        << FacadeCall([](HttpMgr *f) {
               // One range from 3 to 5, which goes out as seqRegion=3-5. The session id and the
               // type "chat" are repeated in the signal, although "chat" is not part of the body.
               f->getServerMessage("s1", { { 3, 5 } }, "chat");
           })
        << getUrlCenterMessageSearchById() << QByteArray("sessionId=s1&seqRegion=3-5")
        << FakeReply::json(R"([{"tp":3,"sid":"s1","mid":"m1","bd":"hi"}])")
        << "signal_getServerMessageFinished" << QVariantList { true, "s1", "chat" };
    // An empty signal name makes relay demand that the facade emits nothing, here after a
    // successful answer.
    QTest::newRow("deleteServerMessageBySeqRange")
        << FacadeCall([](HttpMgr *f) { f->deleteServerMessageBySeqRange("s1", "3", "5"); })
        << getUrlCenterMessageDelete()
        << QByteArray("sessionId=s1&startSeq=3&endSeq=5&opResource=pc") << code0() << QString()
        << QVariantList {};
    // The service reports the failure code 9, and the facade must still stay silent. The numbers
    // are joined by an escaped comma.
    QTest::newRow("deleteServerMessageBySeqList")
        << FacadeCall([](HttpMgr *f) {
               f->deleteServerMessageBySeqList("s1", { "3", "7" });
           })
        << getUrlCenterMessageDeleteBySeqList()
        << QByteArray("sessionId=s1&seqList=3%2C7&opResource=pc")
        << FakeReply::json(R"({"code":9})") << QString() << QVariantList {};
    // The third kind of answer to a deletion, an HTTP error; together with the two rows above it
    // shows that silence does not depend on the outcome.
    QTest::newRow("deleteServerMessageByTime, failed")
        << FacadeCall([](HttpMgr *f) { f->deleteServerMessageByTime("s1", "100", "200"); })
        << getUrlCenterMessageDeleteByTime()
        << QByteArray("sessionId=s1&startTime=100&endTime=200&opResource=pc")
        << FakeReply().setStatus(500) << QString() << QVariantList {};
    QTest::newRow("getNotReceiptMessageSendResult")
        << FacadeCall([](HttpMgr *f) {
               MessageData message;
               // The text of this field is what goes out as msgId, so it is the one field the row
               // has to set.
               message.msgText1 = QStringLiteral("m1");
               f->getNotReceiptMessageSendResult(message);
           })
        << getUrlCenterMessageCheckStatus() << QByteArray("msgId=m1") << code0()
        << "signal_getNotReceiptMessageSendResultFinished" << QVariantList {};
    // The message ids are sent without the session, which the signal nevertheless repeats as its
    // second value.
    QTest::newRow("getNotReceiptMsgListSendResult")
        << FacadeCall([](HttpMgr *f) {
               f->getNotReceiptMsgListSendResult("s1", { "m1", "m2" });
           })
        << getUrlCenterMessageCheckMessageStatusList() << QByteArray("msgIds=m1%2Cm2")
        << FakeReply::json(R"({"code":0,"data":[{"msgId":"m1","status":true}]})")
        << "signal_getNotReceiptMsgListSendResultFinished" << QVariantList { true, "s1" };

    // Mentions and special attention: the receipts say nothing.
    QTest::newRow("queryAtMeMessageList")
        << FacadeCall([](HttpMgr *f) { f->queryAtMeMessageList(1700000000000, 20); })
        << getUrlCenterAtQueryAtMessage() << QByteArray("startTime=1700000000000&pageSize=20")
        << FakeReply::json(R"({"code":3})") << "signal_queryAtMeMessageListFinished"
        << QVariantList { false };
    // The first argument goes out as the type and the second as the session; a zero code is enough
    // for the outcome true.
    QTest::newRow("deleteAtMeMessage")
        << FacadeCall([](HttpMgr *f) { f->deleteAtMeMessage(1, "s1"); })
        << getUrlCenterAtRemoveAtMessage() << QByteArray("type=1&sessionId=s1") << code0()
        << "signal_deleteAtMeMessageFinished" << QVariantList { true };
    // The caller has already joined the sessions, so the text is sent as one value and its comma
    // is escaped. The empty signal name asks for silence.
    QTest::newRow("sendAtMeMessageList")
        << FacadeCall([](HttpMgr *f) { f->sendAtMeMessageList("s1,s2"); })
        << getUrlCenterAtAtSessionReceipt() << QByteArray("sessionId=s1%2Cs2&source=pc") << code0()
        << QString() << QVariantList {};
    // The ids are given as a list and joined with a comma. The last value of the signal is the
    // type, behind a value that is not compared.
    QTest::newRow("operateConcernPeople")
        << FacadeCall([](HttpMgr *f) {
               f->operateConcernPeople({ "u1", "u2" }, 1);
           })
        << getUrlCenterAttentionAttentionPeople() << QByteArray("userIds=u1%2Cu2&type=1") << code0()
        << "signal_operateConcernPeopleFinished" << QVariantList { true, any, 1 };
    // The version is the number 17 in the reply but the text "17" in the signal, the same form in
    // which the caller passes a version, such as "-1".
    QTest::newRow("queryConcernPeopleList")
        << FacadeCall([](HttpMgr *f) { f->queryConcernPeopleList("-1"); })
        << getUrlCenterAttentionQueryAttentionPeople() << QByteArray("version=-1")
        << FakeReply::json(R"({"code":0,"data":{"version":17,"userIdList":["u2","u3"]}})")
        << "signal_queryConcernPeopleListFinished"
        << QVariantList { true, QStringList { "u2", "u3" }, "17" };
    // The start time is too large for 32 bits, so the body shows whether it keeps its full width
    // on the way out.
    QTest::newRow("queryConcernMessageList")
        << FacadeCall([](HttpMgr *f) { f->queryConcernMessageList(1700000000000, 20); })
        << getUrlCenterAttentionQueryAttentionMessage()
        << QByteArray("startTime=1700000000000&pageSize=20") << FakeReply::json(R"({"code":3})")
        << "signal_queryConcernMessageListFinished" << QVariantList { false };
    QTest::newRow("queryConcernTopSessions")
        << FacadeCall([](HttpMgr *f) { f->queryConcernTopSessions(); })
        << getUrlCenterAttentionTopSessions() << QByteArray("") << FakeReply::json(R"({"code":3})")
        << "signal_queryConcernTopSessionsFinished" << QVariantList { false };
    QTest::newRow("deleteConcernMessage")
        << FacadeCall([](HttpMgr *f) { f->deleteConcernMessage(3, "s1_9"); })
        << getUrlCenterAttentionDeleteAttentionMessage() << QByteArray("type=3&msg=s1_9") << code0()
        << "signal_deleteConcernMessageFinished" << QVariantList { true };
    // Adds source=pc to the caller's session and says nothing afterwards, like its counterpart for
    // mentions.
    QTest::newRow("sendConcernMessageList")
        << FacadeCall([](HttpMgr *f) { f->sendConcernMessageList("s1"); })
        << getUrlCenterAttentionAttentionSessionReceipt() << QByteArray("sessionId=s1&source=pc")
        << code0() << QString() << QVariantList {};
}

void TestFacadeRelay::relay()
{
    QFETCH(FacadeCall, call);
    QFETCH(QString, url);
    QFETCH(QByteArray, body);
    QFETCH(FakeReply, reply);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);

    // Must come before the call, so that the reply is in place and held when the request arrives.
    if (!url.isEmpty())
        scriptGated(url, reply);
    // Attached before the call, so signals emitted from inside it would be counted as well.
    const SignalRecorder facadeSignals(m_facade.get());
    call(m_facade.get());

    // The call's client, the facade's child beside the network manager.
    QObjectList clients = m_facade->children();
    // Children are listed in the order they were added, and the network manager was there before
    // any call, so it is the first. What remains must be the one client of this call.
    clients.removeFirst();
    QCOMPARE(clients.size(), 1);
    // QPointer becomes null when the client is deleted, which the wait further down depends on; a
    // plain pointer could not tell.
    QPointer<QObject> client = clients.first();
    // The client exists only after the call, so its recorder starts late. A signal sent before
    // this line would be missing from the client's list, so the comparison below also requires
    // that the client does not answer within the call.
    const SignalRecorder clientSignals(client);
    if (!url.isEmpty()) {
        // A reply held at the gate means that the request has arrived and its answer has not gone
        // out, so the checks up to releaseGate see the call while it is running.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.gateHeld(), 1, 30000);
        // Checked before the pointer is used: a client that ended too early fails the test here
        // instead of being read after its deletion.
        QVERIFY(client);
        QCOMPARE(client->parent(), m_facade.get());
        // Nothing may come out of the facade before the service has answered.
        QCOMPARE(facadeSignals.count(), 0);
        m_service.releaseGate();
    }
    // From here on the client has to finish and disappear by itself; the test never deletes it.
    // For a row without an address this is the first wait, and it gives the client time to report
    // its failure.
    QTRY_VERIFY_WITH_TIMEOUT(client.isNull(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(liveReplies(), 0, 30000);
    QVERIFY(onlyManagerLeft());

    if (!url.isEmpty()) {
        const QUrl address(url);
        const QList<FakeRequest> requests = m_service.requests(address.host(), address.path());
        // Exactly one request, so a repeated or doubled one fails the row even if the signal came
        // out right.
        QCOMPARE(requests.size(), 1);
        // isNull and not isEmpty, because an empty but non-null body is a real expectation, as in
        // queryForumAdmin.
        if (!body.isNull())
            QCOMPARE(requests.first().body, body);
    }

    // For a silent operation the check ends here. The client's own signals are not looked at, so
    // it is free to report to the facade as long as nothing gets out.
    if (signal.isEmpty()) {
        QCOMPARE(facadeSignals.names(), QStringList());
        return;
    }
    // Comparing the whole list of names covers two rules at once: the signal came out once, and no
    // other came with it.
    QCOMPARE(facadeSignals.names(), QStringList { signal });
    // The client must have sent the same single signal, so the facade has neither renamed it nor
    // made one up.
    QCOMPARE(clientSignals.names(), QStringList { signal });
    const QVariantList relayed = facadeSignals.emissions().first().arguments;
    const QVariantList given = clientSignals.emissions().first().arguments;
    // The facade may shorten a signal (the favourite delete), never reorder it.
    QVERIFY(relayed.size() <= given.size());
    // Compares what came out with what the client sent, position by position, including values
    // that the row leaves open. On a failure the message is the position.
    for (int i = 0; i < relayed.size(); ++i)
        QVERIFY2(sameArgument(relayed.at(i), given.at(i)), qPrintable(QString::number(i)));
    // Keeps the loop below inside the list: a row that expects more values than the signal has
    // fails here.
    QVERIFY(arguments.size() <= relayed.size());
    // For getFavoriteList, { true, 3, 50, 42, any, 200 } compares positions 0 to 3 and 5 and
    // passes over 4.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i).isValid())
            QCOMPARE(relayed.at(i), arguments.at(i));
    }
}

// Each row gives a call that creates the client and the names of the signals the facade must pass
// on from it. The order within a list is free, as the test sorts both sides, but a name may be
// listed once only, since duplicates are removed from the recorded names and not from these.
void TestFacadeRelay::relayedSignals_data()
{
    QTest::addColumn<FacadeCall>("call");
    QTest::addColumn<QStringList>("relayed");
    // The parameter type turns each lambda into a FacadeCall, so the rows below need not spell the
    // conversion out.
    const auto row = [](const char *operation, const FacadeCall &call, const QStringList &relayed) {
        QTest::newRow(operation) << call << relayed;
    };
    const QString authority = QStringLiteral("signal_UserAuthorityError");
    const QString black = QStringLiteral("signal_inblack");
    // A default request is enough here, as the test looks at which signals pass and not at what
    // the service is sent. The [=] lambdas keep their own copy for the time when they run.
    const DynamicRequestData request;

    // Lists both the success and the failure signal, whereas the matching row of relay_data can
    // see just the one that its answer leads to.
    row("getGroupList", [](HttpMgr *f) { f->getGroupList(1); },
        { "signal_GroupList", "signal_getGroupFail" });
    row("createGroup", [](HttpMgr *f) { f->createGroup("G", true); }, { "signal_groupCreated" });
    row("deleteGroup", [](HttpMgr *f) { f->deleteGroup("g1", true); }, { "signal_groupDeleted" });
    row("changeGroupName", [](HttpMgr *f) { f->changeGroupName("g1", "N", true); },
        { "signal_groupNameChanged" });
    row("addFriend", [](HttpMgr *f) { f->addFriend("u1", "T", "g1", "G"); },
        { "signal_friendAdded", "signal_addFriendFail" });
    row("batchAddFriend", [](HttpMgr *f) { f->batchAddFriend({ "a" }, "g1", "G"); },
        { "signal_friendBatchAdded", "signal_batchAddFriendFail" });
    row("deleteFriend", [](HttpMgr *f) { f->deleteFriend("u1"); },
        { "signal_friendDeleted", "signal_delFriendFail" });
    row("moveFriend", [](HttpMgr *f) { f->moveFriend("u1", "g1", "g2", true); },
        { "signal_friendMoved" });
    row("changeRemarkName", [](HttpMgr *f) { f->changeRemarkName("u1@im", "T", "u1"); },
        { "signal_remarkNameChanged", "signal_changeRemarkNameFail" });
    row("searchOutsideFriend", [](HttpMgr *f) { f->searchOutsideFriend("t"); },
        { "signal_searchOutsideFriend" });
    row("addOutsideFriend", [](HttpMgr *f) { f->addOutsideFriend("f1", "r", "g1", "N"); },
        { "signal_addOutsideFriend" });
    row("confirmOutsideFriend", [](HttpMgr *f) { f->confirmOutsideFriend("r1", 1, "g1", "N"); },
        { "signal_confirmOutsideFriend" });
    row("deleteOutsideFriend", [](HttpMgr *f) { f->deleteOutsideFriend("f1"); },
        { "signal_deleteOutsideFriend" });
    row("getOutsideFriendList", [](HttpMgr *f) { f->getOutsideFriendList(1, 0); },
        { "signal_getOutsideFriendList" });
    row("getRequestStatus", [](HttpMgr *f) { f->getRequestStatus({ "1" }); },
        { "signal_getRequestStatus" });
    row("getUserLabel", [](HttpMgr *f) { f->getUserLabel("u1"); }, { "signal_getUserLabel" });
    // Three separate outcomes are passed on, so all of them have to be listed.
    row("getVcardInfo", [](HttpMgr *f) { f->getVcardInfo("u1", 1); },
        { "signal_getVcardInfo", "signal_getVcardInfoFail", "signal_getVcardInfoSuccess" });
    row("updateVcard", [](HttpMgr *f) { f->updateVcard("{}"); },
        { "signal_updateVcard", "signal_updateVcardFail" });
    row("getEmail", [](HttpMgr *f) { f->getEmail("u1", false); }, { "signal_getEmailResult" });
    row("addUserLabels", [](HttpMgr *f) { f->addUserLabels("0", "l", "u1", "f1"); },
        { "signal_addUserLabels", "signal_addUserLabelsFail" });
    row("confirmLabel", [](HttpMgr *f) { f->confirmLabel("L1", "u1"); },
        { "signal_confirmLabel", "signal_confirmLabelFail" });
    row("deleteLabel", [](HttpMgr *f) { f->deleteLabel("L1", "u1"); },
        { "signal_deleteLabel", "signal_deleteLabelFail" });
    // The failure signal has no "signal_" in front. Names are compared exactly, so it must be
    // written as it is declared.
    row("searchOrgElements", [](HttpMgr *f) { f->searchOrgElements("o1", "C1"); },
        { "signal_searchOrgElements", "searchOrgFail" });
    row("locateOrgElements", [](HttpMgr *f) { f->locateOrgElements("u1", false); },
        { "signal_locateOrgElements", "signal_noLocate", "signal_locateOrgFail" });
    row("fuzzySearch", [](HttpMgr *f) { f->fuzzySearch("t", true, 1, 20); },
        { "signal_searchFinished", "signal_fuzzySearchFail" });
    row("getAuthRequestStatus", [](HttpMgr *f) { f->getAuthRequestStatus({ "q1" }, "t"); },
        { "signal_getAuthRequestStatus", "signal_operateFailed" });
    // The relay_data row for this operation drives the first of these signals; the other two are
    // covered here alone.
    row("updateAuthRequestStatus",
        [](HttpMgr *f) { f->updateAuthRequestStatus("q1", "s1", "t", "2"); },
        { "signal_updateAuthRequestStatus", "signal_regetAuthRequestStatus",
          "signal_operateFailed" });

    // The colleague circle: the two shared notices only where listed.
    row("publishDynamic", [=](HttpMgr *f) { f->publishDynamic(request, 1); },
        { "signal_publishDynamicDone", authority });
    // The authority error is listed and the black list is not. If the facade began to pass on a
    // black-list signal from this client, the extra name would fail the row.
    row("deleteDynamic", [=](HttpMgr *f) { f->deleteDynamic(request, 1); },
        { "signal_deleteDynamicDone", authority });
    row("getDynamic", [=](HttpMgr *f) { f->getDynamic(request, 1); },
        { "signal_getDynamicDone", authority, black });
    row("updateDynamic", [=](HttpMgr *f) { f->updateDynamic(request, 1); },
        { "signal_updateDynamicDone", authority, black });
    row("getDynamicById", [=](HttpMgr *f) { f->getDynamicById(request, 1); },
        { "signal_getDynamicByIdDone", authority, black });
    row("commentDynamic", [=](HttpMgr *f) { f->commentDynamic(request, 1); },
        { "signal_commentDynamicDone", authority });
    row("deleteComment", [=](HttpMgr *f) { f->deleteComment(request, 1); },
        { "signal_deleteCommentDone", authority });
    row("getCommentContent", [=](HttpMgr *f) { f->getCommentContent(request, 1); },
        { "signal_getCommentContentDone", authority, black });
    row("praiseDynamic", [=](HttpMgr *f) { f->praiseDynamic(request, 1); },
        { "signal_praiseDynamicDone", authority });
    row("cancelPraise", [=](HttpMgr *f) { f->cancelPraise(request, 1); },
        { "signal_cancelPraiseDone", authority });
    row("getNoticeCount", [](HttpMgr *f) { f->getNoticeCount(1); },
        { "signal_getNoticeCountDone", authority, black });
    row("getNoticeContent", [=](HttpMgr *f) { f->getNoticeContent(request, 1); },
        { "signal_getNoticeContentDone", authority, black });
    row("clearNotice", [=](HttpMgr *f) { f->clearNotice(request, 1); },
        { "signal_clearNoticeDone", authority });
    // The reverse of deleteDynamic: the black list is passed on and the authority error is not
    // listed.
    row("getHomeTimeline", [=](HttpMgr *f) { f->getHomeTimeline(request, false, 1); },
        { "signal_getHomeTimelineFinished", black });
    row("getSquareList", [=](HttpMgr *f) { f->getSquareList(request, false, 1); },
        { "signal_getSquareListFinished", black });
    row("getHotStatus", [=](HttpMgr *f) { f->getHotStatus(request, 1); },
        { "signal_getHotStatusDone", black });
    row("getHotTopics", [=](HttpMgr *f) { f->getHotTopics(request, 1); },
        { "signal_getHotTopicsDone", black });
    row("getLatestStatusId", [](HttpMgr *f) { f->getLatestStatusId(true, 1); },
        { "signal_getLatestStatusIdDone", black });
    // The topic calls from here to searchTopic list the authority error without the black list.
    row("getLatestTopic", [](HttpMgr *f) { f->getLatestTopic(true); },
        { "signal_getLatestTopicDone", authority });
    row("getTopicClass", [](HttpMgr *f) { f->getTopicClass(true, 1); },
        { "signal_getTopicClassDone", authority });
    row("getTopicListById", [=](HttpMgr *f) { f->getTopicListById(request, "c1", 1); },
        { "signal_getTopicListByIdDone", authority });
    row("searchTopic", [=](HttpMgr *f) { f->searchTopic(request, "k", 1); },
        { "signal_searchTopicDone", authority });
    row("getForumEssenseStatus", [=](HttpMgr *f) { f->getForumEssenseStatus(request); },
        { "signal_getForumEssenseStatusFinished", black });
    row("setForumEssense", [](HttpMgr *f) { f->setForumEssense("s1", 1); },
        { "signal_setForumEssenseFinished", black });
    row("setForumTop", [](HttpMgr *f) { f->setForumTop("s1", 1, "t1", 24); },
        { "signal_setForumTopFinished", black });
    row("addForumBlackList", [](HttpMgr *f) { f->addForumBlackList("s1", 24); },
        { "signal_addForumBlackListFinished", black });
    row("queryForumAdmin", [](HttpMgr *f) { f->queryForumAdmin(); },
        { "signal_queryForumAdminFinished", black });

    // Emoticons, favorites, medals and a group's shared files.
    row("getCloudEmotionList", [](HttpMgr *f) { f->getCloudEmotionList("1"); },
        { "signal_getCloudEmotionListFinished" });
    // One emoticon with an id will do, as its content plays no part in which signals are passed
    // on.
    CloudEmotionData emoticon;
    emoticon.requestId = QStringLiteral("r1");
    row("addCloudEmotion", [=](HttpMgr *f) { f->addCloudEmotion({ emoticon }, "1"); },
        { "signal_addCloudEmotionFinished" });
    row("deleteCloudEmotion", [](HttpMgr *f) { f->deleteCloudEmotion({ "r1" }); },
        { "signal_deleteCloudEmotionFinished" });
    row("moveCloudEmotion", [](HttpMgr *f) { f->moveCloudEmotion({ "r1" }); },
        { "signal_moveCloudEmotionFinished" });
    row("getCloudPromotionEmotionList", [](HttpMgr *f) { f->getCloudPromotionEmotionList("1"); },
        { "signal_getCloudPromotionEmotionListFinished" });
    row("getCloudPromotionEnable", [](HttpMgr *f) { f->getCloudPromotionEnable(); },
        { "signal_getCloudPromotionEnableFinished" });
    row("getFavoriteList", [](HttpMgr *f) { f->getFavoriteList(1, 20, "a"); },
        { "signal_getFavoriteListFinished" });
    row("deleteFavorite", [](HttpMgr *f) { f->deleteFavorite(5); },
        { "signal_deleteFavoriteFinished" });
    row("getAllMedalsByPage", [](HttpMgr *f) { f->getAllMedalsByPage("u1", 1, 20); },
        { "signal_getAllMedalsByPageFinished" });
    row("getConfigShowMedals", [](HttpMgr *f) { f->getConfigShowMedals("u1"); },
        { "signal_getConfigShowMedalsFinished" });
    // Success and failure of the same load have unrelated names, so neither can be derived from
    // the other.
    row("getMucPageFileInfo",
        [](HttpMgr *f) { f->getMucPageFileInfo("x", "y", "room", "0", "20"); },
        { "signal_mucpageFileInfoRecved", "signal_downPagefileInfosFailed" });
    row("searchFileInfo", [](HttpMgr *f) { f->searchFileInfo("x", "y", "room", "0", "20", "v"); },
        { "signal_searchFileInfoRecved", "signal_searchfileInfosFailed" });
    row("uploadMucShareFile",
        [](HttpMgr *f) { f->uploadMucShareFile("x", "y", "D1", "a.txt", "room", "12"); },
        { "signal_mucShareFileUploadSuccess" });
    row("deleteMucShareFile", [](HttpMgr *f) { f->deleteMucShareFile("x", "y", "room", "F1"); },
        { "signal_deleteSuccess", "signal_deleteFailed" });

    // Message history, mentions and special attention; deletions and
    // receipts say nothing.
    row("getServerMessage",
        [](HttpMgr *f) {
            f->getServerMessage("s1", { { 3, 5 } }, "chat");
        },
        { "signal_getServerMessageFinished" });
    // An empty list demands silence: signals that the client shares with the facade are still
    // emitted by hand, and none may come out.
    row("deleteServerMessageBySeqRange",
        [](HttpMgr *f) { f->deleteServerMessageBySeqRange("s1", "3", "5"); }, {});
    row("deleteServerMessageBySeqList",
        [](HttpMgr *f) { f->deleteServerMessageBySeqList("s1", { "3" }); }, {});
    row("deleteServerMessageByTime",
        [](HttpMgr *f) { f->deleteServerMessageByTime("s1", "1", "2"); }, {});
    // A default message is enough, since the answer is not awaited.
    row("getNotReceiptMessageSendResult",
        [](HttpMgr *f) { f->getNotReceiptMessageSendResult(MessageData()); },
        { "signal_getNotReceiptMessageSendResultFinished" });
    row("getNotReceiptMsgListSendResult",
        [](HttpMgr *f) { f->getNotReceiptMsgListSendResult("s1", { "m1" }); },
        { "signal_getNotReceiptMsgListSendResultFinished" });
    row("queryAtMeMessageList", [](HttpMgr *f) { f->queryAtMeMessageList(1, 20); },
        { "signal_queryAtMeMessageListFinished" });
    row("deleteAtMeMessage", [](HttpMgr *f) { f->deleteAtMeMessage(1, "s1"); },
        { "signal_deleteAtMeMessageFinished" });
    // A receipt, expected to be silent like the deletions above.
    row("sendAtMeMessageList", [](HttpMgr *f) { f->sendAtMeMessageList("s1"); }, {});
    row("operateConcernPeople", [](HttpMgr *f) { f->operateConcernPeople({ "u1" }, 1); },
        { "signal_operateConcernPeopleFinished" });
    row("queryConcernPeopleList", [](HttpMgr *f) { f->queryConcernPeopleList("1"); },
        { "signal_queryConcernPeopleListFinished" });
    row("queryConcernMessageList", [](HttpMgr *f) { f->queryConcernMessageList(1, 20); },
        { "signal_queryConcernMessageListFinished" });
    row("queryConcernTopSessions", [](HttpMgr *f) { f->queryConcernTopSessions(); },
        { "signal_queryConcernTopSessionsFinished" });
    row("deleteConcernMessage", [](HttpMgr *f) { f->deleteConcernMessage(3, "s1_9"); },
        { "signal_deleteConcernMessageFinished" });
    row("sendConcernMessageList", [](HttpMgr *f) { f->sendConcernMessageList("s1"); }, {});
}

// Each operation passes on exactly its listed signals, the shared authority
// and black-list notices included: every signal of its client that the
// facade declares too is emitted once, and only the listed ones come out.
void TestFacadeRelay::relayedSignals()
{
    QFETCH(FacadeCall, call);
    QFETCH(QStringList, relayed);
    // Starts a real request with no scripted reply. Its sole purpose is to make the facade create
    // the client and connect it.
    call(m_facade.get());
    QObjectList clients = m_facade->children();
    // Drops the network manager, which is the first child as in relay, and leaves the client of
    // this call.
    clients.removeFirst();
    QCOMPARE(clients.size(), 1);
    QObject *client = clients.first();

    // Nothing below waits for events, so the service's real answer cannot arrive in between and
    // mix with the signals emitted by hand.
    SignalRecorder facadeSignals(m_facade.get());
    const QMetaObject *facadeMeta = m_facade->metaObject();
    const QMetaObject *clientMeta = client->metaObject();
    QStringList emitted;
    // Starts behind QObject's own methods, so destroyed and objectNameChanged are not emitted by
    // hand. Signals inherited from a class between QObject and the client are included, which
    // starting at the client's own offset would miss.
    for (int i = QObject::staticMetaObject.methodCount(); i < clientMeta->methodCount(); ++i) {
        const QMetaMethod signal = clientMeta->method(i);
        // For a signal with default arguments the meta-object holds an extra, shorter entry marked
        // Cloned. Skipping those leaves one emission per declared signal.
        if (signal.methodType() != QMetaMethod::Signal
            || (signal.attributes() & QMetaMethod::Cloned))
            continue;
        bool shared = false;
        // Looks through the methods the facade itself declares and compares by name alone, so
        // parameters may differ, as they do where the facade shortens a signal.
        for (int j = facadeMeta->methodOffset(); j < facadeMeta->methodCount(); ++j)
            shared = shared || facadeMeta->method(j).name() == signal.name();
        // A signal the facade does not declare has no counterpart to come out of, so there is
        // nothing to test.
        if (!shared)
            continue;
        // Fails when a parameter type is not registered or the emission is refused, and reports
        // the full signature, which names the type to register in initTestCase.
        QVERIFY2(emitWithDefaults(client, signal), signal.methodSignature().constData());
        emitted.append(QString::fromLatin1(signal.name()));
    }
    // Catches a row that lists a signal which this client does not have or the facade does not
    // declare. Without it, the mistake would surface below as a signal that was not relayed.
    for (const QString &name : relayed)
        QVERIFY2(emitted.contains(name), qPrintable(name + " is not the client's"));
    QStringList passedOn = facadeSignals.names();
    // Just the set of names matters here; how often a signal comes out for one answer is checked
    // in relay.
    passedOn.removeDuplicates();
    passedOn.sort();
    QStringList expected = relayed;
    expected.sort();
    // Equality works in both directions: a listed signal that is missing fails, and so does an
    // unlisted one that got through. For getDynamic both sides hold the authority error, the
    // operation's result and the black list.
    QCOMPARE(passedOn, expected);
}

// Each row has two calls of one operation with replies that can be told apart, so a result
// delivered to the wrong call is noticed.
void TestFacadeRelay::overlappingCallsAnswerInReplyOrder_data()
{
    QTest::addColumn<FacadeCall>("first");
    QTest::addColumn<FacadeCall>("second");
    // One address for both calls, as they are the same operation; the order of arrival decides
    // which reply each gets.
    QTest::addColumn<QString>("url");
    QTest::addColumn<FakeReply>("firstReply");
    QTest::addColumn<FakeReply>("secondReply");
    QTest::addColumn<QString>("signal");
    // The leading values of the second call's result, then of the first's.
    QTest::addColumn<QVariantList>("secondValues");
    QTest::addColumn<QVariantList>("firstValues");

    // Both succeed, with versions 11 and 22 and different people. Since the second call answers
    // first, "22" is expected before "11".
    QTest::newRow("queryConcernPeopleList")
        << FacadeCall([](HttpMgr *f) { f->queryConcernPeopleList("1"); })
        << FacadeCall([](HttpMgr *f) { f->queryConcernPeopleList("2"); })
        << getUrlCenterAttentionQueryAttentionPeople()
        << FakeReply::json(R"({"code":0,"data":{"version":11,"userIdList":["a"]}})")
        << FakeReply::json(R"({"code":0,"data":{"version":22,"userIdList":["b"]}})")
        << "signal_queryConcernPeopleListFinished"
        << QVariantList { true, QStringList { "b" }, "22" }
        << QVariantList { true, QStringList { "a" }, "11" };
    // The second call fails with code 7 while the first is still waiting. The failure must not end
    // or alter the first, which succeeds afterwards with version 11.
    QTest::newRow("getCloudEmotionList")
        << FacadeCall([](HttpMgr *f) { f->getCloudEmotionList("1"); })
        << FacadeCall([](HttpMgr *f) { f->getCloudEmotionList("2"); })
        << getUrlCenterEmojiOperateDownloadAllEmoji()
        << FakeReply::json(R"({"code":0,"data":{"version":11,"datalist":[]}})")
        << FakeReply::json(R"({"code":7})") << "signal_getCloudEmotionListFinished"
        << QVariantList { false, 7 } << QVariantList { true, 0, QVariant(), "11" };
    // Both calls fail, and the codes 3 and 4 do not show in the checked values. The request types
    // 1 and 0 tell the two results apart.
    QTest::newRow("getHomeTimeline")
        << FacadeCall([](HttpMgr *f) { f->getHomeTimeline(DynamicRequestData(), false, 0); })
        << FacadeCall([](HttpMgr *f) { f->getHomeTimeline(DynamicRequestData(), false, 1); })
        << getUrlCenterStatusHomeTimeline() << FakeReply::json(R"({"code":3})")
        << FakeReply::json(R"({"code":4})") << "signal_getHomeTimelineFinished"
        << QVariantList { false, 1 } << QVariantList { false, 0 };
}

// Two calls of one operation, their replies released in reverse order: one
// signal each, in reply order, each with its own values.
void TestFacadeRelay::overlappingCallsAnswerInReplyOrder()
{
    QFETCH(FacadeCall, first);
    QFETCH(FacadeCall, second);
    QFETCH(QString, url);
    QFETCH(FakeReply, firstReply);
    QFETCH(FakeReply, secondReply);
    QFETCH(QString, signal);
    QFETCH(QVariantList, secondValues);
    QFETCH(QVariantList, firstValues);

    // The first call's reply is held at the gate; the second's goes at once.
    const QUrl address(url);
    m_service.queueReply(address.host(), address.path(), FakeReply(firstReply).setGated());
    // The queued replies are used in order, so this one, without a gate, is meant for the second
    // request.
    m_service.queueReply(address.host(), address.path(), secondReply);
    const SignalRecorder facadeSignals(m_facade.get());
    first(m_facade.get());
    // The second call must not start until the first request has arrived and taken the gated
    // reply. Otherwise the two could arrive in the other order and swap replies.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.gateHeld(), 1, 30000);
    second(m_facade.get());
    // The second call has to finish while the first is still held, so one call does not block the
    // other.
    QTRY_COMPARE_WITH_TIMEOUT(facadeSignals.count(), 1, 30000);
    // Lets the first call's reply go now that the second result is in, which fixes the order of
    // the two signals.
    m_service.releaseGate();
    QTRY_COMPARE_WITH_TIMEOUT(facadeSignals.count(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(onlyManagerLeft(), 30000);
    // One request per call: the facade neither merges two calls of the same operation nor repeats
    // one.
    QCOMPARE(m_service.requests(address.host(), address.path()).size(), 2);

    QCOMPARE(facadeSignals.names(), QStringList({ signal, signal }));
    // In the order of emission, so the second call's values stand first.
    const QList<QVariantList> expected { secondValues, firstValues };
    for (int n = 0; n < 2; ++n) {
        const QVariantList relayed = facadeSignals.emissions().at(n).arguments;
        for (int i = 0; i < expected.at(n).size(); ++i) {
            // Invalid entries are passed over, such as the third value of the successful
            // getCloudEmotionList result.
            if (expected.at(n).at(i).isValid())
                QCOMPARE(relayed.at(i), expected.at(n).at(i));
        }
    }
}

// A cloud-list load and a promotion-list load at once: each answers on its
// own signal with its own values.
void TestFacadeRelay::cloudAndPromotionListsAnswerApart()
{
    const QUrl cloud(getUrlCenterEmojiOperateDownloadAllEmoji());
    const QUrl promotion(getUrlCenterEmojiOperateDownloadAllPromotionEmoji());
    // The replies differ in their version, 7 for the cloud list and 3 for the promotion list, so a
    // mix-up between the two loads can be seen.
    m_service.setReply(
        cloud.host(), cloud.path(),
        FakeReply::json(R"({"code":0,"data":{"version":7,"datalist":[]}})").setGated());
    m_service.setReply(
        promotion.host(), promotion.path(),
        FakeReply::json(R"({"code":0,"data":{"version":3,"datalist":[]}})").setGated());
    const SignalRecorder facadeSignals(m_facade.get());
    m_facade->getCloudEmotionList(QStringLiteral("1"));
    m_facade->getCloudPromotionEmotionList(QStringLiteral("1"));
    // Two replies held at the same time prove that both loads are in flight together before either
    // is answered.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.gateHeld(), 2, 30000);
    m_service.releaseGate();
    QTRY_COMPARE_WITH_TIMEOUT(facadeSignals.count(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(onlyManagerLeft(), 30000);

    // One signal of each name; together with the total of two above, this leaves no room for
    // another signal.
    QCOMPARE(facadeSignals.count("signal_getCloudEmotionListFinished"), 1);
    QCOMPARE(facadeSignals.count("signal_getCloudPromotionEmotionListFinished"), 1);
    for (const SignalRecorder::Emission &emission : facadeSignals.emissions()) {
        // The answers may arrive in either order once the gate opens, so the expected version is
        // chosen by the signal's name and not by its position.
        const bool isCloud = emission.name == QLatin1String("signal_getCloudEmotionListFinished");
        QCOMPARE(emission.arguments.at(0), QVariant(true));
        // The version is the fourth value and arrives as text, although it is a number in the
        // reply.
        QCOMPARE(emission.arguments.at(3), QVariant(isCloud ? "7" : "3"));
    }
}

// The authority error and the black list name no operation: one listener
// hears them for every colleague-circle call in flight, each with its own
// request-type number where the signal carries one.
void TestFacadeRelay::sharedNoticesReachEveryListener()
{
    // Two routes answer with HTTP 490, which must come out as the authority error.
    for (const QString &url : { getUrlCenterStatusUpdate(), getUrlCenterStatusShowById() })
        scriptGated(url, FakeReply().setStatus(490));
    // Two other routes answer normally but with the code 1024, which must come out as the
    // black-list signal.
    for (const QString &url :
         { getUrlCenterStatusHomeTimeline(), getUrlCenterStatusGetSquareStatus() })
        scriptGated(url, FakeReply::json(R"({"code":1024})"));
    const SignalRecorder facadeSignals(m_facade.get());
    // The four calls use the request types 0 to 3, so a number in a signal points to exactly one
    // call.
    m_facade->publishDynamic(DynamicRequestData(), 0);
    m_facade->getDynamicById(post("s1", "u1"), 1);
    m_facade->getHomeTimeline(DynamicRequestData(), false, 2);
    m_facade->getSquareList(DynamicRequestData(), false, 3);
    // Waits until the four requests are held, so they are all open when the answers are released
    // together.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.gateHeld(), 4, 30000);
    m_service.releaseGate();
    QTRY_COMPARE_WITH_TIMEOUT(facadeSignals.count(), 4, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(onlyManagerLeft(), 30000);

    // Two and two make up the four signals counted above, so no operation has sent its own result
    // besides the shared notice.
    QCOMPARE(facadeSignals.count("signal_UserAuthorityError"), 2);
    QCOMPARE(facadeSignals.count("signal_inblack"), 2);
    // Collects the request types of the black-list signals, as the order in which they arrive is
    // not fixed.
    QList<int> blackListed;
    for (const SignalRecorder::Emission &emission : facadeSignals.emissions()) {
        // The counts above leave the authority error as the one other name, so the else branch can
        // expect its value, the text "490", without asking for the name again.
        if (emission.name == QLatin1String("signal_inblack"))
            blackListed.append(emission.arguments.first().toInt());
        else
            QCOMPARE(emission.arguments.first(), QVariant("490"));
    }
    // Sorting removes the influence of the arrival order before the comparison.
    std::sort(blackListed.begin(), blackListed.end());
    // 2 belongs to getHomeTimeline and 3 to getSquareList. A request type taken from another call,
    // or the same one twice, would fail here.
    QCOMPARE(blackListed, QList<int>({ 2, 3 }));
}

TOVANE_TEST_MAIN(TestFacadeRelay, QCoreApplication)
#include "tst_facade_relay.moc"
