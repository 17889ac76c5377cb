/*
 * Carries one file transfer in two steps: the service is asked for a ticket or an address, then
 * the file goes to or comes from the storage. startRequest checks the request and sends the first
 * step; slot_sendSecondRequest judges its answer and calls httpUpload or httpDownload. After an
 * upload, finishUpload picks a closing call by type; a download is written beside its target by
 * takeArrivedData and settled in slot_downloadFinished. m_request, m_cancelled and m_finished are
 * shared by the steps, and finishWith ends them all with one result and the object's deletion.
 */
#include "transfer/chttpfunnew.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorprivacy.h"
#include "transfer/downloadanswercheck.h"
#include "transfer/exclusivedownloadfile.h"
#include "transfer/filesha1.h"
#include "transfer/httpfiledownload.h"
#include "transfer/resumefilewriter.h"
#include "transfer/storagesteps.h"
#include "json/jsonaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

const char kLocation[] = "HttpFunNew.cpp";

QString withoutBlanks(const QString &text)
{
    QString result = text;
    result.remove(QRegularExpression(QStringLiteral("\\s")));
    return result;
}

// The return code of a "KERetCode" header: the text after its last "_".
QString returnCodeOf(const QByteArray &header)
{
    const QString text = QString::fromUtf8(header);
    // "A_B_s" gives "s". Without an underscore lastIndexOf is -1, so mid starts at 0 and the whole
    // text is the code; a missing header gives an empty one. The callers take an empty code or "s"
    // as success.
    return text.mid(text.lastIndexOf(QLatin1Char('_')) + 1);
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A storage URL from the service: http or https, one line, nothing else.
std::optional<QUrl> storageUrlOf(const QString &text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}

// The resume record's key of the held bytes' validator.
const char kResumeValidatorKey[] = "/FileInfo/validator";

// A validator goes into "If-Range" as it is: one line of visible ASCII
// characters (and blanks between them), else it is none.
bool isHeaderValue(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar character) {
        return character.unicode() >= 0x20 && character.unicode() < 0x7f;
    });
}

// What names this version of the stored object, for "If-Range": a strong
// ETag, else its Last-Modified; empty when the answer gives neither.
QString storedObjectValidator(QNetworkReply *reply)
{
    const QString etag = QString::fromLatin1(reply->rawHeader("ETag")).trimmed();
    if (!etag.startsWith(QLatin1String("W/")) && isHeaderValue(etag))
        return etag;
    const QString modified = QString::fromLatin1(reply->rawHeader("Last-Modified")).trimmed();
    return isHeaderValue(modified) ? modified : QString();
}

} // namespace

CHttpFunNew::CHttpFunNew(QObject *parent)
    : QObject(parent)
{
    // Only a transfer without a parent is tied to the application's end; one with a parent is
    // deleted by that parent.
    if (!parent)
        StorageSteps::endWithApplication(this);
}

// Timers, sessions, replies and the manager are children; the download file
// closes with its holder.
CHttpFunNew::~CHttpFunNew() = default;

// Splits the request types, and startRequest refuses those that give None, so the later code may
// rely on having one of the listed types. A new type needs its place here and also in
// buildRequestBody, in fileTypeOf and in the choice between GET and POST in startRequest; a new
// upload type needs a branch in finishUpload unless the plain result there fits it.
CHttpFunNew::Direction CHttpFunNew::directionOf(int type)
{
    switch (type) {
    case 1:
    case 3:
    case 9:
    case 13:
    case 16:
        return Direction::Upload;
    case 4:
    case 5:
    case 6:
    case 10:
    case 14:
        return Direction::Download;
    default:
        return Direction::None;
    }
}

QString CHttpFunNew::fileTypeOf(int type)
{
    switch (type) {
    case 3:
    case 9:
    case 13:
    case 16:
        return QStringLiteral("temporary");
    default:
        return QStringLiteral("permanent");
    }
}

QString CHttpFunNew::storageFileName(const QString &fileName, const QString &localPath,
                                     bool keepDot)
{
    // Only the part after the last dot counts: a local path ending in "b.tar.gz" gives "gz", so
    // the name is the hash plus ".gz". Without a suffix the name is the bare hash, or the hash and
    // a lone dot when keepDot is set, as type 6 asks.
    const QString suffix = QFileInfo(localPath).suffix();
    QString name = CommonFun::sha1HexUpper(fileName);
    if (!suffix.isEmpty() || keepDot)
        name += QLatin1Char('.') + suffix;
    return name;
}

QString CHttpFunNew::urlForLog(const QUrl &url)
{
    // Drops the parts that are not for logs and monitor records: an address ending in "/a?x=1#f"
    // is logged ending in "/a". The storage parameters of an upload are added to the address
    // itself, which is why the storage steps log through this method.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Builds the fields of the first step, which startRequest uses as a POST body or as the query of a
// GET. An empty result means that an id the type needs is missing or only whitespace; startRequest
// turns it into "error Parameter!" and sends nothing.
QString CHttpFunNew::buildRequestBody(HttpTransferRequest *request)
{
    const int type = request->type;
    QMap<QString, QString> pairs;
    const bool upload = directionOf(type) == Direction::Upload;

    if (upload) {
        // The storage name is written back into the request, because the upload's file part and
        // the vessa callback use it later. Calling this method twice on one upload request would
        // therefore hash the hash.
        request->fileName = storageFileName(request->fileName, request->localPath, false);
        pairs.insert(QStringLiteral("fileName"),
                     HttpClientSupport::percentEncoded(request->fileName));
    } else if (type == 4 || type == 14) {
        pairs.insert(QStringLiteral("fileName"),
                     HttpClientSupport::percentEncoded(
                         storageFileName(request->fileName, request->localPath, false)));
    } else if (type == 6) {
        pairs.insert(QStringLiteral("fileName"),
                     HttpClientSupport::percentEncoded(
                         storageFileName(request->fileName, request->localPath, true)));
    } else if (type == 5) {
        pairs.insert(QStringLiteral("fileName"),
                     HttpClientSupport::percentEncoded(request->fileName));
    }

    if (upload)
        pairs.insert(QStringLiteral("fileSize"),
                     HttpClientSupport::percentEncoded(request->fileSize));
    // fileTypeOf does not list the download types 4, 6 and 14; passing 3 in their place makes them
    // ask for "temporary". Type 5 goes through as itself and asks for "permanent", and type 10
    // sends no fileType at all.
    if (type != 10)
        pairs.insert(QStringLiteral("fileType"),
                     fileTypeOf(type == 4 || type == 6 || type == 14 ? 3 : type));
    if (type == 3 || type == 9 || type == 13) {
        pairs.insert(QStringLiteral("sender"), HttpClientSupport::percentEncoded(request->sender));
        pairs.insert(QStringLiteral("receiver"),
                     HttpClientSupport::percentEncoded(request->receiver));
    }
    if (type == 4 || type == 6 || type == 14) {
        // The id is sent without its whitespace here, so one copied with a line break or blanks in
        // it still names the object; one that holds nothing else ends the request.
        const QString objectId = withoutBlanks(request->objectId);
        if (objectId.isEmpty())
            return QString();
        pairs.insert(QStringLiteral("requestId"), HttpClientSupport::percentEncoded(objectId));
        pairs.insert(QStringLiteral("sessionId"),
                     HttpClientSupport::percentEncoded(request->sessionId));
        pairs.insert(QStringLiteral("sequence"),
                     HttpClientSupport::percentEncoded(request->sequence));
    }
    if (type == 5) {
        const QString objectId = withoutBlanks(request->objectId);
        if (objectId.isEmpty())
            return QString();
        pairs.insert(QStringLiteral("objectId"), HttpClientSupport::percentEncoded(objectId));
    }
    if (type == 5 || type == 6)
        pairs.insert(QStringLiteral("isThumbnail"),
                     request->isThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    if (type == 10) {
        // For type 10 the whitespace is taken out only to test for an empty id; the values that go
        // out are the ones the request gave, percent-encoded.
        if (withoutBlanks(request->objectId).isEmpty()
            || withoutBlanks(request->cloudUserId).isEmpty())
            return QString();
        pairs.insert(QStringLiteral("objectId"),
                     HttpClientSupport::percentEncoded(request->objectId));
        pairs.insert(QStringLiteral("userId"),
                     HttpClientSupport::percentEncoded(request->cloudUserId));
    }

    QStringList parts;
    // The map hands the fields out in the order of their names, whatever order they were inserted
    // in. Values that come from the request were percent-encoded above, so an "&" or "=" inside
    // one cannot split a pair.
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char('&'));
}

// Starts a result with the identifiers of the request, by which the receiver can tell its
// transfer. context2 is copied only when asked for; several closing steps of an upload leave it
// out.
HttpResponseData CHttpFunNew::resultBase(bool withContext2) const
{
    HttpResponseData result;
    result.transferId = m_request.transferId;
    result.requestKind = m_request.requestKind;
    result.context1 = m_request.context1;
    if (withContext2)
        result.context2 = m_request.context2;
    return result;
}

// The one way out of a transfer. m_finished is set before the signal, so a second end reached from
// inside a receiver, or from a reply still on its way, does nothing. The timers are stopped
// because the object lives on until the event loop deletes it, and one of them could fire before
// that.
void CHttpFunNew::finishWith(const HttpResponseData &result)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_secondTimer)
        m_secondTimer->stop();
    if (m_objectIdTimer)
        m_objectIdTimer->stop();
    if (m_shareTimer)
        m_shareTimer->stop();
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    emit signal_httpRequestFinished(result);
    deleteLater();
}

