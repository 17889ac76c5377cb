/*
 * Moves one picture in two HTTP steps: a form post to the service yields a storage URL (a 302 for
 * a download, a JSON ticket for an upload), and a second request moves the bytes. A download goes
 * into a held ".tmp" file that replaces the target only once it decodes as a picture; an upload
 * whose ticket sets isVessa adds a callback to the service. Results pass through finishDownload()
 * or finishUpload(), which emit one signal and call endTransfer(), where the object schedules its
 * own deletion. m_finished makes slots that arrive later return without effect.
 */
#include "transfer/httppicfun.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/boundedimagereader.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorprivacy.h"
#include "transfer/chttpfunnew.h"
#include "transfer/exclusivedownloadfile.h"
#include "transfer/httpfiledownload.h"
#include "transfer/storagesteps.h"
#include "json/jsonaccess.h"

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


// The array exists for its initialiser: registering the type lets a signal carrying an Error_Code
// cross a queued connection.
[[maybe_unused]] static const int httpPicFunMetaTypeIds[] = {
    qRegisterMetaType<Error_Code>("Error_Code"),
};

namespace {

// The request's type picks the form fields and the time-out texts, while the method called sets
// m_operation, which picks the path and the signal. Nothing here compares the two.
const int kUploadType = 2;
const int kDownloadType = 6;

// Signed storage URLs carry their signature in the query: logs, messages and
// the monitor get them without it.
QString urlForLog(const QUrl &url)
{
    return CHttpFunNew::urlForLog(url);
}

// The reply's error text with its URL shown without query.
QString errorTextOf(QNetworkReply *reply)
{
    // Qt writes the full URL into the text of HTTP errors, query included. A text without the URL
    // comes back unchanged.
    return reply->errorString().replace(reply->url().toString(), urlForLog(reply->url()));
}

// A storage URL from the service: http or https, one line, a host.
bool isStorageUrl(const QString &text, QUrl *url)
{
    // trimmed() below would drop a line break at either end, so the one-line check has to see the
    // text first.
    if (!HttpClientSupport::isSingleLine(text))
        return false;
    // Strict parsing turns a malformed URL into an invalid one instead of repairing it into
    // something the service did not send.
    const QUrl parsed(text.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    *url = parsed;
    // The caller's URL is written only on the way to this return; after false it holds what it
    // held before.
    return true;
}

// A storage can answer 200 with an empty body or an error page: only a file
// that decodes as a picture, within the decoding bounds, takes the target's
// place. It is read through the transfer's own handle, never by a name that
// could hold another file by then.
bool holdsPicture(const QFile &file)
{
    // An empty file is settled without the decoder. Opening the /proc entry gives the reader a
    // position of its own, so it starts at the first byte although the transfer's handle stands at
    // the end, and the unbuffered writes are already there to be read.
    return file.size() > 0
        && !BoundedImageReader::read(QStringLiteral("/proc/self/fd/%1").arg(file.handle()))
                .isNull();
}

QString timeoutText(int type, bool firstStep)
{
    if (type == kUploadType)
        return firstStep ? QStringLiteral("上传图片：第一步请求超时！")
                         : QStringLiteral("上传图片：第二步请求超时！");
    if (type == kDownloadType)
        return firstStep ? QStringLiteral("下载图片：第一步请求超时！")
                         : QStringLiteral("下载图片：第二步请求超时！");
    // Reached when the request's type is neither 2 nor 6, which downloadPic() and uploadPic() do
    // not rule out.
    return QStringLiteral("请求超时！");
}

} // namespace

HttpPicFun::HttpPicFun(QObject *parent)
    : QObject(parent)
    , m_uploadSession(new CHttpSession(this))
    , m_downloadSession(new HttpFileDownload(this))
{
    // Both first-step sessions are wired here once, whichever way the transfer goes; the
    // callback's session is made only when sendVessaCallback() needs it.
    connect(m_uploadSession, &CHttpSession::finished, this,
            &HttpPicFun::slot_firstUpRequestFinished);
    connect(m_downloadSession, &CHttpSession::finished, this,
            &HttpPicFun::slot_firstDownRequestFinished);
    // Its own storage manager, past the shared one's connections, goes with it.
    if (!parent)
        StorageSteps::endWithApplication(this);
}

HttpPicFun::~HttpPicFun()
{
    // The storage manager is shared and outlives the client: a reply still
    // running (the client deleted before its result) goes with it.
    if (m_secondReply) {
        // abort() emits finished at once, which would run a slot of this object in the middle of
        // its destruction, so the connections go first.
        disconnect(m_secondReply, nullptr, this, nullptr);
        m_secondReply->abort();
        delete m_secondReply;
    }
    // The reply is gone before its manager is given back. endTransfer() clears the flag when it
    // releases the manager, so the release happens once whichever of the two comes first.
    if (m_onSharedManager)
        StorageSteps::releaseSharedManager();
    closeTemporaryFile();
}

QString HttpPicFun::buildFormBody(const HttpTransferRequest &request)
{
    // The map sorts by key, so the order of the fields does not follow the inserts: a download
    // sends fileName, fileType, isThumbnail, requestId, sequence, sessionId. Values are
    // percent-encoded, keys go as written, and a type other than upload or download sends just the
    // first two fields.
    QMap<QString, QString> pairs;
    pairs.insert(QStringLiteral("fileName"), request.fileName);
    pairs.insert(QStringLiteral("fileType"), QStringLiteral("temporary"));
    if (request.type == kUploadType) {
        pairs.insert(QStringLiteral("fileSize"), request.fileSize);
        pairs.insert(QStringLiteral("sender"), request.sender);
        pairs.insert(QStringLiteral("receiver"), request.receiver);
    } else if (request.type == kDownloadType) {
        // The object's id travels under the name "requestId"; finishDownload() hands the same id
        // back to the client in its signal.
        pairs.insert(QStringLiteral("requestId"), request.objectId);
        pairs.insert(QStringLiteral("sessionId"), request.sessionId);
        pairs.insert(QStringLiteral("sequence"), request.sequence);
        pairs.insert(QStringLiteral("isThumbnail"),
                     request.isThumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    }
    QStringList parts;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + HttpClientSupport::percentEncoded(it.value()));
    return parts.join(QLatin1Char('&'));
}

// Both directions start here, with m_request already set. The session's finished signal then leads
// to the slot connected in the constructor.
void HttpPicFun::sendFirstStep(CHttpSession *session)
{
    QNetworkRequest request
        = HttpClientSupport::formRequest(QUrl(m_request.url, QUrl::TolerantMode));
    const QString body = buildFormBody(m_request);
    // The start time belongs to the request now running: each later step sets it again, and the
    // elapsed times sent to the monitor are counted from it.
    m_startTime = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = m_request.url;
    m_monitorRecord.requestBody = body;
    // Started before post(), so whatever time the session takes before it sends counts against the
    // step as well.
    StorageSteps::startTimer(this, &m_firstTimer, &HttpPicFun::slot_firstReplyTimeOut,
                             kStepTimeoutMs);
    // prepareRequest() returns the request to send; without an application context it goes out as
    // formRequest() built it.
    if (const AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    session->post(request, body);
}

void HttpPicFun::downloadPic(HttpTransferRequest request)
{
    // The operation is not reset when a transfer ends, so a client serves one call. A further call
    // returns without any signal.
    if (m_operation != Operation::None)
        return; // one transfer per client
    m_operation = Operation::Download;
    m_request = request;
    if (!StorageSteps::isSafeLocalPath(m_request.localPath)) {
        IMLOG_ERROR << "HttpPicFun::downloadPic refused a local path holding NUL or \"..\"";
        // Queued, so the result never arrives while the caller is still inside this call and may
        // not have connected yet. With this object as the context, the call is dropped if the
        // client is deleted first.
        QMetaObject::invokeMethod(
            this, [this] { finishDownload(PicFileNotOpened, QStringLiteral("下载路径读取失败!")); },
            Qt::QueuedConnection);
        return;
    }
    m_downloadSession->setUseQueue(true);
    sendFirstStep(m_downloadSession);
}

// Follows downloadPic() step by step, but leaves its session's queue setting alone and reports
// through finishUpload(), which carries a text and no Error_Code.
void HttpPicFun::uploadPic(HttpTransferRequest request)
{
    if (m_operation != Operation::None)
        return;
    m_operation = Operation::Upload;
    m_request = request;
    if (!StorageSteps::isSafeLocalPath(m_request.localPath)) {
        IMLOG_ERROR << "HttpPicFun::uploadPic refused a local path holding NUL or \"..\"";
        QMetaObject::invokeMethod(
            this, [this] { finishUpload(QStringLiteral("ERROR:file can not open!")); },
            Qt::QueuedConnection);
        return;
    }
    sendFirstStep(m_uploadSession);
}


// Serves the first step of both directions and the vessa callback, whichever last filled
// m_monitorRecord and m_startTime. The body is passed in because the caller has already drained
// the reply, and a second readAll() would find nothing.
void HttpPicFun::reportFirstSample(QNetworkReply *reply, const QByteArray &body)
{
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - m_startTime);
    m_monitorRecord.elapsedMs = elapsed;
    m_monitorRecord.length = elapsed;
    m_monitorRecord.responseSize = QString::number(body.size());
    m_monitorRecord.statusCode = QString::number(HttpClientSupport::statusOf(reply));
    // The error fields are touched only when the reply failed; an HTTP answer without a network
    // error is told by its status code alone.
    if (reply->error() != QNetworkReply::NoError) {
        m_monitorRecord.errorCode = QString::number(int(reply->error()));
        m_monitorRecord.errorText = errorTextOf(reply);
    }
    HttpClientSupport::reportSample(&m_monitorRecord);
}

// Closes the record that sendSecondDownRequest() or sendSecondUpRequest() began, and is called
// from their finished slots only. The length covers the storage step alone, because m_startTime
// was set again when that step began.
void HttpPicFun::addEndFields(int status)
{
    m_transferRecord.addField(QStringLiteral("EndTime"), monitorTimeNow(), QStringLiteral("T"));
    m_transferRecord.addNumberField(QStringLiteral("Length"),
                                    HttpClientSupport::nowMs() - m_startTime, QStringLiteral("D"));
    m_transferRecord.addNumberField(QStringLiteral("StatusCode"), status, QStringLiteral("D"));
    CMonitorLoggerAccess::instance()->addCustomLog(m_transferRecord);
    // Emptied after logging, so no later call can send the same fields a second time.
    m_transferRecord.fields.clear();
}

// ---------------------------------------------------------------- the one result

void HttpPicFun::endTransfer()
{
    // Already set by both callers before they emit; from here on nothing may start another step.
    m_finished = true;
    if (m_firstTimer)
        m_firstTimer->stop();
    if (m_secondTimer)
        m_secondTimer->stop();
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    if (m_secondReply) {
        QNetworkReply *reply = m_secondReply;
        // Cleared before the abort, so that whatever runs during it finds no reply to work on. The
        // reply is disconnected for the same reason: abort() emits finished synchronously, which
        // would lead back into the finished slot.
        m_secondReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // Deleted later, because this may run inside one of the reply's own signals
        // (slot_readyRead() ending a failed download, for one), where deleting the sender at once
        // would pull it away from under the emission.
        reply->deleteLater();
    }
    // The flag is dropped together with the manager, or the destructor would release it once more.
    if (m_onSharedManager) {
        m_onSharedManager = false;
        StorageSteps::releaseSharedManager();
    }
    // After a successful download the file is still open here, under its final name; closing it
    // ends the hold.
    closeTemporaryFile();
    // The sessions go with the client and abort what they still run.
    deleteLater();
}

void HttpPicFun::finishDownload(Error_Code code, const QString &text)
{
    if (m_finished)
        return;
    // Set before the signal goes out: a receiver may run an event loop, and a time-out or reply
    // arriving there must not produce a second result.
    m_finished = true;
    if (code != PicDownloaded && m_tempFile) {
        // A failed download leaves nothing half-written behind; removed while
        // still held, so no other transfer's file goes, and only while at its
        // name, so nothing put in its place goes.
        m_tempFile->removeName();
        closeTemporaryFile();
    }
    // A directly connected receiver must not delete the client here, since endTransfer() still
    // works on it afterwards; it can leave that to the deleteLater() there.
    emit signal_downloadPicDone(code, text, m_request.objectId);
    endTransfer();
}

// An empty errorStr means success. The successful callers pass m_requestId as well, which the
// receiver needs to refer to the uploaded picture; failures leave requestId to its default.
void HttpPicFun::finishUpload(const QString &errorStr, const QString &requestId)
{
    if (m_finished)
        return;
    m_finished = true;
    emit signal_uploadPicDone(errorStr, m_request.transferId, requestId);
    endTransfer();
}

void HttpPicFun::closeTemporaryFile()
{
    // Destroying the object closes the file and so ends the hold, but leaves the name on the disk.
    // Whoever wants the file gone calls removeName() first, while it is open.
    m_tempFile.reset();
}

// ---------------------------------------------------------------- time-outs

void HttpPicFun::slot_firstReplyTimeOut()
{
    stepTimedOut(true);
}

void HttpPicFun::slot_secondReplyTimeOut()
{
    stepTimedOut(false);
}

// Three timers end here: those of the two steps and, counted as the second step, the download's
// deadline.
void HttpPicFun::stepTimedOut(bool firstStep)
{
    if (m_finished)
        return;
    QTimer *timer = firstStep ? m_firstTimer : m_secondTimer;
    if (timer)
        timer->stop();
    m_monitorRecord.errorCode = QStringLiteral("103");
    m_monitorRecord.errorText = QStringLiteral("Http请求超时!");
    // Reported here because a first reply that still comes in later returns at the m_finished
    // check, before reportFirstSample().
    HttpClientSupport::reportSample(&m_monitorRecord);

    // The text follows the request's type, the signal the operation.
    const QString text = timeoutText(m_request.type, firstStep);
    IMLOG_INFO << (firstStep ? "HttpPicFun::slot_firstReplyTimeOut----error"
                             : "HttpPicFun::slot_secondReplyTimeOut----error")
               << text;
    IMLOG_ERROR << "time out,errorStr=" << text;
    if (m_operation == Operation::Download)
        finishDownload(firstStep ? PicFirstStepTimeout : PicSecondStepTimeout, text);
    else
        finishUpload(text);
}

// Any progress starts the second step's timer anew, whatever the amounts, so that timer measures
// silence and not the length of the transfer. A body that trickles in steadily never trips it,
// which is what the download's deadline is for.
void HttpPicFun::slot_httpProgress(qlonglong done, qlonglong total)
{
    Q_UNUSED(done)
    Q_UNUSED(total)
    if (!m_finished)
        StorageSteps::startTimer(this, &m_secondTimer, &HttpPicFun::slot_secondReplyTimeOut,
                                 kStepTimeoutMs);
}

// ---------------------------------------------------------------- download

void HttpPicFun::slot_firstDownRequestFinished(QNetworkReply *pReply)
{
    if (!pReply) {
        IMLOG_ERROR << "HttpPicFun::slot_firstDownRequestFinished----error NULL == m_pFirstReply";
        finishDownload(PicNoReply, QStringLiteral("指针错误！"));
        return;
    }
    // Scheduled before the m_finished check, so that a reply arriving after a time-out is freed
    // too.
    pReply->deleteLater();
    if (m_finished)
        return;
    if (m_firstTimer)
        m_firstTimer->stop();

    const int status = HttpClientSupport::statusOf(pReply);
    // Read once and kept, since the sample needs the size and the reply gives its bytes only once.
    const QByteArray body = pReply->readAll();
    const QString errorText = errorTextOf(pReply);
    reportFirstSample(pReply, body);
    const QString message = QStringLiteral("Http_ResCode:") + QString::number(status)
        + QStringLiteral("; ERROR_DES:") + errorText + QStringLiteral(" url:")
        + urlForLog(pReply->url());

    // Only a redirect leads on to the storage. Even a 200 ends as PicHttpFailed, because the
    // picture is expected from the redirect's target and not from this answer.
    if (status == 302) {
        QString location;
        for (const auto &header : pReply->rawHeaderPairs()) {
            // Header names are case-insensitive in HTTP, hence the lower-casing. The first match
            // is used.
            if (header.first.toLower() == "location") {
                location = QString::fromUtf8(header.second);
                break;
            }
        }
        QUrl storageUrl;
        // A relative location is refused too: it has neither scheme nor host, and it is not
        // resolved against the service's URL.
        if (location.isEmpty() || !isStorageUrl(location, &storageUrl)) {
            IMLOG_INFO << "HttpPicFun::slot_firstDownRequestFinished----error" << message;
            finishDownload(PicHttpFailed, message);
            return;
        }
        sendSecondDownRequest(storageUrl);
        return;
    }

    IMLOG_INFO << "HttpPicFun::slot_firstDownRequestFinished----error" << message;
    IMLOG_ERROR << "http error,Http_ResCode=" << status << " errorString=" << errorText;
    if (status == 480)
        HttpClientSupport::userOverdue();
    finishDownload(PicHttpFailed, message);
}

void HttpPicFun::sendSecondDownRequest(const QUrl &storageUrl)
{
    // Made absolute once, so a later change of the working directory cannot part the two names.
    // The temporary file lies in the target's own folder, where a rename need not cross file
    // systems.
    m_targetPath = QFileInfo(m_request.localPath).absoluteFilePath();
    m_tempPath = m_targetPath + QStringLiteral(".tmp");
    // A picture already at the target stays until the new one is complete,
    // and one another transfer is fetching into the same place is left to it.
    auto file = std::make_unique<ExclusiveDownloadFile>(m_tempPath);
    // An empty path is not opened at all and ends in the refusal below. Keeping 0 bytes cuts
    // whatever an earlier transfer left, because the request asks for the whole picture and not
    // for a range.
    const ExclusiveDownloadFile::Opening opening = m_request.localPath.isEmpty()
        ? ExclusiveDownloadFile::Opening::Failed
        : file->open(0);
    // Kept only when opened. In the held case m_tempFile stays null, so finishDownload() has no
    // file whose name it could remove from under the other transfer.
    if (opening == ExclusiveDownloadFile::Opening::Opened)
        m_tempFile = std::move(file);
    if (opening == ExclusiveDownloadFile::Opening::HeldByAnother) {
        const QString text = QStringLiteral("another transfer is downloading this file");
        IMLOG_ERROR << "HttpPicFun::sendSecondDownRequest----error " << text << ": " << m_tempPath;
        finishDownload(PicFileNotOpened, text);
        return;
    }
    // What remains is the failed opening, the empty path included.
    if (!m_tempFile) {
        const QString text = QStringLiteral("下载路径读取失败!");
        IMLOG_ERROR << "HttpPicFun::sendSecondDownRequest----error" << text;
        IMLOG_ERROR << "file can not write,filePath=" << m_tempPath;
        finishDownload(PicFileNotOpened, text);
        return;
    }

    QNetworkRequest request(storageUrl);
    // The bytes as stored, so that the declared length is what the disk needs.
    askForStoredBody(&request);

    m_startTime = HttpClientSupport::nowMs();
    // Counts picture bytes written or, when the storage refuses, page bytes dropped. A reply has
    // one status, so the two do not mix.
    m_received = 0;
    m_transferRecord = MonitorRecord();
    m_transferRecord.id = monitorTimeNow();
    m_transferRecord.category = QStringLiteral("biz");
    m_transferRecord.kind = QStringLiteral("ZorFileDown");
    m_transferRecord.addField(QStringLiteral("KE"), HttpClientSupport::monitorUserValue(),
                              QStringLiteral("S"));
    m_transferRecord.addField(QStringLiteral("Url"), urlForLog(storageUrl), QStringLiteral("S"));
    m_transferRecord.addField(QStringLiteral("BeginTime"), monitorTimeNow(), QStringLiteral("T"));

    m_secondReply = storageManager()->get(request);
    // Bounds what the reply holds in memory: with the buffer full, Qt reads no more from the
    // network until some of it is taken. slot_readyRead() therefore has to empty the buffer each
    // time, or the transfer would stall.
    m_secondReply->setReadBufferSize(StorageSteps::kReplyBufferBytes);
    StorageSteps::startTimer(this, &m_secondTimer, &HttpPicFun::slot_secondReplyTimeOut,
                             kStepTimeoutMs);
    // The status and the stated length, from which the deadline is worked out, are known only once
    // the headers are in. Connecting after get() misses nothing, as the reply reports from the
    // event loop.
    connect(m_secondReply, &QNetworkReply::metaDataChanged, this,
            &HttpPicFun::startDownloadDeadline);
    connect(m_secondReply, &QNetworkReply::downloadProgress, this, &HttpPicFun::slot_httpProgress);
    connect(m_secondReply, &QNetworkReply::readyRead, this, &HttpPicFun::slot_readyRead);
    connect(m_secondReply, &QNetworkReply::finished, this,
            &HttpPicFun::slot_secondDownRequestFinished);
}

QNetworkAccessManager *HttpPicFun::storageManager()
{
    // Whether the manager is the shared one is noted in m_onSharedManager, from which
    // endTransfer() and the destructor know if a release is owed.
    return StorageSteps::transferManager(this, &m_onSharedManager);
}

void HttpPicFun::startDownloadDeadline()
{
    // The headers can be announced more than once; a deadline already running stands, so a
    // repeated signal does not extend it.
    if (!m_secondReply || m_finished || (m_deadlineTimer && m_deadlineTimer->isActive()))
        return;
    // The body has its time however steadily it arrives: a refusal's page
    // the step's interval, a picture a second more per
    // CHttpFunNew::kSlowestBytesPerSecond of the size its answer states.
    qint64 deadlineMs = kStepTimeoutMs;
    if (HttpClientSupport::statusOf(m_secondReply) == 200) {
        bool stated = false;
        const qint64 length
            = m_secondReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&stated);
        // A stated length of 1,000,000 bytes adds 1,000,000,000 / kSlowestBytesPerSecond
        // milliseconds to the step's interval, and a length of 0 adds nothing. The cap at
        // kMaxBytes keeps an absurd length from stretching the time or overflowing the product;
        // writeArrivedData() takes no longer picture anyway. A missing, unreadable or negative
        // length gets the fixed unsized deadline.
        deadlineMs = stated && length >= 0
            ? kStepTimeoutMs
                + qMin(length, BoundedImageReader::kMaxBytes) * 1000
                    / CHttpFunNew::kSlowestBytesPerSecond
            : CHttpFunNew::kUnsizedDeadlineMs;
    } else {
        // Only counted and dropped: a page without end is cut short.
        ReplyBodyLimit::apply(m_secondReply, ReplyBodyLimit::kUnreadReplyBytes);
    }
    StorageSteps::startTimer(this, &m_deadlineTimer, &HttpPicFun::downloadDeadlinePassed,
                             int(deadlineMs));
}

