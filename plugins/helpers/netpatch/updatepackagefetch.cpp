/*
 * Runs one download as a chain of network events that ends in exactly one finished() signal.
 * start() stores the job and fetchNext() picks an address, request() resets what belongs to a
 * whole transfer, and send() resets what belongs to one hop of it. The reply handlers never report
 * a failure themselves: they note the cause in a member, abort the reply and leave the decision to
 * onFinished(). That method follows a redirect, tries the next address, asks for the signature or
 * goes on to verifyAndPlace(), with m_stage telling package and signature apart.
 */
#include "updatepackagefetch.h"

#include "constants/servicehosts.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace {

// signatureHolds() reads the package in pieces of this size, so a file at the 1 GiB bound takes
// 4096 reads and never sits in memory whole.
const qint64 kReadChunk = 256 * 1024;
// What the reply may hold before it is read: the transfer waits for the disk
// instead of piling up in memory.
const qint64 kReplyBuffer = 1024 * 1024;

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A redirect may lead to the host asked for or to one of the service's own.
bool isAllowedHost(const QUrl &target, const QUrl &asked)
{
    // `asked` is the address the caller gave, not the previous hop, so a chain cannot move away
    // from it one host at a time.
    return target.host().compare(asked.host(), Qt::CaseInsensitive) == 0
        || ServiceHosts::isOwnHost(target.host());
}

// True when `signature` is the key's RSA SHA-256 signature of the file.
bool signatureHolds(const QByteArray &keyPem, const QString &path, const QByteArray &signature,
                    QString *reason)
{
    // The BIO reads straight from keyPem's bytes without copying them, so keyPem has to outlive
    // it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // EVP_DigestVerify would take other key types as well; this test pins the algorithm to RSA. A
    // key text that does not parse gives a null key and ends here too.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        *reason = QStringLiteral("the update key is not an RSA public key");
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context
        || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        *reason = QStringLiteral("the signature check could not start");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("the package cannot be read");
        return false;
    }
    QByteArray chunk;
    // read() returns an empty array at the end of the file and also on an error. A read that
    // breaks off therefore hashes too few bytes and ends as a mismatch below.
    while (!(chunk = file.read(kReadChunk)).isEmpty()) {
        if (EVP_DigestVerifyUpdate(context.get(), chunk.constData(), size_t(chunk.size())) != 1) {
            *reason = QStringLiteral("the signature check failed");
            return false;
        }
    }
    // Only 1 means a match: 0 is a wrong signature and a negative value another error, so a test
    // for non-zero would accept errors.
    if (EVP_DigestVerifyFinal(context.get(),
                              reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size()))
        != 1) {
        *reason = QStringLiteral("the signature does not match the package");
        return false;
    }
    return true;
}

} // namespace

UpdatePackageFetch::UpdatePackageFetch(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // This switches the proxy setting for the whole application, not just for this object's
    // network manager.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &UpdatePackageFetch::onStall);
}

UpdatePackageFetch::~UpdatePackageFetch()
{
    if (m_reply) {
        // Disconnected first, because abort() emits finished() and onFinished() would otherwise
        // run on an object being destroyed, and might even start the next address.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (!m_done)
        discardPart();
}

void UpdatePackageFetch::setMaxPackageBytes(qint64 bytes)
{
    // Clamps instead of rejecting: -5 becomes 0, and 2 GiB becomes 1 GiB even when a lower bound
    // was set before.
    m_maxPackageBytes = qBound<qint64>(0, bytes, kMaxPackageBytes);
}

void UpdatePackageFetch::start(const QList<QUrl> &addresses, const QString &folder,
                               const QString &name, const QByteArray &publicKeyPem)
{
    m_addresses = addresses;
    m_folder = folder;
    m_name = name;
    m_key = publicKeyPem;
    m_done = false;
    if (m_key.isEmpty()) {
        // finished(false) can be emitted before start() returns, here and from fetchNext(), so the
        // caller has to connect its slots first.
        fail(QStringLiteral("no update key"));
        return;
    }
    fetchNext(QStringLiteral("no address"));
}

void UpdatePackageFetch::fetchNext(const QString &lastFailure)
{
    // Closes and deletes what the previous address left, since setFileName() below needs a closed
    // file.
    discardPart();
    while (!m_addresses.isEmpty()) {
        m_current = m_addresses.takeFirst();
        if (!isWebScheme(m_current))
            continue;
        m_part.setFileName(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".part"));
        if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Ends the whole job instead of trying the next address, which would be written to the
            // same path.
            fail(QStringLiteral("the package cannot be written"));
            return;
        }
        m_stage = Stage::Package;
        request(m_current);
        return;
    }
    // "no address" is the marker start() passes in. It survives to this point only if no address
    // was usable; after a real attempt the last failure is reported instead.
    fail(lastFailure == QLatin1String("no address") ? QStringLiteral("no http or https address")
                                                    : lastFailure);
}

