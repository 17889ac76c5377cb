/*
 * Gathers monitoring records into batches and turns each due batch into one signed upload. The add
 * methods drop their input while the logger is disabled; otherwise they append, add to the encoded
 * size and upload when a limit is reached. Each batch upload builds the body from the client
 * description and the batch, passes it to submitUpload and then starts an empty batch. The upload
 * methods themselves do not look at the enabled flag.
 */
#include "monitor/cmonitorlogger.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/networkinterfaceinfo.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"

#include <QNetworkInterface>

namespace {

// Appends to a batch list, dropping its oldest entries beyond the cap.
template<typename Record>
void appendCapped(QList<Record> &list, const Record &record, const char *batchName)
{
    list.append(record);
    // The list is trimmed after the append, so the newest record is kept and a full list loses its
    // first.
    while (list.size() > CMonitorLogger::kBatchCap) {
        list.removeFirst();
        IMLOG_WARN << "monitor " << batchName << " batch full (" << CMonitorLogger::kBatchCap
                   << "), oldest entry dropped";
    }
}

QStringList interfaceNames()
{
    QStringList names;
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces())
        names.append(networkInterface.humanReadableName());
    return names;
}

} // namespace

CMonitorLogger::CMonitorLogger(QObject *parent)
    : QObject(parent)
    , m_runTimer(new QTimer(this))
{
    resetSysData();
    connect(m_runTimer, &QTimer::timeout, this, &CMonitorLogger::slot_runTimeout);
}

CMonitorLogger::~CMonitorLogger()
{
    // The uploads hold replies of the manager: they go first.
    endUploads();
}

void CMonitorLogger::resetSysData()
{
    // The whole description is replaced, so the user id and application version set earlier are
    // lost; set them again after a reset. m_userValue is not touched.
    m_sysData = SysDataRecord();
    m_sysData.appId = QStringLiteral("TovaneIM_PC");
    m_sysData.clientType = QStringLiteral("PC");
    m_sysData.producerName = QStringLiteral("Unknown");
    m_sysData.deviceType = QStringLiteral("Unknown");
    m_sysData.sdkVersion = QStringLiteral("2016.07");
    m_sysData.clientOSVersion = CommonFun::getOsName();
    m_sysData.ip = lanAdapterIp(interfaceNames(), QNetworkInterface::allAddresses());
    m_sysData.deviceToken = firstAdapterMac(CommonFun::describeNetworkInterfaces());
}

void CMonitorLogger::setUserId(const QString &userId)
{
    // The id is kept twice: one copy describes the client in the bodies, the other goes into the
    // custom records made for failed requests.
    m_sysData.userId = userId;
    m_userValue = userId;
}

void CMonitorLogger::appendSample(const HttpMonitorRecord &sample)
{
    // Masking works on a copy because the caller's sample is const and addHttpSample still reads
    // it afterwards. The size is taken from the masked copy, the one that is stored.
    HttpMonitorRecord copy = sample;
    copy.url = MonitorPrivacy::redactUrl(copy.url);
    copy.requestBody = MonitorPrivacy::redactBody(copy.requestBody);
    appendCapped(m_perfBatch.http, copy, "performance");
    m_perfBatch.encodedSize += MonitorBodies::encodedLineSize(copy.toLine());
    ++m_perfCount;
}

void CMonitorLogger::appendCustom(const MonitorRecord &record)
{
    appendCapped(m_customBatch.records, record, "custom");
    m_customBatch.encodedSize += MonitorBodies::encodedLineSize(record.toLine());
    ++m_customCount;
    if (m_customCount >= kUploadEvery)
        uploadCustomLogs(true);
}

void CMonitorLogger::addHttpSample(const HttpMonitorRecord &sample)
{
    if (!m_enabled)
        return;
    appendSample(sample);
    // The count covers HTTP, performance and run records together: 28 samples and a run record
    // make the next sample the 30th. The size can make the batch due earlier.
    if (m_perfCount >= kUploadEvery || m_perfBatch.encodedSize >= kPerfSizeLimit) {
        // A failed sample that makes the batch due gets no custom record.
        uploadPerfData(true);
        return;
    }
    if (!sample.isFailure())
        return;
    // The failure is uploaded at once as a custom record, and the performance batch with the
    // sample follows without waiting for its limits.
    appendCustom(makeHttpCustomRecord(sample, m_userValue));
    uploadCustomLogs(true);
    uploadPerfData(true);
}

void CMonitorLogger::addBusinessError(const BusinessErrorRecord &record)
{
    if (!m_enabled)
        return;
    // No count is kept for these, since each error is uploaded straight away.
    appendCapped(m_businessErrorBatch.records, record, "business-error");
    m_businessErrorBatch.encodedSize += MonitorBodies::encodedLineSize(record.toLine());
    uploadBusinessErrors(true);
}

void CMonitorLogger::addCustomLog(const MonitorRecord &record)
{
    if (!m_enabled)
        return;
    appendCustom(record);
}