void HttpPicFun::downloadDeadlinePassed()
{
    IMLOG_ERROR << "HttpPicFun::downloadDeadlinePassed: the download did not end within its time";
    // The client sees an ordinary time-out of the second step (PicSecondStepTimeout); only the log
    // line above tells the two apart.
    stepTimedOut(false);
}

void HttpPicFun::slot_readyRead()
{
    if (!m_secondReply) {
        IMLOG_ERROR << "HttpPicFun::slot_readyRead----error NULL == m_pSecondReply";
        finishDownload(PicNoReply, QStringLiteral("指针错误！"));
        return;
    }
    if (m_finished)
        return;
    // Bytes that come with an error are not written. finishDownload() detaches the reply, so its
    // finished slot does not run after this.
    if (m_secondReply->error() != QNetworkReply::NoError) {
        const QString errorText = errorTextOf(m_secondReply);
        IMLOG_ERROR << "HttpPicFun::slot_readyRead()----error:" << errorText;
        IMLOG_ERROR << "http error,errorString=" << errorText;
        finishDownload(PicNetworkError, errorText);
        return;
    }
    writeArrivedData();
}

// Called for each arrival and once more for what is left at the end. It can end the transfer
// itself (page too long, picture too long, write failure), so a caller that goes on afterwards
// must check m_finished first.
void HttpPicFun::writeArrivedData()
{
    // Only a picture goes into the file, never the body of a refusal, which
    // is dropped, and cut short past its bound.
    const int status = HttpClientSupport::statusOf(m_secondReply);
    if (status != 200) {
        // Summed over all arrivals, so the bound holds for the page as a whole and not for each
        // piece.
        m_received += m_secondReply->skip(m_secondReply->bytesAvailable());
        if (m_received > ReplyBodyLimit::kUnreadReplyBytes) {
            const QString message = QStringLiteral("ERROR_CODE:") + QString::number(status)
                + QStringLiteral(";ERROR_DES:the page is longer than %1 bytes url:")
                      .arg(ReplyBodyLimit::kUnreadReplyBytes)
                + urlForLog(m_secondReply->url());
            IMLOG_ERROR << "HttpPicFun::slot_readyRead----error" << message;
            finishDownload(PicHttpFailed, message);
        }
        // A short page is not reported yet: the finished slot turns its status into the failure.
        return;
    }
    const QByteArray data = m_secondReply->readAll();
    if (data.isEmpty() || !m_tempFile)
        return;
    // Checked before the write, so the file never grows past kMaxBytes. A picture of exactly that
    // size still passes.
    if (m_received + data.size() > BoundedImageReader::kMaxBytes) {
        // No picture reader takes more: a body without end stops here.
        IMLOG_ERROR << "HttpPicFun::slot_readyRead----error: longer than any picture";
        finishDownload(PicNotPicture, QStringLiteral("not a picture!"));
        return;
    }
    const qint64 written = m_tempFile->file()->write(data);
    // write() gives -1 on failure, which must not be taken off the count. A partial write does
    // count, because failWrite() works out from it what is still to come.
    if (written > 0)
        m_received += written;
    if (written != data.size())
        failWrite();
}

