#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "eventmanager.h"
#include "fakeservice.h"
#include "iplugin.h"
#include "maineventprocess.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dynamicvotecard.h"
#include "records/services/cschanneldata.h"
#include "settings/usersettingdata.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testenvironment.h"
#include "testmain.h"
#include "windowplacementcheck.h"

#include <QDataStream>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Gives the exact bytes a plug-in streams for a value, so replies are compared byte by byte. The
// type matters: qint32(42) becomes the four bytes 00 00 00 2A, while a bool takes one.
template<typename T> QByteArray written(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Sends `code` with a text to TalkCore and returns what came back.
QByteArray query(int code, const QString &first = QStringLiteral("request"))
{
    BaseEvent event(code, written(first), PLUGIN_ID_TALKCORE, PLUGIN_ID_MAIN);
    // The event is handled before dispatch() returns, and the answer replaces the request in its
    // payload. That makes three outcomes: the answer's bytes, nothing for an unanswered code, or
    // the untouched request for a silent one.
    EventManager::instance()->dispatch(&event);
    return event.payload;
}

// Shared by the fixtures and by the fake passport, so that one constant decides which logins
// succeed.
const char kPassword[] = "right-password";

// SignInPanel with a login section for `account`, and its "afterLogin" events.
void loadSignInPanel(const QString &caseName, const QJsonObject &login,
                     const QJsonArray &afterLogin = {})
{
    StandinBed::useFixture(caseName, { { "SignInPanel", QJsonObject { { "login", login },
                                                                      { "afterLogin", afterLogin } } } });
    StandinBed::makePluginsDir(caseName, { "SignInPanel.dll" });
    PluginManager::instance()->loadPlugin();
}

// The action text, such as "newlogin" or "relogin", is shown in the login window and decides
// whether an automatic login may start.
void askForLogin(const QString &action)
{
    BaseEvent event(4179, written(action), PLUGIN_ID_SIGNINPANEL, PLUGIN_ID_MAIN);
    EventManager::instance()->dispatch(&event);
}

// Looks the window up afresh on each call, because the plug-in owns it and can close it between
// two checks. Null means that there is none at the moment.
QWidget *loginWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("SignInPanelLoginWindow"))
            return widget;
    }
    return nullptr;
}

// Keeps the order of arrival, which the login tests compare as well as the codes themselves.
QList<int> codesOf(const QList<QJsonObject> &events)
{
    QList<int> codes;
    for (const QJsonObject &event : events)
        codes.append(event.value("code").toInt());
    return codes;
}

// A test that needs a fixture must set it before calling this.
void loadTalkCore(const QString &caseName)
{
    StandinBed::makePluginsDir(caseName, { "TalkCore.dll" });
    PluginManager::instance()->loadPlugin();
}

} // namespace

// The main window as a login panel sees it: a top-level object of this class
// name with the registration form's slot, reached by name.
class CMainWindowNew : public QWidget
{
    Q_OBJECT

public:
    // Counts the calls, so that a link which opens the form twice is noticed.
    int formsOpened = 0;

public slots:
    void slot_openEnterpriseRegisterForm() { ++formsOpened; }
};

// A stand-in in a process of its own records into TOVANE_STANDIN_RECORD.
TOVANE_CHILD_CASE(recordToFile)
{
    AppContext context;
    CommonFun::setAppContext(&context);
    // The parent passes the directory of the plug-ins as the first argument and the record folder
    // through the environment.
    PluginManager::setPluginsDirectory(args.value(0));
    PluginManager::instance()->loadPlugin();
    query(4157);
    BaseEvent notice(4992, QByteArray(), PLUGIN_ID_TALKCORE, PLUGIN_ID_MAIN, { 7 }, false, true);
    // The notice is marked async, so it is queued and outlives this call. A heap copy is handed
    // over, since the queue could not own the object on the stack.
    EventManager::instance()->dispatch(notice.clone());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // Unloaded while the context is still alive, as the context is a local of this function.
    PluginManager::instance()->unloadAll();
    return 0;
}

class TestStandinKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void replies_data();
    void replies();
    void repliesByFirstString_data();
    void repliesByFirstString();
    void textReplies_data();
    void textReplies();
    void recordRepliesCarryShownFields();
    void replyReplacedWhileLoaded();
    void badFixtureReadsAsEmpty_data();
    void badFixtureReadsAsEmpty();
    void panelMadeOnce();
    void panelTakenByAWindow();
    void recordsOfAChildProcess();
    void login_data();
    void login();
    void loginKeepsNoPassword();
    void reloginUsesTheNamedAccount_data();
    void reloginUsesTheNamedAccount();
    void registerLinkReachesTheMainWindow();
    void wizardLinksPostTheirEvents();
    void voteStrips();
    void panelTitleButtons();
    void settingsWindow();

private:
    // CommonFun and the plug-ins reach it by address, so it is a member that lasts for the whole
    // run.
    AppContext m_context;
    // Receives the cookies and the auth id of a login. They stay after the test, which is why the
    // login tests clear it.
    CPassportLoginServer m_passport;
    FakeService m_service;
};

void TestStandinKit::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_context.setPassportLoginServer(&m_passport);
    // The service has to be running before its proxy settings are exported and before a plug-in
    // sends its first request.
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    // Makes Qt take its proxy from the system configuration, so that requests for the passport's
    // host reach the fake service instead of the network.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The passport answers the test password only, naming the user by the
    // login name asked for.
    m_service.setResponder("passport.prd.tovane.test", "/ids/login", [](const FakeRequest &request) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        if (form.queryItemValue("password") != QLatin1String(kPassword))
            return FakeReply::json(R"({"code":"1","msg":"wrong password"})");
        const QByteArray userId = form.queryItemValue("loginName").toUtf8();
        // For the login name "u2" the pieces join to
        // {"code":"0","data":{"userId":"u2","imAuthId":"auth-1"}}. The two cookies are what a
        // login test later reads back as "tgc-1" and "rm-1".
        return FakeReply::json(R"({"code":"0","data":{"userId":")" + userId
                               + R"(","imAuthId":"auth-1"}})")
            .addCookie("IMTGC=tgc-1; Path=/; HttpOnly")
            .addCookie("im_ids_r_me=rm-1; Path=/");
    });
}

