// The skin picker against the real lists, the stand-in plug-ins on the bus,
// the service stand-in behind the proxy and a real settings file: what a
// click on a theme or a bubble pack changes, sends and reports, what the grids
// and the window look like.
#include "busrecorder.h"
#include "constants/endpointregistry.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "mainsignalsender.h"
#include "pluginmanager.h"
#include "records/account/sysuidata.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"
#include "skinchange/cloaddefaultdatathread.h"
#include "skinchange/cskinchangewidget.h"
#include "skinchange/skinbubbletableview.h"
#include "skinchange/skinchangedelegate.h"
#include "skinchange/skinselecttableview.h"
#include "standinbed.h"
#include "testmain.h"
#include "tovaneassets.h"
#include "json/jsonaccess.h"

#include <QJsonArray>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QUrlQuery>

// The two wait macros run the event loop while they poll, for up to 30 seconds, so queued signals,
// deferred deletes and replies get through. On failure they return from the calling function, so
// they belong in functions that return void.
#define SKIN_WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
#define SKIN_WAIT_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 30000)

using namespace HttpTestKit;

namespace {

QUrl submitUrl()
{
    return QUrl(getUrlMonitorWebLogSubmitLog());
}

// The theme of the published list with this name.
SysUIData listedTheme(const QString &name)
{
    for (const SysUIData &theme : CommonFun::getSkinList()) {
        if (theme.themeName == name)
            return theme;
    }
    // An unknown name gives a default record instead of a failure. Comparisons built on it mean
    // something once loadLists() has filled the list.
    return SysUIData();
}

// The fields a choice changes, side by side.
QStringList skinFields(const SysUIData &skin)
{
    // A list of strings lets QCOMPARE name the first index that differs and both values. The
    // bubble margins are not in it, so a case that cares about them compares them apart. The flag
    // becomes a word so that it fits the list.
    return { skin.themeName,
             skin.themeTitle,
             skin.color4,
             skin.skinText14,
             skin.skinText21,
             skin.previewImage,
             skin.leftBubbleImage,
             skin.leftBubblePadding,
             skin.rightBubbleImage,
             skin.rightBubblePadding,
             skin.iconThemeName,
             skin.iconMessage,
             skin.color54,
             skin.checkBoxStyle,
             skin.skinFlag2 ? QStringLiteral("personality") : QStringLiteral("colour") };
}

QPoint cellCentre(QTableView *view, int row, int column)
{
    // Scrolling comes before measuring because visualRect() depends on the scroll position. A
    // rectangle taken before this call may therefore be out of date after it. The point is in
    // viewport coordinates.
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void clickCell(QTableView *view, int row, int column)
{
    // An item view gets its mouse events through its viewport, so the click goes there and not to
    // the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellCentre(view, row, column));
}

// The picture rectangle of a thumbnail cell (viewport coordinates).
QRect pictureRect(QTableView *view, int row, int column)
{
    // This does not scroll, so call cellCentre() for the same cell first. A cell of 190 by 180
    // pixels at (0, 0) ends at (189, 179); minus (10, 30) the corner is (179, 149), which leaves a
    // picture of 180 by 150 with the title strip below it.
    const QRect cell = view->visualRect(view->model()->index(row, column));
    return QRect(cell.topLeft(), cell.bottomRight() - QPoint(10, 30));
}

// The log reports as the service received them: type and parsed content.
QList<QPair<QString, QJsonObject>> reports(FakeService &service)
{
    QList<QPair<QString, QJsonObject>> found;
    for (const FakeRequest &request : service.requests(submitUrl().host(), submitUrl().path())) {
        // The body is a form whose "content" field holds JSON with percent escapes. It must be
        // fully decoded before parsing, or escaped characters would stay in the text. Content that
        // does not parse becomes an empty object, which then fails the comparison with
        // expectedReport().
        const QUrlQuery form(QString::fromLatin1(request.body));
        const QString content = form.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded);
        found.append({ form.queryItemValue(QStringLiteral("type")),
                       QJsonDocument::fromJson(content.toUtf8()).object() });
    }
    return found;
}

QJsonObject expectedReport(const QString &theme, const QString &bubble)
{
    // QJsonObject compares by key and value, so the order of the keys in the sent text does not
    // matter, but an additional or missing key makes the reports differ.
    return QJsonObject { { "clientResource", "pc" },
                         { "mobileTheme", "" },
                         { "pcBubble", bubble },
                         { "pcTheme", theme } };
}

} // namespace