void CHttpFunNew::failWith(const QString &errorMsg, const QString &code, bool withContext2)
{
    HttpResponseData result = resultBase(withContext2);
    result.errorMsg = errorMsg;
    result.code = code;
    // openDownloadFile gives m_filePath its value, so a failure before that step, or one of an
    // upload, carries no path here.
    result.filePath = m_filePath;
    finishWith(result);
}

// Made on first use, by setResourceType or by startRequest, whichever comes first. A resource type
// set before the start therefore stays on the very session that sends the request.
void CHttpFunNew::ensureFirstStepSession()
{
    if (m_firstStepSession)
        return;
    m_firstStepSession = new HttpFileDownload(this);
    connect(m_firstStepSession, &CHttpSession::finished, this,
            &CHttpFunNew::slot_sendFileDownloadSecondRequest);
}

void CHttpFunNew::setResourceType(int type)
{
    ensureFirstStepSession();
    m_firstStepSession->setResourceType(short(type));
}

void CHttpFunNew::startRequest(const HttpTransferRequest &request)
{
    // Everything below works on this copy, so the storage name that buildRequestBody writes back
    // does not change the caller's request. The checks run before anything is sent, and a request
    // they refuse returns with its failure queued.
    m_request = request;
    if (directionOf(m_request.type) == Direction::None) {
        // No caller uses these types: refused, from the event loop like every result.
        IMLOG_INFO << "HttpFunNew::startRequest refused type " << m_request.type;
        QMetaObject::invokeMethod(
            this, [this] { failWith(QStringLiteral("error Type!")); }, Qt::QueuedConnection);
        return;
    }
    if (!StorageSteps::isSafeLocalPath(m_request.localPath)) {
        IMLOG_INFO << "HttpFunNew::startRequest refused a local path holding NUL or \"..\"";
        const bool upload = directionOf(m_request.type) == Direction::Upload;
        // An upload's refusal repeats its text as the code, just as httpUpload does for a file it
        // cannot open; a download's refusal leaves the code empty.
        const QString text
            = upload ? QStringLiteral("File can not open!") : QStringLiteral("下载路径读取失败!");
        QMetaObject::invokeMethod(
            this, [this, text, upload] { failWith(text, upload ? text : QString()); },
            Qt::QueuedConnection);
        return;
    }
    const QString body = buildRequestBody(&m_request);
    const QUrl firstUrl(m_request.url, QUrl::StrictMode);
    if (body.isEmpty() || !isWebUrl(firstUrl)) {
        // Delivered from the event loop, so a receiver connected right after
        // this call hears it too.
        QMetaObject::invokeMethod(
            this, [this] { failWith(QStringLiteral("error Parameter!")); }, Qt::QueuedConnection);
        return;
    }

    const QString sha1 = m_request.fileSha1.trimmed();
    // Only types 4 and 5 have their hash checked. For the other types a given fileSha1 is ignored
    // and m_expectedSha1 stays empty, which the download code reads as "no hash to prove the file
    // by".
    if ((m_request.type == 4 || m_request.type == 5) && !sha1.isEmpty()) {
        // The file must have this hash to be reported done.
        static const QRegularExpression hexSha1(QStringLiteral("^[0-9A-Fa-f]{40}$"));
        if (!hexSha1.match(sha1).hasMatch()) {
            IMLOG_INFO << "HttpFunNew::startRequest refused a fileSha1 that is no SHA-1";
            QMetaObject::invokeMethod(
                this, [this] { failWith(QStringLiteral("error Parameter!")); },
                Qt::QueuedConnection);
            return;
        }
        // 40 hex digits become 20 raw bytes, the form checkFileHash compares, so upper and lower
        // case in the request make no difference.
        m_expectedSha1 = QByteArray::fromHex(sha1.toLatin1());
    }

    if (m_request.type == 5 && isInProgramResources(m_request.localPath)) {
        // The program's own pictures are never overwritten: nothing is sent.
        IMLOG_INFO << "HttpFunNew::startRequest refused a target in the program's resources";
        QMetaObject::invokeMethod(
            this, [this] { failWith(QStringLiteral("下载路径读取失败!")); }, Qt::QueuedConnection);
        return;
    }

    // These four types carry their fields in the address and go through the session's queue;
    // uploads and type 10 post them as a body. For a GET the monitor record leaves the body empty,
    // since its address already shows the fields.
    const bool get
        = m_request.type == 4 || m_request.type == 5 || m_request.type == 6 || m_request.type == 14;
    const QString urlText = get ? m_request.url + QLatin1Char('?') + body : m_request.url;
    QNetworkRequest networkRequest
        = HttpClientSupport::formRequest(QUrl(urlText, QUrl::StrictMode));
    m_startTime = HttpClientSupport::nowMs();
    m_httpMonitorRecord.beginTime = monitorTimeNow();
    m_httpMonitorRecord.url = urlText;
    m_httpMonitorRecord.requestBody = get ? QString() : body;
    m_firstReply = nullptr;
    if (const AppContext *context = CommonFun::getAppContext())
        networkRequest = context->prepareRequest(networkRequest);

    ensureFirstStepSession();
    m_firstStepSession->setUseQueue(true);
    // Set before the request is handed over, as cancelTransfer looks at it to decide whether the
    // first step has to be taken out of the queue or aborted.
    m_firstStepPending = true;
    if (get)
        m_firstStepSession->getInQueue(networkRequest);
    else
        m_firstStepSession->post(networkRequest, body);
}

void CHttpFunNew::slot_sendFileDownloadSecondRequest(QNetworkReply *reply)
{
    // From here on a cancel no longer touches the first session; it acts through m_cancelled,
    // which slot_sendSecondRequest tests before it begins the storage step.
    m_firstStepPending = false;
    m_firstReply = reply;
    slot_sendSecondRequest();
}

void CHttpFunNew::slot_sendSecondRequest()
{
    QNetworkReply *reply = m_firstReply;
    m_firstReply = nullptr;
    if (!reply || m_finished) {
        if (reply)
            reply->deleteLater();
        return;
    }
    // Marked for deletion once for all the returns below. The reply stays readable until control
    // is back in the event loop, which is long enough for the reader and the header lookups.
    reply->deleteLater();

    const HttpReplyReader reader(reply);
    const QString returnCode = returnCodeOf(reply->rawHeader("KERetCode"));
    const QString retMsg = QString::fromUtf8(reply->rawHeader("KERetMsg"));
    const int status = reader.status();
    HttpClientSupport::fillSample(&m_httpMonitorRecord, m_startTime, reader);
    m_httpMonitorRecord.statusCode = QString::number(status);

    // Tested ahead of the status, so a cancelled transfer neither opens the storage step nor calls
    // userOverdue, even if its answer came in complete.
    if (m_cancelled) {
        HttpClientSupport::reportSample(&m_httpMonitorRecord);
        failWith(reader.networkErrorString());
        return;
    }

    const QString replyError = reply->errorString();
    // Both cases reach the receiver as code 480, but only an answer whose status really is 480
    // calls userOverdue.
    if (status == 480 || reader.isLoginExpired()) {
        HttpClientSupport::reportSample(&m_httpMonitorRecord);
        if (status == 480)
            HttpClientSupport::userOverdue();
        failWith(QStringLiteral("http error,code=480"), QStringLiteral("480"));
        return;
    }
    if (status == 490) {
        HttpClientSupport::reportSample(&m_httpMonitorRecord);
        IMLOG_ERROR << "HttpFunNew::slot_sendSecondRequest() error:" << retMsg
                    << " HttpCode=" << status;
        HttpResponseData result = resultBase();
        result.errorMsg = replyError + QLatin1Char(';') + retMsg;
        result.code = QString::number(status);
        result.filePath = m_filePath;
        finishWith(result);
        return;
    }

    // The status itself is not asked for here, since a download's answer is read for its Location
    // header. What must hold is no network error and a KERetCode that is missing or ends in "s";
    // the result code in the body is judged next and can still end the transfer.
    if (reader.networkError() == QNetworkReply::NoError
        && (returnCode.isEmpty() || returnCode == QLatin1String("s"))) {
        HttpResponseData result = resultBase();
        result.parseUploadReply(reader.bodyText());
        if (result.resultCode != 0) {
            result.code = QString::number(result.resultCode);
            result.errorMsg = result.code;
            result.filePath = m_filePath;
            IMLOG_ERROR << "ZOR response code is " << result.errorMsg << " code=" << result.code;
            m_httpMonitorRecord.resultCode = result.code;
            m_httpMonitorRecord.errorText = result.errorMsg;
            HttpClientSupport::reportSample(&m_httpMonitorRecord);
            finishWith(result);
            return;
        }
        // Kept beyond this answer: the storage parameters, the vessa callback, the object-id
        // query, the cloud save and the group share all refer to the upload by this id.
        m_storageRequestId = result.storageRequestId;
        if (directionOf(m_request.type) == Direction::Upload) {
            HttpClientSupport::reportSample(&m_httpMonitorRecord);
            httpUpload(result);
            return;
        }
        QString location;
        // Type 10 is told the address in the body of the answer; the other downloads are told in
        // the Location header, whose name is compared without regard to case.
        if (m_request.type == 10) {
            HttpClientSupport::reportSample(&m_httpMonitorRecord);
            location = result.url;
        } else {
            for (const auto &header : reply->rawHeaderPairs()) {
                if (header.first.toLower() == "location")
                    location = QString::fromUtf8(header.second);
            }
            // Qt joins repeated headers with ", ": the last one wins.
            const int join = location.lastIndexOf(QLatin1String(", "));
            // For "u1, u2" the last separator is at 2, so the text from 4 on, "u2", is taken. A
            // single address has no separator, gives -1 and stays whole.
            if (join >= 0)
                location = location.mid(join + 2);
            if (!location.isEmpty())
                HttpClientSupport::reportSample(&m_httpMonitorRecord);
        }
        if (location.isEmpty()) {
            IMLOG_ERROR << "Null RedirectUrl ";
            HttpResponseData failure = resultBase();
            failure.errorMsg = QStringLiteral("Null Url");
            failure.code = QStringLiteral("404");
            failure.filePath = m_filePath;
            if (m_request.type == 6)
                failure.fileUrl = m_request.objectId;
            finishWith(failure);
            return;
        }
        httpDownload(location);
        return;
    }

    HttpClientSupport::reportSample(&m_httpMonitorRecord);
    IMLOG_ERROR << "HttpFunNew::slot_sendSecondRequest() error:" << retMsg
                << " HttpCode=" << status;
    HttpResponseData result = resultBase();
    result.errorMsg = replyError + QLatin1Char(';') + retMsg;
    result.filePath = m_filePath;
    // Status 0 means that no HTTP answer came, and the code is then left empty instead of reading
    // "0". Type 6 also gets its object id back in fileUrl.
    result.code = status ? QString::number(status) : QString();
    if (m_request.type == 6)
        result.fileUrl = m_request.objectId;
    finishWith(result);
}