// Runs after each row, also after a failed one, so fixtures and plug-ins do not carry over to the
// next.
void TestStandinKit::cleanup()
{
    StandinBed::reset();
}

void TestStandinKit::replies_data()
{
    QTest::addColumn<QJsonObject>("talkCore");
    QTest::addColumn<QByteArray>("payload");

    // Puts a reply under code 4339 in the shape that the fixture's "replies" section needs.
    auto answer = [](const QJsonObject &reply) {
        return QJsonObject { { "replies", QJsonObject { { "4339", reply } } } };
    };
    QTest::newRow("int") << answer({ { "int", 42 } }) << written(qint32(42));
    QTest::newRow("bool") << answer({ { "bool", true } }) << written(true);
    QTest::newRow("string") << answer({ { "string", "hello" } }) << written(QString("hello"));
    QTest::newRow("string list") << answer({ { "stringList", QJsonArray { "a", "b" } } })
                                 << written(QStringList { "a", "b" });
    // Written as text because JSON numbers are held as doubles here: 9007199254740993 is 2^53 + 1
    // and would be rounded to 9007199254740992.
    QTest::newRow("64-bit value") << answer({ { "int64", "9007199254740993" } })
                                  << written(qint64(9007199254740993LL));
    // The fixture holds the bytes in Base64; they must come back bare, without the length that
    // streaming a QByteArray would put in front.
    QTest::newRow("raw bytes") << answer(
        { { "bytes", QString(QByteArray("\x01\x02").toBase64()) } })
                               << QByteArray("\x01\x02");
    // A plug-in without a section still empties the payload, so the asker does not read its own
    // request as an answer.
    QTest::newRow("unanswered") << QJsonObject() << QByteArray();
    // A silent code is the exception: the request text stays in the payload as it was sent.
    QTest::newRow("silent") << QJsonObject { { "silent", QJsonArray { 4339 } } }
                            << written(QString("request"));
}

void TestStandinKit::replies()
{
    QFETCH(QJsonObject, talkCore);
    QFETCH(QByteArray, payload);
    StandinBed::useFixture("replies", { { "TalkCore", talkCore } });
    loadTalkCore(QTest::currentDataTag());
    QCOMPARE(query(4339), payload);
    // Another code is never answered, and leaves with an empty payload.
    if (!talkCore.contains("silent"))
        QCOMPARE(query(4340), QByteArray());
}

void TestStandinKit::repliesByFirstString_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("payload");

    // The first text of the request picks one of these replies; keys stand for that text, values
    // are ordinary replies.
    const QJsonObject choices { { "u1", QJsonObject { { "int", 3 } } },
                                { "u2", QJsonObject { { "int", 0 } } } };
    // A reply next to "byFirstString" is the default for texts that are not listed.
    const QJsonObject withDefault { { "byFirstString", choices }, { "int", 7 } };
    const QJsonObject withoutDefault { { "byFirstString", choices } };
    QTest::newRow("chosen") << withDefault << "u1" << written(qint32(3));
    // A chosen 0 must win over the default 7, so a zero answer may not be taken for a missing one.
    QTest::newRow("chosen zero") << withDefault << "u2" << written(qint32(0));
    QTest::newRow("other takes the default") << withDefault << "u3" << written(qint32(7));
    // With neither a match nor a default, the code counts as unanswered and the payload is empty.
    QTest::newRow("other without default") << withoutDefault << "u3" << QByteArray();
    QTest::newRow("chosen without default") << withoutDefault << "u1" << written(qint32(3));
}

void TestStandinKit::repliesByFirstString()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, first);
    QFETCH(QByteArray, payload);
    StandinBed::useFixture("chosen", { { "TalkCore", QJsonObject { { "replies",
                                                                     QJsonObject { { "4255", reply } } } } } });
    loadTalkCore(QTest::currentDataTag());
    QCOMPARE(query(4255, first), payload);
}

// A chat plug-in's digest of a rendered message, and the text handed back.
void TestStandinKit::textReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");

    // Tags go and entities are decoded. The two non-breaking spaces after the ampersand stay two
    // blanks, while the paragraph breaks and the empty paragraph before "d" shrink to one space.
    QTest::newRow("plain text of paragraphs")
        << "plainText" << "<p><span style=\"color:#ff0000;\">a &lt;b&gt; &amp;&nbsp;&nbsp;c</span></p>\n"
                          "<p><br/></p>\n<p><span>d</span></p>\n"
        << "a <b> &  c d";
    // The link yields the text it shows, not its href, and the picture yields nothing.
    QTest::newRow("plain text of a link and a picture")
        << "plainText"
        << "<span><a href='web://urllink//http://a.test' style=\"\">http://a.test</a></span>"
           "<img src=\"file:///x.png\" name=\"x\"/>"
        << "http://a.test";
    // Blanks at both ends are cut off and the line break becomes one space.
    QTest::newRow("plain text of plain text") << "plainText" << "  it's\nsaid  " << "it's said";
    // Echo hands the text back unchanged, including the tags, the entity and the final line break.
    QTest::newRow("echo") << "echo" << "<p>x &amp; y</p>\n" << "<p>x &amp; y</p>\n";
    // An empty text comes back as a streamed empty string, which is different from the empty
    // payload of an unanswered code.
    QTest::newRow("echo of nothing") << "echo" << "" << "";
}

void TestStandinKit::textReplies()
{
    QFETCH(QString, kind);
    QFETCH(QString, request);
    QFETCH(QString, answer);
    // The kind itself is the key of the reply, as in "plainText": true, so one table serves both
    // kinds.
    StandinBed::useFixture("text", { { "TalkCore", QJsonObject { { "replies",
                                                                   QJsonObject { { "4260", QJsonObject { { kind, true } } } } } } } });
    loadTalkCore(QTest::currentDataTag());
    QCOMPARE(query(4260, request), written(answer));
}

