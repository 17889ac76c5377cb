/*
 * Routes each event by its target id to the main program's handler, the controls library or the
 * loaded plug-ins. dispatch, send and post deliver at once or through Qt's queue; both ways end in
 * customEvent, which calls route and keeps the number of receivers. That count decides whether the
 * sender's release has to free the record an event carries. Events for the main program are looked
 * up in the action table here, then in the hub, tray and host tables, then among the rows added at
 * run time. Query actions answer by overwriting the event's payload, so the reply is read from the
 * same event after a synchronous send.
 */
#include "eventmanager.h"

#include "hosteventrows.h"
#include "hubeventrows.h"
#include "inboundpayload.h"
#include "trayeventrows.h"

#include "baseevent.h"
#include "cfeaturecontrol.h"
#include "clouduserlookup.h"
#include "log/clogmanger.h"
#include "iplugin.h"
#include "libctrlsmessageprocess.h"
#include "mainsignalsender.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/sysuidata.h"
#include "tray/mainwindowwarn.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMap>

#include <cstring>
#include <memory>

namespace {

// A function-local static is built on first use, so registering an updater does not depend on the
// order in which other statics are initialised.
std::function<void()> &featureButtonsUpdater()
{
    static std::function<void()> updater;
    return updater;
}

// GUIDs are compared exactly, case included. Inline and eight bytes at a
// time: routing compares several per event, most of them differing within
// their first characters.
bool sameId(const QString &id, const QString &other)
{
    if (id.size() != other.size())
        return false;
    const auto *idBytes = reinterpret_cast<const char *>(id.constData());
    const auto *otherBytes = reinterpret_cast<const char *>(other.constData());
    const size_t bytes = size_t(id.size()) * sizeof(QChar);
    size_t at = 0;
    // Whole words first, then the remaining bytes: an id of 38 characters has 76 bytes, so nine
    // words cover 72 and the loop below compares the last four.
    for (; at + sizeof(quint64) <= bytes; at += sizeof(quint64)) {
        quint64 idWord;
        quint64 otherWord;
        // memcpy instead of a cast pointer: string data is only sure to be aligned for a QChar,
        // and reading it through a quint64 pointer would also break the aliasing rules.
        std::memcpy(&idWord, idBytes + at, sizeof idWord);
        std::memcpy(&otherWord, otherBytes + at, sizeof otherWord);
        if (idWord != otherWord)
            return false;
    }
    for (; at < bytes; ++at) {
        if (idBytes[at] != otherBytes[at])
            return false;
    }
    return true;
}

const QString &mainId()
{
    static const QString id = QString::fromLatin1(PLUGIN_ID_MAIN);
    return id;
}

const QString &controlsLibraryId()
{
    static const QString id = QString::fromLatin1(PLUGIN_ID_LIBCTRLS);
    return id;
}

// The plug-in manager's loaded list, walked where it is for one routing.
class RoutingWalk
{
public:
    // Ties beginRoutingWalk and endRoutingWalk to a scope, so each way out of the routing loop
    // ends the walk it began.
    RoutingWalk()
    {
        const QVector<PluginManager::LoadedPlugin> &loaded
            = PluginManager::instance()->beginRoutingWalk();
        m_begin = loaded.cbegin();
        m_end = loaded.cend();
    }
    ~RoutingWalk() { PluginManager::instance()->endRoutingWalk(); }
    // A copy would call endRoutingWalk a second time for one begin.
    Q_DISABLE_COPY(RoutingWalk)

    const PluginManager::LoadedPlugin *begin() const { return m_begin; }
    const PluginManager::LoadedPlugin *end() const { return m_end; }

private:
    const PluginManager::LoadedPlugin *m_begin = nullptr;
    const PluginManager::LoadedPlugin *m_end = nullptr;
};

// Decodes just the first value of a payload. One that is too short gives false, 0 or an empty
// string or map, so callers must accept that default as input.
template<typename T> T readFirst(const QByteArray &payload)
{
    T value {};
    InboundPayload::read(payload, value);
    return value;
}

} // namespace