void CHttpFunNew::slot_httpProgress(qint64 done, qint64 total)
{
    if (m_secondTimer)
        m_secondTimer->stop();
    // The reply counts only the bytes of its own body, so a resumed download adds what it already
    // held. With 3000 bytes held, 500 of 2000 is reported as 3500 of 5000. A negative total means
    // an unknown size and is passed on unchanged.
    const qint64 offset = m_rangeOffset;
    done += offset;
    if (total >= 0)
        total += offset;
    m_transferredSize = done;
    emit signal_httpProgress(m_request.transferId, done, total);
    // Each sign of progress starts the interval anew, so this timer measures silence and not the
    // length of the transfer. It rests while receivers run, and is not started again if one of
    // them brought the transfer to its end.
    if (m_secondTimer && !m_finished)
        m_secondTimer->start(TimeoutScale::scaled(kStepTimeoutMs));
}

QNetworkAccessManager *CHttpFunNew::networkManager()
{
    if (!m_networkManager)
        m_networkManager = StorageSteps::createManager(this);
    return m_networkManager;
}

void CHttpFunNew::addEndFields(int status)
{
    m_performanceRecord.addField(QStringLiteral("EndTime"), monitorTimeNow(), QStringLiteral("T"));
    m_performanceRecord.addNumberField(
        QStringLiteral("Length"), HttpClientSupport::nowMs() - m_startTime, QStringLiteral("D"));
    m_performanceRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
}

// Makes the call for a slot on first use and keeps it there. The slot that gets the answer needs
// the same object for takeReply, and the timers and cancelTransfer need it to reach the session
// they abort.
ServiceClientCall *CHttpFunNew::makeCall(std::unique_ptr<ServiceClientCall> *slot)
{
    if (!*slot) {
        ServiceClientCall::Options options;
        options.monitoring = ServiceClientCall::SampleOnly;
        // 302 and 480 are read here, with the passport calls each step makes.
        options.passportBranches = false;
        options.guardMs = 0; // the object-id and share steps keep their own 20 s timers
        *slot = std::make_unique<ServiceClientCall>(this, options);
    }
    return slot->get();
}

// ---------------------------------------------------------------- upload

qint64 CHttpFunNew::requestFileSize() const
{
    bool ok = false;
    const qint64 size = m_request.fileSize.trimmed().toLongLong(&ok);
    // Text that is no number, or a negative one, counts as 0 for the closing steps of an upload;
    // expectedDownloadSize treats such text as unknown instead.
    return ok && size >= 0 ? size : 0;
}

void CHttpFunNew::httpUpload(const HttpResponseData &ticket)
{
    m_isVessa = ticket.isVessa;
    // No file is sent for this ticket: the progress is shown as complete with 100 of 100 and the
    // ticket itself is the result. The failures further down also start from the ticket, so the
    // receiver keeps the fields it brought.
    if (ticket.needUpload == QLatin1String("false")) {
        emit signal_httpProgress(m_request.transferId, 100, 100);
        finishWith(ticket);
        return;
    }

    const std::optional<QUrl> storageUrl = storageUrlOf(ticket.storageUrl);
    if (!storageUrl) {
        IMLOG_ERROR << "HttpFunNew::httpUpload no usable upload url";
        HttpResponseData failure = ticket;
        failure.errorMsg = QStringLiteral("Invalid upload url");
        failure.filePath = m_filePath;
        finishWith(failure);
        return;
    }
    IMLOG_INFO << "HttpFunNew::httpUpload uploadUrl:" << urlForLog(*storageUrl);

    QNetworkRequest request;
    if (m_isVessa) {
        // Both values become raw header lines, and a header value has to stay on one line;
        // anything else ends the upload before the file is opened.
        if (!HttpClientSupport::isSingleLine(ticket.authorization)
            || !HttpClientSupport::isSingleLine(ticket.date)) {
            HttpResponseData failure = ticket;
            failure.errorMsg = QStringLiteral("Invalid upload ticket");
            failure.filePath = m_filePath;
            finishWith(failure);
            return;
        }
        request.setUrl(*storageUrl);
        request.setRawHeader("authorization", ticket.authorization.toUtf8());
        request.setRawHeader("date", ticket.date.toUtf8());
    } else {
        QUrl url = *storageUrl;
        StorageSteps::appendReqParams(&url, m_storageRequestId, ticket.storageAccessKeyId,
                                      m_request.userId, ticket.callbackUri);
        request.setUrl(url);
    }

    // On the heap because the file is read while the upload runs, long after this method has
    // returned. Until it gets a parent below, the failure path has to delete it by hand.
    auto *file = new QFile(m_request.localPath);
    if (m_request.localPath.isEmpty() || !QFileInfo(m_request.localPath).isFile()
        || !file->open(QIODevice::ReadOnly)) {
        delete file;
        HttpResponseData failure = ticket;
        failure.errorMsg = QStringLiteral("File can not open!");
        failure.code = failure.errorMsg;
        failure.filePath = m_filePath;
        finishWith(failure);
        return;
    }

    // Quotes and line breaks would end the header's parameter early.
    QString partName = m_request.fileName;
    partName.remove(QRegularExpression(QStringLiteral("[\"\\r\\n]")));
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("file"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\";filename=\"") + partName
                       + QLatin1Char('"'));
    part.setBodyDevice(file);
    // From here the file belongs to the multipart body and the body later to the reply, so
    // deleting the reply frees all three. The cancel check below comes before there is a reply and
    // so deletes the body itself, which closes the file too.
    file->setParent(multiPart);
    multiPart->append(part);

    if (m_cancelled) {
        delete multiPart;
        failWith(QStringLiteral("Operation canceled"));
        return;
    }

    m_startTime = HttpClientSupport::nowMs();
    m_performanceRecord = MonitorRecord();
    m_performanceRecord.id = monitorTimeNow();
    m_performanceRecord.category = QStringLiteral("biz");
    m_performanceRecord.kind = QStringLiteral("ZorFileUpload");
    m_performanceRecord.addField(QStringLiteral("KE"), HttpClientSupport::monitorUserValue(),
                                 QStringLiteral("S"));
    m_performanceRecord.addField(QStringLiteral("Url"), urlForLog(request.url()),
                                 QStringLiteral("S"));
    m_performanceRecord.addNumberField(QStringLiteral("FileSize"), file->size(),
                                       QStringLiteral("D"));
    m_performanceRecord.addField(QStringLiteral("BeginTime"), monitorTimeNow(),
                                 QStringLiteral("T"));

    askForStoredBody(&request);
    QNetworkAccessManager *manager = networkManager();
    m_secondReply
        = m_isVessa ? manager->put(request, multiPart) : manager->post(request, multiPart);
    // The body must live as long as the request that reads it. The reply exists only after the put
    // or post, so this cannot be done any earlier.
    multiPart->setParent(m_secondReply);
    // The storage's answer is an acknowledgement (the vessa storage's holds
    // the object's key): an answer without end is cut short, not held.
    ReplyBodyLimit::apply(m_secondReply, ReplyBodyLimit::kUnreadReplyBytes);
    StorageSteps::startTimer(this, &m_secondTimer, &CHttpFunNew::slot_SecondReplyDisconnect,
                             kStepTimeoutMs);
    connect(m_secondReply, &QNetworkReply::uploadProgress, this, &CHttpFunNew::slot_httpProgress);
    connect(m_secondReply, &QNetworkReply::finished, this, &CHttpFunNew::slot_uploadFinished);
}

void CHttpFunNew::slot_SecondReplyDisconnect()
{
    IMLOG_DEBUG << "SecondReplyTimeOut";
    if (m_secondTimer)
        m_secondTimer->stop();
    // Nothing is reported here: abort() makes the reply emit finished, and slot_uploadFinished or
    // slot_downloadFinished then ends the transfer with the abort as its error.
    if (m_secondReply)
        m_secondReply->abort();
}