namespace {

// The record a query reply addresses; the caller frees it, as the query does.
template<typename T> T takeRecord(const QByteArray &payload)
{
    QDataStream in(payload);
    qint64 address = 0;
    in >> address;
    // The caller must name the type that the reply really has, since nothing in the payload tells
    // it and the delete below goes through this type.
    T *record = reinterpret_cast<T *>(quintptr(address));
    // An empty payload leaves the address at 0. The default record then makes the field
    // comparisons fail instead of crashing the test.
    if (!record)
        return T();
    // Copied before the delete, so the test can go on reading the fields after the heap record is
    // gone.
    T copy = *record;
    delete record;
    return copy;
}

} // namespace

void TestStandinKit::recordRepliesCarryShownFields()
{
    // The fields form one flat list in the fixture, but land in two places: jid and mysetname in
    // the contact, the other five in its card.
    const QJsonObject friendReply {
        { "record", "FriendData" },
        { "fields",
          QJsonObject { { "jid", "u1" }, { "mysetname", "Remark" }, { "nickName", "Nick" },
                        { "employeeCode", "E7" }, { "mobile", "138" }, { "photoPath", "/h.png" },
                        { "version", 5 } } }
    };
    // The list fields have different lengths and contents, so a mix-up between subOwners,
    // roomList1 and roomList2 would show.
    const QJsonObject mucReply { { "record", "MucData" },
                                 { "fields", QJsonObject { { "roomName", "Room" },
                                                           { "roomRemarks", "Ours" },
                                                           { "headImage", "/g.png" },
                                                           { "ownerJid", "owner" },
                                                           { "managerJid", "manager" },
                                                           { "isChatDisable", true },
                                                           { "subOwners", QJsonArray { "s1" } },
                                                           { "roomList1", QJsonArray { "m1" } },
                                                           { "roomList2", QJsonArray { "e1", "e2" } } } } };
    const QJsonObject channelReply {
        { "record", "CSChannelData" },
        { "fields", QJsonObject { { "channelName", "Help" }, { "photoName", "p.png" } } }
    };
    // 4157 answers by the first text and has no default, so asking for "u2" gets nothing. 4422 and
    // 4799 answer whatever text is sent.
    StandinBed::useFixture("records", { { "TalkCore", QJsonObject { { "replies", QJsonObject {
        { "4157", QJsonObject { { "byFirstString", QJsonObject { { "u1", friendReply } } } } },
        { "4422", mucReply }, { "4799", channelReply } } } } } });
    loadTalkCore("records");

    const FriendData contact = takeRecord<FriendData>(query(4157, "u1"));
    QCOMPARE(contact.jid, QString("u1"));
    QCOMPARE(contact.mysetname, QString("Remark"));
    QCOMPARE(contact.card.nickName, QString("Nick"));
    QCOMPARE(contact.card.employeeCode, QString("E7"));
    QCOMPARE(contact.card.mobile, QString("138"));
    QCOMPARE(contact.card.photoPath, QString("/h.png"));
    QCOMPARE(contact.card.version, 5);
    // Another id is not answered.
    QCOMPARE(query(4157, "u2"), QByteArray());

    const MucData group = takeRecord<MucData>(query(4422));
    QCOMPARE(group.roomName, QString("Room"));
    QCOMPARE(group.roomRemarks, QString("Ours"));
    QCOMPARE(group.headImage, QString("/g.png"));
    QCOMPARE(group.ownerJid, QString("owner"));
    QCOMPARE(group.managerJid, QString("manager"));
    QVERIFY(group.isChatDisable);
    QCOMPARE(group.subOwners, QStringList { "s1" });
    QCOMPARE(group.roomList1, QStringList { "m1" });
    QCOMPARE(group.roomList2, (QStringList { "e1", "e2" }));
    const CSChannelData channel = takeRecord<CSChannelData>(query(4799));
    QCOMPARE(channel.channelName, QString("Help"));
    QCOMPARE(channel.photoName, QString("p.png"));
}

// Replies can be changed through the probe without reloading the plug-in; each step checks the
// answer that the next query gets.
void TestStandinKit::replyReplacedWhileLoaded()
{
    StandinBed::useFixture("replace", { { "TalkCore", QJsonObject { { "replies",
        QJsonObject { { "4255", QJsonObject { { "int", 2 } } } } } } } });
    loadTalkCore("replace");
    StandinProbe *probe = StandinBed::probe("TalkCore");
    QVERIFY(probe);
    // Confirms the fixture's reply first, so that the later 0 is known to come from the
    // replacement.
    QCOMPARE(query(4255), written(qint32(2)));

    QVERIFY(probe->setReply(4255, QJsonObject { { "int", 0 } }));
    QCOMPARE(query(4255), written(qint32(0)));
    // 4339 had no reply in the fixture, so this adds one where the call above replaced one.
    QVERIFY(probe->setReply(4339, QJsonObject { { "bool", true } }));
    QCOMPARE(query(4339), written(true));

    // A malformed reply changes nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("standin TalkCore: reply 4255 not replaced"));
    // An unknown record name is refused with false and a warning. The query after it still gets
    // the 0 set earlier, not the fixture's 2.
    QVERIFY(!probe->setReply(4255, QJsonObject { { "record", "Nope" } }));
    QCOMPARE(query(4255), written(qint32(0)));

    // An empty reply removes it.
    QVERIFY(probe->setReply(4255, QJsonObject()));
    QCOMPARE(query(4255), QByteArray());
}