void UpdatePackageFetch::request(const QUrl &address)
{
    // The first address counts as visited, so a redirect straight back to it is already a loop.
    m_visited = { address };
    m_redirects = 0;
    m_signature.clear();
    send(address);
}

void UpdatePackageFetch::send(const QUrl &address)
{
    QNetworkRequest request(address);
    // Redirects are followed here, each by a request of its own: Qt's own
    // following ends some chains as a finished reply with status 100.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The bytes as stored, which the signature is over and the package bound
    // counts: never inflated past the read buffer before onReadyRead.
    askForStoredBody(&request);
    m_received = 0;
    // followRedirect() compares schemes with this hop, so https may not drop to http anywhere
    // along the chain.
    m_answering = address;
    m_refusal.clear();
    m_stalled = false;
    m_overflow = false;
    m_isPage = false;
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReplyBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdatePackageFetch::onHeaders);
    connect(m_reply, &QIODevice::readyRead, this, &UpdatePackageFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdatePackageFetch::onFinished);
    m_stallTimer.start(TimeoutScale::scaled(kStallMs));
}

bool UpdatePackageFetch::followRedirect(QNetworkReply *reply)
{
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty())
        return false;
    const QUrl target = reply->url().resolved(location);
    if (!isWebScheme(target))
        m_refusal = QStringLiteral("a redirect to another scheme than http or https");
    else if (m_answering.scheme().toLower() == QLatin1String("https")
             && target.scheme().toLower() != QLatin1String("https"))
        m_refusal = QStringLiteral("a redirect from https to http");
    else if (!isAllowedHost(target, m_current))
        m_refusal = QStringLiteral("a redirect to another host");
    else if (m_visited.contains(target))
        m_refusal = QStringLiteral("a redirect loop");
    else if (++m_redirects > kMaxRedirects)
        m_refusal = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
    // The refusal stays in m_refusal, where transferFailure() picks it up. The counter rises only
    // after the other checks pass: the tenth redirect is followed, the eleventh makes it 11 > 10
    // and is refused.
    if (!m_refusal.isEmpty())
        return false;
    m_visited.insert(target);
    send(target);
    return true;
}

QString UpdatePackageFetch::tooLarge() const
{
    return QStringLiteral("the package is larger than %1 bytes").arg(m_maxPackageBytes);
}

// A package announced beyond the bound is refused before any of it is written.
void UpdatePackageFetch::onHeaders()
{
    if (!m_reply)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        // Not what is fetched: the page's bytes no longer count as progress,
        // and a page without end is cut short.
        m_isPage = true;
        ReplyBodyLimit::apply(m_reply, ReplyBodyLimit::kUnreadReplyBytes);
        m_stallTimer.start(TimeoutScale::scaled(kStallMs));
        return;
    }
    // The signature has its own, smaller bound, which onReadyRead() checks as the bytes arrive.
    if (m_stage != Stage::Package)
        return;
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > m_maxPackageBytes) {
        // Set before abort(), since abort() emits finished() and onFinished() needs the reason by
        // then.
        m_refusal = tooLarge();
        m_reply->abort();
    }
}

void UpdatePackageFetch::onReadyRead()
{
    if (m_isPage) {
        // A redirect's or an error's page is no part of the package.
        m_received += m_reply->skip(m_reply->bytesAvailable());
        if (m_received > ReplyBodyLimit::kUnreadReplyBytes) {
            m_refusal = QStringLiteral("an answer's page longer than %1 bytes")
                            .arg(ReplyBodyLimit::kUnreadReplyBytes);
            m_reply->abort();
        }
        return;
    }
    // Each arrival of wanted data restarts the full stall limit, so a slow but steady transfer is
    // not cut off.
    m_stallTimer.start(TimeoutScale::scaled(kStallMs));
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (m_stage == Stage::Signature) {
        if (m_received > kMaxSignatureBytes) {
            m_overflow = true;
            m_reply->abort();
            return;
        }
        m_signature += data;
        return;
    }
    // A reply without a length stops at the bound; one with a length ends there.
    if (m_received > m_maxPackageBytes) {
        // Checked before the write, so the ".part" never grows beyond the bound.
        m_refusal = tooLarge();
        m_reply->abort();
        return;
    }
    if (m_part.write(data) != data.size()) {
        // m_overflow serves both stages: a failed write here, a signature over 64 KiB above.
        // transferFailure() tells them apart by m_stage.
        m_overflow = true;
        m_reply->abort();
    }
}