void CHttpFunNew::slot_uploadFinished()
{
    QNetworkReply *reply = m_secondReply;
    // Cleared at once, so a timer or a cancel that comes during the closing calls finds no storage
    // reply to abort.
    m_secondReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (m_secondTimer)
        m_secondTimer->stop();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = HttpClientSupport::statusOf(reply);
    addEndFields(status);

    // The two storages confirm in different ways. The vessa one must answer with a JSON object
    // whose "Key" is the object's id, which then goes to the service in a callback; for the other
    // a plain 200 is enough and the ticket's request id stands for the file.
    if (m_isVessa && status <= 300 && error == QNetworkReply::NoError) {
        CMonitorLoggerAccess::instance()->addCustomLog(m_performanceRecord);
        // The record has been handed to the monitor. Its fields go, since a failing vessa callback
        // adds its error to the same record and sends it again; without this the upload's fields
        // would be in that one as well.
        m_performanceRecord.fields.clear();
        const QString body = QString::fromUtf8(reply->readAll());
        Json::Value root;
        QString objectId;
        if (JsonAccess::parse(body, &root) && root.isObject())
            objectId = JsonAccess::toTextStrict(static_cast<const Json::Value &>(root)["Key"]);
        if (objectId.isEmpty()) {
            IMLOG_ERROR << "HttpFunNew::slot_uploadFinished() error,objectId is empty.result="
                        << MonitorPrivacy::loggedBody(body);
            failWith(QStringLiteral("objectId is empty,result=") + body.left(1024), QString(),
                     false);
            return;
        }
        IMLOG_INFO << "HttpFunNew::slot_uploadFinished() success,objectId=" << objectId;
        m_objectId = objectId;
        sendVessaCallback(m_storageRequestId, fileTypeOf(m_request.type), objectId,
                          requestFileSize(), m_request.fileName);
        return;
    }
    if (!m_isVessa && status == 200 && error == QNetworkReply::NoError) {
        CMonitorLoggerAccess::instance()->addCustomLog(m_performanceRecord);
        m_performanceRecord.fields.clear();
        IMLOG_INFO << "HttpFunNew::slot_uploadFinished() success,requestId=" << m_storageRequestId;
        finishUpload(m_request.transferId, m_storageRequestId, QString(), m_request.type,
                     requestFileSize());
        return;
    }

    // Without a network error Qt's text is "Unknown error": the cause is the
    // status, or a store that closed the connection without one.
    const QString cause = reply->property(ReplyBodyLimit::kExceededProperty).toBool()
        ? QStringLiteral("the storage's answer is longer than %1 bytes")
              .arg(ReplyBodyLimit::kUnreadReplyBytes)
        : error != QNetworkReply::NoError
        ? reply->errorString().replace(reply->url().toString(), urlForLog(reply->url()))
        : status ? QStringLiteral("HTTP status ") + QString::number(status)
                 : QStringLiteral("the connection closed");
    // Both the cause and the address added here go through urlForLog, because this text reaches
    // the log, the monitor and the receiver, and Qt's own error text can contain the full address.
    const QString errorMsg = cause + QStringLiteral(",url=") + urlForLog(reply->url());
    m_performanceRecord.addField(QStringLiteral("ErrorInfo"), errorMsg, QStringLiteral("S"));
    CMonitorLoggerAccess::instance()->addCustomLog(m_performanceRecord);
    m_performanceRecord.fields.clear();
    IMLOG_ERROR << "HttpFunNew::slot_uploadFinished error:" << errorMsg;
    failWith(errorMsg, QString(), false);
}

void CHttpFunNew::sendVessaCallback(const QString &requestId, const QString &fileType,
                                    const QString &objectId, qint64 fileSize,
                                    const QString &fileName)
{
    // The storage has the file by now; this tells the service which object belongs to the ticket's
    // request id. The upload counts as done only when slot_vessaCallbackFinished accepts the
    // answer and calls finishUpload.
    ServiceClientCall::Request request;
    request.url = getUrlCenterImVessaCallback();
    request.body.text(QStringLiteral("requestId"), requestId)
        .text(QStringLiteral("fileType"), fileType)
        .text(QStringLiteral("objectId"), objectId)
        .number(QStringLiteral("fileSize"), fileSize)
        .text(QStringLiteral("fileName"), fileName);
    makeCall(&m_callbackCall)->send(request, this, &CHttpFunNew::slot_vessaCallbackFinished);
}

void CHttpFunNew::slot_vessaCallbackFinished(QNetworkReply *networkReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_callbackCall->takeReply(networkReply);
    if (!reply || m_finished)
        return;
    const int status = reply->status();
    const QString url = urlForLog(networkReply->url());
    if (status == 480) {
        HttpClientSupport::userOverdue();
        failWith(QStringLiteral("http error,code=480"), QStringLiteral("480"), false);
        return;
    }
    if (status == 200 && reply->networkError() == QNetworkReply::NoError) {
        // A body that is not JSON reads as code 0, as the service has always
        // been taken; a code that is there must be the integer 0.
        Json::Value root;
        bool accepted = true;
        if (JsonAccess::parse(reply->bodyText(), &root) && root.isObject()) {
            const Json::Value &code = static_cast<const Json::Value &>(root)["code"];
            // An object without "code", or with null, is accepted, and so is the integer 0. The
            // string "0" and the number 0.0 have other JSON types and are refused, which leads to
            // the error below.
            accepted = code.isNull()
                || ((code.type() == Json::intValue || code.type() == Json::uintValue)
                    && code.asLargestInt() == 0);
        }
        if (accepted) {
            finishUpload(m_request.transferId, m_storageRequestId, m_objectId, m_request.type,
                         requestFileSize());
            return;
        }
    }
    const QString errorMsg = QStringLiteral("vessa callback error,url=") + url;
    m_performanceRecord.addField(QStringLiteral("ErrorInfo"), errorMsg, QStringLiteral("S"));
    CMonitorLoggerAccess::instance()->addCustomLog(m_performanceRecord);
    m_performanceRecord.fields.clear();
    IMLOG_ERROR << "HttpFunNew::slot_vessaCallbackFinished error,code=" << status
                << ",errorMsg=" << errorMsg;
    failWith(errorMsg, QString(), false);
}

// Chooses the last step by type. Types 1 and 16 need the object's id: the vessa storage has
// already given it, the other way queryObjectID asks for it. Type 13 goes on to the group share
// and type 9 to the cloud save, each ending the transfer in its own slot. What remains, type 3, is
// done at once, with the request id as its file id.
void CHttpFunNew::finishUpload(const QString &transferId, const QString &requestId,
                               const QString &objectId, int type, qint64 fileSize)
{
    Q_UNUSED(transferId)
    if ((type == 1 || type == 16) && m_isVessa) {
        HttpResponseData result = resultBase(false);
        result.fileId = objectId;
        result.fileSize = QString::number(fileSize);
        result.requestId = requestId;
        result.filePath = m_request.localPath;
        finishWith(result);
    } else if (type == 1 || type == 16) {
        queryObjectID();
    } else if (type == 13) {
        ShareMucFile(requestId);
    } else if (type == 9) {
        SaveToCloud(requestId);
    } else {
        HttpResponseData result = resultBase(false);
        result.fileId = requestId;
        result.fileSize = QString::number(fileSize);
        finishWith(result);
    }
}

void CHttpFunNew::queryObjectID()
{
    ServiceClientCall::Request request;
    request.url = getUrlCenterImGetObjectId();
    request.body.text(QStringLiteral("requestId"), m_storageRequestId);
    makeCall(&m_objectIdCall)->send(request, this, &CHttpFunNew::slot_QueryObjectID);
    StorageSteps::startTimer(this, &m_objectIdTimer, &CHttpFunNew::slot_QueryObjectIDDisconnect,
                             kStepTimeoutMs);
    IMLOG_INFO << "HttpFunNew::queryObjectID(),m_QueryObjectIDTimer start.";
}

void CHttpFunNew::slot_QueryObjectIDDisconnect()
{
    IMLOG_DEBUG << "HttpFunNew::slot_QueryObjectIDDisconnect";
    if (m_objectIdTimer)
        m_objectIdTimer->stop();
    // Only the abort happens here; slot_QueryObjectID receives the aborted reply and reports the
    // failure.
    if (m_objectIdCall)
        m_objectIdCall->session()->abort();
}

