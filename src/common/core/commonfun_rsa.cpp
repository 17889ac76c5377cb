// Password fields for the service: RSA with the environment's public key.
#include "core/commonfun.h"

#include "constants/servicekeydefaults.h"
#include "core/rsacrypto.h"
#include "core/rsapublickeyfortests.h"
#include "log/clogmanger.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace {

// The padding takes 11 bytes of the block, and the callers' fields are short.
const int kRsaMaxPlainUnits = 128;

// A key that replaces the environment's own while pem is not empty. Both the reader and the setter
// take the mutex before touching pem.
struct TestKey
{
    QMutex mutex;
    QString pem;
};

TestKey &testKey()
{
    // Built on the first call, which C++ makes thread-safe, so it does not depend on the order in
    // which other statics are set up.
    static TestKey key;
    return key;
}

} // namespace

// Kinds 1, 2 and 3 (SIT, PRE, PREXG) take the test key, every other kind the
// production key.
QString CommonFun::getRsaPublicKey()
{
    {
        // The block releases the lock before the environment kind is looked up.
        QMutexLocker locker(&testKey().mutex);
        if (!testKey().pem.isEmpty())
            return testKey().pem;
    }
    const int kind = getEnvironmentType();
    return QString::fromLatin1(kind == 1 || kind == 2 || kind == 3
                                   ? TOVANE_DEFAULT_RSA_PUBLIC_KEY_TEST
                                   : TOVANE_DEFAULT_RSA_PUBLIC_KEY_PRD);
}

void RsaPublicKeyForTests::set(const QString &keyPem)
{
    QMutexLocker locker(&testKey().mutex);
    // Setting an empty text brings the environment's key back.
    testKey().pem = keyPem;
}

std::optional<QString> CommonFun::rsaEncryptByEnv(const QString &plain)
{
    const QString keyPem = getRsaPublicKey();
    // Checked here only to log a bad key by its cause; rsaEncryptToBase64 returns the same empty
    // optional for a long text or a failed encryption, without a log line.
    if (!rsaKeyFromPem(keyPem.toUtf8().constData(), true)) {
        IMLOG_WARN << "rsaEncryptByEnv: the environment's public key is no RSA public key";
        return std::nullopt;
    }
    return rsaEncryptToBase64(keyPem, plain);
}

std::optional<QString> CommonFun::rsaEncryptToBase64(const QString &keyPem, const QString &plain)
{
    // Counts UTF-16 units, not bytes: 127 pass and 128 are refused. A Chinese character is one
    // unit but three bytes in UTF-8, so plainBytes may be longer than this count.
    if (plain.size() >= kRsaMaxPlainUnits)
        return std::nullopt;
    const QByteArray plainBytes = plain.toUtf8();
    const QByteArray keyBytes = keyPem.toUtf8();
    std::vector<unsigned char> output(kRsaBufferSize, 0);
    const int length
        = rsaPublicEncrypt(reinterpret_cast<const unsigned char *>(plainBytes.constData()),
                           plainBytes.size(), keyBytes.constData(), output.data());
    // Zero is a failure here, whereas rsaDecryptFromBase64 accepts it: an empty plain text is a
    // valid result, but an empty cipher is not.
    if (length <= 0)
        return std::nullopt;
    // Cipher bytes may include zeros, so the length, not a terminator, marks the end; 128 bytes
    // become 172 Base64 characters.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(output.data()), length).toBase64());
}

std::optional<QString> CommonFun::rsaDecryptFromBase64(const QString &keyPem, const QString &cipher)
{
    // Characters outside the Base64 alphabet are skipped.
    const QByteArray cipherBytes = QByteArray::fromBase64(cipher.toUtf8());
    const QByteArray keyBytes = keyPem.toUtf8();
    std::vector<unsigned char> output(kRsaBufferSize, 0);
    const int length
        = rsaPrivateDecrypt(reinterpret_cast<const unsigned char *>(cipherBytes.constData()),
                            cipherBytes.size(), keyBytes.constData(), output.data());
    if (length < 0)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(output.data()), length);
}
