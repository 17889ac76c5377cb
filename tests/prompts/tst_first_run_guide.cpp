// The first-run guide: its pages from the folder's pictures, the arrows and
// dots while paging, close and drag; the start-up step that shows it once;
// and the login action it derives from launch arguments.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "guide/guidepage.h"
#include "popuptestkit.h"
#include "records/account/sysuidata.h"
#include "startuphelpers.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace PopupTestKit;

namespace {

// Goes into the test skin as color44; dotPattern() then looks for it in the dots' style sheets.
const QString kTheme = QStringLiteral("#2A6FDB");

// A folder with a picture per name (".png" or not) and symbolic links to a
// picture outside it.
QString pictureFolder(const QStringList &names, const QStringList &links = {})
{
    // The folder is named after the test function and its data row, so pictures of one case do not
    // turn up in another's.
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("guide-%1-%2")
                                                     .arg(QTest::currentTestFunction())
                                                     .arg(QTest::currentDataTag()));
    QImage page(88, 61, QImage::Format_ARGB32);
    page.fill(Qt::darkCyan);
    for (const QString &name : names)
        page.save(dir + QLatin1Char('/') + name, "PNG");
    if (!links.isEmpty()) {
        // The link's target sits beside the folder and not in it, so it cannot be counted as a
        // page by itself.
        const QString outside = dir + QStringLiteral("-outside.png");
        page.save(outside, "PNG");
        for (const QString &link : links)
            QFile::link(outside, dir + QLatin1Char('/') + link);
    }
    return dir;
}

// The labels come in child order, which dotPattern() takes as page order.
QList<QLabel *> dots(GuidePage *guide)
{
    return guide->findChild<QWidget *>(QStringLiteral("widget_3"))->findChildren<QLabel *>();
}

bool arrowShown(GuidePage *guide, const char *name)
{
    // isHidden() reports the arrow's own state even while the guide has not been shown.
    // closeDeletesIt() depends on this when it reads the state of a new guide before show().
    return !guide->findChild<QPushButton *>(QLatin1String(name))->isHidden();
}

// Which dots are filled: "x" filled, "o" outlined.
QString dotPattern(GuidePage *guide)
{
    QString pattern;
    // The style sheets are compared as whole strings, so any change of spacing or colour gives "?"
    // and fails the pattern instead of passing as one of the two known states.
    for (QLabel *dot : dots(guide)) {
        if (dot->styleSheet() == QStringLiteral("background-color: %1;").arg(kTheme))
            pattern += QLatin1Char('x');
        else if (dot->styleSheet() == QStringLiteral("border:1px solid %1;").arg(kTheme))
            pattern += QLatin1Char('o');
        else
            pattern += QLatin1Char('?');
    }
    return pattern;
}

QString shownPicture(GuidePage *guide)
{
    const QString sheet = guide->findChild<QWidget *>(QStringLiteral("widget"))->styleSheet();
    // Cuts out what stands between "url(" and the next ")" and keeps the file name:
    // "url(/a/b/1.png)" gives "1.png". A sheet without "url(" gives an empty name.
    return QFileInfo(sheet.section(QLatin1String("url("), 1).section(QLatin1Char(')'), 0, 0))
        .fileName();
}

// "<" and ">" for the shown arrows, then the dots, then the picture.
QString state(GuidePage *guide)
{
    // The second of three pages reads "<> oxo 2.png". Hidden arrows show as "-", so a single page
    // reads "-- x 1.png".
    return QStringLiteral("%1%2 %3 %4")
        .arg(arrowShown(guide, "prepageBtn") ? "<" : "-")
        .arg(arrowShown(guide, "closeContineBtn") ? ">" : "-")
        .arg(dotPattern(guide), shownPicture(guide));
}

} // namespace

// The guide is a single instance, so each case sets the picture folder before it asks for
// instance(). cleanup() then deletes the guide and resets the folder.
class TestFirstRunGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void folders_data();
    void folders();
    void paging();
    void closeDeletesIt();
    void drag();
    void startUpShowsItOnce();
    void startUpWithoutPictures();
    void loginFromArguments_data();
    void loginFromArguments();

private:
    Bed *m_bed = nullptr;
};

void TestFirstRunGuide::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_bed = new Bed(QStringLiteral("guide"), false);
    SysUIData skin;
    skin.themeName = QStringLiteral("ThemeTest");
    skin.color44 = kTheme;
    // The skin must be in place before a guide is made, as the expected dot colours come from it.
    CommonFun::getAppContext()->setCurrentSkin(skin);
}

void TestFirstRunGuide::cleanupTestCase()
{
    delete m_bed;
}

void TestFirstRunGuide::cleanup()
{
    // The guide is deleted directly and not through the event loop, so it is gone before the next
    // case chooses its folder.
    QPointer<GuidePage> guide = GuidePage::instance();
    delete guide.data();
    GuidePage::setPictureFolder(QString());
}