void CHttpFunNew::slot_QueryObjectID(QNetworkReply *networkReply)
{
    if (m_objectIdTimer)
        m_objectIdTimer->stop();
    const QString retMsg = QString::fromUtf8(networkReply->rawHeader("KERetMsg"));
    const QString errorText = networkReply->errorString();
    const std::optional<ServiceClientCall::Reply> reply = m_objectIdCall->takeReply(networkReply);
    if (!reply || m_finished)
        return;
    const int status = reply->status();
    if (status == 480) {
        HttpClientSupport::userOverdue();
        failWith(QStringLiteral("http error,code=480"), QStringLiteral("480"));
        return;
    }
    // Refreshes the login but does not repeat the query: the code runs on to the last failure,
    // which names status 302.
    if (status == 302)
        HttpClientSupport::manualRefreshAuthId();
    if (status == 490) {
        IMLOG_ERROR << "HttpFunNew::slot_QueryObjectID error:" << retMsg << " HttpCode=" << status;
        failWith(errorText + QLatin1Char(';') + retMsg, QString::number(status));
        return;
    }
    if (status == 200 && reply->networkError() == QNetworkReply::NoError) {
        Json::Value root;
        if (JsonAccess::parse(reply->bodyText(), &root) && root.isObject()) {
            const Json::Value &object = root;
            // 0.0 or a code beyond an int is no success; a missing code reads
            // as 0.
            const HttpReplyReader::ResultCode judged = HttpReplyReader::judgeCode(
                object, HttpReplyReader::Code, HttpReplyReader::IntegerCode,
                HttpReplyReader::MissingIsZero);
            const bool badCode = !judged.ok;
            const qint64 code = judged.number;
            bool badId = false;
            const QString objectId = JsonAccess::toTextStrict(object["objectId"], {}, &badId);
            // Code 0 is not enough: the answer must also hold an object id that reads as text. An
            // answer of {"objectId":"a"} passes, because a missing code counts as 0, while
            // {"code":0} alone fails with "code:0" in its message.
            if (!badCode && code == 0 && !badId && !objectId.isEmpty()) {
                IMLOG_INFO << "HttpFunNew::slot_QueryObjectID(),success.";
                HttpResponseData result = resultBase();
                result.fileId = objectId;
                finishWith(result);
                return;
            }
            // A code that could not be judged is shown as it stands in the JSON, cut to 64
            // characters, because the number in judged means nothing then.
            const QString codeText = badCode ? JsonAccess::writeCompact(object["code"]).left(64)
                                             : QString::number(code);
            IMLOG_ERROR << "HttpFunNew::slot_QueryObjectID(), failed. errorCode=" << codeText;
            failWith(QStringLiteral("Server Error,code:") + codeText);
            return;
        }
        IMLOG_ERROR << "HttpFunNew::slot_QueryObjectID(), failed. reply is no JSON object";
        failWith(QStringLiteral("Server Error,code:none"));
        return;
    }
    IMLOG_ERROR << "HttpFunNew::slot_QueryObjectID(), failed. errorCode=" << status;
    failWith(errorText + QStringLiteral(",code:") + QString::number(status));
}

// ---------------------------------------------------------------- cloud save, group share

void CHttpFunNew::SaveToCloud(const QString &requestId)
{
    ServiceClientCall::Request request;
    request.url = getUrlCenterCloudDumpOfflineFile();
    // The file's name is taken from the local path: since buildRequestBody, m_request.fileName
    // holds the hashed storage name, which the user would not recognise. ShareMucFile does the
    // same.
    request.body.text(QStringLiteral("folderId"), m_request.folderId)
        .text(QStringLiteral("userId"), m_request.cloudUserId)
        .text(QStringLiteral("requestId"), requestId)
        .text(QStringLiteral("fileName"), QFileInfo(m_request.localPath).fileName());
    makeCall(&m_cloudSaveCall)->send(request, this, &CHttpFunNew::slot_SaveToCloudFinish);
}

void CHttpFunNew::slot_SaveToCloudFinish(QNetworkReply *networkReply)
{
    const QString errorText = networkReply->errorString();
    const std::optional<ServiceClientCall::Reply> reply = m_cloudSaveCall->takeReply(networkReply);
    if (!reply || m_finished)
        return;
    const int status = reply->status();
    if (status == 480) {
        HttpClientSupport::userOverdue();
        failWith(QStringLiteral("http error,code=480"), QStringLiteral("480"), false);
        return;
    }
    if (status == 200 && reply->networkError() == QNetworkReply::NoError) {
        HttpResponseData result = resultBase(false);
        bool isJson = false;
        result.parseUploadReply(reply->bodyText(), &isJson);
        // Both tests are needed, as a result code of 0 means nothing when the body was no JSON. On
        // success the file id is the ticket's request id, put in after the reply was parsed so
        // that it stands in the result.
        if (isJson && result.resultCode == 0) {
            IMLOG_INFO << "HttpFunNew::slot_SaveToCloudFinish success";
            result.fileId = m_storageRequestId;
            result.fileSize = m_request.fileSize;
            finishWith(result);
            return;
        }
        // A reply that is no JSON object is no confirmation of the save.
        result.code = isJson ? QString::number(result.resultCode) : QStringLiteral("-1");
        result.errorMsg = QStringLiteral("errorString=") + errorText + QStringLiteral(" result=")
            + reply->bodyText().left(1024);
        result.filePath = m_filePath;
        IMLOG_ERROR << "HttpFunNew::slot_SaveToCloudFinish failed " << result.errorMsg;
        finishWith(result);
        return;
    }
    if (status == 302)
        HttpClientSupport::manualRefreshAuthId();
    IMLOG_ERROR << "HttpFunNew::slot_SaveToCloudFinish http request failed, code " << status;
    failWith(QStringLiteral("http error,code=") + QString::number(status),
             status == 490 ? QStringLiteral("490") : QString(), false);
}

void CHttpFunNew::ShareMucFile(const QString &requestId)
{
    const QString fileName = QFileInfo(m_request.localPath).fileName();
    // A local path that ends in a slash has no file name; the share is then given up before
    // anything is sent to the service.
    if (fileName.isEmpty()) {
        failWith(QStringLiteral("文件名错误"), QString(), false);
        return;
    }
    ServiceClientCall::Request request;
    request.url = getUrlCenterGroupshareShare();
    request.body.text(QStringLiteral("fileName"), fileName)
        .text(QStringLiteral("fileSize"), m_request.fileSize)
        .text(QStringLiteral("groupId"), m_request.receiver)
        .text(QStringLiteral("requestId"), requestId);
    makeCall(&m_shareCall)->send(request, this, &CHttpFunNew::slot_ShareMucFileFinish);
    StorageSteps::startTimer(this, &m_shareTimer, &CHttpFunNew::slot_ShareMucFileDisconnect,
                             kStepTimeoutMs);
    IMLOG_INFO << "HttpFunNew::ShareMucFile share timer started";
}

void CHttpFunNew::slot_ShareMucFileDisconnect()
{
    IMLOG_DEBUG << "SecondReplyTimeOut";
    if (m_shareTimer)
        m_shareTimer->stop();
    if (m_shareCall)
        m_shareCall->session()->abort();
}

void CHttpFunNew::slot_ShareMucFileFinish(QNetworkReply *networkReply)
{
    if (m_shareTimer)
        m_shareTimer->stop();
    const QString returnCode = returnCodeOf(networkReply->rawHeader("KERetCode"));
    const QString retMsg = QString::fromUtf8(networkReply->rawHeader("KERetMsg"));
    const QString errorText = networkReply->errorString();
    const std::optional<ServiceClientCall::Reply> reply = m_shareCall->takeReply(networkReply);
    if (!reply || m_finished)
        return;

    QString codeText;
    QString shareFileId;
    qint64 rootCode = 0;
    Json::Value root;
    if (JsonAccess::parse(reply->bodyText(), &root) && root.isObject()) {
        const Json::Value &object = root;
        // A missing code reads as 0.
        const HttpReplyReader::ResultCode judged = HttpReplyReader::judgeCode(
            object, HttpReplyReader::Code, HttpReplyReader::IntegerCode,
            HttpReplyReader::MissingIsZero);
        const bool badCode = !judged.ok;
        rootCode = judged.number;
        shareFileId = JsonAccess::toTextStrict(object["fileId"]);
        if (badCode)
            rootCode = -1;
        // codeText is filled only when there is a file id and the code could be judged, so the
        // later test for "0" covers all of that at once. {"fileId":"f1"} gives "0" and succeeds;
        // {"code":0} without a file id leaves it empty and fails, although rootCode is 0.
        if (!shareFileId.isEmpty() && !badCode)
            codeText = QString::number(rootCode);
    }
    const bool succeeded = reply->networkError() == QNetworkReply::NoError && reply->status() == 200
        && (returnCode.isEmpty() || returnCode == QLatin1String("s"))
        && codeText == QLatin1String("0");
    HttpResponseData result = resultBase(false);
    if (succeeded) {
        IMLOG_INFO << "HttpFunNew::slot_ShareMucFileFinish success";
        result.fileId = m_storageRequestId;
        result.shareFileId = shareFileId;
    } else {
        result.errorMsg = errorText + QLatin1Char(';') + retMsg + QString::number(rootCode);
        result.filePath = m_filePath;
        IMLOG_ERROR << "HttpFunNew::slot_ShareMucFileFinish failed " << result.errorMsg;
    }
    finishWith(result);
}

// ---------------------------------------------------------------- cancel

void CHttpFunNew::slot_CancelFileTransfer(QString id)
{
    // A cancel signal can reach several transfers at once; only the one that carries this id
    // reacts.
    if (id != m_request.transferId)
        return;
    cancelTransfer();
}

void CHttpFunNew::cancelTransfer()
{
    if (m_finished || m_cancelled)
        return;
    // Set before the aborts, because abort() can run the finishing slot before it returns. It also
    // stops a transfer that is between two steps: slot_sendSecondRequest, httpUpload and
    // httpDownload each look at it before sending more.
    m_cancelled = true;
    IMLOG_DEBUG << "HttpFunNew::cancelTransfer " << m_request.transferId;
    // Each aborted reply ends the transfer through its own slot, with the
    // abort's error text. The callback, cloud save and group share run on.
    if (m_firstStepPending) {
        if (m_firstStepSession->isInWaiting()) {
            // Never sent: it leaves the queue and the transfer ends here.
            m_firstStepSession->removeFromWaitingList();
            m_firstStepPending = false;
            QMetaObject::invokeMethod(
                this, [this] { failWith(QStringLiteral("Operation canceled")); },
                Qt::QueuedConnection);
        } else {
            m_firstStepSession->abort();
        }
    }
    if (m_secondReply)
        m_secondReply->abort();
    if (m_objectIdCall)
        m_objectIdCall->session()->abort();
}

// ---------------------------------------------------------------- download