// The service, the plug-in folder and the settings writer last for the whole run, while the lists,
// the current skin, the user settings, the recorder and the picker are set up afresh for a case.
// init() leaves the lists empty and bubble mode on; a case calls loadLists() before openPicker()
// if it needs cells to click.
class TestSkinPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void themeGridCells();
    void choosingATheme();
    void bubbleModeOff();
    void choosingABubblePack();
    void pixels();
    void windowPlaceAndRebuild();

private:
    void loadLists();
    void useBubbleMode(bool on);
    QString settingsText(const QString &key);
    CSkinChangeWidget *openPicker();
    FakeService &service() { return m_environment.service(); }

    Environment m_environment;
    QString m_pluginsDir;
    // The context holds the address of this member, not of a local copy, so useBubbleMode()
    // refills it in place and cleanup() takes the pointer back out of the context.
    UserSettingData m_settings;
    // Handed to the context in initTestCase() and given up through CommonFun in cleanupTestCase();
    // nothing here deletes it directly. settingsText() relies on it living in a thread of its own
    // with a running event loop.
    CModifyConfigFile *m_writer = nullptr;
    BusRecorder *m_recorder = nullptr;
    // A QPointer because the window can go away by itself after close(). It is null then, and
    // cleanup() does not delete a second time.
    QPointer<CSkinChangeWidget> m_picker;
};

void TestSkinPicker::initTestCase()
{
    TovaneAssets::initialise();
    // Picture paths such as "Resources/NewBubbles/MediterraneanSea/bg_preview.png" are relative,
    // so the working folder must be the program's before a preview is loaded.
    QDir::setCurrent(ControlsTestKit::programFolder());
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_writer = new CModifyConfigFile;
    m_environment.context()->setModifyConfigFile(m_writer);
    m_pluginsDir = StandinBed::makePluginsDir(QStringLiteral("skinpicker"));
}

void TestSkinPicker::init()
{
    // The log is emptied so that the report counts of a case contain its own requests. Clearing
    // the replies drops the one for the report address too, hence it is set again right after.
    service().clearReplies();
    service().clearLog();
    service().setReply(submitUrl().host(), submitUrl().path(), FakeReply::json(R"({"code":0})"));
    // Empty lists are the starting point that themeGridCells() needs for its first window. The
    // blank current skin keeps a choice made in one case from counting as "before" in the next.
    m_environment.context()->setSkinList({});
    m_environment.context()->setBubblePackList({});
    m_environment.context()->setCurrentSkin(SysUIData());
    useBubbleMode(true);

    // The folder has to be named before loadPlugin() looks for plug-ins, and the recorder is
    // attached to them once they are loaded.
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    // The real inbound handler runs: it emits the skin and frees the record.
    m_recorder->watchMain(false);
}

void TestSkinPicker::cleanup()
{
    // Null when the case opened no window or the window has already deleted itself.
    if (m_picker)
        delete m_picker;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    SKIN_WAIT_COMPARE(liveReplies(), 0);
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
    m_environment.context()->setUserSettings(nullptr);
}

void TestSkinPicker::cleanupTestCase()
{
    CommonFun::deleteModifyConfigFile();
}

