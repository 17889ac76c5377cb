#pragma once

#include "cschanneldata.h"
#include "servicemenuitem.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A service number: an account that publishes messages and a menu, and may
// open a customer-service channel. Crosses the plug-in boundary by address, so
// the member order is fixed.
class CServiceNumData
{
public:
    QString servicecode;
    QString name;
    QString description;
    QString serviceicon;
    QString photoPath;
    int subtype = 0;
    bool issub = false;
    bool isInteractive = false;
    QString subject;
    QString contactWay;
    QString companyCode;
    QList<ServiceMenuItem> menuItems;
    QString menu;
    bool isFold = false;
    bool serviceFlag = false;
    int status = 0;
    CSChannelData channel;
    QString version = QStringLiteral("-1");
    QString namePY;
    bool isOpenWaterMark = false;
};

Q_DECLARE_METATYPE(CServiceNumData)