// One bad entry makes the whole section read as empty, rather than just the entry being skipped.
void TestStandinKit::badFixtureReadsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("{ \"TalkCore\": ");
    QTest::newRow("section not an object") << QByteArray(R"({"TalkCore": 5})");
    QTest::newRow("reply not an object") << QByteArray(R"({"TalkCore": {"replies": {"4339": 1}}})");
    QTest::newRow("code not a number")
        << QByteArray(R"({"TalkCore": {"replies": {"x": {"int": 1}}}})");
    QTest::newRow("unknown record")
        << QByteArray(R"({"TalkCore": {"replies": {"4339": {"record": "Nope"}}}})");
    QTest::newRow("choices not an object")
        << QByteArray(R"({"TalkCore": {"replies": {"4339": {"byFirstString": 1}}}})");
    QTest::newRow("choice names an unknown record") << QByteArray(
        R"({"TalkCore": {"replies": {"4339": {"byFirstString": {"u1": {"record": "Nope"}}}}}})");
    // The reply for 4339 is well formed here and must still be dropped, because the pluginId
    // beside it is not a text.
    QTest::newRow("pluginId not a text")
        << QByteArray(R"({"TalkCore": {"pluginId": 1, "replies": {"4339": {"int": 1}}}})");
}

void TestStandinKit::badFixtureReadsAsEmpty()
{
    QFETCH(QByteArray, text);
    // Written by hand, because useFixture() takes JSON objects and could not produce the broken
    // text of the first row.
    const QString path = TestSupport::makeCaseDir("bad-fixture") + "/fixture.json";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(path));
    // Announced before loading, as the warning comes while the fixture is read. Qt Test also fails
    // the row if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("standin TalkCore: bad fixture .*read as empty"));
    loadTalkCore(QTest::currentDataTag());
    // A bad fixture must not keep the plug-in from loading; it is there and answers nothing.
    QVERIFY(PluginManager::instance()->isLoaded(PLUGIN_ID_TALKCORE));
    QCOMPARE(query(4339), QByteArray());
}

void TestStandinKit::panelMadeOnce()
{
    loadTalkCore("panel");
    IPlugin *plugin = PluginManager::instance()->getPlugin(PLUGIN_ID_TALKCORE);
    // Made without a parent, so the plug-in still owns the panel and has to delete it when it is
    // unloaded.
    QWidget *panel = plugin->createWidget(nullptr);
    QVERIFY(panel);
    // A second call must return the same widget; a new one would leave two panels for one plug-in.
    QCOMPARE(plugin->createWidget(nullptr), panel);
    auto *label = qobject_cast<QLabel *>(panel);
    QVERIFY(label);
    QCOMPARE(label->text(), QString("TalkCore"));
    // Untaken, it goes with the plug-in.
    QPointer<QWidget> watch(panel);
    PluginManager::instance()->unloadAll();
    QVERIFY(!watch);
}

void TestStandinKit::panelTakenByAWindow()
{
    loadTalkCore("taken");
    IPlugin *plugin = PluginManager::instance()->getPlugin(PLUGIN_ID_TALKCORE);
    QPointer<QWidget> panel = plugin->createWidget(nullptr);
    {
        QWidget window;
        // Taking the panel into a window hands it to Qt's parent and child rule: when the window
        // ends with this block, its child is deleted with it.
        panel->setParent(&window);
    }
    QVERIFY(!panel);
    // The window deleted it; the plug-in must not delete it again.
    PluginManager::instance()->unloadAll();

    // And a window that outlives the plug-in keeps its panel.
    loadTalkCore("kept");
    // Fetched again, because the earlier pointer belonged to the plug-in that unloadAll() removed.
    plugin = PluginManager::instance()->getPlugin(PLUGIN_ID_TALKCORE);
    QWidget window;
    panel = plugin->createWidget(&window);
    PluginManager::instance()->unloadAll();
    // Here the window is still alive, so unloading must leave the panel alone; the window deletes
    // it at the end of the function.
    QVERIFY(panel);
    QCOMPARE(panel->parent(), &window);
}

void TestStandinKit::recordsOfAChildProcess()
{
    const QString dir = StandinBed::makePluginsDir("child", { "TalkCore.dll" });
    const QString records = TestSupport::makeCaseDir("records");
    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(records));
    const TestSupport::ChildResult result = TestSupport::runChild("recordToFile", { dir });
    qunsetenv("TOVANE_STANDIN_RECORD");
    QCOMPARE(result.exitCode, 0);

    const QList<QJsonObject> events = BusRecorder::readRecordFile(records + "/TalkCore.jsonl");
    // One entry for the query and one for the notice; a posted event that was recorded twice would
    // make three.
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value("code").toInt(), 4157);
    QCOMPARE(events.at(0).value("args").toArray().at(0).toObject().value("value").toString(),
             QString("request"));
    // The child runs without a fixture, so the query goes unanswered and its recorded reply is
    // empty.
    QCOMPARE(events.at(0).value("reply").toString(), QString());
    QCOMPARE(events.at(1).value("code").toInt(), 4992);
    QCOMPARE(events.at(1).value("async").toBool(), true);
    QCOMPARE(events.at(1).value("flag").toBool(), false);
    // The value sent as the number 7 is recorded as the text "7".
    QCOMPARE(events.at(1).value("values").toArray(), QJsonArray { "7" });
    QCOMPARE(events.at(1).value("receiver").toString(), QString("TalkCore"));
}

// The login window: by its button, or at once with "auto" for a new login only;
// a success hands over the passport cookies, the user and the profile, closes
// the window and posts the login's events in order, then "afterLogin"; a wrong
// password shows the service's reason and posts nothing.
void TestStandinKit::login_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");

    QTest::newRow("button") << false << "newlogin" << kPassword << "";
    QTest::newRow("auto") << true << "newlogin" << kPassword << "";
    // "auto" applies to a new login alone, so this row has to click the button like the first one.
    QTest::newRow("auto waits on a relogin") << true << "relogin" << kPassword << "";
    QTest::newRow("wrong password") << false << "newlogin" << "guess" << "wrong password";
}

