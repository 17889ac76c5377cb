#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One to-do item of the workflow service.
struct MyUpcomingItem
{
    QString time; // as the service writes it
    QString title;
    QString pcUrl; // opened by the desktop client
    QString processId; // the approval process
    QString id;
    QList<QStringList> contentList; // summary lines: label and value each
};

// One page of the user's to-do items.
struct MyUpcomingData
{
    int pageCount = 0;
    int pageNumber = 0;
    bool isLastPage = false;
    QList<MyUpcomingItem> dataList; // in reply order
};

Q_DECLARE_METATYPE(MyUpcomingData)
