#include "operationstestkit.h"

#include "core/cpassportloginserver.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "modalwatcher.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "statistics/statisticslog.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace OperationsTestKit {

void addOnDemandStandins(const QStringList &except)
{
    const QString dir = PluginManager::pluginsDirectory();
    for (const QString &file : StandinBed::onDemandFiles()) {
        // A file already in the folder is left as it is, so repeated calls do no harm.
        if (except.contains(file) || QFile::exists(dir + QLatin1Char('/') + file))
            continue;
        StandinBed::copyAs(dir, file, file);
    }
}

QStringList clickIds()
{
    QFile file(StatisticsLog::failLogFilePath());
    QStringList ids;
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    QDomDocument document;
    // A missing or unparsable log gives an empty list, the same as a log without entries.
    if (!document.setContent(&file))
        return ids;
    QDomElement item = document.documentElement().firstChildElement();
    for (; !item.isNull(); item = item.nextSiblingElement())
        ids.append(item.attribute(QStringLiteral("content")));
    return ids;
}

QVariantList argsOf(const QJsonObject &event)
{
    QVariantList values;
    for (const QJsonValue &arg : event.value(QLatin1String("args")).toArray())
        values.append(arg.toObject().value(QLatin1String("value")).toVariant());
    return values;
}

QString textsOf(QWidget *widget)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('\n'));
}

void closeNextModal(QString *seen, int timeoutMs)
{
    // The watcher outlives this call, so seen must stay valid until a modal came or the time ran
    // out. As the timer's context object, a watcher deleted earlier also cancels the timeout.
    auto *watcher = new ModalWatcher(ModalWatcher::AnyModal, {});
    watcher->setAnswerAgain(true);
    watcher->setAction([watcher, seen](QWidget *modal) {
        if (seen)
            *seen = textsOf(modal);
        modal->close();
        watcher->deleteLater();
    });
    QTimer::singleShot(timeoutMs, watcher, &QObject::deleteLater);
}

Service::Service()
    : m_service(std::make_unique<FakeService>())
    , m_holder(std::make_unique<CPassportLoginServer>())
{ }

Service::~Service()
{
    m_service->stop();
}

bool Service::start(MainWindowBed &bed)
{
    // The context gets a plain pointer while m_holder keeps ownership, so this Service must live
    // as long as the context uses it.
    bed.context.setPassportLoginServer(m_holder.get());
    if (!m_service->start())
        return false;
    m_service->exportProxyEnvironment();
    m_service->trustCaCertificate();
    return true;
}

} // namespace OperationsTestKit