// Fills the skin and bubble lists by running the real loader thread to its end. A picker takes the
// lists in when it is built, so this comes before openPicker().
void TestSkinPicker::loadLists()
{
    ControlsTestKit::setLanguage(QStringLiteral("zh_CN"));
    QPointer<CLoadDefaultDataThread> loader = new CLoadDefaultDataThread;
    loader->start();
    // wait() blocks the main thread, so the loader has to finish without help from this thread's
    // event loop. The object then deletes itself, which does need the event loop: the next line
    // waits for the QPointer to turn null, and this function must not delete the loader.
    QVERIFY(loader->wait(30000));
    SKIN_WAIT_VERIFY(loader.isNull());
    // Eight themes are what the grid checks count on: three colour themes and five personality
    // themes.
    QCOMPARE(CommonFun::getSkinList().size(), 8);
}

// A fresh user whose settings file says whether bubble mode is on.
void TestSkinPicker::useBubbleMode(bool on)
{
    // The folder name joins the case and the mode. bubbleModeOff() gets "bubbleModeOffon" from
    // init() and "bubbleModeOffoff" from its own call, so the two settings files do not mix.
    const QString root
        = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                   + (on ? QLatin1String("on") : QLatin1String("off")));
    QDir().mkpath(root + QStringLiteral("/u1"));
    {
        // The inner block ends the life of this QSettings, which writes the file out in its
        // destructor. Without it loadUserSettings() could read a file that is not there yet.
        QSettings ini(root + QStringLiteral("/u1/newConfig.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("msgSetting/airBubbleMode"), on ? "1" : "0");
    }
    // Assigning a blank record drops whatever the previous user loaded. The root path must be set
    // before the load, which looks for the user's folder below it.
    m_settings = UserSettingData();
    m_settings.strMsgFilePath = root;
    QVERIFY(m_settings.loadUserSettings(QStringLiteral("u1")));
    QCOMPARE(m_settings.bAirBubbleMode, on);
    m_environment.context()->setUserSettings(&m_settings);
}

// Reads a key from the settings file after the writer has caught up. The empty call is queued
// behind the pending writes and blocks until the writer's thread has run it. If the writer lived
// in the calling thread, this would deadlock.
QString TestSkinPicker::settingsText(const QString &key)
{
    // Behind every write queued so far.
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
    // A new QSettings object reads what is on disk now. A key that was not written gives an empty
    // string, which bubbleModeOff() uses as its proof that nothing was saved.
    QSettings ini(m_settings.strNewConfigIni, QSettings::IniFormat);
    return ini.value(key).toString();
}

// Shows the single picker window and keeps it in m_picker for cleanup(). It returns null if the
// window is not exposed in time, so callers check the result before they click or grab.
CSkinChangeWidget *TestSkinPicker::openPicker()
{
    m_picker = CSkinChangeWidget::instance();
    m_picker->show();
    if (!QTest::qWaitForWindowExposed(m_picker))
        return nullptr;
    return m_picker;
}

void TestSkinPicker::themeGridCells()
{
    // Built before the lists exist: the headings only, and it stays so.
    CSkinChangeWidget *early = openPicker();
    QVERIFY(early);
    auto *earlyGrid = early->findChild<SkinSelectTableView *>(QStringLiteral("tableView"));
    // With no themes the two heading rows remain, and in the bubble grid the one heading.
    QCOMPARE(earlyGrid->model()->rowCount(), 2);
    QCOMPARE(early->findChild<SkinBubbleTableView *>()->model()->rowCount(), 1);
    loadLists();
    QCOMPARE(earlyGrid->model()->rowCount(), 2);
    // The grid keeps the rows it was built with even after the lists arrive, so the old window has
    // to go before instance() can build one that shows them.
    delete m_picker;

    CSkinChangeWidget *picker = openPicker();
    auto *grid = picker->findChild<SkinSelectTableView *>(QStringLiteral("tableView"));
    QAbstractItemModel *model = grid->model();
    // Three columns: a heading, one row for the three colour themes, a heading, then two rows for
    // the five personality themes, 1 + 1 + 1 + 2 = 5. The sixth place of the last section is a
    // filler.
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->columnCount(), 3);
    const auto cell
        = [model](int row, int column, int role) { return model->index(row, column).data(role); };
    // The checks below show what the roles answer: 263 is true on headings and false on themes,
    // 427 names the section, 320 the theme, 257 gives its title and 328 its preview path. Column 2
    // of a heading row is flagged as well as column 0.
    QCOMPARE(cell(0, 0, 263).toBool(), true);
    QCOMPARE(cell(0, 0, 427).toString(), QStringLiteral("themecolor"));
    QCOMPARE(cell(0, 2, 263).toBool(), true);
    QCOMPARE(cell(2, 0, 427).toString(), QStringLiteral("themepersonality"));
    const QStringList expected[] = { { "ThemeGreen", "ThemeBlue", "ThemeGrey" },
                                     { "Anniversary", "NewYear", "LittleCat" },
                                     { "Taohua", "MediterraneanSea", "" } };
    const int themeRows[] = { 1, 3, 4 };
    // The filler at (4, 2) passes this loop because a missing value converts to an empty string
    // and to false. The check on itemData() further down is the one that proves it holds nothing.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(grid->rowHeight(themeRows[i]), 180);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(cell(themeRows[i], column, 320).toString(), expected[i].at(column));
            QCOMPARE(cell(themeRows[i], column, 263).toBool(), false);
        }
    }
    QCOMPARE(grid->rowHeight(0), 30);
    QCOMPARE(grid->rowHeight(2), 30);
    QCOMPARE(grid->columnWidth(1), 190);
    const SysUIData cat = listedTheme(QStringLiteral("LittleCat"));
    QCOMPARE(cell(3, 2, 257).toString(), cat.themeTitle);
    QCOMPARE(cell(3, 2, 328).toString(), cat.previewImage);
    // The filler carries no data at all.
    QVERIFY(model->itemData(model->index(4, 2)).isEmpty());

    auto *bubbles = picker->findChild<SkinBubbleTableView *>(QStringLiteral("bubbleTableView"));
    QCOMPARE(bubbles->model()->rowCount(), 4);
    QCOMPARE(bubbles->model()->index(0, 0).data(427).toString(), QStringLiteral("bubbleSet"));
    // The bubble grid has its own order and no second heading: LittleCat is at (2, 1) here but at
    // (3, 2) among the themes. Cell numbers cannot be carried over from one grid to the other.
    QCOMPARE(bubbles->model()->index(2, 1).data(320).toString(), QStringLiteral("LittleCat"));
    QCOMPARE(bubbles->model()->index(3, 0).data(328).toString(),
             QStringLiteral("Resources/NewBubbles/MediterraneanSea/bg_preview.png"));
}

