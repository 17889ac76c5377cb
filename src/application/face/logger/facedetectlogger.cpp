/*
 * Builds the JSON of a diagnostic record, posts it and waits for the reply or a timer, whichever
 * comes first. Each submit method picks its fields and kind number and hands them to post() with
 * the manager and timer of its kind; that kind's reply or time-out slot then runs finish() or
 * timeOut(). Both set m_ended and ask for the logger's deletion, so an instance is not to be
 * reused afterwards. A running event loop is needed to deliver replies, time-outs and the deferred
 * deletion.
 */
#include "logger/facedetectlogger.h"

#include "constants/endpointregistry.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/servicenetwork.h"
#include "json/jsonaccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <json/value.h>
#include <json/writer.h>

namespace {

// The styled layout (three-blank indents, keys in order, a final line feed)
// with texts as raw UTF-8: the log service reads the characters themselves.
QByteArray styledUtf8(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, value) + '\n';
    return QByteArray(text.data(), int(text.size()));
}

} // namespace

// The finished signal is connected on the manager, not on single replies, so each kind has its own
// manager and its slot knows which timer to stop.
FaceDetectLogger::FaceDetectLogger(QObject *parent)
    : QObject(parent)
    , m_faceLogManager(ServiceNetwork::newManager(this))
    , m_faceTimeCostManager(ServiceNetwork::newManager(this))
    , m_loginLogManager(ServiceNetwork::newManager(this))
    , m_loginTimeCostManager(ServiceNetwork::newManager(this))
{
    qRegisterMetaType<QNetworkReply *>("QNetworkReply*");
    for (QTimer *timer :
         { &m_faceLogTimer, &m_faceTimeCostTimer, &m_loginLogTimer, &m_loginTimeCostTimer })
        timer->setSingleShot(true);
    connect(&m_faceLogTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyFaceTimeOut);
    connect(&m_faceTimeCostTimer, &QTimer::timeout, this,
            &FaceDetectLogger::slot_ReplyFaceTimeCostTimeOut);
    connect(&m_loginLogTimer, &QTimer::timeout, this, &FaceDetectLogger::slot_ReplyLoginTimeOut);
    connect(&m_loginTimeCostTimer, &QTimer::timeout, this,
            &FaceDetectLogger::slot_ReplyLoginTimeCostTimeOut);
    connect(m_faceLogManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitLogFinish);
    connect(m_faceTimeCostManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitTimeCostLogFinish);
    connect(m_loginLogManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitLoginLogToZNWFinish);
    connect(m_loginTimeCostManager, &QNetworkAccessManager::finished, this,
            &FaceDetectLogger::slot_submitLoginTimeCostLogToZNWFinish);
}

// The encoding keeps characters of the JSON from breaking the form: & becomes %26, a line feed %0A
// and each indenting blank %20.
QByteArray FaceDetectLogger::formBody(int type, const Json::Value &content)
{
    return "type=" + QByteArray::number(type)
        + "&content=" + QUrl::toPercentEncoding(QString::fromUtf8(styledUtf8(content)));
}

// The message is looked up from errorCode through the record's own table, and a code without an
// entry gets the fallback text.
void FaceDetectLogger::submitFaceLog(FaceLogInfo info)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::submitFaceLog.";
    Json::Value content(Json::objectValue);
    content["userId"] = JsonAccess::fromText(info.userId);
    content["clientType"] = JsonAccess::fromText(info.clientType);
    content["errorCode"] = info.errorCode;
    content["errorMsg"] = JsonAccess::fromText(info.errorMessage(info.errorCode));
    content["node"] = info.node;
    content["itpName"] = JsonAccess::fromText(info.itpName);
    post(1, content, m_faceLogManager, &m_faceLogTimer);
    IMLOG_INFO << "exit Function FaceDetectLogger::submitFaceLog.";
}

// Kind 3 carries timeCost in place of the error fields and itpName of kind 1.
void FaceDetectLogger::submitFaceTimeCostLog(FaceLogInfo info)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::submitFaceTimeCostLog.";
    Json::Value content(Json::objectValue);
    content["userId"] = JsonAccess::fromText(info.userId);
    content["clientType"] = JsonAccess::fromText(info.clientType);
    content["node"] = info.node;
    content["timeCost"] = info.timeCost;
    post(3, content, m_faceTimeCostManager, &m_faceTimeCostTimer);
    IMLOG_INFO << "exit Function FaceDetectLogger::submitFaceTimeCostLog.";
}

void FaceDetectLogger::submitLoginLogToZNW(FaceLogInfo info)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::submitLoginLogToZNW.";
    // Leaving here sends no request and starts no timer, so this call does not lead to the
    // logger's deletion.
    if (info.result.isEmpty())
        return;
    Json::Value content(Json::objectValue);
    content["userId"] = JsonAccess::fromText(info.userId);
    content["submitType"] = info.submitType;
    content["clientType"] = JsonAccess::fromText(info.clientType);
    content["engineType"] = JsonAccess::fromText(info.engineType);
    content["clientVersion"] = JsonAccess::fromText(info.clientVersion);
    content["itpName"] = JsonAccess::fromText(info.itpName);
    content["mac"] = JsonAccess::fromText(info.mac);
    content["result"] = JsonAccess::fromText(info.result);
    post(7, content, m_loginLogManager, &m_loginLogTimer);
    IMLOG_INFO << "exit Function FaceDetectLogger::submitLoginLogToZNW.";
}

