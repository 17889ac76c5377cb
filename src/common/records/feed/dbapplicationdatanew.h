#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One application of the workbench's local cache: the catalogue row, its
// account entry and its place in each my-desk list. The plug-ins build
// against this layout, so members keep their order and types; the carried
// members travel with the record and no table reads or writes them.
struct DBApplicationDataNew
{
    DBApplicationDataNew();
    DBApplicationDataNew(const DBApplicationDataNew &other);
    DBApplicationDataNew &operator=(const DBApplicationDataNew &other);
    ~DBApplicationDataNew();

    QString appcode;
    QString name;
    QString description;
    QString pcappurl; // the desktop address
    QString appicon;
    bool innerbrower = false; // opens in the built-in browser
    int carriedInt = 0;
    bool isbindservice = false;
    bool carriedFlag = false;
    QString carriedText1;
    QString sortid;
    int level = 0;
    QString carriedText2;
    QString carriedText3;
    QString parentid;
    int grouptype = 0;
    int remindversion = -1;
    int istip = 0; // 0 or 1
    int isdelete = 0; // 0 or 1
    int isshowname = 0; // 0 or 1
    int isimutable = 0; // 0 or 1
    QString appmenuname;
    QString appsubject;
    QString appcontactway;
    bool inpopular = false; // kept in (true) or removed from the popular list
    QString carriedText4;
    QString carriedText5;
    int popularindex = 0;
    int orderindex = 0;
    QString version;
    bool remind = false;
    bool infolder = false;
    QString foldername;
    int folderindex = 0;
    bool inintellect = false; // kept in (true) or removed from the intelligent list
    bool forcerecommend = false;
    int intellectindex = 0;
};

Q_DECLARE_METATYPE(DBApplicationDataNew)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dbapplicationdatanewMetaTypeIds[] = {
    qRegisterMetaType<DBApplicationDataNew>("DBApplicationDataNew"),
    qRegisterMetaType<QList<DBApplicationDataNew>>("QList<DBApplicationDataNew>"),
};
