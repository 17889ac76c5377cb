// NetPatch.exe: the updater the client hands a chosen download to. Arguments:
// the download address, the installer page address (may be empty), the
// installer name and the environment name (PRD, SIT, PRE, PREXG). It fetches
// the package into a private "updates" folder, checks its signature with the
// update key and only then starts the installer, tovane-setup beside it, with
// the package's path and the environment name. Exit 0 once the installer
// started, 1 on a refusal, 2 on a wrong argument count.
#include "../common/steprecord.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "updatepackagefetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString kProgram = QStringLiteral("NetPatch");

int refuse(const QString &reason)
{
    writeStepRecord(kProgram, { { "step", "refused" }, { "reason", reason } });
    return 1;
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The update key: the PEM file TOVANE_UPDATE_KEY names (tests and the demo),
// else the environment's "updatePublicKey" service key; none by default.
QByteArray updateKey(int environmentKind)
{
    const QString keyFile = qEnvironmentVariable("TOVANE_UPDATE_KEY");
    if (!keyFile.isEmpty()) {
        QFile file(keyFile);
        return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
    }
    AppContext context;
    context.setEnvironmentType(environmentKind);
    CommonFun::setAppContext(&context);
    // The service key "updatePublicKey" of that environment's settings.
    const QByteArray key
        = CommonFun::readConfigValue(CommonFun::getNewIMInfoIniPath(),
                                     QStringLiteral("/serviceKeys/updatePublicKey"), QString())
              .toString()
              .toUtf8();
    CommonFun::setAppContext(nullptr);
    return key;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovaneIM"));
    const QStringList args = app.arguments().mid(1);
    writeStepRecord(kProgram,
                    { { "step", "arguments" }, { "args", QJsonArray::fromStringList(args) } });
    if (args.size() != 4)
        return 2;
    const QString downloadUrl = args.at(0);
    const QString url = args.at(1);
    const QString name = args.at(2);
    const QStringList environments { "PRD", "SIT", "PRE", "PREXG" };
    const int kind = environments.indexOf(args.at(3));
    if (!isWebAddress(downloadUrl))
        return refuse(QStringLiteral("the download address is not http or https"));
    if (!url.isEmpty() && !isWebAddress(url))
        return refuse(QStringLiteral("the installer address is not http or https"));
    if (name.isEmpty() || name.contains(QChar(0)) || safeBaseName(name) != name)
        return refuse(QStringLiteral("the installer name is not a plain file name"));
    if (kind < 0)
        return refuse(QStringLiteral("an unknown environment"));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/updates");
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return refuse(QStringLiteral("the updates folder cannot be made"));

    QList<QUrl> addresses { QUrl(downloadUrl) };
    if (!url.isEmpty() && url != downloadUrl)
        addresses << QUrl(url);
    UpdatePackageFetch fetch;
    int result = 1;
    QObject::connect(&fetch, &UpdatePackageFetch::fetched, [](const QUrl &address, qint64 bytes) {
        writeStepRecord(kProgram,
                        { { "step", "fetched" },
                          { "address", address.toString() },
                          { "bytes", double(bytes) } });
    });
    QObject::connect(
        &fetch, &UpdatePackageFetch::finished, [&](bool verified, const QString &reason) {
            if (!verified) {
                result = refuse(reason);
                QCoreApplication::quit();
                return;
            }
            writeStepRecord(kProgram,
                            { { "step", "verified" }, { "package", fetch.packagePath() } });
            const QString installer
                = QCoreApplication::applicationDirPath() + QStringLiteral("/tovane-setup");
            if (!QProcess::startDetached(installer, { fetch.packagePath(), args.at(3) })) {
                result = refuse(QStringLiteral("the installer could not be started"));
            } else {
                writeStepRecord(kProgram,
                                { { "step", "installer started" }, { "installer", installer } });
                result = 0;
            }
            QCoreApplication::quit();
        });
    // The result may come at once (no key): the loop then ends at its first turn.
    bool ended = false;
    QObject::connect(&fetch, &UpdatePackageFetch::finished, [&] { ended = true; });
    fetch.start(addresses, folder, name, updateKey(kind));
    if (!ended)
        QCoreApplication::exec();
    return result;
}