void TestSkinPicker::choosingATheme()
{
    loadLists();
    CSkinChangeWidget *picker = openPicker();
    QVERIFY(picker);
    auto *grid = picker->findChild<SkinSelectTableView *>(QStringLiteral("tableView"));
    QList<SysUIData> skinSignals;
    // Connected before the first click, so a signal sent by the filler or a heading would be
    // counted too and spoil the count of 1 below.
    const QMetaObject::Connection watch
        = connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
                  [&skinSignals](const SysUIData &skin) { skinSignals.append(skin); });
    const SysUIData before = CommonFun::getCurrentSkin();

    // The filler and the headings change nothing and send nothing.
    clickCell(grid, 4, 2);
    clickCell(grid, 0, 0);
    clickCell(grid, 2, 1);
    QCOMPARE(skinFields(CommonFun::getCurrentSkin()), skinFields(before));

    clickCell(grid, 3, 2);
    const SysUIData cat = listedTheme(QStringLiteral("LittleCat"));
    QCOMPARE(skinFields(CommonFun::getCurrentSkin()), skinFields(cat));
    // A theme brings its own bubbles, so both keys take its name. A bubble pack chosen later
    // changes the second key alone, as choosingABubblePack() checks.
    QCOMPARE(settingsText(QStringLiteral("SkinSetting/SkinName")), QStringLiteral("LittleCat"));
    QCOMPARE(settingsText(QStringLiteral("SkinSetting/ChatBubble")), QStringLiteral("LittleCat"));

    // One copy to the main program and one to each loaded receiver, each
    // freed once; the main program's comes back as the signal.
    SKIN_WAIT_COMPARE(skinSignals.size(), 1);
    QCOMPARE(skinFields(skinSignals.first()), skinFields(cat));
    // The lambda writes to a list that lives in this function, so the connection must end before
    // the function does.
    disconnect(watch);
    QCoreApplication::sendPostedEvents();
    QStringList receivers;
    // Freeing is checked for the plug-in copies alone: the main program's copy goes to the real
    // handler, because the recorder was told watchMain(false). The list comparison after the loop
    // also fixes the order, Main first, and rules out further receivers.
    for (const QJsonObject &event : m_recorder->events()) {
        QCOMPARE(event.value("code").toInt(), 4522);
        receivers << event.value("receiver").toString();
        if (receivers.last() != QLatin1String("Main"))
            QCOMPARE(event.value("freed").toArray().size(), 1);
    }
    QCOMPARE(receivers, (QStringList { "Main", "PeerPanel" }));
    const QString tabSheet
        = picker->findChild<QPushButton *>(QStringLiteral("pbtnTheme"))->styleSheet();
    QVERIFY2(tabSheet.contains(QLatin1String("color: #7c7c7c;"))
                 && tabSheet.contains(QLatin1String("color: #fe8074;")),
             qPrintable(tabSheet));
    // Both tab buttons carry the same sheet after the choice, so a change to one of them must
    // reach the other.
    QCOMPARE(picker->findChild<QPushButton *>(QStringLiteral("pbtnBubble"))->styleSheet(),
             tabSheet);

    // The report travels over HTTP and arrives some time after the click. One entry stands for the
    // LittleCat click; the filler and the headings must add none.
    SKIN_WAIT_COMPARE(reports(service()).size(), 1);
    QCOMPARE(reports(service()).first().first, QStringLiteral("10"));
    QCOMPARE(reports(service()).first().second, expectedReport("LittleCat", "LittleCat"));
}

