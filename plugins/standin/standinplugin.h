#pragma once

#include "iplugin.h"
#include "standindecode.h"
#include "standinfixture.h"
#include "standinprobe.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class StandinFileTransfer;
class StandinLogin;
class StandinSettingsWindow;
class QTimer;
class StandinVoteStrip;
class QWidget;

// A stand-in for one outside plug-in, built once per plug-in file name. It
// answers synchronous events from the fixture (an unanswered one leaves with
// an empty payload), frees the records it receives by the ownership rules and
// records every event. It reaches the bus and the context only through the
// pointers binding gives it.
class StandinPlugin : public QObject, public IPlugin, public StandinProbe
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.tovane.im.IPlugin/1.0")
    Q_INTERFACES(IPlugin StandinProbe)

public:
    StandinPlugin();
    ~StandinPlugin() override;

    QWidget *createWidget(QWidget *parent) override;
    QObject *eventTarget() override;
    void setEventManager(EventManager *manager) override;
    QString pluginId() override;
    void setGlobalData(AppContext *context) override;

    QString standinName() const override;
    QStringList bindingSteps() const override { return m_bindingSteps; }
    AppContext *boundContext() const override { return m_context; }
    QObject *boundBus() const override { return m_bus; }
    QList<QJsonObject> receivedEvents() const override;
    void clearReceivedEvents() override;
    bool sendAs(BaseEvent *event) override;
    void postAs(BaseEvent *event) override;
    bool setReply(int code, const QJsonObject &reply) override;

signals:
    void eventRecorded(const QJsonObject &event);

protected:
    void customEvent(QEvent *event) override;

private:
    void record(const QJsonObject &event);
    // TalkPanel's panel: an emoticon button and the last emoticon received.
    QWidget *makeChatPanel(QWidget *parent);
    QWidget *makeFeedPanel(QWidget *parent);
    StandinVoteStrip *makeVoteStrip(int launchCode, bool withCentre, QWidget *panel);
    void noteBindingStep(const QString &step);
    // SignInPanel: the login request's action, shown after the request has
    // returned (4179 arrives before the event loop runs).
    void noteLoginRequest(const BaseEvent &event);
    void showLoginWindow(const QString &action);
    void noteSettingsRequest(const BaseEvent &event);
    // "trustCertificate": the dev service's CA, trusted by this process.
    void trustFixtureCertificate();
    // Posts one event from this stand-in to the main program.
    void postToMain(int code, const QByteArray &payload);
    // The push feed: asks for this stand-in's due pushes and posts each.
    void startPushFeed();
    void pollPushFeed();
    void postPushes(const QByteArray &reply);

    const QString m_name;
    StandinFixture m_fixture;
    QObject *m_bus = nullptr;
    AppContext *m_context = nullptr;
    QStringList m_bindingSteps;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_loginWindow;
    QPointer<StandinSettingsWindow> m_settingsWindow;
    // SignInPanel with a "login" section: the login window that logs in.
    StandinLogin *m_login = nullptr;
    // SlabCore: the file plug-in's downloads.
    StandinFileTransfer *m_fileTransfer = nullptr;
    mutable QMutex m_mutex;
    QList<QJsonObject> m_received;
    // Record replies the plug-in keeps by the query contract: freed here.
    QList<StandinDecode::RecordRef> m_keptRecords;
    QNetworkAccessManager *m_feedNetwork = nullptr;
    QTimer *m_feedTimer = nullptr;
    bool m_feedAsking = false;
    bool m_feedUnreachableNoted = false;
};
