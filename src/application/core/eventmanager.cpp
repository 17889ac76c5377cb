#include "eventmanager.h"

#include "baseevent.h"
#include "cfeaturecontrol.h"
#include "clouduserlookup.h"
#include "log/clogmanger.h"
#include "iplugin.h"
#include "libctrlsmessageprocess.h"
#include "pluginids.h"
#include "pluginmanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMap>

namespace {

std::function<void()> &featureButtonsUpdater()
{
    static std::function<void()> updater;
    return updater;
}

template<typename T> T readFirst(const QByteArray &payload)
{
    QDataStream in(payload);
    T value {};
    in >> value;
    return value;
}

template<typename T> QByteArray reply(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

EventManager *EventManager::instance()
{
    static EventManager *manager = new EventManager;
    return manager;
}

EventManager::EventManager()
    : m_featureControl(new CFeatureControl)
{
    connect(m_featureControl, &CFeatureControl::signal_GetFeatureFinished, this,
            &EventManager::slot_GetFeatureFinished);
}

bool EventManager::dispatch(BaseEvent *event)
{
    if (!event->async)
        return QCoreApplication::sendEvent(this, event);
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
    return false;
}

int EventManager::send(BaseEvent *event, const ReleaseRecord &release)
{
    event->async = false;
    // customEvent leaves its count here last, after any routing nested in it.
    m_lastReached = 0;
    QCoreApplication::sendEvent(this, event);
    const int reached = m_lastReached;
    if (reached == 0 && release)
        release();
    return reached;
}

void EventManager::post(BaseEvent *event, const ReleaseRecord &release)
{
    event->async = true;
    if (release) {
        QMutexLocker lock(&m_releaseMutex);
        m_pendingReleases.insert(event, release);
    }
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
}

void EventManager::customEvent(QEvent *event)
{
    if (event->type() != BaseEvent::EventType)
        return;
    auto *e = static_cast<BaseEvent *>(event);
    const int reached = route(e);
    m_lastReached = reached;
    if (!e->async)
        return;
    ReleaseRecord release;
    {
        QMutexLocker lock(&m_releaseMutex);
        release = m_pendingReleases.take(e);
    }
    // Decided now, at routing: a plug-in loaded since the post got the record.
    if (reached == 0 && release)
        release();
}

int EventManager::route(BaseEvent *e)
{
    if (e->target == QLatin1String(PLUGIN_ID_MAIN)) {
        if (!m_mainEventHook || !m_mainEventHook(e))
            handleMainEvent(e);
        return 1;
    }
    if (e->target == QLatin1String(PLUGIN_ID_LIBCTRLS)) {
        routeToControlsLibrary(e);
        return 0;
    }
    return deliverToPlugins(e);
}

int EventManager::deliverToPlugins(BaseEvent *e)
{
    // A copy of the list: a receiver may load a plug-in while it handles the event.
    const QList<IPlugin *> plugins = PluginManager::instance()->getPlugins();
    int reached = 0;
    for (int i = 0; i < plugins.size(); ++i) {
        IPlugin *plugin = plugins.at(i);
        if (!plugin) {
            IMLOG_WARN << "lists.at(i) is null";
            continue;
        }
        const QString id = plugin->pluginId();
        if (!(e->target.isEmpty() || id == e->target) || id == e->source)
            continue;
        QObject *receiver = plugin->eventTarget();
        if (!receiver)
            continue;
        ++reached;
        if (e->async)
            QCoreApplication::postEvent(receiver, e->clone(), Qt::NormalEventPriority);
        else
            QCoreApplication::sendEvent(receiver, e);
    }
    return reached;
}

void EventManager::routeToControlsLibrary(BaseEvent *event)
{
    QObject *receiver = LibCtrlsMessageProcess::instance();
    if (event->async)
        QCoreApplication::postEvent(receiver, event->clone(), Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(receiver, event);
}

void EventManager::handleMainEvent(BaseEvent *event)
{
    if (!event) {
        IMLOG_WARN << "temp is null";
        return;
    }
    if (!event->target.isEmpty() && event->target != QLatin1String(PLUGIN_ID_MAIN))
        return;

    switch (event->code) {
    case 4222:
        m_flag = readFirst<bool>(event->payload);
        break;
    case 4223: {
        QDataStream in(event->payload);
        for (QString &field : m_cloudUser)
            in >> field;
        break;
    }
    case 4233:
        event->payload = cloudUserRecord();
        break;
    case 4599:
        event->payload
            = reply(CFeatureControl::isFeatureEnabled(readFirst<qint32>(event->payload)));
        break;
    case 4600:
        CFeatureControl::setFeatureSwitches(readFirst<QMap<QString, QString>>(event->payload));
        refreshFeatureButtons();
        break;
    case 4650:
        event->payload = reply(CFeatureControl::getFeatureValue(readFirst<qint32>(event->payload)));
        break;
    case 5118: {
        const QString guid = readFirst<QString>(event->payload);
        if (PluginManager::instance()->isLoaded(guid))
            PluginManager::instance()->unloadPlugin(guid);
        break;
    }
    case 5119:
        PluginManager::instance()->loadOnDemand(readFirst<QString>(event->payload));
        break;
    default:
        break;
    }
}

QByteArray EventManager::cloudUserRecord()
{
    // The lookup spins a local event loop: a 4233 delivered meanwhile answers
    // the cached strings instead of starting a second lookup.
    if (m_cloudUser[4].isEmpty() && !m_cloudLookupRunning) {
        m_cloudLookupRunning = true;
        QStringList found;
        if (CloudUserLookup::queryUser(&found)) {
            for (int i = 0; i < 5; ++i)
                m_cloudUser[i] = found.value(i);
        }
        m_cloudLookupRunning = false;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString &field : m_cloudUser)
        out << field;
    return bytes;
}

bool EventManager::isFeatureEnabled(int number) const
{
    return CFeatureControl::isFeatureEnabled(number);
}

void EventManager::requestFeatureSwitches()
{
    m_featureControl->requestFeatureList();
}

void EventManager::setFeatureButtonsUpdater(std::function<void()> updater)
{
    featureButtonsUpdater() = std::move(updater);
}

void EventManager::setMainEventHook(MainEventHook hook)
{
    m_mainEventHook = std::move(hook);
}

void EventManager::slot_GetFeatureFinished()
{
    refreshFeatureButtons();
}

void EventManager::refreshFeatureButtons()
{
    if (featureButtonsUpdater())
        featureButtonsUpdater()();
}
