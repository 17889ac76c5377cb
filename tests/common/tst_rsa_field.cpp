// Password fields: RSA with PKCS #1 v1.5 and Base64, against key pairs the
// openssl program makes at test time, and the thin layer over libcrypto.
#include "core/commonfun.h"
#include "core/rsacrypto.h"
#include "rsasupport/opensslkeys.h"

#include "testmain.h"

#include <QFile>

#include <cstdio>
#include <vector>

namespace {

// A count of zero gives an empty string; the limit rows below use this to build texts of an exact
// length.
QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

QString readFileText(const QString &path)
{
    QFile file(path);
    // A file that does not open gives an empty string, so the caller sees a missing key file as an
    // empty key, not as an error.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

} // namespace

// Encrypts the text with the public key in the file; prints "value=<length>"
// or "value=none". The key-reading messages land on standard output too.
TOVANE_CHILD_CASE(encrypt_with_key_file)
{
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptToBase64(readFileText(args.value(0)), QStringLiteral("secret"));
    // The exit code is 0 whether or not there was a cipher, so a parent has to read the printed
    // value to tell the two apart.
    std::printf("value=%s\n", cipher ? qPrintable(QString::number(cipher->size())) : "none");
    return 0;
}

// A key that does not read, then the library's error through rsaPrintError.
TOVANE_CHILD_CASE(print_library_error)
{
    Q_UNUSED(args)
    if (rsaKeyFromPem("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", true))
        return 1;
    // Depends on the failed read just above: that failure leaves the error in libcrypto's queue
    // for this call to print.
    rsaPrintError("reading the key");
    return 0;
}

// The key pairs are made once in initTestCase and only read afterwards, so the tests do not depend
// on each other's results.
class TestRsaField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void encryptAndDecrypt_data();
    void encryptAndDecrypt();
    void randomPadding();
    void unusableKeys_data();
    void unusableKeys();
    void wrongPrivateKey();
    void base64OutsideAlphabet();
    void privateEncryptPublicDecrypt();
    void keyFromFile();
    void libraryError();
    void standardDecryptor();

private:
    QString m_dir;
    TestKeyPair m_pair1024;
    TestKeyPair m_pair2048;
    // Same size as m_pair1024, so a cipher made for one has the right length for the other and
    // only the key differs.
    TestKeyPair m_otherPair;
    TestKeyPair m_ecPair;
};

void TestRsaField::initTestCase()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("keys"));
    QString error;
    // An empty publicPem is the sign of failure, with the reason in error. A failed check here
    // makes Qt Test skip all the test functions, which could do nothing without the keys.
    m_pair1024 = OpenSslKeys::makeRsaPair(m_dir, QStringLiteral("rsa1024"), 1024, &error);
    QVERIFY2(!m_pair1024.publicPem.isEmpty(), qPrintable(error));
    m_pair2048 = OpenSslKeys::makeRsaPair(m_dir, QStringLiteral("rsa2048"), 2048, &error);
    QVERIFY2(!m_pair2048.publicPem.isEmpty(), qPrintable(error));
    m_otherPair = OpenSslKeys::makeRsaPair(m_dir, QStringLiteral("other"), 1024, &error);
    QVERIFY2(!m_otherPair.publicPem.isEmpty(), qPrintable(error));
    m_ecPair = OpenSslKeys::makeEcPair(m_dir, QStringLiteral("ec"), &error);
    QVERIFY2(!m_ecPair.publicPem.isEmpty(), qPrintable(error));
}

void TestRsaField::encryptAndDecrypt_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("plain");
    // Counts Base64 characters, four for each started group of three bytes. A 1024-bit key gives
    // 128 bytes, 43 groups, 172 characters; a 2048-bit key gives 256 bytes, 86 groups, 344
    // characters.
    QTest::addColumn<int>("cipherLength"); // 0: no value

    QTest::newRow("empty password") << 1024 << QString() << 172;
    // The longest text a 1024-bit key takes: PKCS #1 v1.5 padding needs at least 11 of the 128
    // bytes, which leaves 117.
    QTest::newRow("117 ASCII bytes") << 1024 << repeated(QStringLiteral("a"), 117) << 172;
    QTest::newRow("127 ASCII: too many bytes") << 1024 << repeated(QStringLiteral("a"), 127) << 0;
    QTest::newRow("128 ASCII: too many units") << 1024 << repeated(QStringLiteral("a"), 128) << 0;
    // The key's limit counts UTF-8 bytes, not characters. This one takes three, so 39 of them fill
    // the 117 bytes exactly and 40 need 120.
    QTest::newRow("39 Chinese, 117 bytes") << 1024 << repeated(QStringLiteral("密"), 39) << 172;
    QTest::newRow("40 Chinese, 120 bytes") << 1024 << repeated(QStringLiteral("密"), 40) << 0;
    QTest::newRow("2048-bit key") << 2048 << QStringLiteral("pässwörd") << 344;
    // The larger key takes the bytes; the field's limit still holds.
    QTest::newRow("2048: 127 ASCII") << 2048 << repeated(QStringLiteral("b"), 127) << 344;
    // A 2048-bit key has room for 256 - 11 = 245 bytes, so only the field's own limit on length
    // can refuse 128.
    QTest::newRow("2048: 128 ASCII rejected before encrypting")
        << 2048 << repeated(QStringLiteral("b"), 128) << 0;
}

