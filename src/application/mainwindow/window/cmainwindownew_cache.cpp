// Trimming the caches once per run, and the disk-space slots the window
// declares, which have no work here: no free-space check runs.
#include "cmainwindownew.h"

#include "checks/clearres.h"
#include "maineventprocess.h"

void CMainWindowNew::slot_freeRes()
{
    // The chat panel names the files it still shows.
    auto *worker = new ClearRes;
    worker->setExcludeList(MainEventProcess::queryEvent4918());
    worker->start(QThread::InheritPriority);
}

void CMainWindowNew::slot_checkDiskFreeSpace() { }

void CMainWindowNew::slot_checkDiskTimeOut() { }

void CMainWindowNew::slot_noFreeSpace() { }