// Kind 9 has the fields of kind 3 and itpName as well; it does not look at result, so it is posted
// even when that is empty.
void FaceDetectLogger::submitLoginTimeCostLogToZNW(FaceLogInfo info)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::submitLoginTimeCostLogToZNW.";
    Json::Value content(Json::objectValue);
    content["userId"] = JsonAccess::fromText(info.userId);
    content["clientType"] = JsonAccess::fromText(info.clientType);
    content["itpName"] = JsonAccess::fromText(info.itpName);
    content["node"] = info.node;
    content["timeCost"] = info.timeCost;
    post(9, content, m_loginTimeCostManager, &m_loginTimeCostTimer);
    IMLOG_INFO << "exit Function FaceDetectLogger::submitLoginTimeCostLogToZNW.";
}

void FaceDetectLogger::post(int type, const Json::Value &content, QNetworkAccessManager *manager,
                            QTimer *timer)
{
    const QByteArray body = formBody(type, content);
    // TolerantMode lets QUrl repair small errors in the address, such as unencoded blanks, instead
    // of giving an invalid URL.
    const QUrl url(getUrlMonitorWebLogSubmitLogAnonymous(), QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    askForStoredBody(&request);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    // A manager that once saw the network go away would refuse the post.
    if (manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
    QNetworkReply *reply = manager->post(request, body);
    // The answer is only logged: it is cut short past its bound.
    ReplyBodyLimit::apply(reply, ReplyBodyLimit::kUnreadReplyBytes);
    // Starting a timer that already runs restarts it, so a second submission of the same kind
    // gives both one new full wait.
    timer->start(TimeoutScale::scaled(kReplyTimeoutMs));
    IMLOG_INFO << QString::fromUtf8(body);
    IMLOG_INFO << url.toString();
}

// Runs for failed requests too, since finished is emitted for them as well; without an HTTP answer
// the status attribute is empty and is logged as 0.
void FaceDetectLogger::finish(const char *slotName, QNetworkReply *reply, QTimer *timer)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << slotName << ".";
    timer->stop();
    if (m_ended) {
        // Another submission ended this logger first.
        reply->deleteLater();
        return;
    }
    // Set before the deferred deletion: until the event loop carries that out, the reply of
    // another submission can still arrive and must only be freed.
    m_ended = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = QString::fromUtf8(reply->readAll());
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << slotName << ".nStatusCode:" << status
               << "strResult:" << MonitorPrivacy::loggedBody(text);
    // Both deletions wait for the event loop: Qt does not allow a reply to be deleted directly in
    // a slot connected to finished, and this method still has a line to log.
    reply->deleteLater();
    deleteLater();
    IMLOG_INFO << "exit Function FaceDetectLogger::" << slotName << ".";
}

// Does not abort the request itself. A reply that still comes before the deletion meets m_ended in
// finish() and is only freed; if the logger had already ended, the second deleteLater() changes
// nothing.
void FaceDetectLogger::timeOut(const char *slotName, QTimer *timer)
{
    IMLOG_INFO << "Entry Function FaceDetectLogger::" << slotName << ".";
    timer->stop();
    m_ended = true;
    deleteLater();
}

// The slot's name goes along as text for the log; the work is the same for all four time-outs.
void FaceDetectLogger::slot_ReplyFaceTimeOut()
{
    timeOut("slot_ReplyFaceTimeOut", &m_faceLogTimer);
}

void FaceDetectLogger::slot_ReplyFaceTimeCostTimeOut()
{
    timeOut("slot_ReplyFaceTimeCostTimeOut", &m_faceTimeCostTimer);
}

void FaceDetectLogger::slot_ReplyLoginTimeOut()
{
    timeOut("slot_ReplyLoginTimeOut", &m_loginLogTimer);
}

void FaceDetectLogger::slot_ReplyLoginTimeCostTimeOut()
{
    timeOut("slot_ReplyLoginTimeCostTimeOut", &m_loginTimeCostTimer);
}

// Gets each reply of m_faceLogManager, and pairs it with the timer that post() started for this
// kind.
void FaceDetectLogger::slot_submitLogFinish(QNetworkReply *pReply)
{
    finish("slot_submitLogFinish", pReply, &m_faceLogTimer);
}

void FaceDetectLogger::slot_submitTimeCostLogFinish(QNetworkReply *pReply)
{
    finish("slot_submitTimeCostLogFinish", pReply, &m_faceTimeCostTimer);
}

void FaceDetectLogger::slot_submitLoginLogToZNWFinish(QNetworkReply *pReply)
{
    finish("slot_submitLoginLogToZNWFinish", pReply, &m_loginLogTimer);
}

void FaceDetectLogger::slot_submitLoginTimeCostLogToZNWFinish(QNetworkReply *pReply)
{
    finish("slot_submitLoginTimeCostLogToZNWFinish", pReply, &m_loginTimeCostTimer);
}
