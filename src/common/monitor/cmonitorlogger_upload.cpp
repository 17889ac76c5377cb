// The monitor's send queue and its failed-upload store, "failMonitorLog.xml".
#include "monitor/cmonitorlogger.h"

#include "core/safebasename.h"
#include "monitor/httpmonitorlog.h"
#include "monitor/servicenetwork.h"
#include "monitor/xmlrecordfile.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace {

const QString kRootName = QStringLiteral("MonitorLogs");
const QString kItemName = QStringLiteral("MonitorLog");

} // namespace

QString CMonitorLogger::queueKey(const UploadItem &item)
{
    // The sign alone does not tell uploads apart: every performance body
    // without run samples has the sign of the empty text. The key orders by
    // sign and keeps apart bodies that share one.
    return item.sign + QLatin1Char('/')
        + MonitorBodies::monitorMd5Hex(item.url + QLatin1Char('\n') + item.body);
}

namespace { } // namespace

QString CMonitorLogger::failFilePath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/FailMonitorLog/");
    // The folder text may come from an account; it stays one folder name.
    if (!m_failLogDir.isEmpty())
        folder += safeBaseName(m_failLogDir);
    return QDir::cleanPath(folder) + QStringLiteral("/failMonitorLog.xml");
}

QNetworkAccessManager *CMonitorLogger::sharedUploadManager()
{
    if (!m_uploadManager)
        m_uploadManager = ServiceNetwork::newManager(this);
    return m_uploadManager;
}

QList<HttpMonitorLog *> CMonitorLogger::uploadsOnTheirWay() const
{
    return findChildren<HttpMonitorLog *>(QString(), Qt::FindDirectChildrenOnly);
}

void CMonitorLogger::endUploads()
{
    // An upload that has reported is on its way out already; one that has
    // not is aborted unreported, so nothing is stored or started from here.
    qDeleteAll(uploadsOnTheirWay());
    m_inFlight.clear();
    delete m_uploadManager;
    m_uploadManager = nullptr;
}

void CMonitorLogger::startUpload(const UploadItem &item)
{
    auto *upload = new HttpMonitorLog(sharedUploadManager(), this);
    // The uploader echoes the queue key, which begins with the sign.
    const QString key = queueKey(item);
    if (item.async) {
        m_inFlight.insert(key);
        connect(upload, &HttpMonitorLog::signal_uploadFinished, this,
                &CMonitorLogger::slot_uploadLogFinished);
    }
    upload->upload(item.url, item.body, key, item.async);
}

void CMonitorLogger::submitUpload(const UploadItem &item)
{
    if (!item.async) {
        startUpload(item);
        return;
    }
    // Every body carries a sign; an item without one could never leave the queue.
    if (item.sign.isEmpty())
        return;
    // The same body submitted again while queued is sent once.
    m_pendingUploads.insert(queueKey(item), item);
    // One queued item is on its way at a time; after endUploads none is, and
    // the queue moves again from its first item.
    for (auto it = m_pendingUploads.constBegin(); it != m_pendingUploads.constEnd(); ++it) {
        if (m_inFlight.contains(it.key()))
            return;
    }
    startUpload(m_pendingUploads.first());
}

void CMonitorLogger::slot_uploadLogFinished(bool bSuccess, const QString &strDataSign)
{
    const QString &key = strDataSign;
    m_inFlight.remove(key);
    UploadItem item;
    const bool wasPending = m_pendingUploads.contains(key);
    if (wasPending)
        item = m_pendingUploads.take(key);

    if (bSuccess) {
        if (!m_failFileLoaded)
            loadFailFile();
        if (m_failedUploads.remove(key) > 0)
            removeFailRecord(key);
        if (m_pendingUploads.isEmpty() && !m_failedUploads.isEmpty()) {
            const UploadItem stored = m_failedUploads.first();
            if (!m_inFlight.contains(m_failedUploads.firstKey()))
                startUpload(UploadItem { stored.url, stored.body, true, stored.sign });
        }
    } else if (wasPending && !item.sign.isEmpty() && !m_failedUploads.contains(key)) {
        m_failedUploads.insert(key, item);
        appendFailRecord(item);
    } else if (m_failedUploads.contains(key)) {
        // A stored item failed again; the count is shared by all stored items.
        if (++m_failRetryCount >= kFailRetryLimit) {
            m_failRetryCount = 0;
            m_failedUploads.remove(key);
            removeFailRecord(key);
        }
    }

    if (!m_pendingUploads.isEmpty() && !m_inFlight.contains(m_pendingUploads.firstKey()))
        startUpload(m_pendingUploads.first());
}

bool CMonitorLogger::readFailFile(QDomDocument *document) const
{
    const QString path = failFilePath();
    return QFileInfo(path).absoluteDir().exists() && XmlRecordFile::read(path, document);
}

void CMonitorLogger::loadFailFile()
{
    m_failFileLoaded = true;
    QDomDocument document;
    if (!readFailFile(&document))
        return;
    const QDomElement root = document.documentElement();
    for (QDomElement e = root.firstChildElement(kItemName); !e.isNull();
         e = e.nextSiblingElement(kItemName)) {
        UploadItem item;
        item.url = e.attribute(QStringLiteral("url"));
        item.body = e.attribute(QStringLiteral("logData"));
        item.async = e.attribute(QStringLiteral("Async")).toInt(nullptr, 10) != 0;
        item.sign = e.attribute(QStringLiteral("sign"));
        m_failedUploads.insert(queueKey(item), item);
    }
}

void CMonitorLogger::appendFailRecord(const UploadItem &item)
{
    const QString path = failFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file that does not parse is replaced by one holding only this item.
    QDomDocument document;
    QDomElement root = XmlRecordFile::loadOrCreate(path, kRootName, &document);
    if (root.isNull() || XmlRecordFile::countChildren(root, kItemName) >= kFailFileLimit)
        return;
    QDomElement element = document.createElement(kItemName);
    element.setAttribute(QStringLiteral("sign"), item.sign);
    element.setAttribute(QStringLiteral("logData"), item.body);
    element.setAttribute(QStringLiteral("url"), item.url);
    element.setAttribute(QStringLiteral("Async"),
                         item.async ? QStringLiteral("1") : QStringLiteral("0"));
    root.appendChild(element);
    XmlRecordFile::write(path, document);
}

void CMonitorLogger::removeFailRecord(const QString &key)
{
    QDomDocument document;
    if (!readFailFile(&document))
        return;
    QDomElement root = document.documentElement();
    QDomElement e = root.firstChildElement(kItemName);
    while (!e.isNull()) {
        const QDomElement next = e.nextSiblingElement(kItemName);
        const UploadItem stored { e.attribute(QStringLiteral("url")),
                                  e.attribute(QStringLiteral("logData")), true,
                                  e.attribute(QStringLiteral("sign")) };
        if (queueKey(stored) == key)
            root.removeChild(e);
        e = next;
    }
    XmlRecordFile::write(failFilePath(), document);
}
