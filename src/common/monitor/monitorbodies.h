#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorrecord.h"
#include "monitor/sysdatarecord.h"

#include <QList>
#include <QString>

// The monitor's batches. encodedSize adds up, per record, the length of its
// line and "#@#" once percent-encoded; an emptied batch starts again at 69.
struct PerfBatch
{
    QList<RunRecord> runs;
    QList<HttpMonitorRecord> http;
    QList<PerfRecord> perf;
    qint32 encodedSize = 0;

    int entryCount() const { return runs.size() + http.size() + perf.size(); }
};

struct CustomBatch
{
    QList<MonitorRecord> records;
    qint32 encodedSize = 0;
};

struct BusinessErrorBatch
{
    QList<BusinessErrorRecord> records;
    qint32 encodedSize = 0;
};

// The form bodies of the monitor's five uploads, byte for byte, and their
// signs. Every part but the business-error document is percent-encoded (UTF-8,
// RFC 3986 unreserved characters kept); the sign of a text is the MD5 of its
// Latin-1 bytes followed by the salt ("?" for characters outside Latin-1), in
// lower-case hex. The salt is never sent.
namespace MonitorBodies {

QString percentEncoded(const QString &text);
QString monitorMd5Hex(const QString &text);
QString sign(const QString &text, const QString &salt);
// The size a line adds to a batch: its line and "#@#", percent-encoded.
qint32 encodedLineSize(const QString &line);
// The sign an upload is keyed by: the text after the body's last "sign=".
QString signOfBody(const QString &body);

// "run_data=..&http_data=..&perf_data=..&sign=" + sign(run lines).
QString buildPerfData(const PerfBatch &batch, const QString &salt);
// "custom_data=..&sign=..". Mobile numbers are masked in the record lines.
QString buildCustomData(const CustomBatch &batch, const QString &salt);
// "crash_data=..&sign=..": head|Base64(detail)| and fifteen "|".
QString buildCrashData(const CrashRecord &crash, const QString &salt);
// The JSON array of the records, in batch order.
Json::Value buildBusinessErrorArray(const BusinessErrorBatch &batch);
// "businessError_data=..&sign=..", the line form of the business errors.
QString buildBusinessErrorLines(const BusinessErrorBatch &batch, const QString &salt);

// The whole bodies as posted.
QString perfBody(const SysDataRecord &sys, const PerfBatch &batch, const QString &salt);
QString customBody(const SysDataRecord &sys, const CustomBatch &batch, const QString &salt);
QString crashBody(const SysDataRecord &sys, const CrashRecord &crash, const QString &salt);
QString sysDataBody(const SysDataRecord &sys, const QString &salt);
// "businessError_json_data=" + J + "&sign=" + sign(J); J, the StyledWriter
// text of {"businessDataList": URL-safe Base64 of the array's StyledWriter
// text, "sysData": the client description}, goes in unencoded.
QString businessErrorBody(const SysDataRecord &sys, const BusinessErrorBatch &batch,
                          const QString &salt);

// The service's test for a mobile number in a custom body (its records and
// client description, not its sign); a body it matches is held back.
bool holdsMobileNumber(const QString &body);

} // namespace MonitorBodies