void TestStandinKit::login()
{
    QFETCH(bool, autoLogin);
    QFETCH(QString, action);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    // The request counts below are absolute, so requests from earlier rows must be gone.
    m_service.clearLog();
    m_passport.clear();
    BusRecorder recorder;
    // The recorder takes the main program's place, so the login's events are collected here in the
    // order they arrive.
    recorder.standInForMain({});
    // Account and user id differ on purpose: "acc" is shown in the window, "u1" is the expected
    // user. The name holds a tag, to check that it is kept as plain text.
    const QJsonObject login { { "account", "acc" },     { "password", password },
                              { "userId", "u1" },       { "company", "C1" },
                              { "name", "<b>Ann" },     { "mobile", "13800000000" },
                              { "showType", 2 },        { "auto", autoLogin },
                              { "switches", QJsonObject { { "19", "1" } } } };
    const QJsonArray afterLogin { QJsonObject {
        { "code", 4803 }, { "payload", QJsonArray { QJsonObject { { "string", "Android" } } } } } };
    // The user's settings as the program holds them before a login: where
    // the users' files go.
    QTemporaryDir files;
    // Set before the login, because the login opens the user's databases below this folder.
    UserSettingData::instance()->strMsgFilePath = files.path();
    m_context.setUserSettings(UserSettingData::instance());
    loadSignInPanel(QTest::currentDataTag(), login, afterLogin);
    askForLogin(action);
    QTRY_VERIFY(loginWindow() && loginWindow()->isVisible());
    // Before a login there is no main window: the panel opens on the screen's centre.
    QCOMPARE(TestSupport::placementFault(loginWindow(), nullptr), QString());
    QCOMPARE(loginWindow()->findChild<QLabel *>("SignInPanelLoginText")->text(),
             action + "\nacc");
    if (!reason.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "standin SignInPanel: login failed: wrong password");
    // False for "auto" with "newlogin" alone: with auto and "relogin" the second half is true, and
    // the click is needed.
    const bool clicks = !autoLogin || action != QLatin1String("newlogin");
    if (clicks) {
        // Shows that nothing was sent before the click, so the single request counted afterwards
        // belongs to it.
        QCOMPARE(m_service.requests("passport.prd.tovane.test", "/ids/login").size(), 0);
        loginWindow()->findChild<QPushButton *>("SignInPanelLoginButton")->click();
    }
    QTRY_COMPARE(m_service.requests("passport.prd.tovane.test", "/ids/login").size(), 1);

    if (!reason.isEmpty()) {
        QTRY_COMPARE(loginWindow()->findChild<QLabel *>("SignInPanelLoginReason")->text(), reason);
        QVERIFY(loginWindow()->isVisible());
        // Gives events that were posted by mistake the chance to arrive before the count is
        // compared with 0.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.events().size(), 0);
        QVERIFY(m_passport.getAuthId().isEmpty());
        QVERIFY(!m_context.getLoginUserInfo());
        QVERIFY(!DB::getBasicInfoDB().isOpen());
        // This path returns early and so undoes its own changes; the settings go back to null as
        // at the end of a successful login.
        PluginManager::instance()->unloadAll();
        m_context.setUserSettings(nullptr);
        return;
    }
    // Eight events belong to the login itself; the ninth is 4803 from "afterLogin", which must
    // come last.
    QVERIFY(recorder.waitForCount(9));
    QCOMPARE(codesOf(recorder.events()),
             (QList<int> { 4174, 4600, 4212, 4177, 4134, 4121, 4683, 4198, 4803 }));
    const QJsonObject config = recorder.events().at(0);
    QCOMPARE(config.value("args").toArray().at(0).toObject().value("fields").toObject()
                 .value("accountName").toString(), QString("acc"));
    // The heap record went to the main program and was freed there, once.
    QCOMPARE(config.value("freed").toArray().size(), 1);
    // The fourth event, 4177, carries the fixture's showType of 2.
    QCOMPARE(recorder.events().at(3).value("args").toArray().at(0).toObject().value("value")
                 .toVariant().toInt(), 2);
    QCOMPARE(m_passport.getAuthId(), QString("auth-1"));
    QCOMPARE(m_passport.getTGC(), QString("tgc-1"));
    QCOMPARE(m_passport.getRemCookie(), QString("rm-1"));
    QVERIFY(m_context.getLoginUserInfo());
    // The expected id is the fixture's "userId", not its account "acc".
    QCOMPARE(CommonFun::getCurrentUserId(), QString("u1"));
    QCOMPARE(CommonFun::getMyFriendData().card.nickName, QString("<b>Ann"));
    QCOMPARE(CommonFun::getMyFriendData().card.companyCode, QString("C1"));
    // The user's databases are open for the whole program, in the user's folder.
    QVERIFY(DB::getBasicInfoDB().isOpen());
    // The path is the settings folder, then the user id, then the file name, so two users'
    // databases do not meet.
    QCOMPARE(QFileInfo(DB::getBasicInfoDB().databaseName()).absoluteFilePath(),
             QFileInfo(files.path() + "/u1/basicInfo.db").absoluteFilePath());
    // Closed before the temporary folder is removed on leaving the function, since the open files
    // lie inside it.
    DB::closeAllDatabases();
    m_context.setUserSettings(nullptr);
    // The window closed without ending the program.
    QTRY_VERIFY(!loginWindow());
    PluginManager::instance()->unloadAll();
    // Unloading the panel also withdraws the user it handed to the context, so no pointer to it
    // remains there.
    QVERIFY(!m_context.getLoginUserInfo());
    m_passport.clear();
}

// A relogin names the account the new copy logs in with: switching enterprise
// (4206) its company code, the chosen user id and the checked password; after
// an enterprise registration (4205) the phone number and the new password.
// The login uses them, not the fixture's account, and the service's answer
// names the user.
void TestStandinKit::reloginUsesTheNamedAccount_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("company");

    // Joining separately streamed texts gives the same bytes as one stream, because each text
    // carries its own length and there is no header. The order is company, user id, password.
    const QByteArray switched = written(QStringLiteral("KEJT")) + written(QStringLiteral("u2"))
        + written(QString(kPassword));
    // This payload names no company, which is why the row expects the fixture's "C1".
    const QByteArray registered = written(QStringLiteral("13900000009")) + written(QString(kPassword));
    QTest::newRow("enterprise switch") << 4206 << switched << "reloginAfterChangeMultiCompany"
                                       << "u2" << "KEJT";
    QTest::newRow("after registration") << 4205 << registered << "reloginAfterEnterpriseRegister"
                                        << "13900000009" << "C1";
}

