/*
 * Turns monitor records into signed form bodies ready to post. Records become lines, the lines are
 * joined into one text, and that plain text is signed, while its percent-encoded form is what goes
 * into the body; the business-error JSON is signed and sent as it stands. The perf, custom and
 * crash bodies put the client description in front of a part made by the matching build function.
 * No state is shared, so the salt travels through each call that signs.
 */
#include "monitor/monitorbodies.h"

#include "constants/sharedconstants.h"
#include "json/jsonaccess.h"
#include "monitor/monitorprivacy.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace MonitorBodies {

namespace {

template<typename Record> QString joinLines(const QList<Record> &records)
{
    QStringList lines;
    lines.reserve(records.size());
    for (const Record &record : records)
        lines.append(record.toLine());
    return lines.join(RECORD_SEPARATOR);
}

QString signPart(const QString &text, const QString &salt)
{
    // Hex digits pass the encoding unchanged, so signOfBody reads back exactly what sign returned.
    return QStringLiteral("&sign=") + percentEncoded(sign(text, salt));
}

QString sysPart(const SysDataRecord &sys)
{
    return QStringLiteral("sys_data=") + percentEncoded(sys.toLine()) + FORM_FIELD_SEPARATOR;
}

} // namespace

QString percentEncoded(const QString &text)
{
    // The encoding works on UTF-8 while the sign hashes Latin-1: "é" is sent as "%C3%A9" but
    // signed as the single byte E9.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString monitorMd5Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString sign(const QString &text, const QString &salt)
{
    return monitorMd5Hex(text + salt);
}

qint32 encodedLineSize(const QString &line)
{
    // The separator is counted for the last record too, though joinLines puts it only between
    // records. "a|b" encodes to "a%7Cb", 5 characters, and "#@#" to "%23%40%23", 9 more, so the
    // line adds 14.
    return qint32(QUrl::toPercentEncoding(line + RECORD_SEPARATOR).size());
}

QString signOfBody(const QString &body)
{
    const QLatin1String key("sign=");
    // Searched from the end, because the sign is the last field and the same text may occur
    // earlier. Without one the result is empty, and submitUpload drops an asynchronous item that
    // has no sign.
    const int at = body.lastIndexOf(key);
    return at < 0 ? QString() : body.mid(at + key.size());
}

QString buildPerfData(const PerfBatch &batch, const QString &salt)
{
    // Only the run lines are signed; with no runs the sign is the digest of the salt alone.
    const QString runs = joinLines(batch.runs);
    return QStringLiteral("run_data=") + percentEncoded(runs) + QStringLiteral("&http_data=")
        + percentEncoded(joinLines(batch.http)) + QStringLiteral("&perf_data=")
        + percentEncoded(joinLines(batch.perf)) + signPart(runs, salt);
}

QString buildCustomData(const CustomBatch &batch, const QString &salt)
{
    QStringList lines;
    lines.reserve(batch.records.size());
    // Masking comes before the join, so the sign covers the masked text that is sent.
    for (const MonitorRecord &record : batch.records)
        lines.append(MonitorPrivacy::maskMobileNumbers(record.toLine()));
    const QString custom = lines.join(RECORD_SEPARATOR);
    return QStringLiteral("custom_data=") + percentEncoded(custom) + signPart(custom, salt);
}

QString buildCrashData(const CrashRecord &crash, const QString &salt)
{
    // Base64 keeps line breaks and separators in the detail from splitting the line; the head
    // stays readable and is cleaned instead.
    const QString line = MonitorPrivacy::rawField(crash.head) + FIELD_SEPARATOR
        + QString::fromLatin1(crash.detail.toUtf8().toBase64()) + FIELD_SEPARATOR
        + QString(15, QLatin1Char('|'));
    return QStringLiteral("crash_data=") + percentEncoded(line) + signPart(line, salt);
}

Json::Value buildBusinessErrorArray(const BusinessErrorBatch &batch)
{
    Json::Value array(Json::arrayValue);
    for (const BusinessErrorRecord &record : batch.records)
        array.append(record.toJson());
    return array;
}

QString buildBusinessErrorLines(const BusinessErrorBatch &batch, const QString &salt)
{
    const QString lines = joinLines(batch.records);
    return QStringLiteral("businessError_data=") + percentEncoded(lines) + signPart(lines, salt);
}

QString perfBody(const SysDataRecord &sys, const PerfBatch &batch, const QString &salt)
{
    return sysPart(sys) + buildPerfData(batch, salt);
}

QString customBody(const SysDataRecord &sys, const CustomBatch &batch, const QString &salt)
{
    // The client description may hold a number of that shape too (a user id).
    const QString line = MonitorPrivacy::maskMobileNumbers(sys.toLine());
    return QStringLiteral("sys_data=") + percentEncoded(line) + FORM_FIELD_SEPARATOR
        + buildCustomData(batch, salt);
}

QString crashBody(const SysDataRecord &sys, const CrashRecord &crash, const QString &salt)
{
    return sysPart(sys) + buildCrashData(crash, salt);
}

QString sysDataBody(const SysDataRecord &sys, const QString &salt)
{
    // Here the description itself is the signed text; in the perf, custom and crash bodies it
    // stands outside the sign.
    const QString line = sys.toLine();
    return QStringLiteral("sys_data=") + percentEncoded(line) + signPart(line, salt);
}

QString businessErrorBody(const SysDataRecord &sys, const BusinessErrorBatch &batch,
                          const QString &salt)
{
    const QByteArray list = JsonAccess::writeStyled(buildBusinessErrorArray(batch)).toUtf8();
    Json::Value document(Json::objectValue);
    document["businessDataList"]
        = Json::Value(list.toBase64(QByteArray::Base64UrlEncoding).toStdString());
    document["sysData"] = sys.toJson();
    // Written once and used for both body and sign, since any difference in layout would change
    // the digest.
    const QString json = JsonAccess::writeStyled(document);
    return QStringLiteral("businessError_json_data=") + json + signPart(json, salt);
}

bool holdsMobileNumber(const QString &body)
{
    // The service's own pattern; the bracket admits "|", which never stands
    // unescaped in a body.
    static const QRegularExpression pattern(QStringLiteral("\\D1[3|4|5|6|7|8|9][0-9]\\d{8}\\D"));
    // The sign is a hex digest of the records, no number anyone gave: one in
    // about a thousand holds eleven decimal digits between two letters, and
    // testing it would hold back an upload of harmless records at random.
    const int signAt = body.lastIndexOf(QLatin1String("&sign="));
    // The "&" before the sign is kept: the pattern needs a non-digit after the number, and a
    // number ending the last record has no other.
    const QStringView records = signAt < 0 ? QStringView(body) : QStringView(body).left(signAt + 1);
    return pattern.match(records).hasMatch();
}

} // namespace MonitorBodies