// The column first holds the text that state() must give for the opening page. Links and names
// without the png suffix add no page, whether they stand alone or beside a real picture.
void TestFirstRunGuide::folders_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("first"); // empty: no window at all

    QTest::newRow("none") << QStringList() << QStringList() << QString();
    QTest::newRow("only other files")
        << QStringList { "1.jpg", "notes.txt" } << QStringList() << QString();
    QTest::newRow("only a link") << QStringList() << QStringList { "1.png" } << QString();
    QTest::newRow("one") << QStringList { "1.png" } << QStringList() << "-- x 1.png";
    // The files are created out of order to show that the pages follow the sorted names and not
    // the order of creation.
    QTest::newRow("three") << QStringList { "3.png", "1.png", "2.png" } << QStringList()
                           << "-> xoo 1.png";
    // Names are sorted as text: "10.png" comes before "2.png" because "1" sorts before "2".
    // Pictures numbered past nine would need leading zeros to appear in numeric order.
    QTest::newRow("names, not numbers")
        << QStringList { "2.png", "10.png" } << QStringList() << "-> xo 10.png";
    QTest::newRow("link and jpg ignored")
        << QStringList { "a.png", "b.jpg" } << QStringList { "c.png" } << "-- x a.png";
}

void TestFirstRunGuide::folders()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QString, first);
    GuidePage::setPictureFolder(pictureFolder(files, links));
    QPointer<GuidePage> guide = GuidePage::instance();
    // Without a page instance() still returns an object, but it stays invisible and is deleted
    // once the event loop runs. The QPointer makes that visible, and the rest of the case would
    // have no guide to look at.
    if (first.isEmpty()) {
        QVERIFY(!guide->isVisible());
        QTRY_VERIFY(guide.isNull());
        return;
    }
    guide->show();
    QCOMPARE(state(guide), first);
    // Filled and outlined dots must have the same size, so the row does not shift while paging.
    for (QLabel *dot : dots(guide))
        QCOMPARE(dot->size(), QSize(16, 4));
}

