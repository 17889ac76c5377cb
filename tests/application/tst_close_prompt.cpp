#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "mainsignalsender.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "pushbuttonex.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "testmain.h"
#include "tray/mainwindowwarn.h"

#include <QCheckBox>
#include <QDataStream>
#include <QScreen>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kContact = QStringLiteral("departed@example.test");

// Looks a child up by object name and type. A wrong name or type gives null, which the callers
// dereference without a check, so renaming a widget in the dialog breaks the tests here.
template<typename T> T *promptChild(const char *name)
{
    return MainWindowWarn::instance()->findChild<T *>(QLatin1String(name));
}

// A PushButtonEx holds the actual QPushButton as a child, and the click has to be sent to that
// inner button.
QPushButton *promptButton(const char *name)
{
    return promptChild<PushButtonEx>(name)->findChild<QPushButton *>();
}

// The codes of the events recorded for one receiver, in the recorder's order, so that a duplicate
// or a wrong order shows up in the comparison as well.
QStringList promptCodesTo(BusRecorder &recorder, const QString &receiver)
{
    QStringList codes;
    for (const QJsonObject &event : recorder.eventsFor(receiver))
        codes.append(QString::number(event.value(QLatin1String("code")).toInt()));
    return codes;
}

} // namespace

class TestClosePrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void preselection_data();
    void preselection();
    void okStoresChoice_data();
    void okStoresChoice();
    void cancelStoresNothing();
    void departedPage_data();
    void departedPage();
    void garbledDepartedEventShowsNothing_data();
    void garbledDepartedEventShowsNothing();
    void deleteReportForAnotherContact();
    void placementAndStyle();

private:
    void runClosePrompt(const std::function<void()> &inDialog);
    QString stored(const char *key) const;

    AppContext m_context;
    QTemporaryDir m_dir;
    BusRecorder *m_recorder = nullptr;
};