void TestRsaField::encryptAndDecrypt()
{
    QFETCH(int, bits);
    QFETCH(QString, plain);
    QFETCH(int, cipherLength);
    const TestKeyPair &pair = bits == 2048 ? m_pair2048 : m_pair1024;

    const std::optional<QString> cipher = CommonFun::rsaEncryptToBase64(pair.publicPem, plain);
    // Rows without a cipher end here, as there is nothing to decrypt.
    if (cipherLength == 0) {
        QVERIFY(!cipher);
        return;
    }
    QVERIFY(cipher);
    QCOMPARE(cipher->size(), cipherLength);
    // 128 bytes are 42 full groups and two bytes over, which Base64 closes with one '='. The 256
    // bytes of the larger key leave one byte over and would end in two, hence the condition.
    if (bits == 1024)
        QCOMPARE(cipher->count(QLatin1Char('=')), 1);
    const std::optional<QString> decrypted
        = CommonFun::rsaDecryptFromBase64(pair.privatePem, *cipher);
    // The empty password must come back as a value holding an empty string; no value at all would
    // mean that decryption failed.
    QVERIFY(decrypted);
    QCOMPARE(*decrypted, plain);
}

void TestRsaField::randomPadding()
{
    const QString plain = QStringLiteral("same text");
    const std::optional<QString> first = CommonFun::rsaEncryptToBase64(m_pair1024.publicPem, plain);
    const std::optional<QString> second
        = CommonFun::rsaEncryptToBase64(m_pair1024.publicPem, plain);
    QVERIFY(first && second);
    // The padding for encryption holds random bytes, so equal texts give different ciphers. Code
    // that compares or caches ciphers to recognise a password cannot work.
    QVERIFY(*first != *second);
    QCOMPARE(CommonFun::rsaDecryptFromBase64(m_pair1024.privatePem, *first), plain);
    QCOMPARE(CommonFun::rsaDecryptFromBase64(m_pair1024.privatePem, *second), plain);
}

void TestRsaField::unusableKeys_data()
{
    QTest::addColumn<QString>("keyFile");

    QTest::newRow("EC public key") << QStringLiteral("ec-public.pem");
    QTest::newRow("garbage between PEM markers") << QStringLiteral("garbage.pem");
    QTest::newRow("private key in place of the public one")
        << QStringLiteral("rsa1024-private.pem");
}

