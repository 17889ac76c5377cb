#include "mainwindowtestkit.h"

#include "baseevent.h"
#include "busrecorder.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "events/mainwindoweventrows.h"
#include "main/moduleeventrows.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "settings/cmodifyconfigfile.h"
#include "skinchange/cloaddefaultdatathread.h"
#include "standinbed.h"
#include "testenvironment.h"
#include "tovaneassets.h"
#include "window/cmainwindownew.h"
#include "workers/basicinfodboperatethread.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

// Counts the list loaders that have gone (each deletes itself once its lists
// are published), so that a test ends only after they wrote into its context;
// and sees whether the window, which starts one, was made at all.
class LoaderWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // DeferredDelete reaches a loader just before its destructor runs, while it is still a
        // whole object, so the cast works. Watching the application's events also catches the
        // loader the window makes by itself, to which a test has no pointer.
        if (event->type() == QEvent::DeferredDelete && qobject_cast<CLoadDefaultDataThread *>(watched))
            ++gone;
        else if (!windowMade && qobject_cast<CMainWindowNew *>(watched))
            windowMade = true;
        // The event must go on: a swallowed DeferredDelete would leave the loader alive.
        return false;
    }
    int gone = 0;
    bool windowMade = false;
};

bool MainWindowBed::start(const QString &caseName)
{
    // The filter goes in before a window or a loader can exist; otherwise stop() could wait for a
    // loader whose end went unseen.
    m_loaderWatch = new LoaderWatch;
    QCoreApplication::instance()->installEventFilter(m_loaderWatch);
    TovaneAssets::initialise();
    QDir::setCurrent(QFileInfo(TestSupport::resourcesDir()).absolutePath());
    CommonFun::setAppContext(&context);
    writer = new CModifyConfigFile;
    context.setModifyConfigFile(writer);

    const QString root = TestSupport::makeCaseDir(caseName);
    QDir().mkpath(root + QStringLiteral("/u1"));
    settings.strMsgFilePath = root;
    if (!settings.loadUserSettings(QStringLiteral("u1")))
        return false;
    context.setUserSettings(&settings);
    account.userId = QStringLiteral("u1");
    context.setLoginUserInfo(&account);

    // leftOutPlugins is taken off the core files alone: TalkPanel.dll and FeedPanel.dll are
    // appended afterwards, whatever it names.
    QStringList files = StandinBed::coreFiles();
    for (const QString &file : qAsConst(leftOutPlugins))
        files.removeAll(file);
    StandinBed::makePluginsDir(
        caseName,
        files + QStringList { QStringLiteral("TalkPanel.dll"), QStringLiteral("FeedPanel.dll") });
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("FeedPanel.dll"));
    recorder = new BusRecorder;
    recorder->watchPlugins();
    return programRows ? ModuleEventRows::add() : MainWindowEventRows::add();
}

void MainWindowBed::stop()
{
    // The loaders write the lists into this context: let them end first. A
    // process whose cases never made the window has no loader of its own.
    const int loaders = m_loadersStarted + (m_loaderWatch->windowMade ? 1 : 0);
    // The wait runs the event loop, which the deferred deletions need. With one loader from
    // loadSkinLists() and a window made, loaders is 1 + 1 = 2; the wait ends at the second
    // deletion or after 30 seconds, and the tear-down goes on either way.
    QTest::qWaitFor([this, loaders] { return m_loaderWatch->gone >= loaders; }, 30000);
    QCoreApplication::instance()->removeEventFilter(m_loaderWatch);
    delete m_loaderWatch;
    m_loaderWatch = nullptr;
    delete recorder;
    recorder = nullptr;
    StandinBed::reset();
}

void MainWindowBed::writeSetting(const QString &key, const QVariant &value)
{
    setting(key); // behind the queued writes
    QSettings ini(settings.strNewConfigIni, QSettings::IniFormat);
    ini.setValue(key, value);
}

QString MainWindowBed::setting(const QString &key)
{
    // An empty call queued to the writer runs after the calls queued before it, and the blocking
    // connection returns only once it has run. The writer must live in another, running thread: on
    // the caller's own thread Qt would deadlock here.
    QMetaObject::invokeMethod(
        writer, [] {}, Qt::BlockingQueuedConnection);
    QSettings ini(settings.strNewConfigIni, QSettings::IniFormat);
    return ini.value(key).toString();
}

bool MainWindowBed::loadSkinLists()
{
    // The main window starts a loader of its own, which sets the skins first
    // and the bubble packs after them: both lists, or neither.
    const auto loaded = [] {
        return CommonFun::getSkinList().size() == 8 && !CommonFun::getBubblePackList().isEmpty();
    };
    if (loaded())
        return true;
    QPointer<CLoadDefaultDataThread> loader = new CLoadDefaultDataThread;
    ++m_loadersStarted;
    loader->start();
    // wait() does not run this thread's event loop, so the loader's deferred deletion is still to
    // come. qWaitFor() below then runs the loop until the QPointer turns null, and the lists are
    // checked once more.
    if (!loader->wait(30000))
        return false;
    return QTest::qWaitFor([&] { return loader.isNull(); }) && loaded();
}