void HttpPicFun::failWrite()
{
    // Room on the volume for what is still to come decides between a full
    // disk and another write failure.
    const qint64 declared
        = m_secondReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // With 5,000,000 bytes declared and 2,000,000 written, 3,000,000 are still expected. The lower
    // bound of 0 matters for the unsigned comparison below, where a negative number would turn
    // into a huge one.
    const qint64 expected = qMax<qint64>(0, declared - m_received);
    const quint64 freeSpace = CommonFun::getDiskFreeSpace(QFileInfo(m_tempPath).absolutePath());
    // If those 3,000,000 bytes meet 1,000,000 free, the result is PicDiskFull. Without a
    // Content-Length 0 bytes are expected, which never exceeds the free space, so the result is
    // PicWriteFailed however full the disk is.
    const bool full = quint64(expected) > freeSpace;

    m_writeFailureRecord = MonitorRecord();
    m_writeFailureRecord.id = monitorTimeNow();
    m_writeFailureRecord.category = QStringLiteral("biz");
    m_writeFailureRecord.kind = QStringLiteral("wirtefile");
    m_writeFailureRecord.addField(QStringLiteral("KE"), HttpClientSupport::monitorUserValue(),
                                  QStringLiteral("S"));
    m_writeFailureRecord.addField(QStringLiteral("Describe"),
                                  full ? QStringLiteral("slot_readyRead space is full!")
                                       : QStringLiteral("slot_readyRead write file fail!"),
                                  QStringLiteral("S"));
    CMonitorLoggerAccess::instance()->addCustomLog(m_writeFailureRecord);
    m_writeFailureRecord.fields.clear();
    // The file's error text has to be read before finishDownload(), which drops m_tempFile.
    IMLOG_ERROR << "HttpPicFun::slot_readyRead write failed, " << m_tempFile->file()->errorString();
    finishDownload(full ? PicDiskFull : PicWriteFailed, QStringLiteral("写文件失败"));
}