void TestStandinKit::reloginUsesTheNamedAccount()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QString, action);
    QFETCH(QString, account);
    QFETCH(QString, company);
    m_service.clearLog();
    m_passport.clear();
    BusRecorder recorder;
    recorder.standInForMain({});
    // The fixture's own account would be refused: only the relogin's logs in.
    const QJsonObject login { { "account", "acc" }, { "password", "fixture-password" },
                              { "userId", "u1" },   { "company", "C1" },
                              { "name", "Ann" },    { "auto", true } };
    QTemporaryDir files;
    UserSettingData::instance()->strMsgFilePath = files.path();
    m_context.setUserSettings(UserSettingData::instance());
    loadSignInPanel(QTest::currentDataTag(), login);
    BaseEvent request(code, payload, PLUGIN_ID_SIGNINPANEL, PLUGIN_ID_MAIN);
    EventManager::instance()->dispatch(&request);
    QTRY_VERIFY(loginWindow() && loginWindow()->isVisible());
    // The account shown is the one from the event, "u2" or the phone number, not the fixture's
    // "acc".
    QCOMPARE(loginWindow()->findChild<QLabel *>("SignInPanelLoginText")->text(),
             action + "\n" + account);
    loginWindow()->findChild<QPushButton *>("SignInPanelLoginButton")->click();
    QTRY_COMPARE(m_service.requests("passport.prd.tovane.test", "/ids/login").size(), 1);
    // Reads the form that really reached the service, to check the login name that was sent and
    // not just the one displayed.
    const QUrlQuery form(QString::fromUtf8(
        m_service.requests("passport.prd.tovane.test", "/ids/login").at(0).body));
    QCOMPARE(form.queryItemValue("loginName"), account);
    // Eight events instead of nine, because this fixture has no "afterLogin".
    QVERIFY(recorder.waitForCount(8));
    // The fake passport answers with the login name as the user id, so the current user must equal
    // the account and not the fixture's "u1".
    QCOMPARE(CommonFun::getCurrentUserId(), account);
    QCOMPARE(m_context.getLoginUserInfo()->companyCode, company);
    QCOMPARE(CommonFun::getMyFriendData().card.companyCode, company);
    // The database files lie in the temporary folder, so they are closed before it goes.
    DB::closeAllDatabases();
    m_context.setUserSettings(nullptr);
    QTRY_VERIFY(!loginWindow());
    PluginManager::instance()->unloadAll();
    m_passport.clear();
}

// The login window's register link opens the main window's registration
// form by name; before the main window exists it asks the main program its
// not-logged-in question (4464), whose answer brings the window up.
void TestStandinKit::registerLinkReachesTheMainWindow()
{
    BusRecorder recorder;
    recorder.standInForMain({});
    loadSignInPanel("registerLink", { { "account", "acc" }, { "password", kPassword } });
    askForLogin("newlogin");
    QTRY_VERIFY(loginWindow() && loginWindow()->isVisible());
    auto *link = loginWindow()->findChild<QLabel *>("SignInPanelRegisterLink");
    QVERIFY(link);

    QTest::ignoreMessage(QtWarningMsg,
                         "standin SignInPanel: no main window to open the enterprise registration");
    // The label's signal is raised directly, which spares the test from finding the link's place
    // on the screen.
    emit link->linkActivated(QStringLiteral("register"));
    QVERIFY(recorder.waitForCount(1));
    QCOMPARE(codesOf(recorder.events()), QList<int> { 4464 });
    // Lets a second, unwanted event arrive, so that the count of 1 checked at the end means
    // something.
    QCoreApplication::processEvents();

    // Exists from here on, so the same link must now find it and open the form instead of posting
    // 4464 again.
    CMainWindowNew mainWindow;
    emit link->linkActivated(QStringLiteral("register"));
    QTRY_COMPARE(mainWindow.formsOpened, 1);
    QCOMPARE(recorder.events().size(), 1);
    QVERIFY(loginWindow()->isVisible());
    PluginManager::instance()->unloadAll();
}

// The enterprise wizard's links post 4907 (create) and 4908 (join) to the
// main program without a payload, and leave the login window open.
void TestStandinKit::wizardLinksPostTheirEvents()
{
    BusRecorder recorder;
    recorder.standInForMain({});
    loadSignInPanel("wizardLinks", { { "account", "acc" }, { "password", kPassword } });
    askForLogin("newlogin");
    QTRY_VERIFY(loginWindow() && loginWindow()->isVisible());
    auto *links = loginWindow()->findChild<QLabel *>("SignInPanelWizardLinks");
    QVERIFY(links);
    // The link targets are the event codes themselves, so the text passed on activation says which
    // event to post.
    QVERIFY(links->text().contains("href=\"4907\""));
    QVERIFY(links->text().contains("href=\"4908\""));

    emit links->linkActivated(QStringLiteral("4907"));
    emit links->linkActivated(QStringLiteral("4908"));
    // An unknown target must be ignored. It comes last and the queue is processed before the codes
    // are compared, so an event from it would be seen.
    emit links->linkActivated(QStringLiteral("elsewhere"));
    QVERIFY(recorder.waitForCount(2));
    QCoreApplication::processEvents();
    QCOMPARE(codesOf(recorder.events()), (QList<int> { 4907, 4908 }));
    for (const QJsonObject &event : recorder.events())
        QCOMPARE(event.value("payload").toString(), QString());
    QVERIFY(loginWindow()->isVisible());
    PluginManager::instance()->unloadAll();
}

