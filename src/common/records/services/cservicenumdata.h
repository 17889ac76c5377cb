#pragma once

#include "records/services/cschanneldata.h"
#include "records/services/servicemenuitem.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace Json {
class Value;
}

// A service number: an account that publishes messages and a menu, and may
// open a customer-service channel. Crosses the plug-in boundary by address, so
// the member order is fixed.
//
// The readers fill the record from the service's JSON; a value of a type its
// member cannot take reads as empty text, 0 or false, and a value that is no
// object changes nothing.
class CServiceNumData
{
public:
    // Sets the icon name and the local path of its picture: the service
    // picture for an empty name, else the head picture of that name.
    void setServiceIcon(const QString &name);
    // One service number object, its menu and its channel.
    void readJson(const Json::Value &service);
    // The channel object: a complete channel replaces the one held.
    void readChannelJson(const Json::Value &channel);
    // Stored menu text; text that is no JSON changes nothing.
    void parseMenu(const QString &text);
    // Appends the named entries of a menu array.
    void readMenuArray(const Json::Value &list);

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

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int cservicenumdataMetaTypeIds[] = {
    qRegisterMetaType<QList<CServiceNumData>>("QList<CServiceNumData>"),
};
