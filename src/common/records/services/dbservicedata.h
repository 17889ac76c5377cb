#pragma once

#include <QMetaType>
#include <QString>

// One row of the service-number tables ("servicenumber",
// "localservicenumber"); members carry the columns' names. The order is the
// record's own: subject, contactWay and menu follow isInteractive here, while
// the tables hold menu first.
struct DBServiceData
{
    QString servicecode;
    QString name;
    QString description;
    QString serviceicon;
    int subtype = 0;
    bool issub = false;
    bool isInteractive = false;
    QString subject;
    QString contactWay;
    QString menu;
    bool isFold = false;
    QString channelId;
    QString version = QStringLiteral("-1");
    QString namePY;
    bool isOpenWaterMark = false;
    QString companyCode;
};

Q_DECLARE_METATYPE(DBServiceData)

// Known to the metatype system under this name before main, so queued
// signals carry it across threads.
[[maybe_unused]] static const int dbservicedataMetaTypeIds[] = {
    qRegisterMetaType<DBServiceData>("DBServiceData"),
};
