#pragma once

#include "iplugin.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class BaseEvent;

// A plug-in built for the benchmarks only: it answers every synchronous event
// with one fixed payload and records nothing, so that a timed query measures
// the bus and not the receiver. Built once per core plug-in file name, like
// the stand-ins, and loaded by the real plug-in manager.
//
// With TOVANE_LEAN_CONTACT_HEADS naming a folder (bench_vote_voters), the
// TalkCore one answers as the chat core does for a contact: 4157 with one
// fixed contact record (the asked jid, its head picture "<folder>/<jid>.png",
// version 1) and 4339 with false.
class LeanReceiverPlugin : public QObject, public IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.tovane.im.IPlugin/1.0")
    Q_INTERFACES(IPlugin)

public:
    LeanReceiverPlugin();

    QWidget *createWidget(QWidget *parent) override;
    QObject *eventTarget() override;
    void setEventManager(EventManager *manager) override;
    QString pluginId() override;
    void setGlobalData(AppContext *context) override;

    // What every synchronous event leaves with; the bare baseline answers alike.
    static QByteArray answer();

protected:
    void customEvent(QEvent *event) override;

private:
    bool answerContact(BaseEvent *event) const;

    const QString m_id;
    const QString m_contactHeads;
    const QByteArray m_answer;
};
