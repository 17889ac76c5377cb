#pragma once

#include <QMetaType>
#include <QString>

// One quick reply of a customer-service channel, an entry or a group of
// entries.
struct CstSrvQukRplyData
{
    QString quikrplyId;
    bool quikrplyIsGrp = false;
    QString quikrplyName;
    QString quikrplyCont;
    QString quikrplyPId; // the enclosing group
};

Q_DECLARE_METATYPE(CstSrvQukRplyData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int cstsrvqukrplydataMetaTypeIds[] = {
    qRegisterMetaType<CstSrvQukRplyData>("CstSrvQukRplyData"),
};
