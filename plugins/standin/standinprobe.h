#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QtPlugin>

class AppContext;
class BaseEvent;
class QObject;

// What a test reaches on a stand-in's root object: the events it received, in
// order (as StandinDecode::describeEvent writes them, with "freed" record
// addresses), and sending as that plug-in. The root object also emits
// eventRecorded(QJsonObject) for each event it received.
class StandinProbe
{
public:
    virtual ~StandinProbe() = default;
    virtual QString standinName() const = 0;
    // The binding calls in the order they first came ("setGlobalData",
    // "setEventManager", "pluginId") and what binding handed over.
    virtual QStringList bindingSteps() const = 0;
    virtual AppContext *boundContext() const = 0;
    virtual QObject *boundBus() const = 0;
    virtual QList<QJsonObject> receivedEvents() const = 0;
    virtual void clearReceivedEvents() = 0;
    // Delivers `event` synchronously to the bus as this plug-in; the caller
    // keeps the event. Must run on the GUI thread.
    virtual bool sendAs(BaseEvent *event) = 0;
    // Posts `event` to the bus as this plug-in; Qt takes it. Any thread.
    virtual void postAs(BaseEvent *event) = 0;
    // Replaces the fixture's reply to `code` from now on (an empty object:
    // no reply); false, and nothing changed, for a malformed reply. Must run
    // on the GUI thread.
    virtual bool setReply(int code, const QJsonObject &reply) = 0;
};

#define TOVANE_STANDINPROBE_IID "com.tovane.im.StandinProbe/1.0"
Q_DECLARE_INTERFACE(StandinProbe, TOVANE_STANDINPROBE_IID)