void TestFirstRunGuide::paging()
{
    GuidePage::setPictureFolder(pictureFolder({ "1.png", "2.png", "3.png" }));
    GuidePage *guide = GuidePage::instance();
    guide->show();
    QPushButton *next = guide->findChild<QPushButton *>(QStringLiteral("closeContineBtn"));
    QPushButton *previous = guide->findChild<QPushButton *>(QStringLiteral("prepageBtn"));
    QCOMPARE(state(guide), QStringLiteral("-> xoo 1.png"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(state(guide), QStringLiteral("<> oxo 2.png"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(state(guide), QStringLiteral("<- oox 3.png"));
    // The forward arrow is hidden on the last page, so the slot is called directly to show that it
    // stops there by itself.
    guide->slot_closeContinueButtonClick();
    QCOMPARE(state(guide), QStringLiteral("<- oox 3.png"));
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(state(guide), QStringLiteral("<> oxo 2.png"));
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(state(guide), QStringLiteral("-> xoo 1.png"));
    // The slots alone never page past either end.
    guide->slot_prePageClick();
    QCOMPARE(state(guide), QStringLiteral("-> xoo 1.png"));
}

void TestFirstRunGuide::closeDeletesIt()
{
    GuidePage::setPictureFolder(pictureFolder({ "1.png", "2.png" }));
    QPointer<GuidePage> guide = GuidePage::instance();
    guide->show();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    QCOMPARE(guide->findChild<QPushButton *>(QStringLiteral("btnClose"))->toolTip(),
             QStringLiteral("close"));
    QTest::mouseClick(guide->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    // Closing must delete the window and not just hide it, otherwise instance() below would return
    // the old one still on its earlier page.
    QTRY_VERIFY(guide.isNull());
    // The next guide is a new window on its first page.
    QPointer<GuidePage> again = GuidePage::instance();
    QCOMPARE(state(again), QStringLiteral("-> xo 1.png"));
}

void TestFirstRunGuide::drag()
{
    GuidePage::setPictureFolder(pictureFolder({ "1.png" }));
    GuidePage *guide = GuidePage::instance();
    guide->move(100, 80);
    guide->show();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    // The position is read after the window is exposed and not assumed to be (100, 80), since the
    // window system may place it elsewhere.
    const QPoint start = guide->pos();
    const QPoint press(400, 300);
    sendMouse(guide, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // The pointer moves 25 right and 15 up, so a window at (100, 80) has to end at (125, 65).
    sendMouse(guide, QEvent::MouseMove, press + QPoint(25, -15), Qt::LeftButton);
    sendMouse(guide, QEvent::MouseButtonRelease, press + QPoint(25, -15), Qt::NoButton);
    QCOMPARE(guide->pos(), start + QPoint(25, -15));
    // After the release a move without a button must leave the window where it is, which shows
    // that the drag has ended.
    sendMouse(guide, QEvent::MouseMove, press, Qt::NoButton);
    QCOMPARE(guide->pos(), start + QPoint(25, -15));
}

// The program's own folder holds the three generated pages: the first start
// shows them and notes it in a real Version.ini; later starts show nothing.
void TestFirstRunGuide::startUpShowsItOnce()
{
    // The path lies in a folder made for this case, and nothing here writes the file before the
    // first call, so that call is a first start.
    const QString ini
        = TestSupport::makeCaseDir(QStringLiteral("version-once")) + QStringLiteral("/Version.ini");
    const QString folder
        = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/GuideWidget");
    QVERIFY(StartupHelpers::showFirstRunGuide(ini, folder));
    QPointer<GuidePage> guide = GuidePage::instance();
    QVERIFY(guide->isVisible());
    QCOMPARE(state(guide), QStringLiteral("-> xoo 1.png"));
    // The macro evaluates the expression anew at each try, so a new QSettings reads the file every
    // time and a slightly later write is still seen.
    QTRY_COMPARE(QSettings(ini, QSettings::IniFormat).value("/ShowGuide/showGuide").toString(),
                 QStringLiteral("1"));
    // Deleting the first guide leaves no such window, so one found further down could only come
    // from the second call.
    delete guide.data();

    QVERIFY(!StartupHelpers::showFirstRunGuide(ini, folder));
    // The windows are searched directly because GuidePage::instance() would itself create the
    // guide whose absence is being checked.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](QWidget *window) { return qobject_cast<GuidePage *>(window); }));
}

void TestFirstRunGuide::startUpWithoutPictures()
{
    const QString ini = TestSupport::makeCaseDir(QStringLiteral("version-empty"))
        + QStringLiteral("/Version.ini");
    QVERIFY(!StartupHelpers::showFirstRunGuide(ini, pictureFolder({})));
    // With no pictures the start must not be noted as shown, so the file is not even created.
    QVERIFY(!QFile::exists(ini));
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](QWidget *window) { return qobject_cast<GuidePage *>(window); }));
}

// A relogin and a quick link each need exactly three arguments; one fewer or one more sends
// nothing, even if those present are well formed. With no arguments the flag is true, while
// "-autorun" alone turns it to false.
void TestFirstRunGuide::loginFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("sent"); // action, user id, flag, extra; empty: nothing

    QTest::newRow("none") << QStringList() << QStringList { "newlogin", "", "true", "" };
    QTest::newRow("autorun") << QStringList { "-autorun" }
                             << QStringList { "newlogin", "", "false", "" };
    QTest::newRow("relogin false")
        << QStringList { "/action:relogin", "/userID:u42", "/IsMobileLogin:false" }
        << QStringList { "relogin", "u42", "false", "" };
    QTest::newRow("relogin true") << QStringList { "/action:relogin", "/userID:u42",
                                                   "/IsMobileLogin:true" }
                                  << QStringList { "relogin", "u42", "true", "" };
    QTest::newRow("relogin with two")
        << QStringList { "/action:relogin", "/userID:u42" } << QStringList();
    QTest::newRow("relogin with four")
        << QStringList { "/action:relogin", "/userID:u42", "/IsMobileLogin:false", "x" }
        << QStringList();
    QTest::newRow("quick link") << QStringList { "/uin:u7", "/IsMobileLogin:false",
                                                 "/quicklunch:open" }
                                << QStringList { "quicklink", "u7", "false", "open" };
    QTest::newRow("quick link with two")
        << QStringList { "/uin:u7", "/IsMobileLogin:false" } << QStringList();
    // Three arguments of the right shape are not enough: the action itself must be a known one.
    QTest::newRow("another action")
        << QStringList { "/action:changeUser", "/userID:u42", "/IsMobileLogin:false" }
        << QStringList();
    QTest::newRow("unknown") << QStringList { "--help" } << QStringList();
}

void TestFirstRunGuide::loginFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sent);
    // The rows share one bed, so an event left by the row before would spoil the count below.
    m_bed->clear();
    GuidePage::loginFromArguments(arguments);
    // The events are read at once without waiting, so the login action has to be sent before
    // loginFromArguments() returns. This fits the check that it is marked as not async.
    const QList<QJsonObject> received = m_bed->received(QStringLiteral("SignInPanel"), 4179);
    if (sent.isEmpty()) {
        QVERIFY(received.isEmpty());
        return;
    }
    QCOMPARE(received.size(), 1);
    const QJsonObject event = received.first();
    QCOMPARE(event.value("async").toBool(), false);
    QCOMPARE(arg(event, 0).toString(), sent.at(0));
    QCOMPARE(arg(event, 1).toString(), sent.at(1));
    // The flag is sent as a bool and not as text, so the expected word is turned into one before
    // the comparison.
    QCOMPARE(arg(event, 2).toBool(), sent.at(2) == QLatin1String("true"));
    QCOMPARE(arg(event, 3).toString(), sent.at(3));
}

TOVANE_TEST_MAIN(TestFirstRunGuide, QApplication)

#include "tst_first_run_guide.moc"
