/*
 * Keeps clicks in an XML file and in memory and uploads them in rounds. A click enters m_pending;
 * scheduleUpload moves the whole list to m_uploading when enough wait, else it starts the timer.
 * uploadLogs takes one batch from m_uploading, and slot_uploadFinished deletes accepted ids from
 * the file and sends the next batch until the list is empty. While m_isUploading is set or
 * m_uploading holds records, submitLog and the timer slot leave new clicks pending.
 * initLocalLogsMapToUpload refills the memory from the file.
 */
#include "statistics/statisticslog.h"

#include "constants/environmentsuffix.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/xmlrecordfile.h"
#include "statistics/httpstatisticslog.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kRootName = QStringLiteral("StatisticsLogs");
const QString kItemName = QStringLiteral("StatisticsLog");

QString environmentSuffix()
{
    return environmentFileSuffix(CommonFun::getEnvironmentType());
}

} // namespace

StatisticsLog::StatisticsLog()
{
    qRegisterMetaType<StatisticsLogInfo>();
    qRegisterMetaType<StatisticsLogBatch>();
    // The timer repeats by its setting, but slot_autoUploadLogs stops it at each firing, so one
    // start gives one firing.
    m_uploadTimer.setSingleShot(false);
    connect(&m_uploadTimer, &QTimer::timeout, this, &StatisticsLog::slot_autoUploadLogs);
}

StatisticsLog::~StatisticsLog() = default;

QString StatisticsLog::failLogFilePath()
{
    // Built anew at each call from the current environment and user id; a path kept across a
    // change of user would still name the former user's file.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/FailStatisticsLog") + environmentSuffix();
    // The user id becomes one folder name and nothing more.
    const QString userFolder = safeBaseName(CommonFun::getCurrentUserId());
    if (!userFolder.isEmpty())
        folder += QLatin1Char('/') + userFolder;
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder + QStringLiteral("/failStatisticsLog.xml");
}

void StatisticsLog::submitLog(const QString &mod)
{
    if (mod.isEmpty()) {
        IMLOG_INFO << "exit submitLog mod is empty" << mod;
        return;
    }
    StatisticsLogInfo info;
    info.id = CommonFun::createShortUuid();
    info.time = QString::number(QDateTime::currentMSecsSinceEpoch());
    info.content = mod;
    // The click is in memory before it is saved and the result of the save is not looked at, so a
    // click that cannot be written to the file is still uploaded in this run.
    m_pending.append(info);
    saveOneLog(info);
    // A round is running: the click waits in m_pending, and slot_uploadFinished looks there once
    // m_uploading is empty.
    if (m_isUploading || !m_uploading.isEmpty()) {
        IMLOG_INFO << "exit submitLog isupload=" << int(m_isUploading)
                   << " or wait size=" << m_uploading.size();
        return;
    }
    scheduleUpload();
}

void StatisticsLog::scheduleUpload()
{
    // With 99 clicks waiting the timer is started; the 100th moves them all and uploads at once.
    if (m_pending.size() >= kBatchSize) {
        moveAllToUploading();
        uploadLogs();
    } else {
        startTimerIfStopped();
    }
}

void StatisticsLog::startTimerIfStopped()
{
    // A running timer is left alone: restarting it with each click would put the upload off for as
    // long as clicks keep coming.
    if (!m_uploadTimer.isActive())
        m_uploadTimer.start(TimeoutScale::scaled(kAutoUploadMs));
}

void StatisticsLog::moveAllToUploading()
{
    // Replaces the list instead of adding to it, so m_uploading must be empty here or its records
    // drop out of memory. The callers see to that: they test it first, or clear it as
    // initLocalLogsMapToUpload does.
    m_uploading = m_pending;
    m_pending.clear();
}

bool StatisticsLog::saveOneLog(const StatisticsLogInfo &info)
{
    const QString path = failLogFilePath();
    // A file that does not parse is started anew with this record.
    QDomDocument document;
    QDomElement root = XmlRecordFile::loadOrCreate(path, kRootName, &document);
    if (root.isNull()) {
        IMLOG_INFO << "exit saveOneLog r+w open failed.";
        return false;
    }
    QDomElement element = document.createElement(kItemName);
    element.setAttribute(QStringLiteral("id"), info.id);
    element.setAttribute(QStringLiteral("time"), info.time);
    element.setAttribute(QStringLiteral("content"), info.content);
    root.appendChild(element);
    // New records go to the end, so the first ones are the oldest. The 5001st record removes 1000
    // and leaves 4001; the next trim comes after another 1000 clicks, not with each one.
    if (XmlRecordFile::countChildren(root, kItemName) > kFileLimit) {
        for (int i = 0; i < kFileTrim; ++i)
            root.removeChild(root.firstChildElement(kItemName));
    }
    if (!XmlRecordFile::write(path, document, XmlRecordFile::LineEnds::CrLf)) {
        IMLOG_INFO << "exit saveOneLog w open failed.";
        return false;
    }
    return true;
}