// Judges the finished download in a fixed order: the rest of the bytes, the network and the
// status, the content, and last the move onto the target. Until that move succeeds the old picture
// is untouched.
void HttpPicFun::slot_secondDownRequestFinished()
{
    QNetworkReply *reply = m_secondReply;
    if (!reply) {
        IMLOG_ERROR
            << "HttpPicFun::slot_secondDownRequestFinished----error NULL == m_pSecondReply";
        finishDownload(PicNoReply, QStringLiteral("指针错误！"));
        return;
    }
    if (m_finished)
        return;
    if (m_secondTimer)
        m_secondTimer->stop();
    // What is still buffered belongs in the file.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0) {
        // Needs m_secondReply, so it comes before the member is cleared. If it ended the transfer,
        // the result has gone out and endTransfer() has already dealt with the reply.
        writeArrivedData();
        if (m_finished)
            return;
    }
    // The reply now belongs to this call alone, so endTransfer() will not abort it. It stays
    // readable below, as deleteLater() takes effect only once control is back in the event loop.
    m_secondReply = nullptr;
    reply->deleteLater();

    // Held until the picture has taken its place or gone.
    const qint64 size = m_tempFile ? m_tempFile->file()->size() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = HttpClientSupport::statusOf(reply);
    const QString errorText = errorTextOf(reply);
    // The size on the disk, not the stated one; after a refusal it is 0, because the page never
    // went into the file.
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), size, QStringLiteral("D"));
    // Sent before the outcome is judged, so each of the results below has its monitor entry.
    addEndFields(status);

    if (status == 200 && error != QNetworkReply::NoError) {
        // The connection broke while the picture arrived.
        IMLOG_ERROR << "HttpPicFun::slot_readyRead()----error:" << errorText;
        IMLOG_ERROR << "http error,errorString=" << errorText;
        finishDownload(PicNetworkError, errorText);
        return;
    }
    // Broken pictures were dealt with above, so what gets here is an answer other than 200,
    // including a request that got no answer at all.
    if (status != 200 || error != QNetworkReply::NoError) {
        const QString message = QStringLiteral("ERROR_CODE:") + QString::number(status)
            + QStringLiteral(";ERROR_DES:") + errorText + QStringLiteral(" url:")
            + urlForLog(reply->url());
        if (status != 302) {
            IMLOG_INFO << "HttpPicFun::slot_secondDownRequestFinished----error" << message;
            IMLOG_ERROR << "http error,errorCode=" << status << " errorString=" << errorText;
        }
        finishDownload(PicHttpFailed, message);
        return;
    }

    // Checked while the file is still held, so no other transfer can cut or rewrite it between the
    // check and the move. On failure finishDownload() removes it.
    if (!m_tempFile || !holdsPicture(*m_tempFile->file())) {
        IMLOG_ERROR << "HttpPicFun::slot_secondDownRequestFinished----error: not a picture, size="
                    << size;
        finishDownload(PicNotPicture, QStringLiteral("not a picture!"));
        return;
    }
    // Only the file written takes the target's place (rename(2): the old
    // picture stays when it fails, and a folder there is never replaced).
    if (!m_tempFile || !m_tempFile->moveOnto(m_targetPath)) {
        if (m_tempFile)
            m_tempFile->removeName();
        IMLOG_INFO << "HttpPicFun::slot_secondDownRequestFinished----error: rename failed!";
        IMLOG_ERROR << "file can not rename,oldName=" << m_tempPath << " newName=" << m_targetPath;
        finishDownload(PicRenameFailed, QStringLiteral("rename failed!"));
        return;
    }
    // With this code finishDownload() skips removeName(). That matters, because moveOnto() has
    // made the target the file's path, and removing it would delete the finished picture.
    finishDownload(PicDownloaded, QString());
}

