#pragma once

#include "records/feed/dynamiclinkcard.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamictopiccard.h"
#include "records/feed/dynamicvideoinfo.h"
#include "records/feed/dynamicvotecard.h"

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QStringList>

// The parameters of one colleague-circle request; the feed client copies the
// members it needs into the request body.
struct DynamicRequestData
{
    // Which status list a list request fetches; handed back with the list.
    enum DynamicReqType {
        UserStatuses = 0, // a user's statuses
        TopicStatuses = 2, // the statuses of a topic
    };

    DynamicRequestData();
    DynamicRequestData(const DynamicRequestData &other);
    DynamicRequestData &operator=(const DynamicRequestData &other);
    ~DynamicRequestData();

    QString reservedText1; // the acting user's id
    QString nick;
    QString content;
    QStringList picUrls;
    QStringList picSizes;
    QList<QSize> picRects;
    QString topicId;
    DynamicTopicCard topicCard; // sent when `type` is 1
    DynamicServiceCard serviceCard; // 2
    DynamicVideoInfo videoInfo; // 3
    DynamicVoteCard voteCard; // 4
    DynamicLinkCard linkCard; // 5
    QString statusId;
    QString cmtId = QStringLiteral("0"); // "0": not a reply
    QString reservedText2; // the status ids of a batch refresh, as one text
    DynamicReqType reqType = UserStatuses;
    QString statusUid;
    QString statusNick; // nick of the status's author (praise)
    QString uid; // the user a comment answers
    QString userNick; // nick of the user a comment answers
    QString count;
    QString page;
    QString reservedText3;
    QString requestKey; // not sent; the caller's key, handed back with the result
    QString lastId;
    QString reservedText4;
    int type = 0;
    QString offset;
    double reservedReal1 = 0;
    double reservedReal2 = 0;
    QString reservedText5;
    QString title;
    bool reservedFlag = false;
};

Q_DECLARE_METATYPE(DynamicRequestData)
Q_DECLARE_METATYPE(DynamicRequestData::DynamicReqType)
