#pragma once

#include <QString>
#include <QtPlugin>

class AppContext;
class EventManager;
class QObject;
class QWidget;

// The interface every plug-in's root object implements. The order of the
// virtual operations is part of the contract with the plug-ins: the unused
// operations keep their places so that setGlobalData stays last.
class IPlugin
{
public:
    virtual ~IPlugin() = default;
    // Not called by the main program.
    virtual void reserved1() { }
    // The plug-in's panel; the main window embeds it, passing a null parent.
    virtual QWidget *createWidget(QWidget *parent) = 0;
    // The object that receives the plug-in's BaseEvents.
    virtual QObject *eventTarget() = 0;
    virtual void setEventManager(EventManager *manager) = 0;
    virtual QString pluginId() = 0;
    // Not called by the main program.
    virtual void reserved6() { }
    virtual void reserved7() { }
    virtual void reserved8() { }
    virtual void setGlobalData(AppContext *context) = 0;
};

#define TOVANE_IPLUGIN_IID "com.tovane.im.IPlugin/1.0"
Q_DECLARE_INTERFACE(IPlugin, TOVANE_IPLUGIN_IID)