// The test password reaches the service only: neither the record files nor
// any event carries it.
void TestStandinKit::loginKeepsNoPassword()
{
    const QString records = TestSupport::makeCaseDir("loginRecords");
    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(records));
    BusRecorder recorder;
    recorder.standInForMain({});
    loadSignInPanel("noPassword", { { "account", "acc" }, { "password", kPassword },
                                    { "userId", "u1" }, { "auto", true } });
    askForLogin("newlogin");
    QVERIFY(recorder.waitForCount(8));
    qunsetenv("TOVANE_STANDIN_RECORD");
    // This local buffer hides the helper function of the same name within the rest of the test.
    QByteArray written;
    QDirIterator files(records, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        written += file.readAll();
    }
    // Proves that the login request was recorded at all; with empty files the next check would
    // pass without meaning anything.
    QVERIFY(written.contains("4179"));
    QVERIFY(!written.contains(kPassword));
    // The recorder keeps its own copies of the events, so they are searched as well as the files.
    for (const QJsonObject &event : recorder.events())
        QVERIFY(!QJsonDocument(event).toJson().contains(kPassword));
    PluginManager::instance()->unloadAll();
    m_passport.clear();
}

// The chat and feed panels' vote strips: the fixture's cards, the buttons'
// events to the main program, and the cards the main program announces.
void TestStandinKit::voteStrips()
{
    // One vote is present from the start in the chat panel. The feed panel's empty section still
    // switches its vote strip on, without cards.
    StandinBed::useFixture(
        "votestrip",
        { { "TalkPanel",
            QJsonObject { { "chatId", "room-7" },
                          { "votes", QJsonArray { QJsonObject { { "id", "v1" },
                                                                { "title", "Lunch" },
                                                                { "launcher", "Ann" } } } } } },
          { "FeedPanel", QJsonObject {} } });
    StandinBed::makePluginsDir("votestrip", { "TalkPanel.dll", "FeedPanel.dll" });
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("FeedPanel.dll"));
    QList<QPair<int, QByteArray>> toMain;
    // Returning true marks the event as handled, so the main program's own handling does not act
    // on the clicks.
    EventManager::instance()->setMainEventHook([&toMain](BaseEvent *event) {
        toMain.append({ event->code, event->payload });
        return true;
    });
    QWidget *chat = PluginManager::instance()->getPlugin(PLUGIN_ID_TALKPANEL)->createWidget(nullptr);
    QWidget *feed = PluginManager::instance()->getPlugin(PLUGIN_ID_FEEDPANEL)->createWidget(nullptr);
    auto button = [](QWidget *panel, const QString &name) {
        return panel->findChild<QPushButton *>(name);
    };
    QVERIFY(button(chat, "voteCard_v1"));
    QCOMPARE(button(chat, "voteCard_v1")->text(), QStringLiteral("Lunch · Ann"));
    // The button for the vote centre belongs to the chat strip; the feed strip has just the launch
    // button and its cards.
    QVERIFY(!button(feed, "voteCentreButton"));

    button(chat, "voteLaunchButton")->click();
    button(chat, "voteCentreButton")->click();
    button(chat, "voteCard_v1")->click();
    button(feed, "voteLaunchButton")->click();
    // The buttons post their events, so nothing is in the list until the queue has been worked
    // off.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // The hook writes to a local list, so it is removed before the checks that could leave the
    // function.
    EventManager::instance()->setMainEventHook({});
    QCOMPARE(toMain.size(), 4);
    QCOMPARE(toMain[0].first, 4709);
    QCOMPARE(toMain[0].second, written(QStringLiteral("room-7")));
    QCOMPARE(toMain[1], qMakePair(4713, QByteArray()));
    // Clicking a card sends the vote's id and then its title, in this order.
    QByteArray opened;
    {
        QDataStream out(&opened, QIODevice::WriteOnly);
        out << QStringLiteral("v1") << QStringLiteral("Lunch");
    }
    QCOMPARE(toMain[2], qMakePair(4712, opened));
    QCOMPARE(toMain[3], qMakePair(4708, QByteArray()));

    // The two card types order their members differently: here the title is third and the id
    // fourth, while in the DynamicVoteCard below the id comes first and the title second.
    ChatVoteCard chatCard { QStringLiteral("u2"), QStringLiteral("Bo"), QStringLiteral("Tea"),
                            QStringLiteral("v2"), false };
    // The room must be the fixture's chatId, "room-7", for the card to belong to this panel.
    MainEventProcess::sendEvent4711(QStringLiteral("room-7"), chatCard);
    DynamicVoteCard circleCard { QStringLiteral("v3"), QStringLiteral("Trip"), QStringLiteral("Cy"),
                                 QStringLiteral("u3"), true };
    MainEventProcess::sendEvent4710(circleCard);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(button(chat, "voteCard_v2"));
    QCOMPARE(button(chat, "voteCard_v2")->text(), QStringLiteral("Tea · Bo"));
    QVERIFY(button(feed, "voteCard_v3"));
    QCOMPARE(button(feed, "voteCard_v3")->text(), QStringLiteral("Trip · Cy"));
    PluginManager::instance()->unloadAll();
}

