#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Key pairs made at test time with the openssl program, and the program's
// own decryptor. Each pair lives in files of the given folder.
struct TestKeyPair
{
    QString privatePath;
    QString publicPath;
    QString privatePem;
    QString publicPem;
};

class OpenSslKeys
{
public:
    // The absolute path of "openssl" on the path; empty when there is none.
    static QString program();
    // Runs openssl with the arguments; false (and *error) when it could not
    // start or did not succeed. Standard input is `input`.
    static bool run(const QStringList &arguments, QString *error,
                    const QByteArray &input = QByteArray(), QByteArray *output = nullptr);
    // An RSA pair of `bits` bits; empty paths on failure (*error says why).
    static TestKeyPair makeRsaPair(const QString &dir, const QString &name, int bits,
                                   QString *error);
    // An elliptic-curve pair (P-256), for "a key of another type".
    static TestKeyPair makeEcPair(const QString &dir, const QString &name, QString *error);
    // The RSA SHA-256 signature of `data`, as `openssl dgst -sha256 -sign` writes it.
    static bool sign(const QString &privatePath, const QByteArray &data, QByteArray *signature,
                     QString *error);
    // What `openssl pkeyutl -decrypt` with PKCS #1 v1.5 makes of the cipher.
    static bool decrypt(const QString &privatePath, const QByteArray &cipher, QByteArray *plain,
                        QString *error);
};
