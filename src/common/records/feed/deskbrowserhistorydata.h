#pragma once

#include <QMetaType>
#include <QString>

// One row of the workbench's browsing history.
struct DeskBrowserHistoryData
{
    QString browerUrl;
    QString browerTitle;
    QString browerDate;
};

Q_DECLARE_METATYPE(DeskBrowserHistoryData)
