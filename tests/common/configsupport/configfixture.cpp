/*
 * Ties the application-wide context to one fixture's lifetime, and reads ini files as raw text so
 * that tests see the stored form and not a decoded value.
 */
#include "configfixture.h"

#include "core/commonfun.h"
#include "settings/cmodifyconfigfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

ConfigFixture::ConfigFixture()
    : m_writer(new CModifyConfigFile)
{
    m_context.setModifyConfigFile(m_writer);
    CommonFun::setAppContext(&m_context);
}

ConfigFixture::~ConfigFixture()
{
    // The writer is deleted while the context is still set; only then is the context withdrawn.
    CommonFun::deleteModifyConfigFile();
    CommonFun::setAppContext(nullptr);
}

void ConfigFixture::waitForWriter() const
{
    // Must not be called on the writer's own thread: a blocking queued call to the current thread
    // deadlocks.
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
}

namespace IniText {

QString storedText(const QString &path, const QString &group, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    // The "=" belongs to the prefix, so looking for "size" does not match a line "size2=5".
    const QString prefix = name + QLatin1Char('=');
    bool inGroup = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == header;
        else if (inGroup && line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace IniText
