#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class BaseEvent;
class CFeatureControl;

// The event bus: routes every BaseEvent between the main program's inbound
// handler, the controls library and the loaded plug-ins. Lives on the GUI
// thread; created on first use and never destroyed.
class EventManager : public QObject
{
    Q_OBJECT

public:
    // Frees the record copy an event carries; see send() and post().
    using ReleaseRecord = std::function<void()>;
    // Looks at, or stands in for, the inbound handler: called for every event
    // addressed to PLUGIN_ID_MAIN; returning true means handled.
    using MainEventHook = std::function<bool(BaseEvent *)>;
    // An inbound row of a module above the core (the main window's): reads
    // the payload, acts, and frees any record the event carries.
    using MainEventRow = std::function<void(BaseEvent *)>;

    static EventManager *instance();

    // Synchronous events are routed before this returns (true); the sender
    // keeps the event. Asynchronous ones are posted (false); Qt deletes them.
    bool dispatch(BaseEvent *event);

    // The main program's senders. Synchronous: routes the event and returns
    // the number of receivers that took it; with none, `release` frees the
    // record the event carries. Asynchronous: posts it, and `release` runs
    // when routing finds no receiver. The controls library takes nothing.
    int send(BaseEvent *event, const ReleaseRecord &release = {});
    void post(BaseEvent *event, const ReleaseRecord &release = {});

    void routeToControlsLibrary(BaseEvent *event);

    // The inbound handler for events addressed to the main program.
    void handleMainEvent(BaseEvent *event);
    // Whether the inbound handler acts on `code`. Only for these codes does the
    // main program count as a receiver that frees the record an event carries;
    // for any other code the sender's release frees it.
    static bool handlesMainEvent(int code);
    // Adds a row served after the core's own tables. A code already served,
    // by the core or by an earlier row, is refused with one ERROR line.
    bool addMainEventRow(int code, MainEventRow row);

    bool isFeatureEnabled(int number) const;
    void requestFeatureSwitches();
    CFeatureControl *featureControl() const { return m_featureControl; }

    // Where the main window re-applies the feature switches (its
    // updateFeatureButtons); empty until the main window registers.
    static void setFeatureButtonsUpdater(std::function<void()> updater);
    void setMainEventHook(MainEventHook hook);

signals:
    void signal_setText(QString strData1, QString strData2);

public slots:
    void slot_GetFeatureFinished();

protected:
    void customEvent(QEvent *event) override;

private:
    using MainEventAction = void (EventManager::*)(BaseEvent *event);
    // The codes the inbound handler takes, each with its action.
    static const QHash<int, MainEventAction> &mainEventActions();

    EventManager();
    int route(BaseEvent *event);
    // Frees the records of events still queued when the application goes:
    // Qt deletes those events without routing them.
    static void releaseUnroutedEvents();
    void storeUnusedFlag(BaseEvent *event);
    void showFiredPrompt(BaseEvent *event);
    void storeCloudUser(BaseEvent *event);
    void answerCloudUser(BaseEvent *event);
    void answerFeatureEnabled(BaseEvent *event);
    void applyFeatureSwitches(BaseEvent *event);
    void answerFeatureValue(BaseEvent *event);
    void unloadRequestedPlugin(BaseEvent *event);
    void loadRequestedPlugin(BaseEvent *event);
    void emitSkinChange(BaseEvent *event);
    int deliverToPlugins(BaseEvent *event);
    void refreshFeatureButtons();
    QByteArray cloudUserRecord();

    bool m_flag = false;
    QString m_cloudUser[5];
    QString m_unused;
    CFeatureControl *m_featureControl = nullptr;

    MainEventHook m_mainEventHook;
    QHash<int, MainEventRow> m_addedRows;
    int m_lastReached = 0;
    // Set while event 4233 waits for its lookup; a 4233 arriving meanwhile
    // answers what is cached.
    bool m_cloudLookupRunning = false;
    QMutex m_releaseMutex;
    QHash<const BaseEvent *, ReleaseRecord> m_pendingReleases;
};