void TestClosePrompt::initTestCase()
{
    qputenv("TOVANE_TIMEOUT_SCALE", "0.05");
    CommonFun::setAppContext(&m_context);
    UserSettingData *settings = UserSettingData::instance();
    settings->strNewConfigIni = m_dir.filePath(QStringLiteral("newConfig.ini"));
    CommonFun::setUserSettings(settings);
    PluginManager::setPluginsDirectory(StandinBed::makePluginsDir(
        QStringLiteral("closeprompt"), {QStringLiteral("PeerCore.dll"), QStringLiteral("TalkPanel.dll")}));
    PluginManager::instance()->loadPlugin();
    // TalkPanel is one of the plug-ins loaded on demand, so it is requested separately from the
    // core ones. Both are loaded before the recorder starts to watch plug-ins.
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

// Takes things down in reverse: the recorder goes before the plug-ins it watches, and settings and
// context are withdrawn last, while m_context still exists.
void TestClosePrompt::cleanupTestCase()
{
    delete m_recorder;
    StandinBed::reset();
    CommonFun::setUserSettings(nullptr);
    CommonFun::setAppContext(nullptr);
}

// Clears the choice both in memory and on disk, since an accepted prompt writes to both.
// cancelStoresNothing relies on the ini file being absent here.
void TestClosePrompt::init()
{
    UserSettingData *settings = UserSettingData::instance();
    settings->strMainWindowWarn.clear();
    settings->strCloseMainWindow.clear();
    settings->strHideMainWindow.clear();
    QFile::remove(settings->strNewConfigIni);
    MainWindowWarn::instance()->hide();
    m_recorder->clear();
}

// Reads through a QSettings object of its own instead of the values in memory. A missing key gives
// an empty string, which differs from a stored "0".
QString TestClosePrompt::stored(const char *key) const
{
    QSettings ini(UserSettingData::instance()->strNewConfigIni, QSettings::IniFormat);
    return ini.value(QLatin1String(key)).toString();
}

// Shows the close prompt modally and runs `inDialog` inside it. exec() blocks, so the step is
// queued beforehand and fires from the dialog's own event loop. `inDialog` has to end the dialog,
// otherwise exec() does not return.
void TestClosePrompt::runClosePrompt(const std::function<void()> &inDialog)
{
    MainWindowWarn *prompt = MainWindowWarn::instance();
    prompt->showClosePrompt();
    QTimer::singleShot(0, prompt, [inDialog] {
        QVERIFY(QApplication::activeModalWidget() == MainWindowWarn::instance());
        inDialog();
    });
    prompt->exec();
}

// Hiding is the default when nothing is stored and also wins when both choices are. Only a stored
// "1" in the first column ticks the box.
void TestClosePrompt::preselection_data()
{
    QTest::addColumn<QString>("warn");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("hide");
    QTest::addColumn<bool>("hideChecked");
    QTest::addColumn<bool>("boxTicked");

    QTest::newRow("never answered") << "" << "" << "" << true << false;
    QTest::newRow("quit stored") << "" << "1" << "0" << false << false;
    QTest::newRow("both stored: hide wins") << "0" << "1" << "1" << true << false;
    QTest::newRow("do not remind stored") << "1" << "0" << "1" << true << true;
}

void TestClosePrompt::preselection()
{
    QFETCH(QString, warn);
    QFETCH(QString, close);
    QFETCH(QString, hide);
    QFETCH(bool, hideChecked);
    QFETCH(bool, boxTicked);
    UserSettingData *settings = UserSettingData::instance();
    settings->strMainWindowWarn = warn;
    settings->strCloseMainWindow = close;
    settings->strHideMainWindow = hide;
    MainWindowWarn::instance()->showClosePrompt();
    QCOMPARE(promptChild<QStackedWidget>("stackwidgetmain")->currentIndex(), 0);
    QCOMPARE(promptChild<QRadioButton>("hide_radioButton")->isChecked(), hideChecked);
    // The two radio buttons exclude each other, so exactly one of them is checked whatever was
    // stored.
    QCOMPARE(promptChild<QRadioButton>("close_radioButton")->isChecked(), !hideChecked);
    QCOMPARE(promptChild<QCheckBox>("ifwarn_checkBox")->isChecked(), boxTicked);
    // isVisibleTo() asks whether the box would show along with the dialog, so the result does not
    // depend on the dialog being on screen. The departed page hides this box.
    QVERIFY(promptChild<QCheckBox>("ifwarn_checkBox")->isVisibleTo(MainWindowWarn::instance()));
}

void TestClosePrompt::okStoresChoice_data()
{
    QTest::addColumn<bool>("quit");
    QTest::addColumn<bool>("noRemind");
    QTest::newRow("hide, ask again") << false << false;
    QTest::newRow("hide for good") << false << true;
    QTest::newRow("quit for good") << true << true;
}

// Accepting must emit just one of the two signals and store the answer in the ini file and in
// memory alike. The close and hide values are always opposites: "quit for good" stores "1" for the
// warning, "1" for close and "0" for hide.
void TestClosePrompt::okStoresChoice()
{
    QFETCH(bool, quit);
    QFETCH(bool, noRemind);
    MainWindowWarn *prompt = MainWindowWarn::instance();
    QSignalSpy closing(prompt, &MainWindowWarn::signal_close);
    QSignalSpy hiding(prompt, &MainWindowWarn::signal_hide);
    runClosePrompt([quit, noRemind] {
        // Both controls are set explicitly, so the outcome does not depend on what the prompt
        // preselected.
        promptChild<QRadioButton>(quit ? "close_radioButton" : "hide_radioButton")
            ->setChecked(true);
        promptChild<QCheckBox>("ifwarn_checkBox")->setChecked(noRemind);
        QTest::mouseClick(promptButton("acceptBtn"), Qt::LeftButton);
    });
    QVERIFY(!prompt->isVisible());
    QCOMPARE(closing.count(), quit ? 1 : 0);
    QCOMPARE(hiding.count(), quit ? 0 : 1);
    const QString warn = noRemind ? QStringLiteral("1") : QStringLiteral("0");
    const QString closeValue = quit ? QStringLiteral("1") : QStringLiteral("0");
    const QString hideValue = quit ? QStringLiteral("0") : QStringLiteral("1");
    QCOMPARE(stored("basicSetting/mainwindowWarn"), warn);
    QCOMPARE(stored("basicSetting/closeMainWindow"), closeValue);
    QCOMPARE(stored("basicSetting/hideMainWindow"), hideValue);
    const UserSettingData *settings = UserSettingData::instance();
    QCOMPARE(settings->strMainWindowWarn, warn);
    QCOMPARE(settings->strCloseMainWindow, closeValue);
    QCOMPARE(settings->strHideMainWindow, hideValue);
}

// Changes both controls before cancelling, so that anything written by mistake would differ from
// the blank state.
void TestClosePrompt::cancelStoresNothing()
{
    MainWindowWarn *prompt = MainWindowWarn::instance();
    QSignalSpy closing(prompt, &MainWindowWarn::signal_close);
    QSignalSpy hiding(prompt, &MainWindowWarn::signal_hide);
    runClosePrompt([] {
        promptChild<QRadioButton>("close_radioButton")->setChecked(true);
        promptChild<QCheckBox>("ifwarn_checkBox")->setChecked(true);
        QTest::mouseClick(promptButton("closeBtn"), Qt::LeftButton);
    });
    QVERIFY(!prompt->isVisible());
    QCOMPARE(closing.count() + hiding.count(), 0);
    // init() removed the file, so its absence shows that no key at all was written.
    QVERIFY(!QFile::exists(UserSettingData::instance()->strNewConfigIni));
    QCOMPARE(UserSettingData::instance()->strMainWindowWarn, QString());
}

// Code 4365 to PeerCore belongs to the delete box and 4254 to TalkPanel to the review box. The
// `answer` column says whether a delete report follows the request, which matters only when both
// boxes are ticked.
void TestClosePrompt::departedPage_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("answer"); // "delFriend", "none"
    QTest::addColumn<QStringList>("toPeerCore");
    QTest::addColumn<QStringList>("toTalkPanel");

    QTest::newRow("both, delete reported") << true << true << "delFriend" << QStringList{"4365"} << QStringList{"4254"};
    QTest::newRow("both, no answer") << true << true << "none" << QStringList{"4365"} << QStringList{"4254"};
    QTest::newRow("delete only") << true << false << "none" << QStringList{"4365"} << QStringList();
    QTest::newRow("review only") << false << true << "none" << QStringList() << QStringList{"4254"};
    QTest::newRow("neither") << false << false << "none" << QStringList() << QStringList();
}

