#include "programshutdown.h"

#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorlogger.h"
#include "platform.h"
#include "pluginmanager.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace ProgramShutdown {

void afterEventLoop()
{
    // The plug-ins first: their panels sit in the windows below.
    PluginManager::instance()->unloadAll();
    deleteClosableWindows();
    // What the windows and plug-ins asked the stores to write lands; a
    // request after the close is reported, and no worker thread is left.
    DB::closeAllDatabases();
    AppContext *context = CommonFun::getAppContext();
    // No request or monitor upload outlives the program: each is aborted and
    // the network managers are deleted, joining their threads, while the log
    // still runs (the application object's end would do it too, later).
    if (CMonitorLogger *monitorLogger = context ? context->getMonitorLogger() : nullptr)
        monitorLogger->endUploads();
    CHttpSession::endAllRequests();
    if (context) {
        for (QTranslator *translator : context->getTranslators())
            translator->deleteLater();
    }
    // Every queued settings write reaches its file before the log ends.
    CommonFun::deleteModifyConfigFile();
}

void deleteClosableWindows()
{
    // A window with a parent goes with it: its parent may hold it by pointer.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget() && window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    }
    // One may still own another by other means: each goes once.
    for (const QPointer<QWidget> &window : qAsConst(windows))
        delete window.data();
}

int logNetworkThreadsLeft()
{
    // A thread that has just finished may linger a moment in the system's list.
    const int left = Platform::runningNetworkThreads(2000);
    if (left > 0)
        IMLOG_ERROR << left
                    << " network manager thread(s) still running after the application object "
                       "ended: their managers outlived their owners";
    return left;
}

} // namespace ProgramShutdown
