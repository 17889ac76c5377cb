// The own card and the account files: the name from the roster or the account
// list, hostile names by both roads, the avatar and frame requests, the
// program-wide account files, the other-company accounts from the service,
// the login report, head changes of the own contact only, and the user who
// has left the company.
#include "accounts/callluserinfodb.h"
#include "basicinfo/dblogininfo.h"
#include "busrecorder.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "mainsignalsender.h"
#include "records/account/dblogindata.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/myprofiledata.h"
#include "settings/cmodifyconfigfile.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

using namespace MainWindowTestKit;

namespace {

QLabel *nameLabel()
{
    return MainWindowTestKit::child<QLabel>(QStringLiteral("lblName"));
}

// The name as the card shows it: elided to the card's width less 10.
QString shown(const QString &name)
{
    // Width and font are read at each call, so the expected text follows the present layout. A
    // name that fits comes back unchanged.
    const int width = MainWindowTestKit::child(QStringLiteral("bgWidget"))->width() - 10;
    return QFontMetrics(nameLabel()->font()).elidedText(name, Qt::ElideRight, width);
}

// Only the name is required. The other defaults describe an employed user with account acc1,
// company C9 and a fixed mobile number, which accountFiles() and otherCompanyAccounts() look for
// again.
void deliverProfile(const QString &name, const QString &photo = QString(),
                    const QString &frame = QString(), const QString &account = QStringLiteral("acc1"),
                    bool employed = true)
{
    MyProfileData profile;
    profile.jid = QStringLiteral("u1");
    profile.card.nickName = name;
    profile.card.photoName = photo;
    profile.card.lableObjectID = frame;
    profile.card.employeeCode = account;
    profile.card.companyCode = QStringLiteral("C9");
    profile.card.mobile = QStringLiteral("13900000000");
    profile.card.isemployee = employed;
    // Message 4121 carries no data, so the profile has to be stored before it is posted; the
    // window takes it from CommonFun.
    CommonFun::setMyProfileData(profile);
    postFromStandin(4121); // the profile arrived
}

// Each picture is a plain 40 by 40 square of one colour, so two of them are sure to look different
// once drawn.
QString pictureFile(const QString &dir, const char *name, Qt::GlobalColor colour)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    image.save(path, "PNG");
    return path;
}

// The head-image requests (4634) and reports (4635) PeerCore received.
QStringList headRequests(const BusRecorder &recorder)
{
    // Each entry is the code, a colon and the joined arguments, such as "4634:u1,red.png,path,0,".
    // The closing comma stands for an empty last argument, so expected strings must keep it.
    QStringList found;
    for (const QJsonObject &event : recorder.eventsFor(QStringLiteral("PeerCore"))) {
        const int code = event.value("code").toInt();
        if (code == 4634 || code == 4635)
            found.append(QString::number(code) + QLatin1Char(':') + argValues(event).join(','));
    }
    return found;
}

} // namespace

// A profile saying the user has left the company ends the program.
TOVANE_CHILD_CASE(leftCompany)
{
    Q_UNUSED(args)
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowBed bed;
    // The code 2 marks a bed that did not start, which the parent reports together with the
    // child's error output.
    if (!bed.start(QStringLiteral("left")))
        return 2;
    window();
    // The quit ends the loop; a copy that kept running would be ended by the
    // parent's limit on the child.
    QTimer::singleShot(0, [] { deliverProfile(QStringLiteral("Gone"), {}, {}, "acc", false); });
    // The zero timer fires only once this loop runs, and that order is needed: a quit requested
    // before exec() has no effect, and the program would then wait here without end.
    const int code = QCoreApplication::exec();
    // The parent reads these lines as key=value pairs. A normal quit gives code 0 and so quit=1.
    std::printf("quit=%d\n", code == 0 ? 1 : 0);
    std::printf("name=%s\n", qPrintable(nameLabel()->text()));
    // Flushed before the bed is taken down, so the parent gets the results even if stopping goes
    // wrong.
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// The window, the database, the settings file and the fake service are shared by all tests, and
// init() clears only the recorded messages. Names, account rows and the last profile therefore
// carry over, so a test that needs a certain start sets it up itself or relies on the order of the
// slots.
class TestMainWindowProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void localName();
    void hostileNames_data();
    void hostileNames();
    void nameKeptWithoutOne();
    void accountFiles();
    void noAvatarKeepsTheLastPath();
    void frames_data();
    void frames();
    void otherCompanyAccounts();
    void loginReport();
    void headChangesOfTheOwnContactOnly();
    void leftCompanyExits();

private:
    QString usersInfo(const QString &key);

    MainWindowBed m_bed;
    FakeService m_service;
    // Passed to the bed's context by address, so it is a member and not a local of initTestCase().
    CPassportLoginServer m_passport;
    QString m_pictures;
};

