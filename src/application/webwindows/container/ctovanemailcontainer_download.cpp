// Attachments a page hands the container: asked where to save, fetched into
// a temporary file beside the target and put in its place only once
// complete, so a failed or stopped download leaves an existing file as it was.
#include "container/ctovanemailcontainer.h"

#include "core/commonfun.h"
#include "core/replybodylimit.h"
#include "core/safebasename.h"
#include "core/shelllauncher.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "core/wholefilecommit.h"
#include "log/clogmanger.h"
#include "settings/userconfig.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// A download that receives nothing for this long fails.
constexpr int kAttachmentIdleMs = 60000;
// What the reply may hold before it is read: past it the download waits for
// the disk instead of piling the attachment up in memory.
constexpr qint64 kReplyBufferBytes = 1024 * 1024;

bool isAttachmentAddress(const QUrl &url)
{
    return ShellLauncher::isWebAddress(url);
}

// The attachment itself: a 200. A redirect not taken or any other answer
// without a network error is not the file.
bool isAttachmentAnswer(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// A head that Qt's redirect policy takes up, or refuses, on its own: Qt
// follows 301, 302, 303, 305, 307 and 308 only. Any other 3xx, with a Location
// or not, is an answer like any other.
bool isRedirectHead(const QNetworkReply *reply)
{
    static const QList<int> followed { 301, 302, 303, 305, 307, 308 };
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return followed.contains(status) && reply->hasRawHeader("Location");
}

} // namespace

QString CTovaneMailContainer::proposedFileName(const QString &resourceName)
{
    return proposedSaveName(CommonFun::toValidFileName(resourceName));
}

QString CTovaneMailContainer::fileFilter(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix + QStringLiteral("(*.") + suffix + QLatin1Char(')');
}

void CTovaneMailContainer::slot_AttachmentDownLoad(QString strResourceName, QString strUrl)
{
    if (strUrl.isEmpty())
        return;
    const QUrl url(strUrl, QUrl::TolerantMode);
    if (!isAttachmentAddress(url)) {
        IMLOG_WARN << QStringLiteral("attachment download refused, scheme: ") + url.scheme();
        return;
    }
    const QString directory = UserConfig::getDefaulOpenPathRecevieFilePath();
    const QString fileName = proposedFileName(strResourceName);
    QPointer<CTovaneMailContainer> self(this);
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, QObject::tr("saveas"), directory + QLatin1Char('/') + fileName, fileFilter(fileName));
    if (!self || chosen.isEmpty())
        return;
    startDownload(strUrl, chosen);
}

void CTovaneMailContainer::startDownload(const QString &url, const QString &filePath)
{
    if (url.isEmpty() || filePath.isEmpty())
        return;
    const QUrl address(url, QUrl::TolerantMode);
    if (!isAttachmentAddress(address)) {
        IMLOG_WARN << QStringLiteral("attachment download refused, scheme: ") + address.scheme();
        return;
    }
    auto *file = new QSaveFile(filePath);
    if (!file->open(QIODevice::WriteOnly)) {
        IMLOG_WARN << QStringLiteral("attachment download: cannot write ") + filePath + QStringLiteral(": ")
                + file->errorString();
        file->deleteLater();
        return;
    }

    // Certificates are verified (the default configuration); redirects are
    // followed only to web addresses, and never from https down to http,
    // where the file could be swapped on the way.
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(TimeoutScale::scaled(kAttachmentIdleMs));
    // The file as stored: inflated, a small answer could fill the disk.
    askForStoredBody(&request);
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(kReplyBufferBytes);
    // The reply names the target already when it asks: the hop's origin is kept here.
    auto from = std::make_shared<QUrl>(address);
    connect(reply, &QNetworkReply::redirected, this, [reply, from](const QUrl &target) {
        const bool downgrade
            = from->scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (isAttachmentAddress(target) && !downgrade) {
            *from = target;
            emit reply->redirectAllowed();
            return;
        }
        IMLOG_WARN << QStringLiteral("attachment download: redirect refused, scheme: ") + target.scheme();
        reply->abort();
    });
    // Any other answer is decided at its head. Its page is never read: it
    // is cut short past its bound, and ends within the idle interval from
    // the head however steadily it comes. (A redirect's page, which Qt takes
    // in before it follows, restarts no idle time-out of Qt's.)
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (isAttachmentAnswer(reply) || isRedirectHead(reply))
            return;
        ReplyBodyLimit::apply(reply, ReplyBodyLimit::kUnreadReplyBytes);
        QTimer::singleShot(TimeoutScale::scaled(kAttachmentIdleMs), reply,
                           [reply] { reply->abort(); });
    });
    connect(reply, &QNetworkReply::readyRead, this, &CTovaneMailContainer::slot_readyRead);
    connect(reply, &QNetworkReply::finished, this, &CTovaneMailContainer::slot_downlaodFinished);
    m_downloads.insert(reply, file);
}

void CTovaneMailContainer::slot_readyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply->error() != QNetworkReply::NoError)
        return;
    QSaveFile *file = m_downloads.value(reply);
    if (!file)
        return;
    // Only the attachment goes into the file, never another answer's page,
    // which stays unread within its bound.
    if (!isAttachmentAnswer(reply))
        return;
    const QByteArray bytes = reply->readAll();
    if (file->write(bytes) != bytes.size()) {
        IMLOG_WARN << QStringLiteral("attachment download: cannot write ") + file->fileName()
                + QStringLiteral(": ") + file->errorString();
        reply->abort();
    }
}

void CTovaneMailContainer::slot_downlaodFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    bool keep = reply->error() == QNetworkReply::NoError && isAttachmentAnswer(reply);
    if (keep) {
        // The rest of the body, and a body shorter than the length the
        // server declared, which some servers end with a plain close.
        slot_readyRead();
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        QSaveFile *file = m_downloads.value(reply);
        if (declared.isValid() && file && file->size() != declared.toLongLong())
            keep = false;
    }
    if (!keep) {
        IMLOG_DEBUG << QStringLiteral("attachment download failed httpcode = ")
                + reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    }
    finishDownload(reply, keep);
}

void CTovaneMailContainer::finishDownload(QNetworkReply *reply, bool keep)
{
    QSaveFile *file = m_downloads.take(reply);
    if (file) {
        if (keep && !commitWholeFile(*file)) {
            IMLOG_WARN << QStringLiteral("attachment download: cannot replace ") + file->fileName()
                    + QStringLiteral(": ") + file->errorString();
        }
        // Without a commit the temporary file goes with the object.
        if (!keep)
            file->cancelWriting();
        delete file;
    }
    reply->deleteLater();
}

void CTovaneMailContainer::abortDownloads()
{
    // The window goes: every running download stops and leaves nothing.
    const QList<QNetworkReply *> replies = m_downloads.keys();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete m_downloads.take(reply);
        reply->deleteLater();
    }
}
