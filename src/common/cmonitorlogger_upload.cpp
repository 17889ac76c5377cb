// The monitor's send queue and its failed-upload store, "failMonitorLog.xml".
#include "cmonitorlogger.h"

#include "httpmonitorlog.h"
#include "safebasename.h"
#include "xmlrecordfile.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kRootName = QStringLiteral("MonitorLogs");
const QString kItemName = QStringLiteral("MonitorLog");

} // namespace

QString CMonitorLogger::failFilePath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/FailMonitorLog/");
    // The folder text may come from an account; it stays one folder name.
    if (!m_failLogDir.isEmpty())
        folder += safeBaseName(m_failLogDir);
    // cleanPath drops the trailing slash left when no folder is set, so the file then lies
    // directly in FailMonitorLog, and otherwise one folder deeper.
    return QDir::cleanPath(folder) + QStringLiteral("/failMonitorLog.xml");
}

void CMonitorLogger::startUpload(const UploadItem &item)
{
    auto *upload = new HttpMonitorLog;
    // Only asynchronous uploads report back to slot_uploadLogFinished. The in-flight mark and the
    // connection are in place before upload() runs, so no result can arrive unheard.
    if (item.async) {
        m_inFlight.insert(item.sign);
        connect(upload, &HttpMonitorLog::signal_uploadFinished, this,
                &CMonitorLogger::slot_uploadLogFinished);
    }
    upload->upload(item.url, item.body, item.sign, item.async);
}

void CMonitorLogger::submitUpload(const UploadItem &item)
{
    // A synchronous item bypasses queue and store: its failure is not recorded for a retry.
    if (!item.async) {
        startUpload(item);
        return;
    }
    // Every body carries a sign; an item without one could never leave the queue.
    if (item.sign.isEmpty())
        return;
    // The emptiness test has to precede the insert. An item that finds others waiting is started
    // later by slot_uploadLogFinished.
    if (m_pendingUploads.isEmpty())
        startUpload(item);
    m_pendingUploads.insert(item.sign, item);
}

void CMonitorLogger::slot_uploadLogFinished(bool bSuccess, const QString &strDataSign)
{
    m_inFlight.remove(strDataSign);
    UploadItem item;
    const bool wasPending = m_pendingUploads.contains(strDataSign);
    if (wasPending)
        item = m_pendingUploads.take(strDataSign);

    if (bSuccess) {
        // The store is read before the removal, so a record kept on disk from an earlier run is
        // found by its sign too.
        if (!m_failFileLoaded)
            loadFailFile();
        if (m_failedUploads.remove(strDataSign) > 0)
            removeFailRecord(strDataSign);
        // Stored items wait until the queue is empty. One is resent per success, and its own
        // success comes back here and starts the next. It goes out as asynchronous whatever its
        // record says, because only then is its result reported.
        if (m_pendingUploads.isEmpty() && !m_failedUploads.isEmpty()) {
            const UploadItem stored = m_failedUploads.first();
            if (!m_inFlight.contains(stored.sign))
                startUpload(UploadItem { stored.url, stored.body, true, stored.sign });
        }
    } else if (wasPending && !item.sign.isEmpty() && !m_failedUploads.contains(item.sign)) {
        // A first failure moves the item from the queue to the store. A sign already stored falls
        // to the next branch and counts as a failed retry.
        m_failedUploads.insert(item.sign, item);
        appendFailRecord(item);
    } else if (m_failedUploads.contains(strDataSign)) {
        // One counter serves the whole store, so failures of different signs add up, and the sign
        // that brings it to kFailRetryLimit is dropped.
        if (++m_failRetryCount >= kFailRetryLimit) {
            m_failRetryCount = 0;
            m_failedUploads.remove(strDataSign);
            removeFailRecord(strDataSign);
        }
    }

    // Runs after success and failure alike, so a failed item does not block the queue. The next
    // item may already be running, for example when it was submitted to an empty queue while a
    // stored item was being resent.
    if (!m_pendingUploads.isEmpty()) {
        const UploadItem next = m_pendingUploads.first();
        if (!m_inFlight.contains(next.sign))
            startUpload(next);
    }
}

void CMonitorLogger::loadFailFile()
{
    // Set before reading, so a missing or unparsable file is not tried again on the next success.
    m_failFileLoaded = true;
    const QString path = failFilePath();
    if (!QFileInfo(path).absoluteDir().exists())
        return;
    QDomDocument document;
    if (!XmlRecordFile::read(path, &document))
        return;
    const QDomElement root = document.documentElement();
    for (QDomElement e = root.firstChildElement(kItemName); !e.isNull();
         e = e.nextSiblingElement(kItemName)) {
        UploadItem item;
        item.url = e.attribute(QStringLiteral("url"));
        item.body = e.attribute(QStringLiteral("logData"));
        item.async = e.attribute(QStringLiteral("Async")).toInt(nullptr, 10) != 0;
        item.sign = e.attribute(QStringLiteral("sign"));
        m_failedUploads.insert(item.sign, item);
    }
}

void CMonitorLogger::appendFailRecord(const UploadItem &item)
{
    const QString path = failFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDomDocument document;
    QDomElement root = document.createElement(kRootName);
    if (QFileInfo::exists(path)) {
        // A file that cannot be opened is left alone; one that does not parse
        // is replaced by a file holding only this item.
        if (!QFileInfo(path).isReadable() || !QFileInfo(path).isWritable())
            return;
        if (XmlRecordFile::read(path, &document))
            root = document.documentElement();
        else
            document = QDomDocument();
        // Counted before adding, so a full file keeps its records and the new item stays in memory
        // only. After a failed parse root is still the empty element made above and counts 0.
        if (XmlRecordFile::countChildren(root, kItemName) >= kFailFileLimit)
            return;
    }
    if (document.documentElement().isNull()) {
        root = document.createElement(kRootName);
        document.appendChild(root);
    }
    QDomElement element = document.createElement(kItemName);
    element.setAttribute(QStringLiteral("sign"), item.sign);
    element.setAttribute(QStringLiteral("logData"), item.body);
    element.setAttribute(QStringLiteral("url"), item.url);
    element.setAttribute(QStringLiteral("Async"), item.async ? QStringLiteral("1")
                                                             : QStringLiteral("0"));
    root.appendChild(element);
    XmlRecordFile::write(path, document);
}

void CMonitorLogger::removeFailRecord(const QString &sign)
{
    const QString path = failFilePath();
    if (!QFileInfo(path).absoluteDir().exists())
        return;
    QDomDocument document;
    if (!XmlRecordFile::read(path, &document))
        return;
    QDomElement root = document.documentElement();
    QDomElement e = root.firstChildElement(kItemName);
    while (!e.isNull()) {
        // Fetched before the removal, since a removed node no longer has siblings to step to.
        const QDomElement next = e.nextSiblingElement(kItemName);
        if (e.attribute(QStringLiteral("sign")) == sign)
            root.removeChild(e);
        e = next;
    }
    XmlRecordFile::write(path, document);
}
