#include "standinplugin.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "pluginids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>

StandinPlugin::StandinPlugin()
    : m_name(QStringLiteral(STANDIN_NAME))
    , m_fixture(StandinFixture::load(m_name))
{ }

StandinPlugin::~StandinPlugin()
{
    for (const StandinDecode::RecordRef &kept : qAsConst(m_keptRecords))
        kept.kind->destroy(reinterpret_cast<void *>(quintptr(kept.address)));
    // A window that took the panel deletes it; an untaken one is ours.
    if (m_panel && !m_panel->parent())
        delete m_panel.data();
}

QWidget *StandinPlugin::createWidget(QWidget *parent)
{
    if (!m_panel) {
        auto *label = new QLabel(m_name, parent);
        label->setObjectName(m_name + QStringLiteral("Panel"));
        label->setAlignment(Qt::AlignCenter);
        m_panel = label;
    }
    return m_panel;
}

QObject *StandinPlugin::eventTarget()
{
    return this;
}

void StandinPlugin::setEventManager(EventManager *manager)
{
    noteBindingStep(QStringLiteral("setEventManager"));
    m_bus = manager;
}

QString StandinPlugin::pluginId()
{
    noteBindingStep(QStringLiteral("pluginId"));
    const QString overridden = m_fixture.pluginId();
    return overridden.isEmpty() ? QString::fromLatin1(STANDIN_GUID) : overridden;
}

void StandinPlugin::setGlobalData(AppContext *context)
{
    noteBindingStep(QStringLiteral("setGlobalData"));
    m_context = context;
}

void StandinPlugin::noteBindingStep(const QString &step)
{
    if (!m_bindingSteps.contains(step))
        m_bindingSteps.append(step);
}

QString StandinPlugin::standinName() const
{
    return m_name;
}

QList<QJsonObject> StandinPlugin::receivedEvents() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void StandinPlugin::clearReceivedEvents()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

bool StandinPlugin::sendAs(BaseEvent *event)
{
    return m_bus && QCoreApplication::sendEvent(m_bus, event);
}

void StandinPlugin::postAs(BaseEvent *event)
{
    if (m_bus)
        QCoreApplication::postEvent(m_bus, event);
    else
        delete event;
}

void StandinPlugin::customEvent(QEvent *event)
{
    if (event->type() != BaseEvent::EventType)
        return;
    auto *e = static_cast<BaseEvent *>(event);
    QList<StandinDecode::RecordRef> records;
    QJsonObject json = StandinDecode::describeEvent(*e, &records);
    json.insert(QStringLiteral("receiver"), m_name);

    const StandinDecode::CodeSignature *signature = StandinDecode::signatureOf(e->code, false);
    json.insert(QStringLiteral("freed"), StandinDecode::freeReceived(signature, records));

    const bool silent = m_fixture.isSilent(e->code);
    if (silent)
        json.insert(QStringLiteral("silent"), true);
    if (!e->async && !silent) {
        // Never leave the request behind: an unanswered query gets an empty payload.
        qint64 replyRecord = 0;
        e->payload
            = m_fixture.hasReply(e->code) ? m_fixture.reply(e->code, &replyRecord) : QByteArray();
        json.insert(QStringLiteral("reply"), QString::fromLatin1(e->payload.toHex()));
        if (replyRecord && signature && signature->replyKept) {
            const QString type = m_fixture.replyRecordType(e->code);
            m_keptRecords.append({ StandinDecode::recordKind(type), replyRecord });
        }
    }
    record(json);
}

void StandinPlugin::record(const QJsonObject &event)
{
    {
        QMutexLocker lock(&m_mutex);
        m_received.append(event);
    }
    const QString directory = qEnvironmentVariable("TOVANE_STANDIN_RECORD");
    if (!directory.isEmpty()) {
        QFile file(QDir(directory).filePath(m_name + QStringLiteral(".jsonl")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
    }
    emit eventRecorded(event);
}
