#pragma once

#include "qcefview/qcefviewexport.h"

#include <QObject>
#include <QString>

// An event for the pages of a view: its name is the object name, its values
// are dynamic properties (int, double, string, bool) kept in the order their
// names were first set. QCefView::triggerEvent and broadcastEvent send it.
class QCEFVIEW_EXPORT QCefEvent : public QObject
{
    Q_OBJECT

public:
    QCefEvent();
    explicit QCefEvent(const char *name);
    ~QCefEvent() override;

    void setEventName(const char *name);
    void setIntProperty(const char *key, int value);
    void setDoubleProperty(const char *key, double value);
    void setStringProperty(const char *key, QString value);
    void setBoolProperty(const char *key, bool value);
};
