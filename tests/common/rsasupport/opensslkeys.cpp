/*
 * Makes PEM key pairs and signs or decrypts data by running the openssl command-line program. Key
 * making, signing and decrypting all go through run(), which starts one process per call, feeds it
 * standard input and turns a failure into false plus a message in *error. Both pair makers share
 * makeKeyPair(), which runs openssl twice and then reads the two files back. No state is kept
 * between calls except the key files in the caller's folder.
 */
#include "opensslkeys.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does. Latin-1 is
// enough because PEM is ASCII text.
QString readKeyText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

TestKeyPair makeKeyPair(const QString &dir, const QString &name, const QStringList &genArguments,
                        QString *error)
{
    TestKeyPair pair;
    const QString privatePath = dir + QLatin1Char('/') + name + QStringLiteral("-private.pem");
    const QString publicPath = dir + QLatin1Char('/') + name + QStringLiteral("-public.pem");
    // The order matters: pkey derives the public key from the private file that genpkey has just
    // written. The || stops at the first failure, so *error keeps that message and the returned
    // pair is still empty.
    if (!OpenSslKeys::run(QStringList { QStringLiteral("genpkey") } + genArguments
                              + QStringList { QStringLiteral("-out"), privatePath },
                          error)
        || !OpenSslKeys::run({ QStringLiteral("pkey"), QStringLiteral("-in"), privatePath,
                               QStringLiteral("-pubout"), QStringLiteral("-out"), publicPath },
                             error))
        return pair;
    pair.privatePath = privatePath;
    pair.publicPath = publicPath;
    pair.privatePem = readKeyText(privatePath);
    pair.publicPem = readKeyText(publicPath);
    return pair;
}

} // namespace

QString OpenSslKeys::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

// error must not be null, because each failure path writes through it. output may be null and is
// set only on success.
bool OpenSslKeys::run(const QStringList &arguments, QString *error, const QByteArray &input,
                      QByteArray *output)
{
    const QString path = program();
    if (path.isEmpty()) {
        *error = QStringLiteral("no openssl program on the path");
        return false;
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted()) {
        *error = QStringLiteral("openssl did not start: ") + process.errorString();
        return false;
    }
    process.write(input);
    // Gives openssl the end of its input; dgst, which reads until then, would otherwise wait until
    // the timeout.
    process.closeWriteChannel();
    // One minute is allowed. After a timeout the QProcess destructor kills the child that is still
    // running.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool OpenSslKeys::sign(const QString &privatePath, const QByteArray &data, QByteArray *signature,
                       QString *error)
{
    return run({ QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
                 privatePath },
               error, data, signature);
}

TestKeyPair OpenSslKeys::makeRsaPair(const QString &dir, const QString &name, int bits,
                                     QString *error)
{
    return makeKeyPair(dir, name,
                       { QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                         QStringLiteral("-pkeyopt"),
                         QStringLiteral("rsa_keygen_bits:%1").arg(bits) },
                       error);
}

TestKeyPair OpenSslKeys::makeEcPair(const QString &dir, const QString &name, QString *error)
{
    return makeKeyPair(dir, name,
                       { QStringLiteral("-algorithm"), QStringLiteral("EC"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256") },
                       error);
}

bool OpenSslKeys::decrypt(const QString &privatePath, const QByteArray &cipher, QByteArray *plain,
                          QString *error)
{
    return run({ QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"),
                 privatePath, QStringLiteral("-pkeyopt"),
                 QStringLiteral("rsa_padding_mode:pkcs1") },
               error, cipher, plain);
}
