/*
 * Posts one form request about a room's shared files and turns its outcome into a signal. A public
 * method stores the ids and flags of its operation, then send() hands the body and a reply slot to
 * m_call. The slot passes the reply through takeReply(), which deals with the failures the
 * operations have in common, and gives the remaining text to a parser that accepts only the code
 * "0". Failures go through emitFailure(), which picks the signal from m_type and m_search, so
 * these and the ids must be set before sending and stay unchanged until the end.
 */
#include "transfer/httpsharefile.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "transfer/sharefilesession.h"
#include "json/jsonaccess.h"

#include <QDir>
#include <QNetworkReply>
#include <QSettings>

// The array exists for its initializer, which registers the type during static initialization. The
// name is spelled out in moc's normalized form, because a queued connection made by signature
// looks a parameter type up by that name.
[[maybe_unused]] static const int httpShareFileMetaTypeIds[] = {
    qRegisterMetaType<HttpShareFile::FileListing>(
        "QMap<QString,QList<QMap<QString,QVariant> > >"),
};

namespace {

ServiceClientCall::Options shareFileCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleOnly;
    options.passportBranches = false; // 302 and 480 are read here
    options.guardMs = HttpShareFile::kTimeoutMs;
    return options;
}

// The endpoint of `key` in "allurl.ini" of the working directory, read now:
// the file may have been edited since the last request.
QString endpointOf(const QString &key)
{
    QSettings settings(QDir::current().absoluteFilePath(QStringLiteral("allurl.ini")),
                       QSettings::IniFormat);
    // Has to come before the first value is read: without a codec, Qt 5 takes the bytes of an ini
    // file as Latin-1.
    settings.setIniCodec("UTF-8");
    return settings.value(key).toString();
}

} // namespace

HttpShareFile::HttpShareFile(QObject *parent)
    : QObject(parent)
    , m_call(this, shareFileCallOptions(), new ShareFileSession(this))
{
    // Set once for whichever operation is sent later; slot_timeout() tells them apart by m_type.
    m_call.setTimeoutSlot(this, &HttpShareFile::slot_timeout);
}

HttpShareFile::~HttpShareFile() = default;

// The map sorts by key, so the order of the fields is fixed whatever the order of the inserts: ids
// "7" and "r", name "a" and size "20" give "filedownid=7&filename=a&filesize=20&groupid=r". Only
// the values are encoded, which keeps a '&' or '=' in a file name from splitting its field.
QString HttpShareFile::buildUploadBody(const QString &downloadId, const QString &fileName,
                                       const QString &roomId, const QString &fileSize)
{
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("filedownid"), downloadId);
    pairs.insert(QStringLiteral("filename"), fileName);
    pairs.insert(QStringLiteral("filesize"), fileSize);
    pairs.insert(QStringLiteral("groupid"), roomId);
    QStringList parts;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + HttpClientSupport::percentEncoded(it.value()));
    return parts.join(QLatin1Char('&'));
}

void HttpShareFile::send(int kind, const QString &key, const QString &body,
                         void (HttpShareFile::*replySlot)(QNetworkReply *))
{
    // Set before the request goes out, since emitFailure() needs it for any failure from here on.
    m_type = kind;
    ServiceClientCall::Request request;
    request.url = endpointOf(key);
    request.body = ServiceClientCall::Form::fromEncoded(body);
    m_call.send(request, this, replySlot);
}

// Shares its endpoint and fields with searchFileInfo(), with "value" left empty. What differs
// afterwards is m_search, which selects the page signals, and the reply slot, which is stricter
// about what counts as a login redirect.
void HttpShareFile::getMucPageFileInfo(const QString &roomId, const QString &index,
                                       const QString &page)
{
    m_roomId = roomId;
    m_search = false;
    const QString body = ServiceClientCall::Form()
                             .text(QStringLiteral("groupid"), roomId)
                             .text(QStringLiteral("index"), index)
                             .text(QStringLiteral("page"), page)
                             .text(QStringLiteral("value"), QString())
                             .toString();
    send(Listing, QStringLiteral("/sharefiledown/theurl"), body,
         &HttpShareFile::slot_DownLoadFinished);
}

void HttpShareFile::searchFileInfo(const QString &roomId, const QString &index,
                                   const QString &page, const QString &value)
{
    m_roomId = roomId;
    m_search = true;
    const QString body = ServiceClientCall::Form()
                             .text(QStringLiteral("groupid"), roomId)
                             .text(QStringLiteral("index"), index)
                             .text(QStringLiteral("page"), page)
                             .text(QStringLiteral("value"), value)
                             .toString();
    send(Listing, QStringLiteral("/sharefiledown/theurl"), body,
         &HttpShareFile::slot_DownLoadAllFinished);
}