bool CHttpFunNew::isInProgramResources(const QString &path) const
{
    QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    // A file that does not exist yet has no canonical path. Its folder is resolved instead and the
    // name put behind it, so a link in the folder part is still followed; if the folder is missing
    // too, the plain absolute path has to do.
    if (canonical.isEmpty()) {
        const QString folder = info.absoluteDir().canonicalPath();
        canonical = folder.isEmpty() ? info.absoluteFilePath()
                                     : folder + QLatin1Char('/') + info.fileName();
    }
    const QStringList roots = {
        QDir::current().absoluteFilePath(QStringLiteral("Resources")),
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("Resources")),
    };
    for (const QString &root : roots) {
        QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (canonicalRoot.isEmpty())
            canonicalRoot = QDir::cleanPath(root);
        // The slash keeps the comparison to whole folder names: "Resources/a.png" lies inside,
        // "ResourcesOld/a.png" does not.
        if (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')))
            return true;
    }
    return false;
}

QVariantMap CHttpFunNew::resumeFileValues(bool withSize) const
{
    QVariantMap values;
    values.insert(QStringLiteral("/FileInfo/file"), m_request.localPath);
    values.insert(QStringLiteral("/FileInfo/fileName"), m_request.fileName);
    values.insert(QStringLiteral("/FileInfo/size"), m_request.fileSize);
    if (withSize)
        values.insert(QStringLiteral("/FileInfo/TransferedSize"), QString::number(m_fileBytes));
    values.insert(QString::fromLatin1(kResumeValidatorKey), m_heldValidator);
    return values;
}

qint64 CHttpFunNew::expectedDownloadSize() const
{
    // Callers that know the file's size give it; 0 or nothing means unknown.
    bool ok = false;
    const qint64 size = m_request.fileSize.trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : -1;
}

// Opens the ".tmp" and settles where the download begins: m_fileBytes is what the file holds,
// m_rangeOffset what the request will skip. On false m_downloadError is set only when another
// transfer has the file; httpDownload gives its general path error for the other reasons. It must
// run before the request is built, since the Range and If-Range headers depend on it.
bool CHttpFunNew::openDownloadFile()
{
    const QString target = m_request.localPath;
    if (target.isEmpty() || QFileInfo(target).isDir())
        return false;
    const int type = m_request.type;
    // startRequest asked the same before the first step; by now a folder on the way may have
    // become a link into the resources, so the answer is taken again just before the file is
    // opened.
    if (type == 5 && isInProgramResources(target)) {
        IMLOG_INFO << "HttpFunNew::openDownloadFile refused a target in the program's resources";
        return false;
    }
    // Every type writes beside the target: 4 and 14 leave the ".tmp" to the
    // caller, 5, 6 and 10 move it over the target at the end.
    const bool resumable = type == 4 || type == 14;
    // This is the path the results show. For type 5 it is the ".tmp" until the file has been
    // moved, when slot_downloadFinished sets it to the target; the other types show the target
    // from the beginning.
    m_filePath = type == 5 ? target + QStringLiteral(".tmp") : target;
    m_writtenPath = target + QStringLiteral(".tmp");
    auto file = std::make_unique<ExclusiveDownloadFile>(m_writtenPath);
    // A resume never goes past what the ".tmp" really holds.
    const qint64 keep = resumable && m_request.resume ? m_request.resumeOffset : 0;
    switch (file->open(keep)) {
    case ExclusiveDownloadFile::Opening::HeldByAnother:
        m_downloadError = QStringLiteral("another transfer is downloading this file");
        IMLOG_ERROR << "HttpFunNew::openDownloadFile " << m_downloadError << ": " << m_writtenPath;
        return false;
    case ExclusiveDownloadFile::Opening::Failed:
        IMLOG_ERROR << "HttpFunNew::openDownloadFile " << file->errorString();
        return false;
    case ExclusiveDownloadFile::Opening::Opened:
        break;
    }
    m_downloadFile = std::move(file);
    // The position after opening tells how many bytes were really kept, which can be fewer than
    // the caller's resumeOffset: with an offset of 5000 and a ".tmp" of 3000 bytes the download
    // goes on from 3000.
    m_fileBytes = m_downloadFile->file()->pos();
    if (resumable) {
        m_resumeFile = std::make_unique<ResumeFileWriter>(m_writtenPath + QStringLiteral(".cfg"));
        if (m_resumeFile->open(m_request.resume)) {
            const QString held = m_request.resume
                ? m_resumeFile->heldValue(QString::fromLatin1(kResumeValidatorKey))
                : QString();
            // The record lies in the user's folder: what is no header value
            // is no validator, and goes into no request.
            if (isHeaderValue(held))
                m_heldValidator = held;
            else if (!held.isEmpty())
                IMLOG_WARN << "HttpFunNew::openDownloadFile dropped a held validator that is "
                              "no header value";
        } else {
            IMLOG_WARN << "HttpFunNew::openDownloadFile no resume record: "
                       << m_resumeFile->errorString();
            // Without a record the download still runs; it only leaves nothing for a later resume
            // to rely on. That is why each later use tests m_resumeFile first.
            m_resumeFile.reset();
        }
    }
    // Held bytes are continued only when the storage can be asked for the
    // same object (the validator of the answer that brought them) or the
    // file's hash proves it at the end; else the file starts over once its
    // answer is in, and is kept until then.
    const bool provable = !m_heldValidator.isEmpty() || !m_expectedSha1.isEmpty();
    // With 3000 bytes held but neither validator nor hash this is 0 while m_fileBytes stays 3000.
    // The request then asks for the whole file, and checkDownloadStatus empties the ".tmp" once it
    // sees an answer that starts at 0.
    m_rangeOffset = provable ? m_fileBytes : 0;
    if (!m_expectedSha1.isEmpty()) {
        // The hash is compared for the whole file, so the bytes already held must go into it
        // before the new ones do.
        m_fileHash = std::make_unique<FileSha1>();
        if (!hashHeldBytes())
            return false;
    }
    if (m_resumeFile)
        m_resumeFile->update(resumeFileValues(true));
    return true;
}

// Feeds the held bytes to the hash in blocks, from the start of the file up to m_rangeOffset.
// Reading moves the file position, and the downloaded data is written at that position, so the
// last line makes sure that it is back at the end of the held bytes. A file that turns out shorter
// than expected gives false.
bool CHttpFunNew::hashHeldBytes()
{
    QFile *file = m_downloadFile->file();
    if (m_rangeOffset == 0)
        return true;
    if (!file->seek(0))
        return false;
    QByteArray block(int(StorageSteps::kReplyBufferBytes), Qt::Uninitialized);
    qint64 left = m_rangeOffset;
    while (left > 0) {
        const qint64 read = file->read(block.data(), qMin<qint64>(left, block.size()));
        if (read <= 0)
            return false;
        m_fileHash->addData(block.constData(), read);
        left -= read;
    }
    return file->pos() == m_rangeOffset;
}

void CHttpFunNew::httpDownload(const QString &url)
{
    const std::optional<QUrl> storageUrl = storageUrlOf(url.trimmed());
    if (!storageUrl) {
        IMLOG_ERROR << "HttpFunNew::httpDownload unusable download url";
        HttpResponseData failure = resultBase();
        failure.errorMsg = QStringLiteral("Invalid Url");
        failure.code = QStringLiteral("404");
        failure.filePath = m_filePath;
        if (m_request.type == 5 || m_request.type == 6 || m_request.type == 14)
            failure.fileUrl = m_request.objectId;
        finishWith(failure);
        return;
    }
    if (!openDownloadFile()) {
        IMLOG_ERROR << "文件写入失败！";
        // A target another transfer is writing says so; every other reason
        // is the path's.
        const QString errorMsg = m_downloadError.isEmpty() ? QStringLiteral("下载路径读取失败!")
                                                           : m_downloadError;
        IMLOG_INFO << "HttpFunNew::httpDownload(),error:" << errorMsg;
        failWith(errorMsg);
        return;
    }

    QNetworkRequest request(*storageUrl);
    // Bytes as stored: a compressed answer would not match the offsets.
    askForStoredBody(&request);
    if (m_rangeOffset > 0) {
        // Offsets start at 0, so 3000 held bytes are numbers 0 to 2999 and "bytes=3000-" asks for
        // everything after them.
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_rangeOffset) + '-');
        // The rest of the same object, or the whole of what it is now.
        if (!m_heldValidator.isEmpty())
            request.setRawHeader("If-Range", m_heldValidator.toLatin1());
    }
    // The ".tmp" is open by now, so the end goes through failDownload and not failWith: it decides
    // whether the file and its record stay for a resume or are removed.
    if (m_cancelled) {
        failDownload(QStringLiteral("Operation canceled"));
        return;
    }

    m_startTime = HttpClientSupport::nowMs();
    m_performanceRecord = MonitorRecord();
    m_performanceRecord.id = monitorTimeNow();
    m_performanceRecord.category = QStringLiteral("biz");
    m_performanceRecord.kind = QStringLiteral("ZorFileDown");
    m_performanceRecord.addField(QStringLiteral("KE"), HttpClientSupport::monitorUserValue(),
                                 QStringLiteral("S"));
    m_performanceRecord.addField(QStringLiteral("Url"), urlForLog(*storageUrl),
                                 QStringLiteral("S"));
    m_performanceRecord.addField(QStringLiteral("BeginTime"), monitorTimeNow(),
                                 QStringLiteral("T"));

    m_secondReply = networkManager()->get(request);
    // Bounds what the reply holds in memory. Qt stops reading from the network when the buffer is
    // full, so takeArrivedData has to empty it each time or the download would stand still.
    m_secondReply->setReadBufferSize(StorageSteps::kReplyBufferBytes);
    StorageSteps::startTimer(this, &m_secondTimer, &CHttpFunNew::slot_SecondReplyDisconnect,
                             kStepTimeoutMs);
    connect(m_secondReply, &QNetworkReply::downloadProgress, this, &CHttpFunNew::slot_httpProgress);
    connect(m_secondReply, &QNetworkReply::finished, this, &CHttpFunNew::slot_downloadFinished);
    // The answer is judged, and its deadline set, at its head.
    connect(m_secondReply, &QNetworkReply::metaDataChanged, this, &CHttpFunNew::slot_readyRead);
    connect(m_secondReply, &QNetworkReply::readyRead, this, &CHttpFunNew::slot_readyRead);
}