EventManager *EventManager::instance()
{
    // Never deleted, so the pointer still works in the post routine that runs while the
    // application object is being destroyed.
    static EventManager *manager = new EventManager;
    return manager;
}

EventManager::EventManager()
    : m_featureControl(new CFeatureControl)
{
    connect(m_featureControl, &CFeatureControl::signal_GetFeatureFinished, this,
            &EventManager::slot_GetFeatureFinished);
    // Qt runs this routine from the application object's destructor, when records of events still
    // in the queue would otherwise have no one to free them.
    qAddPostRoutine(&EventManager::releaseUnroutedEvents);
}

void EventManager::releaseUnroutedEvents()
{
    EventManager *manager = instance();
    // Nothing routes after this point; the queued events go now, unrouted.
    QCoreApplication::removePostedEvents(manager, BaseEvent::EventType);
    QHash<const BaseEvent *, ReleaseRecord> pending;
    {
        // Swapped out under the lock and run after it: the mutex is not recursive, so a release
        // that posts another event would deadlock if it ran inside this block.
        QMutexLocker lock(&manager->m_releaseMutex);
        pending.swap(manager->m_pendingReleases);
    }
    for (const ReleaseRecord &release : qAsConst(pending)) {
        if (release)
            release();
    }
}

// Follows the event's own async flag, whereas send and post overwrite it. No release is registered
// on this path, so the bus frees no record when nobody receives the event.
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
    // Copied before release runs, because a release that sends an event of its own would overwrite
    // the member and change the result returned here.
    const int reached = m_lastReached;
    if (reached == 0 && release)
        release();
    return reached;
}

void EventManager::post(BaseEvent *event, const ReleaseRecord &release)
{
    event->async = true;
    if (release) {
        // Stored before the event is posted: from another thread, the GUI thread could route and
        // delete the event before this function goes on, and customEvent would then find no
        // release.
        QMutexLocker lock(&m_releaseMutex);
        m_pendingReleases.insert(event, release);
    }
    // From here on the event belongs to Qt and may already be gone, so nothing may touch it after
    // this call.
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
}

void EventManager::customEvent(QEvent *event)
{
    // The cast below is valid only for this event type; other custom events are ignored.
    if (event->type() != BaseEvent::EventType)
        return;
    auto *e = static_cast<BaseEvent *>(event);
    // The count stays local until routing ends. If one of two receivers sends a nested event that
    // reaches nobody, the nested call leaves 0 in the member and this one then replaces it with 2.
    const int reached = route(e);
    m_lastReached = reached;
    // A synchronous event is settled by send, which reads m_lastReached and still holds the
    // release.
    if (!e->async)
        return;
    ReleaseRecord release;
    {
        // The entry is taken out even when a receiver was found. The key is only an address, which
        // a later event may reuse, and a stale entry would then free the wrong record. The lock
        // ends before the release runs.
        QMutexLocker lock(&m_releaseMutex);
        release = m_pendingReleases.take(e);
    }
    // Decided now, at routing: a plug-in loaded since the post got the record.
    if (reached == 0 && release)
        release();
}

// Returns how many receivers count as having taken the event's record; 0 makes a release given to
// send or post run.
int EventManager::route(BaseEvent *e)
{
    // Most targets are plug-ins: their first characters already differ.
    static const quint64 mainPrefix = PluginManager::idPrefix(mainId());
    static const quint64 controlsLibraryPrefix = PluginManager::idPrefix(controlsLibraryId());
    // The prefix only rules ids out quickly. Equal prefixes do not prove equal ids, so sameId
    // makes the final decision.
    const quint64 targetPrefix = PluginManager::idPrefix(e->target);
    if (targetPrefix == mainPrefix && sameId(e->target, mainId())) {
        // A hook that handles the event stands in for the handler, records included.
        if (m_mainEventHook && m_mainEventHook(e))
            return 1;
        handleMainEvent(e);
        return handlesMainEvent(e->code) ? 1 : 0;
    }
    if (targetPrefix == controlsLibraryPrefix && sameId(e->target, controlsLibraryId())) {
        routeToControlsLibrary(e);
        // Zero although the event was delivered, so the record stays the sender's to release.
        return 0;
    }
    return deliverToPlugins(e);
}