void HttpShareFile::uploadMucShareFile(const QString &downloadId, const QString &fileName,
                                       const QString &roomId, const QString &fileSize)
{
    m_roomId = roomId;
    // Kept because both upload signals hand this id back to the caller, and the reply is not asked
    // for it.
    m_downloadId = downloadId;
    send(Share, QStringLiteral("/sharefileup/theurl"),
         buildUploadBody(downloadId, fileName, roomId, fileSize),
         &HttpShareFile::slot_UpLoadFinished);
}

void HttpShareFile::deleteMucShareFile(const QString &roomId, const QString &fileId)
{
    m_roomId = roomId;
    m_fileId = fileId;
    send(Delete, QStringLiteral("/sharefiledele/theurl"),
         ServiceClientCall::Form().text(QStringLiteral("fileid"), fileId).toString(),
         &HttpShareFile::slot_DeleLoadFinished);
}

// Only emits; ending the call is left to the slot that led here. With m_type still None no signal
// goes out.
void HttpShareFile::emitFailure()
{
    switch (m_type) {
    case Share:
        emit signal_mucShareFileUploadFailed(m_roomId, m_downloadId);
        break;
    case Listing:
        if (m_search)
            emit signal_searchfileInfosFailed(m_roomId);
        else
            emit signal_downPagefileInfosFailed(m_roomId);
        break;
    case Delete:
        emit signal_deleteFailed(m_roomId, m_fileId);
        break;
    default:
        break;
    }
}

std::optional<QString> HttpShareFile::takeReply(QNetworkReply *networkReply,
                                                bool loginRedirectOnly)
{
    // Copied before networkReply is handed to m_call; the reply pointer is not used after that.
    const QString location = QString::fromUtf8(networkReply->rawHeader("Location"));
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(networkReply);
    // Unlike the other empty returns below, this one emits no signal.
    if (!reply)
        return std::nullopt;
    const int status = reply->status();
    if (status == 302) {
        const QString loginUrl = getUrlSsoIdsLogin();
        // With loginRedirectOnly, a 302 refreshes the login only if it points at the login page.
        // The isEmpty() test matters because contains() is true for an empty string, so an unset
        // login URL would match every redirect. There is no return here: a 302 goes on through the
        // checks below, and one with an empty body still ends in the failure signal.
        if (!loginRedirectOnly || (!loginUrl.isEmpty() && location.contains(loginUrl))) {
            if (CPassportLoginServer *server = HttpClientSupport::passportServer())
                server->ManualRefreshAuthID();
        }
    }
    // Returns before the general error check, so the failure signal is emitted once. It is emitted
    // even when there is no passport server to tell.
    if (status == 480) {
        if (CPassportLoginServer *server = HttpClientSupport::passportServer())
            server->UserOverdue();
        emitFailure();
        return std::nullopt;
    }
    if (reply->networkError() != QNetworkReply::NoError || reply->loginExpired()) {
        IMLOG_ERROR << "http error,errorString=" << reply->error();
        emitFailure();
        return std::nullopt;
    }
    const QString text = reply->bodyText();
    if (text.isEmpty()) {
        IMLOG_ERROR << "was error,errorCode= result= (empty reply), status " << status;
        emitFailure();
        return std::nullopt;
    }
    return text;
}

// Callers compare the result with "0", so the empty text for unparsed or non-object input counts
// as a failure. A reply of [] therefore fails, while {} has no code, reads as "0" and passes.
QString HttpShareFile::codeTextOf(const Json::Value &root, bool parsed)
{
    if (!parsed || !root.isObject())
        return QString();
    // A text, a real (0.0 too) or one beyond an int is none; a missing code
    // reads as 0.
    return HttpReplyReader::judgeCode(root, HttpReplyReader::Code, HttpReplyReader::IntegerCode,
                                      HttpReplyReader::MissingIsZero)
        .text;
}

void HttpShareFile::slot_UpLoadFinished(QNetworkReply *pReply)
{
    const std::optional<QString> text = takeReply(pReply, false);
    if (text)
        parseUploadReply(*text);
    // Must stay last: the parser still reads m_roomId and m_downloadId for its signal. It also
    // runs when takeReply() returned nothing.
    m_call.end();
}

void HttpShareFile::slot_DownLoadFinished(QNetworkReply *pReply)
{
    // The one slot that passes true: a page listing refreshes the login only for a redirect to the
    // login page, the other operations for any 302.
    const std::optional<QString> text = takeReply(pReply, true);
    if (text)
        parseFileListReply(*text);
    m_call.end();
}

void HttpShareFile::slot_DownLoadAllFinished(QNetworkReply *pReply)
{
    const std::optional<QString> text = takeReply(pReply, false);
    if (text)
        parseFileListReply(*text);
    m_call.end();
}

