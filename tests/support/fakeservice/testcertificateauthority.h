#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A certificate authority made in memory when the service starts (P-256 keys,
// libcrypto), so no key or certificate is ever stored in the tree. It issues
// one leaf per host name, cached; thread-safe.
class TestCertificateAuthority
{
public:
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
        bool isNull() const { return certificate.isNull() || key.isNull(); }
    };

    TestCertificateAuthority();

    bool isValid() const { return !m_ca.isNull(); }
    QString errorString() const { return m_error; }
    QSslCertificate caCertificate() const { return m_ca.certificate; }

    // A leaf for `host` signed by this authority (subject and DNS name `host`).
    Identity leafFor(const QString &host);
    // A leaf naming `host` but self-signed: no client trusts it.
    Identity selfSignedFor(const QString &host);

private:
    Identity issueCached(const QString &host, bool selfSigned);

    Identity m_ca;
    QByteArray m_caKeyPem;
    QByteArray m_caCertPem;
    QString m_error;
    QMutex m_mutex;
    QHash<QString, Identity> m_leaves;
    QHash<QString, Identity> m_selfSigned;
};