// Delivers to the plug-ins that match and returns their number. With an empty target and three
// loaded plug-ins, one of them the source, the result is 2 if both others have an event target.
int EventManager::deliverToPlugins(BaseEvent *e)
{
    // Each id is the one its plug-in reported when it was bound. A receiver may
    // load a plug-in while it handles the event: the walk goes on over the
    // list it began with, which the manager keeps until the walk ends.
    const RoutingWalk plugins;
    const bool toEveryPlugin = e->target.isEmpty();
    const quint64 targetPrefix = PluginManager::idPrefix(e->target);
    const quint64 sourcePrefix = PluginManager::idPrefix(e->source);
    int reached = 0;
    for (const PluginManager::LoadedPlugin &loaded : plugins) {
        IPlugin *plugin = loaded.plugin;
        if (!plugin) {
            IMLOG_WARN << "lists.at(i) is null";
            continue;
        }
        if (!toEveryPlugin && (loaded.idPrefix != targetPrefix || !sameId(loaded.id, e->target)))
            continue;
        // This also holds for a named target: a plug-in that addresses itself receives nothing,
        // and the event counts as reaching nobody.
        if (loaded.idPrefix == sourcePrefix && sameId(loaded.id, e->source))
            continue;
        QObject *receiver = plugin->eventTarget();
        if (!receiver)
            continue;
        // Counted when the event is handed over, so a posted clone counts before its receiver has
        // handled it.
        ++reached;
        // Qt deletes a posted event after delivery, so each receiver needs its own clone.
        // Synchronous receivers share one event: a payload written by one is seen by the next and
        // by the sender.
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
    // Only the clone is handed to Qt's queue; the original stays with its present owner, which may
    // delete it before the clone is delivered.
    if (event->async)
        QCoreApplication::postEvent(receiver, event->clone(), Qt::NormalEventPriority);
    else
        QCoreApplication::sendEvent(receiver, event);
}

const QHash<int, EventManager::MainEventAction> &EventManager::mainEventActions()
{
    static const QHash<int, MainEventAction> actions {
        { 4203, &EventManager::showFiredPrompt },
        { 4222, &EventManager::storeUnusedFlag },
        { 4223, &EventManager::storeCloudUser },
        { 4233, &EventManager::answerCloudUser },
        { 4522, &EventManager::emitSkinChange },
        { 4599, &EventManager::answerFeatureEnabled },
        { 4600, &EventManager::applyFeatureSwitches },
        { 4650, &EventManager::answerFeatureValue },
        { 5118, &EventManager::unloadRequestedPlugin },
        { 5119, &EventManager::loadRequestedPlugin },
    };
    return actions;
}

// Has to cover the same tables as handleMainEvent. A table searched there but missing here would
// make route return 0, and the sender's release would free a record its row had already freed.
bool EventManager::handlesMainEvent(int code)
{
    return mainEventActions().contains(code) || HubEventRows::rows().contains(code)
           || TrayEventRows::rows().contains(code) || HostEventRows::rows().contains(code)
           || instance()->m_addedRows.contains(code);
}

bool EventManager::addMainEventRow(int code, MainEventRow row)
{
    // Refusing a served code keeps an added row from being silently hidden, since handleMainEvent
    // searches the added rows last.
    if (handlesMainEvent(code)) {
        IMLOG_ERROR << "inbound row " << code << " refused: the code is already served";
        return false;
    }
    // Calling an empty std::function throws, so an empty row is turned away before it can be found
    // by an event.
    if (!row)
        return false;
    m_addedRows.insert(code, std::move(row));
    return true;
}

void EventManager::handleMainEvent(BaseEvent *event)
{
    if (!event) {
        IMLOG_WARN << "temp is null";
        return;
    }
    // Matters to direct callers: an empty target is accepted here, while route passes such events
    // to the plug-ins only.
    if (!event->target.isEmpty() && event->target != QLatin1String(PLUGIN_ID_MAIN))
        return;
    // value() gives a null pointer for a code that is not in the table, which lets the search go
    // on to the other tables.
    const MainEventAction action = mainEventActions().value(event->code);
    if (action) {
        (this->*action)(event);
        return;
    }
    // The first table that has the code wins and later ones are not asked. A code found nowhere is
    // ignored without a log line.
    if (const HubEventRows::Row row = HubEventRows::rows().value(event->code))
        row(event);
    else if (const TrayEventRows::Row row = TrayEventRows::rows().value(event->code))
        row(event);
    else if (const HostEventRows::Row row = HostEventRows::rows().value(event->code))
        row(event);
    else if (const auto added = m_addedRows.constFind(event->code); added != m_addedRows.cend())
        added.value()(event);
}

void EventManager::showFiredPrompt(BaseEvent *event)
{
    QDataStream in(event->payload);
    QString contactId;
    bool flag = false;
    in >> contactId >> flag;
    // A short or garbled payload names no contact: nothing to offer to delete.
    if (in.status() != QDataStream::Ok || contactId.isEmpty())
        return;
    MainWindowWarn::instance()->showFiredPrompt(contactId, flag);
}

void EventManager::storeUnusedFlag(BaseEvent *event)
{
    m_flag = readFirst<bool>(event->payload);
}

// Replaces all five cached strings in stream order. After a short payload the missing ones become
// empty instead of keeping their old text; an empty fifth string makes the next 4233 run the
// lookup again.
void EventManager::storeCloudUser(BaseEvent *event)
{
    QDataStream in(event->payload);
    for (QString &field : m_cloudUser)
        in >> field;
}

void EventManager::answerCloudUser(BaseEvent *event)
{
    event->payload = cloudUserRecord();
}

void EventManager::answerFeatureEnabled(BaseEvent *event)
{
    // The number is decoded before the reply replaces it in the same payload. A short request asks
    // about number 0.
    event->payload = InboundPayload::write(
        CFeatureControl::isFeatureEnabled(readFirst<qint32>(event->payload)));
}

void EventManager::applyFeatureSwitches(BaseEvent *event)
{
    // Stored before the refresh, so that an updater reading the switches sees the new ones.
    CFeatureControl::setFeatureSwitches(readFirst<QMap<QString, QString>>(event->payload));
    refreshFeatureButtons();
}

void EventManager::answerFeatureValue(BaseEvent *event)
{
    event->payload = InboundPayload::write(
        CFeatureControl::getFeatureValue(readFirst<qint32>(event->payload)));
}

void EventManager::unloadRequestedPlugin(BaseEvent *event)
{
    const QString guid = readFirst<QString>(event->payload);
    if (PluginManager::instance()->isLoaded(guid))
        PluginManager::instance()->unloadPlugin(guid);
}

void EventManager::loadRequestedPlugin(BaseEvent *event)
{
    PluginManager::instance()->loadOnDemand(readFirst<QString>(event->payload));
}

// The record is the sender's heap copy for the main program; it goes here.
void EventManager::emitSkinChange(BaseEvent *event)
{
    // The record is freed when this function returns, after the signal has been emitted. A short
    // payload reads as address 0, which gives a null pointer and no signal.
    const auto skindata = InboundPayload::takeRecord<SysUIData>(readFirst<qint64>(event->payload));
    if (skindata)
        MainSignalSender::instance()->emitSkinChange(*skindata);
}

// Only the fifth string tells whether the cache is filled. A failed query leaves the cache as it
// was, and the next request tries again; the reply always holds five strings, empty or not.
QByteArray EventManager::cloudUserRecord()
{
    // The lookup spins a local event loop: a 4233 delivered meanwhile answers
    // the cached strings instead of starting a second lookup.
    if (m_cloudUser[4].isEmpty() && !m_cloudLookupRunning) {
        m_cloudLookupRunning = true;
        QStringList found;
        if (CloudUserLookup::queryUser(&found)) {
            // value(i) gives an empty string past the end of the list, so a result of three
            // strings fills the first three and clears the last two.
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

// Shared by a finished fetch and event 4600. Until an updater is registered, a refresh does
// nothing.
void EventManager::refreshFeatureButtons()
{
    if (featureButtonsUpdater())
        featureButtonsUpdater()();
}