// ---------------------------------------------------------------- upload

void HttpPicFun::slot_firstUpRequestFinished(QNetworkReply *pReply)
{
    if (!pReply) {
        IMLOG_ERROR << "HttpPicFun::slot_firstUpRequestFinished----error NULL == m_pFirstReply";
        finishUpload(QStringLiteral("指针错误！"));
        return;
    }
    pReply->deleteLater();
    if (m_finished)
        return;
    if (m_firstTimer)
        m_firstTimer->stop();

    const int status = HttpClientSupport::statusOf(pReply);
    const QByteArray body = pReply->readAll();
    reportFirstSample(pReply, body);
    const QString text = QString::fromUtf8(body);
    const QString errorText = errorTextOf(pReply);
    // The answer of an expired login is no ticket, whatever it says.
    const bool usable = pReply->error() == QNetworkReply::NoError
        && !pReply->property(CHttpSession::kLoginExpiredProperty).toBool();

    Json::Value root;
    // The body is parsed only for a usable 200; otherwise parsed stays false and the HTTP status
    // serves as the error code below.
    const bool parsed
        = usable && status == 200 && JsonAccess::parse(body, &root) && root.isObject();
    bool badCode = false;
    const qint64 code = parsed ? JsonAccess::toInt64Strict(root["code"], 0, &badCode) : 0;
    // Code 0 is the only one that yields a ticket; any other, or one that is no integer, goes on
    // to the failure message.
    if (parsed && !badCode && code == 0) {
        bool badKind = false;
        // Decides the rest of the upload: a PUT signed by headers and followed by a callback when
        // true, a POST with its parameters in the query and no callback when false.
        m_isVessa = JsonAccess::toBool(root["isVessa"], false, &badKind);
        // Kept until the end: it goes into the storage URL or the callback, and to the client when
        // the upload succeeds.
        m_requestId = HttpClientSupport::memberText(root, "requestId");
        // The file API's tickets name the access key "zavAccessKeyId".
        QString accessKeyId = HttpClientSupport::memberText(root, "zorAccessKeyId");
        if (accessKeyId.isEmpty())
            accessKeyId = HttpClientSupport::memberText(root, "zavAccessKeyId");
        sendSecondUpRequest(HttpClientSupport::memberText(root, "url"), HttpClientSupport::memberText(root, "authorization"),
                            HttpClientSupport::memberText(root, "date"), accessKeyId,
                            HttpClientSupport::memberText(root, "callbackuri"));
        return;
    }

    // The service's code when it answered, else the HTTP status.
    const QString value = parsed
        ? (badCode ? JsonAccess::writeCompact(root["code"]).left(64) : QString::number(code))
        : QString::number(status);
    // A code that is no integer appears here as its JSON text, cut to 64 characters so that an odd
    // answer cannot swell the message.
    const QString message = QStringLiteral("ERROR_CODE:") + value + QStringLiteral(";ERROR_DES:")
        + errorText + QStringLiteral(" url:") + urlForLog(pReply->url());
    // The value may be the service's own code or the HTTP status, so a 200 carrying {"code":302}
    // is treated like a plain HTTP 302. The same goes for 480 below.
    if (value == QLatin1String("302")) {
        // The refresh does not send this upload again: it still ends as failed, and a new attempt
        // needs a new client.
        HttpClientSupport::manualRefreshAuthId();
        finishUpload(message);
        return;
    }
    IMLOG_INFO << "HttpPicFun::slot_firstUpRequestFinished----error" << message;
    IMLOG_ERROR << "http error,errorCode=" << value
                << " result=" << MonitorPrivacy::loggedBody(text);
    if (value == QLatin1String("480"))
        HttpClientSupport::userOverdue();
    finishUpload(message);
}