QString TestMainWindowProfile::usersInfo(const QString &key)
{
    // The settings are written on another thread. This empty call waits in that thread's queue
    // behind the writes already posted, so when it returns they are done. The writer must live in
    // a different thread, as a blocking call to the own thread would never return.
    QMetaObject::invokeMethod(m_bed.writer, [] {}, Qt::BlockingQueuedConnection);
    // A new QSettings object for each read takes the values from the file as it is now.
    QSettings ini(m_bed.settings.strUsersInfoIni, QSettings::IniFormat);
    return ini.value(key).toString();
}

void TestMainWindowProfile::initTestCase()
{
    // The service and its proxy settings come before the bed, so that no request can leave before
    // they are in place.
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("profile")));
    m_bed.context.setPassportLoginServer(&m_passport);
    QVERIFY(DB::openDB(QStringLiteral("u1"), TestSupport::makeCaseDir(QStringLiteral("db")), true));
    // The login record the login core keeps.
    QVERIFY(StandinBed::probe(QStringLiteral("SignInCore"))
                ->setReply(4341, QJsonObject { { "record", "LoginConfigData" },
                                               { "fields", QJsonObject { { "accountName", "acc" },
                                                                         { "userId", "u1" } } } }));
    m_pictures = TestSupport::makeCaseDir(QStringLiteral("pictures"));
    // Asked for only after the database, the login reply and the service are ready, so that the
    // window finds all of them.
    window();
}

void TestMainWindowProfile::init()
{
    m_bed.recorder->clear();
}

void TestMainWindowProfile::cleanupTestCase()
{
    // Stopped in the reverse order of the start, so the service outlasts the window that may still
    // send requests to it.
    m_bed.stop();
    m_service.stop();
}

void TestMainWindowProfile::localName()
{
    // Not in the roster: the account stored for the user id.
    QVERIFY(CAllUserInfoDB::saveUserInfo(QStringLiteral("C1"), QStringLiteral("stored-account"),
                                         QStringLiteral("13900000000"), QStringLiteral("u1")));
    window()->setMyLocalHeadImage();
    QCOMPARE(nameLabel()->text(), shown(QStringLiteral("stored-account")));
    // The tooltip holds the whole name, while the label's text may have been shortened to fit the
    // card.
    QCOMPARE(nameLabel()->toolTip(), QStringLiteral("stored-account"));

    // In the roster: its show name.
    FriendData own;
    own.jid = QStringLiteral("u1");
    own.card.nickName = QStringLiteral("Roster Name");
    // The account stored above is still there, so this also shows that the roster name wins over
    // it.
    DBLocalFriend::batchSaveFriendInfoList({ own });
    window()->setMyLocalHeadImage();
    QCOMPARE(nameLabel()->text(), shown(QStringLiteral("Roster Name")));
    QCOMPARE(nameLabel()->toolTip(), QStringLiteral("Roster Name"));
}

void TestMainWindowProfile::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("roster"); // the name as the roster has it, else the profile's
    // This is 1024 times 1024, or 1,048,576 characters, far more than the card can show, so
    // elision has to cut it.
    const QString big(1024 * 1024, QLatin1Char('a'));
    // Three characters with the NUL in the middle; any step that went through a plain C string
    // would leave only the x.
    const QString withNul = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    // Each name is tried by both roads, which gives eight rows, named for example "roster,
    // markup".
    for (bool roster : { true, false }) {
        const char *road = roster ? "roster" : "profile";
        QTest::addRow("%s, markup", road) << "<b>x" << roster;
        QTest::addRow("%s, ampersand", road) << "&" << roster;
        QTest::addRow("%s, 1 MB", road) << big << roster;
        QTest::addRow("%s, NUL", road) << withNul << roster;
    }
}

