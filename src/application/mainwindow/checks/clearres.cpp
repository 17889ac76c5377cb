/*
 * Runs three CacheTrimPass sweeps one after another on a worker thread. The constructor collects
 * the folders, setExcludeList has to come before start(), and the finished signal leads to
 * deleteLater.
 */
#include "clearres.h"

#include "cachetrimpass.h"
#include "core/commonfun.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>

namespace {

// Called from run(), so it handles the worker thread's events and not the GUI's.
void processPendingEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

ClearRes::ClearRes(QObject *parent)
    : QThread(parent)
{
    connect(this, &QThread::finished, this, &ClearRes::slot_threadFinished);
    if (const UserSettingData *settings = CommonFun::getUserSettings()) {
        m_headImageDir = settings->strDesignHeadImageDir;
        // Without a user folder m_dynamicDir stays empty and its pass ends at once, instead of
        // walking "/dynamic/" at the file system root.
        if (!settings->strUserDir.isEmpty())
            m_dynamicDir = settings->strUserDir + QStringLiteral("/dynamic/");
    }
    m_updateDir = CommonFun::getAppSettingsDir() + QStringLiteral("/Update/");
}

void ClearRes::setExcludeList(const QStringList &excluded)
{
    m_excluded = excluded;
}

void ClearRes::slot_threadFinished()
{
    deleteLater();
}

void ClearRes::run()
{
    CacheTrimPass(m_headImageDir, { kCacheKeep, kSizeLimit, true }, m_excluded)
        .run(&processPendingEvents);
    CacheTrimPass(m_dynamicDir, { kCacheKeep, kSizeLimit, false }, m_excluded)
        .run(&processPendingEvents);
    CacheTrimPass(m_updateDir, { kUpdateKeep, -1, true }, m_excluded).run(&processPendingEvents);
}
