#pragma once

#include "records/feed/voteoptionselectinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The spreadsheet of an option's voters: sheets "Sheet1", "Sheet2", ... of at
// most 4999 voters under a header row (job number, name, time of voting),
// column C 16 wide, times local as "yyyy-MM-dd hh:mm", the first sheet
// active. No voters: "Sheet1" without a header row.
class VoterWorkbook
{
public:
    static constexpr int kVotersPerSheet = 4999;
    static constexpr double kTimeColumnWidth = 16.0;

    VoterWorkbook() = delete;

    // `headers`: the three header texts. `helperPath` empty: the helper
    // beside the program. False when a sheet cannot be had or the save fails.
    static bool write(const QList<VoteOptionSelectInfo> &voters, const QStringList &headers,
                      const QString &fileName, const QString &helperPath = QString());
    static QString timeText(qint64 subTime);
};
