/*
 * Issues throwaway X.509 certificates with libcrypto and hands them out as Qt objects. The
 * constructor makes a self-signed CA and keeps it both as a Qt identity and as PEM; leafFor() and
 * selfSignedFor() go through issueCached(), which reads the PEM back into libcrypto when the CA
 * has to sign, calls issue() and caches the converted result per host. If the constructor fails,
 * isValid() is false, errorString() tells why, and both kinds of leaf come back null.
 */
#include "testcertificateauthority.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// The free function is a template argument, so the deleter holds no state, and an early return
// still frees what such a pointer owns.
template<typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Reports the oldest queued error and drops the rest, so that they do not show up in a later
// message.
QString lastOpenSslError(const char *what)
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(text));
}

// The memory belongs to the BIO, so the bytes are copied before the caller frees it.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, int(size)) : QByteArray();
}

// No cipher and no passphrase are given, so the key is written unencrypted and readKey() can load
// it without asking.
QByteArray keyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr))
        return QByteArray();
    return bioBytes(bio.get());
}

QByteArray certPem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !PEM_write_bio_X509(bio.get(), cert))
        return QByteArray();
    return bioBytes(bio.get());
}

KeyPtr readKey(const QByteArray &pem)
{
    // The BIO reads straight from pem without copying, so pem must outlive it.
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

CertPtr readCert(const QByteArray &pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The values "hash" and "keyid:always" are computed from the certificates in this context: the
    // first from the subject's public key, the second from the issuer's key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so ext is still ours to free.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

struct Issued
{
    QByteArray certPem;
    QByteArray keyPem;
};

// Makes a certificate for `commonName` with a fresh key. Without an issuer it
// signs itself. A CA gets the CA constraints, a leaf the server-only usages
// and `commonName` as its DNS name, which is what clients check.
bool issue(const QString &commonName, bool isCa, X509 *issuer, EVP_PKEY *issuerKey, Issued *out,
           QString *error)
{
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert) {
        *error = lastOpenSslError("key generation");
        return false;
    }
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);

    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) {
        *error = lastOpenSslError("serial number");
        return false;
    }
    serial[0] &= 0x7f; // positive
    BIGNUM *serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(cert.get()));
    BN_free(serialNumber);

    // A day back for clocks that differ; long enough for a dev service left running.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    // Must come before the extensions, because the subject key identifier is a hash of this key.
    X509_set_pubkey(cert.get(), key.get());

    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("TovaneIM tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    // Without an issuer the certificate acts as its own, so issuer and subject names match and its
    // own key signs.
    X509 *signer = issuer ? issuer : cert.get();
    EVP_PKEY *signingKey = issuerKey ? issuerKey : key.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (isCa) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        const QByteArray san = "DNS:" + cn;
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature")
            && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
            && addExtension(cert.get(), signer, NID_subject_alt_name, san.constData());
    }
    if (issuer)
        ok = ok && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (!ok) {
        *error = lastOpenSslError("certificate extensions");
        return false;
    }
    // Signing comes last: the signature covers names, dates, key and extensions, and a change
    // after it would make the signature invalid.
    if (!X509_sign(cert.get(), signingKey, EVP_sha256())) {
        *error = lastOpenSslError("signing");
        return false;
    }
    out->certPem = certPem(cert.get());
    out->keyPem = keyPem(key.get());
    if (out->certPem.isEmpty() || out->keyPem.isEmpty()) {
        *error = lastOpenSslError("PEM encoding");
        return false;
    }
    return true;
}

TestCertificateAuthority::Identity toIdentity(const Issued &issued)
{
    return { QSslCertificate(issued.certPem, QSsl::Pem),
             QSslKey(issued.keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey) };
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority()
{
    Issued ca;
    if (!issue(QStringLiteral("TovaneIM test CA"), true, nullptr, nullptr, &ca, &m_error))
        return;
    m_ca = toIdentity(ca);
    if (m_ca.isNull()) {
        m_error = QStringLiteral("Qt cannot read the generated CA (is TLS support missing?)");
        m_ca = Identity();
        return;
    }
    m_caCertPem = ca.certPem;
    m_caKeyPem = ca.keyPem;
}

TestCertificateAuthority::Identity TestCertificateAuthority::leafFor(const QString &host)
{
    return issueCached(host, false);
}

TestCertificateAuthority::Identity TestCertificateAuthority::selfSignedFor(const QString &host)
{
    return issueCached(host, true);
}

TestCertificateAuthority::Identity TestCertificateAuthority::issueCached(const QString &host,
                                                                         bool selfSigned)
{
    // Held through the issuing too, so two threads asking for one host get the same certificate
    // instead of making two.
    QMutexLocker lock(&m_mutex);
    // Separate caches, since one host may be asked for in both forms.
    QHash<QString, Identity> &cache = selfSigned ? m_selfSigned : m_leaves;
    const auto cached = cache.constFind(host);
    if (cached != cache.constEnd())
        return cached.value();
    if (!isValid())
        return Identity();

    // Null pointers for a self-signed leaf make issue() fall back to the new certificate and key.
    const KeyPtr caKey = selfSigned ? KeyPtr() : readKey(m_caKeyPem);
    const CertPtr caCert = selfSigned ? CertPtr() : readCert(m_caCertPem);
    Issued leaf;
    QString error;
    if ((!selfSigned && (!caKey || !caCert))
        || !issue(host, false, caCert.get(), caKey.get(), &leaf, &error)) {
        qWarning("FakeService: cannot issue a certificate for %s: %s", qPrintable(host),
                 qPrintable(error));
        // Failures are not cached, so the next call for this host tries again.
        return Identity();
    }
    const Identity identity = toIdentity(leaf);
    cache.insert(host, identity);
    return identity;
}