void HttpPicFun::sendSecondUpRequest(const QString &url, const QString &authorization,
                                     const QString &date, const QString &accessKeyId,
                                     const QString &callbackUri)
{
    QUrl storageUrl;
    // The storage URL is checked for both kinds of ticket, authorization and date only for vessa,
    // where they become raw headers: a line break in them would start another header.
    if (!isStorageUrl(url, &storageUrl)
        || (m_isVessa
            && (!HttpClientSupport::isSingleLine(authorization)
                || !HttpClientSupport::isSingleLine(date)))) {
        IMLOG_ERROR << "HttpPicFun::sendSecondUpRequest----error: no usable upload ticket";
        finishUpload(QStringLiteral("ERROR:upload ticket is not usable!"));
        return;
    }
    QNetworkRequest request;
    if (m_isVessa) {
        request.setUrl(storageUrl);
        request.setRawHeader("authorization", authorization.toUtf8());
        request.setRawHeader("date", date.toUtf8());
    } else {
        // Extends storageUrl in place, so the request may take the URL only afterwards.
        StorageSteps::appendReqParams(&storageUrl, m_requestId, accessKeyId, m_request.userId,
                                      callbackUri);
        request.setUrl(storageUrl);
    }

    // On the heap, because the body is read from the file while the upload runs, long after this
    // call has returned.
    auto *file = new QFile(m_request.localPath);
    // isFile() comes before the open, so a folder or a pipe at the path is refused without being
    // opened. The file has no parent yet, hence the explicit delete.
    if (m_request.localPath.isEmpty() || !QFileInfo(m_request.localPath).isFile()
        || !file->open(QIODevice::ReadOnly)) {
        delete file;
        const QString text = QStringLiteral("ERROR:file can not open!");
        IMLOG_ERROR << "HttpPicFun::sendSecondUpRequest----error:" << text;
        IMLOG_ERROR << "file can not open,filePath=" << m_request.localPath;
        finishUpload(text);
        return;
    }
    // Quotes and line breaks would end the header's parameter early.
    QString partName = m_request.fileName;
    partName.remove(QRegularExpression(QStringLiteral("[\"\\r\\n]")));
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\";filename=\"") + partName
                       + QLatin1Char('"'));
    part.setBodyDevice(file);
    // setBodyDevice() takes no ownership. The file hangs on the multipart and the multipart, once
    // the request is sent, on the reply, so deleting the reply frees all three and neither goes
    // while it is still being read.
    file->setParent(multiPart);
    multiPart->append(part);

    m_startTime = HttpClientSupport::nowMs();
    m_transferRecord = MonitorRecord();
    m_transferRecord.id = monitorTimeNow();
    m_transferRecord.category = QStringLiteral("biz");
    m_transferRecord.kind = QStringLiteral("ZorFileUpload");
    m_transferRecord.addField(QStringLiteral("KE"), HttpClientSupport::monitorUserValue(),
                              QStringLiteral("S"));
    m_transferRecord.addField(QStringLiteral("Url"), urlForLog(request.url()),
                              QStringLiteral("S"));
    m_transferRecord.addNumberField(QStringLiteral("FileSize"), file->size(), QStringLiteral("D"));
    m_transferRecord.addField(QStringLiteral("BeginTime"), monitorTimeNow(), QStringLiteral("T"));

    askForStoredBody(&request);
    QNetworkAccessManager *manager = storageManager();
    // The multipart has to outlive the request, and its parent, the reply, exists only from here
    // on.
    m_secondReply = m_isVessa ? manager->put(request, multiPart) : manager->post(request, multiPart);
    multiPart->setParent(m_secondReply);
    // The storage's answer is an acknowledgement (the vessa storage's holds
    // the object's key): an answer without end is cut short, not held.
    ReplyBodyLimit::apply(m_secondReply, ReplyBodyLimit::kUnreadReplyBytes);
    // Renewed by each uploadProgress, this is the upload's one time limit here; the deadline timer
    // is started for downloads only.
    StorageSteps::startTimer(this, &m_secondTimer, &HttpPicFun::slot_secondReplyTimeOut,
                             kStepTimeoutMs);
    connect(m_secondReply, &QNetworkReply::uploadProgress, this, &HttpPicFun::slot_httpProgress);
    connect(m_secondReply, &QNetworkReply::finished, this,
            &HttpPicFun::slot_secondUpRequestFinished);
}