void CMonitorLogger::addCrash(const CrashRecord &crash)
{
    if (!m_enabled)
        return;
    // There is room for one crash only; uploadCrash empties it again after building the body.
    m_crash = crash;
    uploadCrash(true);
}

void CMonitorLogger::addPerfRecord(const PerfRecord &record)
{
    if (!m_enabled)
        return;
    appendCapped(m_perfBatch.perf, record, "performance");
    m_perfBatch.encodedSize += MonitorBodies::encodedLineSize(record.toLine());
    // Only the count is tested here. The size added above has its effect when the next HTTP sample
    // is checked.
    if (++m_perfCount >= kUploadEvery)
        uploadPerfData(true);
}

void CMonitorLogger::addRunRecord(const RunRecord &record)
{
    if (!m_enabled)
        return;
    appendCapped(m_perfBatch.runs, record, "performance");
    m_perfBatch.encodedSize += MonitorBodies::encodedLineSize(record.toLine());
    if (++m_perfCount >= kUploadEvery)
        uploadPerfData(true);
}

void CMonitorLogger::slot_runTimeout()
{
    if (m_enabled)
        addRunRecord(makeRunRecord(m_startTime, m_exitTime));
}

void CMonitorLogger::flushAll()
{
    const RunRecord run = makeRunRecord(m_startTime, m_exitTime);
    // The flag guards only the run record; entries batched before the logger was disabled are
    // still sent below.
    if (m_enabled)
        addRunRecord(run);
    uploadPerfData(false);
    if (!m_customBatch.records.isEmpty())
        uploadCustomLogs(false);
    if (!m_businessErrorBatch.records.isEmpty())
        uploadBusinessErrors(false);
    // Everything is emptied again here because an upload can be skipped: uploadCustomLogs returns
    // early, leaving its batch and count, when the body holds a mobile number.
    m_perfCount = 0;
    m_customCount = 0;
    clearPerfBatch();
    m_customBatch = CustomBatch();
    m_customBatch.encodedSize = kEmptiedBatchSize;
    m_businessErrorBatch = BusinessErrorBatch();
    m_businessErrorBatch.encodedSize = kEmptiedBatchSize;
}

void CMonitorLogger::clearPerfBatch()
{
    // The assignment drops the HTTP, performance and run lists together and also overwrites the
    // size, so the size must be set after it. It restarts at 69, which leaves 19931 bytes before
    // the 20000 limit.
    m_perfBatch = PerfBatch();
    m_perfBatch.encodedSize = kEmptiedBatchSize;
}

UploadItem CMonitorLogger::makeItem(const QString &url, const QString &body, bool async) const
{
    UploadItem item;
    item.url = url;
    item.body = body;
    item.async = async;
    // The sign is computed from the finished body; a body altered after this point would no longer
    // match it.
    item.sign = MonitorBodies::signOfBody(body);
    return item;
}

void CMonitorLogger::uploadPerfData(bool async)
{
    const QString body
        = MonitorBodies::perfBody(m_sysData, m_perfBatch, CommonFun::getMonitorSalt());
    // The item carries its own body text, so the batch can be emptied whatever becomes of the
    // send. Count and batch are reset together, or the old count would make the next batch due too
    // early.
    submitUpload(makeItem(getUrlPerfSDK(), body, async));
    m_perfCount = 0;
    clearPerfBatch();
}

void CMonitorLogger::uploadCustomLogs(bool async)
{
    const QString body
        = MonitorBodies::customBody(m_sysData, m_customBatch, CommonFun::getMonitorSalt());
    // Mobile numbers are masked while the body is built; this is the last
    // guard of the service's own rule.
    if (MonitorBodies::holdsMobileNumber(body))
        return;
    submitUpload(makeItem(getUrlCustomSDK(), body, async));
    m_customCount = 0;
    m_customBatch = CustomBatch();
    m_customBatch.encodedSize = kEmptiedBatchSize;
}

void CMonitorLogger::uploadBusinessErrors(bool async)
{
    const QString body = MonitorBodies::businessErrorBody(m_sysData, m_businessErrorBatch,
                                                          CommonFun::getMonitorSalt());
    submitUpload(makeItem(getUrlBusinessErrorSDK4Json(), body, async));
    m_businessErrorBatch = BusinessErrorBatch();
    m_businessErrorBatch.encodedSize = kEmptiedBatchSize;
}

void CMonitorLogger::uploadCrash(bool async)
{
    const QString body = MonitorBodies::crashBody(m_sysData, m_crash, CommonFun::getMonitorSalt());
    submitUpload(makeItem(getUrlCrashSDK(), body, async));
    // Clearing the crash after the submit keeps its data out of a later crash upload.
    m_crash = CrashRecord();
}

void CMonitorLogger::uploadSysData()
{
    // The description is no batch: it stays as it is after the send, because the other bodies are
    // built from it too.
    const QString body = MonitorBodies::sysDataBody(m_sysData, CommonFun::getMonitorSalt());
    submitUpload(makeItem(getUrlHttpSampling(), body, true));
}