void TestSkinPicker::bubbleModeOff()
{
    // Replaces the settings that init() made with bubble mode on, before the picker is built.
    useBubbleMode(false);
    loadLists();
    CSkinChangeWidget *picker = openPicker();
    QVERIFY(picker);
    // The grid sits on the second page of the stack. That page has to be in front before its cells
    // can be hovered, grabbed or clicked.
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pbtnBubble")),
                      Qt::LeftButton);
    QCOMPARE(picker->findChild<QStackedWidget *>()->currentWidget()->objectName(),
             QStringLiteral("bubblePage"));
    auto *grid = picker->findChild<SkinBubbleTableView *>(QStringLiteral("bubbleTableView"));
    const SysUIData before = CommonFun::getCurrentSkin();

    // The enter event is addressed to the grid itself, while the mouse move below goes to its
    // viewport. With both delivered, a missing hover effect comes from bubble mode being off and
    // not from a missing event.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(grid, &enter);
    QTest::mouseMove(grid->viewport(), cellCentre(grid, 1, 1));
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!grid->skinDelegate()->hoverActive);
    // The hover frame would cover the pixel 2 to the right of the picture's left edge but not the
    // one 12 to the right. Nearly equal colours at both places mean that no frame was drawn.
    const QRect picture = pictureRect(grid, 1, 1);
    const QImage image = grid->viewport()->grab().toImage();
    QVERIFY(ControlsTestKit::near(image.pixelColor(picture.left() + 2, picture.center().y()),
                                  image.pixelColor(picture.left() + 12, picture.center().y())));
    clickCell(grid, 1, 1);
    // Messages sent by mistake would still be queued at this point. They are delivered first, so
    // that the empty recorder below is real evidence.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(skinFields(CommonFun::getCurrentSkin()), skinFields(before));
    QVERIFY(m_recorder->events().isEmpty());
    QCOMPARE(settingsText(QStringLiteral("SkinSetting/ChatBubble")), QString());
}