void HttpShareFile::slot_DeleLoadFinished(QNetworkReply *pReply)
{
    const std::optional<QString> text = takeReply(pReply, false);
    if (text)
        parseDeleteReply(*text);
    m_call.end();
}

void HttpShareFile::parseFileListReply(const QString &text)
{
    Json::Value root;
    const bool parsed = JsonAccess::parse(text, &root);
    const QString codeText = codeTextOf(root, parsed);
    if (codeText != QLatin1String("0")) {
        IMLOG_ERROR << "was error,errorCode=" << codeText
                    << " result=" << MonitorPrivacy::loggedBody(text);
        emitFailure();
        return;
    }
    // Reading through a const reference selects the const operator[], which yields a null value
    // for a missing member instead of inserting it. It needs an object, which the code check above
    // has ensured.
    const Json::Value &object = root;
    bool badCount = false;
    const qint64 pageCounts = JsonAccess::toInt64Strict(object["pagecounts"], 0, &badCount);
    // A page count flagged as bad becomes "0" and does not fail the listing.
    const QString pageCountsText = QString::number(badCount ? 0 : pageCounts);
    const QString totalText = HttpClientSupport::memberText(object, "totalsize");
    QList<FileRecord> records;
    const Json::Value &data = object["data"];
    // Without an array there are no records, yet the listing still ends in its success signal.
    // Elements that are no objects or lack a file id are skipped: of three elements, one a number
    // and one without "fileid", one record remains.
    if (data.isArray()) {
        for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
            const Json::Value &element = data[i];
            if (!element.isObject())
                continue;
            const QString fileId = HttpClientSupport::memberText(element, "fileid");
            if (fileId.isEmpty())
                continue;
            FileRecord record;
            record.insert(QStringLiteral("fileid"), fileId);
            record.insert(QStringLiteral("filedownid"), HttpClientSupport::memberText(element, "filedownid"));
            // Some keys change between reply and record: "size", "sender" and "nickname" become
            // "filesize", "filesender" and "nick".
            record.insert(QStringLiteral("filesize"), HttpClientSupport::memberText(element, "size"));
            record.insert(QStringLiteral("filesender"), HttpClientSupport::memberText(element, "sender"));
            record.insert(QStringLiteral("nick"), HttpClientSupport::memberText(element, "nickname"));
            record.insert(QStringLiteral("createtime"), HttpClientSupport::memberText(element, "createtime"));
            record.insert(QStringLiteral("filename"), HttpClientSupport::memberText(element, "filename"));
            // The two totals belong to the whole reply but are copied into each record, as the
            // signal has no other place for them. An empty listing therefore carries neither.
            record.insert(QStringLiteral("pagecounts"), pageCountsText);
            record.insert(QStringLiteral("totalfile"), totalText);
            records.append(record);
        }
    }
    FileListing listing;
    // The map holds the room as its single key, or nothing at all when no record was kept, so a
    // receiver should take the room from the signal's first argument.
    if (!records.isEmpty())
        listing.insert(m_roomId, records);
    if (m_search)
        emit signal_searchFileInfoRecved(m_roomId, listing);
    else
        emit signal_mucpageFileInfoRecved(m_roomId, listing);
}

void HttpShareFile::parseUploadReply(const QString &text)
{
    Json::Value root;
    const bool parsed = JsonAccess::parse(text, &root);
    const QString codeText = codeTextOf(root, parsed);
    if (codeText != QLatin1String("0")) {
        IMLOG_ERROR << "was error,errorCode=" << codeText
                    << " result=" << MonitorPrivacy::loggedBody(text);
        emitFailure();
        return;
    }
    // The middle argument is the id from the reply, the last one the id the caller passed in.
    emit signal_mucShareFileUploadSuccess(m_roomId, HttpClientSupport::memberText(root, "fileid"), m_downloadId);
}

void HttpShareFile::parseDeleteReply(const QString &text)
{
    Json::Value root;
    const bool parsed = JsonAccess::parse(text, &root);
    const QString codeText = codeTextOf(root, parsed);
    if (codeText != QLatin1String("0")) {
        IMLOG_ERROR << "was error,errorCode=" << codeText
                    << " result=" << MonitorPrivacy::loggedBody(text);
        emitFailure();
        return;
    }
    // Both ids come from the request; only the code is read from the reply.
    emit signal_deleteSuccess(m_roomId, m_fileId);
}

void HttpShareFile::slot_timeout()
{
    // When the timeout does not begin, nothing is emitted or ended here. Otherwise this slot does
    // what a reply slot would: it emits the failure, then ends the call.
    if (!m_call.timeoutBegins())
        return;
    IMLOG_WARN << "time out. m_type=" << m_type;
    m_call.reportTimeoutSample();
    emitFailure();
    m_call.end();
}
