// The workbench data the window keeps fresh: the application-task map, the
// event entry and the workbench dot.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "appcenter/chttpapplicationoperationnew.h"
#include "basicinfo/workbench/dbapplication.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "programmersday.h"
#include "workbench/apptaskdiff.h"
#include "workers/basicinfodboperatethread.h"

#include <QFileInfo>
#include <QLabel>

void CMainWindowNew::slot_getAppTaskList()
{
    // The context is reset to what the database holds before the request goes out, so the answer
    // is later compared with the stored state.
    if (AppContext *context = CommonFun::getAppContext())
        context->setAppTaskMap(DBApplication::getApplicationTaskList());
    auto *client = new CHttpApplicationOperationNew;
    connect(client, &CHttpApplicationOperationNew::signal_getAppTaskListFinish, this,
            &CMainWindowNew::slot_getAppTaskListFinish);
    client->getAppTaskList();
}

// Brings the database and the context to the received map by writing only the differences. A
// failed request changes neither.
void CMainWindowNew::slot_getAppTaskListFinish(bool bSuccess,
                                               const QMap<QString, QString> &mapAppTasklIst)
{
    AppContext *context = CommonFun::getAppContext();
    if (!bSuccess || !context)
        return;
    // For example, stored {a:1, b:2} against received {b:3, c:4} deletes a and saves b and c.
    const AppTaskDiff diff(context->getAppTaskMap(), mapAppTasklIst);
    // Without a worker the database keeps its old rows while the context still gets the new map.
    // The next slot_getAppTaskList reads the database again, so the difference turns up once more.
    if (BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance()) {
        if (!diff.changedEntries().isEmpty())
            worker->saveApplicationTaskList(diff.changedEntries());
        if (!diff.removedKeys().isEmpty())
            worker->delApplicationTaskList(diff.removedKeys());
    }
    // Replaced last, because the comparison above needs the map as it was.
    context->setAppTaskMap(mapAppTasklIst);
}

void CMainWindowNew::slot_getEventInfo()
{
    auto *client = new CHttpApplicationOperationNew;
    connect(client, &CHttpApplicationOperationNew::signal_getEventinfoFinish, this,
            &CMainWindowNew::slot_getEventInfoFinish);
    client->getEventInfo();
}

void CMainWindowNew::slot_getEventInfoFinish(bool bSuccess, const CApplicationDataNew &eventData)
{
    const bool shown = bSuccess && !eventData.pcUrl.isEmpty() && !eventData.icon.isEmpty();
    // An event lacking its address or icon counts like a failed request: the festival window on
    // show is taken down.
    if (!shown) {
        if (m_pFestivalWindow) {
            delete m_pFestivalWindow;
            m_pFestivalWindow = nullptr;
        }
        return;
    }
    if (QFileInfo(eventData.icon).isFile()) {
        slot_showFestivalIcon(eventData.name, eventData.pcUrl, eventData.icon);
        return;
    }
    // Parked before the icon is requested, so that slot_notifyDownloadAppIconResult finds it. A
    // second event with the same code replaces the first.
    m_pendingEvents.insert(eventData.appCode, eventData);
    MainEventProcess::getHeadImage(eventData.appCode, eventData.icon, 3, QString());
}

// Icon results for codes that were not parked here are ignored. A parked entry is used up by its
// first result, even when the download brought no file.
void CMainWindowNew::slot_notifyDownloadAppIconResult(QString strAppCode, QString strIconPath)
{
    const auto found = m_pendingEvents.constFind(strAppCode);
    if (found == m_pendingEvents.cend())
        return;
    // Copied out first, since removing the entry invalidates the iterator.
    const CApplicationDataNew entry = found.value();
    m_pendingEvents.remove(strAppCode);
    if (!strIconPath.isEmpty() && QFileInfo(strIconPath).isFile())
        slot_showFestivalIcon(entry.name, entry.pcUrl, strIconPath);
}

void CMainWindowNew::slot_appStatusFinish(bool bNeedUpdated)
{
    // The dot exists only while it is needed: it is made on demand here and deleted again once
    // nothing is new.
    if (!m_pWorkBenchDot) {
        m_pWorkBenchDot = makeBadge(ui->btnWorkBench, QSize(8, 8), 4);
        m_pWorkBenchDot->setObjectName(QStringLiteral("workBenchDot"));
    }
    if (bNeedUpdated) {
        // Placed anew on each call from the button's current x, so it follows a button that has
        // moved.
        m_pWorkBenchDot->move(ui->btnWorkBench->x() + CommonFun::scaleByDpi(48),
                              CommonFun::scaleByDpi(6));
        m_pWorkBenchDot->show();
        return;
    }
    m_pWorkBenchDot->hide();
    delete m_pWorkBenchDot;
    m_pWorkBenchDot = nullptr;
}