void TestMainWindowProfile::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, roster);
    if (roster) {
        FriendData own;
        own.jid = QStringLiteral("u1");
        own.card.nickName = name;
        DBLocalFriend::batchSaveFriendInfoList({ own });
        // The roster is not watched here, so the window is told to read the own name again; the
        // profile road needs no such call, since its message does that.
        window()->setMyLocalHeadImage();
    } else {
        deliverProfile(name);
    }
    // Shown as typed (a long one elided), never read as markup.
    QCOMPARE(nameLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(nameLabel()->text(), shown(name));
    // Comparing with shown() alone would also pass if nothing had been cut, so the length is
    // limited as well.
    QVERIFY(nameLabel()->text().size() < 100);
    // A tooltip decides by itself whether its text is markup, so the full name is expected there
    // in escaped form. The label is set to plain text and holds the name as typed.
    QCOMPARE(nameLabel()->toolTip(), name.toHtmlEscaped());
}

void TestMainWindowProfile::nameKeptWithoutOne()
{
    deliverProfile(QStringLiteral("Full <Name> & more"));
    // A profile without a name must leave the label and tooltip of the one before, so the first
    // delivery provides something that could be lost.
    deliverProfile(QString());
    QCOMPARE(nameLabel()->text(), shown(QStringLiteral("Full <Name> & more")));
    QCOMPARE(nameLabel()->toolTip(), QStringLiteral("Full &lt;Name&gt; &amp; more"));
}

void TestMainWindowProfile::accountFiles()
{
    // Another account of the same number was the last login.
    QVERIFY(CAllUserInfoDB::saveUserInfo(QStringLiteral("C2"), QStringLiteral("other"),
                                         QStringLiteral("13900000000"), QStringLiteral("u7")));
    // Makes u7 the last login of this number, so that the end of the test can show the mark moving
    // over to u1.
    QVERIFY(CAllUserInfoDB::setLastLogin(QStringLiteral("u7"), QStringLiteral("13900000000")));
    {
        // The block ends the object's life here, and its destructor writes the removal to the file
        // before the window works with it.
        QSettings ini(m_bed.settings.strUsersInfoIni, QSettings::IniFormat);
        // Removes the whole group, because a remembered account left by an earlier test would be
        // kept and acc1 never written.
        ini.remove(QStringLiteral("accounts"));
    }
    // The saved login account of the user, with the picture it had.
    DBLoginData saved;
    saved.loginKey = QStringLiteral("u1");
    saved.trueAccount = QStringLiteral("u1");
    saved.photoUrl = QStringLiteral("old.png");
    QVERIFY(DBLoginInfo::saveLoginAccount(saved));
    // No file is ever made at this path, which is what leads to the request for a missing picture.
    const QString photo = m_pictures + QStringLiteral("/not-yet.png");
    deliverProfile(QStringLiteral("Name"), photo);
    QCOMPARE(usersInfo("accounts/lastpath"), photo);
    // The account takes the new picture, written by the database's worker.
    const auto savedPhoto = [] {
        // Only the first saved account is looked at, and an empty text stands for none, so the
        // polling below simply goes on until the row is there.
        const QVector<DBLoginData> accounts = DBLoginInfo::getAllLoginInfo();
        return accounts.isEmpty() ? QString() : accounts.first().photoUrl;
    };
    QTRY_COMPARE(savedPhoto(), photo);
    QCOMPARE(usersInfo("accounts/lastuser"), QStringLiteral("acc1"));
    QCOMPARE(usersInfo("accounts/lastenterprise"), QStringLiteral("C9"));
    // The avatar goes through the head images: a missing one is asked for.
    QTRY_VERIFY(headRequests(*m_bed.recorder).contains("4634:u1,not-yet.png," + photo + ",0,"));

    // A later profile with an avatar keeps the remembered account.
    deliverProfile(QStringLiteral("Name"), photo, {}, QStringLiteral("acc2"));
    QCOMPARE(usersInfo("accounts/lastuser"), QStringLiteral("acc1"));

    // Keyed by user id, since the order of the rows is not fixed and both accounts share one
    // mobile number.
    QMap<QString, UserUidInfoData> rows;
    for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo())
        rows.insert(row.Uid, row);
    QCOMPARE(rows.value("u1").Enterprise, QStringLiteral("C9"));
    // The table takes the newer acc2 although the settings file above kept acc1; the two are
    // updated by different rules.
    QCOMPARE(rows.value("u1").Account, QStringLiteral("acc2"));
    QCOMPARE(rows.value("u1").PhoneNum, QStringLiteral("13900000000"));
    QCOMPARE(rows.value("u1").isLastLogin, 1);
    QCOMPARE(rows.value("u1").isDelete, 0);
    // One number has one last login, so marking u1 must have cleared the mark that u7 was given at
    // the start.
    QCOMPARE(rows.value("u7").isLastLogin, 0);
}