void HttpPicFun::slot_secondUpRequestFinished()
{
    QNetworkReply *reply = m_secondReply;
    if (!reply) {
        IMLOG_ERROR << "HttpPicFun::slot_secondUpRequestFinished----error NULL == m_pSecondReply";
        finishUpload(QStringLiteral("指针错误！"));
        return;
    }
    if (m_finished)
        return;
    // Cleared first, so that endTransfer() leaves the reply alone; its status, error and body are
    // still read below, before the event loop deletes it.
    m_secondReply = nullptr;
    reply->deleteLater();
    if (m_secondTimer)
        m_secondTimer->stop();
    const int status = HttpClientSupport::statusOf(reply);
    const QNetworkReply::NetworkError error = reply->error();
    addEndFields(status);

    // The vessa storage passes with a status up to 300, a 201 for example, while the other one
    // must answer exactly 200.
    if (m_isVessa && error == QNetworkReply::NoError && status > 0 && status <= 300) {
        const QString text = QString::fromUtf8(reply->readAll());
        Json::Value root;
        QString objectId;
        if (JsonAccess::parse(text, &root) && root.isObject())
            objectId = JsonAccess::toTextStrict(static_cast<const Json::Value &>(root)["Key"]);
        // A body that is not JSON, one that is no object and a missing "Key" all end here: without
        // the object's id there is nothing to tell the service in the callback.
        if (objectId.isEmpty()) {
            IMLOG_ERROR << "HttpPicFun::slot_secondUpRequestFinished() error,objectId is "
                           "empty.result="
                        << text.left(1024);
            finishUpload(QStringLiteral("objectId is empty,result=") + text.left(1024));
            return;
        }
        IMLOG_INFO << "HttpPicFun::slot_secondUpRequestFinished success,objectId=" << objectId;
        m_objectId = objectId;
        bool ok = false;
        // The size comes from the client as text: " 2048 " gives 2048, while an empty text, "12a"
        // and "-5" are sent as 0. It does not stop the upload.
        const qint64 fileSize = m_request.fileSize.trimmed().toLongLong(&ok);
        // No result yet: m_finished stays false until the service has answered the callback.
        sendVessaCallback(ok && fileSize > 0 ? fileSize : 0);
        return;
    }
    if (!m_isVessa && error == QNetworkReply::NoError && status == 200) {
        finishUpload(QString(), m_requestId);
        return;
    }
    // When the answer was cut for its length, the message names the bound in place of the reply's
    // own error text.
    const QString cause = reply->property(ReplyBodyLimit::kExceededProperty).toBool()
        ? QStringLiteral("the answer is longer than %1 bytes")
              .arg(ReplyBodyLimit::kUnreadReplyBytes)
        : errorTextOf(reply);
    const QString message = QStringLiteral("ERROR_CODE:") + QString::number(status)
        + QStringLiteral(";ERROR_DES:") + cause + QStringLiteral(" url:")
        + urlForLog(reply->url());
    if (status != 302)
        IMLOG_INFO << "HttpPicFun::slot_secondUpRequestFinished----error" << message;
    finishUpload(message);
}

