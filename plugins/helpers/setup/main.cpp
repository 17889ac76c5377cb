// tovane-setup: the installer stand-in NetPatch.exe starts with a verified
// package's path and the environment name. It records them with the package's
// size and SHA-256 and exits 0; it never executes, loads or unpacks the
// package.
#include "../common/steprecord.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QJsonObject step { { "step", "installer" }, { "args", QJsonArray::fromStringList(args) } };
    QFile package(args.value(0));
    if (args.size() != 2 || !package.open(QIODevice::ReadOnly)) {
        step.insert(QStringLiteral("error"), QStringLiteral("no readable package"));
        writeStepRecord(QStringLiteral("tovane-setup"), step);
        return 2;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&package);
    step.insert(QStringLiteral("size"), double(package.size()));
    step.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    writeStepRecord(QStringLiteral("tovane-setup"), step);
    return 0;
}
