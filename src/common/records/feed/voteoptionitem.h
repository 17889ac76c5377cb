#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One option of a poll.
struct VoteOptionItem
{
    QString title;
    QString objectId; // the option's picture
    QString optionId;
    int selectNum = 0;
    QString totalPercentage;
    bool optionSelect = false;
};

// The options as the poll client sends them in "sub": an array of
// {"title", "objectId"} objects in jsoncpp's styled form.
QString writeVoteOptions(const QList<VoteOptionItem> &options);

Q_DECLARE_METATYPE(VoteOptionItem)
