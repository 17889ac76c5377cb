#pragma once

#include <QList>
#include <QString>

// One entry of a service number's menu tree; leaves carry the action.
class ServiceMenuItem
{
public:
    QString name;
    bool leaf = false;
    int type = 0;
    QString value;
    QString pcLink;
    QString moLink;
    QList<ServiceMenuItem> children;
};
