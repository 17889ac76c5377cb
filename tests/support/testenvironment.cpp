/*
 * Gives a test process throwaway home and XDG folders and settings for drawing without a display.
 * prepareEnvironment() has to run before the application object is built, because Qt reads the
 * platform and the attribute set there during construction. The first process creates the sandbox
 * and publishes its root in an environment variable; child processes inherit it and use the same
 * folders. sandboxRoot() and makeCaseDir() read that variable, so they need prepareEnvironment()
 * first.
 */
#include "testenvironment.h"

#include "platform.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace TestSupport {
namespace {

const char kSandboxVar[] = "TOVANE_TEST_SANDBOX";

// Held by pointer so that the exit handler decides when the folder is removed.
QTemporaryDir *ownedSandbox()
{
    static QTemporaryDir *dir = nullptr;
    return dir ? dir : (dir = new QTemporaryDir(QDir::tempPath() + QLatin1String("/tovane-test-XXXXXX")));
}

void removeOwnedSandbox()
{
    delete ownedSandbox();
}

bool makePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // The XDG rules require a runtime folder that only its owner can enter.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}

} // namespace

void prepareEnvironment()
{
    // Offscreen is a fallback: a display or a platform already chosen in the environment wins.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Platform::useProgramFontConfig(resourcesDir());

    if (!qEnvironmentVariableIsEmpty(kSandboxVar))
        return; // a child of a test program shares its parent's folders

    QTemporaryDir *dir = ownedSandbox();
    if (!dir->isValid()) {
        qFatal("test bed: cannot create a temporary directory: %s", qPrintable(dir->errorString()));
    }
    // A child has returned above, so only the process that made the sandbox removes it.
    std::atexit(removeOwnedSandbox);

    const QString root = dir->path();
    const struct { const char *var; const char *sub; } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto &folder : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder.sub);
        if (!makePrivateDir(path))
            qFatal("test bed: cannot create %s", qPrintable(path));
        setEnv(folder.var, path);
    }
    // Published last, once all the folders exist.
    setEnv(kSandboxVar, root);
}

void applicationStarted()
{
    Platform::keepGraphicsDriversLoaded();
}

QString resourcesDir()
{
    return TestPaths::inBuildTree(TOVANE_RESOURCES_DIR);
}

QString sandboxRoot()
{
    return qEnvironmentVariable(kSandboxVar);
}

QString makeCaseDir(const QString &name)
{
    static int counter = 0;
    // The counter separates cases of one name within a process: "a" gives a-1, then a-2.
    const QString path = sandboxRoot() + QStringLiteral("/cases/%1-%2").arg(name).arg(++counter);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace TestSupport