// Tells the service which object the storage made for m_requestId. The picture is stored by now,
// but the upload counts as done only when this request is accepted.
void HttpPicFun::sendVessaCallback(qint64 fileSize)
{
    const QString url = getUrlCenterImVessaCallback();
    const QString body = QStringLiteral("requestId=")
        + HttpClientSupport::percentEncoded(m_requestId) + QStringLiteral("&fileType=")
        + HttpClientSupport::percentEncoded(QStringLiteral("temporary"))
        + QStringLiteral("&objectId=") + HttpClientSupport::percentEncoded(m_objectId)
        + QStringLiteral("&fileSize=") + QString::number(fileSize) + QStringLiteral("&fileName=")
        + HttpClientSupport::percentEncoded(m_request.fileName);
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url, QUrl::TolerantMode));
    // The start time and the monitor record are filled anew, so that reportFirstSample() describes
    // the callback and not the ticket request.
    m_startTime = HttpClientSupport::nowMs();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_monitorRecord.requestBody = body;
    if (const AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    // A session of its own keeps this answer away from slot_firstUpRequestFinished(), which would
    // read it as another ticket. As a child it goes with the client.
    if (!m_callbackSession) {
        m_callbackSession = new CHttpSession(this);
        connect(m_callbackSession, &CHttpSession::finished, this,
                &HttpPicFun::slot_vessaCallbackFinished);
    }
    m_callbackSession->post(request, body);
}

void HttpPicFun::slot_vessaCallbackFinished(QNetworkReply *pReply)
{
    if (!pReply) {
        IMLOG_ERROR << "HttpPicFun::slot_vessaCallbackFinished----error NULL == m_pFirstReply";
        finishUpload(QStringLiteral("指针错误！"));
        return;
    }
    pReply->deleteLater();
    // Covers a callback that is answered after the transfer has already ended; its reply is
    // scheduled for deletion above all the same.
    if (m_finished)
        return;
    const int status = HttpClientSupport::statusOf(pReply);
    const QByteArray body = pReply->readAll();
    reportFirstSample(pReply, body);
    const QString message = QStringLiteral("vessa callback error,url=") + urlForLog(pReply->url());

    if (status == 200 && pReply->error() == QNetworkReply::NoError
        && !pReply->property(CHttpSession::kLoginExpiredProperty).toBool()) {
        // A body that is not JSON reads as code 0, as the service has always
        // been taken; a code that is there must be an integer.
        Json::Value root;
        // An empty body or a JSON array therefore leaves the code at 0 and counts as success,
        // while {"code":7} fails.
        bool badCode = false;
        qint64 code = 0;
        if (JsonAccess::parse(body, &root) && root.isObject())
            code = JsonAccess::toInt64Strict(root["code"], 0, &badCode);
        if (!badCode && code == 0) {
            finishUpload(QString(), m_requestId);
            return;
        }
        IMLOG_ERROR << "HttpPicFun::slot_vessaCallbackFinished error,nStatusCode=200,resultCode="
                    << (badCode ? JsonAccess::writeCompact(root["code"]).left(64)
                                : QString::number(code))
                    << ",errorMsg=" << message;
        // The service's code goes only into the log line above; the client gets the text with the
        // callback's URL.
        finishUpload(message);
        return;
    }
    if (status == 480)
        HttpClientSupport::userOverdue();
    else if (status != 302)
        IMLOG_ERROR << "HttpPicFun::slot_vessaCallbackFinished error,code=" << status
                    << ",errorMsg=" << message;
    // The object remains in the storage, yet the client is told of a failure and gets no request
    // id, because the service has not confirmed the upload. The callback is not repeated.
    finishUpload(message);
}