void TestClosePrompt::departedPage()
{
    QFETCH(bool, remove);
    QFETCH(bool, review);
    QFETCH(QString, answer);
    QFETCH(QStringList, toPeerCore);
    QFETCH(QStringList, toTalkPanel);

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The receiver reads the fields in this order, first the contact's id and then the flag that
    // presets the review box.
    out << kContact << true;
    auto *event = new BaseEvent(4203, payload, QLatin1String(PLUGIN_ID_MAIN), QLatin1String(PLUGIN_ID_TALKCORE));
    if (EventManager::instance()->dispatch(event))
        delete event; // a synchronous event stays the sender's
    MainWindowWarn *prompt = MainWindowWarn::instance();
    // Waits instead of checking at once, because the prompt need not be up when dispatch returns.
    QTRY_VERIFY(prompt->isVisible());
    QCOMPARE(promptChild<QStackedWidget>("stackwidgetmain")->currentIndex(), 1);
    QVERIFY(!promptChild<QCheckBox>("ifwarn_checkBox")->isVisible());
    // The review box follows the flag sent above, while the delete box starts unticked. A flag of
    // false leaves the review box unticked, as deleteReportForAnotherContact shows.
    QVERIFY(promptChild<QCheckBox>("checkBox_reviewDelete")->isChecked());
    QVERIFY(!promptChild<QCheckBox>("checkBox_delefrd")->isChecked());

    promptChild<QCheckBox>("checkBox_delefrd")->setChecked(remove);
    promptChild<QCheckBox>("checkBox_reviewDelete")->setChecked(review);
    QTest::mouseClick(promptButton("acceptBtn"), Qt::LeftButton);
    QVERIFY(!prompt->isVisible());
    // Delivers queued events now, so that the recorder has seen what accepting sent.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(promptCodesTo(*m_recorder, QStringLiteral("PeerCore")), toPeerCore);
    if (remove && review) {
        // The history waits for the delete.
        QCOMPARE(promptCodesTo(*m_recorder, QStringLiteral("TalkPanel")), QStringList());
        // The report names the same contact and ends the wait early. In the "none" row no report
        // comes, and the request to TalkPanel still has to follow by itself within the five
        // seconds QTRY_COMPARE allows.
        if (answer == QLatin1String("delFriend"))
            emit MainSignalSender::instance()->signal_delFriend(kContact);
        QTRY_COMPARE(promptCodesTo(*m_recorder, QStringLiteral("TalkPanel")), toTalkPanel);
    }
    // Covers the rows with at most one box ticked too, where nothing has to be waited for.
    QCOMPARE(promptCodesTo(*m_recorder, QStringLiteral("TalkPanel")), toTalkPanel);
    // Whichever plug-in an event went to, its arguments must name the departed contact.
    for (const QJsonObject &event : m_recorder->events()) {
        const QString args = QString::fromUtf8(QJsonDocument(event.value(QLatin1String("args")).toArray()).toJson());
        QVERIFY2(args.contains(kContact), qPrintable(args));
    }
    // Nothing further arrives: the wait ended with the one request.
    QTest::qWait(0);
    QCOMPARE(promptCodesTo(*m_recorder, QStringLiteral("TalkPanel")).size(), toTalkPanel.size());
}

