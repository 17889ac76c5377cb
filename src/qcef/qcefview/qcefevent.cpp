/*
 * Keeps an event's name and values in QObject itself, so setting a key again replaces its value
 * and leaves its place in the order.
 */
#include "qcefview/qcefevent.h"

QCefEvent::QCefEvent() = default;

QCefEvent::QCefEvent(const char *name)
{
    setEventName(name);
}

QCefEvent::~QCefEvent() = default;

void QCefEvent::setEventName(const char *name)
{
    // A null name gives an empty one.
    setObjectName(QString::fromUtf8(name));
}

void QCefEvent::setIntProperty(const char *key, int value)
{
    setProperty(key, value);
}

void QCefEvent::setDoubleProperty(const char *key, double value)
{
    setProperty(key, value);
}

void QCefEvent::setStringProperty(const char *key, QString value)
{
    setProperty(key, value);
}

void QCefEvent::setBoolProperty(const char *key, bool value)
{
    setProperty(key, value);
}