void UpdatePackageFetch::onStall()
{
    // The drain in onFinished() can restart the timer after the reply has ended, so a timeout may
    // find no reply.
    if (!m_reply)
        return;
    m_stalled = true;
    m_reply->abort();
}

QString UpdatePackageFetch::transferFailure(QNetworkReply *reply) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Causes noted by this class come before reply->error(), because an abort of our own also
    // leaves a cancel error there that would hide the real reason.
    if (m_stalled)
        return m_isPage ? QStringLiteral("an answer's page not over in time")
                        : QStringLiteral("no data for too long");
    if (!m_refusal.isEmpty())
        return m_refusal;
    if (reply->property(ReplyBodyLimit::kExceededProperty).toBool())
        return QStringLiteral("an answer's page longer than %1 bytes")
            .arg(ReplyBodyLimit::kUnreadReplyBytes);
    if (m_overflow)
        return m_stage == Stage::Signature ? QStringLiteral("the signature is too long")
                                           : QStringLiteral("the package cannot be written");
    if (reply->error() != QNetworkReply::NoError)
        return QStringLiteral("transfer failed: %1 (status %2)")
            .arg(reply->errorString())
            .arg(status);
    if (status != 200)
        return QStringLiteral("status %1").arg(status);
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes declared and 900 counted this gives "a short body: 900 of 1000 bytes". A
    // body without a declared length skips the test.
    if (declared.isValid() && declared.toLongLong() != m_received)
        return QStringLiteral("a short body: %1 of %2 bytes")
            .arg(m_received)
            .arg(declared.toLongLong());
    return QString();
}

void UpdatePackageFetch::onFinished()
{
    m_stallTimer.stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Deletion waits for the event loop, so the reply can still be read throughout this method.
    reply->deleteLater();
    // Takes in bytes that arrived without a readyRead of their own; left out, a complete body
    // would be counted as short.
    if (!m_stalled && !m_overflow && m_refusal.isEmpty() && reply->bytesAvailable() > 0) {
        m_reply = reply;
        onReadyRead();
        m_reply = nullptr;
    }
    if (reply->error() == QNetworkReply::NoError && !m_stalled && !m_overflow && m_refusal.isEmpty()
        && followRedirect(reply))
        return;
    const QString failure = transferFailure(reply);
    if (m_stage == Stage::Package) {
        // Flushes buffered bytes to disk; signatureHolds() later reads the file through a handle
        // of its own.
        m_part.close();
        if (!failure.isEmpty()) {
            fetchNext(QStringLiteral("package: ") + failure);
            return;
        }
        // Says only that the bytes arrived, not that they are verified. It comes before request(),
        // which sets m_received back to 0.
        emit fetched(m_current, m_received);
        m_stage = Stage::Signature;
        request(QUrl(m_current.toString(QUrl::FullyEncoded) + QStringLiteral(".sig")));
        return;
    }
    if (!failure.isEmpty()) {
        // Unlike a package failure, this does not move on to another address.
        fail(QStringLiteral("signature: ") + failure);
        return;
    }
    verifyAndPlace();
}

void UpdatePackageFetch::verifyAndPlace()
{
    QString reason;
    if (!signatureHolds(m_key, m_part.fileName(), m_signature, &reason)) {
        fail(reason);
        return;
    }
    // rename() replaces an older package in one step.
    if (std::rename(QFile::encodeName(m_part.fileName()).constData(),
                    QFile::encodeName(packagePath()).constData())
        != 0) {
        fail(QStringLiteral("the package cannot take its name"));
        return;
    }
    // Set before the signal, so the destructor does not discard anything once the package is in
    // place.
    m_done = true;
    emit finished(true, QString());
}

void UpdatePackageFetch::discardPart()
{
    if (m_part.isOpen())
        m_part.close();
    if (!m_part.fileName().isEmpty())
        QFile::remove(m_part.fileName());
}

void UpdatePackageFetch::fail(const QString &reason)
{
    // The ".part" is gone before listeners hear of the failure.
    discardPart();
    m_done = true;
    emit finished(false, reason);
}