void TestClosePrompt::garbledDepartedEventShowsNothing_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    // QDataStream writes a string as a byte length followed by its characters. Here the length
    // promises more than follows, so reading runs past the end.
    QTest::newRow("cut inside the id") << QByteArray::fromHex("000000100041");
    QByteArray noId;
    QDataStream out(&noId, QIODevice::WriteOnly);
    // This payload is well formed and reads without a stream error, so the empty id itself has to
    // be rejected.
    out << QString() << true;
    QTest::newRow("empty id") << noId;
}

void TestClosePrompt::garbledDepartedEventShowsNothing()
{
    QFETCH(QByteArray, payload);
    auto *event = new BaseEvent(4203, payload, QLatin1String(PLUGIN_ID_MAIN), QLatin1String(PLUGIN_ID_TALKCORE));
    if (EventManager::instance()->dispatch(event))
        delete event; // a synchronous event stays the sender's
    // Handles whatever is still queued; without it the check below could pass merely because the
    // event had not arrived yet.
    QCoreApplication::processEvents();
    QVERIFY(!MainWindowWarn::instance()->isVisible());
}

// A delete report closes an open prompt even when it names someone else. Nothing may then be sent
// to a plug-in, since the user accepted nothing.
void TestClosePrompt::deleteReportForAnotherContact()
{
    MainWindowWarn *prompt = MainWindowWarn::instance();
    prompt->showFiredPrompt(kContact, false);
    QVERIFY(prompt->isVisible());
    emit MainSignalSender::instance()->signal_delFriend(QStringLiteral("someone-else@example.test"));
    QVERIFY(!prompt->isVisible());
    QVERIFY(!promptChild<QCheckBox>("checkBox_reviewDelete")->isChecked());
    // Flushes queued events first, so that an empty record means nothing was sent and not just
    // that it is still pending.
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_recorder->events().isEmpty());
}

// A message handler is a plain function without state of its own, so the collected texts live in
// this static list, shared with the test.
QStringList &styleWarnings()
{
    static QStringList warnings;
    return warnings;
}

// Picks out Qt's warnings about style sheets it could not parse. While installed it swallows other
// messages, as it does not pass them on.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("parse")))
        styleWarnings().append(message);
}

void TestClosePrompt::placementAndStyle()
{
    MainWindowWarn *prompt = MainWindowWarn::instance();
    // Installed before the prompt is shown, because Qt may report a faulty style sheet only when
    // it applies the sheet to the widget. Showing both pages and repainting gives it the occasion.
    const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
    prompt->showClosePrompt();
    prompt->showFiredPrompt(kContact, true);
    QVERIFY(QTest::qWaitForWindowExposed(prompt));
    prompt->repaint();
    // The former handler is back before the collected warnings are checked, so the test's own
    // output takes the usual way.
    qInstallMessageHandler(previous);
    QVERIFY2(styleWarnings().isEmpty(), qPrintable(styleWarnings().join(QLatin1Char('\n'))));
    QVERIFY(!prompt->styleSheet().isEmpty());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Half of the leftover space on each axis, in whole pixels: a prompt 400 wide on an area 1920
    // wide sits at x = 760.
    QCOMPARE(prompt->pos(), QPoint((available.width() - prompt->width()) / 2,
                                   (available.height() - prompt->height()) / 2));
    const QPoint before = prompt->pos();
    // A press and release without a move in between must not shift the prompt.
    QTest::mousePress(prompt, Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseRelease(prompt, Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(prompt->pos(), before);
    // The dialog outlives the test, so it is hidden again here.
    prompt->hide();
}

TOVANE_TEST_MAIN(TestClosePrompt, QApplication)
#include "tst_close_prompt.moc"
