#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// One recorded click of the main window: a random id, the moment in ms since
// the epoch as decimal text, and the module id ("2_1_1").
struct StatisticsLogInfo
{
    QString id;
    QString time;
    QString content;
};

using StatisticsLogBatch = QMap<QString, StatisticsLogInfo>;

Q_DECLARE_METATYPE(StatisticsLogInfo)