void TestRsaField::unusableKeys()
{
    QFETCH(QString, keyFile);
    // Written anew for each row, though only one row reads it. Opening for writing truncates the
    // file, so repeats leave the same content.
    QFile garbage(m_dir + QStringLiteral("/garbage.pem"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(
        "-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5IGF0IGFsbA==\n-----END PUBLIC KEY-----\n");
    // Closing flushes the text to disk; the child process would otherwise find an empty or partial
    // file.
    garbage.close();

    // Runs in a child process because the message about the key goes to standard output, which the
    // test can then compare as captured text.
    const TestSupport::ChildResult child = TestSupport::runChild(
        QStringLiteral("encrypt_with_key_file"), { m_dir + QLatin1Char('/') + keyFile });
    QCOMPARE(child.exitCode, 0);
    QVERIFY2(child.standardOutput.contains("value=none\n"), child.standardOutput.constData());
    QVERIFY2(child.standardOutput.startsWith("Failed to create RSA\n"),
             child.standardOutput.constData());
}

void TestRsaField::wrongPrivateKey()
{
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptToBase64(m_pair1024.publicPem, QStringLiteral("secret"));
    QVERIFY(cipher);
    QVERIFY(!CommonFun::rsaDecryptFromBase64(m_otherPair.privatePem, *cipher));
    // A public key where the private one belongs.
    QVERIFY(!CommonFun::rsaDecryptFromBase64(m_pair1024.publicPem, *cipher));
}

void TestRsaField::base64OutsideAlphabet()
{
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptToBase64(m_pair1024.publicPem, QStringLiteral("wrapped"));
    QVERIFY(cipher);
    // The decoder skips what is not Base64: line breaks, blanks, stray marks.
    QString noisy = *cipher;
    // The later position is filled first, so that the insertion at 64 does not have to allow for
    // characters already added before it.
    noisy.insert(100, QStringLiteral("\r\n*"));
    noisy.insert(64, QStringLiteral(" !\n"));
    QCOMPARE(CommonFun::rsaDecryptFromBase64(m_pair1024.privatePem, noisy),
             QStringLiteral("wrapped"));
    // Cut short it no longer decrypts.
    QVERIFY(!CommonFun::rsaDecryptFromBase64(m_pair1024.privatePem, cipher->left(100)));
}

void TestRsaField::privateEncryptPublicDecrypt()
{
    const QByteArray input("both directions");
    // Named copies keep the bytes alive: constData() points into them, and the pointers are used
    // in several calls below.
    const QByteArray privatePem = m_pair2048.privatePem.toLatin1();
    const QByteArray publicPem = m_pair2048.publicPem.toLatin1();
    // The functions below get a bare pointer and no size for the output, so the buffer must hold a
    // whole block, here 256 bytes for a 2048-bit key.
    std::vector<unsigned char> block(kRsaBufferSize, 0);
    std::vector<unsigned char> recovered(kRsaBufferSize, 0);

    const int blockLength
        = rsaPrivateEncrypt(reinterpret_cast<const unsigned char *>(input.constData()),
                            input.size(), privatePem.constData(), block.data());
    // The result is the number of bytes written, the full key size of 2048 / 8 whatever the
    // input's length. It goes on as the input length of the decryption.
    QCOMPARE(blockLength, 256);
    const int recoveredLength
        = rsaPublicDecrypt(block.data(), blockLength, publicPem.constData(), recovered.data());
    // The recovered bytes are cut by the returned length, not by a terminating zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(recovered.data()), recoveredLength), input);

    // Another pair's public key does not recover it; neither does a wrong key kind.
    const QByteArray otherPublic = m_otherPair.publicPem.toLatin1();
    QCOMPARE(rsaPublicDecrypt(block.data(), blockLength, otherPublic.constData(), recovered.data()),
             -1);
    // Writes into block again, which is fine only because the checks that read the encrypted block
    // are done.
    QCOMPARE(rsaPrivateEncrypt(reinterpret_cast<const unsigned char *>(input.constData()),
                               input.size(), publicPem.constData(), block.data()),
             -1);
}

// The second argument picks the kind of key expected, true for public and false for private. A key
// of the other kind, a key that is not RSA, a missing file and a null text all give no key.
void TestRsaField::keyFromFile()
{
    QVERIFY(rsaKeyFromFile(m_pair1024.publicPath, true));
    QVERIFY(rsaKeyFromFile(m_pair1024.privatePath, false));
    QVERIFY(!rsaKeyFromFile(m_pair1024.privatePath, true));
    QVERIFY(!rsaKeyFromFile(m_ecPair.publicPath, true));
    QVERIFY(!rsaKeyFromFile(m_dir + QStringLiteral("/missing.pem"), true));
    // The temporary byte array lives until the whole expression ends, so the pointer stays valid
    // during the call.
    QVERIFY(rsaKeyFromPem(m_pair2048.publicPem.toLatin1().constData(), true));
    QVERIFY(!rsaKeyFromPem(nullptr, true));
}

void TestRsaField::libraryError()
{
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("print_library_error"));
    QCOMPARE(child.exitCode, 0);
    const QList<QByteArray> lines = child.standardOutput.split('\n');
    // Guards the two at() calls below, which need both lines to exist.
    QVERIFY2(lines.size() >= 2, child.standardOutput.constData());
    QCOMPARE(lines.at(0), QByteArray("Failed to create RSA"));
    QVERIFY2(lines.at(1).startsWith("reading the key ERROR: error:"), lines.at(1).constData());
    // The prefix "reading the key ERROR: " takes 23 characters, so a line of at most 153 leaves no
    // more than 130 for the library's own text.
    QVERIFY(lines.at(1).size() < 130 + 24);
}

// Decrypts with the openssl program instead of the project's own code. A round trip within that
// code would also pass if both sides shared the same mistake in padding or encoding.
void TestRsaField::standardDecryptor()
{
    const QString plain = QStringLiteral("Pa55wört 密码");
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptToBase64(m_pair1024.publicPem, plain);
    QVERIFY(cipher);
    QByteArray decrypted;
    QString error;
    QVERIFY2(OpenSslKeys::decrypt(m_pair1024.privatePath,
                                  QByteArray::fromBase64(cipher->toLatin1()), &decrypted, &error),
             qPrintable(error));
    // Shows that the encrypted bytes are UTF-8; the text mixes two-byte and three-byte characters,
    // so a Latin-1 encoding would fail here.
    QCOMPARE(QString::fromUtf8(decrypted), plain);
}

TOVANE_TEST_MAIN(TestRsaField, QCoreApplication)
#include "tst_rsa_field.moc"
