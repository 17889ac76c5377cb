#include "busrecorder.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "iplugin.h"
#include "pluginmanager.h"
#include "standindecode.h"
#include "standinprobe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

BusRecorder::BusRecorder(QObject *parent)
    : QObject(parent)
{ }

BusRecorder::~BusRecorder()
{
    // Only a recorder that set the hook clears it, so one that merely followed plugins leaves the
    // hook alone.
    if (m_watchingMain)
        EventManager::instance()->setMainEventHook({});
}

void BusRecorder::watchPlugins()
{
    for (IPlugin *plugin : PluginManager::instance()->getPlugins()) {
        if (auto *root = dynamic_cast<QObject *>(plugin))
            watch(root);
    }
}

void BusRecorder::watch(QObject *standinRoot)
{
    // A second connection would record each event twice, so a root already followed is passed
    // over; this lets watchPlugins() run again after more plugins were loaded.
    if (!standinRoot || m_watched.contains(standinRoot)
        || !qobject_cast<StandinProbe *>(standinRoot))
        return;
    m_watched.append(standinRoot);
    // Direct: a synchronous delivery is recorded before the sender goes on.
    connect(standinRoot, SIGNAL(eventRecorded(QJsonObject)), this, SLOT(take(QJsonObject)),
            Qt::DirectConnection);
    // A later plugin may be created at the same address and would otherwise pass for one already
    // followed.
    connect(standinRoot, &QObject::destroyed, this,
            [this, standinRoot] { m_watched.removeAll(standinRoot); });
}

void BusRecorder::watchMain(bool standIn)
{
    m_watchingMain = true;
    EventManager::instance()->setMainEventHook([this, standIn](BaseEvent *event) {
        QJsonObject json = StandinDecode::describeEvent(*event);
        json.insert(QStringLiteral("receiver"), QStringLiteral("Main"));
        take(json);
        return standIn;
    });
}

void BusRecorder::standInForMain(const QList<int> &passOn)
{
    m_watchingMain = true;
    EventManager::instance()->setMainEventHook([this, passOn](BaseEvent *event) {
        QList<StandinDecode::RecordRef> records;
        QJsonObject json = StandinDecode::describeEvent(*event, &records);
        json.insert(QStringLiteral("receiver"), QStringLiteral("Main"));
        const bool handOn = passOn.contains(event->code);
        // Freeing comes after describeEvent(), which reads the event and collects the records to
        // free. A code that is passed on gets an empty list, since the real handler still needs
        // its records.
        json.insert(QStringLiteral("freed"),
                    handOn ? QJsonArray()
                           : StandinDecode::freeReceived(
                               StandinDecode::signatureOf(event->code, true), records));
        // Recorded before the handler runs, so events the handler causes in turn come later in the
        // list.
        take(json);
        if (handOn) {
            EventManager::instance()->handleMainEvent(event);
            watchPlugins();
        }
        return true;
    });
}

QList<QJsonObject> BusRecorder::eventsFor(const QString &receiver) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &event : m_events) {
        if (event.value(QLatin1String("receiver")).toString() == receiver)
            found.append(event);
    }
    return found;
}

QStringList BusRecorder::receivers() const
{
    QStringList names;
    for (const QJsonObject &event : m_events)
        names.append(event.value(QLatin1String("receiver")).toString());
    return names;
}

bool BusRecorder::waitForCount(int count, int timeoutMs)
{
    QSignalSpy spy(this, &BusRecorder::recorded);
    while (m_events.size() < count) {
        // Each wait gets the full time again: with 5000 ms and three events missing, the call can
        // take nearly 15 seconds before it gives up.
        if (!spy.wait(timeoutMs))
            return m_events.size() >= count;
    }
    return true;
}

QList<QJsonObject> BusRecorder::readRecordFile(const QString &path)
{
    QList<QJsonObject> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            events.append(document.object());
    }
    return events;
}

void BusRecorder::take(const QJsonObject &event)
{
    // Stored before the signal, so that whoever is woken by it already sees the new count.
    m_events.append(event);
    emit recorded(event);
}
