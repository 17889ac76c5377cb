/*
 * Reads HTML fixtures from the compiled-in resource and hands them on as a fake service's reply or
 * as a file on disk. Both ways go through the same read, where empty bytes mean failure, so an
 * empty fixture counts as missing too.
 */
#include "webfixtures.h"

#include "fakeservice.h"

#include <QDir>
#include <QFile>

// A resource of a static library is registered by hand (outside any namespace).
static void initWebFixtureResources()
{
    Q_INIT_RESOURCE(webfixtures);
}

QByteArray WebFixtures::page(const QString &name)
{
    initWebFixtureResources();
    QFile file(QStringLiteral(":/webfixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool WebFixtures::serve(FakeService *service, const QString &host, const QString &path,
                        const QString &name)
{
    const QByteArray bytes = page(name);
    if (bytes.isEmpty())
        return false;
    service->setReply(host, path,
                      FakeReply()
                              .addHeader("Content-Type", "text/html; charset=utf-8")
                              .setBody(bytes));
    return true;
}

QString WebFixtures::writeTo(const QString &directory, const QString &name)
{
    const QByteArray bytes = page(name);
    const QString path = QDir(directory).filePath(name);
    QFile file(path);
    // The bytes are checked first, so an unknown name neither creates nor truncates a file.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size())
        return {};
    return path;
}