bool StatisticsLog::deleteLogs(const QStringList &ids)
{
    if (ids.isEmpty()) {
        IMLOG_INFO << "exit deleteLogs size=" << 0;
        return true;
    }
    const QString path = failLogFilePath();
    QDomDocument document;
    if (!XmlRecordFile::read(path, &document)) {
        IMLOG_INFO << "exit deleteLogs read error.";
        return false;
    }
    QDomElement root = document.documentElement();
    for (const QString &id : ids) {
        for (QDomElement e = root.firstChildElement(kItemName); !e.isNull();
             e = e.nextSiblingElement(kItemName)) {
            // The loop must end after the removal, since the removed element no longer leads to
            // its siblings. One element goes per id, and an id the file does not hold is passed
            // over.
            if (e.attribute(QStringLiteral("id")) == id) {
                root.removeChild(e);
                break;
            }
        }
    }
    if (!XmlRecordFile::write(path, document, XmlRecordFile::LineEnds::CrLf)) {
        IMLOG_INFO << "exit deleteLogs w open failed.";
        return false;
    }
    return true;
}

void StatisticsLog::initLocalLogsMapToUpload()
{
    // The file already holds the clicks saved in this run, so keeping the lists while loading
    // would upload them twice. If the file cannot be read, both lists stay empty.
    m_pending.clear();
    m_uploading.clear();
    QDomDocument document;
    if (!XmlRecordFile::read(failLogFilePath(), &document)) {
        IMLOG_INFO << "exit initLocalLogsMapToUpload log file read error.";
        return;
    }
    const QDomElement root = document.documentElement();
    for (QDomElement e = root.firstChildElement(kItemName); !e.isNull();
         e = e.nextSiblingElement(kItemName)) {
        m_pending.append(StatisticsLogInfo { e.attribute(QStringLiteral("id")),
                                             e.attribute(QStringLiteral("time")),
                                             e.attribute(QStringLiteral("content")) });
    }
    // 250 loaded records go out one batch after another as 100, 100 and 50; 40 wait for the timer.
    scheduleUpload();
}

void StatisticsLog::uploadLogs()
{
    // Once markAppExit was called no new batch begins; the saved records stay in the file for a
    // later load.
    if (m_appExiting) {
        IMLOG_INFO << "exit uploadLogs app exit=" << 1;
        return;
    }
    if (m_uploading.isEmpty()) {
        IMLOG_INFO << "exit uploadLogs no log need to upload.";
        return;
    }
    m_isUploading = true;
    StatisticsLogBatch batch;
    const int take = qMin(int(m_uploading.size()), kBatchSize);
    for (int i = 0; i < take; ++i) {
        const StatisticsLogInfo info = m_uploading.takeFirst();
        // Keyed by id, so two records with the same id become one entry and the later one stands.
        batch.insert(info.id, info);
    }
    auto *uploader = new HttpStatisticsLog;
    connect(uploader, &HttpStatisticsLog::signal_uploadFinished, this,
            &StatisticsLog::slot_uploadFinished);
    uploader->uploadStatisticsLog(batch);
}

void StatisticsLog::slot_uploadFinished(bool bSuccess,
                                        const QMap<QString, StatisticsLogInfo> &mapUploadLogs)
{
    IMLOG_INFO << "enter slot_uploadFinished success=" << int(bSuccess)
               << " size=" << mapUploadLogs.size();
    // The batch left m_uploading when it was sent and is not put back, so a failure neither
    // repeats it nor stops the batches behind it.
    if (bSuccess)
        deleteLogs(mapUploadLogs.keys());
    m_isUploading = false;
    if (m_uploading.isEmpty()) {
        if (m_pending.size() > kBatchSize - 1) {
            moveAllToUploading();
            uploadLogs();
        } else {
            startTimerIfStopped();
        }
        IMLOG_INFO << "exit slot_uploadFinished.";
        return;
    }
    uploadLogs();
    IMLOG_INFO << "exit slot_uploadFinished  wait need to upload.";
}

void StatisticsLog::slot_autoUploadLogs()
{
    // Stopped even when there is nothing to send; the next click starts it again through
    // scheduleUpload. When a round is running, slot_uploadFinished starts it or uploads the
    // pending clicks itself.
    m_uploadTimer.stop();
    if (m_pending.isEmpty()) {
        IMLOG_INFO << "exit slot_autoUploadLogs not new log.";
        return;
    }
    if (!m_isUploading && m_uploading.isEmpty()) {
        moveAllToUploading();
        uploadLogs();
        return;
    }
    IMLOG_INFO << "exit slot_autoUploadLogs is upload=" << int(m_isUploading)
               << " or wait size=" << m_uploading.size();
}