namespace MainWindowTestKit {

CMainWindowNew *window()
{
    return CMainWindowNew::instance();
}

QWidget *child(const QString &name)
{
    return window()->findChild<QWidget *>(name);
}

QList<int> codesTo(const BusRecorder &recorder, const QString &receiver)
{
    QList<int> codes;
    for (const QJsonObject &event : recorder.eventsFor(receiver))
        codes.append(event.value(QLatin1String("code")).toInt());
    return codes;
}

QList<QJsonObject> eventsTo(const BusRecorder &recorder, const QString &receiver, int code)
{
    QList<QJsonObject> found;
    for (const QJsonObject &event : recorder.eventsFor(receiver)) {
        if (event.value(QLatin1String("code")).toInt() == code)
            found.append(event);
    }
    return found;
}

QAction *mainMenuAction(const char *key)
{
    const QString text = QCoreApplication::translate("CMainWindowNew", key);
    // Each round searches before it clicks, so a menu already built is not opened again. The timer
    // starts before the click: if the menu holds slot_buttonClicked() in an event loop of its own,
    // the poll fires inside that loop and closes it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (QAction *each : window()->findChildren<QAction *>()) {
            if (each->text() == text)
                return each;
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&poll] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                poll.stop();
                popup->close();
            }
        });
        poll.start(20);
        window()->slot_buttonClicked(6);
    }
    return nullptr;
}

void postFromStandin(int code, const QByteArray &payload)
{
    // Made with new and not deleted here, as delivery may come after dispatch() returns. askMain()
    // can keep its event on the stack because a synchronous one is answered within the call.
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKPANEL));
    event->async = true;
    EventManager::instance()->dispatch(event);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

QByteArray askMain(int code, const QByteArray &payload)
{
    BaseEvent event(code, payload, QLatin1String(PLUGIN_ID_MAIN), QLatin1String(PLUGIN_ID_TALKPANEL));
    EventManager::instance()->dispatch(&event);
    return event.payload;
}

QStringList argValues(const QJsonObject &event)
{
    QStringList values;
    for (const QJsonValue &arg : event.value(QLatin1String("args")).toArray()) {
        const QJsonObject object = arg.toObject();
        // A JSON object keeps its keys sorted, so equal records give equal texts that a test can
        // compare directly.
        if (object.contains(QLatin1String("fields"))) {
            values.append(QString::fromUtf8(
                QJsonDocument(object.value(QLatin1String("fields")).toObject())
                    .toJson(QJsonDocument::Compact)));
        } else {
            values.append(object.value(QLatin1String("value")).toVariant().toString());
        }
    }
    return values;
}

bool chooseFromPresenceMenu(int index)
{
    bool chosen = false;
    // The choice is scheduled before the click because the open menu keeps sendEvent() below from
    // returning. chosen is true on return only when the timer fired inside that call.
    QTimer::singleShot(0, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || popup->actions().size() <= index)
            return;
        // Triggering an action does not close its menu, so close() is needed to end the menu's
        // loop.
        popup->actions().at(index)->trigger();
        popup->close();
        chosen = true;
    });
    QWidget *dot = child(QStringLiteral("lblStatus"));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(6, 6), dot->mapToGlobal(QPoint(6, 6)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dot, &release);
    return chosen;
}

void mouseToWindow(QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, window()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window(), &event);
}

void mouseToWindowAtGlobal(QEvent::Type type, const QPoint &globalPos, Qt::MouseButton button,
                           Qt::MouseButtons buttons)
{
    // The local position follows from where the window is now, which matters while a drag moves
    // it: with its origin at (100, 50) the screen point (110, 60) is (10, 10), and (5, 10) once
    // the window has moved 5 to the right.
    QMouseEvent event(type, window()->mapFromGlobal(globalPos), globalPos, button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(window(), &event);
}

QList<int> everyCode()
{
    QList<int> codes;
    for (int code = 4000; code < 5200; ++code)
        codes.append(code);
    return codes;
}

QString mainWindowText(const char *key)
{
    return QCoreApplication::translate("CMainWindowNew", key);
}

int currentPage()
{
    return child<QStackedWidget>(QStringLiteral("mainStackedWidget"))->currentIndex();
}

void flushBasicInfoWorker()
{
    QMetaObject::invokeMethod(
        BasicInfoDBOperateThread::instance(), [] {}, Qt::BlockingQueuedConnection);
}

qint32 askInt(int code)
{
    qint32 value = -1;
    QDataStream in(askMain(code));
    in >> value;
    return value;
}

void connectionLost()
{
    // Each post is delivered before the next is made, so 4215 is handled ahead of 4134.
    postFromStandin(4215, payload(false));
    postFromStandin(4134, payload(false));
}

QStringList valuesSentTo(const BusRecorder &recorder, const QString &receiver, int code)
{
    QStringList all;
    // An event with the arguments 7 and true becomes the one text "7,true"; events keep the
    // recorder's order.
    for (const QJsonObject &event : eventsTo(recorder, receiver, code))
        all.append(argValues(event).join(QLatin1Char(',')));
    return all;
}

namespace {

void flushConfigurationWriter()
{
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        QMetaObject::invokeMethod(
            writer, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

QString usersInfoIni()
{
    return CommonFun::getUserSettings()->getAbsoluteDataPath()
        + QStringLiteral("/allusers/usersInfo.ini");
}

QString usersInfo(const QString &key)
{
    flushConfigurationWriter();
    return QSettings(usersInfoIni(), QSettings::IniFormat).value(key).toString();
}

void writeUsersInfo(const QVariantMap &values)
{
    // A write still queued could otherwise land on top of the new content after the clear.
    flushConfigurationWriter();
    QDir().mkpath(QFileInfo(usersInfoIni()).absolutePath());
    QSettings ini(usersInfoIni(), QSettings::IniFormat);
    ini.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        ini.setValue(it.key(), it.value());
}

} // namespace MainWindowTestKit