bool CHttpFunNew::checkDownloadStatus()
{
    // The head is judged once, ahead of the first block. Later calls only repeat the verdict: true
    // as long as no error has been noted, whether by this check or by a write that failed.
    if (m_statusChecked)
        return m_downloadError.isEmpty();
    m_statusChecked = true;
    const int status = HttpClientSupport::statusOf(m_secondReply);
    if (status != 200 && status != 206) {
        // No file bytes: nothing is written, the page is dropped (and one
        // without end cut short), and the end judges the answer. However it
        // trickles, it has the step's interval from its head.
        ReplyBodyLimit::apply(m_secondReply, ReplyBodyLimit::kUnreadReplyBytes);
        StorageSteps::startTimer(this, &m_deadlineTimer, &CHttpFunNew::downloadDeadlinePassed,
                                 kStepTimeoutMs);
        return true;
    }
    bool hasLength = false;
    const qint64 length
        = m_secondReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&hasLength);
    // The check weighs the answer against the offset asked for, the size the caller gave and
    // whether a hash will prove the file at the end. Its start, end and body limit steer the
    // writing below; a length of -1 says that the answer names none.
    DownloadAnswerCheck check(m_rangeOffset, expectedDownloadSize(), !m_expectedSha1.isEmpty());
    if (!check.judge(status, m_secondReply->rawHeader("Content-Range"), hasLength ? length : -1)) {
        m_downloadError = check.error();
        // Makes slot_downloadFinished remove the ".tmp" and its record, unlike a mere connection
        // failure, which keeps them.
        m_answerUnusable = true;
        return false;
    }
    const QString answerValidator = storedObjectValidator(m_secondReply);
    if (status == 206 && !m_heldValidator.isEmpty() && !namesHeldObject(m_secondReply)) {
        // The object changed since the held bytes came, and the storage sent
        // the new one's rest all the same: the two never mix.
        m_downloadError = QStringLiteral("the storage holds another version of the file now");
        m_answerUnusable = true;
        return false;
    }
    // With 3000 bytes held and an answer that starts at 0, the old bytes are cut away and the new
    // ones written from the beginning. The offset, byte count and hash go back to zero with the
    // file; if one of them kept its old value, the progress, the end check or the SHA-1 would be
    // wrong.
    if (check.start() != m_fileBytes) {
        IMLOG_INFO << "HttpFunNew::slot_readyRead the whole file comes, download starts over";
        QFile *file = m_downloadFile->file();
        if (!file->resize(0) || !file->seek(0)) {
            m_downloadError = file->errorString();
            return false;
        }
        m_rangeOffset = 0;
        m_fileBytes = 0;
        if (m_fileHash)
            m_fileHash->reset();
    }
    // A later resume asks for this version of the object.
    m_heldValidator = answerValidator;
    // Recorded before any byte of this answer is written, and also when it is empty, so the record
    // never ties these bytes to the validator of an earlier answer.
    if (m_resumeFile)
        m_resumeFile->update({ { QString::fromLatin1(kResumeValidatorKey), m_heldValidator } });
    m_expectedEnd = check.end();
    m_bodyLimit = check.bodyLimit();
    // However steadily bytes arrive, the body has its time: the step's
    // interval and a second per kSlowestBytesPerSecond of it.
    const qint64 bytes = m_expectedEnd >= 0 ? m_expectedEnd - m_rangeOffset : -1;
    const qint64 deadlineMs
        = bytes >= 0 ? kStepTimeoutMs + bytes * 1000 / kSlowestBytesPerSecond : kUnsizedDeadlineMs;
    // The timer takes an int, so a deadline above 2147483647 ms, about 24 days, is held at that
    // value instead of wrapping round to a wrong one.
    StorageSteps::startTimer(this, &m_deadlineTimer, &CHttpFunNew::downloadDeadlinePassed,
                             int(qMin<qint64>(deadlineMs, std::numeric_limits<int>::max())));
    return true;
}

bool CHttpFunNew::namesHeldObject(QNetworkReply *reply) const
{
    if (m_heldValidator.isEmpty())
        return false;
    // The held bytes' validator is an entity tag (quoted, maybe weak) or a date.
    const bool etag = m_heldValidator.startsWith(QLatin1Char('"'));
    const QByteArray given = reply->rawHeader(etag ? "ETag" : "Last-Modified").trimmed();
    // An exact comparison of the text. A header the answer does not have gives an empty string,
    // which cannot match, as the held validator is known here not to be empty.
    return QString::fromLatin1(given) == m_heldValidator;
}

void CHttpFunNew::judgeAnswerWithoutFile(QNetworkReply *reply, int status)
{
    // 416 to a resume: nothing past the bytes held. The file is done when
    // they are its size (the one the request gives, or the total the answer
    // names) and are proven the file's: the answer names the version they
    // came from, or the request's hash checks them at the end. Unproven, they
    // may be another object's of the same length, and go. A total other than
    // the file's size, or short of what is held, says the object is another.
    if (status == 416 && m_fileBytes > 0 && m_rangeOffset == m_fileBytes) {
        static const QRegularExpression form(QStringLiteral("^bytes \\*/(\\d{1,18})$"));
        const QRegularExpressionMatch match
            = form.match(QString::fromLatin1(reply->rawHeader("Content-Range").trimmed()));
        const qint64 total = match.hasMatch() ? match.captured(1).toLongLong() : -1;
        const qint64 expected = expectedDownloadSize();
        // At least one size must be known, and each known one must equal the bytes held. With 5000
        // held, a total of 5000 and no size from the caller pass; with both unknown the 416 proves
        // nothing and the answer is treated as a failure.
        if ((total >= 0 || expected >= 0) && (total < 0 || total == m_fileBytes)
            && (expected < 0 || expected == m_fileBytes)) {
            if (!m_expectedSha1.isEmpty() || namesHeldObject(reply)) {
                m_allHeld = true;
                m_expectedEnd = m_fileBytes;
                return;
            }
            m_fileGone = true;
            m_downloadError
                = QStringLiteral("the storage's 416 does not show the bytes held are the file");
        }
        // With a known size of 5000, a total of 4000 shows another object. Without a known size
        // only a total below the held count does: 3000 held against a total of 5000 is no
        // contradiction, and the bytes stay.
        if (total >= 0 && (expected >= 0 ? total != expected : total < m_fileBytes))
            m_fileGone = true;
    }
    // Gone: the held bytes are of nothing the storage has.
    if (status == 404 || status == 410)
        m_fileGone = true;
    // Everything else (a failing or busy storage, a redirect, an empty
    // answer) says nothing of the file: the held bytes stay for a resume.
    if (m_downloadError.isEmpty())
        m_downloadError = reply->error() != QNetworkReply::NoError
            ? reply->errorString().replace(reply->url().toString(), urlForLog(reply->url()))
            : QStringLiteral("unexpected answer ") + QString::number(status);
}

void CHttpFunNew::checkFileHash()
{
    // There is a hash object only when the request gave a SHA-1, and an error found earlier is
    // kept as the reason. For a file that a 416 showed to be complete the hash covers the held
    // bytes, which hashHeldBytes put in.
    if (!m_fileHash || !m_downloadError.isEmpty())
        return;
    const QByteArray sha1 = m_fileHash->result();
    if (sha1 == m_expectedSha1)
        return;
    m_downloadError = QStringLiteral("the file's SHA-1 is %1, not the %2 the request gives")
                          .arg(QString::fromLatin1(sha1.toHex()),
                               QString::fromLatin1(m_expectedSha1.toHex()));
    m_answerUnusable = true;
}

void CHttpFunNew::downloadDeadlinePassed()
{
    if (!m_secondReply || m_finished)
        return;
    // What arrived in time is a true beginning of the file: it stays for a resume.
    m_downloadError = QStringLiteral("the download did not end within its time");
    IMLOG_ERROR << "HttpFunNew::downloadDeadlinePassed " << m_downloadError;
    // The error text is set before this call because abort() leads into slot_downloadFinished,
    // which takes no more data once an error is noted and reports that text instead of Qt's.
    m_secondReply->abort();
}

void CHttpFunNew::slot_readyRead()
{
    // Also called for the head alone, before any body, so that the answer is judged and its
    // deadline runs early. If the reply already has an error, the data still in its buffer is left
    // to slot_downloadFinished.
    if (!m_secondReply || m_secondReply->error() != QNetworkReply::NoError || m_finished)
        return;
    takeArrivedData();
}