void TestMainWindowProfile::noAvatarKeepsTheLastPath()
{
    {
        QSettings ini(m_bed.settings.strUsersInfoIni, QSettings::IniFormat);
        ini.setValue(QStringLiteral("accounts/lastpath"), QStringLiteral("kept.png"));
        // A name that no profile here uses, so that overwriting it can be seen.
        ini.setValue(QStringLiteral("accounts/lastuser"), QStringLiteral("someone"));
    }
    deliverProfile(QStringLiteral("Name"), QString(), {}, QStringLiteral("acc3"));
    // An empty avatar must not wipe the remembered path, although the account next to it is
    // replaced.
    QCOMPARE(usersInfo("accounts/lastpath"), QStringLiteral("kept.png"));
    // Without an avatar the stored account is not read, so it is written.
    QCOMPARE(usersInfo("accounts/lastuser"), QStringLiteral("acc3"));
}

void TestMainWindowProfile::frames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("present");
    // This column is the expected result: a request is due only for a plain file name that is not
    // there yet. Names that contain a path are neither loaded nor asked for.
    QTest::addColumn<bool>("requested");
    QTest::newRow("present") << "frame-gold" << true << false;
    QTest::newRow("missing") << "frame-silver" << false << true;
    QTest::newRow("climbing out") << "../x" << false << false;
    QTest::newRow("a path") << "a/b" << false << false;
}

void TestMainWindowProfile::frames()
{
    QFETCH(QString, frame);
    QFETCH(bool, present);
    QFETCH(bool, requested);
    const QString folder = m_bed.settings.strUserDir + QStringLiteral("/HeadLabelImg");
    QDir().mkpath(folder);
    if (present)
        pictureFile(folder, qPrintable(frame), Qt::yellow);
    // The avatar is left empty so that it causes no head request of its own, which would upset the
    // check that nothing was asked.
    deliverProfile(QStringLiteral("Name"), QString(), frame);
    QCoreApplication::sendPostedEvents();
    // Most rows expect no request, and there is nothing to poll for in that case. The fixed wait
    // gives a wrong one time to appear.
    QTest::qWait(50);
    const QString path = folder + QLatin1Char('/') + frame;
    const QStringList asked = headRequests(*m_bed.recorder);
    // For frame-silver this looks for "4634:u1,frame-silver," followed by the full path and ",0,".
    QCOMPARE(asked.contains("4634:u1," + QFileInfo(path).fileName() + "," + path + ",0,"), requested);
    if (!requested)
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(' ')));
}

