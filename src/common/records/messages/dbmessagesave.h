#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

// One row of a message table. Columns whose meaning depends on message_type
// (extension1 to extension3 and, for some types, videoRotate) land in the
// typeText and typeValue members by type.
struct DBMessageSave
{
    DBMessageSave();
    DBMessageSave(const DBMessageSave &other);
    DBMessageSave &operator=(const DBMessageSave &other);
    ~DBMessageSave();

    QString message_flag;
    QString jid;
    QString unique_jid;
    QString content;
    QString true_content;
    QString sender;
    QString time;
    QString ztime;
    QString title_color;
    QString id;
    int message_type = 0;
    QString typeText1;
    QString typeText2;
    QString typeText3;
    QString typeText4;
    QString atlistAlt; // atlist of a message_type 4 row
    QString typeText5;
    QString typeText6;
    QString typeText7;
    QString typeText8;
    QString typeText9;
    QString typeText10;
    QString typeText11;
    QString typeText12;
    QString messageid;
    QString receivetime;
    QString typeText13;
    QString typeText14;
    int readed = 0;
    QString videoRotate;
    QString senderJid;
    QString typeText15;
    QString msgStatus;
    QString burnFlag;
    QString atlist;
    QString sequenceId;
    int typeValue1 = 0;
    QString typeText16;
    int typeValue2 = 0;
    QString typeText17;
    QString typeText18;
    QString typeText19;
    QString typeText20;
    int typeValue3 = 0;
    int typeValue4 = 0;
    QString picSubDir;
    bool bIsSecurity = false;
    QString rowText;
};

Q_DECLARE_METATYPE(DBMessageSave)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dbmessagesaveMetaTypeIds[] = {
    qRegisterMetaType<DBMessageSave>("DBMessageSave"),
    qRegisterMetaType<QList<DBMessageSave>>("QList<DBMessageSave>"),
    qRegisterMetaType<QVector<DBMessageSave>>("QVector<DBMessageSave>"),
};