void CHttpFunNew::takeArrivedData()
{
    if (!checkDownloadStatus()) {
        // abort() can run slot_downloadFinished before it returns, and that slot clears
        // m_secondReply, so the method has to return at once without touching the reply again.
        m_secondReply->abort();
        return;
    }
    const int status = HttpClientSupport::statusOf(m_secondReply);
    if (status != 200 && status != 206) {
        // The page is no part of the file, but it must be read away: left in the bounded read
        // buffer it would hold up the end of the reply.
        m_secondReply->readAll();
        return;
    }
    const QByteArray data = m_secondReply->readAll();
    // Nothing past the file's end goes in, and what came with it is suspect;
    // a body whose size nothing states ends at the cap.
    if (m_bodyLimit >= 0 && m_fileBytes + data.size() > m_bodyLimit) {
        // Tested before the write, and the whole block is refused: with a limit of 5000 and 4900
        // bytes in the file, a block of 200 would end at 5100, and not even its first 100 bytes
        // are written.
        m_downloadError = m_expectedEnd >= 0
            ? QStringLiteral("the answer is longer than the file's %1 bytes").arg(m_expectedEnd)
            : QStringLiteral("the answer is longer than the %1 bytes a download without a "
                             "stated size may hold")
                  .arg(m_bodyLimit);
        m_answerUnusable = true;
        IMLOG_ERROR << "HttpFunNew::takeArrivedData " << m_downloadError;
        m_secondReply->abort();
        return;
    }
    writeDownloadedData(data);
}

void CHttpFunNew::writeDownloadedData(const QByteArray &data)
{
    if (!m_downloadFile || data.isEmpty() || !m_downloadError.isEmpty())
        return;
    QFile *file = m_downloadFile->file();
    // A short write is tried on, so that the write that fails names the
    // system's reason (a full disk, a size limit).
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 piece = file->write(data.constData() + written, data.size() - written);
        if (piece <= 0)
            break;
        written += piece;
    }
    // If 3000 bytes were in the file and 400 of a block of 1000 went in before the failure, the
    // file is cut back to 3000. It then agrees again with m_fileBytes, the hash and the resume
    // record, which move on only after a whole block.
    if (written != data.size()) {
        m_downloadError = QStringLiteral("write failed: ") + file->errorString();
        IMLOG_ERROR << "HttpFunNew::writeDownloadedData " << m_downloadError;
        // The file ends where its last whole write ended.
        if (written > 0)
            file->resize(m_fileBytes);
        if (m_secondReply)
            m_secondReply->abort();
        return;
    }
    // Count, hash and record follow only once the block is completely written, and in step with
    // each other; a resume relies on the recorded size being no more than the file holds.
    m_fileBytes += written;
    if (m_fileHash)
        m_fileHash->addData(data);
    if (m_resumeFile)
        m_resumeFile->update(
            { { QStringLiteral("/FileInfo/TransferedSize"), QString::number(m_fileBytes) } });
}

// Ends a failed download and settles what stays on disk. Types 4 and 14 keep their ".tmp" with a
// record for a resume, while the others have it removed, since they never continue one.
// slot_downloadFinished may have dropped the record and the file before, in which case there is no
// record left to finish here.
void CHttpFunNew::failDownload(const QString &errorMsg, const QString &code)
{
    if (m_request.type == 4 || m_request.type == 14) {
        // The held bytes keep their record only while they are at their
        // name: no record claims a file put in their place.
        if (m_resumeFile && m_downloadFile && m_downloadFile->isAtItsName())
            m_resumeFile->finish(resumeFileValues(true));
        else if (m_resumeFile)
            m_resumeFile->discard();
    } else if (m_downloadFile) {
        // Removed while still held, so no other transfer's file goes; and
        // only while it is at its name, so nothing put in its place goes.
        m_downloadFile->removeName();
    }
    // Given up before the result goes out, so a receiver that starts the same download again from
    // its slot does not find the file held by this transfer.
    m_downloadFile.reset();
    HttpResponseData result = resultBase();
    result.errorMsg = errorMsg;
    result.code = code;
    result.filePath = m_filePath;
    if (m_request.type == 5 || m_request.type == 6 || m_request.type == 14)
        result.fileUrl = m_request.objectId;
    finishWith(result);
}

void CHttpFunNew::slot_downloadFinished()
{
    QNetworkReply *reply = m_secondReply;
    if (!reply)
        return;
    if (m_secondTimer)
        m_secondTimer->stop();
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    // What arrived before the end belongs in the file, also when the
    // connection broke afterwards: it is what a later resume continues. An
    // answer without a body is judged all the same.
    if (m_downloadError.isEmpty() && !m_finished
        && (reply->bytesAvailable() > 0
            || (!m_statusChecked && reply->error() == QNetworkReply::NoError)))
        takeArrivedData();
    // Cleared only now, because takeArrivedData above works on m_secondReply and not on the local
    // pointer.
    m_secondReply = nullptr;
    reply->deleteLater();

    QNetworkReply::NetworkError error = reply->error();
    const int status = HttpClientSupport::statusOf(reply);
    const QString errorText
        = reply->errorString().replace(reply->url().toString(), urlForLog(reply->url()));
    if (status != 0 && status != 200 && status != 206) {
        judgeAnswerWithoutFile(reply, status);
        // Qt counts a 416 as an error. When the held bytes were found to be the complete file the
        // error is cleared, so the length and hash checks below run and the transfer can end as a
        // success.
        if (m_allHeld)
            error = QNetworkReply::NoError;
    }
    // An answer that ended well must have brought the whole file.
    if (m_downloadError.isEmpty() && error == QNetworkReply::NoError && m_expectedEnd >= 0
        && m_fileBytes != m_expectedEnd) {
        // A connection can close without a network error and still be short: 4000 bytes in the
        // file with an end at 5000 stop here. m_expectedEnd is -1 when the size is unknown, and
        // the check is then left out.
        m_downloadError = QStringLiteral("the answer ended after %1 of the file's %2 bytes")
                              .arg(m_fileBytes)
                              .arg(m_expectedEnd);
        m_answerUnusable = true;
    }
    // Only a download that came to its end is hashed against the request. A broken one would never
    // match, and the mismatch would throw away the bytes that a resume can use.
    if (error == QNetworkReply::NoError)
        checkFileHash();
    QFile *file = m_downloadFile ? m_downloadFile->file() : nullptr;
    m_performanceRecord.addNumberField(QStringLiteral("FileSize"), file ? file->size() : 0,
                                       QStringLiteral("D"));
    addEndFields(status);
    CMonitorLoggerAccess::instance()->addCustomLog(m_performanceRecord);
    m_performanceRecord.fields.clear();

    if (!m_downloadError.isEmpty() || error != QNetworkReply::NoError) {
        const QString errorMsg = m_downloadError.isEmpty() ? errorText : m_downloadError;
        IMLOG_ERROR << "HttpFunNew::slot_downloadFinished error:" << errorMsg << ",code=" << status
                    << ",url=" << urlForLog(reply->url()) << ",m_filePath" << m_filePath;
        if (status == 404)
            IMLOG_ERROR
                << "HttpFunNew::slot_downloadFinished()，http code = 404,图片不存在，objectId="
                << m_request.objectId;
        // An answer that does not continue the ".tmp", that is not the file
        // or says it is gone leaves nothing to resume; any other failure
        // keeps what is held, a true beginning of the file.
        if (m_answerUnusable || (m_fileGone && m_fileBytes > 0)) {
            // The record is dropped and the pointer cleared before failDownload runs; otherwise
            // that method could write the record out again for bytes that are being removed.
            if (m_resumeFile)
                m_resumeFile->discard();
            m_resumeFile.reset();
            if (m_downloadFile)
                m_downloadFile->removeName();
        }
        failDownload(errorMsg, status ? QString::number(status) : QString());
        return;
    }

    HttpResponseData result = resultBase();
    if (m_request.type == 4 || m_request.type == 14) {
        // Done only with the file written, still at its name: a file put in
        // its place (or its folder gone) is not the download.
        if (!m_downloadFile || !m_downloadFile->isAtItsName()) {
            IMLOG_ERROR << "HttpFunNew::slot_downloadFinished the file written is no longer at "
                        << m_writtenPath;
            failDownload(QStringLiteral("the downloaded file was replaced"));
            return;
        }
        // Closed before the record is finished and the result is sent: the caller takes over the
        // ".tmp" and has to find it complete and no longer held. The path in the result is still
        // that of the target.
        m_downloadFile.reset();
        if (m_resumeFile)
            m_resumeFile->finish(resumeFileValues(true));
        result.filePath = m_filePath;
    } else {
        // Moved while still held, and only the file written: no other
        // transfer has its file taken, and nothing put at the ".tmp" name
        // takes the target's place.
        const bool moved = m_downloadFile && m_downloadFile->moveOnto(m_request.localPath);
        if (!moved && m_downloadFile)
            m_downloadFile->removeName();
        // The reason for a failed move is read before the file object goes, because the object
        // holds it.
        const QString moveError = m_downloadFile ? m_downloadFile->errorString() : QString();
        m_downloadFile.reset();
        if (!moved) {
            IMLOG_ERROR << "HttpFunNew::slot_downloadFinished success and rename file failed!"
                        << m_writtenPath << ",newFilePath=" << m_request.localPath << ": "
                        << moveError;
            HttpResponseData failure = resultBase();
            failure.errorMsg = QStringLiteral("rename file failed");
            failure.filePath = m_filePath;
            if (m_request.type == 5 || m_request.type == 6)
                failure.fileUrl = m_request.objectId;
            finishWith(failure);
            return;
        }
        // For type 5 this replaces the ".tmp" path that m_filePath held until now; from here on
        // the finished file is at its target.
        m_filePath = m_request.localPath;
        result.filePath = m_filePath;
    }
    finishWith(result);
}