void TestMainWindowProfile::otherCompanyAccounts()
{
    // The reply is registered under the host and path of the address the program itself uses, so
    // the request is caught without changing that address.
    const QUrl url(getUrlCenterUserGetVCardsByMobile());
    m_service.setReply(url.host(), url.path(),
                       FakeReply().setJson(
                           "{\"code\":0,\"data\":{\"dataList\":["
                           "{\"companyCode\":\"C1\",\"companyName\":\"One\",\"employeeCode\":\"e1\","
                           "\"userId\":\"u1\",\"status\":\"0\",\"activated\":true},"
                           "{\"companyCode\":\"C2\",\"companyName\":\"Two\",\"employeeCode\":\"e2\","
                           "\"userId\":\"u2\",\"status\":\"0\",\"activated\":false}]}}"));
    // Emptied first, so that the two entries awaited below can only come from this reply.
    CommonFun::setMultipleVcardList({});
    postFromStandin(5063);
    // Both accounts are expected, including the one whose activated is false.
    QTRY_COMPARE(CommonFun::getMultipleVcardList().size(), 2);
    QCOMPARE(CommonFun::getMultipleVcardList().at(1).companyName, QStringLiteral("Two"));
    const QUrlQuery form(QString::fromUtf8(m_service.requests(url.host(), url.path()).first().body));
    // This test delivers no profile; the number is the one that earlier tests gave the user.
    QCOMPARE(form.queryItemValue("mobile"), QStringLiteral("13900000000"));
}

void TestMainWindowProfile::loginReport()
{
    const QUrl url(getUrlMonitorWebLogSubmitLog());
    m_service.setReply(url.host(), url.path(), FakeReply().setJson("{\"code\":\"0\"}"));
    // Drops requests from earlier steps, so that the count of one belongs to the call below.
    m_service.clearLog();
    window()->submitLoginTypeLog(3);
    QTRY_COMPARE(m_service.requests(url.host(), url.path()).size(), 1);
    const QUrlQuery form(QString::fromUtf8(m_service.requests(url.host(), url.path()).first().body));
    QCOMPARE(form.queryItemValue("type"), QStringLiteral("2"));
    // The JSON is percent-encoded inside the form body. The default decoding may leave some of
    // those sequences in place, which would spoil the parsing.
    const QString content = form.queryItemValue("content", QUrl::FullyDecoded);
    const QJsonObject report = QJsonDocument::fromJson(content.toUtf8()).object();
    // QJsonObject returns its keys sorted, so this proves which fields are there and that there
    // are no others, but not their order in the text.
    QCOMPARE(report.keys(), (QStringList { "appVersion", "deviceName", "deviceType", "deviceVersion",
                                           "loginType" }));
    // The order is checked on the raw text for that reason. Three of the five fields are placed by
    // these two comparisons in the sequence they are sent.
    QVERIFY(content.indexOf("appVersion") < content.indexOf("deviceName"));
    QVERIFY(content.indexOf("deviceVersion") < content.indexOf("loginType"));
}

void TestMainWindowProfile::headChangesOfTheOwnContactOnly()
{
    QWidget *photo = child(QStringLiteral("lblPhoto"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QString red = pictureFile(m_pictures, "red.png", Qt::red);
    const QString blue = pictureFile(m_pictures, "blue.png", Qt::blue);
    // The own contact gets red first, which gives a known picture to compare the next two changes
    // with.
    emit MainSignalSender::instance()->signal_UpdateFrdHead(QStringLiteral("u1"), red);
    const QImage mine = photo->grab().toImage();
    emit MainSignalSender::instance()->signal_UpdateFrdHead(QStringLiteral("u2"), blue);
    QCOMPARE(photo->grab().toImage(), mine);
    // The same blue picture now goes to the own contact and must change the view. Without this
    // step the unchanged view after u2 could also mean that blue never loads.
    emit MainSignalSender::instance()->signal_UpdateFrdHead(QStringLiteral("u1"), blue);
    QVERIFY(photo->grab().toImage() != mine);
    window()->hide();
}

void TestMainWindowProfile::leftCompanyExits()
{
    // Run in a process of its own, because the case ends its program and would take the other
    // tests with it.
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("leftCompany"));
    // On failure only the last 3000 bytes of the child's error output are shown, where the cause
    // is most likely to be.
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    QCOMPARE(values.value("name"), QString()); // nothing shown first
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowProfile, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_profile.moc"
