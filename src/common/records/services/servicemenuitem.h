#pragma once

#include <QList>
#include <QString>

namespace Json {
class Value;
}

// One entry of a service number's menu tree; leaves carry the action.
class ServiceMenuItem
{
public:
    // Fills the entry from one menu object: a leaf its action, any other
    // entry its named children. A value that is no object changes nothing.
    void readJson(const Json::Value &item);

    QString name;
    bool leaf = false;
    int type = 0;
    QString value;
    QString pcLink;
    QString moLink;
    QList<ServiceMenuItem> children;
};