void TestSkinPicker::choosingABubblePack()
{
    loadLists();
    CSkinChangeWidget *picker = openPicker();
    QVERIFY(picker);
    // Row 4, column 0 of the theme grid is Taohua. Starting from a theme other than the default
    // shows which fields a bubble pack leaves alone.
    clickCell(picker->findChild<SkinSelectTableView *>(QStringLiteral("tableView")), 4, 0);
    QCOMPARE(CommonFun::getCurrentSkin().themeName, QStringLiteral("Taohua"));

    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pbtnBubble")),
                      Qt::LeftButton);
    auto *grid = picker->findChild<SkinBubbleTableView *>(QStringLiteral("bubbleTableView"));
    QTest::mouseMove(grid->viewport(), cellCentre(grid, 2, 0));
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Two packs in a row: the second must replace the first completely, with nothing of ThemeGreen
    // left in the result.
    clickCell(grid, 1, 0);
    clickCell(grid, 2, 0);

    // NewYear's bubbles, Taohua's everything else.
    SysUIData expected = listedTheme(QStringLiteral("Taohua"));
    const SysUIData newYear = listedTheme(QStringLiteral("NewYear"));
    expected.leftBubbleImage = newYear.leftBubbleImage;
    expected.leftBubbleMargin = newYear.leftBubbleMargin;
    expected.leftBubblePadding = newYear.leftBubblePadding;
    expected.rightBubbleImage = newYear.rightBubbleImage;
    expected.rightBubbleMargin = newYear.rightBubbleMargin;
    expected.rightBubblePadding = newYear.rightBubblePadding;
    // The icon theme name follows the bubble pack, although iconMessage, which skinFields()
    // compares as well, stays Taohua's.
    expected.iconThemeName = QStringLiteral("NewYear");
    QCOMPARE(skinFields(CommonFun::getCurrentSkin()), skinFields(expected));
    // skinFields() leaves the margins out, so the left one is compared here.
    QCOMPARE(CommonFun::getCurrentSkin().leftBubbleMargin, newYear.leftBubbleMargin);
    QCOMPARE(settingsText(QStringLiteral("SkinSetting/SkinName")), QStringLiteral("Taohua"));
    QCOMPARE(settingsText(QStringLiteral("SkinSetting/ChatBubble")), QStringLiteral("NewYear"));

    // The theme, then the default green pack of row 1, then NewYear; each
    // report is a client of its own, so they may arrive in any order.
    SKIN_WAIT_COMPARE(reports(service()).size(), 3);
    QList<QJsonObject> received;
    for (const auto &report : reports(service())) {
        QCOMPARE(report.first, QStringLiteral("10"));
        received.append(report.second);
    }
    // There are exactly three reports and the three expected contents differ, so finding each of
    // them means that none is doubled and none is left over.
    for (const QJsonObject &expectedContent :
         { expectedReport("Taohua", "Taohua"), expectedReport("Taohua", "ThemeGreen"),
           expectedReport("Taohua", "NewYear") })
        QVERIFY(received.contains(expectedContent));
}

