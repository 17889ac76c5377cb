#pragma once

#include "core/appcontext.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QEvent>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class BusRecorder;
class LoaderWatch;
class CModifyConfigFile;
class CMainWindowNew;
class QAction;
class QWidget;

// What the main window's tests share: the program folder as working folder
// (the window reads "Resources/..." relative to it), an application context
// with a logged-in user and the configuration writer, the core stand-ins with
// TalkPanel and FeedPanel loaded, and a recorder of what they receive.
class MainWindowBed
{
public:
    // `caseName` names the user's folder. Call once per process; the window is
    // expected to be made before stop(), which waits for its list loader.
    bool start(const QString &caseName);
    void stop();

    // A per-user setting written straight into the file, as an earlier run
    // left it; and one read back behind every write queued so far.
    void writeSetting(const QString &key, const QVariant &value);
    QString setting(const QString &key);

    // The theme and bubble lists loaded as the program loads them.
    bool loadSkinLists();

    AppContext context;
    LoginUserInfo account; // user "u1"
    UserSettingData settings;
    CModifyConfigFile *writer = nullptr;
    BusRecorder *recorder = nullptr;
    // Set before start(): the rows of every module are added as the program's
    // start-up adds them, not the main window's alone.
    bool programRows = false;
    // Set before start(): core plug-in files left out of the plug-ins folder.
    QStringList leftOutPlugins;

private:
    LoaderWatch *m_loaderWatch = nullptr;
    int m_loadersStarted = 0; // the skin lists' loaders; the window's own comes with it
};

namespace MainWindowTestKit {

CMainWindowNew *window();
// The window's child named `name`.
QWidget *child(const QString &name);
template<typename T> T *child(const QString &name)
{
    return qobject_cast<T *>(child(name));
}

// The top-level windows of type T.
template<typename T> QList<T *> topLevelWindows()
{
    QList<T *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(top))
            found.append(typed);
    }
    return found;
}

// The codes a stand-in received, in order.
QList<int> codesTo(const BusRecorder &recorder, const QString &receiver);
QList<QJsonObject> eventsTo(const BusRecorder &recorder, const QString &receiver, int code);

template<typename... Values> QByteArray payload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// Posts event `code` to the main program as TalkPanel does, and lets it run.
void postFromStandin(int code, const QByteArray &payload = QByteArray());
// Sends event `code` to the main program synchronously, as a plug-in asking;
// the reply it leaves in the payload.
QByteArray askMain(int code, const QByteArray &payload = QByteArray());
// The values of an event's decoded arguments, as texts (a record's fields as
// its compact JSON).
QStringList argValues(const QJsonObject &event);

// Opens the presence menu under the dot as a click does and chooses its entry
// `index` (0 online, 1 leave, 2 busy, 3 offline). False when no menu came.
bool chooseFromPresenceMenu(int index);

// The main menu's item for the message key `key` (context CMainWindowNew);
// the menu is opened once by the "more" button when it was never built.
QAction *mainMenuAction(const char *key);

// Sends a mouse event of `type` to the window at `pos` (window coordinates)
// or, for `globalPos`, at that screen point.
void mouseToWindow(QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons);
void mouseToWindowAtGlobal(QEvent::Type type, const QPoint &globalPos, Qt::MouseButton button,
                           Qt::MouseButtons buttons);

// Every code of the bus's numbering, 4000 to 5199: a recorder watching them all.
QList<int> everyCode();
// The main window's text for `key` (context CMainWindowNew).
QString mainWindowText(const char *key);
// The index of the page the main window's stack shows.
int currentPage();
// Returns once the basic-information worker ran everything queued to it so far.
void flushBasicInfoWorker();
// The number the main program answers to event `code`.
qint32 askInt(int code);
// Tells the main program that the socket dropped and the connection is down.
void connectionLost();
// Each event `code` sent to `receiver`, its decoded values joined by commas.
QStringList valuesSentTo(const BusRecorder &recorder, const QString &receiver, int code);

// usersInfo.ini of the data folder, read and written behind every write queued
// to the configuration writer.
QString usersInfoIni();
QString usersInfo(const QString &key);
// Replaces the whole file's content with `values`.
void writeUsersInfo(const QVariantMap &values);

} // namespace MainWindowTestKit