// Every panel a tab embeds brings the window's title buttons at its top-right
// corner, whatever kind of panel it is; each hands its event to the main
// program, which minimises, maximises or closes the window.
void TestStandinKit::panelTitleButtons()
{
    StandinBed::useFixture("titlebuttons", { { "TalkPanel", QJsonObject {} } });
    StandinBed::makePluginsDir("titlebuttons",
                               { "TalkPanel.dll", "FeedPanel.dll", "PeerPanel.dll" });
    QList<int> toMain;
    EventManager::instance()->setMainEventHook([&toMain](BaseEvent *event) {
        toMain.append(event->code);
        return true;
    });
    // The list pairs a name with an id because loading goes by file name and looking up goes by
    // id.
    const QList<QPair<const char *, const char *>> panels {
        { "TalkPanel", PLUGIN_ID_TALKPANEL },
        { "FeedPanel", PLUGIN_ID_FEEDPANEL },
        { "PeerPanel", PLUGIN_ID_PEERPANEL },
    };
    for (const auto &[name, id] : panels) {
        PluginManager::instance()->loadPluginDllInst(QLatin1String(name) + QStringLiteral(".dll"));
        IPlugin *plugin = PluginManager::instance()->getPlugin(QLatin1String(id));
        QVERIFY2(plugin, name);
        // A new window for each panel; it ends with the loop's pass and deletes the panel with it,
        // before the plug-ins are unloaded.
        QWidget window;
        window.resize(600, 400);
        QWidget *panel = plugin->createWidget(&window);
        panel->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        // Emptied for each panel, so the three codes compared below come from this panel's buttons
        // alone.
        toMain.clear();
        for (const char *button : { "btnMin", "btnMax", "btnClose" }) {
            auto *shown = panel->findChild<QPushButton *>(QLatin1String(button));
            QVERIFY2(shown && shown->isVisibleTo(&window), button);
            // The button may sit in a nested widget, so its corner is translated to the panel's
            // coordinates. With the panel 600 wide, its right edge must lie beyond 500 and its top
            // above 10.
            const QRect at(shown->mapTo(panel, QPoint(0, 0)), shown->size());
            // At the panel's top-right corner.
            QVERIFY2(at.top() < 10 && at.right() > panel->width() - 100, button);
            shown->click();
        }
        QCoreApplication::sendPostedEvents();
        // Follows the order of the clicks: 4657 for btnMin, 4658 for btnMax and 4656 for btnClose.
        QCOMPARE(toMain, (QList<int> { 4657, 4658, 4656 }));
    }
    EventManager::instance()->setMainEventHook({});
    PluginManager::instance()->unloadAll();
}

// The settings plug-in's stand-in shows a settings window when the main
// program asks for the settings (4306) and its fixture asks for one: a dialog
// of the main window, neither kept above every window nor without a title
// bar, closed by its close button or Escape; its skin button asks the main
// program for the skin picker (4523).
void TestStandinKit::settingsWindow()
{
    // Searches again on each call, since the window is deleted when it closes and a kept pointer
    // would dangle.
    auto settingsWindow = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("PrefPanelSettingsWindow"))
                return widget;
        }
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type needs.
        return static_cast<QWidget *>(nullptr);
    };
    QList<int> toMain;
    EventManager::instance()->setMainEventHook([&toMain](BaseEvent *event) {
        toMain.append(event->code);
        return true;
    });
    // The first pass shows that the request alone opens nothing; the second turns the window on in
    // the fixture.
    for (const bool shown : { false, true }) {
        const QString caseName = shown ? QStringLiteral("settings") : QStringLiteral("noSettings");
        StandinBed::useFixture(caseName,
                               { { "PrefPanel", QJsonObject { { "settingsWindow", shown } } } });
        StandinBed::makePluginsDir(caseName, { "PrefPanel.dll" });
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("PrefPanel.dll"));
        // The number asks for a settings page, and the window's page label must later contain it.
        MainEventProcess::showSysSetting(2);
        QCoreApplication::sendPostedEvents();
        QVERIFY(StandinBed::probe("PrefPanel"));
        // Checked in both passes, so a missing window in the first cannot be put down to an event
        // that did not arrive.
        QCOMPARE(codesOf(StandinBed::probe("PrefPanel")->receivedEvents()), QList<int> { 4306 });
        QCOMPARE(settingsWindow() != nullptr, shown);
        if (shown) {
            QVERIFY(settingsWindow()->isVisible());
            // No main window is shown here: the window opens centred on the screen.
            QCOMPARE(TestSupport::placementFault(settingsWindow(), nullptr), QString());
            QVERIFY(settingsWindow()
                        ->findChild<QLabel *>("PrefPanelSettingsPage")
                        ->text()
                        .contains(QLatin1String("2")));
            settingsWindow()->findChild<QPushButton *>("PrefPanelSkinButton")->click();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(toMain.count(4523), 1);

            QWidget *window = settingsWindow();
            QVERIFY(qobject_cast<QDialog *>(window));
            QVERIFY(!qobject_cast<QDialog *>(window)->isModal());
            const Qt::WindowFlags flags = window->windowFlags();
            // The window type takes up several bits of the flags, so they are masked out and
            // compared whole; testing a single flag could also match other types.
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            // Its own title bar, as the program's windows draw theirs.
            QCOMPARE(window->findChild<QLabel *>("PrefPanelTitle")->text(),
                     QStringLiteral("系统设置"));
            QCOMPARE(window->windowTitle(), QStringLiteral("系统设置"));
            auto *close = window->findChild<QPushButton *>("PrefPanelCloseButton");
            QVERIFY(close && close->isVisible());
            // A smaller top means higher up, so the close button must stand above the page, in the
            // title bar.
            QVERIFY(close->geometry().top() < window->findChild<QLabel *>("PrefPanelSettingsPage")
                                                  ->geometry()
                                                  .top());
            close->click();
            QTRY_VERIFY(!settingsWindow());

            // With the main window shown, the dialog is the main window's,
            // centred on it; Escape closes it.
            QWidget mainWindow;
            // A plain widget with this object name is enough to be taken for the main window.
            mainWindow.setObjectName(QStringLiteral("CMainWindowNew"));
            mainWindow.setGeometry(60, 40, 700, 560);
            mainWindow.show();
            MainEventProcess::showSysSetting(3);
            QCoreApplication::sendPostedEvents();
            QTRY_VERIFY(settingsWindow() && settingsWindow()->isVisible());
            QCOMPARE(settingsWindow()->parentWidget(), &mainWindow);
            // It has a parent and must still be a window of its own, not a widget drawn inside the
            // main window.
            QVERIFY(settingsWindow()->isWindow());
            QCOMPARE(TestSupport::placementFault(settingsWindow(), &mainWindow), QString());
            QTest::keyClick(settingsWindow(), Qt::Key_Escape);
            QTRY_VERIFY(!settingsWindow());
        }
        PluginManager::instance()->unloadAll();
        QVERIFY(!settingsWindow());
        // The next pass uses another fixture and directory, so the bed is cleared here and not
        // just after the whole test.
        StandinBed::reset();
    }
    EventManager::instance()->setMainEventHook({});
}

TOVANE_TEST_MAIN(TestStandinKit, QApplication)
#include "tst_standinkit.moc"