void TestSkinPicker::pixels()
{
    loadLists();
    CSkinChangeWidget *picker = openPicker();
    QVERIFY(picker);
    auto *grid = picker->findChild<SkinSelectTableView *>(QStringLiteral("tableView"));
    // cellCentre() comes first because it may scroll the grid; the picture rectangle is measured
    // after that and stays valid for the grabs below.
    const QPoint centre = cellCentre(grid, 1, 1);
    const QRect picture = pictureRect(grid, 1, 1);

    // At rest: the preview picture, scaled into the picture rectangle.
    QImage preview(listedTheme(QStringLiteral("ThemeBlue")).previewImage);
    QVERIFY(!preview.isNull());
    // scaled() ignores the aspect ratio by default, so the expected picture fills the rectangle
    // just as the cell is meant to.
    preview = preview.scaled(picture.size());
    QImage shown = grid->viewport()->grab().toImage();
    // The middle and two opposite corners, each a pixel inside, show that the picture is neither
    // shifted nor cut off. Widget coordinates serve directly as image pixels, which holds at a
    // device pixel ratio of 1.
    for (const QPoint &at : { QPoint(picture.width() / 2, picture.height() / 2), QPoint(1, 1),
                              QPoint(picture.width() - 2, picture.height() - 2) }) {
        QVERIFY2(ControlsTestKit::near(shown.pixelColor(picture.topLeft() + at),
                                       preview.pixelColor(at), 8),
                 qPrintable(ControlsTestKit::describe(shown.pixelColor(picture.topLeft() + at))));
    }

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(grid, &enter);
    QTest::mouseMove(grid->viewport(), centre);
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The macro evaluates its expression again on each try, so a fresh grab is taken until the
    // left side of the frame has its colour.
    SKIN_WAIT_VERIFY(ControlsTestKit::near(
        grid->viewport()->grab().toImage().pixelColor(picture.left() + 2, picture.center().y()),
        QColor(QStringLiteral("#666666"))));
    // The wait has covered the left side; this new grab is used for the top, right and bottom
    // sides.
    shown = grid->viewport()->grab().toImage();
    for (const QPoint &at : { QPoint(picture.center().x(), picture.top() + 2),
                              QPoint(picture.right() - 2, picture.center().y()),
                              QPoint(picture.center().x(), picture.bottom() - 2) })
        QVERIFY2(ControlsTestKit::near(shown.pixelColor(at), QColor(QStringLiteral("#666666"))),
                 qPrintable(ControlsTestKit::describe(shown.pixelColor(at))));
    // The checked tab is drawn by its sheet alone: the title band shows
    // through it, not a platform panel.
    auto *tab = picker->findChild<QPushButton *>(QStringLiteral("pbtnTheme"));
    QVERIFY(tab->isChecked());
    const QImage window = picker->grab().toImage();
    // One point 3 pixels inside the tab's left edge and one 3 pixels outside it, at the same
    // height. If the tab painted a background of its own, the two colours would differ.
    const QPoint inTab = tab->mapTo(picker, QPoint(3, tab->height() / 2));
    const QPoint beside = tab->mapTo(picker, QPoint(-3, tab->height() / 2));
    QVERIFY2(ControlsTestKit::near(window.pixelColor(inTab), window.pixelColor(beside)),
             qPrintable(ControlsTestKit::describe(window.pixelColor(inTab))));
    // Only the hovered cell is framed.
    const QRect other = pictureRect(grid, 1, 0);
    QVERIFY(!ControlsTestKit::near(shown.pixelColor(other.left() + 2, other.center().y()),
                                   QColor(QStringLiteral("#666666"))));
}

void TestSkinPicker::windowPlaceAndRebuild()
{
    CSkinChangeWidget *picker = openPicker();
    QVERIFY(picker);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(picker->size(), QSize(638, 492));
    // The window is centred by size: with 1920 by 1040 pixels available it would stand at ((1920 -
    // 638) / 2, (1040 - 492) / 2) = (641, 274).
    QCOMPARE(picker->pos(), QPoint((available.width() - 638) / 2, (available.height() - 492) / 2));
    QCOMPARE(CSkinChangeWidget::instance(), picker);
    // Leaves the window on the bubble page. If the reopened one starts on the theme page, it was
    // built anew and not merely shown again.
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pbtnBubble")),
                      Qt::LeftButton);
    QPointer<CSkinChangeWidget> closed = picker;
    picker->close();
    // Closing also destroys the window, but later, through the event loop. After this line
    // "picker" points to freed memory and must not be used.
    SKIN_WAIT_VERIFY(closed.isNull());
    CSkinChangeWidget *again = openPicker();
    QVERIFY(again);
    QCOMPARE(again->findChild<QStackedWidget *>()->currentWidget()->objectName(),
             QStringLiteral("themePage"));
    QVERIFY(again->findChild<QPushButton *>(QStringLiteral("pbtnTheme"))->isChecked());
}

// The test class is declared in this source file, so its moc output has to be included after it;
// without that the Q_OBJECT class does not link.
TOVANE_TEST_MAIN(TestSkinPicker, QApplication)

#include "tst_skin_picker.moc"
